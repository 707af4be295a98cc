/*
 * Exercises TString from its storage up to its events. Storage is a block that strings can share
 * by reference count, that grows in steps and that is copied before a sharer writes to it. A
 * mutator first checks its arguments, then makes the block private, then announces the change,
 * edits and reports the result, and several tests pin that order by looking at counts and recorded
 * events after a failure. Error numbers tell the kinds of refusal apart.
 */
#include "foundation/tstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"

namespace velor::foundation {
namespace {

using codepage::Ansi;
using codepage::Oem;

// Records the events of a string as "<" (OnChanging, with the text before)
// and ">" (OnChange, with the text after).
struct Listener {
  std::vector<std::string> events;
  // The handlers keep a pointer to this listener, so it must stay in place for as long as the
  // string can fire events.
  void Attach(TString& s) {
    s.OnChanging = [this](TString& t) { events.push_back(std::string(1, '<').append(t.View())); };
    s.OnChange = [this](TString& t) { events.push_back(std::string(1, '>').append(t.View())); };
  }
};

// Gives 0 when f raises nothing. An exception of another type is not caught here and fails the
// calling test.
int ErrorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const ETStringError& e) {
    return e.Number();
  }
  return 0;
}

TEST(TString, NewStringHasNoBlock) {
  TString s;
  EXPECT_EQ(s.Data(), nullptr);
  EXPECT_EQ(s.GetText(), nullptr);
  EXPECT_EQ(s.Length(), 0u);
  EXPECT_EQ(s.Capacity(), 0u);
  EXPECT_EQ(s.RefCount(), 1);
  EXPECT_STREQ(s.ClassName(), "TString");
  EXPECT_EQ(s.Str(), "");

  TString t("abc");
  t.Clear();
  EXPECT_NE(t.Data(), nullptr);
  EXPECT_EQ(t.GetText(), nullptr) << "an emptied string gives nil although a block exists";
  EXPECT_EQ(t.Capacity(), 64u) << "clearing keeps the capacity";
}

TEST(TString, ReservationRule) {
  struct Row {
    std::uint32_t request;
    std::int32_t step;
    std::uint32_t capacity;
  };
  // Capacity is the request rounded up to a multiple of the step, with one step as the minimum: 65
  // at step 64 needs two steps, so 128; 10 at step 3 needs four, so 12.
  const Row rows[] = {{0, 64, 64},      {1, 64, 64}, {64, 64, 64}, {65, 64, 128},
                      {1000, 64, 1024}, {10, 1, 10}, {10, 3, 12}};
  for (const Row& r : rows) {
    TString s;
    s.SetGrowStep(r.step);
    s.SetCapacity(r.request);
    EXPECT_EQ(s.Capacity(), r.capacity) << r.request << " step " << r.step;
    EXPECT_EQ(s.Length(), 0u);
  }
  TString s;
  // 200 rounds up to four steps of 64, which is 256, and the smaller request after it changes
  // nothing.
  s.SetCapacity(200);
  s.SetCapacity(10);
  EXPECT_EQ(s.Capacity(), 256u) << "storage never shrinks";

  s.SetGrowStep(256);
  EXPECT_EQ(s.GrowStep(), 64) << "a request of 256 keeps 64";
  s.SetGrowStep(0);
  s.SetGrowStep(-5);
  EXPECT_EQ(s.GrowStep(), 64) << "a step below 1 changes nothing";

  // Rounding 2147483630 up to a multiple of 64 gives 2147483648, one more than a signed 32-bit
  // number can hold.
  EXPECT_EQ(ErrorNumber([] {
              TString t;
              t.SetCapacity(2147483630u);
            }),
            5018);
}

TEST(TString, AppendsGrowByGranules) {
  TString s;
  // Capacity does not count the terminator: 64 characters fit in 64, and the next one asks for a
  // second step.
  for (int i = 0; i < 64; ++i) s.AppendChars('x', 1);
  EXPECT_EQ(s.Capacity(), 64u);
  s.Append("y");
  EXPECT_EQ(s.Capacity(), 128u);
  EXPECT_EQ(s.Length(), 65u);
}

