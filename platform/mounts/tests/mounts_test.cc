/*
 * Feeds made-up mountinfo lines to ParseMountInfo and compares the roots it returns, so no real
 * mount is needed. Line wraps one mount point in an otherwise fixed record, and the tests vary
 * that point, the number of lines and their order.
 */
#include "mounts/mounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velor::mounts {
namespace {

std::string Line(const std::string& point) {
  // Four fields precede the point, making it the fifth. It is inserted as given, so callers write
  // any escapes themselves.
  return "36 35 98:0 / " + point + " rw,noatime master:1 - iso9660 /dev/sr0 ro\n";
}

TEST(MountInfoTest, DepthsAccepted) {
  struct Case {
    const char* point;
    bool medium;
  } cases[] = {
      {"/media/cdrom", true},
      {"/media/root/DISK", true},
      {"/run/media/root/DISK", true},
      {"/mnt/usb", true},
      {"/media", false},
      {"/media/a/b/c", false},
      {"/run/media/root", false},
      {"/run/media/a/b/c", false},
      {"/run/user/0", false},
      {"/mnt", false},
      {"/mnt/a/b", false},
      {"/", false},
      {"/home/x", false},
      {"/media/..", false},
      {"/mnt/.", false},
      {"/media//x", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> want;
    if (c.medium) want.push_back(std::string(c.point) + "/");
    EXPECT_EQ(want, ParseMountInfo(Line(c.point))) << c.point;
  }
}

TEST(MountInfoTest, EscapesDuplicatesOrderAndBadLines) {
  // The parser sees single backslashes. "\04" is one digit short, "\9xy" is not octal, "\000"
  // decodes to NUL and "1 2 3 4" has no fifth field, so those lines yield nothing.
  std::string text = Line("/mnt/zz") + Line("/media/root/MY\\040DISK") + Line("/mnt/zz") +
                     Line("/media/a\\134b") + "garbage\n" + "1 2 3 4\n" + Line("/mnt/bad\\04") +
                     Line("/mnt/bad\\9xy") + Line("/mnt/nul\\000") + Line("/media/tab\\011x");
  std::vector<std::string> want = {"/media/a\\b/", "/media/root/MY DISK/", "/media/tab\tx/",
                                   "/mnt/zz/"};
  EXPECT_EQ(want, ParseMountInfo(text));
  EXPECT_TRUE(ParseMountInfo("").empty());
}

TEST(MountInfoTest, MoreThanTwentySixAllKept) {
  std::string text;
  // Counting from 100 keeps the names equally long, so bytewise order is also numeric order.
  for (int i = 0; i < 30; ++i) text += Line("/mnt/m" + std::to_string(100 + i));
  std::vector<std::string> roots = ParseMountInfo(text);
  ASSERT_EQ(30u, roots.size());
  EXPECT_EQ("/mnt/m100/", roots.front());
  EXPECT_EQ("/mnt/m129/", roots.back());
}

}  // namespace
}  // namespace velor::mounts
