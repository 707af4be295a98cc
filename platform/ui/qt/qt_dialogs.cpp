#include "ui/qt/qt_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <vector>

#include "ui/qt/qt_convert.h"

namespace velor::ui::qt {

namespace {

QStyle::StandardPixmap PixmapFor(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Exclamation:
      return QStyle::SP_MessageBoxWarning;
    case MessageIcon::Error:
      return QStyle::SP_MessageBoxCritical;
    case MessageIcon::Information:
      return QStyle::SP_MessageBoxInformation;
    case MessageIcon::Question:
      return QStyle::SP_MessageBoxQuestion;
    case MessageIcon::None:
      break;
  }
  return QStyle::SP_CustomBase;
}

// A dialog whose Esc and close box press the cancel button, or do nothing
// when there is none.
class ButtonDialog : public QDialog {
 public:
  ButtonDialog() : QDialog(QApplication::activeWindow()) {}
  QPushButton* cancel = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
      if (cancel) cancel->click();
      e->accept();
      return;
    }
    QDialog::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (cancel) cancel->click();
  }
  void reject() override {
    if (cancel) cancel->click();
  }
};

void Place(QDialog& dlg, std::optional<Point> position, const Rect& over, const Rect& area) {
  dlg.adjustSize();
  const QSize frame = dlg.frameGeometry().size();
  Point at = position ? *position : CentredInside({frame.width(), frame.height()}, over, area);
  dlg.move(at.x, at.y);
}

void SetCaption(QDialog& dlg, const std::string& caption, bool caption_bar) {
  dlg.setWindowTitle(FromAnsi(caption));
  Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
  if (caption_bar)
    flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;
  else
    flags |= Qt::FramelessWindowHint;
  dlg.setWindowFlags(flags);
}

}  // namespace

int ExecMessageDialog(const MessageDialog& d, const Rect& over, const Rect& area) {
  ButtonDialog dlg;
  SetCaption(dlg, d.caption, d.caption_bar);
  auto* outer = new QVBoxLayout(&dlg);
  auto* top = new QHBoxLayout;
  outer->addLayout(top);
  if (d.icon != MessageIcon::None) {
    auto* icon = new QLabel;
    const int size = dlg.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(dlg.style()->standardIcon(PixmapFor(d.icon)).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon, 0, Qt::AlignTop);
  }
  QString text = FromAnsi(d.text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  int width = d.text_width;
  if (width <= 0) width = std::max(200, area.Width() / 2);
  const QFontMetrics fm(label->font());
  int natural = 0;
  for (const QString& line : text.split(QChar('\n')))
    natural = std::max(natural, fm.horizontalAdvance(line) + 2);
  label->setFixedWidth(std::min(natural, width));
  label->setMinimumHeight(label->heightForWidth(label->width()));
  top->addWidget(label, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  std::vector<QPushButton*> buttons;
  for (std::size_t i = 0; i < d.buttons.size(); ++i) {
    auto* b = new QPushButton(FromAnsi(d.buttons[i].caption));
    b->setAutoDefault(true);
    const int result = d.buttons[i].result;
    QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, result] { dlg.done(result); });
    row->addWidget(b);
    buttons.push_back(b);
  }
  row->addStretch(1);
  outer->addLayout(row);
  auto at = [&](int i) -> QPushButton* {
    return i >= 0 && static_cast<std::size_t>(i) < buttons.size() ? buttons[i] : nullptr;
  };
  if (QPushButton* b = at(d.default_button)) b->setDefault(true);
  dlg.cancel = at(d.cancel_button);
  if (QPushButton* b = at(d.focus_button)) b->setFocus();
  Place(dlg, d.position, over, area);
  return dlg.exec();
}

std::optional<std::string> ExecInputDialog(const InputDialog& d, const Rect& over,
                                           const Rect& area) {
  ButtonDialog dlg;
  SetCaption(dlg, d.caption, d.caption_bar);
  auto* outer = new QVBoxLayout(&dlg);
  auto* prompt = new QLabel(FromAnsi(d.prompt));
  prompt->setTextFormat(Qt::PlainText);
  outer->addWidget(prompt);
  auto* edit = new QLineEdit(FromAnsi(d.initial));
  edit->setMaxLength(std::max(0, d.max_length));
  edit->selectAll();
  edit->setMinimumWidth(std::max(200, QFontMetrics(edit->font()).averageCharWidth() * 40));
  outer->addWidget(edit);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = new QPushButton(FromAnsi(d.ok_caption.empty() ? ButtonCaption(IDOK) : d.ok_caption));
  auto* cancel = new QPushButton(
      FromAnsi(d.cancel_caption.empty() ? ButtonCaption(IDCANCEL) : d.cancel_caption));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dlg, [&dlg] { dlg.done(IDOK); });
  QObject::connect(cancel, &QPushButton::clicked, &dlg, [&dlg] { dlg.done(IDCANCEL); });
  row->addWidget(ok);
  row->addWidget(cancel);
  outer->addLayout(row);
  dlg.cancel = cancel;
  edit->setFocus();
  Place(dlg, std::nullopt, over, area);
  if (dlg.exec() != IDOK) return std::nullopt;
  return ToAnsi(edit->text());
}

bool ExecFontDialog(Font& font) {
  bool ok = false;
  QFont initial = ToQFont(font, 72);
  initial.setPointSize(font.size);
  QFont chosen = QFontDialog::getFont(&ok, initial, QApplication::activeWindow());
  if (!ok) return false;
  const QString family = chosen.family();
  if (family != QString::fromStdString(SubstituteFamily(font.name))) font.name = ToAnsi(family);
  font.size = chosen.pointSize() > 0 ? chosen.pointSize() : font.size;
  font.style = (chosen.bold() ? kBold : 0) | (chosen.italic() ? kItalic : 0) |
               (chosen.underline() ? kUnderline : 0) | (chosen.strikeOut() ? kStrikeOut : 0);
  return true;
}

}  // namespace velor::ui::qt
