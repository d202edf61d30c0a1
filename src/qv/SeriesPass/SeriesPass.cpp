/*
 * Gives a series what it needs to draw its values and test hits on them. A TSeriesPass holds a
 * main and a shadow layer, each with its own rectangle and axis mapping; BeginShadow or BeginMain
 * puts the matching pen and brush on the canvas before that layer is drawn. Decimate walks the
 * index window and hands a thinned list of indices to a sink, using styles from TStyleResolver and
 * labels from LabelText. TRunPainter joins points into polylines, and TMarkerStamp leaves out
 * markers that repeat one still uncovered. THitShape stands apart and tests pixel geometry against
 * a selection rectangle.
 */
#include "qv/SeriesPass/SeriesPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/PathData.h"

namespace qv {

namespace {

constexpr const char* LabelHeightSample = "W";

// Null stands for every reason not to draw a shadow: the series opts out, it has no panel, or the
// panel's shadow is absent or hidden. SeriesRect and BeginShadow both ask here, so the room left
// for a shadow and its drawing stay in step.
TQVChartShadow* VisibleShadow(const TQVCustomChart& Series) {
  if (Series.GetOptions().Contains(coNoShadow) || Series.GetPanel() == nullptr) return nullptr;
  TQVChartShadow* shadow = Series.GetPanel()->GetChartShadow();
  return shadow != nullptr && shadow->GetVisible() ? shadow : nullptr;
}

}  // namespace

// ---- TSeriesLayer

TSeriesLayer::TSeriesLayer(const TQVCustomChart& Series, const TRectF& ARect)
    : Rect(ARect),
      Mapping(Series.GetHorizontalAxis(), Series.GetVerticalAxis(), ARect),
      FValues(Series.GetValues()),
      FOffset(Series.GetAdjOffsetVertical()) {}

TPointD TSeriesLayer::Pixel(int32_t Index) const {
  const TQVChartValue* v = FValues->GetItem(Index);
  return Mapping.ToPixel(v->GetValue(0), v->GetValue(1) + FOffset);
}

TPointF TSeriesLayer::PixelF(int32_t Index) const {
  const TPointD p = Pixel(Index);
  return {static_cast<float>(p.X), static_cast<float>(p.Y)};
}

// ---- TSeriesPass

TRectF TSeriesPass::SeriesRect(const TQVCustomChart& Series, const TRectF& ChartRect, TShadowFit Fit) {
  if (Fit == TShadowFit::Offset) return ChartRect;
  const TQVChartShadow* shadow = VisibleShadow(Series);
  return shadow != nullptr ? shadow->NonShadowRect(ChartRect, true) : ChartRect;
}

TSeriesPass::TSeriesPass(TQVCustomChart& Series, TCanvas& Canvas, const TRectF& ChartRect, TShadowFit Fit)
    : FSeries(Series),
      FCanvas(Canvas),
      FValues(Series.GetValues()),
      FChartRect(ChartRect),
      FFit(Fit),
      FMain(Series, SeriesRect(Series, ChartRect, Fit)),
      FShadow(Series, ChartRect),
      FResolver(Series),
      FLook(Series.GetValueLook(nullptr)),
      FLabelsOn(Series.GetOptions().Contains(coValueLabels)) {
  FShadow.Shadow = true;
  const TIndexWindow window = Series.GetDrawWindow();
  FFirst = window.First;
  FLast = window.Last;
}

int32_t TSeriesPass::Last() const noexcept { return std::min(FLast, FValues->Count() - 1); }

const TQVChartValue& TSeriesPass::Value(int32_t Index) const { return *FValues->GetItem(Index); }

TValueStyle TSeriesPass::Style(int32_t Index, TStyleRole Role, bool SelectionUnderBrush) const {
  return FResolver.Style(Value(Index), Role, SelectionUnderBrush, FLook);
}

// ---- TStyleResolver

TStyleResolver::TStyleResolver(const TQVCustomChart& Series) : FSeries(Series) {
  const TQVChartAxis *h = Series.GetHorizontalAxis(), *v = Series.GetVerticalAxis();
  FZoomed = (h != nullptr && h->GetZooming()) || (v != nullptr && v->GetZooming());
  if (!FZoomed) return;
  // A missing axis counts as 1, and the two amounts combine like the sides of a right angle: 3 and
  // 4 give a factor of 5. A factor that is not finite or not positive falls back to 1.
  const double zh = h != nullptr ? h->GetZoomAmount() : 1, zv = v != nullptr ? v->GetZoomAmount() : 1;
  const double factor = std::sqrt(zh * zh + zv * zv);
  FZoom = std::isfinite(factor) && factor > 0 ? factor : 1;
}

float TStyleResolver::Thickness(const TStrokeBrush& Pen, bool Scaled, bool Selected) const noexcept {
  const TChartOptions options = FSeries.GetOptions();
  const float t = Scaled && FZoomed && options.Contains(coZoomPen)
                      ? static_cast<float>(static_cast<double>(Pen.GetThickness()) * FZoom)
                      : Pen.GetThickness();
  // The selection's extra width is added after zooming and is not zoomed itself: with both options
  // on, a pen of 2 at zoom 3 becomes 6, and 7 when selected.
  return Scaled && Selected && options.Contains(coSelectionPen) ? t + 1 : t;
}

float TStyleResolver::FontSize(float Size, bool Scaled) const noexcept {
  if (!Scaled || !FZoomed || !FSeries.GetOptions().Contains(coZoomFont)) return Size;
  return CanvasRound(static_cast<double>(Size) * FZoom);
}

TAlphaColor TStyleResolver::Color(const TQVChartValue& Value, TAlphaColor Color,
                                  bool SelectionUnderBrush) const noexcept {
  const TChartOptions options = FSeries.GetOptions();
  // Selection wins over the value's own colour, which wins over the series colour. With
  // SelectionUnderBrush the selection colour also needs coSelectionBrush; without that option a
  // selected value is coloured like the others.
  if (Value.GetSelected() && (!SelectionUnderBrush || options.Contains(coSelectionBrush)))
    return FSeries.GetSelectionColor();
  return options.Contains(coValueColors) ? Value.GetColor() : Color;
}

TValueStyle TStyleResolver::Style(const TQVChartValue& Value, TStyleRole Role, bool SelectionUnderBrush,
                                  const TValueLook& Look) const {
  TValueStyle s;
  s.Opacity = FSeries.GetOpacity() * Value.GetOpacity();
  s.Scale = Value.GetScale();
  s.Drawn = Value.GetVisible() && Value.GetOpacity() > 0;
  const TAlphaColor pen = Look.Pen != nullptr ? Look.Pen->GetColor() : TAlphaColor(0);
  s.Thickness = Look.Pen != nullptr ? Thickness(*Look.Pen, true, Value.GetSelected()) : 0;
  if (Role == TStyleRole::Stroke) {
    s.Stroke = s.Fill = Color(Value, pen, SelectionUnderBrush);
  } else {
    s.Stroke = pen;
    s.Fill = Color(Value, Look.Color, SelectionUnderBrush);
  }
  return s;
}

// ---- dense windows

bool TSeriesPass::SortedAlongX() const noexcept {
  return FValues->GetSorted() && FValues->GetSortByDimension() == 0 && FValues->GetSortOrder() == soAscending;
}

// Equal fill, stroke and opacity give equal keys; the multiplication mixes the colour bits before
// the opacity is added in. Thickness, Scale and Drawn are left out, which is why Decimate flags
// undrawn and scaled values separately.
uint64_t TSeriesPass::StyleKey(const TValueStyle& S) noexcept {
  uint32_t opacity;
  static_assert(sizeof opacity == sizeof S.Opacity);
  std::memcpy(&opacity, &S.Opacity, sizeof opacity);
  uint64_t k = (uint64_t(S.Fill) << 32) ^ S.Stroke;
  return k * 0x9E3779B97F4A7C15ull ^ opacity;
}

void TSeriesPass::Decimate(const TSeriesLayer& Layer, TStyleRole Role, TDenseValuesSummary* Summary, TIndexSink Emit) {
  constexpr int32_t B = TQVChartValues::ExtremesBlockSize;
  const int32_t first = FFirst, last = FLast, count = FValues->Count();
  if (last < first) return;
  const bool colors = !Layer.Shadow;
  const TAxesMapping& mapping = Layer.Mapping;
  const double offset = Layer.FOffset;
  // Values without label text are told by their caption alone; another label style formats every value.
  const bool captionLabels = FLabelsOn && FSeries.GetValueLabelStyle() == ltsCaption;

  // Block states are 0 for unknown, 1 for drawn alike and 2 for mixed, and they outlive the call.
  // This test notices only another collection or another count; an edit that keeps the count does
  // not reset them here. The division rounds up, so a part block at the end has a slot too.
  if (Summary != nullptr && (Summary->FValues != FValues || Summary->FCount != count)) {
    Summary->FValues = FValues;
    Summary->FCount = count;
    Summary->FBlocks.assign(static_cast<size_t>((count + B - 1) / B), 0);
  }
  // Blocks are read whole only where nothing but the numbers can tell their values apart.
  const bool blocks = Summary != nullptr && FValues->GetSelCount() == 0 && mapping.X.IsLinear() &&
                      mapping.Y.IsLinear() && (!FLabelsOn || captionLabels) &&
                      !(colors && FSeries.GetOptions().Contains(coValueColors));

  TColumnDecimator decimator;
  TCollection::TItems::const_iterator it = static_cast<const TCollection*>(FValues)->begin() + first;
  // The style of the previous value, reused while the fields it comes from are the same.
  bool known = false;
  uint8_t lastOptions = 0;
  float lastOpacity = 0, lastScale = 0;
  TAlphaColor lastColor = 0;
  TValueStyle style;
  uint64_t key = 0;
  bool blockAlike = true;  // the values of the current block seen so far are drawn alike

  auto pixel = [&](const TQVChartValue* V) {
    const std::span<const double> numbers = V->GetValueArray();
    if (numbers.size() >= 2) return mapping.ToPixel(numbers[0], numbers[1] + offset);
    return mapping.ToPixel(V->GetValue(0), V->GetValue(1) + offset);
  };
  // One value on its own; answers its pixel.
  auto push = [&](int32_t Index, const TQVChartValue* V) {
    const uint8_t options = static_cast<uint8_t>(V->GetOptions().ToInt());
    const float opacity = V->GetOpacity(), scale = V->GetScale();
    const TAlphaColor color = V->GetColor();
    // Resolving a style is skipped while these four fields repeat. The known flag starts false and
    // is cleared after a run of whole blocks, since the values in between were not looked at.
    if (!known || options != lastOptions || opacity != lastOpacity || scale != lastScale || color != lastColor) {
      style = Style(Index, Role);
      if (!colors) style.Fill = style.Stroke = 0;
      key = StyleKey(style);
      known = true;
      lastOptions = options, lastOpacity = opacity, lastScale = scale, lastColor = color;
    }
    const bool text = FLabelsOn && LabelText(Index, FText);
    const TPointD p = pixel(V);
    // The flag marks values the key alone cannot tell from their neighbours: the first of the
    // window, undrawn or scaled ones, and those with a label.
    decimator.Push(Index, p, key, Index == first || !style.Drawn || style.Scale != 1 || text, Emit);
    // Only a block walked from its start is recorded. With B taken as 4 and first as 2, index 3
    // ends block 0 but 3 - 3 = 0 lies before first, so it stays unknown; index 7 ends block 1, 7 -
    // 3 = 4, and its state is stored.
    if (Summary != nullptr) {
      if (Index % B == 0) blockAlike = true;
      blockAlike = blockAlike && style.Drawn && !V->GetSelected() && opacity == 1 && scale == 1 && !text;
      // A block seen from its first value to its last is known from now on.
      if (Index % B == B - 1 && Index - (B - 1) >= first)
        Summary->FBlocks[static_cast<size_t>(Index / B)] = blockAlike ? 1 : 2;
    }
    return p;
  };

  // A block read whole: alike, no gap, finite, and in one pixel column (X ascends, so its first and last X
  // tell). Column is that column's pixel X.
  std::span<const TQVValueExtremes> xs, ys;
  auto whole = [&](int32_t Start, double& Column) {
    // The block must start on a boundary, end inside the window and be recorded as alike. One
    // starting at first is walked value by value, because the window's first value is pushed with
    // the flag set.
    if (!blocks || Start % B != 0 || Start == first || Start + B - 1 > last ||
        Summary->FBlocks[static_cast<size_t>(Start / B)] != 1)
      return false;
    if (ys.empty()) {
      xs = FValues->GetBlockExtremes(0);
      ys = FValues->GetBlockExtremes(1);
    }
    const TQVValueExtremes &x = xs[static_cast<size_t>(Start / B)], &y = ys[static_cast<size_t>(Start / B)];
    if (x.NaNCount != 0 || y.NaNCount != 0 || y.HiddenCount != 0 || !std::isfinite(y.Minimum + offset) ||
        !std::isfinite(y.Maximum + offset))
      return false;
    const double x0 = mapping.X.ToPixel(x.Minimum), x1 = mapping.X.ToPixel(x.Maximum);
    if (!std::isfinite(x0) || !std::isfinite(x1) || std::floor(x0) != std::floor(x1)) return false;
    Column = x0;
    return true;
  };
  bool plainKnown = false;  // the key of values drawn alike, once one was seen
  uint64_t plainKey = 0;
  double column = 0;
  bool inBlock = whole(first, column);
  for (int32_t i = first; i <= last;) {
    if (inBlock) {
      // The block's first value only where it opens the column, its extremes, its last value only where
      // the column ends after it: what the decimator would keep of it value by value.
      // Values (and their slots in the index) are touched only where needed: a repaint reads blocks.
      if (!plainKnown || !decimator.Continues(column, plainKey)) push(i, static_cast<const TQVChartValue*>(*it));
      if (!plainKnown) {
        plainKnown = true;
        plainKey = key;
      }
      const TQVValueExtremes& e = ys[static_cast<size_t>(i / B)];
      const double low = mapping.Y.ToPixel(e.Minimum + offset), high = mapping.Y.ToPixel(e.Maximum + offset);
      // The two extremes are handed on in index order, so the earlier one goes first. With
      // MinIndex 12 and MaxIndex 9 in a block starting at 8, 9 is pushed at high and then 12 at
      // low.
      const bool minFirst = e.MinIndex <= e.MaxIndex;
      const int32_t m1 = minFirst ? e.MinIndex : e.MaxIndex, m2 = minFirst ? e.MaxIndex : e.MinIndex;
      if (m1 != i) decimator.Push(m1, {column, minFirst ? low : high}, plainKey, false, Emit);
      if (m2 != m1 && m2 != i) decimator.Push(m2, {column, minFirst ? high : low}, plainKey, false, Emit);
      const int32_t end = i + B - 1;
      double next = 0;
      const bool following = end + 1 <= last && whole(end + 1, next);
      if (!following || next != column) {
        if (end != m2)
          decimator.Push(end, pixel(static_cast<const TQVChartValue*>(*(it + (B - 1)))), plainKey, false, Emit);
        // The per-value walk goes on with the style of the value it reads next.
        known = false;
      }
      i += B;
      it += B;
      inBlock = following;
      column = next;
      continue;
    }
    push(i, static_cast<const TQVChartValue*>(*it));
    ++i;
    ++it;
    inBlock = i % B == 0 && whole(i, column);
  }
  decimator.Flush(Emit);
}

bool TSeriesPass::BeginShadow() {
  TQVChartShadow* shadow = VisibleShadow(FSeries);
  if (shadow == nullptr) return false;
  FSeries.SetCanvasResources(FCanvas, shadow->GetBrush(), shadow->GetPen(), nullptr, true, true);
  // Inside takes the shadow rectangle from the plot, the other fit from the main layer's
  // rectangle. Assigning a new layer replaces the Shadow flag as well, so it is set again below.
  FShadow = FFit == TShadowFit::Inside ? TSeriesLayer(FSeries, shadow->ShadowRect(FChartRect, true))
                                       : TSeriesLayer(FSeries, shadow->ShadowRect(FMain.Rect, false, &FCanvas));
  FShadow.Shadow = true;
  return true;
}

// Replaces the brush and pen BeginShadow left on the canvas, so the shadow has to be drawn before
// this is called.
void TSeriesPass::BeginMain() { FSeries.SetCanvasResources(FCanvas, FLook.Brush, FLook.Pen, FLook.Font, true, true); }

// When the answer is false, Text may still hold an earlier label, so read it only after true.
bool TSeriesPass::LabelText(int32_t Index, std::string& Text) const {
  if (!FLabelsOn) return false;
  const TQVChartValue& v = Value(Index);
  if (FSeries.GetValueLabelStyle() == ltsCaption) {
    // The common case, without formatting the value.
    if (v.GetCaption().empty()) return false;
    Text = v.GetCaption();
    return true;
  }
  Text = FSeries.FormatValue(&v, FSeries.GetValueLabelStyle());
  return !Text.empty();
}

float TSeriesPass::LabelHeight() {
  // A negative height means not measured yet. The first call measures with the font then on the
  // canvas and later calls reuse the result, so the label font has to be set by then.
  if (FLabelHeight < 0) FLabelHeight = FCanvas.TextHeight(LabelHeightSample);
  return FLabelHeight;
}

void TSeriesPass::DrawLabel(int32_t Index, TLabelAnchor Anchor, TPointD At) {
  if (!At.IsFinite() || !LabelText(Index, FText)) return;
  const float lift = Anchor == TLabelAnchor::Above ? LabelHeight() : 0;
  FSeries.DrawLabel(FCanvas, FText, static_cast<float>(At.X), static_cast<float>(At.Y) - lift,
                    Value(Index).GetOpacity());
}

void TSeriesPass::DrawLabel(int32_t Index, const TRectD& Rect, T2DTextAlignment Alignment, bool GrowToFit) {
  if (!LabelText(Index, FText)) return;
  TRectD r = Rect.Normalised();
  if (GrowToFit) {
    // A pixel to spare over the measured width: a font's own rounding must not wrap the last word.
    const double width = FCanvas.TextWidth(FText) + 1;
    // Each side takes half of what is lacking, so the centre stays. A 20 by 10 rectangle for a
    // text measuring 29 by 16 gets dx (30 - 20) / 2 = 5 and dy 3 and becomes 30 by 16; a large
    // enough one is unchanged.
    const double dx = std::max(width - (r.Right - r.Left), 0.0) / 2;
    const double dy = std::max(static_cast<double>(LabelHeight()) - (r.Bottom - r.Top), 0.0) / 2;
    r = {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy};
  }
  DrawAlignedText(FCanvas, FSeries.GetFontFill(), FText, r, Alignment,
                  FSeries.GetOpacity() * Value(Index).GetOpacity());
}

void DrawAlignedText(TCanvas& Canvas, const TBrush* Fill, const std::string& Text, const TRectD& ARect,
                     T2DTextAlignment Alignment, float Opacity) {
  if (Text.empty()) return;
  // Rows and columns of the alignment: leading (left, top), centre, trailing (right, bottom).
  static constexpr TTextAlign Align[3] = {txLeading, txCenter, txTrailing};
  // Alignments count row by row, three to a row: 5 gives column 5 % 3 = 2, trailing, and row 5 / 3
  // = 1, centre. A value past the last one is treated as middle centre.
  const int a = Alignment <= tdaBottomRight ? static_cast<int>(Alignment) : static_cast<int>(tdaMiddleCenter);
  const TRectD r = ARect.Normalised();
  TCanvasStateGuard state(Canvas);
  Canvas.SetFill(Fill);
  Canvas.FillText(r.ToRectF(), Text, true, Opacity, {}, Align[a % 3], Align[a / 3]);
}

// ---- TRunPainter

TRunPainter::TRunPainter(TCanvas& Canvas, size_t Reserve) : FCanvas(Canvas) {
  FPoints.reserve(std::min(Reserve, ChunkSize) + 1);
  FScratch.reserve(8);
}

void TRunPainter::Begin(const TValueStyle& Style, bool SetColor) {
  // The waiting points belong to the previous style and must be drawn before colour and opacity
  // change.
  Flush();
  if (SetColor) FCanvas.Stroke()->SetColor(Style.Stroke);
  FOpacity = Style.Opacity;
}

void TRunPainter::Add(TPointF P) {
  if (!FPoints.empty() && FPoints.back() == P) return;
  FPoints.push_back(P);
  if (FPoints.size() >= ChunkSize) {
    FCanvas.DrawPolyline(FPoints, FOpacity);
    // The last point stays as the start of the next piece, so a long run is drawn in joined pieces
    // without a gap.
    FPoints.erase(FPoints.begin(), FPoints.end() - 1);
  }
}

void TRunPainter::Flush() {
  // A single waiting point is either a lone one, which has no line to draw, or the end of a piece
  // Add has already drawn.
  if (FPoints.size() >= 2) FCanvas.DrawPolyline(FPoints, FOpacity);
  FPoints.clear();
}

// ---- TMarkerStamp

TMarkerStamp::TMarkerStamp(TQVShapeStyle Style, double HalfWidth, double HalfHeight, float FrameWidth, double Margin,
                           const TRectF& PlotRect, int32_t Values)
    : FShape(TRectF(static_cast<float>(-HalfWidth), static_cast<float>(-HalfHeight), static_cast<float>(HalfWidth),
                    static_cast<float>(HalfHeight)),
             Style, true, TAlphaColors::LightGray, TAlphaColors::Black, FrameWidth),
      FHalfW(HalfWidth),
      FHalfH(HalfHeight),
      FMargin(std::max(Margin, 0.0)) {
  FStamped = FShape.AddOutline(FOutline);
  const double extentW = 2 * (HalfWidth + FMargin), extentH = 2 * (HalfHeight + FMargin);
  FSkipping = Values >= RepeatsFrom && extentW <= 34 && extentH <= 34 && PlotRect.IsFinite() && !PlotRect.IsEmpty();
  if (!FSkipping) return;
  // The grid covers the plot and a marker's reach beyond it.
  const double reachW = HalfWidth + FMargin + 1, reachH = HalfHeight + FMargin + 1;
  FGridLeft = static_cast<int32_t>(std::floor(PlotRect.Left - reachW));
  FGridTop = static_cast<int32_t>(std::floor(PlotRect.Top - reachH));
  FGridWidth = static_cast<int32_t>(std::ceil(PlotRect.Right + reachW)) - FGridLeft + 1;
  FGridHeight = static_cast<int32_t>(std::ceil(PlotRect.Bottom + reachH)) - FGridTop + 1;
  // Multiplied as doubles, since the product could overflow 32 bits. A larger grid is given up,
  // and Stamp then draws repeats too.
  if (double(FGridWidth) * FGridHeight > 64e6) {
    FSkipping = false;
    return;
  }
  // 0 means no marker yet; other cells hold a marker's index in FCentres and FKeys plus one.
  FLastMarker.assign(static_cast<size_t>(FGridWidth) * static_cast<size_t>(FGridHeight), 0);
  FCentres.reserve(static_cast<size_t>(Values));
  FKeys.reserve(static_cast<size_t>(Values));
}

// True while no later marker has painted over any cell of the rectangle, ends included. The cells
// must lie inside the grid, which Stamp checks first.
bool TMarkerStamp::Covered(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, uint32_t Id) const noexcept {
  for (int32_t y = Y0; y <= Y1; ++y) {
    const uint32_t* row = FLastMarker.data() + static_cast<size_t>(y) * static_cast<size_t>(FGridWidth);
    for (int32_t x = X0; x <= X1; ++x)
      if (row[x] != Id) return false;
  }
  return true;
}

void TMarkerStamp::Cover(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, uint32_t Id) noexcept {
  for (int32_t y = Y0; y <= Y1; ++y) {
    uint32_t* row = FLastMarker.data() + static_cast<size_t>(y) * static_cast<size_t>(FGridWidth);
    std::fill(row + X0, row + X1 + 1, Id);
  }
}

void TMarkerStamp::Draw(TCanvas& Canvas, TPointD Centre, float Opacity) {
  const TPointF at(static_cast<float>(Centre.X), static_cast<float>(Centre.Y));
  if (FStamped)
    Canvas.StampPath(FOutline, std::span<const TPointF>(&at, 1), true, true, Opacity);
  else
    FShape.Draw(Canvas, at.X, at.Y, Opacity);
}

bool TMarkerStamp::Stamp(TCanvas& Canvas, TPointD Centre, float Opacity, uint64_t Key) {
  if (!Centre.IsFinite()) return false;
  if (!FSkipping) {
    Draw(Canvas, Centre, Opacity);
    return true;
  }
  // The cells the marker paints, clipped to the grid.
  const double x0 = std::floor(Centre.X - FHalfW - FMargin) - FGridLeft;
  const double y0 = std::floor(Centre.Y - FHalfH - FMargin) - FGridTop;
  const double x1 = std::floor(Centre.X + FHalfW + FMargin) - FGridLeft;
  const double y1 = std::floor(Centre.Y + FHalfH + FMargin) - FGridTop;
  // A centre at 20 with half width 3, margin 1 and FGridLeft -5 covers columns 16 + 5 = 21 to 24 +
  // 5 = 29. The bounds stay doubles until clamped, so a centre far outside cannot overflow an
  // integer.
  const bool inside = x0 >= 0 && y0 >= 0 && x1 < FGridWidth && y1 < FGridHeight;
  const bool touches = x1 >= 0 && y1 >= 0 && x0 < FGridWidth && y0 < FGridHeight;
  int64_t cell = -1;
  // Only a marker at a whole-pixel centre inside the grid can repeat one (the same pixel phase).
  if (inside && Centre.X == std::floor(Centre.X) && Centre.Y == std::floor(Centre.Y)) {
    cell = static_cast<int64_t>(Centre.Y - FGridTop) * FGridWidth + static_cast<int64_t>(Centre.X - FGridLeft);
    const uint32_t last = FLastMarker[static_cast<size_t>(cell)];
    // The marker is left out only if the last one to paint its centre cell has that very centre
    // and key and still owns all its cells. Key 0 opts out, so such markers are drawn each time.
    if (Key != 0 && last != 0 && FCentres[last - 1] == cell && FKeys[last - 1] == Key &&
        Covered(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1), static_cast<int32_t>(y1),
                last))
      return false;
  }
  Draw(Canvas, Centre, Opacity);
  // A marker partly outside, or off the whole pixels, is stored with cell -1 and so never matches
  // as a repeat. Its cells are still taken over, since what it paints may hide an earlier marker.
  if (touches) {
    FCentres.push_back(cell);
    FKeys.push_back(Key);
    auto clampTo = [](double V, int32_t Hi) { return static_cast<int32_t>(std::clamp(V, 0.0, double(Hi))); };
    Cover(clampTo(x0, FGridWidth - 1), clampTo(y0, FGridHeight - 1), clampTo(x1, FGridWidth - 1),
          clampTo(y1, FGridHeight - 1), static_cast<uint32_t>(FCentres.size()));
  }
  return true;
}

