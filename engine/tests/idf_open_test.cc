// Creating, opening, verifying, temporarily closing and closing index files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "codes.h"
#include "dtf.h"
#include "filecheck/testing.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_lock.h"
#include "idf_support.h"
#include "sort_seq.h"

namespace velor::engine::testing {
namespace {
namespace fault = velor::fault;

using OpenTest = IdfTest;

TEST_F(OpenTest, FreshFileIsOnePageWithEmptyKeys) {
  for (std::uint16_t size : {1024, 2048, 4096}) {
    std::string p = Create(TwoKeySpec(size), 0, "f" + std::to_string(size) + ".idf");
    auto bytes = ReadBytes(p);
    ASSERT_EQ(bytes.size(), size);
    idf::Header h(bytes.data());
    EXPECT_TRUE(h.signature_ok());
    EXPECT_TRUE(idf::HeaderLayoutValid(bytes.data()));
    EXPECT_EQ(h.page_count(), 1);
    EXPECT_EQ(h.page_size(), size);
    // Joining the four values with a bitwise or gives 0 only when each of them is 0, so one check
    // covers all four.
    EXPECT_EQ(h.free_list() | h.free_count() | h.set_list() | h.change_counter(), 0);
    EXPECT_EQ(h.record_count(), 0u);
    EXPECT_EQ(h.record_length(), 40);
    EXPECT_EQ(h.key_count(), 2);
    EXPECT_EQ(h.dtf_type(), 0);
    EXPECT_EQ(std::string(h.dtf_name()), "f" + std::to_string(size) + ".dtf");
    for (int k = 0; k < 2; ++k) EXPECT_EQ(h.key(k).height(), 0);
    // The rest of the page after the header must be zero, with no leftover memory written to disk.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + idf::kHeaderSize, bytes.end()),
              std::vector<std::uint8_t>(size - idf::kHeaderSize, 0));
    // Neither key is collated, so the table in the header stays empty.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(h.collation()[i], 0);
    EXPECT_FILES_SOUND({p});
  }
  // Creating with data-file type 0 also makes the record file, named after the index and 1024
  // bytes long.
  EXPECT_EQ(FileSize(Path("f1024.dtf")), 1024u);
}

TEST_F(OpenTest, CreationRulesAndTheirCodes) {
  struct Case {
    DbFileSpec spec;
    std::int32_t type;
    std::int32_t code;
    const char* what;
  };
  DbFileSpec nine = TwoKeySpec();
  // Only the count is changed and no ninth key is filled in, so the count itself must be refused.
  nine.key_count = 9;
  DbFileSpec nine_parts = MakeSpec(40, 1024, {{0, {{0, 1, 0}}}});
  nine_parts.keys[0].part_count = 9;
  // The limits on where a part ends are tested from both sides. With a record of 40 bytes, 37 + 4
  // = 41 passes and 38 + 4 = 42 does not. With a page of 1024, 1021 + 4 = 1025 passes and 1026
  // does not. On a page of 4096 the end may reach 2048 but not 2049. Key length is judged on the
  // sum of the parts, so 90 + 8 = 98 is refused.
  const Case cases[] = {
      {TwoKeySpec(), 3, kDbBadDtfType, "data-file type 3"},
      {TwoKeySpec(512), 0, kDbBadPageSize, "page size 512"},
      {MakeSpec(40, 1024, {{0, {{0, 4, 7}}}}), 0, kDbBadKeyType, "part type 7"},
      {MakeSpec(40, 1024, {{0, {{0, 97, 0}}}}), 0, kDbBadKeySize, "text of 97"},
      {MakeSpec(40, 1024, {{0, {{0, 0, 0}}}}), 0, kDbBadKeySize, "text of 0"},
      {MakeSpec(40, 1024, {{0, {{0, 4, 1}}}}), 0, kDbBadKeySize, "u16 of 4"},
      {MakeSpec(40, 1024, {{0, {{0, 2, 2}}}}), 0, kDbBadKeySize, "i32 of 2"},
      {MakeSpec(40, 1024, {{0, {{0, 4, 4}}}}), 0, kDbBadKeySize, "double of 4"},
      {MakeSpec(40, 1024, {{0, {{0, 4, 5}}}}), 0, kDbBadKeySize, "date of 4"},
      {MakeSpec(40, 1024, {{0, {{0, 6, 6}}}}), 0, kDbBadKeySize, "year-month of 6"},
      {MakeSpec(40, 1024, {{0, {{37, 4, 2}}}}), 0, 0, "part ends one byte past the record"},
      {MakeSpec(40, 1024, {{0, {{38, 4, 2}}}}), 0, kDbBadKeySize, "part ends two past"},
      {MakeSpec(3000, 1024, {{0, {{1022, 4, 2}}}}), 0, kDbBadKeySize, "part past the page"},
      {MakeSpec(3000, 1024, {{0, {{1021, 4, 2}}}}), 0, 0, "part ends one past the page"},
      {MakeSpec(3000, 4096, {{0, {{2045, 4, 2}}}}), 0, kDbBadKeySize, "part ends at 2049"},
      {MakeSpec(3000, 4096, {{0, {{2044, 4, 2}}}}), 0, 0, "part ends at 2048"},
      {MakeSpec(200, 1024, {{0, {{0, 90, 0}, {90, 8, 4}}}}), 0, kDbBadKeySize, "key of 98"},
      {MakeSpec(40, 1024, {{4, {{0, 2, 1}}}}), 0, 0, "u16 counter"},
      {MakeSpec(40, 1024, {{4, {{0, 4, 3}}}}), 0, kDbBadKeyType, "float counter"},
      {MakeSpec(40, 1024, {{5, {{0, 4, 2}}}}), 0, kDbBadKeyType, "chained counter"},
      {MakeSpec(40, 1024, {{4, {{0, 2, 1}, {2, 2, 1}}}}), 0, kDbBadKeyType, "two-part counter"},
      {MakeSpec(40, 1024, {{8, {{0, 2, 1}}}}), 0, kDbBadKeyType, "flag bit 3"},
      {MakeSpec(40, 1024, {{2, {{0, 10, 0}}}}, "nosuch"), 0, kDbNoSortSeq, "unknown sort"},
      {MakeSpec(40, 1024, {{2, {{0, 10, 0}}}}), 0, kDbNoSortSeq, "no sort name"},
      {nine, 0, kDbBadKeySize, "nine keys"},
      {nine_parts, 0, kDbBadKeySize, "nine parts"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dbCreateIdf(env_, Path("r.idf").c_str(), nullptr, c.type, &c.spec), c.code) << c.what;
    // The last error must equal the returned code in the accepted cases too, so a success clears
    // what the refused case before it left behind.
    EXPECT_EQ(dbGetErrCode(env_), c.code) << c.what;
  }
  // A missing specification is refused with a code of its own and is not read.
  EXPECT_EQ(dbCreateIdf(env_, Path("r.idf").c_str(), nullptr, 0, nullptr), kDbNotAllowed);
}

TEST_F(OpenTest, NamesAreRefusedNotCut) {
  const DbFileSpec spec = TwoKeySpec();
  // The header gives the data-file name 21 bytes, 20 characters and a NUL, so 20 is the longest
  // name that fits and 21 must be refused.
  const std::string name20 = "abcdefghijklmnop.idf";  // 20 characters
  EXPECT_EQ(dbCreateFiles(env_, Path(name20).c_str(), nullptr, 0, &spec), 0);
  EXPECT_EQ(dbCreateIdf(env_, Path("x" + name20).c_str(), nullptr, 0, &spec), kDbNotAllowed);
  // The index name is short here. The 21 characters of the data-file name alone cause the refusal.
  EXPECT_EQ(
      dbCreateIdf(env_, Path("a.idf").c_str(), Path("abcdefghijklmnopq.dtf").c_str(), 0, &spec),
      kDbNotAllowed);
  DbHandle* h = Open(Path(name20));
  ASSERT_NE(h, nullptr);
  // The folder is kept apart from the name, with its slash at the end, so the length of the path
  // does not count towards the 20 characters.
  EXPECT_EQ(h->directory, dir_.path() + "/");
  dbCloseFile(h);
  // If the name were cut to 20 characters this would open the file made above. The error for a
  // missing file shows that the full name was looked for.
  EXPECT_EQ(Open(Path(name20 + "x")), nullptr);
  EXPECT_EQ(dbGetErrCode(env_), kDbNoIdfFile);
}

TEST_F(OpenTest, CollatedKeyCopiesSpanishInEveryEnvironment) {
  const DbFileSpec spec = MakeSpec(40, 1024, {{2, {{0, 10, 0}}}}, "SPANISH");
  // The second round shows that the table is found in a new environment as well, and not just in
  // the first one that asked for it.
  for (int i = 0; i < 2; ++i) {
    DbEnvironment* env = nullptr;
    ASSERT_EQ(dbAllocEnv(&env, 4, 0), 0);
    std::string p = Path("s" + std::to_string(i) + ".idf");
    EXPECT_EQ(dbCreateFiles(env, p.c_str(), nullptr, 0, &spec), 0);
    auto bytes = ReadBytes(p);
    auto table = SpanishTable();
    EXPECT_EQ(std::memcmp(bytes.data() + idf::kOffCollation, table.data(), 256), 0);
    EXPECT_FILES_SOUND({p});
    DbHandle* h = dbOpenFile(env, p.c_str(), nullptr, &spec, 5);
    ASSERT_NE(h, nullptr);
    DbFileSpec back;
    EXPECT_EQ(dbGetFileSpec(h, &back), 0);
    // The name was given in capitals and comes back in small letters, so the lookup ignores case
    // and the specification reports the engine's own spelling.
    EXPECT_STREQ(back.sort_name, "spanish");
    // The handle is still open here, and freeing the environment closes it.
    dbFreeEnv(env);
  }
}

TEST_F(OpenTest, ExistingIndexReplacedDataFileKept) {
  const DbFileSpec spec = TwoKeySpec();
  std::string p = Create(spec);
  // Both files get contents that no creation would write, so the sizes checked below tell which
  // one was replaced.
  WriteBytes(Path("a.dtf"), std::vector<std::uint8_t>(3000, 7));
  WriteBytes(p, std::vector<std::uint8_t>(5000, 1));
  EXPECT_EQ(dbCreateFiles(env_, p.c_str(), nullptr, 0, &spec), 0);
  EXPECT_EQ(FileSize(p), 1024u);
  EXPECT_EQ(FileSize(Path("a.dtf")), 3000u);
  // Type 2 makes an empty data file; type 4 none; a named data path is used.
  EXPECT_EQ(dbCreateFiles(env_, Path("b.idf").c_str(), "/elsewhere/Datos.x", 2, &spec), 0);
  // The folder in the named data path is ignored and only its last part is used, so the file
  // appears beside the index.
  EXPECT_EQ(FileSize(Path("Datos.x")), 0u);
  EXPECT_TRUE(dbExistFile(Path("Datos.x").c_str()));
  // The name has no extension and is used as it stands for the index. The data file would be
  // c.dtf, which type 4 must not make.
  EXPECT_EQ(dbCreateFiles(env_, Path("c").c_str(), nullptr, 4, &spec), 0);
  EXPECT_FALSE(dbExistFile(Path("c.dtf").c_str()));
  DbHandle* h = dbCreateOpen(env_, Path("d.IDF").c_str(), nullptr, 0, &spec, 10);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->min_record_length, 24);
  EXPECT_EQ(dbCloseFile(h), 0);
  EXPECT_FILES_SOUND({Path("b.idf"), Path("c"), Path("d.IDF")});
}

