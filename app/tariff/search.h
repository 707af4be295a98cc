// The word search: tariff lines found by the words of their descriptions
// (FILE-S) or of their explanatory notes (FILE-SX), refined by further words
// and a chapter, and shown as a list of chapter-and-heading keys.
//
// Word-index record (FILE-S and FILE-SX):
//
//   offset  length           content
//   0       12               the word: upper case, folded, OEM, blank-padded;
//                            key WORD (duplicates allowed, "spanish" order)
//   12      n * posting size postings: a REF (3 bytes) in FILE-S, chapter
//                            and heading bytes (2) in FILE-SX
//
// A word may have several records (one per chapter as the builder writes
// them); a record is taken whole or not at all. FILE-V holds the stop words
// (key WORD, 20 bytes) and the control records (tariff/control.h).
//
// Every message goes through the search record's Message and is shown (its
// ShowErrors is on); none raises. Engine failures other than not found and
// end of key raise EDBError. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "dblayer/record.h"
#include "tariff/codekey.h"
#include "tariff/codelist.h"
#include "tariff/pcodelist.h"

namespace velor::tariff {

// The record over FILE-S; "TDBSearch: No init" (Exception) when FILE-S or
// FILE-V is not bound.
class TDBSearchRecord : public dblayer::TDBVarRecord {
 public:
  VELOR_CLASS(TDBSearchRecord)
  TDBSearchRecord();
};

// The record over FILE-SX; "ATENCION: No dispone del Módulo de Notas
// Explicativas" without the notes module, "TNexSearch: No init" when FILE-SX
// or FILE-V is not bound (both Exception).
class TDBNexSearchRecord : public dblayer::TDBVarRecord {
 public:
  VELOR_CLASS(TDBNexSearchRecord)
  TDBNexSearchRecord();
};

// The process-wide defaults that a search object takes when it is created:
// chapter restriction 0 (none) and plural folding on until set otherwise.
// A changed default reaches the searches created after it, not the ones
// that exist. A chapter outside 0..99 is ignored.
void SetDefaultSearchChapter(int chapter);
int DefaultSearchChapter();
void SetDefaultPluralFolding(bool on);
bool DefaultPluralFolding();
// Back to chapter 0 and folding on.
void ResetSearchDefaults();

class TCustomSearch : public foundation::TObject {
 public:
  VELOR_CLASS(TCustomSearch)
  ~TCustomSearch() override;
  TCustomSearch(const TCustomSearch&) = delete;
  TCustomSearch& operator=(const TCustomSearch&) = delete;

  // Clears hits and result list, runs the query into the hits and, when it
  // succeeds, builds the result list; a failed query leaves both empty.
  // Words are split at blanks; one-letter words and stop words are dropped;
  // each word is searched (with plural folding: every indexed word that
  // begins with it, and for a word ending "CES" also those that begin with
  // its "Z" singular) and the words' hits intersected.
  bool NewSearch(const char* text);
  // Refinements of the hits by a further query; with no hits a NewSearch.
  // A query that finds nothing leaves everything as it was (true); hits
  // that the refinement empties are cleared with "Descripción no
  // encontrada." (false).
  bool SearchAnd(const char* text);
  bool SearchOr(const char* text);
  bool SearchAndNot(const char* text);
  // Restricts later searches, and filters the hits, to chapter 1..99; 0
  // lifts the restriction (hits stay); other values and the present one are
  // ignored. Hits emptied by the filter are announced in an information box.
  void SetChapter(int chapter);
  int Chapter() const { return chapter_; }
  void SetPluralFolding(bool on) { folding_ = on; }
  bool PluralFolding() const { return folding_; }
  // The last query as typed, blanks collapsed, at most 255 characters.
  const std::string& QueryText() const { return query_; }
  bool IsNotesSearch() const { return notes_; }

  // Empties hits and result list.
  void Clear();
  int Count() const { return hits_.Count(); }
  int GetCurrent() const { return hits_.Current(); }
  // Makes hit i the current one and gives its key: for the notes search the
  // chapter-and-heading key; for the description search the key of the
  // line whose REF the hit holds (a missing line raises, TDescDB::FindByRef).
  // requires: 0 <= i < Count() (else the list's raise).
  void GetResultKey(int i, TCodeKey& key);

  const TPCodeList& Hits() const { return hits_; }
  // One chapter-and-heading key per run of hits, tagged with the run's
  // first hit; lower-case titles on.
  TSCodeList& ResultList() { return results_; }
  dblayer::TDBVarRecord& SearchRecord() { return *record_; }

 protected:
  // `record` over its word index; `notes` for the explanatory-notes search.
  TCustomSearch(std::unique_ptr<dblayer::TDBVarRecord> record, bool notes);

 private:
  enum class Refinement { kAnd, kOr, kAndNot };
  bool Refine(const char* text, Refinement how);
  // The query into `list`; false with its message (or none for an empty
  // query).
  bool RunQuery(const char* text, TPCodeList& list);
  // One folded OEM word into `list`.
  bool SearchWord(const std::string& word, TPCodeList& list);
  // Every record of the word index whose key begins with `word` (`exact`:
  // equals it blank-padded to 12) into `list`.
  void ScanWord(const std::string& word, bool exact, TPCodeList& list);
  bool IsStopWord(const std::string& word);
  void BuildResultList();

  std::unique_ptr<dblayer::TDBVarRecord> record_;
  TPCodeList hits_;
  TSCodeList results_;
  int chapter_;
  bool folding_;
  std::string query_;
  bool notes_;
};

// The description search over FILE-S.
class TDBSearch : public TCustomSearch {
 public:
  VELOR_CLASS(TDBSearch)
  TDBSearch();
};

// The explanatory-notes search over FILE-SX.
class TDBNexSearch : public TCustomSearch {
 public:
  VELOR_CLASS(TDBNexSearch)
  TDBNexSearch();
};

// The result list of `hits`: cleared, then for each run of hits of one
// chapter and heading the key of that chapter and heading (MakeCodeKey),
// tagged with the index of the run's first hit.
void MakeResultList(const TPCodeList& hits, TSCodeList& list);

// The search box's one entry. Nil input: false. A valid code (NormalizeCode)
// is looked for as typed (TDescDB::FindCode, messages on): `asCode` true and
// `key` the line's key when found, and the result is whether it was found;
// never a word search. Anything else: `asCode` false and NewSearch on
// `search`.
bool SearchCodeOrText(const char* input, bool& asCode, TCodeKey& key, TCustomSearch& search);

}  // namespace velor::tariff
