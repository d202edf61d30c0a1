/*
 * Tests a collection that creates, owns and numbers its items, mostly through a logging subclass
 * that turns each notification and update into a line of text to compare. The items carry a
 * weight, and each logged notification prints it, so the logs also show whether an item was
 * complete when it was announced. Tests clear the log after their set-up so that only the steps
 * under test are compared. Later tests use item classes that throw, or that fill another
 * collection while being built; two globals steer these and must be back at zero and null before
 * other items of those classes are made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qv/ui.h"

using namespace qv;

namespace {

class TThing : public TCollectionItem {
  QV_CLASS(TThing)
 public:
  explicit TThing(TCollection* C) : TCollectionItem(C) {}
  int Weight = 1;  // set by the constructor, so Notify(cnAdded) must come after it
  // Reports a change of this one item, which the log shows as "Update" with its ID. The old weight
  // is not compared, so setting the same value reports again.
  void SetWeight(int W) {
    Weight = W;
    Changed(false);
  }
  // Passing true reports a change of the whole collection, logged as "Update *", where SetWeight
  // names only the item.
  void Touch() { Changed(true); }
  // Accepts TThing and classes derived from it, and copies only the weight, without reporting a
  // change. Null or an item of an unrelated class goes to the inherited Assign, which raises the
  // EConvertError that AssignCopiesItemsInOneBracket expects.
  void Assign(const TPersistent* Source) override {
    if (Source != nullptr && Source->InheritsFrom(TThing::StaticClass())) {
      Weight = static_cast<const TThing*>(Source)->Weight;
      return;
    }
    TCollectionItem::Assign(Source);
  }
};
QV_DEFINE_CLASS(TThing, TCollectionItem, (MakeInstance<TThing, TCollection>), nullptr, 0)

class THeavyThing : public TThing {
  QV_CLASS(THeavyThing)
 public:
  // The weight is 1 until this body runs, so a notification sent from a base constructor would log
  // w1 instead of w100.
  explicit THeavyThing(TCollection* C) : TThing(C) { Weight = 100; }
};
QV_DEFINE_CLASS(THeavyThing, TThing, (MakeInstance<THeavyThing, TCollection>), nullptr, 0)

// Records every notification and update as text: "cnAdded 3 w1" (ID and weight), "Update 3", "Update *".
class TLog : public TCollection {
  QV_CLASS(TLog)
 public:
  explicit TLog(TClass ItemClass = TThing::StaticClass(), TPersistent* AOwner = nullptr)
      : TCollection(ItemClass, AOwner) {}
  std::vector<std::string> Events;
  // Counts the events that begin with Prefix: rfind with position 0 can match only at the start.
  // "Update" therefore counts both "Update 3" and "Update *".
  int Seen(const std::string& Prefix) const {
    return static_cast<int>(
        std::count_if(Events.begin(), Events.end(), [&](const std::string& e) { return e.rfind(Prefix, 0) == 0; }));
  }

 protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    // As<> checks that the item is whole (its own class) at every notification.
    const TThing* thing = As<TThing>(Item);
    Events.push_back(EnumName(Action) + " " + std::to_string(Item->GetID()) + " w" + std::to_string(thing->Weight));
  }
  // A null item stands for the collection as a whole.
  void Update(TCollectionItem* Item) override {
    Events.push_back("Update " + (Item != nullptr ? std::to_string(Item->GetID()) : std::string("*")));
  }
};
QV_DEFINE_CLASS(TLog, TCollection, nullptr, nullptr, 0)

// Positions and IDs as the collection reports them.
std::vector<int32_t> Ids(const TCollection& C) {
  std::vector<int32_t> ids;
  int32_t i = 0;
  for (const TCollectionItem* item : C) {
    EXPECT_EQ(item->GetIndex(), i++);
    ids.push_back(item->GetID());
  }
  return ids;
}

}  // namespace

TEST(TCollection, AddInsertAndIdentity) {
  TLog c;
  TCollectionItem* a = c.Add();
  TCollectionItem* b = c.Insert(0);
  TCollectionItem* d = c.Insert(1);
  EXPECT_EQ(c.Count(), 3);
  // IDs follow creation and positions follow insertion: Add gives {0}, Insert(0) gives {1, 0}, and
  // Insert(1) gives {1, 2, 0}.
  EXPECT_EQ(Ids(c), (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(c[0], b);
  EXPECT_EQ(c.FindItemID(2), d);
  EXPECT_EQ(c.FindItemID(7), nullptr);
  EXPECT_EQ(a->GetCollection(), &c);
  EXPECT_EQ(a->GetOwner(), &c);
  EXPECT_EQ(c.Events, (std::vector<std::string>{"cnAdded 0 w1", "Update *", "cnAdded 1 w1", "Update *", "cnAdded 2 w1",
                                                "Update *"}));
  // With three items, Insert takes 0 to 3, where 3 appends, while Delete takes only 0 to 2.
  EXPECT_THROW(c.Insert(4), EListError);
  EXPECT_THROW(c.GetItem(-1), EListError);
  EXPECT_THROW(c.Delete(3), EListError);
}

TEST(TCollection, EveryRemovalExtractsOnce) {
  TLog c;
  for (int i = 0; i < 4; ++i) c.Add();
  TLog other;
  c.Events.clear();

  c.Delete(1);                          // ID 1
  delete c.GetItem(0);                  // ID 0, deleted directly
  c.GetItem(0)->SetCollection(&other);  // ID 2, moved: extracted here, added there, not deleted
  c.Clear();                            // ID 3
  // Deletion logs extracting, then deleting, then the update. Item 2 has no cnDeleting entry
  // because it only changed collections.
  EXPECT_EQ(c.Events, (std::vector<std::string>{"cnExtracting 1 w1", "cnDeleting 1 w1", "Update *", "cnExtracting 0 w1",
                                                "cnDeleting 0 w1", "Update *", "cnExtracting 2 w1", "Update *",
                                                "cnExtracting 3 w1", "cnDeleting 3 w1", "Update *"}));
  EXPECT_EQ(other.Events, (std::vector<std::string>{"cnAdded 0 w1", "Update *"}));
  EXPECT_EQ(other.GetItem(0)->GetID(), 0);  // a new ID in its new collection
  c.Events.clear();
  c.Clear();  // nothing to do, nothing reported
  EXPECT_TRUE(c.Events.empty());
}

TEST(TCollection, BracketsDeferUpdateToTheOutermostEnd) {
  TLog c;
  auto* first = static_cast<TThing*>(c.Add());
  c.Events.clear();
  first->SetWeight(2);
  first->Touch();
  // A change outside any bracket is reported at once: the item's own ID for SetWeight, the
  // asterisk for Touch.
  EXPECT_EQ(c.Events, (std::vector<std::string>{"Update 0", "Update *"}));

  c.Events.clear();
  c.BeginUpdate();
  {
    // This is the second level, inside the BeginUpdate above. Closing it at the end of the block
    // brings the count from 2 to 1, so nothing may be reported yet.
    TCollectionUpdate inner(c);
    for (int i = 0; i < 100; ++i) static_cast<TThing*>(c.Add())->SetWeight(i);
    first->SetIndex(50);
    c.Exchange(0, 1);
    c.Delete(3);
    c.Changed();
  }
  EXPECT_EQ(c.UpdateCount(), 1);
  EXPECT_EQ(c.Seen("Update"), 0);
  c.EndUpdate();
  // A hundred additions, the weights, the move, the exchange, the deletion and the explicit
  // Changed all end in one update.
  EXPECT_EQ(c.Seen("Update"), 1);
  EXPECT_EQ(c.Events.back(), "Update *");
  // The first item's cnAdded was cleared from the log before the bracket, so only the loop's
  // hundred remain.
  EXPECT_EQ(c.Seen("cnAdded"), 100);  // notifications are not update work: they still come one by one
  c.Events.clear();
  c.EndUpdate();  // unmatched: ignored
  EXPECT_TRUE(c.Events.empty());
}

TEST(TCollection, BracketClosesWhenAnExceptionPasses) {
  TLog c;
  try {
    TCollectionUpdate bracket(c);
    c.Add();
    // There is one item, so index 5 throws while the bracket is open. Unwinding destroys the
    // bracket, which must bring the count to 0 and still send the held update for the Add.
    c.GetItem(5);
  } catch (const EListError&) {
  }
  EXPECT_EQ(c.UpdateCount(), 0);
  EXPECT_EQ(c.Events.back(), "Update *");
}

// Random insertions, deletions and moves against a plain vector of IDs: positions stay exact, whichever side
// of the queue the collection renumbers.
TEST(TCollection, IndexesFollowEveryReordering) {
  TLog c;
  std::vector<int32_t> model;
  // The fixed seed repeats the same steps on each run, so the step number in a failure message is
  // enough to find the spot again.
  std::mt19937 rng(7);
  for (int step = 0; step < 3000; ++step) {
    int n = c.Count();
    // Gives 0 to bound - 1. The bound must be above zero, since a remainder by zero is undefined.
    auto pick = [&](int bound) { return static_cast<int32_t>(rng() % static_cast<unsigned>(bound)); };
    // Below three items the step is forced to be an addition, so pick(n) and n - 1 in the other
    // cases have items to work on.
    switch (n < 3 ? 0 : pick(6)) {
      case 0:
        model.push_back(c.Add()->GetID());
        break;
      case 1: {
        // The range is n + 1 because inserting at n, just past the last item, is allowed.
        int32_t at = pick(n + 1);
        model.insert(model.begin() + at, c.Insert(at)->GetID());
        break;
      }
      case 2: {
        int32_t at = step % 3 == 0 ? 0 : pick(n);  // often the rolling-window case
        c.Delete(at);
        model.erase(model.begin() + at);
        break;
      }
      case 3: {
        // The target is the position after the item has been taken out, which the model copies by
        // erasing first and inserting second. Moving 0 to 2 in {a, b, c, d} leaves {b, c, d}, then
        // {b, c, a, d}.
        int32_t from = pick(n), to = pick(n);
        c.GetItem(from)->SetIndex(to);
        int32_t id = model[static_cast<size_t>(from)];
        model.erase(model.begin() + from);
        model.insert(model.begin() + to, id);
        break;
      }
      case 4: {
        int32_t i = pick(n), j = pick(n);
        c.Exchange(i, j);
        std::swap(model[static_cast<size_t>(i)], model[static_cast<size_t>(j)]);
        break;
      }
      default:
        // Deletes the item itself instead of asking the collection, whose count and positions must
        // follow all the same.
        delete c.GetItem(n - 1);
        model.pop_back();
        break;
    }
    if (step % 100 == 0) {
      ASSERT_EQ(Ids(c), model) << "step " << step;
    }
  }
  EXPECT_EQ(Ids(c), model);
  // The function tells whether a comes before b, so greater IDs come first, matching std::greater
  // on the model.
  c.Sort([](const TCollectionItem* a, const TCollectionItem* b) { return a->GetID() > b->GetID(); });
  std::sort(model.begin(), model.end(), std::greater<>());
  EXPECT_EQ(Ids(c), model);
}

TEST(TCollection, AssignCopiesItemsInOneBracket) {
  TLog source;
  for (int w : {3, 5, 8}) static_cast<TThing*>(source.Add())->SetWeight(w);
  TLog target;
  target.Add();
  target.Events.clear();
  target.Assign(&source);
  ASSERT_EQ(target.Count(), 3);
  EXPECT_EQ(static_cast<TThing*>(target[2])->Weight, 8);
  // The one old item is extracted and three are added and filled, yet the bracket inside Assign
  // leaves a single update.
  EXPECT_EQ(target.Seen("Update"), 1);
  EXPECT_EQ(target.Seen("cnExtracting"), 1);

  // Items of another class still go through the item's Assign.
  TLog heavy(THeavyThing::StaticClass());
  heavy.Add();
  EXPECT_EQ(heavy.Events[0], "cnAdded 0 w100");  // announced once the item is whole
  // THeavyThing inherits from TThing, so TThing::Assign accepts it and copies the weight of 100.
  target.Assign(&heavy);
  EXPECT_EQ(static_cast<TThing*>(target[0])->Weight, 100);
  TCollection plain(TCollectionItem::StaticClass());
  plain.Add();
  try {
    // A plain TCollectionItem is not a TThing, so the item's Assign passes it to the inherited
    // one, which throws in the middle of the copy. The count of 0 checked below shows that the
    // bracket was closed on the way out.
    target.Assign(&plain);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TCollectionItem to a TThing");
  }
  EXPECT_EQ(target.UpdateCount(), 0);

  TThing loose(nullptr);
  EXPECT_THROW(target.Assign(&loose), EConvertError);
  // Relies on an item 0 being there after the failed assignments. Source weights are 3, 5 and 8,
  // so index 1 brings 5.
  target.SetItem(0, static_cast<TThing*>(source[1]));
  EXPECT_EQ(static_cast<TThing*>(target[0])->Weight, 5);
}

namespace {
// Holds its collection by value and passes itself as the owner. The published name "Things", not
// the field's name, is what appears in an item's name path.
class TBox : public TComponent {
  QV_CLASS(TBox)
 public:
  explicit TBox(TComponent* AOwner) : TComponent(AOwner), FThings(TThing::StaticClass(), this) {}
  TCollection* GetThings() { return &FThings; }
  static void Published(TPropertyList& L) { L.AddObject("Things", &TBox::GetThings); }

 private:
  TCollection FThings;
};
QV_DEFINE_CLASS(TBox, TComponent, nullptr, &TBox::Published, 0)

class TAbstractThing : public TCollectionItem {
  QV_CLASS(TAbstractThing)
};
QV_DEFINE_CLASS(TAbstractThing, TCollectionItem, nullptr, nullptr, 0)
}  // namespace

TEST(TCollection, NamePathsAndBadClasses) {
  TBox box(nullptr);
  box.SetName("Box1");
  box.GetThings()->Add();
  TCollectionItem* second = box.GetThings()->Add();
  EXPECT_EQ(box.GetThings()->GetOwner(), &box);
  EXPECT_EQ(second->GetNamePath(), "Box1.Things[1]");
  EXPECT_EQ(second->GetDisplayName(), "TThing");
  TCollection loose(TThing::StaticClass());
  // Without an owner there is no property to name, so the path falls back to the class name.
  EXPECT_EQ(loose.GetNamePath(), "TCollection");

  EXPECT_THROW(TCollection{TComponent::StaticClass()}, EInvalidArgument);
  EXPECT_THROW(TCollection{nullptr}, EInvalidArgument);
  TCollection abstract(TAbstractThing::StaticClass());
  try {
    abstract.Add();
    ADD_FAILURE();
  } catch (const EInvalidArgument& e) {
    EXPECT_EQ(e.Message(), "Cannot create an item of the abstract class TAbstractThing");
  }
  // The refused Add must leave no half-made entry.
  EXPECT_EQ(abstract.Count(), 0);
}

// Every change of positions is reported, inside brackets too, with the range of positions that may hold
// other items (-1: to the end).
TEST(TCollection, ItemsMovedCoversEveryShiftedPosition) {
  class TMoves : public TCollection {
   public:
    TMoves() : TCollection(TThing::StaticClass()) {}
    std::vector<std::pair<int32_t, int32_t>> Moves;

   protected:
    // Records the ranges as they arrive, so the test can compare both their order and their
    // limits.
    void ItemsMoved(int32_t First, int32_t Last) noexcept override { Moves.emplace_back(First, Last); }
  } c;
  using Moves = std::vector<std::pair<int32_t, int32_t>>;
  c.BeginUpdate();
  for (int i = 0; i < 5; ++i) c.Add();
  EXPECT_EQ(c.Moves, (Moves{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  c.Moves.clear();
  c.GetItem(4)->SetIndex(1);
  c.Exchange(0, 3);
  c.Delete(2);
  c.Insert(1);
  c.Sort([](const TCollectionItem* A, const TCollectionItem* B) { return A->GetID() > B->GetID(); });
  c.EndUpdate();
  // The move from 4 to 1 gives {1, 4}; the exchange gives {0, 0} and {3, 3}; the deletion gives
  // {2, -1}. Insert(1) on the remaining four items reports twice, {4, 4} for the new item at the
  // end and {1, 4} for its move into place. The sort gives {0, -1}.
  EXPECT_EQ(c.Moves, (Moves{{1, 4}, {0, 0}, {3, 3}, {2, -1}, {4, 4}, {1, 4}, {0, -1}}));
}

namespace {

// An item whose constructor can fail, and one whose constructor fills another collection.
int FailNextConstruction = 0;
class TFragile : public TThing {
  QV_CLASS(TFragile)
 public:
  // Throws when the TThing part is already built, so that part's destructor runs and the item has
  // to leave the collection again.
  explicit TFragile(TCollection* C) : TThing(C) {
    if (FailNextConstruction > 0 && --FailNextConstruction == 0) throw EListError("refused");
  }
};
QV_DEFINE_CLASS(TFragile, TThing, (MakeInstance<TFragile, TCollection>), nullptr, 0)

TCollection* Side = nullptr;
class TBuilder : public TThing {
  QV_CLASS(TBuilder)
 public:
  // Adds to a second collection, then makes an item with no collection, all while the first
  // collection is still creating this one. Each must end up where it belongs.
  explicit TBuilder(TCollection* C) : TThing(C) {
    if (Side != nullptr) {
      Side->Add();
      Extra = std::make_unique<TThing>(nullptr);
    }
  }
  std::unique_ptr<TThing> Extra;
};
QV_DEFINE_CLASS(TBuilder, TThing, (MakeInstance<TBuilder, TCollection>), nullptr, 0)

}  // namespace

// Items stay valid wherever they go, whichever collection goes first: moved to another collection, moved out
// of any, deleted directly, made while another collection is being filled, or refused by their constructor.
TEST(TCollection, ItemsOutliveTheirCollectionAndLeaveNothingBehind) {
  for (bool homeGoesFirst : {true, false}) {
    SCOPED_TRACE(homeGoesFirst);
    auto home = std::make_unique<TLog>();
    auto other = std::make_unique<TLog>();
    for (int i = 0; i < 100; ++i) home->Add();
    auto* moved = static_cast<TThing*>(home->GetItem(10));
    auto* loose = static_cast<TThing*>(home->GetItem(20));
    moved->SetCollection(other.get());
    loose->SetCollection(nullptr);
    // Two items have already left, so index 30 now holds the item with ID 32. With this deletion
    // 97 of the 100 remain.
    delete home->GetItem(30);
    moved->SetWeight(5);
    loose->SetWeight(6);
    EXPECT_EQ(home->Count(), 97);
    if (homeGoesFirst) home.reset();
    EXPECT_EQ(moved->Weight, 5);
    EXPECT_EQ(loose->Weight, 6);
    // An item taken out of all collections has no owner, so the test must delete it; the moved one
    // goes with its new collection.
    delete loose;
    other.reset();
    // Does nothing when home went first, as the pointer is already null.
    home.reset();
  }

  TLog fragile(TFragile::StaticClass());
  fragile.Add();
  FailNextConstruction = 1;
  EXPECT_THROW(fragile.Add(), EListError);
  EXPECT_EQ(fragile.Count(), 1);
  fragile.Add();
  EXPECT_EQ(Ids(fragile).size(), 2u);

  TLog side;
  TLog builders(TBuilder::StaticClass());
  Side = &side;
  for (int i = 0; i < 40; ++i) builders.Add();
  // Cleared before the local collection it points to goes out of scope.
  Side = nullptr;
  EXPECT_EQ(side.Count(), 40);
  EXPECT_EQ(builders.Count(), 40);
}

// Emptying a collection and filling it again, with deletions in between, keeps every item whole.
TEST(TCollection, RefillingAfterClearKeepsItemsWhole) {
  TLog c;
  for (int round = 0; round < 3; ++round) {
    // Writes the field directly, so no change is reported for the weight.
    for (int i = 0; i < 5000; ++i) static_cast<TThing*>(c.Add())->Weight = i;
    // The list closes up after each deletion, so a rising index removes every second item: weights
    // 0, 2, 4 and so on up to 1998.
    for (int i = 0; i < 1000; ++i) c.Delete(i);
    for (int i = 0; i < 500; ++i) static_cast<TThing*>(c.Add())->Weight = -i;
    int32_t sum = 0;
    for (const TCollectionItem* item : c) sum += static_cast<const TThing*>(item)->Weight;
    // 5000 - 1000 + 500 = 4500. The sum is 12497500 - 999000 - 124750 = 11373750, which fits in 32
    // bits; reading each weight for it touches each remaining item.
    EXPECT_EQ(c.Count(), 4500);
    EXPECT_NE(sum, 0);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
  }
}
