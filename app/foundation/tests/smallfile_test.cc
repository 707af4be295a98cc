// Reading a small file by name: what is read, and what is refused at once
// (a folder, a FIFO without a writer, a device, a file over the limit).
#include "foundation/smallfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/tests/fifo_guard.h"

namespace velor::foundation {
namespace {

namespace fs = std::filesystem;

// Gives each test a new directory of its own, so names such as case1 are free at the start and
// leftovers from another run cannot decide a result.
class SmallFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer. If it
    // fails, the ASSERT leaves SetUp before dir_ is assigned.
    std::string tmpl = (fs::temp_directory_path() / "velor-small-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the case that links to
  // /dev/zero leaves the device alone.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SmallFile, ReadsRegularFilesUpToTheLimitAndRefusesTheRest) {
  // The limit is inclusive: 1000 bytes are read, 1001 give EFBIG.
  constexpr std::size_t kLimit = 1000;
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    int error;
    std::string bytes;
  } cases[] = {
      {"a file of the limit's length",
       [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string(kLimit, 'x'); },
       0, std::string(kLimit, 'x')},
      {"an empty file", [](const std::string& p) { std::ofstream{p}; }, 0, ""},
      {"a link to a file",
       [this](const std::string& p) {
         // The explicit length 3 keeps the bytes after the zero, which a plain literal would lose.
         // The case thus shows that contents are taken by count and not as a C string.
         std::ofstream(dir_ / "real", std::ios::binary) << std::string("a\0b", 3);
         fs::create_symlink(dir_ / "real", p);
       },
       0, std::string("a\0b", 3)},
      {"no file", [](const std::string&) {}, ENOENT, ""},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, EISDIR, ""},
      {"a FIFO without a writer",
       [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, kNotRegularFile, ""},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       kNotRegularFile, ""},
      {"one byte over the limit",
       [](const std::string& p) {
         std::ofstream(p, std::ios::binary) << std::string(kLimit + 1, 'x');
       },
       EFBIG, ""},
      {"a sparse file of 8 GB",
       [](const std::string& p) {
         // Extending an empty file sets its length without writing data. 8ull << 30 is 2^33, which
         // cut to 32 bits would be 0 and look like an empty file.
         std::ofstream{p};
         fs::resize_file(p, 8ull << 30);
       },
       EFBIG, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Every case needs an unused name, because create_directory, mkfifo and create_symlink do not
    // replace what is already there.
    const std::string path = (dir_ / ("case" + std::to_string(++n))).string();
    c.make(path);
    // Both results start with values that no case expects. A refusal must therefore clear the old
    // text as well as return its code.
    std::string bytes = "left over";
    int error = -1;
    // Opening a FIFO for reading normally waits for a writer, so the call runs under a guard that
    // turns a hang into a failed expectation.
    EXPECT_TRUE(test::ReturnsWithoutAWriter(
        path, [&] { error = ReadSmallFile(path, kLimit, bytes); }))
        << c.what << ": blocked";
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(bytes, c.bytes) << c.what;
  }
}

TEST_F(SmallFile, RefusalsSayWhatTheNameIs) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {EISDIR, "es una carpeta"},
      {kNotRegularFile, "no es un archivo normal"},
      {EFBIG, "es demasiado grande"},
      {EACCES, "Acceso denegado"},
      {EPROTO, "error 31"},
  };
  for (const auto& c : cases) EXPECT_EQ(SmallFileErrorText(c.error), c.text) << c.error;
}

}  // namespace
}  // namespace velor::foundation
