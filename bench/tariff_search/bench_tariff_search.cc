// The word search on the generator's full-size tariff (20,000 lines, with
// its planted words), as ratios within one run:
//   search.<case>.vs_fts5   our query text to built result list against
//                           SQLite FTS5 over the same words (one row per
//                           FILE-I line, rowid = REF; unicode61 with
//                           diacritics removed, prefix indexes of 2 to 6
//                           characters) stepping its rowids alone; both
//                           warm, equal hit sets and result lists checked
//                           first (goal: at most 1.0 each). Folding on is
//                           FTS5's prefix query, with a -CES word's -z
//                           singular OR-ed in; "exact" is folding off;
//                           "prefix" a three-letter beginning shared by
//                           many words; and / or / andnot are a search and
//                           its refinement against one FTS5 query.
//   search.scale_2w_10x     a two-word query over two words of about 10,000
//                           postings each against two of about 1,000 (goal:
//                           at most 12: sort and merge, no quadratic step).
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_scratch.h"
#include "codepage/codepage.h"
#include "foundation/routines.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/desc.h"
#include "tariff/search.h"
#include "tariffbuild/tariffbuild.h"
#include "tariffgen/tariffgen.h"
#include "tariffsrc/text.h"
#include "ui/headless/headless.h"

namespace {

namespace fs = std::filesystem;
using namespace velor;
using namespace velor::tariff;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_tariff_search: %s\n", what.c_str());
  std::exit(1);
}

std::uint32_t RefValue(const std::uint8_t* b) {
  return (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) | b[2];
}

// The FTS5 side: an in-memory table of the lines' index words.
class Fts {
 public:
  Fts() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) Fail("sqlite3_open");
    Exec(
        "CREATE VIRTUAL TABLE t USING fts5(w, tokenize = 'unicode61 remove_diacritics 2', "
        "prefix = '2 3 4 5 6')");
  }
  ~Fts() {
    if (query_) sqlite3_finalize(query_);
    sqlite3_close(db_);
  }
  void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK)
      Fail(std::string(sql) + ": " + (error ? error : "?"));
  }
  void Load(const std::vector<std::pair<std::uint32_t, std::string>>& rows) {
    Exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO t(rowid, w) VALUES (?, ?)", -1, &insert, nullptr);
    for (const auto& [rowid, words] : rows) {
      sqlite3_bind_int64(insert, 1, rowid);
      sqlite3_bind_text(insert, 2, words.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(insert) != SQLITE_DONE) Fail("insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
    if (sqlite3_prepare_v2(db_, "SELECT rowid FROM t WHERE t MATCH ?", -1, &query_, nullptr) !=
        SQLITE_OK)
      Fail("prepare");
  }
  // Steps the rowids of `match` (in rowid order), handing each to `take`.
  template <typename Take>
  void Step(const std::string& match, Take take) {
    sqlite3_reset(query_);
    sqlite3_bind_text(query_, 1, match.c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(query_)) == SQLITE_ROW)
      take(static_cast<std::uint32_t>(sqlite3_column_int64(query_, 0)));
    if (rc != SQLITE_DONE) Fail("query " + match + ": " + sqlite3_errmsg(db_));
  }
  // The rowids of `match` as hits; then the result list.
  void Run(const std::string& match, TPCodeList& hits, TSCodeList& list) {
    hits.Clear();
    Step(match, [&](std::uint32_t v) {
      hits.Push({static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                 static_cast<std::uint8_t>(v)});
    });
    MakeResultList(hits, list);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* query_ = nullptr;
};

// One FTS5 term for a folded cp850 word.
std::string Term(const std::string& oem, bool folding) {
  const std::string utf8 = tariffsrc::OemToUtf8(oem);
  if (!folding) return "\"" + utf8 + "\"";
  std::string singular;
  bool prefix = true;
  if (foundation::SpanishSingular(oem.c_str(), singular, prefix) && !prefix)
    return "(\"" + utf8 + "\"* OR \"" + tariffsrc::OemToUtf8(singular) + "\"*)";
  return "\"" + utf8 + "\"*";
}

std::string AnsiWords(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + codepage::OemToAnsi(w);
  return out;
}

std::string FtsAnd(const std::vector<std::string>& words, bool folding) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " AND ") + Term(w, folding);
  return out;
}

