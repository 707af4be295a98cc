// Lists of records by ID: a TDBRecordList holds one TDBRecordItem per record
// (its ID and, once asked for, a record object loaded by that ID), fills
// itself from a table with Load or Search, and refreshes itself by its
// refresh mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dblayer/record.h"
#include "foundation/xlist.h"

namespace velor::dblayer {

class TDBRecordList;

// One entry of a list: its ID and the record, made on first use.
class TDBRecordItem : public foundation::TObject {
 public:
  VELOR_CLASS(TDBRecordItem)
  TDBRecordItem(TDBRecordList* list, RecordID id) : list_(list), id_(id) {}

  TDBRecordList* List() const { return list_; }
  RecordID ID() const { return id_; }
  // The record: on first use made from the list's record class and loaded
  // with SetRecordID(ID) (which may raise; the item then has no record).
  // Valid until DropRecord or the item's end.
  TAbstractRecord& Record();
  bool HasRecord() const { return record_ != nullptr; }
  // Frees the record; the next Record() loads it again.
  void DropRecord() { record_.reset(); }

 private:
  TDBRecordList* list_;
  RecordID id_;
  std::unique_ptr<TAbstractRecord> record_;
};

// Refresh modes.
enum class TRefreshMode { None = 0, Reload = 1, Research = 2, Reread = 3 };

class TDBRecordList : public foundation::XCustomFreeList {
 public:
  VELOR_CLASS(TDBRecordList)
  TDBRecordList() = default;
  explicit TDBRecordList(TRecordClass record_class) : RecordClass(record_class) {}

  // requires: 0 <= index < Count().
  TDBRecordItem& Item(int index) const { return *static_cast<TDBRecordItem*>(Get(index)); }
  // Appends an item; returns its index.
  int AddID(RecordID id);
  int AddRecord(TAbstractRecord& record) { return AddID(record.GetRecordID()); }

  // Clears the list, then reads every record of the table in key 0's order
  // (first, then next until a read fails), adding an item for each. With a
  // caption: a progress window "Buscando" with Cancel (bar 1..GetNumRecords,
  // first line the caption), one step per record, stopping on Cancel;
  // without: the busy cursor. requires: RecordClass is set.
  virtual void Load(const char* caption);
  // Base: Load without a caption; lists that search override it.
  virtual void Search(const char* parameter);
  // By RefreshMode: Reload = Load("Actualizando"); Research = Search with
  // SearchParameter; Reread = with the busy cursor, every item's record
  // dropped and loaded again, an item whose load raises removed.
  virtual void Refresh();

  TRecordClass RecordClass;
  std::string PluralCaption;  // the list's name
  std::string SingularCaption;
  TRefreshMode RefreshMode = TRefreshMode::None;
  std::string SearchParameter;  // what Search was last given (kept by Search)
};

}  // namespace velor::dblayer
