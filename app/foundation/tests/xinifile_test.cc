// The settings file on real files in temporary folders: reading, byte-exact
// write-back, the safe save, users and window places.
#include "foundation/xinifile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include "codepage/codepage.h"
#include "ui/headless/headless.h"
#include "fault/fault.h"
#include "foundation/safewrite.h"
#include "foundation/smallfile.h"
#include "foundation/tests/fifo_guard.h"

namespace velor::foundation {
namespace {

namespace fs = std::filesystem;
using ui::headless::Answer;
using ui::headless::Headless;
namespace fault = velor::fault;
using fault::Op;

// Each test gets a fresh folder, and path_ names a settings file in it that does not exist until
// Put or a save creates it. SetUp also hands path_ to SetIniFileName, so the free functions such
// as UserExists and AddUser work on the same file as an object built with TXIniFile(path_). That
// name and the current user live outside the fixture, which is why TearDown puts both back.
class IniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and dir_ can be set
    // from tmpl only after the call.
    std::string tmpl = (fs::temp_directory_path() / "velor-ini-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "NAVI.INI").string();
    SetIniFileName(path_);
    SetCurrentUser("");
  }
  void TearDown() override {
    fault::Reset();
    SetCurrentUser("");
    SetIniFileName("");
    fs::remove_all(dir_);
  }
  // Binary mode keeps CR and LF as given. The stream is a temporary that is closed at the end of
  // the statement, so the bytes can be read back by the next line. Content already in the file is
  // replaced.
  void Put(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  // A file that is missing or cannot be opened gives an empty string, the same as an empty file;
  // tests that must tell them apart ask fs::exists.
  std::string Get() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Counts what lies directly in dir_, hidden names and folders included, so a forgotten temporary
  // file beside the settings file shows up as a second entry.
  int Entries() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(IniFile, ReadsTrimsSkipsAndWritesBackSorted) {
  // The input mixes the three line endings and holds lines that are no settings: a key before any
  // section, a comment, a line without "=" and an empty header. "[]" opens no section, so the "e="
  // after it still belongs to "[ spaced ]".
  Put("orphan=1\r\n"
      "[Zeta]\r\n"
      "  Key = value  \r\n"
      "; comment=1\r\n"
      "no equals here\r\n"
      "\tb=2\r"
      "a==x\n"
      "[MAIN]\r\n"
      "k=upper\r\n"
      "[Main]\r\n"
      "k=mixed\r\n"
      "[ spaced ]\r\n"
      "[]\r\n"
      "e=\r\n");
  {
    // The object writes its changes when it is destroyed, so the inner block has to end before Get
    // looks at the file.
    TXIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("zeta", "KEY", "d"), "value");
    EXPECT_EQ(ini.ReadString("Zeta", "a", "d"), "=x") << "value after the first =";
    EXPECT_EQ(ini.ReadString("Zeta", "b", "d"), "2") << "CR alone and LF alone end lines";
    EXPECT_EQ(ini.ReadString("main", "k", "d"), "upper") << "the first in file order";
    EXPECT_EQ(ini.ReadString(" spaced ", "e", "d"), "d") << "empty value gives the default";
    EXPECT_EQ(ini.ReadString("Zeta", "orphan", "d"), "d");
    ini.WriteString("Zeta", "Key", "changed");
  }
  // The stray key, the comment, the line without "=" and "[]" are gone after the save. Sections
  // and keys come out sorted without regard to case, and every section ends with an empty line.
  // MAIN and Main count as equal names but stay two sections, in their file order. "a==x" was
  // split at its first "=", into key "a" and value "=x", so it is written back unchanged.
  EXPECT_EQ(Get(),
            "[ spaced ]\r\ne=\r\n\r\n"
            "[MAIN]\r\nk=upper\r\n\r\n"
            "[Main]\r\nk=mixed\r\n\r\n"
            "[Zeta]\r\na==x\r\nb=2\r\nKey=changed\r\n\r\n");
}

TEST_F(IniFile, LongLinesAndLfOnlyFilesKeepTheirSettings) {
  // 5000 characters make the line longer than a small fixed line buffer would hold; the value must
  // come back whole.
  const std::string value(5000, 'v');
  Put("[S]\nlong=" + value + "\nshort=1\n");
  TXIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("S", "long", ""), value);
  EXPECT_EQ(ini.ReadInteger("S", "short", 0), 1);
  // The LF endings of the input become CR LF in the image, although no setting was changed.
  EXPECT_EQ(ini.Image(), "[S]\r\nlong=" + value + "\r\nshort=1\r\n\r\n");