// ---- THitShape

THitShape THitShape::Point(TPointD P) {
  THitShape s;
  s.FKind = hsPoint;
  s.FRect = {P.X, P.Y, P.X, P.Y};
  return s;
}

THitShape THitShape::Rect(const TRectD& R) {
  THitShape s;
  s.FKind = hsRect;
  s.FRect = R.Normalised();
  return s;
}

THitShape THitShape::Ellipse(const TRectD& R) {
  THitShape s = Rect(R);
  s.FKind = hsEllipse;
  return s;
}

THitShape THitShape::Polygon(std::span<const TPointD> Points) {
  THitShape s;
  s.FKind = hsPolygon;
  s.FPoints.assign(Points.begin(), Points.end());
  return s;
}

THitShape THitShape::Polyline(std::span<const TPointD> Points, double Tolerance) {
  THitShape s = Polygon(Points);
  s.FKind = hsPolyline;
  s.FTolerance = std::fabs(Tolerance);
  return s;
}

THitShape THitShape::Figures(const std::vector<TPolygonF>& Figures) {
  THitShape s;
  s.FKind = hsPolygon;
  for (const TPolygonF& f : Figures) {
    if (f.Points.empty()) continue;
    // Each entry is where a figure begins: figures of 4 and 3 points give 0 and 4. Empty ones are
    // passed over, so every stored figure has at least one point.
    s.FFigureStarts.push_back(s.FPoints.size());
    for (TPointF p : f.Points) s.FPoints.push_back({p.X, p.Y});
  }
  return s;
}

