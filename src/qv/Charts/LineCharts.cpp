#include "qv/Charts/LineCharts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "qv/ChartBasics/Painters.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/SeriesPass/SeriesPass.h"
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

TQVCustomLineChart::~TQVCustomLineChart() = default;

TQV2DChartValues* TQVCustomLineChart::GetValues() const { return As<TQV2DChartValues>(TQVChart::GetValues()); }

std::unique_ptr<TStrokeBrush> TQVCustomLineChart::CreatePen() {
  return std::make_unique<TQVLineChartPen>(bkSolid, TAlphaColors::Black);
}

std::unique_ptr<TQVChartValues> TQVCustomLineChart::CreateChartValues() {
  return std::make_unique<TQV2DChartValues>(this, TQV2DChartValue::StaticClass());
}

void TQVCustomLineChart::CreatePreviewValues() {
  static constexpr struct {
    const char* Caption;
    double X, Y;
  } Samples[] = {
      {"Research", 5, 13},     {"Purchases", 15, 75},     {"Manufacturing", 100, 200},
      {"Marketing", 300, 100}, {"Development", 400, 500},
  };
  FillPreviewValues([this] {
    TQV2DChartValues* values = GetValues();
    for (const auto& sample : Samples) values->Add(sample.X, sample.Y, sample.Caption, 0);
  });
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

float TQVCustomLineChart::GetAreaBase(const TSeriesLayer& Layer) const {
  const TQVAxisGrid* grid = GetVerticalAxis()->GetGrid();
  if (grid != nullptr && grid->IsOriginVisible()) return static_cast<float>(Layer.YPixel(grid->GetOrigin()));
  return Layer.Rect.Bottom;
}

void TQVCustomLineChart::GetPoints(const TLineShape& Shape, TPointF Prev, TPointF Current, float Base,
                                   TCanvasPoints& Points) const {
  const bool area = Shape.Elements.Contains(bcArea);
  Points.clear();
  if (area) Points.emplace_back(Prev.X, Base);
  Points.push_back(Prev);
  if (Shape.Style == lcsStepHorizontal)
    Points.emplace_back(Current.X, Prev.Y);
  else if (Shape.Style == lcsStepVertical)
    Points.emplace_back(Prev.X, Current.Y);
  Points.push_back(Current);
  if (area) Points.emplace_back(Current.X, Base);
}

TCanvasPoints TQVCustomLineChart::BuildPoints(const TSeriesPass& Pass, const TSeriesLayer& Layer, int32_t& First,
                                              int32_t& Last) const {
  const int32_t count = TQVChart::GetValues()->Count();
  First = Pass.First();
  Last = Pass.Last();
  if (Last - First < 2) {
    First = std::max(0, First - 1);
    Last = std::min(count - 1, Last + 1);
  }
  TCanvasPoints points;
  if (Last < First) return points;
  points.reserve(static_cast<size_t>(Last - First) + 2);
  for (int32_t i = First; i <= Last; ++i) points.push_back(Layer.PixelF(i));
  if (FCloseLine && !points.empty()) points.push_back(points.front());
  return points;
}

bool TQVCustomLineChart::HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const {
  // A value of the line is its point: hit when the point lies in the rectangle.
  const TQVChartValue* value = TQVChart::GetValues()->GetItem(Index);
  Shape = THitShape::Point(Layer.Mapping.ToExactPixel(value->GetValue(0), value->GetValue(1)));
  return true;
}

bool TQVCustomLineChart::HitReach(const TSeriesLayer&, double& Pixels) const {
  Pixels = 0;
  return true;
}

// ---- drawing

void TQVCustomLineChart::InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) {
  if (TQVChart::GetValues()->Count() < 2) return;
  TSeriesPass pass(*this, Canvas, ChartRect);
  if (pass.Empty()) return;
  pass.DrawLayers([&](const TSeriesLayer& Layer) { DrawSeries(pass, Layer); });
  DrawLabels(pass);
}

void TQVCustomLineChart::DrawSeries(TSeriesPass& Pass, const TSeriesLayer& Layer) {
  DrawLine(Pass, Layer, {FLineStyle, FLineChartElements});
}

