#include "qv/Charts/LineCharts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/outside/Painters.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVLineChartPen, TStrokeBrush, &MakeInstanceNoOwner<TQVLineChartPen>, &TQVLineChartPen::Published, 0)
QV_DEFINE_CLASS(TQVCustomLineChart, TQVChart, nullptr, nullptr, ctLine)
QV_DEFINE_CLASS(TQVLineChart, TQVCustomLineChart, (MakeInstance<TQVLineChart, TComponent>), &TQVLineChart::Published,
                ctLine)
QV_DEFINE_CLASS(TQVAreaChart, TQVCustomLineChart, (MakeInstance<TQVAreaChart, TComponent>), &TQVAreaChart::Published,
                ctArea)

// In the order of the chart registry's table; TQVChart is named again so that it comes first whichever
// unit starts first (a class registers once).
static const TChartRegistration LineChartRegistration({TQVChart::StaticClass(), TQVLineChart::StaticClass(),
                                                       TQVAreaChart::StaticClass()});

namespace {

constexpr const char* LabelHeightSample = "W";

bool IsSmooth(TLineChartStyle Style) noexcept { return Style == lcsSmooth || Style == lcsBezier; }

// A value that is drawn at all: visible and not fully transparent.
bool IsDrawn(const TQVChartValue* Value) noexcept { return Value->GetVisible() && Value->GetOpacity() > 0; }

// A value whose number is no number has no pixel position: no piece ends there and no label sits there.
bool IsFinite(TPointF P) noexcept { return std::isfinite(P.X) && std::isfinite(P.Y); }

}  // namespace

// ---- TQVCustomLineChart

TQVLineChartPen::TQVLineChartPen(TBrushKind ADefaultKind, TAlphaColor ADefaultColor)
    : TStrokeBrush(ADefaultKind, ADefaultColor) {
  SetThickness(2);
  SetJoin(sjRound);
  SetCap(scRound);
}

void TQVLineChartPen::Published(TPropertyList& List) {
  List.Find("Thickness")->Default(2.0);
  List.Find("Cap")->Default(scRound);
  List.Find("Join")->Default(sjRound);
}

TQVCustomLineChart::TQVCustomLineChart(TComponent* AOwner) : TQVChart(AOwner) {
  RecreateChartValues();
  RecreatePen();
  EnforceSingleOption = true;
  SetOptions(GetOptions() - coReserved2);
  TQVChartValues* values = TQVChart::GetValues();
  values->SetSortByDimension(0);
  values->SetSorted(true);
}

TQV2DChartValues* TQVCustomLineChart::GetValues() const { return As<TQV2DChartValues>(TQVChart::GetValues()); }

std::unique_ptr<TStrokeBrush> TQVCustomLineChart::CreatePen() {
  return std::make_unique<TQVLineChartPen>(bkSolid, TAlphaColors::Black);
}

std::unique_ptr<TQVChartValues> TQVCustomLineChart::CreateChartValues() {
  return std::make_unique<TQV2DChartValues>(this, TQV2DChartValue::StaticClass());
}

void TQVCustomLineChart::CreatePreviewValues() {
  if (ComponentState().Contains(csLoading)) return;
  static constexpr struct {
    const char* Caption;
    double X, Y;
  } Samples[] = {
      {"Research", 5, 13},     {"Purchases", 15, 75},     {"Manufacturing", 100, 200},
      {"Marketing", 300, 100}, {"Development", 400, 500},
  };
  TQV2DChartValues* values = GetValues();
  try {
    TCollectionUpdate bracket(*values);
    for (const auto& sample : Samples) values->Add(sample.X, sample.Y, sample.Caption, 0);
  } catch (...) {
    SetPreview(true);
    throw;
  }
  // Adding values cleared the flag; these are still preview values.
  SetPreview(true);
}

void TQVCustomLineChart::SetLineStyle(TLineChartStyle Value) {
  if (Value == FLineStyle) return;
  FLineStyle = Value;
  Changed();
}

void TQVCustomLineChart::SetLineChartElements(TBasicCharts Value) {
  if (Value == FLineChartElements) return;
  FLineChartElements = Value;
  Changed();
}

