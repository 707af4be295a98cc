/*
 * Turns additional-code records from raw bytes into leaf-numbered ranges, cells, item parts and
 * titles, with titles, help and range texts put in HTML form. A TCATableExt takes its code and
 * kind from an item code first and stays unloaded until Parse has accepted a whole record. Item
 * pieces take a separate path through ParseCAItemPiece, whose stored note list CodAddNoteNumbers
 * can break into numbers. Both paths share splitting helpers that return views into their input,
 * and both report bad data through RaiseCodAddError, which never returns.
 */
#include "tariff/codaddtables.h"

#include <array>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"

namespace velor::tariff {

namespace {

constexpr std::size_t kHeadLimit = 128;
constexpr std::size_t kNotesLimit = 16;
constexpr std::size_t kValueLimit = 32;
constexpr std::size_t kRangeTextLimit = 32;
constexpr std::size_t kTableCodeLimit = 32;
constexpr std::size_t kItemCodeLength = 9;

constexpr std::array<std::string_view, 7> kMarkers = {
    "#F1:", "#F2:", "#C1:", "#C2:", "#FF:", "#CC:", "#FC:"};

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that contains `from`, such as
  // "/" to " / ", is not replaced again without end.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Keeps empty pieces: "a||b" gives three, and an empty text gives one. The pieces are views, so
// the text behind `s` must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    out.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  for (std::string_view w : Split(s, ' '))
    if (!w.empty()) out.push_back(w);
  return out;
}

std::string CollapseBlanks(std::string_view s) {
  std::string out;
  for (std::string_view w : Words(s)) {
    if (!out.empty()) out += ' ';
    out.append(w);
  }
  return out;
}

// Builds one axis's ranges; returns the number of leaves.
std::int64_t BuildRanges(std::string_view section, std::vector<TCARange>& ranges) {
  // One counter runs across ranges and sub-ranges: "0-5|5-10 5-7 7-10" gives leaf 0 to the first
  // range, 1 and 2 to the sub-ranges of the second, and returns 3. A range with sub-ranges keeps
  // Leaf -1.
  std::int32_t leaf = 0;
  for (std::string_view piece : Split(section, '|')) {
    const std::vector<std::string_view> words = Words(piece);
    if (words.empty()) continue;
    TCARange range;
    range.Text = CodAddRangeText(words[0]);
    if (words.size() == 1) {
      range.Leaf = leaf++;
    } else {
      for (std::size_t i = 1; i < words.size(); ++i)
        range.SubRanges.push_back({CodAddRangeText(words[i]), leaf++});
    }
    ranges.push_back(std::move(range));
  }
  return leaf;
}

}  // namespace

void RaiseCodAddError(int code) {
  throw foundation::Exception::CreateFmt(
      codepage::Ansi("Error %d en Nota de Código Adicional").c_str(), {code});
}

std::string CodAddRangeText(std::string_view word) {
  const std::size_t dash = word.find('-');
  std::string out("&gt;= ");
  if (dash == std::string_view::npos) {
    out.append(word);
  } else {
    out.append(word.substr(0, dash)).append(" &lt; ").append(word.substr(dash + 1));
  }
  // The limit counts the escaped form, so each "&gt;" or "&lt;" uses four of the 32 characters.
  if (out.size() > kRangeTextLimit) out.resize(kRangeTextLimit);
  return out;
}

TCATableExt::TCATableExt(std::string_view item_code) {
  const std::size_t open = item_code.find('(');
  if (open == std::string_view::npos || open + 1 >= item_code.size()) RaiseCodAddError(1);
  code_ = std::string(item_code.substr(0, std::min(open, kTableCodeLimit)));
  kind_ = item_code[open + 1];
}

