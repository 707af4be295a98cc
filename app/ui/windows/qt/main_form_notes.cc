// The main window's note commands: the Notas menu, the symbol tables
// (btnSymbols, "&Símbolos") and the documents of the tariff.
#include <QAction>
#include <QToolButton>

#include "ui/xguard.h"
#include "windows/main_notes.h"
#include "windows/qt/main_form.h"

namespace velor::navi::qt {

void TMainForm::WireNotes() {
  notes_ = std::make_unique<MainNotes>(*logic_);
  notes_->OnSymbolsShown = [this](bool down) { btnSymbols_->setChecked(down); };
  MainNotes* n = notes_.get();
  auto wire = [this](const char* name, std::function<void()> run) {
    QAction* a = findChild<QAction*>(name);
    if (a == nullptr) return;
    connect(a, &QAction::triggered, this, [run = std::move(run)] { Guarded(run); });
    a->setEnabled(true);
  };
  wire("opcIndiceArancel", [n] { n->IndiceArancel(); });
  wire("opcIntroduccion", [n] { n->Introduccion(); });
  wire("opcEnlaces", [n] { n->Enlaces(); });
  wire("opcOrigen", [n] { n->Origen(); });
  wire("opcNotasCapitulo", [n] { n->NotasCapitulo(); });
  wire("opcInformacionAdicional", [n] { n->InformacionAdicional(); });
  wire("opcNotasActualizacion", [n] { n->NotasActualizacion(); });
  wire("opcSimbolos", [n] { n->ShowSymbolTables(); });
  btnSymbols_->setCheckable(true);
  btnSymbols_->setEnabled(true);
  connect(btnSymbols_, &QToolButton::clicked, this, [this, n] {
    Guarded([n] { n->ShowSymbolTables(); });
    // Up again also when nothing showed (the click pressed it).
    btnSymbols_->setChecked(false);
  });
}

}  // namespace velor::navi::qt
