/*
 * Builds the text lines of a chart legend, works out the box they need and paints frame, shadow,
 * glyphs and text into it. Measuring and drawing both read the lines through GetLines(), which
 * rebuilds them first when they are out of date, so a paint works on current lines without asking
 * for a rebuild. The box comes from LongestLine, Size and BoundsRect in turn, and the text width
 * found there is handed on to the drawing of the entries. Setters change a field and report it
 * through Changed; those that alter the text of the lines also mark them stale.
 */
#include "qv/ChartPanel/ChartLegend.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/rtl/Classes.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

namespace {

// The canvas font becomes Font for the scope; the one before comes back afterwards.
auto SubstituteFont(TCanvas& Canvas, const TFont* Font) {
  // The old font is kept as a copy of its contents, taken before the canvas font changes. The
  // caller must hold the returned object in a named variable: a discarded result would put the old
  // font back at once.
  auto saved = std::make_unique<TFont>();
  saved->Assign(Canvas.Font());
  Canvas.SetFont(Font);
  return TRestore([&Canvas, saved = std::move(saved)] { Canvas.SetFont(saved.get()); });
}

// Left, top, right, bottom.
constexpr TRectF DefaultLegendMargins{3, 4, 3, 4};
// Pixels between a glyph and its text, and after the text column.
constexpr double GlyphTextGap = 10;

// Class factory for the QV_DEFINE_CLASS entry. An owner that is null or not a chart panel gives a
// legend without a panel, not a failure.
TObject* MakeLegend(TObject* AOwner) {
  TQVCustomChartPanel* panel = nullptr;
  if (AOwner != nullptr && AOwner->InheritsFrom(TQVCustomChartPanel::StaticClass()))
    panel = static_cast<TQVCustomChartPanel*>(AOwner);
  return new TQVChartLegend(panel);
}

// Null for a value that belongs to no collection; DrawGlyph then falls back to a plain box.
TQVCustomChart* OwnerChartOf(const TQVChartValue* Value) {
  const TQVChartValues* values = Value->GetCollection();
  return values != nullptr ? values->GetOwnerChart() : nullptr;
}

// Rows are sized by one letter, so they are equally high whatever their texts hold. The result
// depends on the canvas font, which must be the legend's when this is called.
float TextHeightOfA(TCanvas& Canvas) { return Canvas.TextHeight("A"); }

}  // namespace

bool IsLegendShowingCharts(const TQVCustomChartPanel* Panel, TQVLegendStyle Style) {
  if (Style == lsCharts || Style == lsChartsLastValue) return true;
  // Automatic style needs at least two listed series: with two visible ones the legend names the
  // series, and hiding one turns it into a list of the values of the active series.
  return Style == lsAutomatic && Panel != nullptr && Panel->GetCharts() != nullptr &&
         Panel->GetCharts()->GetNumLegendVisible() > 1;
}

// ---- construction

QV_DEFINE_CLASS(TQVChartLegend, TQVChartLabelMetaData, &MakeLegend, &TQVChartLegend::Published, 0)

void TQVChartLegend::Published(TPropertyList& L) {
  using C = TQVChartLegend;
  // The defaults given here repeat the initial values of the fields in the class. Change both
  // together, or a legend left untouched no longer matches its published defaults.
  L.Add("Align", &C::GetAlign, &C::SetAlign).Default(laRight);
  L.Add("TextVerticalAlign", &C::GetTextVerticalAlign, &C::SetTextVerticalAlign).Default(taVerticalCenter);
  L.Add("BoxSize", &C::GetBoxSize, &C::SetBoxSize).Default(10);
  L.Add("Fixed", &C::GetFixed, &C::SetFixed).Default(false);
  L.Add("FirstIndex", &C::GetFirstIndex, &C::SetFirstIndex).Default(0);
  L.AddObject("Margins", &C::GetMargins).Stored(&C::IsMarginsStored);
  L.Add("MaxColumns", &C::GetMaxColumns, &C::SetMaxColumns).Default(10);
  L.Add("MaxRows", &C::GetMaxRows, &C::SetMaxRows).Default(10);
  L.AddObject("Lines", &C::StreamedLines).Stored(&C::IsLinesStored);
  L.AddObject("Brush", &C::GetBrush);
  L.AddObject("Pen", &C::GetPen);
  L.AddObject("Shadow", &C::GetShadow);
  L.Add("Overlay", &C::GetOverlay, &C::SetOverlay).Default(false);
  L.Add("Options", &C::GetOptions, &C::SetOptions).NoDefault();
  L.Add("LegendStyle", &C::GetLegendStyle, &C::SetLegendStyle).Default(lsAutomatic);
  L.Add("RectStyle", &C::GetRectStyle, &C::SetRectStyle).Default(lrRectangle);
  L.Add("TextStyle", &C::GetTextStyle, &C::SetTextStyle).Default(ltsValue);
  L.Add("MaxWidthPct", &C::GetMaxWidthPct, &C::SetMaxWidthPct).Default(25);
}

