/*
 * Tests the path from a readable source to stored records, and the pieces that path is built from.
 * The sample tests load the committed source and check relations between tables, such as a duty
 * record for each full code. The tests on a small source start from one valid JSON value, which is
 * either edited to provoke a refusal or compared byte for byte with the stored layouts. The last
 * group calls the key, duty text, markup, word index and text functions directly. Expected
 * accented text goes through Oem, because the records hold cp850 bytes and not UTF-8.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "codepage/codepage.h"
#include "tariffsrc/dutytext.h"
#include "tariffsrc/keys.h"
#include "tariffsrc/markup.h"
#include "tariffsrc/model.h"
#include "tariffsrc/text.h"
#include "tariffsrc/wordindex.h"

namespace velor::tariffsrc {
namespace {

using json = nlohmann::json;
using codepage::Oem;

// Returns the first record whose head begins with the prefix, or null. The pointer goes into the
// model, so the model must outlive it. A prefix given as a plain literal ends at its first NUL;
// callers that need a NUL in the prefix build a std::string.
const Record* Find(const TariffModel& m, Table t, std::string_view head_prefix) {
  for (const Record& r : m[t])
    if (r.head.compare(0, head_prefix.size(), head_prefix) == 0) return &r;
  return nullptr;
}

// Builds a string from byte values, so that zeros and values over 127 can be written without the
// traps of string literals.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

// ---------------------------------------------------------------------------
// The committed sample

TEST(Sample, LoadsWithEveryRecordFamily) {
  TariffModel m = LoadSourceFile(VELOR_SAMPLE_SOURCE);
  EXPECT_EQ(m.version, "8.24");
  EXPECT_EQ(m.update_number, "0425");
  for (Table t : {Table::kFileI, Table::kFileS, Table::kFileV, Table::kFileSX, Table::kFileN,
                  Table::kFileE, Table::kCFileN, Table::kFileD, Table::kCFileD, Table::kFileP,
                  Table::kFileM, Table::kFileNX})
    EXPECT_FALSE(m[t].empty()) << TableName(t);
  EXPECT_GT(m[Table::kFileI].size(), 80u);
  // A duty record and a Canary record per full code, each under its line's key.
  std::size_t full = 0;
  for (const Record& r : m[Table::kFileI]) {
    // The cast matters where char is signed: marker 0x80 would be negative there and fail the test
    // for 128 and above.
    unsigned char marker = static_cast<unsigned char>(r.head[10]);
    // A digit in the tenth place means a full ten-digit code. Marker 127, the extra line, fails
    // both marker conditions, so it is not counted and needs no duty record.
    if (r.head[9] >= '0' && r.head[9] <= '9' && (marker == ' ' || marker >= 128)) {
      ++full;
      EXPECT_NE(Find(m, Table::kFileD, r.head), nullptr) << r.place;
      // The Canary key is the code and its marker, 11 bytes, without the REF that follows them in
      // the FILE-I head.
      EXPECT_NE(Find(m, Table::kCFileD, r.head.substr(0, 11)), nullptr) << r.place;
    }
  }
  // The lookups above show that no full code lacks a record; the equal counts add that there are
  // no surplus duty records.
  EXPECT_EQ(full, m[Table::kFileD].size());
  EXPECT_EQ(full, m[Table::kCFileD].size());
  // One chapter note (compressed) and one explanatory note per chapter; one
  // explanatory note per heading.
  for (int c : {1, 2, 9, 22, 61, 84, 85, 87, 97}) {
    char nt[8], nx[8];
    std::snprintf(nt, sizeof nt, "NT%02d", c);
    std::snprintf(nx, sizeof nx, "X%02d00", c);
    // The NUL belongs to the key, so it is appended to a std::string; in a plain literal it would
    // end the prefix.
    const Record* r = Find(m, Table::kFileN, std::string(nt, 4) + '\0');
    ASSERT_NE(r, nullptr) << nt;
    EXPECT_TRUE(r->lzw);
    ASSERT_NE(Find(m, Table::kFileNX, nx), nullptr) << nx;
  }
  EXPECT_NE(Find(m, Table::kFileNX, "X0101"), nullptr);
  EXPECT_TRUE(Find(m, Table::kFileNX, "X0101")->lzw);
  // The extra line and its code line.
  EXPECT_NE(Find(m, Table::kFileI, std::string("0901210000") + '\x7F'), nullptr);
  EXPECT_NE(Find(m, Table::kFileI, std::string("0901210000") + '\x80'), nullptr);
  // The duty hangs on the code line with marker 0x80, not on its extra line with 0x7F.
  EXPECT_NE(Find(m, Table::kFileD, std::string("0901210000") + '\x80'), nullptr);
  // Countries of all seven origin letters.
  std::string mains;
  // The origin letters of a country sit in bytes 1 to 3 of the head. Joining those of all
  // countries lets a single search per letter show that it occurs.
  for (const Record& r : m[Table::kFileP]) mains += r.head.substr(1, 3);
  for (char o : std::string("CEMAT12")) EXPECT_NE(mains.find(o), std::string::npos) << o;
}

TEST(Sample, RecordsInKeyOrderAndWithinTheEngineLimit) {
  TariffModel m = LoadSourceFile(VELOR_SAMPLE_SOURCE);
  for (const auto& records : m.tables)
    for (std::size_t i = 0; i < records.size(); ++i) {
      // The size is taken with the body uncompressed, also for records that are written
      // compressed.
      EXPECT_LE(records[i].head.size() + records[i].body.size(), kMaxRecordLength);
      if (i) {
        // Equal neighbours are allowed, because FILE-S has one record per word and chapter and the
        // head holds just the word. std::string compares bytes as unsigned, so cp850 letters over
        // 127 sort after ASCII.
        EXPECT_LE(records[i - 1].head, records[i].head);
      }
    }
}

TEST(Sample, DemasIsIndexedInManyChapters) {
  TariffModel m = LoadSourceFile(VELOR_SAMPLE_SOURCE);
  int records = 0;
  for (const Record& r : m[Table::kFileS])
    if (r.head == "DEMAS       ") {
      ++records;
      // A posting is a three-byte REF, so a body of another length would hold a broken one.
      EXPECT_EQ(r.body.size() % 3, 0u);
    }
  EXPECT_GE(records, 5);  // one per chapter that has "Los demás"
  // Stop words and one-letter words are not indexed.
  for (const Record& r : m[Table::kFileS]) {
    EXPECT_NE(r.head, "DE          ");
    // Eleven blanks after the first byte would mean a one-letter word padded to 12.
    EXPECT_NE(r.head.substr(1, 11), std::string(11, ' '));
  }
}

TEST(Sample, EveryIndexedWordOfALineFindsItsRef) {
  TariffModel m = LoadSourceFile(VELOR_SAMPLE_SOURCE);
  std::set<std::string> stop;
  // Heads in FILE-V are padded with NULs, so the word ends at the first one. Records that begin
  // with "---" are control records and not stop words.
  for (const Record& r : m[Table::kFileV])
    if (r.head.rfind("---", 0) != 0) stop.insert(r.head.substr(0, r.head.find('\0')));
  std::map<std::string, std::string> postings;  // padded word -> all postings
  // A word has a record per chapter, so the postings are joined before the search.
  for (const Record& r : m[Table::kFileS]) postings[r.head] += r.body;
  for (const Record& line : m[Table::kFileI]) {
    // The displayed text: the stored text without indent marks and markup.
    std::string text = line.body;
    while (text.rfind("- ", 0) == 0) text.erase(0, 2);
    // Markup starts at "@" or at a blank and a bracket. A text with a bracket of its own is cut
    // there too, which merely leaves fewer words to check. With neither present, both searches
    // give npos and the whole text stays.
    text = text.substr(0, std::min(text.find('@'), text.find(" (")));
    text = text.substr(0, text.find(" ["));
    // The REF follows the 11 bytes of code and marker.
    std::string ref = line.head.substr(11, 3);
    for (std::string w : IndexWords(text, stop)) {
      w.resize(12, ' ');
      // A word missing from the index gets an empty string here, so the search below finds nothing
      // and the test fails with the word's name.
      const std::string& p = postings[w];
      bool found = false;
      // Steps by whole postings, so that bytes from the end of one REF and the start of the next
      // cannot pass for a match.
      for (std::size_t i = 0; i + 3 <= p.size() && !found; i += 3)
        found = p.compare(i, 3, ref) == 0;
      EXPECT_TRUE(found) << OemToUtf8(w) << " in " << line.place;
    }
  }
}

// ---------------------------------------------------------------------------
// A small valid source and its broken variants

json Minimal() {
  // The references in this source resolve: description note 7, duty note 3 of chapter 1, IGIC note
  // 1, order 09.4450, country NO, unit K and the symbols. An edit can therefore break one thing at
  // a time. The image test compares exact bytes made from these values, and the edits address
  // members by position, so a change here must be carried into both.
  return json::parse(R"({
    "version": "8.24",
    "update": {"text": "Envío", "number": "0001", "date": "01/01/2026"},
    "stopWords": ["de", "los"],
    "symbols": {"OBS": [{"code": "CV", "text": "Control veterinario"}],
                "RC": [{"code": "L", "text": "Libertad"}],
                "RA": [{"code": "K1", "text": "Contingente"}, {"code": "S", "text": "Suspensión"}],
                "AR": [{"code": "K", "text": "EUR/100 kg"}],
                "UN": [{"code": "NU", "text": "Número de unidades"}]},
    "units": [{"unit": "K", "text": "EUR/100 kg", "description": "Euros por 100 kg"}],
    "levies": [{"levy": "S", "text": "AD S/Z", "description": "Azúcar"}],
    "countries": [{"sigla": "FR", "code": "001", "name": "Francia", "origins": "C"},
                  {"sigla": "NO", "code": "028", "name": "Noruega", "origins": "E", "short": "EEE", "info": "Espacio Económico Europeo"}],
    "orders": [{"order": "09.4450", "country": "NO", "date1": "15-03-21", "journal2": "R1234567", "act2": "L123"}],
    "notes": {"IZ": [{"n": 7, "text": "Nota siete"}],
              "chapter": [{"chapter": 1, "n": 3, "text": "Nota de derechos"}],
              "canaryIZ": [{"n": 1, "text": "IGIC reducido"}]},
    "chapters": [{"chapter": 1, "text": "ANIMALES VIVOS", "note": "Nota del capítulo",
      "explanatory": "Animales vivos de granja",
      "headings": [{"heading": "0101", "text": "Caballos vivos.", "explanatory": "Caballos y asnos",
        "lines": [
          {"level": 1, "text": "Caballos:"},
          {"code": "0101210000", "level": 2, "text": "Reproductores de raza pura", "notes": [7], "symbols": ["CV"],
           "duty": {"unit": "NU", "vat": "10", "regime": ["L", "L", "L"],
                    "lines": [{"origin": "C", "final": "0"},
                              {"origin": "T", "notes": [3], "final": ["12,8", {"amount": "176,8", "unit": "K"}]},
                              {"origin": "T", "order": "09.4450", "final": "0"}],
                    "groups": {"T": {"items": [{"type": "%", "prefix": "K1", "countries": ["NO"], "line": 2}]},
                               "E": {"items": [{"type": "!", "countries": ["NO"], "line": 0}]}}},
           "canary": {"igic": {"text": "3", "notes": [1]}, "aiem": ["", "", ""]}}]}]}]
  })");
}

TEST(Source, MinimalLoads) {
  TariffModel m = LoadSourceText(Minimal().dump(), "min.json");
  EXPECT_EQ(m[Table::kFileD].size(), 1u);
  EXPECT_EQ(m[Table::kFileI].size(), 4u);  // chapter, heading, text line, code line
}

TEST(Source, HeadingExtraLineAndEmptyCodeText) {
  json j = Minimal();
  j["chapters"][0]["headings"][0]["extra"] = "incluidos los asnos";
  j["chapters"][0]["headings"][0]["lines"][1]["text"] = "";
  TariffModel m = LoadSourceText(j.dump(), "min.json");
  ASSERT_EQ(m[Table::kFileI].size(), 5u);
  // The heading takes marker 128, its extra line (127, level 0) follows as
  // REF line 1, so the lines under it begin at 2.
  const Record* heading = Find(m, Table::kFileI, std::string("0101      ") + '\x80');
  const Record* extra = Find(m, Table::kFileI, std::string("0101      \x7F\x02\x04\x01", 14));
  const Record* text = Find(m, Table::kFileI, std::string("0101      !\x02\x04\x02", 14));
  const Record* code = Find(m, Table::kFileI, "0101210000 ");
  ASSERT_TRUE(heading && extra && text && code);
  EXPECT_EQ(extra->body, "incluidos los asnos");
  // The empty code line keeps its indent marks and markup.
  EXPECT_EQ(code->body.substr(0, 5), "- - @");
}

// One way to spoil the valid source. The place is compared in full, the message just searched for
// a part, so wording around that part may change.
struct Broken {
  const char* what;
  std::function<void(json&)> edit;
  const char* place;    // expected place (after "min.json:")
  const char* message;  // expected part of the message
};

// Gives the code line of the small source by reference, so edits change the caller's value. With a
// non-const json, operator[] adds a member that is absent; that is how the unknown member case
// works.
json& Line(json& j) {
  return j["chapters"][0]["headings"][0]["lines"][1];
}

TEST(Source, RefusesBrokenSourcesWithTheirPlace) {
  const Broken cases[] = {
      {"character cp850 lacks", [](json& j) { Line(j)["text"] = "Precio en €"; },
       "chapters[0].headings[0].lines[1].text", "U+20AC"},
      {"text over its field", [](json& j) { j["countries"][0]["name"] = std::string(64, 'x'); },
       "countries[0].name", "over its field"},
      {"short text over its field", [](json& j) { j["countries"][1]["short"] = "EEEEE"; },
       "countries[1].short", "over its field"},
      {"REF line out of range",
       [](json& j) {
         json& lines = j["chapters"][0]["headings"][0]["lines"];
         // Line numbers start at 1 under the heading, so lines[1023] would be number 1024, one
         // more than the ten bits of a REF hold. The codes have eight digits and thus need no
         // duty, and they start at 2200 to stay above 0101210000 in key order.
         for (int i = 0; i < 1030; ++i) {
           char code[16];
           std::snprintf(code, sizeof code, "0101%04d", 2200 + i);
           lines.push_back({{"code", code}, {"level", 1}, {"text", "Otro texto"}});
         }
       },
       "chapters[0].headings[0].lines[1023]", "REF field out of range"},
      {"duplicate country code", [](json& j) { j["countries"][1]["code"] = "001"; }, "countries[1]",
       "unique key CODE"},
      {"duplicate country name (spanish)", [](json& j) { j["countries"][1]["name"] = "FRANCIA"; },
       "countries[1]", "unique key NAME"},
      {"duplicate stop word", [](json& j) { j["stopWords"].push_back("DE"); }, "stopWords[2]",
       "duplicate stop word"},
      {"duplicate code",
       [](json& j) { j["chapters"][0]["headings"][0]["lines"].push_back(Line(j)); },
       "chapters[0].headings[0].lines[2].code", "increasing key order"},
      {"missing description note", [](json& j) { Line(j)["notes"] = {8}; },
       "chapters[0].headings[0].lines[1].notes", "missing note 8"},
      {"missing duty note", [](json& j) { Line(j)["duty"]["lines"][1]["notes"] = {4}; },
       "chapters[0].headings[0].lines[1].duty.lines[1].notes", "missing note 4 of chapter 1"},
      {"missing IGIC note", [](json& j) { Line(j)["canary"]["igic"]["notes"] = {2}; },
       "chapters[0].headings[0].lines[1].canary.igic", "missing note 2"},
      {"missing order", [](json& j) { Line(j)["duty"]["lines"][2]["order"] = "09.4451"; },
       "chapters[0].headings[0].lines[1].duty.lines[2].order", "missing order 094451"},
      {"missing country in a list",
       [](json& j) { Line(j)["duty"]["groups"]["E"]["items"][0]["countries"] = {"IS"}; },
       "chapters[0].headings[0].lines[1].duty.groups.E.items[0].countries[0]",
       "missing country IS"},
      {"missing country of an order", [](json& j) { j["orders"][0]["country"] = "US"; },
       "orders[0].country", "missing country US"},
      {"missing unit", [](json& j) { Line(j)["duty"]["lines"][1]["final"][1]["unit"] = "H"; },
       "chapters[0].headings[0].lines[1].duty.lines[1].final[1].unit", "missing unit H"},
      {"missing levy",
       [](json& j) {
         // The leading string makes the outer braces a JSON array, while the inner pair becomes an
         // object. The levy is therefore at final[1].
         Line(j)["duty"]["lines"][0]["final"] = {"0", {{"levy", "F"}}};
       },
       "chapters[0].headings[0].lines[1].duty.lines[0].final[1].levy", "missing levy F"},
      {"missing symbol", [](json& j) { Line(j)["symbols"] = {"CF"}; },
       "chapters[0].headings[0].lines[1].symbols[0]", "missing symbol CF"},
      {"missing supplementary unit symbol", [](json& j) { Line(j)["duty"]["unit"] = "LT"; },
       "chapters[0].headings[0].lines[1].duty.unit", "missing symbol LT (UN)"},
      {"lower-case supplementary unit", [](json& j) { Line(j)["duty"]["unit"] = "kg"; },
       "chapters[0].headings[0].lines[1].duty.unit", "supplementary unit"},
      {"missing trade-regime code", [](json& j) { Line(j)["duty"]["regime"][1] = "L-VP"; },
       "chapters[0].headings[0].lines[1].duty.regime[1]", "missing symbol VP (RC)"},
      {"missing measure prefix",
       [](json& j) { Line(j)["duty"]["groups"]["T"]["items"][0]["prefix"] = "P1"; },
       "chapters[0].headings[0].lines[1].duty.groups.T.items[0].prefix", "missing symbol P1"},
      {"item naming a missing line",
       [](json& j) { Line(j)["duty"]["groups"]["T"]["items"][0]["line"] = 3; },
       "chapters[0].headings[0].lines[1].duty", "line 3 does not exist"},
      {"summands out of the readable order",
       [](json& j) {
         // An amount stands before a percentage here. Each summand is valid alone, so the refusal
         // names the duty as a whole and not one summand.
         Line(j)["duty"]["lines"][1]["final"] = {{{"amount", "1"}, {"unit", "K"}}, "12"};
       },
       "chapters[0].headings[0].lines[1].duty", "percentages, then levy codes"},
      {"duty field over 30", [](json& j) { Line(j)["duty"]["field1"] = std::string(31, 'a'); },
       "chapters[0].headings[0].lines[1].duty", "field 1: over 30"},
      {"field 1 read as an r field", [](json& j) { Line(j)["duty"]["field1"] = "reexportado"; },
       "chapters[0].headings[0].lines[1].duty", "'r'"},
      {"empty text on a text line",
       [](json& j) { j["chapters"][0]["headings"][0]["lines"][0]["text"] = ""; },
       "chapters[0].headings[0].lines[0]", "empty text"},
      {"empty heading text", [](json& j) { j["chapters"][0]["headings"][0]["text"] = ""; },
       "chapters[0].headings[0]", "empty text"},
      {"text read as a note mark", [](json& j) { Line(j)["text"] = "Caballos (12)"; },
       "chapters[0].headings[0].lines[1]", "note mark"},
      {"full code without duty", [](json& j) { Line(j).erase("duty"); },
       "chapters[0].headings[0].lines[1]", "needs its duty"},
      {"full code without Canary duty", [](json& j) { Line(j).erase("canary"); },
       "chapters[0].headings[0].lines[1]", "needs its Canary duty"},
      {"unknown member", [](json& j) { Line(j)["colour"] = "red"; },
       "chapters[0].headings[0].lines[1]", "unknown member \"colour\""},
      {"duplicate note key",
       [](json& j) {
         // The second note 7 is the one refused, hence index 1 in the expected place.
         j["notes"]["IZ"].push_back({{"n", 7}, {"text", "Otra"}});
       },
       "notes.IZ[1]", "unique key NOTA"},
      {"raw key over its head",
       [](json& j) {
         // The key has six bytes, while the head of FILE-N has five.
         j["raw"] = {{"FILE-N", {{{"key", "IZ0010"}, {"body", "x"}}}}};
       },
       "raw.FILE-N[0].key", "head bytes"},
      {"record over the engine limit",
       [](json& j) {
         // Even without padding of the key, 6 + 64500 = 64506 bytes exceed the limit of 64504.
         j["raw"] = {{"FILE-E", {{{"key", "DP0001"}, {"body", std::string(64500, 'x')}}}}};
       },
       "raw.FILE-E[0]", "over the engine's limit"},
      {"excise data column with a list separator",
       [](json& j) {
         // The key fills its 12 bytes in the middle of a word that the body continues; the
         // offending ";" is in the body.
         j["raw"] = {{"FILE-E", {{{"key", "IE0|ALC|F1|A"}, {"body", "lcohol;etílico|0"}}}}};
       },
       "raw.FILE-E[0]", "excise data column"},
      {"agricultural element over its reader's buffer",
       [](json& j) {
         // 6 key bytes and 250 body bytes make 256, the smallest size refused.
         j["raw"] = {{"FILE-EA", {{{"key", "7801A1"}, {"body", std::string(250, '1')}}}}};
       },
       "raw.FILE-EA[0]", "FILE-EA record of 256 bytes"},
      {"additional-code table key with a code over 5 characters",
       [](json& j) { j["raw"] = {{"FILE-E", {{{"key", "CAXTCM0011"}, {"body", "#x"}}}}}; },
       "raw.FILE-E[0]", "table code of at most 5"},
      {"item notes meeting on 12 key bytes",
       [](json& j) {
         // Note 12 is entered first, so the message names the later 123 before it.
         j["raw"] = {{"FILE-E", {{{"key", "CAXTCM001"}, {"body", "@A1       |(12)(123)|1|2|3#x"}}}}};
       },
       "raw.FILE-E[0]", "CANTCM001(123) and CANTCM001(12) meet"},
  };
  for (const Broken& c : cases) {
    // A fresh copy per case keeps one edit from affecting the next.
    json j = Minimal();
    c.edit(j);
    try {
      LoadSourceText(j.dump(), "min.json");
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const SourceError& e) {
      EXPECT_EQ(e.place(), std::string("min.json:") + c.place) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

TEST(Source, BadJsonNamesItsByte) {
  try {
    LoadSourceText("{\"version\": ", "bad.json");
    FAIL();
  } catch (const SourceError& e) {
    // Tests just the start of the place; the byte number itself is left open. A syntax error must
    // arrive as a SourceError like other refusals, not as the JSON library's own exception.
    EXPECT_EQ(e.place().rfind("bad.json:byte ", 0), 0u) << e.place();
  }
}

// ---------------------------------------------------------------------------
// Record images, checked byte for byte against the stored layouts

TEST(Images, Minimal) {
  TariffModel m = LoadSourceText(Minimal().dump(), "min.json");
  // FILE-I: key "0101210000 " + REF (1, 1, 2) + dashes, text, note mark, symbol.
  const Record* i = Find(m, Table::kFileI, "0101210000 ");
  // The pointer is used next, so a missing record has to end the test here.
  ASSERT_NE(i, nullptr);
  // The displayed duty comes from the T line without an order, with unit K written out as its
  // text. The markup has a fixed order: duty, unit, VAT, note marks, symbols.
  EXPECT_EQ(i->Plain(), std::string("0101210000 ") + Bytes({0x02, 0x04, 0x02}) +
                            "- - Reproductores de raza pura@der{12,8 % + 176,8 EUR/100 kg}"
                            "@unit{NU}@iva{10} (7) [CV]");
  // The text line under the heading takes the first marker.
  EXPECT_NE(Find(m, Table::kFileI, "0101      !"), nullptr);
  // FILE-D: the same key and REF, then the stored duty text.
  const Record* d = Find(m, Table::kFileD, "0101210000 ");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->body,
            "||L|L|L|NU|10|$C00  $T00 (3) 12,8+176,8K$T00 <094450> "
            "#C0#E1!NO=0#M1#L1#T1%K1NO=2#11#21");
  // CFILE-D: key, nine fields (IGIC with its note).
  const Record* cd = Find(m, Table::kCFileD, "0101210000 ");
  ASSERT_NE(cd, nullptr);
  // A bar ends each field, so the five bars before "3(1)" are five empty fields and IGIC is the
  // sixth.
  EXPECT_EQ(cd->Plain(), "0101210000 |||||3(1)||||");
  // FILE-P: 148 bytes.
  const Record* p = Find(m, Table::kFileP, "E");
  ASSERT_NE(p, nullptr);
  // Starting from NULs means that the bytes not set below are checked to be zero as well.
  std::string want(148, '\0');
  want.replace(0, 2, "EE");
  want[4] = 1;
  want.replace(6, 2, "NO");
  want.replace(9, 3, "028");
  want.replace(13, 7, "Noruega");
  want.replace(78, 3, "EEE");
  // In cp850 the text has 25 bytes, as many as it replaces; its UTF-8 form has 26 and would
  // lengthen the record.
  want.replace(83, 25, std::string(Oem("Espacio Económico Europeo")));
  EXPECT_EQ(p->Plain(), want);
  // FILE-M: "D" and the order at 3, the date 15-03-21 as 0x2A6F.
  ASSERT_EQ(m[Table::kFileM].size(), 1u);
  std::string mrec = m[Table::kFileM][0].Plain();
  ASSERT_EQ(mrec.size(), 67u);
  // The order is stored without its dot, and the country is padded to three bytes.
  EXPECT_EQ(mrec.substr(0, 13), Bytes({0, 0, 0}) + "D094450NO ");
  // The date packs to 21 * 512 + 3 * 32 + 15 = 10863 = 0x2A6F, low byte first. The year is the
  // two-digit one.
  EXPECT_EQ(mrec.substr(13, 2), Bytes({0x6F, 0x2A}));
  EXPECT_EQ(mrec.substr(21, 8), "R1234567");
  EXPECT_EQ(mrec.substr(29, 4), "L123");
  // FILE-V: the version control record and a stop word, NUL-padded to 30.
  const Record* v = Find(m, Table::kFileV, "---C:@1@W@");
  ASSERT_NE(v, nullptr);
  // The text has 14 bytes and the record 30, which leaves 16 NULs.
  EXPECT_EQ(v->Plain(), std::string("---C:@1@W@8.24") + std::string(16, '\0'));
  const Record* a = Find(m, Table::kFileV, "---A:");
  ASSERT_NE(a, nullptr);
  // The padding counts cp850 bytes: 26 of text, with the accented letter as one, and 4 NULs.
  EXPECT_EQ(a->Plain(), std::string(Oem("---A:Envío@0001@01/01/2026")) + std::string(4, '\0'));
  EXPECT_EQ(Find(m, Table::kFileV, "LOS")->Plain(), "LOS" + std::string(27, '\0'));
  // FILE-E symbol: "SY", list, code, NUL-padded to 12, then the text.
  EXPECT_EQ(Find(m, Table::kFileE, "SYOBSCV")->Plain(),
            std::string("SYOBSCV") + std::string(5, '\0') + "Control veterinario");
  // FILE-N: the unit line, the chapter note (compressed), a duty note.
  EXPECT_EQ(Find(m, Table::kFileN, "AN001")->body, "K\tEUR/100 kg\tEuros por 100 kg\t\t75");
  EXPECT_EQ(Find(m, Table::kFileN, "EX001")->body, std::string(Oem("S\tAD S/Z\tAzúcar\tS")));
  const Record* nt = Find(m, Table::kFileN, std::string("NT01") + '\0');
  ASSERT_NE(nt, nullptr);
  EXPECT_TRUE(nt->lzw);
  // The model keeps the plain text even when the flag is set, because compression happens on
  // writing.
  EXPECT_EQ(nt->body, std::string(Oem("Nota del capítulo")));
  // A duty note's key is the chapter in two digits and the note number in three.
  EXPECT_NE(Find(m, Table::kFileN, "01003"), nullptr);
  // FILE-S: one record per word and chapter, blank-padded word, REF postings.
  const Record* s = Find(m, Table::kFileS, "CABALLOS    ");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->body, Bytes({0x02, 0x04, 0x00, 0x02, 0x04, 0x01}));  // heading and text line
  // FILE-SX: chapter-and-heading postings.
  const Record* sx = Find(m, Table::kFileSX, "ANIMALES    ");
  ASSERT_NE(sx, nullptr);
  // Heading 0 stands for the chapter itself; the word from heading 0101 below gives 1, 1 instead.
  EXPECT_EQ(sx->body, Bytes({1, 0}));
  EXPECT_EQ(Find(m, Table::kFileSX, "CABALLOS    ")->body, Bytes({1, 1}));
}

// ---------------------------------------------------------------------------
// Pieces

TEST(Keys, RefRoundTripsOverTheFieldRanges) {
  // The values are the ends of the three ranges and the points around the byte borders, where a
  // wrong shift or mask would show.
  for (int c : {0, 1, 64, 127})
    for (int h : {0, 1, 63, 64, 127})
      for (int l : {0, 1, 255, 256, 1023}) {
        std::string ref;
        ASSERT_TRUE(EncodeRef(c, h, l, ref));
        int c2, h2, l2;
        DecodeRef(ref, c2, h2, l2);
        EXPECT_EQ(std::tie(c2, h2, l2), std::tie(c, h, l));
      }
  std::string ref;
  // 1 * 131072 + 65 * 1024 + 263 = 197895 = 0x030507, stored high byte first. Heading and line
  // both spill over a byte border here.
  EXPECT_TRUE(EncodeRef(1, 65, 263, ref));
  EXPECT_EQ(ref, Bytes({0x03, 0x05, 0x07}));
  // Chapter and heading have seven bits and the line ten, so 128, 128 and 1024 are the first
  // values that do not fit.
  EXPECT_FALSE(EncodeRef(128, 0, 0, ref));
  EXPECT_FALSE(EncodeRef(1, 128, 0, ref));
  EXPECT_FALSE(EncodeRef(1, 0, 1024, ref));
  // The code is padded to ten bytes and the marker, here a blank, makes the eleventh.
  EXPECT_EQ(CodeKey("0101", ' '), "0101       ");
}

// The three helpers fill a Summand in member order: kind, number, letter, qualifier and the flag
// that is written as "@". A percentage leaves the letter at 0, and a levy has no number.
Summand Pct(const char* n) {
  return {Summand::kPercent, n, 0, "", false};
}
Summand Amt(const char* n, char u, const char* q = "", bool at = false) {
  return {Summand::kAmount, n, u, q, at};
}
// The levy code goes into the same member that holds the unit of an amount.
Summand Levy(char c, const char* q = "") {
  return {Summand::kLevy, "", c, q, false};
}

TEST(DutyText, SumsAreWrittenInTheFormTheParserReadsBack) {
  // The place of a qualifier depends on what precedes it: a leading amount gives "3,2(R)K@" with
  // the qualifier before the unit, while an amount after other summands gives "2K(X)" with it
  // behind.
  struct Case {
    const char* what;
    Sum final;
    std::vector<Bound> bounds;
    const char* line;  // the stored line
  } cases[] = {
      {"ad valorem", {Pct("12,8")}, {}, "T00  12,8"},
      {"specific: qualifier before the unit at state 0",
       {Amt("3,2", 'K', "(R)", true)},
       {},
       "T00  3,2(R)K@"},
      {"mixed", {Pct("12"), Amt("176,8", 'K')}, {}, "T00  12+176,8K"},
      {"levy then amount: continuing form",
       {Pct("9,6"), Levy('S', "(R)"), Amt("2", 'K', "(X)")},
       {},
       "T00  9,6+S(R)+2K(X)"},
      {"two amounts", {Amt("0,6", 'A'), Amt("3,2", 'H')}, {}, "T00  0,6A+3,2H"},
      {"bounded", {Pct("12")}, {{2, {}, {Amt("5", 'U')}}}, "T00  12/2/ 5U"},
  };
  for (const Case& c : cases) {
    DutyRecord rec;
    DutyLine line;
    line.final = c.final;
    line.bounds = c.bounds;
    rec.lines = {line};
    // Groups are written in the order C, E, M, L, T, 1, 2, so index 4 is T. Those without a main
    // line appear with "-".
    rec.groups[4].main = 0;
    ASSERT_EQ(CheckDutyRecord(rec), "") << c.what;
    std::string text, why;
    ASSERT_TRUE(ComposeDutyText(rec, text, why)) << c.what << ": " << why;
    // The seven bars separate eight empty header fields. Origin T and digits 00 come from the
    // defaults of DutyLine.
    EXPECT_EQ(text, std::string("|||||||$") + c.line + "#C-#E-#M-#L-#T0#1-#2-") << c.what;
  }
}

TEST(DutyText, RefusesWhatTheSyntaxCannotCarry) {
  // Applies one edit to a record with a single 5 % line and returns the verdict, so a refusal can
  // be traced to that edit.
  auto check = [](std::function<void(DutyRecord&)> edit) {
    DutyRecord rec;
    DutyLine line;
    line.final = {Pct("5")};
    rec.lines = {line};
    edit(rec);
    return CheckDutyRecord(rec);
  };
  // Shows that the unedited record passes; without this, the refusals below would prove nothing.
  EXPECT_EQ(check([](DutyRecord&) {}), "");
  EXPECT_NE(check([](DutyRecord& r) { r.lines[0].final = {Levy('S'), Pct("3")}; }), "");
  // The decimal sign is a comma, as in "12,8", so a dot is refused.
  EXPECT_NE(check([](DutyRecord& r) { r.lines[0].final = {Pct("1.5")}; }), "");
  EXPECT_NE(check([](DutyRecord& r) { r.lines[0].final = {Pct("12345678901")}; }), "");
  // "+" joins the summands of a sum, so it cannot serve as a unit letter.
  EXPECT_NE(check([](DutyRecord& r) { r.lines[0].final = {Amt("1", '+')}; }), "");
  EXPECT_NE(check([](DutyRecord& r) { r.lines[0].final.clear(); }), "");
  EXPECT_NE(check([](DutyRecord& r) { r.lines[0].notes.assign(11, 1); }), "");
  // An order has six digits, as in 094450; this one has five.
  EXPECT_NE(check([](DutyRecord& r) { r.lines[0].order = "09445"; }), "");
  EXPECT_NE(check([](DutyRecord& r) { r.lines[0].final[0].qualifier = "(RRRR)"; }), "");
  // The export regime is stored as "RCE" and its code, so a unit of "RCEX" would look like that
  // field.
  EXPECT_NE(check([](DutyRecord& r) { r.unit = "RCEX"; }), "");
  // The franchise field starts with "@", which a unit must therefore not do.
  EXPECT_NE(check([](DutyRecord& r) { r.unit = "@X"; }), "");
  // "$" opens a duty line in the stored text and would end the header early.
  EXPECT_NE(check([](DutyRecord& r) { r.excise = "a$b"; }), "");
  EXPECT_NE(check([](DutyRecord& r) { r.franchise = "@S"; }), "");
  EXPECT_NE(check([](DutyRecord& r) { r.lines.assign(101, r.lines[0]); }), "");
  // With a single line the only valid index is 0.
  EXPECT_NE(check([](DutyRecord& r) { r.groups[0].main = 1; }), "");
}

TEST(DutyText, HeaderFieldsAndCanaryLines) {
  DutyRecord rec;
  // The stored field puts an "r" before this text. That is why a first field beginning with "r" is
  // refused in the source tests.
  rec.r_text = "revisado";
  rec.fields = {"Animales", "", "L(3)", "L", "VP"};
  rec.franchise = "@SN";
  rec.has_export = true;
  rec.export_regime = "AU";
  rec.unit = "NU";
  rec.vat = "21";
  rec.excise = "Si(20)";
  DutyLine line;
  line.origin = 'C';
  line.digits = "12";
  line.y_flag = true;
  line.final = {Pct("0")};
  rec.lines = {line};
  rec.groups[0].main = 0;
  ASSERT_EQ(CheckDutyRecord(rec), "");
  std::string text, why;
  ASSERT_TRUE(ComposeDutyText(rec, text, why)) << why;
  // The r text, the franchise and the export regime add fields of their own when set, so this
  // header has eleven fields instead of eight. The zero duty again leaves nothing after the blank.
  EXPECT_EQ(text,
            "rrevisado|Animales||L(3)|L|VP|@SN|RCEAU|NU|21|Si(20)$C12Y #C0#E-#M-#L-#T-#1-#2-");

  CanaryRecord can;
  can.fields = {"", "L", "L", "L", "5(1)", "7", "10", "10", "10(2)"};
  CanaryLine cl;
  cl.line.final = {Pct("5")};
  // The first item has no countries and carries the letter K, giving "#T&K="; the second joins its
  // prefix and countries without a separator, giving "#T%K1USCA=".
  cl.items = {{'&', "", {}, 'K'}, {'%', "K1", {"US", "CA"}, 0}};
  // Using the line twice shows that items directly follow their own line, and are not gathered at
  // the end as the groups of a duty record are.
  can.lines = {cl, cl};
  ASSERT_EQ(CheckCanaryRecord(can), "");
  ASSERT_TRUE(ComposeCanaryText(can, 1, text, why)) << why;
  EXPECT_EQ(text, "|L|L|L|5(1)|7|10|10|10(2)|$T00  5#T&K=#T%K1USCA=$T00  5#T&K=#T%K1USCA=");
}

TEST(Markup, ComposedLineDecodesToItsParts) {
  DescriptionLine d;
  d.level = 2;
  d.text = "Caballos";
  d.notes = {12};
  d.symbols = {"CV"};
  d.duty = "5%";
  EXPECT_EQ(CheckDescriptionLine(d), "");
  EXPECT_EQ(ComposeDescription(d), "- - Caballos@der{5%} (12) [CV]");
  d.text = "Primera\nsegunda";
  // The line feed becomes two characters, so the marks and the text take 4 + 7 + 2 + 7 = 20 bytes,
  // and the cut falls just before the markup.
  EXPECT_EQ(ComposeDescription(d).substr(0, 20), "- - Primera\\nsegunda");
  // Each text holds something the decoder could take for its own syntax or lose, such as a leading
  // dash that looks like an indent mark, so it could not come back unchanged.
  for (const char* bad :
       {"-Guion", " Blanco", "Con [corchete", "Con @der{x}", "Nota (12)", "Barra \\ invertida"}) {
    d.text = bad;
    EXPECT_NE(CheckDescriptionLine(d), "") << bad;
  }
  // Brackets are allowed when they cannot be a note mark: 2005 is not below 2000, and the other
  // two hold more than digits.
  for (const char* fine : {"Año (2005)", "De (12 kg)", "Peso (12 )"}) {
    d.text = fine;
    EXPECT_EQ(CheckDescriptionLine(d), "") << fine;
  }
}

TEST(WordIndex, OneRecordPerWordAndChapterWithSortedUniquePostings) {
  WordIndex index;
  const std::string enie(Oem("ÑANDU"));  // 0xA5: after every ASCII capital
  // Added out of order, with repeats, across chapters.
  index.Add("TORO", 2, Bytes({0x04, 0x08, 0x03}));
  index.Add(enie, 1, Bytes({0x02, 0x00, 0x07}));
  index.Add("TORO", 1, Bytes({0x02, 0x04, 0x09}));
  index.Add("TORO", 2, Bytes({0x04, 0x04, 0x01}));
  index.Add("TORO", 2, Bytes({0x04, 0x08, 0x03}));
  index.Add("TOR", 2, Bytes({0x04, 0x08, 0x03}));
  index.Add("ZORRO", 1, Bytes({0x02, 0x80, 0x00}));
  // 0x7F must come before 0x80; a comparison of signed bytes would turn them round.
  index.Add("ZORRO", 1, Bytes({0x02, 0x7F, 0x00}));
  struct Want {
    std::string word;
    int chapter;
    std::string postings;
  };
  // Entries are ordered by word and then by chapter. TOR stays apart from TORO although it is its
  // beginning, and the posting added twice for TORO in chapter 2 appears once.
  const std::vector<Want> want = {
      {"TOR", 2, Bytes({0x04, 0x08, 0x03})},
      {"TORO", 1, Bytes({0x02, 0x04, 0x09})},
      {"TORO", 2, Bytes({0x04, 0x04, 0x01, 0x04, 0x08, 0x03})},
      {"ZORRO", 1, Bytes({0x02, 0x7F, 0x00, 0x02, 0x80, 0x00})},  // bytes unsigned
      {enie, 1, Bytes({0x02, 0x00, 0x07})},
  };
  std::vector<WordIndex::Entry> got = index.Entries();
  // Stops the test on a different count, since the loop indexes both lists with the same i.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].word, want[i].word) << i;
    EXPECT_EQ(got[i].chapter, want[i].chapter) << i;
    EXPECT_EQ(got[i].postings, want[i].postings) << i;
  }
  EXPECT_TRUE(WordIndex().Entries().empty());
}

TEST(Text, WordsAreFoldedCutAndFiltered) {
  std::set<std::string> stop = {"DE", "LOS"};
  // Covers the folding rules in one sentence: accents go but the letter ñ stays, stop words match
  // in any case, and the single letters "y" and "a" are dropped.
  std::vector<std::string> w =
      IndexWords(Oem("Los demás aparatos de CAMIÓN, niño y reproductores-a"), stop);
  std::vector<std::string> want = {"DEMAS", "APARATOS", "CAMION", std::string(Oem("NIÑO")),
                                   "REPRODUCTOR"};
  // The word has 13 letters as a plural and is cut to the 12 bytes of an index key, which leaves
  // this form.
  want.back() = "REPRODUCTORE";
  EXPECT_EQ(w, want);
  std::string out, bad;
  EXPECT_FALSE(Utf8ToOem("10 €", out, bad));
  // On refusal the last argument receives the code point that cp850 lacks.
  EXPECT_EQ(bad, "U+20AC");
  // A valid escape becomes one byte, while "\xzz" and the backslash at the end are no escapes and
  // stay as they are.
  EXPECT_TRUE(EscapedUtf8ToOem("a\\x0Fbc\\xzz\\", out, bad));
  // The literal is split after \x0F because the compiler would otherwise read the following "bc"
  // as more hex digits.
  EXPECT_EQ(out,
            "a\x0F"
            "bc\\xzz\\");
  // The sort key folds ñ to N, unlike the index words above, which keep it.
  EXPECT_EQ(SpanishSortKey(Oem("Niño")), "NINO");
}

}  // namespace
}  // namespace velor::tariffsrc
