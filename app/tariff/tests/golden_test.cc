// Whole note documents against the hand-written files in golden/ (UTF-8;
// their line breaks are for reading and are not part of the document). On
// a mismatch the program's document is left beside the test as
// <name>.actual for comparison.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "codepage/codepage.h"
#include "tariff/notacodext.h"
#include "tariff/notader.h"
#include "tariff/notadump.h"
#include "tariff/notafranquicia.h"
#include "tariff/options.h"
#include "tariff/tests/notes_fixture.h"

namespace velor::tariff {
namespace {

// Drops '\n' and nothing else, so a carriage return in the file would count as part of the
// document, and a break put where the document has a blank loses that blank. A file that cannot be
// opened yields the empty string, which ExpectGolden reports.
std::string Golden(const std::string& name) {
  std::ifstream in(std::string(VELOR_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text;
  for (char c : s.str())
    if (c != '\n') text += c;
  return text;
}

// The document is converted from Windows-1252 because the golden files are UTF-8. An empty golden
// text ends the check at once, so a missing file cannot pass against an empty document.
void ExpectGolden(const std::string& name, const char* html) {
  const std::string actual = codepage::ToUtf8(codepage::Page::Cp1252, html);
  const std::string expected = Golden(name);
  ASSERT_FALSE(expected.empty()) << name;
  if (actual != expected) {
    std::ofstream(name + ".actual", std::ios::binary) << actual;
    ADD_FAILURE() << name << " differs; the document is in " << name << ".actual";
  }
}

using GoldenNotes = NotesDatabase;

TEST_F(GoldenNotes, AntiDumpingPeninsularWithAFilterSkippingAnOrigin) {
  TDBDer der;
  ReadDuty(der, "7304110000");
  TNotaDump note;
  ASSERT_TRUE(note.Load(der.Decoded(), "CN"));
  ExpectGolden("dump_peninsular.html", note.Html());
}

TEST_F(GoldenNotes, AntiDumpingCanaryUnfiltered) {
  // Set before the duty is read, so that the read and the note both run in Canary mode.
  SetCanaryMode(true);
  TDBDer der;
  ReadDuty(der, "7304110000");
  TNotaDump note;
  ASSERT_TRUE(note.Load(der.Decoded(), nullptr));
  ExpectGolden("dump_canary.html", note.Html());
}

TEST_F(GoldenNotes, FranchiseWithBothFlagsAndATableSalesList) {
  TDBDer der;
  ReadDuty(der, "3004200000");
  TNotaFranquicia note;
  ASSERT_TRUE(note.Load(der.Decoded()));
  ExpectGolden("franchise.html", note.Html());
}

TEST_F(GoldenNotes, ExtendedCodesInThreeDirectionsWithCountryHeaders) {
  TNotaCodExt note;
  ASSERT_TRUE(note.Load(CodeKeyOf("7304110000").c_str(), -1, 0, nullptr));
  ExpectGolden("codext.html", note.Html());
}

TEST_F(GoldenNotes, DutyNoteWithTwoNotesAndATwoRowOrderTable) {
  TDBDer der;
  ReadDuty(der, "7304190000");
  const TVaskDer* entry = nullptr;
  // rfind with position 0 matches only at the start, which makes this a prefix test. Should
  // several measures match, the last one is kept.
  for (TVaskDerFull* e : der.OrigGroup(kGroupTER).Measures())
    if (e->Der().GetText().rfind("P1", 0) == 0) entry = &e->Der();
  ASSERT_NE(entry, nullptr);
  TNotaDer note;
  ASSERT_TRUE(note.Load(der.Decoded(), *entry, false));
  ExpectGolden("notader.html", note.Html());
}

}  // namespace
}  // namespace velor::tariff
