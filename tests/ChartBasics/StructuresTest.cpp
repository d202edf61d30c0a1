#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qv/ChartBasics.h"

using namespace qv;

namespace {

// Watches other nodes through raw pointers that free notification clears.
class TNode : public TGCollectionItem {
  QV_CLASS(TNode)
 public:
  explicit TNode(TCollection* C) : TGCollectionItem(C) {}
  void Watch(TNode* Other) {
    Watched.push_back(Other);
    FreeNotification(Other);
  }
  void Unwatch(TNode* Other) {
    Watched.erase(std::remove(Watched.begin(), Watched.end(), Other), Watched.end());
    RemoveFreeNotification(Other);
  }
  void Assign(const TPersistent* Source) override {
    if (Source != nullptr && Source->InheritsFrom(TNode::StaticClass())) {
      Weight = static_cast<const TNode*>(Source)->Weight;
      return;
    }
    TGCollectionItem::Assign(Source);
  }
  std::vector<TNode*> Watched;
  std::vector<std::string> Heard;
  int Weight = 0;

 protected:
  void Notification(TGCollectionItem* Item) override {
    TGCollectionItem::Notification(Item);
    Heard.push_back(Item->ClassName());  // the dying item is still whole
    Watched.erase(std::remove(Watched.begin(), Watched.end(), Item), Watched.end());
  }
};
QV_DEFINE_CLASS(TNode, TGCollectionItem, (MakeInstance<TNode, TCollection>), nullptr, 0)

class TNodes : public TGCollection {
  QV_CLASS(TNodes)
 public:
  TNodes() : TGCollection(TNode::StaticClass()) {}
  TNode* Node(int32_t I) const { return static_cast<TNode*>(GetItem(I)); }
};
QV_DEFINE_CLASS(TNodes, TGCollection, nullptr, nullptr, 0)

// A collection that refuses to assign itself, so the source's AssignTo is asked.
class TPicky : public TCollection {
  QV_CLASS(TPicky)
 public:
  TPicky() : TCollection(TNode::StaticClass()) {}
  void Assign(const TPersistent* Source) override { TPersistent::Assign(Source); }
};
QV_DEFINE_CLASS(TPicky, TCollection, nullptr, nullptr, 0)

class TMark : public TPersistent {
  QV_CLASS(TMark)
 public:
  int Value = 0;
  void Assign(const TPersistent* Source) override {
    if (Source != nullptr && Source->InheritsFrom(TMark::StaticClass())) {
      Value = static_cast<const TMark*>(Source)->Value;
      return;
    }
    TPersistent::Assign(Source);
  }
};
QV_DEFINE_CLASS(TMark, TPersistent, &MakeInstanceNoOwner<TMark>, nullptr, 0)

class TBigMark : public TMark {
  QV_CLASS(TBigMark)
};
QV_DEFINE_CLASS(TBigMark, TMark, &MakeInstanceNoOwner<TBigMark>, nullptr, 0)

}  // namespace

// Three nodes, in one collection or spread over two, each watching the others, deleted in every order (by
// Delete, by delete, by clearing): no survivor keeps a pointer to a deleted one (ASan checks every use).
TEST(TGCollectionItem, LinksSurviveEveryDeletionOrder) {
  for (int way = 0; way < 3; ++way) {
    std::vector<int> order = {0, 1, 2};
    do {
      TNodes a, b;
      TNode* n[3] = {static_cast<TNode*>(a.Add()), static_cast<TNode*>(a.Add()),
                     static_cast<TNode*>((way == 1 ? b : a).Add())};
      bool alive[3] = {true, true, true};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          if (i != j) n[i]->Watch(n[j]);
      for (int victim : order) {
        if (way == 2)
          n[victim]->GetCollection()->Delete(n[victim]->GetIndex());
        else
          delete n[victim];
        alive[victim] = false;
        for (int k = 0; k < 3; ++k)
          if (alive[k]) {
            for (TNode* w : n[k]->Watched) EXPECT_TRUE(alive[std::find(n, n + 3, w) - n]);
            EXPECT_EQ(n[k]->Heard.back(), "TNode");
          }
      }
    } while (std::next_permutation(order.begin(), order.end()));
  }
  // Destroying a whole collection with links inside and across it.
  auto a = std::make_unique<TNodes>();
  TNodes b;
  static_cast<TNode*>(a->Add())->Watch(static_cast<TNode*>(a->Add()));
  TNode* outside = static_cast<TNode*>(b.Add());
  outside->Watch(a->Node(0));
  a.reset();
  EXPECT_TRUE(outside->Watched.empty());
}