TQVChartLegend::TQVChartLegend(TQVCustomChartPanel* AOwner) {
  FBrush = std::make_unique<TBrush>(bkSolid, TAlphaColors::White);
  FPen = std::make_unique<TStrokeBrush>(bkSolid, TAlphaColors::Black);
  FMargins = std::make_unique<TQVObjectQVRect>(DefaultLegendMargins);
  FLines = std::make_unique<TStringList>();
  FShadow = std::make_unique<TQVChartShadow>();
  FAlignment = taLeftJustify;
  // The handlers are connected once the parts have their initial contents. From here on, editing a
  // brush, pen, margin or shadow directly reaches SenderChanged, which is how the legend learns of
  // changes made past its own setters.
  FBrush->SetOnChanged([this](TObject* S) { SenderChanged(S); });
  FPen->SetOnChanged([this](TObject* S) { SenderChanged(S); });
  FMargins->SetOnChange([this](TObject* S) { SenderChanged(S); });
  FShadow->SetOnChange([this](TObject* S) { SenderChanged(S); });

  FOwner = AOwner;
  if (AOwner != nullptr) {
    FFont->Assign(AOwner->GetFont());
    FFont->SetBaseFont(AOwner->GetFont());
  }
}

TQVChartLegend::~TQVChartLegend() {
  // The events go first, while the members still exist, so tearing down the parts cannot call out
  // to a listener with a half-destroyed legend.
  FOnChange = nullptr;
  FOnGetLegendStrings = nullptr;
}

// ---- lines

TStrings* TQVChartLegend::GetLines() {
  // FRebuilding lets a filler read the lines in the middle of a rebuild without starting another.
  // The costlier ListingChanged is asked only when the stale flag is not already set.
  if (!FFixed && !FRebuilding) {
    if (!FNeedsUpdate && ListingChanged()) FNeedsUpdate = true;
    if (FNeedsUpdate) GetLegendStrings();
  }
  return FLines.get();
}

// Hiding or showing a series can turn a list of series into a list of values (or change the series whose
// values are listed) without the change being one the panel marks the lines for.
bool TQVChartLegend::ListingChanged() const {
  // Without a panel the lines come from the filler event alone, so there is no listing that could
  // have changed.
  if (FOwner == nullptr || FOwner->GetCharts() == nullptr) return false;
  const bool charts = IsShowingCharts();
  if (charts != FBuiltShowingCharts) return true;
  // While series are listed, a change of active series does not matter; it counts only when values
  // are shown.
  return !charts && FOwner->GetCharts()->GetActiveChart() != FBuiltActiveChart;
}

TStrings* TQVChartLegend::StreamedLines() const noexcept { return FLines.get(); }

void TQVChartLegend::SetLines(const TStrings* Source) {
  if (Source == nullptr) return;
  FLines->Assign(*Source);
  // SetFixed(true) reports the change itself, hence the either-or. Outside the designer a legend
  // that is not Fixed keeps the copied lines only until its next rebuild.
  if (!FFixed && FOwner != nullptr && FOwner->ComponentState().Contains(csDesigning))
    SetFixed(true);
  else
    Changed();
}

