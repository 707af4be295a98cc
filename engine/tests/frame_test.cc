// The engine frame: result codes and texts, environments, handle validation
// and the fatal path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codepage/codepage.h"
#include "codes.h"
#include "env.h"
#include "fatal.h"
#include "handle.h"
#include "registry.h"
#include "util/fatal.h"
#include "winerror/winerror.h"

namespace velor::engine {
namespace {

using codepage::Page;

// Expected texts are written as readable UTF-8 literals and converted to code page 850 here, so
// the comparison is made on the bytes the engine itself returns.
std::string Oem(std::string_view utf8) {
  return codepage::FromUtf8(Page::Cp850, utf8);
}

TEST(CodeTexts, EveryCodeHasItsCp850Text) {
  struct Case {
    std::int32_t code;
    const char* utf8;
  };
  const Case cases[] = {
      {17777, "Memoria insuficiente"},
      {17779, "No hay mas registros en el archivo"},
      {17787, "El sistema ha denegado el acceso al archivo. Posiblemente esté bloqueado"},
      {17788, "Tamaño de registro demasiado pequeño"},
      {17794, "Archivo IDF dañado"},
      {17799, "Tabla de asignacion DTF dañada"},
      {17806, "Cabecera de Registro en archivo DTF dañada"},
      {17807, "Demasiadas secuencias de ordenación"},
      {17816, "ERROR: Garbage collection. Necesita revisión"},
      {17826, "ERROR: dbNewPage: No hay páginas"},
      {17831, "ERROR: Instale SHARE"},
      {17832, "ERROR: Tamaño de Registro insuficiente"},
  };
  // Streaming the code after the check prints the number that failed, which a bare text mismatch
  // in a table loop would not show.
  for (const Case& c : cases) EXPECT_EQ(DbCodeText(c.code), Oem(c.utf8)) << c.code;
  // The accented letters are cp850 bytes, not UTF-8 or 1252.
  EXPECT_STREQ(DbCodeText(17832), "ERROR: Tama\xA4o de Registro insuficiente");
  // The hex escape has to be followed by something that is not a hex digit, because the compiler
  // takes as many digits as it finds. Here the space after 82 ends it, and in the check above the
  // letter o does.
  EXPECT_NE(std::string(DbCodeText(17787)).find("est\x82 bloqueado"), std::string::npos);
  // The table samples the codes. This sweep asks only that a text exists, so a code added inside
  // the range without one fails here with its number.
  for (std::int32_t code = kDbFirstCode; code <= kDbLastCode; ++code)
    EXPECT_NE(DbCodeText(code), nullptr) << code;
  // The sweep demands a text for each code between the first and the last, so these two nulls also
  // fix the ends of the range: neither 17776 nor 17833 can lie inside it.
  EXPECT_EQ(DbCodeText(17776), nullptr);
  EXPECT_EQ(DbCodeText(17833), nullptr);
}

TEST(CodeTexts, ErrMsgCoversEachRange) {
  DbEnvironment* env = nullptr;
  ASSERT_EQ(velor::engine::dbAllocEnv(&env, 0, 0), 0);
  EXPECT_STREQ(dbGetErrMsg(env, 17778), DbCodeText(17778));
  // There are two different answers for a number without a text. Just above the last engine code
  // the result is NULL, while 20000 and -1 get a fixed sentence, so a caller must be ready for
  // NULL even though some unknown numbers do produce a string.
  EXPECT_EQ(dbGetErrMsg(env, 17833), nullptr);
  EXPECT_STREQ(dbGetErrMsg(env, 20000), "No hay mensaje de error.");
  EXPECT_STREQ(dbGetErrMsg(env, -1), "No hay mensaje de error.");
  // A Windows number: the system text, or NULL when it has none.
  EXPECT_STREQ(dbGetErrMsg(env, 2), THFileErrMsg(2));
  EXPECT_EQ(dbGetErrMsg(env, 17776), nullptr);
  // 0 takes the last error.
  env->last_error = 17801;
  EXPECT_STREQ(dbGetErrMsg(env, 0), DbCodeText(17801));
  velor::engine::dbFreeEnv(env);
}

TEST(CodeTexts, SystemTextsAreCp850InOneBuffer) {
  const char* two = THFileErrMsg(2);
  ASSERT_NE(two, nullptr);
  // The copy is taken now because the next THFileErrMsg call writes over the characters that two
  // points to.
  std::string copy = two;
  EXPECT_EQ(copy, Oem(winerror::SystemText(2)));
  // The text must stay on one line, so a line feed must not come through with the system message.
  EXPECT_EQ(copy.find('\n'), std::string::npos);
  const char* five = THFileErrMsg(5);
  ASSERT_NE(five, nullptr);
  // EXPECT_EQ on two char pointers compares addresses, which is the point here. EXPECT_STREQ would
  // prove nothing, since equal addresses show the same characters whatever they are.
  EXPECT_EQ(five, two) << "one buffer, overwritten by each call";
  // A number without a text must give NULL and not the buffer, which still holds the text for 5
  // from the call above.
  EXPECT_EQ(THFileErrMsg(31), nullptr);
  EXPECT_EQ(THFileErrMsg(0), nullptr);
  EXPECT_EQ(THFileErrMsg(-5), nullptr);
}

TEST(CodeTexts, OpenErrorsMapByMeaning) {
  // Different numbers may collapse into one engine code, as 4 and 24 do here and 32 and 33 below,
  // so the number first reported cannot be recovered from the mapped result.
  EXPECT_EQ(MapOpenError(4), kDbTooManyFiles);
  EXPECT_EQ(MapOpenError(24), kDbTooManyFiles);
  EXPECT_EQ(MapOpenError(32), kDbAccessDenied);
  EXPECT_EQ(MapOpenError(33), kDbAccessDenied);
  // 2 and 112 pass through unchanged. The caller then holds a plain Windows number, which
  // dbGetErrMsg answers with the system text when there is one.
  EXPECT_EQ(MapOpenError(2), 2);
  EXPECT_EQ(MapOpenError(112), 112);
}

TEST(Environment, CacheSlotRules) {
  struct Case {
    std::int32_t asked, made;
  };
  // Zero, negative and too large requests all fall back to 32, so 4097 gives 32 and is not cut to
  // 4096. Inside the range an odd request is raised to the next even number, so 7 gives 8 and 1
  // gives 2.
  const Case cases[] = {{0, 32}, {-3, 32}, {4097, 32}, {7, 8}, {1, 2}, {2, 2}, {4096, 4096}};
  for (const Case& c : cases) {
    DbEnvironment* env = nullptr;
    ASSERT_EQ(velor::engine::dbAllocEnv(&env, c.asked, 0), 0);
    std::int32_t slots = 0;
    // The two counters are not wanted here, and dbGetCacheStats accepts NULL for them.
    dbGetCacheStats(env, &slots, nullptr, nullptr);
    EXPECT_EQ(slots, c.made) << c.asked;
    EXPECT_TRUE(env->nodes.empty()) << "a slot's node and buffer come with its first use";
    // The slots are shared equally between the two lists, which is why their number has to be
    // even: a request for 7 makes 8 slots, 4 for each list.
    EXPECT_EQ(env->protected_list.maximum, c.made / 2);
    EXPECT_EQ(env->probation_list.maximum, c.made / 2);
    EXPECT_EQ(env->protected_list.tag, kProtectedTag);
    EXPECT_EQ(env->probation_list.tag, kProbationTag);
    velor::engine::dbFreeEnv(env);
  }
  // A NULL place for the result is accepted and still reports 0.
  EXPECT_EQ(velor::engine::dbAllocEnv(nullptr, 8, 0), 0);
}

TEST(Environment, AllocationFailureGivesNoMemoryAndLeavesNothing) {
  // Every allocation of an 8-slot environment in turn: 1 block, 3 work
  // pages and the room for the nodes (each slot's node and buffer come with
  // its use).
  for (int nth = 1; nth <= 5; ++nth) {
    // The value 1 is a marker that is compared and never dereferenced. If dbAllocEnv wrote to its
    // output before failing, even a NULL, the check below would see the change.
    DbEnvironment* env = reinterpret_cast<DbEnvironment*>(0x1);
    ArmAllocFailure(nth);
    EXPECT_EQ(velor::engine::dbAllocEnv(&env, 8, 0), kDbNoMemory) << nth;
    EXPECT_EQ(env, reinterpret_cast<DbEnvironment*>(0x1)) << nth;
  }
  // The countdown is disarmed before the next allocation, which has to succeed to show that five
  // failures in a row did no lasting harm.
  ArmAllocFailure(0);
  DbEnvironment* env = nullptr;
  ASSERT_EQ(velor::engine::dbAllocEnv(&env, 8, 0), 0);
  velor::engine::dbFreeEnv(env);
}

TEST(Environment, DetailStatsAndUserData) {
  DbEnvironment* env = nullptr;
  ASSERT_EQ(velor::engine::dbAllocEnv(&env, 4, 0), 0);
  env->last_error = 17780;
  env->error_detail = 19;
  std::uint16_t detail = 0;
  // The code comes back as the return value and the detail through the pointer. Reading clears
  // only the detail, so the second call returns 17780 again but with detail 0.
  EXPECT_EQ(dbGetErrorDetail(env, &detail), 17780);
  EXPECT_EQ(detail, 19);
  EXPECT_EQ(dbGetErrorDetail(env, &detail), 17780);
  EXPECT_EQ(detail, 0) << "read once, then cleared";
  // No file is open in this test, so the counters are set by hand, to different values that would
  // reveal a swapped pair of outputs.
  env->cache_hits = 5;
  env->cache_misses = 7;
  std::int32_t slots = 0;
  std::uint32_t hits = 0, misses = 0;
  dbGetCacheStats(env, &slots, &hits, &misses);
  EXPECT_EQ(slots, 4);
  EXPECT_EQ(hits, 5u);
  EXPECT_EQ(misses, 7u);
  dbSetUserData(env, 0xCAFEu);
  EXPECT_EQ(env->user_data, 0xCAFEu);
  // The code set at the start is still there after the calls above, so reading the detail, reading
  // the statistics and setting user data do not reset the last error.
  EXPECT_EQ(velor::engine::dbGetErrCode(env), 17780);
  velor::engine::dbFreeEnv(env);
}

TEST(Environment, UnknownPointersAreNeverRead) {
  DbEnvironment* env = nullptr;
  ASSERT_EQ(velor::engine::dbAllocEnv(&env, 4, 0), 0);
  // The local pointer keeps its old address after this call, and the lines below pass that stale
  // address on purpose.
  velor::engine::dbFreeEnv(env);
  // The freed block is not read: both calls see an unknown environment.
  EXPECT_EQ(velor::engine::dbGetErrCode(env), 0);
  // A second free of the same address and a free of NULL must both return without doing anything.
  velor::engine::dbFreeEnv(env);
  velor::engine::dbFreeEnv(nullptr);
}

// Process-wide state (network mode, default environment, exit routine) is
// checked in child processes that start afresh (the "threadsafe" style runs
// the test binary again for the one test).
class EnvironmentProcess : public ::testing::Test {
 protected:
  // The style is set before each test because googletest puts its flags back to their former
  // values when a test ends.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EnvironmentProcess, FirstAllocationSwitchesUndecidedNetworkModeOn) {
  // The exit status tells which step failed: 10 if the mode was already decided at the start, 11
  // if the first allocation did not switch it on, and 12 if the second allocation overrode an
  // explicit 0.
  EXPECT_EXIT(
      {
        if (NetworkMode != -1) std::_Exit(10);
        DbEnvironment* env = nullptr;
        velor::engine::dbAllocEnv(&env, 0, 0);
        if (NetworkMode != 1) std::_Exit(11);
        NetworkMode = 0;
        DbEnvironment* other = nullptr;
        velor::engine::dbAllocEnv(&other, 0, 0);
        std::_Exit(NetworkMode == 0 ? 0 : 12);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(EnvironmentProcess, DefaultEnvironmentIsMadeOnDemandAndFreedAtExit) {
  // DefaultEnv only looks and may return NULL, while passing NULL to an engine call creates the
  // environment. The failure branches use _Exit, which skips the exit routines, and the good path
  // uses std::exit because those routines are what prints the expected line.
  EXPECT_EXIT(
      {
        if (DefaultEnv() != nullptr) std::_Exit(10);
        if (velor::engine::dbGetErrCode(nullptr) != 0) std::_Exit(11);
        DbEnvironment* env = DefaultEnv();
        if (env == nullptr || !IsLive(LiveKind::kEnvironment, env)) std::_Exit(12);
        std::int32_t slots = 0;
        dbGetCacheStats(nullptr, &slots, nullptr, nullptr);
        if (slots != 32) std::_Exit(13);
        // The exit routine closes the default environment's handles.
        SetCloseAll([](DbEnvironment* e) {
          if (e == DefaultEnv()) std::fputs("default environment closed\n", stderr);
        });
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "default environment closed");
}

TEST_F(EnvironmentProcess, FatalWhileExitingEndsAtOnce) {
  // Routines given to atexit run in reverse order of registration. Status 34 therefore shows that
  // the fatal path ended the process inside the engine's routine, while 99 would show that the
  // exit went on to the routine registered before it.
  EXPECT_EXIT(
      {
        // Registered first, so it would run after the engine's exit routine:
        // it must not run once a fatal ends the process during that routine.
        std::atexit([] { std::_Exit(99); });
        velor::engine::dbGetErrCode(nullptr);
        SetCloseAll([](DbEnvironment* e) { DbFatal(e, kDbWriteData, "late write failed\n"); });
        std::exit(0);
      },
      ::testing::ExitedWithCode(34), "late write failed");
}

// Gives each test a small environment and one handle made by NewHandle without opening a file, so
// validation is tested on the handle's own fields and its registration alone.
class HandleValidation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(velor::engine::dbAllocEnv(&env_, 4, 0), 0);
    std::int32_t code = 0;
    handle_ = NewHandle(env_, &code);
    ASSERT_NE(handle_, nullptr);
  }
  // The handle needs no separate release, because dbFreeEnv also deals with the handles still held
  // by the environment.
  void TearDown() override { velor::engine::dbFreeEnv(env_); }
  DbEnvironment* env_ = nullptr;
  DbHandle* handle_ = nullptr;
};

TEST_F(HandleValidation, LiveHandlePasses) {
  EXPECT_EQ(ValidateHandle(handle_), env_);
  EXPECT_EQ(handle_->marker, kHandleMarker);
  // The slot stored in the handle must lead back to the same handle, so the two records of its
  // place cannot drift apart.
  EXPECT_EQ(env_->handles[static_cast<std::size_t>(handle_->slot)], handle_);
}

TEST_F(HandleValidation, BadHandlesEndTheProcess) {
  // Each EXPECT_EXIT statement runs in a child process, so the damage done to handle_ in one check
  // is not seen by the next, and TearDown still finds the handle intact. NULL has a message of its
  // own, and the other bad handles share the second one.
  EXPECT_EXIT(ValidateHandle(nullptr), ::testing::ExitedWithCode(34),
              "^__dbFile: Handle incorrecto, fichero cerrado\n$");
  EXPECT_EXIT(
      {
        handle_->marker = 0x12345678;
        ValidateHandle(handle_);
      },
      ::testing::ExitedWithCode(34), "^__dbFile: Handle erróneo\n$");
  EXPECT_EXIT(
      {
        handle_->env = nullptr;
        ValidateHandle(handle_);
      },
      ::testing::ExitedWithCode(34), "__dbFile: Handle erróneo");
  // The marker and the environment are both right here, and the handle is still refused. Plausible
  // contents are not enough: the address has to be one that NewHandle registered.
  EXPECT_EXIT(
      {
        DbHandle fake;
        fake.marker = kHandleMarker;
        fake.env = env_;
        ValidateHandle(&fake);
      },
      ::testing::ExitedWithCode(34), "__dbFile: Handle erróneo");
  EXPECT_EXIT(
      {
        DbHandle* h = handle_;
        FreeHandle(h);
        ValidateHandle(h);  // freed: refused without reading it
      },
      ::testing::ExitedWithCode(34), "__dbFile: Handle erróneo");
}

TEST_F(HandleValidation, TheCodeReachesTheEnvironment) {
  EXPECT_EXIT(
      {
        util::SetFatalHandler(true, [](const char*, int) {
          // A NULL handle names no environment, so the code is looked for in the default one. It
          // has to be stored before the handler is called, otherwise the child ends with 8.
          std::_Exit(velor::engine::dbGetErrCode(nullptr) == kDbBadHandle ? 7 : 8);
        });
        velor::engine::dbGetErrCode(nullptr);  // makes the default environment
        ValidateHandle(nullptr);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST_F(HandleValidation, HandleSlotsRunOut) {
  std::int32_t code = 0;
  // The count starts at 1 because SetUp has already taken one slot, so kMaxHandles - 1 more fill
  // the table.
  for (int i = 1; i < kMaxHandles; ++i) ASSERT_NE(NewHandle(env_, &code), nullptr) << i;
  EXPECT_EQ(NewHandle(env_, &code), nullptr);
  EXPECT_EQ(code, kDbTooManyIdf);
  // With the table full, slot 17 is the single free place, so the next handle must land there.
  FreeHandle(env_->handles[17]);
  DbHandle* again = NewHandle(env_, &code);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->slot, 17) << "the lowest free slot";
}

TEST(FatalPath, MessageBoxGetsAnsiTextTitledError) {
  EXPECT_EXIT(
      {
        SetMessageBoxHook([](const char* ansi, const char* title) {
          // The hook prints the bytes as hex digits so that the expected pattern can name the
          // exact Windows-1252 bytes without depending on how stderr shows them.
          std::string hex;
          for (const char* p = ansi; *p; ++p) {
            char b[4];
            // Without the cast a byte such as F1 could be negative as a plain char and would print
            // as FFFFFFF1, cut to fit the buffer.
            std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(*p));
            hex += b;
          }
          std::fprintf(stderr, "[%s] %s\n", title, hex.c_str());
        });
        DbFatal(nullptr, kDbBadHandle, "%s: Tama\xA4o %d\n", "x.dtf", 7);
      },
      // "x.dtf: Tamaño 7\n" in Windows-1252: the ñ is F1.
      ::testing::ExitedWithCode(34), "\\[Error\\] 782E6474663A2054616D61F16F20370A");
}

TEST(FatalPath, DefaultShowsUtf8OnStderr) {
  // The message carries one line feed and the pattern expects two, so the default output adds one
  // of its own. The byte A4 must arrive as the UTF-8 form of ñ.
  EXPECT_EXIT(
      DbFatal(nullptr, kDbLoadHeader, "%s: LoadHeader: Tama\xA4o (%d) incorrecto\n", "a", 3),
      ::testing::ExitedWithCode(34), "^a: LoadHeader: Tamaño \\(3\\) incorrecto\n\n$");
}

}  // namespace
}  // namespace velor::engine
