/*
 * Draws vector paths as chart values and keeps their pixel-fitted copies current. A value holds
 * its box as four dimensions beside the path as entered; the collection reports that box as the
 * value's extent on the axes, and the chart maps it to pixels and fits a copy of the path into it.
 * Two flags decide when the kept copy is fitted again: the value's own, raised by changes to its
 * box or path, and the chart's, raised by a new plot rectangle, axis or path option. The main
 * layer's drawing reads both, while shadows, hit tests and glyphs fit temporary copies and leave
 * the kept one alone.
 */
#include "qv/Charts/PathCharts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVPathChartValue, TQV2DChartValue, (MakeInstance<TQVPathChartValue, TCollection>),
                &TQVPathChartValue::Published, 0)
QV_DEFINE_CLASS(TQVPathChartValues, TQV2DChartValues, nullptr, nullptr, QV_CHART_VALUES_CREATOR(TQVPathChartValues))
QV_DEFINE_CLASS(TQVPathChart, TQVChart, (MakeInstance<TQVPathChart, TComponent>), &TQVPathChart::Published, ctPath)

static const TChartRegistration PathChartRegistration({TQVChart::StaticClass(), TQVPathChart::StaticClass()});

// ---- TQVPathChartValue

TQVPathChartValue::TQVPathChartValue(TCollection* Collection)
    : TQV2DChartValue(Collection),
      FBrush(std::make_unique<TBrush>(bkSolid, TAlphaColors::White)),
      FPen(std::make_unique<TStrokeBrush>(bkSolid, TAlphaColors::Black)),
      FFont(std::make_unique<TFont>()),
      FCurrent(std::make_unique<TQVPathData>()),
      FData(std::make_unique<TQVPathData>()) {
  // Width and Height live in dimensions 2 and 3, so a value without a collection needs its own
  // four slots; inside a path collection the count comes from SetDimensionCount(4).
  if (GetCollection() == nullptr) Dimensions().Resize(4);
  FBrush->SetOnChanged([this](TObject*) { Changed(false); });
  FPen->SetOnChanged([this](TObject*) { Changed(false); });
  FFont->SetOnChanged([this](TObject*) { Changed(false); });
  // Only the path's handler marks the fitted copy stale: brush, pen and font change the look but
  // not the geometry.
  FData->SetOnChanged([this](TObject*) {
    FNeedPathUpdate = true;
    Changed(false);
  });
}

// The handlers capture this, so they are detached before the owned objects and the base part are
// destroyed.
TQVPathChartValue::~TQVPathChartValue() {
  FBrush->SetOnChanged(nullptr);
  FPen->SetOnChanged(nullptr);
  FFont->SetOnChanged(nullptr);
  FData->SetOnChanged(nullptr);
}

// The corners are not put in order: X 10 with Width -4 gives Left 10 and Right 6, which is why
// Selectable passes the result through FixRect.
TRectF TQVPathChartValue::GetShapeRect() const noexcept {
  return QVRect(GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight());
}

void TQVPathChartValue::SetShapeRect(const TRectF& Value) {
  // One change report, when the value is in a collection.
  std::optional<TCollectionUpdate> bracket;
  if (TQVChartValues* values = GetCollection()) bracket.emplace(*values);
  SetX(Value.Left);
  SetY(Value.Top);
  SetWidth(Value.Width());
  SetHeight(Value.Height());
}

void TQVPathChartValue::SetAlignment(T2DTextAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Changed(false);
}

void TQVPathChartValue::SetBrush(const TBrush* Source) { FBrush->Assign(Source); }
void TQVPathChartValue::SetPen(const TStrokeBrush* Source) { FPen->Assign(Source); }
void TQVPathChartValue::SetFont(const TFont* Source) { FFont->Assign(Source); }
void TQVPathChartValue::SetData(const TQVPathData* Source) { FData->Assign(Source); }

