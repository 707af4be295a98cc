// Dialog 113 ("Confirmación de actualizaciones") as a pure model: the lines
// of its tree list drawn from the dependency tree, their ticks and greying
// from the tree's selection rules, the details of the current line, and
// what Aceptar and Cancelar do.
//
// Lines: every node whose component is available, in pre-order; a line's
// parent is the line of its nearest available ancestor (none: a top-level
// line). Ticks always equal XCOMP_SELECTED and a line is grey when its node
// cannot be selected (deps_can_select): after every check change the ticks
// are read back, so a tick the rules refuse snaps back.
#pragma once

#include <string>
#include <vector>

#include "state.h"

namespace velor::updater::gui {

// Control ids of dialog 113.
inline constexpr int kIdIcon = 1008;
inline constexpr int kIdText = 1009;
inline constexpr int kIdTreeList = 1005;
inline constexpr int kIdDetails = 1007;
inline constexpr int kIdLine = 1010;
inline constexpr int kIdAccept = 1;
inline constexpr int kIdRefuse = 2;

struct ConfirmLine {
  XDependency* node = nullptr;
  int parent = -1;  // line index, -1 at the top
  int depth = 0;
  std::string text;     // the component's description (raw bytes)
  std::string version;  // "%d.%d.%d" offered
  std::string date;     // "%02d-%02d-%04d"
  bool ticked = false;
  bool grey = false;
};

class XConfirmModel {
 public:
  // requires: state outlives the model.
  explicit XConfirmModel(XUpdaterState* state);

  const std::vector<ConfirmLine>& Lines() const { return lines_; }
  // Ticks and greying from the components, for every line.
  void Refresh();
  // The tree reports line `line`'s new check image: ticked selects, not
  // ticked deselects (both through the tree's rules), then Refresh.
  void CheckChanged(int line, bool ticked);
  // A click on the state image or Space: the image flips, then reports.
  void Toggle(int line) { CheckChanged(line, !lines_.at(line).ticked); }

  // The current line (-1 none; the first line at the start) and its
  // details text (CR LF breaks).
  int Current() const { return current_; }
  void SetCurrent(int line);
  std::string Details() const;

  // Aceptar: true (close with OK) when a component is selected, logging the
  // first one; otherwise the run is cancelled and false. Cancelar, Esc or
  // Close: cancels the run.
  bool Accept();
  void Refuse();

 private:
  XUpdaterState* state_;
  std::vector<ConfirmLine> lines_;
  int current_ = -1;
};

}  // namespace velor::updater::gui
