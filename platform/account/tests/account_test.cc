// The process's account name comes from the user database, whatever the
// environment says of the user.
#include "account/account.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace velor::account {
namespace {

// What `id -un` (a program of its own over the same database) answers.
std::string IdUserName() {
  std::string out;
  if (FILE* p = ::popen("id -un 2>/dev/null", "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Sets or unsets an environment variable for the test's length.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Account, TheNameComesFromTheUserDatabaseNotTheEnvironment) {
  const std::string expected = IdUserName();
  if (expected.empty()) GTEST_SKIP() << "id -un names no user for this process";
  struct Case {
    const char* why;
    const char* user;
    const char* logname;
  } cases[] = {
      {"neither set, as under a desktop launcher", nullptr, nullptr},
      {"both naming someone else", "someone-else", "someone-else"},
      {"both empty", "", ""},
  };
  for (const Case& c : cases) {
    EnvVar user("USER", c.user), logname("LOGNAME", c.logname);
    EXPECT_EQ(AccountName(), expected) << c.why;
  }
}

}  // namespace
}  // namespace velor::account
