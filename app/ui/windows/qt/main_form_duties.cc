// The main window's commands of the duties window: "&Países" (the country
// look-up, then the duties of the chosen origin), "&Informe Arancelario..."
// and the Transfer question before closing.
#include <QCloseEvent>

#include "tariff/countries.h"
#include "tariff/origins.h"
#include "ui/windows/qt/derechos_form.h"
#include "ui/windows/qt/lookup_pais_form.h"
#include "ui/windows/transfer_mode.h"
#include "ui/xguard.h"
#include "windows/qt/main_form.h"
#include "windows/startup.h"

namespace velor::navi::qt {
namespace {

// Asks before a close while a Transfer line is pending; a close refused
// never reaches the window.
class TransferCloseFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Close || watched != parent()) return false;
    // Stays true if the question raises, so an error lets the window close.
    bool closes = true;
    Guarded([&] { closes = TransferCloseQuery(Startup().TransferSettled); });
    if (closes) return false;
    // Both steps are needed: ignoring the event makes close() report a refusal, and returning true
    // keeps it from closeEvent, which would save and accept.
    e->ignore();
    return true;
  }
};

// Null while the window is not made or is of another class, so callers have to check.
TFDerechos* Duties() { return dynamic_cast<TFDerechos*>(Windows().duties); }

}  // namespace

void TMainForm::WireDuties() {
  // A name not found gives null, which fails both casts below and is skipped.
  for (QObject* control : {static_cast<QObject*>(findChild<QToolButton*>("btnPaises")),
                           static_cast<QObject*>(findChild<QAction*>("opcPaises"))}) {
    if (auto* b = qobject_cast<QToolButton*>(control)) {
      connect(b, &QToolButton::clicked, this, [this] { PaisesClick(); });
      b->setEnabled(true);
    } else if (auto* a = qobject_cast<QAction*>(control)) {
      connect(a, &QAction::triggered, this, [this] { PaisesClick(); });
      a->setEnabled(true);
    }
  }
  if (auto* informe = findChild<QAction*>("opcInforme")) {
    connect(informe, &QAction::triggered, this, [] {
      Guarded([] {
        // Looked up at each click, since the window may not exist yet when the menu is wired.
        DutiesView* duties = Windows().duties;
        if (duties == nullptr) return;
        if (!duties->Visible()) duties->Show();
        duties->ClickReport();
      });
    });
    informe->setEnabled(true);
  }
  // Qt runs the filter installed last first, so the question precedes the window's own filter.
  installEventFilter(new TransferCloseFilter(this));
}

void TMainForm::PaisesClick() {
  Guarded([&] {
    TFDerechos* duties = Duties();
    TLookUpPais lookup(this);
    CountryLookup& m = lookup.Model();
    // The model is set up before exec, which fills the list from it.
    m.FromTable = true;
    m.CheckOnOK = true;
    m.AskOrigin = true;
    m.StartEmpty = false;
    m.AllowEmpty = false;
    m.EftaOnly = false;
    if (duties != nullptr) {
      // Borrowed from the duties window; the look-up ends with this call.
      lookup.Tabs = &duties->Logic().Tabs();
      lookup.Canary = duties->CanaryMode();
    }
    lookup.SetOrigin(0);
    // Without a duties window the look-up still opens, but the choice has nowhere to go.
    if (lookup.exec() != QDialog::Accepted || duties == nullptr) return;
    tariff::TDBPais* country = m.SelectedCountry();
    if (country == nullptr) return;
    const int group = tariff::CountryOriginGroup(country->GetOrig(m.ChosenOrigin));
    // Copied out before the duties window is shown and changed.
    const std::string sigla = country->Sigla();
    if (!duties->Visible()) duties->Show();
    duties->ShowCountry(group, sigla);
  });
}

}  // namespace velor::navi::qt
