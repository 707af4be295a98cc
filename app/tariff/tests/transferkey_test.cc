// The Transfer export around the record: the preference key and the
// caller's key, the country check, the refusals and the file's failures.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/formatsettings.h"
#include "foundation/xinifile.h"
#include "tariff/countries.h"
#include "tariff/transferfile.h"
#include "tariff/tests/transfer_fixture.h"
#include "fault/fault.h"
#include "path/path.h"

namespace velor::tariff {
namespace {

namespace fault = velor::fault;
using ui::headless::Answer;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class Export : public test::TransferFileTest {
 protected:
  void Reopen(const char* variant) {
    CloseDatabase();
    ResetTariffState();
    OpenDatabase(DataDir(variant).c_str());
  }
  void Plant(const std::string& bytes) const {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  // The record of `code`'s entry as WriteExportFile writes it.
  std::string Record(const char* code, int group, int index, const char* sigla, bool ansi,
                     bool numeric) {
    TDBDer der;
    ReadDuty(der, code);
    EXPECT_EQ(WriteExportFile(der.Decoded(), "", path_, *Country(sigla), Entry(der, group, index),
                              ansi, numeric, true),
              kTransferCalculated);
    return File();
  }
};

// The suffix rules, peninsular and Canary, on 0401.10.00.00's entries
// (group TER: base; quotas K1 with note 572; suspensions S1 with and without
// it; quota K1 without; measures S, P, K; Canary K with notes 1051, 1105,
// 1100 and S with 1021) and on entries of other groups.
TEST_F(Export, PreferenceKeyDecisionTable) {
  const struct {
    bool canary;
    const char* code;
    int group, entry;
    const char* sigla;
    const char* key;
  } rows[] = {
      {false, "0401100000", 4, 0, "US", "100"},  // kind 0
      {false, "0401100000", 4, 1, "US", "123"},  // K, note 572
      {false, "0401100000", 4, 2, "JP", "115"},  // S, note 572
      {false, "0401100000", 4, 3, "KR", "110"},  // S
      {false, "0401100000", 4, 4, "JP", "123"},  // K, note 572
      {false, "0401100000", 4, 5, "US", "110"},  // S
      {false, "0401100000", 4, 6, "US", "100"},  // P
      {false, "0401100000", 4, 7, "US", "120"},  // K, no 572 (its note 1)
      {false, "0401100000", 0, 0, "FR", "000"},  // origin C
      {false, "6109100000", 5, 1, "BR", "200"},  // kind 1, SPG line below TER
      {false, "6109100000", 4, 1, "KE", "200"},  // kind 1 of TER on an SPG line
      {false, "1704909900", 1, 1, "IS", "300"},  // EFTA line below TER
      {true, "0401100000", 4, 1, "US", "123"},   // Canary, no note in a range
      {true, "0401100000", 4, 3, "KR", "110"},
      {true, "0401100000", 4, 6, "US", "100"},   // P: no Canary rule
      {true, "0401100000", 4, 8, "US", "183"},   // K 1051
      {true, "0401100000", 4, 9, "US", "186"},   // K 1105
      {true, "0401100000", 4, 10, "US", "185"},  // K 1100
      {true, "0401100000", 4, 11, "US", "184"},  // S 1021
      {true, "8703211000", 4, 1, "US", "120"},   // Canary K without notes
  };
  // A measure letter without a suffix rule: no key.
  {
    TDBDer der;
    ReadDuty(der, "0401500000");
    EXPECT_EQ(ComputePreferenceKey(Entry(der, 4, 1).Der(), "US", false), "");
  }
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.canary ? "canary " : "") + r.code + " " + std::to_string(r.group) +
                 "/" + std::to_string(r.entry));
    SetCanaryMode(r.canary);
    TDBDer der;
    ReadDuty(der, r.code);
    EXPECT_EQ(ComputePreferenceKey(Entry(der, r.group, r.entry).Der(), r.sigla, r.canary), r.key);
  }
}

