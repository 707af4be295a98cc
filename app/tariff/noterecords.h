// The note record classes beside TDBNotaN and TDBNotaE (notetables.h): the
// Canary numbered notes, chapter notes, compressed keyed texts, anti-dumping
// texts, franchise lists, explanatory notes and agricultural elements. Each
// decodes its body (notebody.h) after every read, dropping its key prefix.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dblayer/record.h"
#include "tariff/elemagr.h"
#include "tariff/notebody.h"
#include "tariff/notetables.h"

namespace velor::tariff {

// CFILE-N. Raises Exception "TDBNotaNCan: dbNc no init!" when CFILE-N is not
// open.
class TDBNotaNCan : public TDBNotaN {
 public:
  VELOR_CLASS(TDBNotaNCan)
  TDBNotaNCan();
};

// FILE-E, compressed, key prefix 12 unless set otherwise. Raises Exception
// "dbE no init!" when FILE-E is not open.
class TDBNotaE_Lzw : public TNoteTextRecord {
 public:
  VELOR_CLASS(TDBNotaE_Lzw)
  TDBNotaE_Lzw();
};

// The anti-dumping texts of FILE-E ("DP" and an identifier).
class TDBNotaDump : public TDBNotaE_Lzw {
 public:
  VELOR_CLASS(TDBNotaDump)
  TDBNotaDump() = default;
};

// FILE-H, plain, key prefix 16 unless set otherwise. Raises Exception
// "TDBNotaH: dbH no init!" when FILE-H is not open.
class TDBNotaH : public TNoteTextRecord {
 public:
  VELOR_CLASS(TDBNotaH)
  TDBNotaH();
};

// FILE-NX, compressed, key prefix 5. Raises Exception "dbNx no init!" when
// FILE-NX is not open.
class TDBNotaNX_Lzw : public TNoteTextRecord {
 public:
  VELOR_CLASS(TDBNotaNX_Lzw)
  TDBNotaNX_Lzw();
  // The explanatory note of the code key's heading: "X" and the chapter and
  // heading numbers ("X0101"). A miss shows "No se encontró la Nota
  // Explicativa para el código  \"<the key's digits>\"".
  bool FindCode(const char* key);
};

class TDBNotaNex : public TDBNotaNX_Lzw {
 public:
  VELOR_CLASS(TDBNotaNex)
  TDBNotaNex() = default;
};

// FILE-EA (elemagr.h holds the layout). Raises Exception "TDBNotaEA: dbEA no
// init!" when FILE-EA is not open. A record shorter than its key or with an
// unclosed "(" is rejected by the decode (the read fails without a message).
class TElemAgr : public dblayer::TDBFixRecord {
 public:
  VELOR_CLASS(TElemAgr)
  TElemAgr();
  ~TElemAgr() override;

  // The record of the key "%4S%-2S" (the additional code cut or padded to
  // 4, the sub-code left-justified in 2), exact. An empty code or sub-code gives false
  // without a read. `text` selects nothing: the record has no field for it.
  bool Find(const char* code, const char* sub_code, const char* text);

  const TElemAgrFields& Fields() const { return fields_; }

  void Decode(bool& accept);

 private:
  unsigned char record_[kElemAgrRecordSize] = {};
  TElemAgrFields fields_;
};

// Sub-field `column` of field `row` of a note's field buffer (columns
// "|", rows CR); empty when missing.
std::string FieldColumn(const char* text, int row, int column);

// Reads FILE-E's record of exactly `key` (raw bytes) and, when found,
// appends its text to `out`.
bool AppendNotaE(std::string& out, std::string_view key);

// The excise data of note `number` of `kind` (0 peninsular, 1 Canary) as
// the duty library's list reads it (AgrGetIEData): for every FILE-E record
// "NIEX<k>|<number>|" (k the kind digit) its column 1 names an "IE<k>|name|"
// record, whose row-0 columns 1, 2, 3, 4, 0, 5, 6, 7 go out separated by
// tabs and followed by ";". Returns whether `out` is not empty.
bool LoadIEData(std::string& out, int number, int kind);

}  // namespace velor::tariff
