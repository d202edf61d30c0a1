#include "qv/ChartPanel/ChartSeries.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/rtl/Exceptions.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVCustomChart, TControl, (MakeInstance<TQVCustomChart, TComponent>), nullptr, ctCustom)

static const TClassRegistration CustomChartRegistration(TQVCustomChart::StaticClass());

// ---- the shared colour rotation

namespace {
int32_t GChartColorRotation = 0;

// Restores a flag when the scope ends.
class TBoolRestore {
 public:
  TBoolRestore(bool& Flag, bool Value) noexcept : FFlag(Flag), FValue(Value) {}
  ~TBoolRestore() { FFlag = FValue; }
  TBoolRestore(const TBoolRestore&) = delete;
  TBoolRestore& operator=(const TBoolRestore&) = delete;

 private:
  bool& FFlag;
  bool FValue;
};
}  // namespace

int32_t GetChartColorRotation() noexcept { return GChartColorRotation; }

void SetChartColorRotation(int32_t Value) noexcept { GChartColorRotation = Value; }

TAlphaColor NextRotationColor(const TColorList& List) noexcept {
  if (GChartColorRotation < 0 || GChartColorRotation > 9) GChartColorRotation = 0;
  TAlphaColor color = List[static_cast<size_t>(GChartColorRotation)];
  GChartColorRotation = (GChartColorRotation + 1) % 10;
  return color;
}

TAlphaColor GetChartColor() noexcept { return NextRotationColor(DefaultColorList); }

TAlphaColor GetChartColor(const TQVCustomChart* Chart) {
  return Chart != nullptr ? Chart->GetColor() : GetChartColor();
}

// ---- TQVCustomChart

// Sets the series state for a scope and puts it back to idle.
class TQVCustomChart::TStateGuard {
 public:
  TStateGuard(TQVCustomChart& AChart, TQVChartState AState) noexcept : FChart(AChart) { AChart.FState = AState; }
  ~TStateGuard() { FChart.FState = cstIdle; }
  TStateGuard(const TStateGuard&) = delete;
  TStateGuard& operator=(const TStateGuard&) = delete;

 private:
  TQVCustomChart& FChart;
};

TQVCustomChart::TQVCustomChart(TComponent* AOwner) : TControl(AOwner) {
  InitializeChart();
  InitializeChangeEvents();
}

TQVCustomChart::~TQVCustomChart() {
  FUpdating = 1;
  SetPanel(nullptr);
  FListeners->Clear();
  // Leave whatever axes the series is bound to before its own go.
  SetHorizontalAxis(nullptr);
  SetVerticalAxis(nullptr);
  FLocalHorizontalAxis.reset();
  FLocalVerticalAxis.reset();
  FBrush.reset();
  FFont.reset();
  FPen.reset();
  FValues.reset();
  FListeners.reset();
  FFontFill.reset();
}

TQVChartType TQVCustomChart::GetChartType(TClass AClass) noexcept {
  return AClass != nullptr ? static_cast<TQVChartType>(AClass->ClassData) : ctCustom;
}

void TQVCustomChart::InitializeChart() {
  FParentFont = true;
  FPanelColorScheme = true;
  FBrush = CreateBrush();
  FFont = CreateFont();
  FPen = CreatePen();
  FValues = CreateChartValues();
  FListeners = std::make_unique<TChartPanelListeners>();
  FFontFill = CreateBrush();
  SetColor(FPanel != nullptr ? FPanel->GetChartColor() : GetChartColor());
  FOptions = DefaultChartOptions;
  FSelectionColor = 0xFFD3D3D3;
  FParentSelectionColor = true;
  FCursor = crHandPoint;
  FValueLabelFormat = "#,##0.###";
  FValueLabelStyle = ltsCaption;
  FLocalHorizontalAxis = std::make_unique<TQVLocalChartAxis>(this);
  FLocalHorizontalAxis->SetLocation(calBottom);
  FLocalHorizontalAxis->SetVisible(false);
  FLocalVerticalAxis = std::make_unique<TQVLocalChartAxis>(this);
  FLocalVerticalAxis->SetLocation(calLeft);
  FLocalVerticalAxis->SetVisible(false);
  FColorScheme = csDefault;
  FColorList = DefaultColorList;
  SetOpacity(1);
  if (FPanel == nullptr) BindLocalAxes();
  SetWidth(100);
  SetHeight(75);
  SetPreview(ComponentState().Contains(csDesigning));
}

