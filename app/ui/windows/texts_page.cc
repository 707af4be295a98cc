/*
 * Feeds the texts window's paged list from the texts table. One page source serves as the list,
 * holds the paint settings and the code column width, and is handed to each item looked up by key.
 */
#include "windows/texts_page.h"

#include <memory>

#include "tariff/desctable.h"
#include "ui/dbpage/dbpage_item.h"
#include "ui/dbpage/dbpage_source.h"
#include "ui/readerrors.h"

namespace velor::navi {

namespace {

class DBTextsPage : public TextsPage {
 public:
  DBTextsPage()
      : source_([] { return std::make_unique<tariff::TDesc>(); }, tariff::dbTextGetFile()) {}

  TObjectListClass& List() override { return source_; }

  std::unique_ptr<TObjectPageItem> ItemForKey(const char* key) override {
    auto item = std::make_unique<TDBPageItem>([] { return std::make_unique<tariff::TDesc>(); },
                                              &source_, tariff::dbTextGetFile());
    // The item is handed out only once its own description has read the key; otherwise it is
    // dropped after the warning.
    if (item->Desc().ReadCode(key)) return item;
    ShowTextsReadError(key);
    return nullptr;
  }

  std::unique_ptr<TObjectPageItem> FirstLine() override { return source_.First(); }

  const tariff::TCustomDesc& DescOf(const TObjectPageItem& item) override {
    // The cast is unchecked, so an item of another source's type would be undefined behaviour.
    return static_cast<const TDBPageItem&>(item).Desc();
  }

  int Measure(ui::Canvas& canvas) override {
    // The width is kept in the source as well as returned.
    source_.CodeColumnWidth = MeasureCodeColumn(source_.CodeFonts(), canvas, source_.DashWidth);
    return source_.CodeColumnWidth;
  }
  void LoadSettings() override { source_.LoadSettings(); }
  void SaveSettings() override { source_.SaveSettings(); }

 private:
  TDBPageSource source_;
};

}  // namespace

std::unique_ptr<TextsPage> MakeTextsPage() {
  return std::make_unique<DBTextsPage>();
}

}  // namespace velor::navi
