#include "ui/qt/qt_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

#include "ui/cbt_hook.h"
#include "ui/dialog_layout.h"
#include "ui/draw_text.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_window_frame.h"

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
  explicit ButtonDialog(QWidget* owner) : QDialog(owner) {}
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

// A text drawn with the layer's DrawText in the widget's rectangle, on the
// dialog's face colour.
class TextBox : public QWidget {
 public:
  TextBox(QWidget* parent, std::string text, unsigned format, const Font& font)
      : QWidget(parent), text_(std::move(text)), format_(format), font_(font) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The text it paints, for screen readers and scripted runs.
    setAccessibleDescription(FromAnsi(text_));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QtCanvas canvas(&painter);
    canvas.SetFont(font_);
    canvas.SetTextBackground(clBtnFace, true);
    Rect box{0, 0, width(), height()};
    DrawText(canvas, text_, box, format_);
  }

 private:
  std::string text_;
  unsigned format_;
  Font font_;
};

// The dialog font (MS Sans Serif 8) and its metrics on the screen.
struct DialogFont {
  Font font;
  int dpi = ScreenDpi();
  QtCanvas measure{dpi};
  DialogFont() { measure.SetFont(font); }
  const FontMetrics& Metrics() { return measure.Metrics(); }
};

void Prepare(QDialog& dlg, Size client, const DialogFont& font) {
  dlg.setFont(ToQFont(font.font, font.dpi));
  QPalette pal = dlg.palette();
  pal.setColor(QPalette::Window, ToQColor(clBtnFace));
  dlg.setPalette(pal);
  dlg.setAutoFillBackground(true);
  dlg.setFixedSize(client.width, client.height);
}

// A box is placed from its whole size, frame included, so that all of it
// lies inside the work area. A window manager's frame (border, title) is
// known only once the box is mapped: until then the frame of the window it
// is asked from stands in for it (the same manager draws both), and as soon
// as its own frame is known, or changes, the box is placed again from that.
// The user's moves keep the frame's size and are left alone.
class PlaceFromFrame : public QObject {
 public:
  PlaceFromFrame(QDialog& dlg, std::function<Point(Size)> place)
      : QObject(&dlg), dlg_(dlg), place_(std::move(place)) {
    dlg.installEventFilter(this);
    // The manager may frame the box where it was put without moving it.
    WhenFrameKnown(&dlg, this, [this] { PlaceIfFrameChanged(); });
  }

  void PlaceFor(QSize frame) {
    placed_for_ = frame;
    const Point at = place_({frame.width(), frame.height()});
    dlg_.move(at.x, at.y);
  }
  // Placed again from the size it was last placed for (what it is centred
  // on has moved or grown its frame).
  void PlaceAgain() { PlaceFor(placed_for_); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &dlg_ && (event->type() == QEvent::Show || event->type() == QEvent::Move ||
                             event->type() == QEvent::Resize))
      PlaceIfFrameChanged();
    return false;
  }

  // Its own frame, once known (before that it is the client area alone),
  // when it differs from the one the box was placed for.
  void PlaceIfFrameChanged() {
    const QSize frame = dlg_.frameGeometry().size();
    if (FrameKnown(&dlg_) && frame != placed_for_) PlaceFor(frame);
  }

 private:
  QDialog& dlg_;
  std::function<Point(Size)> place_;
  QSize placed_for_;  // the frame size the box was last placed from
};