void TCATableExt::Parse(std::string_view record) {
  if (record.size() < 4) RaiseCodAddError(2);
  // Bytes go through unsigned char so that values from 128 up are not sign-extended: 05 01 reads
  // as 261.
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(record[at]) |
                                      (static_cast<unsigned char>(record[at + 1]) << 8));
  };
  const std::uint16_t rows = u16(0), columns = u16(2);
  std::array<std::size_t, kMarkers.size()> at{};
  std::size_t from = 4;
  for (std::size_t i = 0; i < kMarkers.size(); ++i) {
    // Each search starts behind the previous marker, which enforces the order; a marker that
    // occurs only earlier counts as missing.
    at[i] = record.find(kMarkers[i], from);
    if (at[i] == std::string_view::npos) RaiseCodAddError(2);
    from = at[i] + kMarkers[i].size();
  }
  const auto section = [&](std::size_t i) {
    const std::size_t begin = at[i] + kMarkers[i].size();
    const std::size_t end = i + 1 < kMarkers.size() ? at[i + 1] : record.size();
    return record.substr(begin, end - begin);
  };
  std::string titles[4], helps[4];
  for (int a = 0; a < 4; ++a) {
    const std::string_view s = section(static_cast<std::size_t>(a));
    const std::size_t help = s.find('@');
    titles[a] = std::string(s.substr(0, help));
    ReplaceAll(titles[a], "/", " / ");
    ReplaceAll(titles[a], "-", " - ");
    ReplaceAll(titles[a], "(", "<br>(");
    if (help != std::string_view::npos) {
      helps[a] = std::string(s.substr(help + 1));
      ReplaceAll(helps[a], "\n", "<p>");
    }
  }
  std::vector<TCARange> row_ranges, column_ranges;
  // Leaves are counted, not ranges, so a range with two sub-ranges stands for two rows.
  if (BuildRanges(section(4), row_ranges) != rows) RaiseCodAddError(3);
  if (BuildRanges(section(5), column_ranges) != columns) RaiseCodAddError(4);
  const std::string_view fc = section(6);
  // The 64-bit factor keeps the product from overflowing at large row and column counts. Two rows
  // by three columns need exactly 18 characters; passing this check also bounds the reserve below
  // by the record's real size.
  const std::uint64_t cell_bytes = 3ull * rows * columns;
  if (fc.size() != cell_bytes) RaiseCodAddError(5);
  std::vector<std::string> cells;
  cells.reserve(static_cast<std::size_t>(rows) * columns);
  for (std::size_t i = 0; i + 3 <= fc.size(); i += 3) cells.emplace_back(fc.substr(i, 3));

  // Members change only after every check has passed, so a raised error leaves the table as it was
  // before the call.
  rows_ = rows;
  columns_ = columns;
  for (int a = 0; a < 4; ++a) {
    titles_[a] = std::move(titles[a]);
    helps_[a] = std::move(helps[a]);
  }
  row_ranges_ = std::move(row_ranges);
  column_ranges_ = std::move(column_ranges);
  cells_ = std::move(cells);
  loaded_ = true;
}

TCAItemPiece ParseCAItemPiece(std::string_view piece) {
  const std::size_t hash = piece.find('#');
  if (hash == std::string_view::npos) RaiseCodAddError(12);
  if (hash > kHeadLimit) RaiseCodAddError(13);
  const std::string_view head = piece.substr(0, hash);
  TCAItemPiece item;
  // Only the first "#" separates; later ones stay in the text.
  item.Text = std::string(piece.substr(hash + 1));
  if (head.empty() || head[0] != '@') return item;
  // For "@12  34   |(1)(2)|a|b|c#T" the nine characters "12  34   " become the code "12 34", and
  // the four parts after the bar become the notes and three values.
  item.Code = CollapseBlanks(head.substr(1, kItemCodeLength));
  const std::size_t after = 1 + kItemCodeLength;
  if (head.size() <= after || head[after] != '|') return item;
  const std::vector<std::string_view> parts = Split(head.substr(after + 1), '|');
  // Empty parts count too, so four parts with nothing in them still set HasValues.
  if (parts.size() != 4) RaiseCodAddError(14);
  item.HasValues = true;
  item.Notes = std::string(parts[0].substr(0, kNotesLimit));
  for (int i = 0; i < 3; ++i) item.Values[i] = std::string(parts[i + 1].substr(0, kValueLimit));
  return item;
}

std::vector<std::string> CodAddNoteNumbers(std::string_view notes) {
  std::vector<std::string> out;
  if (notes.empty() || notes[0] != '(') return out;
  std::string list(notes);
  // "(1)(12)" becomes "(1-12)", then "1-12", then two numbers. A list cut short after "(" leaves
  // an empty last piece, which is dropped below.
  ReplaceAll(list, ")(", "-");
  std::string bare;
  for (char c : list)
    if (c != '(' && c != ')') bare += c;
  for (std::string_view n : Split(bare, '-'))
    if (!n.empty()) out.emplace_back(n);
  return out;
}

}  // namespace velor::tariff
