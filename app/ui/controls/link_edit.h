// TLinkEdit: the program's edit box with its caption label, an embedded
// button at its right end (an arrow or "..."), focus colours, right or
// centred text while it is not being edited, and Enter and Esc handling for
// dialogs; TLinkButton, that button.
//
// Both are models. Editing, the caret and the clipboard stay with the
// host's edit control; the model decides geometry, colours, the keys and
// its own painting (the unfocused, not-left-aligned case).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "foundation/labelstr.h"
#include "ui/bitmap.h"
#include "ui/canvas.h"
#include "ui/controls/label_link.h"
#include "ui/progress.h"

namespace velor::navi {

enum class TLinkGlyphType { ltNone, ltDown, ltEllipsis };

class TLinkButton {
 public:
  // Arial bold 8; the kind ltNone.
  TLinkButton();

  TLinkGlyphType Kind() const { return kind_; }
  // A new kind drops the glyph and the caption, then applies the kind:
  // ltDown draws the down arrow, ltEllipsis the caption "...". The same
  // kind again does nothing.
  void SetKind(TLinkGlyphType kind);
  const std::optional<ui::Bitmap>& Glyph() const { return glyph_; }
  // The button's own picture (nullopt: none); NumGlyphs becomes 1.
  void SetGlyph(std::optional<ui::Bitmap> glyph);
  int NumGlyphs() const { return num_glyphs_; }
  void SetNumGlyphs(int n) { num_glyphs_ = n < 1 ? 1 : n; }
  const std::string& Caption() const { return caption_; }
  const ui::Font& Font() const { return font_; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  bool Down() const { return down_; }
  void SetDown(bool on);
  // In the edit box's client coordinates.
  const ui::Rect& BoundsRect() const { return bounds_; }
  void SetBounds(const ui::Rect& r);

  // Paints the client area (0, 0, width, height): a flat face (the newer
  // look), then the glyph (the first of NumGlyphs side-by-side images,
  // centred), the arrow, or the caption centred in the button's font;
  // disabled in clGrayText.
  void Paint(ui::Canvas& canvas) const;

  std::function<void()> OnChanged;

 private:
  void Changed();

  TLinkGlyphType kind_ = TLinkGlyphType::ltNone;
  std::optional<ui::Bitmap> glyph_;
  int num_glyphs_ = 1;
  std::string caption_;
  ui::Font font_;
  bool enabled_ = true;
  bool visible_ = true;
  bool down_ = false;
  ui::Rect bounds_;
};

// What a key does in a TLinkEdit.
enum class TLinkEditKey {
  kDefault,        // the edit control's own handling
  kButtonClick,    // consumed: ButtonClick runs
  kOfferCancel,    // Esc: the window's cancel button is clicked when it has one
  kClickDefaults,  // Enter: consumed, every default button of the window clicked once
};

enum class TEditKey { Other, Down, Escape, Enter };

class TLinkEdit : public foundation::TFocusTarget {
 public:
  static constexpr int kMaxWidth = 0x3FFFFFFF;

  // `owner`: the form that owns the caption label (may be nullptr: no label).
  explicit TLinkEdit(TLabelOwner* owner = nullptr);
  ~TLinkEdit() override;

  // --- properties -------------------------------------------------------
  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  const ui::Font& Font() const { return font_; }
  void SetFont(const ui::Font& font);  // re-sizes
  // The 3-D look (a sunken client edge) and the border; a change re-sizes
  // (the host recreates its frame).
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool on);
  bool Border() const { return border_; }
  void SetBorder(bool on);
  // The character shown for each typed one (0: the text itself); an edit
  // box with one never paints its text itself.
  char PasswordChar() const { return password_char_; }
  void SetPasswordChar(char c);
  bool AutoSelect() const { return auto_select_; }
  void SetAutoSelect(bool on) { auto_select_ = on; }

  bool ButtonEnabled() const { return button_.Enabled(); }
  void SetButtonEnabled(bool on) { button_.SetEnabled(on); }
  TLinkGlyphType GlyphType() const { return button_.Kind(); }
  void SetGlyphType(TLinkGlyphType kind);
  // The button's picture: GlyphType becomes ltNone, NumGlyphs the button's.
  void SetGlyph(std::optional<ui::Bitmap> glyph);
  int NumGlyphs() const { return button_.NumGlyphs(); }
  void SetNumGlyphs(int n) { button_.SetNumGlyphs(n); }
  bool ShowButton() const { return button_.Visible(); }
  void SetShowButton(bool on);
  ui::TextAlignment Alignment() const { return alignment_; }
  void SetAlignment(ui::TextAlignment alignment);
  ui::Color NoFocusColor() const { return no_focus_color_; }
  void SetNoFocusColor(ui::Color c) { no_focus_color_ = c; }
  // Stored only: it shows at the next focus change.
  ui::Color FocusColor() const { return focus_color_; }
  void SetFocusColor(ui::Color c) { focus_color_ = c; }
  // The background in force.
  ui::Color Color() const { return color_; }

