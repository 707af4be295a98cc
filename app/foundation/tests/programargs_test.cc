// TProgramArgs: the program path as entry 0, options found by prefix
// ignoring case and removed once handled, and the one instance's owner.
#include "foundation/programargs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velor::foundation {
namespace {

TEST(ProgramArgsTest, FindOptionByPrefixThenDelete) {
  std::vector<std::string> argv = {"-U", "ana", "-uBob"};
  TProgramArgs args(nullptr, argv);
  EXPECT_EQ(args.Count(), 4);
  std::int32_t index;
  const char* rest = args.FindOption("-u", index);
  ASSERT_NE(rest, nullptr);
  EXPECT_STREQ(rest, "");
  EXPECT_EQ(index, 1);
  args.Delete(1);
  rest = args.FindOption("-u", index);
  EXPECT_STREQ(rest, "Bob");
  EXPECT_EQ(index, 2);
  EXPECT_STREQ(args.FindOptionStr("-U"), "Bob");

  EXPECT_EQ(args.FindOption("-x", index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_THROW(args.Get(3), EXListError);
  EXPECT_THROW(args.Delete(3), EXListError);
}

TEST(ProgramArgsTest, EntryZeroIsTheRunningProgramAndNeverMatches) {
  std::vector<std::string> argv = {"buscar", "", "a b"};
  TProgramArgs args(nullptr, argv);
  std::string path = args.Get(0).Str();
  EXPECT_EQ(path, RunningProgramPath());
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  std::int32_t index;
  EXPECT_EQ(args.FindOption(path.substr(0, 2).c_str(), index), nullptr);
  EXPECT_EQ(index, -1);
  // Arguments stay as given: an empty one and one with a blank are entries
  // of their own.
  EXPECT_EQ(args.Get(2).Str(), "");
  EXPECT_EQ(args.Get(3).Str(), "a b");
}

TEST(ProgramArgsTest, TheProcessInstanceIsOwnedByTheApplicationRoot) {
  TProgramArgs& args = ProgramArgs();
  EXPECT_EQ(&args, &ProgramArgs());
  EXPECT_EQ(args.Owner(), &ApplicationRoot());
  EXPECT_EQ(args.Get(0).Str(), RunningProgramPath());
  // The test program runs without arguments of its own beyond gtest's.
  for (std::int32_t i = 1; i < args.Count(); ++i)
    EXPECT_EQ(args.Get(i).Str().rfind("--gtest", 0), 0u) << args.Get(i).Str();
}

}  // namespace
}  // namespace velor::foundation
