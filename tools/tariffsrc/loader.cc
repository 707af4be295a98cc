// Reads a tariff source (data/sample/README.md) into the table model. Every
// section is read into the registries first (stop words, symbols, units,
// levies, countries, orders, notes) so that the chapters can check each
// reference; then the word indexes are built and each table is checked for
// record size and duplicates on its unique keys.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "tariff/origins.h"
#include "tariffsrc/dutytext.h"
#include "tariffsrc/keys.h"
#include "tariffsrc/markup.h"
#include "tariffsrc/model.h"
#include "tariffsrc/rawnotes.h"
#include "tariff/symbol_lines.h"
#include "tariffsrc/text.h"
#include "tariffsrc/wordindex.h"

namespace velor::tariffsrc {
namespace {

using json = nlohmann::json;

// Bytes of each table's record head, in the program's open order.
constexpr std::size_t kHeadLengths[kTableCount] = {
    kCodeKeyLength + 3,  // FILE-I
    12,                  // FILE-S
    20,                  // FILE-V
    12,                  // FILE-SX
    5,                   // FILE-N
    12,                  // FILE-E
    16,                  // FILE-H
    6,                   // FILE-EA
    5,                   // CFILE-N
    kCodeKeyLength + 3,  // FILE-D
    kCodeKeyLength,      // CFILE-D
    148,                 // FILE-P
    67,                  // FILE-M
    5,                   // FILE-NX
};

// The unique keys of each table (offset, length, compared through the
// "spanish" sort sequence); keys that allow duplicates are not listed.
struct UniqueKey {
  Table table;
  std::size_t offset, length;
  bool spanish;
  const char* name;
};
constexpr UniqueKey kUniqueKeys[] = {
    {Table::kFileI, 0, 11, false, "CODE"}, {Table::kFileI, 11, 3, false, "REF"},
    {Table::kFileV, 0, 20, true, "WORD"},  {Table::kFileN, 0, 5, false, "NOTA"},
    {Table::kCFileN, 0, 5, false, "key"},  {Table::kFileD, 0, 11, false, "CODE"},
    {Table::kFileD, 11, 3, false, "REF"},  {Table::kCFileD, 0, 11, false, "CODE"},
    {Table::kFileP, 9, 3, false, "CODE"},  {Table::kFileP, 13, 64, true, "NAME"},
    {Table::kFileNX, 0, 5, false, "key"},
};

constexpr const char* kSymbolLists[] = {"OBS", "RC", "RA", "AR", "UN"};
constexpr const char* kOriginLetters = tariff::kCountryOriginLetters;

// Units and levies are alike: one ASCII letter with its text and an optional
// description, written as numbered FILE-N lines.
struct LetterList {
  const char* member;  // the source array ("units")
  const char* letter;  // the member holding the letter ("unit")
  const char* what;    // for messages: "a unit", "a levy code"
  const char* noun;    // "unit", "levy"
  const char* plural;  // "units", "levies"
  const char* key;     // "AN%03d"
  std::string (*line)(char, std::string_view, std::string_view);
};
constexpr LetterList kUnits = {
    "units", "unit", "a unit", "unit", "units", "AN%03d", tariff_lines::UnitLine};
constexpr LetterList kLevies = {"levies", "levy",   "a levy code",         "levy",
                                "levies", "EX%03d", tariff_lines::LevyLine};

std::string Fmt(const char* format, int a) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, a);
  return buf;
}
std::string Fmt(const char* format, int a, int b) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

std::string PadNul(std::string s, std::size_t n) {
  s.resize(std::max(n, s.size()), '\0');
  return s;
}

// A JSON value and where it stands in the source.
struct Node {
  const json* j;
  std::string path;
  const json& operator*() const { return *j; }
  const json* operator->() const { return j; }
};

class Loader {
 public:
  explicit Loader(std::string_view name) : name_(name) {}

  TariffModel Run(const json& root);

 private:
  [[noreturn]] void Fail(const Node& n, const std::string& message) const {
    throw SourceError(name_ + ":" + (n.path.empty() ? std::string("(top)") : n.path), message);
  }

  Node Child(const Node& n, const char* key) const {
    if (!n->is_object()) Fail(n, "must be an object");
    if (!n->contains(key)) Fail(n, std::string("missing member \"") + key + "\"");
    return {&(*n.j)[key], n.path.empty() ? key : n.path + "." + key};
  }
  Node At(const Node& n, std::size_t i) const {
    return {&(*n.j)[i], n.path + "[" + std::to_string(i) + "]"};
  }
  bool Has(const Node& n, const char* key) const { return n->is_object() && n->contains(key); }

  void Object(const Node& n, std::initializer_list<const char*> allowed) const {
    if (!n->is_object()) Fail(n, "must be an object");
    for (auto it = n->begin(); it != n->end(); ++it) {
      bool ok = false;
      for (const char* a : allowed) ok |= it.key() == a;
      if (!ok) Fail(n, "unknown member \"" + it.key() + "\"");
    }
  }
  std::vector<Node> Array(const Node& n) const {
    if (!n->is_array()) Fail(n, "must be an array");
    std::vector<Node> out;
    for (std::size_t i = 0; i < n->size(); ++i) out.push_back(At(n, i));
    return out;
  }
  std::vector<Node> OptArray(const Node& parent, const char* key) const {
    if (!Has(parent, key)) return {};
    return Array(Child(parent, key));
  }