TEST(TString, ShareCloneAndCopyOnWrite) {
  TString a("hola");
  auto b = a.Share();
  EXPECT_EQ(a.RefCount(), 2);
  EXPECT_EQ(b->Data(), a.Data());
  // The write gives b a block of its own first, which is why a keeps its text and both counts fall
  // back to 1.
  b->Append("!");
  EXPECT_EQ(a.Str(), "hola");
  EXPECT_EQ(b->Str(), "hola!");
  EXPECT_EQ(a.RefCount(), 1);
  EXPECT_EQ(b->RefCount(), 1);

  auto c = a.Clone();
  EXPECT_NE(c->Data(), a.Data());
  EXPECT_EQ(c->Str(), "hola");
  EXPECT_EQ(c->RefCount(), 1);

  // A string without a block has nothing to share, so the new string gets its own block at its
  // first write and the source stays without one.
  TString empty;
  auto d = empty.Share();
  d->Append("solo");
  EXPECT_EQ(d->Str(), "solo");
  EXPECT_EQ(empty.Data(), nullptr);

  // Freeing one of two sharers leaves the other with the storage.
  auto e = a.Share();
  e.reset();
  EXPECT_EQ(a.RefCount(), 1);
  EXPECT_EQ(a.Str(), "hola");
}

TEST(TString, RefStringWritesIntoItsOwner) {
  TString owner("ab");
  {
    // A ref string edits the owner's text directly and is left out of the count, so code that
    // reads RefCount cannot see that it exists.
    TString ref(owner, TString::RefTag::kRef);
    ref.Append("cd");
    EXPECT_EQ(owner.Str(), "abcd");
    EXPECT_EQ(owner.RefCount(), 1) << "a ref string does not count";
  }
  EXPECT_EQ(owner.Str(), "abcd") << "freeing the ref leaves the storage";

  // After the owner is shared, a write through the ref copies the owner's
  // storage, never the sharer's, and the ref keeps following the owner.
  TString ref(owner, TString::RefTag::kRef);
  auto sharer = owner.Share();
  ref.Append("e");
  EXPECT_EQ(owner.Str(), "abcde");
  EXPECT_EQ(sharer->Str(), "abcd");
  // This append may give the owner another block. The ref has to look the storage up through its
  // owner each time, since a pointer it had kept could be out of date.
  owner.Append("f");
  ref.Append("g");
  EXPECT_EQ(owner.Str(), "abcdefg");
}

TEST(TString, SelfArgumentsLeaveTheStringUnchanged) {
  TString s("abc");
  // Passing the string itself does nothing. The text would otherwise be doubled here, or lost if
  // it were cleared before being copied.
  s.AppendString(s);
  s.SetString(s);
  EXPECT_EQ(s.Str(), "abc");
  s.Append(s.Data() + 1);  // a source inside the block survives its growth
  EXPECT_EQ(s.Str(), "abcbc");
  // The source is the tail "bc" of "abcbc". Making room at the front moves those very bytes, so
  // the inserted text must be what they held before the move.
  s.Insert(0, s.Data() + 3);
  EXPECT_EQ(s.Str(), "bcabcbc");
}

