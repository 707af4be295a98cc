// The decode of a code's duty records (FILE-D and, in Canary mode, CFILE-D)
// as a function over their bytes. The tables it consults (CFILE-D, FILE-M,
// FILE-I, FILE-P and the AN and EX lists) are behind DutyLookups: the duty
// record class binds the real tables, the fuzz target maps.
//
// A FILE-D record is the code key (CodeKeyLen() bytes), a 3-byte reference
// and the duty text; a CFILE-D record is the code key and its text. Both are
// parsed by vask32 (ReadACode, ReadACodeCAN) into the measure record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/xlistint.h"
#include "foundation/xstringlist.h"
#include "tariff/codekey.h"
#include "tariff/dutyentries.h"
#include "tariff/orders.h"
#include "tariff/origins.h"
#include "vask32.h"

namespace velor::tariff {

// Makes `list` one of a record's note lists (a description's or a duty
// record's): named `name`, sorted, without duplicates.
void SetUpNoteList(foundation::XListInt& list, const char* name);

class DutyLookups {
 public:
  virtual ~DutyLookups() = default;
  // The CFILE-D record of `key` (its bytes, without a terminator); false
  // when there is none. May raise; the decode reports what it raises.
  virtual bool CanaryRecord(const TCodeKey& key, std::string& record) = 0;
  // The first FILE-M record of the order `digits` (six digits) decoded.
  virtual bool FindOrder(const char* digits, TOrderBlock& block, std::uint16_t& value) = 0;
  // The description of `key`: its anti-dumping text and lines. False when
  // the code has no description; a broken markup raises.
  virtual bool DumpLines(const TCodeKey& key, std::string& dump_text,
                         std::vector<std::string>& lines) = 0;
  // The origin letters in use of the country with two-letter code `sigla`
  // (FILE-P letters); false when FILE-P has no such country.
  virtual bool CountryOrigins(const std::string& sigla, std::string& letters) = 0;
  // The AN (units) and EX (levies) lists; nil when not loaded.
  virtual const foundation::XStringList* Units() = 0;
  virtual const foundation::XStringList* Levies() = 0;
  // Reports a failure of the decode: stores and raises; never returns.
  [[noreturn]] virtual void Fail(const std::string& text) = 0;
  // Reports a record decoded without something it should have (shown or
  // kept as the reader's message); returns.
  virtual void Message(const std::string& text) = 0;
};

// The decoded data of the current record, besides the groups. Texts ANSI.
struct TDutyFields {
  TCodeKey CodeKey = {};
  TDottedCode DottedCode = {};
  std::uint32_t Position = 0;  // the record's data offset
  std::string Unit;            // supplementary unit, "--" without one
  std::string Iva;             // VAT or IGIC rate with "%"
  std::string Excise;          // "No" without one
  std::string Field1;          // first letter upper-cased
  std::string Apic;            // Canary mode: with "%", or "?"
  std::int32_t ApicNote = 0;
  bool Franchise = false;  // either flag
  bool Franchise1 = false;
  bool Franchise2 = false;
  std::string RegComExp;  // the "RCE" export trade regime
  std::string DumpText;   // the description's anti-dumping text (up to 255 bytes)

  // Every field as a new TDutyFields holds it; the texts keep their storage.
  void Clear();
};

// The measure record, the seven groups and the decoded fields of the last
// read of one reader. Non-copyable; the groups live as long as it does,
// their entries until the next decode or Clear.
class DutyDecoded {
 public:
  DutyDecoded();
  ~DutyDecoded();
  DutyDecoded(const DutyDecoded&) = delete;
  DutyDecoded& operator=(const DutyDecoded&) = delete;

  // Zero-fills the fields, empties the three note lists and the seven
  // groups; a new read generation begins.
  void Clear();

  // Decodes `record` (the FILE-D record's bytes followed by a zero byte,
  // `length` bytes before it) read at `position`. Canary mode and the
  // column are given. Raises Exception "Error %d en derechos" for a parse
  // error of the main record and reports step failures through `lookups`
  // ("ReadACodeCan: %s", "Invalid Orig X", a broken description). After a
  // raise the groups are empty.
  void Decode(const char* record, std::size_t length, std::uint32_t position, bool canary,
              int column, DutyLookups& lookups);

  ACode* Code() const { return ac_; }
  TVaskOrig& Group(int index) { return *groups_[index]; }
  const TVaskOrig& Group(int index) const { return *groups_[index]; }
  TDutyFields Fields;
  foundation::XListInt NotasIVA;        // "TDBDer.NotasIVA"
  foundation::XListInt NotasIE;         // "TDBDer.NotasIE"
  foundation::XListInt NotasRegComExp;  // "TDBDer.NotasRegComExp"
  // Counts the decodes and Clears; entries keep the value they were made at.
  std::uint64_t Generation() const { return generation_; }

 private:
  // Clear but for the groups.
  void ClearFields();
  void DecodeSteps(const char* record, std::size_t length, std::uint32_t position, bool canary,
                   int column, DutyLookups& lookups);
  void LoadRegimes(bool canary);
  void LoadCanaryTexts();
  void LoadDumpCountries(DutyLookups& lookups);

  ACode* ac_;
  std::array<std::unique_ptr<TVaskOrig>, kOriginGroupCount> groups_;
  std::unique_ptr<DutyReadCache> cache_;  // the last decode's, for its entries
  std::uint64_t generation_ = 0;
};

// "a-b" shown as "a - b".
std::string SpacedDashes(std::string text);
// Takes the first "(n)" reference out of `text` ("(" followed by a digit):
// the number is returned (0 without one) and the text is cut at the "(".
std::int32_t TakeFirstReference(std::string& text);

}  // namespace velor::tariff
