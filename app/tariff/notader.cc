/*
 * Builds the HTML document of a duty entry's notes, followed by a table for each order found. Load
 * appends the note texts for the record's chapter, then looks up what it put in orders_ and hands
 * each block to AppendOrderTable, which writes to the same body_. Load also turns AnswersLinks
 * off, so GetHtml returns the body for "#main" only after that flag has been set again.
 */
#include "tariff/notader.h"

#include <strings.h>

#include "tariff/codekey.h"
#include "tariff/htmltext.h"
#include "tariff/notekinds.h"

namespace velor::tariff {

namespace {

// The field's text cut to `cap` characters, escaped.
std::string Cell(const char* text, std::size_t cap) {
  // The length is bounded, so a field filling its whole buffer without a terminating zero is not
  // overrun. Cutting before escaping keeps an entity from being split.
  return HtmlEscape(std::string_view(text, strnlen(text, cap)));
}

}  // namespace

TNotaDer::TNotaDer()
    : orders_(std::make_unique<TOrdenList>()), order_(std::make_unique<TDBMpk>()) {}

TNotaDer::~TNotaDer() = default;

bool TNotaDer::Load(const DutyDecoded& record, const TVaskDer& entry, bool /*flag*/) {
  body_.Clear();
  const foundation::XListInt& notes = entry.Notas();
  // Only the body has been reset here; entry_, orders_ and AnswersLinks keep their earlier values.
  if (notes.Count() == 0) return false;
  entry_ = &entry;
  orders_->Clear();
  AnswersLinks = false;
  if (!entry.OrderDisplay().empty()) orders_->AddOrden(entry.OrderDisplay().c_str(), true);

  const int chapter = KeyChapter(record.Fields.CodeKey);
  TDBNotaDerSpain note;
  for (std::int32_t i = 0; i < notes.Count(); ++i) {
    if (!note.FindDerNota(chapter, notes.Get(i))) continue;
    if (i > 0) body_.Append("<p>");
    body_.AppendN(note.Text(), note.TextLength());
  }
  // The heading depends on the list, not on the lookup: an order that FindOrden does not find
  // still leaves the heading, and Load then returns true.
  if (orders_->Count() > 0) {
    body_.Paragraph();
    body_.HeaderAlign(4, 2, "CONVOCATORIAS");
    for (std::int32_t i = 0; i < orders_->Count(); ++i)
      if (order_->FindOrden(orders_->GetStr(i))) AppendOrderTable(order_->Block());
  }
  return body_.Length() > 0;
}

void TNotaDer::AppendOrderTable(const TOrderBlock& block) {
  constexpr std::size_t kText = 17, kDate = 9;
  const TOrderBlock::Reference& ref3 = block.ref[1];
  const TOrderBlock::Reference& ref4 = block.ref[2];
  auto* table = body_.NewTable();
  table->align = 2;
  table->border = true;
  table->CellPadding = 6;
  table->HeaderCells({"Orden", "Referencia", "D.O.C.E.", "Desde", "Hasta"});
  table->NewRow();
  const std::string order = Cell(block.order, kText), journal3 = Cell(ref3.journal, kText);
  table->Cells({order.c_str(), journal3.c_str()});
  table->CellFmt("%s %s", {Cell(ref3.act, kText), Cell(ref4.date, kText)});
  const std::string from = Cell(block.date6, kDate), to = Cell(block.date7, kDate);
  table->Cells({from.c_str(), to.c_str()});
  // The second row exists only when ref[2] names a journal; blank cells fill it up to the header's
  // five columns.
  if (ref4.journal[0] != 0) {
    table->NewRow();
    const std::string journal4 = Cell(ref4.journal, kText);
    table->Cells({"&nbsp;", journal4.c_str()});
    table->CellFmt("%s %s", {Cell(ref4.act, kText), Cell(block.date5, kText)});
    table->Cells({"&nbsp;", "&nbsp;"});
  }
  delete table;
}

foundation::THtmlString* TNotaDer::GetHtml(const char* link, std::string& back_link) {
  back_link.clear();
  if (AnswersLinks && link != nullptr && strcasecmp(link, "#main") == 0) return &body_;
  return nullptr;
}

}  // namespace velor::tariff