  std::string Utf8(const Node& n) const {
    if (!n->is_string()) Fail(n, "must be a text");
    return n->get<std::string>();
  }
  std::string Oem(const Node& n) const {
    std::string out, bad;
    if (!Utf8ToOem(Utf8(n), out, bad)) Fail(n, "character " + bad + " has no code page 850 byte");
    return out;
  }
  std::string OemMax(const Node& n, std::size_t max) const {
    std::string s = Oem(n);
    if (s.size() > max) Fail(n, "text over its field of " + std::to_string(max) + " characters");
    return s;
  }
  std::string OptOem(const Node& parent, const char* key, std::size_t max = 1 << 20) const {
    return Has(parent, key) ? OemMax(Child(parent, key), max) : std::string();
  }
  int Int(const Node& n, int lo, int hi) const {
    if (!n->is_number_integer()) Fail(n, "must be an integer");
    long long v = n->get<long long>();
    if (v < lo || v > hi)
      Fail(n, "value " + std::to_string(v) + " out of " + std::to_string(lo) + ".." +
                  std::to_string(hi));
    return static_cast<int>(v);
  }
  bool Bool(const Node& parent, const char* key) const {
    if (!Has(parent, key)) return false;
    Node n = Child(parent, key);
    if (!n->is_boolean()) Fail(n, "must be true or false");
    return n->get<bool>();
  }
  std::vector<int> Ints(const Node& parent, const char* key, int lo, int hi) const {
    std::vector<int> out;
    for (const Node& n : OptArray(parent, key)) out.push_back(Int(n, lo, hi));
    return out;
  }

  void Add(Table t, std::string head, std::string body, const Node& where, bool lzw = false) {
    model_[t].push_back({std::move(head), std::move(body), lzw, name_ + ":" + where.path});
  }

  void ReadStopWords(const Node& n);
  void ReadControls(const Node& root);
  void ReadSymbols(const Node& n);
  void ReadLetterList(const Node& root, const LetterList& list, std::map<char, std::string>& texts);
  void ReadCountries(const Node& n);
  void ReadOrders(const Node& n);
  void ReadNotes(const Node& n);
  void ReadChapter(const Node& n);
  void ReadHeading(const Node& n, int chapter);
  void ReadRaw(const Node& n);
  void BuildWordIndexes();
  void CheckTables();

  // Descriptions and duties.
  void ReadDescription(const Node& n, DescriptionLine& d, bool with_level,
                       bool text_optional = false) const;
  void AddDescription(const Node& n, const std::string& key, int chapter, int heading, int line,
                      const DescriptionLine& d);
  // The extra line (marker 127) of `code`, at the level of its owner line.
  void AddExtraLine(const Node& en, const std::string& code, int chapter, int heading, int line,
                    const DescriptionLine& owner);
  std::size_t ReadDuty(const Node& n, int chapter, const std::string& key, const std::string& ref,
                       DescriptionLine& d);
  void ReadCanary(const Node& n, int chapter, const std::string& key, std::size_t main_lines);
  Sum ReadSum(const Node& n) const;
  Summand ReadSummand(const Node& n) const;
  DutyLine ReadLine(const Node& n, int chapter) const;
  std::vector<std::string> ReadCountryList(const Node& parent) const;
  std::string NotedText(const Node& parent, const char* key, int chapter, char note_kind) const {
    return Has(parent, key) ? NotedValue(Child(parent, key), chapter, note_kind) : std::string();
  }
  std::string NotedValue(const Node& n, int chapter, char note_kind) const;
  void AddControl(const std::string& text, const Node& where) {
    std::string rec = PadNul(text, 30);
    Add(Table::kFileV, rec.substr(0, 20), rec.substr(20), where);
  }
  void CheckNote(const Node& n, int chapter, int number, char kind) const;
  void CheckRegimeCodes(const Node& n, const std::string& text) const;
  void ReadRegimes(const Node& n, int chapter, std::string* fields) const;
  char MeasureCode(const Node& item) const;
  std::string MeasurePrefix(const Node& item) const;
  std::string SumDisplay(const Sum& sum) const;

  std::string name_;
  TariffModel model_;
  std::set<std::string> stop_words_;                      // folded, cp850
  std::map<std::string, std::set<std::string>> symbols_;  // list -> codes
  std::map<char, std::string> unit_texts_, levy_texts_;
  std::set<std::string> siglas_;
  std::set<std::string> orders_;
  std::set<int> iz_, canary_iz_, dc_;
  std::set<std::pair<int, int>> chapter_notes_, canary_chapter_notes_;
  WordIndex words_, note_words_;  // FILE-S, FILE-SX
  std::set<int> chapters_seen_;
};

// ---------------------------------------------------------------------------
// Registries

void Loader::ReadStopWords(const Node& n) {
  for (const Node& w : Array(n)) {
    std::string word = FoldWord(OemMax(w, 20));
    if (word.empty() || word.find(' ') != std::string::npos) Fail(w, "a stop word is one word");
    if (!stop_words_.insert(word).second) Fail(w, "duplicate stop word");
    Add(Table::kFileV, PadNul(word, 20), std::string(10, '\0'), w);
  }
}

void Loader::ReadControls(const Node& root) {
  Node v = Child(root, "version");
  model_.version = OemMax(v, 64);
  AddControl("---C:@1@W@" + model_.version, v);
  Node u = Child(root, "update");
  Object(u, {"text", "number", "date"});
  std::string text = OptOem(u, "text", 64);
  model_.update_number = OemMax(Child(u, "number"), 64);
  model_.update_date = OemMax(Child(u, "date"), 64);
  for (const std::string* s : {&text, &model_.update_number})
    if (s->find('@') != std::string::npos) Fail(u, "the update texts must not hold '@'");
  AddControl("---A:" + text + "@" + model_.update_number + "@" + model_.update_date, u);
  for (const Node& c : OptArray(root, "controls")) {
    Object(c, {"group", "name", "value"});
    int group = Int(Child(c, "group"), 0, 9999);
    std::string name = OemMax(Child(c, "name"), 8);
    if (name.find('@') != std::string::npos) Fail(c, "a control name must not hold '@'");
    if (group == 1 && name == "W") Fail(c, "control 1 \"W\" is the version");
    AddControl("---C:@" + std::to_string(group) + "@" + name + "@" + OemMax(Child(c, "value"), 64),
               c);
  }
}