// The filler event first, then the panel's event, then the series (or the active series' values) from
// FirstIndex: lines from the events count towards MaxRows.
void TQVChartLegend::GetLegendStrings() {
  if (FRebuilding) return;
  // Set up before the flag is raised, so an exception from an event handler still lowers it. The
  // stale flag is cleared only at the very end, so after such a failure the next read tries again.
  const TRestore rebuilt([this] { FRebuilding = false; });
  FRebuilding = true;
  const auto update = UpdateBracket(*FLines);
  FLines->Clear();
  // The cached objects belonged to the lines just cleared.
  FUsableObjects.reset();
  if (FOnGetLegendStrings) FOnGetLegendStrings(this, FLines.get());
  if (FOwner != nullptr) {
    FOwner->GetLegendStrings(FLines.get());
    const TQVChartList* charts = FOwner->GetCharts();
    // Both results are remembered for ListingChanged, which compares them with the panel's state
    // at the next read.
    FBuiltShowingCharts = IsShowingCharts();
    FBuiltActiveChart = FBuiltShowingCharts ? nullptr : charts->GetActiveChart();
    if (FBuiltShowingCharts) {
      // FirstIndex counts hidden series too: with 2 the walk starts at the third series, shown or
      // not. With MaxRows 10 and three lines from the events, at most seven series are added.
      for (int32_t i = FFirstIndex; FLines->Count() < FMaxRows && i < charts->Count(); ++i) {
        TQVCustomChart* chart = charts->GetItem(i);
        if (chart->GetVisible() && chart->GetOptions().Contains(coLegend))
          FLines->AddObject(GetLegendText(chart, nullptr, FLegendStyle, FTextStyle), chart);
      }
    } else if (TQVCustomChart* active = FBuiltActiveChart) {
      const TQVChartValues* values = active->GetValues();
      // Values stop one line earlier than series: MaxRows 10 gives at most nine lines, and MaxRows
      // 1 lists no value at all.
      for (int32_t i = FFirstIndex; FLines->Count() < FMaxRows - 1 && i < values->Count(); ++i) {
        TQVChartValue* value = values->GetItem(i);
        if (value->GetVisible()) FLines->AddObject(GetLegendText(active, value, FLegendStyle, FTextStyle), value);
      }
    }
  }
  // Cleared last, so a stale mark set by a handler during the rebuild is dropped with it.
  FNeedsUpdate = false;
}

bool TQVChartLegend::IsShowingCharts() const { return IsLegendShowingCharts(FOwner, FLegendStyle); }

std::string TQVChartLegend::FormatValue(const TQVCustomChart* Chart, int32_t Index) const {
  if (Chart == nullptr) return {};
  return Chart->FormatValue(Chart->GetValues()->GetItem(Index), FTextStyle);
}

// Lines that are not Fixed can be rebuilt from the events and the panel, so there is no need to
// store them.
bool TQVChartLegend::IsLinesStored() const { return FFixed && FLines->Count() > 0; }

bool TQVChartLegend::IsMarginsStored() const { return !(FMargins->GetRect() == DefaultLegendMargins); }

// Without an owner panel there is no list to look the objects up in, and IsLineObjectUsable then
// accepts whatever the lines hold.
bool TQVChartLegend::ChecksLineObjects() const { return FFixed && FOwner != nullptr && FOwner->GetCharts() != nullptr; }

// The objects of the lines, sorted, are looked for among the panel's series first and then among their values,
// and the walk stops as soon as every one is found: lines that name series never walk the values.
std::vector<const TObject*> TQVChartLegend::UsableLineObjects() const {
  // Needs ChecksLineObjects() to be true, since the panel's series list is used unchecked. The
  // pointers are only compared as addresses here, because an object may be gone and must not be
  // touched before it has been found in the panel.
  std::vector<const TObject*> pending;
  for (int32_t i = 0; i < FLines->Count(); ++i)
    if (const TObject* object = FLines->GetObject(i)) pending.push_back(object);
  std::sort(pending.begin(), pending.end());
  // Two lines may name the same object; one entry is enough, and take() removes it when found.
  pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
  std::vector<const TObject*> usable;
  // Erasing a found entry keeps the rest sorted for the next lower_bound. Lines naming series A, B
  // and A leave two entries; the first loop finds both, and the value loops end before their first
  // step.
  const auto take = [&](const TObject* Object) {
    const auto it = std::lower_bound(pending.begin(), pending.end(), Object);
    if (it == pending.end() || *it != Object) return;
    usable.push_back(Object);
    pending.erase(it);
  };
  const TQVChartList& charts = *FOwner->GetCharts();
  for (const TQVCustomChart* chart : charts) take(chart);
  for (const TQVCustomChart* chart : charts) {
    const TQVChartValues* values = chart->GetValues();
    for (int32_t i = 0; !pending.empty() && i < values->Count(); ++i) take(values->GetItem(i));
  }
  // The objects were collected in panel order, while binary_search needs address order.
  std::sort(usable.begin(), usable.end());
  return usable;
}

