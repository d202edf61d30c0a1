/*
 * Turns a list of numbers into the slices of a pie: running shares of the absolute sum become
 * angles, angles become a rectangle, label point and outline, and these feed painting, hit tests
 * and hints alike. The values collection keeps the end angles next to its sums, and changes that
 * could alter them mark both stale, so the next reader rebuilds them. Painting and hit testing go
 * through the same geometry function, which keeps a click in step with what is on screen. The
 * inner radius must not exceed the outer one; the setters keep that order, except while a form
 * loads, when it is restored at the end.
 */
#include "qv/Charts/PieCharts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/Painters.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/rtl/MathUtils.h"
#include "qv/rtl/SysUtils.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/PathData.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVPieChartValue, TQVChartValue, (MakeInstance<TQVPieChartValue, TCollection>),
                &TQVPieChartValue::Published, 0)
QV_DEFINE_CLASS(TQVPieChartValues, TQVChartValues, nullptr, nullptr, QV_CHART_VALUES_CREATOR(TQVPieChartValues))
QV_DEFINE_CLASS(TQVPieChart, TQVChart, (MakeInstance<TQVPieChart, TComponent>), &TQVPieChart::Published, ctPie)

// TQVChart is named again so that it comes first whichever unit starts first (a class registers once).
static const TChartRegistration PieChartRegistration({TQVChart::StaticClass(), TQVPieChart::StaticClass()});

// ---- slice geometry

TPieSliceGeometry PieSliceGeometry(const TRectF& R, double Start, double End, double Offset, double Inner, double Outer,
                                   TPointF Origin, double Explode, double Scale) {
  // The order of the steps matters: the origin shift comes first so that everything follows it,
  // the label is taken before the explode, and the scale comes last. With R 200 x 100 at (0, 0),
  // angles 0 to 90, radii 0 and 1 and no origin shift, the middle angle is 45 and the half-way
  // radii are 50 and 25, so the label lands at (100 + 35, 50 - 18) = (135, 32).
  TPieSliceGeometry g;
  g.Start = Start;
  g.End = End;
  g.Offset = Offset;
  g.Inner = Inner;
  g.Outer = Outer;
  TRectF r = R;
  if (Origin.X != 0 || Origin.Y != 0)
    r = OffsetQVRect(r, CanvasRound(double(QVRectWidth(r)) * Origin.X),
                     CanvasRound(double(QVRectHeight(r)) * Origin.Y));
  // Also holds for a backward slice: Start 90, End 60 and Offset 30 give 30 + 90 - 15 = 105, still
  // the middle of the two ends.
  g.MidAngle = Offset + Start + (End - Start) / 2;
  double sine = 0, cosine = 1;
  SinCosDegrees(g.MidAngle, sine, cosine);
  const double middle = Inner + (Outer - Inner) / 2;
  const double rx = QVRectWidth(r) * middle / 2, ry = QVRectHeight(r) * middle / 2;
  const TPointF c = CanvasCenterPoint(r);
  g.Label = TPointF(c.X + CanvasRound(cosine * rx), c.Y - CanvasRound(sine * ry));
  // Sine is negated because y grows downwards. At 45 degrees an Explode of 10 moves the box 7
  // right and 7 up; g.Label is already fixed and stays where it was.
  if (Explode > 0) r = OffsetQVRect(r, CanvasTrunc(cosine * Explode), CanvasTrunc(-sine * Explode));
  // Scaling after the move keeps the explode distance in plain pixels: a larger Scale does not
  // push the slice further out.
  r = ScaledRect(r, Scale);
  g.Rect = r;
  return g;
}

TPathData PieSlicePath(const TPieSliceGeometry& Slice) {
  TPathData path;
  const TRectF r = FixRect(Slice.Rect);
  // Without a finite, non-empty box there is no ellipse to stretch onto, so callers get an empty
  // path and have to cope with one.
  if (!r.IsFinite() || r.IsEmpty()) return path;
  // The drawing services' own construction: the slice around (0, 0) with the y axis pointing down (hence
  // the negated angles), stretched onto the ellipse of r.
  Arc(path, -Slice.Start, -Slice.End, Slice.Inner, Slice.Outer, -Slice.Offset);
  // The arc is built with radii as fractions of 1, so scaling by the half sizes turns them into
  // pixels. The move to the centre has to follow the scaling, or the centre's own coordinates
  // would be stretched too.
  const TPointF c = CanvasCenterPoint(r);
  path.Transform(ScaleMatrix(r.Width() / 2.0, r.Height() / 2.0) * TranslateMatrix(c.X, c.Y));
  return path;
}

