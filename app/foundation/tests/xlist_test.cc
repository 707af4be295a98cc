// The object lists: growth, capacity and count, events and brackets,
// ownership, errors, sorting, and the self-removing list.
#include "foundation/xlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "raised.h"

namespace velor::foundation {
namespace {

// An object that logs its own destruction.
class Tracked : public TObject {
 public:
  // The log is held by reference and written in the destructor, so it must outlive the object. The
  // tests declare it before the list that owns the objects.
  Tracked(std::vector<int>& log, int id) : log_(log), id_(id) {}
  ~Tracked() override { log_.push_back(id_); }
  int id() const { return id_; }

 private:
  std::vector<int>& log_;
  int id_;
};

// Records the events of a list as "<" (changing) and ">" (change).
struct EventLog {
  std::string seen;
  // The handlers capture this, so the log must stay in place while the list can still fire. Some
  // tests destroy the log before the list, which works because the list drops its handlers before
  // it clears itself.
  void Attach(XCustomList& list) {
    list.OnChanging = [this](XCustomList&) { seen += '<'; };
    list.OnChange = [this](XCustomList&) { seen += '>'; };
  }
};

TEST(XCustomListTest, GrowSequence) {
  XFreeList list;
  std::vector<std::int32_t> seen;
  for (int i = 0; i < 6; ++i) {
    list.Grow();
    seen.push_back(list.Capacity());
  }
  // The capacity starts at 32 and doubles up to 512, and the next step adds 256 to reach 768.
  EXPECT_EQ(seen, (std::vector<std::int32_t>{32, 64, 128, 256, 512, 768}));

  // Adding grows only when full, by the same steps.
  XCustomList plain;  // neither owning nor self-removing
  TObject items[40];
  // Add returns the index of the new item. The 33rd one finds the 32 slots full and takes the
  // capacity to 64.
  for (int i = 0; i < 33; ++i) EXPECT_EQ(plain.Add(&items[i]), i);
  EXPECT_EQ(plain.Capacity(), 64);
  plain.Clear();
  EXPECT_EQ(plain.Capacity(), 0);
  EXPECT_FALSE(plain.OwnsObjects);
  EXPECT_TRUE(list.OwnsObjects);
}

TEST(XCustomListTest, CapacityAndCountFireNoEvents) {
  std::vector<int> freed;
  XFreeList list;
  EventLog events;
  for (int i = 0; i < 5; ++i) list.Add(new Tracked(freed, i));
  // Attached after the five adds, so that events.seen covers the capacity and count calls alone.
  events.Attach(list);

  list.SetCapacity(3);  // below Count: ignored
  EXPECT_EQ(list.Capacity(), 32);
  list.SetCapacity(7);
  EXPECT_EQ(list.Capacity(), 7);
  list.SetCount(10);  // raises the capacity to exactly 10, new slots nil
  EXPECT_EQ(list.Capacity(), 10);
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.Get(9), nullptr);
  list.SetCount(-1);  // ignored
  EXPECT_EQ(list.Count(), 10);
  // Ten slots shrink to three from the end. Slots 9 to 5 are nil and log nothing, then objects 4
  // and 3 are freed in that order.
  list.SetCount(3);  // frees the dropped owned objects
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(freed, (std::vector<int>{4, 3}));
  EXPECT_EQ(events.seen, "");
}

TEST(XCustomListTest, EventsOnlyAtDepthZeroAndOncePerBracket) {
  XCustomList list;
  TObject a, b, c;
  EventLog events;
  events.Attach(list);

  list.Add(&a);
  EXPECT_EQ(events.seen, "<>");
  events.seen.clear();

  // Three changes made at depth two give a single "<". The inner EndUpdate leaves the depth at 1
  // and fires nothing more; the outer one brings it to 0 and fires the ">".
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add(&b);
  list.Insert(0, &c);
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(events.seen, "<");
  EXPECT_EQ(list.UpdateCount(), 1);
  list.EndUpdate();
  EXPECT_EQ(events.seen, "<>");
  EXPECT_EQ(list.UpdateCount(), 0);

  // Operations that change nothing fire nothing.
  events.seen.clear();
  // The list is empty, so reversing and sorting it have nothing to move.
  XCustomList one;
  events.Attach(one);
  one.Reverse();
  one.Sort([](const TObject*, const TObject*) { return 0; });
  EXPECT_EQ(events.seen, "");
  // A failed check fires nothing either.
  EXPECT_THROW(one.Insert(1, &a), EXListError);
  EXPECT_THROW(one.Delete(0), EXListError);
  EXPECT_EQ(events.seen, "");
}

TEST(XCustomListTest, DestructorClearsEventsBeforeClearing) {
  std::vector<int> freed;
  int fired = 0;
  {
    XFreeList list;
    list.Add(new Tracked(freed, 1));
    // The handlers are set after the Add, so a count above 0 could only come from the destructor,
    // which still has an object to free.
    list.OnChanging = [&](XCustomList&) { ++fired; };
    list.OnChange = [&](XCustomList&) { ++fired; };
  }
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(freed, (std::vector<int>{1}));
}

TEST(XCustomListTest, OwnershipOfDeleteRemoveAndClear) {
  std::vector<int> freed;
  XFreeList owning;
  auto* first = new Tracked(freed, 1);
  auto* second = new Tracked(freed, 2);
  auto* third = new Tracked(freed, 3);
  owning.Add(first);
  owning.Add(second);
  owning.Add(third);
  EXPECT_EQ(owning.IndexOf(second), 1);
  // Remove returns the index the object had, and in an owning list it also frees the object, so
  // the pointer second must not be used after this line.
  EXPECT_EQ(owning.Remove(second), 1);
  EXPECT_EQ(freed, (std::vector<int>{2}));
  EXPECT_EQ(owning.Get(1), third);
  owning.Delete(0);
  EXPECT_EQ(freed, (std::vector<int>{2, 1}));
  owning.Clear();
  EXPECT_EQ(freed, (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(owning.Count(), 0);

  // A list that does not own its objects leaves them alone.
  Tracked kept(freed, 9);
  {
    XCustomList borrowing;
    borrowing.Add(&kept);
    borrowing.Delete(0);
  }
  // kept is still alive here and logs its 9 only at the end of the test, so a fourth entry would
  // mean that the list had freed it.
  EXPECT_EQ(freed.size(), 3u);
}

TEST(XCustomListTest, ErrorTexts) {
  using codepage::Ansi;
  XCustomList list;
  TObject a;
  list.Add(&a);
  struct Case {
    const char* what;
    std::function<void()> call;
    int number;
    std::string text;
  };
  // The list holds one item, so Get accepts index 0 alone, while Insert also accepts 1, which
  // appends; 2 is the first index it refuses.
  const Case cases[] = {
      {"Get at Count", [&] { list.Get(1); }, 5002, "Indice fuera de rango"},
      {"Get below 0", [&] { list.Get(-1); }, 5002, "Indice fuera de rango"},
      {"Insert past Count", [&] { list.Insert(2, &a); }, 5003, "Indice fuera de buffer"},
      {"Remove of an absent object", [&] { list.Remove(nullptr); }, 5005, "Elemento no encontrado"},
      {"capacity above the limit", [&] { list.SetCapacity(XCustomList::kMaxCount + 1); }, 5004,
       std::string(Ansi("Tamaño mayor del permitido por el sistema").view())},
      {"count above the limit", [&] { list.SetCount(XCustomList::kMaxCount + 1); }, 5004,
       std::string(Ansi("Tamaño mayor del permitido por el sistema").view())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each call runs twice, because the heading of the message depends on the name: without one it
    // is general, with one it quotes the name. The calls fail without changing the list, so they
    // can be repeated.
    list.Name.clear();
    if (auto e = Raised<EXListError>(c.call)) {
      EXPECT_EQ(e->Number(), c.number);
      EXPECT_EQ(e->Message(), "Error en XList\n\n" + c.text);
    }
    list.Name = "Claves";
    if (auto e = Raised<EXListError>(c.call)) {
      EXPECT_EQ(e->Message(), "Error en la lista  'Claves' \n\n" + c.text);
    }
  }
  XCustomList empty;
  EXPECT_THROW(empty.Last(), EXListError);
}

// Compares instead of subtracting, since a difference could overflow for ids far apart. The casts
// are valid only for lists that hold nothing but Tracked objects, and the same goes for Ids.
int ById(const TObject* a, const TObject* b) {
  int x = static_cast<const Tracked*>(a)->id(), y = static_cast<const Tracked*>(b)->id();
  return x < y ? -1 : (x > y ? 1 : 0);
}

std::vector<int> Ids(const XCustomList& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(static_cast<Tracked*>(list.Get(i))->id());
  return ids;
}

TEST(XCustomListTest, SortReverseAndDescending) {
  std::vector<int> freed;
  XFreeList list;
  for (int id : {5, 1, 4, 2, 3}) list.Add(new Tracked(freed, id));
  // Of 5, 1, 4, 2, 3 the first three become 1, 4, 5, while 2 and 3 stay where they were.
  list.SortCount(ById, 3);  // the first three only
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 4, 5, 2, 3}));
  list.Sort(ById);
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3, 4, 5}));
  // Descending turns the result of the same comparison around, so ById needs no second version.
  // Reverse below swaps positions without regard to this flag.
  list.Descending = true;
  list.Sort(ById);
  EXPECT_EQ(Ids(list), (std::vector<int>{5, 4, 3, 2, 1}));
  list.Reverse();
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3, 4, 5}));
}