void TQVCustomChart::InitializeChangeEvents() {
  auto changed = [this](TObject* Sender) { SenderChanged(Sender); };
  FBrush->SetOnChanged(changed);
  FFont->SetOnChanged(changed);
  FFontFill->SetOnChanged(changed);
  FPen->SetOnChanged(changed);
}

std::unique_ptr<TBrush> TQVCustomChart::CreateBrush() { return std::make_unique<TBrush>(bkSolid, 0xFF000000); }

std::unique_ptr<TFont> TQVCustomChart::CreateFont() { return std::make_unique<TFont>(); }

std::unique_ptr<TStrokeBrush> TQVCustomChart::CreatePen() {
  return std::make_unique<TStrokeBrush>(bkSolid, 0xFF000000);
}

std::unique_ptr<TQVChartValues> TQVCustomChart::CreateChartValues() {
  return std::make_unique<TQVChartValues>(this, TQVChartValue::StaticClass());
}

void TQVCustomChart::RecreateChartValues() {
  FValues = CreateChartValues();
  if (FPreview) {
    TBoolRestore preview(FPreview, true);
    CreatePreviewValues();
  }
}

TQVCustomChart* TQVCustomChart::Clone() const {
  TClass cls = ClassType();
  if (cls->Factory == nullptr) throw EConvertError("Cannot clone " + ClassName() + ": its class has no factory");
  TObject* made = cls->Factory(GetOwner());
  if (made == nullptr || !made->InheritsFrom(TQVCustomChart::StaticClass())) {
    delete made;
    throw EConvertError("Cannot clone " + ClassName() + ": its factory made no series");
  }
  auto* copy = static_cast<TQVCustomChart*>(made);
  try {
    copy->Assign(this);
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}

void TQVCustomChart::Assign(const TPersistent* Source) {
  if (Source == nullptr || !Source->InheritsFrom(TQVCustomChart::StaticClass())) {
    TControl::Assign(Source);
    return;
  }
  auto* source = static_cast<const TQVCustomChart*>(Source);
  if (source == this) return;
  // One change for the whole assignment: the settings' own changes are held back, EndUpdate reports it.
  class TFinish {
   public:
    explicit TFinish(TQVCustomChart& AChart) : FChart(AChart) {
      AChart.BeginUpdate();
      AChart.FAssigning = true;
    }
    ~TFinish() noexcept(false) {
      FChart.FAssigning = false;
      FChart.EndUpdate();
    }
    TFinish(const TFinish&) = delete;
    TFinish& operator=(const TFinish&) = delete;

   private:
    TQVCustomChart& FChart;
  } finish(*this);
  SetCaption(source->FCaption);
  FCursor = source->FCursor;
  FAxesHints = source->FAxesHints;
  FParentFont = source->FParentFont;
  FBrush->Assign(source->FBrush.get());
  FFontFill->Assign(source->FFontFill.get());
  SetOptions(source->FOptions);
  SetOffsetVertical(source->FOffsetVertical);
  SetHorizAxis(source->FHorizAxis);
  SetVertAxis(source->FVertAxis);
  SetGroup(source->FGroup);
  FGroupStyle = source->FGroupStyle;
  FFont->Assign(source->FFont.get());
  FPen->Assign(source->FPen.get());
  FValues->Assign(source->FValues.get());
  FPreview = source->FPreview;
  SetValueLabelFormat(source->FValueLabelFormat);
  SetValueLabelStyle(source->FValueLabelStyle);
}

void TQVCustomChart::Loaded() {
  TControl::Loaded();
  if (FPanel != nullptr) {
    SetHorizontalAxis(FPanel->GetAxis(FHorizAxis));
    SetVerticalAxis(FPanel->GetAxis(FVertAxis));
  }
  FValues->Loaded();
}

void TQVCustomChart::Notification(TComponent* AComponent, TOperation Operation) {
  TControl::Notification(AComponent, Operation);
  if (Operation == opRemove && FPanel != nullptr && AComponent == FPanel) SetPanel(nullptr);
}

bool TQVCustomChart::NotificationsOff() const noexcept {
  return FUpdating != 0 || ComponentState().Contains(csDestroying);
}

// ---- panel and axes

void TQVCustomChart::BindLocalAxes() {
  SetHorizontalAxis(FLocalHorizontalAxis.get());
  SetVerticalAxis(FLocalVerticalAxis.get());
}

void TQVCustomChart::LeavePanel() {
  TQVCustomChartPanel* old = FPanel;
  FPanel = nullptr;
  BindLocalAxes();
  old->GetCharts()->Remove(this);
  RemoveFreeNotification(old);
  SetAlign(alNone);
  SetHitTest(true);
  // A series that left is no longer hosted by the panel.
  if (GetParent() != nullptr && (GetParent() == old || GetParent() == old->GetChartLayout())) SetParent(nullptr);
}

void TQVCustomChart::SetPanel(TQVCustomChartPanel* Value) {
  if (Value == FPanel) return;
  if (FPanel != nullptr) LeavePanel();
  FPanel = Value;
  if (Value == nullptr) return;
  SetHitTest(false);
  if (ComponentState().Contains(csDesigning)) {
    SetParent(Value);
  } else {
    SetParent(Value->GetChartLayout());
    SetAlign(alClient);
  }
  Value->GetCharts()->AddOne(this);
  // A handler of the panel's notification may have moved the series on.
  if (FPanel != Value) return;
  FreeNotification(Value);
  PanelChanged();
}

void TQVCustomChart::PanelChanged() {
  if (FPanel == nullptr) return;
  SetHorizontalAxis(FPanel->GetAxis(FHorizAxis));
  SetVerticalAxis(FPanel->GetAxis(FVertAxis));
  if (FParentFont) FFont->Assign(FPanel->GetFont());
  if (FParentSelectionColor) FSelectionColor = FPanel->GetSelectionColor();
}

void TQVCustomChart::SetHorizontalAxis(TQVChartAxis* Value) {
  if (Value == FHorizontalAxis) return;
  if (FHorizontalAxis != nullptr) FHorizontalAxis->GetCharts()->Remove(this);
  FHorizontalAxis = Value;
  if (Value != nullptr) Value->GetCharts()->Add(this);
  if (FPanel != nullptr)
    FHorizAxis = Value == nullptr                   ? haOther
                 : Value == FPanel->GetBottomAxis() ? haBottom
                 : Value == FPanel->GetTopAxis()    ? haTop
                                                    : haOther;
  AxisChanged(Value);
}

void TQVCustomChart::SetVerticalAxis(TQVChartAxis* Value) {
  if (Value == FVerticalAxis) return;
  if (FVerticalAxis != nullptr) FVerticalAxis->GetCharts()->Remove(this);
  FVerticalAxis = Value;
  if (Value != nullptr) Value->GetCharts()->Add(this);
  if (FPanel != nullptr)
    FVertAxis = Value == nullptr                  ? vaOther
                : Value == FPanel->GetLeftAxis()  ? vaLeft
                : Value == FPanel->GetRightAxis() ? vaRight
                                                  : vaOther;
  AxisChanged(Value);
}

void TQVCustomChart::SetHorizAxis(THorizontalAxis Value) {
  if (Value == FHorizAxis) return;
  FHorizAxis = Value;
  if (FPanel != nullptr) SetHorizontalAxis(FPanel->GetAxis(Value));
  Changed();
}

void TQVCustomChart::SetVertAxis(TVerticalAxis Value) {
  if (Value == FVertAxis) return;
  FVertAxis = Value;
  if (FPanel != nullptr) SetVerticalAxis(FPanel->GetAxis(Value));
  Changed();
}

void TQVCustomChart::AxisChanged(TQVChartAxis* Axis) {
  if (FSuppressAxesChange) return;
  if (Axis != nullptr && Axis == FVerticalAxis) {
    // A series joining a value axis takes the stacking of its group there (the last one found).
    for (TQVCustomChart* chart : *Axis->GetCharts())
      if (chart != this && chart->GetGroup() == FGroup) FGroupStyle = chart->GetGroupStyle();
  }
  if (Axis != nullptr) Axis->ValueChanged(this);
  Changed();
}

// ---- values

void TQVCustomChart::SetValues(const TQVChartValues* Source) {
  if (Source != nullptr) FValues->Assign(Source);
}

void TQVCustomChart::SetPreview(bool Value) {
  if (Value == FPreview) return;
  FPreview = Value;
  if (Value && FValues->Count() == 0) {
    // Adding values clears the flag; preview values are still preview values.
    TBoolRestore preview(FPreview, true);
    CreatePreviewValues();
  }
}

// ---- appearance

void TQVCustomChart::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  if (FPanel != nullptr) FPanel->UpdateLegend(this, nullptr);
  Changed();
}

