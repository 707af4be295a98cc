// The word search on the built sample.
#include "tariff/search.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "tariff/desc.h"
#include "tariff/options.h"
#include "tariff/tests/sample_index.h"
#include "tariff/tests/tariff_fixture.h"

namespace velor::tariff {
namespace {

using ui::headless::Answer;

// The first three bytes of a posting name the line it belongs to, in the same form
// SampleIndex::Query returns. They are copied by length, because a byte may be zero, as the third
// one is in the notes search. The set drops order and repeats, so tests that care about those
// check Count() as well.
std::set<std::string> HitRefs(const TCustomSearch& s) {
  std::set<std::string> out;
  for (int i = 0; i < s.Hits().Count(); ++i) {
    const PostingItem p = s.Hits().At(i);
    out.insert(std::string(reinterpret_cast<const char*>(p.data()), 3));
  }
  return out;
}

// The keys in list order with repeats kept, so a comparison also checks the sorting and grouping
// of the result list.
std::vector<std::string> ResultKeys(TCustomSearch& s) {
  std::vector<std::string> out;
  TSCodeList& list = s.ResultList();
  for (int i = 0; i < list.Count(); ++i) out.push_back(CodeKeyToStr(list.Item(i).Key));
  return out;
}

// Literals in these tests are UTF-8, while queries, boxes and exception texts are Windows-1252, so
// accented text has to pass through here before it is used or compared.
std::string Ansi(const char* utf8) {
  return codepage::FromUtf8(codepage::Page::Cp1252, utf8);
}

// Opens the sample before each test and holds the brute-force index that supplies the expected
// hits. The base SetUp must run first: it resets the tariff state and makes any dialog a test did
// not announce a failure.
class Search : public TariffDatabase {
 protected:
  void SetUp() override {
    TariffDatabase::SetUp();
    OpenDatabase(DataDir("sample").c_str());
    index_ = &SampleIndex::Get();
  }
  // A box with `utf8` converted to ANSI.
  template <typename Action>
  void ExpectBoxUtf8(const std::string& utf8, Action action) {
    ExpectBox(Ansi(utf8.c_str()), action);
  }
  const SampleIndex* index_ = nullptr;  // after the opening: it needs the OBS list
};

// Runs each query on an object that already holds the hits of "caballos", so hits wrongly kept
// after a failure would show up in the comparison with the index.
TEST_F(Search, QueryPipelineAndItsMessages) {
  const std::string stopWords =
      "Todos los términos de la búsqueda son palabras \"vacías\" y han sido ignorados.\r\r"
      "Por favor, describa con más precisión la mercancía que desea encontrar.";
  const struct {
    const char* query;  // UTF-8
    const char* box;    // UTF-8; "" for none
    bool found;
  } cases[] = {
      {"", "", false},
      {"    ", "", false},
      {"de LA y  Sin", stopWords.c_str(), false},
      {"estos  caballos", "", true},  // a blank-padded stop word is one too
      {"xyzzy", "No se encontró \"XYZZY\"", false},
      {"caballos xyzzy", "No se encontró \"XYZZY\"", false},
      {"caballos cerveza", "Descripción no encontrada.", false},
      {"  Caballos   vivos ", "", true},
      {"café tostado", "", true},
      {"cafés", "No se encontró \"CAFES\"", false},
      {"COÑAC", "", true},
  };
  TDBSearch search;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    search.NewSearch("caballos");  // hits of an earlier search
    bool found = false;
    const std::string query = Ansi(c.query);
    // An empty box text selects ExpectNoBox, since ExpectBox queues a key press and demands
    // exactly one new dialog.
    if (*c.box)
      ExpectBoxUtf8(c.box, [&] { found = search.NewSearch(query.c_str()); });
    else
      ExpectNoBox([&] { found = search.NewSearch(query.c_str()); });
    // The index is asked with folding on and chapter 0, the defaults this search object was
    // created with. For a failed query both sides must be empty.
    EXPECT_EQ(found, c.found);
    // A failed query leaves no hits and no result list behind.
    EXPECT_EQ(HitRefs(search), index_->Query(query, true, 0));
    EXPECT_EQ(search.Count() > 0, c.found);
    EXPECT_EQ(search.ResultList().Count() > 0, c.found);
  }
  // The kept query text has its blanks trimmed and collapsed but its case left alone, unlike the
  // words quoted in the boxes, which are upper case and without accents (cafés becomes CAFES).
  search.NewSearch(Ansi("  Caballos   vivos ").c_str());
  EXPECT_EQ(search.QueryText(), "Caballos vivos");
}

TEST_F(Search, PluralFoldingOnAndOff) {
  const struct {
    const char* query;
    bool folding;
    std::vector<std::string> headings;  // of the hits, in order
  } cases[] = {
      // Every word that begins with the typed one.
      {"caball", true, {"0101"}},
      {"caball", false, {}},
      {"caballos", false, {"0101"}},
      // -CES also finds its -Z singular; the -Z word does not find -CES.
      {"luces", true, {"8539"}},
      {"luces", false, {"8539"}},
      {"luz", true, {"8539"}},
  };
  TDBSearch search;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.query << " folding " << c.folding);
    search.SetPluralFolding(c.folding);
    // A query without hits shows a box; the queued Enter answers it. The text of that box is
    // checked in QueryPipelineAndItsMessages, not here.
    if (c.headings.empty()) ui_.Queue(Answer::Press(ui::headless::Key::Enter));
    EXPECT_EQ(search.NewSearch(c.query), !c.headings.empty());
    EXPECT_EQ(ResultKeys(search), c.headings);
    EXPECT_EQ(HitRefs(search), index_->Query(c.query, c.folding, 0));
  }
  // The hit sets behind the rule: LUCES takes in every LUZ line, LUZ none of
  // the LUCES line; AGUAS does not take in the lines of AGUA alone.
  const auto luces = index_->Query("luces", true, 0), lucesOnly = index_->Query("luces", false, 0),
             luz = index_->Query("luz", true, 0);
  // These sizes keep the next comparison meaningful: LUCES alone has one line and LUZ more than
  // two, so the folded LUCES result must really be a union of both.
  EXPECT_EQ(lucesOnly.size(), 1u);
  EXPECT_GT(luz.size(), 2u);
  std::set<std::string> both(luz);
  both.insert(lucesOnly.begin(), lucesOnly.end());
  EXPECT_EQ(luces, both);
  EXPECT_LT(index_->Query("aguas", true, 0).size(), index_->Query("agua", true, 0).size());
  // The last table row left folding on already; setting it here keeps this check independent of
  // the order of the rows.
  search.SetPluralFolding(true);
  ASSERT_TRUE(search.NewSearch("aguas"));
  EXPECT_EQ(HitRefs(search), index_->Query("aguas", true, 0));
}