void Loader::ReadSymbols(const Node& n) {
  Object(n, {"OBS", "RC", "RA", "AR", "UN"});
  for (const char* list : kSymbolLists) {
    symbols_[list];
    for (const Node& s : OptArray(n, list)) {
      Object(s, {"code", "text"});
      std::string code = OemMax(Child(s, "code"), 10 - std::string(list).size());
      if (code.empty() || code.find('=') != std::string::npos)
        Fail(s, "a symbol code is 1 or more characters without '='");
      if (!symbols_[list].insert(code).second)
        Fail(s, "duplicate symbol in list " + std::string(list));
      Add(Table::kFileE, PadNul("SY" + std::string(list) + code, 12), Oem(Child(s, "text")), s);
    }
  }
}

void Loader::ReadLetterList(const Node& root, const LetterList& list,
                            std::map<char, std::string>& texts) {
  int k = 0;
  for (const Node& e : OptArray(root, list.member)) {
    Object(e, {list.letter, "text", "description"});
    std::string letter = Oem(Child(e, list.letter));
    if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
      Fail(e, std::string(list.what) + " is one ASCII letter");
    std::string text = OemMax(Child(e, "text"), 31), desc = OptOem(e, "description", 64);
    if ((text + desc).find_first_of("\t;") != std::string::npos)
      Fail(e, std::string("tab or ';' in a ") + list.noun + " text");
    if (!texts.emplace(letter[0], text).second) Fail(e, std::string("duplicate ") + list.noun);
    if (++k > 999) Fail(e, std::string("more than 999 ") + list.plural);
    Add(Table::kFileN, Fmt(list.key, k), list.line(letter[0], text, desc), e);
  }
}

void Loader::ReadCountries(const Node& n) {
  for (const Node& c : Array(n)) {
    Object(c, {"sigla", "code", "name", "origins", "main", "short", "info"});
    std::string sigla = Oem(Child(c, "sigla"));
    if (sigla.size() != 2 || !std::isupper(static_cast<unsigned char>(sigla[0])) ||
        !std::isupper(static_cast<unsigned char>(sigla[1])))
      Fail(Child(c, "sigla"), "a two-letter code is two capital letters");
    if (!siglas_.insert(sigla).second) Fail(c, "duplicate two-letter code " + sigla);
    std::string code = Oem(Child(c, "code"));
    if (code.size() != 3 || !std::all_of(code.begin(), code.end(), ::isdigit))
      Fail(Child(c, "code"), "a numeric code is three digits");
    std::string name = OemMax(Child(c, "name"), 63);
    if (name.empty()) Fail(c, "empty name");
    std::string origins = OemMax(Child(c, "origins"), 3);
    if (origins.empty()) Fail(c, "a country needs one to three origin letters");
    for (char o : origins)
      if (!std::strchr(kOriginLetters, o))
        Fail(Child(c, "origins"),
             std::string("origin letter '") + o + "' is none of C E M A T 1 2");
    std::string main = Has(c, "main") ? OemMax(Child(c, "main"), 1) : origins.substr(0, 1);
    if (main.size() != 1 || origins.find(main) == std::string::npos)
      Fail(c, "the main origin letter must be one of the origins");
    std::string rec(148, '\0');
    rec[0] = main[0];
    rec.replace(1, origins.size(), origins);
    rec[4] = static_cast<char>(origins.size());
    rec.replace(6, 2, sigla);
    rec.replace(9, 3, code);
    rec.replace(13, name.size(), name);
    std::string shrt = OptOem(c, "short", 4), info = OptOem(c, "info", 64);
    rec.replace(78, shrt.size(), shrt);
    rec.replace(83, info.size(), info);
    Add(Table::kFileP, rec, "", c);
  }
}

void Loader::ReadOrders(const Node& n) {
  for (const Node& o : Array(n)) {
    Object(o, {"order", "country", "flag", "date1", "act1", "date2", "journal2", "act2", "date3",
               "journal3", "act3", "date4", "journal4", "act4", "date5", "date6", "date7"});
    std::string order = Oem(Child(o, "order"));
    if (order.size() == 7 && order[2] == '.') order.erase(2, 1);
    if (order.size() != 6 || !std::all_of(order.begin(), order.end(), ::isdigit))
      Fail(Child(o, "order"), "an order number is six digits (\"09.2011\" or \"092011\")");
    std::string country = Oem(Child(o, "country"));
    if (country.size() != 2)
      Fail(Child(o, "country"), "a country or origin marker is two characters");
    if (country[0] == '*') {
      if (!std::isalnum(static_cast<unsigned char>(country[1])))
        Fail(Child(o, "country"), "an origin marker is '*' and a letter or digit");
    } else if (!siglas_.count(country)) {
      Fail(Child(o, "country"), "reference to a missing country " + country);
    }
    std::string rec(67, '\0');
    rec[3] = 'D';
    rec.replace(4, 6, order);
    rec.replace(10, 2, country);
    std::string flag = OptOem(o, "flag", 1);
    rec[12] = flag.empty() ? ' ' : flag[0];
    auto date = [&](const char* key, std::size_t at) {
      if (!Has(o, key)) return;
      Node d = Child(o, key);
      std::string t = Oem(d);
      int day, month, year;
      char tail;
      if (std::sscanf(t.c_str(), "%2d-%2d-%2d%c", &day, &month, &year, &tail) != 3 ||
          t.size() != 8 || day < 1 || day > 31 || month < 1 || month > 12)
        Fail(d, "a date is \"dd-mm-yy\"");
      unsigned v = static_cast<unsigned>(day | (month << 5) | (year << 9));
      rec[at] = static_cast<char>(v & 0xFF);
      rec[at + 1] = static_cast<char>(v >> 8);
    };
    auto text = [&](const char* key, std::size_t at, std::size_t size) {
      std::string t = OptOem(o, key, size);
      rec.replace(at, t.size(), t);
    };
    date("date1", 13), text("act1", 15, 4);
    date("date2", 19), text("journal2", 21, 8), text("act2", 29, 4);
    date("date3", 33), text("journal3", 35, 8), text("act3", 43, 4);
    date("date4", 47), text("journal4", 49, 8), text("act4", 57, 4);
    date("date5", 61), date("date6", 63), date("date7", 65);
    orders_.insert(order);
    Add(Table::kFileM, rec, "", o);
  }
}