void TQVCustomChart::SetBrush(const TBrush* Source) {
  if (Source != nullptr) FBrush->Assign(Source);
}

void TQVCustomChart::SetPen(const TStrokeBrush* Source) {
  if (Source != nullptr) FPen->Assign(Source);
}

void TQVCustomChart::SetFont(const TFont* Source) {
  if (Source != nullptr) FFont->Assign(Source);
}

void TQVCustomChart::SetFontFill(const TBrush* Source) {
  if (Source != nullptr) FFontFill->Assign(Source);
}

TAlphaColor TQVCustomChart::GetColor() const { return FBrush->GetColor(); }

void TQVCustomChart::SetColor(TAlphaColor Value) { FBrush->SetColor(Value); }

TAlphaColor TQVCustomChart::GetColor(const TQVChartValue* Value) const {
  return Value != nullptr && FOptions.Contains(coValueColors) ? Value->GetColor() : GetColor();
}

TAlphaColor TQVCustomChart::GetValueColor() {
  if (FPanelColorScheme && FPanel != nullptr) return FPanel->GetChartColor();
  return NextRotationColor(FColorList);
}

void TQVCustomChart::SetColorScheme(TQVColorScheme Value) {
  if (Value == FColorScheme) return;
  FColorScheme = Value;
  if (Value >= csDefault && Value <= csAntique) FColorList = ColorListOfScheme(Value);
  SetChartColorRotation(0);
  FPanelColorScheme = false;
  UpdateColorScheme();
}