TEST_F(Export, CallersKeyFlow) {
  const std::string question_for_123 =
      A("La clave de preferencia de entrada no coincide con la calculada por la aplicación.\r"
        "Original: 123\rCalculada: 100\r\r¿Quiere que la aplicación salve la información con la "
        "clave \"123\"?");
  const struct {
    const char* name;
    int group;
    const char* sigla;
    const char* callers;
    bool check;
    int answer;  // 0: no question expected
    int result;
    const char* written;  // the key in the record; nullptr: no record
  } rows[] = {
      {"000 on a line of origin 0", 0, "FR", "000", true, 0, kTransferCallersKey, "000"},
      {"000 on another origin", 4, "US", "000", true, ui::IDYES, kTransferCallersKey, "000"},
      {"equal to the calculated", 4, "US", "100", true, 0, kTransferCalculated, "100"},
      {"check flag off", 4, "US", "123", false, 0, kTransferCalculated, "100"},
      {"Yes", 4, "US", "123", true, ui::IDYES, kTransferCallersKey, "123"},
      {"No", 4, "US", "123", true, ui::IDNO, kTransferDeclined, "100"},
      {"Cancel", 4, "US", "123", true, ui::IDCANCEL, kTransferCancelled, nullptr},
      // Not three digits: no caller's key.
      {"two digits", 4, "US", "12", true, 0, kTransferCalculated, "100"},
      {"four digits", 4, "US", "1234", true, 0, kTransferCalculated, "100"},
      {"letters", 4, "US", "1A3", true, 0, kTransferCalculated, "100"},
      {"empty", 4, "US", "", true, 0, kTransferCalculated, "100"},
      {"nil", 4, "US", nullptr, true, 0, kTransferCalculated, "100"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TDBDer der;
    ReadDuty(der, "0201100000");
    Plant("an old record");
    const std::size_t from = ui_.Dialogs().size();
    if (r.answer) ui_.Queue(Answer::Result(r.answer));
    EXPECT_EQ(WriteExportFile(der.Decoded(), r.callers, path_, *Country(r.sigla),
                              Entry(der, r.group, 0), false, true, r.check),
              r.result);
    ASSERT_EQ(ui_.Dialogs().size(), from + (r.answer ? 1 : 0));
    if (r.answer) {
      const auto& box = ui_.Dialogs().back();
      EXPECT_EQ(box.caption, A("Atención"));
      EXPECT_EQ(box.message.icon, ui::MessageIcon::Question);
      EXPECT_EQ(box.message.buttons.size(), 3u);
      if (std::string(r.callers) == "123") EXPECT_EQ(box.text, question_for_123);
    }
    const std::string file = File();
    if (!r.written) {
      EXPECT_EQ(file, "");
    } else {
      ASSERT_EQ(file.size(), kTransferRecordSize);
      EXPECT_EQ(file.substr(15, 3), r.written);
    }
  }
}

TEST_F(Export, SameBytesUnderEitherSeparatorAndCharset) {
  foundation::SetDecimalSeparator(',');
  const std::string comma = Record("1704909900", 4, 0, "JP", false, true);
  foundation::SetDecimalSeparator('.');
  EXPECT_EQ(Record("1704909900", 4, 0, "JP", false, true), comma);
  // TransferANSI: the accented bytes of the two texts, nothing else.
  const std::string ansi = Record("1704909900", 4, 0, "JP", true, true);
  ASSERT_EQ(ansi.size(), comma.size());
  for (std::size_t i = 0; i < comma.size(); ++i) {
    if (ansi[i] == comma[i]) continue;
    EXPECT_GE(i, 206u) << i;
    EXPECT_LT(i, 558u) << i;
    EXPECT_GE(static_cast<unsigned char>(ansi[i]), 0x80) << i;
  }
  EXPECT_EQ(ansi.substr(206, 128),
            A("Artículos de confitería sin cacao (incluido el chocolate blanco).") +
                std::string(128 - 65, ' '));
  EXPECT_NE(ansi, comma);
}

TEST_F(Export, CountryCheck) {
  TDBDer der;
  ReadDuty(der, "0201300010");  // TER: base, quota K1 for CA and US
  const TVaskDerFull& base = Entry(der, 4, 0);
  const TVaskDerFull& quota = Entry(der, 4, 1);
  TDBDer pref;
  ReadDuty(pref, "6109100000");  // TER: base, CI, KE, JM
  const TVaskDerFull& pref_base = Entry(pref, 4, 0);
  const TVaskDerFull& pref_ke = Entry(pref, 4, 1);
  TDBDer codes;
  ReadDuty(codes, "0203290000");  // TER: base, & K
  const TVaskDerFull& measure = Entry(codes, 4, 1);

  const std::string not_here = A("El país Japón (JP) no existe en la posición seleccionada.");
  const std::string choose = A("Debe elegir una posición que contenga el país Kenia (KE).");
  const struct {
    const char* name;
    const TVaskDerFull* entry;
    const char* sigla;
    bool fits;
    std::string box;
  } rows[] = {
      {"kind 2 with the country", &quota, "US", true, ""},
      {"kind 2 without", &quota, "JP", false, not_here},
      {"kind 1 with the country", &pref_ke, "KE", true, ""},
      {"kind 1 without", &pref_ke, "JP", false, not_here},
      {"kind 3", &measure, "JP", true, ""},
      {"base, no preference names it", &base, "JP", true, ""},
      {"base, a preference names it", &pref_base, "KE", false, choose},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::size_t from = ui_.Dialogs().size();
    if (!r.box.empty()) ui_.Queue(Answer::Press(ui::headless::Key::Enter));
    EXPECT_EQ(CheckPaisInPosicion(r.entry, Country(r.sigla).get()), r.fits);
    ASSERT_EQ(ui_.Dialogs().size(), from + (r.box.empty() ? 0 : 1));
    if (!r.box.empty()) {
      EXPECT_EQ(ui_.Dialogs().back().text, r.box);
      EXPECT_EQ(ui_.Dialogs().back().caption, A("Atención"));
      EXPECT_EQ(ui_.Dialogs().back().message.icon, ui::MessageIcon::Error);
    }
  }
  EXPECT_FALSE(CheckPaisInPosicion(nullptr, Country("US").get()));
  EXPECT_FALSE(CheckPaisInPosicion(&base, nullptr));
}

// Each refusal: one error box, result 2, the old record gone.
TEST_F(Export, RefusalsLeaveTheFileEmpty) {
  Reopen("export-refusals");
  const std::string no_transfer = "No se puede escribir el registro de Transfer de ";
  const struct {
    const char* name;
    bool canary;
    const char* code;
    std::string box;
    const char* caption;
    int entry = 0;
  } rows[] = {
      {"VAT over 2+2", false, "0201100000",
       no_transfer + A("0201.10.00.00:\rel valor 123 no cabe en 2+2 cifras (posición 560)"),
       "Atención"},
      {"unit over two characters", false, "0201200000",
       no_transfer + A("0201.20.00.00:\rel dato \"NUM\" no cabe en la posición 564"), "Atención"},
      {"percentage over 3+2", false, "0201300090",
       no_transfer + A("0201.30.00.90:\rel valor 1234,5 no cabe en 3+2 cifras (posición 33)"),
       "Atención"},
      {"TEXT of five digits", false, "0401500000",
       no_transfer + A("0401.50.00.00:\rel dato \"12345\" no cabe en la posición 573"), "Atención"},
      {"AIEM text out of format", true, "0401400000", "Error en formato: 4,5 kg", "Atención"},
      {"heading unreadable", false, "0902100000", A("Error leyendo código de textos [0902100000]"),
       "Atención"},
      {"no preference key", false, "0401500000",
       no_transfer + "0401.50.00.00:\rla medida \"A1US\" no tiene clave de preferencia definida",
       "Atención", 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SetCanaryMode(r.canary);
    TDBDer der;
    ReadDuty(der, r.code);
    Plant(std::string(747, 'x'));
    const int entry = r.entry;
    const std::size_t from = ui_.Dialogs().size();
    ui_.Queue(Answer::Press(ui::headless::Key::Enter));
    EXPECT_EQ(WriteExportFile(der.Decoded(), "", path_, *Country("US"), Entry(der, 4, entry),
                              false, true, true),
              kTransferCancelled);
    ASSERT_EQ(ui_.Dialogs().size(), from + 1);
    EXPECT_EQ(ui_.Dialogs().back().text, r.box);
    EXPECT_EQ(ui_.Dialogs().back().caption, A(r.caption));
    EXPECT_EQ(File(), "");
  }
}

// The composer alone: an excise column 0 over two bytes is refused; control
// bytes of a text become blanks.
TEST_F(Export, ComposerExciseColumnAndControlBytes) {
  TDBDer der;
  ReadDuty(der, "0201100000");
  TransferData data;
  ASSERT_TRUE(GatherTransferData(der.Decoded(), data));
  data.description = "Primera\nsegunda\tfin";
  std::string record, refusal;
  ASSERT_TRUE(ComposeTransferRecord(Entry(der, 4, 0), "100", {"US", "400"}, data, {}, record,
                                    refusal));
  EXPECT_EQ(record.substr(334, 20), "Primera segunda fin ");
  data.excise = {"D1\t1\t2\tEur.hl;ABC\t1\t2\tEur.hl;"};
  EXPECT_FALSE(ComposeTransferRecord(Entry(der, 4, 0), "100", {"US", "400"}, data, {}, record,
                                     refusal));
  EXPECT_EQ(refusal, A("No se puede escribir el registro de Transfer de 0201.10.00.00:\r"
                       "el dato \"ABC\" no cabe en la posición 596"));
}

// The file's own failures, made through the fault seam: each raises with the
// path and leaves the caller's earlier file as it was (the record goes to a
// file beside it that only a whole write puts in its place); a failed create
// asks nothing.
TEST_F(Export, FileFailuresRaiseWithThePath) {
  const struct {
    const char* name;
    std::function<void()> arm;
    const char* reason;
  } rows[] = {
      {"create", [] { fault::FailNth(fault::Op::kOpen, 1, EACCES); }, "Acceso denegado."},
      {"write", [] { fault::FailNth(fault::Op::kWrite, 1, ENOSPC); }, nullptr},
      {"short write, then none", [] {
         fault::ShortNth(fault::Op::kWrite, 1, 100);
         fault::FailNth(fault::Op::kWrite, 2, EIO);
       }, nullptr},
      {"close", [] { fault::FailNth(fault::Op::kClose, 1, EIO); }, nullptr},
      {"flush", [] { fault::FailNth(fault::Op::kSync, 1, EIO); }, nullptr},
      {"rename", [] { fault::FailNth(fault::Op::kRename, 1, EIO); }, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TDBDer der;
    ReadDuty(der, "0201100000");
    Plant(std::string(747, 'x'));
    const std::size_t from = ui_.Dialogs().size();
    fault::Scope scope;
    r.arm();
    try {
      // A failed create raises before the question a differing caller's key
      // would bring.
      const bool create = std::string(r.name) == "create";
      WriteExportFile(der.Decoded(), create ? "123" : "", path_, *Country("US"), Entry(der, 4, 0), false, true,
                      true);
      ADD_FAILURE() << "no raise";
    } catch (const foundation::Exception& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path_ + ": ", 0), 0u) << e.what();
      if (r.reason) EXPECT_NE(std::string(e.what()).find(A(r.reason)), std::string::npos) << e.what();
    }
    fault::Reset();
    EXPECT_EQ(ui_.Dialogs().size(), from);
    EXPECT_EQ(File(), std::string(747, 'x'));
    // Nothing is left beside it.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path_).parent_path()))
      EXPECT_NE(e.path().filename().string().rfind(std::filesystem::path(path_).filename().string() + ".", 0), 0u)
          << e.path();
  }
  // A short write alone is finished by the next call.
  {
    TDBDer der;
    ReadDuty(der, "0201100000");
    fault::Scope scope;
    fault::ShortNth(fault::Op::kWrite, 1, 100);
    EXPECT_EQ(WriteExportFile(der.Decoded(), "", path_, *Country("US"), Entry(der, 4, 0), false,
                              true, true),
              kTransferCalculated);
    EXPECT_EQ(File().size(), kTransferRecordSize);
  }
  TDBDer der;
  ReadDuty(der, "0201100000");
  const std::string missing = (std::filesystem::path(::testing::TempDir()) / "no-such" / "x.txt").string();
  try {
    WriteExportFile(der.Decoded(), "", missing, *Country("US"), Entry(der, 4, 0), false, true, true);
    ADD_FAILURE() << "no raise";
  } catch (const foundation::Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind(missing + ": ", 0), 0u) << e.what();
  }
}

