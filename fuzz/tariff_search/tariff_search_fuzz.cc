// Two kinds of input, by bit 0 of byte 0:
//   0: word records for two posting lists (posting size by bit 1, chapter
//      restriction byte 1 % 100): each record is a length byte and that many
//      bytes (the 12-byte word included); both lists sorted, then their
//      intersection, union and difference checked against std::set;
//   1: up to four texts separated by zero bytes: a new search, then and, or
//      and and-not refinements, a chapter (byte 1 % 110, out-of-range values
//      included), folding by bit 1, the notes search by bit 2; the hits
//      must stay sorted and unique and every result key resolve or raise.
// Boxes go to a headless platform of each input's own, answered by nothing.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "tariff/database.h"
#include "tariff/pcodelist.h"
#include "tariff/search.h"
#include "tariffbuild/tariffbuild.h"
#include "tariffsrc/model.h"
#include "ui/headless/headless.h"

using namespace velor;
using namespace velor::tariff;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string g_dir;

void RemoveSample() {
  std::error_code ignored;
  if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ignored);
}

bool Setup() {
  static ui::headless::Headless ui;
  ui.SetFailureHandler([](const std::string&) {});
  char pattern[] = "/tmp/tariff_search_fuzz.XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  g_dir = pattern;
  std::atexit(RemoveSample);
  tariffsrc::TariffModel model = tariffsrc::LoadSourceFile(VELOR_SAMPLE_SOURCE);
  tariffbuild::BuildDirectory(model, g_dir + "/sample");
  OpenDatabase((g_dir + "/sample/").c_str());
  return true;
}

std::set<PostingItem> AsSet(const TPCodeList& list) {
  std::set<PostingItem> out;
  for (int i = 0; i < list.Count(); ++i) out.insert(list.At(i));
  return out;
}

void CheckSortedUnique(const TPCodeList& list) {
  for (int i = 1; i < list.Count(); ++i) Check(list.At(i - 1) < list.At(i));
}

void Records(const std::uint8_t* data, std::size_t size) {
  const int postingSize = (data[0] & 2) ? 2 : 3;
  const int chapter = size > 1 ? data[1] % 100 : 0;
  TPCodeList lists[2] = {TPCodeList(0, postingSize), TPCodeList(0, postingSize)};
  std::size_t pos = 2, which = 0;
  while (pos < size) {
    const std::size_t length = data[pos++];
    const std::size_t take = std::min(length, size - pos);
    std::vector<std::uint8_t> record(data + pos, data + pos + take);  // exactly its bytes
    lists[which++ % 2].AddRecord(record.data(), static_cast<int>(record.size()), chapter);
    pos += take;
  }
  for (TPCodeList& l : lists) {
    const std::set<PostingItem> before = AsSet(l);
    l.Sort();
    l.Dedupe();
    CheckSortedUnique(l);
    Check(AsSet(l) == before && static_cast<std::size_t>(l.Count()) == before.size());
  }
  const std::set<PostingItem> a = AsSet(lists[0]), b = AsSet(lists[1]);
  for (int op = 0; op < 3; ++op) {
    TPCodeList c(0, postingSize);
    for (const PostingItem& p : a) c.Push(p);
    const int n = op == 0   ? c.Intersect(lists[1])
                  : op == 1 ? c.Union(lists[1])
                            : c.Difference(lists[1]);
    std::set<PostingItem> expected;
    for (const PostingItem& p : a)
      if (op == 1 || (op == 0) == (b.count(p) > 0)) expected.insert(p);
    if (op == 1) expected.insert(b.begin(), b.end());
    Check(n == c.Count() && AsSet(c) == expected);
    CheckSortedUnique(c);
  }
}

void Queries(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> texts(1);
  for (std::size_t i = 2; i < size && texts.size() <= 4; ++i) {
    if (data[i] == 0)
      texts.emplace_back();
    else
      texts.back() += static_cast<char>(data[i]);
  }
  texts.resize(4);
  std::unique_ptr<TCustomSearch> search;
  if (data[0] & 4)
    search = std::make_unique<TDBNexSearch>();
  else
    search = std::make_unique<TDBSearch>();
  search->SetPluralFolding((data[0] & 2) != 0);
  search->SetChapter(size > 1 ? data[1] % 110 : 0);
  search->NewSearch(texts[0].c_str());
  CheckSortedUnique(search->Hits());
  search->SearchAnd(texts[1].c_str());
  search->SearchOr(texts[2].c_str());
  search->SetChapter(size > 1 ? data[1] % 37 : 0);
  search->SearchAndNot(texts[3].c_str());
  CheckSortedUnique(search->Hits());
  Check(search->ResultList().Count() <= search->Count());
  for (int i = 0; i < search->Count() && i < 8; ++i) {
    TCodeKey key;
    try {
      search->GetResultKey(i, key);
    } catch (const foundation::Exception&) {
      Check(!search->IsNotesSearch());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1) return 0;
  // A platform of the input's own, so the boxes it records go with it.
  ui::headless::Headless ui;
  ui.SetFailureHandler([](const std::string&) {});
  if (data[0] & 1)
    Queries(data, size);
  else
    Records(data, size);
  return 0;
}
