/*
 * Sorts windows into treatment kinds by class name and style, and attaches or detaches a record on
 * them. Attaching saves the clip bits before adding new ones, and detaching needs that record to
 * put them back. XNoFlickApply walks a window tree by flag bits: 1 chooses attach over detach, 2
 * takes in the window itself, 4 its children.
 */
#include "ui/noflick.h"

namespace velor::updater::gui {

namespace {

constexpr unsigned kClipMarks = kWsClipSiblings | kWsClipChildren;

bool StaticWanted(unsigned style) {
  switch (style & kSsTypeMask) {
    case kSsLeft:
    case kSsCenter:
    case kSsRight:
    case kSsBitmap:
    case kSsEnhMetafile:
      return true;
    case kSsIcon:
    case kSsSimple:
    case kSsEtchedHorz:
    case kSsEtchedVert:
      return false;
    default:
      return (style & kSsCenterImage) != 0;
  }
}

}  // namespace

XNoFlickClass XNoFlickClassify(const XNoFlickWindow& w) {
  const std::string& c = w.cls;
  // Tested before topLevel, so a dialog is classified even when it is a top-level window.
  if (c == "#32770") return {4, kClipMarks};
  if (w.topLevel) return {};
  if (c == "Button") return (w.style & kBsTypeMask) == kBsGroupBox ? XNoFlickClass{3, kClipMarks} : XNoFlickClass{};
  if (c == "Static") return StaticWanted(w.style) ? XNoFlickClass{3, 0} : XNoFlickClass{};
  if (c == "Edit") return (w.style & kEsMultiline) ? XNoFlickClass{1, 0} : XNoFlickClass{};
  if (c == "msctls_progress32") return {1, 0};
  if (c == "msctls_statusbar32" || c == "ToolbarWindow32" || c == "SysTabControl32" ||
      c == "SysListView32" || c == "SysTreeView32" || c == "SysHeader32")
    return {1, kClipMarks};
  return {};
}

int XNoFlickAttach(XNoFlickWindow* w) {
  if (!w) return -1;
  // A second attach must not save again: the style by then holds the added marks, and the earlier
  // bits would be lost.
  if (w->record) return 1;
  const XNoFlickClass k = XNoFlickClassify(*w);
  if (k.kind == 0) return 0;
  w->record = XNoFlickData{k.kind, w->style & kClipMarks};
  w->style |= k.addStyle;
  return 1;
}

int XNoFlickDetach(XNoFlickWindow* w) {
  if (!w || !w->record) return 0;
  // Both clip bits return to their saved values, whatever was set in between.
  w->style = (w->style & ~kClipMarks) | w->record->savedClip;
  XNoFlickFree(w);
  return 1;
}

void XNoFlickFree(XNoFlickWindow* w) {
  if (w) w->record.reset();
}

int XNoFlickApply(XNoFlickWindow* w, int flags) {
  if (!w) return -1;
  int count = 0;
  if (flags & 4) {
    for (XNoFlickWindow* child : w->children) {
      // Children get bit 2 added, so flags 5 reaches the descendants but not `w` itself. A null
      // child ends the walk with -1, and windows already handled stay as they are.
      const int n = XNoFlickApply(child, flags | 2);
      if (n < 0) return -1;
      count += n;
    }
  }
  if (flags & 2) {
    const int n = (flags & 1) ? XNoFlickAttach(w) : XNoFlickDetach(w);
    if (n < 0) return -1;
    count += n;
  }
  return count;
}

}  // namespace velor::updater::gui
