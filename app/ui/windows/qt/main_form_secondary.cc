// The main and texts windows' commands that open the smaller windows: the
// configuration dialog ("&Aplicación..."), the about box ("Acerca &de") and
// the reconstruction window ("Reconst", "&Reconstrucción", Ctrl+R, and the
// texts window's "Reconst").
#include <QDialog>
#include <QHBoxLayout>
#include <filesystem>
#include <optional>
#include <system_error>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "tariff/options.h"
#include "ui/htmlview/margins.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"
#include "windows/config_targets.h"
#include "windows/qt/about_box.h"
#include "windows/qt/config_dialog.h"
#include "windows/qt/derechos_options.h"
#include "windows/qt/main_form.h"
#include "windows/qt/note_viewers_qt.h"
#include "windows/qt/reconstruction_form.h"
#include "windows/qt/speed_button.h"
#include "windows/qt/texts_form.h"
#include "windows/reconstruction.h"
#include "windows/startup.h"

namespace velor::navi::qt {
namespace {

// Null when there is no texts window, as after the factory has freed the data windows, because the
// cast passes a null through. Callers must test the result.
QWidget* TextsWidget() {
  return dynamic_cast<QWidget*>(Windows().texts);
}

// ReconstClick's view of the main and texts windows.
class ProgramReconstruction : public ReconstructionHost {
 public:
  explicit ProgramReconstruction(TMainForm& main) : main_(main) {}

  // Each window has its own button named "Reconst", so both are looked up by that name.
  // setChecked() does not emit clicked, so the handlers that trigger opcReconst are not run again
  // from here.
  void SetReconstButtonsDown(bool down) override {
    for (QWidget* w : {static_cast<QWidget*>(&main_), TextsWidget()})
      if (w != nullptr)
        if (auto* b = w->findChild<QToolButton*>("Reconst")) b->setChecked(down);
  }
  // The key is cleared first, so without a texts window the result is the cleared key. The string
  // takes the whole array by its size and may hold zero bytes; it must not be read as a C string.
  std::string CurrentTextsCode() override {
    tariff::TCodeKey key;
    tariff::ClearCodeKey(key);
    if (Windows().texts != nullptr) Windows().texts->GetCurrentCode(key);
    return std::string(key, sizeof key);
  }
  // The window lives on the stack and exec() returns only when it has closed, so `source` has to
  // last just as long as this call. NoAskToPrint is a function so that the setting is read when
  // asked for, not when the window opens.
  void ShowReconstruction(TDBPageReconstruccion& source) override {
    TFReconstruccion window(source, &main_);
    window.NoAskToPrint = [this] { return main_.Logic().Settings().NoAskToPrint; };
    window.exec();
  }

