// The flicker-free painting's bookkeeping. Qt already paints every widget
// through a back buffer, so nothing here paints: what stays is the table of
// which windows would take the off-screen painting (by the Windows class
// each widget stands for), the record kept with each attached window, the
// counts and results of the calls, and the clip marks added to the window's
// style, which the layout's overlap test reads (a window with the
// clip-siblings mark takes no part in it).
//
// What is attached, by class:
//   "#32770" (dialog)           kind 4, clip siblings and clip children added
//   any other top-level window  not attached
//   "Button"                    group box only: kind 3, clip marks added
//   "Static"                    left, centred or right text, bitmap or
//                               enhanced-metafile types; other types only
//                               with the centred-image style; never icon,
//                               simple, etched-horizontal or -vertical: kind 3
//   "Edit"                      multi-line only: kind 1
//   "msctls_progress32"         kind 1
//   "msctls_statusbar32", "ToolbarWindow32", "SysTabControl32",
//   "SysListView32", "SysTreeView32", "SysHeader32"
//                               kind 1, clip marks added
// Kinds: 1 paint off-screen and skip erasing, 2 the parent dialog's brush
// as background, 4 a dialog (only the clip marks change).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velor::updater::gui {

// The style bits the table reads and sets (their Windows values).
inline constexpr unsigned kWsClipSiblings = 0x04000000;
inline constexpr unsigned kWsClipChildren = 0x02000000;
inline constexpr unsigned kBsTypeMask = 0x0F, kBsGroupBox = 0x07;
inline constexpr unsigned kSsTypeMask = 0x1F, kSsLeft = 0x00, kSsCenter = 0x01, kSsRight = 0x02,
                          kSsIcon = 0x03, kSsSimple = 0x0B, kSsBitmap = 0x0E, kSsEnhMetafile = 0x0F,
                          kSsEtchedHorz = 0x10, kSsEtchedVert = 0x11, kSsEtchedFrame = 0x12,
                          kSsCenterImage = 0x200;
inline constexpr unsigned kEsMultiline = 0x04;

// The record kept with an attached window.
struct XNoFlickData {
  int kind = 0;
  unsigned savedClip = 0;  // the window's clip marks before the attach
};

// A window as the table sees it: the Windows class it stands for, its
// style, whether it is top-level, its children in order, and its record.
struct XNoFlickWindow {
  std::string cls;
  unsigned style = 0;
  bool topLevel = false;
  std::vector<XNoFlickWindow*> children;
  std::optional<XNoFlickData> record;
};

// What the table gives a window: its kind (0: not wanted) and the clip
// marks added.
struct XNoFlickClass {
  int kind = 0;
  unsigned addStyle = 0;
};
XNoFlickClass XNoFlickClassify(const XNoFlickWindow& w);

// 1 attached (or already attached: nothing changes), 0 not wanted, -1 no
// window.
int XNoFlickAttach(XNoFlickWindow* w);
// 1 when it was attached: the earlier clip marks back, the record freed;
// else 0.
int XNoFlickDetach(XNoFlickWindow* w);
// Frees the record (the window's end).
void XNoFlickFree(XNoFlickWindow* w);

// Flags: 1 attach (else detach), 2 the window itself, 4 its children and
// all their descendants (each child with its own descendants first, then
// the window itself). The number of windows attached (or detached), or -1
// as soon as one call gives -1.
int XNoFlickApply(XNoFlickWindow* w, int flags);

}  // namespace velor::updater::gui