// Two passes, since each share needs the full sum first. For 1, -1, 2 the absolute sum is 4 and
// the ends are 90, 0, 180: the negative value runs back over the first slice.
bool PieShareAngles(std::span<const double> Numbers, std::vector<double>& Ends) {
  Ends.assign(Numbers.size(), 0.0);
  double sum = 0;
  for (double v : Numbers)
    if (std::isfinite(v)) sum += std::fabs(v);
  // Finite numbers can still add up to infinity, which would make each share 0; that case is
  // refused just like a zero sum. Ends has its full size by now, so callers may index it even
  // after false.
  if (!std::isfinite(sum) || SameValue(sum, 0)) return false;
  double end = 0;
  for (size_t i = 0; i < Numbers.size(); ++i) {
    // A number that is not finite leaves the running end alone, so its slot repeats the previous
    // end and its slice has no width.
    if (std::isfinite(Numbers[i])) end += Numbers[i] / sum * 360;
    Ends[i] = end;
  }
  return true;
}

// ---- TQVPieChartValue

void TQVPieChartValue::SetExplode(float Value) {
  // Written as a negated test because NaN fails every comparison and would slip through Value < 0.
  if (!(Value > 0)) Value = 0;
  if (Value == FExplode) return;
  FExplode = Value;
  Changed(false);
}

// Inside a pie collection the kept angles answer directly; elsewhere the shares are added up again
// on each call, at a cost that grows with the index.
void TQVPieChartValue::GetDegrees(double& Start, double& End) const {
  Start = End = 0;
  const TQVChartValues* values = GetCollection();
  const int32_t index = GetIndex();
  if (values == nullptr || index < 0) return;
  if (const auto* pie = dynamic_cast<const TQVPieChartValues*>(values)) {
    pie->ShareDegrees(index, Start, End);
    return;
  }
  // Another collection: the running shares up to this value.
  const double sum = values->GetAbsSum(0);
  if (!std::isfinite(sum) || SameValue(sum, 0)) return;
  double end = 0;
  // Start trails the running end by one value, so after the last round it holds the end of the
  // value before this one.
  for (int32_t i = 0; i <= index; ++i) {
    Start = end;
    const double v = values->GetItem(i)->GetValue(0);
    if (std::isfinite(v)) end += v / sum * 360;
  }
  End = end;
}

double TQVPieChartValue::GetStartDegrees() const {
  double s = 0, e = 0;
  GetDegrees(s, e);
  return s;
}

double TQVPieChartValue::GetEndDegrees() const {
  double s = 0, e = 0;
  GetDegrees(s, e);
  return e;
}

bool TQVPieChartValue::Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const {
  const TQVChartValues* values = GetCollection();
  auto* pie = values != nullptr ? dynamic_cast<TQVPieChart*>(values->GetOwnerChart()) : nullptr;
  if (pie == nullptr) return TQVChartValue::Selectable(SelRect, Action);
  // The series' own plot rectangle: the one its axes map through, or its bounds when it has no axis.
  const TQVChartAxis* axis = pie->GetHorizontalAxis();
  // The layer carries the full plot rectangle: SliceHitShape makes the room for the shadow itself,
  // and doing it here as well would shrink the slice twice.
  const TSeriesLayer layer(*pie, axis != nullptr ? axis->GetMappingRect() : pie->LocalRect());
  THitShape shape;
  pie->SliceHitShape(layer, GetIndex(), shape);
  return SelectionResult(shape.Hits(TRectD::From(SelRect)), GetSelected(), Action);
}

void TQVPieChartValue::Assign(const TPersistent* Source) {
  // Writes the field rather than calling the setter, so the explode reports no change of its own.
  // A source of another kind leaves it untouched and still reaches the inherited assignment.
  if (const auto* source = dynamic_cast<const TQVPieChartValue*>(Source)) FExplode = source->FExplode;
  TQVChartValue::Assign(Source);
}

void TQVPieChartValue::Published(TPropertyList& List) {
  List.Add("Explode", &TQVPieChartValue::GetExplode, &TQVPieChartValue::SetExplode).Default(0.0);
}

// ---- TQVPieChartValues

TQVPieChartValues::TQVPieChartValues(TPersistent* AOwner, TClass ValueClass) : TQVChartValues(AOwner, ValueClass) {
  SetDimensionCount(1);
}