  // A NUL ends a line's text, so nothing after it can turn the line into
  // something else when written back.
  TXIniFile nul("");
  // The explicit length is needed because a plain C string would end at the first NUL. The second
  // line is cut to "[k=v]" and a tab, which still reads as a header, so "z=1" goes into a section
  // named "k=v" and S stays empty. An empty section is written back too, and the sections are
  // sorted, k=v before S.
  nul.Parse(std::string("[S]\n[k=v]\t\0tail\nz=1\0x\n", 23));
  EXPECT_EQ(nul.Image(), "[k=v]\r\nz=1\r\n\r\n[S]\r\n\r\n");
}

TEST_F(IniFile, ReadInteger) {
  Put("[N]\r\na=0x1F\r\nb=0X10\r\nc=12a\r\nd=-42\r\ne=99999999999\r\nf=0x\r\ng=+7\r\n"
      "h=0xFFFFFFFF\r\ni=-\r\n");
  TXIniFile ini(path_);
  // With -1 as the default, an expected -1 means that the text was refused: trailing letters as in
  // "12a", a bare "0x" or "-", or a number too large for 32 bits such as 99999999999. The entry
  // "h" is the exception, because its real value is -1 as well.
  const struct {
    const char* key;
    int expected;
  } cases[] = {{"a", 31}, {"b", 16}, {"c", -1}, {"d", -42}, {"e", -1},
               {"f", -1}, {"g", 7},  {"h", -1}, {"i", -1},  {"missing", -1}};
  for (const auto& c : cases) EXPECT_EQ(ini.ReadInteger("N", c.key, -1), c.expected) << c.key;
  // The table cannot tell whether "h" was parsed or fell back to the default, since both give -1.
  // With 5 as the default, -1 can only come from the 32 bits of 0xFFFFFFFF read as a signed
  // number.
  EXPECT_EQ(ini.ReadInteger("N", "h", 5), -1) << "32 hexadecimal bits";
  // "a" holds 0x1F, so a number other than 1 also counts as true.
  EXPECT_TRUE(ini.ReadBool("N", "a", false));
  EXPECT_TRUE(ini.ReadBool("N", "missing", true));
}

TEST_F(IniFile, WriteStringUnchangedTestIsByteExact) {
  Put("[S]\r\npath=/data/Tarifa\r\n");
  {
    TXIniFile ini(path_);
    // Section and key are found whatever their case, but the value is compared byte by byte. The
    // same value leaves the object unmodified, and the next write differs in one letter and counts
    // as a change.
    ini.WriteString("s", "PATH", "/data/Tarifa");
    EXPECT_FALSE(ini.Modified());
    ini.WriteString("S", "path", "/data/tarifa");
    EXPECT_TRUE(ini.Modified()) << "a case change is a change";
  }
  // The key was written as "path" both times it reached the file, and "[S]" keeps its spelling
  // though one write named it "s".
  EXPECT_EQ(Get(), "[S]\r\npath=/data/tarifa\r\n\r\n");
}

TEST_F(IniFile, NewFileKeepsCreationOrderAndValuesCannotOpenLines) {
  {
    TXIniFile ini(path_);
    // Both sections are new, and they stay in the order they were created, Zulu before Alpha. The
    // keys inside a section are still sorted: b, cut, k.
    ini.WriteString("Zulu", "k", "1");
    // Each CR and each LF in a value becomes one space, so "two\r\n[Evil]\r\nx=1" is stored as
    // "two  [Evil]  x=1" on a single line. Without that, a value could add sections and keys of
    // its own to the file.
    ini.WriteString("Alpha", "k", "two\r\n[Evil]\r\nx=1");
    // The length 9 takes in the NUL and what follows it. The value ends at the NUL, so "kept" is
    // stored and "lost" is dropped.
    ini.WriteString("Alpha", "cut", std::string("kept\0lost", 9));
    ini.WriteBool("Alpha", "b", true);
  }
  EXPECT_EQ(Get(),
            "[Zulu]\r\nk=1\r\n\r\n"
            "[Alpha]\r\nb=1\r\ncut=kept\r\nk=two  [Evil]  x=1\r\n\r\n");
  TXIniFile again(path_);
  EXPECT_EQ(again.FindSection("Evil"), nullptr);
}

TEST_F(IniFile, NamesFoldLatin1AndRepeatedKeysFindTheFirst) {
  // In Latin-1 the bytes C1 and E1 are the capital and small forms of one accented letter, and D1
  // and F1 of another. Each pair differs by 0x20, like A and a, and a comparison that folds ASCII
  // letters alone would miss them.
  Put("[\xC1REA]\r\nclave=1\r\nCLAVE=2\r\n\xF1o=3\r\n");
  {
    TXIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("\xE1rea", "Clave", ""), "1");
    EXPECT_EQ(ini.ReadString("\xC1REA", "\xD1O", ""), "3");
    // Both "clave" and "CLAVE" match, and the write changes the first in the file. The second
    // keeps its value 2, and the two stay in that order when sorted.
    ini.WriteString("\xE1rea", "clave", "9");
  }
  EXPECT_EQ(Get(), "[\xC1REA]\r\nclave=9\r\nCLAVE=2\r\n\xF1o=3\r\n\r\n");
}

