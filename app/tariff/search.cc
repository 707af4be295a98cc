/*
 * Turns a typed phrase or tariff code into a list of hits in the word index. A phrase is cut,
 * folded and split into words; the postings of each word are gathered, sorted and deduplicated,
 * then intersected with those of the words before. NewSearch puts the outcome into hits_, while
 * Refine combines it with the hits already there. Both then rebuild results_, whose entries are
 * tagged with indices into hits_ and so go stale when hits_ changes. The search tables must be
 * bound before a search object is constructed.
 */
#include "tariff/search.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/routines.h"
#include "foundation/vtprintf.h"
#include "tariff/desc.h"
#include "tariff/options.h"
#include "tariff/searchtables.h"
#include "ui/dialogs.h"
#include "ui/platform.h"

namespace velor::tariff {

namespace {

constexpr std::size_t kQueryLimit = 255;
constexpr std::size_t kWordLimit = 32;
constexpr std::size_t kStopWordKey = 20;
constexpr int kRefinementCapacity = 256;

// The initialisers here are the one place where the starting defaults are written:
// ResetSearchDefaults assigns a fresh object.
struct SearchDefaults {
  int chapter = 0;
  bool folding = true;
};
SearchDefaults g_defaults;

// Gives exactly `length` bytes, cutting as well as padding: "TE" with length 4 becomes "TE" and
// two blanks, while a 15-letter word with length 12 loses its last three letters.
std::string Padded(const std::string& word, std::size_t length) {
  std::string key = word.substr(0, length);
  key.resize(length, ' ');
  return key;
}

}  // namespace

void SetDefaultSearchChapter(int chapter) {
  if (chapter >= 0 && chapter < 100) g_defaults.chapter = chapter;
}
int DefaultSearchChapter() {
  return g_defaults.chapter;
}
void SetDefaultPluralFolding(bool on) {
  g_defaults.folding = on;
}
bool DefaultPluralFolding() {
  return g_defaults.folding;
}
void ResetSearchDefaults() {
  g_defaults = SearchDefaults{};
}

TDBSearchRecord::TDBSearchRecord() {
  // The record itself reads only the word index, but the stop-word table is checked here too
  // because IsStopWord uses it without a nil test.
  if (!WordIndexTable() || !StopWordTable()) throw foundation::Exception("TDBSearch: No init");
  SetDB(WordIndexTable());
  // The search reads word records in long runs.
  SetWholeRecordReads(true);
}

TDBNexSearchRecord::TDBNexSearchRecord() {
  // Tested before the tables: without the module dbFindSetFile leaves the notes table nil, and the
  // user would get the "No init" text instead of this one.
  if (!AppVelorOptions().NotesModule)
    throw foundation::Exception(
        std::string(codepage::Ansi("ATENCION: No dispone del Módulo de Notas Explicativas")));
  if (!NotesWordIndexTable() || !StopWordTable())
    throw foundation::Exception("TNexSearch: No init");
  SetDB(NotesWordIndexTable());
  SetWholeRecordReads(true);
}

// The posting size set here is the one RunQuery and Refine take over through hits_.PostingSize(),
// so the lists they combine agree on it. Chapter and folding are copied, which cuts the object off
// from later changes of the defaults.
TCustomSearch::TCustomSearch(std::unique_ptr<dblayer::TDBVarRecord> record, bool notes)
    : record_(std::move(record)),
      hits_(64, notes ? 2 : 3),
      chapter_(g_defaults.chapter),
      folding_(g_defaults.folding),
      notes_(notes) {
  record_->ShowErrors = true;
  results_.LowerCaseTitles = true;
}

TCustomSearch::~TCustomSearch() = default;

TDBSearch::TDBSearch() : TCustomSearch(std::make_unique<TDBSearchRecord>(), false) {}

TDBNexSearch::TDBNexSearch() : TCustomSearch(std::make_unique<TDBNexSearchRecord>(), true) {}

void TCustomSearch::Clear() {
  hits_.Clear();
  results_.Clear();
}

bool TCustomSearch::IsStopWord(const std::string& word) {
  dblayer::TDB* v = StopWordTable();
  // The control-record readers position this same table, so key and key bytes are set afresh on
  // each lookup.
  v->SelectKey(0);
  // The builder pads stop words with zeros; a blank-padded one counts too.
  v->SetKeyBytes(word.data(), static_cast<int>(std::min(word.size(), kStopWordKey)));
  if (v->Find(dblayer::kModeEqual)) return true;
  const std::string padded = Padded(word, kStopWordKey);
  v->SetKeyBytes(padded.data(), static_cast<int>(padded.size()));
  return v->Find(dblayer::kModeEqual);
}

// Appends to `list` without clearing it, so that SearchWord can gather two scans in one list.
void TCustomSearch::ScanWord(const std::string& word, bool exact, TPCodeList& list) {
  dblayer::TDB& db = *record_->DB();
  db.SelectKey(0);
  // Stored words are blank-padded to 12: an exact read pads as they are, a
  // prefix read takes the word as it is.
  const std::string key = exact ? Padded(word, kWordRecordHead) : word;
  db.SetKeyBytes(key.data(), static_cast<int>(key.size()));
  // The first and next modes must be of the same kind, or the loop would run on under another
  // condition than the one it started with.
  const int first = exact ? dblayer::kModeEqual : dblayer::kModePrefix;
  const int next = exact ? dblayer::kModeNextEqual : dblayer::kModeNextPrefix;
  for (bool read = record_->ReadRecord(first); read; read = record_->ReadRecord(next))
    list.AddRecord(record_->Data(), record_->LastLength(), chapter_);
}

bool TCustomSearch::SearchWord(const std::string& typed, TPCodeList& list) {
  list.Clear();
  const std::string word = typed.substr(0, kWordLimit);
  if (folding_) {
    ScanWord(word, false, list);
    std::string singular;
    bool prefix = true;
    // Only the -CES to -z singular is no beginning of the word itself.
    if (foundation::SpanishSingular(word.c_str(), singular, prefix) && !prefix)
      ScanWord(singular, false, list);
  } else {
    ScanWord(word, true, list);
  }
  // One tariff line can be reached through several records, for instance when its text holds both
  // CARNE and CARNES, so the gathered postings may repeat.
  if (list.Count() > 0) {
    list.Sort();
    list.Dedupe();
    return true;
  }
  // The search works in OEM, the messages in ANSI. The user sees the folded word, not the spelling
  // typed.
  const std::string shown = codepage::OemToAnsi(word);
  if (chapter_ != 0)
    record_->MessageFmt(codepage::Ansi("No se encontró \"%s\" en el capítulo %d").c_str(),
                        {shown, chapter_});
  else
    record_->MessageFmt(codepage::Ansi("No se encontró \"%s\"").c_str(), {shown});
  return false;
}

bool TCustomSearch::RunQuery(const char* text, TPCodeList& list) {
  // The cut comes before the blanks are collapsed, so repeated blanks count towards the 255. Nil
  // text becomes an empty query.
  std::string query = text ? std::string(text).substr(0, kQueryLimit) : "";
  // CollapseSpaces shortens the text inside the string's own buffer; the string must then be cut
  // to the new terminator, or old bytes would stay at its end.
  query.resize(std::strlen(foundation::CollapseSpaces(query.data())));
  // Kept before folding and before anything can fail, so it also holds a query that finds nothing.
  query_ = query;
  foundation::StrUpperFold(query.data());
  query = codepage::AnsiToOem(query);
  if (query.empty()) return false;

  ui::ScopedCursor busy;
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < query.size()) {
    // For "TE VERDE" the first word ends at 2 and pos becomes 3; then no blank is found, end is
    // the size 8, and pos 9 ends the loop.
    std::size_t end = std::min(query.find(' ', pos), query.size());
    std::string word = query.substr(pos, end - pos);
    if (word.size() > 1 && !IsStopWord(word)) words.push_back(std::move(word));
    pos = end + 1;
  }
  if (words.empty()) {
    record_->Message(std::string(codepage::Ansi(
        "Todos los términos de la búsqueda son palabras \"vacías\" y han sido ignorados.\r\r"
        "Por favor, describa con más precisión la mercancía que desea encontrar.")));
    return false;
  }
  // The first word fills `list` directly and each later one narrows it. `more` can be reused
  // because SearchWord clears it first. One word without records fails the whole query.
  if (!SearchWord(words[0], list)) return false;
  TPCodeList more(kRefinementCapacity, hits_.PostingSize());
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (!SearchWord(words[i], more)) return false;
    if (list.Intersect(more) == 0) {
      record_->Message(std::string(codepage::Ansi("Descripción no encontrada.")));
      return false;
    }
  }
  return true;
}

