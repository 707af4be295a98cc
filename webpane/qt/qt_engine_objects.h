// The Qt objects behind the adapter: the page, the bridge object the
// isolated-world script talks to, and the key filter. They reach THtml
// through a shared Link, which the adapter empties when it disconnects, so a
// late signal or script result finds nothing.
#pragma once

#include <QObject>
#include <QStringList>
#include <QWebEnginePage>
#include <functional>
#include <memory>

#include "engine.h"

namespace webpane::qt {

struct Link {
  EngineEvents* events = nullptr;
};

class Page : public QWebEnginePage {
  Q_OBJECT
 public:
  Page(QWebEngineProfile* profile, std::shared_ptr<Link> link, QObject* parent)
      : QWebEnginePage(profile, parent), link_(std::move(link)) {}
  // Loads now, or once the navigation request being answered is answered.
  void LoadOrDefer(const QString& url);
  // Back (-1) or forward (1) in the history; nothing at its ends.
  void Move(int step);
  // A download of this page was refused.
  void Dropped();

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override;
  // New windows load in this page, through the usual report.
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  std::shared_ptr<Link> link_;
  void Start(const QString& url);
  void AskForBlank(std::function<void()> go_on);
  void RunDeferred();

  int answering_ = 0;
  QStringList deferred_;
  bool blank_asked_ = false;
};

class Bridge : public QObject {
  Q_OBJECT
 public:
  Bridge(std::shared_ptr<Link> link, QObject* parent) : QObject(parent), link_(std::move(link)) {}
  Q_INVOKABLE void post(const QString& message);
 signals:
  void release(double form, bool send);

 private:
  std::shared_ptr<Link> link_;
};

class KeyFilter : public QObject {
  Q_OBJECT
 public:
  KeyFilter(std::shared_ptr<Link> link, QObject* parent) : QObject(parent), link_(std::move(link)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::shared_ptr<Link> link_;
};

}  // namespace webpane::qt
