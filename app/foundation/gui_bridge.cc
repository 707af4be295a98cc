/*
 * Forwards message boxes and regional settings between the foundation layer and the GUI, wrapping
 * texts as TString on the way.
 */
#include "foundation/gui_bridge.h"

#include <cstdio>
#include <string>

#include "foundation/msgdlg.h"
#include "ui/platform.h"

namespace velor::foundation::detail {

void ShowErrorBox(const char* caption, std::string_view text) {
  ErrorBoxStr(caption, TString(text));
}

void ShowInfoBox(const char* caption, std::string_view text) {
  // A null caption becomes an empty one here, while ShowErrorBox hands it on as it is.
  InfoBoxStr(caption ? caption : "", TString(text));
}

}  // namespace velor::foundation::detail

#include "foundation/formatsettings.h"

namespace velor::foundation {

void SetSeparatorsFromPlatform() {
  ui::LocaleInfo locale = ui::Platform().Locale();
  SetDecimalSeparator(locale.decimal_separator);
  SetThousandSeparator(locale.thousand_separator);
}

}  // namespace velor::foundation