void TQVCustomChart::SetColorList(const TColorList& Value) {
  FColorList = Value;
  FColorScheme = csCustom;
  SetChartColorRotation(0);
  FPanelColorScheme = false;
  UpdateColorScheme();
}

void TQVCustomChart::UpdateColorScheme() {
  // Recolouring is not a change of data: the preview flag survives the collection's change report.
  TBoolRestore preview(FPreview, FPreview);
  TCollectionUpdate bracket(*FValues);
  const TColorList& list = FPanelColorScheme && FPanel != nullptr ? FPanel->GetChartColorList() : FColorList;
  for (int32_t i = 0; i < FValues->Count(); ++i) FValues->GetItem(i)->SetColor(list[static_cast<size_t>(i % 10)]);
}

void TQVCustomChart::SetSelectionColor(TAlphaColor Value) {
  if (Value == FSelectionColor) return;
  FSelectionColor = Value;
  FParentSelectionColor = false;
}

void TQVCustomChart::SetParentSelectionColor(bool Value) {
  FParentSelectionColor = Value;
  if (Value && FPanel != nullptr) FSelectionColor = FPanel->GetSelectionColor();
}

void TQVCustomChart::SetValueLabelFormat(const std::string& Value) {
  if (Value == FValueLabelFormat) return;
  FValueLabelFormat = Value;
  Changed();
}

void TQVCustomChart::SetValueLabelStyle(TQVLegendTextStyle Value) {
  if (Value == FValueLabelStyle) return;
  FValueLabelStyle = Value;
  Changed();
}

