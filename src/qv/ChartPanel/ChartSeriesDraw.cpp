// TQVCustomChart: painting, drawing into a rectangle (also through other axes), canvas resources, legend
// glyphs, the index window of values worth drawing, and selection.

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/PathData.h"
#include "qv/ui/Platform.h"

namespace qv {

namespace {

// The glyph path of a chart type, read from its mark-up once.
const TPathData& GlyphPath(TQVChartType Type) {
  // A function-local static is initialised by the first call, once even if threads race for it.
  // Callers share these paths, so one that has to scale a path must copy it first, as DrawGlyph
  // does.
  static const std::array<TPathData, ChartTypeCount> Paths = [] {
    std::array<TPathData, ChartTypeCount> paths;
    for (size_t i = 0; i < ChartTypeCount; ++i) paths[i].SetPathString(DefaultChartGlyphPaths[i]);
    return paths;
  }();
  const size_t index = static_cast<size_t>(Type);
  // A type outside the table gets the ctCustom glyph instead of reading past the array.
  return Paths[index < ChartTypeCount ? index : static_cast<size_t>(ctCustom)];
}

}  // namespace

// ---- coordinate mapping

TRectD RectToAxesRect(const TRectF& ARect, const TQVChartAxis* XAxis, const TQVChartAxis* YAxis) {
  auto map = [](const TQVChartAxis* Axis) {
    return Axis != nullptr ? TAxisMapping(*Axis, Axis->GetMappingRect()) : TAxisMapping();
  };
  const TAxisMapping x = map(XAxis), y = map(YAxis);
  // Bottom is mapped second and Top last because pixels grow downwards while axis values normally
  // grow upwards. A reversed axis or a backwards drag can still swap the edges, so the selection
  // code normalises the result.
  return {x.ToValue(ARect.Left), y.ToValue(ARect.Bottom), x.ToValue(ARect.Right), y.ToValue(ARect.Top)};
}

// ---- the index window

void TQVCustomChart::UpdateAxisInfo(TQVChartAxis* Axis) {
  // The index window depends on the horizontal axis alone, so a change of the vertical one leaves
  // it as it is. A series without a panel has to request its own repaint.
  if (Axis == FHorizontalAxis) DoUpdateAxisInfo(Axis);
  if (FPanel == nullptr) Invalidate();
}

TWindowRule TQVCustomChart::GetWindowRule() const { return TWindowRule::Zoom; }

TIndexWindow TQVCustomChart::GetDrawWindow() const noexcept {
  const int32_t n = FValues->Count();
  if (n == 0 || FHorizontalAxis == nullptr || FVerticalAxis == nullptr) return {};
  if (GetWindowRule() == TWindowRule::All) return {0, n - 1};
  return {std::max(FFirstIndex, 0), std::min(FLastIndex, n - 1)};
}

void TQVCustomChart::DoUpdateAxisInfo(TQVChartAxis* Axis) {
  if (GetWindowRule() == TWindowRule::All) Axis = nullptr;
  const TQVChartValues& values = *FValues;
  const int32_t n = values.Count();
  int32_t first = -1, last = -1;
  if (Axis != nullptr && Axis->GetZooming() && values.GetSorted() && n > 0) {
    const int32_t dim = Axis->GetDimension();
    const double zoomMin = Axis->GetZoomMinimum(), zoomMax = Axis->GetZoomMaximum();
    auto number = [&values, dim](int32_t i) { return values.GetItem(i)->GetValue(dim); };
    if (dim == values.GetSortByDimension() && dim < values.GetDimensionCount() &&
        values.GetSortOrder() == soAscending) {
      // Ascending values (their NaNs at the end): binary searches give the window the scan below gives.
      auto firstWhere = [&](int32_t lo, int32_t hi, auto&& Pred) {
        while (lo < hi) {
          int32_t mid = lo + (hi - lo) / 2;
          if (Pred(number(mid)))
            hi = mid;
          else
            lo = mid + 1;
        }
        return lo;
      };
      const int32_t numbers = firstWhere(0, n, [](double v) { return std::isnan(v); });
      const int32_t from = firstWhere(0, numbers, [zoomMin](double v) { return v >= zoomMin; });
      const int32_t beyond = firstWhere(0, numbers, [zoomMax](double v) { return v > zoomMax; });
      if (from < numbers) first = std::max(0, from - 1);
      if (beyond < numbers) last = beyond;
    } else {
      // One value before the zoomed range and the first one after it, so that lines reach the plot edges.
      for (int32_t i = 0; i < n && (first < 0 || last < 0); ++i) {
        double v = number(i);
        if (first < 0 && v >= zoomMin) first = std::max(0, i - 1);
        if (last < 0 && v > zoomMax) last = i;
      }
    }
  }
  FFirstIndex = first < 0 ? 0 : first;
  FLastIndex = last < 0 ? n - 1 : last;
  FVisibleCount = n == 0 ? 0 : std::max(0, FLastIndex - FFirstIndex + 1);
}

void TQVCustomChart::SetIndexWindow(int32_t First, int32_t Last) noexcept {
  // The bounds are stored unchecked, so they may lie outside the collection. InternalSelect and
  // FindHit limit them again before they read a value.
  FFirstIndex = First;
  FLastIndex = Last;
  FVisibleCount = FValues->Count() == 0 ? 0 : std::max(0, Last - First + 1);
}

// ---- painting and drawing

void TQVCustomChart::Paint() {
  if (!IsVisible()) return;
  TControl::Paint();
  TCanvas* canvas = Canvas();
  if (canvas == nullptr) return;
  if (FPanel == nullptr) {
    // A series without a panel brings its own axes up to date, which has to happen before Draw
    // uses them to place the values.
    if (FHorizontalAxis->GetNeedAxisUpdate()) FHorizontalAxis->UpdateAxisValues();
    if (FVerticalAxis->GetNeedAxisUpdate()) FVerticalAxis->UpdateAxisValues();
    TRectF r = LocalRect();
    // A stroke extends half its thickness to either side of its path. With a pen of 4 the
    // rectangle shrinks by 2 on each side, so the outline is not cut off at the control's edge.
    if (FPen->GetKind() != bkNone) r.Inflate(-FPen->GetThickness() / 2, -FPen->GetThickness() / 2);
    Draw(*canvas, r);
  } else {
    // Reached in the designer, when painted into an image, or when painted on its own (PaintTo): the panel's
    // own paint draws its series into the plot rectangle and skips them in the tree paint. Nothing here
    // disables painting from outside, so the series always draws.
    Draw(*canvas, LocalRect());
  }
}

void TQVCustomChart::AfterPaint() {
  TControl::AfterPaint();
  if (TCanvas* canvas = Canvas()) {
    // Drawing changes the dash and thickness of the canvas stroke, and these two lines leave it
    // solid and 1 thick for whatever is painted next.
    canvas->Stroke()->SetDash(sdaSolid);
    canvas->Stroke()->SetThickness(1);
  }
}

bool TQVCustomChart::Drawing(TCanvas& Canvas, const TRectF& ARect) {
  bool doDraw = ARect.Width() > 0 && ARect.Height() > 0;
  // The handler is called for an empty rectangle too, with doDraw already false.
  if (FOnDrawing) FOnDrawing(this, Canvas, ARect, doDraw);
  return doDraw;
}

void TQVCustomChart::Drawn(TCanvas& Canvas, const TRectF& ARect) {
  if (FOnDraw) FOnDraw(this, Canvas, ARect);
}

void TQVCustomChart::Draw(TCanvas& Canvas, const TRectF& ARect) {
  if (FValueFeed != nullptr && ARect.Width() > 0 && ARect.Height() > 0) FValueFeed->ChartDrawing(*this, Canvas, ARect);
  if (!Drawing(Canvas, ARect)) return;
  const TRestore idle([this] { FState = cstIdle; });
  FState = cstDrawing;
  InternalDraw(Canvas, ARect);
  Drawn(Canvas, ARect);
}

void TQVCustomChart::Draw(TCanvas& Canvas, const TRectF& ARect, TQVChartAxis* VertAxis, TQVChartAxis* HorizAxis,
                          bool UpdateAxis, bool SuppressEvents) {
  // The remembered axes, OnChange and the index window go back, also when drawing raises: each step on its
  // own (the guards close in the reverse order of their making), so that a failing one leaves the others done.
  const TRestore events([this, onChange = std::exchange(FOnChange, nullptr)]() mutable {
    FOnChange = std::move(onChange);
    FSuppressAxesChange = false;
  });
  FSuppressAxesChange = SuppressEvents;
  // The window was computed for the substituted horizontal axis.
  const TRestore window([this] { DoUpdateAxisInfo(FHorizontalAxis); });
  const TRestore horizontal([this, axis = FHorizontalAxis] { SetHorizontalAxis(axis); });
  const TRestore vertical([this, axis = FVerticalAxis] { SetVerticalAxis(axis); });

  // Binding must not change what the caller made visible or invisible.
  auto bind = [](TQVChartAxis* Axis, auto&& Setter) {
    if (Axis == nullptr) return;
    const bool visible = Axis->GetVisible();
    Setter(Axis);
    Axis->SetVisible(visible);
  };
  bind(VertAxis, [this](TQVChartAxis* A) { SetVerticalAxis(A); });
  bind(HorizAxis, [this](TQVChartAxis* A) { SetHorizontalAxis(A); });
  if (UpdateAxis) {
    if (VertAxis != nullptr) VertAxis->UpdateAxisValues();
    if (HorizAxis != nullptr) HorizAxis->UpdateAxisValues();
  }
  TRectF r = ARect;
  if ((VertAxis != nullptr && VertAxis->GetVisible()) || (HorizAxis != nullptr && HorizAxis->GetVisible()))
    r = DrawAxes(Canvas, ARect, VertAxis, HorizAxis);
  Draw(Canvas, r);
}

TRectF TQVCustomChart::DrawAxes(TCanvas& Canvas, const TRectF& ARect, TQVChartAxis* VertAxis, TQVChartAxis* HorizAxis) {
  // Bands of 10 pixels, or the room a visible axis on the plot's edge measured for itself.
  float left = 10, top = 10, right = 10, bottom = 10;
  if (VertAxis != nullptr) {
    // Has to come before GetWidth, which returns the size measured here for this canvas and
    // rectangle. A hidden axis, or one moved into the plot, takes no band of its own and leaves
    // the 10 pixels.
    VertAxis->CalculateBounds(Canvas, ARect);
    if (VertAxis->GetVisible() && VertAxis->GetInwardPosition() == 0)
      (VertAxis->GetLocation() == calLeft ? left : right) = VertAxis->GetWidth();
  }
  if (HorizAxis != nullptr) {
    HorizAxis->CalculateBounds(Canvas, ARect);
    if (HorizAxis->GetVisible() && HorizAxis->GetInwardPosition() == 0)
      (HorizAxis->GetLocation() == calTop ? top : bottom) = HorizAxis->GetHeight();
  }
  // Each axis is given the plot's extent along its own direction. With a left axis 30 wide and a
  // bottom axis 20 high in (0, 0, 200, 100), the horizontal one gets (30, 10, 190, 100) and the
  // vertical one (0, 10, 190, 80).
  if (HorizAxis != nullptr && HorizAxis->GetVisible())
    HorizAxis->Draw(Canvas, TRectF(ARect.Left + left, ARect.Top + top, ARect.Right - right, ARect.Bottom));
  if (VertAxis != nullptr && VertAxis->GetVisible())
    VertAxis->Draw(Canvas, TRectF(ARect.Left, ARect.Top + top, ARect.Right - right, ARect.Bottom - bottom));
  // In the same example the plot area is (30, 10, 190, 80).
  return {ARect.Left + left, ARect.Top + top, ARect.Right - right, ARect.Bottom - bottom};
}

// The base only prepares brush, pen and font for the series as a whole and draws no values; a
// descendant can call it first and then draw its shapes.
void TQVCustomChart::InternalDraw(TCanvas& Canvas, const TRectF&) { SetCanvasResources(Canvas, nullptr, true, true); }

// ---- canvas resources

double TQVCustomChart::GetZoomFactor() const noexcept { return TStyleResolver(*this).Zoom(); }

void TQVCustomChart::SetCanvasResources(TCanvas& Canvas, const TBrush* Brush, const TStrokeBrush* Pen,
                                        const TFont* Font, bool FontFlag, bool PenFlag) {
  const TStyleResolver style(*this);
  if (Font != nullptr) {
    Canvas.SetFont(Font);
    const float size = style.FontSize(Font->GetSize(), FontFlag);
    if (size != Font->GetSize()) Canvas.Font()->SetSize(size);
  }
  TFMXCanvasHelper helper(Canvas);
  if (Brush != nullptr) helper.SetBrush(Brush);
  if (Pen != nullptr) {
    helper.SetPen(Pen);
    Canvas.Stroke()->SetThickness(style.Thickness(*Pen, PenFlag, false));
  }
}

TValueLook TQVCustomChart::GetValueLook(const TQVChartValue*) const {
  return {FBrush.get(), FPen.get(), FFont.get(), GetColor()};
}

void TQVCustomChart::SetCanvasResources(TCanvas& Canvas, const TQVChartValue* Value, bool FontFlag, bool PenFlag) {
  const TValueLook look = GetValueLook(Value);
  SetCanvasResources(Canvas, look.Brush, look.Pen, look.Font, FontFlag, PenFlag);
  if (Value == nullptr) return;
  const TStyleResolver style(*this);
  if (look.Pen != nullptr) Canvas.Stroke()->SetThickness(style.Thickness(*look.Pen, PenFlag, Value->GetSelected()));
  Canvas.Fill()->SetColor(style.Color(*Value, look.Color, true));
}

void TQVCustomChart::SaveCanvasResources(TCanvas& Canvas, std::unique_ptr<TBrush>& Brush, std::unique_ptr<TFont>& Font,
                                         std::unique_ptr<TStrokeBrush>& Pen) {
  // Copies are made because the canvas objects themselves are about to be changed. The caller owns
  // them and needs them alive until they have been put back.
  Brush = CreateBrush();
  Brush->Assign(Canvas.Fill());
  Font = CreateFont();
  Font->Assign(Canvas.Font());
  Pen = CreatePen();
  Pen->Assign(Canvas.Stroke());
}

// ---- legend glyphs

void TQVCustomChart::DrawGlyph(TCanvas& Canvas, const TRectF& ARect) {
  TCanvasStateGuard state(Canvas);
  SetCanvasResources(Canvas, nullptr, false, false);
  Canvas.Fill()->SetColor(GetColor());
  TPathData path(GlyphPath(GetChartType()));
  path.FitToRect(ARect);
  Canvas.FillPath(path, GetOpacity());
}

void TQVCustomChart::DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  const TRestore fill([&Canvas, c = Canvas.Fill()->GetColor()] { Canvas.Fill()->SetColor(c); });
  Canvas.Fill()->SetColor(GetColor(Value));
  TFMXCanvasHelper(Canvas).Rectangle(ARect, GetOpacity());
}