namespace {

// The distance of P from the segment AB.
double SegmentDistance(TPointD P, TPointD A, TPointD B) {
  const double dx = B.X - A.X, dy = B.Y - A.Y, len = dx * dx + dy * dy;
  // The projection of P on the line, held between the two ends. A (0, 0), B (10, 0) and P (13, 4)
  // give t 1.3, limited to 1, and a distance of hypot(3, 4) = 5. A segment without length measures
  // from A.
  double t = len > 0 ? ((P.X - A.X) * dx + (P.Y - A.Y) * dy) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(P.X - (A.X + t * dx), P.Y - (A.Y + t * dy));
}

// Whether segments AB and CD cross or touch.
bool SegmentsMeet(TPointD A, TPointD B, TPointD C, TPointD D) {
  auto cross = [](TPointD O, TPointD P, TPointD Q) { return (P.X - O.X) * (Q.Y - O.Y) - (P.Y - O.Y) * (Q.X - O.X); };
  const double d1 = cross(C, D, A), d2 = cross(C, D, B), d3 = cross(A, B, C), d4 = cross(A, B, D);
  // Strictly opposite signs for both pairs of ends mean a true crossing; touching ends and
  // overlapping collinear segments give zeros and are left to the distances below.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return SegmentDistance(A, C, D) == 0 || SegmentDistance(B, C, D) == 0 || SegmentDistance(C, A, B) == 0 ||
         SegmentDistance(D, A, B) == 0;
}

// Even-odd point in the polygon Poly[From, To).
bool InPolygon(TPointD P, const std::vector<TPointD>& Poly, size_t From, size_t To) {
  bool in = false;
  for (size_t i = From, j = To - 1; i < To; j = i++) {
    const TPointD a = Poly[i], b = Poly[j];
    // An edge counts only when its ends lie on different sides of P.Y, so a horizontal edge is
    // skipped and the division never has a zero divisor.
    if ((a.Y > P.Y) != (b.Y > P.Y) && P.X < (b.X - a.X) * (P.Y - a.Y) / (b.Y - a.Y) + a.X) in = !in;
  }
  return in;
}

}  // namespace