TQVPieChartValue* TQVPieChartValues::Add() { return As<TQVPieChartValue>(TQVChartValues::Add()); }

TQVPieChartValue* TQVPieChartValues::Add(double Value, const std::string& Caption, TAlphaColor Color) {
  return As<TQVPieChartValue>(TQVChartValues::Add(Value, Caption, Color));
}

TQVPieChartValue* TQVPieChartValues::Insert(int32_t Index) {
  return As<TQVPieChartValue>(TQVChartValues::Insert(Index));
}

TQVPieChartValue* TQVPieChartValues::FindItemID(int32_t ID) const {
  return As<TQVPieChartValue>(TQVChartValues::FindItemID(ID));
}

TQVPieChartValue* TQVPieChartValues::GetItem(int32_t Index) const {
  return As<TQVPieChartValue>(TQVChartValues::GetItem(Index));
}

TQVPieChart* TQVPieChartValues::GetOwnerPieChart() const noexcept {
  return dynamic_cast<TQVPieChart*>(GetOwnerChart());
}

// Runs from const readers, hence the mutable FEnds. The result of PieShareAngles can be ignored:
// when it is false the ends are all 0, which is the right answer for a pie without slices.
void TQVPieChartValues::CalculateMetaData() const {
  TQVChartValues::CalculateMetaData();
  std::vector<double> numbers;
  numbers.reserve(static_cast<size_t>(Count()));
  for (const TQVChartValue* v : *this) numbers.push_back(v->GetValue(0));
  PieShareAngles(numbers, FEnds);
}

void TQVPieChartValues::ShareDegrees(int32_t Index, double& Start, double& End) const {
  Start = End = 0;
  GetAbsSum(0);  // brings the metadata, and with it the angles, up to date
  // A second guard for the case where the sums count as current but the ends do not match the
  // number of values, for instance before they were first built.
  if (FEnds.size() != static_cast<size_t>(Count())) CalculateMetaData();
  // An index out of range leaves both angles at 0, which callers see as a slice without width.
  if (Index < 0 || static_cast<size_t>(Index) >= FEnds.size()) return;
  Start = Index > 0 ? FEnds[static_cast<size_t>(Index) - 1] : 0;
  End = FEnds[static_cast<size_t>(Index)];
}

// Dropping both sum flags keeps GetAbsSum in line with the sum in PieShareAngles, which skips the
// same numbers; other flags pass through unchanged. If the two differed, HasSlices could disagree
// with the angles.
void TQVPieChartValues::SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const {
  if (!std::isfinite(Value->GetValue(Index))) Data = Data - vmdSum - vmdAbsSum;
  TQVChartValues::SetMetaData(Data, Value, Index);
}

// The angles follow the order of the values: moving or sorting them makes the metadata (and the angles) stale.
void TQVPieChartValues::Update(TCollectionItem* Item) {
  // Marked stale before the inherited call, so that angles read in the course of the update are
  // computed afresh.
  SetNeedMetaUpdate();
  TQVChartValues::Update(Item);
}

void TQVPieChartValues::Sort() {
  // Here the mark comes after the reordering, so angles computed during the sort cannot survive it
  // in the old order.
  TQVChartValues::Sort();
  SetNeedMetaUpdate();
}

void TQVPieChartValues::Assign(const TPersistent* Source) {
  TQVChartValues::Assign(Source);
  SetNeedMetaUpdate();
}

// ---- TQVPieChart

TQVPieChart::TQVPieChart(TComponent* AOwner) : TQVChart(AOwner), FOrigin(std::make_unique<TPosition>()) {
  FOrigin->SetOnChange([this](TObject* Sender) { SenderChanged(Sender); });
  // Labels on; fonts and pens keep their size while zoomed (a pie does not zoom).
  SetOptions((GetOptions() + coValueLabels) - coZoomFont - coZoomPen);
  GetBrush()->SetKind(bkSolid);
  SetAxesHints({ahIgnoreAxes});
  // A virtual call made in the base constructor cannot reach this class's CreateChartValues, so
  // the collection is created again here, where it yields pie values.
  RecreateChartValues();
}

// Defined here because the header only forward-declares TPosition, and the unique_ptr needs the
// complete type to destroy it.
TQVPieChart::~TQVPieChart() = default;

TQVPieChartValues* TQVPieChart::GetValues() const { return As<TQVPieChartValues>(TQVChart::GetValues()); }

std::unique_ptr<TQVChartValues> TQVPieChart::CreateChartValues() {
  return std::make_unique<TQVPieChartValues>(this, TQVPieChartValue::StaticClass());
}

