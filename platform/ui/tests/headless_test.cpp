/*
 * Checks the headless platform, which stands in for a real desktop so that dialogs, printers,
 * timers and windows can be driven from a test. Constructing a Headless makes it the current
 * Platform(), and the tests then act on it from both sides: the program side calls Platform(),
 * MessageBox or a canvas, and the test side queues answers beforehand and reads the recorded
 * dialogs, operations and documents afterwards. Answers must be queued before the dialog is shown,
 * since the call that shows it uses them up and returns the result.
 */
#include "ui/headless/headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "ui/dialogs.h"
#include "ui/draw_text.h"
#include "ui/errors.h"
#include "ui/headless/test_font.h"
#include "ui/platform.h"

namespace velor::ui::headless {
namespace {

using codepage::Ansi;

// The default, cancel and focused buttons are three different ones, so the result tells which rule
// a key followed: 6 for the default, 2 for cancel, 7 for the focus. The three fields are indexes
// into the button list, not results.
MessageDialog ThreeButtons() {
  MessageDialog d;
  d.caption = Ansi("Confirmación");
  d.text = Ansi("¿Seguro?");
  d.buttons = {{std::string(Ansi("&Sí")), 6}, {"&No", 7}, {"Cancelar", 2}};
  d.default_button = 0;
  d.cancel_button = 2;
  d.focus_button = 1;
  return d;
}

// Instances nest like a stack: each destructor puts back the platform that was current at
// construction, so they must be destroyed in reverse order, as the scopes here do.
TEST(Headless, InstallsItselfAndRestoresThePreviousPlatform) {
  // Needs a process in which no platform is installed; an instance leaked by another test would
  // fail here.
  EXPECT_FALSE(HasPlatform());
  {
    Headless outer;
    EXPECT_EQ(&outer, &Platform());
    {
      Headless inner;
      EXPECT_EQ(&inner, &Platform());
    }
    EXPECT_EQ(&outer, &Platform());
  }
  EXPECT_FALSE(HasPlatform());
}

// A dialog can take several answers: Tab moves the focus from index 1 to index 2 and Enter then
// presses "Cancelar", giving 2. The caption is matched without its "&" and case, and Alt+s finds
// the letter marked in "&Sí".
TEST(Headless, AnswersByButtonResultAndKey) {
  Headless ui;
  struct Case {
    const char* shows;
    std::vector<Answer> answers;
    int result;
  } cases[] = {
      {"caption, & and case ignored", {Answer::Button("cancelar")}, 2},
      {"caption with its &", {Answer::Button(std::string(Ansi("&Sí")))}, 6},
      {"by result", {Answer::Result(7)}, 7},
      {"Enter presses the focused button, not the default", {Answer::Press(Key::Enter)}, 7},
      {"Esc presses the cancel button", {Answer::Press(Key::Escape)}, 2},
      {"Alt+letter", {Answer::Alt('s')}, 6},
      {"Tab then Enter", {Answer::Press(Key::Tab), Answer::Press(Key::Enter)}, 2},
      {"meant for this caption", {Answer::Button("No").For(std::string(Ansi("Confirmación")))}, 7},
  };
  for (auto& c : cases) {
    for (auto& a : c.answers) ui.Queue(a);
    EXPECT_EQ(c.result, ui.ShowMessage(ThreeButtons())) << c.shows;
    // One Headless serves the whole table, so an answer left over from a case would be taken by
    // the next one and hide the real cause.
    EXPECT_EQ(0u, ui.PendingAnswers()) << c.shows;
    EXPECT_EQ(c.result, ui.Dialogs().back().result) << c.shows;
  }
  // Counts one record per dialog, not per answer; the Tab case queues two answers but adds a
  // single record.
  EXPECT_EQ(std::size(cases), ui.Dialogs().size());
  EXPECT_EQ(Ansi("¿Seguro?").view(), ui.Dialogs().back().text);
  EXPECT_EQ(3u, ui.Dialogs().back().message.buttons.size());
}

TEST(Headless, EnterWithoutFocusPressesTheDefault) {
  Headless ui;
  MessageDialog d = ThreeButtons();
  // -1 stands for no focused button; Enter then falls back to index 0, whose result is 6.
  d.focus_button = -1;
  ui.Queue(Answer::Press(Key::Enter));
  EXPECT_EQ(6, ui.ShowMessage(d));
}

TEST(Headless, FailuresNameTheDialog) {
  Headless ui;
  std::vector<std::string> failures;
  // The handler replaces the default reaction, which ends the process. Because it returns, the
  // failing call goes on and gives its caller a neutral result such as 0, and the test can collect
  // several failures.
  ui.SetFailureHandler([&](const std::string& what) { failures.push_back(what); });

  EXPECT_EQ(0, MessageBox("No hay impresoras instaladas en el sistema.", Ansi("Atención"), MB_OK));
  ASSERT_EQ(1u, failures.size());
  EXPECT_NE(std::string::npos, failures[0].find("unanswered message box"));
  // The caption went in through Ansi() but is looked for as the plain literal, so the failure text
  // has to hold accents the way this source file does.
  EXPECT_NE(std::string::npos, failures[0].find("Atención"));
  EXPECT_NE(std::string::npos, failures[0].find("No hay impresoras"));

  // An answer that matches no button is still used up: the next dialog fails over the answer for
  // 'Otra', not over this one again.
  ui.Queue(Answer::Button(std::string(Ansi("Quizá"))));
  EXPECT_EQ(0, ui.ShowMessage(ThreeButtons()));
  ASSERT_EQ(2u, failures.size());
  EXPECT_NE(std::string::npos, failures[1].find("no button 'Quizá'"));

  ui.Queue(Answer::Button("Sí").For("Otra"));
  EXPECT_EQ(0, ui.ShowMessage(ThreeButtons()));
  ASSERT_EQ(3u, failures.size());
  EXPECT_NE(std::string::npos, failures[2].find("meant for 'Otra'"));

  // Esc in a box without cancel button leaves it open: unanswered after that.
  ui.Queue(Answer::Press(Key::Escape));
  EXPECT_EQ(0, MessageBox("t", "Pregunta", MB_YESNO));
  ASSERT_EQ(4u, failures.size());
  EXPECT_NE(std::string::npos, failures[3].find("Pregunta"));

  InputDialog input;
  input.caption = "Usuario";
  input.prompt = "Nombre";
  // The failure handler has returned, so the prompt ends like a cancelled one, with no text.
  EXPECT_FALSE(ui.ShowInput(input));
  EXPECT_NE(std::string::npos, failures.back().find("input prompt 'Usuario'"));
  Font f;
  EXPECT_FALSE(ui.ChooseFont(f));
  EXPECT_NE(std::string::npos, failures.back().find("font dialog"));
  EXPECT_FALSE(ui.PrinterSetup());
  EXPECT_NE(std::string::npos, failures.back().find("printer set-up"));
}

TEST(HeadlessDeathTest, AnUnansweredDialogEndsTheTestNamingIt) {
  // EXPECT_DEATH runs the block in a child process and matches its error output. No failure
  // handler is set in it, so the default one ends that process, and the platform created there
  // never touches this one.
  EXPECT_DEATH(
      {
        Headless ui;
        MessageBox("Imposible abrir sitio web:", Ansi("Atención"), MB_ICONWARNING);
      },
      "unanswered message box 'Atención': \"Imposible abrir sitio web:\"");
}

// Type enters text and accepts the dialog, while TypeOnly leaves it open for a further answer. The
// first text typed replaces the selected "ana" and later text is appended, so "pe" and "pe" give
// "pepe". With max_length 5, "maximiliano" is cut to "maxim".
TEST(Headless, InputPromptTable) {
  Headless ui;
  InputDialog d;
  d.caption = "Usuario";
  d.prompt = "Introduzca el nombre de usuario: ";
  d.initial = "ana";
  d.max_length = 5;
  d.ok_caption = "Aceptar";
  d.cancel_caption = "Cancelar";
  struct Case {
    const char* shows;
    std::vector<Answer> answers;
    std::optional<std::string> result;
  } cases[] = {
      {"typed text replaces the selected initial", {Answer::Type("juan")}, "juan"},
      {"typing is cut at the maximum length", {Answer::Type("maximiliano")}, "maxim"},
      {"Enter keeps the initial", {Answer::Press(Key::Enter)}, "ana"},
      {"Esc cancels", {Answer::TypeOnly("x"), Answer::Press(Key::Escape)}, std::nullopt},
      {"typed, then the OK button",
       {Answer::TypeOnly("pe"), Answer::TypeOnly("pe"), Answer::Button("Aceptar")},
       "pepe"},
      {"the Cancel button", {Answer::Button("Cancelar")}, std::nullopt},
  };
  for (auto& c : cases) {
    for (auto& a : c.answers) ui.Queue(a);
    EXPECT_EQ(c.result, ui.ShowInput(d)) << c.shows;
    EXPECT_EQ(0u, ui.PendingAnswers()) << c.shows;
  }
  EXPECT_EQ(DialogKind::Input, ui.Dialogs().back().kind);
  // This holds because the last row of the table presses Cancel; a row added after it changes the
  // value to expect here.
  EXPECT_EQ(IDCANCEL, ui.Dialogs().back().result);
}

// The extension is added when the last part of the path has no dot: "/tmp/v1.0/listado" gets
// ".pdf" although a folder holds a dot, while "listado.txt" stays as typed. No answer here leads
// to a file being opened, only to a name.
TEST(Headless, SaveDialogTable) {
  Headless ui;
  SaveFileDialog d;
  d.caption = "Guardar la impresi\xF3n como";
  d.suggested_name = "cap\xEDtulo 84.pdf";
  d.filter_name = "Documentos PDF";
  d.extension = "pdf";
  struct Case {
    const char* shows;
    std::vector<Answer> answers;
    std::optional<std::string> result;
  } cases[] = {
      {"Enter takes the name suggested", {Answer::Press(Key::Enter)}, "cap\xEDtulo 84.pdf"},
      {"a typed path", {Answer::Type("/tmp/listados/84.pdf")}, "/tmp/listados/84.pdf"},
      {"a name typed without extension gets it", {Answer::Type("/tmp/listado")}, "/tmp/listado.pdf"},
      {"a dot in a folder is no extension", {Answer::Type("/tmp/v1.0/listado")},
       "/tmp/v1.0/listado.pdf"},
      {"another extension is kept", {Answer::Type("listado.txt")}, "listado.txt"},
      {"typed, then the Guardar button", {Answer::TypeOnly("x"), Answer::Button("Guardar")},
       "x.pdf"},
      {"Esc cancels", {Answer::Press(Key::Escape)}, std::nullopt},
      {"the Cancelar button", {Answer::Button("Cancelar")}, std::nullopt},
  };
  for (auto& c : cases) {
    for (auto& a : c.answers) ui.Queue(a);
    EXPECT_EQ(c.result, ui.AskSaveFileName(d)) << c.shows;
    EXPECT_EQ(0u, ui.PendingAnswers()) << c.shows;
    EXPECT_EQ(DialogKind::SaveFile, ui.Dialogs().back().kind) << c.shows;
    EXPECT_EQ(d.caption, ui.Dialogs().back().caption) << c.shows;
    // The record keeps the name suggested, not the one typed; the chosen path is only in the
    // returned value.
    EXPECT_EQ(d.suggested_name, ui.Dialogs().back().text) << c.shows;
  }
}

TEST(Headless, FontAndPrinterDialogs) {
  Headless ui;
  Font f;
  Font picked{"Arial", 12, kBold, clGreen};
  ui.Queue(Answer::ChooseFont(picked));
  EXPECT_TRUE(ui.ChooseFont(f));
  EXPECT_EQ(picked, f);
  ui.Queue(Answer::Press(Key::Escape));
  // Reset first, so that the comparison below would show the earlier pick if the cancelled dialog
  // wrote to its argument.
  f = Font{};
  EXPECT_FALSE(ui.ChooseFont(f));
  EXPECT_EQ(Font{}, f);
  ui.Queue(Answer::Result(IDOK));
  EXPECT_TRUE(ui.PrinterSetup());
  ui.Queue(Answer::Press(Key::Escape));
  EXPECT_FALSE(ui.PrinterSetup());
}

// The rows fit an em of size x dpi / 72, rounded, with height 5/4, leading 1/8, blank 1/4,
// ordinary letter 1/2 and wide letter 3/4 of it. Arial 10 at 96 dpi: em 13, so 16, 2, 3, 7 and 10.
// Bold adds one pixel to each advance and italic adds none. The last size is the lowest int, whose
// magnitude does not fit in an int; it ends at the same upper limit as the highest.
TEST(Headless, TestFontMetricsScaleWithSizeStyleAndDpi) {
  struct Case {
    Font font;
    int dpi;
    int height, leading, narrow, normal, wide;
  } cases[] = {
      {{"MS Sans Serif", 8}, 96, 14, 1, 3, 6, 8},
      {{"Arial", 10}, 96, 16, 2, 3, 7, 10},
      {{"Arial", 10, kBold}, 96, 16, 2, 4, 8, 11},
      {{"Arial", 10, kItalic}, 96, 16, 2, 3, 7, 10},
      {{"Arial", 10}, 600, 104, 10, 21, 42, 62},
      // Sizes a settings file can ask for: the em height stops at 32767.
      {{"Arial", 2147483647}, 96, 40959, 4096, 8192, 16384, 24575},
      {{"Arial", -2147483647 - 1}, 600, 40959, 4096, 8192, 16384, 24575},
  };
  for (const Case& c : cases) {
    FontMetrics m = TestFontMetrics(c.font, c.dpi);
    EXPECT_EQ(c.height, m.tm.height) << c.font.size << "pt " << c.dpi;
    EXPECT_EQ(c.leading, m.tm.external_leading);
    EXPECT_EQ(c.narrow, m.Advance(' '));
    EXPECT_EQ(c.normal, m.Advance('a'));
    EXPECT_EQ(c.wide, m.Advance('W'));
    EXPECT_EQ(c.normal, m.tm.ave_char_width);
    // Holds for the rounded values too, so text placed by its baseline and by its top agree.
    EXPECT_EQ(m.tm.height, m.tm.ascent + m.tm.descent);
  }
}

// Each operation stores a copy of the state at the moment of drawing. The justification,
// alignment, pen and brush are changed between calls to show that later settings do not reach
// operations already recorded.
TEST(Headless, DisplayListKeepsTextPositionFontColoursClipAndJustification) {
  RecordingCanvas canvas;
  canvas.SetFont({"Arial", 10, 0, clNavy});
  canvas.SetTextBackground(clYellow, true);
  canvas.SetClip(Rect{0, 0, 200, 50});
  canvas.SetTextJustification({5, 2});
  canvas.TextOut(10, 20, "a b c");
  canvas.SetTextJustification({});
  canvas.SetTextAlign(TA_RIGHT | TA_BOTTOM);
  canvas.TextOut(100, 40, "ab");
  canvas.SetPen(clRed, 2);
  canvas.MoveTo({0, 45});
  canvas.LineTo({200, 45});
  canvas.SetBrushColor(clSilver);
  canvas.FillRect({1, 2, 3, 4});

  const auto& ops = canvas.Ops();
  // Two texts, a line and a fill: MoveTo and the setters record nothing of their own.
  ASSERT_EQ(4u, ops.size());
  EXPECT_EQ(DrawOp::Kind::Text, ops[0].kind);
  EXPECT_EQ("a b c", ops[0].text);
  EXPECT_EQ((Point{10, 20}), ops[0].at);
  EXPECT_EQ("Arial", ops[0].font.name);
  EXPECT_EQ(clNavy, ops[0].text_color);
  EXPECT_EQ(clYellow, ops[0].back_color);
  EXPECT_TRUE(ops[0].transparent);
  EXPECT_EQ((Rect{0, 0, 200, 50}), *ops[0].clip);
  EXPECT_EQ((Justification{5, 2}), ops[0].justification);
  // Arial 10: a, b, c 7 each, blanks 3; the 5 extra go 3 + 2 to the blanks.
  EXPECT_EQ((Rect{10, 20, 10 + 27 + 5, 36}), ops[0].box);
  // Right / bottom alignment places the box left of and above the point.
  EXPECT_EQ((Rect{86, 24, 100, 40}), ops[1].box);
  EXPECT_EQ(DrawOp::Kind::Line, ops[2].kind);
  EXPECT_EQ((Point{0, 45}), ops[2].at);
  EXPECT_EQ((Point{200, 45}), ops[2].to);
  EXPECT_EQ(clRed, ops[2].pen_color);
  EXPECT_EQ(2, ops[2].pen_width);
  EXPECT_EQ(DrawOp::Kind::Fill, ops[3].kind);
  EXPECT_EQ(clSilver, ops[3].brush_color);
  // Texts() picks the text operations in drawing order and leaves out the line and the fill.
  EXPECT_EQ((std::vector<std::string>{"a b c", "ab"}), canvas.Texts());
}

TEST(Headless, JustificationSpreadsTheRemainderOverTheFirstBlanks) {
  FontMetrics m;
  m.advance.fill(10);
  // Blanks of 4 and letters of 10 keep the shares apart: in "a b c d" the three blanks become 7, 7
  // and 6 wide. The offsets hold one entry per byte plus the end of the text, so seven bytes give
  // eight.
  m.advance[' '] = 4;
  // "a b c d": three blanks share 8 extra pixels as 3, 3, 2.
  EXPECT_EQ((std::vector<int>{0, 10, 17, 27, 34, 44, 50, 60}), GlyphOffsets(m, "a b c d", {8, 3}));
  // Without justification a blank keeps its own 4: 0, 10, 14 and the end at 24.
  EXPECT_EQ((std::vector<int>{0, 10, 14, 24}), GlyphOffsets(m, "a b", {}));
}

TEST(Headless, RecordingPrinter) {
  Headless ui;
  Printer& p = ui.GlobalPrinter();
  EXPECT_EQ("", p.DeviceName());
  // With no printer configured there is no device to print on, so starting a document raises.
  EXPECT_THROW(p.BeginDoc(), PrinterError);

  ui.TestPrinter().Configure("PDF", 300, {2480, 3508});
  EXPECT_EQ("PDF", p.DeviceName());
  p.SetTitle("Listado");
  p.BeginDoc();
  EXPECT_TRUE(p.Printing());
  EXPECT_EQ(1, p.PageNumber());
  EXPECT_EQ(300, p.GetCanvas().PixelsPerInchY());
  EXPECT_EQ(2480, p.PageWidth());
  p.GetCanvas().TextOut(0, 0, "uno");
  // Closes the current page and starts the next, so the text that follows lands in the second
  // entry of pages.
  p.NewPage();
  EXPECT_EQ(2, p.PageNumber());
  p.GetCanvas().TextOut(0, 0, "dos");
  p.EndDoc();
  EXPECT_FALSE(p.Printing());

  p.SetTitle("Cancelado");
  p.BeginDoc();
  p.GetCanvas().TextOut(0, 0, "tres");
  p.Abort();
  EXPECT_TRUE(p.Aborted());
  EXPECT_FALSE(p.Printing());

  const auto& docs = ui.Documents();
  // The BeginDoc that raised at the start left no document behind; only the ended and the aborted
  // one are listed.
  ASSERT_EQ(2u, docs.size());
  EXPECT_EQ("Listado", docs[0].title);
  ASSERT_EQ(2u, docs[0].pages.size());
  EXPECT_EQ("uno", docs[0].pages[0].at(0).text);
  EXPECT_EQ("dos", docs[0].pages[1].at(0).text);
  EXPECT_TRUE(docs[0].ended);
  EXPECT_FALSE(docs[0].aborted);
  // Ended and aborted exclude each other: an aborted document is still listed, but never counts as
  // ended.
  EXPECT_TRUE(docs[1].aborted);
  EXPECT_FALSE(docs[1].ended);
  // The printer canvas measures at the printer's resolution.
  EXPECT_EQ(TestFontMetrics(Font{}, 300).tm.height, docs[0].pages[0][0].box.Height());
}

// The output file belongs to a single document. BeginDoc takes it, so each document needs its own
// SetOutputFile call first, and a second BeginDoc without one raises instead of writing over the
// earlier file.
TEST(Headless, ThePdfFilePrinterWritesEachDocumentToTheFileNamedForIt) {
  Headless ui;
  Printer& p = ui.GlobalPrinter();
  EXPECT_FALSE(p.WritesToFile());
  ui.TestPrinter().ConfigurePdfFile();
  EXPECT_EQ(kPdfFilePrinterName, p.DeviceName());
  EXPECT_TRUE(p.WritesToFile());
  EXPECT_THROW(p.BeginDoc(), PrinterError) << "no file named";
  p.SetOutputFile("/tmp/uno.pdf");
  p.BeginDoc();
  p.EndDoc();
  EXPECT_THROW(p.BeginDoc(), PrinterError) << "the file served one document";
  p.SetOutputFile("/tmp/dos.pdf");
  p.BeginDoc();
  p.Abort();
  // The two refused BeginDoc calls are not recorded, while the aborted document is, together with
  // its file name.
  ASSERT_EQ(2u, ui.Documents().size());
  EXPECT_EQ("/tmp/uno.pdf", ui.Documents()[0].file);
  EXPECT_EQ("/tmp/dos.pdf", ui.Documents()[1].file);

  // A system printer ignores the file.
  ui.TestPrinter().Configure("Laser 5", 600, {4960, 7016});
  // Configure switches from the PDF file printer to a system one, after which a named file has no
  // effect on the document.
  EXPECT_FALSE(p.WritesToFile());
  p.SetOutputFile("/tmp/tres.pdf");
  p.BeginDoc();
  p.EndDoc();
  EXPECT_EQ("", ui.Documents().back().file);
}

TEST(Headless, ClockDrivesTimers) {
  Headless ui;
  // Half a second before midnight on the last day of the year, so advancing 1000 ms has to carry
  // through every field of the date.
  ui.SetNow({2026, 12, 31, 23, 59, 59, 500});
  std::vector<std::string> ticks;
  auto fast = ui.CreateTimer([&] { ticks.push_back("fast@" + std::to_string(ui.TickCount())); });
  // Declared before it is assigned because the handler refers to the variable itself; the handler
  // first runs inside Advance, when the timer is already in place.
  std::unique_ptr<Timer> slow;
  slow = ui.CreateTimer([&] {
    ticks.push_back("slow@" + std::to_string(ui.TickCount()));
    slow->SetEnabled(false);  // a handler may stop its own timer
  });
  // A new timer is stopped; it needs both an interval and SetEnabled(true) to fire.
  EXPECT_FALSE(fast->Enabled());
  fast->SetInterval(300);
  fast->SetEnabled(true);
  slow->SetInterval(600);
  slow->SetEnabled(true);
  // The clock stops at each due time on the way, so a handler sees the tick it was due at and not
  // the final 1000. At 600 both timers are due and fast goes first; slow then stops itself and
  // does not fire at 1200 either.
  ui.Advance(1000);
  EXPECT_EQ((std::vector<std::string>{"fast@300", "fast@600", "slow@600", "fast@900"}), ticks);
  EXPECT_EQ(1000u, ui.TickCount());
  EXPECT_EQ((DateTime{2027, 1, 1, 0, 0, 0, 500}), ui.Now());

  ticks.clear();
  fast.reset();  // a destroyed timer never fires
  // Neither timer can fire now: fast is gone and slow was left disabled by its own handler.
  ui.Advance(1000);
  EXPECT_TRUE(ticks.empty());
}

TEST(Headless, RecordsBeepsCursorClipboardAndShellOpens) {
  Headless ui;
  Platform().Beep();
  Platform().Beep();
  Platform().SetCursor(Cursor::HourGlass);
  Platform().SetCursor(Cursor::Default);
  Platform().SetClipboardText("0101.10");
  EXPECT_TRUE(Platform().ShellOpen("https://www.velor.example/"));
  // The switch changes the returned value only; the failed request is still recorded, as the list
  // below shows.
  ui.SetShellOpenSucceeds(false);
  EXPECT_FALSE(Platform().ShellOpen("/tmp/Velor.htm"));
  EXPECT_EQ(2, ui.Beeps());
  // The history keeps each change, while GetCursor gives the last one.
  EXPECT_EQ((std::vector<Cursor>{Cursor::HourGlass, Cursor::Default}), ui.CursorHistory());
  EXPECT_EQ(Cursor::Default, Platform().GetCursor());
  EXPECT_EQ("0101.10", Platform().ClipboardText());
  EXPECT_EQ((std::vector<std::string>{"https://www.velor.example/", "/tmp/Velor.htm"}),
            ui.ShellOpens());
}

TEST(Headless, ScopedCursorRestoresTheCursorShowingBefore) {
  Headless ui;
  // A cursor other than the default shows that the scope puts back what was there before instead
  // of resetting to Default.
  Platform().SetCursor(Cursor::IBeam);
  {
    ScopedCursor busy;
    EXPECT_EQ(Cursor::HourGlass, Platform().GetCursor());
  }
  EXPECT_EQ((std::vector<Cursor>{Cursor::IBeam, Cursor::HourGlass, Cursor::IBeam}),
            ui.CursorHistory());
}

// The handles returned by AddWindow are what the placement calls take; a handle that was never
// given out yields an empty placement, and setting it returns false.
TEST(Headless, ScreenWindowsAndActiveWindow) {
  Headless ui;
  ui.SetScreen({0, 0, 1024, 768}, {{0, 30, 1024, 768}});
  EXPECT_EQ((Rect{0, 0, 1024, 768}), Platform().ScreenRect());
  EXPECT_EQ((Rect{0, 30, 1024, 768}), Platform().WorkArea());
  // No window is active until SetActiveWindow is called, so callers have to cope with an empty
  // result.
  EXPECT_FALSE(Platform().ActiveWindow());

  WindowHandle w = ui.AddWindow({{10, 20, 310, 220}, WindowState::Normal});
  WindowHandle big = ui.AddWindow({{10, 20, 310, 220}, WindowState::Maximized});
  ui.SetActiveWindow(w);
  auto active = Platform().ActiveWindow();
  ASSERT_TRUE(active);
  EXPECT_EQ(w, active->handle);
  EXPECT_EQ((Rect{10, 20, 310, 220}), active->frame);
  EXPECT_TRUE(active->showing);
  ui.SetActiveWindow(big);
  // A maximized window reports the work area as its frame, not the {10, 20, 310, 220} it was added
  // with, which is its normal placement.
  EXPECT_EQ(Platform().WorkArea(), Platform().ActiveWindow()->frame);

  WindowPlacement moved{{0, 0, 100, 100}, WindowState::Minimized};
  EXPECT_TRUE(Platform().SetWindowPlacement(w, moved));
  EXPECT_EQ(moved, Platform().GetWindowPlacement(w));
  EXPECT_FALSE(Platform().GetWindowPlacement(12345));
  EXPECT_FALSE(Platform().SetWindowPlacement(12345, moved));

  ui.SetMessagePos({-200, 15});  // a screen left of the primary one
  EXPECT_EQ((Point{-200, 15}), Platform().MessagePos());
}

TEST(Headless, LocalePumpTerminateAndExitSeam) {
  Headless ui;
  EXPECT_EQ('.', Platform().Locale().decimal_separator);
  ui.SetLocale({',', '.'});
  EXPECT_EQ(',', Platform().Locale().decimal_separator);

  int hooked = 0;
  // The hook runs once per ProcessMessages call, which lets a test act in the middle of a long
  // operation that pumps messages.
  ui.SetPumpHook([&] { ++hooked; });
  Platform().ProcessMessages();
  Platform().ProcessMessages();
  EXPECT_EQ(2, ui.Pumps());
  EXPECT_EQ(2, hooked);

  // Terminate only sets a flag that the program has to poll; it does not end the process as
  // ExitProcess does.
  EXPECT_FALSE(Platform().Terminated());
  Platform().Terminate();
  EXPECT_TRUE(Platform().Terminated());

  struct Exited {
    int code;
  };
  // Throwing is what keeps the test alive: the exception leaves ExitProcess without ending the
  // process and carries the code out. The local type keeps it from being mistaken for an error of
  // the program.
  ui.SetExitHandler([](int code) { throw Exited{code}; });
  try {
    Platform().ExitProcess(2);
    FAIL();
  } catch (const Exited& e) {
    EXPECT_EQ(2, e.code);
  }
}

TEST(HeadlessDeathTest, ExitProcessEndsWithTheCode) {
  // Here no exit handler is set, so the process really ends; EXPECT_EXIT runs the block in a child
  // process and compares its exit code.
  EXPECT_EXIT(
      {
        Headless ui;
        Platform().ExitProcess(3);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST(Headless, ProgressHostKeepsItsStateAndReportsCloseRequests) {
  Headless ui;
  ui.AddIcon("PRINTER", {48, 40});
  auto window = Platform().CreateProgressWindow();
  ASSERT_EQ(1u, ui.ProgressWindows().size());
  // The test's view of the window that the program side holds in window: calls made through one
  // are read back through the other.
  HeadlessProgress& host = *ui.ProgressWindows()[0];

  int requests = 0;
  window->on_close_request = [&] { ++requests; };
  window->SetCaption("Imprimiendo", true);
  window->SetLine(0, {20, 20, 300, 34}, "Imprimiendo el documento", TextAlignment::Left, true,
                  true);
  // Range 0 to 200 with position 50; the position is kept as given and not turned into a
  // percentage.
  window->SetBar(BarKind::Gauge, {20, 60, 300, 85}, 0, 200, 50);
  window->SetCancelButton(true, {100, 100, 212, 128}, "Cancelar");
  // An unknown name returns false and leaves the icon size at zero, so a layout can tell that it
  // has no icon to make room for.
  EXPECT_FALSE(window->SetIcon("NOPE", false));
  EXPECT_EQ((Size{}), window->IconSize());
  EXPECT_TRUE(window->SetIcon("PRINTER", false));
  EXPECT_EQ((Size{48, 40}), window->IconSize());
  // Makes system icons fail to load while named icons of the program are unaffected, to reach the
  // path of a caller without them.
  ui.SetSystemIconsLoad(false);
  EXPECT_FALSE(window->SetIcon("IDI_ASTERISK", true));
  window->Show();

  EXPECT_TRUE(host.Visible());
  EXPECT_EQ("Imprimiendo", host.Caption());
  EXPECT_EQ("Imprimiendo el documento", host.Line(0).text);
  // A line that was never set stays hidden.
  EXPECT_FALSE(host.Line(1).visible);
  EXPECT_EQ(50, host.Bar().position);
  EXPECT_EQ("Cancelar", host.CancelButton().caption);

  host.RequestClose();  // Esc or Cancel: the owner decides, the window stays
  EXPECT_EQ(1, requests);
  EXPECT_TRUE(host.Visible());
  // Destroying the window takes it off the list; host must not be used from here on.
  window.reset();
  EXPECT_TRUE(ui.ProgressWindows().empty());
}

// The canvas reference stays valid when the resolution changes, and its metrics follow: 8 points
// are 14 high at 96 dpi and 16 at 120.
TEST(Headless, ScreenCanvasMeasuresAtTheScreenDpi) {
  Headless ui;
  Canvas& c = Platform().ScreenCanvas();
  c.SetFont({"MS Sans Serif", 8});
  EXPECT_EQ(96, c.PixelsPerInchY());
  EXPECT_EQ(14, c.TextExtent("Wg").height);
  // One wide letter of 8 and one ordinary letter of 6.
  EXPECT_EQ(8 + 6, c.TextWidth("Wg"));
  ui.SetScreenDpi(120);
  EXPECT_EQ(TestFontMetrics({"MS Sans Serif", 8}, 120).tm.height, c.Metrics().tm.height);
}

// The result is a zero-based index, so Menu(1) picks "&Imprimir", and -1 stands for nothing
// chosen. Dismissing with Esc is a normal outcome and reports no failure, but an index past the
// end, an answer meant for a button and an empty queue each report one and also give -1.
TEST(Headless, PopUpMenusAnsweredOrDismissed) {
  Headless ui;
  std::vector<std::string> failures;
  ui.SetFailureHandler([&](const std::string& what) { failures.push_back(what); });
  const std::vector<std::string> items = {"&Copiar", "&Imprimir"};
  ui.Queue(Answer::Menu(1));
  EXPECT_EQ(ui.PopupMenu(items, {40, 60}), 1);
  ui.Queue(Answer::Press(Key::Escape));
  EXPECT_EQ(ui.PopupMenu(items, {0, 0}), -1);
  EXPECT_TRUE(failures.empty());
  ASSERT_EQ(ui.Dialogs().size(), 2u);
  EXPECT_EQ(ui.Dialogs()[0].kind, DialogKind::Menu);
  EXPECT_EQ(ui.Dialogs()[0].items, items);
  EXPECT_EQ(ui.Dialogs()[0].at, (Point{40, 60}));

  ui.Queue(Answer::Menu(2));  // no such item
  EXPECT_EQ(ui.PopupMenu(items, {0, 0}), -1);
  ui.Queue(Answer::Button("Copiar"));
  EXPECT_EQ(ui.PopupMenu(items, {0, 0}), -1);
  // The two wrong answers before were used up, so this call finds the queue empty and is reported
  // as unanswered.
  EXPECT_EQ(ui.PopupMenu(items, {0, 0}), -1);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].find("menu item 2"), std::string::npos);
  EXPECT_NE(failures[2].find("unanswered pop-up menu ('&Copiar', '&Imprimir')"), std::string::npos);
}

TEST(Headless, SystemMetricsSettable) {
  Headless ui;
  EXPECT_EQ(ui.SystemMetric(SM_CXHSCROLL), 17);
  EXPECT_EQ(ui.SystemMetric(SM_CXVSCROLL), 17);
  EXPECT_EQ(ui.SystemMetric(SM_CYVSCROLL), 17);
  EXPECT_EQ(ui.SystemMetric(SM_CXHTHUMB), 17);
  EXPECT_EQ(ui.SystemMetric(SM_CYBORDER), 1);
  // An index without a stored value gives 0 instead of failing.
  EXPECT_EQ(ui.SystemMetric(999), 0);
  ui.SetSystemMetric(SM_CYBORDER, 2);
  EXPECT_EQ(Platform().SystemMetric(SM_CYBORDER), 2);
}

// Rows count downwards, so in a bitmap 3 wide and 2 high the bottom-left pixel is (0, 1). A bitmap
// without pixels has no such pixel and gives clNone, and a negative width counts as empty.
TEST(Headless, BitmapsRecordedWithTargetAndTransparentColour) {
  Bitmap b(3, 2, clRed);
  b.SetPixel(0, 1, clLime);
  EXPECT_EQ(b.AutoTransparentColor(), clLime) << "the bottom-left pixel";
  EXPECT_EQ(Bitmap().AutoTransparentColor(), clNone);
  EXPECT_TRUE(Bitmap(-1, 4).Empty());
  RecordingCanvas c;
  c.DrawBitmap(b, {10, 10, 16, 14}, clLime);
  c.DrawBitmap(b, {0, 0, 0, 5});   // empty target: nothing
  c.DrawBitmap(Bitmap(), {0, 0, 5, 5});  // empty bitmap: nothing
  ASSERT_EQ(c.Ops().size(), 1u);
  EXPECT_EQ(c.Ops()[0].kind, DrawOp::Kind::Bitmap);
  EXPECT_EQ(c.Ops()[0].box, (Rect{10, 10, 16, 14}));
  // The source size is kept apart from the target box: the 3 x 2 bitmap is drawn into 6 x 4, which
  // shows that it was stretched.
  EXPECT_EQ(c.Ops()[0].bitmap_size, (Size{3, 2}));
  EXPECT_EQ(c.Ops()[0].transparent_color, clLime);
}

TEST(Headless, PrinterCanvasSaysPrinterAndFrameRectDrawsFourEdges) {
  Headless ui;
  EXPECT_EQ(ui.ScreenCanvas().Device(), DeviceKind::Screen);
  RecordingPrinter& printer = ui.TestPrinter();
  EXPECT_EQ(printer.GetCanvas().Device(), DeviceKind::Printer);
  printer.Configure("Test", 300, {2480, 3508});
  printer.BeginDoc();
  EXPECT_EQ(printer.GetCanvas().Device(), DeviceKind::Printer) << "a new document's canvas too";
  // Ends the open document; the rest of the test uses a canvas of its own.
  printer.Abort();

  RecordingCanvas canvas;
  canvas.SetBrushColor(clRed);
  canvas.FrameRect({10, 20, 15, 24});
  canvas.FrameRect({10, 20, 10, 30});  // empty: nothing
  std::vector<Rect> areas;
  for (const DrawOp& op : canvas.Ops()) {
    EXPECT_EQ(op.kind, DrawOp::Kind::Fill);
    EXPECT_EQ(op.brush_color, clRed);
    areas.push_back(op.box);
  }
  // The order is top, bottom, left, right. The side edges run from 21 to 23, between the two rows,
  // so no corner is filled twice.
  const std::vector<Rect> expected{
      {10, 20, 15, 21}, {10, 23, 15, 24}, {10, 21, 11, 23}, {14, 21, 15, 23}};
  EXPECT_EQ(areas, expected);
}

}  // namespace
}  // namespace velor::ui::headless