bool THitShape::Hits(const TRectD& PixelRect) const {
  const TRectD r = PixelRect.Normalised();
  switch (FKind) {
    case hsNone:
      return false;
    case hsPoint:
      return r.Contains({FRect.Left, FRect.Top});
    case hsRect:
      return r.Intersects(FRect);
    case hsEllipse: {
      if (!r.Intersects(FRect)) return false;
      // The nearest point of the selection to the ellipse's centre, in the ellipse's unit circle.
      const double cx = (FRect.Left + FRect.Right) / 2, cy = (FRect.Top + FRect.Bottom) / 2;
      const double rx = (FRect.Right - FRect.Left) / 2, ry = (FRect.Bottom - FRect.Top) / 2;
      if (rx <= 0 || ry <= 0) return true;
      // For an ellipse in 0 to 20 by 0 to 10 and a selection from (18, 9) to (30, 20), the nearest
      // point is (18, 9): both terms are 0.8, the sum of squares is 1.28, so it misses although
      // the boxes overlap.
      const double nx = (std::clamp(cx, r.Left, r.Right) - cx) / rx, ny = (std::clamp(cy, r.Top, r.Bottom) - cy) / ry;
      return nx * nx + ny * ny <= 1;
    }
    case hsPolygon:
    case hsPolyline: {
      if (FPoints.empty()) return false;
      const TRectD g{r.Left - FTolerance, r.Top - FTolerance, r.Right + FTolerance, r.Bottom + FTolerance};
      for (const TPointD& p : FPoints)
        if (g.Contains(p)) return true;
      const TPointD corners[4] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
      // The figures: one for a plain polygon or polyline.
      const size_t figures = std::max<size_t>(FFigureStarts.size(), 1);
      if (FKind == hsPolygon && FPoints.size() >= 3) {
        // One corner is enough: a selection wholly inside crosses no edge, and other overlaps are
        // found by the vertex or edge tests. Each figure flips the answer, so a corner in a hole,
        // inside both outer and inner figure, counts as outside.
        bool in = false;
        for (size_t f = 0; f < figures; ++f) {
          const size_t from = FFigureStarts.empty() ? 0 : FFigureStarts[f];
          const size_t to = f + 1 < FFigureStarts.size() ? FFigureStarts[f + 1] : FPoints.size();
          if (to - from >= 3 && InPolygon(corners[0], FPoints, from, to)) in = !in;
        }
        if (in) return true;
      }
      for (size_t f = 0; f < figures; ++f) {
        const size_t from = FFigureStarts.empty() ? 0 : FFigureStarts[f];
        const size_t to = f + 1 < FFigureStarts.size() ? FFigureStarts[f + 1] : FPoints.size();
        const size_t n = to - from;
        // A polygon has a closing segment back to its first point, a polyline does not: 4 points
        // make 4 segments or 3.
        const size_t segments = FKind == hsPolygon ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
          const TPointD a = FPoints[from + i], b = FPoints[from + (i + 1) % n];
          for (int e = 0; e < 4; ++e) {
            const TPointD c = corners[e], d = corners[(e + 1) % 4];
            if (SegmentsMeet(a, b, c, d)) return true;
            // Two segments that do not meet are nearest at an end of one of them, so measuring
            // from the ends is enough. The end d is not measured here because it comes up as c on
            // the next side of the selection.
            if (FTolerance > 0 && (SegmentDistance(c, a, b) <= FTolerance || SegmentDistance(a, c, d) <= FTolerance ||
                                   SegmentDistance(b, c, d) <= FTolerance))
              return true;
          }
        }
      }
      return false;
    }
  }
  return false;
}

}  // namespace qv