TEST_F(OpenTest, AccessFlags) {
  std::string p = Create(TwoKeySpec());
  // The flags are two pairs of bits, and each pair needs exactly one bit set. 3 sets both low bits
  // and no high one, 12 the reverse, 1 and 4 leave one pair empty, and 15 sets everything. The
  // four valid values are 5, 6, 9 and 10.
  for (std::uint32_t flags : {0u, 3u, 12u, 15u, 1u, 4u}) {
    EXPECT_EQ(Open(p, flags), nullptr) << flags;
    EXPECT_EQ(dbGetErrCode(env_), kDbBadAccess) << flags;
  }
  for (std::uint32_t flags : {5u, 6u, 9u, 10u}) {
    DbHandle* h = Open(p, flags);
    ASSERT_NE(h, nullptr) << flags;
    EXPECT_TRUE(h->open);
    EXPECT_EQ(dbGetErrCode(env_), 0);
    EXPECT_EQ(dbCloseFile(h), 0);
  }
}

// The file stays the same throughout, and each case changes one thing in a copy of the
// specification it was made from. A mismatch must refuse the open, except in the record lengths,
// which are not compared.
TEST_F(OpenTest, VerificationAgainstTheSpecification) {
  const DbFileSpec spec = TwoKeySpec();
  std::string p = Create(spec);
  struct Case {
    void (*change)(DbFileSpec&);
    std::int32_t code;
    const char* what;
  };
  // The flags value 101 hex has the same low byte as the stored 1. A check that narrowed it to a
  // byte first would accept it, so the full value must be compared.
  const Case cases[] = {
      {[](DbFileSpec&) {}, 0, "same"},
      {[](DbFileSpec& s) {
         s.record_length = 99;
         s.record_length2 = 7;
       },
       0, "record lengths"},
      {[](DbFileSpec& s) { s.page_size = 2048; }, kDbSpecMismatch, "page size"},
      {[](DbFileSpec& s) { s.key_count = 1; }, kDbSpecMismatch, "key count"},
      {[](DbFileSpec& s) { s.key_count = 9; }, kDbSpecMismatch, "nine keys"},
      {[](DbFileSpec& s) { s.keys[1].flags = 0; }, kDbSpecMismatch, "flags"},
      {[](DbFileSpec& s) { s.keys[1].flags = 0x101; }, kDbSpecMismatch, "flags above a byte"},
      {[](DbFileSpec& s) { s.keys[0].part_count = 2; }, kDbSpecMismatch, "part count"},
      {[](DbFileSpec& s) { s.keys[0].parts[0].offset = 1; }, kDbSpecMismatch, "offset"},
      {[](DbFileSpec& s) { s.keys[0].parts[0].length = 19; }, kDbSpecMismatch, "length"},
      {[](DbFileSpec& s) { s.keys[1].parts[0].type = 3; }, kDbSpecMismatch, "type"},
  };
  for (const Case& c : cases) {
    DbFileSpec s = spec;
    c.change(s);
    DbHandle* h = Open(p, 5, &s);
    EXPECT_EQ(h != nullptr, c.code == 0) << c.what;
    EXPECT_EQ(dbGetErrCode(env_), c.code) << c.what;
    // The handle is closed before the next case so that a handle left from this one cannot affect
    // it.
    if (h) dbCloseFile(h);
  }
  // A failed verification leaves nothing open: the file opens exclusively.
  DbHandle* h = Open(p, 9);
  EXPECT_NE(h, nullptr);
  dbCloseFile(h);
}

