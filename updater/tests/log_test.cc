/*
 * Checks the log's line format, level filter and sink handling by writing through XLogPrint into a
 * scratch file and comparing the bytes read back. The fixture opens the file and starts the log on
 * a frozen clock in UTC; a test then attaches XLogWrite as the sink with a level, and the state
 * passed along carries the file and console descriptors. Without a sink, or after XLogTerm, lines
 * are dropped.
 */
#include "log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "codepage/codepage.h"
#include "fixture.h"
#include "init.h"
#include "state.h"

namespace velor::updater {
namespace {

using testing::Scratch;

// 2026-03-04 05:06:07 UTC.
std::time_t FixedClock() {
  return 1772600767;
}

// A log writing into a file of a scratch folder at a set level, on a fixed
// clock in a set time zone.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    XLogSetClock(FixedClock);
    state_.logFile = ::open(dir_("log").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(state_.logFile, 0);
    state_.Set(XUPD_LOGFILE);
    XLogInit();
  }
  void TearDown() override {
    // The sink goes first, then the log, then the clock and the descriptor, so that no line can
    // reach a file that is already closed.
    XLogSetSink(0, nullptr, &state_);
    XLogTerm();
    XLogSetClock(nullptr);
    ::close(state_.logFile);
    ::unsetenv("TZ");
    ::tzset();
  }
  void Attach(int level) { XLogSetSink(level, XLogWrite, &state_); }
  std::string Text() { return dir_.Read("log"); }