// The layer's own place: `position`, else centred on the window asked from
// (or the screen) inside the work area; then the thread's creation hooks,
// when there are any as the dialog is made, may move it.
void Place(QDialog& dlg, std::optional<Point> position, bool on_screen, const DialogPlace& place) {
  auto over = std::make_shared<Rect>(on_screen ? place.screen : place.centre_over);
  const Rect area = place.area;
  std::function<Point(Size)> at = [position, over, area](Size size) {
    return position ? *position : CentredInside(size, *over, area);
  };
  if (HasCbtHooks()) {
    at = [own = std::move(at), asking = QPointer<QWidget>(place.owner),
          handle = HandleOf(&dlg)](Size size) {
      CreatingOver pin(asking.data());
      return PlaceNewWindow(handle, own(size), size);
    };
  }
  const QMargins frame =
      dlg.windowFlags() & Qt::FramelessWindowHint ? QMargins() : FrameMarginsOf(place.owner);
  auto* placing = new PlaceFromFrame(dlg, std::move(at));
  placing->PlaceFor(dlg.size().grownBy(frame));
  // A window shown a moment before (at start-up) may not be framed yet: the
  // box is centred again on its frame once the window manager has framed it.
  if (!position && !on_screen && place.owner != nullptr && !FrameKnown(place.owner)) {
    WhenFrameKnown(place.owner, placing, [placing, over, owner = QPointer<QWidget>(place.owner)] {
      if (owner.isNull()) return;
      *over = FromQRect(owner->frameGeometry());
      placing->PlaceAgain();
    });
  }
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

QPushButton* AddButton(QDialog& dlg, const std::string& caption, const Rect& box, int result) {
  auto* b = new QPushButton(FromAnsi(caption), &dlg);
  b->setGeometry(ToQRect(box));
  b->setAutoDefault(true);
  QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, result] { dlg.done(result); });
  return b;
}

bool g_creating_pinned = false;
QWidget* g_creating_over = nullptr;

}  // namespace

CreatingOver::CreatingOver(QWidget* asking) : was_pinned_(g_creating_pinned), was_(g_creating_over) {
  g_creating_pinned = true;
  g_creating_over = asking;
}

CreatingOver::~CreatingOver() {
  g_creating_pinned = was_pinned_;
  g_creating_over = was_;
}

bool CreatingOver::Pinned() {
  return g_creating_pinned;
}

QWidget* CreatingOver::Window() {
  return g_creating_over;
}