void Loader::ReadNotes(const Node& n) {
  Object(n, {"IZ", "chapter", "DC", "canaryIZ", "canaryChapter"});
  auto numbered = [&](const char* key, Table t, std::set<int>& seen) {
    for (const Node& e : OptArray(n, key)) {
      Object(e, {"n", "text"});
      int num = Int(Child(e, "n"), 1, 999);
      seen.insert(num);
      Add(t, Fmt("IZ%03d", num), Oem(Child(e, "text")), e);
    }
  };
  numbered("IZ", Table::kFileN, iz_);
  numbered("canaryIZ", Table::kCFileN, canary_iz_);
  auto by_chapter = [&](const char* key, Table t, std::set<std::pair<int, int>>& seen) {
    for (const Node& e : OptArray(n, key)) {
      Object(e, {"chapter", "n", "text"});
      int chapter = Int(Child(e, "chapter"), 0, 99);
      // Chapter-keyed notes take three digits; 1000 would spill into a
      // sixth key byte.
      int num = Int(Child(e, "n"), 1, 999);
      seen.insert({chapter, num});
      Add(t, Fmt("%02d%03d", chapter, num), Oem(Child(e, "text")), e);
    }
  };
  by_chapter("chapter", Table::kFileN, chapter_notes_);
  by_chapter("canaryChapter", Table::kCFileN, canary_chapter_notes_);
  for (const Node& e : OptArray(n, "DC")) {
    Object(e, {"n", "text"});
    int num = Int(Child(e, "n"), 1001, 1999);
    dc_.insert(num);
    Add(Table::kFileN, Fmt("DC%03d", num - 1000), Oem(Child(e, "text")), e);
  }
}

// Kinds of note references: 'I' FILE-N IZ, 'i' CFILE-N IZ, 'D' a duty or
// trade-regime note (by chapter up to 999, "DC" above 1000), 'X' an export
// trade-regime note (by chapter up to 999, "DC" above 1900), 'c' a Canary
// note by chapter (APIC, AIEM).
void Loader::CheckNote(const Node& n, int chapter, int number, char kind) const {
  bool ok = false;
  std::string what = "note " + std::to_string(number);
  switch (kind) {
    case 'I':
      ok = iz_.count(number) > 0;
      what += " (IZ" + Fmt("%03d", number) + " of FILE-N)";
      break;
    case 'i':
      ok = canary_iz_.count(number) > 0;
      what += " (IZ" + Fmt("%03d", number) + " of CFILE-N)";
      break;
    case 'D':
      if (number == 1000 || number >= 2000)
        Fail(n, "duty note number " + what + " out of 1..999, 1001..1999");
      ok = number < 1000 ? chapter_notes_.count({chapter, number}) > 0 : dc_.count(number) > 0;
      what += number < 1000 ? " of chapter " + std::to_string(chapter) : " (DC)";
      break;
    case 'X':
      if ((number >= 1000 && number <= 1900) || number >= 2000)
        Fail(n, "export note number " + what + " out of 1..999, 1901..1999");
      ok = number < 1000 ? chapter_notes_.count({chapter, number}) > 0 : dc_.count(number) > 0;
      what += number < 1000 ? " of chapter " + std::to_string(chapter) : " (DC)";
      break;
    case 'c':
      if (number >= 1000) Fail(n, "Canary note number " + what + " out of 1..999");
      ok = canary_chapter_notes_.count({chapter, number}) > 0;
      what += " of chapter " + std::to_string(chapter) + " in CFILE-N";
      break;
  }
  if (number <= 0) Fail(n, "note numbers start at 1");
  if (!ok) Fail(n, "reference to a missing " + what);
}

// ---------------------------------------------------------------------------
// Descriptions

void Loader::ReadDescription(const Node& n, DescriptionLine& d, bool with_level,
                             bool text_optional) const {
  d.text = Oem(Child(n, "text"));
  d.text_optional = text_optional;
  if (with_level) d.level = Has(n, "level") ? Int(Child(n, "level"), 1, 20) : 1;
  d.notes = Ints(n, "notes", 1, 999);
  for (int num : d.notes) CheckNote(Child(n, "notes"), 0, num, 'I');
  for (const Node& s : OptArray(n, "symbols")) {
    std::string sym = Oem(s);
    if (!symbols_.at("OBS").count(sym)) Fail(s, "reference to a missing symbol " + sym + " (OBS)");
    d.symbols.push_back(sym);
  }
  d.duty = OptOem(n, "der");
  d.unit = OptOem(n, "unit");
  d.vat = OptOem(n, "iva");
  d.vat_notes = Ints(n, "ivaNotes", 1, 999);
  for (int num : d.vat_notes) CheckNote(Child(n, "ivaNotes"), 0, num, 'I');
  d.prefix = OptOem(n, "prefix");
  d.years = Ints(n, "years", 0, 9999);
  for (const Node& s : OptArray(n, "dump")) d.dump.push_back(Oem(s));
  if (std::string e = CheckDescriptionLine(d); !e.empty()) Fail(n, e);
}

void Loader::AddDescription(const Node& n, const std::string& key, int chapter, int heading,
                            int line, const DescriptionLine& d) {
  std::string ref;
  if (!EncodeRef(chapter, heading, line, ref))
    Fail(n, "REF field out of range (chapter " + std::to_string(chapter) + ", heading " +
                std::to_string(heading) + ", line " + std::to_string(line) +
                "; at most 1023 lines after a heading)");
  if (std::string e = CheckDescriptionLine(d); !e.empty()) Fail(n, e);
  Add(Table::kFileI, key + ref, ComposeDescription(d), n);
  for (std::string& w : IndexWords(d.text, stop_words_)) words_.Add(w, chapter, ref);
}