void TQVPathChartValue::SetColor(TAlphaColor Value) {
  TQV2DChartValue::SetColor(Value);
  // A form read back restores the brush as it was written, whatever the colour.
  const TQVChartValues* values = GetCollection();
  const TQVCustomChart* chart = values != nullptr ? values->GetOwnerChart() : nullptr;
  // A value without an owner chart counts as not loading, so its brush takes the colour as well.
  if (chart == nullptr || !chart->ComponentState().Contains(csLoading)) FBrush->SetColor(Value);
}

// Fits a copy, so FData stays as entered and repeated fits start from the same coordinates instead
// of building on each other.
TQVPathData TQVPathChartValue::FittedPath(const TRectF& ARect, bool PreserveAspectRatio) const {
  TQVPathData path;
  static_cast<TPathData&>(path) = *FData;
  // A path without area (a line, a point) is drawn at its own coordinates, unscaled.
  const TRectF bounds = path.GetBounds();
  // The product is 0 as soon as one side is: bounds of 50 by 0 skip the fit, which would have no
  // height to scale by.
  if (bounds.Width() * bounds.Height() != 0) path.FitToRect(FixRect(ARect), PreserveAspectRatio);
  return path;
}

void TQVPathChartValue::UpdatePath(const TRectF& ARect, bool PreserveAspectRatio) {
  // FCurrent has no change handler, so storing the fit here during a draw neither reports a change
  // nor marks the copy stale again.
  static_cast<TPathData&>(*FCurrent) = FittedPath(ARect, PreserveAspectRatio);
  FNeedPathUpdate = false;
}

// A change in whichever dimension marks the fit stale, since position and size both shape the
// pixel box.
void TQVPathChartValue::ValueChanged(int32_t Index) {
  FNeedPathUpdate = true;
  TQV2DChartValue::ValueChanged(Index);
}

// Contents are copied into this value's own objects, so the two values share nothing afterwards
// and the handlers set in the constructor stay in place. The base assignment runs for every
// source, also when the block above it is skipped.
void TQVPathChartValue::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVPathChartValue::StaticClass())) {
    auto* source = static_cast<const TQVPathChartValue*>(Source);
    FAlignment = source->FAlignment;
    FBrush->Assign(source->FBrush.get());
    FPen->Assign(source->FPen.get());
    FFont->Assign(source->FFont.get());
    FData->Assign(source->FData.get());
    FNeedPathUpdate = true;
  }
  TQV2DChartValue::Assign(Source);
}

bool TQVPathChartValue::Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const {
  const TRectF r = FixRect(SelRect);
  // One non-zero side is enough for the box test: a selection of 5 by 0 is still compared with the
  // box, and only 0 by 0 counts as a click.
  if (r.Width() != 0 || r.Height() != 0) return TQVChartValue::Selectable(SelRect, FixRect(GetShapeRect()), Action);
  return SelectionResult(FData->PointInPath({r.Left, r.Top}), GetSelected(), Action);
}

void TQVPathChartValue::Published(TPropertyList& List) {
  using V = TQVPathChartValue;
  // The defaults given here must match what a new value starts with, such as FAlignment's initial
  // tdaMiddleCenter. Brush, Pen, Font and Data have no setter here: they are edited in place, and
  // their handlers tell the value.
  List.Add("Alignment", &V::GetAlignment, &V::SetAlignment).Default(tdaMiddleCenter);
  List.AddObject("Brush", &V::GetBrush);
  List.AddObject("Pen", &V::GetPen);
  List.AddObject("Font", &V::GetFont);
  List.AddObject("Data", &V::GetData);
  List.Add("Width", &V::GetWidth, &V::SetWidth).Default(0.0);
  List.Add("Height", &V::GetHeight, &V::SetHeight).Default(0.0);
}

// ---- TQVPathChartValues

TQVPathChartValues::TQVPathChartValues(TPersistent* AOwner, TClass ValueClass) : TQV2DChartValues(AOwner, ValueClass) {
  // X, Y, Width and Height; the count must cover FWidthDim (2) and FHeightDim (3).
  SetDimensionCount(4);
}

TQVPathChartValue* TQVPathChartValues::Add() { return As<TQVPathChartValue>(TQVChartValues::Add()); }