void TQVCustomChart::SetOptions(TChartOptions Value) {
  if (Value == FOptions) return;
  FOptions = Value;
  if (FPanel != nullptr) FPanel->UpdateLegend(this, nullptr);
  Changed();
}

// ---- groups and stacking

void TQVCustomChart::SetGroup(int32_t Value) {
  Value = std::max(Value, 0);
  if (Value == FGroup) return;
  FGroup = Value;
  if (FVerticalAxis != nullptr) FVerticalAxis->SetNeedAxisUpdate(true);
  Changed();
}

void TQVCustomChart::SetGroupStyle(TQVGroupStyle Value) {
  if (Value == FGroupStyle) return;
  FGroupStyle = Value;
  SetOptions(Value == gsNone ? FOptions - coOffsetVertical : FOptions + coOffsetVertical);
  if (FPanel != nullptr) {
    TQVChartList* charts = FPanel->GetCharts();
    for (int32_t i = 0; i < charts->Count(); ++i) {
      TQVCustomChart* chart = charts->GetItem(i);
      if (chart != this && chart->GetGroup() == FGroup) chart->SetGroupStyle(Value);
    }
  }
  if (FVerticalAxis != nullptr) FVerticalAxis->SetNeedAxisUpdate(true);
  Changed();
}

int32_t TQVCustomChart::GetGroupIndex() const {
  return FVerticalAxis != nullptr ? FVerticalAxis->GetCharts()->IndexOf(this) : -1;
}

void TQVCustomChart::SetGroupIndex(int32_t Value) {
  if (FVerticalAxis == nullptr) return;
  TQVChartList* charts = FVerticalAxis->GetCharts();
  int32_t current = charts->IndexOf(this);
  if (current < 0) return;
  charts->Move(current, Value);
  FVerticalAxis->SetNeedAxisUpdate(true);
}

void TQVCustomChart::SetOffsetVertical(double Value) {
  if (Value == FOffsetVertical || (std::isnan(Value) && std::isnan(FOffsetVertical))) return;
  FOffsetVertical = Value;
  Changed();
}

double TQVCustomChart::GetAdjOffsetVertical() const {
  return FOptions.Contains(coOffsetVertical) ? FOffsetVertical : 0;
}

namespace {
// Values[Index] dimension ValIndex of Chart when it is of class ChartClass and has both, else nothing.
bool TryCumulativeNumber(const TQVCustomChart* Chart, int32_t Index, int32_t ValIndex, TClass ChartClass,
                         double& Number) {
  if (ChartClass != nullptr && !Chart->InheritsFrom(ChartClass)) return false;
  const TQVChartValues* values = Chart->GetValues();
  if (Index < 0 || Index >= values->Count()) return false;
  const TQVChartValue* value = values->GetItem(Index);
  if (ValIndex < 0 || ValIndex >= value->GetValueCount()) return false;
  Number = value->GetValue(ValIndex);
  return true;
}
}  // namespace

double TQVCustomChart::GetCumulativeValue(int32_t Index, int32_t ValIndex, TClass ChartClass) const {
  double result = 0;
  TryCumulativeNumber(this, Index, ValIndex, ChartClass, result);
  if (FPanel != nullptr)
    if (TQVCustomChart* previous = FPanel->GetCharts()->FindGroupPrevious(this))
      result += previous->GetCumulativeValue(Index, ValIndex, ChartClass);
  return result;
}

double TQVCustomChart::GetCumulativeTotal(int32_t Index, int32_t ValIndex, TClass ChartClass) const {
  if (FPanel == nullptr) return 0;
  double total = 0;
  for (TQVCustomChart* chart : *FPanel->GetCharts()) {
    double number = 0;
    if (chart->GetGroup() == FGroup && TryCumulativeNumber(chart, Index, ValIndex, ChartClass, number)) total += number;
  }
  return total;
}

// ---- state

bool TQVCustomChart::IsVisible() const {
  return GetVisible() && FHorizontalAxis != nullptr && FVerticalAxis != nullptr;
}

void TQVCustomChart::SetVisible(bool Value) {
  if (Value == GetVisible()) return;
  TControl::SetVisible(Value);
  QVVisibleChanged();
}