TEST_F(IniFile, SectionSetValueReplacesTheFirstEqualKeyElseAddsInOrder) {
  Put("[S]\r\nb=1\r\nB=2\r\n");
  TXIniFile ini(path_);
  TIniSection* s = ini.FindSection("s");
  ASSERT_NE(s, nullptr);
  // Key and value are trimmed before use, so " B " finds "b". The item keeps its own spelling of
  // the key and gets the value "9", while the second match "B" keeps "2".
  s->SetValue(" B ", " 9 ");
  s->SetValue("a", "3");
  std::vector<std::string> keys;
  ini.ReadSection("S", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "B"}));
  // The new "a" went in before the others, so the item that was first is now at index 1.
  ASSERT_EQ(s->Items().size(), 3u);
  EXPECT_EQ(s->Items()[1]->Value(), "9");
  EXPECT_EQ(s->Items()[2]->Value(), "2");
  EXPECT_EQ(ini.ReadString("S", "A", ""), "3");
}

TEST_F(IniFile, ReadSectionAndEraseSection) {
  Put("[S]\r\nb=1\r\na=2\r\n[T]\r\nx=1\r\n");
  TXIniFile ini(path_);
  std::vector<std::string> keys;
  ini.ReadSection("s", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"})) << "file order before a lookup";
  // Called for its effect on the order: looking up a key sorts the section's items, and the next
  // ReadSection lists a before b. Code that depends on file order must list the keys before it
  // looks one up.
  ini.ReadString("S", "a", "");
  keys.clear();
  ini.ReadSection("S", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
  // Erasing a section that is not there is no change, so it does not cause a save.
  ini.EraseSection("missing");
  EXPECT_FALSE(ini.Modified());
  ini.EraseSection("S");
  EXPECT_TRUE(ini.Modified());
  EXPECT_EQ(ini.FindSection("S"), nullptr);
  EXPECT_EQ(ini.Image(), "[T]\r\nx=1\r\n\r\n");
}

// The lines written to stderr while `body` runs.
std::vector<std::string> StderrLines(const std::function<void()>& body) {
  // GoogleTest allows one capture of stderr at a time, so body must not start another, nor may
  // calls to this function be nested.
  testing::internal::CaptureStderr();
  body();
  std::istringstream err(testing::internal::GetCapturedStderr());
  std::vector<std::string> lines;
  // A last line without a line break is counted too, and empty output gives an empty vector.
  for (std::string line; std::getline(err, line);) lines.push_back(line);
  return lines;
}

TEST_F(IniFile, FailedSaveLeavesTheOldFileWholeAndNoTemporary) {
  const std::string old = "[S]\r\nk=old\r\n";
  const struct {
    const char* what;
    Op op;
    int error;
  } cases[] = {
      {"write", Op::kWrite, ENOSPC}, {"flush", Op::kSync, EIO}, {"rename", Op::kRename, EIO}};
  for (const auto& c : cases) {
    Put(old);
    TXIniFile ini(path_);
    // The change is made before the fault is armed, so the fault strikes in Save and the failing
    // step is the one the case names.
    ini.WriteString("S", "k", "new");
    fault::Scope seam;
    fault::FailNth(c.op, 1, c.error);
    const auto lines = StderrLines([&] { EXPECT_FALSE(ini.Save()) << c.what; });
    ASSERT_EQ(lines.size(), 1u) << c.what;
    // rfind with position 0 tests for a prefix: the line must begin with the path and the system's
    // error text, and what follows is left open.
    EXPECT_EQ(lines[0].rfind(path_ + ": " + std::strerror(c.error), 0), 0u) << lines[0];
    // A failed save also clears the modified mark. The destructor therefore does not try again,
    // and the change is lost unless something is written to the object afterwards.
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(Get(), old) << c.what;
    EXPECT_EQ(Entries(), 1) << c.what << ": no temporary file left";
  }
}

// The temporary file beside the target fits the folder's name limit
// whatever the target's name: every name the folder can hold can be saved.
TEST_F(IniFile, SavesReachTargetsOfEveryNameLengthTheFolderTakes) {
  // The usual limit for a file name is 255 bytes. A temporary named ".<target>.navi32-" plus six
  // characters is 15 longer than its target: for 8 that makes 23, but for 248 it would be 263.
  // Long targets therefore need a temporary whose name does not grow with theirs.
  for (const std::size_t length : {1u, 8u, 248u, 249u, 250u, 255u}) {
    const std::string name(length, 'n');
    const std::string target = (dir_ / name).string();
    {
      TXIniFile ini(target);
      ini.WriteString("S", "k", "v");
      EXPECT_TRUE(ini.Save()) << length;
    }
    // ReplaceFile returns 0 or an errno value. The target already exists here from the save above,
    // so this covers replacing a file as well as creating one.
    EXPECT_EQ(ReplaceFile(target, "[T]\r\n"), 0) << length;
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[T]\r\n") << length;
    // Each target is removed so that the count after the loop shows nothing but leftover
    // temporaries.
    fs::remove(target);
  }
  // A name the folder cannot hold is refused as the system refuses it.
  EXPECT_EQ(ReplaceFile((dir_ / std::string(256, 'n')).string(), "x"), ENAMETOOLONG);
  EXPECT_EQ(Entries(), 0) << "no temporary file stayed";
}

// A replacement killed before its rename leaves its temporary file beside
// the target: the next replacement of that target removes it, and only it
// (the hidden name ".<target>.navi32-" with six letters or digits, a regular
// file that no replacement at work holds), then flushes the folder after its
// rename. The user's own copies beside the target are never touched,
// whatever their ending, nor the bare-ending temporaries of older versions.
TEST_F(IniFile, TheNextReplacementRemovesWhatAKilledOneLeft) {
  const struct {
    const char* target;
    std::vector<const char*> killed;  // what killed replacements left
  } targets[] = {{"NAVI.INI", {".NAVI.INI.navi32-a1B2c3"}},
                 {"out.rec", {".out.rec.navi32-Zz9900", ".out.rec.navi32-000000"}}};
  // Each name differs from a removable one in one respect, such as length, alphabet, leading dot,
  // case, target or mark. A looser match in the cleanup would delete at least one of them.
  const char* kept[] = {
      "NAVI.INI.backup",  // the user's copies
      "NAVI.INI.202512",
      "out.rec.backup",
      "out.rec.OLD001",
      "out.rec.a1B2c3",                // an older version's temporary
      ".out.rec.navi32-a1B2c",         // an ending too short
      ".out.rec.navi32-a1B2c3d",       // too long
      ".out.rec.navi32-a1-2c3",        // not only letters and digits
      "out.rec.navi32-a1B2c3",         // not hidden
      ".OUT.REC.navi32-a1B2c3",        // another name's
      ".other.rec.navi32-a1B2c3",      // another name's
      ".out.rec.navi33-a1B2c3",        // another mark
  };
  // The fixed content "old" lets the test check later that the kept files were not rewritten,
  // besides still being there.
  const auto plant = [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "old"; };
  for (const char* name : kept) plant(dir_ / name);
  for (const auto& t : targets) {
    plant(dir_ / t.target);
    for (const char* name : t.killed) plant(dir_ / name);
  }
  // Both names match the pattern in full, with six letters or digits at the end, so it is their
  // type alone that keeps the link and the folder from being removed.
  fs::create_symlink(dir_ / "out.rec.backup", dir_ / ".out.rec.navi32-Link00");  // a link
  fs::create_directory(dir_ / ".out.rec.navi32-Fold00");                         // a folder
  // A replacement at work: its file is kept, and it still commits.
  const fs::path target = dir_ / "out.rec";
  FileReplacement at_work(target.string());
  ASSERT_EQ(at_work.Create(), 0);
  ASSERT_EQ(at_work.Write("second"), 0);

  fault::Scope seam;
  // Recording starts after the replacement at work has written its data, so the list holds the
  // flushes of the next ReplaceFile and nothing earlier.
  fault::RecordFlushes();
  ASSERT_EQ(ReplaceFile(target.string(), "first"), 0);
  // The file, then its folder.
  const std::vector<std::string> flushed = fault::Flushed();
  ASSERT_EQ(flushed.size(), 2u);
  // The expected folder is the resolved path, which can differ from dir_ when the temporary folder
  // is reached through a link.
  EXPECT_EQ(flushed[1], fs::canonical(dir_).string());
  {
    // Replacing out.rec cleans up for out.rec alone. The leftover of NAVI.INI needs a replacement
    // of NAVI.INI itself, which this save provides.
    TXIniFile ini((dir_ / "NAVI.INI").string());
    ini.WriteString("S", "k", "v");
    EXPECT_TRUE(ini.Save());
  }
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
  std::set<std::string> want(std::begin(kept), std::end(kept));
  want.insert({"NAVI.INI", "out.rec", ".out.rec.navi32-Link00", ".out.rec.navi32-Fold00"});
  // The one at work is the only other temporary left.
  ASSERT_EQ(names.size(), want.size() + 1);
  for (const std::string& name : want) EXPECT_EQ(names.count(name), 1u) << name;
  for (const auto& t : targets)
    for (const char* name : t.killed) EXPECT_EQ(names.count(name), 0u) << name;
  for (const char* name : kept) {
    std::ifstream in(dir_ / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << name;
  }
  // Commit renames the temporary over the target, so the later commit wins: "first" gives way to
  // "second", and the folder goes from 17 entries to 16.
  ASSERT_EQ(at_work.Commit(), 0);
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second");
  EXPECT_EQ(Entries(), static_cast<int>(want.size()));
}

// The flush of the folder comes after the rename: its failure cannot undo
// the new file. A folder the user may write but not read cannot be opened
// to be flushed, which is no failure; a flush that fails is reported.
TEST_F(IniFile, TheFolderFlushAfterTheRenameKeepsTheNewFile) {
  const fs::path target = dir_ / "out.txt";
  const struct {
    const char* what;
    Op op;
    int error;
    int want;
  } cases[] = {{"folder not readable", Op::kOpen, EACCES, 0},
               {"folder flush fails", Op::kSync, EIO, EIO}};
  for (const auto& c : cases) {
    fault::Scope seam;
    fault::FailNth(c.op, 2, c.error);  // the first is the temporary file's
    // The content is the case's own name. The target stays from one case to the next, so an
    // unreplaced file would show the text of the earlier case.
    EXPECT_EQ(ReplaceFile(target.string(), c.what), c.want) << c.what;
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.what);
    EXPECT_EQ(Entries(), 1) << c.what << ": no temporary file left";
  }
}

// A file that exists but cannot be read leaves an empty object that never
// saves over it. Tests run as root, whom permission bits do not stop, so the
// mode 000 case also fails the open through the file layer's fault seam with
// the error any other user would get.
TEST_F(IniFile, AFileThatCouldNotBeReadIsNeverSavedOver) {
  // The old file has a setting and two users, so both writes made below would alter it if a save
  // went through.
  const std::string old = "[S]\r\nk=old\r\n[Users]\r\nANA=\r\nJUANA=\r\n";
  const struct {
    const char* what;
    bool folder;
    mode_t mode;  // of the file
    std::function<void()> arm;
    int error;
  } cases[] = {
      {"mode 000", false, 0,
       [] {
         if (geteuid() == 0) fault::FailNth(Op::kOpen, 1, EACCES);
       },
       EACCES},
      {"a folder in its place", true, 0, [] {}, EISDIR},
      {"an I/O error after the first bytes", false, 0644,
       [] {
         // The first read stops after 5 bytes, exactly the header "[S]" with its CR LF, and the
         // second fails. What was read up to then must not be kept as if it were the whole file.
         fault::ShortNth(Op::kRead, 1, 5);
         fault::FailNth(Op::kRead, 2, EIO);
       },
       EIO},
      {"a read cut short", false, 0644,
       [] {
         // Here the second read returns 0 bytes without an error, before the whole file has been
         // read. That must not pass for a normal end of file, so it is reported as EIO.
         fault::ShortNth(Op::kRead, 1, 5);
         fault::ShortNth(Op::kRead, 2, 0);
       },
       EIO},
  };
  for (const auto& c : cases) {
    fs::remove_all(path_);
    if (c.folder) {
      fs::create_directory(path_);
    } else {
      Put(old);
      ASSERT_EQ(chmod(path_.c_str(), c.mode), 0);
    }
    // The faults are in force only while the object is built; the scope ends with the lambda. The
    // refused saves further down therefore come from the error the object remembers, not from a
    // fault that is still armed.
    auto ini = [&] {
      fault::Scope seam;
      c.arm();
      return std::make_unique<TXIniFile>(path_);
    }();
    EXPECT_EQ(ini->ReadError(), c.error) << c.what;
    EXPECT_EQ(ini->ReadString("S", "k", "default"), "default") << c.what;
    // The write itself succeeds in memory. It is the save that is refused.
    EXPECT_TRUE(ini->WriteString("S", "k", "new"));
    const auto lines = StderrLines([&] {
      EXPECT_FALSE(ini->Save()) << c.what;
      // The refused Save cleared the modified mark, so this second write is needed to make the
      // destructor try to save as well. That attempt gives the second line on stderr.
      ini->WriteString("Users", "PEDRO", "");
      ini.reset();
    });
    ASSERT_EQ(lines.size(), 2u) << c.what << ": one line for each refused save";
    for (const std::string& line : lines)
      EXPECT_EQ(line.rfind(path_ + ": " + std::strerror(c.error), 0), 0u) << line;
    EXPECT_EQ(Entries(), 1) << c.what << ": no temporary file left";
    if (c.folder) {
      EXPECT_TRUE(fs::is_directory(path_) && fs::is_empty(path_));
      continue;
    }
    struct stat st;
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    // The mode is checked before the chmod below, which is there so that Get can open the mode 000
    // file when the tests do not run as root.
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what << ": permission bits kept";
    ASSERT_EQ(chmod(path_.c_str(), 0644), 0);
    EXPECT_EQ(Get(), old) << c.what;
  }

  fs::remove_all(path_);
  {
    // A missing file is the one case where starting empty is correct: there is nothing to lose,
    // and the destructor may create the file.
    TXIniFile ini(path_);
    EXPECT_EQ(ini.ReadError(), 0) << "a missing file is not unreadable";
    ini.WriteString("S", "k", "new");
  }
  EXPECT_EQ(Get(), "[S]\r\nk=new\r\n\r\n");
}

// A FIFO, a device or a huge file in the settings file's place is refused
// at once: the object reads as empty, and no save replaces what is there.
TEST_F(IniFile, AFifoADeviceOrAHugeFileIsRefusedAtOnceAndKeptAsItIs) {
  const struct {
    const char* what;
    std::function<void()> make;
    int error;
    fs::file_type type;
  } cases[] = {
      {"a FIFO without a writer", [this] { ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0); },
       kNotRegularFile, fs::file_type::fifo},
      {"a link to /dev/zero", [this] { fs::create_symlink("/dev/zero", path_); }, kNotRegularFile,
       fs::file_type::symlink},
      {"a file over the limit",
       [this] {
         Put("[S]\r\nk=old\r\n");
         // resize_file extends the file with zero bytes to one byte over the limit, without the
         // test having to write them all. The readable setting at its start must still not be
         // loaded.
         fs::resize_file(path_, kMaxIniFileSize + 1);
       },
       EFBIG, fs::file_type::regular},
  };
  for (const auto& c : cases) {
    fs::remove_all(path_);
    c.make();
    std::unique_ptr<TXIniFile> ini;
    // Opening a FIFO for reading normally waits until somebody opens it for writing. The
    // constructor is what could hang, so it is the part that runs under the guard.
    EXPECT_TRUE(test::ReturnsWithoutAWriter(path_, [&] { ini = std::make_unique<TXIniFile>(path_); }))
        << c.what << ": blocked";
    ASSERT_TRUE(ini) << c.what;
    EXPECT_EQ(ini->ReadError(), c.error) << c.what;
    EXPECT_EQ(ini->ReadString("S", "k", "default"), "default") << c.what;
    ini->WriteString("S", "k", "new");
    StderrLines([&] { EXPECT_FALSE(ini->Save()) << c.what; });
    // symlink_status does not follow links, so it shows whether the link itself is still there
    // rather than what it points to.
    EXPECT_EQ(fs::symlink_status(path_).type(), c.type) << c.what;
    EXPECT_EQ(Entries(), 1) << c.what << ": no temporary file left";
  }
  // The loop cleans up at the start of a case, so the oversized file of the last one is still here
  // and must have kept its full size.
  EXPECT_EQ(fs::file_size(path_), kMaxIniFileSize + 1);
}

// Every name the parser would read back as something else is refused, each
// listed character at the start, middle and end; every accepted name reads
// back as itself after a save and a reload.
TEST_F(IniFile, NamesThatCannotReadBackAreRefused) {
  using std::string_literals::operator""s;
  // key and section tell whether the name is accepted in that role. A key may not contain "=",
  // where the line is split, nor start with ";" or "[", which would make it a comment or a header.
  // A section may not contain "]", which ends its header. CR, LF and NUL fit neither role, since
  // they end the line's text. The s suffix keeps the NULs inside the strings.
  const struct {
    std::string name;
    bool key;
    bool section;
  } cases[] = {
      {"=ab", false, true},
      {"a=b", false, true},
      {"ab=", false, true},
      {"]ab", true, false},
      {"a]b", true, false},
      {"ab]", true, false},
      {"\rab", false, false},
      {"a\rb", false, false},
      {"ab\r", false, false},
      {"\nab", false, false},
      {"a\nb", false, false},
      {"ab\n", false, false},
      {"\0ab"s, false, false},
      {"a\0b"s, false, false},
      {"ab\0"s, false, false},
      {";ab", false, true},
      {"a;b", true, true},
      {"ab;", true, true},
      {"[ab", false, true},
      {"a[b", true, true},
      {"ab[", true, true},
      {" ab", false, false},
      {"a b", true, true},
      {"ab ", false, false},
      {"\tab", false, true},
      {"a\tb", true, true},
      {"ab\t", false, true},
      {"", false, false},
      {"ANA\\BUSQUEDAS", true, true},
      {"\xC1rea", true, true},
  };
  const std::string old = "[S]\r\nk=1\r\n\r\n";
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.name);
    for (const bool as_key : {true, false}) {
      const bool fits = as_key ? c.key : c.section;
      // old is already in the form a save produces, so the comparison for refused names depends on
      // the write being refused and not on layout.
      Put(old);
      {
        TXIniFile ini(path_);
        const bool written =
            as_key ? ini.WriteString("S", c.name, "v") : ini.WriteString(c.name, "k", "v");
        EXPECT_EQ(written, fits) << shown << (as_key ? " as a key" : " as a section");
        EXPECT_EQ(ini.Modified(), written) << shown;
      }
      if (!fits) {
        EXPECT_EQ(Get(), old) << shown;
        continue;
      }
      // A second object reads the saved file, so the checks cover what the parser makes of the
      // name and not what the first object still holds in memory.
      TXIniFile back(path_);
      if (as_key) {
        const TIniItem* item = back.FindItem("S", c.name);
        ASSERT_NE(item, nullptr) << shown;
        // Lookup ignores case, so finding the item is not enough; the stored name must equal the
        // given one byte for byte.
        EXPECT_EQ(item->Key(), c.name);
        EXPECT_EQ(item->Value(), "v");
      } else {
        const TIniSection* section = back.FindSection(c.name);
        ASSERT_NE(section, nullptr) << shown;
        EXPECT_EQ(section->Name(), c.name);
        EXPECT_EQ(back.ReadString(c.name, "k", ""), "v");
      }
    }
  }

  // The other ways in refuse the same names.
  fs::remove(path_);
  {
    TXIniFile ini(path_);
    EXPECT_EQ(ini.AddSection("S\r\n[X]"), nullptr);
    EXPECT_FALSE(ini.WriteInteger("S", "k=x", 1));
    EXPECT_FALSE(ini.WriteBool(" S", "k", true));
    EXPECT_TRUE(ini.Sections().empty());
    // AddUser works on the file named in SetUp and not on ini. It must refuse the name too, or the
    // file would exist at the end.
    EXPECT_FALSE(AddUser("ana=x"));
  }
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(IniFile, SaveKeepsPermissionBitsAndSetIniFileNameChangesNone) {
  Put("[S]\r\nk=1\r\n");
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  // SetUp called this before there was a file, so it is called again now that there is one whose
  // mode could change.
  SetIniFileName(path_);
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  {
    TXIniFile ini(path_);
    ini.WriteInteger("S", "k", 2);
  }
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  // A save puts a new file in the place of the old one, so the mode 0640 has to be carried over;
  // it would not stay by itself.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Get(), "[S]\r\nk=2\r\n\r\n");
  EXPECT_EQ(Entries(), 1);
}

