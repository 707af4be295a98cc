// Countries (FILE-P): TDBPais reads one country, TDBPaisList lists the
// countries found by numeric code, two-letter code or name. The record
// layout is in countryrecord.h.
#pragma once

#include <cstdint>
#include <memory>

#include "dblayer/record.h"
#include "dblayer/recordlist.h"
#include "tariff/countryrecord.h"

namespace velor::tariff {

// The origin group of a country's main origin letter; a letter of no group
// raises Exception "Invalid Orig " and the letter.
int CountryOrigIndex(char main_letter);

class TDBPais : public dblayer::TDBFixRecord {
 public:
  VELOR_CLASS(TDBPais)
  // Raises Exception "TDBPais: dbP no init!" when FILE-P is not open.
  TDBPais();
  ~TDBPais() override;

  // From another TDBPais: the record bytes and the ID; any other source as
  // TPersistent does.
  void Assign(const foundation::TPersistent& source) override;
  // A new TDBPais holding a copy of this one.
  std::unique_ptr<TDBPais> Clone() const;

  // Every message of the class reads "País '<text>' no encontrado" (ANSI);
  // Message shows it (with ShowErrors), Error stores and raises it.
  void Message(const std::string& text) override;
  [[noreturn]] void Error(const std::string& text) override;

  // Exact finds on the keys CODE, SIGLA and NAME (the name converted to OEM
  // first). Nil text: false. A miss shows Message(text).
  bool FindCode(const char* text);
  bool FindSigla(const char* text);
  bool FindName(const char* text);

  // The ID is the record's data offset, kept by every read.
  dblayer::RecordID GetRecordID() override { return id_; }
  // Reads the record at `id`; a miss raises Error "ID: %d".
  void SetRecordID(dblayer::RecordID id) override;
  // Positions on `id` without reading.
  bool FindID(dblayer::RecordID id) override;
  // Reads the record at `id`; a miss shows Message "ID: %d".
  bool SearchID(dblayer::RecordID id) override;
  // Through the field layer: raises EDBTError 5106.
  bool SearchField(const char* field_name, const char* value) override;
  std::unique_ptr<dblayer::TDBRecordList> CreateList() override;

  // Whether `letter` is one of the origin letters in use.
  bool HasOrig(char letter) const;
  // Origin letter i; i outside 0 .. count - 1 raises through Error
  // "TDBPais.GetOrig: Index out of bounds".
  char GetOrig(int i);
  // The number of origin letters in use (0..3).
  int OrigCount() const { return CountryOriginCount(record_); }
  // CountryOrigIndex of the main origin letter.
  int OrigIndex() const;

  // The record bytes (ANSI texts after a read). Valid while the object lives.
  const unsigned char* Record() const { return record_; }
  std::string Sigla() const { return CountryFieldText(record_, kCountrySigla); }
  std::string Code() const { return CountryFieldText(record_, kCountryCode); }
  std::string Name() const { return CountryFieldText(record_, kCountryName); }
  std::string ShortText() const { return CountryFieldText(record_, kCountryShort); }
  std::string InfoText() const { return CountryFieldText(record_, kCountryInfo); }

  // The decode handler: ANSI texts and the ID. Search's records only keep
  // the ID.
  void Decode(bool& accept);
  void KeepPositionOnly();

 private:
  bool FindOn(int key, const std::string& search, const char* shown);

  unsigned char record_[kCountryRecordSize] = {};
  dblayer::RecordID id_ = 0;
};

class TDBPaisList : public dblayer::TDBRecordList {
 public:
  VELOR_CLASS(TDBPaisList)
  // Captions "Países" / "País", record class TDBPais.
  TDBPaisList();

  // Every country in NAME order.
  void Load(const char* caption) override;
  // Under the busy cursor: "" loads all; up to 3 digits lists the codes that
  // begin with them; exactly 2 ASCII letters the country of that two-letter
  // code, else (and for everything else) the names that begin with the text
  // under the "spanish" sequence (case and accents not told apart).
  void Search(const char* text) override;

 private:
  // Adds the records read by `first`, then by `next` while they read.
  void AddReads(TDBPais& record, int first, int next);
};

}  // namespace velor::tariff
