// The Transfer record: one fixed-width record describing a chosen duty entry
// for the program that asked for the duties of a code and a country. This
// file composes it from data already read (no table, no box, no file);
// transferfile.h asks, shows and writes.
//
// Record (positions from 1; the last block only in Canary mode). Numbers are
// FormatFixedNumber fields, "i+d" digits with an implied decimal point;
// a number that does not fit exactly refuses the record.
//
//   pos  len  content
//   1    10   code digits of the duty record's key, right-aligned
//   11   2    blanks
//   13   3    country: 3-digit code, or 2-letter code (numeric flag off), left
//   16   3    preference key (ComputePreferenceKey)
//   19   6    order number without its dot; blanks without an order
//   25   1    levy flag: "S" when main or bound components hold a levy, else "N"
//   26   1    anti-dumping flag: "S" when the entry's group lists the country
//   27   1    "N" when the entry has duty notes, else blank
//   28   5    trade regime: "X" when the group has trade-regime notes or its
//             text holds "-", else the text, left, cut
//   33   29   component block of the current column's main components
//   62   58   its bound blocks: minimum, then maximum
//   120  29   second column's main block (Canary mode), else empty
//   149  58   second column's bound blocks (Canary mode), else empty
//   207  128  heading text (chapter and heading line), left, cut by bytes
//   335  224  description text of the code's line, left, cut by bytes
//   559  1    "N" when the record has VAT/IGIC notes, else blank
//   560  4    VAT/IGIC rate without "%", 2+2
//   564  2    supplementary unit, blank-padded; blanks for one starting "-";
//             a longer one refuses the record
//   566  7    symbol flags (SymbolFlags)
//   573  4    n of "(TEXT n)" in the description text, "%04d"; 0000 without;
//             more than four digits refuse the record
//   577  171  excise block: 9 rows of 19
//   748  1    Canary mode: blank
//   749  4    Canary mode: "0000"
//   753  31   Canary mode: AIEM block (AiemBlock)
//
// Component block (29): first percentage 3+2 (00000); first amount 7+2,
// its unit's export code (part 2 of the unit line, 2 bytes) and the first
// byte of its unit text (part 1); second amount likewise. Empty: zeros and
// blanks.
//
// Excise row (19): column 0 (up to 2, blank-padded; longer refuses),
// column 1 3+2, column 2 7+2, the two bytes after the first "." of column 3
// and its first byte; a missing or empty column is blanks. The rows of the
// excise notes in list order, at most 9, then blank rows up to 9.
//
// Texts are code page 850 unless `ansi`; bytes below 0x20 become blanks.
#pragma once

#include <string>
#include <vector>

#include "foundation/xstringlist.h"
#include "tariff/dutydecode.h"
#include "tariff/dutyentries.h"

namespace velor::tariff {

inline constexpr std::size_t kTransferRecordSize = 747;
inline constexpr std::size_t kTransferCanaryRecordSize = 783;

// What the record needs besides the entry, read by the caller.
struct TransferData {
  const DutyDecoded* record = nullptr;  // the read the entry belongs to
  std::string heading;           // displayed text of the heading line (ANSI)
  std::string description;       // displayed text of the code's line (ANSI)
  std::string descriptionText;   // the line's whole text, for "(TEXT n)"
  std::string symbolNames;       // the line's symbol names joined
  std::vector<std::string> excise;  // LoadIEData of each excise note, list order
  std::string aiem;              // GetAiemText of the record (Canary mode)
  const foundation::XStringList* units = nullptr;  // the AN list
};

struct TransferCountry {
  std::string sigla;  // two-letter code
  std::string code;   // three-digit code
};

struct TransferFormat {
  bool canary = false;          // the Canary tariff: 783 bytes
  bool ansi = false;            // TransferANSI: texts stay Windows-1252
  bool numericCountry = true;   // the 3-digit country code, else the 2-letter one
};

// The preference key of `entry` for the country `sigla`: the first byte of
// GetClaveLiq and a two-digit suffix by kind, measure letter and notes
// (Canary note ranges first in Canary mode). Empty when it is not defined:
// no duty line, or a measure letter other than K, P, S.
std::string ComputePreferenceKey(const TVaskDer& entry, const std::string& sigla, bool canary);

// The seven symbol flags from the joined symbol names.
std::string SymbolFlags(const std::string& names);

// The AIEM block (31 bytes) of the AIEM text `aiem` (blanks are removed
// first); `noted`: group 0 has an AIEM note. False, with `error` the box
// text "Error en formato: <text>", for a text it cannot read; also false for
// a number too wide for its field.
bool AiemBlock(const std::string& aiem, bool noted, std::string& block, std::string& error);

// The whole record of `entry` with the preference key `key` (3 bytes).
// False with `refusal` the text of the box to show when a field cannot be
// written exactly.
bool ComposeTransferRecord(const TVaskDerFull& entry, const std::string& key,
                           const TransferCountry& country, const TransferData& data,
                           const TransferFormat& format, std::string& record,
                           std::string& refusal);

}  // namespace velor::tariff