bool TCustomSearch::NewSearch(const char* text) {
  Clear();
  if (!RunQuery(text, hits_)) {
    // A query that fails at a later word leaves the postings of the earlier ones in the list.
    hits_.Clear();
    return false;
  }
  BuildResultList();
  return true;
}

bool TCustomSearch::SearchAnd(const char* text) {
  return Refine(text, Refinement::kAnd);
}
bool TCustomSearch::SearchOr(const char* text) {
  return Refine(text, Refinement::kOr);
}
bool TCustomSearch::SearchAndNot(const char* text) {
  return Refine(text, Refinement::kAndNot);
}

bool TCustomSearch::Refine(const char* text, Refinement how) {
  if (hits_.Count() == 0) return NewSearch(text);
  TPCodeList found(kRefinementCapacity, hits_.PostingSize());
  // The query ran into a list of its own, so the old hits and their result list still stand and
  // the caller may go on showing them.
  if (!RunQuery(text, found)) return true;
  int remaining = 0;
  switch (how) {
    case Refinement::kAnd:
      remaining = hits_.Intersect(found);
      break;
    case Refinement::kOr:
      remaining = hits_.Union(found);
      break;
    case Refinement::kAndNot:
      remaining = hits_.Difference(found);
      break;
  }
  // A union cannot come out empty here, since both lists hold hits; only the other two refinements
  // reach the clearing below.
  if (remaining > 0) {
    BuildResultList();
    return true;
  }
  Clear();
  record_->Message(std::string(codepage::Ansi("Descripción no encontrada.")));
  return false;
}

