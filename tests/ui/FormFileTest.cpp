/*
 * Exercises writing a form to JSON text and reading it back, using sample components that publish
 * properties of many kinds. Setters and Loaded append to a shared trace, and a shared counter
 * follows living TSample objects, so the tests can check the order of a read and that a refused
 * one leaves nothing behind. BuildForm fills a form whose two samples refer to each other; other
 * tests feed hand-written JSON to ReadForm and look up the result with Sample. The trace outlives
 * a single test, so a test that compares it must clear it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "qv/ui.h"

using namespace qv;

// Form text may hold an ordinal instead of a name, so the order counts: "Shape": 1 reads as
// shSquare, while 3 is refused as outside 0 to 2.
enum TSampleShape : uint8_t { shCircle, shSquare, shTriangle };
// In a set, names and ordinals may be mixed: ["sfItalic", 0] reads as sfBold and sfItalic, since
// sfBold has ordinal 0.
enum TSampleFlag : uint8_t { sfBold, sfItalic, sfUnderline };
namespace qv {
// Names are matched to enumerators by position, so a new enumerator needs its name at the same
// place in this list. The tests expect these spellings in the written text and in the error
// messages.
QV_ENUM_NAMES(TSampleShape, "shCircle", "shSquare", "shTriangle")
QV_ENUM_NAMES(TSampleFlag, "sfBold", "sfItalic", "sfUnderline")
}  // namespace qv
using TSampleFlags = TSet<TSampleFlag>;

namespace {

// What the sample components did, in order.
std::vector<std::string>& Trace() {
  // Made on first use and kept until the process ends, so entries pile up across tests run
  // together.
  static std::vector<std::string> T;
  return T;
}
// Raised by the constructor of TSample and lowered by its destructor. Tests expect 0 after a
// refused read, so a sample must not outlive the test that made it.
int& LiveSamples() {
  static int N = 0;
  return N;
}

// Written as a nested object inside its owner's properties, and also alone through
// WriteProperties. It is registered although it is no component, so that a form entry naming it
// can be checked to fail.
class TSamplePen : public TPersistent {
  QV_CLASS(TSamplePen)
 public:
  uint32_t GetColor() const { return FColor; }
  void SetColor(uint32_t V) { FColor = V; }
  float GetWidth() const { return FWidth; }
  void SetWidth(float V) { FWidth = V; }
  static void Published(TPropertyList& L) {
    // A colour is written as text, 0xFFFF0000 as "#FFFF0000". The default must equal the initial
    // value of FColor: a value at its default is left out of the text, and a new pen then keeps
    // what its field starts with.
    L.AddColor("Color", &TSamplePen::GetColor, &TSamplePen::SetColor).Default(0xFF000000u);
    L.Add("Width", &TSamplePen::GetWidth, &TSamplePen::SetWidth).Default(1.0f);
  }

 private:
  uint32_t FColor = 0xFF000000u;
  float FWidth = 1;
};
QV_DEFINE_CLASS(TSamplePen, TPersistent, &MakeInstanceNoOwner<TSamplePen>, &TSamplePen::Published, 0)

// Written as one string; "bad" is refused.
class TSampleIcon : public TPersistent {
  QV_CLASS(TSampleIcon)
 public:
  // Makes the object appear in the form as a single JSON string instead of a nested object with
  // properties.
  bool IsStreamedAsString() const override { return true; }
  std::string GetStreamString() const override { return Data; }
  void SetStreamString(const std::string& V) override {
    // Throws before Data is assigned, so a refused string leaves the old value. The reader puts
    // the path in front: "S1.Icon: not an icon".
    if (V == "bad") throw EConvertError("not an icon");
    Data = V;
  }
  std::string Data;
};
// Neither a factory nor a property list is given: the icon is a member of TSample, and its whole
// content passes through the stream string.
QV_DEFINE_CLASS(TSampleIcon, TPersistent, nullptr, nullptr, 0)

class TSamplePoint : public TCollectionItem {
  QV_CLASS(TSamplePoint)
 public:
  // The parameter type has to match the TCollection named in the MakeInstance arguments of the
  // class definition below.
  explicit TSamplePoint(TCollection* C) : TCollectionItem(C) {}
  double GetX() const { return X; }
  void SetX(double V) { X = V; }
  std::string GetLabel() const { return Label; }
  void SetLabel(const std::string& V) { Label = V; }
  TComponent* GetLink() const { return Link; }
  void SetLink(TComponent* V) { Link = V; }
  static void Published(TPropertyList& L) {
    L.Add("X", &TSamplePoint::GetX, &TSamplePoint::SetX).Default(0.0);
    L.Add("Label", &TSamplePoint::GetLabel, &TSamplePoint::SetLabel).Default("");
    // Written as the name of the component and set after the components have been read. A null
    // link is left out, which is why an untouched item is written as {}.
    L.AddReference("Link", &TSamplePoint::GetLink, &TSamplePoint::SetLink);
  }
  double X = 0;
  std::string Label;
  TComponent* Link = nullptr;  // not kept clear: the tests delete no linked component
};
// The parentheses around MakeInstance keep the preprocessor from taking the comma between the
// template arguments as a separator of macro arguments.
QV_DEFINE_CLASS(TSamplePoint, TCollectionItem, (MakeInstance<TSamplePoint, TCollection>), &TSamplePoint::Published, 0)

class TSamplePoints : public TCollection {
  QV_CLASS(TSamplePoints)
 public:
  // Handing over the class of TSamplePoint makes Add create items of that type; the static_casts
  // from TCollectionItem in the tests rely on it.
  explicit TSamplePoints(TPersistent* AOwner) : TCollection(TSamplePoint::StaticClass(), AOwner) {}
  bool GetSorted() const { return Sorted; }
  void SetSorted(bool V) { Sorted = V; }
  int32_t GetLimit() const { return Limit; }
  // Removes nothing by itself. Items already present stay until the next add, so a form must give
  // "Limit" before "items" for it to act during the read.
  void SetLimit(int32_t V) { Limit = V; }
  static void Published(TPropertyList& L) {
    L.Add("Sorted", &TSamplePoints::GetSorted, &TSamplePoints::SetSorted).Default(false);
    L.Add("Limit", &TSamplePoints::GetLimit, &TSamplePoints::SetLimit).Default(0);
  }
  bool Sorted = false;
  int32_t Limit = 0;  // a rolling window: adding past it deletes the first item

 protected:
  // Trims after the base class has handled the new item. With Limit 1, adding a second item makes
  // Count() 2, and Delete(0) destroys the first while the form is still being read. The test for
  // cnAdded keeps other notifications from deleting anything, and a Limit of 0 means no limit.
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    TCollection::Notify(Item, Action);
    if (Action == cnAdded && Limit > 0 && Count() > Limit) Delete(0);
  }
};
QV_DEFINE_CLASS(TSamplePoints, TCollection, nullptr, &TSamplePoints::Published, 0)

// One published property of every kind.
class TSample : public TComponent {
  QV_CLASS(TSample)
 public:
  // The points get this sample as their owner. The counter is raised last, once base and members
  // are built, so it pairs exactly with the destructor.
  explicit TSample(TComponent* AOwner) : TComponent(AOwner), FPoints(this) { ++LiveSamples(); }
  ~TSample() override { --LiveSamples(); }

  int32_t GetCount() const { return FCount; }
  void SetCount(int32_t V) {
    // Refuses the value before storing it. The reader adds the place to this text, giving
    // "S1.Count: Count must not be negative".
    if (V < 0) throw EInvalidArgument("Count must not be negative");
    FCount = V;
  }
  double GetRatio() const { return FRatio; }
  void SetRatio(double V) { FRatio = V; }
  float GetScale() const { return FScale; }
  void SetScale(float V) { FScale = V; }
  float GetSide() const { return FSide; }
  void SetSide(float V) { FSide = std::max(V, 0.0f); }  // clamps, as control sizes do
  bool GetActive() const { return FActive; }
  void SetActive(bool V) { FActive = V; }
  std::string GetCaption() const { return FCaption; }
  void SetCaption(const std::string& V) {
    FCaption = V;
    TComponentState s = ComponentState();
    // The suffix needs both states at once, so an entry such as "A.Caption loading" proves that
    // the setter ran inside a read. It also shows that the component had its name before its
    // properties were set.
    Trace().push_back(GetName() + ".Caption" + (s.Contains(csLoading) && s.Contains(csReading) ? " loading" : ""));
  }
  uint32_t GetColor() const { return FColor; }
  void SetColor(uint32_t V) { FColor = V; }
  TSampleShape GetShape() const { return FShape; }
  void SetShape(TSampleShape V) { FShape = V; }
  TSampleFlags GetFlags() const { return FFlags; }
  void SetFlags(TSampleFlags V) { FFlags = V; }
  TSamplePen* GetPen() { return &FPen; }
  TSamplePoints* GetPoints() { return &FPoints; }
  TSample* GetBuddy() const { return FBuddy; }
  // Drops the notification from the old buddy before asking the new one for it. The request is
  // what lets Notification clear FBuddy when the buddy is destroyed; without it the pointer would
  // dangle, and the next call would use it to unsubscribe. Null is accepted and traced as well.
  void SetBuddy(TSample* V) {
    if (FBuddy != nullptr) FBuddy->RemoveFreeNotification(this);
    FBuddy = V;
    if (V != nullptr) V->FreeNotification(this);
    Trace().push_back(GetName() + ".Buddy");
  }
  TStringList* GetLines() { return &FLines; }
  TSampleIcon* GetIcon() { return &FIcon; }

  void Notification(TComponent* C, TOperation Op) override {
    TComponent::Notification(C, Op);
    // The buddy is going away, so the pointer is simply cleared, without RemoveFreeNotification
    // and without a trace entry.
    if (Op == opRemove && C == FBuddy) FBuddy = nullptr;
  }
  void Loaded() override {
    TComponent::Loaded();
    // Naming the buddy here shows that references were already resolved when Loaded ran, as in
    // "A.Loaded buddy B".
    Trace().push_back(GetName() + ".Loaded" + (FBuddy != nullptr ? " buddy " + FBuddy->GetName() : ""));
  }

  static void Published(TPropertyList& L) {
    // Each default below repeats the initial value of its field. If the two differed, a property
    // left out as default would come back with another value. The order of these calls is also the
    // order in which properties are written.
    L.Add("Count", &TSample::GetCount, &TSample::SetCount).Default(0);
    L.Add("Ratio", &TSample::GetRatio, &TSample::SetRatio).Default(0.0);
    L.Add("Scale", &TSample::GetScale, &TSample::SetScale).Default(1.0f);
    // Size() marks a length in pixels: reading refuses NaN, infinities and values past the pixel
    // limit. A negative size is let through to the setter, which makes it 0.
    L.Add("Side", &TSample::GetSide, &TSample::SetSide).Default(10.0f).Size();
    // The default is true, so the value that has to appear in the text is false.
    L.Add("Active", &TSample::GetActive, &TSample::SetActive).Default(true);
    L.Add("Caption", &TSample::GetCaption, &TSample::SetCaption).Default("");
    L.AddColor("Color", &TSample::GetColor, &TSample::SetColor).Default(0xFF000000u);
    L.Add("Shape", &TSample::GetShape, &TSample::SetShape).Default(shCircle);
    L.Add("Flags", &TSample::GetFlags, &TSample::SetFlags).Default(TSampleFlags{});
    // Objects have a getter but no setter: reading fills the member that the sample already holds
    // instead of replacing it.
    L.AddObject("Pen", &TSample::GetPen);
    L.AddObject("Points", &TSample::GetPoints);
    // The type of the target is checked when the name is resolved, so naming a TOther fails with
    // "O1 is a TOther, not a TSample".
    L.AddReference("Buddy", &TSample::GetBuddy, &TSample::SetBuddy);
    // A string list is written as a JSON array with one string for each line, and errors give the
    // index, as in "S1.Lines[1]".
    L.AddObject("Lines", &TSample::GetLines);
    L.AddObject("Icon", &TSample::GetIcon);
  }

 private:
  int32_t FCount = 0;
  double FRatio = 0;
  float FScale = 1;
  float FSide = 10;
  bool FActive = true;
  std::string FCaption;
  uint32_t FColor = 0xFF000000u;
  TSampleShape FShape = shCircle;
  TSampleFlags FFlags;
  TSamplePen FPen;
  TSamplePoints FPoints;
  TSample* FBuddy = nullptr;
  TStringList FLines;
  TSampleIcon FIcon;
};
QV_DEFINE_CLASS(TSample, TComponent, (MakeInstance<TSample, TComponent>), &TSample::Published, 0)

class TOther : public TComponent {
  QV_CLASS(TOther)
 public:
  explicit TOther(TComponent* AOwner) : TComponent(AOwner) {}
};
// Publishes nothing of its own. The tests use it as a component of the wrong type for a Buddy, and
// as one without a name.
QV_DEFINE_CLASS(TOther, TComponent, (MakeInstance<TOther, TComponent>), nullptr, 0)

const TClassRegistration Registrations[] = {TClassRegistration(TSample::StaticClass()),
                                            TClassRegistration(TOther::StaticClass()),
                                            TClassRegistration(TSamplePen::StaticClass())};

// Callers use the result without a null check, so the name must belong to a TSample in that form.
TSample* Sample(const TComponent& Form, const char* Name) { return As<TSample>(Form.FindComponent(Name)); }

// A form with every property of S1 away from its default, S2 at its defaults but for odd numbers and a
// reference back.
void BuildForm(TForm& Form) {
  // The form given to the constructor owns the sample and frees it, so nothing here is deleted by
  // hand.
  auto* s1 = new TSample(&Form);
  s1->SetName("S1");
  auto* s2 = new TSample(&Form);
  s2->SetName("S2");
  s1->SetCount(42);
  // The sum is not the double nearest to 0.3. It takes 17 significant digits, 0.30000000000000004,
  // to read back as the same value.
  s1->SetRatio(0.1 + 0.2);
  // Must be written as 0.1. Widened to double first, it would show the digits of
  // 0.10000000149011612.
  s1->SetScale(0.1f);
  s1->SetActive(false);
  // Covers UTF-8 characters of two, three and four bytes, along with quotes and a line break,
  // which JSON requires to be escaped.
  s1->SetCaption("Grüße, 世界 😀 \"quoted\"\n");
  s1->SetColor(0x801F77B4u);
  s1->SetShape(shTriangle);
  s1->SetFlags({sfBold, sfUnderline});
  s1->GetPen()->SetColor(0xFFFF0000u);
  s1->GetPoints()->SetSorted(true);
  // Gives the labels "P0" and "P1", as the index is taken after Add. The second number is far
  // outside the range of a float, so X must stay a double all the way.
  for (double x : {1.5, -2e300}) {
    auto* p = static_cast<TSamplePoint*>(s1->GetPoints()->Add());
    p->X = x;
    p->Label = "P" + std::to_string(p->GetIndex());
  }
  s1->GetPoints()->Add();  // all defaults, still one entry
  s1->SetBuddy(s2);
  s1->GetLines()->SetText("first\nsecond\n");
  s1->GetIcon()->Data = "data:image/png;base64,AAAA";
  // JSON has no number for NaN or infinity, so these two values are written as the strings "NaN"
  // and "-Inf".
  s2->SetRatio(std::numeric_limits<double>::quiet_NaN());
  s2->SetScale(-std::numeric_limits<float>::infinity());
  // Closes a circle: whichever sample comes first in the text names one that does not exist yet
  // when it is read.
  s2->SetBuddy(s1);
}

}  // namespace

TEST(FormFile, WritesDefaultsAwayAndEveryKindInItsForm) {
  TForm form;
  BuildForm(form);
  std::string text = WriteForm(form);
  // Some fragments include the character after the value to pin its end: "0.1," would not match a
  // longer run of digits. The "{}" followed by a line break is the third point, which keeps its
  // place although it has nothing to write.
  for (const char* fragment : {"\"qvchart\": 1",
                               "\"class\": \"TSample\"",
                               "\"name\": \"S1\"",
                               "\"Count\": 42",
                               "\"Ratio\": 0.30000000000000004",
                               "\"Scale\": 0.1,",
                               "\"Active\": false",
                               "\"Color\": \"#801F77B4\"",
                               "\"Shape\": \"shTriangle\"",
                               "\"sfBold\",\n",
                               "\"Pen\": {\n",
                               "\"Color\": \"#FFFF0000\"\n",
                               "\"Sorted\": true,\n",
                               "\"X\": -2e+300",
                               "\"items\": [",
                               "{}\n",
                               "\"Buddy\": \"S2\"",
                               "\"first\",",
                               "\"Icon\": \"data:image/png;base64,AAAA\"",
                               "\"Ratio\": \"NaN\"",
                               "\"Scale\": \"-Inf\"",
                               "Grüße, 世界 😀"})
    EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\n" << text;
  // The name of a component stands under the lower-case key "name" of its entry and must not show
  // up again among the properties.
  EXPECT_EQ(text.find("\"Name\""), std::string::npos);
  EXPECT_EQ(text.find("\"Width\""), std::string::npos);  // the pen's width is at its default
  // S2 writes only what differs, in declaration order.
  size_t s2 = text.find("\"name\": \"S2\"");
  // The search starts at the entry of S2, because S1 does write a caption further up.
  EXPECT_EQ(text.find("\"Caption\"", s2), std::string::npos);
  EXPECT_LT(text.find("\"Ratio\"", s2), text.find("\"Buddy\"", s2));
}

TEST(FormFile, RoundTripKeepsThePublishedState) {
  std::string first;
  {
    // The block destroys the original form before its text is read, so the new form cannot lean on
    // components of the old one.
    TForm form;
    BuildForm(form);
    first = WriteForm(form);
  }
  auto form = ReadForm(first);
  // Equal texts cover all that is published, but an error made alike in both directions would go
  // unseen. The checks below therefore look at the values themselves.
  EXPECT_EQ(WriteForm(*form), first);
  TSample* s1 = Sample(*form, "S1");
  TSample* s2 = Sample(*form, "S2");
  EXPECT_EQ(s1->GetRatio(), 0.1 + 0.2);
  EXPECT_EQ(s1->GetScale(), 0.1f);
  EXPECT_EQ(s1->GetCaption(), "Grüße, 世界 😀 \"quoted\"\n");
  // The outer parentheses keep the comma inside the braces from splitting the macro arguments.
  EXPECT_EQ(s1->GetFlags(), (TSampleFlags{sfBold, sfUnderline}));
  EXPECT_EQ(s1->GetBuddy(), s2);
  EXPECT_EQ(s2->GetBuddy(), s1);
  // Stops the test on a wrong count, since item 1 is used just below.
  ASSERT_EQ(s1->GetPoints()->Count(), 3);
  EXPECT_EQ(static_cast<TSamplePoint*>(s1->GetPoints()->GetItem(1))->X, -2e300);
  EXPECT_EQ(s1->GetLines()->Count(), 2);
  // NaN compares unequal to itself, so EXPECT_EQ could not be used here.
  EXPECT_TRUE(std::isnan(s2->GetRatio()));
  EXPECT_EQ(s2->GetScale(), -std::numeric_limits<float>::infinity());
}

TEST(FormFile, ReadsInFileOrderThenResolvesThenLoads) {
  // Entries left by earlier tests in the same process would otherwise come first in the
  // comparison.
  Trace().clear();
  // A names B before B exists. The input also takes accepted variants: 2.0 for an integer, a
  // colour of six digits, an ordinal for an enumeration member, and null for a reference.
  auto form = ReadForm(R"({
    "qvchart": 1,
    "components": [
      { "class": "TSample", "name": "A",
        "properties": { "Buddy": "B", "Caption": "a", "Count": 2.0, "Color": "#1F77B4",
                        "Shape": 1, "Flags": ["sfItalic", 0], "Lines": [] } },
      { "class": "TSample", "name": "B", "properties": { "Caption": "b", "Ratio": "Inf", "Buddy": null } },
      { "class": "TOther" }
    ]
  })",
                       {.Designing = true});
  // Captions are set in file order. The null Buddy of B is set ahead of A's, whose name has to
  // wait until B has been read. The Loaded calls follow when both references are in place.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"A.Caption loading", "B.Caption loading", "B.Buddy", "A.Buddy",
                                               "A.Loaded buddy B", "B.Loaded"}));
  TSample* a = Sample(*form, "A");
  EXPECT_EQ(a->GetCount(), 2);
  // Without alpha digits the colour is opaque: "#1F77B4" gains FF in front.
  EXPECT_EQ(a->GetColor(), 0xFF1F77B4u);
  EXPECT_EQ(a->GetShape(), shSquare);
  EXPECT_EQ(a->GetFlags(), (TSampleFlags{sfBold, sfItalic}));
  EXPECT_EQ(Sample(*form, "B")->GetRatio(), HUGE_VAL);
  ASSERT_EQ(form->ComponentCount(), 3);
  EXPECT_EQ(form->GetComponent(2)->GetName(), "");
  // Comparing the whole set shows that the loading and reading states are gone again and that the
  // designing state reached the unnamed component too.
  for (int32_t i = 0; i < form->ComponentCount(); ++i)
    EXPECT_EQ(form->GetComponent(i)->ComponentState(), TComponentState{csDesigning});
  EXPECT_EQ(form->ComponentState(), TComponentState{csDesigning});
}

// A collection that drops items while it is read: references read inside dropped items are not set.
TEST(FormFile, ReferencesInDroppedItemsAreSkipped) {
  // Both items name S1, but with Limit 1 the adding of the second destroys the first. Setting the
  // first link afterwards would write into a freed item, so the reader has to forget it.
  auto form = ReadForm(R"({"components": [{"class": "TSample", "name": "S1", "properties": {
      "Points": {"Limit": 1, "items": [{"X": 1, "Link": "S1"}, {"X": 2, "Link": "S1"}]}}}]})");
  TSamplePoints* points = Sample(*form, "S1")->GetPoints();
  ASSERT_EQ(points->Count(), 1);
  auto* p = static_cast<TSamplePoint*>(points->GetItem(0));
  EXPECT_EQ(p->X, 2);
  EXPECT_EQ(p->Link, Sample(*form, "S1"));
}

TEST(FormFile, BadInputNamesTheComponentAndThePath) {
  struct Case {
    const char* Components;  // the "components" array, or a whole document when it starts with '!'
    // Searched for anywhere in the message, so a case may give just the part that matters to it.
    const char* Fragment;
  };
  const Case cases[] = {
      {"!{\n  \"qvchart\": 1,\n  \"components\": [\n    {\"class\": \"TSample\",}\n  ]\n}",
       "Form file: JSON syntax error at line 4, column 25: "},
      {"!{\"qvchart\": 1}", "Form file: missing \"components\""},
      {"!{\"qvchart\": 2, \"components\": []}", "Form file: unsupported version 2"},
      {"!{\"components\": {}}", "\"components\" must be an array"},
      {"![]", "Form file: expected a JSON object, got an array"},
      {R"([{"class": "TNope", "name": "S1"}])", "S1: Class TNope not found"},
      {R"([{"name": "S1"}])", "S1: missing \"class\""},
      {R"([{"class": "TSample", "name": "S1", "props": {}}])", "S1: unknown key \"props\""},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Nope": 1}}])", "S1.Nope: unknown property of TSample"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Count": "3"}}])",
       "S1.Count: expected an integer, got a string"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Count": 1.5}}])", "S1.Count: expected an integer"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Count": 3000000000}}])",
       "S1.Count: 3000000000 is out of range"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Count": -1}}])", "S1.Count: Count must not be negative"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Ratio": "fast"}}])", "S1.Ratio: expected a number"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Active": 1}}])",
       "S1.Active: expected a boolean, got an integer"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Pen": {"Color": "#12"}}}])",
       "S1.Pen.Color: bad colour \"#12\""},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Pen": {"Color": "#GG000000"}}}])",
       "S1.Pen.Color: bad colour"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Pen": 3}}])", "S1.Pen: expected an object"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Shape": "shHexagon"}}])",
       "S1.Shape: unknown member \"shHexagon\" of TSampleShape (one of shCircle, shSquare, shTriangle)"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Flags": ["sfBold", "sfWide"]}}])",
       "S1.Flags: unknown member \"sfWide\" of TSampleFlag"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Flags": "sfBold"}}])", "S1.Flags: expected an array"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Points": {"items": [{"X": 1}, {"X": "a"}]}}}])",
       "S1.Points.items[1].X: expected a number"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Points": {"items": {}}}}])",
       "S1.Points.items: expected an array of items"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Lines": ["a", 2]}}])", "S1.Lines[1]: expected a string"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Icon": "bad"}}])", "S1.Icon: not an icon"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Buddy": "S9"}}])",
       "S1.Buddy: unresolved reference to S9"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Buddy": "O1"}}, {"class": "TOther", "name": "O1"}])",
       "S1.Buddy: O1 is a TOther, not a TSample"},
      {R"([{"class": "TSample", "name": "S1"}, {"class": "TOther", "name": "s1"}])",
       "s1: A component named s1 already exists"},
      {R"([{"class": "TSample", "name": "1abc"}])", "1abc: '1abc' is not a valid component name"},
      {R"([{"class": "TSample"}, 7])", "components[1]: expected an object, got an integer"},
      {R"([{"class": "TSamplePen", "name": "P"}])", "P: TSamplePen is not a component class"},
      // numbers the doubles cannot hold, ordinals outside their enumeration, keys given twice
      {R"([{"class": "TSample", "name": "S1", "properties": {"Ratio": 1e400}}])",
       "S1.Ratio: the number 1e400 is out of range (line 1, column 90)"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Points": {"items": [{"X": -2e999}]}}}])",
       "S1.Points.items[0].X: the number -2e999 is out of range"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Shape": 200}}])",
       "S1.Shape: ordinal 200 is out of range for TSampleShape (0 to 2)"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Shape": 3}}])", "S1.Shape: ordinal 3 is out of range"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Flags": [1, 5]}}])",
       "S1.Flags: ordinal 5 is out of range for TSampleFlag (0 to 2)"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Count": 1, "Count": 2}}])",
       "S1.Count: duplicate key \"Count\""},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Pen": {"Width": 1, "Width": 2}}}])",
       "S1.Pen.Width: duplicate key"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Points": {"items": [], "items": []}}}])",
       "S1.Points.items: duplicate key"},
      {R"([{"class": "TSample", "name": "S1", "name": "S2"}])", "S1: duplicate key \"name\""},
      {"!{\"qvchart\": 1, \"components\": [], \"components\": []}", "Form file: duplicate key \"components\""},
      // sizes: NaN and infinities are refused, as are sizes past the limit, with the number as given
      {R"([{"class": "TSample", "name": "S1", "properties": {"Side": "NaN"}}])",
       "S1.Side: \"NaN\" is not a size: Side must be a finite number of pixels"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Side": "-Inf"}}])", "S1.Side: \"-Inf\" is not a size"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Side": 1e9}}])",
       "S1.Side: a size of 1e9 pixels is larger than the limit of 20000 pixels"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Side": 20001}}])", "a size of 20001 pixels"},
      // the nearest name, and the members of a small enumeration
      {R"([{"class": "TSample", "name": "S1", "properties": {"Cuont": 1}}])",
       "S1.Cuont: unknown property of TSample; did you mean Count?"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"caption": "x"}}])", "did you mean Caption?"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Points": {"itmes": []}}}])",
       "S1.Points.itmes: unknown property of TSamplePoints; did you mean items?"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Shape": "shSqare"}}])",
       "S1.Shape: unknown member \"shSqare\" of TSampleShape; did you mean shSquare? (one of shCircle, shSquare, "
       "shTriangle)"},
      {R"([{"class": "TSampel", "name": "S1"}])", "S1: Class TSampel not found; did you mean TSample?"},
      {R"([{"class": "TZzzzzzzzz", "name": "S1"}])", "S1: Class TZzzzzzzzz not found"},
      // dates where a number goes
      {R"([{"class": "TSample", "name": "S1", "properties": {"Ratio": "2003-02-30"}}])",
       "S1.Ratio: expected a number or an ISO 8601 date"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Ratio": "2003-09-19T14:30:00+02:00"}}])",
       "got the string \"2003-09-19T14:30:00+02:00\""},
      {R"([{"class": 7, "name": "S1"}])", "components[0]: \"class\" must be a class name, got an integer"},
      // control characters from the file are written as escapes
      {R"([{"class": "TSample", "name": "a\u0000b"}])", "\"a\\u0000b\": 'a\\u0000b' is not a valid component name"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Shape": "\u001b[31mred"}}])",
       "unknown member \"\\u001B[31mred\" of TSampleShape"},
      {R"([{"class": "TSample", "name": "S1", "properties": {"Co\nunt": 1}}])", "S1.\"Co\\nunt\": unknown property"},
  };
  for (const Case& c : cases) {
    // The text put in front of an array is 29 characters long, and the case with 1e400 counts on
    // it: the number starts at column 61 of its own text, hence column 90. Changing this wrapper
    // shifts that expectation.
    std::string json = c.Components[0] == '!' ? std::string(c.Components + 1)
                                              : std::string("{\"qvchart\": 1, \"components\": ") + c.Components + "}";
    try {
      // The returned form is a temporary and dies at the end of the statement, so the count of
      // samples below holds even if the input is wrongly accepted.
      ReadForm(json);
      ADD_FAILURE() << "accepted: " << json;
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(c.Fragment), std::string::npos) << e.Message() << "\nexpected: " << c.Fragment;
      // A message must hold no control characters, not even a line break. The cast matters where
      // char is signed: bytes of UTF-8 characters would be negative there and count as less than
      // 0x20.
      EXPECT_TRUE(std::none_of(e.Message().begin(), e.Message().end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
      })) << e.Message();
      EXPECT_EQ(std::string(e.what()), e.Message());  // nothing cut short
    }
    // The exception may come after samples were created, so this checks that the unfinished form
    // and its components were freed.
    EXPECT_EQ(LiveSamples(), 0) << "left behind by " << json;
  }
}

TEST(FormFile, FilesAndSingleObjects) {
  std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/FormFileTest.json";
  {
    TForm form;
    BuildForm(form);
    WriteFormFile(form, path);
    auto read = ReadFormFile(path);
    EXPECT_EQ(WriteForm(*read), WriteForm(form));
  }
  // The temporary stream is closed at the end of the statement, so the whole text is in the file
  // before it is read. Opening it also discards the form written above.
  std::ofstream(path)
      << "{\"components\": [{\"class\": \"TSample\", \"name\": \"X\", \"properties\": {\"Count\": []}}]}";
  try {
    ReadFormFile(path);
    ADD_FAILURE();
  } catch (const EReadError& e) {
    // Errors from a file carry its path in front of the message that reading from memory gives.
    EXPECT_EQ(e.Message(), path + ": X.Count: expected an integer, got an array");
  }
  EXPECT_THROW(ReadFormFile(path + ".missing"), EReadError);
  EXPECT_THROW(WriteFormFile(TForm(), std::string(QV_TEST_OUTPUT_DIR) + "/no/such/dir/x.json"), EWriteError);

  TSamplePen pen;
  pen.SetWidth(2.5f);
  // A single object is written without the frame of a form. The colour is at its default, so the
  // width stands alone.
  EXPECT_EQ(WriteProperties(pen), "{\n  \"Width\": 2.5\n}\n");
  TSamplePen copy;
  // Fills an object that already exists; properties missing from the text keep the values it has.
  ReadProperties(copy, WriteProperties(pen));
  EXPECT_EQ(copy.GetWidth(), 2.5f);
  EXPECT_THROW(ReadProperties(copy, "{\"Width\": true}"), EReadError);

  // A reference to a component outside the written form is left out.
  TForm form, elsewhere;
  auto* s = new TSample(&form);
  s->SetName("S");
  auto* outside = new TSample(&elsewhere);
  outside->SetName("Far");
  // The buddy belongs to the other form, so its name could not be resolved when this text is read.
  // At the end of the test that form is destroyed first, and the notification then clears the
  // pointer held here.
  s->SetBuddy(outside);
  EXPECT_EQ(WriteForm(form).find("Buddy"), std::string::npos);
}

namespace {

// Properties must be a complete JSON object, braces included. The case for the file size also uses
// the length of the result as its limit.
std::string OneSample(const std::string& Properties) {
  return R"({"qvchart": 1, "components": [{"class": "TSample", "name": "S1", "properties": )" + Properties + "}]}";
}

}  // namespace

// Each limit refuses the first input past it with one line, and accepts the input at it. The limits are small
// here so that nothing huge is made.
TEST(FormFile, LimitsRefuseOnePastEach) {
  struct Case {
    const char* Name;
    TFormLimits Limits;
    std::string AtLimit, PastLimit;
    const char* Fragment;
  };
  // Starts from the default limits and lets Set tighten one of them, so a refusal can be put down
  // to that limit.
  const auto limits = [](auto Set) {
    TFormLimits l;
    Set(l);
    return l;
  };
  const std::string points3 = R"({"Points": {"items": [{}, {}, {}]}})";
  const std::string points4 = R"({"Points": {"items": [{}, {}, {}, {}]}})";
  // Each pair differs by as little as the limit can tell: "{ }" is one byte longer than "{}", and
  // the empty array under X opens an eighth level where seven are allowed. Captions and lines of a
  // string list fall under TextLength, while the icon, streamed as a string, falls under
  // DataLength.
  const Case cases[] = {
      {"file size", limits([](TFormLimits& l) { l.FileSize = OneSample("{}").size(); }), OneSample("{}"),
       OneSample("{ }"), "Form file: the text of "},
      // document, components, entry, properties, Points, items, item: seven levels
      {"depth", limits([](TFormLimits& l) { l.Depth = 7; }), OneSample(points3),
       OneSample(R"({"Points": {"items": [{"Label": "a"}, {"X": []}]}})"),
       "S1.Points.items[1].X: nested more than 7 levels deep (the limit of a form)"},
      {"text", limits([](TFormLimits& l) { l.TextLength = 8; }), OneSample(R"({"Caption": "abcdefgh"})"),
       OneSample(R"({"Caption": "abcdefghi"})"),
       "S1.Caption: a string of 9 bytes is longer than the limit of 8 bytes for a text"},
      {"string list", limits([](TFormLimits& l) { l.TextLength = 8; }), OneSample(R"({"Lines": ["abcdefgh"]})"),
       OneSample(R"({"Lines": ["a", "abcdefghi"]})"), "S1.Lines[1]: a string of 9 bytes is longer than the limit"},
      {"data", limits([](TFormLimits& l) { l.DataLength = 8; }), OneSample(R"({"Icon": "12345678"})"),
       OneSample(R"({"Icon": "123456789"})"), "S1.Icon: a string of 9 bytes is longer than the limit of 8 bytes"},
      {"items", limits([](TFormLimits& l) { l.CollectionItems = 3; }), OneSample(points3), OneSample(points4),
       "S1.Points.items: more than 3 items (the limit of one collection)"},
      {"size", limits([](TFormLimits& l) { l.PixelSize = 100; }), OneSample(R"({"Side": 100})"),
       OneSample(R"({"Side": 100.5})"), "S1.Side: a size of 100.5 pixels is larger than the limit of 100 pixels"},
  };
  for (const Case& c : cases) {
    TFormReadOptions options;
    options.Limits = c.Limits;
    // Shows that the limit itself is still allowed; a check with "greater or equal" would fail
    // here.
    EXPECT_NO_THROW(ReadForm(c.AtLimit, options)) << c.Name;
    try {
      ReadForm(c.PastLimit, options);
      ADD_FAILURE() << c.Name << " accepted";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(c.Fragment), std::string::npos) << c.Name << ": " << e.Message();
    }
    EXPECT_EQ(LiveSamples(), 0) << c.Name;
  }

  // A file past the size limit is refused before it is read.
  std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/FormFileTooLarge.json";
  const std::string text = OneSample("{}");
  std::ofstream(path) << text;
  TFormReadOptions options;
  // One byte less than the file holds, so the file is too large by the smallest possible amount.
  options.Limits.FileSize = text.size() - 1;
  try {
    ReadFormFile(path, options);
    ADD_FAILURE();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), path + ": the form file of " + std::to_string(text.size()) +
                               " bytes is larger than the limit of " + std::to_string(text.size() - 1) +
                               " bytes for a form");
  }
  // The defaults are far beyond a real chart.
  const TFormLimits defaults;
  // Pins the defaults, so changing one means changing this test. The cases for bad input also
  // count on 20000 pixels, since they expect a size of 20001 to be refused.
  EXPECT_EQ(defaults.FileSize, uint64_t{1} << 30);
  EXPECT_EQ(defaults.CollectionItems, 100000000);
  EXPECT_EQ(defaults.PixelSize, 20000);
}

// Properties given before the class and the name wait for them, and read as they would in the usual order.
TEST(FormFile, PropertiesBeforeTheClassReadTheSame) {
  // Holds a nested object, a collection, a list, a string object and a reference, so that each of
  // these is held back too. Buddy names the sample itself, whose name comes later in the second
  // text.
  const std::string properties = R"({"Count": 3, "Ratio": 0.25, "Active": false, "Caption": "c", "Flags": ["sfItalic"],
      "Pen": {"Color": "#FF112233"}, "Points": {"Sorted": true, "items": [{"X": 1.5, "Label": "p"}, {}]},
      "Lines": ["x", "y"], "Buddy": "S1", "Icon": "data:"})";
  {
    auto usual = ReadForm(R"({"components": [{"class": "TSample", "name": "S1", "properties": )" + properties + "}]}");
    auto late =
        ReadForm(R"({"components": [{"properties": )" + properties + R"(, "name": "S1", "class": "TSample"}]})");
    EXPECT_EQ(WriteForm(*late), WriteForm(*usual));
    EXPECT_EQ(Sample(*late, "S1")->GetBuddy(), Sample(*late, "S1"));
  }
  try {
    // The error lies inside properties that come before the class. The message must still give the
    // name and the item index, though neither the name nor the class was known when that text was
    // passed.
    ReadForm(
        R"({"components": [{"properties": {"Points": {"items": [{}, {"X": []}]}}, "name": "S1", "class": "TSample"}]})");
    ADD_FAILURE();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "S1.Points.items[1].X: expected a number, got an array");
  }
  EXPECT_EQ(LiveSamples(), 0);
}

TEST(FormFile, FloatsReadIsoDatesAndSizesClamp) {
  // A date becomes a count of days with the time as a fraction: 14:30 is 14.5 / 24, about
  // 0.604167, which gives the 37883.604166666664 expected below.
  auto form = ReadForm(OneSample(R"({"Ratio": "2003-09-19T14:30:00", "Scale": "2003-09-19", "Side": -5})"));
  TSample* s = Sample(*form, "S1");
  EXPECT_DOUBLE_EQ(s->GetRatio(), EncodeDateTime(2003, 9, 19, 14, 30, 0, 0));
  // The cast brings the expected value to the type of Scale; a whole number of this size fits a
  // float exactly.
  EXPECT_EQ(s->GetScale(), static_cast<float>(EncodeDate(2003, 9, 19)));
  EXPECT_EQ(s->GetSide(), 0);  // a negative size is clamped by the setter
  // Written back as the number of days.
  EXPECT_NE(WriteForm(*form).find("\"Ratio\": 37883.604166666664"), std::string::npos) << WriteForm(*form);
}

// Line and column of a syntax error and of a number out of range are the same whether the text is read from
// memory or from a file in pieces, also far past the first piece.
TEST(FormFile, PositionsInLargeFilesAreExact) {
  std::string padding;
  for (int i = 0; i < 100000; ++i) padding += "   \n";  // 400,000 bytes: more than one piece
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/FormFilePositions.json";
  const struct {
    std::string Text, Expected;
  } cases[] = {
      {"{\"components\": [\n" + padding + "  {\"class\": \"TSample\",}]}",
       "Form file: JSON syntax error at line 100002, column 23: "},
      {"{\"components\": [\n" + padding + R"(  {"class": "TSample", "name": "S1", "properties": {"Ratio": 1e999}}]})",
       "S1.Ratio: the number 1e999 is out of range (line 100002, column 62)"},
      {"{\"components\": [" + std::string(300000, ' ') + "{\"name\": \"ä\", \"class\": x}]}",
       "Form file: JSON syntax error at line 1, column 300040: "},
  };
  for (const auto& c : cases) {
    // Both stay empty if the input is accepted, and the comparisons after the two reads then fail.
    std::string fromMemory, fromFile;
    try {
      ReadForm(c.Text);
    } catch (const EReadError& e) {
      fromMemory = e.Message();
    }
    // Binary mode keeps each line break as one byte on every platform, so the file holds the same
    // bytes as the text in memory.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.Text;
    try {
      ReadFormFile(path);
    } catch (const EReadError& e) {
      fromFile = e.Message();
    }
    // Position 0 means that the message starts with the expected text; what the parser adds after
    // it is left open.
    EXPECT_EQ(fromMemory.find(c.Expected), 0u) << fromMemory;
    EXPECT_EQ(fromFile, path + ": " + fromMemory);
  }
}

TEST(FormFile, AWriteThatFailsMidwayNamesTheFileAndTheCause) {
  TForm form;
  auto* s = new TSample(&form);
  s->SetName("S");
  // 3 << 20 is 3,145,728 bytes, far more than the 65,536 allowed below, so the write breaks off
  // with part of the form already written.
  s->SetCaption(std::string(3 << 20, 'x'));  // written in more than one piece
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/FormFileTooLarge.json";
  // The test of the limits writes a file of the same name. Removing it lets the last check speak
  // for this write alone; a file that is not there is no error.
  std::filesystem::remove(path);
  try {
    // Declared inside the try block, so that unwinding restores the old limit before the handler
    // runs and before anything else is written by the test.
    qvtest::TFileSizeLimit limit(1 << 16);
    WriteFormFile(form, path);
    ADD_FAILURE() << "no error";
  } catch (const EWriteError& e) {
    // Takes the wording from the C library, since the text for an error number differs between
    // platforms.
    EXPECT_EQ(e.Message(), "cannot write '" + path + "': " + std::strerror(EFBIG));
  }
  // The part that did get written must not stay behind as a broken form.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FormFile, WritingToAStreamGivesTheSameTextAndReportsFailure) {
  TForm form;
  BuildForm(form);
  std::ostringstream out;
  WriteForm(form, out);
  EXPECT_EQ(out.str(), WriteForm(form));
  std::ostringstream broken;
  // A stream in this state ignores output and, by default, throws nothing, so WriteForm has to
  // look at the state itself to report the failure.
  broken.setstate(std::ios::badbit);
  EXPECT_THROW(WriteForm(form, broken), EWriteError);
}
