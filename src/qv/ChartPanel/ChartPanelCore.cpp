#include "qv/ChartPanel/ChartPanelCore.h"

#include <utility>

#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/outside/QVObjects.h"
#include "qv/rtl/TypeInfo.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Graphics.h"

namespace qv {

QV_DEFINE_CLASS(TQVCustomChartPanel, TPanel, (MakeInstance<TQVCustomChartPanel, TComponent>), nullptr, 0)

static const TClassRegistration CustomChartPanelRegistration(TQVCustomChartPanel::StaticClass());

TQVCustomChartPanel::TQVCustomChartPanel(TComponent* AOwner) : TPanel(AOwner) {
  // The base font comes first: the axes and the text elements follow it.
  FFont = std::make_unique<TFont>();
  FFont->SetOnChanged([this](TObject* Sender) { SenderChanged(Sender); });
  FDrawAreas = AllChartPanelAreas;
  FChartColorScheme = csDefault;
  FChartColorList = DefaultColorList;
  FBottomAxis = CreateAxis(calBottom);
  FLeftAxis = CreateAxis(calLeft);
  FRightAxis = CreateAxis(calRight);
  FTopAxis = CreateAxis(calTop);
  // The layers, header, footer, margins, legend, chart shadow and gradient are made here, in that order,
  // once the panel lays itself out and draws.
  FCharts = std::make_unique<TQVChartList>(this);
  FCharts->SetOnNotify([this](TObject* Sender, TQVCustomChart* Chart, TListNotification Action) {
    ChartListNotify(Sender, Chart, Action);
  });
  FListeners = std::make_unique<TChartPanelListeners>();
  FUserActions = DefaultChartUserActions;
  FUserZoom = {ssLeft};
  FUserPan = {ssAlt, ssLeft};
  FUserSelect = {ssCtrl, ssLeft};
  FUserProportional = {ssShift};
  FSelectionColor = 0xFFD3D3D3;
  SetWidth(400);
  SetHeight(300);
  FGUIChartLayout = new TLayout(this);
  FGUIChartLayout->SetParent(this);
  FGUIChartLayout->SetAlign(alNone);
  FGUIChartLayout->SetStored(false);
  FGUIChartLayout->SetLocked(true);
  FGUIChartLayout->SetClipChildren(true);
}

TQVCustomChartPanel::~TQVCustomChartPanel() {
  FOnChange = nullptr;
  FOnAddChart = nullptr;
  FOnDeleteChart = nullptr;
  FOnChartChange = nullptr;
  FOnChartValueChange = nullptr;
  FOnChartValueSelectionChange = nullptr;
  FOnChartValueVisibleChange = nullptr;
  FOnGetLegendStrings = nullptr;
  FOnDrawing = nullptr;
  FOnDraw = nullptr;
  FOnDrawingCharts = nullptr;
  FOnDrawCharts = nullptr;
  FOnPan = nullptr;
  FOnZoom = nullptr;
  FOnUnzoom = nullptr;
  // Every series leaves (it stays alive with its own axes), then the parts go.
  FCharts->Clear();
  FBottomAxis.reset();
  FLeftAxis.reset();
  FRightAxis.reset();
  FTopAxis.reset();
  FCharts.reset();
  FListeners.reset();
}

// ---- parts

std::unique_ptr<TQVChartAxis> TQVCustomChartPanel::CreateAxis(TQVChartAxisLocation Location) {
  auto axis = std::make_unique<TQVChartAxis>(this);
  if (Location == calLeft)
    axis->GetTitle()->SetAngle(90);
  else if (Location == calRight)
    axis->GetTitle()->SetAngle(270);
  axis->SetLocation(Location);
  if (ComponentState().Contains(csDesigning)) {
    axis->GetTitle()->SetText(EnumName(Location));
    axis->SetVisible(Location == calLeft || Location == calBottom);
  }
  HookAxis(axis.get());
  return axis;
}

void TQVCustomChartPanel::HookAxis(TQVChartAxis* Axis) {
  Axis->SetOnChange([this](TObject* Sender) { SenderChanged(Sender); });
}

void TQVCustomChartPanel::RecreateAxes() {
  // The old axes stay alive until the series have moved to the new ones.
  std::unique_ptr<TQVChartAxis> bottom = std::exchange(FBottomAxis, CreateAxis(calBottom));
  std::unique_ptr<TQVChartAxis> left = std::exchange(FLeftAxis, CreateAxis(calLeft));
  std::unique_ptr<TQVChartAxis> right = std::exchange(FRightAxis, CreateAxis(calRight));
  std::unique_ptr<TQVChartAxis> top = std::exchange(FTopAxis, CreateAxis(calTop));
  for (int32_t i = 0; i < FCharts->Count(); ++i) {
    TQVCustomChart* chart = FCharts->GetItem(i);
    chart->SetHorizontalAxis(GetAxis(chart->GetHorizAxis()));
    chart->SetVerticalAxis(GetAxis(chart->GetVertAxis()));
  }
}

void TQVCustomChartPanel::SetBottomAxis(const TQVChartAxis* Source) {
  if (Source != nullptr) FBottomAxis->Assign(Source);
}

void TQVCustomChartPanel::SetTopAxis(const TQVChartAxis* Source) {
  if (Source != nullptr) FTopAxis->Assign(Source);
}

void TQVCustomChartPanel::SetLeftAxis(const TQVChartAxis* Source) {
  if (Source != nullptr) FLeftAxis->Assign(Source);
}

void TQVCustomChartPanel::SetRightAxis(const TQVChartAxis* Source) {
  if (Source != nullptr) FRightAxis->Assign(Source);
}

TQVChartAxis* TQVCustomChartPanel::GetAxis(THorizontalAxis Kind) const noexcept {
  switch (Kind) {
    case haBottom:
      return FBottomAxis.get();
    case haTop:
      return FTopAxis.get();
    default:
      return nullptr;
  }
}

TQVChartAxis* TQVCustomChartPanel::GetAxis(TVerticalAxis Kind) const noexcept {
  switch (Kind) {
    case vaLeft:
      return FLeftAxis.get();
    case vaRight:
      return FRightAxis.get();
    default:
      return nullptr;
  }
}

void TQVCustomChartPanel::SetFont(const TFont* Source) {
  if (Source != nullptr) FFont->Assign(Source);
}

void TQVCustomChartPanel::SetListeners(const TChartPanelListeners* Source) {
  if (Source != nullptr) FListeners->Assign(*Source);
}

// ---- colours

void TQVCustomChartPanel::SetSelectionColor(TAlphaColor Value) {
  if (Value == FSelectionColor) return;
  FSelectionColor = Value;
  SelectionColorChanged();
}

void TQVCustomChartPanel::SelectionColorChanged() {
  for (int32_t i = 0; i < FCharts->Count(); ++i) FCharts->GetItem(i)->SelectionColorChanged();
}

void TQVCustomChartPanel::SetChartColorScheme(TQVColorScheme Value) {
  if (Value == FChartColorScheme) return;
  FChartColorScheme = Value;
  if (Value >= csDefault && Value <= csAntique) FChartColorList = ColorListOfScheme(Value);
  SetChartColorRotation(0);
  UpdateChartColorScheme();
}

void TQVCustomChartPanel::SetChartColorList(const TColorList& Value) {
  FChartColorList = Value;
  FChartColorScheme = csCustom;
  SetChartColorRotation(0);
  UpdateChartColorScheme();
}

TAlphaColor TQVCustomChartPanel::GetChartColor() noexcept { return NextRotationColor(FChartColorList); }

void TQVCustomChartPanel::UpdateChartColorScheme() {
  for (int32_t i = 0; i < FCharts->Count(); ++i) {
    TQVCustomChart* chart = FCharts->GetItem(i);
    chart->SetColor(FChartColorList[static_cast<size_t>(i % 10)]);
    if (chart->GetPanelColorScheme()) chart->UpdateColorScheme();
  }
}

// ---- change propagation

void TQVCustomChartPanel::Changed() {
  if (IsDestroying()) return;
  if (FOnChange) FOnChange(this);
}

void TQVCustomChartPanel::Changed(TQVCustomChart* Chart) {
  FListeners->ChartChanged(Chart);
  if (!IsDestroying() && FOnChartChange) FOnChartChange(this, Chart);
  UpdateLegend(Chart, nullptr);
  Invalidate();
  Changed();
}

void TQVCustomChartPanel::SenderChanged(TObject* Sender) {
  if (Sender != nullptr && Sender == FFont.get()) RefreshDependentFonts();
  Invalidate();
  Changed();
}

void TQVCustomChartPanel::RefreshDependentFonts() {
  for (TQVChartAxis* axis : {FBottomAxis.get(), FTopAxis.get(), FLeftAxis.get(), FRightAxis.get()}) {
    if (axis == nullptr) continue;
    axis->GetLabels()->GetFont()->Refresh(false);
    axis->GetTitle()->GetFont()->Refresh(false);
  }
}

void TQVCustomChartPanel::ValueChanged(TQVCustomChart* Chart, TQVChartValue* Value) {
  FListeners->ValueChanged(Chart, Value);
  if (!IsDestroying() && FOnChartValueChange) FOnChartValueChange(this, Chart, Value);
  Changed(Chart);
}

void TQVCustomChartPanel::QVVisibleChanged(TQVCustomChart* Chart) {
  FListeners->VisibleChanged(Chart);
  // Only a member's visibility counts (an extracted series may still name the panel).
  if (FCharts->IndexOf(Chart) >= 0) FCharts->VisibleChanged(Chart);
  UpdateLegend(Chart, nullptr);
  if (!Chart->IsUpdating()) Changed(Chart);
}

void TQVCustomChartPanel::ValueSelectionChanged(TQVCustomChart* Chart, TQVChartValue* Value) {
  FListeners->SelectionChanged(Value);
  UpdateLegend(Chart, Value);
  if (!IsDestroying() && FOnChartValueSelectionChange) FOnChartValueSelectionChange(this, Chart, Value);
}

void TQVCustomChartPanel::ValueVisibleChanged(TQVCustomChart* Chart, TQVChartValue* Value) {
  FListeners->VisibleChanged(Value);
  UpdateLegend(Chart, Value);
  if (!IsDestroying() && FOnChartValueVisibleChange) FOnChartValueVisibleChange(this, Chart, Value);
}

void TQVCustomChartPanel::ChartListNotify(TObject*, TQVCustomChart* Chart, TListNotification Action) {
  if (Action == lnAdded)
    ChartAdded(Chart);
  else if (Action == lnDeleted)
    ChartDeleted(Chart);
}

void TQVCustomChartPanel::ChartAdded(TQVCustomChart* Chart) {
  FListeners->ChartAdded(Chart);
  if (!IsDestroying() && FOnAddChart) FOnAddChart(this, Chart);
  InvalidateLegend();
  Invalidate();
  Changed();
}

void TQVCustomChartPanel::ChartDeleted(TQVCustomChart* Chart) {
  FListeners->ChartDeleted(Chart);
  if (!IsDestroying() && FOnDeleteChart) FOnDeleteChart(this, Chart);
  InvalidateLegend();
  Invalidate();
  Changed();
}

void TQVCustomChartPanel::UpdateLegend(TQVCustomChart*, TQVChartValue*) {
  // The legend decides from what it lists whether the change shows in it; a panel without one has nothing
  // to mark.
}

void TQVCustomChartPanel::GetLegendStrings(TStrings* Strings) {
  if (FOnGetLegendStrings) FOnGetLegendStrings(this, Strings);
}

void TQVCustomChartPanel::Invalidate() {
  if (!IsDestroying()) TPanel::Invalidate();
}

void TQVCustomChartPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TPanel::Notification(AComponent, Operation);
  if (IsDestroying() || FCharts == nullptr || AComponent == nullptr) return;
  if (AComponent->InheritsFrom(TQVCustomChart::StaticClass()) &&
      FCharts->IndexOf(static_cast<TQVCustomChart*>(AComponent)) >= 0)
    Invalidate();
}

void TQVCustomChartPanel::Resize() {
  TPanel::Resize();
  if (FCharts == nullptr) return;
  for (int32_t i = 0; i < FCharts->Count(); ++i) FCharts->GetItem(i)->Resize();
}

bool TQVCustomChartPanel::PaintsChild(const TControl& Child) const {
  if (&Child == FGUIChartLayout) return false;
  if (Child.InheritsFrom(TQVCustomChart::StaticClass()) && FCharts != nullptr &&
      FCharts->IndexOf(static_cast<const TQVCustomChart*>(&Child)) >= 0)
    return false;
  return TPanel::PaintsChild(Child);
}

}  // namespace qv