TEST_F(OpenTest, DamagedHeadersAreRefused) {
  std::string p = Create(TwoKeySpec());
  const auto good = ReadBytes(p);
  struct Patch {
    std::size_t offset;
    std::uint8_t value;
    std::int32_t code;
    const char* what;
  };
  // These are the offsets of the first two key descriptors, so a patch can name a field inside
  // either key.
  const std::size_t k0 = idf::kOffKeys, k1 = idf::kOffKeys + idf::kKeyDescSize;
  // Several patches change half of a two-byte field. 08 in the high byte of the first part's
  // offset makes it 2048, so the part ends too far out, and 3 in the high byte of the page size
  // turns 1024 into 768. The file has one page, so page 0 is the only valid number and a root or
  // free head of 1 is already out of range.
  const Patch patches[] = {
      {0, 'X', kDbNotIdf, "signature"},
      {15, '!', kDbNotIdf, "signature NUL"},
      {idf::kOffDtfType, 3, kDbBadDtfType, "data-file type"},
      {idf::kOffKeyCount, 0, kDbIdfDamaged, "no keys"},
      {idf::kOffKeyCount, 9, kDbIdfDamaged, "nine keys"},
      {k0 + idf::kKdPartCount, 0, kDbIdfDamaged, "no parts"},
      {k0 + idf::kKdPartCount, 9, kDbIdfDamaged, "nine parts"},
      {k0 + 3, 7, kDbIdfDamaged, "part type 7"},
      {k1 + 2, 2, kDbIdfDamaged, "i32 of 2"},
      {k0 + idf::kKdKeyLength, 21, kDbIdfDamaged, "key length not the sum"},
      {k0 + 1, 0x08, kDbIdfDamaged, "part ends past 2048"},
      {k0 + idf::kKdFlags, 8, kDbIdfDamaged, "flag bit 3"},
      {k1 + idf::kKdChained, 0, kDbIdfDamaged, "chained byte without bit0"},
      {k0 + idf::kKdLeafCap, 41, kDbIdfDamaged, "leaf capacity"},
      {k0 + idf::kKdInternalHalf, 1, kDbIdfDamaged, "internal half-fill"},
      {k1 + idf::kKdChainItems, 71, kDbIdfDamaged, "chain items"},
      {k1 + idf::kKdLeafPtrSize, 6, kDbIdfDamaged, "leaf pointer size"},
      {idf::kOffLog2, 11, kDbIdfDamaged, "logarithm"},
      {idf::kOffPageSize + 1, 3, kDbIdfDamaged, "page size 768"},
      {idf::kOffPageCount, 0, kDbIdfDamaged, "page count 0"},
      {k0 + idf::kKdRoot, 1, kDbIdfDamaged, "root at the page count"},
      {idf::kOffFreeList, 1, kDbIdfDamaged, "free head at the page count"},
      {idf::kOffFreeCount, 1, kDbIdfDamaged, "free count at the page count"},
      {idf::kOffSetList, 5, kDbIdfDamaged, "set list head"},
      {idf::kOffDtfName, 0, kDbIdfDamaged, "empty data-file name"},
      {idf::kOffDtfName + 1, '/', kDbIdfDamaged, "separator in the name"},
      {idf::kOffDtfName + 1, '\\', kDbIdfDamaged, "backslash in the name"},
      {idf::kOffDtfName + 1, ':', kDbIdfDamaged, "colon in the name"},
  };
  for (const Patch& c : patches) {
    // Each case starts from the good bytes again, so exactly one byte is wrong and the code can be
    // traced to it.
    auto bytes = good;
    bytes[c.offset] = c.value;
    WriteBytes(p, bytes);
    EXPECT_EQ(Open(p), nullptr) << c.what;
    EXPECT_EQ(dbGetErrCode(env_), c.code) << c.what;
  }
  auto bytes = good;
  // The name fills its whole field without an end. The reader has to stop at the field size, or it
  // would run on into the fields behind it.
  std::memset(bytes.data() + idf::kOffDtfName, 'a', idf::kDtfNameSize);  // no NUL
  WriteBytes(p, bytes);
  EXPECT_EQ(Open(p), nullptr);
  EXPECT_EQ(dbGetErrCode(env_), kDbIdfDamaged);
  bytes = good;
  // Two dots contain no separator, yet they name the parent folder and not a file, so they need a
  // refusal of their own.
  std::memcpy(bytes.data() + idf::kOffDtfName, "..", 3);
  WriteBytes(p, bytes);
  EXPECT_EQ(Open(p), nullptr);
  EXPECT_EQ(dbGetErrCode(env_), kDbIdfDamaged);
  // Nothing is left open after the failures.
  WriteBytes(p, good);
  DbHandle* h = Open(p, 9);
  EXPECT_NE(h, nullptr);
  dbCloseFile(h);
}

