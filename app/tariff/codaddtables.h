// The additional-code tables of FILE-E as data: the items of a table (one
// LF-separated piece of its CAXT record each) and an item's two-dimensional
// table ("CAMCX" record). Parsed from bytes; the records are found by
// TNotaCodAdd (notacodadd.h).
//
// Item piece: a head, "#", the item's text (any length, may hold HTML). The
// head is at most 128 characters. A head beginning with "@" gives the item a
// code: the next 9 characters, runs of blanks collapsed, outer blanks
// dropped. When the character after those 9 is "|", the rest of the head is
// split at "|" into exactly four parts: a note list (at most 16 characters,
// note numbers each in parentheses) and the values (at most 32 characters
// each) of the columns "CY", "DZ MA TN" and other countries.
//
// Two-dimensional table:
//
//   offset 0  2 bytes  rows, 16-bit little-endian
//   offset 2  2 bytes  columns, 16-bit little-endian
//   offset 4  rest     the sections "#F1:", "#F2:", "#C1:", "#C2:", "#FF:",
//                      "#CC:", "#FC:", in this order, each ending where the
//                      next marker begins
//
// F1, F2, C1, C2: a title, optionally "@" and a help text. FF (rows) and CC
// (columns): ranges separated by "|", each blank-separated words: the range
// and its sub-ranges. Every range without sub-ranges and every sub-range is a
// leaf, numbered from 0; FF has one leaf per row, CC one per column. FC: the
// cells, 3 characters each, row after row, exactly 3 x rows x columns.
//
// Malformed data raises Exception "Error %d en Nota de Código Adicional":
// 1 an item code without "(" or ending in it, 2 a record under 4 bytes or a
// missing marker, 3 and 4 the leaf counts, 5 the cell length, 12 a piece
// without "#", 13 a head over 128 characters, 14 values not in four parts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velor::tariff {

// Raises the exception of `code` above.
[[noreturn]] void RaiseCodAddError(int code);

// The text of a range word: "&gt;= a &lt; b" for "a-b", else "&gt;= a"; cut
// to 32 characters.
std::string CodAddRangeText(std::string_view word);

struct TCASubRange {
  std::string Text;
  std::int32_t Leaf = 0;
};

struct TCARange {
  std::string Text;
  std::int32_t Leaf = -1;  // only for a range without sub-ranges
  std::vector<TCASubRange> SubRanges;
};

class TCATableExt {
 public:
  enum Axis { kF1 = 0, kF2 = 1, kC1 = 2, kC2 = 3 };

  // The code part of `item_code` (before "(", at most 32 characters) and
  // its kind letter (after "("). Raises error 1.
  explicit TCATableExt(std::string_view item_code);
  // Fills the table from the record's text. Raises errors 2 to 5.
  void Parse(std::string_view record);

  // Whether Parse filled it (a missing record leaves it empty).
  bool Loaded() const { return loaded_; }
  const std::string& Code() const { return code_; }
  char Kind() const { return kind_; }
  std::uint16_t Rows() const { return rows_; }
  std::uint16_t Columns() const { return columns_; }
  const std::string& Title(Axis a) const { return titles_[a]; }
  const std::string& Help(Axis a) const { return helps_[a]; }
  const std::vector<TCARange>& RowRanges() const { return row_ranges_; }
  const std::vector<TCARange>& ColumnRanges() const { return column_ranges_; }
  const std::vector<std::string>& Cells() const { return cells_; }

 private:
  std::string code_;
  char kind_ = 0;
  bool loaded_ = false;
  std::uint16_t rows_ = 0, columns_ = 0;
  std::string titles_[4], helps_[4];
  std::vector<TCARange> row_ranges_, column_ranges_;
  std::vector<std::string> cells_;
};

// The parts of one item piece.
struct TCAItemPiece {
  std::string Code;        // empty without "@"
  bool HasValues = false;  // "|" after the code
  std::string Notes;       // the note list as stored
  std::string Values[3];
  std::string Text;
};

// Splits one piece. Raises errors 12 to 14.
TCAItemPiece ParseCAItemPiece(std::string_view piece);

// The note numbers of a note list ("(1)(12)" gives "1", "12"); none unless
// it begins with "(".
std::vector<std::string> CodAddNoteNumbers(std::string_view notes);

}  // namespace velor::tariff
