// The main window's logic on the sample: what a typed text opens, the
// duties test, the history and the settings, the listing captions and the
// shortcut router.
#include <gtest/gtest.h>

#include <algorithm>

#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "tariff/sections.h"
#include "ui/xwutil.h"
#include "windows/program.h"
#include "windows/tests/windows_fixture.h"

namespace velor::navi::test {
namespace {

using codepage::Ansi;
using ui::headless::Answer;

using Step = ScriptedComboEditPrompt;

class MainWindowSample : public SampleWindows {};

// Follows one typed text from SearchFor to the window it opens. In each row the texts window moves
// first and the results window is closed before the texts or the duties are shown, and the log
// string pins that order.
TEST_F(MainWindowSample, SearchForDecisionTable) {
  struct Case {
    const char* shows;
    const char* typed;
    bool auto_open;
    const char* current;  // the texts window's line before the search
    std::string calls;
  };
  const std::string code_found = "results.returnOnClose 0|results.close|";
  // Codes in the log are padded with blanks to 11 characters, so "8471" is followed by seven and a
  // 10-digit code by one. The two "0101.21" rows reach the same line, 0101210000, and differ only
  // in AutoOpenTextos: on, the texts open; off, that line has duties and the duties open.
  const Case cases[] = {
      {"full code with duties opens the duties", "0101210000", true, "",
       "texts.goto 0101210000 |" + code_found + "duties.show|duties.code 0101210000 "},
      {"the same, dotted", "0101.21.00.00", true, "",
       "texts.goto 0101210000 |" + code_found + "duties.show|duties.code 0101210000 "},
      {"partial code reaching a longer one: texts", "0101.21", true, "",
       "texts.goto 0101210000 |" + code_found + "texts.show"},
      {"partial code, AutoOpenTextos off: the line found decides", "0101.21", false, "",
       "texts.goto 0101210000 |" + code_found + "duties.show|duties.code 0101210000 "},
      {"heading typed: texts", "8471", true, "",
       "texts.goto 8471       |" + code_found + "texts.show"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    log_.clear();
    // Set for each row because main_ lives through the whole loop and would otherwise carry over
    // the previous row's setting.
    main_->Settings().AutoOpenTextos = c.auto_open;
    main_->SearchFor(c.typed);
    EXPECT_EQ(Join(log_), c.calls);
  }
}

TEST_F(MainWindowSample, WordsShowTheResultsWithTheirCounts) {
  main_->SearchFor("caballos");
  EXPECT_GT(results_.search->Count(), 0);
  char expected[96];
  // The two counts differ in kind: Count() is the number of hits, while ResultList() holds the
  // codes they fall under.
  std::snprintf(expected, sizeof expected, " Encontradas %d apariciones en %d partidas",
                results_.search->Count(), results_.search->ResultList().Count());
  EXPECT_EQ(results_.status, expected);
  EXPECT_TRUE(main_->Menu().MostrarBusqueda);
  EXPECT_TRUE(results_.visible);
  EXPECT_TRUE(texts_.visible);

  // "&Limpiar Búsqueda" empties it and disables both items.
  log_.clear();
  main_->LimpiarBusqueda();
  EXPECT_EQ(results_.search->Count(), 0);
  EXPECT_FALSE(main_->Menu().MostrarBusqueda);
  EXPECT_EQ(Join(log_), "results.close|texts.buttons 00");
}

TEST_F(MainWindowSample, NothingFoundClearsTheSearch) {
  main_->SearchFor("caballos");
  ASSERT_TRUE(main_->Menu().MostrarBusqueda);
  // A search without hits raises a message box inside SearchFor, so the Enter that closes it has
  // to be queued beforehand.
  ui_.Queue(Answer::Press(ui::headless::Key::Enter));
  main_->SearchFor("9999");
  EXPECT_FALSE(main_->Menu().MostrarBusqueda);
  EXPECT_EQ(results_.search->Count(), 0);
}

// The check looks forward from the key instead of wanting an exact match: the heading 0101 has
// duties through the records that follow it. A text line, made with the 'A' type, and an empty key
// give false, as does 9999, which has nothing at or after it.
TEST_F(MainWindowSample, CodeHasDuties) {
  struct Case {
    const char* shows;
    std::string key;
    bool has;
  } cases[] = {
      {"a full code", KeyOf("0101210000"), true},
      {"a text line", KeyOf("0101", 'A'), false},
      {"a heading followed by its duty records", KeyOf("0101"), true},
      {"a chapter", KeyOf("01"), true},
      {"nothing at or after it", KeyOf("9999"), false},
      {"empty key", std::string(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(main_->CodeHasDuties(c.key.c_str()), c.has) << c.shows;
}

// The check keeps its reader from call to call; the tariff opened again (as
// after an update) is read from its own tables.
TEST_F(MainWindowSample, CodeHasDutiesReadsTheTariffOpenedAgain) {
  const std::string heading = KeyOf("0102");
  // Repeated so that the second and third calls run on the reader kept from the first.
  for (int call = 0; call < 3; ++call) EXPECT_TRUE(main_->CodeHasDuties(heading.c_str()));
  // The fixture's own reader is let go before other tables are opened in place of the ones it was
  // reading.
  der_.reset();
  OpenVariant("duty-cases");
  // Heading 0102 has duties in the sample but none in this variant, so a reader still on the old
  // tables would answer true. Going back to the sample below has to turn the answer round again.
  EXPECT_FALSE(main_->CodeHasDuties(heading.c_str()));
  EXPECT_TRUE(main_->CodeHasDuties(KeyOf("0101").c_str()));
  OpenVariant("sample");
  EXPECT_TRUE(main_->CodeHasDuties(heading.c_str()));
}

TEST_F(MainWindowSample, HistoryCapMoveToTopAndCase) {
  // Fills the history to its cap of 20, "entrada 0" to "entrada 19". The pushed code takes the top
  // and "entrada 19" falls off the end, which leaves "entrada 18" last.
  std::vector<std::string> full;
  for (int i = 0; i < kMaxSearchHistory; ++i) full.push_back("entrada " + std::to_string(i));
  main_->SetHistory(full);
  texts_.GotoCode(KeyOf("0101210000").c_str());
  main_->PushCurrentCodeToHistory();
  std::vector<std::string> h = main_->History();
  ASSERT_EQ(h.size(), static_cast<std::size_t>(kMaxSearchHistory));
  EXPECT_EQ(h.front(), "0101.21.00.00");
  EXPECT_EQ(h.back(), "entrada 18");

  // Already present (case ignored): moved to the top with its spelling.
  main_->SetHistory({"x", "ABC", "0101.21.00.00"});
  main_->PushCurrentCodeToHistory();
  EXPECT_EQ(main_->History(), (std::vector<std::string>{"0101.21.00.00", "x", "ABC"}));

  // A text line is no code: nothing pushed.
  texts_.GotoCode(KeyOf("0101", 'A').c_str());
  main_->PushCurrentCodeToHistory();
  // Had the text line been pushed, its heading 01.01 would now be in front.
  EXPECT_EQ(main_->History().front(), "0101.21.00.00");
}

// SearchFor stores the code the texts window shows before it moves there: with 8471 on show,
// searching for 0101210000 leaves "84.71" on top, not the code searched for.
TEST_F(MainWindowSample, SearchPushesTheCodeShownBefore) {
  texts_.GotoCode(KeyOf("8471").c_str());
  main_->SearchFor("0101210000");
  EXPECT_EQ(main_->History().front(), "84.71");
}

TEST_F(MainWindowSample, SettingsDefaultsWrittenOnReadAndOnClose) {
  main_->ReadSettings();
  const MainSettingsState& s = main_->Settings();
  // No ini value has been set for these, so what is checked here are the defaults.
  EXPECT_TRUE(s.HintFloating && s.MaxInforme && s.AutoOpenTextos && s.ShowNews && s.ForceNews);
  EXPECT_FALSE(s.TransferANSI || s.TransferPaisSigla || s.TransferCheckLiq || s.NoAskToPrint ||
               s.OnTop);
  // Written at once on read: these, not "Hint", "ShowNews", "OnTop", "ForceNews".
  EXPECT_EQ(ReadIniValue("DBVelor", "AutoOpenTextos"), "1");
  EXPECT_EQ(ReadIniValue("DBVelor", "MaxInforme"), "1");
  EXPECT_EQ(ReadIniValue("DBVelor", "Hint"), "<none>");
  EXPECT_EQ(ReadIniValue("DBVelor", "ForceNews"), "<none>");

  main_->SetHistory({"b", "a"});
  main_->SaveOnClose();
  // ForceNews was true in the record just read, yet closing writes it as 0.
  EXPECT_EQ(ReadIniValue("DBVelor", "ForceNews"), "0");
  EXPECT_EQ(ReadIniValue("DBVelor", "Hint"), "1");
  EXPECT_EQ(ReadIniValue("DBVelor", "AutoOpenTextos"), "1");
  // The history is saved as a count plus one key per entry, numbered from 0 with the latest entry
  // first.
  EXPECT_EQ(ReadIniValue("Busquedas", "Entries"), "2");
  EXPECT_EQ(ReadIniValue("Busquedas", "0"), "b");
  EXPECT_EQ(ReadIniValue("Busquedas", "1"), "a");
}

TEST_F(MainWindowSample, TheSettingsAreTheProgramsOneRecord) {
  // Each value here is the opposite of its default, so the checks below can only pass if the file
  // was read into the shared record.
  WriteIni("[DBVelor]\nHint=0\nNoAskToPrint=1\nTransferANSI=1\n");
  main_->ReadSettings();
  // What every other window reads.
  EXPECT_FALSE(MainSettings().HintFloating);
  EXPECT_TRUE(MainSettings().NoAskToPrint);
  EXPECT_TRUE(MainSettings().TransferANSI);
  // Missing keys: "NoAskToPrint" and "OnTop" keep the value there is, the
  // others take their defaults.
  MainSettings().OnTop = true;
  // With the file emptied, a second read shows which settings survive a missing key: NoAskToPrint
  // stays true from the first read and OnTop from the assignment above, while Hint and
  // TransferANSI fall back to true and false.
  WriteIni("");
  main_->ReadSettings();
  EXPECT_TRUE(MainSettings().NoAskToPrint);
  EXPECT_TRUE(MainSettings().OnTop);
  EXPECT_TRUE(MainSettings().HintFloating);
  EXPECT_FALSE(MainSettings().TransferANSI);
  // The kept value is also written back on read, so the emptied file holds it again.
  EXPECT_EQ(ReadIniValue("DBVelor", "NoAskToPrint"), "1");
}

TEST_F(MainWindowSample, AyudaPagesAndStayOnTop) {
  main_->OpenProductsPage();
  main_->OpenManualsPage();
  // Trailing slashes are cut from the site so that joining it to a path that starts with one gives
  // a single slash.
  std::string site(MakerWebSite());
  while (!site.empty() && site.back() == '/') site.pop_back();
  EXPECT_EQ(ui_.ShellOpens(), (std::vector<std::string>{site + "/productos-y-servicios/",
                                                        site + "/soporte/manuales/dbvelor/"}));
  main_->ToggleOnTop();
  EXPECT_TRUE(host_.on_top);
  main_->SaveOnClose();
  EXPECT_EQ(ReadIniValue("DBVelor", "OnTop"), "1");
  main_->ToggleOnTop();
  EXPECT_FALSE(host_.on_top);
}

TEST_F(MainWindowSample, HistoryReadsAtMostTwentyAndSkipsGaps) {
  // The count is far above the cap, entry 1 is empty and entry 2 is absent. Both gaps are skipped,
  // so "tres" comes second.
  std::string ini = "[Busquedas]\nEntries=99999\n0=uno\n1=\n3=tres\n";
  for (int i = 4; i < 40; ++i) ini += std::to_string(i) + "=e" + std::to_string(i) + "\n";
  WriteIni(ini);
  main_->ReadSettings();
  std::vector<std::string> h = main_->History();
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(h[0], "uno");
  EXPECT_EQ(h[1], "tres");
  // The cap limits the names tried, 0 to 19, not the entries gathered. With two gaps that leaves
  // 18 entries; filling up to 20 would have run on to "e21".
  EXPECT_EQ(h.back(), "e19");  // "19" is the last name read
  EXPECT_LE(h.size(), static_cast<std::size_t>(kMaxSearchHistory));

  // A negative count reads no entries even though entry 0 exists, and the history from the earlier
  // read is replaced, not kept.
  WriteIni("[Busquedas]\nEntries=-3\n0=uno\n");
  main_->ReadSettings();
  EXPECT_TRUE(main_->History().empty());
}

// ArchivoClick rebuilds the captions from the texts window's code. A bare chapter such as 84 has
// no heading to list, so the heading item is disabled and its caption is left unchecked.
TEST_F(MainWindowSample, ArchivoCaptions) {
  struct Case {
    std::string current;
    const char* capitulo;
    const char* partida;
    bool enabled;
  } cases[] = {
      {KeyOf("0101210000"), "\t[ 01 ]", "&Partida\t[ 01.01 ]", true},
      {KeyOf("8471"), "\t[ 84 ]", "&Partida\t[ 84.71 ]", true},
      {KeyOf("84"), "\t[ 84 ]", nullptr, false},
  };
  for (const Case& c : cases) {
    texts_.GotoCode(c.current.c_str());
    main_->ArchivoClick();
    EXPECT_EQ(main_->Menu().ArchivoCapitulo, std::string(Ansi("&Capítulo")) + c.capitulo);
    EXPECT_EQ(main_->Menu().ArchivoPartidaEnabled, c.enabled);
    if (c.partida != nullptr) {
      EXPECT_EQ(main_->Menu().ArchivoPartida, c.partida);
    }
  }
}

TEST_F(MainWindowSample, ListingsOfTheCurrentCodeWithNoAskToPrint) {
  texts_.GotoCode(KeyOf("8471").c_str());
  log_.clear();
  main_->PrintChapter();
  // Switched on between the two listings so that the log shows both forms: the first call without
  // the mark, the second with "silent". Both receive the full current key, even the chapter
  // listing.
  main_->Settings().NoAskToPrint = true;
  main_->PrintHeading();
  EXPECT_EQ(Join(log_), "texts.printChapter 8471       |texts.printHeading 8471        silent");
}

// The return value tells whether the key was consumed, which is separate from whether anything
// happened: Ctrl+K with its button disabled returns true and logs no call, while F2 with Shift or
// Ctrl returns false.
TEST_F(MainWindowSample, KeyRouter) {
  struct Case {
    const char* shows;
    int key;
    TShiftState shift;
    bool check_mode;
    bool tariff_button;
    bool handled;
    std::string calls;
  } cases[] = {
      {"Enter shows the texts", kVkReturn, 0, false, false, true, "texts.show"},
      {"F2 with Shift does nothing", kVkF2, ssShift, false, false, false, ""},
      {"F2 with Ctrl does nothing", kVkF2, ssCtrl, false, false, false, ""},
      {"Ctrl+K with the tariff button", 'K', ssCtrl, false, true, true, "duties.tariff"},
      {"Ctrl+Alt+K likewise", 'K', ssCtrl | ssAlt, false, true, true, "duties.tariff"},
      {"Ctrl+K, button disabled: consumed, nothing", 'K', ssCtrl, false, false, true, ""},
      {"Alt+0 without -check", '0', ssAlt, false, false, false, ""},
      {"Alt+3 with -check", '3', ssAlt, true, false, true, ""},
      {"a plain letter", 'A', 0, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    log_.clear();
    // Startup() is shared by the whole program, so each row sets the mode itself and does not
    // inherit it from the row before.
    Startup().CheckMode = c.check_mode;
    duties_.tariff_button = c.tariff_button;
    EXPECT_EQ(main_->FormKeyDown(c.key, c.shift), c.handled);
    EXPECT_EQ(Join(log_), c.calls);
  }
}

TEST_F(MainWindowSample, F2AsksAndSearches) {
  prompt_.Queue(Step::Type("0101.21"));
  prompt_.Queue(Step::Ok());
  EXPECT_TRUE(main_->FormKeyDown(kVkF2, 0));
  // The partial code moved the texts window to the first full code under it; the trailing blank is
  // the key's eleventh character.
  EXPECT_EQ(tariff::CodeKeyText(texts_.current), "0101210000 ");
  EXPECT_EQ(prompt_.Prompt(),
            std::string(Ansi("Escriba el código o la descripción de la mercancia:")));
  // The partial code typed is kept as the code it went to.
  EXPECT_EQ(prompt_.History(), (std::vector<std::string>{"0101.21.00.00"}));
}

// Codes typed at the prompt, as digits or dotted, are one entry each, in
// the dotted form the title shows: 25 different ones leave the 20 latest,
// each once.
TEST_F(MainWindowSample, TypedCodesAreOneDottedEntryEach) {
  const char* const codes[] = {
      "0101210000", "0101290000", "0101300000", "0101900000", "0102210000", "0102291000",
      "0102299100", "0102310000", "0102390000", "0102900000", "0201100000", "0201200000",
      "0201300010", "0201300090", "0203110000", "0203120000", "0203190000", "0203210000",
      "0203290000", "0401100000", "0401200000", "0401400000", "0401500000", "0901110000",
      "0901120000"};
  std::vector<std::string> dotted;
  for (const char* code : codes) {
    tariff::TDottedCode d;
    tariff::FormatCode(KeyOf(code).c_str(), d);
    dotted.push_back(d);
  }
  main_->SetHistory({"caballos"});
  for (std::size_t i = 0; i < std::size(codes); ++i) {
    // Every third one typed dotted.
    prompt_.Queue(Step::Type(i % 3 == 2 ? dotted[i] : codes[i]));
    prompt_.Queue(Step::Ok());
    ASSERT_TRUE(main_->FormKeyDown(kVkF2, 0));
    // Stops at the first code that does not land exactly on itself, since the history would then
    // hold another code than the one in dotted.
    ASSERT_EQ(tariff::CodeKeyText(texts_.current), std::string(codes[i]) + " ") << codes[i];
  }
  // One typed again: still one entry.
  prompt_.Queue(Step::Type(codes[20]));
  prompt_.Queue(Step::Ok());
  main_->FormKeyDown(kVkF2, 0);
  std::vector<std::string> history = main_->History();
  std::vector<std::string> latest(dotted.end() - kMaxSearchHistory, dotted.end());
  // Both lists are sorted because retyping a code changes the order; the comparison still catches
  // a duplicate, a lost entry or a leftover "caballos".
  std::sort(history.begin(), history.end());
  std::sort(latest.begin(), latest.end());
  EXPECT_EQ(history, latest);
}

TEST_F(MainWindowSample, CtrlAltVRereadsWithItsBox) {
  // The default is 1, so finding the setting false afterwards proves that the key press read the
  // file again.
  WriteIni("[DBVelor]\nAutoOpenTextos=0\n");
  ui_.Queue(Answer::Press(ui::headless::Key::Enter));
  EXPECT_TRUE(main_->FormKeyDown('V', ssCtrl | ssAlt));
  EXPECT_FALSE(main_->Settings().AutoOpenTextos);
  ASSERT_FALSE(ui_.Dialogs().empty());
  EXPECT_EQ(ui_.Dialogs().back().text, std::string(Ansi("Configuración actualizada.")));
  EXPECT_EQ(ui_.Dialogs().back().message.icon, ui::MessageIcon::None);
}

TEST_F(MainWindowSample, ChapterRestrictionCaptionsAndPrefixes) {
  // This text answers an input box of the user interface, not the search prompt that prompt_
  // scripts.
  ui_.Queue(Answer::Type("84"));
  main_->CapituloRestringir();
  EXPECT_EQ(main_->Menu().CapituloCaption, std::string(Ansi("&Capítulo [ 84 ]")));
  EXPECT_FALSE(main_->Menu().CapituloTodos);
  // The restriction lives in the search object, where 0 stands for all chapters.
  EXPECT_EQ(results_.search->Chapter(), 84);
  main_->CapituloTodos();
  EXPECT_EQ(main_->Menu().CapituloCaption, std::string(Ansi("&Capítulo [ Todos ]")));
  EXPECT_EQ(results_.search->Chapter(), 0);

  main_->TogglePrefijos();
  EXPECT_FALSE(main_->Menu().Prefijos);
  EXPECT_FALSE(results_.search->PluralFolding());
}

// Each refinement works on the hits left by the one before, so the order of the runs matters. With
// 10 hits for "aparatos", 3 of them also having "motor", the counts go 3 after Y, back to 10 after
// O, 7 after Y NO, and 0 after the last Y.
TEST_F(MainWindowSample, RefiningSearchesYOAndYNo) {
  using How = MainWindow::WordSearch;
  auto run = [&](How how, const char* text) {
    prompt_.Queue(Step::Type(text));
    prompt_.Queue(Step::Ok());
    main_->SearchWords(how);
    return results_.search->Count();
  };
  const int motor = run(How::kNew, "motor");
  // Run second on purpose: a new search replaces the hits, and the Y below must start from those
  // of "aparatos".
  const int aparatos = run(How::kNew, "aparatos");
  EXPECT_EQ(prompt_.Prompt(), "Texto a buscar:");
  ASSERT_GT(motor, 0);
  ASSERT_GT(aparatos, 0);
  // Y refines the hits there are: fewer than either word alone.
  const int both = run(How::kAnd, "motor");
  EXPECT_EQ(prompt_.Prompt(), "Texto a buscar (Y...) :");
  EXPECT_GT(both, 0);
  // Strictly fewer, so that Y NO further down still leaves some hits to count.
  EXPECT_LT(both, aparatos);
  EXPECT_LE(both, motor);
  EXPECT_TRUE(main_->Menu().MostrarBusqueda);
  // O adds the other word's hits.
  EXPECT_EQ(run(How::kOr, "aparatos"), aparatos);
  EXPECT_EQ(prompt_.Prompt(), "Texto a buscar (O...) :");
  // Y NO takes those of the word away: what Y kept is gone.
  EXPECT_EQ(run(How::kAndNot, "motor"), aparatos - both);
  EXPECT_EQ(prompt_.Prompt(), "Texto a buscar (Y NO...) :");
  char status[96];
  std::snprintf(status, sizeof status, " Encontradas %d apariciones en %d partidas",
                aparatos - both, results_.search->ResultList().Count());
  EXPECT_EQ(results_.status, status);

  // A refinement that empties the hits clears the search, with its box.
  ui_.Queue(Answer::Press(ui::headless::Key::Enter));
  EXPECT_EQ(run(How::kAnd, "motor"), 0);
  EXPECT_FALSE(main_->Menu().MostrarBusqueda);
  // Nothing left in the queue shows that the box did appear and took the Enter.
  EXPECT_EQ(ui_.PendingAnswers(), 0u);
  // Cancelled: nothing changes.
  prompt_.Queue(Step::Cancel());
  main_->SearchWords(How::kOr);
  EXPECT_EQ(results_.search->Count(), 0);
}

TEST_F(MainWindowSample, TheCheckKeysRunTheWalkAndTheCheckFromTheCurrentCode) {
  Startup().CheckMode = true;
  texts_.GotoCode(KeyOf("9701210000").c_str());
  for (int key : {'0', '1'}) {
    ui_.Queue(Answer::Press(ui::headless::Key::Enter));  // the end of the table
    // Two boxes follow one another in a single key press, so both answers are queued in advance.
    // The elapsed time comes last, which is why Dialogs().back() is compared, and only by its
    // start, since the time itself varies.
    ui_.Queue(Answer::Press(ui::headless::Key::Enter));  // the elapsed time
    EXPECT_TRUE(main_->FormKeyDown(key, ssAlt));
    ASSERT_FALSE(ui_.Dialogs().empty());
    EXPECT_EQ(ui_.Dialogs().back().text.rfind("Elapsed time: ", 0), 0u);
  }
  // The check ends where it stopped, and the texts window goes there.
  for (int key : {'2', '3'}) {
    log_.clear();
    ui_.Queue(Answer::Press(ui::headless::Key::Enter));
    EXPECT_TRUE(main_->FormKeyDown(key, ssAlt));
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back().rfind("texts.goto ", 0), 0u) << Join(log_);
  }
  EXPECT_EQ(ui_.PendingAnswers(), 0u);
}

// The main window's start-up sets the code settings of this tariff before
// it opens the tables, whatever was set before: the code keys are opened 11
// bytes long and a 10-digit code's duties read.
class MainFormStartupSample : public tariff::TariffDatabase {
 protected:
  // Start-up leaves state behind for the whole process, so the section titles and the start-up
  // options are reset here before the base class closes down.
  void TearDown() override {
    tariff::FreeSectionTitles();
    ResetStartup();
    std::remove(ini_.c_str());
    TariffDatabase::TearDown();
  }
  std::string ini_ = ::testing::TempDir() + "main_form_startup.ini";
};

TEST_F(MainFormStartupSample, SetsTheCodeSettingsBeforeOpeningTheTables) {
  ResetStartup();
  // The stream is a temporary, so the file is written and closed by the end of this statement,
  // before start-up reads its Path.
  std::ofstream(ini_, std::ios::trunc) << "[DBVelor]\nPath=" << tariff::DataDir("sample") << "\n";
  foundation::SetIniFileName(ini_);
  // Deliberately different from the values expected below, so that 10, 10 and -1 can only have
  // been set by start-up.
  tariff::SetCodeLength(6);
  tariff::SetDisplayCodeLength(4);
  tariff::SetMaxLevel(2);
  foundation::TProgramArgs args(nullptr, std::vector<std::string>{"-check"});
  MainFormStartup(args);
  EXPECT_EQ(tariff::ShortCodeLen(), 10);
  EXPECT_EQ(tariff::CodeKeyLen(), 11);
  EXPECT_EQ(tariff::DisplayCodeLen(), 10);
  // Ten digits and three dots, as in 0101.21.00.00.
  EXPECT_EQ(tariff::DisplayCodeWidth(), 13);
  EXPECT_EQ(tariff::MaxLevel(), -1);
  EXPECT_TRUE(Startup().CheckMode);
  tariff::TDBDer duties;
  // Reads a real record through the new key length: the lookup needs the full 11-byte key, ten
  // digits and the type character.
  ASSERT_TRUE(duties.FindKey(tariff::CodeKeyOf("0101210000").c_str()));
  EXPECT_EQ(tariff::CodeKeyToStr(duties.Fields().CodeKey), "0101210000");
}

}  // namespace
}  // namespace velor::navi::test