TEST(TString, PositionChecks) {
  TString s("abcd");
  // Valid positions run from 0 to length - 1, so for four characters 4 is already refused.
  EXPECT_EQ(ErrorNumber([&] { s.GetChar(4); }), 5016);
  EXPECT_EQ(ErrorNumber([&] { s.GetChar(-1); }), 5016);
  EXPECT_EQ(ErrorNumber([&] { s.SetChar(4, 'x'); }), 5016);
  EXPECT_EQ(ErrorNumber([&] { s.Insert(4, "x"); }), 5016) << "append is the way to add at the end";
  EXPECT_EQ(ErrorNumber([&] { s.Delete(4, 1); }), 5016);
  std::int32_t pos;
  EXPECT_EQ(ErrorNumber([&] { s.FindFrom(4, "a", pos); }), 5016);
  // An empty string has no valid position at all, so the search raises and does not answer false.
  EXPECT_EQ(ErrorNumber([&] { TString().Find("a", pos); }), 5016);
  // Writing a zero is allowed past the length but not past the storage: 65 lies beyond the
  // capacity of 64 and has its own error number.
  EXPECT_EQ(ErrorNumber([&] { s.SetChar(65, 0); }), 5017);
  EXPECT_EQ(s.Str(), "abcd");
  EXPECT_EQ(s.GetChar(3), 'd');
}

TEST(TString, ChecksRunBeforeAnyEvent) {
  TString s("abcd");
  Listener l;
  l.Attach(s);
  EXPECT_THROW(s.Insert(9, "x"), ETStringError);
  EXPECT_THROW(s.Delete(-1, 1), ETStringError);
  EXPECT_TRUE(l.events.empty());
}

TEST(TString, GrowthPastTheLimitRaisesBeforeAnything) {
  TString s("abc");
  Listener l;
  l.Attach(s);
  // The sharer makes the order visible: the count can only still be 2 afterwards if the block was
  // not made private.
  auto shared = s.Share();
  EXPECT_EQ(ErrorNumber([&] { s.AppendChars('x', 2147483628u); }), 5018);
  EXPECT_EQ(s.RefCount(), 2) << "the length check runs before MakeUnique";
  // A length of 2147483630 passes that check, but its reservation does not
  // (MakeUnique has run by then, as the mutator order says).
  EXPECT_EQ(ErrorNumber([&] { s.AppendChars('x', 2147483627u); }), 5018);
  EXPECT_EQ(s.Str(), "abc");
  EXPECT_EQ(shared->Str(), "abc");
  EXPECT_TRUE(l.events.empty());
}

TEST(TString, SetCharWithZero) {
  TString s("abcd");
  // A zero inside the text becomes its new end, so the length follows it down to 2.
  s.SetChar(2, 0);
  EXPECT_EQ(s.Str(), "ab");
  EXPECT_EQ(s.Length(), 2u);
  s.SetChar(9, 0);
  EXPECT_EQ(s.Str(), "ab") << "a zero beyond the end changes nothing";
  TString none;
  none.SetChar(0, 0);
  EXPECT_EQ(none.Data(), nullptr) << "no block: nothing is written";
}

TEST(TString, EditingOperations) {
  TString s("hola mundo");
  s.Insert(5, "gran ");
  EXPECT_EQ(s.Str(), "hola gran mundo");
  // At most two characters of the source are taken, so the z stays out.
  s.InsertN(0, "xyz", 2);
  EXPECT_EQ(s.Str(), "xyhola gran mundo");
  s.Delete(0, 2);
  // The count is clipped to what is left: five characters follow position 10, and asking for 100
  // is no error.
  s.Delete(10, 100);
  EXPECT_EQ(s.Str(), "hola gran ");
  s.RemoveSuffix("ran ");
  EXPECT_EQ(s.Str(), "hola g");
  s.RemoveSuffix("G");
  EXPECT_EQ(s.Str(), "hola g") << "case-sensitive";
  s.SetTextN("abcdef", 3);
  EXPECT_EQ(s.Str(), "abc");
  // A null source means no change here and in Append, and a zero fill character adds nothing
  // either. SetBuf below differs: null empties the string.
  s.SetText(nullptr);
  EXPECT_EQ(s.Str(), "abc");
  s.AppendN("defgh", 2).Append(nullptr);
  s.AppendChars('-', 3);
  s.AppendChars(0, 3);
  EXPECT_EQ(s.Str(), "abcde---");
  s.SetBuf(nullptr, 5);
  EXPECT_EQ(s.Length(), 0u);
  s.SetStr("valor");
  s.AppendStr(" mas");
  EXPECT_EQ(s.Str(), "valor mas");
}

