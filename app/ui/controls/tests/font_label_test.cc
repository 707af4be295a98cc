// Labels split at a separator and the caption labels controls keep: the
// runs they draw (test font: MS Sans Serif 8 has narrow bytes 3, others 6,
// wide 8 pixels; bold adds 1; tmHeight 14), their measure, and how a
// control creates, adopts, renames, moves and frees its label.
#include "ui/controls/font_label.h"

#include <gtest/gtest.h>

#include "ui/controls/tests/draw_ops.h"
#include "ui/controls/tests/label_store.h"
#include "ui/headless/headless.h"

namespace velor::navi {
namespace {

using test::Run;
using test::Runs;
// The label's own colour, kept apart from clBtnText, which the first part of a split caption
// takes, so a run in the table shows which of the two colours drew it.
constexpr ui::Color kText = ui::clWindowText;

// The runs stand in drawing order and are compared as a whole, so a missing, extra or swapped run
// fails the case.
struct CaptionCase {
  const char* name;
  const char* caption;
  char separator;
  bool enabled;
  bool accel;
  TTextLayout layout;
  ui::TextAlignment alignment;
  std::vector<Run> runs;
};

// A separator inside the caption splits it in two runs, and the separator itself is not drawn.
// With nothing before it, or with '\0' as the separator, the caption stays one run and a '~' in it
// is drawn as text. A disabled label drops the split: the whole caption is drawn twice in the
// label's font, the highlight at 1,1 first so that the shadow copy at 0,0 lies over it.
TEST(FontLabel, CaptionRuns) {
  ui::headless::Headless ui;
  const CaptionCase cases[] = {
      // "IGIC: " is 3+6+3+6+3+3 = 24 wide in the regular font.
      {"split", "IGIC: ~7%", '~', true, true, TTextLayout::tlTop, ui::TextAlignment::Left,
       {{"IGIC: ", 0, 0, 0, ui::clBtnText}, {"7%", 24, 0, ui::kBold, kText}}},
      {"disabled embossed", "IGIC: ~7%", '~', false, true, TTextLayout::tlTop,
       ui::TextAlignment::Left,
       {{"IGIC: 7%", 1, 1, ui::kBold, ui::clBtnHighlight},
        {"IGIC: 7%", 0, 0, ui::kBold, ui::clBtnShadow}}},
      {"leading separator", "~7%", '~', true, true, TTextLayout::tlTop, ui::TextAlignment::Left,
       {{"~7%", 0, 0, ui::kBold, kText}}},
      {"split off", "IGIC: ~7%", '\0', true, true, TTextLayout::tlTop, ui::TextAlignment::Left,
       {{"IGIC: ~7%", 0, 0, ui::kBold, kText}}},
      {"accelerator", "&IVA", '~', true, true, TTextLayout::tlTop, ui::TextAlignment::Left,
       {{"IVA", 0, 0, ui::kBold, kText}}},
      {"accelerator shown as is", "&IVA", '~', true, false, TTextLayout::tlTop,
       ui::TextAlignment::Left, {{"&IVA", 0, 0, ui::kBold, kText}}},
      // (30 - 14) div 2 + 1
      {"centred layout", "IVA", '~', true, true, TTextLayout::tlCenter, ui::TextAlignment::Left,
       {{"IVA", 0, 9, ui::kBold, kText}}},
      // Two parts 24 + 16 wide start where the whole caption would: 100 - 40.
      {"right aligned split", "IGIC: ~7%", '~', true, true, TTextLayout::tlTop,
       ui::TextAlignment::Right,
       {{"IGIC: ", 60, 0, 0, ui::clBtnText}, {"7%", 84, 0, ui::kBold, kText}}},
  };
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFontLabel label;
    // Off before the bounds are set, as the box has to stay 100 x 30: the right-aligned and
    // centred rows are reckoned from that width and height.
    label.SetAutoSize(false);
    label.SetBounds({0, 0, 100, 30});
    label.SetFont(ui::Font{"MS Sans Serif", 8, ui::kBold, kText});
    // This style goes to the part before the separator only. The font is bold, so "IGIC: " comes
    // out with style 0 and "7%" with kBold.
    label.SetFontStyle(0);
    label.SetSeparator(c.separator);
    label.SetCaption(c.caption);
    label.SetEnabled(c.enabled);
    label.SetShowAccelChar(c.accel);
    label.SetLayout(c.layout);
    label.SetAlignment(c.alignment);
    ui::headless::RecordingCanvas canvas;
    label.Paint(canvas);
    EXPECT_EQ(Runs(canvas), c.runs);
    // Runs() leaves out all but text, so the background is checked here. It has to be the first
    // operation, or it would cover the caption.
    const auto& fill = canvas.Ops().front();
    EXPECT_EQ(fill.kind, ui::headless::DrawOp::Kind::Fill) << "an opaque label fills first";
    EXPECT_EQ(fill.box, (ui::Rect{0, 0, 100, 30}));
  }
}

// Neither the automatic size nor the separator is set here, so the test also holds the defaults:
// sizing on, and '~' as the separator, which adds nothing to the 61 + 12 = 73 pixels.
TEST(FontLabel, AutoSizeMeasuresBothPartsInTheirFonts) {
  ui::headless::Headless ui;
  TFontLabel label;
  label.SetFont(ui::Font{"MS Sans Serif", 8, 0, kText});
  label.SetCaption("Unidades: ~LA");  // first part bold by default
  // "Unidades: " bold: U7 n7 i4 d7 a7 d7 e7 s7 :4 blank4 = 61; "LA" 12.
  EXPECT_EQ(label.BoundsRect().Width(), 73);
  EXPECT_EQ(label.BoundsRect().Height(), 14);
  // No separator, so the label's regular font measures it all: five letters of 6 and the narrow r
  // of 3 make 33. In bold it would be 39.
  label.SetCaption("&Buscar");
  EXPECT_EQ(label.BoundsRect().Width(), 5 * 6 + 3) << "the accelerator's & takes no room";
}

// Counts the calls of SetFocus, so that a refused focus can be told from one that was given.
class FocusTarget : public foundation::TFocusTarget {
 public:
  bool can = true;
  int focused = 0;
  bool CanFocus() const override { return can; }
  void SetFocus() override { ++focused; }
};

TEST(LinkLabel, MnemonicFocusesTheControl) {
  ui::headless::Headless ui;
  TLinkLabel label;
  FocusTarget edit;
  label.SetCaption("&Pa\xEDs:");
  label.SetFocusControl(&edit);
  // The letter is in the caption but does not follow the &, so the key is not consumed and the
  // focus count stays as it was.
  EXPECT_FALSE(label.DialogChar('a'));
  EXPECT_TRUE(label.DialogChar('P'));
  EXPECT_TRUE(label.DialogChar('p'));
  EXPECT_EQ(edit.focused, 2);
  edit.can = false;
  EXPECT_TRUE(label.DialogChar('p')) << "consumed even when the control cannot take the focus";
  EXPECT_EQ(edit.focused, 2);
  // Without accelerators the & is plain text and marks no key.
  label.SetShowAccelChar(false);
  EXPECT_FALSE(label.DialogChar('p'));
  // Switched on again first, so that the refusal below can come only from the notification.
  label.SetShowAccelChar(true);
  label.Notification(&edit);
  EXPECT_FALSE(label.DialogChar('p')) << "the removed control is forgotten";
}

// The form is declared before the links and outlives them, as they keep its address. Each inner
// block ends a link while the form still stands, which shows what the link leaves behind.
TEST(LabelLink, CreatedFreedAdoptedRenamedMoved) {
  ui::headless::Headless ui;
  test::TLabelStore form;
  FocusTarget control;
  int placed = 0;
  // Only the addresses of these two are used, to tell one parent from the other.
  int parent_a = 0, parent_b = 0;
  {
    TLabelLink link(&form, &control);
    link.place = [&] { ++placed; };
    // The label's name is "Label" followed by the control's: "edPais" gives "LabeledPais". Name
    // and parent are set while no label exists and have to be applied when the caption creates it.
    link.SetControlName("edPais");
    link.SetParent(&parent_a);
    link.SetCaption("&Pa\xEDs:");
    ASSERT_NE(link.Label(), nullptr);
    EXPECT_EQ(link.Label()->Name(), "LabeledPais");
    EXPECT_EQ(link.Label()->FocusControl(), &control);
    EXPECT_EQ(link.Label()->Parent(), &parent_a);
    EXPECT_TRUE(link.Label()->Visible());
    // Setting the name and the parent before there was a label placed nothing.
    EXPECT_EQ(placed, 1);
    link.Label()->SetFont(ui::Font{"Arial", 10});
    EXPECT_EQ(placed, 2) << "a font change places the label again";

    link.SetControlName("edOrigen");
    link.SetParent(&parent_b);
    EXPECT_EQ(link.Label()->Name(), "LabeledOrigen");
    EXPECT_EQ(link.Label()->Parent(), &parent_b);

    link.SetCaption("");
    EXPECT_EQ(link.Label(), nullptr);
    EXPECT_TRUE(form.Labels().empty()) << "emptied: the label is freed";
    // The new label takes the last name given, so the link keeps the name while it has no label.
    link.SetCaption("Origen");
    ASSERT_NE(link.Label(), nullptr);
    EXPECT_EQ(link.Label()->Name(), "LabeledOrigen");

    // The form drops the label behind the link's back. The link must then report null and an empty
    // caption rather than hold on to the old label.
    form.FreeLabel(form.FindLabel("LabeledOrigen"));
    EXPECT_EQ(link.Label(), nullptr) << "removed by the form: forgotten";
    EXPECT_EQ(link.Caption(), "");
  }
  // A label the form already holds under the name is adopted, not doubled,
  // and outlives the control.
  auto own = std::make_shared<TLinkLabel>();
  own->SetName("LabellbPaises");
  form.Add(own);
  {
    TLabelLink link(&form, &control);
    link.SetControlName("lbPaises");
    link.SetCaption("Pa\xEDses");
    // The same object, not merely one of the same name; the form's count of 1 shows that no second
    // label was made.
    EXPECT_EQ(link.Label(), own.get());
    EXPECT_EQ(form.Labels().size(), 1u);
    EXPECT_EQ(own->Caption(), "Pa\xEDses");
  }
  own->SetCaption("otro");  // the link is gone: no call back into it
  EXPECT_EQ(form.Labels().size(), 1u);
}

TEST(LabelPlacing, ThreePositions) {
  ui::headless::Headless ui;
  TLinkLabel label;
  label.SetFont(ui::Font{"MS Sans Serif", 8});
  label.SetSeparator('\0');
  label.SetCaption("&Pa\xEDs:");  // P6 a6 í6 s6 :3 = 27 x 14
  const ui::Rect control{100, 50, 200, 71};
  ui::Canvas& canvas = ui::Platform().ScreenCanvas();
  // Above: the bottom is 50 - 4 = 46 and the top 46 - 14 = 32, with the left edges in line.
  EXPECT_EQ(PlaceLinkLabel(label, canvas, control, TLinkLabelPos::lpTop, 4),
            (ui::Rect{100, 32, 127, 46}));
  // Beside the control the label is centred on its height: 50 + (21 - 14) / 2 = 53. On the left it
  // ends at 100 - 4 = 96 and starts 27 before that.
  EXPECT_EQ(PlaceLinkLabel(label, canvas, control, TLinkLabelPos::lpLeft, 4),
            (ui::Rect{69, 53, 96, 67}));
  EXPECT_EQ(PlaceLinkLabel(label, canvas, control, TLinkLabelPos::lpRight, 6),
            (ui::Rect{206, 53, 233, 67}));
}

}  // namespace
}  // namespace velor::navi
