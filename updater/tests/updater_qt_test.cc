// The updater's windows on the real Qt layer (offscreen): the progress
// window fed by a scripted worker and cancelled by keys, the selection
// dialog clicked, typed at and resized, and the questions and prompts
// answered by keys. Pictures go to <build>/screens/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "component_tree.h"
#include "deps.h"
#include "progress_event.h"
#include "shown_progress.h"
#include "spin_wait.h"
#include "ui/qt/dialog_font.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_host.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/wait.h"
#include "ui/qt/xconfirm_dlg.h"
#include "ui/qt/xprogress_dlg.h"
#include "ui/qt/xtree_list.h"
#include "window_host.h"

namespace velor::updater::gui {
namespace {

using testing::ComponentTree;
using testing::LogCapture;
using testing::Offered;
using testing::ShownProgressWindow;

// Looks at every second pixel in both directions, which is enough to tell a drawn window from an
// empty one. Up to three distinct colours still count as blank.
bool NotBlank(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  return colours.size() > 3;
}

// Saves a picture of `w` under <build>/screens/ and says where.
bool Picture(QWidget* w, const char* name) {
  // The result tells whether the grabbed image shows something; it is judged on the image in
  // memory, not on the saved file.
  const QImage image = w->grab().toImage();
  const QString file = QStringLiteral(VELOR_SCREENS_DIR "/") + name + ".png";
  image.save(file);
  std::printf("picture: %s\n", file.toLocal8Bit().constData());
  return NotBlank(image);
}

// QTest sends keys to exactly the widget it is given, so they have to be aimed at the child that
// holds the focus. When no child has it, the window itself gets them.
QWidget* Focused(QWidget* modal) {
  QWidget* f = modal->focusWidget();
  return f ? f : modal;
}

using velor::ui::qt::test::kWaitMs;
using velor::ui::qt::test::WaitForValue;

// Waits (running events) until `ready` holds or the tests' deadline passes.
bool WaitFor(const std::function<bool()>& ready) { return QTest::qWaitFor(ready, kWaitMs); }

// Ties the state, the log capture, the Qt host and the window layer together for each test. The
// host and the window layer refer to each other, so the host learns its owner in the constructor's
// body, once both exist. The members are declared in the order they depend on each other: `log`
// takes the state and `ui` takes the host, and destruction runs the other way round.
class UpdaterQtTest : public velor::ui::qt::test::QtPlatformTest {
 protected:
  UpdaterQtTest() : log(&state), ui(&host) {
    host.SetOwner(&ui);
    state.ui = &ui;
    state.Set(XUPD_UI | XUPD_PROGRESS);
  }
  XUpdaterState state;
  LogCapture log;
  QtHost host;
  XWindowUi ui;
};

// Two scripts run against each other: the worker function given to RunWork reports progress, and a
// timer callback plays the user while RunWork is in progress. They meet at `fed`, set by the
// worker after its last report, and at the cancelled flag, which the worker waits for. What the
// user sees is copied into locals and compared after RunWork returns, when the window is gone.
TEST_F(UpdaterQtTest, ProgressWindowFedByAWorkerAndCancelledByKeys) {
  ASSERT_TRUE(ui.Init(&state));
  std::atomic<bool> fed{false};
  bool painted = false, no_then_yes = false;
  QString status, counter;
  bool bar_visible = false;
  int bar_value = -1, bar_max = -1;
  // The user: once the worker has reported, a picture, then Cancelar and
  // "No" by keys, then Esc and "Sí".
  QTimer::singleShot(0, [&] {
    // A failed ASSERT leaves only this callback. The locals then keep their starting values and
    // fail the checks at the end, while the worker gives up through its own time limit.
    ASSERT_TRUE(WaitFor([&] { return fed.load() && ShownProgressWindow(); }));
    XProgressDlg* w = ShownProgressWindow();
    // The worker's reports reach the window as queued calls: the counter
    // of the last one is waited for.
    counter = WaitForValue([&] { return static_cast<QLabel*>(FindControl(w, kIdCounter))->text(); },
                           QStringLiteral("117 de 292 Kb 40%"));
    // The static casts are not checked at run time, so each control id must belong to a widget of
    // the class named here.
    status = static_cast<QLabel*>(FindControl(w, kIdStatus))->text();
    auto* bar = static_cast<QProgressBar*>(FindControl(w, kIdBar));
    bar_visible = bar->isVisible();
    bar_value = bar->value();
    bar_max = bar->maximum();
    painted = Picture(w, "updater_progress");
    // The answer is arranged before the click, because the click does not return until the
    // question has been closed.
    velor::ui::qt::test::WhenModal([&](QWidget* box) {
      Picture(box, "updater_cancel_question");
      QTest::keyClick(Focused(box), Qt::Key_Return);  // No is the default
    });
    QTest::mouseClick(static_cast<QPushButton*>(FindControl(w, kIdCancel)), Qt::LeftButton);
    // After "No" the flag must still be clear and the very same window still be shown.
    const bool went_on = !state.Has(XUPD_CANCELLED) && ShownProgressWindow() == w;
    velor::ui::qt::test::WhenModal(
        [&](QWidget* box) { QTest::keyClick(Focused(box), Qt::Key_S, Qt::AltModifier); });
    // Esc in the progress window asks the same question again; this time Alt+S picks "Sí".
    QTest::keyClick(w, Qt::Key_Escape);
    no_then_yes = went_on && state.Has(XUPD_CANCELLED);
  });
  // The timer above was started first, so that its callback is already waiting when RunWork lets
  // events run.
  ui.RunWork(&state, [&] {
    ui.ProgressStart(&state);
    // The text is in a single-byte encoding, where \xF3 is "ó"; the status label is compared with
    // the same words given in UTF-8.
    XProgressEvent(&state, 6, "Descargando actualizaci\xF3n", 0);
    XProgressNewStep(&state);
    state.Set(XUPD_TRANSFER | XUPD_LENGTH_KNOWN);
    // These give the counter its text: 300000 / 1024 is 292.9 and 120000 / 1024 is 117.1, both cut
    // to whole Kb, and 120000 of 300000 is 40%. The bar takes the plain byte counts.
    state.contentLength = 300000;
    state.received = 120000;
    XProgressEvent(&state, 2, nullptr, 0);
    // Set after the last report, so the user does not start looking before everything has been
    // sent.
    fed = true;
    // Keeps the work going while the user answers; without it the window would be stopped before
    // Cancelar could be clicked.
    testing::SpinUntil([&] { return state.Has(XUPD_CANCELLED); }, "the user's cancel");
    // A report that comes after the cancel must do no harm. Its text is not compared, since the
    // status was copied earlier.
    XProgressEvent(&state, 6, "tarde", 0);
    ui.ProgressStop(&state);
    return 0;
  });
  EXPECT_TRUE(painted);
  EXPECT_EQ(QString::fromUtf8("Descargando actualización"), status);
  EXPECT_EQ("117 de 292 Kb 40%", counter.toStdString());
  EXPECT_TRUE(bar_visible);
  EXPECT_EQ(120000, bar_value);
  EXPECT_EQ(300000, bar_max);
  EXPECT_TRUE(no_then_yes);
  EXPECT_EQ(nullptr, ShownProgressWindow());
  // The order counts: the line for "No" comes before the one for "Sí", and the window's end comes
  // last.
  EXPECT_EQ((std::vector<std::string>{"Continuando proceso.", "Cancelando.", "Ventana terminada: 2."}),
            log.Only({"Continuando proceso.", "Cancelando.", "Ventana terminada: 2."}));
}

// A component tree with the automatic selection already made, as the dialog expects to find it.
// The dialog keeps a pointer to the state in here, so the fixture is declared before the dialog
// and outlives it.
struct ConfirmFixture {
  // Three levels with a D line at the bottom and a sibling.
  ComponentTree tree{"{1|0|X{1|1{1|2|D|Instale como administrador.\\nLlame a soporte.}}}{2|0}",
                     {{1, 0, true, "Aranceles"},
                      {1, 1, true, "Textos del arancel"},
                      {1, 2, true, "Notas explicativas"},
                      {2, 0, true, "Programa"}}};
  ConfirmFixture() { deps_auto_select(tree.state.dependencies); }
};

TEST_F(UpdaterQtTest, SelectionDialogClickedTypedAndResized) {
  ConfirmFixture f;
  XConfirmDlg dlg(&f.tree.state);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  XTreeList* tree = dlg.Tree();
  // One character for each line, from top to bottom: "+" ticked, "g" ticked and grey, "~" grey but
  // not ticked, "-" neither.
  auto ticks = [&] {
    std::string out;
    for (const TreeListRow& r : tree->Model().Rows()) out += r.ticked ? (r.grey ? "g" : "+") : (r.grey ? "~" : "-");
    return out;
  };
  EXPECT_EQ("+gg+", ticks()) << "pre-selected; what comes along with its parent is grey";
  EXPECT_EQ(0, tree->Current()) << "the first line selected";
  auto* details = static_cast<QPlainTextEdit*>(FindControl(&dlg, kIdDetails));
  EXPECT_TRUE(details->toPlainText().startsWith("Componente: Aranceles\n"));
  EXPECT_TRUE(Picture(&dlg, "updater_confirm"));
  // The no-flicker records: the dialog, the text and the details box only.
  auto kind = [&](QWidget* w) { return w->property("XNOFLICK_PROPERTY").toInt(); };
  EXPECT_EQ(4, kind(&dlg));
  EXPECT_EQ(3, kind(FindControl(&dlg, kIdText)));
  EXPECT_EQ(1, kind(details));
  for (int id : {kIdIcon, kIdTreeList, kIdLine, kIdAccept, kIdCancel})
    EXPECT_EQ(0, kind(FindControl(&dlg, id))) << id;

  // Aims 4 pixels inside the box, using the rectangle the model itself reports, so the click
  // follows any change of indent or line height.
  auto click_box = [&](int line) {
    const velor::ui::Rect s = tree->Model().StateImage(line);
    QTest::mouseClick(tree, Qt::LeftButton, {}, QPoint(s.left + 4, s.top + 4));
  };
  const auto ticks_are = [&](const std::string& want) { return WaitForValue(ticks, want); };
  click_box(2);
  EXPECT_EQ("+gg+", ticks_are("+gg+")) << "the grey line snaps back";
  EXPECT_TRUE(details->toPlainText().endsWith("Instale como administrador.\nLlame a soporte."));
  click_box(0);
  EXPECT_EQ("-+g+", ticks_are("-+g+")) << "the parent off, its child stays ticked and black";
  QTest::keyClick(tree, Qt::Key_Down);
  QTest::keyClick(tree, Qt::Key_Up);
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ("+gg+", ticks_are("+gg+")) << "Space ticks the current line, its subtree along";

  // The divider between "Componente" and "Versión", dragged 30 pixels left.
  const int before = tree->Model().Columns()[0].width;
  // The right edge of the first header item is the divider; y = 5 lies inside the header.
  const int x = tree->Model().HeaderItem(0).right;
  QTest::mousePress(tree, Qt::LeftButton, {}, QPoint(x, 5));
  // Built by hand so that the move reports the left button as held, which makes it a drag. No
  // button causes a move, hence NoButton in the first place. sendEvent delivers it at once, before
  // the release.
  QMouseEvent move(QEvent::MouseMove, QPointF(x - 30, 5), tree->mapToGlobal(QPointF(x - 30, 5)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree, &move);
  QTest::mouseRelease(tree, Qt::LeftButton, {}, QPoint(x - 30, 5));
  EXPECT_EQ(before - 30, tree->Model().Columns()[0].width);

  // Grown and shrunk: every control where the layout function puts it.
  DialogFont df;
  // A second layout manager, fed with the same rules and control table, gives the expected places.
  // It has to be made while the dialog still has its initial size, because that rectangle is its
  // starting point.
  XLayoutManager expected(velor::ui::qt::FromQRect(dlg.rect()));
  for (const XLayoutItem& item : ConfirmDialogRules())
    for (const DialogControl& c : kConfirmControls)
      if (c.id == item.control) expected.Add(item, velor::ui::qt::FromQRect(df.Units(c)));
  const QSize initial = dlg.size();
  // Larger, then 260 lower than at first, then back: the last round shows that nothing of the
  // earlier sizes remains.
  for (QSize size : {initial + QSize(160, 120), initial - QSize(0, 260), initial}) {
    dlg.resize(size);
    const auto laid_out = [&] {
      // Until the new size has arrived the controls may still stand where the old one put them, so
      // comparing them would say nothing.
      if (dlg.size() != size) return false;
      const auto rects = expected.Apply(velor::ui::qt::FromQRect(dlg.rect()));
      for (std::size_t i = 0; i < rects.size(); ++i)
        if (velor::ui::qt::ToQRect(rects[i]) != FindControl(&dlg, expected.Rules()[i].item.control)->geometry())
          return false;
      return true;
    };
    (void)QTest::qWaitFor(laid_out, kWaitMs);  // the checks below say what differs
    // Compared once more, control by control, so that a failure names the id and the size instead
    // of only reporting a time-out.
    const auto rects = expected.Apply(velor::ui::qt::FromQRect(dlg.rect()));
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const int id = expected.Rules()[i].item.control;
      EXPECT_EQ(velor::ui::qt::ToQRect(rects[i]), FindControl(&dlg, id)->geometry())
          << id << " at " << size.width() << "x" << size.height();
    }
    if (size.height() > initial.height()) Picture(&dlg, "updater_confirm_grown");
    if (size.height() < initial.height()) {
      EXPECT_TRUE(FindControl(&dlg, kIdTreeList)->geometry().isEmpty()) << "collapsed";
      Picture(&dlg, "updater_confirm_shrunk");
    }
  }

  // Mnemonics work only in the active window, so Alt+A has to wait for the activation.
  dlg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  QTest::keyClick(&dlg, Qt::Key_A, Qt::AltModifier);
  // A mnemonic clicks its button animated, a moment later.
  ASSERT_TRUE(WaitFor([&] { return !dlg.isVisible(); }));
  EXPECT_EQ(QDialog::Accepted, dlg.result());
  EXPECT_FALSE(f.tree.state.Has(XUPD_CANCELLED));
  // Exactly one line is expected, and it names "Aranceles" alone although "Programa" is ticked
  // too.
  EXPECT_EQ((std::vector<std::string>{
                "El usuario quiere proceder con la actualizacion de \"Aranceles\"."}),
            log.Lines());
}

// A control moved by code has to keep its new place as the starting point for later resizing,
// instead of jumping back to where the rules first put it. This is tried with a plain move and
// with a change of place and size together.
TEST_F(UpdaterQtTest, SelectionDialogKeepsAControlMovedByProgram) {
  ConfirmFixture f;
  XConfirmDlg dlg(&f.tree.state);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  const QSize initial = dlg.size();
  QWidget* ok = FindControl(&dlg, kIdAccept);
  QWidget* details = FindControl(&dlg, kIdDetails);
  // Gives an empty rectangle until the dialog has reached `size`, so a geometry left from the
  // previous size cannot pass for the wanted one.
  const auto grown_to = [&](QSize size, QWidget* w, QRect want) {
    dlg.resize(size);
    return WaitForValue([&] { return dlg.size() == size ? w->geometry() : QRect(); }, want);
  };

  const QRect moved = ok->geometry().translated(-40, -6);
  ok->move(moved.topLeft());
  EXPECT_EQ(moved, ok->geometry()) << "at the initial size it stays where it was put";
  // The button is tied to the corner, so it shifts by the whole growth of 100 by 50 and keeps its
  // size.
  const QRect followed = moved.translated(100, 50);
  EXPECT_EQ(followed, grown_to(initial + QSize(100, 50), ok, followed))
      << "and follows the bottom-right corner from there";
  EXPECT_EQ(moved, grown_to(initial, ok, moved));

  // Moved and sized in one call: both are kept.
  const QRect placed = details->geometry().adjusted(20, 10, -20, 0);
  // The left edge goes 20 to the right, the top 10 down and the right edge 20 to the left; the
  // bottom stays.
  details->setGeometry(placed);
  EXPECT_EQ(placed, details->geometry());
  // Its edges follow the dialog's left, bottom, right and bottom.
  const QRect grown = placed.adjusted(0, 50, 100, 50);
  // Growing by 100 by 50 makes the box 100 wider but no higher, since its top and bottom both
  // follow the dialog's bottom.
  EXPECT_EQ(grown, grown_to(initial + QSize(100, 50), details, grown));
  Picture(&dlg, "updater_confirm_moved");
}

// Esc must do more than close the dialog: it also marks the run as cancelled and logs it. The
// result can be read straight after the key, unlike after a mnemonic, which takes a moment.
TEST_F(UpdaterQtTest, SelectionDialogEscCancels) {
  ConfirmFixture f;
  XConfirmDlg dlg(&f.tree.state);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_EQ(QDialog::Rejected, dlg.result());
  EXPECT_TRUE(f.tree.state.Has(XUPD_CANCELLED));
  EXPECT_EQ(std::vector<std::string>{"El usuario ha cancelado."}, log.Lines());
}

// Each prompt blocks until it is answered, so the keys are arranged through WhenModal before the
// call that opens it.
TEST_F(UpdaterQtTest, QuestionsAndPromptsByKeys) {
  ASSERT_TRUE(ui.Init(&state));
  // The retry question of a file in use: Enter is Yes.
  velor::ui::qt::test::WhenModal([&](QWidget* box) {
    Picture(box, "updater_retry_question");
    QTest::keyClick(Focused(box), Qt::Key_Return);
  });
  // Enter means Yes here, whereas in the question about cancelling the progress window it means
  // No.
  EXPECT_EQ(velor::ui::IDYES,
            ui.MessageBox(&state, "El archivo \"navi32\" est\xE1 en uso. \xBFReintentar?",
                          "Atenci\xF3n", velor::ui::MB_YESNO | velor::ui::MB_ICONQUESTION));
  // The certificate prompt: Enter verifies again, Esc cancels.
  velor::ui::qt::test::WhenModal([&](QWidget* box) {
    Picture(box, "updater_certificate");
    QTest::keyClick(Focused(box), Qt::Key_Return);
  });
  EXPECT_TRUE(ui.CertificatePrompt(&state, 12045));
  velor::ui::qt::test::WhenModal(
      [&](QWidget* box) { QTest::keyClick(Focused(box), Qt::Key_Escape); });
  EXPECT_FALSE(ui.CertificatePrompt(&state, 12037));
  // The password prompt: typed, the password echoing nothing readable.
  bool hidden = false;
  velor::ui::qt::test::WhenModal([&](QWidget* dlg) {
    // The focus is looked up again for every key, because Tab moves it from the user name to the
    // password.
    QTest::keyClicks(Focused(dlg), "ana");
    QTest::keyClick(Focused(dlg), Qt::Key_Tab);
    QTest::keyClicks(Focused(dlg), "secreto");
    // Read while the prompt is still open.
    hidden = static_cast<QLineEdit*>(FindControl(dlg, 2))->echoMode() == QLineEdit::Password;
    Picture(dlg, "updater_password");
    QTest::keyClick(Focused(dlg), Qt::Key_Return);
  });
  std::string user, password;
  EXPECT_TRUE(ui.PasswordPrompt(&state, false, &user, &password));
  EXPECT_EQ("ana", user);
  EXPECT_EQ("secreto", password);
  EXPECT_TRUE(hidden);
  velor::ui::qt::test::WhenModal(
      [&](QWidget* dlg) { QTest::keyClick(Focused(dlg), Qt::Key_Escape); });
  // Esc is reported as false, so the caller can tell it from an answer.
  EXPECT_FALSE(ui.PasswordPrompt(&state, true, &user, &password));
  // The typed password must not turn up in a single line of the log.
  for (const std::string& line : log.Lines()) EXPECT_EQ(std::string::npos, line.find("secreto"));
}

}  // namespace
}  // namespace velor::updater::gui
