#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel.h"
#include "qv/rtl.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/Properties.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

// The recording canvas measures a 12-pixel font as 7.2 pixels per character and 14.4 pixels per line.

namespace {

// A series whose value text is its number (its caption for ltsCaption) and that records the glyph boxes it
// is asked to draw.
class TLegendTestChart : public TQVCustomChart {
  QV_CLASS(TLegendTestChart)
 public:
  explicit TLegendTestChart(TComponent* AOwner) : TQVCustomChart(AOwner) {}

  std::vector<TRectF> SeriesGlyphs;
  std::vector<TRectF> ValueGlyphs;

  std::string FormatValue(const TQVChartValue* Value, TQVLegendTextStyle TextStyle) const override {
    if (Value == nullptr) return {};
    if (TextStyle == ltsCaption) return Value->GetCaption();
    return std::to_string(static_cast<int>(Value->GetDefValue()));
  }
  void DrawGlyph(TCanvas&, const TRectF& ARect) override { SeriesGlyphs.push_back(ARect); }
  void DrawGlyph(TCanvas&, const TQVChartValue*, const TRectF& ARect) override { ValueGlyphs.push_back(ARect); }
};

}  // namespace

QV_DEFINE_CLASS(TLegendTestChart, TQVCustomChart, nullptr, nullptr, 0)

namespace {

void ExpectRect(const TRectF& Actual, const TRectF& Expected, const std::string& What = {}) {
  EXPECT_NEAR(Actual.Left, Expected.Left, 1e-3) << What;
  EXPECT_NEAR(Actual.Top, Expected.Top, 1e-3) << What;
  EXPECT_NEAR(Actual.Right, Expected.Right, 1e-3) << What;
  EXPECT_NEAR(Actual.Bottom, Expected.Bottom, 1e-3) << What;
}

// A legend without panel whose lines come from its filler.
void FillWith(TQVChartLegend& Legend, std::vector<std::string> Lines) {
  Legend.SetOnGetLegendStrings([Lines](TObject*, TStrings* S) {
    for (const std::string& line : Lines) S->Add(line);
  });
  Legend.SetNeedsUpdate(true);
}

std::vector<std::string> Texts(const TRecordingCanvas& Canvas) {
  std::vector<std::string> out;
  for (const TRecordedOp* op : Canvas.OpsNamed("FillText")) out.push_back(op->Text);
  return out;
}

std::vector<std::string> LinesOf(TQVChartLegend& Legend) {
  std::vector<std::string> out;
  TStrings* lines = Legend.GetLines();
  for (int32_t i = 0; i < lines->Count(); ++i) out.push_back(lines->Get(i));
  return out;
}

using TLines = std::vector<std::string>;

// A panel in a form and a second legend bound to it. The panel marks only its own legend stale, so the tests
// mark this one where the panel would.
struct LegendPanelFixture : testing::Test {
  TComponent Form{nullptr};
  TQVCustomChartPanel* Panel = new TQVCustomChartPanel(&Form);
  TQVChartLegend Legend{Panel};

  TLegendTestChart* NewChart(const std::string& Caption, std::initializer_list<double> Values = {}) {
    auto* chart = new TLegendTestChart(&Form);
    chart->SetCaption(Caption);
    for (double v : Values) chart->GetValues()->Add(v);
    chart->SetPanel(Panel);
    Legend.SetNeedsUpdate(true);
    return chart;
  }
};

}  // namespace

// ---- construction, setters and stored-ness

