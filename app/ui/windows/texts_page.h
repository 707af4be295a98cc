// The texts window's rows: the whole texts table as a source of the paged
// list control, with the look-ups the window makes on it, over the texts
// table's page views.
#pragma once

#include <memory>

#include "tariff/codekey.h"
#include "tariff/desc.h"
#include "ui/canvas.h"
#include "ui/objpage/objpage_item.h"

namespace velor::navi {

class TextsPage {
 public:
  virtual ~TextsPage() = default;
  virtual TObjectListClass& List() = 0;
  // The row of the line with key `key`; nil (after the texts read warning)
  // when it is not there.
  virtual std::unique_ptr<TObjectPageItem> ItemForKey(const char* key) = 0;
  // The row of the first line of the table; nil for an empty table.
  virtual std::unique_ptr<TObjectPageItem> FirstLine() = 0;
  // The description a row shows. requires: `item` is one of this source's.
  virtual const tariff::TCustomDesc& DescOf(const TObjectPageItem& item) = 0;
  // The code column measured for the rows' fonts on `canvas` (the page was
  // resized); returns its width.
  virtual int Measure(ui::Canvas& canvas) = 0;
  // The rows' paint settings from and to NAVI.INI.
  virtual void LoadSettings() = 0;
  virtual void SaveSettings() = 0;
};

// The rows over the open texts table.
std::unique_ptr<TextsPage> MakeTextsPage();

}  // namespace velor::navi