TEST_F(OpenTest, MissingFilesAndDataFileByCaseBlindName) {
  EXPECT_EQ(Open(Path("none.idf")), nullptr);
  EXPECT_EQ(dbGetErrCode(env_), kDbNoIdfFile);
  // The index is created as T.IDF and opened as t.idf, so the lookup of the index ignores case as
  // well.
  std::string p = Create(TwoKeySpec(), 0, "T.IDF");
  // The header names "T.dtf"; the file on disk is "t.DTF".
  std::rename(Path("T.dtf").c_str(), Path("t.DTF").c_str());
  DbHandle* h = Open(Path("t.idf"));
  ASSERT_NE(h, nullptr);
  dbCloseFile(h);
  // With the index intact and the data file gone, the error must name the data file as the missing
  // one.
  std::remove(Path("t.DTF").c_str());
  EXPECT_EQ(Open(p), nullptr);
  EXPECT_EQ(dbGetErrCode(env_), kDbNoDtfFile);
  // Backslashes are separators.
  Create(TwoKeySpec(), 0, "w.idf");
  std::string back = dir_.path() + "\\w.idf";
  h = Open(back);
  ASSERT_NE(h, nullptr);
  dbCloseFile(h);
}

// What stands in place of the index or the record file: nothing, a folder, a
// FIFO (refused at once, never waited on) or a symlink loop. A fault in the
// record file leaves that file's path for the caller to name.
TEST_F(OpenTest, WhatIsNotAFileInPlaceOfEitherFile) {
  // One row puts one obstacle in place of one of the two files. The code expected for a missing
  // file depends on which file it is, while a folder or a FIFO gives 5 for both.
  struct Case {
    const char* what;
    bool in_data;  // else in place of the index file
    std::function<void(const std::string&)> make;
    std::int32_t code;
  };
  auto folder = [](const std::string& p) { std::filesystem::create_directory(p); };
  // A failed ASSERT leaves only this lambda and not the test, so the open below would still run.
  auto fifo = [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); };
  // The link points to itself, so following it never reaches a file. It is treated like a missing
  // one.
  auto loop = [](const std::string& p) { std::filesystem::create_symlink(p, p); };
  auto nothing = [](const std::string&) {};
  const Case cases[] = {
      {"no index", false, nothing, kDbNoIdfFile},
      {"folder as index", false, folder, 5},
      {"FIFO as index", false, fifo, 5},
      {"loop as index", false, loop, kDbNoIdfFile},
      {"no data file", true, nothing, kDbNoDtfFile},
      {"folder as data file", true, folder, 5},
      {"FIFO as data file", true, fifo, 5},
      {"loop as data file", true, loop, kDbNoDtfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round begins with a new pair of files, because the one before has removed or replaced
    // one of them.
    const std::string idf = Create(TwoKeySpec());
    const std::string dtf = Path("a.dtf");
    const std::string& replaced = c.in_data ? dtf : idf;
    std::filesystem::remove(replaced);
    c.make(replaced);
    DbHandle* h = OpenNotWaiting(replaced, [&] { return Open(idf); });
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(dbGetErrCode(env_), c.code);
    // The last error alone does not tell which file a 5 refers to. This path does: it is set when
    // the record file is at fault and NULL when the index is.
    const char* named = dbGetErrDtfPath(env_);
    if (c.in_data) {
      ASSERT_NE(named, nullptr);
      EXPECT_EQ(std::string(named), dtf);
    } else {
      // The pointer is written to the message only when the check fails, and then it is not NULL.
      EXPECT_EQ(named, nullptr) << named;
    }
    // remove_all handles all four obstacles: it deletes a folder or a FIFO, removes a link without
    // following it and accepts that nothing is there.
    std::filesystem::remove_all(replaced);
  }
  // The next open, successful, names no record file.
  const std::string idf = Create(TwoKeySpec());
  DbHandle* h = Open(idf);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(dbGetErrDtfPath(env_), nullptr);
  dbCloseFile(h);
}