// ---- selection

void TQVCustomChart::Select(const TRectF& SelectionRect, TQVChartSelectionAction Action) {
  if (!FOptions.Contains(coSelectable)) return;
  const TRestore idle([this] { FState = cstIdle; });
  FState = static_cast<TQVChartState>(static_cast<int>(cstSelecting) + static_cast<int>(Action));
  InternalSelect(SelectionRect, Action);
}

namespace {

// The series' axes over the plot rectangle their one-argument mappings use (the panel's).
TSeriesLayer HitLayer(const TQVCustomChart& Series) {
  // Reads the horizontal axis without a check; InternalSelect and FindHit return early when an
  // axis is missing.
  return TSeriesLayer(Series, Series.GetHorizontalAxis()->GetMappingRect());
}

}  // namespace

// By default a series has no shape of its own to test, which makes HitValue ask the value instead.
// An override fills the shape and returns true.
bool TQVCustomChart::HitShape(const TSeriesLayer&, int32_t, THitShape&) const { return false; }

bool TQVCustomChart::HitValue(const TSeriesLayer& Layer, int32_t Index, const TRectD& PixelRect, const TRectF& AxesRect,
                              TQVChartSelectionAction Action) const {
  const TQVChartValue* value = FValues->GetItem(Index);
  THitShape shape;
  if (HitShape(Layer, Index, shape)) return SelectionResult(shape.Hits(PixelRect), value->GetSelected(), Action);
  return value->Selectable(AxesRect, Action);
}

