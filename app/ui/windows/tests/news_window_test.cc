// The news window's logic and the main window's news commands on the
// headless platform: the sample's news page, the missing file, the forced
// display after an update on a real settings file, the look kept in "Notas",
// printing and the link rule.
#include "windows/news_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "codepage/codepage.h"
#include "foundation/programargs.h"
#include "foundation/smallfile.h"
#include "foundation/tests/fifo_guard.h"
#include "foundation/xinifile.h"
#include "ui/headless/headless.h"
#include "ui/htmlview/tests/modelpage.h"
#include "windows/news.h"

namespace velor::navi {
namespace {

using codepage::Ansi;
using codepage::FromUtf8;
using codepage::Page;
using ui::headless::Answer;
namespace fs = std::filesystem;

// Gives each test a folder of its own, named by process id, with an empty "data" folder inside.
// NAVI.INI is only a path at first: a test that needs settings writes the file itself. The window
// under test talks to page_, a model that records what it is given, and its boxes, printing and
// opened links end up in ui_.
class News : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velor_news_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    ini_ = (dir_ / "NAVI.INI").string();
    // The name is held outside the fixture, so TearDown has to replace it, or a later test would
    // still point into the removed folder.
    foundation::SetIniFileName(ini_);
  }
  void TearDown() override {
    foundation::SetIniFileName("");
    fs::remove_all(dir_);
  }
  // The slash at the end is needed, since file names are appended to the result directly.
  std::string Data() const { return (dir_ / "data").string() + "/"; }
  std::string Sample() const { return std::string(VELOR_TARIFF_DATA) + "/sample/"; }
  std::string Ini(const std::string& section, const std::string& key) {
    foundation::TXIniFile ini(ini_);
    ini.Load();
    return ini.ReadString(section, key, "<none>");
  }

  // Declared ahead of page_, so it is built before the page and destroyed after it.
  ui::headless::Headless ui_;
  fs::path dir_;
  std::string ini_;
  testing::ModelPage page_;
};

TEST_F(News, MissingFileWarnsAndSwitchesTheStartDisplayOff) {
  bool show_news = true;
  int shown = 0;
  // Answers are queued before the call, because the box is opened and answered inside OpenNews.
  ui_.Queue(Answer::Result(ui::IDOK));
  OpenNews(Data(), show_news, [&](const std::string&) { ++shown; });
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(show_news);
  ASSERT_EQ(ui_.Dialogs().size(), 1u);
  EXPECT_EQ(ui_.Dialogs()[0].text, "Fichero de Noticias (noticia.new) no encontrado.");
  EXPECT_EQ(ui_.Dialogs()[0].caption, std::string(Ansi("Atención")));
  EXPECT_EQ(ui_.Dialogs()[0].message.icon, ui::MessageIcon::Exclamation);

  // A shipment written on another system may spell the name in capitals.
  std::ofstream(dir_ / "data" / "NOTICIA.NEW") << "x";
  std::string opened;
  // The assignment yields show_news itself, so the flag that the first half switched off is set
  // again and still passed by reference.
  OpenNews(Data(), show_news = true, [&](const std::string& news) { opened = news; });
  EXPECT_EQ(opened, "x");
  EXPECT_TRUE(show_news);
  // Still the one box from the missing file: the second opening raised none.
  EXPECT_EQ(ui_.Dialogs().size(), 1u);
}