bool TQVChartLegend::IsLineObjectUsable(const TObject* Object) const {
  if (!ChecksLineObjects()) return true;
  // During a paint the list prepared by InternalDraw is used. A call from outside a paint works
  // the list out afresh each time.
  if (FUsableObjects.has_value()) return std::binary_search(FUsableObjects->begin(), FUsableObjects->end(), Object);
  const std::vector<const TObject*> usable = UsableLineObjects();
  return std::binary_search(usable.begin(), usable.end(), Object);
}

// ---- measuring

float TQVChartLegend::LongestLine(TCanvas& Canvas, const TRectF& ARect) {
  // The lines are read before the font is replaced, so a rebuild and its event handlers run with
  // the canvas font as the caller left it.
  const TStrings* lines = GetLines();
  if (lines->Count() == 0) return 0;
  // For an area 400 wide and MaxWidthPct 25 the cap is 100: a text of 130 counts as 100, one of 80
  // as 80.
  const float cap = CanvasRound((double(ARect.Right) - ARect.Left) * FMaxWidthPct / 100.0);
  const auto font = SubstituteFont(Canvas, FFont.get());
  float result = 0;
  for (int32_t i = 0; i < lines->Count(); ++i) {
    float width = Canvas.TextWidth(lines->Get(i));
    if (width >= cap) width = cap;
    result = std::max(result, width);
  }
  return result;
}

TSizeF TQVChartLegend::Size(TCanvas& Canvas, const TRectF& ARect, float& LongestWidth) {
  LongestWidth = LongestLine(Canvas, ARect);
  // Held as a double so that count / columns below keeps its fraction for the rounding up.
  const double count = GetLines()->Count();
  double textHeight = 0;
  {
    const auto font = SubstituteFont(Canvas, FFont.get());
    textHeight = TextHeightOfA(Canvas);
  }
  // Must agree with the row height in InternalDraw, or the box would not match the rows drawn in
  // it.
  const double rowHeight = FOptions.Contains(loSquareGlyphs) ? std::max<double>(FBoxSize, textHeight) : textHeight;
  const double shadow = FShadow->GetVisible() ? FShadow->GetSize() : 0;
  const TRectF& m = FMargins->GetRect();
  // At the sides the box is one column holding all lines. With margins 3, 4, 3, 4, text width 50,
  // BoxSize 10 and no shadow the width is 3 + 50 + 10 + 10 + 3 = 76; five rows of 14 give 4 + 70 +
  // 4 = 78 in height.
  if (FAlign == laLeft || FAlign == laRight)
    return {CanvasRound(double(m.Left) + LongestWidth + FBoxSize + GlyphTextGap + m.Right + shadow),
            CanvasRound(double(m.Top) + count * rowHeight + m.Bottom + shadow)};
  // Above or below the plot, cells go side by side. With text width 50 and BoxSize 10 a cell is 70
  // wide, so an area of 400 takes five columns, and twelve lines need three rows.
  const double cell = FBoxSize + double(LongestWidth) + GlyphTextGap;
  double columns = std::trunc((double(ARect.Right) - ARect.Left) / cell);
  // An area narrower than one cell gives 0 and still gets a column, which also keeps the division
  // below from dividing by zero. Written negated so that a NaN ends up as 1 too.
  if (!(columns >= 1)) columns = 1;
  const double rows = std::min<double>(FMaxRows, std::ceil(count / columns));
  return {CanvasRound(double(m.Left) + columns * cell + m.Right + shadow),
          CanvasRound(double(m.Top) + rows * rowHeight + m.Bottom + shadow)};
}

