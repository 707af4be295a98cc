/*
 * Flattens the dependency tree once, in the constructor, into an ordered list of lines; later
 * calls reread only ticks and greying. A check change goes to the node behind its line, and the
 * lines are then read back from the nodes, so the model holds no selection of its own. Parents are
 * indices into the list, so reordering or removing lines would break them. The answer leaves
 * through the state: component flags, or XUPD_CANCELLED.
 */
#include "ui/confirm_model.h"

#include <cstdio>

#include "deps.h"
#include "log.h"
#include "ui/details.h"

namespace velor::updater::gui {

namespace {

bool Available(const XDependency* node) {
  return node->component && (node->component->flags & XCOMP_AVAILABLE);
}

std::string Printed(const char* format, int a, int b, int c) {
  // Three ints of up to 11 characters, two separators and the terminator make 36 bytes, so 48 hold
  // either format.
  char text[48];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

XConfirmModel::XConfirmModel(XUpdaterState* state) : state_(state) {
  // Pre-order, carrying for each node the line that its children go under.
  struct Pending {
    XDependency* node;
    int under;
  };
  std::vector<Pending> stack;
  for (XDependency* top = state->dependencies; top; top = top->next) {
    stack.push_back({top, -1});
    while (!stack.empty()) {
      Pending p = stack.back();
      stack.pop_back();
      int under = p.under;
      if (Available(p.node)) {
        const XComponent* c = p.node->component;
        ConfirmLine line;
        line.node = p.node;
        line.parent = p.under;
        line.depth = p.under < 0 ? 0 : lines_[p.under].depth + 1;
        line.text = c->description;
        line.version = Printed("%d.%d.%d", c->newVersion, c->newUpdate, c->newSub);
        line.date = Printed("%02d-%02d-%04d", c->day, c->month, c->year);
        lines_.push_back(std::move(line));
        under = static_cast<int>(lines_.size()) - 1;
      }
      // Children pushed last first, so that they come off in order.
      std::vector<XDependency*> children;
      for (XDependency* ch = p.node->firstChild; ch; ch = ch->next) children.push_back(ch);
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, under});
    }
  }
  Refresh();
  // The first top-level line starts selected (its details show).
  current_ = lines_.empty() ? -1 : 0;
}

void XConfirmModel::Refresh() {
  for (ConfirmLine& line : lines_) {
    line.ticked = deps_has_flags(line.node, XCOMP_SELECTED);
    line.grey = !deps_can_select(line.node);
  }
}

void XConfirmModel::CheckChanged(int line, bool ticked) {
  if (line < 0 || line >= static_cast<int>(lines_.size())) return;
  if (ticked)
    deps_select(lines_[line].node);
  else
    deps_deselect(lines_[line].node);
  Refresh();
}

void XConfirmModel::SetCurrent(int line) {
  current_ = line >= 0 && line < static_cast<int>(lines_.size()) ? line : -1;
}

std::string XConfirmModel::Details() const {
  return current_ < 0 ? std::string() : DetailsText(*lines_[current_].node);
}

bool XConfirmModel::Accept() {
  // Looks through the component list, not the lines, so a selected component without a line counts
  // too.
  for (const XComponent* c = state_->components; c; c = c->next) {
    if (c->flags & XCOMP_SELECTED) {
      XLogPrint(5, "El usuario quiere proceder con la actualizacion de \"%s\".\r\n",
                c->description.c_str());
      return true;
    }
  }
  XLogPrint(5, "El usuario no ha seleccionado ninguna actualizacion.\r\n");
  Refuse();
  return false;
}

void XConfirmModel::Refuse() {
  state_->Set(XUPD_CANCELLED);
  XLogPrint(5, "El usuario ha cancelado.\r\n");
}

}  // namespace velor::updater::gui
