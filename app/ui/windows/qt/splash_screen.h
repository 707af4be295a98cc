// TSplashScreen: the window shown while navi32 starts: a raised panel with
// the application title and "para Linux" as extruded-shadow labels and the
// version; no caption bar, centred on the screen.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include "ui/controls/qt/label_effect_widget.h"

namespace velor::navi::qt {

class TSplashScreen : public QWidget {
 public:
  explicit TSplashScreen(QWidget* parent = nullptr);
  // Closes and deletes the splash when `main` is shown for the first time,
  // or before that when a box or dialog (a modal window) shows.
  void CloseOnFirstShow(QWidget* main);

  LabelEffectWidget* title() const { return title_; }
  LabelEffectWidget* platform_label() const { return platform_; }
  QLabel* version() const { return version_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  // Closed for good, deleted once the event is over.
  void Release();

  QFrame* panel_ = nullptr;
  LabelEffectWidget* title_ = nullptr;
  LabelEffectWidget* platform_ = nullptr;
  QLabel* version_ = nullptr;
  QWidget* main_ = nullptr;
  QObject* box_watch_ = nullptr;  // while shown: closes it when a box shows
  bool released_ = false;
};

}  // namespace velor::navi::qt