void TQVCustomChart::SetListeners(const TChartPanelListeners* Source) {
  if (Source != nullptr) FListeners->Assign(*Source);
}

void TQVCustomChart::EndUpdate() {
  TControl::EndUpdate();
  if (!NotificationsOff()) Changed();
}

void TQVCustomChart::Invalidate() { TControl::Invalidate(); }

// ---- the change chain

void TQVCustomChart::Changed(TQVChartValue* Value) {
  if (NotificationsOff()) return;
  FListeners->ValueChanged(this, Value);
  FPreview = false;
  if (FPanel != nullptr) FPanel->ValueChanged(this, Value);
  if (GetVisible()) {
    if (FHorizontalAxis != nullptr) FHorizontalAxis->ValueChanged(this);
    if (FVerticalAxis != nullptr) FVerticalAxis->ValueChanged(this);
    UpdateAxisInfo(FHorizontalAxis);
  }
  if (FOnValueChange) FOnValueChange(this, Value);
  if (FPanel == nullptr) Invalidate();
}

void TQVCustomChart::Changed() {
  if (NotificationsOff() || FAssigning) return;
  FListeners->ChartChanged(this);
  if (FPanel != nullptr) FPanel->Changed(this);
  if (GetVisible()) {
    if (FHorizontalAxis != nullptr) FHorizontalAxis->ValueChanged(this);
    if (FVerticalAxis != nullptr) FVerticalAxis->ValueChanged(this);
    UpdateAxisInfo(FHorizontalAxis);
  }
  if (FOnChange) FOnChange(this);
  if (FPanel == nullptr) Invalidate();
}

void TQVCustomChart::ValueSelectionChanged(TQVChartValue* Value) {
  if (NotificationsOff()) return;
  FListeners->SelectionChanged(Value);
  if (FPanel != nullptr) FPanel->ValueSelectionChanged(this, Value);
  if (FOnValueSelectionChange) FOnValueSelectionChange(this, Value);
}

void TQVCustomChart::ValueVisibleChanged(TQVChartValue* Value) {
  if (NotificationsOff()) return;
  FListeners->VisibleChanged(Value);
  if (FPanel != nullptr) FPanel->ValueVisibleChanged(this, Value);
  if (FOnValueVisibleChange) FOnValueVisibleChange(this, Value);
}

void TQVCustomChart::QVVisibleChanged() {
  if (NotificationsOff()) return;
  FListeners->VisibleChanged(this);
  if (FPanel != nullptr) FPanel->QVVisibleChanged(this);
  if (FHorizontalAxis != nullptr) FHorizontalAxis->VisibleChanged(this);
  if (FVerticalAxis != nullptr) FVerticalAxis->VisibleChanged(this);
  if (FOnVisibleChange) FOnVisibleChange(this);
}

void TQVCustomChart::SenderChanged(TObject*) { Changed(); }

// ---- axes link

bool TQVCustomChart::WantsCaptions(const TQVChartAxis* Axis) const {
  return Axis != nullptr && FValues->GetSortByDimension() == Axis->GetDimension() && FValues->GetHasCaptions();
}

void TQVCustomChart::UpdateAxisInfo(TQVChartAxis* Axis) {
  if (Axis == FHorizontalAxis) DoUpdateAxisInfo(Axis);
  if (FPanel == nullptr) Invalidate();
}

void TQVCustomChart::DoUpdateAxisInfo(TQVChartAxis* Axis) {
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
  FVisibleCount = n == 0 ? 0 : FLastIndex - FFirstIndex + 1;
}

// ---- drawing and selection

void TQVCustomChart::Paint() {
  if (!IsVisible()) return;
  TControl::Paint();
  TCanvas* canvas = Canvas();
  if (canvas == nullptr) return;
  if (FPanel == nullptr) {
    if (FHorizontalAxis->GetNeedAxisUpdate()) FHorizontalAxis->UpdateAxisValues();
    if (FVerticalAxis->GetNeedAxisUpdate()) FVerticalAxis->UpdateAxisValues();
    TRectF r = LocalRect();
    if (FPen->GetKind() != bkNone) r.Inflate(-FPen->GetThickness() / 2, -FPen->GetThickness() / 2);
    Draw(*canvas, r);
  } else {
    Draw(*canvas, LocalRect());
  }
}