void TQVCustomChart::InternalSelect(const TRectF& SelRect, TQVChartSelectionAction Action) {
  if (FHorizontalAxis == nullptr || FVerticalAxis == nullptr) return;
  const TRectD pixels = TRectD::From(SelRect).Normalised();
  const TRectF axesRect = RectToAxesRect(SelRect, FHorizontalAxis, FVerticalAxis).Normalised().ToRectF();
  const TSeriesLayer layer = HitLayer(*this);
  TChartPanelListenersUpdate batch(*FListeners);
  // The count is read again each time: a selection handler may take values away.
  const TIndexWindow window = GetDrawWindow();
  for (int32_t i = window.First; i <= window.Last && i < FValues->Count(); ++i) {
    TQVChartValue* value = FValues->GetItem(i);
    if (value->GetVisible()) value->SetSelected(HitValue(layer, i, pixels, axesRect, Action));
  }
}

bool TQVCustomChart::HitReach(const TSeriesLayer&, double&) const { return false; }

namespace {

// The values of Window that can be hit by the pixel columns Left..Right when every hit shape reaches at most
// Reach pixels from the pixel of its value's X: the values are sorted by X, so their pixels run one way
// (either way, for an inverted axis) and two binary searches find the run. Values whose X is NaN (kept at
// one end by the sort) have no pixel and are hit by nothing. An empty window (Last < First) when none can.
TIndexWindow NearPointer(const TQVChartValues& Values, const TSeriesLayer& Layer, TIndexWindow Window, double Left,
                         double Right, double Reach) {
  const auto pixel = [&](int32_t I) { return Layer.Mapping.X.ToExactPixel(Values.GetItem(I)->GetValue(0)); };
  const auto isNaN = [&](int32_t I) { return std::isnan(Values.GetItem(I)->GetValue(0)); };
  // The NaNs sit at the end of an ascending collection and at the start of a descending one.
  int32_t lo = Window.First, hi = Window.Last;
  if (Values.GetSortOrder() == soAscending) {
    int32_t a = lo, b = hi + 1;  // first NaN in a..b
    while (a < b) {
      const int32_t m = a + (b - a) / 2;
      if (isNaN(m))
        b = m;
      else
        a = m + 1;
    }
    hi = a - 1;
  } else {
    int32_t a = lo, b = hi + 1;  // first number in a..b
    while (a < b) {
      const int32_t m = a + (b - a) / 2;
      if (isNaN(m))
        a = m + 1;
      else
        b = m;
    }
    lo = a;
  }
  if (hi < lo) return {0, -1};
  const bool rising = pixel(hi) >= pixel(lo);
  const double from = Left - Reach, to = Right + Reach;
  // The first index whose pixel lies past the near end of the columns, and the first past the far end.
  const auto partition = [&](auto Beyond) {
    int32_t a = lo, b = hi + 1;
    while (a < b) {
      const int32_t m = a + (b - a) / 2;
      if (Beyond(pixel(m)))
        b = m;
      else
        a = m + 1;
    }
    return a;
  };
  if (rising) return {partition([&](double P) { return P >= from; }), partition([&](double P) { return P > to; }) - 1};
  return {partition([&](double P) { return P <= to; }), partition([&](double P) { return P < from; }) - 1};
}

}  // namespace

