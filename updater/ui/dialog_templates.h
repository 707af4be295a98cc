// The two dialog templates of the updater, in dialog units of their font
// ("MS Sans Serif" 8): x * average character width / 4, y * text height / 8
// (DialogUnitsRect in ui/layout.h). Statics without an id are -1.
#pragma once

namespace velor::updater::gui {

struct DialogControl {
  int id;
  int x, y, w, h;
};

// Dialog 101, "Velor - Actualizador".
inline constexpr int kProgressWidth = 194, kProgressHeight = 110;
inline constexpr DialogControl kProgressControls[] = {
    {1001, 7, 7, 180, 33},   // animation
    {-1, 7, 44, 25, 8},      // "Estado:"
    {1002, 36, 44, 151, 8},  // status line
    {-1, 7, 57, 40, 8},      // "Completado:"
    {1003, 49, 57, 138, 8},  // counter
    {1000, 7, 73, 180, 9},   // progress bar
    {2, 137, 89, 50, 14},    // Cancelar
};

// Dialog 113, "Confirmación de actualizaciones".
inline constexpr int kConfirmWidth = 316, kConfirmHeight = 265;
inline constexpr DialogControl kConfirmControls[] = {
    {1008, 7, 7, 21, 20},     // information icon
    {1009, 37, 7, 272, 22},   // the text
    {1005, 7, 34, 302, 100},  // tree list
    {1007, 7, 138, 302, 95},  // details
    {1010, 7, 238, 302, 1},   // etched line
    {1, 202, 244, 50, 14},    // Aceptar
    {2, 259, 244, 50, 14},    // Cancelar
};

}  // namespace velor::updater::gui