QMargins FrameMarginsOf(const QWidget* window) {
  if (!window) return {};
  const QRect f = window->frameGeometry();
  const QRect g = window->geometry();
  return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

void CentreOnWindow(QDialog& dialog, QWidget* over) {
  const QScreen* screen =
      over != nullptr && over->screen() != nullptr ? over->screen() : QGuiApplication::primaryScreen();
  const Rect area = screen ? FromQRect(screen->availableGeometry()) : Rect{0, 0, 1024, 768};
  const Rect whole = screen ? FromQRect(screen->geometry()) : area;
  Place(dialog, std::nullopt, over == nullptr,
        {over != nullptr ? FromQRect(over->frameGeometry()) : whole, area, whole, over});
}

int ExecMessageDialog(const MessageDialog& d, const DialogPlace& place) {
  ButtonDialog dlg(place.owner);
  SetCaption(dlg, d.caption, d.caption_bar);
  DialogFont font;
  const MessageLayout l = LayoutMessageDialog(font.Metrics(), d, place.screen.Width());
  Prepare(dlg, l.client, font);
  if (d.icon != MessageIcon::None) {
    auto* icon = new QLabel(&dlg);
    icon->setPixmap(
        dlg.style()->standardIcon(PixmapFor(d.icon)).pixmap(l.icon.Width(), l.icon.Height()));
    icon->setGeometry(ToQRect(l.icon));
  }
  auto* text = new TextBox(&dlg, d.text, kMessageTextFormat, font.font);
  text->setGeometry(ToQRect(l.text));
  std::vector<QPushButton*> buttons;
  for (std::size_t i = 0; i < d.buttons.size(); ++i)
    buttons.push_back(AddButton(dlg, d.buttons[i].caption, l.buttons[i], d.buttons[i].result));
  auto at = [&](int i) -> QPushButton* {
    return i >= 0 && static_cast<std::size_t>(i) < buttons.size() ? buttons[i] : nullptr;
  };
  if (QPushButton* b = at(d.default_button)) b->setDefault(true);
  dlg.cancel = at(d.cancel_button);
  if (QPushButton* b = at(d.focus_button)) b->setFocus();
  Place(dlg, d.position, d.centre_on_screen, place);
  return dlg.exec();
}

std::optional<std::string> ExecInputDialog(const InputDialog& d, const DialogPlace& place) {
  ButtonDialog dlg(place.owner);
  SetCaption(dlg, d.caption, d.caption_bar);
  DialogFont font;
  const InputLayout l = LayoutInputDialog(font.Metrics(), d.prompt, place.screen.Width());
  Prepare(dlg, l.client, font);
  auto* prompt = new TextBox(&dlg, d.prompt, kPromptTextFormat, font.font);
  prompt->setGeometry(ToQRect(l.prompt));
  auto* edit = new QLineEdit(FromAnsi(d.initial), &dlg);
  edit->setGeometry(ToQRect(l.edit));
  edit->setMaxLength(std::max(0, d.max_length));
  edit->selectAll();
  auto* ok = AddButton(dlg, d.ok_caption.empty() ? ButtonCaption(IDOK) : d.ok_caption, l.ok, IDOK);
  auto* cancel =
      AddButton(dlg, d.cancel_caption.empty() ? ButtonCaption(IDCANCEL) : d.cancel_caption,
                l.cancel, IDCANCEL);
  ok->setDefault(true);
  // Neither button is a tab stop: Tab stays in the edit.
  ok->setFocusPolicy(Qt::ClickFocus);
  cancel->setFocusPolicy(Qt::ClickFocus);
  dlg.cancel = cancel;
  edit->setFocus();
  Place(dlg, std::nullopt, d.centre_on_screen, place);
  if (dlg.exec() != IDOK) return std::nullopt;
  return ToAnsi(edit->text());
}

std::optional<std::string> ExecSaveFileDialog(const SaveFileDialog& dialog, QString& folder,
                                              QWidget* asking) {
  if (folder.isEmpty() || !QDir(folder).exists()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  }
  QFileDialog box(asking, FromAnsi(dialog.caption), folder);
  box.setAcceptMode(QFileDialog::AcceptSave);
  box.setFileMode(QFileDialog::AnyFile);
  const QString extension = FromAnsi(dialog.extension);
  if (!extension.isEmpty()) {
    box.setDefaultSuffix(extension);
    box.setNameFilter(FromAnsi(dialog.filter_name) + QStringLiteral(" (*.") + extension +
                      QLatin1Char(')'));
  }
  box.selectFile(QDir(folder).filePath(FromAnsi(dialog.suggested_name)));
  // Qt's own sizes cut the list's size, type and date columns ("25,...KiB",
  // "doc...PDF"): they take the width of their texts, the names the rest of
  // a dialog wide enough for both (within the screen's work area).
  const QSize wide(880, 540);
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  box.resize(screen ? wide.boundedTo(screen->availableGeometry().size()) : wide);
  if (auto* list = box.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < header->count(); ++c)
      header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  CentreOnWindow(box, asking);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = box.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  folder = QFileInfo(chosen.front()).absolutePath();
  return QFile::encodeName(chosen.front()).toStdString();
}

bool ExecFontDialog(Font& font, QWidget* asking) {
  QFont initial = ToQFont(font, 72);
  initial.setPointSize(font.size);
  QFontDialog box(initial, asking);
  CentreOnWindow(box, asking);
  if (box.exec() != QDialog::Accepted) return false;
  const QFont chosen = box.selectedFont();
  const QString family = chosen.family();
  if (family != QString::fromStdString(SubstituteFamily(font.name))) font.name = ToAnsi(family);
  font.size = chosen.pointSize() > 0 ? chosen.pointSize() : font.size;
  font.style = (chosen.bold() ? kBold : 0) | (chosen.italic() ? kItalic : 0) |
               (chosen.underline() ? kUnderline : 0) | (chosen.strikeOut() ? kStrikeOut : 0);
  return true;
}

}  // namespace velor::ui::qt