void TCustomSearch::BuildResultList() {
  MakeResultList(hits_, results_);
}

void MakeResultList(const TPCodeList& hits, TSCodeList& list) {
  list.Clear();
  // RunEnd gives the index just past the run. With hits 0 to 2 in one heading and 3 to 4 in the
  // next, the list gets two keys, tagged 0 and 3.
  for (int i = 0; i < hits.Count(); i = hits.RunEnd(i)) {
    const PostingItem item = hits.At(i);
    TCodeKey key;
    MakeCodeKey(hits.ChapterOf(item), hits.HeadingOf(item), key);
    list.Add(i, key);
  }
}

void TCustomSearch::SetChapter(int chapter) {
  if (chapter < 0 || chapter >= 100 || chapter == chapter_) return;
  chapter_ = chapter;
  // Hits dropped by an earlier restriction do not come back; only a new query reads them again.
  if (chapter == 0) return;
  // Taken before the filter, so that a search that was already empty announces no loss. The filter
  // sees only the hits at hand: going from chapter 9 to 10 empties a list already cut to 9.
  const bool hadHits = hits_.Count() > 0;
  hits_.FilterChapter(chapter);
  BuildResultList();
  if (hadHits && hits_.Count() == 0)
    ui::MessageBox(
        foundation::VtFormat(codepage::Ansi("Al retringir las búsquedas al capítulo %d se "
                                            "pierde el resultado de la búsqueda previa.")
                                 .c_str(),
                             {chapter}),
        ApplicationTitleText(), ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TCustomSearch::GetResultKey(int i, TCodeKey& key) {
  PostingItem item;
  hits_.Get(i, item);
  // A notes posting already holds chapter and heading; a description posting is only a REF, so its
  // line has to be read to learn the key.
  if (notes_) {
    MakeCodeKey(hits_.ChapterOf(item), hits_.HeadingOf(item), key);
    return;
  }
  TDesc desc;
  desc.FindByRef(item.data());
  // `key` is a reference to the whole array, so sizeof gives its full size; with a pointer
  // parameter it would not.
  std::memcpy(key, desc.Key(), sizeof key);
}

bool SearchCodeOrText(const char* input, bool& asCode, TCodeKey& key, TCustomSearch& search) {
  asCode = false;
  if (!input) return false;
  std::string digits;
  if (NormalizeCode(digits, input)) {
    TDesc desc;
    // The class default goes back on, and this description reports too,
    // whatever a page view set before it.
    TCustomDesc::SetShowErrors(true);
    desc.ShowErrors = true;
    // When the code is not found, `key` is left untouched, and `search` keeps its earlier hits
    // either way.
    const bool found = desc.FindCode(digits.c_str());
    asCode = found;
    if (found) std::memcpy(key, desc.Key(), sizeof key);
    return found;
  }
  return search.NewSearch(input);
}

}  // namespace velor::tariff
