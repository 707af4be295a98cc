// Transfer mode: another program starts navi32 with "/F:" (the file to
// write), "/L:" (a settlement key) and "/P:" (a country); the switches are
// checked, the duties window opens on the origin tab and the duty line that
// best fit them, and its Transfer button writes the line chosen.
//
// Everything here is free of the window system: the duties window and the
// start-up reach it through TransferHost.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/windows/origin_tabs.h"

namespace velor::tariff {
class TDBPais;
class TVaskDer;
class TVaskDerFull;
class TVaskOrig;
}  // namespace velor::tariff

namespace velor::navi {

// The switch errors: any of them stops the automatic choice of the line.
enum TransferSwitchError : int {
  kTransferNoError = -1,
  kTransferNoFileName = 0,
  kTransferKeyLength = 1,
  kTransferKeyFirstChar = 2,
  kTransferKeyRange = 3,
  kTransferKeyNotNumeric = 4,
  kTransferCountryLookup = 5,
};

// The start-up state of a Transfer session.
struct TransferState {
  std::string file_name;  // TransferFileName: "/F:"; empty outside Transfer mode
  std::string key;        // TransferKey: the 3-character "/L:" key, else empty
  std::string country;    // TransferCountry: the country's 3-digit code, or empty
  bool settled = false;   // TransferSettled: a record was written
};

// "/L:" checked: the key digit (0..4) and key number, or -1 for none.
struct TransferKeyCheck {
  std::string key;    // what becomes TransferKey
  int digit = -1;
  int number = -1;
  int error = kTransferNoError;
  std::string warning;  // ANSI, empty when the key passes
};
TransferKeyCheck CheckTransferKey(std::string_view text);
// Whether `number` is one of the key numbers the writer accepts.
bool IsAllowedKeyNumber(int number);

// Which of the seven groups a country has (one of its origin letters is the
// group's).
OriginTabs::Flags CountryGroups(const tariff::TDBPais& country);

// What Transfer mode reads of a country (ANSI texts).
struct CountryFacts {
  std::string sigla;    // two-letter code
  std::string code;     // 3-digit code
  std::string origins;  // its origin letters (FILE-P letters), in order
  char main = 0;        // the main origin letter
  // The group of the main letter, as TDBPais.OrigIndex gives it: a letter of
  // no group raises Exception "Invalid Orig " and the letter.
  int OrigIndex() const;
};
OriginTabs::Flags CountryGroups(const CountryFacts& country);
// The country of FILE-P by its two-letter (`by_sigla`) or 3-digit code,
// read without a message; nullopt when there is none.
std::optional<CountryFacts> FindCountryInTable(const std::string& text, bool by_sigla);

// The origin tab a key digit asks for, among the groups the country has;
// -1 for none.
int TransferOriginTab(int digit, bool in_cee, const OriginTabs::Flags& has_group);

// Whether the entry's countries hold the two-letter code.
using EntryHasCountry = std::function<bool(const tariff::TVaskDer&, const std::string&)>;
// The row of the duties window's country list to select in `group` (its
// three lists one after the other) for the key number and the country's
// two-letter code (empty for none).
int ChooseTransferLine(const tariff::TVaskOrig& group, int key_number, const std::string& letters,
                       const EntryHasCountry& has_country);

// What SetupTransferMode needs of the windows.
class TransferHost {
 public:
  virtual ~TransferHost() = default;
  // A warning box captioned "Atención" (ANSI text).
  virtual void Warn(const std::string& text) = 0;
  // The Transfer button visible and the tariff switch enabled exactly when
  // it is not.
  virtual void SetTransferButton(bool visible) = 0;
  virtual bool CanaryMode() const = 0;
  // A country by its two-letter or 3-digit code (FindCountryInTable in the
  // program); may raise.
  virtual std::optional<CountryFacts> FindCountry(const std::string& text, bool by_sigla) = 0;
  // The origin dialog over (dialog name, origin letter) pairs: the index
  // chosen, -1 on Cancel.
  virtual int AskOrigin(const std::vector<std::pair<std::string, char>>& origins) = 0;
  // The duties window's tabs and its CEE-visible flag.
  virtual OriginTabs& Tabs() = 0;
  virtual void SetCeeVisible(bool on) = 0;
  // The texts window's current code key.
  virtual std::string CurrentCodeKey() = 0;
  // Reads the duties of `key` through the duties window with `tab` current;
  // the group shown, nil when the record is not found.
  virtual const tariff::TVaskOrig* ReadDuties(const std::string& key, int tab) = 0;
  // Shows the duties window with `tab` and `row` selected, the row's click
  // handler run.
  virtual void ShowLine(int tab, int row) = 0;
};

// The switches as found on the command line (nullopt: not given).
struct TransferSwitches {
  std::optional<std::string> file;
  std::optional<std::string> key;
  std::optional<std::string> country;
};

// What the setup decided, for the caller and the tests.
struct TransferSetup {
  int error = kTransferNoError;
  int origin_tab = -1;
  int line = -1;  // the row selected, -1 when none was chosen
  std::string letters;
};

// Reads the switches into `state`, tells the host what to show and selects
// the line.
TransferSetup SetupTransferMode(const TransferSwitches& switches, TransferState& state,
                                TransferHost& host, const EntryHasCountry& has_country);

// What the duties window's Transfer button needs.
class TransferPressHost {
 public:
  virtual ~TransferPressHost() = default;
  // A country by its two-letter or 3-digit code.
  virtual std::optional<CountryFacts> FindCountry(const std::string& text, bool by_sigla) = 0;
  // The look-up over the entry's countries: the 3-digit code of the country
  // chosen with OK, nullopt on Cancel or without one.
  virtual std::optional<std::string> PickCountry() = 0;
  // Whether the entry's line applies to the country (CheckPaisInPosicion).
  virtual bool CheckCountry(const tariff::TVaskDerFull& entry, const CountryFacts& country) = 0;
  // Writes the record (WriteExportFile): its result code. May raise.
  virtual int WriteRecord(const tariff::TVaskDerFull& entry, const CountryFacts& country) = 0;
  // Closes the main window, which ends the program.
  virtual void CloseProgram() = 0;
};

// Whether a writer's result settles the session (1, 6 and 7: written).
bool TransferResultSettles(int result);

// The Transfer button pressed on `entry` (nil: nothing happens). The country
// is TransferCountry, else the entry's only one, else the one picked in the
// look-up; a country taken here is forgotten again when the press does not
// settle. True when the record was written and the program closes.
bool PressTransfer(const tariff::TVaskDerFull* entry, TransferState& state, TransferPressHost& host);

// Closing the program: true when it may close, that is when the session is
// settled or the user answers Yes to the question (No is the default).
bool TransferCloseQuery(bool settled);

}  // namespace velor::navi