TQVPathChartValue* TQVPathChartValues::Add(const std::string& Path, const std::string& Caption, TAlphaColor Color) {
  const TQVPathData path(Path);  // bad mark-up raises before anything is added
  // The bounds become the box, so the path appears at its own coordinates: the preview star,
  // spanning 231..469 by 75..301, gets X 231, Y 75, Width 238 and Height 226.
  const TRectF b = path.GetBounds();
  // Holds the new value and its path together as one change; SetData copies the contents, so the
  // local path may go out of scope.
  TCollectionUpdate bracket(*this);
  auto* value = As<TQVPathChartValue>(TQVChartValues::Add({b.Left, b.Top, b.Width(), b.Height()}, Caption, Color));
  value->SetData(&path);
  return value;
}

TQVPathChartValue* TQVPathChartValues::Add(const TRectF& Rect, const std::string& Path, const std::string& Caption,
                                           TAlphaColor Color) {
  // Parsed before the bracket opens, so mark-up that raises leaves the collection as it was. Data
  // keeps the path's own coordinates; only the fit brings it into Rect.
  const TQVPathData path(Path);
  TCollectionUpdate bracket(*this);
  auto* value =
      As<TQVPathChartValue>(TQVChartValues::Add({Rect.Left, Rect.Top, Rect.Width(), Rect.Height()}, Caption, Color));
  value->SetData(&path);
  return value;
}

TQVPathChartValue* TQVPathChartValues::GetItem(int32_t Index) const {
  return As<TQVPathChartValue>(TQVChartValues::GetItem(Index));
}

// Makes an axis range take in whole boxes and not just their corners: X 100 with Width 50 reaches
// 150. The size dimensions themselves report their plain value.
double TQVPathChartValues::GetValueDimMaximum(const TQVChartValue* Value, int32_t Index) const {
  if (Index == FXDim) return ExtentMaximum(Value, Index, FWidthDim, true);
  if (Index == FYDim) return ExtentMaximum(Value, Index, FHeightDim, true);
  return Value->GetValue(Index);
}

double TQVPathChartValues::GetValueDimMinimum(const TQVChartValue* Value, int32_t Index) const {
  if (Index == FXDim) return ExtentMinimum(Value, Index, FWidthDim, true);
  if (Index == FYDim) return ExtentMinimum(Value, Index, FHeightDim, true);
  return Value->GetValue(Index);
}

void TQVPathChartValues::SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const {
  // The base is not asked for minimum and maximum; StoreExtent records those from the box extents
  // instead.
  TQVChartValues::SetMetaData(Data - vmdMinimum - vmdMaximum, Value, Index);
  StoreExtent(Data, Index, GetValueDimMinimum(Value, Index), GetValueDimMaximum(Value, Index), MinValues(),
              MaxValues());
}

// ---- TQVPathChart

TQVPathChart::TQVPathChart(TComponent* AOwner) : TQVChart(AOwner) {
  SetOptions(GetOptions() + coValueLabels);
  // While the base constructor runs, virtual calls do not reach this class, so the collection is
  // made anew here, where CreateChartValues yields path values.
  RecreateChartValues();
}

TQVPathChartValues* TQVPathChart::GetValues() const { return As<TQVPathChartValues>(TQVChart::GetValues()); }

std::unique_ptr<TQVChartValues> TQVPathChart::CreateChartValues() {
  return std::make_unique<TQVPathChartValues>(this, TQVPathChartValue::StaticClass());
}

