// Fixtures of the index tests: specifications and an environment with a
// scratch folder.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "brix32.h"
#include "env.h"
#include "idf_open.h"
#include "test_support.h"
#include "fault/fault.h"

namespace velor::engine::testing {

// Runs `work` in a child process in which the `nth` write from then on
// fails with EIO, its standard error (where a fatal text goes) discarded;
// the child ends with work's result. Returns the child's wait status.
inline int RunWithFailingWrite(int nth, const std::function<int()>& work) {
  pid_t child = fork();
  if (child == 0) {
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 2);
    velor::fault::Reset();
    velor::fault::FailNth(velor::fault::Op::kWrite, nth, EIO);
    _exit(work());
  }
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

struct PartSpec {
  std::uint16_t offset;
  std::uint8_t length;
  std::uint16_t type;
};
struct KeySpec {
  std::int16_t flags;
  std::initializer_list<PartSpec> parts;
};

inline DbFileSpec MakeSpec(std::uint16_t record_length, std::uint16_t page_size,
                           std::initializer_list<KeySpec> keys, const char* sort = nullptr) {
  DbFileSpec spec;
  std::memset(&spec, 0, sizeof spec);
  spec.record_length = record_length;
  spec.page_size = page_size;
  spec.sort_name = sort;
  for (const KeySpec& k : keys) {
    DbKeyDescriptor& d = spec.keys[spec.key_count++];
    d.flags = k.flags;
    for (const PartSpec& p : k.parts)
      d.parts[d.part_count++] = DbKeyPart{p.offset, p.length, p.type};
  }
  return spec;
}

// A record of 40 bytes with a 20-byte text key and a chained 4-byte key.
inline DbFileSpec TwoKeySpec(std::uint16_t page_size = 1024) {
  return MakeSpec(40, page_size, {{0, {{0, 20, 0}}}, {1, {{20, 4, 2}}}});
}

class IdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velor::fault::Reset();
    NetworkMode = 0;
    ASSERT_EQ(velor::engine::dbAllocEnv(&env_, 8, 0), 0);
  }
  void TearDown() override {
    velor::fault::Reset();
    velor::engine::dbFreeEnv(env_);
  }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  // Creates a.idf / a.dtf from `spec` and returns the index path.
  std::string Create(const DbFileSpec& spec, std::int32_t type = 0,
                     const std::string& name = "a.idf") {
    std::string p = Path(name);
    EXPECT_EQ(dbCreateFiles(env_, p.c_str(), nullptr, type, &spec), 0);
    return p;
  }
  DbHandle* Open(const std::string& path, std::uint32_t flags = 5,
                 const DbFileSpec* spec = nullptr) {
    return dbOpenFile(env_, path.c_str(), nullptr, spec, flags);
  }

  TempDir dir_;
  DbEnvironment* env_ = nullptr;
};

}  // namespace velor::engine::testing