void TQVCustomLineChart::SetOptions(TChartOptions Value) {
  TQVChart::SetOptions(EnforceSingleOption ? Value - coReserved2 : Value);
}

void TQVCustomLineChart::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVCustomLineChart::StaticClass())) {
    // The series' assignment reports the whole assignment as one change.
    auto* source = static_cast<const TQVCustomLineChart*>(Source);
    FLineStyle = source->FLineStyle;
    FLineChartElements = source->FLineChartElements;
  }
  TQVChart::Assign(Source);
}

// ---- geometry

TPointF TQVCustomLineChart::ValueToPixel(const TQVChartValue* Value, const TRectF& ChartRect) const {
  return {GetHorizontalAxis()->AxisToPixel(Value->GetValue(0), ChartRect),
          GetVerticalAxis()->AxisToPixel(Value->GetValue(1) + GetAdjOffsetVertical(), ChartRect)};
}

float TQVCustomLineChart::GetAreaBase(const TRectF& ChartRect) const {
  const TQVChartAxis* vertical = GetVerticalAxis();
  const TQVAxisGrid* grid = vertical->GetGrid();
  if (grid != nullptr && grid->IsOriginVisible()) return vertical->AxisToPixel(grid->GetOrigin(), ChartRect);
  return ChartRect.Bottom;
}

TCanvasPoints TQVCustomLineChart::GetPoints(TPointF Prev, TPointF Current, const TRectF& ChartRect) {
  const bool area = FLineChartElements.Contains(bcArea);
  const float base = area ? GetAreaBase(ChartRect) : 0;
  TCanvasPoints points;
  points.reserve(5);
  if (area) points.emplace_back(Prev.X, base);
  points.push_back(Prev);
  if (FLineStyle == lcsStepHorizontal)
    points.emplace_back(Current.X, Prev.Y);
  else if (FLineStyle == lcsStepVertical)
    points.emplace_back(Prev.X, Current.Y);
  points.push_back(Current);
  if (area) points.emplace_back(Current.X, base);
  return points;
}

TCanvasPoints TQVCustomLineChart::BuildPoints(const TRectF& ChartRect, int32_t& First, int32_t& Last) {
  const TQVChartValues* values = TQVChart::GetValues();
  First = GetFirstIndex();
  Last = GetLastIndex();
  if (Last - First < 2) {
    First = std::max(0, First - 1);
    Last = std::min(values->Count() - 1, Last + 1);
  }
  // The window may be stale; only values that exist are drawn.
  First = std::max(First, 0);
  Last = std::min(Last, values->Count() - 1);
  TCanvasPoints points;
  if (Last < First) return points;
  points.reserve(static_cast<size_t>(Last - First) + 2);
  for (int32_t i = First; i <= Last; ++i) points.push_back(ValueToPixel(values->GetItem(i), ChartRect));
  if (FCloseLine && !points.empty()) points.push_back(points.front());
  return points;
}

// ---- drawing

void TQVCustomLineChart::InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) {
  if (TQVChart::GetValues()->Count() < 2 || GetFirstIndex() == -1) return;
  if (GetHorizontalAxis() == nullptr || GetVerticalAxis() == nullptr) return;
  if (!GetOptions().Contains(coNoShadow) && GetPanel() != nullptr) {
    TQVChartShadow* shadow = GetPanel()->GetChartShadow();
    if (shadow != nullptr && shadow->GetVisible()) {
      SetCanvasResources(Canvas, shadow->GetBrush(), shadow->GetPen(), nullptr, true, true);
      DrawLine(Canvas, shadow->ShadowRect(ChartRect, false, &Canvas), true);
    }
  }
  SetCanvasResources(Canvas, nullptr, true, true);
  DrawLine(Canvas, ChartRect, false);
}