TEST_F(IniFile, UserSectionNamesAndWholeNameMatch) {
  // JUANA ends in ANA, so a search for part of the text would wrongly find the user ANA below.
  Put("[Users]\r\nJUANA=\r\n");
  EXPECT_EQ(UserSectionName("Busquedas"), "BUSQUEDAS");
  EXPECT_TRUE(UserExists("juana"));
  EXPECT_FALSE(UserExists("ANA")) << "a part of a longer name is not the user";
  Headless gui;
  // The answer must be queued before the call, because SetCurrentUser opens the question and takes
  // the answer before it returns.
  gui.Queue(Answer::Result(ui::IDYES));
  EXPECT_TRUE(SetCurrentUser("  ana\t"));
  EXPECT_EQ(GetCurrentUser(), "ana");
  EXPECT_EQ(UserSectionName("Busquedas"), "ANA\\BUSQUEDAS");
  ASSERT_EQ(gui.Dialogs().size(), 1u);
  const ui::MessageDialog& box = gui.Dialogs()[0].message;
  EXPECT_EQ(box.caption, std::string(codepage::Ansi("Confirmación")));
  EXPECT_EQ(box.text, std::string(codepage::Ansi(
                          "No existe configuración para el usuario ana.\r¿Desea dar de alta a ese "
                          "usuario?")));
  // The focus is on No, so pressing Enter without reading does not create a user.
  EXPECT_EQ(box.buttons.at(box.focus_button).result, ui::IDNO);
  // Yes added the trimmed name as a key with an empty value, sorted before JUANA. Its spelling is
  // kept here, while the section name above uses it in capitals.
  EXPECT_EQ(Get(), "[Users]\r\nana=\r\nJUANA=\r\n\r\n");

  gui.Queue(Answer::Result(ui::IDNO));
  EXPECT_FALSE(SetCurrentUser("pedro"));
  EXPECT_EQ(GetCurrentUser(), "ana") << "No keeps the previous user";
  EXPECT_TRUE(SetCurrentUser("Juana")) << "a known user needs no question";
  EXPECT_EQ(gui.Dialogs().size(), 2u);
  EXPECT_TRUE(SetCurrentUser(""));
  EXPECT_EQ(GetCurrentUser(), "");
}

