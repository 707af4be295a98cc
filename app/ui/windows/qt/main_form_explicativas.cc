// The main window's "&Explicativas" menu: "&Ver Nota" (the explanatory note
// of the current code, through the duties window's note display) and the
// explanatory-notes search, F7, Alt+F7 and Ctrl+F7.
#include <QAction>
#include <QMenu>

#include "tariff/docbuilders.h"
#include "tariff/options.h"
#include "ui/htmlview/qt/fhtmlview.h"
#include "ui/xguard.h"
#include "windows/app_windows.h"
#include "windows/explicativas.h"
#include "windows/qt/explicativas_form.h"
#include "windows/qt/main_form.h"

namespace velor::navi::qt {
namespace {

// The other windows as the explanatory-notes window reaches them.
class MainExplicativasHost : public ExplicativasHost {
 public:
  explicit MainExplicativasHost(TMainForm& main) : main_(main) {}
  void ShowNoteWithSearch(const std::string& title, const std::string& page,
                          const std::vector<std::string>& words) override {
    TFHtmlView viewer(&main_);
    viewer.ShowWithSearch(title, page, words);
  }
  void ShowTexts(const char* key) override {
    if (Windows().texts == nullptr) return;
    Windows().texts->GotoCode(key);
    Windows().texts->Show();
  }
  bool MainKeyDown(int key, TShiftState shift) override {
    return main_.Logic().FormKeyDown(key, shift);
  }

 private:
  TMainForm& main_;
};

// Holds the commands for the main window's life; the window they make is
// released with it.
class ExplicativasMenu : public QObject {
 public:
  explicit ExplicativasMenu(TMainForm& main)
      : QObject(&main),
        host_(main),
        commands_(main.Prompt(),
                  [this, &main] { return std::make_unique<TFExplicativas>(host_, &main); }) {
    setObjectName("ExplicativasMenu");
  }
  ExplicativasCommands& Commands() { return commands_; }

 private:
  MainExplicativasHost host_;
  ExplicativasCommands commands_;
};

}  // namespace

void TMainForm::WireExplicativas() {
  auto* menu = new ExplicativasMenu(*this);
  QAction* ver = findChild<QAction*>("opcNotasExplicativas");
  QAction* find = findChild<QAction*>("opcFindExplicativas");
  QAction* mostrar = findChild<QAction*>("opcMostrarExplicativas");
  QAction* limpiar = findChild<QAction*>("opcLimpiarExplicativas");
  if (!ver || !find || !mostrar || !limpiar) return;
  auto sync = [menu, mostrar, limpiar] {
    mostrar->setEnabled(menu->Commands().Enabled());
    limpiar->setEnabled(menu->Commands().Enabled());
  };
  connect(find, &QAction::triggered, this, [menu, sync] {
    Guarded([&] { menu->Commands().Find(); });
    sync();
  });
  connect(mostrar, &QAction::triggered, this, [menu] { Guarded([&] { menu->Commands().Show(); }); });
  connect(limpiar, &QAction::triggered, this, [menu, sync] {
    Guarded([&] { menu->Commands().Clear(); });
    sync();
  });
  connect(ver, &QAction::triggered, this, [] {
    Guarded([] {
      if (Windows().texts == nullptr || Windows().duties == nullptr) return;
      tariff::TCodeKey key;
      Windows().texts->GetCurrentCode(key);
      std::string title;
      const std::string html = tariff::GetNotaExplicativaHtml(key, title);
      if (!html.empty()) Windows().duties->ShowNoteDocument(title, html);
    });
  });
  // The menu and its note commands need the explanatory-notes module.
  const bool module = tariff::AppVelorOptions().NotesModule;
  if (QMenu* owner = qobject_cast<QMenu*>(find->parent())) owner->setEnabled(module);
  ver->setEnabled(module);
  find->setEnabled(module);
  sync();
}

}  // namespace velor::navi::qt