TEST(ChartLegendSettings, StartsWithTheDocumentedValues) {
  TComponent form(nullptr);
  auto* panel = new TQVCustomChartPanel(&form);
  panel->GetFont()->SetSize(15);
  TQVChartLegend legend(panel);
  EXPECT_EQ(legend.GetOwnerPanel(), panel);
  EXPECT_EQ(legend.GetAlign(), laRight);
  EXPECT_EQ(legend.GetTextVerticalAlign(), taVerticalCenter);
  EXPECT_EQ(legend.GetBoxSize(), 10);
  EXPECT_FALSE(legend.GetFixed());
  EXPECT_EQ(legend.GetFirstIndex(), 0);
  EXPECT_EQ(legend.GetMaxColumns(), 10);
  EXPECT_EQ(legend.GetMaxRows(), 10);
  EXPECT_EQ(legend.GetMaxWidthPct(), 25);
  EXPECT_EQ(legend.GetLegendStyle(), lsAutomatic);
  EXPECT_EQ(legend.GetTextStyle(), ltsValue);
  EXPECT_EQ(legend.GetRectStyle(), lrRectangle);
  EXPECT_TRUE(legend.GetOptions().Empty());
  EXPECT_FALSE(legend.GetOverlay());
  EXPECT_TRUE(legend.GetResizeBounds());
  EXPECT_TRUE(legend.GetNeedsUpdate());
  EXPECT_EQ(legend.GetAlignment(), taLeftJustify);
  EXPECT_EQ(legend.GetBrush()->GetKind(), bkSolid);
  EXPECT_EQ(legend.GetBrush()->GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(legend.GetPen()->GetColor(), 0xFF000000u);
  ExpectRect(legend.GetMargins()->GetRect(), {3, 4, 3, 4});
  EXPECT_TRUE(legend.GetShadow()->GetVisible());
  EXPECT_EQ(legend.GetShadow()->GetSize(), 3);
  EXPECT_EQ(legend.GetShadow()->GetStyle(), ssRectangle);
  // The font starts as the panel's and follows it.
  EXPECT_FLOAT_EQ(legend.GetFont()->GetSize(), 15);
  EXPECT_EQ(legend.GetFont()->GetBaseFont(), panel->GetFont());
  TFont big;
  big.SetSize(20);
  legend.SetFont(&big);
  EXPECT_FLOAT_EQ(legend.GetFont()->GetSize(), 20);
  EXPECT_EQ(legend.GetFont()->GetBaseFont(), panel->GetFont());
  // Without a panel nothing is listed and the font stands alone.
  TQVChartLegend alone;
  EXPECT_EQ(alone.GetOwnerPanel(), nullptr);
  EXPECT_EQ(alone.GetFont()->GetBaseFont(), nullptr);
  EXPECT_EQ(alone.GetLines()->Count(), 0);
  EXPECT_FALSE(alone.GetNeedsUpdate());
}

TEST(ChartLegendSettings, SettersClampCompareAndReport) {
  struct Case {
    const char* Name;
    void (*Set)(TQVChartLegend&);
    int32_t (*Get)(const TQVChartLegend&);
    int32_t Stored;
    int Changes;
    bool MarksLines;
  };
  const Case cases[] = {
      {"BoxSize 2", [](TQVChartLegend& L) { L.SetBoxSize(2); }, [](const TQVChartLegend& L) { return L.GetBoxSize(); },
       4, 1, false},
      {"BoxSize unchanged", [](TQVChartLegend& L) { L.SetBoxSize(10); },
       [](const TQVChartLegend& L) { return L.GetBoxSize(); }, 10, 0, false},
      {"MaxWidthPct 0", [](TQVChartLegend& L) { L.SetMaxWidthPct(0); },
       [](const TQVChartLegend& L) { return L.GetMaxWidthPct(); }, 1, 1, false},
      {"MaxWidthPct 150", [](TQVChartLegend& L) { L.SetMaxWidthPct(150); },
       [](const TQVChartLegend& L) { return L.GetMaxWidthPct(); }, 100, 1, false},
      {"MaxRows 0", [](TQVChartLegend& L) { L.SetMaxRows(0); }, [](const TQVChartLegend& L) { return L.GetMaxRows(); },
       1, 1, false},
      {"MaxColumns -5", [](TQVChartLegend& L) { L.SetMaxColumns(-5); },
       [](const TQVChartLegend& L) { return L.GetMaxColumns(); }, 1, 1, false},
      {"FirstIndex 4", [](TQVChartLegend& L) { L.SetFirstIndex(4); },
       [](const TQVChartLegend& L) { return L.GetFirstIndex(); }, 4, 1, false},
      {"FirstIndex -3 is the 0 it has", [](TQVChartLegend& L) { L.SetFirstIndex(-3); },
       [](const TQVChartLegend& L) { return L.GetFirstIndex(); }, 0, 0, false},
      {"LegendStyle", [](TQVChartLegend& L) { L.SetLegendStyle(lsValues); },
       [](const TQVChartLegend& L) { return int32_t(L.GetLegendStyle()); }, lsValues, 1, true},
      {"TextStyle", [](TQVChartLegend& L) { L.SetTextStyle(ltsCaption); },
       [](const TQVChartLegend& L) { return int32_t(L.GetTextStyle()); }, ltsCaption, 1, true},
      {"Align", [](TQVChartLegend& L) { L.SetAlign(laTop); },
       [](const TQVChartLegend& L) { return int32_t(L.GetAlign()); }, laTop, 1, false},
      {"Options", [](TQVChartLegend& L) { L.SetOptions({loSquareGlyphs}); },
       [](const TQVChartLegend& L) { return int32_t(L.GetOptions().ToInt()); }, 1, 1, false},
      {"Overlay", [](TQVChartLegend& L) { L.SetOverlay(true); },
       [](const TQVChartLegend& L) { return int32_t(L.GetOverlay()); }, 1, 1, false},
      {"TextVerticalAlign", [](TQVChartLegend& L) { L.SetTextVerticalAlign(taAlignTop); },
       [](const TQVChartLegend& L) { return int32_t(L.GetTextVerticalAlign()); }, taAlignTop, 1, false},
  };
  for (const Case& c : cases) {
    TQVChartLegend legend;
    legend.GetLines();  // built: no longer stale
    int changes = 0;
    legend.SetOnChange([&changes](TObject*) { ++changes; });
    c.Set(legend);
    EXPECT_EQ(c.Get(legend), c.Stored) << c.Name;
    EXPECT_EQ(changes, c.Changes) << c.Name;
    EXPECT_EQ(legend.GetNeedsUpdate(), c.MarksLines) << c.Name;
  }
}

TEST(ChartLegendSettings, MarginsStayNonNegativeAndRectStyleShapesTheShadow) {
  TQVChartLegend legend;
  int changes = 0;
  legend.SetOnChange([&changes](TObject*) { ++changes; });
  EXPECT_FALSE(legend.IsMarginsStored());
  legend.GetMargins()->SetLeft(-5);
  ExpectRect(legend.GetMargins()->GetRect(), {0, 4, 3, 4});
  EXPECT_GE(changes, 1);
  EXPECT_TRUE(legend.IsMarginsStored());
  TQVObjectQVRect source(TRectF{-1, 6, -2, 8});
  legend.SetMargins(&source);
  ExpectRect(legend.GetMargins()->GetRect(), {0, 6, 0, 8});

  legend.SetRectStyle(lrRoundRect);
  EXPECT_EQ(legend.GetShadow()->GetStyle(), ssRoundRect);
  legend.SetRectStyle(lrNone);
  EXPECT_EQ(legend.GetShadow()->GetStyle(), ssRoundRect);
  legend.SetRectStyle(lrRectangle);
  EXPECT_EQ(legend.GetShadow()->GetStyle(), ssRectangle);
  // Sub-objects report like setters.
  changes = 0;
  legend.GetPen()->SetColor(0xFF00FF00);
  legend.GetShadow()->SetSize(5);
  EXPECT_EQ(changes, 2);
}

TEST(ChartLegendSettings, PublishedStorednessAndRoundTrip) {
  TQVChartLegend legend;
  const TPropertyList& props = PublishedProperties(TQVChartLegend::StaticClass());
  auto stored = [&](const char* Name) {
    const TPropInfo* p = props.Find(Name);
    EXPECT_NE(p, nullptr) << Name;
    return p != nullptr && p->IsStored(legend);
  };
  // Alignment's declared default is the label's taCenter: the legend's taLeftJustify is always written; so are
  // Options.
  EXPECT_TRUE(stored("Alignment"));
  EXPECT_TRUE(stored("Options"));
  for (const char* name : {"Align", "TextVerticalAlign", "BoxSize", "Fixed", "FirstIndex", "Margins", "MaxColumns",
                           "MaxRows", "Lines", "Overlay", "LegendStyle", "RectStyle", "TextStyle", "MaxWidthPct"})
    EXPECT_FALSE(stored(name)) << name;

  TStringList fixed;
  fixed.Add("North");
  fixed.Add("South");
  legend.SetLines(&fixed);
  EXPECT_FALSE(stored("Lines"));  // not Fixed: they would be rebuilt anyway
  legend.SetFixed(true);
  legend.SetAlign(laBottom);
  legend.SetBoxSize(12);
  legend.SetOptions({loSquareGlyphs, loChartGlyphs});
  legend.GetMargins()->SetTop(9);
  legend.SetRectStyle(lrRoundRect);
  EXPECT_TRUE(stored("Lines"));
  EXPECT_TRUE(stored("Margins"));

  TQVChartLegend copy;
  ReadProperties(copy, WriteProperties(legend));
  EXPECT_EQ(WriteProperties(copy), WriteProperties(legend));
  EXPECT_TRUE(copy.GetFixed());
  EXPECT_EQ(LinesOf(copy), (TLines{"North", "South"}));
  EXPECT_EQ(copy.GetAlign(), laBottom);
  EXPECT_EQ(copy.GetBoxSize(), 12);
  EXPECT_EQ(copy.GetOptions(), (TQVLegendOptions{loSquareGlyphs, loChartGlyphs}));
  ExpectRect(copy.GetMargins()->GetRect(), {3, 9, 3, 4});
  EXPECT_EQ(copy.GetShadow()->GetStyle(), ssRoundRect);
}

TEST(ChartLegendSettings, AssignCopiesSettingsAndLines) {
  TQVChartLegend source;
  FillWith(source, {"a", "b"});
  source.SetMaxColumns(2);
  source.SetMaxRows(5);
  source.SetBoxSize(7);
  source.SetFirstIndex(1);
  source.SetLegendStyle(lsCharts);
  source.SetRectStyle(lrRoundRect);
  source.SetTextStyle(ltsCaptionValue);
  source.SetAlign(laTop);
  source.SetTextVerticalAlign(taAlignBottom);
  source.SetOptions({loChartGlyphs});
  source.SetOverlay(true);
  source.SetMaxWidthPct(40);
  source.GetBrush()->SetColor(0xFF112233);
  source.GetPen()->SetThickness(2);
  source.GetMargins()->SetRight(8);
  source.GetShadow()->SetSize(6);
  source.SetOpacity(0.5f);

  TQVChartLegend target;
  target.SetResizeBounds(false);
  target.Assign(&source);
  EXPECT_EQ(target.GetMaxColumns(), 2);
  EXPECT_EQ(target.GetMaxRows(), 5);
  EXPECT_EQ(target.GetBoxSize(), 7);
  EXPECT_EQ(target.GetFirstIndex(), 1);
  EXPECT_EQ(target.GetLegendStyle(), lsCharts);
  EXPECT_EQ(target.GetRectStyle(), lrRoundRect);
  EXPECT_EQ(target.GetShadow()->GetStyle(), ssRoundRect);
  EXPECT_EQ(target.GetTextStyle(), ltsCaptionValue);
  EXPECT_EQ(target.GetAlign(), laTop);
  EXPECT_EQ(target.GetTextVerticalAlign(), taAlignBottom);
  EXPECT_EQ(target.GetOptions(), TQVLegendOptions{loChartGlyphs});
  EXPECT_TRUE(target.GetOverlay());
  EXPECT_EQ(target.GetMaxWidthPct(), 40);
  EXPECT_EQ(target.GetBrush()->GetColor(), 0xFF112233u);
  EXPECT_FLOAT_EQ(target.GetPen()->GetThickness(), 2);
  EXPECT_FLOAT_EQ(target.GetMargins()->GetRight(), 8);
  EXPECT_EQ(target.GetShadow()->GetSize(), 6);
  EXPECT_FLOAT_EQ(target.GetOpacity(), 0.5f);
  EXPECT_EQ(target.GetAlignment(), taLeftJustify);
  EXPECT_FALSE(target.GetResizeBounds());  // not a copied setting
  // The source's lines were read (and so built) for the copy; the copy holds them as built.
  EXPECT_FALSE(target.GetNeedsUpdate());
  EXPECT_EQ(LinesOf(target), (TLines{"a", "b"}));
  EXPECT_THROW(target.Assign(source.GetBrush()), EConvertError);
}

// ---- lines

TEST(ChartLegendLines, FillerRunsOnceAndIsNotReentered) {
  TQVChartLegend legend;
  int calls = 0;
  int32_t seenInside = -1;
  legend.SetOnGetLegendStrings([&](TObject* Sender, TStrings* S) {
    ++calls;
    EXPECT_EQ(Sender, &legend);
    S->Add("one");
    seenInside = legend.GetLines()->Count();  // reading while building neither recurses nor clears
    S->Add("two");
  });
  legend.SetNeedsUpdate(true);
  EXPECT_EQ(LinesOf(legend), (TLines{"one", "two"}));
  EXPECT_EQ(LinesOf(legend), (TLines{"one", "two"}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenInside, 1);
  EXPECT_EQ(legend.GetLines()->UpdateCount(), 0);

  // A failing filler leaves the lines stale, the list out of its update bracket, and the next read retries.
  bool fail = true;
  legend.SetOnGetLegendStrings([&](TObject*, TStrings* S) {
    S->Add("partial");
    if (fail) throw Exception("no lines today");
  });
  legend.SetNeedsUpdate(true);
  EXPECT_THROW(legend.GetLines(), Exception);
  EXPECT_TRUE(legend.GetNeedsUpdate());
  fail = false;
  EXPECT_EQ(LinesOf(legend), (TLines{"partial"}));
  EXPECT_EQ(legend.GetLines()->UpdateCount(), 0);
}

TEST(ChartLegendLines, SettingLinesInTheDesignerFixesThem) {
  TComponent designer(nullptr);
  designer.SetDesigning(true);
  auto* panel = new TQVCustomChartPanel(&designer);
  TQVChartLegend legend(panel);
  TStringList lines;
  lines.Add("hand written");
  legend.SetLines(&lines);
  EXPECT_TRUE(legend.GetFixed());
  EXPECT_EQ(LinesOf(legend), (TLines{"hand written"}));
  // At run time the lines are only copied: unless Fixed they are rebuilt at the next read.
  TComponent form(nullptr);
  TQVChartLegend running(new TQVCustomChartPanel(&form));
  running.SetLines(&lines);
  EXPECT_FALSE(running.GetFixed());
  EXPECT_EQ(running.GetLines()->Count(), 0);
}

TEST_F(LegendPanelFixture, AutomaticStyleListsValuesOfTheOnlySeriesThenSeriesNames) {
  TLegendTestChart* a = NewChart("Alpha", {1, 2, 3});
  a->GetValues()->GetItem(1)->SetVisible(false);
  EXPECT_FALSE(Legend.IsShowingCharts());
  EXPECT_EQ(LinesOf(Legend), (TLines{"1", "3"}));
  EXPECT_EQ(Legend.GetLines()->GetObject(0), a->GetValues()->GetItem(0));
  EXPECT_EQ(Legend.GetLines()->GetObject(1), a->GetValues()->GetItem(2));
  EXPECT_EQ(Legend.FormatValue(a, 2), "3");

  TLegendTestChart* b = NewChart("Beta", {5});
  EXPECT_TRUE(Legend.IsShowingCharts());
  EXPECT_EQ(LinesOf(Legend), (TLines{"Alpha", "Beta"}));
  EXPECT_EQ(Legend.GetLines()->GetObject(1), b);

  // A series without coLegend, or an invisible one, gets no line and does not count for the switch.
  TChartOptions options = b->GetOptions();
  options.Exclude(coLegend);
  b->SetOptions(options);
  TLegendTestChart* c = NewChart("Gamma", {7});
  c->SetVisible(false);
  Legend.SetNeedsUpdate(true);
  EXPECT_FALSE(Legend.IsShowingCharts());
  EXPECT_EQ(LinesOf(Legend), (TLines{"1", "3"}));
  Legend.SetLegendStyle(lsCharts);
  EXPECT_EQ(LinesOf(Legend), (TLines{"Alpha"}));
  Legend.SetLegendStyle(lsChartsLastValue);
  EXPECT_EQ(LinesOf(Legend), (TLines{"Alpha 3"}));
  Legend.SetLegendStyle(lsValues);
  Legend.SetTextStyle(ltsCaption);
  a->GetValues()->GetItem(0)->SetCaption("first");
  Legend.SetNeedsUpdate(true);
  EXPECT_EQ(LinesOf(Legend), (TLines{"first", ""}));
}

TEST_F(LegendPanelFixture, MaxRowsAndFirstIndexLimitTheLines) {
  std::vector<TLegendTestChart*> charts;
  for (int i = 0; i < 12; ++i) charts.push_back(NewChart("S" + std::to_string(i)));
  EXPECT_EQ(LinesOf(Legend), (TLines{"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9"}));
  // FirstIndex and MaxRows take effect at the next rebuild, which they do not ask for themselves.
  Legend.SetFirstIndex(5);
  EXPECT_EQ(LinesOf(Legend).front(), "S0");
  Legend.SetNeedsUpdate(true);
  EXPECT_EQ(LinesOf(Legend), (TLines{"S5", "S6", "S7", "S8", "S9", "S10", "S11"}));

  // Lines from the legend's filler and the panel's event come first and count towards the limit.
  std::vector<std::string> order;
  Legend.SetOnGetLegendStrings([&](TObject*, TStrings* S) {
    order.push_back("legend");
    S->Add("from the legend");
  });
  Panel->SetOnGetLegendStrings([&](TObject* Sender, TStrings* S) {
    order.push_back("panel");
    EXPECT_EQ(Sender, Panel);
    S->Add("from the panel");
  });
  Legend.SetFirstIndex(0);
  Legend.SetNeedsUpdate(true);
  EXPECT_EQ(LinesOf(Legend),
            (TLines{"from the legend", "from the panel", "S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7"}));
  EXPECT_EQ(order, (std::vector<std::string>{"legend", "panel"}));

  // Values stop one line earlier.
  Legend.SetOnGetLegendStrings(nullptr);
  Panel->SetOnGetLegendStrings(nullptr);
  Legend.SetLegendStyle(lsValues);
  for (int v = 0; v < 12; ++v) charts[0]->GetValues()->Add(v);
  Legend.SetNeedsUpdate(true);
  EXPECT_EQ(LinesOf(Legend), (TLines{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
  Legend.SetMaxRows(1);
  Legend.SetNeedsUpdate(true);
  EXPECT_EQ(Legend.GetLines()->Count(), 0);
}

// Seven series in a bottom legend with room for three entries per row: MaxRows 2 set after the lines were
// built keeps the seven lines and draws the first two rows, six entries, in a box two rows high.
TEST_F(LegendPanelFixture, BottomLegendMaxRowsCutsRowsNotLines) {
  for (int i = 1; i <= 7; ++i) NewChart("Item" + std::to_string(i));
  Legend.SetAlign(laBottom);
  Legend.SetMaxWidthPct(100);
  ASSERT_EQ(Legend.GetLines()->Count(), 7);
  Legend.SetMaxRows(2);
  EXPECT_FALSE(Legend.GetNeedsUpdate());
  TRecordingCanvas canvas(180, 300);
  float longest = 0;
  const TSizeF size = Legend.Size(canvas, {0, 0, 180, 300}, longest);
  EXPECT_FLOAT_EQ(size.Width, 177);  // 3 + 3 x 56 + 3 + 3
  EXPECT_FLOAT_EQ(size.Height, 40);  // 4 + 2 x 14.4 + 4 + 3
  Legend.Draw(canvas, {0, 0, 180, 300});
  EXPECT_EQ(Texts(canvas), (TLines{"Item1", "Item2", "Item3", "Item4", "Item5", "Item6"}));
}

// Copying another panel's legend: its lines point at that panel's series, which may be freed; the copy keeps
// no pointer to them (drawing after the series are gone reads nothing freed) and rebuilds its own lines.
TEST_F(LegendPanelFixture, CopyingAnotherPanelsLegendKeepsNoPointerToItsSeries) {
  NewChart("Mine1");
  NewChart("Mine2");
  struct Case {
    bool Fixed;
    TLines Expected;
  };
  for (const Case& c : {Case{false, {"Mine1", "Mine2"}}, Case{true, {"Theirs1", "Theirs2"}}}) {
    auto other = std::make_unique<TComponent>(nullptr);
    auto* otherPanel = new TQVCustomChartPanel(other.get());
    for (const char* name : {"Theirs1", "Theirs2"}) {
      auto* chart = new TLegendTestChart(other.get());
      chart->SetCaption(name);
      chart->SetPanel(otherPanel);
    }
    ASSERT_EQ(otherPanel->GetLegend()->GetLines()->Count(), 2);
    otherPanel->GetLegend()->SetFixed(c.Fixed);
    Legend.Assign(otherPanel->GetLegend());
    other.reset();  // the other panel and its series are gone
    for (int32_t i = 0; i < Legend.GetLines()->Count() && c.Fixed; ++i)
      EXPECT_EQ(Legend.GetLines()->GetObject(i), nullptr);
    TRecordingCanvas canvas(400, 300);
    Legend.Draw(canvas, {0, 0, 400, 300});
    EXPECT_EQ(Texts(canvas), c.Expected) << c.Fixed;
    Legend.SetFixed(false);
    EXPECT_EQ(LinesOf(Legend), (TLines{"Mine1", "Mine2"}));
  }
}

// A Fixed legend finds out once per paint which of its line objects still exist: lines naming series and
// lines naming values both keep their glyphs, and only the glyph of a deleted value goes.
TEST_F(LegendPanelFixture, FixedLinesNamingValuesKeepTheirGlyphsUntilTheValueGoes) {
  TLegendTestChart* a = NewChart("Alpha", {1, 2, 3});
  Legend.SetOptions({loChartGlyphs});
  ASSERT_EQ(LinesOf(Legend), (TLines{"1", "2", "3"}));
  Legend.SetFixed(true);
  a->GetValues()->Delete(1);
  TRecordingCanvas canvas(400, 300);
  Legend.Draw(canvas, {0, 0, 400, 300});
  EXPECT_EQ(Texts(canvas), (TLines{"1", "2", "3"}));
  EXPECT_EQ(a->ValueGlyphs.size(), 2u);
}

TEST_F(LegendPanelFixture, FixedLinesAreNeverRebuilt) {
  NewChart("Alpha", {1});
  NewChart("Beta", {2});
  EXPECT_EQ(LinesOf(Legend), (TLines{"Alpha", "Beta"}));
  TStringList mine;
  mine.Add("Mine");
  Legend.SetLines(&mine);
  Legend.SetFixed(true);
  NewChart("Gamma");
  Legend.SetNeedsUpdate(true);
  Legend.SetLegendStyle(lsValues);
  EXPECT_EQ(LinesOf(Legend), (TLines{"Mine"}));
  EXPECT_TRUE(Legend.IsLinesStored());
  Legend.SetFixed(false);
  EXPECT_EQ(LinesOf(Legend), (TLines{"1"}));
}

TEST_F(LegendPanelFixture, FixedLinesOutliveTheSeriesTheyNamed) {
  TLegendTestChart* a = NewChart("Alpha", {1});
  NewChart("Beta", {2});
  ASSERT_EQ(Legend.GetLines()->Count(), 2);
  Legend.SetFixed(true);
  delete a;
  TRecordingCanvas canvas(400, 300);
  Legend.Draw(canvas, {0, 0, 400, 300});
  EXPECT_EQ(Texts(canvas), (TLines{"Alpha", "Beta"}));
  // Only Beta's box is filled in its colour; the line of the deleted series has no glyph.
  int boxes = 0;
  for (const TRecordedOp* op : canvas.OpsNamed("FillRect"))
    if (op->Rect.Right - op->Rect.Left == 10) ++boxes;
  EXPECT_EQ(boxes, 1);
}

// ---- measuring and placement

TEST(ChartLegendLayout, BoxSizeAndPlacementPerAlignment) {
  // Three lines 14.4, 28.8 and 43.2 wide in a 400 x 300 area; the text column is the widest, 43.2.
  struct Case {
    TQVLegendAlignment Align;
    TSizeF Size;
    TRectF Bounds;
  };
  const Case cases[] = {
      // One column: 3 + 43.2 + 10 + 10 + 3 + 3 (shadow) = 72.2; 4 + 3 x 14.4 + 4 + 3 = 54.2.
      {laLeft, {72, 54}, {0, 0, 78, 62}},
      {laRight, {72, 54}, {322, 0, 400, 62}},
      // Cells of 10 + 43.2 + 10 = 63.2: 6 fit into 400; one row of 14.4.
      {laBottom, {388, 25}, {6, 267, 394, 300}},
      {laTop, {388, 25}, {6, 0, 394, 33}},
  };
  for (const Case& c : cases) {
    TQVChartLegend legend;
    FillWith(legend, {"ab", "abcd", "abcdef"});
    legend.SetAlign(c.Align);
    TRecordingCanvas canvas(400, 300);
    float longest = 0;
    const TSizeF size = legend.Size(canvas, {0, 0, 400, 300}, longest);
    EXPECT_NEAR(longest, 43.2f, 1e-3) << int(c.Align);
    EXPECT_FLOAT_EQ(size.Width, c.Size.Width) << int(c.Align);
    EXPECT_FLOAT_EQ(size.Height, c.Size.Height) << int(c.Align);
    ExpectRect(legend.BoundsRect(canvas, {0, 0, 400, 300}, longest), c.Bounds, "align " + std::to_string(c.Align));
  }
}

TEST(ChartLegendLayout, MeasuresInTheLegendFontAndLeavesTheCanvasFont) {
  TQVChartLegend legend;
  FillWith(legend, {"abcde"});
  legend.GetFont()->SetSize(20);  // 12 pixels per character, 24 per line
  legend.GetShadow()->SetVisible(false);
  TRecordingCanvas canvas(400, 300);
  canvas.Font()->SetSize(8);
  float longest = 0;
  const TSizeF size = legend.Size(canvas, {0, 0, 400, 300}, longest);
  EXPECT_FLOAT_EQ(longest, 60);
  EXPECT_FLOAT_EQ(size.Width, 3 + 60 + 10 + 10 + 3);
  EXPECT_FLOAT_EQ(size.Height, 4 + 24 + 4);
  EXPECT_FLOAT_EQ(canvas.Font()->GetSize(), 8);
  // Without ResizeBounds the legend takes the rectangle it is given.
  legend.SetResizeBounds(false);
  ExpectRect(legend.BoundsRect(canvas, {10, 20, 110, 220}, longest), {10, 20, 110, 220});
  // No lines: no text column.
  TQVChartLegend empty;
  EXPECT_FLOAT_EQ(empty.LongestLine(canvas, {0, 0, 400, 300}), 0);
}

TEST(ChartLegendLayout, ALongLineMakesTheTextColumnExactlyTheCapAndIsClippedByTheFrame) {
  TQVChartLegend legend;
  const std::string wide(30, 'w');  // 216 pixels
  FillWith(legend, {"short", wide});
  TRecordingCanvas canvas(400, 300);
  EXPECT_FLOAT_EQ(legend.LongestLine(canvas, {0, 0, 400, 300}), 100);  // 25 % of 400
  legend.Draw(canvas, {0, 0, 400, 300});
  // Frame: bounds (400 - 129 - 6, 0, 400, 40 + 8) inset by the margins, less the shadow.
  const TRectF frame{268, 4, 394, 41};
  const std::vector<const TRecordedOp*> texts = canvas.OpsNamed("FillText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1]->Text, wide);
  EXPECT_GT(texts[1]->Rect.Right, frame.Right);  // drawn in full ...
  ASSERT_TRUE(texts[1]->HasClip);
  ExpectRect(texts[1]->Clip, frame, "clip");  // ... and clipped to the frame
}

TEST(ChartLegendLayout, BottomLegendWrapsIntoRowsAndMaxRowsCutsThem) {
  // Seven lines 36 wide; cells of 56 and an area 180 wide give 3 columns.
  struct Case {
    int32_t MaxRows;
    float Height;
    size_t Drawn;
  };
  for (const Case& c : {Case{10, 54, 7}, Case{2, 40, 6}}) {
    TQVChartLegend legend;
    FillWith(legend, {"Item1", "Item2", "Item3", "Item4", "Item5", "Item6", "Item7"});
    legend.SetAlign(laBottom);
    legend.SetMaxWidthPct(100);
    legend.SetMaxRows(c.MaxRows);
    TRecordingCanvas canvas(180, 300);
    float longest = 0;
    const TSizeF size = legend.Size(canvas, {0, 0, 180, 300}, longest);
    EXPECT_FLOAT_EQ(size.Width, 177) << c.MaxRows;  // 3 + 3 x 56 + 3 + 3
    EXPECT_FLOAT_EQ(size.Height, c.Height) << c.MaxRows;
    legend.Draw(canvas, {0, 0, 180, 300});
    const std::vector<const TRecordedOp*> texts = canvas.OpsNamed("FillText");
    ASSERT_EQ(texts.size(), c.Drawn) << c.MaxRows;
    // Three entries per row, 62 apart (text, box, gap and both margins), rows 14.4 apart.
    const float top = texts[0]->Rect.Top;
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_NEAR(texts[i]->Rect.Left, 7.5f + 20 + 62 * float(i % 3), 1e-3) << i;
      EXPECT_NEAR(texts[i]->Rect.Top, top + 14.4f * float(i / 3), 1e-3) << i;
    }
  }
}

TEST(ChartLegendLayout, MaxColumnsWrapsEarlier) {
  // A legend that fills its rectangle (as in a legend box) has room for many columns but shows two per row.
  TQVChartLegend legend;
  FillWith(legend, {"a", "b", "c", "d", "e"});
  legend.SetAlign(laTop);
  legend.SetResizeBounds(false);
  legend.SetMaxColumns(2);
  TRecordingCanvas canvas(400, 300);
  legend.Draw(canvas, {0, 0, 400, 300});
  const std::vector<const TRecordedOp*> texts = canvas.OpsNamed("FillText");
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_FLOAT_EQ(texts[2]->Rect.Left, texts[0]->Rect.Left);
  EXPECT_NEAR(texts[2]->Rect.Top - texts[0]->Rect.Top, 14.4f, 1e-3);
  EXPECT_NEAR(texts[4]->Rect.Top - texts[0]->Rect.Top, 28.8f, 1e-3);
}

// ---- frame, shadow and entries

TEST(ChartLegendDrawing, FrameStylesAndShadow) {
  // One line "abcdef" at the right of 400 x 300: bounds (322, 0, 400, 33) (width 3 + 43.2 + 20 + 3 + 3 rounded,
  // plus the margins), inset by the margins to (325, 4, 397, 29); without shadow the box is 3 pixels smaller.
  struct Case {
    TQVLegendRectStyle Style;
    bool Shadow;
    const char* FrameOp;  // the frame's fill, or none
    TRectF Frame;
    float Radius;
    float FrameOpacity;
    float TextLeft;
  };
  const Case cases[] = {
      {lrRectangle, true, "FillRect", {325, 4, 394, 26}, 0, 1, 348},
      // Corner radii of a fifth of the frame's width and height.
      {lrRoundRect, true, "FillRect", {325, 4, 394, 26}, 13.8f, 0.5f, 348},
      {lrRectangle, false, "FillRect", {328, 4, 397, 26}, 0, 1, 351},
      // No frame, and no shadow for it, though the box keeps the shadow's room.
      {lrNone, true, nullptr, {}, 0, 0, 348},
  };
  for (const Case& c : cases) {
    TQVChartLegend legend;
    FillWith(legend, {"abcdef"});
    legend.SetRectStyle(c.Style);
    legend.GetShadow()->SetVisible(c.Shadow);
    legend.SetOpacity(0.5f);
    legend.GetBrush()->SetColor(0xFFEEEEEE);
    TRecordingCanvas canvas(400, 300);
    legend.Draw(canvas, {0, 0, 400, 300});
    const std::string what = "style " + std::to_string(c.Style) + (c.Shadow ? " with shadow" : "");
    // The shadow falls bottom right inside the inset rectangle, in black, at the legend's opacity.
    std::vector<const TRecordedOp*> fills;
    for (const TRecordedOp& op : canvas.Ops())
      if (op.Op == "FillRect" && (op.Color == 0xFF000000u || op.Color == 0xFFEEEEEEu)) fills.push_back(&op);
    size_t next = 0;
    if (c.Shadow && c.Style != lrNone) {
      ASSERT_GT(fills.size(), next) << what;
      EXPECT_EQ(fills[next]->Color, 0xFF000000u) << what;
      ExpectRect(fills[next]->Rect, {328, 7, 397, 29}, what + " shadow");
      EXPECT_FLOAT_EQ(fills[next]->Opacity, 0.5f) << what;
      ++next;
    }
    if (c.FrameOp != nullptr) {
      ASSERT_GT(fills.size(), next) << what;
      EXPECT_EQ(fills[next]->Color, 0xFFEEEEEEu) << what;
      ExpectRect(fills[next]->Rect, c.Frame, what + " frame");
      EXPECT_NEAR(fills[next]->YRadius, c.Radius == 0 ? 0 : 4.4f, 1e-3) << what;
      EXPECT_NEAR(fills[next]->XRadius, c.Radius, 1e-3) << what;
      EXPECT_FLOAT_EQ(fills[next]->Opacity, c.FrameOpacity) << what;
      ++next;
    }
    EXPECT_EQ(fills.size(), next) << what;
    // The entry starts at the frame's left edge plus the left margin; the text after box and gap.
    const std::vector<const TRecordedOp*> texts = canvas.OpsNamed("FillText");
    ASSERT_EQ(texts.size(), 1u) << what;
    EXPECT_NEAR(texts[0]->Rect.Left, c.TextLeft, 1e-3) << what;
    EXPECT_FLOAT_EQ(texts[0]->Opacity, 0.5f) << what;
  }
}

TEST(ChartLegendDrawing, GlyphAndTextPlacement) {
  // Entries are drawn at (X, Y) = (100, 50) directly; the text is "abc" (21.6 wide) in a column 40 wide.
  struct Case {
    const char* Name;
    bool Square;
    TVerticalAlignment VAlign;
    TAlignment Align;
    float GlyphHeight;
    TRectF Box;
    TPointF Text;
  };
  const Case cases[] = {
      // Box 20 wide from Y + 1 to Y + 14.4 - 2; the text 10 after the box width.
      {"plain", false, taVerticalCenter, taLeftJustify, 14.4f, {100, 51, 120, 62.4f}, {130, 50}},
      {"plain right", false, taAlignTop, taRightJustify, 14.4f, {100, 51, 120, 62.4f}, {130 + 18.4f, 50}},
      {"plain centre", false, taAlignBottom, taCenter, 14.4f, {100, 51, 120, 62.4f}, {130 + 9.2f, 50}},
      // Square glyphs of max(20, 14.4): box (X, Y + 1, X + 18, Y + 18), text after the square.
      {"square centre", true, taVerticalCenter, taLeftJustify, 20, {100, 51, 118, 68}, {130, 52.8f}},
      {"square top", true, taAlignTop, taLeftJustify, 20, {100, 51, 118, 68}, {130, 50}},
      {"square bottom", true, taAlignBottom, taLeftJustify, 20, {100, 51, 118, 68}, {130, 55.6f}},
  };
  TComponent form(nullptr);
  auto* panel = new TQVCustomChartPanel(&form);
  auto* chart = new TLegendTestChart(&form);
  chart->SetCaption("abc");
  chart->SetColor(0xFF336699);
  chart->SetPanel(panel);
  for (const Case& c : cases) {
    TQVChartLegend legend(panel);
    legend.SetLegendStyle(lsCharts);
    legend.SetBoxSize(20);
    legend.SetOptions(c.Square ? TQVLegendOptions{loSquareGlyphs} : TQVLegendOptions{});
    legend.SetTextVerticalAlign(c.VAlign);
    legend.SetAlignment(c.Align);
    TRecordingCanvas canvas(400, 300);
    canvas.SetFont(legend.GetFont());
    canvas.Fill()->SetColor(0xFF000000);
    EXPECT_FLOAT_EQ(legend.DrawGlyph(canvas, 0, 100, 50), c.GlyphHeight) << c.Name;
    canvas.Clear();
    legend.DrawLabel(canvas, 0, 100, 50, 40);
    const std::vector<const TRecordedOp*> boxes = canvas.OpsNamed("FillRect");
    ASSERT_EQ(boxes.size(), 1u) << c.Name;
    ExpectRect(boxes[0]->Rect, c.Box, c.Name);
    EXPECT_EQ(boxes[0]->Color, 0xFF336699u) << c.Name;            // the series colour ...
    EXPECT_EQ(canvas.Fill()->GetColor(), 0xFF000000u) << c.Name;  // ... only for the box
    const std::vector<const TRecordedOp*> texts = canvas.OpsNamed("FillText");
    ASSERT_EQ(texts.size(), 1u) << c.Name;
    EXPECT_EQ(texts[0]->Text, "abc");
    EXPECT_NEAR(texts[0]->Rect.Left, c.Text.X, 1e-3) << c.Name;
    EXPECT_NEAR(texts[0]->Rect.Top, c.Text.Y, 1e-3) << c.Name;
    EXPECT_EQ(texts[0]->Kind, bkSolid);
  }
}

TEST_F(LegendPanelFixture, GlyphsTakeSeriesAndValueColoursOrTheSeriesOwnGlyphs) {
  TLegendTestChart* a = NewChart("Alpha", {1, 2});
  a->SetColor(0xFF0000AA);
  a->GetValues()->GetItem(0)->SetColor(0xFF00AA00);
  a->GetValues()->GetItem(1)->SetColor(0xFFAA0000);
  auto boxColours = [this] {
    TRecordingCanvas canvas(400, 300);
    Legend.Draw(canvas, {0, 0, 400, 300});
    std::vector<TAlphaColor> out;
    for (const TRecordedOp* op : canvas.OpsNamed("FillRect"))
      if (op->Rect.Right - op->Rect.Left == 10) out.push_back(op->Color);
    return out;
  };
  // Values in their own colours (coValueColors), or in the series colour without it.
  EXPECT_EQ(boxColours(), (std::vector<TAlphaColor>{0xFF00AA00, 0xFFAA0000}));
  TChartOptions options = a->GetOptions();
  options.Exclude(coValueColors);
  a->SetOptions(options);
  EXPECT_EQ(boxColours(), (std::vector<TAlphaColor>{0xFF0000AA, 0xFF0000AA}));

  // With chart glyphs the series draws each value's glyph into the box, and its own glyph in series mode.
  Legend.SetOptions({loChartGlyphs});
  EXPECT_TRUE(boxColours().empty());
  ASSERT_EQ(a->ValueGlyphs.size(), 2u);
  // Bounds (400 - 36 - 6, 0, 400, 40 + 8), frame from (361, 4): the first entry at (361 + 3, 4 + 4).
  ExpectRect(a->ValueGlyphs[0], {364, 9, 374, 20.4f});
  ExpectRect(a->ValueGlyphs[1], {364, 23.4f, 374, 34.8f});
  TLegendTestChart* b = NewChart("Beta");
  EXPECT_TRUE(Legend.IsShowingCharts());
  boxColours();
  EXPECT_EQ(a->SeriesGlyphs.size(), 1u);
  EXPECT_EQ(b->SeriesGlyphs.size(), 1u);
  // A line without object has no glyph; a line whose object is neither series nor value gets a plain box.
  TQVChartLegend alone;
  TComponent other(nullptr);
  alone.SetOnGetLegendStrings([&other](TObject*, TStrings* S) {
    S->Add("nothing");
    S->AddObject("something", &other);
  });
  alone.SetNeedsUpdate(true);
  alone.SetOptions({loChartGlyphs});
  TRecordingCanvas canvas(400, 300);
  alone.Draw(canvas, {0, 0, 400, 300});
  int boxes = 0;
  for (const TRecordedOp* op : canvas.OpsNamed("FillRect"))
    if (op->Rect.Right - op->Rect.Left == 10) ++boxes;
  EXPECT_EQ(boxes, 1);
}

TEST(ChartLegendDrawing, DegenerateAreasDrawNothingOrStayBounded) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (TQVLegendAlignment align : {laLeft, laRight, laBottom, laTop}) {
    TQVChartLegend legend;
    FillWith(legend, {"a", "b"});
    legend.SetAlign(align);
    TRecordingCanvas canvas(400, 300);
    legend.Draw(canvas, {10, 10, 10, 200});  // no width: not drawn at all
    legend.Draw(canvas, {nan, 0, 100, 100});
    EXPECT_TRUE(canvas.Ops().empty()) << int(align);
    for (const TRectF& r : {TRectF{0, 0, 5, 5}, TRectF{0, 0, inf, 300}, TRectF{-inf, -inf, inf, inf}}) {
      EXPECT_NO_THROW(legend.Draw(canvas, r)) << int(align);
      EXPECT_EQ(canvas.StateDepth(), 0) << int(align);
    }
  }
}

TEST(ChartLegendInPanel, ThePanelsLegendFollowsTheSeriesAndKeepsFixedLines) {
  TComponent form(nullptr);
  auto* panel = new TQVCustomChartPanel(&form);
  TQVChartLegend* legend = panel->GetLegend();
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(legend->GetOwnerPanel(), panel);
  auto* a = new TLegendTestChart(&form);
  a->SetCaption("Alpha");
  a->GetValues()->Add(4);
  a->GetValues()->Add(6);
  a->SetPanel(panel);
  EXPECT_EQ(LinesOf(*legend), (TLines{"4", "6"}));
  a->GetValues()->GetItem(0)->SetVisible(false);
  EXPECT_EQ(LinesOf(*legend), (TLines{"6"}));
  auto* b = new TLegendTestChart(&form);
  b->SetCaption("Beta");
  b->SetPanel(panel);
  EXPECT_EQ(LinesOf(*legend), (TLines{"Alpha", "Beta"}));
  b->SetCaption("Bravo");
  EXPECT_EQ(LinesOf(*legend), (TLines{"Alpha", "Bravo"}));
  // Hiding the second series turns the list into Alpha's values again; then hiding Alpha lists Bravo's.
  b->SetVisible(false);
  EXPECT_EQ(LinesOf(*legend), (TLines{"6"}));
  b->GetValues()->Add(8);
  b->SetVisible(true);
  a->SetVisible(false);
  EXPECT_EQ(LinesOf(*legend), (TLines{"8"}));
  a->SetVisible(true);
  b->SetVisible(false);
  EXPECT_EQ(LinesOf(*legend), (TLines{"6"}));

  legend->SetFixed(true);
  b->SetVisible(true);
  delete a;
  EXPECT_EQ(LinesOf(*legend), (TLines{"6"}));
  legend->SetFixed(false);
  EXPECT_EQ(LinesOf(*legend), (TLines{"8"}));  // Bravo alone
}