void TQVCustomLineChart::DrawLine(TCanvas& Canvas, const TRectF& ChartRect, bool Shadow) {
  const TQVChartValues* values = TQVChart::GetValues();
  const int32_t first = GetFirstIndex();
  const int32_t last = std::min(GetLastIndex(), values->Count() - 1);
  if (first < 0 || first >= values->Count()) return;
  const TPointF start = ValueToPixel(values->GetItem(first), ChartRect);
  if (IsSmooth(FLineStyle)) {
    DrawSmoothline(Canvas, ChartRect, Shadow);
    return;
  }
  float lastX = start.X, lastY = start.Y;
  DrawLine(Canvas, values->GetItem(first), ChartRect, lastX, lastY, Shadow);
  const bool line = FLineChartElements.Contains(bcLine), area = FLineChartElements.Contains(bcArea);
  for (int32_t i = first + 1; i <= last; ++i) {
    if (area)
      DrawArea(Canvas, values->GetItem(i), ChartRect, lastX, lastY, Shadow);
    else if (line)
      DrawLine(Canvas, values->GetItem(i), ChartRect, lastX, lastY, Shadow);
  }
  if (FCloseLine && line) DrawLine(Canvas, values->GetItem(first), ChartRect, lastX, lastY, Shadow);
}

TAlphaColor TQVCustomLineChart::PieceColor(const TQVChartValue* Value, TAlphaColor Series) const {
  if (Value->GetSelected()) return GetSelectionColor();
  return GetOptions().Contains(coValueColors) ? Value->GetColor() : Series;
}

void TQVCustomLineChart::DrawPiece(TCanvas& Canvas, const TQVChartValue* Value, bool Area, TPointF LabelPoint,
                                   TCanvasPoints& Points, bool HasGeometry, bool Shadow) {
  if (!Shadow) {
    if (Area) {
      Canvas.Stroke()->SetColor(GetPen()->GetColor());
      Canvas.Fill()->SetColor(PieceColor(Value, GetColor()));
    } else {
      Canvas.Stroke()->SetColor(PieceColor(Value, GetPen()->GetColor()));
    }
  }
  if (!IsDrawn(Value)) return;
  if (HasGeometry) {
    const float scale = Value->GetScale();
    if (scale != 1) ScalePoints(Points, scale, scale);
    const float opacity = GetOpacity() * Value->GetOpacity();
    TFMXCanvasHelper helper(Canvas);
    if (Area)
      helper.Polygon(Points, opacity);
    else
      helper.Polyline(Points, opacity);
  }
  if (!Shadow && GetOptions().Contains(coValueLabels) && IsFinite(LabelPoint))
    DrawLabel(Canvas, Value, LabelPoint.X, LabelPoint.Y - Canvas.TextHeight(LabelHeightSample));
}

void TQVCustomLineChart::DrawPieceTo(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ChartRect, bool Area,
                                     float& LastX, float& LastY, bool Shadow) {
  const TPointF previous(LastX, LastY);
  const TPointF current = ValueToPixel(Value, ChartRect);
  TCanvasPoints points = GetPoints(previous, current, ChartRect);
  DrawPiece(Canvas, Value, Area, current, points, !PointsEqual(previous, current), Shadow);
  LastX = current.X;
  LastY = current.Y;
}

void TQVCustomLineChart::DrawLine(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ChartRect, float& LastX,
                                  float& LastY, bool Shadow) {
  DrawPieceTo(Canvas, Value, ChartRect, false, LastX, LastY, Shadow);
}

void TQVCustomLineChart::DrawArea(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ChartRect, float& LastX,
                                  float& LastY, bool Shadow) {
  DrawPieceTo(Canvas, Value, ChartRect, true, LastX, LastY, Shadow);
}

void TQVCustomLineChart::DrawSmoothSegment(TCanvas& Canvas, const TQVChartValue* Value, TPointF LabelPoint,
                                           TCanvasPoints Points, bool Shadow) {
  // A piece of one point (the first value's) only carries its label; with the area it has two base points.
  const size_t curve = Points.size() - (FLineChartElements.Contains(bcArea) ? 2 : 0);
  DrawPiece(Canvas, Value, FLineChartElements.Contains(bcArea), LabelPoint, Points, Points.size() >= 2 && curve >= 2,
            Shadow);
}