void TQVCustomLineChart::DrawLine(TSeriesPass& Pass, const TSeriesLayer& Layer, const TLineShape& Shape) {
  if (Shape.Elements.Empty()) return;
  if (IsSmooth(Shape.Style)) {
    DrawSmoothLine(Pass, Layer, Shape);
    return;
  }
  const bool area = Shape.Elements.Contains(bcArea);
  const TStyleRole role = area ? TStyleRole::Fill : TStyleRole::Stroke;
  const float base = area ? GetAreaBase(Layer) : 0;
  TCanvas& canvas = Pass.Canvas();
  TRunPainter painter(canvas, static_cast<size_t>(Pass.Last() - Pass.First()) + 2);
  TCanvasPoints& scratch = painter.Scratch();
  TValueStyle run;
  bool running = false;
  TPointF previous = Layer.PixelF(Pass.First());

  // A piece from From to To in its own style.
  auto draw = [&](TPointF From, TPointF To, const TValueStyle& Style) {
    const bool geometry = IsFinite(From) && IsFinite(To) && !PointsEqual(From, To);
    if (!Style.Drawn || !IsFinite(From) || !IsFinite(To)) {
      painter.Flush();
      running = false;
    } else if (geometry) {
      if (area || Style.Scale != 1) {
        // Drawn on its own: an area piece (outlined on every side) or a scaled piece.
        painter.Flush();
        running = false;
        GetPoints(Shape, From, To, base, scratch);
        if (Style.Scale != 1) ScalePoints(scratch, Style.Scale, Style.Scale);
        if (area) {
          if (!Layer.Shadow) {
            canvas.Stroke()->SetColor(Style.Stroke);
            canvas.Fill()->SetColor(Style.Fill);
          }
          TFMXCanvasHelper(canvas).Polygon(scratch, Style.Opacity);
        } else {
          if (!Layer.Shadow) canvas.Stroke()->SetColor(Style.Stroke);
          canvas.DrawPolyline(scratch, Style.Opacity);
        }
      } else {
        if (!running || !run.SameRun(Style)) {
          painter.Begin(Style, !Layer.Shadow);
          painter.Add(From);
          run = Style;
          running = true;
        }
        if (Shape.Style == lcsStepHorizontal)
          painter.Add({To.X, From.Y});
        else if (Shape.Style == lcsStepVertical)
          painter.Add({From.X, To.Y});
        painter.Add(To);
      }
    }
  };

  const int32_t first = Pass.First(), last = Pass.Last();
  const bool dense = Decimation && Pass.SortedAlongX() && !FCloseLine &&
                     TColumnDecimator::Worthwhile(last - first + 1, Layer.Rect.Width());
  // The piece of value Index runs from the previous position to its own, in its own style.
  auto piece = [&](int32_t Index) {
    const TPointF current = Layer.PixelF(Index);
    TValueStyle style = Pass.Style(Index, role);
    if (Layer.Shadow) style.Fill = style.Stroke = 0;  // the shadow draws every piece in its own pen
    draw(previous, current, style);
    previous = current;
  };

  if (dense) {
    // One pixel column's first, lowest, highest and last value draw what all of them draw.
    auto emit = [&](int32_t Index) {
      if (Index != first) piece(Index);
    };
    if (FDense == nullptr) FDense = std::make_unique<TDenseValuesSummary>();
    Pass.Decimate(Layer, role, FDense.get(), emit);
  } else {
    for (int32_t i = first + 1; i <= last; ++i) piece(i);
  }
  if (FCloseLine && Shape.Elements.Contains(bcLine)) piece(first);
  painter.Flush();
}

void TQVCustomLineChart::Changed(TQVChartValue* Value) {
  if (FDense != nullptr) FDense->Invalidate();
  TQVChart::Changed(Value);
}

void TQVCustomLineChart::Changed() {
  if (FDense != nullptr) FDense->Invalidate();
  TQVChart::Changed();
}

