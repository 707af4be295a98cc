// The progress window: its layout formulas as tables, then TProgress on the
// headless platform (1920 x 1080 screen, test font: 14-pixel lines).
#include "foundation/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/dialogs.h"
#include "ui/headless/headless.h"

namespace velor::foundation {
namespace {

using ui::headless::Answer;
using ui::headless::Headless;
using ui::headless::HeadlessProgress;
using ui::headless::Key;

// The wished width is the widest text + 40, plus the icon width + 15 when there is an icon: 600 +
// 40 + 32 + 15 = 687. Two fifths of 1920 is 768, which caps the 940 that a 900-pixel text asks
// for, but a client already 800 wide stays at 800. A fixed width replaces the text width and its
// limits: 300 + 32 + 15 = 347.
TEST(ProgressLayout, FitWidthTable) {
  struct Case {
    const char* shows;
    int client, icon, fixed;
    std::vector<int> texts;
    int width;
  } cases[] = {
      {"short texts keep the width", 640, 0, 0, {100, 500}, 640},
      {"a wide text widens to it + 40", 640, 0, 0, {100, 700}, 740},
      {"to at most two fifths of the screen", 640, 0, 0, {900}, 768},
      {"the icon area counts", 640, 32, 0, {600}, 687},
      {"never narrower", 800, 0, 0, {100}, 800},
      {"a fixed width wins", 640, 32, 300, {900}, 347},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitProgressWidth(c.client, c.icon, c.fixed, c.texts, 1920), c.width) << c.shows;
}

TEST(ProgressLayout, ArrangeTable) {
  struct Case {
    const char* shows;
    ProgressArrangeInput in;
    ProgressArrangement out;
  };
  // In the second row the height is 32 + 34 = 66 and the 14-pixel line is centred at (66 - 14) / 2
  // = 26. In the third the content sets the height, 229, and the icon moves to (229 - 32) / 2,
  // rounded down to 98.
  const Case cases[] = {
      {"no icon: from 20, 30 apart, 20 between bar and button",
       {640, {}, {14, 0, 14, 0}, ui::BarKind::Gauge, true},
       {{640, 195},
        {},
        {{{20, 20, 620, 34}, {20, 34, 620, 34}, {20, 64, 620, 78}, {20, 78, 620, 78}}},
        {20, 108, 620, 133},
        {264, 153, 376, 181}}},
      {"small content beside an icon: centred on icon height + 34",
       {640, {32, 32}, {14, 0, 0, 0}, ui::BarKind::None, false},
       {{640, 66},
        {15, 14},
        {{{67, 26, 620, 40}, {67, 40, 620, 40}, {67, 40, 620, 40}, {67, 40, 620, 40}}},
        {},
        {}}},
      {"tall content beside an icon: icon centred, elements from 14",
       {640, {32, 32}, {14, 14, 14, 0}, ui::BarKind::ProgressBar, true},
       {{640, 229},
        {15, 98},
        {{{67, 14, 620, 28}, {67, 58, 620, 72}, {67, 102, 620, 116}, {67, 116, 620, 116}}},
        {67, 146, 620, 161},
        {287, 181, 399, 209}}},
      {"nothing at all", {640, {}, {}, ui::BarKind::None, false}, {{640, 34}, {}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    const ProgressArrangement a = ArrangeProgress(c.in);
    EXPECT_EQ(a.client, c.out.client);
    EXPECT_EQ(a.icon, c.out.icon);
    for (int i = 0; i < 4; ++i) {
      // A line of height 0 has nothing to show, so its box is left unchecked; in the last row that
      // holds for all four.
      if (c.in.line_heights[i] > 0) {
        EXPECT_EQ(a.lines[i], c.out.lines[i]) << "line " << i;
      }
    }
    EXPECT_EQ(a.bar, c.out.bar);
    EXPECT_EQ(a.cancel, c.out.cancel);
  }
}

// The newest window is at the back, so a test that makes a second TProgress takes its reference to
// the first one beforehand.
HeadlessProgress& HostOf(Headless& gui) {
  return *gui.ProgressWindows().back();
}

// A third of the 1920-pixel screen is 640. The number after the caption selects no bar (0), the
// gauge (1) or the platform's progress bar (2), and the last argument decides on the Cancel
// button.
TEST(Progress, CreatedCentredAThirdOfTheScreenWide) {
  Headless gui;
  TProgress p("Copia", 1, true);
  HeadlessProgress& host = HostOf(gui);
  EXPECT_EQ(host.Caption(), "Copia");
  EXPECT_TRUE(host.CaptionBar());
  EXPECT_EQ(host.ClientSize().width, 640);
  EXPECT_EQ(host.Centrings(), 1);
  EXPECT_FALSE(host.Visible());
  EXPECT_EQ(host.Bar().kind, ui::BarKind::Gauge);
  EXPECT_TRUE(host.CancelButton().present);
  EXPECT_EQ(host.CancelButton().caption, "Cancelar");
  EXPECT_EQ(host.LineFont(), ui::Font{});

  // The caption @notit is not shown as text: it leaves the caption empty and takes the caption bar
  // away.
  TProgress bare("@notit", 0, false);
  EXPECT_EQ(HostOf(gui).Caption(), "");
  EXPECT_FALSE(HostOf(gui).CaptionBar());
  EXPECT_EQ(HostOf(gui).Bar().kind, ui::BarKind::None);
  EXPECT_FALSE(HostOf(gui).CancelButton().present);
}

TEST(Progress, EmptyTextHidesTheLineAndTheWindowShrinks) {
  Headless gui;
  TProgress p("Copia", 1, true);
  HeadlessProgress& host = HostOf(gui);
  p.SetText(0, "Uno");
  p.SetText(1, "Dos");
  EXPECT_EQ(host.ClientSize().height, 195);
  EXPECT_TRUE(host.Line(1).visible);
  EXPECT_EQ(host.Line(1).box, (ui::Rect{20, 64, 620, 78}));
  EXPECT_EQ(host.Line(1).text, "Dos");
  const int repaints = host.Repaints();
  p.SetText(1, "Dos");
  EXPECT_EQ(host.Repaints(), repaints) << "an equal text changes nothing";
  p.SetText(1, "");
  EXPECT_FALSE(host.Line(1).visible);
  EXPECT_EQ(host.ClientSize().height, 195 - 44);
  EXPECT_EQ(host.Bar().box.top, 64) << "the bar moves up";
  // Lines run from 0 to 3; an index outside that range is ignored without an exception.
  p.SetText(7, "ignored");
  p.SetText(-1, "ignored");
}

// The string-value form shows the line as the text form does, a text of
// any length included; an equal value changes nothing, an empty one hides.
TEST(Progress, SetTextStrShowsAStringValueOfAnyLength) {
  Headless gui;
  TProgress by_str("Copia", 0, false);
  HeadlessProgress& host = HostOf(gui);
  const std::string long_text = "Copiando " + std::string(300, 'x');
  by_str.SetTextStr(1, TString(std::string_view(long_text)));
  EXPECT_TRUE(host.Line(1).visible);
  EXPECT_EQ(host.Line(1).text, long_text) << "not cut at 255 characters";
  const ui::Rect box = host.Line(1).box;
  const int width = host.ClientSize().width, height = host.ClientSize().height;
  const int repaints = host.Repaints();
  by_str.SetTextStr(1, TString(std::string_view(long_text)));
  EXPECT_EQ(host.Repaints(), repaints) << "an equal text changes nothing";
  by_str.SetTextStr(1, TString());
  EXPECT_FALSE(host.Line(1).visible);
  by_str.SetTextStr(9, TString("ignored"));

  TProgress by_text("Copia", 0, false);
  by_text.SetText(1, long_text.c_str());
  EXPECT_EQ(HostOf(gui).Line(1).box, box) << "laid out as SetText lays it out";
  EXPECT_EQ(HostOf(gui).ClientSize().width, width);
  EXPECT_EQ(HostOf(gui).ClientSize().height, height);
}

TEST(Progress, WidthFollowsTheTextsOrAFixedWidth) {
  Headless gui;
  TProgress p("Copia", 0, false);
  HeadlessProgress& host = HostOf(gui);
  const int centrings = host.Centrings();
  p.SetText(0, std::string(130, 'a').c_str());  // 780 pixels
  // 780 + 40 = 820 is cut to 768. That leaves 768 - 40 = 728 pixels for a text of 780, hence two
  // lines of 14 and a box from 20 to 48.
  EXPECT_EQ(host.ClientSize().width, 768);
  EXPECT_EQ(host.Line(0).box, (ui::Rect{20, 20, 748, 48})) << "wrapped into two lines";
  EXPECT_EQ(host.Centrings(), centrings + 1) << "re-centred when the width changed";
  p.SetTextWidth(300);
  EXPECT_EQ(host.ClientSize().width, 300);
  EXPECT_EQ(host.Line(0).box.right, 300 - 20);
}

TEST(Progress, ReservedRowsKeepTheirRoom) {
  Headless gui;
  TProgress p("Copia", 0, false);
  HeadlessProgress& host = HostOf(gui);
  p.SetLineRows(2, 3);
  EXPECT_TRUE(host.Line(2).visible);
  // Three rows of 14 pixels are reserved before there is a text, and they keep the line visible
  // although it is empty.
  EXPECT_EQ(host.Line(2).box.Height(), 42);
  p.SetText(2, "abc");
  EXPECT_EQ(host.Line(2).box.Height(), 42);
  p.SetText(2, "");
  EXPECT_EQ(host.Line(2).box.Height(), 42) << "an empty line with rows keeps them";
  EXPECT_EQ(host.ClientSize().height, 20 + 42 + 14);
  p.SetLineRows(2, 0);
  EXPECT_EQ(host.ClientSize().height, 34);
}

TEST(Progress, CloseRules) {
  struct Case {
    const char* shows;
    bool with_cancel;
    int query;  // -1 none, 0 answers false, 1 true, 2 true clearing may_close
    bool cancelled, visible, closed;
  } cases[] = {
      {"no Cancel button: refused", false, -1, false, true, false},
      {"Cancel alone: cancelled, the window stays", true, -1, true, true, false},
      {"query says no", true, 0, false, true, false},
      {"query says yes: closes", true, 1, true, false, true},
      {"query says yes but keeps it open", true, 2, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    Headless gui;
    TProgress p("Copia", 0, c.with_cancel);
    int closes = 0;
    // The query's result says whether to cancel, and may_close, when left alone, lets a cancelled
    // window close. For query 2 the two differ: Cancelled() turns true and the window stays.
    if (c.query >= 0)
      p.SetCancelQuery([&](TProgress& w, bool& may_close) {
         EXPECT_EQ(&w, &p);
         if (c.query == 2) may_close = false;
         return c.query > 0;
       })->SetOnClose([&](TProgress&) { ++closes; });
    p.ShowNow();
    HostOf(gui).RequestClose();  // Esc, Cancel or the close box
    EXPECT_EQ(p.Cancelled(), c.cancelled);
    EXPECT_EQ(p.Window().Visible(), c.visible);
    EXPECT_EQ(closes, c.closed ? 1 : 0);
  }
}

TEST(Progress, CancelQueryCanAskTheUser) {
  Headless gui;
  TProgress p("Imprimiendo", 0, true);
  p.SetCancelQuery([](TProgress&, bool&) {
    return ui::MessageBox("Cancelar?", "Imprimiendo", ui::MB_YESNO) == ui::IDYES;
  });
  // The answer is queued before the request, because RequestClose runs the query and its message
  // box before it returns. After a No the window can be asked again.
  gui.Queue(Answer::Result(ui::IDNO));
  HostOf(gui).RequestClose();
  EXPECT_FALSE(p.Cancelled());
  gui.Queue(Answer::Result(ui::IDYES));
  HostOf(gui).RequestClose();
  EXPECT_TRUE(p.Cancelled());
}

TEST(Progress, CancelledPumpsOrSeesTermination) {
  Headless gui;
  TProgress p("Copia", 0, true);
  const int pumps = gui.Pumps();
  EXPECT_FALSE(p.Cancelled());
  EXPECT_EQ(gui.Pumps(), pumps + 1);
  // The hook runs inside the pump that Cancelled() makes, so the close request counts in that same
  // call.
  gui.SetPumpHook([&] { HostOf(gui).RequestClose(); });  // the user presses Esc
  EXPECT_TRUE(p.Cancelled());
  gui.SetPumpHook(nullptr);
  // q has no Cancel button and would refuse a close request, so its true comes from Terminate.
  TProgress q("Copia", 0, false);
  gui.Terminate();
  EXPECT_TRUE(q.Cancelled());
}

TEST(Progress, IconsAndTheirFailures) {
  Headless gui;
  gui.AddIcon("LOGO", {48, 48});
  TProgress p("Copia", 0, false);
  HeadlessProgress& host = HostOf(gui);
  p.SetText(0, "Uno");
  p.SetIcon(nullptr, "LOGO");
  EXPECT_TRUE(gui.Dialogs().empty());
  // The icon's 48 with 15 before it and 20 after it put the text at 83. The single 14-pixel line
  // is lower than the icon, so the icon sets the height: 48 + 34 = 82.
  EXPECT_EQ(host.Line(0).box.left, 48 + 15 + 20);
  EXPECT_EQ(host.ClientSize().height, 48 + 34);
  EXPECT_EQ(host.IconPosition(), (ui::Point{15, 14}));

  // A failed load opens an error dialog from within SetIcon, so its answer has to be waiting.
  gui.Queue(Answer::Press(Key::Enter));
  p.SetIcon(nullptr, "NADA");
  ASSERT_EQ(gui.Dialogs().size(), 1u);
  EXPECT_EQ(gui.Dialogs()[0].text, "Imposible leer ICONO 'NADA'");
  EXPECT_EQ(host.IconSize(), (ui::Size{}));
  EXPECT_EQ(host.Line(0).box.left, 20) << "refitted without icon";

  gui.SetSystemIconsLoad(false);
  gui.Queue(Answer::Press(Key::Enter));
  p.SetSystemIcon("IDI_WARNING");
  ASSERT_EQ(gui.Dialogs().size(), 2u);
  EXPECT_EQ(gui.Dialogs()[1].text, "Imposible leer un ICONO predefinido de Windows");
  EXPECT_EQ(gui.Dialogs()[1].caption, "Error");
}

TEST(Progress, BarRangeAndPosition) {
  Headless gui;
  TProgressPct p("Buscando", "Cargando", 200, 500, 1, true);
  HeadlessProgress& host = HostOf(gui);
  EXPECT_EQ(host.Line(0).text, "Cargando");
  EXPECT_EQ(host.Bar().min, 200) << "a minimum above 100 is kept";
  EXPECT_EQ(host.Bar().max, 500);
  EXPECT_EQ(p.GetPosition(), 200);
  const int pumps = gui.Pumps();
  // 900 is above the maximum and is held at 500. The call also pumps messages once, so a long loop
  // that reports its position lets the window react.
  p.SetPosition(900);
  EXPECT_EQ(p.GetPosition(), 500);
  EXPECT_EQ(host.Bar().position, 500);
  EXPECT_EQ(gui.Pumps(), pumps + 1);

  TProgress none("x", 0, false);
  EXPECT_EQ(none.GetPosition(), -1);
  none.SetPosition(5);
  EXPECT_EQ(none.GetPosition(), -1);
}

TEST(Progress, GaugePaintedByTheWindowsOwner) {
  Headless gui;
  TProgressPct gauge("Copiando", "Ficheros", 0, 200, 1, false);
  gauge.SetPosition(50);
  HeadlessProgress& host = HostOf(gui);
  ui::headless::RecordingCanvas canvas;
  ASSERT_TRUE(host.PaintBar(canvas)) << "a gauge is painted by TProgress itself";
  const ui::Rect box = host.Bar().box;
  ASSERT_FALSE(canvas.Ops().empty());
  EXPECT_EQ(canvas.Ops().front().box, box) << "the gauge fills its box first";
  // Position 50 in a range of 0 to 200 gives the 25%.
  EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"25%", "25%"}))
      << "the percentage, once over the filled part and once over the rest";

  TProgressPct bar("Copiando", "Ficheros", 0, 200, 2, false);
  ui::headless::RecordingCanvas none;
  EXPECT_FALSE(HostOf(gui).PaintBar(none)) << "the platform's progress bar is the host's";
}

TEST(Progress, LinesFollowTheirLabels) {
  Headless gui;
  TProgress p("Copia", 0, false);
  HeadlessProgress& host = HostOf(gui);
  p.SetText(0, "Uno");
  p.SetAlignment(0, ui::TextAlignment::Center);
  EXPECT_EQ(host.Line(0).align, ui::TextAlignment::Center);
  ASSERT_NE(p.GetLabel(0), nullptr);
  EXPECT_EQ(p.GetLabel(4), nullptr);
  p.GetLabel(0)->SetInterval(300);
  p.GetLabel(0)->SetFlashing(true);
  gui.Advance(300);
  // One interval of 300 has passed and flips the line to hidden; the next one flips it back.
  EXPECT_FALSE(host.Line(0).visible);
  gui.Advance(300);
  EXPECT_TRUE(host.Line(0).visible);
  p.GetLabel(0)->SetFlashing(false);
}

}  // namespace
}  // namespace velor::foundation
