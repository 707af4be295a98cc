// The main window's document commands on the sample and on a small tariff
// with chapter 99 and the FILE-E documents: what each shows, where, and the
// symbols button while a table shows.
#include "windows/main_notes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "ui/htmlview/chaptersearch.h"
#include "windows/note_viewers.h"
#include "windows/tests/windows_fixture.h"

namespace velor::navi::test {
namespace {

using codepage::Ansi;

class RecordingViewers : public NoteViewers {
 public:
  explicit RecordingViewers(CallLog& log) : log_(log) {}
  void ShowText(const std::string& title, const std::string& html) override {
    log_.push_back("viewer.text " + title + (symbols_down && *symbols_down ? " (pressed)" : ""));
    this->html = html;
    if (fail) throw std::runtime_error("show failed");
  }
  void ShowDocument(const std::string& title, const std::string& html, bool links,
                    bool selectable) override {
    log_.push_back("viewer.doc " + title + (links ? " links" : "") +
                   (selectable ? " selectable" : ""));
    this->html = html;
  }
  void ReloadPrintMargins() override { log_.push_back("viewer.margins"); }
  std::string html;
  const bool* symbols_down = nullptr;
  bool fail = false;

 private:
  CallLog& log_;
};

class MainNotesSample : public SampleWindows {
 protected:
  void SetUp() override {
    SampleWindows::SetUp();
    SetNoteViewers(&viewers_);
    notes_ = std::make_unique<MainNotes>(*main_);
    notes_->OnSymbolsShown = [this](bool down) { symbols_down_ = down; };
    viewers_.symbols_down = &symbols_down_;
  }
  void TearDown() override {
    notes_.reset();
    SetNoteViewers(nullptr);
    SampleWindows::TearDown();
  }
  RecordingViewers viewers_{log_};
  std::unique_ptr<MainNotes> notes_;
  bool symbols_down_ = false;
};

TEST_F(MainNotesSample, SymbolTablesShowInTheSharedViewerWithTheButtonDown) {
  notes_->ShowSymbolTables();
  EXPECT_EQ(Join(log_), "viewer.text " + std::string(Ansi("Tablas de Símbolos")) + " (pressed)");
  EXPECT_FALSE(symbols_down_);
  EXPECT_NE(viewers_.html.find("Libertad comercial"), std::string::npos);

  log_.clear();
  notes_->ShowSymbolTable(1);  // the OBS list, as the observations open it
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].rfind("viewer.text Tabla de ", 0), 0u) << log_[0];
  notes_->ShowSymbolTable(7);  // no such list: nothing
  EXPECT_EQ(log_.size(), 1u);

  // A show that fails still releases the button.
  viewers_.fail = true;
  EXPECT_THROW(notes_->ShowSymbolTables(), std::runtime_error);
  EXPECT_FALSE(symbols_down_);
}

TEST_F(MainNotesSample, TheIndexLinksItsChaptersAndAChapterLinkSearches) {
  notes_->IndiceArancel();
  EXPECT_EQ(Join(log_), "viewer.doc Indice Arancelario");  // no note links, no selection
  EXPECT_NE(viewers_.html.find("<a HREF=\"C1\">"), std::string::npos) << viewers_.html;
  // What the viewer runs once the window has closed on a chapter link.
  log_.clear();
  RunChapterSearch("01");
  EXPECT_EQ(log_.front(), "texts.goto 01         ");

  log_.clear();
  notes_->Introduccion();
  EXPECT_EQ(Join(log_), "viewer.doc " + std::string(Ansi("Introducción al Arancel")));
  EXPECT_NE(viewers_.html.find("Segunda parte"), std::string::npos);
  // Loaded whole: the hidden part is not stripped here.
  EXPECT_NE(viewers_.html.find("Texto reservado"), std::string::npos);
}

TEST_F(MainNotesSample, ADocumentWithARecordMissingOpensNoViewer) {
  OpenVariant("no-index-intro2");
  notes_->IndiceArancel();
  notes_->Introduccion();  // INTRO1 is there, INTRO2 is not
  EXPECT_EQ(Join(log_), "");
}

TEST_F(MainNotesSample, TheSampleHasBothFileEDocuments) {
  const struct {
    void (MainNotes::*command)();
    std::string title;
    std::vector<std::string> inside;  // what the document must hold
  } cases[] = {
      {&MainNotes::Enlaces,
       "Enlaces",
       {"<a href=\"https://www.agenciatributaria.es/\">", "<a href=\"celex://32013R0952\">",
        std::string(Ansi("Boletín Oficial del Estado"))}},
      {&MainNotes::Origen,
       "Disposiciones aplicables al origen preferencial",
       {"EUR.1", "<a href=\"celex://32015R2447\">", "<a href=\"C1\">",
        std::string(Ansi("Pruebas de origen"))}},
  };
  for (const auto& c : cases) {
    log_.clear();
    viewers_.html.clear();
    (notes_.get()->*c.command)();
    EXPECT_EQ(Join(log_), "viewer.doc " + c.title + " links selectable");
    for (const std::string& text : c.inside)
      EXPECT_NE(viewers_.html.find(text), std::string::npos) << c.title << ": " << text;
  }
}

TEST_F(MainNotesSample, FileEDocumentsAndAMissingKey) {
  OpenVariant("notes-cases");
  notes_->Enlaces();
  EXPECT_EQ(Join(log_), "viewer.doc Enlaces links selectable");
  EXPECT_NE(viewers_.html.find("https://aduana.example/"), std::string::npos);
  // An empty document shows as an empty text.
  log_.clear();
  notes_->Origen();
  EXPECT_EQ(Join(log_),
            "viewer.doc Disposiciones aplicables al origen preferencial links selectable");
  EXPECT_EQ(viewers_.html, "");
  log_.clear();
  notes_->ShowNotaE("NOSUCH", "Nada");
  EXPECT_EQ(Join(log_), "");
}

TEST_F(MainNotesSample, NotesOfTheCurrentCodeGoThroughTheDutiesNoteDisplay) {
  OpenVariant("notes-cases");
  texts_.GotoCode(KeyOf("0101210000").c_str());
  log_.clear();
  notes_->NotasCapitulo();
  notes_->NotasActualizacion();
  notes_->InformacionAdicional();
  EXPECT_EQ(Join(log_), std::string(Ansi("duties.note Capítulo 1|")) +
                            std::string(Ansi("duties.note Actualización Capítulo 01|")) +
                            "texts.info");

  // Chapter 99 has no update note: the reader's message, nothing shown.
  texts_.GotoCode(KeyOf("9901000000").c_str());
  log_.clear();
  ui_.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
  notes_->NotasActualizacion();
  EXPECT_EQ(Join(log_), "");
  EXPECT_EQ(ui_.PendingAnswers(), 0u);

  // Without a duties window the shared viewer shows the note.
  Windows().duties = nullptr;
  texts_.GotoCode(KeyOf("0101210000").c_str());
  log_.clear();
  notes_->NotasCapitulo();
  EXPECT_EQ(Join(log_), std::string(Ansi("viewer.text Capítulo 1")));
}

TEST_F(MainNotesSample, ReadingTheSettingsReloadsTheViewersMargins) {
  main_->ReadSettings();
  EXPECT_EQ(Join(log_), "viewer.margins");
}

}  // namespace
}  // namespace velor::navi::test
