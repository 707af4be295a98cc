// The sample's notes hold together: every note a duty record refers to,
// every anti-dumping identifier and every extended code's text exists, and
// every anti-dumping text renders.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tariff/notadump.h"
#include "tariff/notekinds.h"
#include "tariff/tests/notes_fixture.h"

namespace velor::tariff {
namespace {

// Calls `each` with the text (whole key included) of every FILE-E record
// whose key begins with `prefix`.
template <typename F>
void EachRecord(const char* prefix, F each) {
  TDBNotaE record;
  // With no bytes dropped, Text starts with the key itself, and the callers below rely on that
  // when they cut identifiers out at fixed offsets.
  record.KeyPrefix = 0;
  dblayer::TDB* db = record.DB();
  db->SelectKey(0);
  db->SetKey(prefix);
  // The first read positions on the prefix and the later ones step on from there until the prefix
  // no longer matches. If nothing matches, the callback never runs, so the callers count their
  // calls and require more than zero.
  for (bool ok = record.ReadRecord(dblayer::kModePrefix); ok;
       ok = record.ReadRecord(dblayer::kModeNextPrefix))
    each(std::string(record.Text(), record.TextLength()));
}

bool ExistsE(const std::string& key) {
  std::string out;
  // FILE-E keys are looked up at their full twelve bytes, so a shorter one is filled with zeros.
  // The key must not exceed twelve bytes, or the unsigned subtraction wraps to a huge length and
  // the string constructor throws.
  return AppendNotaE(out, key + std::string(12 - key.size(), '\0'));
}

TEST_F(NotesDatabase, EveryNoteADutyRecordNamesExists) {
  for (bool canary : {false, true}) {
    SetCanaryMode(canary);
    TDBDer der;
    der.ShowErrors = false;
    int records = 0;
    for (bool ok = der.ReadRecord(dblayer::kModeFirst); ok;
         ok = der.ReadRecord(dblayer::kModeNext)) {
      ++records;
      const DutyDecoded& d = der.Decoded();
      // Duty and export notes are numbered within a chapter, so their finders need it, while IVA
      // and excise notes are found by number alone.
      const int chapter = KeyChapter(d.Fields.CodeKey);
      const std::string code = d.Fields.DottedCode;
      for (int i = 0; i < d.NotasIVA.Count(); ++i) {
        TDBNotaIva vat;
        TDBNotaIGIC igic;
        // The same list of numbers is looked up among the IGIC notes in canary mode and the IVA
        // notes otherwise, which is why the whole table is walked twice.
        EXPECT_TRUE(canary ? igic.FindNota(d.NotasIVA.Get(i)) : vat.FindNota(d.NotasIVA.Get(i)))
            << code;
      }
      for (int i = 0; i < d.NotasIE.Count(); ++i) {
        TDBNotaIESpain excise;
        TDBNotaIECan canary_excise;
        EXPECT_TRUE(canary ? canary_excise.FindNota(d.NotasIE.Get(i))
                           : excise.FindNota(d.NotasIE.Get(i)))
            << code;
      }
      for (int i = 0; i < d.NotasRegComExp.Count(); ++i) {
        TDBNotaRegComExp exports;
        EXPECT_TRUE(exports.FindNotaCap(chapter, d.NotasRegComExp.Get(i))) << code;
      }
      for (int g = 0; g < kOriginGroupCount; ++g) {
        const TVaskOrig& group = der.OrigGroup(g);
        for (int i = 0; i < group.NotasRegCom.Count(); ++i) {
          TDBNotaDerSpain regime;
          EXPECT_TRUE(regime.FindDerNota(chapter, group.NotasRegCom.Get(i))) << code;
        }
        for (TVaskDerFull* e : group.All())
          for (int i = 0; i < e->Der().Notas().Count(); ++i) {
            TDBNotaDerSpain duty;
            EXPECT_TRUE(duty.FindDerNota(chapter, e->Der().Notas().Get(i))) << code;
          }
      }
    }
    EXPECT_GT(records, 0);
  }
  EXPECT_TRUE(ui_.Dialogs().empty());
}

TEST_F(NotesDatabase, EveryAntiDumpingIdentifierHasATextThatRenders) {
  int texts = 0;
  EachRecord("DP", [&](const std::string& text) {
    // Drops records too short to hold an identifier and those whose key has no digit after DP,
    // such as the texts themselves. For DP730411000001A501 the four bytes at offset 14 are A501,
    // so the text is sought under DPA501.
    if (text.size() < 18 || !std::isdigit(static_cast<unsigned char>(text[2]))) return;
    const std::string id = text.substr(14, 4);
    TDBNotaDump note;
    dblayer::TDB* db = note.DB();
    db->SelectKey(0);
    db->SetKeyStr("DP" + id);
    // A failed ASSERT returns from this callback, not from the test, so the walk goes on with the
    // following record.
    ASSERT_TRUE(note.ReadRecord(dblayer::kModeEqual)) << id;
    std::string html;
    for (bool canary : {false, true}) {
      EXPECT_TRUE(TNotaDump::Render(html, note.Text(), canary, nullptr)) << id;
    }
    ++texts;
  });
  EXPECT_GT(texts, 0);
  EXPECT_TRUE(ui_.Dialogs().empty());
}

TEST_F(NotesDatabase, EveryExtendedCodeHasItsText) {
  int items = 0;
  EachRecord("CE", [&](const std::string& text) {
    const std::size_t bar = text.find('|');
    ASSERT_NE(bar, std::string::npos) << text;
    ASSERT_GE(text.size(), bar + 10) << text;
    // The bar and the two bytes after it are skipped, and the next seven complete the key. With
    // @CE in front that makes ten bytes, which ExistsE fills to twelve.
    EXPECT_TRUE(ExistsE("@CE" + text.substr(bar + 3, 7))) << text;
    ++items;
  });
  EXPECT_GT(items, 0);
}

}  // namespace
}  // namespace velor::tariff
