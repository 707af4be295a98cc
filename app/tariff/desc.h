// Descriptions: one line of the tariff nomenclature (FILE-I) decoded into its
// parts, and the browsing reads of the description table.
//
// FILE-I record (the engine reports its length; k = CodeKeyLen(), 11):
//
//   offset  length  content
//   0       k       the code key's digits and marker byte (tariff/codekey.h);
//                   key CODE
//   k       3       REF (tariff/codekey.h); key REF
//   k + 3   rest    the text, OEM code page, with the markup below; no
//                   terminator (a NUL ends it early)
//
// Markup of the text, taken out by the decoder in this order:
//   backslash, n            a line feed
//   "@years(a,b,...)"       the years            (content cut to 1024)
//   "@der{...}"             the duty text        (32)
//   "@unit{...}"            the unit             (8)
//   "@iva{...}"             the VAT text, its "(n)" marks the VAT notes (32)
//   "@prefix(...)"          the prefix           (64)
//   leading blanks and "-"  the indent level, one per "-"
//   "[name]"                an OBS symbol (name at most 16 characters)
//   "[DUMP:a,b]"            the anti-dumping list, one item per line
//   "(n)", n below 2000     a note number
// Bracketed values are looked for once each; one with no closing character
// stays in the text.
//
// TCustomDesc decodes; TDescDB reads the table bound by dbTextSetFile; TDesc
// is the class the program creates. TDescSet (tariff/descset.h) shows a code
// list as if it were the table. Main thread only.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

#include "dblayer/record.h"
#include "foundation/xlistint.h"
#include "foundation/xstringlist.h"
#include "tariff/codekey.h"

namespace velor::tariff {

// The parts of the decoded line; cleared before every decode. Texts are
// zero-terminated ANSI, each cut at its size less one.
struct DescLine {
  TCodeKey key = {};              // the record's first CodeKeyLen() bytes, zero-filled
  TDottedCode code = {};          // FormatCode of the key
  std::int32_t textStart = 0;     // offset of the text in the record text
  std::int32_t displayStart = 0;  // offset of the text after the indent marks
  char prefix[65] = {};
  int level = 0;             // number of indent marks
  dblayer::RecordID id = 0;  // TDescDB: data offset; TDescSet: list index
  int symbolCount = 0;
  std::bitset<256> symbols;  // bit i: entry i of the OBS list
  char dump[256] = {};       // anti-dumping items, one per line
  char sought[33] = {};      // the code last asked for (messages)
  char unit[9] = {};
  char duty[33] = {};
  char vat[33] = {};
};

inline constexpr int kDescKeyCode = 0;  // key numbers of FILE-I
inline constexpr int kDescKeyRef = 1;

class TCustomDesc : public dblayer::TDBVarRecord {
 public:
  VELOR_CLASS(TCustomDesc)

  // The class-wide default of ShowErrors (True at start-up); a description
  // copies it when created, so a change affects later ones only.
  static bool GetShowErrors();
  static void SetShowErrors(bool on);

  // ShowErrors from the class default, everything empty, the decode handler
  // installed as OnRead.
  TCustomDesc();
  ~TCustomDesc() override;

  // From another TCustomDesc: the record text, symbol names, years, note
  // and VAT note numbers and the decoded line; other sources: inherited.
  void Assign(const foundation::TPersistent& source) override;

  // --- operations of every description (slot order) -------------------------
  virtual void SetSource(foundation::TObject* source);  // nothing
  virtual int Count();                                  // -1
  virtual int Index();                                  // -1
  virtual int Find(const char* key);                    // -1
  virtual void GetKey(int index, TCodeKey& key);        // nothing
  // Reads the line of `key` (a TCodeKey). Abstract here.
  virtual bool ReadCode(const char* key);

  // The symbol names / the anti-dumping items, one per line, appended.
  void GetSymbolNames(foundation::XStringList& list) const;
  void GetDumpLines(foundation::XStringList& list) const;

  // ReadPosition(position) without decoding, then ReadRecord(7) / (6),
  // which decodes: the line before / after the one at `position`. True
  // when both reads succeed.
  bool ReadPriorFrom(std::uint32_t position);
  bool ReadNextFrom(std::uint32_t position);

  // Runs the decode handler on `length` record bytes as if a read had
  // brought them (no table needed); raises as the decoding read would.
  void DecodeBytes(const void* bytes, std::uint16_t length);

  // --- the decoded line --------------------------------------------------------
  const DescLine& Line() const { return line_; }
  const char* Key() const { return line_.key; }
  int Level() const { return line_.level; }
  // The whole decoded text / the text after the indent marks; valid until
  // the next read.
  const char* Text() const;
  const char* DisplayText() const;
  const char* DumpText() const { return line_.dump; }
  // The names of the set symbols joined by ", ".
  const std::string& SymbolNames() const { return symbol_names_; }
  const foundation::XListInt& Years() const { return years_; }
  const foundation::XListInt& Notas() const { return notas_; }
  // Whether the note numbers are kept sorted (the default) or in the order
  // of the text.
  void SetNotasSorted(bool on) { notas_.SetSorted(on); }
  const foundation::XListInt& NotasIva() const { return notas_iva_; }

