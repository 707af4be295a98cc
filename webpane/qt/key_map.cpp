/*
 * Turns Qt key events into Windows virtual-key codes. VirtualKey first asks FromQtKey, which goes
 * by the key's meaning, and only when that has no code asks FromScanCode, which goes by the key's
 * position on a US keyboard. Both use 0 for no code.
 */
#include "key_map.h"

#include <QKeyEvent>

namespace webpane::qt {
namespace {

int FromQtKey(int key, bool keypad) {
  // Qt's letter, digit and function keys are contiguous, so an offset is enough: F5 gives 0x70 + 4
  // = 0x74, and a 5 gives 0x35, or 0x65 on the keypad.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? 0x60 : 0x30) + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  if (keypad) {
    switch (key) {
      case Qt::Key_Asterisk: return 0x6A;
      case Qt::Key_Plus: return 0x6B;
      case Qt::Key_Minus: return 0x6D;
      case Qt::Key_Period:
      // The keypad's decimal key types a point or a comma depending on the layout; both give the
      // same code.
      case Qt::Key_Comma: return 0x6E;
      case Qt::Key_Slash: return 0x6F;
      default: break;
    }
  }
  switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab, though it is the same key.
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Meta: return 0x5B;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    default: return 0;
  }
}

// The US layout's keys by evdev code: the digit row, the letters and the
// punctuation keys (Windows' OEM codes).
int FromScanCode(quint32 x_keycode) {
  // The subtraction below is unsigned and would wrap for smaller values.
  if (x_keycode < 8) return 0;
  static constexpr struct {
    unsigned evdev;
    int vk;
  } kUs[] = {
      {2, '1'}, {3, '2'}, {4, '3'}, {5, '4'}, {6, '5'}, {7, '6'}, {8, '7'}, {9, '8'}, {10, '9'},
      {11, '0'}, {12, 0xBD}, {13, 0xBB}, {16, 'Q'}, {17, 'W'}, {18, 'E'}, {19, 'R'}, {20, 'T'},
      {21, 'Y'}, {22, 'U'}, {23, 'I'}, {24, 'O'}, {25, 'P'}, {26, 0xDB}, {27, 0xDD}, {30, 'A'},
      {31, 'S'}, {32, 'D'}, {33, 'F'}, {34, 'G'}, {35, 'H'}, {36, 'J'}, {37, 'K'}, {38, 'L'},
      {39, 0xBA}, {40, 0xDE}, {41, 0xC0}, {43, 0xDC}, {44, 'Z'}, {45, 'X'}, {46, 'C'}, {47, 'V'},
      {48, 'B'}, {49, 'N'}, {50, 'M'}, {51, 0xBC}, {52, 0xBE}, {53, 0xBF}, {86, 0xE2},
  };
  for (const auto& key : kUs)
    if (key.evdev == x_keycode - 8) return key.vk;
  return 0;
}

}  // namespace

int VirtualKey(const QKeyEvent& event) {
  bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
  int code = FromQtKey(event.key(), keypad);
  // A Spanish Ñ key has no entry in FromQtKey; its X keycode 47 becomes evdev 39, which gives
  // 0xBA.
  return code ? code : FromScanCode(event.nativeScanCode());
}

// Meant for 0x41 to 0x5A only; other codes are not checked.
int QtKeyForLetter(int virtual_key) { return Qt::Key_A + (virtual_key - 0x41); }

}  // namespace webpane::qt
