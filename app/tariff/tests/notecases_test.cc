// Notes over the note-cases source (note_cases.json): what the sample keeps
// clear of.
#include <gtest/gtest.h>

#include <string>

#include "tariff/notacodext.h"
#include "tariff/notader.h"
#include "tariff/notafranquicia.h"
#include "tariff/tests/notes_fixture.h"

namespace velor::tariff {
namespace {

class NoteCases : public NotesDatabase {
 protected:
  // Names TariffDatabase::SetUp directly, which passes over any set-up in NotesDatabase, because
  // this class opens its own directory and turns canary mode off itself.
  void SetUp() override {
    TariffDatabase::SetUp();
    OpenDatabase(DataDir("note-cases").c_str());
    SetCanaryMode(false);
  }
};

// Load raises halfway, after it has put up the hourglass. The first entry of the history proves
// that the cursor did change, and the last check that the exception did not leave it so.
TEST_F(NoteCases, SaltsWithoutTheSalesListRaiseAndTheCursorComesBack) {
  TDBDer der;
  ReadDuty(der, "3004390000");
  TNotaFranquicia note;
  EXPECT_EQ(RaisedMessage([&] { note.Load(der.Decoded()); }), "Lista de Sales no encontrada");
  ASSERT_FALSE(ui_.CursorHistory().empty());
  EXPECT_EQ(ui_.CursorHistory().front(), ui::Cursor::HourGlass);
  EXPECT_EQ(ui::Platform().GetCursor(), ui::Cursor::Default);
}

TEST_F(NoteCases, ExtendedCodesStopAtTheFirstCodeWithoutItsText) {
  TNotaCodExt note;
  ASSERT_TRUE(note.Load(CodeKeyOf("3004390000").c_str(), -1, 0, nullptr));
  // The list holds all 3 codes although the page shows just 4101: the writing ends at the first
  // code without a text, while the count is not cut back.
  EXPECT_EQ(note.Codes().Count(), 3);
  EXPECT_EQ(std::string(note.Html()),
            A("<p>Para esta partida arancelaria son de aplicación los siguientes Códigos "
              "Adicionales.<br><p>Únicamente para <b>IMPORTACIONES</b>:<dl><dd><table><tr><td "
              "valign=top><b> 4101 </b><td> &nbsp;Con su texto.</table></dl><p>"));
}

TEST_F(NoteCases, DutyNoteOfAnOrderFileMLacksAndOfMissingNotes) {
  TDBDer der;
  ReadDuty(der, "3004900010");
  const TVaskDer& ordered = der.OrigGroup(kGroupTER).Base()->Der();
  // Confirms that the entry has an order, so the missing table below is due to the look-up of that
  // order and not to an entry without one.
  ASSERT_EQ(ordered.OrderDisplay(), "09.1111");
  TNotaDer note;
  ASSERT_TRUE(note.Load(der.Decoded(), ordered, false));
  EXPECT_STREQ(note.Html(), "Nota uno de derechos.");  // no order table, no heading
  EXPECT_EQ(note.Orders().Count(), 0);

  TDBDer missing;
  ReadDuty(missing, "3004900020");
  ExpectBox(A("No se encontró la Nota 9 de Derechos del capítulo 30"), [&] {
    // The same note object is loaded again, still holding the text of the first load. The empty
    // page afterwards shows that a failed Load clears what was there.
    EXPECT_FALSE(note.Load(missing.Decoded(), missing.OrigGroup(kGroupTER).Base()->Der(), false));
  });
  EXPECT_STREQ(note.Html(), "");
}

// The name holds quotes, an ampersand and angle brackets. Written as they are, <prueba> would be
// read as a tag and vanish from the page.
TEST_F(NoteCases, ACountryNameFromTheCountryTableIsEscaped) {
  TNotaCodExt note;
  ASSERT_TRUE(note.Load(CodeKeyOf("3004100000").c_str(), -1, 'I', nullptr));
  const std::string html = note.Html();
  EXPECT_NE(
      html.find(A("sólo son aplicables para <b>Tierra &quot;A&amp;B&quot; &lt;prueba&gt;</b>.")),
      std::string::npos)
      << html;
}

}  // namespace
}  // namespace velor::tariff