TEST(TString, Searching) {
  TString s("Hola mundo");
  std::int32_t pos = -1;
  EXPECT_TRUE(s.Find("mun", pos));
  EXPECT_EQ(pos, 5);
  // The only match starts at 5, before the starting position 6.
  EXPECT_FALSE(s.FindFrom(6, "mun", pos));
  std::int32_t n = -1;
  // The prefix test ignores case and hands back how many characters matched. A null prefix matches
  // with 0.
  EXPECT_TRUE(s.StartsWith("HOLA", n));
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(s.StartsWith(nullptr, n));
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(s.StartsWith("Hola mundo!", n));
  // The caller picks the comparison for a suffix, and the position handed back is where the suffix
  // starts.
  EXPECT_TRUE(s.EndsWith("mundo", StrNCmp, pos));
  EXPECT_EQ(pos, 5);
  EXPECT_FALSE(s.EndsWith("MUNDO", StrNCmp, pos));
  EXPECT_TRUE(s.EndsWith("MUNDO", StrNICmp, pos));
  EXPECT_GT(s.Compare("Hola"), 0);
  EXPECT_EQ(TString().Compare(""), 0) << "nil counts as empty";
  EXPECT_EQ(s.CompareText("HOLA MUNDO"), 0);
  EXPECT_EQ(s.CompareTextN("HOLA", 4), 0);
}

TEST(TString, ReplaceAll) {
  struct Row {
    const char* text;
    const char* find;
    const char* repl;
    const char* result;
    int count;
  };
  // Inserted text is not searched again, or "a" to "aa" would never end; three matches give six
  // letters. A null replacement deletes the matches, and an empty search text matches nothing.
  const Row rows[] = {
      {"aaa", "a", "aa", "aaaaaa", 3},    {"aXbX", "X", "YY", "aYYbYY", 2},
      {"abcabc", "bc", nullptr, "aa", 2}, {"abc", "", "x", "abc", 0},
      {"abc", "z", "x", "abc", 0},        {"", "a", "b", "", 0},
  };
  for (const Row& r : rows) {
    TString s(r.text);
    EXPECT_EQ(s.ReplaceAll(r.find, r.repl), r.count) << r.text;
    EXPECT_EQ(s.Str(), r.result) << r.text;
  }
  TString s("abab");
  Listener l;
  l.Attach(s);
  s.ReplaceAll("b", "c");
  EXPECT_EQ(l.events, (std::vector<std::string>{"<abab", ">acac"}));
}

TEST(TString, OneEventPairPerCompositeOperation) {
  TString s;
  Listener l;
  l.Attach(s);
  // The old text is replaced and the new one arrives in pieces, yet listeners see one change from
  // the empty text to the finished one.
  s.SetFmt("%d-%s-%5C", {12, "ab", '*'});
  EXPECT_EQ(s.Str(), "12-ab-*****");
  EXPECT_EQ(l.events, (std::vector<std::string>{"<", ">12-ab-*****"}));

  l.events.clear();
  s.Append("x");
  EXPECT_EQ(l.events, (std::vector<std::string>{"<12-ab-*****", ">12-ab-*****x"}));

  l.events.clear();
  // Brackets nest by count. One event, the opening one, has been recorded before the inner end;
  // the closing one waits until the count is back at 0.
  s.BeginUpdate();
  s.Append("1");
  s.BeginUpdate();
  s.Append("2");
  s.EndUpdate();
  EXPECT_EQ(l.events.size(), 1u) << "nothing fires inside the brackets";
  s.EndUpdate();
  EXPECT_EQ(l.events.size(), 2u);
  EXPECT_EQ(s.UpdateCount(), 0);
}