TEST_F(OpenTest, TwoHandlesShareOneDataFileSlot) {
  std::string p = Create(TwoKeySpec());
  DbHandle* a = Open(p, 5);
  DbHandle* b = Open(p, 5);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Both handles point to the same record-file entry, which counts its users. Closing one handle
  // lowers the count from 2 to 1 and must leave the file open for the other.
  EXPECT_EQ(a->dtf, b->dtf);
  EXPECT_EQ(a->dtf->use_count, 2u);
  dbCloseFile(a);
  EXPECT_EQ(b->dtf->use_count, 1u);
  dbCloseFile(b);
  // With 9 the second open is refused and the handle comes back not open.
  a = Open(p, 9);
  b = Open(p, 9);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->open);
  EXPECT_EQ(dbGetErrCode(env_), 0);
  // The handle is not open, so locking it tries the open again. This fails while a is there and
  // succeeds once a is closed, without a new call to open.
  EXPECT_EQ(dbLockFile(b), kDbAccessDenied);
  dbCloseFile(a);
  EXPECT_EQ(dbLockFile(b), 0);
  EXPECT_TRUE(b->open);
  dbCloseFile(b);
}

TEST_F(OpenTest, RightsAndTooManyFilesThroughTheSeam) {
  std::string p = Create(TwoKeySpec());
  // Each row names the system call to fail, which one in order, the error it gives and the flags
  // that lead there. Asking for write access with 9 adds the third status query, so that row lets
  // the read check pass and fails the write check.
  struct Case {
    fault::Op op;
    int nth, err;
    std::uint32_t flags;
    std::int32_t code;
    const char* what;
  };
  // Status queries before the index open: exists, readable, writable.
  const Case cases[] = {
      {fault::Op::kStat, 2, EACCES, 5, kDbNoReadRights, "not readable"},
      {fault::Op::kStat, 3, EACCES, 9, kDbNoWriteRights, "not writable"},
      {fault::Op::kOpen, 1, EMFILE, 5, kDbTooManyFiles, "EMFILE"},
      {fault::Op::kOpen, 1, ENFILE, 5, kDbTooManyFiles, "ENFILE"},
  };
  for (const Case& c : cases) {
    // The counters start again for each case, since nth counts calls from the last reset.
    fault::Reset();
    fault::FailNth(c.op, c.nth, c.err, 0);
    EXPECT_EQ(Open(p, c.flags), nullptr) << c.what;
    EXPECT_EQ(dbGetErrCode(env_), c.code) << c.what;
  }
  fault::Reset();
}

