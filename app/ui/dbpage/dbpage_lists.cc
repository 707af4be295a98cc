/*
 * Serves the lines of a code list as page rows, using the list index as the item's position.
 * Moving about is therefore plain arithmetic on Position(), and every way of getting an item ends
 * in ItemAtIndex, which does the bounds check and the reading. The derived sources own what holds
 * the list, while the base keeps a bare pointer to it.
 */
#include "ui/dbpage/dbpage_lists.h"

#include "foundation/exceptions.h"
#include "tariff/descset.h"
#include "ui/readerrors.h"

namespace velor::navi {

namespace {

DescFactory MakeDescSet() {
  return [] { return std::make_unique<tariff::TDescSet>(); };
}

}  // namespace

TDBCustomPageList::TDBCustomPageList(tariff::TSCodeList* list, std::string section)
    : TDBPageSource(MakeDescSet(), list, std::move(section)), list_(list) {}

int TDBCustomPageList::Count() {
  // A null list counts as empty, so every lookup then gives nullptr.
  return list_ ? list_->Count() : 0;
}

int TDBCustomPageList::IndexOf(const TObjectPageItem* item) {
  return item ? item->Position() : -1;
}

std::unique_ptr<TObjectPageItem> TDBCustomPageList::ItemAtIndex(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  std::unique_ptr<TDBPageItem> item = NewItem();
  const auto at = static_cast<std::uint32_t>(index);
  try {
    if (item->Desc().ReadPosition(at)) return item;
  } catch (const foundation::Exception& e) {
    // The list knows the line's code even when the table cannot give its
    // text: the row stays, saying so.
    NoteReadFailure(e);
    // Reached only when NoteReadFailure returns. With RaiseReadFailures set it throws the failure
    // on, so a printed listing stops here instead of showing the substitute text.
    auto* set = dynamic_cast<tariff::TDescSet*>(&item->Desc());
    if (set && set->StandWithText(at, UnreadableText())) return item;
  }
  item.reset();
  ShowPositionError(index);
  return nullptr;
}

std::unique_ptr<TObjectPageItem> TDBCustomPageList::ItemAt(int position) {
  if (position < 0 || position > Count() - 1) return nullptr;
  return ItemAtIndex(position);
}

std::unique_ptr<TObjectPageItem> TDBCustomPageList::First() {
  return ItemAtIndex(0);
}

std::unique_ptr<TObjectPageItem> TDBCustomPageList::Last() {
  // An empty list asks for index -1, which ItemAtIndex refuses without a warning.
  return ItemAtIndex(Count() - 1);
}

std::unique_ptr<TObjectPageItem> TDBCustomPageList::Next(const TObjectPageItem* item) {
  if (!item) return nullptr;
  const int p = item->Position();
  return p < Count() - 1 ? ItemAtIndex(p + 1) : nullptr;
}

std::unique_ptr<TObjectPageItem> TDBCustomPageList::Prior(const TObjectPageItem* item) {
  if (!item) return nullptr;
  const int p = item->Position();
  return p > 0 ? ItemAtIndex(p - 1) : nullptr;
}

// The base is initialised before search_, so the list's address is taken while `search` still
// holds the object. Moving the pointer afterwards leaves the object where it is.
TDBPageSet::TDBPageSet(std::unique_ptr<tariff::TCustomSearch> search, std::string section)
    : TDBCustomPageList(&search->ResultList(), std::move(section)), search_(std::move(search)) {
  for (int n = 0; n < kPageLevels; ++n) {
    inter_line_[n] = n < 3 ? 8 : 4;
    const ui::Font plain{"Arial", 10, 0, ui::clWindowText};
    code_fonts_[n] = {plain, n == 1 || n == 2};
    desc_fonts_[n] = {plain, true};
  }
  ShowNotas = false;
  ShowChapter = false;
}

TDBPageReconstruccion::TDBPageReconstruccion()
    : TDBPageReconstruccion(std::make_unique<tariff::TSCodeList>()) {}

// As in TDBPageSet, the base reads list.get() before own_ takes the list over.
TDBPageReconstruccion::TDBPageReconstruccion(std::unique_ptr<tariff::TSCodeList> list)
    : TDBCustomPageList(list.get(), "DBPageRecons"), own_(std::move(list)) {
  CodeBG = 0x00E0FFFF;
  DescBG = 0x00E0FFFF;
  ShowNotas = false;
}

}  // namespace velor::navi
