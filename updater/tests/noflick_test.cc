/*
 * Checks which windows get an attachment record, judged by class and style, and how their clip
 * bits change on attaching and come back on detaching. The window tree is built from
 * XNoFlickWindow objects linked by child pointers. XNoFlickAttach and XNoFlickDetach deal with one
 * window; XNoFlickApply walks the tree below the window it is given and returns how many it
 * handled, or -1 for null.
 */
#include "ui/noflick.h"

#include <gtest/gtest.h>

#include <vector>


namespace velor::updater::gui {
namespace {

constexpr unsigned kClip = kWsClipSiblings | kWsClipChildren;

// The children are held as plain pointers, so the windows they point to must outlive the parent.
XNoFlickWindow Window(const char* cls, unsigned style = 0, bool top_level = false,
                      std::vector<XNoFlickWindow*> children = {}) {
  XNoFlickWindow w;
  w.cls = cls;
  w.style = style;
  w.topLevel = top_level;
  w.children = std::move(children);
  return w;
}

TEST(NoFlickTest, WhatIsAttachedByClassAndStyle) {
  struct Case {
    const char* cls;
    unsigned style;
    bool topLevel;
    int kind;  // 0: not attached
    unsigned added;
  };
  // Bits beyond the static type can decide: the centre-image bit gets an etched frame attached as
  // kind 3, while an icon stays out with or without it.
  const Case cases[] = {
      {"#32770", 0, true, 4, kClip},
      {"Static", kSsLeft, true, 0, 0},  // another top-level window
      {"Button", kBsGroupBox, false, 3, kClip},
      {"Button", 0x00, false, 0, 0},  // a push button
      {"Button", 0x03, false, 0, 0},  // a check box
      {"Static", kSsLeft, false, 3, 0},
      {"Static", kSsCenter, false, 3, 0},
      {"Static", kSsRight, false, 3, 0},
      {"Static", kSsBitmap, false, 3, 0},
      {"Static", kSsEnhMetafile, false, 3, 0},
      {"Static", kSsIcon, false, 0, 0},
      {"Static", kSsIcon | kSsCenterImage, false, 0, 0},
      {"Static", kSsSimple, false, 0, 0},
      {"Static", kSsEtchedHorz, false, 0, 0},
      {"Static", kSsEtchedVert | kSsCenterImage, false, 0, 0},
      {"Static", kSsEtchedFrame, false, 0, 0},
      {"Static", kSsEtchedFrame | kSsCenterImage, false, 3, 0},
      {"Edit", kEsMultiline, false, 1, 0},
      {"Edit", 0, false, 0, 0},
      {"msctls_progress32", 0, false, 1, 0},
      {"msctls_statusbar32", 0, false, 1, kClip},
      {"ToolbarWindow32", 0, false, 1, kClip},
      {"SysTabControl32", 0, false, 1, kClip},
      {"SysListView32", 0, false, 1, kClip},
      {"SysTreeView32", 0, false, 1, kClip},
      {"SysHeader32", 0, false, 1, kClip},
      {"VelorTreeListWndClass", 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    XNoFlickWindow w = Window(c.cls, c.style, c.topLevel);
    // A window that is not attached has to stay as it was: no record and, with added at 0, the
    // same style.
    EXPECT_EQ(XNoFlickAttach(&w), c.kind ? 1 : 0) << c.cls << " " << c.style;
    EXPECT_EQ(w.record ? w.record->kind : 0, c.kind) << c.cls << " " << c.style;
    EXPECT_EQ(w.style, c.style | c.added) << c.cls << " " << c.style;
  }
  EXPECT_EQ(XNoFlickAttach(nullptr), -1);
}

// A dialog with a group box (holding a multi-line edit and a button), an
// icon and a text: attached children first, counted once however often,
// and detached back to the clip marks each window had.
TEST(NoFlickTest, ApplyWalksTheTreeAndDetachRestoresTheMarks) {
  XNoFlickWindow edit = Window("Edit", kEsMultiline);
  XNoFlickWindow button = Window("Button");
  XNoFlickWindow group = Window("Button", kBsGroupBox | kWsClipSiblings, false, {&edit, &button});
  XNoFlickWindow icon = Window("Static", kSsIcon);
  XNoFlickWindow text = Window("Static", kSsLeft);
  XNoFlickWindow dialog = Window("#32770", 0, true, {&group, &icon, &text});

  // The value 4 walks the descendants, 2 takes the window itself, and 1 attaches where its absence
  // detaches. Group, edit and text make 3; the dialog brings the count to 4.
  EXPECT_EQ(XNoFlickApply(&dialog, 1 | 4), 3) << "the children only";
  EXPECT_FALSE(dialog.record);
  EXPECT_EQ(XNoFlickApply(&dialog, 7), 4);
  EXPECT_EQ(dialog.style, kClip);
  EXPECT_EQ(group.style, kBsGroupBox | kClip);
  EXPECT_EQ(group.record->savedClip, kWsClipSiblings);
  EXPECT_TRUE(edit.record && text.record);
  EXPECT_FALSE(button.record || icon.record);
  // Attached again: counted once more each, nothing changes.
  EXPECT_EQ(XNoFlickApply(&dialog, 7), 4);
  // Saving the marks a second time would store both clip bits, and detaching would then leave the
  // group with a mark it did not have before.
  EXPECT_EQ(group.record->savedClip, kWsClipSiblings);

  EXPECT_EQ(XNoFlickApply(&dialog, 2 | 4), 4);
  EXPECT_EQ(dialog.style, 0u);
  EXPECT_EQ(group.style, kBsGroupBox | kWsClipSiblings) << "the mark it had before";
  EXPECT_FALSE(dialog.record || group.record || edit.record || text.record);
  EXPECT_EQ(XNoFlickDetach(&group), 0) << "no longer attached";
  EXPECT_EQ(XNoFlickApply(nullptr, 7), -1);
}

}  // namespace
}  // namespace velor::updater::gui