TEST_F(OpenTest, CloseOldestFreesADescriptorForTheRetry) {
  std::string p = Create(TwoKeySpec());
  // Handles opened with a NULL environment belong to the default one, so its counter is the one to
  // watch.
  DbEnvironment* def = ResolveEnv(nullptr);
  ASSERT_NE(def, nullptr);
  DbHandle* old = dbOpenFile(nullptr, p.c_str(), nullptr, nullptr, 5);
  ASSERT_NE(old, nullptr);
  ASSERT_TRUE(old->open);
  // The default environment lives as long as the process and may carry closings from other tests,
  // so only the difference is checked.
  const std::uint32_t closings = def->closed_by_oldest;
  // The index open fails once with EMFILE: the hook closes the oldest handle
  // and the retry succeeds.
  fault::FailNth(fault::Op::kOpen, 1, EMFILE, 1);
  DbHandle* h = dbOpenFile(nullptr, p.c_str(), nullptr, nullptr, 5);
  fault::Reset();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->open);
  // The oldest handle is closed only temporarily. It stays valid and still has to be closed by its
  // owner, as happens below.
  EXPECT_FALSE(old->open);
  EXPECT_EQ(def->closed_by_oldest, closings + 1);
  EXPECT_EQ(dbCloseFile(old), 0);
  EXPECT_EQ(dbCloseFile(h), 0);
}