TEST(TGCollectionItem, RemovedLinkIsSilentAndLinksCostLittle) {
  TNodes c;
  TNode* x = static_cast<TNode*>(c.Add());
  TNode* y = static_cast<TNode*>(c.Add());
  x->Watch(y);
  x->Unwatch(y);
  c.Delete(1);
  EXPECT_TRUE(x->Heard.empty());
  EXPECT_EQ(sizeof(TGCollectionItem), sizeof(TCollectionItem) + sizeof(void*));
}

TEST(TGCollection, AssignToIsTheFallback) {
  TNodes source;
  for (int w : {4, 9}) static_cast<TNode*>(source.Add())->Weight = w;
  TPicky picky;
  picky.Assign(&source);
  ASSERT_EQ(picky.Count(), 2);
  EXPECT_EQ(static_cast<TNode*>(picky.GetItem(1))->Weight, 9);

  TMark mark;
  try {
    mark.Assign(&source);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TNodes to a TMark");
  }
}

TEST(TQVAssignList, ListOperationsAndAssign) {
  TQVAssignList<int> list;
  for (int v : {5, 7, 5, 9}) list.Add(v);
  EXPECT_EQ(list.IndexOf(5), 0);
  EXPECT_EQ(list.Remove(5), 0);
  EXPECT_EQ(list.Remove(42), -1);
  list.Delete(1);
  EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{7, 9}));
  list[0] = 8;
  EXPECT_THROW(list[2], EListError);
  EXPECT_THROW(list.Delete(-1), EListError);

  TQVAssignList<int> other;
  other.Add(1);
  other.Assign(list);
  EXPECT_EQ(std::vector<int>(other.begin(), other.end()), (std::vector<int>{8, 9}));
  other.Assign(other);
  EXPECT_EQ(other.Count(), 2);
  other.Clear();
  EXPECT_EQ(other.Count(), 0);
}

TEST(ClonePersistentClass, MakesAnObjectOfTheClassWithTheSettings) {
  TMark mark;
  mark.Value = 12;
  auto clone = ClonePersistentClass(&mark, TBigMark::StaticClass());
  EXPECT_EQ(clone->ClassType(), TBigMark::StaticClass());
  EXPECT_EQ(As<TMark>(clone.get())->Value, 12);

  try {
    ClonePersistentClass(&mark, TPersistent::StaticClass());
    ADD_FAILURE();
  } catch (const EInvalidArgument& e) {
    EXPECT_EQ(e.Message(), "Cannot clone into TPersistent: the class has no factory");
  }
  TNodes nodes;
  EXPECT_THROW(ClonePersistentClass(&nodes, TMark::StaticClass()), EConvertError);  // the new object is freed
}

TEST(TQVDictionary, PutGetAndMissingKeys) {
  TQVHashTable<int32_t, int32_t> table;
  TQVDictionary<int32_t, int32_t>& dict = table;
  dict.Put(3, 30);
  dict.Put(3, 31);
  dict.Put(-1, 10);
  EXPECT_EQ(dict.Get(3), 31);
  EXPECT_EQ(dict.Count(), 2);
  int32_t v = 0;
  EXPECT_TRUE(dict.TryGetValue(-1, v));
  EXPECT_EQ(v, 10);
  EXPECT_FALSE(dict.TryGetValue(7, v));
  try {
    dict.Get(7);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "Key 7 not found");
  }
  EXPECT_TRUE(dict.Remove(3));
  EXPECT_FALSE(dict.Remove(3));
  EXPECT_FALSE(dict.ContainsKey(3));
  dict.Clear();
  EXPECT_EQ(dict.Count(), 0);
}