TRectF TQVChartLegend::BoundsRect(TCanvas& Canvas, const TRectF& ARect, float& LongestWidth) {
  const TSizeF s = Size(Canvas, ARect, LongestWidth);
  // Tested after Size has run, because the caller needs LongestWidth even when the rectangle is
  // taken as given.
  if (!FResizeBounds) return ARect;
  const TRectF& m = FMargins->GetRect();
  // Size already holds the margins inside the frame; these are the ones around it. A size of 76
  // with left and right margins of 3 becomes 82.
  const double width = double(s.Width) + m.Left + m.Right;
  const double height = double(s.Height) + m.Top + m.Bottom;
  const double halfWidth = CanvasDiv(s.Width, 2);
  const TPointF c = CanvasCenterPoint(ARect);
  switch (FAlign) {
    case laLeft:
      // At the sides the box starts at the top of the area and is cut at its bottom; entries below
      // the cut are dropped by InternalDraw.
      return CanvasRect(ARect.Left, ARect.Top, ARect.Left + width, CanvasMin(ARect.Bottom, ARect.Top + height));
    case laRight:
      return CanvasRect(ARect.Right - width, ARect.Top, ARect.Right, CanvasMin(ARect.Bottom, ARect.Top + height));
    case laBottom:
      return CanvasRect(c.X - halfWidth, ARect.Bottom - height, c.X + halfWidth, ARect.Bottom);
    default:
      return CanvasRect(c.X - halfWidth, ARect.Top, c.X + halfWidth, ARect.Top + height);
  }
}

// ---- drawing

// Entries run left to right and wrap to a new row when the next would start at the frame's inner right edge
// or after MaxColumns entries; drawing stops after MaxRows rows or at the inner bottom edge. The entries are
// clipped to the frame, so a line wider than the text column is cut there.
void TQVChartLegend::InternalDraw(TCanvas& Canvas, const TRectF& ARect) {
  // BoundsRect puts back the font it found, so the legend's font set here stays in force for the
  // heights and texts measured below.
  Canvas.SetFont(FFont.get());
  float textWidth = 0;
  const TRectF bounds = BoundsRect(Canvas, ARect, textWidth);
  const TRectF m = FMargins->GetRect();
  TRectF r = ModifyRectByMargins(bounds, FMargins.get(), true);
  // The shadow goes first so that the frame covers it, and r then shrinks to the part the frame
  // may use.
  if (FShadow->GetVisible() && FRectStyle != lrNone) {
    FShadow->Draw(Canvas, r, FShadow->GetStyle(), FOpacity);
    r = FShadow->NonShadowRect(r, true);
  }
  const TFMXCanvasHelper helper(Canvas);
  helper.SetBrush(FBrush.get());
  helper.SetPen(FPen.get());
  if (FRectStyle == lrRectangle)
    helper.Rectangle(r, 1.0f);
  else if (FRectStyle == lrRoundRect)
    helper.RoundRect(r, CanvasDiv(QVRectWidth(r), 5), CanvasDiv(QVRectHeight(r), 5), FOpacity);

  const TStrings* lines = GetLines();
  // Which objects of Fixed lines are still there is found out once for the whole paint.
  const TRestore usable([this] { FUsableObjects.reset(); });
  if (ChecksLineObjects()) FUsableObjects = UsableLineObjects();
  const double left = double(r.Left) + m.Left;
  double x = left;
  double y = double(r.Top) + m.Top;
  int32_t row = 0;
  // The column counts from 1 for the entry about to be drawn, the row from 0 for the rows
  // completed.
  int32_t column = 1;
  // Taken after the frame is drawn; from here on the fill and the clipping belong to the entries
  // and end with the paint.
  const TCanvasStateGuard state(Canvas);
  Canvas.SetFill(FFontFill.get());
  Canvas.IntersectClipRect(r);
  const double textHeight = TextHeightOfA(Canvas);
  const bool square = FOptions.Contains(loSquareGlyphs);
  const double glyphWidth = square ? std::max<double>(FBoxSize, textHeight) : FBoxSize;
  const double rowHeight = square ? std::max<double>(FBoxSize, textHeight) : textHeight;
  const double advance = double(textWidth) + glyphWidth + GlyphTextGap + std::fabs(m.Left) + std::fabs(m.Right);
  for (int32_t i = 0; i < lines->Count(); ++i) {
    DrawLabel(Canvas, i, float(x), float(y), textWidth);
    x += advance;
    ++column;
    // With text width 50, BoxSize 10 and margins of 3 one step is 76. In a frame 76 wide starting
    // at 0, x goes from 3 to 79, past 73, so each entry gets its own row; a frame 200 wide takes
    // entries at 3, 79 and 155.
    if (x >= double(r.Right) - m.Right || column > FMaxColumns) {
      ++row;
      column = 1;
      y += rowHeight;
      x = left;
      // Checked only after a wrap, so the first row is drawn however small the frame is. A row
      // that starts above the inner edge is drawn too, and the clipping cuts what sticks out of
      // the frame.
      if (row >= FMaxRows || y >= double(r.Bottom) - m.Bottom) break;
    }
  }
}