void TQVCustomLineChart::DrawLabels(TSeriesPass& Pass) {
  if (!Pass.LabelsOn()) return;
  const TSeriesLayer& layer = Pass.Main();
  auto label = [&](int32_t Index) { Pass.DrawLabel(Index, TLabelAnchor::Above, layer.Pixel(Index)); };
  const TQVChartValues* values = TQVChart::GetValues();
  if (FLineStyle == lcsBezier) {
    if (FLineChartElements.Empty()) return;
    // The curve is drawn whole, so a value of no opacity still has its point and its label.
    for (int32_t i = Pass.First(); i <= Pass.Last(); ++i)
      if (values->GetItem(i)->GetVisible()) label(i);
    return;
  }
  if (FLineChartElements.Empty()) {
    // Without elements only the first value is placed.
    if (!IsSmooth(FLineStyle) && IsDrawn(values->GetItem(Pass.First()))) label(Pass.First());
    return;
  }
  int32_t first = Pass.First(), last = Pass.Last();
  if (FLineStyle == lcsSmooth && last - first < 2) {
    // The smooth curve widens a short window by a value on each side, and labels what it draws.
    first = std::max(0, first - 1);
    last = std::min(values->Count() - 1, last + 1);
  }
  for (int32_t i = first; i <= last; ++i)
    if (IsDrawn(values->GetItem(i))) label(i);
}

void TQVCustomLineChart::DrawSmoothPiece(TSeriesPass& Pass, const TSeriesLayer& Layer, const TLineShape& Shape,
                                         int32_t Index, std::span<const TPointF> Points) {
  const bool area = Shape.Elements.Contains(bcArea);
  const TValueStyle style = Pass.Style(Index, area ? TStyleRole::Fill : TStyleRole::Stroke);
  TCanvas& canvas = Pass.Canvas();
  if (!Layer.Shadow) {
    if (area)
      canvas.Fill()->SetColor(style.Fill);
    else
      canvas.Stroke()->SetColor(style.Stroke);
  }
  // A piece of one point (the first value's) only carries its label; with the area it has two base points.
  const size_t curve = Points.size() - (area ? 2 : 0);
  if (!style.Drawn || Points.size() < 2 || curve < 2) return;
  TCanvasPoints scaled;
  if (style.Scale != 1) {
    scaled.assign(Points.begin(), Points.end());
    ScalePoints(scaled, style.Scale, style.Scale);
    Points = scaled;
  }
  TFMXCanvasHelper helper(canvas);
  if (area)
    helper.Polygon(Points, style.Opacity);
  else
    helper.Polyline(Points, style.Opacity);
}

void TQVCustomLineChart::DrawSmoothLine(TSeriesPass& Pass, const TSeriesLayer& Layer, const TLineShape& Shape) {
  TCanvas& canvas = Pass.Canvas();
  if (!Layer.Shadow) canvas.Stroke()->SetColor(GetPen()->GetColor());
  int32_t first = 0, last = -1;
  const TCanvasPoints points = BuildPoints(Pass, Layer, first, last);
  if (points.empty()) return;

  if (Shape.Style == lcsBezier) {
    DrawBezierPolygon(canvas, points, true, false, false, 1, GetOpacity());
    return;
  }

  // lcsSmooth: the sampled curve passes through every point; each value takes the curve from the previous
  // point to its own (a value without a pixel position takes none). Should the curve miss a point, that
  // value takes the rest of the curve.
  const TCanvasPoints curve = BezierPolygonPoints(points, false, false, 1);
  if (curve.empty()) return;
  const bool area = Shape.Elements.Contains(bcArea);
  const float base = area ? GetAreaBase(Layer) : 0;
  TCanvasPoints piece;
  piece.reserve(curve.size() + 2);
  size_t start = 0, k = 0;
  for (int32_t i = first; i <= last; ++i, ++k) {
    size_t j = start;
    if (IsFinite(points[k]))
      while (j + 1 < curve.size() && !PointsEqual(curve[j], points[k])) ++j;
    piece.clear();
    if (area) piece.emplace_back(curve[start].X, base);
    piece.insert(piece.end(), curve.begin() + static_cast<std::ptrdiff_t>(start),
                 curve.begin() + static_cast<std::ptrdiff_t>(j) + 1);
    if (area) piece.emplace_back(curve[j].X, base);
    start = j;
    DrawSmoothPiece(Pass, Layer, Shape, i, piece);
    if (i == last && FCloseLine)
      DrawSmoothPiece(Pass, Layer, Shape, first, std::span<const TPointF>(curve.data() + start, curve.size() - start));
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
