// The note tables and the first of their record classes: numbered notes
// (FILE-N; CFILE-N for the Canary tariff), keyed texts and symbol lists
// (FILE-E), franchise lists (FILE-H), agricultural elements (FILE-EA) and
// explanatory notes (FILE-NX); and the list loaders the database opening
// uses.
//
// A stored record is its key bytes followed by the body. A plain body is
// decoded by dropping the class's key prefix, removing every 3-byte mark
// that begins with the byte 0x0F (a mark cut short by the end of the record
// takes what is left) and converting the rest from the OEM to the ANSI code
// page. The decoded text, followed by one zero byte, replaces the record's
// bytes in its buffer.
#pragma once

#include <cstdint>
#include <string>

#include "dblayer/record.h"
#include "foundation/xstringlist.h"
#include "tariff/notebody.h"

namespace velor::tariff {

// Opens FILE-N and FILE-E always, FILE-H and FILE-EA when a name is given
// (nil or empty: not opened), and CFILE-N when the Canary module is present;
// in the order FILE-N, FILE-E, FILE-H, FILE-EA, CFILE-N.
void OpenNoteTables(const char* path, const char* n_name, const char* e_name,
                    const char* canary_n_name, const char* ea_name, const char* h_name);
// Opens FILE-NX when the explanatory-notes module is present.
void OpenNotesModuleTable(const char* path, const char* name);

// The bound tables (nil when not opened by the last opening).
dblayer::TDB* NoteTableE();
dblayer::TDB* NoteTableH();
dblayer::TDB* NoteTableEA();
dblayer::TDB* CanaryNoteTable();
dblayer::TDB* ExplanatoryNoteTable();
// No table bound.
void ResetNoteState();
// `db` when it is open; else raises Exception `no_init` (a record class's
// "no init" text).
dblayer::TDB* RequireOpenTable(dblayer::TDB* db, const char* no_init);

// The plain body of `record`'s last read, from byte `prefix` on, decoded as
// above into its buffer; returns the decoded length (without the zero).
std::uint32_t DecodePlainBody(dblayer::TDBVarRecord& record, std::uint32_t prefix);
// The same for either body kind (notebody.h); a damaged compressed body
// raises ELzwError with the record's text left empty.
std::uint32_t DecodeRecordBody(dblayer::TDBVarRecord& record, std::uint32_t prefix, NoteBody kind);

// Numbered notes: key prefix 5, plain body. Abstract: the tables' classes
// derive from it.
class TDBNotaN : public dblayer::TDBVarRecord {
 public:
  VELOR_CLASS(TDBNotaN)
  ~TDBNotaN() override;

  // The decode handler (installed as OnRead); never rejects.
  virtual void Decode(bool& accept);
  // Find a note by number / by chapter and number; the base finds nothing.
  virtual bool FindNota(int number);
  virtual bool FindNotaCap(int chapter, int number);

  // The decoded text of the last read (empty before one).
  const char* Text() const;
  std::uint32_t TextLength() const { return text_length_; }

 protected:
  TDBNotaN();
  std::uint32_t text_length_ = 0;
};

// FILE-N. Raises Exception "TDBNotaNSpain: dbN no init!" when FILE-N is not
// open.
class TDBNotaNSpain : public TDBNotaN {
 public:
  VELOR_CLASS(TDBNotaNSpain)
  TDBNotaNSpain();
};

// A keyed text of a note table: the body after KeyPrefix bytes (0 keeps the
// whole key in the text), decoded as `kind`. Installs Decode as OnRead.
class TNoteTextRecord : public dblayer::TDBVarRecord {
 public:
  VELOR_CLASS(TNoteTextRecord)
  ~TNoteTextRecord() override;

  virtual void Decode(bool& accept);

  // The decoded text of the last read (empty before one), followed by its
  // zero byte.
  const char* Text() const;
  std::uint32_t TextLength() const { return text_length_; }

  std::int32_t KeyPrefix;

 protected:
  TNoteTextRecord(dblayer::TDB* db, std::int32_t prefix, NoteBody kind);

 private:
  NoteBody kind_;
  std::uint32_t text_length_ = 0;
};

// FILE-E: keyed texts, symbol lists and documents; plain body, key prefix
// 12 unless set otherwise. Raises Exception "TDBNotaE: dbE no init!" when
// FILE-E is not open.
class TDBNotaE : public TNoteTextRecord {
 public:
  VELOR_CLASS(TDBNotaE)
  TDBNotaE();
};

// Clears `list`, then adds "symbol=text" for every FILE-E record whose key
// begins with "SY" and `name` (in key order): the symbol is the record's
// text from character len(name) + 2, at most 10 - len(name) characters,
// ending at a zero byte; the text is everything from character 12.
void LoadSymbolList(foundation::XStringList& list, const char* name);
// Clears `list`, then adds the text of every FILE-N record whose key begins
// with `name` (in key order), messages off.
void LoadNoteList(foundation::XStringList& list, const char* name);

}  // namespace velor::tariff