void TQVChartLegend::DrawLabel(TCanvas& Canvas, int32_t Index, float X, float Y, float TextWidth) {
  // The glyph comes first because its height places the text.
  const float glyph = DrawGlyph(Canvas, Index, X, Y);
  // A square glyph is as wide as it is high, so the height returned by DrawGlyph serves as its
  // width here.
  double tx =
      FOptions.Contains(loSquareGlyphs) ? double(X) + glyph + GlyphTextGap : double(X) + FBoxSize + GlyphTextGap;
  const std::string text = GetLines()->Get(Index);
  // Changed only after the glyph is drawn, so the glyph still sees the fill kind that was set,
  // while the text is painted solid.
  const TRestore kind([&Canvas, k = Canvas.Fill()->GetKind()] { Canvas.Fill()->SetKind(k); });
  Canvas.Fill()->SetKind(bkSolid);
  const double textHeight = TextHeightOfA(Canvas);
  double ty = Y;
  // For a glyph of 20 and a text height of 14 the text moves down by 6 at the bottom and 3 in the
  // centre. Without square glyphs both heights are equal and the three placements coincide.
  if (FTextVerticalAlign == taAlignBottom)
    ty = double(Y) + glyph - textHeight;
  else if (FTextVerticalAlign == taVerticalCenter)
    ty = double(Y) + CanvasDiv(double(glyph) - textHeight, 2);
  // In a column of 100 a text 60 wide moves right by 40 when right-justified and by 20 when
  // centred.
  if (FAlignment == taRightJustify)
    tx += double(TextWidth) - Canvas.TextWidth(text);
  else if (FAlignment == taCenter)
    tx += CanvasDiv(double(TextWidth) - Canvas.TextWidth(text), 2);
  TFMXCanvasHelper(Canvas).TextOut(float(tx), float(ty), text, FOpacity);
}

// The box is the glyph's rectangle; the answer is the height the glyph takes in its row.
float TQVChartLegend::DrawGlyph(TCanvas& Canvas, int32_t Index, float X, float Y) {
  TObject* object = GetLines()->GetObject(Index);
  const double textHeight = TextHeightOfA(Canvas);
  TRectF box;
  float result = 0;
  if (FOptions.Contains(loSquareGlyphs)) {
    // With BoxSize 10 and text height 14 the side is 14. At (0, 0) the box runs from (0, 1) to
    // (12, 12), leaving a gap to the next row, while 14 is returned.
    const double s = std::max<double>(FBoxSize, textHeight);
    box = CanvasRect(X, double(Y) + 1, double(X) + s - 2, double(Y) + s - 2);
    result = float(s);
  } else {
    box = CanvasRect(X, double(Y) + 1, double(X) + FBoxSize, double(Y) + textHeight - 2);
    result = float(textHeight);
  }
  // This test must come before InheritsFrom below, which would read an object that may no longer
  // exist. The height is returned all the same, so the text lines up with rows that have a glyph.
  if (object == nullptr || !IsLineObjectUsable(object)) return result;

  TQVCustomChart* chart = nullptr;
  const TQVChartValue* value = nullptr;
  if (object->InheritsFrom(TQVCustomChart::StaticClass())) {
    chart = static_cast<TQVCustomChart*>(object);
  } else if (object->InheritsFrom(TQVChartValue::StaticClass())) {
    value = static_cast<const TQVChartValue*>(object);
    // Stays null for a value outside any series; both branches below then draw a plain box.
    chart = OwnerChartOf(value);
  }
  const TFMXCanvasHelper helper(Canvas);
  if (FOptions.Contains(loChartGlyphs)) {
    if (chart != nullptr && value == nullptr)
      chart->DrawGlyph(Canvas, box);
    else if (chart != nullptr)
      chart->DrawGlyph(Canvas, value, box);
    else
      helper.Rectangle(box, FOpacity);
    return result;
  }
  // DrawLabel paints the text with this same fill, so the glyph's colour must not remain in it.
  const TRestore colour([&Canvas, c = Canvas.Fill()->GetColor()] { Canvas.Fill()->SetColor(c); });
  // A value has one colour and a series may have several. An empty list means the box keeps the
  // current fill colour.
  const std::vector<TAlphaColor> colours = chart == nullptr   ? std::vector<TAlphaColor>{}
                                           : value != nullptr ? std::vector<TAlphaColor>{chart->GetColor(value)}
                                                              : chart->GetLegendColors();
  if (colours.size() <= 1) {
    if (!colours.empty()) Canvas.Fill()->SetColor(colours.front());
    helper.Rectangle(box, FOpacity);
    return result;
  }
  // Several colours side by side in one box, its outline around them all.
  const double width = double(box.Right) - box.Left;
  for (size_t k = 0; k < colours.size(); ++k) {
    Canvas.Fill()->SetColor(colours[k]);
    // Neighbouring stripes work out their common edge from the same fraction, so they meet. Three
    // colours in a box 12 wide from 0 give 0 to 4, 4 to 8 and 8 to 12.
    const double left = box.Left + width * double(k) / double(colours.size());
    const double right = box.Left + width * double(k + 1) / double(colours.size());
    helper.FillRect(TRectF(float(left), box.Top, float(right), box.Bottom), FOpacity);
  }
  // Drawn after the stripes, which would otherwise cover it.
  Canvas.DrawRect(FixRect(box), FOpacity);
  return result;
}

