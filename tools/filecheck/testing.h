// GoogleTest helper for tests that write index and record files: after each
// batch (and after a flush or close), check the files and fail the test with
// the checker's report.
//
//   EXPECT_FILES_SOUND({dir + "/T.IDF"});
//   ASSERT_FILES_SOUND({dir + "/A.IDF", dir + "/B.IDF"}, options);
//
// Options default to filecheck::TestOptions(): every invariant, and every
// live record indexed. Header-only: link `filecheck` and GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filecheck/filecheck.h"

namespace filecheck {

inline ::testing::AssertionResult FilesSound(const std::vector<std::string>& idf_paths,
                                             const Options& options = TestOptions()) {
  Report r = CheckIndexes(idf_paths, options);
  if (r.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "file check found faults:\n" << r.Text();
}

inline ::testing::AssertionResult DataFileSound(const std::string& dtf_path, int type = 0) {
  Report r = CheckDataFile(dtf_path, type);
  if (r.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "file check found faults:\n" << r.Text();
}

}  // namespace filecheck

#define EXPECT_FILES_SOUND(...) EXPECT_TRUE(::filecheck::FilesSound(__VA_ARGS__))
#define ASSERT_FILES_SOUND(...) ASSERT_TRUE(::filecheck::FilesSound(__VA_ARGS__))