void Loader::ReadChapter(const Node& n) {
  Object(n, {"chapter", "text", "notes", "symbols", "der", "unit", "iva", "ivaNotes", "prefix",
             "years", "dump", "note", "update", "explanatory", "headings"});
  int chapter = Int(Child(n, "chapter"), 1, 99);
  if (!chapters_seen_.empty() && chapter <= *chapters_seen_.rbegin())
    Fail(Child(n, "chapter"), "chapters must come in increasing order");
  chapters_seen_.insert(chapter);
  DescriptionLine d;
  ReadDescription(n, d, false);
  AddDescription(n, CodeKey(Fmt("%02d", chapter), kMarkerCode), chapter, 0, 0, d);
  Add(Table::kFileN, PadNul(Fmt("NT%02d", chapter), 5), Oem(Child(n, "note")), Child(n, "note"),
      true);
  if (Has(n, "update"))
    Add(Table::kFileN, Fmt("INF%02d", chapter), Oem(Child(n, "update")), Child(n, "update"));
  Node x = Child(n, "explanatory");
  std::string body = Oem(x);
  for (std::string& w : IndexWords(StripTags(body), stop_words_))
    note_words_.Add(w, chapter, std::string{static_cast<char>(chapter), '\0'});
  Add(Table::kFileNX, Fmt("X%02d00", chapter), body, x, true);
  int last_heading = 0;
  for (const Node& h : Array(Child(n, "headings"))) {
    std::string digits = Oem(Child(h, "heading"));
    if (digits.size() != 4 || !std::all_of(digits.begin(), digits.end(), ::isdigit) ||
        std::stoi(digits.substr(0, 2)) != chapter)
      Fail(Child(h, "heading"), "a heading is four digits beginning with its chapter's two");
    int heading = std::stoi(digits.substr(2));
    if (heading <= last_heading)
      Fail(Child(h, "heading"), "headings must come in increasing order");
    last_heading = heading;
    ReadHeading(h, chapter);
  }
}

void Loader::ReadHeading(const Node& h, int chapter) {
  Object(h, {"heading", "text", "notes", "symbols", "der", "unit", "iva", "ivaNotes", "prefix",
             "years", "dump", "extra", "explanatory", "lines"});
  std::string digits = Oem(Child(h, "heading"));
  int heading = std::stoi(digits.substr(2));
  DescriptionLine hd;
  ReadDescription(h, hd, false);
  const bool heading_extra = Has(h, "extra");
  AddDescription(h, CodeKey(digits, heading_extra ? kMarkerHasExtraLine : kMarkerCode), chapter,
                 heading, 0, hd);
  int line_no = 0;
  if (heading_extra) AddExtraLine(Child(h, "extra"), digits, chapter, heading, ++line_no, hd);
  Node x = Child(h, "explanatory");
  std::string body = Oem(x);
  for (std::string& w : IndexWords(StripTags(body), stop_words_))
    note_words_.Add(w, chapter,
                    std::string{static_cast<char>(chapter), static_cast<char>(heading)});
  Add(Table::kFileNX, "X" + digits, body, x, true);

  std::string owner = digits;  // digits of the last coded line
  std::size_t text_lines = 0;  // text lines under it so far
  for (const Node& l : OptArray(h, "lines")) {
    Object(l, {"code", "level", "text", "notes", "symbols", "der", "unit", "iva", "ivaNotes",
               "prefix", "years", "dump", "extra", "duty", "canary"});
    DescriptionLine d;
    ReadDescription(l, d, true, Has(l, "code"));
    ++line_no;
    if (!Has(l, "code")) {
      for (const char* k : {"extra", "duty", "canary"})
        if (Has(l, k)) Fail(l, std::string("a text line has no ") + k);
      if (text_lines >= kTextLineMarkers.size())
        Fail(l, "more text lines under one code than markers");
      AddDescription(l, CodeKey(owner, static_cast<unsigned char>(kTextLineMarkers[text_lines++])),
                     chapter, heading, line_no, d);
      continue;
    }
    Node c = Child(l, "code");
    std::string code = Oem(c);
    if ((code.size() != 6 && code.size() != 8 && code.size() != 10) ||
        !std::all_of(code.begin(), code.end(), ::isdigit) || code.compare(0, 4, digits) != 0)
      Fail(c, "a code is 6, 8 or 10 digits beginning with its heading's four");
    if (CodeKey(code, ' ') <= CodeKey(owner, ' '))
      Fail(c, "codes must come in increasing key order");
    owner = code;
    text_lines = 0;
    const bool full = code.size() == kCodeLength;
    const bool extra = Has(l, "extra");
    if (extra && !full) Fail(l, "only a ten-digit code has an extra line");
    if (full != Has(l, "duty"))
      Fail(l, full ? "a ten-digit code needs its duty" : "only a ten-digit code has a duty");
    if (full != Has(l, "canary"))
      Fail(l, full ? "a ten-digit code needs its Canary duty"
                   : "only a ten-digit code has a Canary duty");
    std::string key = CodeKey(code, extra ? kMarkerHasExtraLine : kMarkerCode);
    std::string ref;
    if (full) {
      if (!EncodeRef(chapter, heading, line_no, ref)) Fail(l, "REF field out of range");
      std::size_t lines = ReadDuty(Child(l, "duty"), chapter, key, ref, d);
      ReadCanary(Child(l, "canary"), chapter, key, lines);
    }
    AddDescription(l, key, chapter, heading, line_no, d);
    if (extra) AddExtraLine(Child(l, "extra"), code, chapter, heading, ++line_no, d);
  }
}

void Loader::AddExtraLine(const Node& en, const std::string& code, int chapter, int heading,
                          int line, const DescriptionLine& owner) {
  DescriptionLine e;
  e.text = Oem(en);
  e.level = owner.level;
  if (std::string err = CheckDescriptionLine(e); !err.empty()) Fail(en, err);
  AddDescription(en, CodeKey(code, kMarkerExtraLine), chapter, heading, line, e);
}

// ---------------------------------------------------------------------------
// Duties