void TQVCustomLineChart::DrawSmoothline(TCanvas& Canvas, const TRectF& ChartRect, bool Shadow) {
  if (FLineChartElements.Empty()) return;
  if (!Shadow) Canvas.Stroke()->SetColor(GetPen()->GetColor());
  const TQVChartValues* values = TQVChart::GetValues();
  int32_t first = 0, last = -1;
  const TCanvasPoints points = BuildPoints(ChartRect, first, last);
  if (points.empty()) return;

  if (FLineStyle == lcsBezier) {
    DrawBezierPolygon(Canvas, points, true, false, false, 1, GetOpacity());
    if (Shadow || !GetOptions().Contains(coValueLabels)) return;
    const float lift = Canvas.TextHeight(LabelHeightSample);
    const int32_t to = std::min(GetLastIndex(), last);
    for (int32_t i = std::max(GetFirstIndex(), first); i <= to; ++i) {
      const TQVChartValue* value = values->GetItem(i);
      const TPointF p = points[static_cast<size_t>(i - first)];
      if (!value->GetVisible() || !IsFinite(p)) continue;
      DrawLabel(Canvas, value, p.X, p.Y - lift);
    }
    return;
  }

  // lcsSmooth: the sampled curve passes through every point; each value takes the curve from the previous
  // point to its own (a value without a pixel position takes none). Should the curve miss a point, that
  // value takes the rest of the curve.
  const TCanvasPoints curve = BezierPolygonPoints(points, false, false, 1);
  if (curve.empty()) return;
  const bool area = FLineChartElements.Contains(bcArea);
  const float base = area ? GetAreaBase(ChartRect) : 0;
  size_t start = 0, k = 0;
  for (int32_t i = first; i <= last; ++i, ++k) {
    size_t j = start;
    if (IsFinite(points[k]))
      while (j + 1 < curve.size() && !PointsEqual(curve[j], points[k])) ++j;
    TCanvasPoints piece;
    piece.reserve(j - start + 3);
    if (area) piece.emplace_back(curve[start].X, base);
    piece.insert(piece.end(), curve.begin() + static_cast<std::ptrdiff_t>(start),
                 curve.begin() + static_cast<std::ptrdiff_t>(j) + 1);
    if (area) piece.emplace_back(curve[j].X, base);
    start = j;
    DrawSmoothSegment(Canvas, values->GetItem(i), points[k], std::move(piece), Shadow);
    if (i == last && FCloseLine)
      DrawSmoothSegment(Canvas, values->GetItem(first), points.front(),
                        TCanvasPoints(curve.begin() + static_cast<std::ptrdiff_t>(start), curve.end()), Shadow);
  }
}

// ---- TQVLineChart

TQVLineChart::TQVLineChart(TComponent* AOwner) : TQVCustomLineChart(AOwner) {
  SetLineChartElements({bcLine});
  // The colour the series was given is the brush's; a line shows it in its pen.
  GetPen()->SetColor(TQVCustomChart::GetColor());
  SetOptions((GetOptions() + coZoomPen) - coReserved2);
}

TAlphaColor TQVLineChart::GetColor() const { return GetPen()->GetColor(); }

void TQVLineChart::SetColor(TAlphaColor Value) {
  if (Value != GetColor()) GetPen()->SetColor(Value);
}

void TQVLineChart::Published(TPropertyList& List) {
  using C = TQVCustomLineChart;
  List.Add("LineStyle", &C::GetLineStyle, &C::SetLineStyle).Default(lcsStraight);
  List.Add("Options", &TQVCustomChart::GetOptions, &TQVCustomChart::SetOptions).Default(DefaultLineChartOptions);
}

// ---- TQVAreaChart

TQVAreaChart::TQVAreaChart(TComponent* AOwner) : TQVCustomLineChart(AOwner) { SetLineChartElements({bcArea}); }

void TQVAreaChart::Published(TPropertyList& List) {
  using C = TQVCustomLineChart;
  List.Add("LineStyle", &C::GetLineStyle, &C::SetLineStyle).Default(lcsStraight);
}

}  // namespace qv