void TQVPieChart::CreatePreviewValues() {
  FillPreviewValues([this] {
    TQVPieChartValues* values = GetValues();
    // The values add up to 10000, so the slices end at 36, 144, 162, 306 and 360 degrees.
    values->Add(1000, "Manufacturing");
    values->Add(3000, "Marketing");
    values->Add(500, "Research");
    values->Add(4000, "Development");
    values->Add(1500, "Purchases");
  });
}

void TQVPieChart::SetOffset(int32_t Value) {
  // Reduced before the comparison, so setting 360 on an offset of 0 counts as no change.
  Value %= 360;
  if (Value == FOffset) return;
  FOffset = Value;
  Changed();
}

bool TQVPieChart::RadiiLoading() const noexcept { return ComponentState().Contains(csLoading); }

void TQVPieChart::SetOuterRadius(float Value) {
  // NaN has to go first: it compares false with everything, so neither max nor clamp would
  // reliably remove it.
  if (std::isnan(Value) || Value == FOuterRadius) return;
  // While a form is read the other radius may still come; Loaded puts the two in order.
  if (!RadiiLoading()) Value = std::max(Value, MinOuterRadius());
  Value = std::clamp(Value, 0.0f, 1.0f);
  // Compared again because the limits may lead back to the present value: with both radii at 0.4,
  // asking for 0.2 is raised to 0.4 and reports nothing.
  if (Value == FOuterRadius) return;
  FOuterRadius = Value;
  Changed();
}

void TQVPieChart::SetInnerRadius(float Value) {
  if (std::isnan(Value) || Value == FInnerRadius) return;
  // The inner radius gives way and never pushes the outer one: with an outer radius of 0.8, asking
  // for 0.9 stores 0.8.
  if (!RadiiLoading() && Value > FOuterRadius) Value = FOuterRadius;
  Value = std::clamp(Value, 0.0f, 1.0f);
  if (Value == FInnerRadius) return;
  FInnerRadius = Value;
  Changed();
}

void TQVPieChart::Loaded() {
  TQVChart::Loaded();
  // The outer radius wins: 0.7 inside 0.5 becomes 0.5 inside 0.5. The test asks the virtual
  // minimum, so a kind that returns a lower one keeps its stored inner radius.
  if (MinOuterRadius() > FOuterRadius) FInnerRadius = FOuterRadius;
}

void TQVPieChart::SetOrigin(const TPosition* Source) {
  // Copies the point into the owned object instead of replacing it, so the change handler set in
  // the constructor stays attached.
  if (Source != nullptr) FOrigin->SetPoint(Source->GetPoint());
}

void TQVPieChart::SetOptions(TChartOptions Value) { TQVChart::SetOptions(Value + coValueColors); }

void TQVPieChart::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVPieChart::StaticClass())) {
    // The series' assignment reports the whole assignment as one change.
    auto* source = static_cast<const TQVPieChart*>(Source);
    // The fields are copied directly, because the setters would check each radius against a
    // partner not yet copied: an inner 0.8 would be cut to 0.5 while the old outer radius is still
    // 0.5.
    FInnerRadius = source->FInnerRadius;
    FOuterRadius = source->FOuterRadius;
    FOffset = source->FOffset;
    // Silenced during the copy so the origin does not report separately. The handler must be put
    // back, or later edits of the origin would go unnoticed.
    FOrigin->SetOnChange(nullptr);
    FOrigin->SetPoint(source->FOrigin->GetPoint());
    FOrigin->SetOnChange([this](TObject* Sender) { SenderChanged(Sender); });
  }
  TQVChart::Assign(Source);
}

// Geometry and painting both ask here, so an override that varies the radii per value moves the
// drawn slice and its hit area together.
void TQVPieChart::GetRadius(const TQVChartValue*, double& InnerRadius, double& OuterRadius) const {
  InnerRadius = FInnerRadius;
  OuterRadius = FOuterRadius;
}

// Tests the absolute sum, so 5 and -5 still make a pie (sum 10) although they cancel out.
bool TQVPieChart::HasSlices() const {
  const double sum = TQVChart::GetValues()->GetAbsSum(0);
  return std::isfinite(sum) && !SameValue(sum, 0);
}