// ---- settings

void TQVChartLegend::SetAlign(TQVLegendAlignment Value) {
  // The side affects only the layout, so the lines are not marked stale; the same holds for the
  // other setters that leave the flag alone.
  if (Value == FAlign) return;
  FAlign = Value;
  Changed();
}

void TQVChartLegend::SetTextVerticalAlign(TVerticalAlignment Value) {
  if (Value == FTextVerticalAlign) return;
  FTextVerticalAlign = Value;
  Changed();
}

void TQVChartLegend::SetBoxSize(int32_t Value) {
  // Raised before the comparison: setting 2 on a legend already at 4 changes and reports nothing.
  Value = std::max(Value, 4);
  if (Value == FBoxSize) return;
  FBoxSize = Value;
  Changed();
}

void TQVChartLegend::SetFixed(bool Value) {
  if (Value == FFixed) return;
  FFixed = Value;
  // Marked before Changed, so a listener that reads the lines gets rebuilt ones. Setting Fixed
  // instead freezes the lines as they stand, without a last rebuild.
  if (!Value) FNeedsUpdate = true;
  Changed();
}

void TQVChartLegend::SetFirstIndex(int32_t Value) {
  Value = std::max(Value, 0);
  if (Value == FFirstIndex) return;
  FFirstIndex = Value;
  Changed();
}

void TQVChartLegend::SetMaxColumns(int32_t Value) {
  Value = std::max(Value, 1);
  if (Value == FMaxColumns) return;
  FMaxColumns = Value;
  Changed();
}

void TQVChartLegend::SetMaxRows(int32_t Value) {
  Value = std::max(Value, 1);
  if (Value == FMaxRows) return;
  FMaxRows = Value;
  Changed();
}

void TQVChartLegend::SetMaxWidthPct(int32_t Value) {
  // At least 1 percent, so the cap in LongestLine does not become zero by the setting alone.
  Value = std::clamp(Value, 1, 100);
  if (Value == FMaxWidthPct) return;
  FMaxWidthPct = Value;
  Changed();
}

void TQVChartLegend::SetLegendStyle(TQVLegendStyle Value) {
  if (Value == FLegendStyle) return;
  FLegendStyle = Value;
  // The style goes into each line's text when the lines are built, so existing lines cannot simply
  // be redrawn.
  FNeedsUpdate = true;
  Changed();
}

void TQVChartLegend::SetTextStyle(TQVLegendTextStyle Value) {
  if (Value == FTextStyle) return;
  FTextStyle = Value;
  FNeedsUpdate = true;
  Changed();
}

void TQVChartLegend::SetRectStyle(TQVLegendRectStyle Value) {
  if (Value == FRectStyle) return;
  FRectStyle = Value;
  // Without a frame the shadow keeps its last shape, which does no harm as InternalDraw then draws
  // none.
  if (Value == lrRectangle)
    FShadow->SetStyle(ssRectangle);
  else if (Value == lrRoundRect)
    FShadow->SetStyle(ssRoundRect);
  Changed();
}

void TQVChartLegend::SetOptions(TQVLegendOptions Value) {
  if (Value == FOptions) return;
  FOptions = Value;
  Changed();
}

