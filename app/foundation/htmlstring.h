// The HTML text builder of notes and reports: THtmlString, a TString with
// paragraphs and headings, and THtmlTable, a table writer that writes
// straight into its owner's text. A small fixed vocabulary of tags; data
// texts are not escaped here (the tariff layer escapes them).
//
// A table writes "</table>" when it is freed, so it must be freed before the
// owner is used for text that follows it; tables still open when the owner
// is freed are closed and freed by the owner, last first.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "foundation/tstring.h"

namespace velor::foundation {

class THtmlTable;

// " align=left", " align=center", " align=right" for 1, 2, 3; else empty.
const char* HtmlAlignAttr(int align);

class THtmlString : public TString {
 public:
  VELOR_CLASS(THtmlString)

  // An empty builder with capacity 1024 (its grow-step request of 256 keeps
  // the storage's 64).
  THtmlString();
  THtmlString(const THtmlString&) = delete;
  THtmlString& operator=(const THtmlString&) = delete;
  // Frees the tables still open (each closes itself in the text), last
  // first, then the string.
  ~THtmlString() override;

  // A new table on this string. The caller frees it (delete) before using
  // this string for what follows the table; a table still alive when this
  // string is freed is freed here.
  THtmlTable* NewTable();

  void Paragraph();  // "<p>"
  // "<h%d>%s</h%d>"; a level outside 1..6 raises ETHtmlError 5066 and
  // appends nothing. Align 1..3 adds the alignment attribute to the tag.
  void Header(int level, const char* text);
  void HeaderAlign(int level, int align, const char* text);
  void HeaderFmt(int level, const char* format, VtArgs args);
  void HeaderAlignFmt(int level, int align, const char* format, VtArgs args);

  // Open tables, oldest first (for the tests).
  std::size_t OpenTableCount() const { return tables_.size(); }

 protected:
  // A builder that writes into `owner`'s text (a table).
  THtmlString(THtmlString& owner, RefTag);

 private:
  friend class THtmlTable;
  void CheckLevel(int level) const;

  std::vector<THtmlTable*> tables_;  // open tables; each leaves when freed
};

class THtmlTable : public THtmlString {
 public:
  VELOR_CLASS(THtmlTable)

  // Registers in the owner's list of open tables. Set the attribute fields
  // before the first row or cell.
  explicit THtmlTable(THtmlString& owner);
  // Leaves the owner's list and, when the table was opened, appends
  // "</table>" to the owner's text.
  ~THtmlTable() override;

  // "<table" with the attributes that are set, in this order: border,
  // align, BGColor, BorderColor, CellPadding, CellSpacing, Width (percent),
  // then ">". Once per table; the operations below call it when needed.
  void Open();
  void NewRow();  // "<tr>"
  // "<th>%s </th>" for each text, in a first row opened when none was.
  void HeaderCells(std::span<const char* const> texts);
  void HeaderCells(std::initializer_list<const char*> texts) {
    HeaderCells(std::span<const char* const>(texts.begin(), texts.size()));
  }
  // "<td>%s </td>" for each text.
  void Cells(std::span<const char* const> texts);
  void Cells(std::initializer_list<const char*> texts) {
    Cells(std::span<const char* const>(texts.begin(), texts.size()));
  }
  // "<td> ", the formatted text, "</td>".
  void CellFmt(const char* format, VtArgs args);

  THtmlString& Owner() const { return owner_; }
  bool Opened() const { return opened_; }

  std::uint8_t align = 0;  // 0 none, 1 left, 2 center, 3 right
  bool border = false;
  std::string BGColor;           // empty: none
  std::string BorderColor;       // empty: none
  std::int32_t CellPadding = 0;  // written when above 0
  std::int32_t CellSpacing = 0;  // written when above 0
  std::int32_t Width = 0;        // percent of the page, written when above 0

 private:
  THtmlString& owner_;
  bool opened_ = false;     // "<table" written
  bool rowOpened_ = false;  // a row was opened at least once
};

}  // namespace velor::foundation
