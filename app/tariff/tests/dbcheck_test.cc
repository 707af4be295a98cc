// The database walk and check on the sample and on variants that each plant
// one fault in it (tools/tariffbuild/CMakeLists.txt: "check-*").
#include <gtest/gtest.h>

#include <functional>

#include "tariff/dbcheck.h"
#include "tariff/desc.h"
#include "tariff/dutytables.h"
#include "tariff/tests/notes_fixture.h"
#include "ui/headless/progress_host.h"

namespace velor::tariff {
namespace {

// Kept in UTF-8, like all expected texts here, because BoxesFrom converts the boxes shown before
// they are compared.
constexpr const char* kExcepcion = "Excepción";

// Shared steps for the tests below: open a variant in one of the two tariffs, queue answers, run
// the walk or the check, then compare the boxes shown since a saved count.
class Check : public NotesDatabase {
 protected:
  void Open(const char* variant, bool canary) {
    CloseDatabase();
    ResetTariffState();
    OpenDatabase(DataDir(variant).c_str());
    // Must follow the opening, because opening a database with the Canary module switches Canary
    // mode on by itself. Set earlier, a choice of false would be lost.
    SetCanaryMode(canary);
  }
  // Every box is answered with its default button.
  void AnswerAll() {
    // Sixteen is more than any run here shows; the longest lists have three boxes. Unused answers
    // simply stay queued, so these tests judge a run by its boxes and not by the answers left.
    for (int i = 0; i < 16; ++i) ui_.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
  }
  // The boxes shown since `from`, as "caption|text" in UTF-8, CR as "/".
  std::vector<std::string> BoxesFrom(std::size_t from) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < ui_.Dialogs().size(); ++i) {
      std::string s = ui_.Dialogs()[i].caption + "|" + ui_.Dialogs()[i].text;
      // Carriage returns are replaced while the text is still single-byte ANSI, before the
      // conversion. A "/" already in a text looks the same afterwards, so an expected string
      // cannot tell the two apart.
      for (char& c : s)
        if (c == '\r') c = '/';
      out.push_back(codepage::ToUtf8(codepage::Page::Cp1252, s));
    }
    return out;
  }
  // Runs `hook` on every event pump of the run (the progress window's).
  void OnPump(std::function<void(ui::headless::HeadlessProgress&)> hook) {
    // The hook is copied into the closure, since it is called long after OnPump has returned.
    // Pumps without a progress window are skipped, and with several windows the newest one is
    // passed.
    ui_.SetPumpHook([this, hook] {
      if (!ui_.ProgressWindows().empty()) hook(*ui_.ProgressWindows().back());
    });
  }
};

// The box raised at the fault itself: the code and the message on separate lines, so ("09.01",
// "X") gives "Excepción|09.01/X".
std::string Fault(const char* code, const char* text) {
  return std::string(kExcepcion) + "|" + code + "/" + text;
}
// The summary box that closes a faulty run. It repeats the code and message of the fault box under
// labels, which is why most rows list both with the same arguments.
std::string Report(const char* code, const char* text) {
  return std::string("Errores|Código: ") + code + "/Excepción: " + text;
}
// The closing box of a run that ends without a fault. A run during which the test does not move
// the clock takes zero time.
const std::string kTime = "Atención|Elapsed time: 0:00:00";
// The walk reads past the last line with the descriptions' messages on.
const std::string kLast = "Error|Esta es la última partida del arancel.";

