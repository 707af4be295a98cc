/*
 * Checks the text and icon that MakeReport builds at the end of a run from the updater state and
 * the result code. The text consists of component lines in list order, followed by a closing
 * sentence chosen from the flags and the result. The fixture links two components into the state,
 * and a test sets their flags, the log fields or the HTTP status before asking for the report.
 */
#include "report.h"

#include <gtest/gtest.h>

#include <string>

#include "codepage/codepage.h"

namespace velor::updater {
namespace {

std::string Ansi(const std::string& utf8) {
  return codepage::FromUtf8(codepage::Page::Cp1252, utf8);
}

// A state that owns two components: 1/1 (list head) and 1/0.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_.app = 1;
    data_.module = 1;
    data_.description = "Datos";
    data_.newVersion = 8;
    data_.newUpdate = 25;
    data_.newSub = 1;
    data_.day = 3;
    data_.month = 2;
    data_.year = 2026;
    // Copied before data_.next is set, so that the copy ends the list. Copying afterwards would
    // make program_ its own successor.
    program_ = data_;
    program_.module = 0;
    program_.description = "Programa";
    program_.newUpdate = 26;
    data_.next = &program_;
    state_.components = &data_;
  }
  // The components are members of the fixture, so the state has to let go of them before it is
  // destroyed.
  void TearDown() override { state_.components = nullptr; }

  XComponent data_, program_;
  XUpdaterState state_;
};

TEST_F(ReportTest, ClosingSentences) {
  state_.archivePath = "/r/upd.zip";
  state_.logPath = "/r/updater.log";
  const std::string fail = "El proceso no se pudo completar.\n\nCodigo: ";
  struct Case {
    const char* what;
    std::uint32_t flags;
    int result;
    bool log_open;
    std::string text;
    ReportIcon icon;
  } cases[] = {
      {"cancelled whatever the result", XUPD_CANCELLED, kResultUpdated, false,
       "Proceso cancelado por el usuario.", ReportIcon::kInformation},
      {"no updates", 0, kResultNoUpdates, false, "No hay actualizaciones disponibles.",
       ReportIcon::kInformation},
      {"from a file", XUPD_FROM_FILE, kResultUpdated, false, "Actualizado desde \"/r/upd.zip\".",
       ReportIcon::kInformation},
      {"updated from the server", 0, kResultUpdated, false, "", ReportIcon::kInformation},
      {"available, not installed", 0, kResultAvailable, false, "", ReportIcon::kInformation},
      {"a failure with its text and the log", 0, 13, true,
       fail + "13\n" + Ansi("Los datos no son válidos.") +
           "\n\nEl archivo de registro reside en:\n\"/r/updater.log\"",
       ReportIcon::kError},
      {"a failure without a log file", 0, 2, false,
       fail + "2\n" + Ansi("El sistema no puede encontrar el archivo especificado."),
       ReportIcon::kError},
      {"a server failure: no system text", 0, kResultServerFailed, false, fail + "-204\n",
       ReportIcon::kError},
      {"a zip code", 0, -103, false, fail + "-103\n", ReportIcon::kError},
      {"0 is a failure too", 0, 0, false, fail + "0\n", ReportIcon::kError},
  };
  // With no components, the report is the closing sentence alone.
  state_.components = nullptr;
  for (const Case& c : cases) {
    state_.flags.store(c.flags);
    // The number 99 is there to count as an open log; a failure then adds the path of the log
    // file, and with -1 it does not.
    state_.logFile = c.log_open ? 99 : -1;
    Report r = MakeReport(state_, c.result);
    EXPECT_EQ(r.text, c.text) << c.what;
    EXPECT_EQ(r.icon, c.icon) << c.what;
  }
  state_.logFile = -1;
  state_.httpStatus = 404;
  // The HTTP status in the state gives the last line in place of a system text, and without an
  // open log no path follows.
  EXPECT_EQ(MakeReport(state_, 404).text, fail + "404\nEstado HTTP 404.");
}

TEST_F(ReportTest, ComponentLinesInListOrder) {
  // An updated or cancelled mark outranks available and selected. kResultUpdated adds no sentence
  // here, so the text ends with the last component line.
  data_.flags = XCOMP_AVAILABLE | XCOMP_SELECTED | XCOMP_UPDATED | XCOMP_FLAG_X;
  program_.flags = XCOMP_AVAILABLE | XCOMP_SELECTED | XCOMP_CANCELLED;
  EXPECT_EQ(MakeReport(state_, kResultUpdated).text,
            Ansi("Actualizado: Datos versión: 8.25.1 fecha: 03-02-2026\n"
                 "Cancelado: Programa versión: 8.26.1 fecha: 03-02-2026\n"));
  // Available only, or selected and failed: "Disponible"; D and X alone: no line.
  data_.flags = XCOMP_AVAILABLE | XCOMP_SELECTED;
  program_.flags = XCOMP_FLAG_D | XCOMP_FLAG_X;
  // The component line's own line end and two more separate the list from the sentence.
  EXPECT_EQ(MakeReport(state_, kResultNoUpdates).text,
            Ansi("Disponible: Datos versión: 8.25.1 fecha: 03-02-2026\n\n\n"
                 "No hay actualizaciones disponibles."));
}

TEST_F(ReportTest, LinesThatDoNotFitAreDroppedWholeAndTheSentenceStays) {
  data_.flags = program_.flags = XCOMP_AVAILABLE;
  data_.description = std::string(2500, 'd');
  program_.description = std::string(2500, 'p');
  // The long path makes the closing part large. It still has to come out whole, so the component
  // lines get just the room it leaves.
  state_.logPath = "/r/" + std::string(250, 'l');
  state_.logFile = 99;
  Report r = MakeReport(state_, 2);
  state_.logFile = -1;
  EXPECT_LT(r.text.size(), kReportMax);
  EXPECT_EQ(r.text.substr(0, 12), "Disponible: ");
  std::size_t more = r.text.find("...\n\n\nEl proceso no se pudo completar.");
  ASSERT_NE(more, std::string::npos);
  EXPECT_EQ(r.text.find("ppp"), std::string::npos) << "the second line is dropped whole";
  EXPECT_EQ(r.text.substr(r.text.size() - state_.logPath.size() - 1), state_.logPath + "\"");
  // Neither line fits beside the sentence: only the mark.
  data_.description = std::string(4100, 'd');
  program_.description = std::string(4100, 'p');
  EXPECT_EQ(MakeReport(state_, kResultNoUpdates).text,
            "...\n\n\nNo hay actualizaciones disponibles.");
}

}  // namespace
}  // namespace velor::updater
