#include "ui/controls/qt/label_widgets.h"

#include <QPainter>

#include "ui/controls/qt/window_buttons.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"

namespace velor::navi::qt {

char CaptionMnemonic(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return caption[i + 1];
  }
  return 0;
}

namespace {

// A shortcut for Alt+letter on the window of `host`'s parent (a flashing
// label stays reachable while hidden), or nullptr for no letter.
QShortcut* MnemonicShortcut(QWidget* host, char letter, std::function<void(char)> fire) {
  const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 32) : letter;
  if (!((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9'))) return nullptr;
  QWidget* on = host->parentWidget() ? host->parentWidget() : host;
  auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(upper)), on);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated,
                   [fire = std::move(fire), letter] { Guarded([&] { fire(letter); }); });
  return shortcut;
}

}  // namespace

// ------------------------------------------------------------ FontLabelWidget

FontLabelWidget::FontLabelWidget(QWidget* parent, std::shared_ptr<TFontLabel> model)
    : QWidget(parent), model_(std::move(model)) {
  model_->SetParent(parent);
  model_->OnChanged = [this] { Sync(); };
  Sync();
}

FontLabelWidget::~FontLabelWidget() {
  model_->OnChanged = nullptr;
}

void FontLabelWidget::Sync() {
  QWidget* parent = static_cast<QWidget*>(const_cast<void*>(model_->Parent()));
  if (parent && parent != parentWidget()) setParent(parent);
  setObjectName(QString::fromStdString(model_->Name()));
  setGeometry(ui::qt::ToQRect(model_->BoundsRect()));
  setVisible(model_->Visible());
  update();
}

void FontLabelWidget::paintEvent(QPaintEvent*) {
  Guarded([&] {
    QPainter painter(this);
    ui::qt::QtCanvas canvas(&painter);
    model_->Paint(canvas);
  });
}

// ------------------------------------------------------------ LinkLabelWidget

LinkLabelWidget::LinkLabelWidget(QWidget* parent)
    : FontLabelWidget(parent, std::make_shared<TLinkLabel>()) {}

void LinkLabelWidget::Sync() {
  FontLabelWidget::Sync();
  const char letter = Label().ShowAccelChar() ? CaptionMnemonic(Label().Caption()) : 0;
  if (letter == mnemonic_ && (shortcut_ != nullptr) == (letter != 0)) return;
  delete shortcut_;
  shortcut_ = nullptr;
  mnemonic_ = letter;
  if (letter)
    shortcut_ = MnemonicShortcut(this, letter, [this](char key) { Label().DialogChar(key); });
}

// --------------------------------------------------------------- QtLabelOwner

std::shared_ptr<TLinkLabel> QtLabelOwner::FindLabel(std::string_view name) {
  const QString wanted = QString::fromStdString(std::string(name));
  for (LinkLabelWidget* w : form_->findChildren<LinkLabelWidget*>())
    if (w->objectName() == wanted) return w->Shared();
  return nullptr;
}

std::shared_ptr<TLinkLabel> QtLabelOwner::CreateLabel(std::string_view name) {
  auto* w = new LinkLabelWidget(form_);
  w->Label().SetName(std::string(name));
  return w->Shared();
}

void QtLabelOwner::FreeLabel(const std::shared_ptr<TLinkLabel>& label) {
  for (LinkLabelWidget* w : form_->findChildren<LinkLabelWidget*>())
    if (&w->Label() == label.get()) {
      delete w;
      return;
    }
}

// ------------------------------------------------------------- LabelStrWidget

LabelStrWidget::LabelStrWidget(QWidget* parent) : QWidget(parent) {
  model_.OnInvalidate = [this] { Sync(); };
  Sync();
}

LabelStrWidget::~LabelStrWidget() {
  model_.OnInvalidate = nullptr;
  model_.SetFocusControl(nullptr);
}

void LabelStrWidget::SetFocusWidget(QWidget* widget) {
  focus_ = widget ? std::make_unique<WidgetFocus>(widget) : nullptr;
  model_.SetFocusControl(focus_.get());
}

void LabelStrWidget::Sync() {
  setGeometry(ui::qt::ToQRect(model_.BoundsRect()));
  setVisible(model_.Visible());
  update();
  const char* text = model_.Caption().GetText();
  const char letter = model_.ShowAccelChar() && text ? CaptionMnemonic(text) : 0;
  if (letter == mnemonic_) return;
  delete shortcut_;
  shortcut_ = nullptr;
  mnemonic_ = letter;
  if (letter) shortcut_ = MnemonicShortcut(this, letter, [this](char key) { model_.DialogChar(key); });
}

void LabelStrWidget::paintEvent(QPaintEvent*) {
  Guarded([&] {
    QPainter painter(this);
    const ui::Rect& b = model_.BoundsRect();
    painter.translate(-b.left, -b.top);  // the model paints in its parent's coordinates
    ui::qt::QtCanvas canvas(&painter);
    model_.Paint(canvas);
  });
}

}  // namespace velor::navi::qt