// Each row opens one variant, starts the check at a chapter and compares every box in order
// together with the line where the run stopped. Some variants come twice, with a switch changed,
// to show that the fault counts only in one tariff or only with the extended codes.
TEST_F(Check, PlantedFaults) {
  const struct {
    const char* variant;
    bool canary, extended;
    const char* start;
    // Where a note's reader has a message of its own, that box comes first, then the fault box and
    // then the summary. A run without a fault shows only the elapsed time.
    std::vector<std::string> boxes;
    // The key of the line the run stopped on, padded with blanks to 11 characters: "0901" is
    // followed by seven. A clean run that starts before the last chapter ends on "9706900000 ".
    const char* stop;
  } rows[] = {
      {"check-no-nx", false, false, "09",
       {"Error|No se encontró la Nota Explicativa para el código  \"0901\"",
        Fault("09.01", "No se puede leer la nota Explicativa"),
        Report("09.01", "No se puede leer la nota Explicativa")},
       "0901       "},
      {"check-no-iz", false, false, "09",
       {"Error|No se encontró la Nota 3 de \"Texto\"",
        Fault("0902.10.00.00", "No se puede leer la nota de información Adicional"),
        Report("0902.10.00.00", "No se puede leer la nota de información Adicional")},
       "0902100000 "},
      {"check-unit-long", false, false, "01",
       {Fault("0101.21.00.00", "Longitud Unidad<>2"), Report("0101.21.00.00", "Longitud Unidad<>2")},
       "0101210000 "},
      {"check-unit-case", true, false, "01",
       {Fault("0101.21.00.00", "Unidad no es ni \"--\" ni Mayúsculas"),
        Report("0101.21.00.00", "Unidad no es ni \"--\" ni Mayúsculas")},
       "0101210000 "},
      // One of three listed VAT notes missing: the loader finds the others.
      {"check-no-vat", false, false, "73",
       {"Error|No se encontró la Nota 41 de \"IVA\"",
        Fault("7304.11.00.00", "No se puede leer la nota de IVA"),
        Report("7304.11.00.00", "No se puede leer la nota de IVA")},
       "7304110000 "},
      {"check-no-excise", false, false, "04",
       {"Error|No se encontró la Nota 51 de \"Impuestos Especiales\"",
        Fault("0401.10.00.00", "No se puede leer la nota de IIEE"),
        Report("0401.10.00.00", "No se puede leer la nota de IIEE")},
       "0401100000 "},
      {"check-no-export", false, false, "97",
       {"Error|No se encontró la Nota 1 de Régimen de Comercio de Exportación del capítulo 97",
        Fault("9701.21.00.00", "No se puede leer la nota de Régimen de Comercio EX"),
        Report("9701.21.00.00", "No se puede leer la nota de Régimen de Comercio EX")},
       "9701210000 "},
      {"check-no-regime", false, false, "22",
       {"Error|No se encontró la Nota 2 de Derechos del capítulo 22",
        Fault("2208.20.12.00", "No se puede leer la nota de Régimen de Comercio IM"),
        Report("2208.20.12.00", "No se puede leer la nota de Régimen de Comercio IM")},
       "2208201200 "},
      {"check-no-duty-note", false, false, "01",
       {"Error|No se encontró la Nota 1 de Derechos del capítulo 1",
        Fault("0102.29.10.00", "No se puede leer la nota de Derechos"),
        Report("0102.29.10.00", "No se puede leer la nota de Derechos")},
       "0102291000 "},
      // A code of an extended list without its "@CE" text; without the
      // extended codes the run is clean.
      {"check-no-ce", false, true, "73",
       {Fault("7304.11.00.00", "No se puede leer la nota de Códigos Adicionales Extendidos"),
        Report("7304.11.00.00", "No se puede leer la nota de Códigos Adicionales Extendidos")},
       "7304110000 "},
      {"check-no-ce", false, false, "73", {kTime}, "9706900000 "},
      {"check-lzw", false, false, "09",
       {Fault("09", "Lzw.InputCode: Datos dañados."), Report("09", "Lzw.InputCode: Datos dañados.")},
       "09         "},
      // A missing chapter note: its reader's message, no time box.
      {"check-no-chapter", false, false, "09",
       {"Error|No se encontró la \"Nota de Capítulo\" del capítulo 9"}, "09         "},
      {"check-bad-duty", false, false, "01",
       {Fault("0101.29.00.00", "Error 1 en derechos"), Report("0101.29.00.00", "Error 1 en derechos")},
       "0101290000 "},
      {"check-no-canary", true, false, "01",
       {Fault("0101.29.00.00",
              "ReadACodeCan: 0101.29.00.00: Derechos de Canarias no encontrados"),
        Report("0101.29.00.00",
               "ReadACodeCan: 0101.29.00.00: Derechos de Canarias no encontrados")},
       "0101290000 "},
      {"check-no-canary", false, false, "01", {kTime}, "9706900000 "},
      // The next line's broken markup: the line reached is the one before.
      {"check-bad-dump", false, false, "73",
       {Fault("73.04", "7304110000: Dumping error: [DUMP:C]"),
        Report("73.04", "7304110000: Dumping error: [DUMP:C]")},
       "7304       "},
      // A franchise code with salts: the sales list's own fault.
      {"check-no-salts", false, false, "30",
       {Fault("3004.20.00.00", "Lista de Sales no encontrada"),
        Report("3004.20.00.00", "Lista de Sales no encontrada")},
       "3004200000 "},
      {"check-no-apic", true, false, "30",
       {"Error|No se encontró la Nota 1 de APIC del capítulo 30",
        Fault("3004.10.00.00", "No se puede leer la nota de APIC"),
        Report("3004.10.00.00", "No se puede leer la nota de APIC")},
       "3004100000 "},
      {"check-no-special", true, false, "87",
       {"Error|No se encontró la Nota 2 de Tarifa Especial del capítulo 87",
        Fault("8703.21.10.00", "No se puede leer la nota de Tarifa Especial"),
        Report("8703.21.10.00", "No se puede leer la nota de Tarifa Especial")},
       "8703211000 "},
      {"check-no-igic", true, false, "09",
       {"Error|No se encontró la Nota 1 de \"IGIC\"",
        Fault("0901.11.00.00", "No se puede leer la nota de IVA"),
        Report("0901.11.00.00", "No se puede leer la nota de IVA")},
       "0901110000 "},
      {"check-bad-aiem", true, false, "01",
       {Fault("0101.21.00.00", "AIEM No es un derecho./Partida 0101.21.00.00/abc"),
        Report("0101.21.00.00", "AIEM No es un derecho./Partida 0101.21.00.00/abc")},
       "0101210000 "},
      {"check-bad-aiem", false, false, "01", {kTime}, "9706900000 "},
      // An anti-dumping list without the code's measures: the note's box;
      // with a measure whose text is gone, no box.
      {"check-no-dump", false, false, "22",
       {"dbVelor|No hay información de Derechos Anti-Dumping para 2208.70.10.00",
        Fault("2208.70.10.00", "No se puede leer la nota de DUMPING"),
        Report("2208.70.10.00", "No se puede leer la nota de DUMPING")},
       "2208701000 "},
      {"check-no-dump-text", true, false, "87",
       {Fault("8711.60.00.00", "No se puede leer la nota de DUMPING"),
        Report("8711.60.00.00", "No se puede leer la nota de DUMPING")},
       "8711600000 "},
      // Chapter 99 ends the run normally: the line after it, whose note is
      // missing, is not reached, nor is the chapter note of 99 looked for.
      {"check-after-99", true, true, "97", {kTime}, "99         "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.variant) + (r.canary ? " canary" : "") + (r.extended ? " ext" : ""));
    Open(r.variant, r.canary);
    // Taken after the opening, so that only the boxes of the check itself are compared.
    const std::size_t from = ui_.Dialogs().size();
    AnswerAll();
    std::string stop;
    CheckDatabase(r.extended, CodeKeyOf(r.start).c_str(), stop);
    EXPECT_EQ(BoxesFrom(from), r.boxes);
    EXPECT_EQ(stop, r.stop);
    // The switch belongs to the class and not to one description. If a run that ended in a fault
    // left it off, later descriptions would fail without their messages.
    EXPECT_TRUE(TCustomDesc::GetShowErrors());
    EXPECT_TRUE(ui_.ProgressWindows().empty());
  }
}