TEST_F(OpenTest, TemporaryCloseKeepsStateAndReopensOnUse) {
  std::string p = Create(TwoKeySpec(1024));
  DbHandle* h = Open(p, 9);
  ASSERT_NE(h, nullptr);
  // These fields are set by hand, without a search, to values that a reopen would not produce by
  // itself.
  h->selected_key = 1;
  h->search_key[0] = 'Q';
  h->search_key_length = 1;
  h->cursor.current = DtfPosition{1234, 5};
  const int slot = h->slot;
  EXPECT_EQ(dbTempCloseFile(h), 0);
  EXPECT_FALSE(h->open);
  // The header goes away with the temporary close, so code that reads it has to make sure first
  // that the file is open.
  EXPECT_EQ(h->header, nullptr);
  EXPECT_EQ(env_->open_head, nullptr);
  EXPECT_EQ(dbTempCloseFile(h), 0);  // not open: unchanged
  // A 1024-byte-page file reopens (the header is read first).
  DbFileSpec spec;
  // Asking for the specification needs the header, so this call reopens the file without being
  // told to.
  EXPECT_EQ(dbGetFileSpec(h, &spec), 0);
  EXPECT_TRUE(h->open);
  EXPECT_EQ(spec.page_size, 1024);
  EXPECT_EQ(spec.key_count, 2);
  EXPECT_EQ(spec.record_length2, 40);
  EXPECT_EQ(spec.keys[1].flags, 1);
  EXPECT_EQ(spec.keys[0].parts[0].length, 20);
  // No key is collated, so there is no sort name to report.
  EXPECT_EQ(spec.sort_name, nullptr);
  EXPECT_EQ(h->selected_key, 1);
  EXPECT_EQ(h->search_key[0], 'Q');
  EXPECT_EQ(h->cursor.current.offset, 1234u);
  EXPECT_EQ(h->slot, slot);
  EXPECT_EQ(dbGetFileSpec(h, nullptr), kDbNotAllowed);
  // Close from every state: open, temporarily closed, never opened.
  EXPECT_EQ(dbCloseFile(h), 0);
  h = Open(p, 9);
  dbTempCloseFile(h);
  EXPECT_EQ(dbCloseFile(h), 0);
  // The slot number was taken from the first handle. The second one received the same slot,
  // because closing the first had freed it, and closing from the temporary state must free it
  // again.
  EXPECT_EQ(env_->handles[static_cast<std::size_t>(slot)], nullptr);
  EXPECT_EQ(dbCloseFile(nullptr), 0);
  EXPECT_EQ(dbTempCloseFile(nullptr), 0);
}

