// The fixed forms scaled to the desktop font. Their positions and sizes were
// laid out in pixels for one font, the design font (9 points at 96 pixels an
// inch, 12 pixels to the em); a desktop font of another size leaves their
// captions cut and their controls squeezed. As the Windows class library
// scales a form when the screen's resolution differs from the one it was
// designed at, a form here is scaled as a whole by the ratio of the font in
// use to the design font: the positions and sizes it set, and the fonts it
// gave in design sizes, together.
//
// Never below 1: a smaller font leaves the form as designed, since the
// style's own parts (frames, arrows, check marks) do not shrink with it.
#pragma once

#include <QRect>
#include <QSize>

#include "ui/font.h"

class QWidget;

namespace velor::ui::qt {

struct FormScale {
  // Pixels of the form per design pixel: the em of the application's font on
  // the form's screen over the design em.
  double size = 1;
  // Points of a font given in a design size per design point: `size` less
  // what the screen's resolution already gives a size in points.
  double font = 1;
  bool Scales() const { return size != 1 || font != 1; }
};

// The scale of the application's font on the screen of `form` (its logical
// resolution), from the font's size alone: nothing is drawn or measured.
FormScale FormScaleOf(const QWidget& form);

// A design length, position or size at `scale`.
int Scaled(int design, double scale);
QSize Scaled(QSize design, double scale);
QRect Scaled(const QRect& design, double scale);
// A font given in a design size, at `scale.font` (never below 1 point).
Font Scaled(Font design, const FormScale& scale);

// A control whose place or font also lives in a model of its own: after
// the scaling has placed it, it brings its model along (the bounds it now
// has, its design font at `scale.font`).
class ScalesWithForm {
 public:
  virtual void ScaleWithForm(const FormScale& scale) = 0;

 protected:
  ~ScalesWithForm() = default;
};

// Scales `form` as a whole by FormScaleOf(form): its size (and its fixed
// size or limits), and in it every widget the form placed: the geometry of
// the ones no layout places, the size limits of all (a fixed height, a
// largest width), the models of the ScalesWithForm controls. The insides
// of Qt's own compound widgets (a tab bar's arrows, a scroll area's bars)
// are theirs and left alone. Returns the scale used.
// requires: the form's design geometry is set, its font-fitted sizes and its
// stored place are not yet (they are the user's and the font's, not the
// design's); called once, at creation.
FormScale ScaleForm(QWidget& form);

}  // namespace velor::ui::qt