int32_t TQVCustomChart::FindHit(const TRectF& PixelRect, bool FromLast) const {
  if (!FOptions.Contains(coSelectable) || FHorizontalAxis == nullptr || FVerticalAxis == nullptr) return -1;
  const TRectD pixels = TRectD::From(PixelRect).Normalised();
  const TRectF axesRect = RectToAxesRect(PixelRect, FHorizontalAxis, FVerticalAxis).Normalised().ToRectF();
  const TSeriesLayer layer = HitLayer(*this);
  TIndexWindow window = GetDrawWindow();
  double reach = 0;
  if (window.Last - window.First > 16 && FValues->GetSorted() && FValues->GetSortByDimension() == 0 &&
      FValues->GetDimensionCount() >= 2 && HitReach(layer, reach) && reach >= 0 && std::isfinite(reach))
    window = NearPointer(*FValues, layer, window, pixels.Left, pixels.Right, reach);
  const int32_t first = window.First, last = window.Last;
  for (int32_t k = first; k <= last; ++k) {
    const int32_t i = FromLast ? last - (k - first) : k;
    if (FValues->GetItem(i)->GetVisible() && HitValue(layer, i, pixels, axesRect, csaSelect)) return i;
  }
  return -1;
}

// One hit is enough, so the search order does not matter.
bool TQVCustomChart::IsSelectable(const TRectF& SelectionRect) { return FindHit(SelectionRect, false) >= 0; }

void TQVCustomChart::MouseHover(const TRectF& Rect) {
  if (!IsSelectable(Rect)) return;
  // The platform may offer no cursor service, in which case the cursor stays as it is.
  if (ICursorService* service = CursorService()) service->SetCursor(FCursor);
}

}  // namespace qv
