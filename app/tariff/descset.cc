/*
 * Lets a description record browse a code list: the list gives the order and the position, and the
 * table line read through TDesc gives the content. Moves work out an index, ReadPosition stores it
 * in the list's own Current, and ReadCurrent loads that item's line. Since the position lives in
 * the list, code sharing the list sees it move. A source has to be set first, because List()
 * raises without one. LoadReconstruccion goes the other way and fills a list with a code and its
 * ancestors.
 */
#include "tariff/descset.h"

#include <cstring>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "ui/platform.h"

namespace velor::tariff {

void TDescSet::SetSource(foundation::TObject* source) {
  if (!source) throw foundation::Exception("TDescSet: Source nil!");
  auto* list = dynamic_cast<TSCodeList*>(source);
  if (!list) throw foundation::Exception("TDescSet: Source not a TSCodeList!");
  list_ = list;
}

TSCodeList& TDescSet::List() const {
  if (!list_) throw foundation::Exception("TDescSet: Source nil!");
  return *list_;
}

bool TDescSet::ReadRecord(int mode) {
  TSCodeList& list = List();
  int index = 0;
  switch (mode) {
    case dblayer::kModeFirst:
      index = 0;
      break;
    case dblayer::kModeLast:
      // For an empty list this gives -1, which the unsigned cast below turns into a huge index
      // that ReadPosition refuses.
      index = list.Count() - 1;
      break;
    case dblayer::kModeNext:
      if (list.Current >= list.Count() - 1) {
        Message(std::string(codepage::Ansi("Se ha llegado a la última partida.")));
        return false;
      }
      index = list.Current + 1;
      break;
    case dblayer::kModePrevious:
      if (list.Current <= 0) {
        Message("Se ha llegado a la primera partida.");
        return false;
      }
      index = list.Current - 1;
      break;
    default:
      Error(std::string(codepage::Ansi("ReadRecord: Operación no soportada")));
  }
  return ReadPosition(static_cast<std::uint32_t>(index));
}

bool TDescSet::ReadPosition(std::uint32_t index) {
  TSCodeList& list = List();
  if (index >= static_cast<std::uint32_t>(list.Count())) return false;
  // Current moves before the read, so it stays on this item even when the table read fails.
  list.Current = static_cast<int>(index);
  return ReadCurrent();
}

bool TDescSet::StandWithText(std::uint32_t index, const std::string& text) {
  TSCodeList& list = List();
  if (index >= static_cast<std::uint32_t>(list.Count())) return false;
  list.Current = static_cast<int>(index);
  const TSCodeListItem& item = list.Item(list.Current);
  // A record as the table would hold it: key, a blank REF, the text.
  std::string record(item.Key, static_cast<std::size_t>(CodeKeyLen()));
  record.append(3, ' ');
  // The decoder gets bytes as the table holds them, hence the conversion from ANSI to OEM.
  record += codepage::AnsiToOem(text);
  DecodeBytes(record.data(), static_cast<std::uint16_t>(record.size()));
  std::memcpy(line_.key, item.Key, sizeof line_.key);
  line_.id = list.Current;
  return true;
}

bool TDescSet::ReadCode(const char* key) {
  TSCodeList& list = List();
  // The result goes straight into Current, so a miss leaves the list with no current item.
  list.Current = list.IndexOf(key);
  if (list.Current < 0) {
    MessageFmt(codepage::Ansi("No se encontró el código  \"%s\".").c_str(), {CodeKeyToStr(key)});
    return false;
  }
  return ReadCurrent();
}

bool TDescSet::ReadCurrent() {
  TSCodeList& list = List();
  const TSCodeListItem& item = list.Item(list.Current);
  // Reading into a separate record keeps this object's line unchanged when the read fails.
  TDesc desc;
  desc.LowerCaseTitles = list.LowerCaseTitles;
  if (!desc.ReadCode(item.Key)) return false;
  Assign(desc);
  // The line may be stored under a marked key; the set shows it under the
  // list's own.
  std::memcpy(line_.key, item.Key, sizeof line_.key);
  line_.id = list.Current;
  return true;
}

int TDescSet::Count() {
  return List().Count();
}

int TDescSet::Index() {
  return List().Current;
}

int TDescSet::Find(const char* key) {
  return List().IndexOf(key);
}

void TDescSet::GetKey(int index, TCodeKey& key) {
  List().GetItem(index, key);
}

std::int32_t TDescSet::GetNumRecords() {
  return List().Count();
}

// Record ids here are list positions, 0 to Count() - 1, not ids of the table.
bool TDescSet::FindID(dblayer::RecordID id) {
  return id >= 0 && id < List().Count();
}

bool TDescSet::SearchID(dblayer::RecordID id) {
  return ReadPosition(static_cast<std::uint32_t>(id));
}

void TDescSet::SetRecordID(dblayer::RecordID id) {
  ReadPosition(static_cast<std::uint32_t>(id));
}

bool LoadReconstruccion(const char* key, TSCodeList& list) {
  ui::ScopedCursor busy;
  list.Clear();
  TDesc desc;
  if (!desc.ReadCode(key)) return false;
  if (*desc.DisplayText() == 0) {
    TCodeKey heading;
    HeadingCodeKey(key, heading);
    if (!desc.ReadCode(heading)) return false;
  }
  list.Add(0, desc.Key());
  int limit = desc.Level();
  // Lines of the limit's level or deeper are siblings or their children, not
  // ancestors; an ancestor with an empty text is listed but does not lower
  // the limit.
  while (limit > 0 && desc.ReadRecord(dblayer::kModePrevious)) {
    if (desc.Level() >= limit) continue;
    list.Add(0, desc.Key());
    if (*desc.DisplayText() != 0) limit = desc.Level();
  }
  // Lines were gathered from the code upwards; reversing puts the top level first.
  list.Reverse();
  return true;
}

}  // namespace velor::tariff
