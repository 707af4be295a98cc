// The main window's news commands: "&Noticias" opens the news window (or
// reports the missing file and unchecks "&Mostrar Noticias al Entrar"), and
// the start-up's news step runs through the same command.
#include <QAction>
#include <QPointer>

#include "ui/xguard.h"
#include "windows/news.h"
#include "windows/qt/main_form.h"
#include "windows/qt/news_form.h"
#include "windows/startup.h"

namespace velor::navi::qt {

void TMainForm::WireNews() {
  // The command outlives no window: it does nothing once this one is gone.
  auto open = [self = QPointer<TMainForm>(this)] {
    if (!self) return;
    MainSettingsState& s = self->logic_->Settings();
    OpenNews(Startup().DataPath, s.ShowNews, [&](const std::string& news_text) {
      Tfnoticias news(self);
      news.ShowNews(news_text, s.ShowNews, s.NoAskToPrint);
    });
    self->StateChanged();
  };
  NewsCommand() = open;
  if (auto* item = findChild<QAction*>("opcNoticias")) {
    connect(item, &QAction::triggered, this, [open] { Guarded(open); });
    item->setEnabled(true);
  }
}

}  // namespace velor::navi::qt