// Where the record may not go: a file the program reads or runs from (its
// executable, a library it loaded, the updater and its copy), by any case of its
// name (the program finds its files ignoring case: on a data folder whose
// names are lower case, "FILE-I.IDF" is read in place of "file-i.idf"), by
// a symbolic or a hard link, or by another way to its folder; and anything
// that is not a regular file. Each is refused with one box that says which
// file it is, before anything is opened (a FIFO would block), and no file
// changes.
TEST_F(Export, TargetsOfTheProgramsFilesAndOtherThanFilesAreRefused) {
  namespace fs = std::filesystem;
  const fs::path scratch =
      fs::path(::testing::TempDir()) / ("transfer_targets." + std::to_string(::getpid()));
  fs::remove_all(scratch);
  const fs::path data = scratch / "datos";
  fs::create_directories(scratch);
  fs::copy(DataDir("sample"), data, fs::copy_options::recursive);
  // The copy's names in lower case, as data copied from elsewhere may have.
  for (const auto& e : std::vector<fs::directory_entry>(fs::directory_iterator(data), {})) {
    std::string lower = e.path().filename().string();
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::rename(e.path(), data / lower);
  }
  ASSERT_TRUE(fs::exists(data / "file-i.idf"));
  ASSERT_TRUE(fs::exists(data / "noticia.new"));
  CloseDatabase();
  ResetTariffState();
  OpenDatabase((data.string() + "/").c_str());
  SetCanaryMode(false);
  fs::create_symlink(data / "file-d.dtf", scratch / "link-to-duties");
  fs::create_hard_link(data / "file-i.idf", scratch / "hard-to-texts");
  fs::create_symlink(data / "noticia.new", scratch / "link-to-news");
  fs::create_directory_symlink(data, scratch / "link-to-data");
  fs::create_symlink(scratch / "nowhere", scratch / "dangling");
  ASSERT_EQ(::mkfifo((scratch / "fifo").c_str(), 0600), 0);
  fs::create_directory(scratch / "folder");
  // The settings file, written; the window places beside the program, not
  // yet.
  std::ofstream(scratch / "NAVI.INI") << "[DBVelor]\r\nPath=x\r\n";
  foundation::SetIniFileName((scratch / "NAVI.INI").string());
  fs::create_symlink(scratch / "NAVI.INI", scratch / "link-to-settings");
  const fs::path places = foundation::DefaultIniFileName();
  ASSERT_FALSE(fs::exists(places)) << places;
  auto snapshot = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(scratch)) {
      const std::string name = e.path().lexically_relative(scratch).string();
      if (e.is_symlink()) {
        files[name] = "-> " + fs::read_symlink(e.path()).string();
      } else if (e.is_regular_file()) {
        std::ifstream in(e.path(), std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), {});
      } else {
        files[name] = e.is_fifo() ? "fifo" : "folder";
      }
    }
    return files;
  };
  // The files the program runs from: the executable, a library it loaded
  // (the C library, through a routine no sanitizer runtime linked into the
  // executable takes the place of), the updater and its copy beside it.
  const fs::path program = path::ProgramPath();
  const fs::path program_folder = program.parent_path();
  const std::string program_name = program.filename().string();
  Dl_info info{};
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&::gnu_get_libc_version), &info), 0);
  const fs::path library = info.dli_fname;
  ASSERT_TRUE(library.is_absolute()) << library;
  ASSERT_NE(fs::canonical(library), fs::canonical(program)) << library;
  fs::create_symlink(program, scratch / "link-to-program");
  fs::create_symlink(library, scratch / "link-to-library");
  const auto running = [](const std::string& what, const fs::path& name) {
    if (what == "programa") return "es el programa \"" + name.string() + "\".";
    if (what == "biblioteca") return "es la biblioteca \"" + name.string() + "\" del programa.";
    return A("es el programa de actualización \"") + name.string() + "\".";
  };
  // What is at a target outside the scratch folder: whether it is there, its
  // size and time.
  const auto stamp = [](const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    const auto time = fs::last_write_time(p, ec);
    return std::to_string(fs::exists(p)) + "/" + std::to_string(size) + "/" +
           std::to_string(time.time_since_epoch().count());
  };
  const auto before = snapshot();

  const std::string not_a_file = "no es un archivo normal.";
  const auto table = [](const char* name) {
    return std::string("es el archivo \"") + name + "\" de la base de datos.";
  };
  const std::string news = "es el archivo de noticias \"noticia.new\".";
  const std::string settings = A("es el archivo de configuración del programa \"NAVI.INI\".");
  const std::string places_file =
      A("es el archivo de configuración del programa \"") + places.filename().string() + "\".";
  const struct {
    const char* name;
    fs::path target;
    std::string reason;
  } rows[] = {
      {"the open duties file", data / "file-d.dtf", table("FILE-D.DTF")},
      {"an index by the name the program asks for", data / "FILE-I.IDF", table("FILE-I.IDF")},
      {"an index in another case", data / "File-S.Idf", table("FILE-S.IDF")},
      {"the word index through a link to the folder", scratch / "link-to-data" / "FILE-V.IDF",
       table("FILE-V.IDF")},
      {"a symbolic link to the duties file", scratch / "link-to-duties", table("FILE-D.DTF")},
      {"a hard link to the texts index", scratch / "hard-to-texts", table("FILE-I.IDF")},
      {"the countries file by another way", data / ".." / "datos" / "FILE-P.DTF",
       table("FILE-P.DTF")},
      {"the news", data / "noticia.new", news},
      {"the news in capitals", data / "NOTICIA.NEW", news},
      {"a link to the news", scratch / "link-to-news", news},
      {"a FIFO", scratch / "fifo", not_a_file},
      {"a folder", scratch / "folder", not_a_file},
      {"a link that leads nowhere", scratch / "dangling", not_a_file},
      {"the settings file", scratch / "NAVI.INI", settings},
      {"the settings file in another case", scratch / "navi.ini", settings},
      {"a link to the settings file", scratch / "link-to-settings", settings},
      {"the settings file by another way", data / ".." / "NAVI.INI", settings},
      {"the window places not yet written", places, places_file},
      {"the program", program, running("programa", program_name)},
      {"the program in capitals", program_folder / Upper(program_name),
       running("programa", program_name)},
      {"a link to the program", scratch / "link-to-program", running("programa", program_name)},
      {"a library the program loaded", library, running("biblioteca", library.filename())},
      {"a link to a library the program loaded", scratch / "link-to-library",
       running("biblioteca", library.filename())},
      {"the updater beside the program", program_folder / "updater",
       running("updater", "updater")},
      {"the updater's copy in capitals", program_folder / "UPDTMP", running("updater", "updtmp")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TDBDer der;
    ReadDuty(der, "0201100000");
    const std::size_t from = ui_.Dialogs().size();
    const std::string target_before = stamp(r.target);
    ui_.Queue(Answer::Press(ui::headless::Key::Enter));
    EXPECT_EQ(WriteExportFile(der.Decoded(), "123", r.target.string(), *Country("US"),
                              Entry(der, 4, 0), false, true, true),
              kTransferCancelled);
    ASSERT_EQ(ui_.Dialogs().size(), from + 1);
    EXPECT_EQ(ui_.Dialogs().back().text, A("No se puede escribir el registro de Transfer en \"") +
                                             r.target.string() + "\":\r" + r.reason);
    EXPECT_EQ(ui_.Dialogs().back().message.icon, ui::MessageIcon::Error);
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(stamp(r.target), target_before);
    EXPECT_FALSE(fs::exists(places));
  }
  foundation::SetIniFileName("");

  // A link to a file of the caller's is written through: the link stays.
  std::ofstream(scratch / "record.txt") << "old";
  fs::create_symlink(scratch / "record.txt", scratch / "link-to-record");
  TDBDer der;
  ReadDuty(der, "0201100000");
  EXPECT_EQ(WriteExportFile(der.Decoded(), "", (scratch / "link-to-record").string(),
                            *Country("US"), Entry(der, 4, 0), false, true, true),
            kTransferCalculated);
  EXPECT_TRUE(fs::is_symlink(scratch / "link-to-record"));
  EXPECT_EQ(fs::file_size(scratch / "record.txt"), kTransferRecordSize);
  // Another name in the data folder is the caller's to use.
  EXPECT_EQ(WriteExportFile(der.Decoded(), "", (data / "salida.txt").string(), *Country("US"),
                            Entry(der, 4, 0), false, true, true),
            kTransferCalculated);
  EXPECT_EQ(fs::file_size(data / "salida.txt"), kTransferRecordSize);
  // A name as long as the folder takes is written like any other.
  const fs::path longest = scratch / std::string(255, 'r');
  EXPECT_EQ(WriteExportFile(der.Decoded(), "", longest.string(), *Country("US"),
                            Entry(der, 4, 0), false, true, true),
            kTransferCalculated);
  EXPECT_EQ(fs::file_size(longest), kTransferRecordSize);
  CloseDatabase();
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace velor::tariff
