// Sources over a code list: TDBCustomPageList walks any list by index (an
// item's position is its index), TDBPageSet shows a search's results and
// TDBPageReconstruccion the ancestors of a code. Items read TDescSet
// descriptions over the list.
#pragma once

#include <memory>

#include "tariff/codelist.h"
#include "tariff/search.h"
#include "ui/dbpage/dbpage_source.h"

namespace velor::navi {

class TDBCustomPageList : public TDBPageSource {
 public:
  // `list` is not owned and outlives the source.
  explicit TDBCustomPageList(tariff::TSCodeList* list, std::string section = "DBPage");

  int IndexOf(const TObjectPageItem* item) override;
  // Items by index: nil outside 0..Count() - 1.
  std::unique_ptr<TObjectPageItem> ItemAt(int position) override;
  std::unique_ptr<TObjectPageItem> First() override;
  std::unique_ptr<TObjectPageItem> Last() override;
  std::unique_ptr<TObjectPageItem> Next(const TObjectPageItem* item) override;
  std::unique_ptr<TObjectPageItem> Prior(const TObjectPageItem* item) override;

  int Count() override;
  // A new item reading entry `index`; nil, silently, outside the list; nil
  // with the warning "Imposible leer posición [n]" when the entry does not
  // read. A line the engine cannot read (a damaged or cut file) is still an
  // item: its row shows the code and "texto ilegible", and the failure is
  // noted for TakeReadFailure.
  std::unique_ptr<TObjectPageItem> ItemAtIndex(int index) override;

 protected:
  tariff::TSCodeList* list_;  // not owned
};

// The results of a word search (settings "DBPageFind" unless another
// section is named); owns the search.
class TDBPageSet : public TDBCustomPageList {
 public:
  explicit TDBPageSet(std::unique_ptr<tariff::TCustomSearch> search,
                      std::string section = "DBPageFind");
  tariff::TCustomSearch& Search() const { return *search_; }

 private:
  std::unique_ptr<tariff::TCustomSearch> search_;
};

// The reconstruction of a code ("DBPageRecons"): its own code list, which
// the reconstruction window fills.
class TDBPageReconstruccion : public TDBCustomPageList {
 public:
  TDBPageReconstruccion();
  tariff::TSCodeList& List() { return *own_; }

 private:
  explicit TDBPageReconstruccion(std::unique_ptr<tariff::TSCodeList> list);
  std::unique_ptr<tariff::TSCodeList> own_;
};

}  // namespace velor::navi