TEST_F(IniFile, UnfitUserNamesAreRefused) {
  Headless gui;
  // A user name becomes both a key in [Users] and the front part of section names such as
  // "ANA\BUSQUEDAS". It must therefore suit both roles and also leave out the backslash that
  // separates the parts. Control characters are refused as well, those from 0x80 up included.
  const char* bad[] = {"a[b", "a]b", "a=b", "a\\b", ";ana", "a\x01z", "a\x81z"};
  for (const char* name : bad) {
    gui.Queue(Answer::Result(ui::IDOK));
    EXPECT_FALSE(SetCurrentUser(name)) << name;
    const ui::MessageDialog& box = gui.Dialogs().back().message;
    EXPECT_EQ(box.caption, std::string(codepage::Ansi("Atención")));
    EXPECT_EQ(box.text, std::string(codepage::Ansi("Nombre de usuario no válido: ")) + name);
    EXPECT_EQ(GetCurrentUser(), "");
  }
  EXPECT_FALSE(fs::exists(path_)) << "nothing written for a refused name";
}

TEST_F(IniFile, PlacementsRoundTripWithAMaximisedFormsNormalRectangle) {
  Headless gui;
  gui.SetScreen({0, 0, 1024, 768}, {{0, 0, 1024, 740}});
  const ui::WindowPlacement maxed{{100, 50, 500, 350}, ui::WindowState::Maximized};
  const ui::WindowHandle a = gui.AddWindow(maxed);
  SaveFormPlacement(path_, "Form", a);
  // Width and height are derived from the edges: 500 - 100 = 400 and 350 - 50 = 300. The maximised
  // state is stored as 2 next to the normal rectangle, so the window can later return to that
  // size.
  EXPECT_EQ(Get(), "[Form]\r\nHeight=300\r\nLeft=100\r\nTop=50\r\nWidth=400\r\nWinState=2\r\n\r\n");
  const ui::WindowHandle b = gui.AddWindow({{0, 0, 10, 10}, ui::WindowState::Normal});
  RestoreFormPlacement(path_, "Form", b);
  EXPECT_EQ(gui.GetWindowPlacement(b), maxed);

  const ui::WindowHandle full = gui.AddWindow({{1, 2, 31, 42}, ui::WindowState::FullScreen});
  SaveFormPlacement(path_, "Full", full);
  TXIniFile ini(path_);
  // A full-screen window is stored as 0, the value of the normal state, so a later restore does
  // not bring it back as full screen.
  EXPECT_EQ(ini.ReadInteger("Full", "WinState", -1), 0);
}

