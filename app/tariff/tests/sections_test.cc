/*
 * Checks the look-up that gives a chapter its section title: the Roman numeral, a newline and the
 * name, found only for the chapter that opens a section. The fixture loads the title lists before
 * each test and frees them afterwards, and the look-up depends on that loading. One test compares
 * chosen titles character by character; the other walks the chapter range and then loads and frees
 * the lists again.
 */
#include "tariff/sections.h"

#include <gtest/gtest.h>

#include <string>

#include "codepage/codepage.h"

namespace velor::tariff {
namespace {

// Loading and freeing must both bear repetition: the second test loads again on top of SetUp and
// frees before TearDown does.
class SectionTitlesTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadSectionTitles(); }
  void TearDown() override { FreeSectionTitles(); }
};

// The text starts as "unchanged", so "none:unchanged" shows both that no title was found and that
// the output argument was left untouched.
std::string Title(int chapter) {
  foundation::TString text("unchanged");
  if (!GetSectionTitle(chapter, text)) return "none:" + text.Str();
  return text.Str();
}

TEST_F(SectionTitlesTest, TitlesAsShippedWithTheirSpelling) {
  // The shipped names keep their misspellings (GRASA, MANUFACTUAS, missing
  // commas); they are the system's texts.
  const struct {
    int chapter;
    const char* title;
  } cases[] = {
      {1, "I\nANIMALES VIVOS Y PRODUCTOS DEL REINO ANIMAL"},
      {15,
       "III\nGRASA Y ACEITES ANIMALES Y VEGETALES; PRODUCTOS DE SU DESDOBLAMIENTO; GRASAS "
       "ALIMENTICIAS ELABORADAS; CERAS DE ORIGEN ANIMAL O VEGETAL"},
      {16,
       "IV\nPRODUCTOS DE LAS INDUSTRIAS ALIMENTARIAS BEBIDAS, LIQUIDOS ALCOHOLICOS Y VINAGRES; "
       "TABACO Y SUCEDANEOS DEL TABACO ELABORADOS"},
      {41,
       "VIII\nPIELES CUEROS, PELETERIA Y MANUFACTURAS DE ESTAS MATERIAS; ARTICULOS DE "
       "GUARNICIONERIA O DE TALABARTERIA; ARTICULOS DE VIAJE; BOLSOS DE MANO Y CONTINENTES "
       "SIMILARES; MANUFACTURAS DE TRIPA"},
      {47,
       "X\nPASTA DE MADERA O DE OTRAS MATERIAS FIBROSAS CELULOSICAS PAPEL O CARTON PARA RECICLAR "
       "(DESPERDICIOS Y DESECHOS); PAPEL Y SUS APLICACIONES"},
      {71,
       "XIV\nPERLAS FINAS O CULTIVADAS, PIEDRAS PRECIOSAS Y SEMIPRECIOSAS O SIMILARES, METALES "
       "PRECIOSOS, CHAPADOS DE METALES PRECIOSOS Y MANUFACTUAS DE ESTAS MATERIAS; BISUTERIA; "
       "MONEDAS"},
      {72, "XV\nMETALES COMUNES Y MANUFACTUAS DE ESTOS METALES"},
      {84,
       "XVI\nMAQUINAS Y APARATOS, MATERIAL ELECTRICO Y SUS PARTES, APARATOS DE GRABACION O "
       "REPRODUCCION DE SONIDO, APARATOS DE GRABACION O REPRODUCCION DE IMAGENES Y SONIDO EN "
       "TELEVISION, Y LAS PARTES Y ACCESORIOS DE ESTOS APARATOS"},
      {94, "XX\nMERCANCIAS Y PRODUCTOS DIVERSOS"},
  };
  for (const auto& c : cases) EXPECT_EQ(Title(c.chapter), c.title) << c.chapter;
  // The one accented title is stored in Windows-1252.
  EXPECT_EQ(Title(97),
            codepage::Ansi("XXI\nOBJETOS DE ARTE, DE COLECCION O DE ANTIGÜEDAD").c_str());
  // The accented letter is the single byte DC: four bytes for "XXI" and the newline, then forty up
  // to the letter, give offset 44. In UTF-8 it would take two bytes.
  EXPECT_EQ(Title(97).find('\xDC'), 44u);
}

TEST_F(SectionTitlesTest, OnlyOpeningChaptersHaveATitle) {
  const char* numerals[] = {"I",    "II",  "III",  "IV",    "V",   "VI",   "VII",
                            "VIII", "IX",  "X",    "XI",    "XII", "XIII", "XIV",
                            "XV",   "XVI", "XVII", "XVIII", "XIX", "XX",   "XXI"};
  // Runs parallel to the numerals, so the third entry, 15, opens section III. It must stay in
  // ascending order, because the loop below moves through it with one index.
  const int firsts[] = {1,  6,  15, 16, 25, 28, 39, 41, 44, 47, 50,
                        64, 68, 71, 72, 84, 86, 90, 93, 94, 97};
  int section = 0;
  for (int chapter = -1; chapter <= 100; ++chapter) {
    std::string title = Title(chapter);
    // The bound is tested first: after chapter 97 the index is 21, one past the end of both
    // arrays.
    if (section < 21 && chapter == firsts[section]) {
      EXPECT_EQ(title.substr(0, title.find('\n')), numerals[section]) << chapter;
      ++section;
    } else {
      EXPECT_EQ(title, "none:unchanged") << chapter;
    }
  }
  // Shows that each opening chapter was met, so no section was skipped in the walk.
  EXPECT_EQ(section, 21);
  EXPECT_EQ(Title(2), "none:unchanged");

  // Loading again gives the same lists; freed lists find nothing.
  LoadSectionTitles();
  EXPECT_EQ(Title(84).substr(0, 4), "XVI\n");
  FreeSectionTitles();
  EXPECT_EQ(Title(1), "none:unchanged");
}

}  // namespace
}  // namespace velor::tariff
