// Notes over the note-cases source (note_cases.json): what the sample keeps
// clear of.
#include <gtest/gtest.h>

#include <string>

#include "tariff/notacodext.h"
#include "tariff/notafranquicia.h"
#include "tariff/tests/notes_fixture.h"

namespace velor::tariff {
namespace {

class NoteCases : public NotesDatabase {
 protected:
  void SetUp() override {
    TariffDatabase::SetUp();
    OpenDatabase(DataDir("note-cases").c_str());
    SetCanaryMode(false);
  }
};

TEST_F(NoteCases, SaltsWithoutTheSalesListRaiseAndTheCursorComesBack) {
  TDBDer der;
  ReadDuty(der, "3004390000");
  TNotaFranquicia note;
  try {
    note.Load(der.Decoded());
    ADD_FAILURE() << "no exception";
  } catch (const foundation::Exception& e) {
    EXPECT_STREQ(e.what(), "Lista de Sales no encontrada");
  }
  ASSERT_FALSE(ui_.CursorHistory().empty());
  EXPECT_EQ(ui_.CursorHistory().front(), ui::Cursor::HourGlass);
  EXPECT_EQ(ui::Platform().GetCursor(), ui::Cursor::Default);
}

TEST_F(NoteCases, ExtendedCodesStopAtTheFirstCodeWithoutItsText) {
  TNotaCodExt note;
  ASSERT_TRUE(note.Load(Key("3004390000").c_str(), -1, 0, nullptr));
  EXPECT_EQ(note.Codes().Count(), 3);
  EXPECT_EQ(std::string(note.Html()),
            A("<p>Para esta partida arancelaria son de aplicación los siguientes Códigos "
              "Adicionales.<br><p>Únicamente para <b>IMPORTACIONES</b>:<dl><dd><table><tr><td "
              "valign=top><b> 4101 </b><td> &nbsp;Con su texto.</table></dl><p>"));
}

}  // namespace
}  // namespace velor::tariff
