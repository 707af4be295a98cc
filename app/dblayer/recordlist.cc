/*
 * Builds lists of record IDs and loads the records behind them on demand. Load walks the table
 * with one scratch record and keeps just the IDs; an item later makes a record of its own and
 * reads it by ID. Refresh picks between a new walk, a repeated search and reloading the items in
 * place.
 */
#include "dblayer/recordlist.h"

#include <optional>

#include "dblayer/dbtexts.h"
#include "dblayer/dbui.h"
#include "ui/platform.h"

namespace velor::dblayer {

TAbstractRecord& TDBRecordItem::Record() {
  if (!record_) {
    // The local owner holds the record until SetRecordID has succeeded, so a raise leaves record_
    // empty and the next call tries again.
    std::unique_ptr<TAbstractRecord> record(list_->RecordClass.Create());
    record->SetRecordID(id_);
    record_ = std::move(record);
  }
  return *record_;
}

int TDBRecordList::AddID(RecordID id) {
  return Add(new TDBRecordItem(this, id));
}

void TDBRecordList::Load(const char* caption) {
  Clear();
  std::unique_ptr<TAbstractRecord> record(RecordClass.Create());
  if (auto* table_record = dynamic_cast<TDBRecord*>(record.get())) {
    if (!table_record->DB()) throw EDBError::FromRes(strings::kNotOpen);
    // Key 0 stays selected on the TDB after the load.
    table_record->DB()->SelectKey(0);
  }
  std::optional<detail::Progress> progress;
  std::optional<ui::ScopedCursor> busy;
  if (caption) {
    progress.emplace(texts::kLoadCaption.c_str(), caption, 1, record->GetNumRecords(), true);
  } else if (ui::HasPlatform()) {
    busy.emplace(ui::Cursor::HourGlass);
  }
  int read = 0;
  for (bool ok = record->ReadRecord(kModeFirst); ok; ok = record->ReadRecord(kModeNext)) {
    // The item is added before Cancel is looked at: cancelling at step 3 leaves three items.
    AddRecord(*record);
    if (progress) {
      progress->SetPosition(++read);
      if (progress->Cancelled()) break;
    }
  }
}

void TDBRecordList::Search(const char* parameter) {
  SearchParameter = std::string(parameter ? parameter : "");
  Load(nullptr);
}

void TDBRecordList::Refresh() {
  switch (RefreshMode) {
    case TRefreshMode::None:
      return;
    case TRefreshMode::Reload:
      Load(texts::kRefreshCaption.c_str());
      return;
    case TRefreshMode::Research: {
      // A copy, because Search assigns SearchParameter and its argument would otherwise point into
      // that same string.
      std::string parameter = SearchParameter;
      Search(parameter.c_str());
      return;
    }
    case TRefreshMode::Reread: {
      std::optional<ui::ScopedCursor> busy;
      if (ui::HasPlatform()) busy.emplace(ui::Cursor::HourGlass);
      for (int i = 0; i < Count();) {
        TDBRecordItem& item = Item(i);
        item.DropRecord();
        try {
          item.Record();
          ++i;
        } catch (const foundation::Exception&) {
          // The record is gone (or unreadable): the item goes, and the one
          // that takes its place is loaded next.
          Delete(i);
        }
      }
      return;
    }
  }
}

}  // namespace velor::dblayer