TRectF TQVPieChart::PieRect(const TRectF& R) const {
  const TQVCustomChartPanel* panel = GetPanel();
  if (panel == nullptr || panel->GetLook() != clClean) return R;
  const TRectF r = FixRect(R);
  // In the clean look a 300 x 200 rectangle at (0, 0) gives a side of 200 and the square (50, 0,
  // 250, 200). FixRect comes first so that swapped edges do not yield a negative side.
  const float side = std::min(r.Right - r.Left, r.Bottom - r.Top);
  const float left = r.Left + CanvasRound((r.Right - r.Left - side) / 2);
  const float top = r.Top + CanvasRound((r.Bottom - r.Top - side) / 2);
  return TRectF(left, top, left + side, top + side);
}

bool TQVPieChart::SliceGeometry(const TRectF& R, int32_t Index, TPieSliceGeometry& Slice) const {
  const TQVChartValues* values = TQVChart::GetValues();
  if (Index < 0 || Index >= values->Count() || !HasSlices()) return false;
  const TQVChartValue* value = values->GetItem(Index);
  double start = 0, end = 0, inner = 0, outer = 1;
  // A value that is not a pie value keeps both angles at 0 and still gets a geometry, one without
  // width.
  if (const auto* pie = dynamic_cast<const TQVPieChartValue*>(value)) pie->GetDegrees(start, end);
  if (!std::isfinite(start) || !std::isfinite(end)) return false;
  GetRadius(value, inner, outer);
  const auto* pie = dynamic_cast<const TQVPieChartValue*>(value);
  Slice = PieSliceGeometry(PieRect(R), start, end, FOffset, inner, outer, FOrigin->GetPoint(),
                           pie != nullptr ? pie->GetExplode() : 0, value->GetScale());
  return true;
}

TPathData TQVPieChart::GetSlicePath(const TRectF& ARect, const TQVChartValue* Value) const {
  TPieSliceGeometry slice;
  // The collection check matters because only the index is passed on: a value from another
  // collection would otherwise return the outline of an unrelated slice.
  if (Value == nullptr || Value->GetCollection() != TQVChart::GetValues() ||
      !SliceGeometry(TSeriesPass::SeriesRect(*this, ARect, TShadowFit::Inside), Value->GetIndex(), slice))
    return {};
  return PieSlicePath(slice);
}

TWindowRule TQVPieChart::GetWindowRule() const { return TWindowRule::All; }

// ---- drawing

void TQVPieChart::InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) {
  TSeriesPass pass(*this, Canvas, ChartRect, TShadowFit::Inside);
  if (pass.Empty() || !HasSlices()) return;
  // The shadow layer is painted without the colour options, so its slices keep the shadow's brush.
  pass.DrawLayers([&](const TSeriesLayer& Layer) {
    DrawSlices(pass, Layer,
               Layer.Shadow ? TPieSliceOptions{psDraw} : TPieSliceOptions{psValueColors, psDraw, psSelection});
  });
  // After every slice, so that no slice covers a label.
  if (pass.LabelsOn()) DrawSlices(pass, pass.Main(), {psLabels});
}

void TQVPieChart::DrawSlices(TSeriesPass& Pass, const TSeriesLayer& Layer, TPieSliceOptions SliceOptions) {
  if (!HasSlices()) return;
  const TQVChartValues* values = TQVChart::GetValues();
  for (int32_t i = Pass.First(); i <= Pass.Last(); ++i) {
    double start = 0, end = 0;
    if (const auto* pie = dynamic_cast<const TQVPieChartValue*>(values->GetItem(i))) pie->GetDegrees(start, end);
    if (!std::isfinite(start) || !std::isfinite(end)) continue;
    // The test compares rounded ends, not the width: 10.1 to 10.4 is skipped, while 10.4 to 10.6
    // rounds to 10 and 11 and is drawn. Skipping does not shift later slices, whose angles come
    // from the collection.
    if (!Pass.Style(i, TStyleRole::Fill).Drawn || CanvasRound(end) == CanvasRound(start)) continue;
    const TPointF label = DrawPieSlice(Pass, Layer, i, start, end, SliceOptions);
    if (SliceOptions.Contains(psLabels)) Pass.DrawLabel(i, TLabelAnchor::Centre, {label.X, label.Y});
  }
}

