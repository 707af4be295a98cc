/*
 * Tests the version reader at three levels: sections through ReadElfSection, values inside a block
 * through QueryValue, and whole records through TVersionInfo::Load. Apart from the built
 * libraries, the inputs are made here: Sample gives a record, BuildVersionBlock turns it into
 * bytes, MakeElf wraps them and WriteFile stores the result. Damaged inputs are sound ones with
 * bytes cut or patched, and read errors are injected through the fault module.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "codepage/codepage.h"
#include "fault/fault.h"
#include "version/elf_section.h"
#include "version/verinfo.h"
#include "version/version_block.h"
#include "version/tests/elf_fixture.h"

namespace velor::version {
namespace {

using testing::Bytes;
using testing::MakeElf;
using testing::WriteFile;

// Creates the directory if needed but not the file. The directory is shared by the tests here, so
// each needs its own file names, and "does_not_exist" and "nothing_here" must stay unwritten.
std::string TempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / "velor_version_test";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// The description holds a non-ASCII letter, so that a missing conversion to code page 1252 shows
// up in the comparison.
VersionRecord Sample(bool translation) {
  VersionRecord r;
  r.file_version[0] = 1, r.file_version[1] = 2, r.file_version[2] = 3, r.file_version[3] = 4;
  r.has_translation = translation;
  r.strings = {{"ProductName", "dbVelor"}, {"FileDescription", "Librería de derechos"},
               {"CompanyName", "Velor"}};
  return r;
}

TEST(VersionInfo, BuiltDeliverablesCarryTheProjectRecord) {
  struct Case {
    const char* path;
    const char* file_name;
  } cases[] = {{BRIX32_LIB, "libbrix32.so"}, {VASK32_LIB, "libvask32.so"},
               {FIXTURE_LIB, "libvelor_version_fixture.so"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TVersionInfo info;
    ASSERT_TRUE(info.Load(c.path));
    EXPECT_EQ(info.major, 8);
    EXPECT_EQ(info.minor, 24);
    EXPECT_EQ(info.release, 0u);
    EXPECT_EQ(info.handle, 0u);
    EXPECT_EQ(info.ProductName, "dbVelor");
    EXPECT_EQ(info.ProductVersion, VERSION_TEXT);
    EXPECT_EQ(info.OriginalFilename, c.file_name);
    // The language is the low word and the code page the high word; the string table's name puts
    // them the other way round, as 0C0A04E4.
    EXPECT_EQ(info.translation, (1252u << 16) | 0x0C0A);
    EXPECT_EQ(info.language_name,
              codepage::FromUtf8(codepage::Page::Cp1252, "Español (España, alfabetización internacional)"));
    EXPECT_EQ(info.block_size(), info.block.size());
  }
}

TEST(VersionInfo, GeneratedFiles) {
  // A section placed in front makes the reader search past a name that does not match and use an
  // offset other than the first.
  const Bytes full = MakeElf({{".text", Bytes(40, 0x90)}, {kSectionName, BuildVersionBlock(Sample(true))}});
  Bytes truncated = full;
  truncated.resize(200);  // the section table now lies past the end
  Bytes section_cut = MakeElf({{kSectionName, BuildVersionBlock(Sample(true))}});
  // The section's size field (section 1's header, at e_shoff + 64) claims
  // more bytes than the file has.
  std::uint64_t shoff = 0;
  // Reads e_shoff from its eight little-endian bytes, the most significant first.
  for (int i = 7; i >= 0; --i) shoff = (shoff << 8) | section_cut[0x28 + i];
  // 1 << 19 is below the default max_size of 1 << 20, so the size limit lets it through and the
  // check against the file's length has to refuse it.
  testing::PutLe(section_cut, shoff + 64 + 0x20, 1u << 19, 8);
  Bytes bad_block = MakeElf({{kSectionName, Bytes(64, 0xAB)}});
  Bytes wrong_signature = MakeElf({{kSectionName, BuildVersionBlock(Sample(true))}});
  // The fixed information starts after the root header and key (6 + 32 bytes, padded to 40).
  wrong_signature[64 + 40] ^= 0xFF;

  struct Case {
    const char* name;
    Bytes bytes;
    bool loads;
    bool strings;
  } cases[] = {
      {"with_translation", full, true, true},
      {"without_translation", MakeElf({{kSectionName, BuildVersionBlock(Sample(false))}}), true, false},
      {"no_section", MakeElf({{".text", Bytes(40, 0x90)}}), false, false},
      {"truncated_file", truncated, false, false},
      {"section_past_end", section_cut, false, false},
      {"malformed_block", bad_block, false, false},
      {"wrong_signature", wrong_signature, false, false},
      {"empty_section", MakeElf({{kSectionName, {}}}), false, false},
      {"not_elf", Bytes{'M', 'Z', 0x90, 0, 3, 0}, false, false},
  };
  // Three layers refuse the bad cases: ReadElfSection finds no usable section, or the section is
  // found but empty, or its block fails the check of the root value. In each one Load must leave
  // the fields clear.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath(c.name);
    WriteFile(path, c.bytes);
    TVersionInfo info;
    info.major = 9;  // Load starts from a clear state
    ASSERT_EQ(info.Load(path), c.loads);
    if (!c.loads) {
      EXPECT_EQ(info.major, 0);
      EXPECT_TRUE(info.block.empty());
      EXPECT_TRUE(info.ProductName.empty());
      continue;
    }
    // 1.2.3.4: the release is the whole least significant word.
    EXPECT_EQ(info.major, 1);
    EXPECT_EQ(info.minor, 2);
    EXPECT_EQ(info.release, 3u * 65536 + 4);
    EXPECT_EQ(info.translation, c.strings ? (1252u << 16) | 0x0C0A : 0u);
    EXPECT_EQ(info.ProductName, c.strings ? "dbVelor" : "");
    EXPECT_EQ(info.FileDescription,
              c.strings ? codepage::FromUtf8(codepage::Page::Cp1252, "Librería de derechos") : "");
    // Sample has no such string, so the field must stay empty even when the other strings load.
    EXPECT_EQ(info.LegalTrademarks, "");
    info.Clear();
    EXPECT_EQ(info.release, 0u);
    EXPECT_TRUE(info.block.empty());
  }
}

TEST(VersionInfo, MissingFileIsFalseAndAReadFailureRaises) {
  TVersionInfo info;
  EXPECT_FALSE(info.Load(TempPath("does_not_exist")));

  const std::string path = TempPath("read_failure");
  WriteFile(path, MakeElf({{kSectionName, BuildVersionBlock(Sample(true))}}));
  // The first four reads are the file header, section 0's header, the whole section table and the
  // name table. A failure in any of them must raise instead of looking like a file without a
  // version.
  for (int nth = 1; nth <= 4; ++nth) {
    SCOPED_TRACE(nth);
    fault::Scope scope;
    fault::FailNth(fault::Op::kRead, nth, EIO);
    try {
      info.Load(path);
      // Without this line a Load that returned normally would pass, since the message is checked
      // only in the handler.
      ADD_FAILURE() << "no exception";
    } catch (const VersionInfoError& e) {
      EXPECT_EQ(std::string(e.what()),
                "TVersionInfo(GetFileVersionInfo): Error procesando el archivo " + path);
    }
    EXPECT_TRUE(info.block.empty());
  }
}

TEST(VersionBlock, QueriesIgnoreCaseAndEveryCutOfTheBlockIsSafe) {
  const Bytes block = BuildVersionBlock(Sample(true));
  // The path is all lower case while the names in the block are not. In 0c0a04e4, 04e4 is 1252 in
  // hexadecimal.
  auto v = QueryValue(block, "\\stringfileinfo\\0c0a04e4\\productname");
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->text);
  EXPECT_EQ(Utf16ToUtf8(v->bytes), "dbVelor");
  EXPECT_FALSE(QueryValue(block, "\\StringFileInfo\\0C0A04E4\\Nothing"));
  // Translation is a value with no children, so a path that goes below it must find nothing.
  EXPECT_FALSE(QueryValue(block, "\\VarFileInfo\\Translation\\Deeper"));
  // Every shorter prefix of the block fails the root (its length no longer fits).
  for (std::size_t n = 0; n < block.size(); ++n)
    EXPECT_FALSE(QueryValue(std::span(block).first(n), "\\")) << n;
  // Children cut short at any point are refused, never read past the end.
  for (std::size_t n = 0; n < block.size(); ++n) {
    // Padding with zeros back to the full size lets the root's length fit again once its own bytes
    // are kept, so the query goes on into the damaged children. Its result depends on where the
    // cut falls and is not checked; the call only has to return.
    Bytes cut(block.begin(), block.begin() + n);
    cut.resize(block.size(), 0);
    QueryValue(cut, "\\StringFileInfo\\0C0A04E4\\CompanyName");
  }
}

TEST(ElfSection, ReportsWhatItFound) {
  const std::string path = TempPath("two_sections");
  Bytes other = {1, 2, 3};
  WriteFile(path, MakeElf({{".a", other}, {".velor_version", {9, 8}}}));
  std::vector<std::uint8_t> out;
  EXPECT_EQ(ReadElfSection(path, ".a", out), SectionResult::kFound);
  EXPECT_EQ(out, other);
  // The name is one letter short of a real one, and `out` still holds the bytes of the previous
  // call, so this checks both whole-name matching and the clearing.
  EXPECT_EQ(ReadElfSection(path, ".velor_versio", out), SectionResult::kNoSection);
  EXPECT_TRUE(out.empty());
  // The section has two bytes and the limit is one.
  EXPECT_EQ(ReadElfSection(path, ".velor_version", out, 1), SectionResult::kMalformed);
  EXPECT_EQ(ReadElfSection(TempPath("nothing_here"), ".a", out), SectionResult::kReadError);
}

}  // namespace
}  // namespace velor::version
