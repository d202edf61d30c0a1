/*
 * Pins down the behaviour of lists, string lists, enum sets and class information through their
 * public results. Every test builds its own objects on the stack and shares no state with the
 * others. Within a test, later expectations rely on the changes made by earlier steps.
 */
#include <gtest/gtest.h>

#include "qv/rtl.h"

using namespace qv;

TEST(TStringList, AddObjectsTextAndUpdateBracket) {
  TStringList L;
  int changes = 0;
  L.SetOnChange([&](TObject*) { ++changes; });
  TObject tag;
  // Two additions inside the bracket must reach the change handler as a single notification, sent
  // by the time the bracket closes.
  L.BeginUpdate();
  L.Add("a");
  L.AddObject("b", &tag);
  L.EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(L.Count(), 2);
  EXPECT_EQ(L.IndexOf("b"), 1);
  EXPECT_EQ(L.GetObject(1), &tag);
  EXPECT_EQ(L.Text(), "a\nb\n");
  // CR LF counts as one line break and a lone CR as another, so this gives x, y and z.
  L.SetText("x\r\ny\rz");
  EXPECT_EQ(L.Count(), 3);
  EXPECT_EQ(L[2], "z");
  EXPECT_THROW(L.Get(3), EListError);
  TStringList Copy;
  Copy.Assign(L);
  EXPECT_EQ(Copy.Text(), L.Text());
}

TEST(TList, IndexErrorsAndMoves) {
  TList L;
  int a = 0, b = 0, c = 0;
  L.Add(&a);
  L.Add(&b);
  L.Add(&c);
  L.Move(0, 2);
  // The order is now b, c, a, which is why removing b next reports index 0.
  EXPECT_EQ(L[2], &a);
  EXPECT_EQ(L.Remove(&b), 0);
  EXPECT_EQ(L.IndexOf(&b), -1);
  EXPECT_THROW(L.Delete(5), EListError);
  EXPECT_THROW(L.Insert(-1, &a), EListError);
}

enum TFruit : uint8_t { frApple, frPear, frPlum };
namespace qv {
// The names must follow the declaration order, because a name's position is its ordinal: "frPlum"
// is found at 2.
QV_ENUM_NAMES(TFruit, "frApple", "frPear", "frPlum")
}

TEST(TSet, BitsFollowOrdinals) {
  using TFruits = TSet<TFruit>;
  TFruits s{frApple, frPlum};
  // Ordinals 0 and 2 set bits 1 and 4, which add up to 5.
  EXPECT_EQ(s.ToInt(), 5u);
  EXPECT_TRUE(s.Contains(frPlum));
  EXPECT_FALSE(s.Contains(frPear));
  EXPECT_EQ((s - TFruits{frApple}).ToInt(), 4u);
  EXPECT_EQ((s * TFruits{frApple, frPear}), TFruits{frApple});
  EXPECT_EQ(TFruits::FromInt(2), TFruits{frPear});
  EXPECT_TRUE(TFruits().Empty());
  EXPECT_EQ(EnumName(frPear), "frPear");
  EXPECT_EQ(EnumTypeInfo<TFruit>().OrdinalOf("frPlum"), 2);
  EXPECT_EQ(EnumTypeInfo<TFruit>().OrdinalOf("nope"), -1);
}

TEST(TObject, ClassInformation) {
  TStringList L;
  EXPECT_EQ(L.ClassName(), "TStringList");
  EXPECT_TRUE(L.InheritsFrom(TStrings::StaticClass()));
  EXPECT_TRUE(L.InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(L.InheritsFrom(TList::StaticClass()));
  TObject* o = &L;
  EXPECT_EQ(As<TStrings>(o), &L);
  EXPECT_THROW(As<TList>(o), EInvalidCast);
}