TEST_F(IniFile, RestoreOnAMissingFileSavesTheCurrentPlace) {
  Headless gui;
  gui.SetScreen({0, 0, 1024, 768}, {{0, 0, 1024, 740}});
  const ui::WindowPlacement now{{10, 20, 210, 120}, ui::WindowState::Normal};
  const ui::WindowHandle w = gui.AddWindow(now);
  RestoreFormPlacement(path_, "Form", w);
  EXPECT_EQ(gui.GetWindowPlacement(w), now);
  EXPECT_EQ(Get(), "[Form]\r\nHeight=100\r\nLeft=10\r\nTop=20\r\nWidth=200\r\nWinState=0\r\n\r\n");
}

TEST_F(IniFile, RestoreKeepsSizeForBadExtentsAndCentresOffScreenPlaces) {
  Headless gui;
  gui.SetScreen({0, 0, 1000, 800}, {{0, 0, 1000, 760}});
  const ui::WindowHandle w = gui.AddWindow({{10, 20, 210, 120}, ui::WindowState::Normal});
  // For A, width 0 and height -5 are unusable, so the window keeps its 200 x 100 and moves: 30 +
  // 200 = 230 and 40 + 100 = 140. The unknown state 7 becomes normal. B lies wholly off the screen
  // and is centred on the full 1000 x 800, not on the work area: (1000 - 400) / 2 = 300 and (800 -
  // 200) / 2 = 300, where a height of 760 would give 280.
  Put("[A]\r\nLeft=30\r\nTop=40\r\nWidth=0\r\nHeight=-5\r\nWinState=7\r\n"
      "[B]\r\nLeft=5000\r\nTop=5000\r\nWidth=400\r\nHeight=200\r\n");
  RestoreFormPlacement(path_, "A", w);
  EXPECT_EQ(gui.GetWindowPlacement(w),
            (ui::WindowPlacement{{30, 40, 230, 140}, ui::WindowState::Normal}));
  RestoreFormPlacement(path_, "B", w);
  EXPECT_EQ(gui.GetWindowPlacement(w),
            (ui::WindowPlacement{{300, 300, 700, 500}, ui::WindowState::Normal}));
}