Summand Loader::ReadSummand(const Node& n) const {
  Summand s;
  if (n->is_string()) {
    s.number = Oem(n);
    return s;
  }
  Object(n, {"pct", "amount", "unit", "levy", "q", "at"});
  if (Has(n, "pct")) {
    s.number = Oem(Child(n, "pct"));
  } else if (Has(n, "amount")) {
    s.kind = Summand::kAmount;
    s.number = Oem(Child(n, "amount"));
    std::string unit = Oem(Child(n, "unit"));
    if (unit.size() != 1 || !unit_texts_.count(unit[0]))
      Fail(Child(n, "unit"), "reference to a missing unit " + unit);
    if (!symbols_.at("AR").count(unit))
      Fail(Child(n, "unit"), "reference to a missing symbol " + unit + " (AR)");
    s.code = unit[0];
  } else if (Has(n, "levy")) {
    s.kind = Summand::kLevy;
    std::string levy = Oem(Child(n, "levy"));
    if (levy.size() != 1 || !levy_texts_.count(levy[0]))
      Fail(Child(n, "levy"), "reference to a missing levy " + levy);
    s.code = levy[0];
  } else {
    Fail(n, "a summand is \"pct\", \"amount\" with \"unit\", or \"levy\"");
  }
  s.qualifier = OptOem(n, "q");
  s.flagged = Bool(n, "at");
  return s;
}

Sum Loader::ReadSum(const Node& n) const {
  Sum sum;
  if (n->is_array()) {
    for (const Node& s : Array(n)) sum.push_back(ReadSummand(s));
  } else {
    sum.push_back(ReadSummand(n));
  }
  return sum;
}

DutyLine Loader::ReadLine(const Node& n, int chapter) const {
  Object(n, {"origin", "digits", "y", "order", "notes", "base", "final", "bounds"});
  DutyLine line;
  std::string origin = Oem(Child(n, "origin"));
  if (origin.size() != 1) Fail(Child(n, "origin"), "an origin is one letter");
  line.origin = origin[0];
  if (Has(n, "digits")) line.digits = Oem(Child(n, "digits"));
  line.y_flag = Bool(n, "y");
  if (Has(n, "order")) {
    Node o = Child(n, "order");
    line.order = Oem(o);
    if (line.order.size() == 7 && line.order[2] == '.') line.order.erase(2, 1);
    if (!orders_.count(line.order)) Fail(o, "reference to a missing order " + line.order);
  }
  line.notes = Ints(n, "notes", 1, 1999);
  for (int num : line.notes) CheckNote(Child(n, "notes"), chapter, num, 'D');
  if (Has(n, "base")) line.base = ReadSum(Child(n, "base"));
  line.final = ReadSum(Child(n, "final"));
  for (const Node& b : OptArray(n, "bounds")) {
    Object(b, {"kind", "base", "final"});
    Bound bound;
    bound.kind = Int(Child(b, "kind"), 1, 4);
    if (Has(b, "base")) bound.base = ReadSum(Child(b, "base"));
    bound.final = ReadSum(Child(b, "final"));
    line.bounds.push_back(bound);
  }
  return line;
}

std::vector<std::string> Loader::ReadCountryList(const Node& parent) const {
  std::vector<std::string> out;
  for (const Node& c : Array(Child(parent, "countries"))) {
    std::string sigla = Oem(c);
    if (!siglas_.count(sigla)) Fail(c, "reference to a missing country " + sigla);
    out.push_back(sigla);
  }
  return out;
}

// A text of a duty field with its note references: a text, or an object with
// "text" and "notes"; the notes are written as "(n)" after the text.
std::string Loader::NotedValue(const Node& n, int chapter, char note_kind) const {
  std::string text;
  std::vector<int> notes;
  if (n->is_string()) {
    text = Oem(n);
  } else {
    Object(n, {"text", "notes"});
    text = OptOem(n, "text");
    notes = Ints(n, "notes", 1, 1999);
  }
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '(' && std::isdigit(static_cast<unsigned char>(text[i + 1])))
      Fail(n, "a field text must not hold \"(\" and a digit; give its notes apart");
  for (int num : notes) {
    CheckNote(n, chapter, num, note_kind);
    text += "(" + std::to_string(num) + ")";
  }
  return text;
}