// Each row pairs a refinement with the set operation it must equal. The expected hits come from
// two separate index queries joined by that operation, so the refinement code has no part in
// computing them.
TEST_F(Search, RefinementsCombineWithTheHits) {
  const struct {
    const char* first;
    // Holds a pointer to member, so the search object is passed as the first argument:
    // refine(search, "mineral") calls search.SearchAnd("mineral").
    std::function<bool(TCustomSearch&, const char*)> refine;
    const char* second;
    std::function<std::set<std::string>(const std::set<std::string>&, const std::set<std::string>&)>
        combine;
  } cases[] = {
      {"agua", &TCustomSearch::SearchAnd, "mineral",
       [](auto& a, auto& b) {
         std::set<std::string> r;
         for (auto& x : a)
           if (b.count(x)) r.insert(x);
         return r;
       }},
      {"agua", &TCustomSearch::SearchOr, "cerveza",
       [](auto& a, auto& b) {
         std::set<std::string> r(a);
         r.insert(b.begin(), b.end());
         return r;
       }},
      {"agua", &TCustomSearch::SearchAndNot, "gaseada",
       [](auto& a, auto& b) {
         std::set<std::string> r;
         for (auto& x : a)
           if (!b.count(x)) r.insert(x);
         return r;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    TDBSearch search;
    ASSERT_TRUE(search.NewSearch(c.first));
    ASSERT_TRUE(c.refine(search, c.second));
    const auto expected =
        c.combine(index_->Query(c.first, true, 0), index_->Query(c.second, true, 0));
    EXPECT_EQ(HitRefs(search), expected);
    // A set, sorted: no repeats inflate the count.
    EXPECT_EQ(search.Count(), static_cast<int>(expected.size()));
    // Only the latest refinement is kept as the query text: after "agua" and then "mineral" it is
    // "mineral", not a combination of the two.
    EXPECT_EQ(search.QueryText(), c.second);
    // Without hits a refinement is a new search.
    TDBSearch fresh;
    // This holds even for SearchAndNot: on a fresh object "gaseada" gives the lines that contain
    // the word, not an empty set.
    ASSERT_TRUE(c.refine(fresh, c.second));
    EXPECT_EQ(HitRefs(fresh), index_->Query(c.second, true, 0));
  }

  TDBSearch search;
  ASSERT_TRUE(search.NewSearch("caballos"));
  const auto before = HitRefs(search);
  // A refinement whose query finds nothing keeps the hits.
  ExpectBoxUtf8("No se encontró \"XYZZY\"", [&] { EXPECT_TRUE(search.SearchAnd("xyzzy")); });
  // SearchAnd returned true although XYZZY matched nothing, so its result tells whether hits
  // remain, not whether the refining query found any.
  EXPECT_EQ(HitRefs(search), before);
  EXPECT_EQ(ResultKeys(search), std::vector<std::string>{"0101"});
  // One that leaves no hit clears them.
  ExpectBoxUtf8("Descripción no encontrada.",
                [&] { EXPECT_FALSE(search.SearchAndNot("caballos")); });
  EXPECT_EQ(search.Count(), 0);
  EXPECT_EQ(search.ResultList().Count(), 0);
  // The subtraction above emptied the hits, so they are built again. Without this, SearchAnd would
  // act as a new search and find "cerveza" instead of failing.
  ASSERT_TRUE(search.NewSearch("caballos"));
  ExpectBoxUtf8("Descripción no encontrada.", [&] { EXPECT_FALSE(search.SearchAnd("cerveza")); });
  EXPECT_EQ(search.Count(), 0);
}

TEST_F(Search, ChapterRestriction) {
  // Gives the dialogs a known caption, which is compared after the box about the lost result.
  SetApplicationTitleSource([] { return std::string("dbVelor prueba"); });
  TDBSearch search;
  // No search yet: no loss to announce.
  ExpectNoBox([&] { search.SetChapter(84); });
  EXPECT_EQ(search.Chapter(), 84);
  // Back to no restriction, so that the next search covers all chapters and there is something for
  // chapter 22 to narrow.
  search.SetChapter(0);

  const std::string demas = Ansi("demás");
  ASSERT_TRUE(search.NewSearch(demas.c_str()));
  // Chapter 22 must hold some of the hits but not all of them; otherwise narrowing would either
  // change nothing or lose the whole result and show a box.
  ASSERT_GT(index_->Query(demas, true, 0).size(), index_->Query(demas, true, 22).size());
  ASSERT_FALSE(index_->Query(demas, true, 22).empty());
  ExpectNoBox([&] { search.SetChapter(22); });
  // The existing hits are filtered in place; no new search is needed to see the restriction.
  EXPECT_EQ(HitRefs(search), index_->Query(demas, true, 22));
  for (const std::string& key : ResultKeys(search)) EXPECT_EQ(key.substr(0, 2), "22");
  // -1 and 100 lie outside the accepted chapters and 22 is already set; all three leave the
  // restriction as it is, without a box.
  for (int ignored : {-1, 100, 22}) {
    ExpectNoBox([&] { search.SetChapter(ignored); });
    EXPECT_EQ(search.Chapter(), 22);
  }
  // Later searches are restricted too, and say so when they find nothing.
  ASSERT_TRUE(search.NewSearch(demas.c_str()));
  EXPECT_EQ(HitRefs(search), index_->Query(demas, true, 22));
  ExpectBoxUtf8("No se encontró \"CABALLOS\" en el capítulo 22",
                [&] { EXPECT_FALSE(search.NewSearch("caballos")); });

  // Lifting it leaves the hits as they are.
  ASSERT_TRUE(search.NewSearch(demas.c_str()));
  search.SetChapter(0);
  EXPECT_EQ(HitRefs(search), index_->Query(demas, true, 22));
  // The restriction is off, so "cerveza" is found; none of its lines is in chapter 84, so
  // restricting to it loses every hit and says so.
  ASSERT_TRUE(search.NewSearch("cerveza"));
  ExpectBoxUtf8(
      "Al retringir las búsquedas al capítulo 84 se pierde el resultado de la búsqueda "
      "previa.",
      [&] { search.SetChapter(84); });
  EXPECT_EQ(ui_.Dialogs().back().caption, "dbVelor prueba");
  EXPECT_EQ(search.Count(), 0);
  EXPECT_EQ(search.ResultList().Count(), 0);
}

TEST_F(Search, ARecordIsTakenByTheChapterOfItsFirstPosting) {
  TDBSearch search;
  // ZZCRUCE: one record, postings in 0101, 8528 and a REF without a line.
  search.SetChapter(1);
  ASSERT_TRUE(search.NewSearch("zzcruce"));
  // Chapter 1 admits the record through its first posting, 0101, and the other two postings come
  // along although they lie in chapters 85 and 97.
  EXPECT_EQ(search.Count(), 3);
  EXPECT_EQ(ResultKeys(search), (std::vector<std::string>{"0101", "8528", "9750"}));
  search.SetChapter(0);
  search.SetChapter(85);
  // Narrowing existing hits works posting by posting instead, so of the three only 8528 stays. The
  // new search below finds nothing, as the record's first posting is not in chapter 85.
  EXPECT_EQ(search.Count(), 1);
  ExpectBoxUtf8("No se encontró \"ZZCRUCE\" en el capítulo 85",
                [&] { EXPECT_FALSE(search.NewSearch("zzcruce")); });
}

// The result list has one entry for each run of neighbouring hits with the same chapter and
// heading, and the entry's Tag is the index of the run's first hit. Hits under 0101, 0101 and 0102
// would give two entries, tagged 0 and 2.
TEST_F(Search, ResultRunsTagsAndKeys) {
  TDBSearch search;
  ASSERT_TRUE(search.NewSearch("agua"));
  TSCodeList& list = search.ResultList();
  EXPECT_TRUE(list.LowerCaseTitles);
  ASSERT_GT(list.Count(), 1);
  int runs = 0;
  for (int i = 0; i < search.Count(); ++i) {
    const PostingItem p = search.Hits().At(i);
    const bool starts =
        i == 0 || search.Hits().HeadingOf(p) != search.Hits().HeadingOf(search.Hits().At(i - 1)) ||
        search.Hits().ChapterOf(p) != search.Hits().ChapterOf(search.Hits().At(i - 1));
    if (!starts) continue;
    // Stops the test before Item() is asked for an entry past the end of the list.
    ASSERT_LT(runs, list.Count());
    EXPECT_EQ(list.Item(runs).Tag, i);
    TCodeKey key;
    MakeCodeKey(search.Hits().ChapterOf(p), search.Hits().HeadingOf(p), key);
    EXPECT_EQ(CodeKeyToStr(list.Item(runs).Key), CodeKeyToStr(key));
    ++runs;
  }
  // The loop matched an entry to each run; equal counts show that the list has no further ones.
  EXPECT_EQ(runs, list.Count());

  // The description search's key is the line's; the hit becomes current.
  ASSERT_TRUE(search.NewSearch("zzcruce"));
  TCodeKey key;
  search.GetResultKey(1, key);
  // Eleven bytes are compared: the ten digits and the marker, here a blank. Hit 1 is the 8528
  // posting, and asking for its key also moves the current position to it.
  EXPECT_EQ(std::string(key, 11), "8528721000 ");
  EXPECT_EQ(search.GetCurrent(), 1);
  search.GetResultKey(0, key);
  EXPECT_EQ(std::string(key, 11), "0101210000 ");
  // Hit 2 is the 9750 posting, which has no description line, so the look-up must raise an
  // exception rather than return a key.
  try {
    search.GetResultKey(2, key);
    ADD_FAILURE() << "a REF without a line gave a key";
  } catch (const foundation::Exception& e) {
    EXPECT_EQ(e.what(), Ansi("No encontré el código 9750-00."));
  }

  // The notes search's key is the chapter and heading of the hit.
  TDBNexSearch notes;
  EXPECT_TRUE(notes.IsNotesSearch());
  ASSERT_TRUE(notes.NewSearch("comprende"));
  std::set<std::string> chapters;
  for (int i = 0; i < notes.Count(); ++i) {
    notes.GetResultKey(i, key);
    const PostingItem p = notes.Hits().At(i);
    // A notes hit names only a chapter and a heading, in its first two bytes; the third is zero.
    // The key is therefore built from those two alone, and all twelve bytes must agree.
    EXPECT_EQ(p[2], 0);
    TCodeKey expected;
    MakeCodeKey(p[0], p[1], expected);
    EXPECT_EQ(std::string(key, 12), std::string(expected, 12));
    chapters.insert(CodeKeyToStr(key).substr(0, 2));
  }
  // Hits in more than one chapter give the restriction to chapter 85 below something to remove.
  EXPECT_GT(chapters.size(), 1u);
  EXPECT_EQ(ResultKeys(notes).size(), static_cast<std::size_t>(notes.Count()));
  notes.SetChapter(85);
  for (const std::string& k : ResultKeys(notes)) EXPECT_EQ(k.substr(0, 2), "85");
}

// Text in the form of a code is looked up as a code only: whether or not it exists, the hits of
// the last word search stay. Other text goes to the word search and replaces them.
TEST_F(Search, SearchCodeOrTextNeverWordSearchesAValidCode) {
  TDBSearch search;
  ASSERT_TRUE(search.NewSearch("agua"));
  const auto hits = HitRefs(search);
  TCodeKey key = {};
  // Starts as true so that the failed look-up is seen to clear it. It ends true only when a code
  // was found: "8501" and "caballos" both leave it false.
  bool asCode = true;
  // A page view may have turned the default off; a typed code still reports.
  TCustomDesc::SetShowErrors(false);
  ExpectBoxUtf8("No existe la partida  \"8501\".",
                [&] { EXPECT_FALSE(SearchCodeOrText("8501", asCode, key, search)); });
  EXPECT_FALSE(asCode);
  EXPECT_EQ(HitRefs(search), hits);
  // The look-up turned error display back on and left it on.
  EXPECT_TRUE(TCustomDesc::GetShowErrors());

  ASSERT_TRUE(SearchCodeOrText("0101.21", asCode, key, search));
  EXPECT_TRUE(asCode);
  // The point is dropped and the code completed with zeros to ten digits, so "0101.21" gives
  // 0101210000 and the blank marker.
  EXPECT_EQ(std::string(key, 11), "0101210000 ");
  EXPECT_EQ(HitRefs(search), hits);

  ASSERT_TRUE(SearchCodeOrText("caballos", asCode, key, search));
  EXPECT_FALSE(asCode);
  EXPECT_EQ(HitRefs(search), index_->Query("caballos", true, 0));
  EXPECT_FALSE(SearchCodeOrText(nullptr, asCode, key, search));
}

TEST_F(Search, SearchRecordsNeedTheirTables) {
  // Undoes what SetUp opened, so that the constructors meet a state without any tables.
  CloseDatabase();
  ResetTariffState();
  const struct {
    std::function<void()> create;
    const char* text;
  } cases[] = {
      {[] { TDBSearch s; }, "TDBSearch: No init"},
      {[] { TDBNexSearch s; }, "TNexSearch: No init"},
  };
  for (const auto& c : cases) {
    try {
      c.create();
      ADD_FAILURE() << c.text;
    } catch (const foundation::Exception& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  // Opening this variant shows one box about the missing notes; the key press is queued beforehand
  // because the box appears during the call.
  ui_.Queue(Answer::Press(ui::headless::Key::Enter));  // the missing-module box
  OpenDatabase(DataDir("no-notes").c_str());
  TDBSearch works;
  EXPECT_TRUE(works.NewSearch("caballos"));
  try {
    // The constructor itself raises the exception, so a notes search object never exists without
    // its module, while the description search above works normally.
    TDBNexSearch s;
    ADD_FAILURE() << "created without the notes module";
  } catch (const foundation::Exception& e) {
    EXPECT_EQ(e.what(), Ansi("ATENCION: No dispone del Módulo de Notas Explicativas"));
  }
}

// A search object takes the chapter restriction and plural folding from the
// process-wide defaults when it is created; changing them later leaves the
// searches that exist as they are.
TEST_F(Search, NewSearchesTakeTheProcessWideDefaults) {
  EXPECT_EQ(DefaultSearchChapter(), 0);
  EXPECT_TRUE(DefaultPluralFolding());
  TDBSearch before;
  EXPECT_EQ(before.Chapter(), 0);
  EXPECT_TRUE(before.PluralFolding());

  SetDefaultSearchChapter(22);
  SetDefaultPluralFolding(false);
  // Values outside the accepted chapters leave the default at 22, as SetChapter does on an object.
  for (int ignored : {-1, 100}) {
    SetDefaultSearchChapter(ignored);
    EXPECT_EQ(DefaultSearchChapter(), 22) << ignored;
  }
  TDBSearch after;
  TDBNexSearch notes;
  // Both kinds of search are viewed through their common base, so one loop checks them; the
  // IsNotesSearch value in a failure message tells which one failed.
  for (const TCustomSearch* s : {static_cast<const TCustomSearch*>(&after),
                                 static_cast<const TCustomSearch*>(&notes)}) {
    EXPECT_EQ(s->Chapter(), 22) << s->IsNotesSearch();
    EXPECT_FALSE(s->PluralFolding()) << s->IsNotesSearch();
  }
  EXPECT_EQ(before.Chapter(), 0);
  EXPECT_TRUE(before.PluralFolding());

  // The taken values act: the new search is restricted and does not fold,
  // the older one does neither.
  const std::string demas = Ansi("demás");
  // The two expected results must differ, or a search using the wrong settings would go unnoticed.
  ASSERT_NE(index_->Query(demas, false, 22), index_->Query(demas, true, 0));
  ASSERT_FALSE(index_->Query(demas, false, 22).empty());
  ASSERT_TRUE(after.NewSearch(demas.c_str()));
  EXPECT_EQ(HitRefs(after), index_->Query(demas, false, 22));
  ASSERT_TRUE(before.NewSearch(demas.c_str()));
  EXPECT_EQ(HitRefs(before), index_->Query(demas, true, 0));

  ResetSearchDefaults();
  EXPECT_EQ(DefaultSearchChapter(), 0);
  EXPECT_TRUE(DefaultPluralFolding());
  TDBSearch reset;
  EXPECT_EQ(reset.Chapter(), 0);
  EXPECT_TRUE(reset.PluralFolding());
}

}  // namespace
}  // namespace velor::tariff