  Scratch dir_;
  XUpdaterState state_;
};

TEST_F(LogTest, LineFormatByteForByte) {
  Attach(5);
  XLogPrint(3, "Iniciando %s %d.\r\n", "query", 7);
  XLogPrint(5, "sin fin de linea");
  EXPECT_EQ(Text(), "3 2026-03-04 05:06:07 Iniciando query 7.\r\n5 2026-03-04 05:06:07 sin fin de linea");
}

// In a TZ string the offset counts west of Greenwich, so CET-1 is one hour ahead of UTC and
// 05:06:07 becomes 06:06:07.
TEST_F(LogTest, LocalTimeFollowsTheZone) {
  ::setenv("TZ", "CET-1", 1);
  ::tzset();
  Attach(5);
  XLogPrint(5, "x\r\n");
  EXPECT_EQ(Text(), "5 2026-03-04 06:06:07 x\r\n");
}

TEST_F(LogTest, ALongMessageFillsExactlyTheLineLimit) {
  Attach(5);
  std::string big(5000, 'a');
  XLogPrint(5, "%s\r\n", big.c_str());
  std::string text = Text();
  // The 22 bytes of prefix count towards the limit, so it is the message that gets cut, together
  // with its line end.
  EXPECT_EQ(text.size(), static_cast<std::size_t>(kLogLineMax));
  EXPECT_EQ(text.substr(0, 22), "5 2026-03-04 05:06:07 ");
  EXPECT_EQ(text.back(), 'a') << "cut: no line end";
}

TEST_F(LogTest, Levels) {
  struct Case {
    int set;
    std::string written;  // the levels of 1..7 that get through
  } cases[] = {{-1, "1234567"}, {0, ""}, {5, "12345"}, {7, "1234567"}, {2, "12"}};
  for (const Case& c : cases) {
    // The file is not opened with O_APPEND, so truncating leaves the offset where it was. Without
    // the seek, the next line would follow a gap of zero bytes.
    ASSERT_EQ(::ftruncate(state_.logFile, 0), 0);
    ::lseek(state_.logFile, 0, SEEK_SET);
    Attach(c.set);
    for (int level = 1; level <= 7; ++level) XLogPrint(level, "%d", level);
    std::string levels;
    std::string text = Text();
    // A record is the 22-byte prefix plus one digit, 23 bytes with no line end, so offset 22 holds
    // the digit.
    for (std::size_t at = 0; at < text.size(); at += 23) levels += text[at + 22];
    EXPECT_EQ(levels, c.written) << "set level " << c.set;
  }
  // The call returns the level it replaces, here the 2 of the last case.
  EXPECT_EQ(XLogSetLevel(5), 2);
}

TEST_F(LogTest, DroppedBeforeInitAfterTermAndFromInsideTheSink) {
  Attach(5);
  XLogTerm();
  XLogPrint(1, "after term\r\n");
  XLogInit();
  // A sink that logs again: the inner call is dropped, the outer line stays.
  XLogSetSink(5, [](int level, const char* format, va_list args, XUpdaterState* context) {
    // Level 1 would pass the set level of 5, so it is the nesting and not the filter that drops
    // this line.
    XLogPrint(1, "inner\r\n");
    XLogWrite(level, format, args, context);
  }, &state_);
  XLogPrint(2, "outer\r\n");
  EXPECT_EQ(Text(), "2 2026-03-04 05:06:07 outer\r\n");
  // Without a sink nothing is written.
  XLogSetSink(0, nullptr, &state_);
  XLogPrint(1, "no sink\r\n");
  EXPECT_EQ(Text(), "2 2026-03-04 05:06:07 outer\r\n");
}

TEST_F(LogTest, TwoThreadsNeverMixLines) {
  Attach(5);
  auto writer = [](char c) {
    std::string text(300, c);
    for (int i = 0; i < 300; ++i) XLogPrint(5, "%s\r\n", text.c_str());
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  std::string text = Text();
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    std::string body = text.substr(at + 22, end - at - 22);
    EXPECT_TRUE(body == std::string(300, 'a') || body == std::string(300, 'b')) << body;
    at = end + 2;
  }
  // Two threads with 300 lines each: none may be lost.
  EXPECT_EQ(lines, 600u);
}

TEST_F(LogTest, ErrorCodeAndZipErrorLines) {
  // Nine calls give five lines. Code 0, a missing state and the negative code write nothing,
  // though XLogZipError does write its -103. An empty text counts like a null one, and 9999 has no
  // system text, so its line ends after the number. For 404 the HTTP status in the state gives the
  // text.
  Attach(5);
  XLogErrorCode(&state_, "Error enviando", 12029);
  XLogErrorCode(&state_, nullptr, 13);
  XLogErrorCode(&state_, "", 9999);
  XLogErrorCode(&state_, "sin codigo", 0);
  XLogErrorCode(nullptr, "sin estado", 5);
  XLogErrorCode(&state_, "negativo", -204);
  state_.httpStatus = 404;
  XLogErrorCode(&state_, nullptr, 404);
  XLogZipError(-103);
  XLogZipError(0);
  std::string p = "2 2026-03-04 05:06:07 ";
  EXPECT_EQ(Text(), codepage::FromUtf8(codepage::Page::Cp1252,
                                       p + "Error enviando. Codigo: 12029. No se pudo establecer "
                                           "una conexión con el servidor.\r\n" +
                                           p + "Codigo: 13. Los datos no son válidos.\r\n" + p +
                                           "Codigo: 9999.\r\n" + p +
                                           "Codigo: 404. Estado HTTP 404.\r\n" + p +
                                           "Error en archivo descargado. Codigo: -103.\r\n"));
}

TEST_F(LogTest, TheConsoleGetsUtf8AndTheFileTheSystemsBytes) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  state_.console = pipe_fds[1];
  state_.Set(XUPD_CONSOLE);
  Attach(5);
  XLogPrint(5, "%s\r\n", codepage::Ansi("válido").c_str());
  ::close(pipe_fds[1]);
  char got[64] = {};
  ASSERT_GT(::read(pipe_fds[0], got, sizeof got - 1), 0);
  ::close(pipe_fds[0]);
  EXPECT_EQ(std::string(got), "5 2026-03-04 05:06:07 válido\r\n");
  EXPECT_EQ(Text(), "5 2026-03-04 05:06:07 " + std::string(codepage::Ansi("válido")) + "\r\n");
}

}  // namespace
}  // namespace velor::updater
