/*
 * Exercises the fatal-exit path: a message is formatted, passed to an installed handler or written
 * to stderr, and the process then ends with the given status. The handler, exit hook and beep hook
 * are process-wide switches, so each case sets the ones it depends on. Cases that end the process
 * run in a death-test child, where their settings vanish with it; the others run in the test
 * process itself and share its state.
 */
#include "util/fatal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "codepage/codepage.h"

namespace velor::util {
namespace {

using codepage::Oem;

// The first test expects the accented letter as the UTF-8 bytes c3 a1.
constexpr auto kPageMessage = Oem("%s: dbNewPage: No hay páginas\n");

void ExitHookWrites() {
  std::fputs("exit hook ran\n", stderr);
}

void HandlerReports(const char* text, int status) {
  std::fprintf(stderr, "handler %d [%s]", status, text);
}

// Owns a copy of the text, so it stays readable after the throw has unwound the frames below the
// test.
struct Thrown {
  std::string text;
  int status;
};
void HandlerThrows(const char* text, int status) {
  throw Thrown{text, status};
}

TEST(FatalDeathTest, WithoutHandlerWritesUtf8AndExits) {
  EXPECT_EXIT(
      {
        SetFatalHandler(false, nullptr);
        SetExitHook(false, nullptr);
        Fatal(34, kPageMessage.c_str(), "FILE-I.IDF");
      },
      ::testing::ExitedWithCode(34), "^FILE-I.IDF: dbNewPage: No hay p\xc3\xa1ginas\n$");
}

TEST(FatalDeathTest, ExitHookRunsFirstWhenOn) {
  EXPECT_EXIT(
      {
        SetFatalHandler(false, nullptr);
        EXPECT_TRUE(SetExitHook(true, ExitHookWrites));
        Fatal(2, "AgrMinName ERROR.\n");
      },
      ::testing::ExitedWithCode(2), "^exit hook ran\nAgrMinName ERROR.\n$");
  // Off: the hook is not run.
  EXPECT_EXIT(
      {
        SetFatalHandler(false, nullptr);
        EXPECT_FALSE(SetExitHook(false, ExitHookWrites));
        Fatal(2, "plain %d\n", 7);
      },
      ::testing::ExitedWithCode(2), "^plain 7\n$");
}

// The handler returns normally, yet status 34 still ends the process. The anchored pattern also
// leaves no room for the exit hook's line, although that hook is on.
TEST(FatalDeathTest, HandlerGetsTextAndStatusThenTheProcessExits) {
  EXPECT_EXIT(
      {
        SetExitHook(true, ExitHookWrites);
        SetFatalHandler(true, HandlerReports);
        Fatal(34, "%s: ReadPage: Error leyendo pag %d\n", "X.IDF", 12);
      },
      ::testing::ExitedWithCode(34), "^handler 34 \\[X.IDF: ReadPage: Error leyendo pag 12\n\\]$");
}

TEST(FatalTest, HandlerMayThrowToUnwind) {
  SetFatalHandler(true, HandlerThrows);
  try {
    Fatal(34, "%s %05d", "code", 17825);
    ADD_FAILURE() << "Fatal returned";
  } catch (const Thrown& t) {
    EXPECT_EQ(t.text, "code 17825");
    EXPECT_EQ(t.status, 34);
  }
  // Unwinding by an exception leaves the handler installed.
  EXPECT_EQ(GetFatalHandler(), &HandlerThrows);
  // Off wins over the pointer passed with it, and later tests start without a handler.
  SetFatalHandler(false, HandlerThrows);
  EXPECT_EQ(GetFatalHandler(), nullptr);
}

TEST(FatalTest, ExitHookQueryFollowsTheSwitch) {
  EXPECT_TRUE(SetExitHook(true, ExitHookWrites));
  EXPECT_TRUE(ExitHookOn());
  EXPECT_FALSE(SetExitHook(true, nullptr)) << "on without a hook is off";
  EXPECT_FALSE(ExitHookOn());
}

int g_beeps = 0;
// Starts at a value other than 0, so the check for type 0 proves the hook stored it.
unsigned g_beep_type = 99;
void CountBeep(unsigned type) {
  ++g_beeps;
  g_beep_type = type;
}

TEST(FatalTest, BeepHookAndSleep) {
  Beep(0);  // the default does nothing
  SetBeepHook(CountBeep);
  Beep(0);
  EXPECT_EQ(g_beeps, 1);
  EXPECT_EQ(g_beep_type, 0u);
  SetBeepHook(nullptr);
  Beep(0);
  EXPECT_EQ(g_beeps, 1);
  // A steady clock is immune to wall-clock changes, and only a lower bound is checked because a
  // sleep may overrun.
  auto t0 = std::chrono::steady_clock::now();
  SleepMs(20);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace velor::util
