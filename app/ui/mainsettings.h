// The main window's settings record: the switches read from the current
// user's "DBVelor" section of NAVI.INI at start-up and read by every window.
// Until start-up fills it, each holds its default when the key is missing.
#pragma once

namespace velor::navi {

struct TMainSettings {
  bool HintFloating = true;      // "Hint": floating hints; false: in the status bar
  bool MaxInforme = true;        // "MaxInforme": the tariff report shown maximized
  bool AutoOpenTextos = true;    // "AutoOpenTextos"
  bool TransferANSI = false;     // "TransferANSI"
  bool TransferPaisSigla = false;  // "TransferPaisSigla"
  bool TransferCheckLiq = false;   // "TransferCheckLiq"
  bool NoAskToPrint = false;     // "NoAskToPrint": print without asking first
  bool ShowNews = true;          // "ShowNews"
  bool OnTop = false;            // "OnTop"
  bool ForceNews = true;         // "ForceNews"
};

// The process's one record.
TMainSettings& MainSettings();

}  // namespace velor::navi
