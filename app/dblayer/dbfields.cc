/*
 * Gives an integer field its decimal text and raises the no-table error.
 */
#include "dblayer/dbfields.h"

#include "dblayer/dbtexts.h"
#include "foundation/strtable.h"

namespace velor::dblayer {

bool TDBField::GetObjectText(const char*& text, std::uint32_t& length) const {
  // Kept in a member so the pointer handed out outlives this call.
  text_ = std::to_string(Value);
  text = text_.c_str();
  length = static_cast<std::uint32_t>(text_.size());
  return true;
}

void NoTableAssigned() {
  throw EDBTError(foundation::LoadStrStr(strings::kNoTableAssigned));
}

}  // namespace velor::dblayer
