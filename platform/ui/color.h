// Colours by their Windows values and names. A colour is 0x00BBGGRR for an RGB
// value, 0x80000000 | index for a system colour (index = the Windows COLOR_
// number), or one of the two markers clNone and clDefault.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velor::ui {

using Color = std::int32_t;

constexpr Color Rgb(int r, int g, int b) {
  return static_cast<Color>((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}
constexpr Color SystemColor(int index) {
  return static_cast<Color>(0x80000000u | static_cast<std::uint32_t>(index));
}
constexpr bool IsSystemColor(Color c) {
  return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0x80000000u;
}

inline constexpr Color clBlack = Rgb(0, 0, 0);
inline constexpr Color clMaroon = Rgb(0x80, 0, 0);
inline constexpr Color clGreen = Rgb(0, 0x80, 0);
inline constexpr Color clOlive = Rgb(0x80, 0x80, 0);
inline constexpr Color clNavy = Rgb(0, 0, 0x80);
inline constexpr Color clPurple = Rgb(0x80, 0, 0x80);
inline constexpr Color clTeal = Rgb(0, 0x80, 0x80);
inline constexpr Color clGray = Rgb(0x80, 0x80, 0x80);
inline constexpr Color clSilver = Rgb(0xC0, 0xC0, 0xC0);
inline constexpr Color clRed = Rgb(0xFF, 0, 0);
inline constexpr Color clLime = Rgb(0, 0xFF, 0);
inline constexpr Color clYellow = Rgb(0xFF, 0xFF, 0);
inline constexpr Color clBlue = Rgb(0, 0, 0xFF);
inline constexpr Color clFuchsia = Rgb(0xFF, 0, 0xFF);
inline constexpr Color clAqua = Rgb(0, 0xFF, 0xFF);
inline constexpr Color clWhite = Rgb(0xFF, 0xFF, 0xFF);

inline constexpr Color clScrollBar = SystemColor(0);
inline constexpr Color clBackground = SystemColor(1);
inline constexpr Color clActiveCaption = SystemColor(2);
inline constexpr Color clInactiveCaption = SystemColor(3);
inline constexpr Color clMenu = SystemColor(4);
inline constexpr Color clWindow = SystemColor(5);
inline constexpr Color clWindowFrame = SystemColor(6);
inline constexpr Color clMenuText = SystemColor(7);
inline constexpr Color clWindowText = SystemColor(8);
inline constexpr Color clCaptionText = SystemColor(9);
inline constexpr Color clActiveBorder = SystemColor(10);
inline constexpr Color clInactiveBorder = SystemColor(11);
inline constexpr Color clAppWorkSpace = SystemColor(12);
inline constexpr Color clHighlight = SystemColor(13);
inline constexpr Color clHighlightText = SystemColor(14);
inline constexpr Color clBtnFace = SystemColor(15);
inline constexpr Color clBtnShadow = SystemColor(16);
inline constexpr Color clGrayText = SystemColor(17);
inline constexpr Color clBtnText = SystemColor(18);
inline constexpr Color clInactiveCaptionText = SystemColor(19);
inline constexpr Color clBtnHighlight = SystemColor(20);
inline constexpr Color cl3DDkShadow = SystemColor(21);
inline constexpr Color cl3DLight = SystemColor(22);
inline constexpr Color clInfoText = SystemColor(23);
inline constexpr Color clInfoBk = SystemColor(24);
inline constexpr int kSystemColorCount = 25;

inline constexpr Color clNone = 0x1FFFFFFF;
inline constexpr Color clDefault = 0x20000000;

// The colour's name ("clGreen", "clWindowText", "clNone") when it has one,
// else "$%08X" of its value.
std::string ColorToString(Color c);

// A colour name (any ASCII case), "$" or "0x" followed by hexadecimal digits,
// or a decimal number with an optional sign. Leading blanks are skipped.
// Throws ConvertError for anything else, including a number outside 32 bits.
Color StringToColor(std::string_view text);

// Looks a name up only: true and `out` set when `name` is a colour name.
bool ColorFromName(std::string_view name, Color& out);

// The RGB value a colour paints with: system colours through the palette
// table below, other values unchanged (clNone and clDefault included).
Color ColorToRgb(Color c);

// The system-colour palette, one RGB value per index; the Qt implementation
// and the headless one both paint with it.
Color SystemPaletteColor(int index);

}  // namespace velor::ui
