// Extended additional codes: the codes that apply to a tariff code by
// direction (imports, exports, both) and country, from the chapter's "CE"
// records of FILE-E (codextrecords.h holds their layout) with each code's
// text in "@CE" + item.
#pragma once

#include <memory>
#include <string>

#include "foundation/xstringlist.h"
#include "tariff/dutydecode.h"
#include "tariff/dutyentries.h"
#include "tariff/nota.h"
#include "tariff/notetables.h"

namespace velor::tariff {

class TNotaCodExt : public TNota {
 public:
  VELOR_CLASS(TNotaCodExt)
  // Raises as TDBNotaE when FILE-E is not open.
  TNotaCodExt();
  ~TNotaCodExt() override;

  // The items (7 characters: code, country, direction) that apply to the
  // code key: `group` -1 for any group, `direction` 0 for any, `countries`
  // nil or empty for any. Sorted by direction, country and code. Unknown
  // countries show the country record's message.
  void LoadCodes(const char* key, int group, char direction, const char* countries);
  // The items as a document under a header per direction and, for a
  // country of its own, per country; stops at the first item without its
  // "@CE" text. False without items.
  bool Load(const char* key, int group, char direction, const char* countries);
  // Load for the entry's code, group and country text, any direction.
  bool LoadForEntry(const DutyDecoded& record, const TVaskDer& entry);

  const foundation::XStringList& Codes() const { return codes_; }

 private:
  foundation::XStringList codes_;
  std::unique_ptr<TDBNotaE> record_;
};

// The entry's country text for kind 1, the text after its first two
// characters for kind 2; empty (none) otherwise.
std::string CountryTextOf(const TVaskDer& entry);

// Whether any extended additional code applies to the entry in `direction`
// (0 any, else the direction letter).
bool HasCodigosAdicionalesExt(const DutyDecoded& record, const TVaskDer& entry, char direction);

}  // namespace velor::tariff