  // Chapter and heading titles are shown in lower case after their first
  // character; set by the code list a description reads through.
  bool LowerCaseTitles = false;

 protected:
  // The decode handler: the record's bytes (LastLength() of them) in the
  // buffer become the decoded line and the record text. Raises for a bad
  // years item or anti-dumping list.
  void Decode();
  // The decode handler of a reader that takes only the key, the indent level
  // and the anti-dumping items (DumpText, GetDumpLines) from the line, with
  // the errors of the whole decode: a line for which DescRecordNeedsDecode
  // is false (a text without "[" and "@years(", whose indent marks no "@"
  // ends) has no items and is not decoded further (the other parts stay
  // empty, the record text as read); any other is decoded whole.
  void DecodeDumpItems();
  // The sought text of messages (cut to 32 characters).
  void SetSought(const std::string& text);
  // Runs `read` with the decode handler switched off.
  bool WithoutDecode(const std::function<bool()>& read);

  // Puts a record event back when the scope ends, however it ends.
  template <typename Event>
  class RestoreEvent {
   public:
    explicit RestoreEvent(Event& event) : event_(event), saved_(event) {}
    ~RestoreEvent() { event_ = std::move(saved_); }
    RestoreEvent(const RestoreEvent&) = delete;
    RestoreEvent& operator=(const RestoreEvent&) = delete;
    const Event& Saved() const { return saved_; }

   private:
    Event& event_;
    Event saved_;
  };

  DescLine line_;

 private:
  void StoreText(const std::string& text);

  std::string symbol_names_;
  foundation::XListInt years_;
  foundation::XListInt notas_;
  foundation::XListInt notas_iva_;
};

// Whether a FILE-I record of `length` bytes needs the whole decode to give
// its anti-dumping items (or the errors of its decode): false for a line
// that has none and whose decode cannot fail, which the anti-dumping readers
// may then take without decoding it (see DecodeDumpItems).
bool DescRecordNeedsDecode(const char* bytes, std::size_t length);

// A description read from the description table.
class TDescDB : public TCustomDesc {
 public:
  VELOR_CLASS(TDescDB)
  // TCustomDesc's creation, then SetSource(dbTextGetFile()).
  TDescDB();

  // Must be a TDB: nil raises Exception "TDescDB: Source null!", another
  // class "TDescDB: Source no TDB!".
  void SetSource(foundation::TObject* source) override;

  // The browsing read: modes 4-7 in document order (key REF), the others
  // by code (key CODE). "Esta es la primera partida del arancel." (mode 7)
  // / "Esta es la última partida del arancel." at the end; a missing code
  // "Capítulo no introducido en la base de datos." when the sought text's
  // third character is a blank, else "No existe la partida  \"%s\"."; all
  // shown only with ShowErrors, never raised. Then the display-length and
  // maximum-level filters move on past the lines they hide.
  bool ReadRecord(int mode) override;
  // Selects key REF and reads the record at data offset `position`; a miss
  // raises "TDescDB.ReadPosition".
  bool ReadPosition(std::uint32_t position) override;
  // The exact read of `key` (key CODE; nil: false). A miss of a key with a blank marker
  // takes the line of the same code digits with a marker of 128 or above
  // (a code line that has an extra line).
  bool ReadCode(const char* key) override;
  // The line of a typed code (at most 32 characters, cut at the first
  // blank; nil: false): the first key that begins with it; for a text line, the
  // code's extra line when there is one, else the text line (the cursor put
  // back on it).
  bool FindCode(const char* text);
  // The line whose REF is these 3 bytes; a miss raises "No encontré el
  // código %02d%02d-%02d." with the REF's chapter, heading and line.
  bool FindByRef(const unsigned char* ref);

  std::int32_t GetNumRecords() override;
  dblayer::RecordID GetRecordID() override { return read_id_; }
  bool FindID(dblayer::RecordID id) override;
  bool SearchID(dblayer::RecordID id) override;
  void SetRecordID(dblayer::RecordID id) override;

 private:
  // One engine read (`read` takes the handle and the buffer to fetch into,
  // nil without whole-record reads, and gives the engine's code) with the
  // result step, OnAfterRead left out; an accepted record's data offset
  // becomes its ID.
  template <typename Read>
  bool ReadWith(Read read);
  bool ReadOne(int mode);
  // The line of `key`'s code digits with a marker of 128 or above.
  bool ReadMarkedLine(const char* key);
  // After a read by `mode`: moves on past the lines the settings hide.
  bool MoveToShown(int mode);
  // The messages of a failed browsing read by `mode`.
  void ReportMiss(int mode);
  // Whether the display-length and maximum-level settings show the line.
  bool Shown() const;

  dblayer::RecordID read_id_ = 0;
};

class TDesc : public TDescDB {
 public:
  VELOR_CLASS(TDesc)
  TDesc() = default;
};

// Start-up state of the descriptions: the ShowErrors default True.
void ResetDescState();

}  // namespace velor::tariff
