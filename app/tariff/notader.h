// The duty notes of one duty entry (its note numbers: duty notes of base and
// preferential entries, tariff-reduction notes of special measures) as one
// document, followed by a table of the entry's order ("CONVOCATORIAS") from
// FILE-M.
#pragma once

#include <memory>
#include <string>

#include "tariff/dutydecode.h"
#include "tariff/dutyentries.h"
#include "tariff/nota.h"
#include "tariff/ordertable.h"

namespace velor::tariff {

class TNotaDer : public TNota {
 public:
  VELOR_CLASS(TNotaDer)
  // Raises as TDBMpk when FILE-M is not open.
  TNotaDer();
  ~TNotaDer() override;

  // Rebuilds the body from the entry of `record`: its notes as duty notes
  // of the record's chapter ("<p>" before each found one but the list's
  // first number), then one table per order that FILE-M holds. False without
  // note numbers (even with an order) and when nothing was written. Stops
  // answering links. `flag` is not read. The entry must stay valid while the
  // note is used (until `record` is read again).
  bool Load(const DutyDecoded& record, const TVaskDer& entry, bool flag);

  // The body for the link "#main" (any case) while the note answers links;
  // otherwise nil. `back_link` := empty.
  foundation::THtmlString* GetHtml(const char* link, std::string& back_link) override;

  const TVaskDer* Entry() const { return entry_; }
  const TOrdenList& Orders() const { return *orders_; }

 private:
  void AppendOrderTable(const TOrderBlock& block);

  const TVaskDer* entry_ = nullptr;
  std::unique_ptr<TOrdenList> orders_;
  std::unique_ptr<TDBMpk> order_;
};

}  // namespace velor::tariff