TEST_F(IniFile, APlacePartlyOutsideTheWorkAreaMovesJustInside) {
  struct Case {
    const char* name;
    const char* place;
    std::vector<ui::Rect> areas;
    ui::Rect want;
  };
  const std::vector<ui::Rect> one = {{0, 0, 1600, 960}};
  // A second monitor to the right, taller than the first.
  const std::vector<ui::Rect> two = {{0, 0, 1600, 960}, {1600, 0, 2880, 1024}};
  // Places without a size use the window's own 563 x 400. At left 1300 the right edge would be
  // 1863, so left becomes 1600 - 563 = 1037; at top 900 it becomes 960 - 400 = 560. An extent
  // larger than the area is cut to it. With two monitors the one holding more of the window
  // decides: at left 1300, 300 columns lie on the first and 263 on the second, so the first is
  // used.
  const Case cases[] = {
      {"past the right edge", "Left=1300\r\nTop=300\r\n", one, {1037, 300, 1600, 700}},
      {"below the bottom", "Left=200\r\nTop=900\r\n", one, {200, 560, 763, 960}},
      {"before the left and above the top", "Left=-50\r\nTop=-20\r\n", one, {0, 0, 563, 400}},
      {"wider and taller than the area",
       "Left=100\r\nTop=100\r\nWidth=1700\r\nHeight=1000\r\n", one, {0, 0, 1600, 960}},
      {"wider only: the height is kept",
       "Left=100\r\nTop=100\r\nWidth=1700\r\nHeight=300\r\n", one, {0, 100, 1600, 400}},
      {"inside: left where it is", "Left=1000\r\nTop=500\r\n", one, {1000, 500, 1563, 900}},
      {"mostly on the second monitor", "Left=2500\r\nTop=800\r\n", two, {2317, 624, 2880, 1024}},
      {"mostly on the first monitor", "Left=1300\r\nTop=300\r\n", two, {1037, 300, 1600, 700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless gui;
    gui.SetScreen({0, 0, 1600, 1000}, c.areas);
    // The window starts at a place none of the cases expects, so a restore that did nothing would
    // fail in every one of them.
    const ui::WindowHandle w = gui.AddWindow({{0, 2, 563, 402}, ui::WindowState::Normal});
    Put(std::string("[DERECHOS]\r\n") + c.place);
    RestoreFormPlacement(path_, "DERECHOS", w);
    const ui::Rect r = gui.GetWindowPlacement(w)->normal;
    EXPECT_EQ(r, c.want) << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
  }
}

}  // namespace
}  // namespace velor::foundation
