/*
 * Checks chart value collections, the values in them, the chart series that owns them and the form
 * text that stores a series. The first half builds collections directly, mostly without an owner,
 * and reads back coordinates, ranges, change counts and hit tests. Where marker size matters,
 * TMarkerChart is the owner, and its point values ask it for width, height and whether those are
 * pixels or axis units. The second half builds a small JSON form with SeriesForm, loads it with
 * ReadForm, picks the series out with FindIn, then writes and reads it again to see that the same
 * properties hold.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/rtl.h"
#include "qv/ui.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/FormFile.h"

using namespace qv;

namespace {

// A series with point values and a marker size of its own, standing in for the point series.
class TMarkerChart : public TQVChart, public IQVPointChartOwner {
 public:
  // While the TQVChart constructor runs, virtual calls don't reach this class yet, so values made
  // there can't come from the override below. Recreating them here, once the object is a
  // TMarkerChart, gives Points() the point values it casts to.
  explicit TMarkerChart(TComponent* AOwner) : TQVChart(AOwner) { RecreateChartValues(); }

  // Public and writable, so a test can resize the marker on a live chart. Half of each size lies
  // on either side of the point.
  float MarkerWidth = 10, MarkerHeight = 10;
  // False reads the marker size as axis units, true as pixels.
  bool Fixed = false;

  float GetPointWidth() const override { return MarkerWidth; }
  float GetPointHeight() const override { return MarkerHeight; }
  bool GetFixedSizePoints() const override { return Fixed; }
  TQVPointChartValues* Points() const { return As<TQVPointChartValues>(GetValues()); }

 protected:
  // Passing this as the owner lets the values find their marker sizes through IQVPointChartOwner.
  std::unique_ptr<TQVChartValues> CreateChartValues() override { return std::make_unique<TQVPointChartValues>(this); }
};

// Image values that count the changes reported to their owner.
class TCountingImageValues : public TQV2DImageChartValues {
 public:
  TCountingImageValues() : TQV2DImageChartValues(nullptr) {}
  int Updates = 0;

 protected:
  // Counts first and then forwards, so the base class still does its own work for the change.
  void Update(TCollectionItem* Item) override {
    ++Updates;
    TQV2DImageChartValues::Update(Item);
  }
};

// Returns the X values in collection order, so a test can compare the whole sequence at once.
std::vector<double> Xs(const TQV2DChartValues& Values) {
  std::vector<double> out;
  for (TQV2DChartValue* v : Values) out.push_back(v->GetX());
  return out;
}

}  // namespace

TEST(TQV2DChartValues, AValueIsXAndYAndTheValueIsY) {
  TQV2DChartValues values(nullptr);
  EXPECT_EQ(values.GetDimensionCount(), 2);
  EXPECT_EQ(values.GetDefaultDimension(), 1);
  EXPECT_EQ(values.GetTimeDimension(), 0);
  EXPECT_EQ(values.GetSortByDimension(), 0);
  TQV2DChartValue* v = values.Add(3, 4, "A", 0xFF112233);
  EXPECT_EQ(v->GetX(), 3);
  EXPECT_EQ(v->GetY(), 4);
  EXPECT_EQ(v->GetDefValue(), 4);
  EXPECT_EQ(v->GetCaption(), "A");
  EXPECT_EQ(v->GetColor(), 0xFF112233u);
  // The default dimension is 1, so writing the default value lands in Y and leaves X alone.
  v->SetDefValue(9);
  EXPECT_EQ(v->GetY(), 9);
  v->SetXAsDateTime(EncodeDate(2024, 3, 1));
  EXPECT_EQ(v->GetX(), EncodeDate(2024, 3, 1));
  EXPECT_EQ(values.GetItem(0), v);
  EXPECT_EQ(values[0], v);
  EXPECT_EQ(values.FindItemID(v->GetID()), v);
  EXPECT_EQ(values.FindItemID(1234), nullptr);
}

TEST(TQV2DChartValues, AddingAValueAloneTakesTheLargestXSoFar) {
  TQV2DChartValues values(nullptr);
  values.Add(1.0);
  values.Add(2.0);
  EXPECT_EQ(Xs(values), (std::vector<double>{0, 0}));  // an empty collection starts at 0
  values.Add(7, 5);
  values.Add(8.0);
  EXPECT_EQ(Xs(values), (std::vector<double>{0, 0, 7, 7}));  // the maximum, not the maximum plus one
  EXPECT_EQ(values.GetItem(3)->GetY(), 8);
}

// A plain TCollection has no dimension settings to ask, so the value itself must fall back to two
// coordinates with Y as the default one. The cast is valid because the collection creates items of
// the class it was given.
TEST(TQV2DChartValue, WithoutAChartValuesCollectionValueIsStillY) {
  TCollection plain(TQV2DChartValue::StaticClass());
  auto* v = static_cast<TQV2DChartValue*>(plain.Add());
  EXPECT_EQ(v->GetValueCount(), 2);
  v->SetDefValue(6);
  EXPECT_EQ(v->GetY(), 6);
  EXPECT_EQ(v->GetX(), 0);
  EXPECT_EQ(v->GetDefValue(), 6);

  TCollection plain3(TQV3DChartValue::StaticClass());
  auto* v3 = static_cast<TQV3DChartValue*>(plain3.Add());
  EXPECT_EQ(v3->GetValueCount(), 3);
  v3->SetZ(2);
  EXPECT_EQ(v3->GetZ(), 2);
}

// Coordinates left out are filled in: the two-number form leaves Z at 0, and the one-number form
// also takes X from the largest so far. That is why 6.0 becomes (4, 6, 0), the 4 coming from the
// value before it.
TEST(TQV3DChartValues, TheAddFormsFillWhatTheyAreGiven) {
  TQV3DChartValues values(nullptr);
  EXPECT_EQ(values.GetDimensionCount(), 3);
  TQV3DChartValue* a = values.Add(1, 2, 3, "a");
  TQV3DChartValue* b = values.Add(4, 5);
  TQV3DChartValue* c = values.Add(6.0);
  EXPECT_EQ((std::vector<double>{a->GetX(), a->GetY(), a->GetZ()}), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ((std::vector<double>{b->GetX(), b->GetY(), b->GetZ()}), (std::vector<double>{4, 5, 0}));
  EXPECT_EQ((std::vector<double>{c->GetX(), c->GetY(), c->GetZ()}), (std::vector<double>{4, 6, 0}));
  int seen = 0;
  // Adds one for each non-null item; the typed loop variable also requires iteration to yield 3D
  // values without a cast.
  for (TQV3DChartValue* v : values) seen += v != nullptr;
  EXPECT_EQ(seen, 3);
}

TEST(TQV2DChartValues, DateTimeAxesNameTheDateTimeDimensions) {
  TQV2DChartValues values(nullptr);
  // X is the time dimension, so naming it makes the collection a date-time one. The 3D collection
  // below names only Y and Z and so stays false.
  values.SetDateTimeAxes({xyX});
  EXPECT_TRUE(values.GetIsDateTime());
  // The qualified call reaches the base class version, which holds the same set as dimension
  // numbers: X is 0 here, and Z is 2 in the 3D case.
  EXPECT_TRUE(values.TQVChartValues::GetDateTimeAxes().Contains(0));
  EXPECT_EQ(values.GetDateTimeAxes(), TXYSet{xyX});

  TQV3DChartValues values3(nullptr);
  values3.SetDateTimeAxes({xyzY, xyzZ});
  EXPECT_FALSE(values3.GetIsDateTime());
  EXPECT_TRUE(values3.TQVChartValues::GetDateTimeAxes().Contains(2));
  EXPECT_EQ(values3.GetDateTimeAxes(), (TXYZSet{xyzY, xyzZ}));

  // Always written, also when empty; the coordinates by name.
  TQV2DChartValues plain(nullptr);
  EXPECT_NE(WriteProperties(plain).find("\"DateTimeAxes\": []"), std::string::npos);
  EXPECT_NE(WriteProperties(values).find("\"xyX\""), std::string::npos);
}

TEST(TQV2DImageChartValue, ImageIndexStopsAtMinusOneAndReportsOnlyChanges) {
  TCountingImageValues values;
  TQV2DImageChartValue* v = values.Add(1, 2, "", 0, 4);
  EXPECT_EQ(values.Updates, 1);  // one change for the value and its image
  EXPECT_EQ(v->GetImageIndex(), 4);
  // The index is clamped to -1 before it is compared with the current one. Going from 4 to -5
  // stores -1 and reports one change; the next -5 and -1 both come out as the stored -1 and report
  // nothing.
  v->SetImageIndex(-5);
  EXPECT_EQ(v->GetImageIndex(), -1);
  EXPECT_EQ(values.Updates, 2);
  v->SetImageIndex(-5);
  v->SetImageIndex(-1);
  EXPECT_EQ(values.Updates, 2);
  EXPECT_EQ(values.Add(3.0)->GetImageIndex(), -1);

  // Assign carries over the image index along with the coordinates, so the copy, added empty, ends
  // with image 7 and Y 2.
  TQV2DImageChartValue* copy = values.Add();
  v->SetImageIndex(7);
  copy->Assign(v);
  EXPECT_EQ(copy->GetImageIndex(), 7);
  EXPECT_EQ(copy->GetY(), 2);
}

// Both overloads accept an index of 3, yet the stored one stays -1, the value that stands for no
// image in the tests above.
TEST(TQVPointChartValues, AddIgnoresTheImageIndex) {
  TQVPointChartValues values(nullptr);
  EXPECT_EQ(values.Add(1, 2, "p", 0, 3)->GetImageIndex(), -1);
  EXPECT_EQ(values.Add(5.0, "q", 0, 3)->GetImageIndex(), -1);
}

TEST(TQVPointChartValues, TheRangeCoversWholeMarkers) {
  TQVPointChartValues alone(nullptr);
  EXPECT_EQ(alone.GetMinValue(0), -10);  // no values, no owner: 0 widened by 10
  EXPECT_EQ(alone.GetMaxValue(0), 10);
  EXPECT_EQ(alone.GetMinValue(1), -10);
  EXPECT_EQ(alone.GetMaxValue(1), 10);

  // The points span X 1 to 5 and Y 2 to 8. In axis units a 4 by 6 marker adds 2 on each side in X
  // and 3 in Y, giving -1 to 7 and -1 to 11.
  TMarkerChart chart(nullptr);
  chart.MarkerWidth = 4;
  chart.MarkerHeight = 6;
  chart.Points()->Add(1, 2);
  chart.Points()->Add(5, 8);
  // Sizes in axis units widen by half a marker; sizes in pixels say nothing about axis units and widen
  // nothing.
  for (bool fixed : {false, true}) {
    chart.Fixed = fixed;
    // Fixed is a bare field, so changing it tells the values nothing. Without this call they could
    // go on answering with the range worked out for the earlier setting.
    chart.Points()->SetNeedMetaUpdate();
    EXPECT_EQ(chart.Points()->GetMinValue(0), fixed ? 1 : -1);
    EXPECT_EQ(chart.Points()->GetMaxValue(0), fixed ? 5 : 7);
    EXPECT_EQ(chart.Points()->GetMinValue(1), fixed ? 2 : -1);
    EXPECT_EQ(chart.Points()->GetMaxValue(1), fixed ? 8 : 11);
  }
  // The chart has two base classes, so the cast selects its IQVPointChartOwner part, which is the
  // pointer the values hand out.
  EXPECT_EQ(chart.Points()->GetPointOwner(), static_cast<const IQVPointChartOwner*>(&chart));
}

// Having no owner is allowed and falls back to a default range, but an owner that lacks
// IQVPointChartOwner is an error. It surfaces when the owner is needed, as in the range query, and
// not when a value is added. The chart is declared first so that it outlives the values pointing
// to it.
TEST(TQVPointChartValues, AnOwnerThatIsNoPointSeriesIsAnInvalidCast) {
  TQVChart chart(nullptr);
  TQVPointChartValues values(&chart);
  values.Add(1, 1);
  EXPECT_THROW(values.GetPointOwner(), EInvalidCast);
  EXPECT_THROW(values.GetMaxValue(0), EInvalidCast);
}

TEST(TQV2DChartValue, SelectableWhenThePointLiesInTheRectangle) {
  TQV2DChartValues values(nullptr);
  TQV2DChartValue* v = values.Add(2, 3);
  // The point is (2, 3). The edge rectangle has its left top corner exactly there, so it shows
  // that the bounds are inclusive; elsewhere starts at X 5 and misses.
  const TRectF around(1, 2, 4, 5), elsewhere(5, 2, 6, 5), edge(2, 3, 4, 5);
  struct Case {
    TRectF Rect;
    bool Selected;
    TQVChartSelectionAction Action;
    // Select needs only a hit. Toggle gives true for a hit on an unselected value and false for a
    // selected one, hit or not. Deselect gives false even on a hit.
    bool Expected;
  } cases[] = {
      {around, false, csaSelect, true},   {elsewhere, false, csaSelect, false}, {edge, false, csaSelect, true},
      {around, false, csaToggle, true},   {around, true, csaToggle, false},     {elsewhere, true, csaToggle, false},
      {around, true, csaDeselect, false},
  };
  for (const Case& c : cases) {
    // The same value serves all the cases and toggle depends on its state, so the state is set
    // afresh each time.
    v->SetSelected(c.Selected);
    EXPECT_EQ(v->Selectable(c.Rect, c.Action), c.Expected)
        << c.Rect.Left << "," << c.Rect.Top << " action " << int(c.Action) << " selected " << c.Selected;
  }
}

TEST(TQVPointChartValue, AFixedSizeMarkerIsHitWhereverItsPixelsAreAtAnyZoom) {
  // The series' own axes map over its bounds, 100 x 75 pixels: one axis unit per pixel at first.
  TMarkerChart chart(nullptr);
  TQVChartAxis* h = chart.GetHorizontalAxis();
  TQVChartAxis* v = chart.GetVerticalAxis();
  h->SetMaximum(100);
  h->SetMinimum(0);
  v->SetMaximum(75);
  v->SetMinimum(0);
  chart.Fixed = true;  // a 10 x 10 pixel marker
  TQVPointChartValue* p = chart.Points()->Add(50, 30);
  // Half of 10 pixels is 5, and at one unit per pixel the marker reaches from 45 to 55 in X and
  // from 25 to 35 in Y.
  EXPECT_TRUE(p->Selectable(TRectF(55, 30, 60, 31), csaSelect));   // touches the right edge
  EXPECT_FALSE(p->Selectable(TRectF(56, 30, 60, 31), csaSelect));  // a pixel beyond
  EXPECT_TRUE(p->Selectable(TRectF(50, 35, 51, 40), csaSelect));   // touches the top edge

  h->SetZoomMaximum(60);
  h->SetZoomMinimum(40);  // 20 units over 100 pixels: 5 pixels are 1 unit
  // The marker now ends at 50 + 1 = 51 in X, so a rectangle starting at 51 touches it and one
  // starting at 51.5 doesn't. The same pixels cover fewer axis units as the zoom narrows.
  EXPECT_TRUE(p->Selectable(TRectF(51, 30, 52, 31), csaSelect));
  EXPECT_FALSE(p->Selectable(TRectF(51.5f, 30, 52, 31), csaSelect));

  chart.Fixed = false;  // now 10 axis units, whatever the zoom
  // The zoom is still 40 to 60, but half of 10 axis units is 5, so the right edge is back at 55.
  EXPECT_TRUE(p->Selectable(TRectF(55, 30, 60, 31), csaSelect));
  EXPECT_FALSE(p->Selectable(TRectF(55.5f, 30, 60, 31), csaSelect));

  TQVPointChartValues alone(nullptr);  // without a series: the point itself
  TQVPointChartValue* q = alone.Add(50, 30);
  EXPECT_FALSE(q->Selectable(TRectF(51, 29, 60, 31), csaSelect));
  EXPECT_TRUE(q->Selectable(TRectF(50, 29, 60, 31), csaSelect));
}

TEST(TQVChart, IsTheRegisteredPublishedSeriesOfTheCustomType) {
  EXPECT_EQ(GetChartClass(ctCustom), TQVChart::StaticClass());
  EXPECT_EQ(GetClass("TQVChart"), TQVChart::StaticClass());
  TQVChart chart(nullptr);
  // The lookup must work both ways: from the type to the class above, and from an instance back to
  // its type here.
  EXPECT_EQ(GetChartType(&chart), ctCustom);
  const TPropertyList& props = PublishedProperties(TQVChart::StaticClass());
  for (const char* name : {"Caption", "Brush", "Pen", "Font", "Options", "Panel", "Values", "Preview", "Cursor",
                           "HorizAxis", "VertAxis", "Group", "GroupStyle", "SelectionColor", "Width", "Visible"})
    EXPECT_NE(props.Find(name), nullptr) << name;
  // Defaults are held as a variant, and std::get throws if the alternative isn't int64_t, so these
  // lines check the stored type as well as the number.
  EXPECT_EQ(std::get<int64_t>(props.Find("Cursor")->DefaultValue), crHandPoint);
  EXPECT_EQ(std::get<int64_t>(props.Find("Options")->DefaultValue), 1815);
}

namespace {

// Returns the first component whose name matches exactly, or null if there is none. The result is
// the generic component type, so callers cast it to the class they put into the form.
const TComponent* FindIn(const TForm& Form, const std::string& Name) {
  for (int32_t i = 0; i < Form.ComponentCount(); ++i)
    if (Form.GetComponent(i)->GetName() == Name) return Form.GetComponent(i);
  return nullptr;
}

// A panel and a series, on the panel unless Detached (a series on a panel is placed and sized by it).
std::string SeriesForm(const std::string& SeriesProperties, const std::string& PanelProperties = "",
                       bool Detached = false) {
  // Both property arguments are the inside of a JSON object, without its braces. They are pasted
  // in unchecked, so they must be well formed.
  std::string series = Detached ? "" : R"("Panel": "Panel1")";
  // The comma goes in only when both parts exist. A detached series with "Enabled": false gets
  // just that pair, and an attached one without properties of its own gets just its panel.
  if (!SeriesProperties.empty()) series += (series.empty() ? "" : ", ") + SeriesProperties;
  return R"({"qvchart": 1, "components": [
    {"class": "TQVChartPanel", "name": "Panel1", "properties": {)" +
         PanelProperties + R"(}},
    {"class": "TQVChart", "name": "Series1", "properties": {)" +
         series + "}}]}";
}

}  // namespace

// The control properties a series publishes: a form may set each of them, they read back as written, and a
// series that leaves them alone writes none of them.
TEST(TQVChart, PublishesTheControlPropertiesWithTheirDefaults) {
  // Json is the fragment placed in the series, and Check is run on the series after the first read
  // and again after a write and a second read.
  struct Case {
    const char* Json;
    std::function<bool(const TControl&)> Check;
  };
  // Some fragments set only part of a nested object, and the check covers the rest: RotationCenter
  // with X 0.25 keeps Y at 0.5, and Scale with Y 2 keeps X at 1. PopupMenu names another
  // component, so its check is that the reference was resolved.
  const Case cases[] = {
      {R"("Align": "alClient")", [](const TControl& C) { return C.GetAlign() == alClient; }},
      {R"("ClipChildren": true)", [](const TControl& C) { return C.GetClipChildren(); }},
      {R"("ClipParent": true)", [](const TControl& C) { return C.GetClipParent(); }},
      {R"("Cursor": 0)", [](const TControl& C) { return C.GetCursor() == crDefault; }},
      {R"("HitTest": false)", [](const TControl& C) { return !C.GetHitTest(); }},
      {R"("Margins": {"Left": 1, "Top": 2, "Right": 3, "Bottom": 4})",
       [](const TControl& C) { return C.GetMargins()->GetRect() == TRectF(1, 2, 3, 4); }},
      {R"("Padding": {"Left": 5})", [](const TControl& C) { return C.GetPadding()->GetLeft() == 5; }},
      {R"("Position": {"X": 7, "Y": 8})", [](const TControl& C) { return C.GetPosition()->GetX() == 7; }},
      {R"("RotationAngle": 30)", [](const TControl& C) { return C.GetRotationAngle() == 30; }},
      {R"("RotationCenter": {"X": 0.25})",
       [](const TControl& C) { return C.GetRotationCenter()->GetPoint() == TPointF(0.25f, 0.5f); }},
      {R"("Scale": {"Y": 2})", [](const TControl& C) { return C.GetScale()->GetPoint() == TPointF(1, 2); }},
      {R"("Width": 120, "Height": 90)", [](const TControl& C) { return C.GetWidth() == 120 && C.GetHeight() == 90; }},
      {R"("Touch": {"InteractiveGestures": ["igZoom", "igPan"]})",
       [](const TControl& C) {
         return C.GetTouch()->GetInteractiveGestures() == TInteractiveGestures{igZoom, igPan};
       }},
      {R"("Enabled": false)", [](const TControl& C) { return !C.GetEnabled(); }},
      {R"("ShowHint": true)", [](const TControl& C) { return C.GetShowHint(); }},
      {R"("PopupMenu": "Panel1")", [](const TControl& C) { return C.GetPopupMenu() != nullptr; }},
      {R"("Visible": false)", [](const TControl& C) { return !C.GetVisible(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Json);
    // Detached, because a panel would impose its own placement and checks such as a width of 120
    // could not be relied on.
    std::unique_ptr<TForm> form = ReadForm(SeriesForm(c.Json, "", true));
    const auto* series = static_cast<const TControl*>(FindIn(*form, "Series1"));
    // Stops the test before a missing series is dereferenced.
    ASSERT_NE(series, nullptr);
    EXPECT_TRUE(c.Check(*series));
    // The second form is kept in a variable so that it lives until the check on its series is
    // done.
    const std::unique_ptr<TForm> again = ReadForm(WriteForm(*form));
    EXPECT_TRUE(c.Check(*static_cast<const TControl*>(FindIn(*again, "Series1"))));
  }
  const std::string form = WriteForm(*ReadForm(SeriesForm("")));
  // Cuts the text at the series, so that properties written for the panel before it can't be
  // mistaken for its own.
  const std::string plain = form.substr(form.find("\"Series1\""));
  // Each name is searched with its quotes, so a longer key that merely contains it doesn't count
  // as a match.
  for (const char* name : {"ClipParent", "Margins", "Padding", "RotationAngle", "RotationCenter", "Scale", "Touch",
                           "ShowHint", "PopupMenu", "Enabled", "Cursor"})
    EXPECT_EQ(plain.find('"' + std::string(name) + '"'), std::string::npos) << name;
}

TEST(TQVChartPanel, PublishesPaddingAndShowHint) {
  // The second argument of SeriesForm goes to the panel, while the series keeps only its panel
  // reference.
  std::unique_ptr<TForm> form =
      ReadForm(SeriesForm("", R"("Padding": {"Top": 6}, "ShowHint": true, "Margins": {"Left": 9})"));
  const auto* panel = static_cast<const TQVChartPanel*>(FindIn(*form, "Panel1"));
  EXPECT_EQ(panel->GetPadding()->GetTop(), 6);
  EXPECT_TRUE(panel->GetShowHint());
  EXPECT_EQ(panel->GetMargins()->GetRect().Left, 9);  // the panel's own content margins
}

// The published defaults: colour always written, so black survives; preview only in the designer; a selection
// colour of the series' own is written, the panel's is not (writing it would clear ParentSelectionColor).
TEST(TQVChart, ColourPreviewAndSelectionColourRoundTrip) {
  struct Case {
    const char* Json;
    std::function<bool(const TQVChart&)> Check;
  };
  const Case cases[] = {
      {R"("Color": "#FF000000")", [](const TQVChart& C) { return C.GetColor() == 0xFF000000; }},
      {R"("Color": "#FF123456")", [](const TQVChart& C) { return C.GetColor() == 0xFF123456; }},
      {"", [](const TQVChart& C) { return !C.GetPreview() && C.GetParentSelectionColor(); }},
      {R"("SelectionColor": "#FF00FF00")",
       [](const TQVChart& C) { return C.GetSelectionColor() == 0xFF00FF00 && !C.GetParentSelectionColor(); }},
      {R"("ValueLabelFormat": "")", [](const TQVChart& C) { return C.GetValueLabelFormat().empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Json);
    // The panel gets a selection colour of its own, so the case with no series properties shows
    // that an inherited colour is still inherited after the round trip.
    std::unique_ptr<TForm> form = ReadForm(SeriesForm(c.Json, R"("SelectionColor": "#FFFF0000")"));
    EXPECT_TRUE(c.Check(*static_cast<const TQVChart*>(FindIn(*form, "Series1"))));
    const std::string written = WriteForm(*form);
    const std::unique_ptr<TForm> again = ReadForm(written);
    EXPECT_TRUE(c.Check(*static_cast<const TQVChart*>(FindIn(*again, "Series1")))) << written;
    // Writing the reread form must give the same text, which also catches changes in properties
    // that no check looks at.
    EXPECT_EQ(WriteForm(*again), written);
  }
  const TPropertyList& props = PublishedProperties(TQVChart::StaticClass());
  // With no default to compare against, the writer has no value of Color that it could leave out.
  EXPECT_FALSE(props.Find("Color")->HasDefault());
  EXPECT_EQ(std::get<int64_t>(props.Find("Preview")->DefaultValue), 1);
  // Saved in the designer, where previews show, a form reads back at run time without sample values.
  std::unique_ptr<TForm> designed = ReadForm(SeriesForm(""), TFormReadOptions{true});
  const auto* series = static_cast<const TQVChart*>(FindIn(*designed, "Series1"));
  EXPECT_TRUE(series->GetPreview());
  // Preview is on here and equals its published default of 1, so it is left out of the text. The
  // case without properties above shows that a form lacking it reads back with preview off at run
  // time.
  EXPECT_EQ(WriteForm(*designed).find("\"Preview\""), std::string::npos);
}