std::set<std::uint32_t> Refs(const TPCodeList& hits) {
  std::set<std::uint32_t> out;
  for (int i = 0; i < hits.Count(); ++i) out.insert(RefValue(hits.At(i).data()));
  return out;
}

struct Case {
  const char* name;
  std::function<void(TDBSearch&)> ours;
  std::string fts;
  bool folding = true;
};

}  // namespace

int main() {
  ui::headless::Headless ui;
  ui.SetFailureHandler([](const std::string&) {});
  InitCodeSettings();
  const fs::path dir = velor::bench::ScratchDir("bench_tariff_search");
  tariffgen::Options full;
  full.lines = 20000;
  full.plantScaleWords = true;
  const tariffsrc::TariffModel model =
      tariffsrc::LoadSourceText(tariffgen::GenerateSource(full), "generated");
  tariffbuild::BuildDirectory(model, (dir / "full").string());
  OpenDatabase(((dir / "full").string() + "/").c_str());

  // Index words of every line, as the builder indexed them.
  std::set<std::string> stop;
  for (const tariffsrc::Record& r : model[tariffsrc::Table::kFileV])
    if (r.head.rfind("---", 0) != 0) stop.insert(r.head.substr(0, r.head.find('\0')));
  std::vector<std::pair<std::uint32_t, std::string>> rows;
  std::map<std::string, std::size_t> count;  // postings per word
  std::vector<std::vector<std::string>> lineWords;
  for (const tariffsrc::Record& r : model[tariffsrc::Table::kFileI]) {
    TCustomDesc d;
    const std::string bytes = r.Plain();
    d.DecodeBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    std::vector<std::string> words =
        tariffsrc::IndexWords(codepage::AnsiToOem(d.DisplayText()), stop);
    std::string joined;
    for (const std::string& w : words)
      joined += (joined.empty() ? "" : " ") + tariffsrc::OemToUtf8(w);
    rows.emplace_back(RefValue(reinterpret_cast<const std::uint8_t*>(r.head.data() + 11)), joined);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    for (const std::string& w : words) ++count[w];
    lineWords.push_back(std::move(words));
  }
  Fts fts;
  fts.Load(rows);

  // The words of the cases, by their posting counts.
  std::vector<std::pair<std::size_t, std::string>> byCount;
  for (const auto& [w, n] : count)
    if (w.rfind("KW", 0) != 0) byCount.emplace_back(n, w);
  std::sort(byCount.rbegin(), byCount.rend());
  const std::string common = byCount[0].second, common2 = byCount[1].second;
  // The rarest (or most frequent) word sharing a line with `of`, `other` aside.
  auto partner = [&](const std::string& of, bool rarest, const std::string& other = "") {
    std::string best;
    for (const auto& words : lineWords) {
      if (!std::binary_search(words.begin(), words.end(), of)) continue;
      for (const std::string& w : words) {
        if (w == of || w == other || w.rfind("KW", 0) == 0 || count[w] < 2) continue;
        if (best.empty() || (rarest ? count[w] < count[best] : count[w] > count[best])) best = w;
      }
    }
    if (best.empty()) Fail("no partner of " + of);
    return best;
  };
  std::string rare;
  for (auto it = byCount.rbegin(); it != byCount.rend() && rare.empty(); ++it)
    if (it->first >= 5 && it->first <= 10) rare = it->second;
  const std::string rareWithCommon = partner(common, true);
  const std::string mid = partner(common2, false, common);
  std::vector<std::string> three;
  for (const auto& words : lineWords)
    if (words.size() >= 3) {
      three = {words[0], words[1], words[2]};
      break;
    }

  const std::vector<std::string> planted = [] {
    std::vector<std::string> out;
    for (const char* w : tariffgen::kPlantedWords) out.push_back(tariffsrc::FoldWord(w));
    return out;
  }();

  auto query = [](std::vector<std::string> words, bool folding = true) {
    const std::string text = AnsiWords(words);
    return [text, folding](TDBSearch& s) {
      s.SetPluralFolding(folding);
      s.NewSearch(text.c_str());
    };
  };
  auto refine = [](const std::string& a, const std::string& b, int how) {
    const std::string first = AnsiWords({a}), second = AnsiWords({b});
    return [first, second, how](TDBSearch& s) {
      s.SetPluralFolding(true);
      s.NewSearch(first.c_str());
      if (how == 0) s.SearchAnd(second.c_str());
      if (how == 1) s.SearchOr(second.c_str());
      if (how == 2) s.SearchAndNot(second.c_str());
    };
  };
  // The three-letter beginning shared by the most index words.
  std::map<std::string, int> beginnings;
  for (const auto& [w, n] : count)
    if (w.size() > 3 && w.rfind("KW", 0) != 0) ++beginnings[w.substr(0, 3)];
  std::string prefix;
  for (const auto& [b, n] : beginnings)
    if (prefix.empty() || n > beginnings[prefix]) prefix = b;
  const std::vector<Case> cases = {
      {"rare", query({rare}), FtsAnd({rare}, true)},
      {"common", query({common}), FtsAnd({common}, true)},
      {"rare_common", query({rareWithCommon, common}), FtsAnd({rareWithCommon, common}, true)},
      {"common_common", query({common, common2}), FtsAnd({common, common2}, true)},
      {"three", query(three), FtsAnd(three, true)},
      {"exact", query({common}, false), FtsAnd({common}, false), false},
      {"and", refine(common2, mid, 0), Term(common2, true) + " AND " + Term(mid, true)},
      {"or", refine(common2, mid, 1), Term(common2, true) + " OR " + Term(mid, true)},
      {"andnot", refine(common2, mid, 2), Term(common2, true) + " NOT " + Term(mid, true)},
      {"prefix", query({prefix}), FtsAnd({prefix}, true)},
  };

  TDBSearch search;
  TPCodeList ftsHits(0, 3);
  TSCodeList ftsList;
  for (const Case& c : cases) {
    c.ours(search);
    fts.Run(c.fts, ftsHits, ftsList);
    if (Refs(search.Hits()) != Refs(ftsHits) || search.ResultList().Count() != ftsList.Count())
      Fail(std::string("hit sets differ for ") + c.name + ": " + c.fts + " (" +
           std::to_string(search.Count()) + " / " + std::to_string(ftsHits.Count()) + ")");
    const double ours = bench::BestMs(15, [&] { c.ours(search); });
    std::uint64_t sum = 0;
    const double theirs =
        bench::BestMs(15, [&] { fts.Step(c.fts, [&](std::uint32_t v) { sum += v; }); });
    if (sum == 1) std::printf("#\n");  // keeps the stepping
    std::printf("# %s: %d hits, %d runs, ours %.3f ms, FTS5 %.3f ms (%s)\n", c.name, search.Count(),
                search.ResultList().Count(), ours, theirs, c.fts.c_str());
    bench::Figure((std::string("search.") + c.name + ".vs_fts5").c_str(), ours / theirs);
  }

  auto big = query({planted[0], planted[1]}), small = query({planted[2], planted[3]});
  big(search);
  const int bigHits = search.Count();
  small(search);
  const int smallHits = search.Count();
  const double bigMs = bench::BestMs(15, [&] { big(search); });
  const double smallMs = bench::BestMs(15, [&] { small(search); });
  std::printf(
      "# scale: %zu and %zu postings, %d hits, %.3f ms; %zu and %zu postings, %d hits, "
      "%.3f ms\n",
      count[planted[0]], count[planted[1]], bigHits, bigMs, count[planted[2]], count[planted[3]],
      smallHits, smallMs);
  bench::Figure("search.scale_2w_10x", bigMs / smallMs);

  CloseDatabase();
  fs::remove_all(dir);
  return 0;
}