// What is not a regular file of a sane size is refused at once, with a box
// that says what the name is, and the news is then off as for a missing
// file.
TEST_F(News, ANewsFileThatIsNotARegularFileOfASaneSizeWarnsAndSwitchesTheDisplayOff) {
  const std::string file = Data() + kNewsFileName;
  const struct {
    const char* what;
    std::function<void()> make;
    // The end of the box's text, put after the file's path in the check below.
    const char* reason;
  } cases[] = {
      {"a folder", [&] { fs::create_directory(file); }, "es una carpeta"},
      {"a FIFO without a writer", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); },
       "no es un archivo normal"},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); },
       "no es un archivo normal"},
      {"a file over the limit",
       [&] {
         std::ofstream{file};
         // Sets the length to one byte over the limit without writing the content, so the case
         // stays quick.
         fs::resize_file(file, kMaxNewsFileSize + 1);
       },
       "es demasiado grande"},
  };
  for (const auto& c : cases) {
    // Each case puts something else under the same name, so the last one has to go first. For the
    // link this removes the link alone, not /dev/zero.
    fs::remove_all(file);
    c.make();
    // The boxes of all cases add up in ui_, so each case counts from here.
    const std::size_t before = ui_.Dialogs().size();
    ui_.Queue(Answer::Result(ui::IDOK));
    bool show_news = true;
    int shown = 0;
    // Opening a FIFO to read normally waits until a writer comes, which would hang the whole test.
    // The guard turns such a wait into a failed check.
    EXPECT_TRUE(foundation::test::ReturnsWithoutAWriter(
        file, [&] { OpenNews(Data(), show_news, [&](const std::string&) { ++shown; }); }))
        << c.what << ": blocked";
    EXPECT_EQ(shown, 0) << c.what;
    EXPECT_FALSE(show_news) << c.what;
    ASSERT_EQ(ui_.Dialogs().size(), before + 1) << c.what;
    EXPECT_EQ(ui_.Dialogs().back().text, "No se puede leer el fichero de noticias (" + file +
                                         "): " + c.reason + ".")
        << c.what;
    EXPECT_EQ(ui_.Dialogs().back().message.icon, ui::MessageIcon::Exclamation) << c.what;
  }
}

TEST_F(News, AppUpdatedForcesTheNewsOnEveryUserOfTheSettingsFile) {
  {
    std::ofstream out(ini_);
    out << "[Users]\nAna=\nLuis=\nMarta=\n[DBVelor]\nPath=/x/\n[Luis\\DBVelor]\nForceNews=0\n";
  }
  // The first three fields go in, the last three are expected. The option alone is enough to open
  // the news and write every user, even with both flags false, and its case does not matter.
  // Without it, force or show each open the news but leave the users' sections alone; an argument
  // such as "0101" by itself does nothing.
  struct Case {
    std::vector<std::string> argv;
    bool force, show;
    bool opens, forced_after, users_written;
  } cases[] = {
      {{"-AppUpdated", "0101"}, false, false, true, true, true},
      {{"-appupdated"}, false, true, true, true, true},
      {{"0101"}, false, false, false, false, false},
      {{}, true, false, true, true, false},
      {{}, false, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "(none)" : c.argv[0]);
    {
      // An earlier case may have left 1 in these keys. Back at 0, a 1 found afterwards can only
      // come from this case.
      foundation::TXIniFile ini(ini_);
      for (const char* u : {"Ana", "Luis", "Marta"})
        ini.WriteInteger(std::string(u) + "\\DBVelor", "ForceNews", 0);
    }
    foundation::TProgramArgs args(nullptr, c.argv);
    bool force = c.force;
    int opened = 0;
    ForceNewsAfterUpdate(args, force, c.show, [&] { ++opened; });
    EXPECT_EQ(opened, c.opens ? 1 : 0);
    EXPECT_EQ(force, c.forced_after);
    // The option is taken out of the arguments once it is handled; in the cases that never had it,
    // this holds from the start.
    EXPECT_EQ(args.FindOptionStr("-AppUpdated"), nullptr);
    for (const char* u : {"Ana", "Luis", "Marta"})
      EXPECT_EQ(Ini(std::string(u) + "\\DBVelor", "ForceNews"), c.users_written ? "1" : "0") << u;
  }
  // After all the resets and forced saves, a key outside the users' sections is unchanged.
  EXPECT_EQ(Ini("DBVelor", "Path"), "/x/");
}

