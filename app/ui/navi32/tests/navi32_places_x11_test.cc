// navi32_scripted run as a child process on an X server of the test's own
// (Xvfb, 1600 x 1000), without a window manager and under openbox, whose
// frame (border and title bar) is around every window: sessions of
// "0101290000" closed with Archivo > Salir, each in the same program folder,
// save the places their windows had on the screen, and open where the last
// one closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "navi32/tests/program_folder.h"
#include "ui/qt/tests/own_x_server.h"

namespace {

namespace fs = std::filesystem;
using velor::navi::test::ChildRun;
using velor::navi::test::ProgramFolder;
using velor::navi::test::ReadWhole;
namespace x = velor::ui::qt::test;

const bool kOwnX = x::UseOwnXServer({1600, 1000});

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

// Left, Top, Width and Height of `section` in a settings file's text; none
// when one is missing.
std::optional<Rect> StoredPlace(const std::string& ini, const std::string& section) {
  std::map<std::string, int> keys;
  std::istringstream lines(ini);
  std::string line;
  bool in = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      in = line == "[" + section + "]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (in && eq != std::string::npos) keys[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
  }
  for (const char* k : {"Left", "Top", "Width", "Height"})
    if (!keys.count(k)) return std::nullopt;
  return Rect{keys["Left"], keys["Top"], keys["Width"], keys["Height"]};
}

// The outer frame and the client area a "frame <window>" step printed.
struct Shown {
  Rect frame, client;
};
std::optional<Shown> PrintedFrame(const std::string& out, const std::string& window) {
  const std::size_t at = out.find("frame " + window + " ");
  if (at == std::string::npos) return std::nullopt;
  std::istringstream in(out.substr(at + 7 + window.size()));
  Shown s;
  std::string word;
  in >> s.frame.left >> s.frame.top >> s.frame.width >> s.frame.height >> word >> s.client.left >>
      s.client.top >> s.client.width >> s.client.height;
  if (!in || word != "client") return std::nullopt;
  return s;
}

struct Desktop {
  const char* name;
  bool window_manager;
};

// One session's windows: as the screen showed them, and as saved.
struct Session {
  Shown main, duties;
  Rect saved_main, saved_duties;
  std::string out;  // the program's output
};

class Navi32PlacesX11 : public ::testing::TestWithParam<Desktop> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kOwnX);
    if (!x::OwnXServerUp()) GTEST_SKIP() << x::OwnXServerProblem();
    if (GetParam().window_manager) {
      manager_ = std::make_unique<x::OwnWindowManager>();
      if (!manager_->Up()) GTEST_SKIP() << manager_->Problem();
    }
    folder_ = std::make_unique<ProgramFolder>(fs::path(::testing::TempDir()) / "navi32_places_x11",
                                              NAVI32_SCRIPTED);
    folder_->WriteIni("[DBVelor]\nPath=" + std::string(VELOR_TARIFF_DATA) +
                      "/sample/\nShowNews=0\nForceNews=0\n");
  }

  fs::path PlacesFile() const { return folder_->Dir() / "navi32_scripted.INI"; }

  // `navi32 0101290000`; once both windows are framed where they go, what
  // the screen shows, then Archivo > Salir. Checks that what is saved is
  // what the screen showed; none when the session failed.
  std::optional<Session> RunSession() {
    const ChildRun run = folder_->Run(
        "wait MainForm\nwait FDerechos\nframe MainForm\nframe FDerechos\ntrigger opcSalir\n",
        "0101290000", "QT_QPA_PLATFORM=xcb DISPLAY=" + x::OwnXDisplay());
    EXPECT_EQ(run.code, 0) << run.out;
    const std::string ini = ReadWhole(PlacesFile());
    const std::optional<Rect> main = StoredPlace(ini, "MAINFORM");
    const std::optional<Rect> duties = StoredPlace(ini, "DERECHOS");
    const std::optional<Shown> main_shown = PrintedFrame(run.out, "MainForm");
    const std::optional<Shown> duties_shown = PrintedFrame(run.out, "FDerechos");
    if (run.code != 0 || !main || !duties || !main_shown || !duties_shown) {
      ADD_FAILURE() << "places:\n" << ini << "\noutput:\n" << run.out;
      return std::nullopt;
    }
    EXPECT_EQ(*main, main_shown->frame);
    EXPECT_EQ(*duties, duties_shown->frame);
    if (GetParam().window_manager) {
      // A frame is in play: a title bar above the client area.
      EXPECT_GT(main_shown->client.top, main_shown->frame.top) << run.out;
      EXPECT_GT(duties_shown->client.top, duties_shown->frame.top) << run.out;
    }
    return Session{*main_shown, *duties_shown, *main, *duties, run.out};
  }

  // The places the first session saved, and every later one's the same.
  void ExpectSameAsFirst(const Session& s) {
    const std::pair<Rect, Rect> saved(s.saved_main, s.saved_duties);
    if (!first_)
      first_ = saved;
    else
      EXPECT_EQ(saved, *first_);
  }

  std::unique_ptr<x::OwnWindowManager> manager_;  // for the test's length
  std::unique_ptr<ProgramFolder> folder_;
  std::optional<std::pair<Rect, Rect>> first_;
};

TEST_P(Navi32PlacesX11, SessionsOpenWhereTheLastOneClosedWithTheTitleBarsOnTheScreen) {
  for (int session = 1; session <= 4; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    const std::optional<Session> s = RunSession();
    ASSERT_TRUE(s);
    // The main window at the top-left corner, its title bar on the screen;
    // the duties window 2 pixels below its outer frame.
    EXPECT_EQ(s->main.frame.left, 0);
    EXPECT_EQ(s->main.frame.top, 0);
    EXPECT_EQ(s->duties.frame.left, 0);
    EXPECT_EQ(s->duties.frame.top, s->main.frame.top + s->main.frame.height + 2)
        << "main window " << s->main.frame;
    ExpectSameAsFirst(*s);
  }
}

// Places saved by a program that took the frame for part of the window
// (its title bar above the screen, wider every session) open with the title
// bars on the screen, and hold from then on.
TEST_P(Navi32PlacesX11, PlacesSavedAboveTheScreenOpenWithTheTitleBarsOnIt) {
  std::ofstream(PlacesFile(), std::ios::trunc)
      << "[DERECHOS]\r\nHeight=393\r\nLeft=-1\r\nTop=-20\r\nWidth=565\r\nWinState=0\r\n\r\n"
         "[MAINFORM]\r\nHeight=69\r\nLeft=-1\r\nTop=-20\r\nWidth=648\r\nWinState=0\r\n";
  for (int session = 1; session <= 2; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    const std::optional<Session> s = RunSession();
    ASSERT_TRUE(s);
    for (const Shown* w : {&s->main, &s->duties}) {
      EXPECT_EQ(w->frame.left, 0);
      EXPECT_EQ(w->frame.top, 0);
    }
    ExpectSameAsFirst(*s);
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, Navi32PlacesX11,
                         ::testing::Values(Desktop{"WithoutWindowManager", false},
                                           Desktop{"UnderOpenbox", true}),
                         [](const ::testing::TestParamInfo<Desktop>& p) { return p.param.name; });

}  // namespace
