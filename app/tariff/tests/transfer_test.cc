// The Transfer record on the built sample, both tariffs: each record is
// written field by field below from the record layout and compared byte
// for byte; a difference is named by its field.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/formatsettings.h"
#include "tariff/countries.h"
#include "tariff/transferfile.h"
#include "tariff/tests/transfer_fixture.h"
#include "tariff/tests/transfer_hand.h"

namespace velor::tariff {
namespace {

using namespace test;

using Transfer = TransferFileTest;

TEST_F(Transfer, RecordsByteForByte) {
  const std::string tubes_heading =
      "Tubos y perfiles huecos, sin soldadura (sin costura), de hierro o acero.";
  const struct {
    bool canary;
    const char* code;
    int group, entry;
    const char* sigla;
    bool numeric;
    Hand hand;
  } rows[] = {
      // 12,8 % + 176,8 EUR/100 kg; the unit line of K is "K", "EUR/100 kg",
      // "Euros por 100 kilogramos netos": export code "Eu", letter "E".
      {false, "0201100000", 4, 0, "US", true,
       {"0201100000", "400", "100", "      ", "NN ", "L    ",
        "01280" "000017680" "EuE" "000000000" "   " + kEmpty + kEmpty + kEmpty + kEmpty + kEmpty,
        "Carne de animales de la especie bovina, fresca o refrigerada.",
        "En canales o medias canales", " ", "1000", "  ", "       ", "0000", kNoExcise, ""}},
      // A quota of kind 2 with its order, the two-letter country form.
      {false, "0201300010", 4, 1, "US", false,
       {"0201300010", "US ", "120", "094450", "NN ", "L    ",
        "02000" "000000000" "   " "000000000" "   " + kEmpty + kEmpty + kEmpty + kEmpty + kEmpty,
        "Carne de animales de la especie bovina, fresca o refrigerada.",
        "Carne de vacuno de alta calidad, con certificado de autenticidad", " ", "1000", "  ",
        "       ", "0000", kNoExcise, ""}},
      // Levies: 9 % + EA with a minimum of 18,7 % + DAA and a maximum of DAH
      // alone (a block of zeros: levies are not written).
      {false, "1704909900", 4, 0, "JP", true,
       {"1704909900", "732", "100", "      ", "SN ", "L    ",
        "00900" "000000000" "   " "000000000" "   " "01870" "000000000" "   " "000000000" "   " +
            kEmpty + kEmpty + kEmpty + kEmpty,
        "Artículos de confitería sin cacao (incluido el chocolate blanco).",
        "Los demás artículos de confitería", " ", "1000", "  ", "       ", "0000", kNoExcise, ""}},
      // Maximum given first: the minimum (5 % + AD S/Z, a levy in a bound)
      // is written first. Every symbol family, "(TEXT 12)", four excise notes
      // of three rows each: the first three notes fill the nine rows.
      {false, "0401100000", 4, 0, "US", true,
       {"0401100000", "400", "100", "      ", "SN ", "L    ",
        "00230" "000001780" "EuE" "000000000" "   " "00500" "000000000" "   " "000000000" "   "
        "00000" "000002250" "EuE" "000000000" "   " + kEmpty + kEmpty + kEmpty,
        "Leche y nata (crema), sin concentrar, sin adición de azúcar ni otro edulcorante.",
        "Con un contenido de materias grasas inferior o igual al 1 % en peso (TEXT 12)", " ",
        "1000", "LT", "SVAIPUC", "0012",
        "D1" "00110" "000015010" "hl" "E" "D2" "00120" "000015020" "kg" "E"
        "D3" "00130" "000015030" "hl" "E" "D1" "00210" "000015110" "hl" "E"
        "D2" "00220" "000015120" "kg" "E" "D3" "00230" "000015130" "hl" "E"
        "D1" "00310" "000015210" "hl" "E" "D2" "00320" "000015220" "kg" "E"
        "D3" "00330" "000015230" "hl" "E",
        ""}},
      // A minimum alone stays first; the other symbol forms.
      {false, "0401200000", 4, 0, "US", true,
       {"0401200000", "400", "100", "      ", "NN ", "L    ",
        "00310" "000000000" "   " "000000000" "   " "00000" "000000950" "EuE" "000000000" "   " +
            kEmpty + kEmpty + kEmpty + kEmpty,
        "Leche y nata (crema), sin concentrar, sin adición de azúcar ni otro edulcorante.",
        "Con un contenido de materias grasas superior al 1 % pero inferior o igual al 6 % en peso",
        " ", "1000", "LT", "SVEE   ", "0000", kNoExcise, ""}},
      // "ME" then "me": swapped.
      {false, "0401400000", 4, 0, "US", true,
       {"0401400000", "400", "100", "      ", "NN ", "L    ",
        "00550" "000000000" "   " "000000000" "   " "00000" "000000120" "EuE" "000000000" "   "
        "00000" "000000300" "EuE" "000000000" "   " + kEmpty + kEmpty + kEmpty,
        "Leche y nata (crema), sin concentrar, sin adición de azúcar ni otro edulcorante.",
        "Con un contenido de materias grasas superior al 6 % pero inferior o igual al 10 % en peso",
        " ", "1000", "LT", "SV A   ", "0000", kNoExcise, ""}},
      // The group's anti-dumping countries hold CN; VAT notes; a trade
      // regime with notes.
      {false, "7304110000", 4, 0, "CN", true,
       {"7304110000", "720", "100", "      ", "NS ", "L    ",
        "00000" "000000000" "   " "000000000" "   " + kEmpty + kEmpty + kEmpty + kEmpty + kEmpty,
        tubes_heading,
        "Tubos de los utilizados en oleoductos o gasoductos, de acero inoxidable", "N", "2100",
        "  ", "       ", "0000", kNoExcise, ""}},
      {false, "2208400000", 4, 0, "US", true,
       {"2208400000", "400", "100", "      ", "NN ", "X    ",
        "00000" "000000060" "EuE" "000000320" "EuE" + kEmpty + kEmpty + kEmpty + kEmpty + kEmpty,
        "Alcohol etílico sin desnaturalizar con grado alcohólico volumétrico inferior al 80 % "
        "vol; aguardientes, licores y demás bebidas espirituosas.",
        "Ron y demás aguardientes procedentes de la destilación, previa fermentación, de "
        "productos de la caña de azúcar",
        " ", "2100", "LA", "       ", "0000", kNoExcise, ""}},
      // A preferential entry with duty notes; its line (SPG, 0 %) is lower
      // than the third-country duty: key 2.
      {false, "6109100000", 5, 1, "BR", true,
       {"6109100000", "508", "200", "      ", "NNN", "L    ",
        "00000" "000000000" "   " "000000000" "   " + kEmpty + kEmpty + kEmpty + kEmpty + kEmpty,
        "Camisetas de punto y camisetas interiores, de punto.", "De algodón", " ", "2100", "NU", "       ", "0000", kNoExcise,
        ""}},
      // Canary: the second column's blocks, IGIC, the AIEM block of
      // "5 % + 2,5 Eur.kg".
      {true, "0401100000", 4, 0, "US", true,
       {"0401100000", "400", "100", "      ", "SN ", "     ",
        "00230" "000001780" "EuE" "000000000" "   " "00500" "000000000" "   " "000000000" "   "
        "00000" "000002250" "EuE" "000000000" "   "
        "00230" "000001780" "EuE" "000000000" "   " "00500" "000000000" "   " "000000000" "   "
        "00000" "000002250" "EuE" "000000000" "   ",
        "Leche y nata (crema), sin concentrar, sin adición de azúcar ni otro edulcorante.",
        "Con un contenido de materias grasas inferior o igual al 1 % en peso (TEXT 12)", " ",
        "0300", "LT", "SVAIPUC", "0012", kNoExcise,
        " 0000" " " "00500" "000000250" "kgE" "000000000" "   " " "}},
      // A Canary quota by its note 1051: key suffix 83.
      {true, "0401100000", 4, 8, "US", true,
       {"0401100000", "400", "183", "      ", "NN ", "     ",
        "00000" "000000000" "   " "000000000" "   " + kEmpty + kEmpty + kEmpty + kEmpty + kEmpty,
        "Leche y nata (crema), sin concentrar, sin adición de azúcar ni otro edulcorante.",
        "Con un contenido de materias grasas inferior o igual al 1 % en peso (TEXT 12)", " ",
        "0300", "LT", "SVAIPUC", "0012", kNoExcise,
        " 0000" " " "00500" "000000250" "kgE" "000000000" "   " " "}},
      // Two AIEM amounts; "Exento" (kind E); "--" (kind N, the base of a
      // code without AIEM); a percentage read from a bare number.
      {true, "0401200000", 0, 0, "FR", true,
       {"0401200000", "001", "000", "      ", "NN ", "     ",
        "00000" "000000000" "   " "000000000" "   " + kEmpty + kEmpty +
            "00000" "000000000" "   " "000000000" "   " + kEmpty + kEmpty,
        "Leche y nata (crema), sin concentrar, sin adición de azúcar ni otro edulcorante.",
        "Con un contenido de materias grasas superior al 1 % pero inferior o igual al 6 % en peso",
        " ", "0300", "LT", "SVEE   ", "0000", kNoExcise,
        " 0000" " " "00000" "000001250" "hlE" "000000300" "kgE" " "}},
      {true, "0401400000", 0, 0, "FR", true,
       {"0401400000", "001", "000", "      ", "NN ", "     ",
        "00000" "000000000" "   " "000000000" "   " + kEmpty + kEmpty + kEmpty + kEmpty + kEmpty,
        "Leche y nata (crema), sin concentrar, sin adición de azúcar ni otro edulcorante.",
        "Con un contenido de materias grasas superior al 6 % pero inferior o igual al 10 % en peso",
        " ", "0300", "LT", "SV A   ", "0000", kNoExcise,
        " 0000" " " "00000" "000000000" "   " "000000000" "   " "E"}},
      {true, "0201100000", 0, 0, "FR", true,
       {"0201100000", "001", "000", "      ", "NN ", "     ",
        "00000" "000000000" "   " "000000000" "   " + kEmpty + kEmpty + kEmpty + kEmpty + kEmpty,
        "Carne de animales de la especie bovina, fresca o refrigerada.",
        "En canales o medias canales", " ", "0700", "  ", "       ", "0000", kNoExcise,
        " 0000" " " "00000" "000000000" "   " "000000000" "   " "N"}},
      {true, "8703211000", 0, 0, "FR", true,
       {"8703211000", "001", "000", "      ", "NN ", "     ",
        "00000" "000000000" "   " "000000000" "   " + kEmpty + kEmpty +
            "00000" "000000000" "   " "000000000" "   " + kEmpty + kEmpty,
        "Automóviles de turismo y demás vehículos automóviles concebidos principalmente para "
        "transporte de personas, incluidos los del tipo familiar y los de carreras.",
        "Nuevos", " ", "0700", "NU", "       ", "0000", kNoExcise,
        " 0000" " " "01000" "000000000" "   " "000000000" "   " " "}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.canary ? "canary " : "") + r.code + " group " +
                 std::to_string(r.group) + " entry " + std::to_string(r.entry));
    SetCanaryMode(r.canary);
    TDBDer der;
    ReadDuty(der, r.code);
    auto country = Country(r.sigla);
    const int result = WriteExportFile(der.Decoded(), "", path_, *country,
                                       Entry(der, r.group, r.entry), false, r.numeric, true);
    EXPECT_EQ(result, kTransferCalculated);
    const std::string want = Join(r.hand);
    const std::string got = File();
    EXPECT_EQ(got.size(), r.canary ? kTransferCanaryRecordSize : kTransferRecordSize);
    EXPECT_EQ(Differences(want, got), "");
  }
}

}  // namespace
}  // namespace velor::tariff