TEST_F(OpenTest, TempCloseAllAndTheOpenList) {
  std::string p = Create(TwoKeySpec());
  DbHandle* a = Open(p);
  DbHandle* b = Open(p);
  // The list runs from the oldest open to the newest. Reopening a handle moves it to the end, so
  // its place tells when it was last opened and not when it was created.
  EXPECT_EQ(env_->open_head, a);
  EXPECT_EQ(env_->open_tail, b);
  dbTempCloseFile(a);
  DbFileSpec s;
  dbGetFileSpec(a, &s);  // reopened: now the newest
  EXPECT_EQ(env_->open_head, b);
  EXPECT_EQ(env_->open_tail, a);
  EXPECT_EQ(dbTempCloseAll(env_), 0);
  EXPECT_FALSE(a->open);
  EXPECT_FALSE(b->open);
  EXPECT_EQ(env_->open_head, nullptr);
  std::int32_t slots = 0;
  std::uint32_t hits = 1, misses = 1;
  dbGetCacheStats(env_, &slots, &hits, &misses);
  EXPECT_EQ(slots, 8);
  // The result is compared with exactly 1 and 0, so it may not be just some nonzero value.
  EXPECT_EQ(dbExistFile(p.c_str()), 1);
  EXPECT_EQ(dbExistFile(Path("no").c_str()), 0);
  EXPECT_EQ(dbExistFile(nullptr), 0);
  // dbFreeEnv closes what is left.
}

TEST_F(OpenTest, HandleSlotsRunOut) {
  std::string p = Create(TwoKeySpec());
  std::vector<DbHandle*> handles;
  for (int i = 0; i < kMaxHandles; ++i) {
    DbHandle* h = Open(p);
    ASSERT_NE(h, nullptr) << i;
    // A temporarily closed handle keeps its slot, so the table fills up although hardly any file
    // is open, and the error below comes from the slots and not from the descriptors.
    dbTempCloseFile(h);  // keep descriptors low
    handles.push_back(h);
  }
  EXPECT_EQ(Open(p), nullptr);
  EXPECT_EQ(dbGetErrCode(env_), kDbTooManyIdf);
  for (DbHandle* h : handles) dbCloseFile(h);
}

}  // namespace
}  // namespace velor::engine::testing
