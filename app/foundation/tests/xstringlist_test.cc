// XStringList: insertion rules, the binary search, name=value lookup, split
// and join, shared storage, and the text that formatted output takes.
#include "foundation/xstringlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/tstring.h"
#include "raised.h"

namespace velor::foundation {
namespace {

// Copies the texts out, so that a whole list can be compared with one expected value.
std::vector<std::string> Items(const XStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetItem(i).Str());
  return out;
}

using Texts = std::vector<std::string>;

// Without Sorted each accepted text goes to the end, so the returned indexes simply count up.
TEST(XStringListTest, NewListKeepsDuplicatesAndEmptiesInOrder) {
  XStringList list;
  EXPECT_TRUE(list.OwnsObjects);
  EXPECT_EQ(list.AddText("b"), 0);
  EXPECT_EQ(list.AddText("a"), 1);
  EXPECT_EQ(list.AddText("b"), 2);
  EXPECT_EQ(list.AddText(""), 3);
  // A nil text is stored as an empty item, not refused.
  EXPECT_EQ(list.AddText(nullptr), 4);
  EXPECT_EQ(list.AddTextN("abcdef", 3), 5);
  // A count beyond the end takes the text up to its terminator, while a negative count adds
  // nothing and returns -1.
  EXPECT_EQ(list.AddTextN("ab", 10), 6);
  EXPECT_EQ(list.AddTextN("ab", -1), -1);
  EXPECT_EQ(list.AddStr("s"), 7);
  EXPECT_EQ(list.AddFmt("%d-%s", {12, "x"}), 8);
  EXPECT_EQ(Items(list), (Texts{"b", "a", "b", "", "", "abc", "ab", "s", "12-x"}));
  EXPECT_EQ(list.GetStr(3), nullptr);  // an empty item gives nil
  EXPECT_EQ(list.IndexOf("s"), 7);
  EXPECT_EQ(list.IndexOf("zz"), -1);
  std::int32_t pos;
  EXPECT_FALSE(list.Locate("zz", pos));
  EXPECT_EQ(pos, list.Count());
}

TEST(XStringListTest, SortedInsertion) {
  struct Case {
    const char* what;
    bool duplicates;
    bool descending;
    bool ignoreCase;
    Texts added;
    std::vector<std::int32_t> results;
    Texts items;
  };
  // The results are the indexes at insertion time. In the first case "pera" enters at 0, "manzana"
  // goes before it at 0, the second "pera" gives -1 and "uva" lands at 2. When case matters,
  // "Hola" precedes "hola" because the byte of H is lower than that of h.
  const Case cases[] = {
      {"ascending without duplicates",
       false,
       false,
       false,
       {"pera", "manzana", "pera", "uva"},
       {0, 0, -1, 2},
       {"manzana", "pera", "uva"}},
      {"descending", true, true, false, {"b", "c", "a", "d"}, {0, 0, 2, 0}, {"d", "c", "b", "a"}},
      {"ignoring ASCII case",
       false,
       false,
       true,
       {"Hola", "hola", "ADIOS"},
       {0, -1, 0},
       {"ADIOS", "Hola"}},
      {"case matters without IgnoreCase",
       false,
       false,
       false,
       {"Hola", "hola"},
       {0, 1},
       {"Hola", "hola"}},
      // é and É are not ASCII letters: different even when ignoring case.
      {"accented letters keep their case",
       false,
       false,
       true,
       {"\xE9", "\xC9"},
       {0, 0},
       {"\xC9", "\xE9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XStringList list;
    // IgnoreCase and Descending decide the order the search relies on, so they are set before the
    // first item goes in.
    list.IgnoreCase = c.ignoreCase;
    list.Descending = c.descending;
    list.SetDuplicates(c.duplicates);
    list.SetSorted(true);
    std::vector<std::int32_t> results;
    for (const std::string& t : c.added) results.push_back(list.AddText(t.c_str()));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(Items(list), c.items);
  }
}

TEST(XStringListTest, FindStopsAtTheFirstEqualItemItProbes) {
  XStringList list;
  list.SetSorted(true);
  std::vector<TString*> bs;
  list.AddText("a");
  // The items are remembered by address, since equal texts could not tell which "b" sits where.
  for (int i = 0; i < 3; ++i) bs.push_back(&list.GetItem(list.AddText("b")));
  list.AddText("c");
  // Each "b" went in where the search first met an equal one, so the list is
  // a b3 b2 b1 c. The first probe is index 2: Find answers there, not at the
  // lower bound 1.
  std::int32_t pos;
  EXPECT_TRUE(list.Find("b", pos));
  EXPECT_EQ(pos, 2);
  // Add takes over the unique_ptr, so the raw address is saved before the move. The new item
  // pushes the old index 2 to 3, giving a b3 new b2 b1 c.
  auto fresh = std::make_unique<TString>("b");
  TString* added = fresh.get();
  EXPECT_EQ(list.Add(std::move(fresh)), 2);
  EXPECT_EQ(&list.GetItem(1), bs[2]);
  EXPECT_EQ(&list.GetItem(2), added);
  EXPECT_EQ(&list.GetItem(3), bs[1]);
  EXPECT_EQ(&list.GetItem(4), bs[0]);

  struct Probe {
    const char* text;
    bool found;
    std::int32_t pos;
  };
  XStringList empty;
  empty.SetSorted(true);
  EXPECT_FALSE(empty.Find("x", pos));
  EXPECT_EQ(pos, 0);
  XStringList three;
  three.SetSorted(true);
  for (const char* t : {"b", "d", "f"}) three.AddText(t);
  // On a miss pos is the insertion index: "c" belongs at 1, between "b" and "d", and "g" at 3,
  // which equals Count.
  for (const Probe& p : {Probe{"a", false, 0}, Probe{"b", true, 0}, Probe{"c", false, 1},
                         Probe{"e", false, 2}, Probe{"f", true, 2}, Probe{"g", false, 3}}) {
    EXPECT_EQ(three.Find(p.text, pos), p.found) << p.text;
    EXPECT_EQ(pos, p.pos) << p.text;
  }
}

TEST(XStringListTest, SettersResortAndPrune) {
  XStringList list;
  for (const char* t : {"c", "a", "", "c", "b", "a"}) list.AddText(t);
  int changing = 0, change = 0;
  list.OnChanging = [&](XCustomList&) { ++changing; };
  list.OnChange = [&](XCustomList&) { ++change; };
  list.SetDuplicates(false);  // unsorted: only the flag
  EXPECT_EQ(list.Count(), 6);
  // Sorting brings equal texts together, and the duplicate flag cleared above now removes the
  // extra "c" and "a". Each hook runs once for the whole operation.
  list.SetSorted(true);  // sorts and prunes inside one bracket
  EXPECT_EQ(Items(list), (Texts{"", "a", "b", "c"}));
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(change, 1);
  list.SetSorted(true);  // no change: nothing
  EXPECT_EQ(change, 1);
  // Forbidding empty items removes those already present and makes later additions of them return
  // -1.
  list.SetAllowEmpty(false);
  EXPECT_EQ(Items(list), (Texts{"a", "b", "c"}));
  EXPECT_EQ(list.AddText(""), -1);

  // Duplicates are still allowed while the four texts go in, so the list holds x x x y before the
  // flag is cleared.
  XStringList dup;
  dup.SetSorted(true);
  for (const char* t : {"x", "y", "x", "x"}) dup.AddText(t);
  dup.SetDuplicates(false);  // sorted: removes them
  EXPECT_EQ(Items(dup), (Texts{"x", "y"}));
}

TEST(XStringListTest, SplitAndAppendSplit) {
  struct Case {
    const char* what;
    const char* text;
    const char* separators;
    Texts items;
  };
  const Case cases[] = {
      {"separators at both ends and doubled", ";uno,;dos,", ",;", {"uno", "dos"}},
      {"no separators keeps the whole text", ";uno,dos", "", {";uno,dos"}},
      {"nil separators", "a b", nullptr, {"a b"}},
      {"only separators", ",,,", ",", {}},
      {"empty text", "", ",", {}},
      {"nil text", nullptr, ",", {}},
  };
  // The "old" item proves that Split replaces the content, also when the text is empty or nil and
  // no piece results.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XStringList list;
    list.AddText("old");
    list.Split(c.text, c.separators);
    EXPECT_EQ(Items(list), c.items);
  }
  // Every piece goes through Add.
  XStringList sorted;
  sorted.SetDuplicates(false);
  sorted.SetSorted(true);
  int changes = 0;
  sorted.OnChange = [&](XCustomList&) { ++changes; };
  // The second "pera" is refused as a duplicate and the others are sorted in, yet OnChange runs
  // once for the whole text and not per piece.
  sorted.AppendSplit("pera uva pera manzana", " ");
  EXPECT_EQ(Items(sorted), (Texts{"manzana", "pera", "uva"}));
  EXPECT_EQ(changes, 1);
}

TEST(XStringListTest, NameValueLookup) {
  XStringList list;
  for (const char* t : {"Path", "PathX=1", "path=/datos", "Vacio=", "Usuario=ana"}) list.AddText(t);
  std::int32_t n;
  // The name matches without regard to case, and n receives its length. In "path=/datos" that is
  // 4, the index of the "=", so the value starts at n + 1.
  EXPECT_EQ(list.IndexOfName("PATH", n), 2);  // "Path" has no "=", "PathX" a longer name
  EXPECT_EQ(n, 4);
  EXPECT_STREQ(list.Values("Path"), "/datos");
  EXPECT_EQ(list.Values("Vacio"), nullptr);  // empty value: nil, as for no item
  EXPECT_EQ(list.Values("Nadie"), nullptr);
  EXPECT_EQ(list.IndexOfName("Nadie", n), -1);
  // ValueStr overwrites what the string held: "x" becomes "ana", and an existing item with no
  // value then leaves it empty.
  std::string value = "x";
  list.ValueStr("usuario", value);
  EXPECT_EQ(value, "ana");
  list.ValueStr("Vacio", value);
  EXPECT_EQ(value, "");
}

TEST(XStringListTest, TextJoinAndTheObjectTextHook) {
  XStringList list;
  // A list without items gives nil, not an empty text.
  EXPECT_EQ(list.GetText(), nullptr);
  list.AddText("uno");
  list.AddText("");
  list.AddText("tres");
  // GetText ends every item with CR LF, the last and the empty one included, whereas Join puts the
  // separator only between items.
  EXPECT_STREQ(list.GetText(), "uno\r\n\r\ntres\r\n");
  EXPECT_STREQ(list.Join(", "), "uno, , tres");
  // The result string is shared: a later call reuses it.
  const char* joined = list.Join("|");
  EXPECT_STREQ(joined, "uno||tres");

  // A list passed as an argument supplies its own joined text through the object text hook;
  // without that, Concat would fall back to the class name.
  TString viaFormat;
  viaFormat.AppendFmt("[%s]", {list});
  EXPECT_EQ(viaFormat.Str(), "[uno\r\n\r\ntres\r\n]");
  TString viaConcat;
  viaConcat.Concat({"<", list, ">"});
  EXPECT_EQ(viaConcat.Str(), "<uno\r\n\r\ntres\r\n>");
}

TEST(XStringListTest, AddStringsAndAssignShareStorage) {
  XStringList source;
  source.AddText("uno");
  source.AddText("dos");
  XStringList copy;
  // AddStrings makes new items that share the text blocks of the source, hence the reference count
  // of 2.
  copy.AddStrings(source);
  EXPECT_EQ(Items(copy), (Texts{"uno", "dos"}));
  EXPECT_EQ(source.GetItem(0).RefCount(), 2);
  // The append first gives the copied item a private block, so the source keeps "uno" and its
  // count falls back to 1.
  copy.GetItem(0).Append("!");
  EXPECT_EQ(source.GetItem(0).Str(), "uno");
  EXPECT_EQ(copy.GetItem(0).Str(), "uno!");
  EXPECT_EQ(source.GetItem(0).RefCount(), 1);

  copy.AddStrings(copy);  // itself: nothing
  EXPECT_EQ(copy.Count(), 2);

  XStringList target;
  target.AddText("viejo");
  int changing = 0, change = 0;
  target.OnChanging = [&](XCustomList&) { ++changing; };
  target.OnChange = [&](XCustomList&) { ++change; };
  // Removing "viejo" and adding two items counts as one change, so each hook runs once.
  target.Assign(source);
  EXPECT_EQ(Items(target), (Texts{"uno", "dos"}));
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(change, 1);
  // Assigning a list to itself must not empty it before reading from it.
  target.Assign(target);
  EXPECT_EQ(target.Count(), 2);
}

TEST(XStringListTest, ForEachStopsAtFalse) {
  XStringList list;
  for (const char* t : {"a", "bb", "ccc"}) list.AddText(t);
  // The result is the index of the item whose callback returned false: "a" passes, "bb" has length
  // 2 and stops at 1. A full pass gives -1, and so does a nil callback.
  EXPECT_EQ(list.ForEach([](std::int32_t, TString& s) { return s.Length() < 2; }), 1);
  EXPECT_EQ(list.ForEach([](std::int32_t, TString&) { return true; }), -1);
  EXPECT_EQ(list.ForEach(nullptr), -1);
  std::string seen;
  // ForEachData also hands over the index, and the collected text shows the order from first to
  // last.
  EXPECT_EQ(list.ForEachData([&](std::int32_t i, TString& s) {
    seen += std::to_string(i) + s.Str();
    return true;
  }),
            -1);
  EXPECT_EQ(seen, "0a1bb2ccc");
  EXPECT_EQ(list.ForEachData(nullptr), -1);
}

TEST(XStringListTest, GetItemOutOfRange) {
  // On an empty list even index 0 is out of range. The list's Name appears in the message between
  // single quotes.
  XStringList list;
  list.Name = "Textos";
  if (auto e = Raised<EXListError>([&] { list.GetItem(0); })) {
    EXPECT_EQ(e->Number(), 5002);
    EXPECT_EQ(e->Message(), "Error en la lista  'Textos' \n\nIndice fuera de rango");
  }
}

}  // namespace
}  // namespace velor::foundation