TPointF TQVPieChart::DrawPieSlice(TSeriesPass& Pass, const TSeriesLayer& Layer, int32_t Index, double Start, double End,
                                  TPieSliceOptions SliceOptions) {
  const TQVChartValue* value = TQVChart::GetValues()->GetItem(Index);
  double inner = 0, outer = 1;
  GetRadius(value, inner, outer);
  const auto* pie = dynamic_cast<const TQVPieChartValue*>(value);
  const TPieSliceGeometry slice =
      PieSliceGeometry(PieRect(Layer.Rect), Start, End, FOffset, inner, outer, FOrigin->GetPoint(),
                       pie != nullptr ? pie->GetExplode() : 0, value->GetScale());
  // The label pass ends here: it needs the point but must not paint over slices already drawn.
  if (!SliceOptions.Contains(psDraw)) return slice.Label;
  TCanvas& canvas = Pass.Canvas();
  // The one style rule: the selection colour for a selected value, else the value's colour (a pie keeps
  // coValueColors); psSelection and psValueColors say which of the two this drawing takes. The shadow layer
  // keeps the shadow's brush.
  const TValueStyle style = Pass.Style(Index, TStyleRole::Fill);
  const bool selection = value->GetSelected() && SliceOptions.Contains(psSelection);
  if (!Layer.Shadow && (selection || SliceOptions.Contains(psValueColors)))
    canvas.Fill()->SetColor(selection || !value->GetSelected() ? style.Fill : value->GetColor());
  // An inner radius makes a ring segment. The plain wedge call needs its qv:: prefix, because this
  // method has the same name and would hide the free function.
  if (inner != 0)
    DrawDonutSlice(canvas, slice.Rect, Start, End, FOffset, inner, outer, style.Opacity);
  else
    qv::DrawPieSlice(canvas, slice.Rect, Start, End, outer, FOffset, style.Opacity);
  return slice.Label;
}

// ---- hit tests

void TQVPieChart::SliceHitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const {
  // Cleared first, so each early return leaves no shape instead of one from an earlier call.
  Shape = THitShape();
  const TQVChartValues* values = TQVChart::GetValues();
  if (Index < 0 || Index >= values->Count()) return;
  const TQVChartValue* value = values->GetItem(Index);
  TPieSliceGeometry slice;
  // Repeats the conditions under which a slice is left undrawn, including the rounded-angle test
  // of DrawSlices; change them together, or clicks would hit slices nobody sees.
  if (!value->GetVisible() || !(value->GetOpacity() > 0) ||
      !SliceGeometry(TSeriesPass::SeriesRect(*this, Layer.Rect, TShadowFit::Inside), Index, slice) ||
      CanvasRound(slice.End) == CanvasRound(slice.Start))
    return;
  // The figures one after the other, each back at its start: a full ring's hole is a second figure joined
  // to the first by a seam travelled there and back, which the even-odd test of the polygon leaves out.
  std::vector<TPointD> points;
  for (const TPolygonF& figure : PieSlicePath(slice).Flatten()) {
    if (figure.Points.empty()) continue;
    for (TPointF p : figure.Points) points.push_back({p.X, p.Y});
    points.push_back({figure.Points.front().X, figure.Points.front().Y});
  }
  // Fewer than three points enclose no area, so the shape stays empty.
  if (points.size() >= 3) Shape = THitShape::Polygon(points);
}

// Returns true even when the value has no shape; the empty Shape is what says that nothing can be
// hit.
bool TQVPieChart::HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const {
  SliceHitShape(Layer, Index, Shape);
  return true;
}

// ---- published properties

void TQVPieChart::Published(TPropertyList& List) {
  using C = TQVPieChart;
  List.AddObject("Origin", &C::GetOrigin);
  List.Add("OuterRadius", &C::GetOuterRadius, &C::SetOuterRadius).Default(0.0);
  List.Add("Offset", &C::GetOffset, &C::SetOffset).Default(0);
}

// ---- data hint

std::string TQVPieChart::GetHintText(int32_t Index) const {
  const TQVPieChartValues* values = GetValues();
  if (Index < 0 || Index >= values->Count()) return {};
  const TQVPieChartValue* value = values->GetItem(Index);
  double start = 0, end = 0;
  value->GetDegrees(start, end);
  // Without a caption the slice is named by its position counted from 1, so index 0 shows as #1.
  const std::string slice = value->GetCaption().empty() ? "#" + std::to_string(Index + 1) : value->GetCaption();
  // The share is read back from the angles: 108 degrees give 30 %. The absolute value is needed
  // for backward slices: with 3 and -1 the second runs from 270 to 180 and shows 25 %.
  return HintCaption() + "\n" + slice + ": " + FormatFloat("#,##0.###", value->GetDefValue()) + " (" +
         FormatFloat("0.#", std::fabs(end - start) / 360 * 100) + " %)";
}

}  // namespace qv