// The control for the planted faults: the untouched sample has to pass in both tariffs, with and
// without extended codes in the check, and with and without duties in the walk.
TEST_F(Check, CleanSampleBothTariffsBothSwitches) {
  for (bool canary : {false, true}) {
    for (bool extended : {false, true}) {
      SCOPED_TRACE(std::string(canary ? "canary" : "peninsular") + (extended ? " ext" : ""));
      Open("sample", canary);
      std::string caption;
      // The progress window is gone once the check returns, so its caption has to be copied while
      // the run is pumping events.
      OnPump([&](ui::headless::HeadlessProgress& p) { caption = p.Caption(); });
      const std::size_t from = ui_.Dialogs().size();
      AnswerAll();
      std::string stop;
      CheckDatabase(extended, CodeKeyOf("01").c_str(), stop);
      EXPECT_EQ(caption, extended ? "Check 3 (con codigos adicionales extendidos)"
                                  : "Check 2 (sin codigos adicionales extendidos)");
      EXPECT_EQ(BoxesFrom(from), std::vector<std::string>{kTime});
      EXPECT_EQ(stop, "9706900000 ");
      // The hook refers to `caption`, a local of this block. It has to be removed before the block
      // ends, or a later pump would write to a dead variable.
      ui_.SetPumpHook(nullptr);
    }
    for (bool duties : {false, true}) {
      SCOPED_TRACE(std::string(canary ? "canary" : "peninsular") +
                   (duties ? " walk+duties" : " walk"));
      std::string caption, shown;
      OnPump([&](ui::headless::HeadlessProgress& p) {
        caption = p.Caption();
        shown = p.Line(0).text;
      });
      const std::size_t from = ui_.Dialogs().size();
      AnswerAll();
      WalkDatabase(CodeKeyOf("01").c_str(), duties);
      EXPECT_EQ(caption, duties ? "Check Textos+Derechos" : "Check Textos");
      EXPECT_EQ(shown, "9706.90.00.00");  // the last line reached
      // Unlike the check, the walk keeps the descriptions' messages on, so running past the last
      // line gives one more box ahead of the time.
      EXPECT_EQ(BoxesFrom(from), (std::vector<std::string>{kLast, kTime}));
      ui_.SetPumpHook(nullptr);
    }
  }
}