void TQVPathChart::CreatePreviewValues() {
  TQVPathChartValues* values = GetValues();
  TCollectionUpdate bracket(*values);
  // The coordinates in the mark-up also place the samples: the star spans X 231..469 and the
  // hexagon 742..958, so they stand side by side.
  values->Add("M350,75 L379,161 L469,161 L397,215 L423,301 L350,250 L277,301 L303,215 L231,161 L321,161 Z", "Star");
  values->Add("M850,75 L958,137.5 L958,262.5 L850,325 L742,262.600006103516 L742,137.5 Z", "Hexagon");
  values->Add(
      "M366.18994140625,517.8798828125 L363.389892578125,520.83984375 L322.909912109375,561.31982421875 "
      "L319.949951171875,564.11962890625 L322.909912109375, 566.83984375 L396.669921875,640.83984375 "
      "L322.909912109375,714.759765625 L319.949951171875,717.31982421875 L322.909912109375,720.0400390625 "
      "L363.389892578125, 760.52001953125 L366.10986328125,763.56005859375 L368.909912109375,760.52001953125 "
      "L442.669921875,686.83984375 L516.349853515625,760.52001953125 L519.14990234375, 763.56005859375 "
      "L521.869873046875,760.52001953125 L562.349853515625,720.0400390625 L565.14990234375,717.31982421875 "
      "L562.349853515625,714.52001953125 L488.669921875, 640.83984375 L562.349853515625,566.83984375 "
      "L565.14990234375,564.0400390625 L562.349853515625,561.31982421875 L521.869873046875,520.83984375 "
      "L519.14990234375, 517.83984375 L516.349853515625,520.83984375 L442.669921875,594.52001953125 "
      "L368.909912109375,520.83984375 L366.18994140625,517.8798828125 Z ",
      "Cancel");
}

void TQVPathChart::SetPathOptions(TPathOptions Value) {
  if (Value == FPathOptions) return;
  FPathOptions = Value;
  // The aspect option takes effect only while fitting, and no value's own flag notices it, so the
  // chart's flag has to force the refit.
  FUpdatePaths = true;
  Changed();
}

void TQVPathChart::Resize() {
  TQVChart::Resize();
  FUpdatePaths = true;
}

TWindowRule TQVPathChart::GetWindowRule() const { return TWindowRule::All; }

void TQVPathChart::DoUpdateAxisInfo(TQVChartAxis* Axis) {
  TQVChart::DoUpdateAxisInfo(Axis);
  // An axis change can move the pixel boxes although neither the values nor the plot rectangle
  // changed.
  FUpdatePaths = true;
}

bool TQVPathChart::WantsCaptions(const TQVChartAxis*) const { return false; }

TRectD TQVPathChart::BoxOf(const TSeriesLayer& Layer, const TQVChartValue* Value) const {
  const double v = GetAdjOffsetVertical();
  // The offset goes into y before both corners are derived, so it moves the box without resizing
  // it: y 5, height 3 and offset 2 give 7 and 10. Normalised then orders the pixel corners, which
  // swap when an axis runs against the pixel direction or a size is negative.
  const double x = Value->GetValue(0), y = Value->GetValue(1) + v;
  const TPointD a = Layer.Mapping.ToPixel(x, y),
                b = Layer.Mapping.ToPixel(x + Value->GetValue(2), y + Value->GetValue(3));
  return TRectD{a.X, a.Y, b.X, b.Y}.Normalised();
}

TRectF TQVPathChart::GetShapeRect(const TRectF& ChartRect, const TQVChartValue* Value) const {
  if (Value == nullptr) return {};
  return BoxOf(TSeriesLayer(*this, ChartRect), Value).ToRectF();
}

TValueLook TQVPathChart::GetValueLook(const TQVChartValue* Value) const {
  // The cast gives null for a null Value as well as for another class, so both get the base look.
  auto* path = dynamic_cast<const TQVPathChartValue*>(Value);
  if (path == nullptr) return TQVChart::GetValueLook(Value);
  return {path->GetBrush(), path->GetPen(), path->GetFont(), GetColor()};
}

bool TQVPathChart::HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const {
  const TQVPathChartValue* value = GetValues()->GetItem(Index);
  // Fitted afresh for the layer being tested, because the value's kept copy belongs to the last
  // draw and may be stale.
  const TQVPathData fitted =
      value->FittedPath(BoxOf(Layer, value).ToRectF(), FPathOptions.Contains(poPreserveAspectRatio));
  Shape = THitShape::Figures(fitted.Flatten());
  return true;
}