TEST(TString, ExceptionInsideFormatStillClosesTheBracket) {
  TString s("a");
  Listener l;
  l.Attach(s);
  // The second directive meets text where it needs an integer. The bracket is closed while the
  // exception passes through, so the listener still learns of the partial text.
  EXPECT_THROW(s.AppendFmt("b%dc%d", {1, "x"}), EVtPrintf);
  EXPECT_EQ(s.Str(), "ab1c") << "output before the exception stays";
  EXPECT_EQ(s.UpdateCount(), 0);
  EXPECT_EQ(l.events, (std::vector<std::string>{"<a", ">ab1c"}));
}

TEST(TString, MutatorOrderSeesPrivateStorageBeforeChanging) {
  TString a("base");
  auto b = a.Share();
  // Starting from 0 means that a handler that never runs fails the test too.
  std::int32_t countSeen = 0;
  b->OnChanging = [&](TString& t) { countSeen = t.RefCount(); };
  b->Append("!");
  EXPECT_EQ(countSeen, 1) << "MakeUnique runs before Changing";
}

TEST(TString, ResourcesAndFormatting) {
  TString s("previo");
  // Loading a missing entry keeps the old text, unlike LoadStrStr, which answers with an empty
  // string.
  s.LoadRes(1);
  EXPECT_EQ(s.Str(), "previo") << "a missing entry leaves the text";
  s.LoadRes(5081);
  EXPECT_EQ(s.Str(), "Falso");
  s.SetResFmt(5066, {3});
  EXPECT_EQ(s.Str(), "Header <H3> incorrecto");
  s.SetResFmt(2, {3});
  EXPECT_EQ(s.Str(), "Header <H3> incorrecto");
  EXPECT_EQ(TString::CreateRes(5080).Str(), "Verdadero");
  EXPECT_EQ(TString::CreateFmt("%03d", {5}).Str(), "005");
  EXPECT_EQ(TString::CreateResFmt(5066, {1}).Str(), "Header <H1> incorrecto");
  s.AppendFmt(nullptr, {1});
  EXPECT_EQ(s.Str(), "Header <H3> incorrecto");
}

TEST(TString, ConcatByArgumentKind) {
  TString other("obj");
  TPersistent plain;
  ShortString ss("ss");
  std::string value = "str";
  TString s;
  // Concat is more lenient than %s: null text and a null object add nothing instead of "(nil)",
  // and an object without text adds its class name instead of raising.
  s.Concat({-5, true, false, 'c', 2.5L, ss, "txt", static_cast<const char*>(nullptr), value, other,
            plain, static_cast<const TObject*>(nullptr)});
  EXPECT_EQ(s.Str(), "-5VerdaderoFalsoc2.5sstxtstrobjTPersistent");
  TString p;
  p.Concat({reinterpret_cast<const void*>(0xabc)});
  EXPECT_EQ(p.Str(), "abc");
}

TEST(TString, AssignCopiesTextOrRaises) {
  TString a("uno"), b;
  b.Assign(a);
  EXPECT_EQ(b.Str(), "uno");
  TPersistent other;
  try {
    b.Assign(other);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "No se puede asignar un TPersistent a un TString");
  }
}

TEST(TString, OemToAnsi) {
  // The accented letters have different byte values in the two code pages, so the comparison fails
  // if the bytes are left as they were.
  TString s(Oem("Camión Ñ").c_str());
  s.OemToAnsi();
  EXPECT_EQ(s.Str(), std::string(Ansi("Camión Ñ").view()));
}

TEST(TString, MoveLeavesAnEmptyString) {
  TString a("texto");
  TString b(std::move(a));
  EXPECT_EQ(b.Str(), "texto");
  // The standard leaves a moved-from object in an unspecified state in general; this class
  // promises more, an empty string that can be written to again.
  EXPECT_EQ(a.Length(), 0u);  // NOLINT: checking the moved-from state
  a.Append("nuevo");
  EXPECT_EQ(a.Str(), "nuevo");
}

}  // namespace
}  // namespace velor::foundation
