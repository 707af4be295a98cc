// XListInt: growth, sorted and unsorted addition, the binary search, signed
// order, names and error texts.
#include "foundation/xlistint.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "raised.h"

namespace velor::foundation {
namespace {

std::vector<std::int32_t> Values(const XListInt& list) {
  return std::vector<std::int32_t>(list.Items(), list.Items() + list.Count());
}

using Ints = std::vector<std::int32_t>;

// The first part calls Grow by hand: capacity goes 4, 8, 16, 32 by doubling, and the fifth step
// adds 16 instead of doubling to 64. The second part reaches the same steps through Append and
// then the explicit setters.
TEST(XListIntTest, GrowSequenceAndCapacity) {
  XListInt list;
  Ints seen;
  for (int i = 0; i < 5; ++i) {
    list.Grow();
    seen.push_back(list.Capacity());
  }
  EXPECT_EQ(seen, (Ints{4, 8, 16, 32, 48}));

  XListInt l;
  for (int i = 0; i < 5; ++i) l.Append(i);
  // Four values fill the first block, so the fifth Append takes one more growth step, from 4 to 8.
  EXPECT_EQ(l.Capacity(), 8);
  l.SetCapacity(2);  // below Count: ignored
  EXPECT_EQ(l.Capacity(), 8);
  l.SetCount(12);  // raised to exactly 12, new slots 0
  EXPECT_EQ(l.Capacity(), 12);
  EXPECT_EQ(Values(l), (Ints{0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0}));
  // A negative count is ignored without an exception.
  l.SetCount(-3);
  EXPECT_EQ(l.Count(), 12);
  // Lowering the count drops the values at the end and keeps the front in place.
  l.SetCount(2);
  EXPECT_EQ(Values(l), (Ints{0, 1}));
  // Clear gives up the capacity as well as the values.
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Capacity(), 0);
}

TEST(XListIntTest, Addition) {
  struct Case {
    const char* what;
    bool sorted;
    bool duplicates;
    bool descending;
    Ints added;
    Ints results;
    Ints values;
  };
  // The results are the indexes at the moment of each Add, not the final ones, and -1 marks a
  // refused duplicate. In the first case 5 enters at 0, 3 pushes it to 1, the second 5 is refused
  // and 1 enters at 0. The last case needs a real comparison: INT_MIN - INT_MAX wraps to 1 in 32
  // bits, which would put INT_MIN after INT_MAX.
  const Case cases[] = {
      {"sorted without duplicates", true, false, false, {5, 3, 5, 1}, {0, 0, -1, 0}, {1, 3, 5}},
      {"unsorted with duplicates", false, true, false, {7, 7, 7}, {0, 1, 2}, {7, 7, 7}},
      {"unsorted without duplicates", false, false, false, {7, 2, 7}, {0, 1, -1}, {7, 2}},
      {"sorted descending", true, true, true, {2, 9, 5}, {0, 0, 1}, {9, 5, 2}},
      {"extremes whose difference overflows 32 bits",
       true,
       true,
       false,
       {INT_MAX, INT_MIN, 0, INT_MIN + 1, INT_MAX - 1},
       {0, 0, 1, 1, 3},
       {INT_MIN, INT_MIN + 1, 0, INT_MAX - 1, INT_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XListInt list;
    // The flags are set while the list is empty, so every value is placed under the final rules.
    list.Descending = c.descending;
    list.SetDuplicates(c.duplicates);
    list.SetSorted(c.sorted);
    Ints results;
    for (std::int32_t v : c.added) results.push_back(list.Add(v));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(Values(list), c.values);
  }
}

TEST(XListIntTest, FindStopsAtTheFirstEqualValueItProbes) {
  XListInt list;
  list.SetSorted(true);
  // The values arrive in ascending order, as the binary search needs them.
  for (std::int32_t v : {1, 7, 7, 7, 7, 9}) list.Append(v);
  std::int32_t pos;
  EXPECT_TRUE(list.Find(7, pos));
  EXPECT_EQ(pos, 3);  // the first probe, not the lower bound 1
  EXPECT_EQ(list.Add(7), 3);
  // On a miss pos is the index where the value would go: the list is now 1 7 7 7 7 7 9, so 8
  // belongs at 6, before the 9.
  EXPECT_FALSE(list.Find(8, pos));
  EXPECT_EQ(pos, 6);
  EXPECT_FALSE(list.Find(0, pos));
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(list.IndexOf(9), 6);
  EXPECT_EQ(list.IndexOf(4), -1);

  XListInt empty;
  empty.SetSorted(true);
  EXPECT_FALSE(empty.Find(3, pos));
  EXPECT_EQ(pos, 0);

  // Without Sorted, Locate answers with the first match from the front, and a miss gives Count as
  // the position.
  XListInt unsorted;
  for (std::int32_t v : {4, 2, 4}) unsorted.Append(v);
  EXPECT_TRUE(unsorted.Locate(4, pos));
  EXPECT_EQ(pos, 0);
  EXPECT_FALSE(unsorted.Locate(3, pos));
  EXPECT_EQ(pos, 3);
}

TEST(XListIntTest, SettersSortAndPrune) {
  XListInt list;
  for (std::int32_t v : {3, -1, 3, 2, -1, 3}) list.Append(v);
  list.SetSorted(true);
  EXPECT_EQ(Values(list), (Ints{-1, -1, 2, 3, 3, 3}));
  // Pruning works here because the list is sorted, so equal values are neighbours.
  list.SetDuplicates(false);
  EXPECT_EQ(Values(list), (Ints{-1, 2, 3}));

  XListInt desc;
  desc.Descending = true;
  for (std::int32_t v : {1, 3, 2}) desc.Append(v);
  // Sort orders the values once by Descending, with no need for the Sorted flag.
  desc.Sort();
  EXPECT_EQ(Values(desc), (Ints{3, 2, 1}));

  XListInt runs;
  // The last 5 survives because the 1s separate it from the first two.
  for (std::int32_t v : {5, 5, 1, 1, 1, 5}) runs.Append(v);
  runs.RemoveDuplicates();  // neighbours only
  EXPECT_EQ(Values(runs), (Ints{5, 1, 5}));
}

TEST(XListIntTest, InsertDeleteAndCopies) {
  XListInt list;
  list.Append(1);
  list.Append(3);
  list.Insert(1, 2);
  // An index equal to Count is valid for Insert and adds at the end.
  list.Insert(3, 4);
  EXPECT_EQ(Values(list), (Ints{1, 2, 3, 4}));
  list.Delete(0);
  EXPECT_EQ(Values(list), (Ints{2, 3, 4}));

  const std::int32_t array[] = {9, 8, 9, 7};
  XListInt target;
  target.SetDuplicates(false);
  target.AddArray(10, array);  // limited to the array's length
  EXPECT_EQ(Values(target), (Ints{9, 8, 7}));
  target.AddArray(1, array);
  EXPECT_EQ(target.Count(), 3);

  XListInt sorted;
  sorted.SetSorted(true);
  sorted.Append(100);
  sorted.Assign(target);  // the receiving list's Sorted applies
  EXPECT_EQ(Values(sorted), (Ints{7, 8, 9}));
  // Adding a list to itself leaves the three values instead of doubling them to six.
  sorted.AddList(sorted);
  EXPECT_EQ(sorted.Count(), 3);
}

TEST(XListIntTest, NamesAndErrorTexts) {
  using codepage::Ansi;
  XListInt list;
  list.Append(1);
  struct Case {
    const char* what;
    std::function<void()> call;
    int number;
    std::string text;
  };
  // The list holds one value, so index 1 is already invalid for Get, while Insert would still
  // accept 1 and first fails at 2.
  const Case cases[] = {
      {"Get past the end", [&] { list.Get(1); }, 5008, "XListInt: Indice fuera de rango"},
      {"Delete below 0", [&] { list.Delete(-1); }, 5008, "XListInt: Indice fuera de rango"},
      {"Insert past Count", [&] { list.Insert(2, 0); }, 5009, "XListInt: Indice fuera de buffer"},
      {"capacity above the limit", [&] { list.SetCapacity(XListInt::kMaxCount + 1); }, 5010,
       std::string(Ansi("XListInt: Tamaño mayor del permitido por el sistema").view())},
      {"count above the limit", [&] { list.SetCount(XListInt::kMaxCount + 1); }, 5010,
       std::string(Ansi("XListInt: Tamaño mayor del permitido por el sistema").view())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (auto e = Raised<EListIntError>(c.call)) {
      EXPECT_EQ(e->Number(), c.number);
      EXPECT_EQ(e->Message(), "Error en XList\r\r" + c.text);
    }
  }

  // The text has 39 characters and the added X makes 40; SetName keeps the first 32, which end in
  // "fiche".
  const std::string forty = "Posiciones_de_registro_del_fichero_1234";
  list.SetName(nullptr);
  list.SetName("");
  EXPECT_STREQ(list.Name(), "");
  list.SetName((forty + "X").c_str());
  EXPECT_EQ(std::string(list.Name()), forty.substr(0, 32));
  // A named list puts its name in quotes in the heading, where the unnamed one above gives "Error
  // en XList".
  if (auto e = Raised<EListIntError>([&] { list.Get(5); })) {
    EXPECT_EQ(e->Message(), "Error en la lista  \"" + forty.substr(0, 32) +
                                "\" \r\rXListInt: Indice fuera de rango");
  }
  XListInt empty;
  if (auto e = Raised<EListIntError>([&] { empty.Get(0); })) {
    EXPECT_NE(e->Message().find("XListInt: Indice fuera de rango"), std::string::npos);
  }
}

}  // namespace
}  // namespace velor::foundation
