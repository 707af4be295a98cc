// The duty records: TDBDer reads FILE-D (and, in Canary mode, the code's
// CFILE-D record through TDBDerCan) and rebuilds the code's duties per
// origin group (dutydecode.h, dutyentries.h) after every read.
//
// Records share each table's TDB: a read of one TDBDer moves the cursor that
// another one on the same table stands on. Modes 6 and 7 therefore first
// re-read the record this one decoded last. The anti-dumping step reads
// FILE-I (the description) and FILE-P, so browsers of those tables
// re-position by ID. A record reads each description, country and order
// (FILE-M) once and keeps what it found for its later reads: the tables do
// not change while open. Misses that show a message are read again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dblayer/record.h"
#include "tariff/codekey.h"
#include "tariff/dutydecode.h"

namespace velor::tariff {

class TDBPais;

// The CFILE-D record of a code. Raises Exception "TDBDerCan: dbDc no init!"
// when CFILE-D is not open.
class TDBDerCan : public dblayer::TDBVarRecord {
 public:
  VELOR_CLASS(TDBDerCan)
  TDBDerCan();
  // The record of `key`, exact; false when there is none.
  bool FindKey(const TCodeKey& key);
};

class TDBDer : public dblayer::TDBVarRecord {
 public:
  VELOR_CLASS(TDBDer)
  // Raises Exception "TDBDer: FdbD no init!" when FILE-D is not open.
  // ShowErrors starts as the class-wide default.
  TDBDer();
  ~TDBDer() override;

  // The class-wide ShowErrors default (true at start-up).
  static void SetShowErrors(bool on);
  static bool GetShowErrors();

  // Modes 4, 5 in REF (document) order; 6, 7 from the record decoded last
  // (false without one, or when it cannot be read again), in REF order;
  // every other mode on key CODE. A failed read shows (with ShowErrors)
  // "Esta es la primera partida del arancel." (mode 7 at the start),
  // "Esta es la última partida del arancel." (no more records otherwise),
  // "No existe la partida  \"<search text>\"." or, for a chapter search,
  // "Capítulo no introducido en la base de datos.".
  bool ReadRecord(int mode) override;
  // Reads the record at `position` on key REF; a miss raises Error
  // "TDBDer.ReadPosition".
  bool ReadPosition(std::uint32_t position) override;
  // Exact read of a code key; the search text is its dotted code (the key
  // text for a text-line key).
  bool FindKey(const char* key);
  // Prefix read of `text` (at most 32 characters, cut at its first blank),
  // which becomes the search text. Nil: false.
  bool FindCode(const char* text);

  // Group `index` (0..6); any other index raises Exception.
  TVaskOrig& OrigGroup(int index);
  // Zero-fills the decoded data, empties the note lists and the groups.
  void Clear();

  const TDutyFields& Fields() const { return decoded_.Fields; }
  const DutyDecoded& Decoded() const { return decoded_; }
  ACode* Code() const { return decoded_.Code(); }
  const foundation::XListInt& NotasIVA() const { return decoded_.NotasIVA; }
  const foundation::XListInt& NotasIE() const { return decoded_.NotasIE; }
  const foundation::XListInt& NotasRegComExp() const { return decoded_.NotasRegComExp; }
  const std::string& SearchText() const;
  std::uint64_t Generation() const { return decoded_.Generation(); }

  // The decode handler (installed as OnRead).
  void Decode(bool& accept);

 private:
  class Lookups;

  DutyDecoded decoded_;
  std::unique_ptr<Lookups> lookups_;
  // The search text; after FindKey it is made from the key on first use
  // (mostly a miss's message).
  mutable std::string search_text_;
  mutable bool search_key_pending_ = false;
  TCodeKey search_key_ = {};
  // Where the last decode began, kept through a failed decode so a walk
  // gets past a bad record.
  bool has_walk_position_ = false;
  std::uint32_t walk_position_ = 0;
};

// FindEntryByCountry of the country's two-letter code; nil country: nil.
TVaskDerFull* FindEntryForPais(const TVaskOrig& group, const TDBPais* country);

// Start-up state of the duty records: the ShowErrors default on.
void ResetDutyRecordState();

}  // namespace velor::tariff
