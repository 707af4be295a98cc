/*
 * Appends HTML tags and formatted texts to a string, with tables that write into the string of
 * their owner. A table enters the owner's list when constructed and leaves it when destroyed, and
 * the owner's destructor frees what is left in that list. Within a table, the row and cell methods
 * call Open first, so the start tag is written before any content and after the attribute fields
 * are set.
 */
#include "foundation/htmlstring.h"

#include <algorithm>

#include "foundation/exceptions.h"

namespace velor::foundation {

const char* HtmlAlignAttr(int align) {
  switch (align) {
    case 1:
      return " align=left";
    case 2:
      return " align=center";
    case 3:
      return " align=right";
    default:
      return "";
  }
}

THtmlString::THtmlString() {
  SetGrowStep(256);
  SetCapacity(1024);
}

THtmlString::THtmlString(THtmlString& owner, RefTag) : TString(owner, RefTag::kRef) {}

THtmlString::~THtmlString() {
  // The last entry is read anew in each round because the table's destructor changes this list. It
  // runs in the destructor body, while the list and the text still exist for the tables to use.
  while (!tables_.empty()) {
    THtmlTable* last = tables_.back();
    delete last;  // leaves the list and closes itself in the text
    // A table that failed to leave must not be freed twice.
    if (!tables_.empty() && tables_.back() == last) tables_.pop_back();
  }
}

THtmlTable* THtmlString::NewTable() {
  return new THtmlTable(*this);
}

void THtmlString::CheckLevel(int level) const {
  if (level < 1 || level > 6) throw ETHtmlError(5066, {level});
}

void THtmlString::Paragraph() {
  Append("<p>");
}

void THtmlString::Header(int level, const char* text) {
  HeaderAlign(level, 0, text);
}

// The level is checked before anything is appended. Level 2 with align 2 gives "<h2
// align=center>", the text and "</h2>".
void THtmlString::HeaderAlign(int level, int align, const char* text) {
  CheckLevel(level);
  if (align == 0)
    AppendFmt("<h%d>%s</h%d>", {level, text, level});
  else
    AppendFmt("<h%d%s>%s</h%d>", {level, HtmlAlignAttr(align), text, level});
}

void THtmlString::HeaderFmt(int level, const char* format, VtArgs args) {
  HeaderAlignFmt(level, 0, format, args);
}

void THtmlString::HeaderAlignFmt(int level, int align, const char* format, VtArgs args) {
  CheckLevel(level);
  if (align == 0)
    AppendFmt("<h%d>", {level});
  else
    AppendFmt("<h%d%s>", {level, HtmlAlignAttr(align)});
  // The caller's format is expanded on its own, between the tags, so its arguments stay apart from
  // the level.
  AppendFmt(format, args);
  AppendFmt("</h%d>", {level});
}

THtmlTable::THtmlTable(THtmlString& owner) : THtmlString(owner, RefTag::kRef), owner_(owner) {
  owner_.tables_.push_back(this);
}

THtmlTable::~THtmlTable() {
  auto& list = owner_.tables_;
  // Leaving the list comes before the end tag, so a failed append cannot keep a freed table
  // registered.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (opened_) {
    try {
      Append("</table>");
    } catch (...) {
      // A destructor must not throw; the text stays without its end tag.
    }
  }
}

void THtmlTable::Open() {
  if (opened_) return;
  // Set before writing, so the start tag is attempted only once.
  opened_ = true;
  BeginUpdate();
  try {
    Append("<table");
    if (border) Append(" border");
    Append(HtmlAlignAttr(align));
    if (!BGColor.empty()) AppendFmt(" BGColor=%s", {BGColor});
    if (!BorderColor.empty()) AppendFmt(" BorderColor=%s", {BorderColor});
    if (CellPadding > 0) AppendFmt(" CellPadding=%d", {CellPadding});
    if (CellSpacing > 0) AppendFmt(" CellSpacing=%d", {CellSpacing});
    if (Width > 0) AppendFmt(" Width=%d%%", {Width});
    Append(">");
  } catch (...) {
    // Keeps BeginUpdate and EndUpdate paired when an append throws.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void THtmlTable::NewRow() {
  Open();
  Append("<tr>");
  rowOpened_ = true;
}

void THtmlTable::HeaderCells(std::span<const char* const> texts) {
  Open();
  // Only the very first row is opened here; Cells opens none, so its caller starts each row with
  // NewRow.
  if (!rowOpened_) NewRow();
  for (const char* t : texts) AppendFmt("<th>%s </th>", {t});
}

void THtmlTable::Cells(std::span<const char* const> texts) {
  Open();
  for (const char* t : texts) AppendFmt("<td>%s </td>", {t});
}

void THtmlTable::CellFmt(const char* format, VtArgs args) {
  Open();
  Append("<td> ");
  AppendFmt(format, args);
  Append("</td>");
}

}  // namespace velor::foundation