 private:
  TMainForm& main_;
};

AboutFacts CurrentAboutFacts() {
  AboutFacts f;
  f.shipment = tariff::AppVelorOptions().InstalledUpdate;
  f.updated = tariff::AppVelorOptions().InstalledDate;
  f.user = foundation::GetCurrentUser();
  f.ini = foundation::GetIniFileName();
  f.data_path = Startup().DataPath;
  std::error_code error;
  // With the error_code overload a link that cannot be read gives an empty path instead of an
  // exception, and the about box still opens.
  f.exe = std::filesystem::read_symlink("/proc/self/exe", error).string();
  return f;
}

// Edits a copy of the settings and stores it afterwards. The locals are declared in the order they
// depend on each other: `targets` keeps hold of `duties` and `options`, and the form uses
// `targets`, so each must outlive the ones after it.
void OpenConfiguration(TMainForm& main) {
  ConfigOptions options = ConfigOptionsOf(MainSettings());
  // The real duties window reaches its tabs through DerechosOptions.
  std::optional<DerechosOptions> duties;
  // The cast gives null for a missing window and for any other DutiesView, such as
  // DutiesPlaceholder; `targets` then gets a null pointer.
  if (auto* form = dynamic_cast<TFDerechos*>(Windows().duties)) duties.emplace(*form);
  MainConfigTargets targets(Windows(), duties ? &*duties : nullptr);
  targets.OnRerunTextsChange = [] {
    if (auto* texts = dynamic_cast<TFPartidas*>(Windows().texts)) {
      TObjectPage& page = texts->DBPage()->Page();
      // Runs the handler for the page already selected, so its content is made again without a
      // change of page.
      if (page.OnChange && page.Selected() != nullptr) page.OnChange(page, page.Selected());
    }
  };
  // The duties window follows through its options view; the texts window
  // and the shared viewer read the mode from the settings record.
  targets.OnHintMode = [&](bool) {
    // Has to precede both ApplyHintMode() calls, which would otherwise still find the former mode
    // in the record.
    StoreConfigOptions(options);
    if (auto* texts = dynamic_cast<TFPartidas*>(Windows().texts)) texts->ApplyHintMode();
    if (auto* viewers = dynamic_cast<QtNoteViewers*>(GetNoteViewers())) viewers->ApplyHintMode();
  };
  std::string left = "2", top = "2", right = "2", bottom = "2";
  ReadHtmlPrintMargins(left, top, right, bottom);
  // The sides are passed as top, left, bottom, right here but as left, top, right, bottom in the
  // read above. All are strings, so the compiler does not notice a swap.
  TConfigForm form(targets, options, {top, left, bottom, right}, &main);
  const int result = form.exec();
  // Done for a rejected dialog too; only the refresh of the open windows below depends on the
  // result.
  StoreConfigOptions(options);
  if (result == QDialog::Rejected) return;
  AppWindows& w = Windows();
  if (w.texts != nullptr) w.texts->ReloadSettings();
  if (w.results != nullptr) w.results->RefreshList();
  if (w.duties != nullptr) w.duties->SetCanaryMode(w.duties->CanaryMode());
}

}  // namespace

void TMainForm::WireSecondary() {
  auto wire = [this](const char* name, std::function<void()> run) {
    QAction* a = findChild<QAction*>(name);
    if (a == nullptr) return;
    // Guarded wraps the command inside the slot, so an exception is dealt with there and does not
    // travel through Qt's event loop.
    connect(a, &QAction::triggered, this, [run = std::move(run)] { Guarded(run); });
    a->setEnabled(true);
  };
  wire("opcApp", [this] { OpenConfiguration(*this); });
  wire("opcAcercade", [this] {
    TAboutBox box(CurrentAboutFacts(), this);
    box.exec();
  });
  wire("opcReconst", [this] {
    ProgramReconstruction host(*this);
    ReconstClick(host);
  });
  if (auto* reconst = findChild<QToolButton*>("Reconst")) {
    reconst->setCheckable(true);
    reconst->setEnabled(true);
    connect(reconst, &QToolButton::clicked, this, [this] {
      // Going through the menu action gives button, menu and shortcut one path, and a disabled
      // action ignores the trigger.
      if (QAction* a = findChild<QAction*>("opcReconst")) a->trigger();
    });
  }
}

void TFPartidas::WireReconst() {
  QToolButton* reconst =
      MakeSpeedButton(bar_, "Reconst", "Reconst",
                      ui::qt::FromAnsi(codepage::Ansi("Reconstrucción Jerárquica - Control+R")));
  reconst->setCheckable(true);
  reconst->resize(reconst->sizeHint());
  // Needs at least two entries in bar_controls_ already, so this must run after btnPrint and
  // btnFind have been added.
  bar_controls_.insert(bar_controls_.begin() + 2, reconst);  // after btnPrint and btnFind
  connect(reconst, &QToolButton::clicked, this, [this] {
    if (QAction* a = main_.findChild<QAction*>("opcReconst")) a->trigger();
  });
}

}  // namespace velor::navi::qt