void TQVCustomChart::AfterPaint() {
  TControl::AfterPaint();
  if (TCanvas* canvas = Canvas()) {
    canvas->Stroke()->SetDash(sdaSolid);
    canvas->Stroke()->SetThickness(1);
  }
}

bool TQVCustomChart::Drawing(TCanvas& Canvas, const TRectF& ARect) {
  bool doDraw = ARect.Width() > 0 && ARect.Height() > 0;
  if (FOnDrawing) FOnDrawing(this, Canvas, ARect, doDraw);
  return doDraw;
}

void TQVCustomChart::Drawn(TCanvas& Canvas, const TRectF& ARect) {
  if (FOnDraw) FOnDraw(this, Canvas, ARect);
}

void TQVCustomChart::Draw(TCanvas& Canvas, const TRectF& ARect) {
  if (!Drawing(Canvas, ARect)) return;
  TStateGuard drawing(*this, cstDrawing);
  InternalDraw(Canvas, ARect);
  Drawn(Canvas, ARect);
}

void TQVCustomChart::Draw(TCanvas& Canvas, const TRectF& ARect, TQVChartAxis* VertAxis, TQVChartAxis* HorizAxis,
                          bool UpdateAxis, bool SuppressEvents) {
  // Puts the remembered axes and OnChange back, also when drawing raises.
  class TRestore {
   public:
    TRestore(TQVCustomChart& AChart, bool Suppress)
        : FChart(AChart),
          FVertical(AChart.FVerticalAxis),
          FHorizontal(AChart.FHorizontalAxis),
          FOnChange(std::exchange(AChart.FOnChange, nullptr)) {
      AChart.FSuppressAxesChange = Suppress;
    }
    ~TRestore() noexcept(false) {
      struct TFinally {
        TQVCustomChart& C;
        TNotifyEvent& E;
        ~TFinally() {
          C.FOnChange = std::move(E);
          C.FSuppressAxesChange = false;
        }
      } last{FChart, FOnChange};
      FChart.SetVerticalAxis(FVertical);
      FChart.SetHorizontalAxis(FHorizontal);
    }
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

   private:
    TQVCustomChart& FChart;
    TQVChartAxis* FVertical;
    TQVChartAxis* FHorizontal;
    TNotifyEvent FOnChange;
  } restore(*this, SuppressEvents);

  auto bind = [](TQVChartAxis* Axis, auto&& Setter) {
    bool visible = Axis != nullptr && Axis->GetVisible();
    Setter(Axis);
    if (Axis != nullptr) Axis->SetVisible(visible);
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
  if (VertAxis != nullptr && VertAxis->GetVisible() && VertAxis->GetInwardPosition() == 0)
    (VertAxis->GetLocation() == calLeft ? left : right) = VertAxis->GetWidth();
  if (HorizAxis != nullptr && HorizAxis->GetVisible() && HorizAxis->GetInwardPosition() == 0)
    (HorizAxis->GetLocation() == calTop ? top : bottom) = HorizAxis->GetHeight();
  if (HorizAxis != nullptr && HorizAxis->GetVisible())
    HorizAxis->Draw(Canvas, TRectF(ARect.Left + left, ARect.Top + top, ARect.Right - right, ARect.Bottom));
  if (VertAxis != nullptr && VertAxis->GetVisible())
    VertAxis->Draw(Canvas, TRectF(ARect.Left, ARect.Top + top, ARect.Right - right, ARect.Bottom - bottom));
  return {ARect.Left + left, ARect.Top + top, ARect.Right - right, ARect.Bottom - bottom};
}

void TQVCustomChart::InternalDraw(TCanvas& Canvas, const TRectF&) { SetCanvasResources(Canvas, nullptr, true, true); }

void TQVCustomChart::InternalSelect(const TRectF&, TQVChartSelectionAction) {}

void TQVCustomChart::DrawGlyph(TCanvas&, const TRectF&) {}

void TQVCustomChart::DrawGlyph(TCanvas&, const TQVChartValue*, const TRectF&) {}

void TQVCustomChart::DrawLabel(TCanvas&, const std::string&, float, float, float) {}

void TQVCustomChart::DrawLabel(TCanvas&, const std::string&, const TRectF&, float) {}

void TQVCustomChart::DrawLabel(TCanvas&, const TQVChartValue*, float, float) {}

void TQVCustomChart::DrawLabel(TCanvas&, const TQVChartValue*, const TRectF&) {}

std::string TQVCustomChart::FormatValue(const TQVChartValue*, TQVLegendTextStyle) const { return {}; }

std::string TQVCustomChart::GetAxisCaption(const TQVChartAxis*, int32_t&, double) const { return {}; }

void TQVCustomChart::SetCanvasResources(TCanvas&, const TQVChartValue*, bool, bool) {}

void TQVCustomChart::Select(const TRectF& SelectionRect, TQVChartSelectionAction Action) {
  if (!FOptions.Contains(coSelectable)) return;
  TStateGuard selecting(*this, static_cast<TQVChartState>(static_cast<int>(cstSelecting) + static_cast<int>(Action)));
  InternalSelect(SelectionRect, Action);
}

bool TQVCustomChart::IsSelectable(const TRectF&) { return false; }

void TQVCustomChart::MouseHover(const TRectF&) {}

// ---- published properties for the published series classes

void TQVCustomChart::PublishChartProperties(TPropertyList& List) {
  using C = TQVCustomChart;
  List.Add("ColorScheme", &C::GetColorScheme, &C::SetColorScheme).Default(csDefault);
  List.Add("PanelColorScheme", &C::GetPanelColorScheme, &C::SetPanelColorScheme).Default(true);
  List.Add("Cursor", &C::GetCursor, &C::SetCursor).Default(crHandPoint);
  List.Add("Preview", &C::GetPreview, &C::SetPreview).Default(false);
  List.AddObject("HorizontalAxis", &C::GetHorizontalAxis).Stored(&C::IsAxisStored);
  List.AddObject("VerticalAxis", &C::GetVerticalAxis).Stored(&C::IsAxisStored);
  List.Add("Caption", &C::GetCaption, &C::SetCaption).Default("");
  List.AddObject("Brush", &C::GetBrush);
  List.AddObject("Pen", &C::GetPen);
  List.AddObject("FontFill", &C::GetFontFill);
  List.AddObject("Font", &C::GetFont);
  List.Add("ParentFont", &C::GetParentFont, &C::SetParentFont).Default(true);
  // The colour is the brush's and travels with it.
  List.AddColor("Color", static_cast<TAlphaColor (C::*)() const>(&C::GetColor), &C::SetColor).Stored(false);
  List.Add("ValueLabelFormat", &C::GetValueLabelFormat, &C::SetValueLabelFormat).Default("#,##0.###");
  List.Add("ValueLabelStyle", &C::GetValueLabelStyle, &C::SetValueLabelStyle).Default(ltsCaption);
  List.Add("Options", &C::GetOptions, &C::SetOptions).Default(DefaultChartOptions);
  List.AddReference("Panel", &C::GetPanel, &C::SetPanel);
  List.Add("Group", &C::GetGroup, &C::SetGroup).Default(0);
  List.Add("GroupStyle", &C::GetGroupStyle, &C::SetGroupStyle).Default(gsNone);
  List.AddObject("Values", &C::GetValues).Stored(&C::IsValuesStored);
  List.Add("HorizAxis", &C::GetHorizAxis, &C::SetHorizAxis).Default(haBottom);
  List.Add("VertAxis", &C::GetVertAxis, &C::SetVertAxis).Default(vaLeft);
  List.Add("OffsetVertical", &C::GetOffsetVertical, &C::SetOffsetVertical).Default(0.0);
  List.AddColor("SelectionColor", &C::GetSelectionColor, &C::SetSelectionColor).Default(0xFFD3D3D3);
  List.Add("ParentSelectionColor", &C::GetParentSelectionColor, &C::SetParentSelectionColor).Default(true);
}

}  // namespace qv