void TQVChartLegend::SetOverlay(bool Value) {
  if (Value == FOverlay) return;
  FOverlay = Value;
  Changed();
}

void TQVChartLegend::SetResizeBounds(bool Value) {
  if (Value == FResizeBounds) return;
  FResizeBounds = Value;
  Changed();
}

void TQVChartLegend::SetBrush(const TBrush* Source) {
  // No Changed here: the report comes from the brush through the handler connected in the
  // constructor. Pen, margins and shadow work the same way.
  if (Source != nullptr) FBrush->Assign(Source);
}

void TQVChartLegend::SetPen(const TStrokeBrush* Source) {
  if (Source != nullptr) FPen->Assign(Source);
}

void TQVChartLegend::SetMargins(const TQVObjectQVRect* Source) {
  if (Source != nullptr) FMargins->Assign(Source);
}

void TQVChartLegend::SetShadow(const TQVChartShadow* Source) {
  if (Source != nullptr) FShadow->Assign(Source);
}

void TQVChartLegend::SetFont(const TFont* Source) {
  TQVChartLabelMetaData::SetFont(Source);
  if (FOwner != nullptr) FFont->SetBaseFont(FOwner->GetFont());
}

// Correcting the margins reports once more (then unchanged) before this report goes on.
void TQVChartLegend::SenderChanged(TObject* Sender) {
  if (Sender != nullptr && Sender == FMargins.get()) {
    // Margins of (-2, 4, 3, 4) become (0, 4, 3, 4). The nested report finds nothing left to
    // correct, which ends the recursion.
    const TRectF& m = FMargins->GetRect();
    const TRectF corrected(CanvasMax(m.Left, 0), CanvasMax(m.Top, 0), CanvasMax(m.Right, 0), CanvasMax(m.Bottom, 0));
    if (!(corrected == m)) FMargins->SetRect(corrected);
  }
  TQVChartLabelMetaData::SenderChanged(Sender);
}

void TQVChartLegend::Assign(const TPersistent* Source) {
  // Null, this legend itself and objects of other classes skip the block and go straight to the
  // label's Assign.
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVChartLegend::StaticClass())) {
    // Reading the source's lines may rebuild them: that is the source's lazy state, not its settings.
    auto* s = const_cast<TQVChartLegend*>(static_cast<const TQVChartLegend*>(Source));
    FBrush->Assign(s->FBrush.get());
    FPen->Assign(s->FPen.get());
    // The fields are written directly, not through the setters, so these settings are not reported
    // one by one.
    FMaxColumns = s->FMaxColumns;
    FMaxRows = s->FMaxRows;
    FBoxSize = s->FBoxSize;
    FFirstIndex = s->FFirstIndex;
    FLegendStyle = s->FLegendStyle;
    FRectStyle = s->FRectStyle;
    FTextStyle = s->FTextStyle;
    FAlign = s->FAlign;
    FTextVerticalAlign = s->FTextVerticalAlign;
    FOptions = s->FOptions;
    FLines->Assign(*s->GetLines());
    FFixed = s->FFixed;
    // Read after GetLines above, which has cleared the source's flag unless its lines are Fixed or
    // just being rebuilt.
    FNeedsUpdate = s->FNeedsUpdate;
    // The source's line objects are its own panel's series and values, which this legend hears nothing
    // about: another panel's lines keep their text only, and unless Fixed they are rebuilt for this one.
    if (s->FOwner != FOwner) {
      // Must follow the copying of the lines, which brought the objects along. A line whose object
      // is null draws its text without a glyph.
      for (int32_t i = 0; i < FLines->Count(); ++i) FLines->PutObject(i, nullptr);
      if (!FFixed) FNeedsUpdate = true;
    }
    FMargins->Assign(s->FMargins.get());
    FShadow->Assign(s->FShadow.get());
    // The shadow's shape is not part of its own settings; it follows the frame as the RectStyle setter says.
    if (FRectStyle == lrRectangle)
      FShadow->SetStyle(ssRectangle);
    else if (FRectStyle == lrRoundRect)
      FShadow->SetStyle(ssRoundRect);
    FOverlay = s->FOverlay;
    FMaxWidthPct = s->FMaxWidthPct;
  }
  TQVChartLabelMetaData::Assign(Source);
}

}  // namespace qv