TEST_F(News, ShowsTheSamplesNewsInAnsiWithTheLookOfNotasAndKeepsIt) {
  {
    foundation::TXIniFile ini(ini_);
    ini.WriteString("Notas", "BG", "$00FFFFFF");
    ini.WriteString("Notas", "FontName", "Times New Roman");
    ini.WriteString("Notas", "FontSize", "12");
  }
  NewsWindow news(page_);
  news.Create();
  const std::optional<std::string> file = NewsFilePath(Sample());
  ASSERT_TRUE(file);
  std::string bytes;
  ASSERT_EQ(foundation::ReadSmallFile(*file, kMaxNewsFileSize, bytes), 0);
  news.Show(false, bytes);
  EXPECT_FALSE(news.ShowNext);
  EXPECT_EQ(page_.font_name, "Times New Roman");
  EXPECT_EQ(page_.font_size, 12);
  // "$00FFFFFF" is a hexadecimal number written with a dollar sign. White has the same value in
  // all three colour bytes, so this does not show their order.
  EXPECT_EQ(page_.background, 0xFFFFFFu);
  EXPECT_EQ(page_.focused, 1);
  EXPECT_EQ(page_.page, news.PageHtml());
  EXPECT_EQ(page_.page.rfind("<body>", 0), 0u);
  for (const char* word : {"Envío de actualización", "«Acerca de»", "ñ, ç, ü", "Año"})
    EXPECT_NE(page_.page.find(FromUtf8(Page::Cp1252, word)), std::string::npos) << word;
  // The page's links as the viewer's model finds them.
  ASSERT_GE(page_.model.Anchors().size(), 2u);

  news.ShowNext = true;
  // Changes the look on the page only, while the file still says 12. The 14 read below therefore
  // proves that Close takes the size from the page and saves it.
  page_.font_size = 14;
  EXPECT_TRUE(news.Close());
  EXPECT_EQ(Ini("Notas", "FontSize"), "14");
  EXPECT_EQ(Ini("Notas", "FontName"), "Times New Roman");
}

TEST_F(News, PrintsEveryPageWithoutBandsAfterTheQuestion) {
  ui_.TestPrinter().Configure("Laser", 254, {2100, 2970});
  page_.print_pages = 3;
  NewsWindow news(page_);
  news.Create();
  ui_.Queue(Answer::Result(ui::IDNO));
  // A refusal gives 0 pages and must not even begin a document, as the empty list below shows.
  EXPECT_EQ(news.Print(false), 0);
  ASSERT_EQ(ui_.Dialogs().size(), 1u);
  EXPECT_EQ(ui_.Dialogs()[0].text,
            std::string(Ansi("¿Desea imprimir el fichero de noticias en el dispositivo Laser?")));
  EXPECT_TRUE(ui_.Documents().empty());

  ui_.Queue(Answer::Result(ui::IDYES));
  // The result is the number of pages printed, here the 3 set on the model page.
  EXPECT_EQ(news.Print(false), 3);
  // "NoAskToPrint": no question.
  EXPECT_EQ(news.Print(true), 3);
  // One question for each Print(false), the refused one included. Print(true) had no answer queued
  // and added no box.
  EXPECT_EQ(ui_.Dialogs().size(), 2u);
  ASSERT_EQ(ui_.Documents().size(), 2u);
  for (const auto& doc : ui_.Documents()) {
    EXPECT_TRUE(doc.ended);
    ASSERT_EQ(doc.pages.size(), 3u);
    for (const auto& p : doc.pages) EXPECT_TRUE(p.empty());  // no header, no footer
  }
}

TEST_F(News, OnlyWebAndMailLinksReachTheOpener) {
  struct Case {
    const char* link;
    const char* opened;  // nullptr: nothing opens
  } cases[] = {
      {"https://www.velor.example/noticias", "https://www.velor.example/noticias"},
      {"HTTP://www.velor.example/a b", "HTTP://www.velor.example/a b"},
      {"mailto:soporte@velor.example", "mailto:soporte@velor.example"},
      {"file:///etc/passwd", nullptr},
      {"/usr/bin/xterm", nullptr},
      {"setup.exe", nullptr},
      {"C:\\velor\\update.bat", nullptr},
      {"javascript:alert(1)", nullptr},
      {"#arriba", nullptr},
      {"", nullptr},
  };
  std::size_t opens = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // True comes back for refused links too, so the result does not tell whether something opened;
    // only the recorded opens do.
    EXPECT_TRUE(NewsWindow::LinkClick(c.link));
    if (c.opened) {
      // The expected count grows only for links that may open. After the first three cases it is
      // 3, and the check below the block holds it there through the refused ones.
      ASSERT_EQ(ui_.ShellOpens().size(), ++opens);
      EXPECT_EQ(ui_.ShellOpens().back(), c.opened);
    }
    EXPECT_EQ(ui_.ShellOpens().size(), opens);
  }
}

TEST_F(News, MinimumSizeFollowsTheCloseButtonAndTheToolBar) {
  // The size is worked out from the two measures alone, without a window: 75 and 29 give 300 by
  // 232.
  EXPECT_EQ(NewsWindow::MinimumSize(75, 29), (ui::Size{300, 232}));
}

}  // namespace
}  // namespace velor::navi