  TLinkLabelPos LabelPos() const { return label_pos_; }
  void SetLabelPos(TLinkLabelPos pos);
  int Spacing() const { return spacing_; }
  void SetSpacing(int spacing);
  std::string LabelCaption() const { return link_.Caption(); }
  void SetLabelCaption(std::string_view caption);
  std::string LabelName() const { return link_.LabelName(); }
  TLinkLabel* Label() const { return link_.Label(); }

  bool Enabled() const { return enabled_; }
  // The button follows.
  void SetEnabled(bool on);
  // The label's visibility follows the edit box's showing state.
  void SetShowing(bool on);
  void SetParent(const void* parent);

  // --- geometry ---------------------------------------------------------
  // In the parent's coordinates; setting them sizes (WM_SIZE) and places
  // the label.
  const ui::Rect& BoundsRect() const { return bounds_; }
  void SetBounds(const ui::Rect& bounds);
  // 4 x SM_CYBORDER + H + min(H, S) div 4 with H the edit font's tmHeight
  // and S the screen's default font's. Sizing takes it only when the edit
  // box has a 3-D look or a border.
  int PreferredHeight() const;
  // SM_CXHSCROLL, or for the ellipsis kind the width of " ..." in the
  // button's font + 2 when that is wider.
  int ButtonWidth() const;
  // 4 with 3-D look and border, 1 with a border alone, else 0.
  int Frame() const;
  // The frame's width on each side: 2 with 3-D look and border (the
  // sunken edge), 1 with a border alone (a line), else 0.
  int FrameSide() const;
  // The client area: the bounds less the frame's sides.
  ui::Size ClientSize() const;
  // The editing rectangle: (0, 0, client width - button width - 2,
  // client height + 1) with the button shown, else without the button.
  ui::Rect EditRect() const;
  TLinkButton& Button() { return button_; }
  const TLinkButton& Button() const { return button_; }
  // Places the label (PlaceLinkLabel) when there is one.
  void PlaceLabel();

  // --- focus, painting, input -------------------------------------------
  // Entering: FocusColor, text selected (AutoSelect; OnSelectAll), the
  // alignment saved and left-justified for editing. Leaving: NoFocusColor,
  // the alignment back.
  void Enter();
  void Leave();
  bool Focused() const { return focused_; }
  // The first background erase after construction: the colour by the focus
  // (when the edit box can take it); later calls do nothing.
  void FirstErase();

  // Whether the model paints the text itself: alignment other than left
  // and no password character.
  bool PaintsItself() const;
  // The text's x in `r` for a text `width` wide: left; right - width - 1;
  // (left + right - width) div 2.
  static int TextX(ui::TextAlignment alignment, const ui::Rect& r, int width);
  // Paints the client area itself (see PaintsItself): with a border alone
  // the client is framed in the background colour and shrunk by 1; the
  // text sits at y 1 with a border, else 0.
  void Paint(ui::Canvas& canvas) const;

  TLinkEditKey KeyDown(TEditKey key, bool alt) const;
  // The edit box takes the focus, then OnButtonClick.
  void ButtonClick();
  // A left press on the button: false when it is swallowed (a disabled
  // button: no caret move, no focus change); else the edit box takes the
  // focus when it can.
  bool ButtonMouseDown();
  // The hit test at client column `x`: false (nowhere: the press is
  // ignored, the caret stays) within a shown, disabled button's left and
  // right edges, at any height; else true. A hidden button leaves its
  // columns to the text.
  bool HitTest(int x) const;

  // TFocusTarget: the host gives the focus.
  bool CanFocus() const override { return enabled_ && (!can_focus_ || can_focus_()); }
  void SetFocus() override {
    if (request_focus_) request_focus_();
  }

  std::function<void()> OnButtonClick;
  std::function<void()> OnChanged;    // repaint, geometry or colour
  std::function<void()> OnSelectAll;  // entering with AutoSelect
  // The host's focus: whether the control can take it, and taking it.
  std::function<bool()> can_focus_;
  std::function<void()> request_focus_;

 private:
  void Changed();
  void Resize();

  std::string name_;
  std::string text_;
  ui::Font font_;
  bool ctl3d_ = true;
  bool border_ = true;
  char password_char_ = 0;
  bool auto_select_ = true;
  ui::TextAlignment alignment_ = ui::TextAlignment::Left;
  ui::TextAlignment saved_alignment_ = ui::TextAlignment::Left;
  ui::Color no_focus_color_ = ui::clWindow;
  ui::Color focus_color_ = ui::clWindow;
  ui::Color color_ = ui::clWindow;
  bool pending_color_ = true;
  bool focused_ = false;
  bool enabled_ = true;
  TLinkLabelPos label_pos_ = TLinkLabelPos::lpLeft;
  int spacing_ = 4;
  ui::Rect bounds_{0, 0, 121, 21};
  TLinkButton button_;
  TLabelLink link_;
};

}  // namespace velor::navi
