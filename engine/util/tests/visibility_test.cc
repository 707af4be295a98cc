// Two shared libraries that both link the utility module keep separate
// state and export none of its symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "util/fatal.h"

extern "C" {
// One set of functions per library, told apart by prefix. The signatures must match the
// definitions in visibility_lib.cc by hand: C linkage carries no parameter types, so the linker
// cannot notice a difference.
const char* vis_a_next_piece(const char* text, int width, int* length);
const char* vis_b_next_piece(const char* text, int width, int* length);
void vis_a_set_code(int code);
void vis_b_set_code(int code);
int vis_a_get_code();
int vis_b_get_code();
void vis_a_set_handler(velor::util::FatalHandler handler);
void vis_b_set_handler(velor::util::FatalHandler handler);
int vis_a_has_handler();
int vis_b_has_handler();
void vis_a_fatal(int status, const char* text);
void vis_b_fatal(int status, const char* text);
}

namespace {

struct FromHandler {
  std::string text;
  int status;
};
// Leaves the fatal call by an exception, so the test goes on and can inspect what the handler
// received. The text is copied into the exception.
void Throwing(const char* text, int status) {
  throw FromHandler{text, status};
}

TEST(VisibilityTest, EachLibraryKeepsItsOwnState) {
  int len = 0;
  // The two texts are interleaved on purpose: with one shared position, the next call into the
  // first library would go on in "alfa beta" instead of giving "dos".
  ASSERT_NE(vis_a_next_piece("uno dos tres", 3, &len), nullptr);
  ASSERT_NE(vis_b_next_piece("alfa beta", 4, &len), nullptr);
  // Each library goes on with its own text.
  const char* a = vis_a_next_piece(nullptr, 3, &len);
  EXPECT_EQ(std::string(a, len), "dos");
  const char* b = vis_b_next_piece(nullptr, 4, &len);
  EXPECT_EQ(std::string(b, len), "beta");

  vis_a_set_code(15003);
  vis_b_set_code(15025);
  EXPECT_EQ(vis_a_get_code(), 15003);
  EXPECT_EQ(vis_b_get_code(), 15025);

  vis_a_set_handler(Throwing);
  vis_b_set_handler(nullptr);
  EXPECT_TRUE(vis_a_has_handler());
  EXPECT_FALSE(vis_b_has_handler());
  try {
    vis_a_fatal(34, "Error A");
    ADD_FAILURE() << "returned";
  } catch (const FromHandler& f) {
    EXPECT_EQ(f.text, "Error A");
    EXPECT_EQ(f.status, 34);
  }
  // The handler outlives the test, so it is taken out again.
  vis_a_set_handler(nullptr);
}

TEST(VisibilityDeathTest, ALibraryWithoutHandlerExitsOnItsOwn) {
  vis_a_set_handler(Throwing);
  // Only the other library has a handler. If the state were shared, this call would throw instead
  // of ending the child process with status 2.
  EXPECT_EXIT(vis_b_fatal(2, "Error B\n"), ::testing::ExitedWithCode(2), "Error B");
  vis_a_set_handler(nullptr);
}

// Returns nm's demangled list of the symbols the library defines for dynamic linking, or an empty
// string when the command cannot be started.
std::string DynamicSymbols(const char* library) {
  std::string command = std::string(VIS_NM) + " -D -C --defined-only " + library;
  std::FILE* p = ::popen(command.c_str(), "r");
  std::string out;
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << command;
  return out;
}

TEST(VisibilityTest, NoModuleSymbolIsExported) {
  for (const char* lib : {VIS_A_PATH, VIS_B_PATH}) {
    std::string symbols = DynamicSymbols(lib);
    // Finding a known export first shows that the listing was read; an empty one would pass the
    // absence check below.
    EXPECT_NE(symbols.find("_next_piece"), std::string::npos) << lib << "\n" << symbols;
    EXPECT_EQ(symbols.find("velor::"), std::string::npos) << lib << "\n" << symbols;
  }
}

}  // namespace
