// Duty notes on the built sample; the whole two-note, two-row document is a
// golden file (golden_test.cc).
#include "tariff/notader.h"

#include <gtest/gtest.h>

#include <string>

#include "tariff/tests/notes_fixture.h"

namespace velor::tariff {
namespace {

// The first kind-2 entry of TER whose text begins with `prefix`.
const TVaskDer* Measure(TDBDer& der, const char* prefix) {
  // Calling rfind with position 0 tries the start of the text and nowhere else, which makes it a
  // test for a prefix. The first match in list order wins, and the pointer leads to the entry
  // itself, not to a copy.
  for (TVaskDerFull* e : der.OrigGroup(kGroupTER).Measures())
    if (e->Der().GetText().rfind(prefix, 0) == 0) return &e->Der();
  return nullptr;
}

// The order shows up in two forms: 09.0781 in the table cell and the bare digits 090781 in the
// list that Orders gives.
TEST_F(NotesDatabase, DutyNoteWithAnOrderWithoutItsFourthReferenceHasAOneRowTable) {
  TDBDer der;
  ReadDuty(der, "7304190000");
  const TVaskDer* entry = Measure(der, "K1");
  ASSERT_NE(entry, nullptr);
  TNotaDer note;
  ASSERT_TRUE(note.Load(der.Decoded(), *entry, true));
  const std::string html = note.Html();
  // A result of 0 from rfind at position 0 means that the page begins with the note's text,
  // followed directly by the heading of the table.
  EXPECT_EQ(
      html.rfind(A("Los tubos de acero inoxidable se despachan con certificado de análisis.") +
                     "<p><h4 align=center>CONVOCATORIAS</h4>",
                 0),
      0u);
  EXPECT_EQ(Count(html, "<table"), 1);
  EXPECT_EQ(Count(html, "<tr>"), 2);  // the header and one row
  EXPECT_TRUE(html.find("<tr><td>09.0781 </td><td>R/CE 2025311 </td><td> L-330 </td>") !=
              std::string::npos)
      << html;
  EXPECT_EQ(note.Orders().Count(), 1);
  EXPECT_STREQ(note.Orders().GetStr(0), "090781");
  // The note gives back the very address it was loaded with, so the entry has to stay alive as
  // long as Entry is used.
  EXPECT_EQ(note.Entry(), entry);
}

TEST_F(NotesDatabase, DutyNoteNeedsNoteNumbersEvenWithAnOrder) {
  TDBDer der;
  ReadDuty(der, "7304190000");
  const TVaskDer* entry = Measure(der, "S1");
  ASSERT_NE(entry, nullptr);
  // Makes sure that the entry does have an order. The refusal below then comes from the missing
  // note numbers and not from an entry without anything to show.
  ASSERT_FALSE(entry->OrderDisplay().empty());
  TNotaDer note;
  EXPECT_FALSE(note.Load(der.Decoded(), *entry, false));
  EXPECT_STREQ(note.Html(), "");
}

TEST_F(NotesDatabase, DutyNotesOfEntriesWithoutOrderAndAboveAThousand) {
  TDBDer der;
  ReadDuty(der, "7304110000");
  const struct {
    const TVaskDer* entry;
    const char* html;
  } cases[] = {
      {&der.OrigGroup(0).Base()->Der(),
       "Derecho aplicable a los tubos destinados a la industria petrolera."},
      {&der.OrigGroup(kGroupTER).Preferences()[1]->Der(),
       "Derecho preferencial sujeto a la presentación de la prueba de origen."},
  };
  // Each row gets a fresh note, so nothing is carried over from the row before. Comparing the
  // whole page also shows that no table or heading is added when there is no order.
  for (const auto& c : cases) {
    TNotaDer note;
    ASSERT_TRUE(note.Load(der.Decoded(), *c.entry, false)) << c.entry->GetText();
    EXPECT_EQ(std::string(note.Html()), A(c.html));
    EXPECT_EQ(note.Orders().Count(), 0);
  }
}

TEST_F(NotesDatabase, DutyNoteAnswersOnlyTheMainLinkAndOnlyWhenAsked) {
  TDBDer der;
  ReadDuty(der, "7304190000");
  TNotaDer note;
  // Set before Load on purpose: the first request below finds the note silent, which shows that
  // Load switches the answers off. A caller has to set this again after each Load.
  note.AnswersLinks = true;
  ASSERT_TRUE(note.Load(der.Decoded(), *Measure(der, "P1"), false));
  // The filler shows that GetHtml empties this argument even when it gives no page.
  std::string back = "x";
  EXPECT_EQ(note.GetHtml("#main", back), nullptr);  // Load stops answering links
  EXPECT_EQ(back, "");
  note.AnswersLinks = true;
  back = "x";
  // The link is matched without regard to case, and the answer is the address of the note's own
  // body. Another link, or a null one, gives null.
  EXPECT_EQ(note.GetHtml("#MAIN", back), &note.Body());
  EXPECT_EQ(back, "");
  EXPECT_EQ(note.GetHtml("#otro", back), nullptr);
  EXPECT_EQ(note.GetHtml(nullptr, back), nullptr);
}

}  // namespace
}  // namespace velor::tariff
