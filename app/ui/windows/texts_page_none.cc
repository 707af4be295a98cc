/*
 * Supplies no rows: the factory returns null, which callers must expect.
 */
#include "windows/texts_page.h"

namespace velor::navi {

std::unique_ptr<TextsPage> MakeTextsPage() { return nullptr; }

}  // namespace velor::navi
