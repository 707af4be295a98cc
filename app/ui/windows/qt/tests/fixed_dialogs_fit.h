// The two fixed dialogs the desktop-font tests open from the main window:
// the countries look-up and the configuration, each checked for what a
// user would see wrong in it (control_faults.h).
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "windows/qt/main_form.h"

namespace velor::navi::qt {

// Opens the countries look-up from `main` (its filter holding "Arg") and
// the configuration from its menu (every margin at "2.00"), and expects no
// control fault in the look-up nor on any configuration page. `shown`, when
// given, sees each as it was checked: "lookup", then "config<page>".
void ExpectLookUpAndConfigurationFit(
    TMainForm& main, const std::function<void(QWidget&, const std::string&)>& shown = {});

}  // namespace velor::navi::qt