void Loader::CheckRegimeCodes(const Node& n, const std::string& text) const {
  std::string plain = text.substr(0, text.find('('));
  std::size_t start = 0;
  while (start <= plain.size() && !plain.empty()) {
    std::size_t dash = plain.find('-', start);
    std::string code =
        plain.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
    if (!symbols_.at("RC").count(code)) Fail(n, "reference to a missing symbol " + code + " (RC)");
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
}

std::string Loader::SumDisplay(const Sum& sum) const {
  std::string out;
  for (const Summand& s : sum) {
    if (!out.empty()) out += " + ";
    if (s.kind == Summand::kPercent) out += s.number + " %";
    if (s.kind == Summand::kAmount) out += s.number + " " + unit_texts_.at(s.code);
    if (s.kind == Summand::kLevy) out += levy_texts_.at(s.code);
  }
  return out;
}

// The member "regime" of a duty or Canary record, when there: three
// trade-regime texts (C, E-M-L, T-1-2) with their notes, into fields[0..2].
void Loader::ReadRegimes(const Node& n, int chapter, std::string* fields) const {
  if (!Has(n, "regime")) return;
  Node r = Child(n, "regime");
  std::vector<Node> parts = Array(r);
  if (parts.size() != 3) Fail(r, "three trade regimes: C, E-M-L, T-1-2");
  for (int i = 0; i < 3; ++i) {
    std::string t = NotedValue(parts[i], chapter, 'D');
    CheckRegimeCodes(parts[i], t);
    fields[i] = t;
  }
}

// The code of an "&" item and the prefix of a "%" item: symbols of list RA.
char Loader::MeasureCode(const Node& item) const {
  std::string code = Oem(Child(item, "code"));
  if (code.size() != 1) Fail(Child(item, "code"), "an \"&\" code is one character");
  if (!symbols_.at("RA").count(code))
    Fail(Child(item, "code"), "reference to a missing symbol " + code + " (RA)");
  return code[0];
}
std::string Loader::MeasurePrefix(const Node& item) const {
  std::string prefix = Oem(Child(item, "prefix"));
  if (!symbols_.at("RA").count(prefix))
    Fail(Child(item, "prefix"), "reference to a missing symbol " + prefix + " (RA)");
  return prefix;
}

std::size_t Loader::ReadDuty(const Node& n, int chapter, const std::string& key,
                             const std::string& ref, DescriptionLine& d) {
  Object(n, {"r", "field1", "field2", "regime", "franchise", "export", "unit", "vat", "excise",
             "lines", "groups"});
  DutyRecord rec;
  rec.r_text = OptOem(n, "r");
  rec.fields[0] = OptOem(n, "field1");
  rec.fields[1] = OptOem(n, "field2");
  ReadRegimes(n, chapter, &rec.fields[2]);
  rec.franchise = OptOem(n, "franchise");
  if (Has(n, "export")) {
    rec.has_export = true;
    rec.export_regime = NotedText(n, "export", chapter, 'X');
    CheckRegimeCodes(Child(n, "export"), rec.export_regime);
  }
  rec.unit = OptOem(n, "unit");
  if (!rec.unit.empty()) {
    Node u = Child(n, "unit");
    if (rec.unit.size() != 2 ||
        (rec.unit != "--" && !std::isupper(static_cast<unsigned char>(rec.unit[0]))))
      Fail(u, "a supplementary unit is \"--\" or two characters beginning with a capital");
    if (rec.unit != "--" && !symbols_.at("UN").count(rec.unit))
      Fail(u, "reference to a missing symbol " + rec.unit + " (UN)");
  }
  rec.vat = NotedText(n, "vat", chapter, 'I');
  rec.excise = NotedText(n, "excise", chapter, 'I');
  std::vector<Node> line_nodes = Array(Child(n, "lines"));
  for (const Node& l : line_nodes) rec.lines.push_back(ReadLine(l, chapter));

  Node groups = Has(n, "groups") ? Child(n, "groups") : Node{nullptr, ""};
  if (groups.j) Object(groups, {"C", "E", "M", "L", "T", "1", "2"});
  int t_line = -1;
  for (std::size_t i = 0; i < rec.lines.size(); ++i)
    if (t_line < 0 && rec.lines[i].origin == 'T') t_line = static_cast<int>(i);
  for (int g = 0; g < 7; ++g) {
    const char letter[2] = {kGroupLetters[g], 0};
    Group& group = rec.groups[g];
    group.main = -1;
    for (std::size_t i = 0; i < rec.lines.size(); ++i)
      if (group.main < 0 && rec.lines[i].origin == kGroupLetters[g])
        group.main = static_cast<int>(i);
    if (group.main < 0) group.main = t_line;
    if (!groups.j || !Has(groups, letter)) continue;
    Node gn = Child(groups, letter);
    Object(gn, {"main", "items"});
    if (Has(gn, "main")) group.main = Int(Child(gn, "main"), -1, 99);
    for (const Node& it : OptArray(gn, "items")) {
      Object(it, {"type", "countries", "prefix", "code", "line"});
      GroupItem item;
      std::string type = Oem(Child(it, "type"));
      if (type != "!" && type != "%" && type != "&")
        Fail(Child(it, "type"), "item type is \"!\", \"%\" or \"&\"");
      item.type = type[0];
      item.line = Int(Child(it, "line"), 0, 99);
      if (item.type == '&') {
        item.code = MeasureCode(it);
      } else {
        item.countries = ReadCountryList(it);
        if (item.type == '%') {
          item.prefix = MeasurePrefix(it);
        }
      }
      group.items.push_back(item);
    }
  }
  if (std::string e = CheckDutyRecord(rec); !e.empty()) Fail(n, e);
  std::string text, why;
  if (!ComposeDutyText(rec, text, why)) Fail(n, why);
  Add(Table::kFileD, key + ref, text, n);

  // The description shows the third-country duty, the unit and the VAT of
  // the record unless the source gives its own.
  if (d.duty.empty() && t_line >= 0) {
    std::string shown = SumDisplay(rec.lines[t_line].final);
    if (shown.size() <= 32) d.duty = shown;
  }
  if (d.unit.empty() && !rec.unit.empty() && rec.unit != "--") d.unit = rec.unit;
  if (d.vat.empty() && Has(n, "vat")) {
    Node v = Child(n, "vat");
    d.vat = v->is_string() ? Oem(v) : OptOem(v, "text");
    if (!v->is_string()) d.vat_notes = Ints(v, "notes", 1, 999);
  }
  return rec.lines.size();
}

void Loader::ReadCanary(const Node& n, int chapter, const std::string& key,
                        std::size_t main_lines) {
  Object(n, {"excise", "regime", "apic", "igic", "aiem", "lines"});
  CanaryRecord rec;
  rec.fields[0] = NotedText(n, "excise", chapter, 'i');
  ReadRegimes(n, chapter, &rec.fields[1]);
  rec.fields[4] = NotedText(n, "apic", chapter, 'c');
  rec.fields[5] = NotedText(n, "igic", chapter, 'i');
  if (Has(n, "aiem")) {
    Node a = Child(n, "aiem");
    std::vector<Node> parts = Array(a);
    if (parts.size() != 3) Fail(a, "three AIEM texts: C, E, the other groups");
    for (int i = 0; i < 3; ++i) rec.fields[6 + i] = NotedValue(parts[i], chapter, 'c');
  }
  for (const Node& l : OptArray(n, "lines")) {
    Object(l, {"line", "items"});
    CanaryLine cl;
    cl.line = ReadLine(Child(l, "line"), chapter);
    for (const Node& it : Array(Child(l, "items"))) {
      Object(it, {"type", "code", "prefix", "countries"});
      CanaryItem item;
      std::string type = Oem(Child(it, "type"));
      if (type != "%" && type != "&")
        Fail(Child(it, "type"), "a Canary item type is \"%\" or \"&\"");
      item.type = type[0];
      if (item.type == '&') {
        item.code = MeasureCode(it);
      } else {
        item.prefix = MeasurePrefix(it);
        item.countries = ReadCountryList(it);
      }
      cl.items.push_back(item);
    }
    rec.lines.push_back(cl);
  }
  if (main_lines + rec.lines.size() > 100)
    Fail(n, "more than 100 duty lines with the Canary lines");
  if (std::string e = CheckCanaryRecord(rec); !e.empty()) Fail(n, e);
  std::string text, why;
  if (!ComposeCanaryText(rec, main_lines, text, why)) Fail(n, why);
  Add(Table::kCFileD, key, text, n);
}

// ---------------------------------------------------------------------------
// Raw records, word indexes, table checks

void Loader::ReadRaw(const Node& n) {
  if (!n->is_object()) Fail(n, "must be an object of tables");
  for (auto it = n->begin(); it != n->end(); ++it) {
    Table t;
    Node tn = Child(n, it.key().c_str());
    if (!TableFromName(it.key(), t)) Fail(tn, "unknown table \"" + it.key() + "\"");
    for (const Node& r : Array(tn)) {
      Object(r, {"key", "body", "lzw"});
      std::string key, body, bad;
      if (!EscapedUtf8ToOem(Utf8(Child(r, "key")), key, bad))
        Fail(Child(r, "key"), "character " + bad + " has no code page 850 byte");
      if (key.size() > HeadLength(t))
        Fail(Child(r, "key"),
             "key over the table's " + std::to_string(HeadLength(t)) + " head bytes");
      if (Has(r, "body") && !EscapedUtf8ToOem(Utf8(Child(r, "body")), body, bad))
        Fail(Child(r, "body"), "character " + bad + " has no code page 850 byte");
      if (std::string e = CheckRawNoteRecord(t, key, body); !e.empty()) Fail(r, e);
      Add(t, PadNul(key, HeadLength(t)), body, r, Bool(r, "lzw"));
      model_[t].back().raw = true;
    }
  }
}

void Loader::BuildWordIndexes() {
  auto build = [&](const WordIndex& words, Table t) {
    for (WordIndex::Entry& e : words.Entries()) {
      std::string head = std::move(e.word);
      Node where{nullptr, "chapters (chapter " + std::to_string(e.chapter) + ", word " +
                              OemToUtf8(head) + ")"};
      head.resize(12, ' ');
      Add(t, std::move(head), std::move(e.postings), where);
    }
  };
  build(words_, Table::kFileS);
  build(note_words_, Table::kFileSX);
}

void Loader::CheckTables() {
  for (std::size_t t = 0; t < kTableCount; ++t) {
    const Table table = tariff::TableAt(static_cast<int>(t));
    auto& records = model_[table];
    for (const Record& r : records)
      if (!r.lzw && r.head.size() + r.body.size() > kMaxRecordLength)
        throw SourceError(r.place, std::string(TableName(table)) + " record of " +
                                       std::to_string(r.head.size() + r.body.size()) +
                                       " bytes over the engine's limit of " +
                                       std::to_string(kMaxRecordLength));
    // Most tables are read in key order already.
    auto by_head = [](const Record& a, const Record& b) { return a.head < b.head; };
    if (!std::is_sorted(records.begin(), records.end(), by_head))
      std::stable_sort(records.begin(), records.end(), by_head);
  }
  std::string codadd_place;
  if (std::string e = CheckCodAddRecords(model_[Table::kFileE], codadd_place); !e.empty())
    throw SourceError(codadd_place, e);
  for (const UniqueKey& k : kUniqueKeys) {
    std::unordered_map<std::string, const Record*> seen;
    for (const Record& r : model_[k.table]) {
      // Unique keys lie in the head; the whole record is joined only if not.
      std::string bytes = k.offset + k.length <= r.head.size()
                              ? r.head.substr(k.offset, k.length)
                              : r.Plain().substr(k.offset, k.length);
      if (k.spanish) bytes = SpanishSortKey(bytes);
      auto [it, fresh] = seen.emplace(bytes, &r);
      if (!fresh)
        throw SourceError(r.place, std::string("duplicate on the unique key ") + k.name + " of " +
                                       std::string(TableName(k.table)) + " (first at " +
                                       it->second->place + ")");
    }
  }
}

TariffModel Loader::Run(const json& j) {
  Node root{&j, ""};
  Object(root, {"format", "version", "update", "controls", "stopWords", "symbols", "units",
                "levies", "countries", "orders", "notes", "chapters", "raw"});
  if (Has(root, "format") && Int(Child(root, "format"), 1, 1) != 1) Fail(root, "format must be 1");
  if (Has(root, "stopWords")) ReadStopWords(Child(root, "stopWords"));
  ReadControls(root);
  if (Has(root, "symbols"))
    ReadSymbols(Child(root, "symbols"));
  else
    for (const char* list : kSymbolLists) symbols_[list];
  ReadLetterList(root, kUnits, unit_texts_);
  ReadLetterList(root, kLevies, levy_texts_);
  if (Has(root, "countries")) ReadCountries(Child(root, "countries"));
  if (Has(root, "orders")) ReadOrders(Child(root, "orders"));
  if (Has(root, "notes")) ReadNotes(Child(root, "notes"));
  for (const Node& c : Array(Child(root, "chapters"))) ReadChapter(c);
  if (Has(root, "raw")) ReadRaw(Child(root, "raw"));
  BuildWordIndexes();
  CheckTables();
  return std::move(model_);
}

}  // namespace

std::size_t HeadLength(Table table) {
  return kHeadLengths[static_cast<std::size_t>(table)];
}

TariffModel LoadSourceText(std::string_view text, std::string_view name) {
  json j;
  try {
    j = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    throw SourceError(std::string(name) + ":byte " + std::to_string(e.byte),
                      "bad JSON: " + std::string(e.what()));
  }
  return Loader(name).Run(j);
}

TariffModel LoadSourceFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError(path, "cannot read the source");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string name = path.substr(path.find_last_of('/') + 1);
  return LoadSourceText(ss.str(), name);
}

}  // namespace velor::tariffsrc