// An item of an XOwnList that removes itself from its list when freed.
class SelfRemoving : public TObject {
 public:
  SelfRemoving(XCustomList& list, std::vector<int>& log, int id, bool behaves = true)
      : list_(list), log_(log), id_(id), behaves_(behaves) {
    // The object enters the list while it is being built, which is why the tests can write a bare
    // new: the list frees it later.
    list_.Add(this);
  }
  ~SelfRemoving() override {
    // The id is logged before the object leaves the list, so the log shows the order in which the
    // destructors start.
    log_.push_back(id_);
    // This calls back into the list from the item's destructor, possibly while the list is itself
    // being destroyed. The list must still be usable then, and Remove must not free the object a
    // second time.
    if (behaves_) list_.Remove(this);
  }

 private:
  XCustomList& list_;
  std::vector<int>& log_;
  int id_;
  bool behaves_;
};

TEST(XOwnListTest, DestructorFreesItemsLastFirst) {
  std::vector<int> freed;
  // The list is on the heap so that it can be destroyed in the middle of the test and the log
  // checked afterwards.
  auto* list = new XOwnList;
  new SelfRemoving(*list, freed, 1);
  auto* second = new SelfRemoving(*list, freed, 2);
  new SelfRemoving(*list, freed, 3);
  delete second;  // leaves the list by itself
  EXPECT_EQ(list->Count(), 2);
  delete list;
  // 2 was deleted by hand and had left the list, so the list frees the remaining two from the end:
  // 3, then 1.
  EXPECT_EQ(freed, (std::vector<int>{2, 3, 1}));
}

TEST(XOwnListTest, AnItemThatDoesNotRemoveItselfLosesItsSlot) {
  // Neither a double free (the sanitizer build would see it) nor an endless
  // loop: each item is freed exactly once.
  std::vector<int> freed;
  auto* list = new XOwnList;
  new SelfRemoving(*list, freed, 1);
  // This item is freed but leaves its pointer in the list. The list has to drop that slot itself
  // before it goes on to item 1, or it would meet the freed object again.
  new SelfRemoving(*list, freed, 2, /*behaves=*/false);
  new SelfRemoving(*list, freed, 3);
  delete list;
  EXPECT_EQ(freed, (std::vector<int>{3, 2, 1}));
}

}  // namespace
}  // namespace velor::foundation