void TQVPathChart::DrawPath(TSeriesPass& Pass, const TSeriesLayer& Layer, int32_t Index) {
  TQVPathChartValue* value = GetValues()->GetItem(Index);
  const TValueStyle style = Pass.Style(Index, TStyleRole::Fill, true);
  if (!style.Drawn) return;
  TCanvas& canvas = Pass.Canvas();
  const TRectF box = BoxOf(Layer, value).ToRectF();
  const bool keep = FPathOptions.Contains(poPreserveAspectRatio);
  if (Layer.Shadow) {
    // The shadow's fit is its own: the main layer keeps the value's fitted copy.
    const TQVPathData fitted = value->FittedPath(box, keep);
    fitted.FillPath(canvas, style.Opacity);
    fitted.DrawPath(canvas, style.Opacity);
    return;
  }
  // Reached by the main layer only; on a shadow layer this would replace the shadow's colours with
  // the value's own.
  SetCanvasResources(canvas, value, true, true);
  if (FUpdatePaths || value->GetNeedPathUpdate()) value->UpdatePath(box, keep);
  value->GetCurrent()->FillPath(canvas, style.Opacity);
  value->GetCurrent()->DrawPath(canvas, style.Opacity);
}

void TQVPathChart::InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) {
  // A refit already asked for survives the comparison, which only ever adds a reason to fit again.
  FUpdatePaths = FUpdatePaths || !EqualsRect(ChartRect, FDrawnRect, 0);
  FDrawnRect = ChartRect;
  TSeriesPass pass(*this, Canvas, ChartRect);
  // Leaving here keeps FUpdatePaths as it is, so a pending refit waits for the next draw that has
  // values.
  if (pass.Empty()) return;
  pass.DrawLayers([&](const TSeriesLayer& Layer) {
    for (int32_t i = pass.First(); i <= pass.Last(); ++i) DrawPath(pass, Layer, i);
  });
  // Cleared only after the layers are done, since DrawPath reads the flag for each value in turn.
  FUpdatePaths = false;
  if (!pass.LabelsOn()) return;
  std::string text;
  for (int32_t i = pass.First(); i <= pass.Last(); ++i) {
    const TQVPathChartValue* value = GetValues()->GetItem(i);
    // LabelText serves only as a test here; DrawLabel formats the text itself.
    if (!value->GetVisible() || value->GetOpacity() <= 0 || !pass.LabelText(i, text)) continue;
    TRectF box = BoxOf(pass.Main(), value).ToRectF();
    box = CanvasRect(CanvasRound(box.Left), CanvasRound(box.Top), CanvasRound(box.Right), CanvasRound(box.Bottom));
    // The canvas still carries the look of whatever was drawn last, so each value's own is set
    // again before its label.
    SetCanvasResources(Canvas, value, true, true);
    DrawLabel(Canvas, value, box);
  }
}

void TQVPathChart::DrawLabel(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  auto* path = dynamic_cast<const TQVPathChartValue*>(Value);
  if (path == nullptr) {
    TQVChart::DrawLabel(Canvas, Value, ARect);
    return;
  }
  // The two opacities multiply: a series at 0.5 and a value at 0.5 give a label at 0.25.
  DrawAlignedLabel(Canvas, FormatValue(Value, GetValueLabelStyle()), ARect, path->GetAlignment(),
                   GetOpacity() * Value->GetOpacity());
}

void TQVPathChart::DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  auto* path = dynamic_cast<const TQVPathChartValue*>(Value);
  if (path == nullptr) {
    TQVChart::DrawGlyph(Canvas, Value, ARect);
    return;
  }
  // Restores the canvas on leaving, so the glyph's brush and pen do not leak into the caller's
  // drawing.
  TCanvasStateGuard state(Canvas);
  SetCanvasResources(Canvas, Value, false, false);
  const TQVPathData fitted = path->FittedPath(ARect, FPathOptions.Contains(poPreserveAspectRatio));
  const float opacity = GetOpacity() * Value->GetOpacity();
  fitted.FillPath(Canvas, opacity);
  fitted.DrawPath(Canvas, opacity);
}

void TQVPathChart::Published(TPropertyList& List) {
  List.Add("PathOptions", &TQVPathChart::GetPathOptions, &TQVPathChart::SetPathOptions).Default(TPathOptions{});
}

}  // namespace qv