TEST_F(Check, ElapsedTimeAndCancel) {
  Open("sample", false);
  // The clock moves on 1 h 2 min 3.9 s while the run goes; Cancel is chosen
  // when the window shows 0101.21.00.00, so the next line is the last one.
  bool moved = false;
  OnPump([&](ui::headless::HeadlessProgress& p) {
    // The hook runs at every pump, so the flag makes the clock jump once only. 3723900 ms are 3600
    // s, 120 s and 3.9 s; the box shows 1:02:03, so the fraction is dropped and not rounded.
    if (!moved) {
      ui_.Advance(3723900);
      moved = true;
    }
    if (p.Line(0).text == "0101.21.00.00") p.RequestClose();
  });
  const std::size_t from = ui_.Dialogs().size();
  AnswerAll();
  std::string stop;
  CheckDatabase(false, CodeKeyOf("01").c_str(), stop);
  EXPECT_EQ(BoxesFrom(from), std::vector<std::string>{"Atención|Elapsed time: 1:02:03"});
  // Cancelling is not a fault: the time box still comes, and `stop` holds the line after the one
  // at which the close was requested.
  EXPECT_EQ(stop, "0101290000 ");

  ui_.SetPumpHook(nullptr);
  OnPump([&](ui::headless::HeadlessProgress& p) {
    if (p.Line(0).text == "0101.21.00.00") p.RequestClose();
  });
  const std::size_t walk_from = ui_.Dialogs().size();
  AnswerAll();
  WalkDatabase(CodeKeyOf("01").c_str(), true);
  // The clock was moved during the first run, yet this one shows zero, so the time is counted from
  // the start of each run. The last-line message is absent because the walk was cancelled long
  // before the end.
  EXPECT_EQ(BoxesFrom(walk_from), std::vector<std::string>{kTime});
  ui_.SetPumpHook(nullptr);
}

TEST_F(Check, UnreadableStartLine) {
  Open("sample", false);
  std::string stop;
  CheckDatabase(false, CodeKeyOf("0555").c_str(), stop);
  EXPECT_EQ(stop, "0555       ");
  EXPECT_TRUE(ui_.Dialogs().empty());
  // The walk's description keeps its messages: the miss, and nothing else.
  AnswerAll();
  WalkDatabase(CodeKeyOf("0555").c_str(), false);
  EXPECT_EQ(BoxesFrom(0), std::vector<std::string>{"Error|No existe la partida  \"05.55\"."});
  EXPECT_TRUE(TCustomDesc::GetShowErrors());
}

TEST_F(Check, CodeWithoutDutyRecordInBothRoutines) {
  // A code without its duty record is reported and passed over, not treated as a fault: the check
  // still reaches the last line and shows the time. The walk meets the gap only when it reads
  // duties.
  const std::string missing = "Error|No existe la partida  \"0101.29.00.00\".";
  Open("check-no-duty", false);
  std::size_t from = ui_.Dialogs().size();
  AnswerAll();
  std::string stop;
  CheckDatabase(false, CodeKeyOf("01").c_str(), stop);
  EXPECT_EQ(BoxesFrom(from), (std::vector<std::string>{missing, kTime}));
  EXPECT_EQ(stop, "9706900000 ");
  for (bool duties : {false, true}) {
    std::string caption;
    OnPump([&](ui::headless::HeadlessProgress& p) { caption = p.Caption(); });
    from = ui_.Dialogs().size();
    AnswerAll();
    WalkDatabase(CodeKeyOf("01").c_str(), duties);
    EXPECT_EQ(caption, duties ? "Check Textos+Derechos" : "Check Textos");
    const std::vector<std::string> expected =
        duties ? std::vector<std::string>{missing, kLast, kTime} : std::vector<std::string>{kLast, kTime};
    EXPECT_EQ(BoxesFrom(from), expected);
    ui_.SetPumpHook(nullptr);
  }
}

TEST_F(Check, WalkPassesFaultsOnAfterCleanUp) {
  Open("check-bad-duty", false);
  // The same variant gives a fault box and a summary in the check. The walk lets the exception out
  // to its caller instead, after closing its progress window and without a time box, so no answer
  // is queued for it.
  EXPECT_THROW(WalkDatabase(CodeKeyOf("01").c_str(), true), std::exception);
  EXPECT_TRUE(ui_.ProgressWindows().empty());
  EXPECT_TRUE(ui_.Dialogs().empty());
  AnswerAll();
  // Without duties the bad record is not read, and the walk goes through to the end. This also
  // shows that the exception before left nothing behind that stops a new walk.
  WalkDatabase(CodeKeyOf("01").c_str(), false);
  EXPECT_EQ(BoxesFrom(0), (std::vector<std::string>{kLast, kTime}));
}

}  // namespace
}  // namespace velor::tariff
