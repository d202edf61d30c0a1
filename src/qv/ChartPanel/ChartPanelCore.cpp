/*
 * Builds a chart panel from its axes, layers, header, footer, legend, shadow and gradient, owns
 * these parts and turns their changes into repaints and events. The parts report through a common
 * hook to SenderChanged. Series report through Changed, ValueChanged and the visibility and
 * selection methods, which tell the listeners first and also mark the legend stale where it is
 * affected. The series list calls back when members join or leave. Construction order matters, as
 * the base font precedes what follows it, and the destructor removes handlers and series before it
 * frees the parts.
 */
#include "qv/ChartPanel/ChartPanelCore.h"

#include <initializer_list>
#include <utility>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/HintWindow.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/ChartPanel/ChartLayer.h"
#include "qv/ChartPanel/ChartLegend.h"
#include "qv/ChartPanel/PanelLayerCache.h"
#include "qv/rtl/TypeInfo.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Graphics.h"

namespace qv {

QV_DEFINE_CLASS(TQVCustomChartPanel, TPanel, (MakeInstance<TQVCustomChartPanel, TComponent>), nullptr, 0)

static const TClassRegistration CustomChartPanelRegistration(TQVCustomChartPanel::StaticClass());

// Shared by the constructor and IsMarginsStored, so that untouched margins compare equal to the
// defaults.
TRectF DefaultMarginsRect() noexcept { return TRectF(3, 4, 3, 4); }

// Margins are either pixels or percentages, horizontal ones of the width and vertical ones of the
// height. For a rectangle 0, 0, 400, 300 and margins 3, 4, 3, 4 the percentages give 12, 12, 388,
// 288, while pixels give 3, 4, 397, 296. Null margins leave the rectangle as it is.
TRectF ModifyRectByMargins(const TRectF& ARect, const TQVObjectQVRect* Margins, bool AsPixels) {
  if (Margins == nullptr) return ARect;
  const TRectF& m = Margins->GetRect();
  if (AsPixels) return TRectF(ARect.Left + m.Left, ARect.Top + m.Top, ARect.Right - m.Right, ARect.Bottom - m.Bottom);
  const double w = static_cast<double>(ARect.Right) - ARect.Left;
  const double h = static_cast<double>(ARect.Bottom) - ARect.Top;
  return TRectF(ARect.Left + CanvasRound(m.Left * w / 100), ARect.Top + CanvasRound(m.Top * h / 100),
                ARect.Right - CanvasRound(m.Right * w / 100), ARect.Bottom - CanvasRound(m.Bottom * h / 100));
}

namespace {

// The overlay shapes of the mouse interaction: no fill, a dotted outline, no mouse, not written to forms,
// hidden until a gesture shows them.
template <class TShapeClass>
TShapeClass* NewOverlay(TQVCustomChartPanel* Panel) {
  auto* shape = new TShapeClass(Panel);
  shape->SetParent(Panel);
  shape->GetFill()->SetKind(bkNone);
  shape->GetStroke()->SetDash(sdaDot);
  shape->SetHitTest(false);
  shape->SetStored(false);
  shape->SetLocked(true);
  shape->SetVisible(false);
  return shape;
}

}  // namespace

TQVCustomChartPanel::TQVCustomChartPanel(TComponent* AOwner)
    : TPanel(AOwner), FLayerCache(std::make_unique<TQVPanelLayerCache>()) {
  // At design time neither the hint window nor the overlay shapes are created, so code that uses
  // them has to allow for their absence.
  const bool designing = ComponentState().Contains(csDesigning);
  if (!designing) {
    FHintWindow = new TQVHintWindow(this);
    FHintWindow->SetParent(this);
    FHintWindow->SetVisible(false);
    FHintWindow->SetStored(false);
    FHintWindow->SetCorner(hcBottomRight);
    FHintWindow->SetInterval(0);
  }
  // The base font comes first: the axes and the text elements follow it.
  FFont = std::make_unique<TFont>();
  // Hooked before the other parts exist, which is why RefreshDependentFonts tests each of them for
  // null.
  FFont->SetOnChanged([this](TObject* Sender) { SenderChanged(Sender); });
  FDrawAreas = AllChartPanelAreas;
  FChartColorScheme = csDefault;
  FChartColorList = DefaultColorList;
  FBottomAxis = CreateAxis(calBottom);
  FLeftAxis = CreateAxis(calLeft);
  FRightAxis = CreateAxis(calRight);
  FTopAxis = CreateAxis(calTop);
  FBackground = CreateLayer(false);
  FChartBackground = CreateLayer(true);
  FForeground = CreateLayer(true);
  FFooter = CreateHeader("Footer", false);
  FHeader = CreateHeader("Chart", true);
  FMargins = std::make_unique<TQVObjectQVRect>(DefaultMarginsRect());
  FMargins->SetOnChange([this](TObject* Sender) { SenderChanged(Sender); });
  FLegend = CreateLegend();
  FChartShadow = CreateShadow();
  FGradient = CreateGradient();
  // Passing the panel as owner makes the list set and clear the panel of its series and maintain
  // the visible count.
  FCharts = std::make_unique<TQVChartList>(this);
  FCharts->SetOnNotify([this](TObject* Sender, TQVCustomChart* Chart, TListNotification Action) {
    ChartListNotify(Sender, Chart, Action);
  });
  // ChartAdded and the other reports use FListeners without a null test, so no series may join
  // before this line.
  FListeners = std::make_unique<TChartPanelListeners>();
  FUserActions = DefaultChartUserActions;
  // Zooming, panning and selecting all use the left button and are told apart by the added key:
  // none, Alt or Ctrl.
  FUserZoom = {ssLeft};
  FUserPan = {ssAlt, ssLeft};
  FUserSelect = {ssCtrl, ssLeft};
  FUserProportional = {ssShift};
  FSelectionColor = 0xFFD3D3D3;
  SetWidth(400);
  SetHeight(300);
  FGUIChartLayout = new TLayout(this);
  // PaintsChild keeps this layout out of the ordinary painting of child controls.
  FGUIChartLayout->SetParent(this);
  FGUIChartLayout->SetAlign(alNone);
  FGUIChartLayout->SetStored(false);
  FGUIChartLayout->SetLocked(true);
  FGUIChartLayout->SetClipChildren(true);
  // The mouse belongs to the panel, also over the plot rectangle.
  FGUIChartLayout->SetHitTest(false);
  if (!designing) {
    FGUISelectionRect = NewOverlay<TRectangle>(this);
    FGUIMouseHorizLine = NewOverlay<TLine>(this);
    FGUIMouseHorizLine->SetLineType(ltTop);
    FGUIMouseVertLine = NewOverlay<TLine>(this);
    FGUIMouseVertLine->SetLineType(ltLeft);
  }
}

TQVCustomChartPanel::~TQVCustomChartPanel() {
  // Clearing the list below still runs ChartDeleted for each series. The handlers go first so that
  // none of them is called with a panel that is being taken apart.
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
  ClearElementEvents();
  // Every series leaves (it stays alive with its own axes), then the parts go.
  FCharts->Clear();
  FGradient.reset();
  FBottomAxis.reset();
  FLeftAxis.reset();
  FRightAxis.reset();
  FTopAxis.reset();
  FBackground.reset();
  FChartBackground.reset();
  FForeground.reset();
  FFooter.reset();
  FHeader.reset();
  FMargins.reset();
  FLegend.reset();
  FCharts.reset();
  // Has to outlive FCharts->Clear(), because ChartDeleted still tells the listeners about each
  // series that leaves.
  FListeners.reset();
  FChartShadow.reset();
}

// Removes the paint handlers alone. The change hooks stay in place and still lead to
// SenderChanged, where Invalidate and Changed do nothing once IsDestroying answers true.
void TQVCustomChartPanel::ClearElementEvents() noexcept {
  for (TQVChartGraphic* element : std::initializer_list<TQVChartGraphic*>{
           FChartShadow.get(), FBackground.get(), FChartBackground.get(), FForeground.get(), FBottomAxis.get(),
           FTopAxis.get(), FLeftAxis.get(), FRightAxis.get(), FGradient.get(), FFooter.get(), FHeader.get(),
           FLegend.get()}) {
    if (element == nullptr) continue;
    element->SetOnDrawing(nullptr);
    element->SetOnDraw(nullptr);
  }
}

// ---- parts

std::unique_ptr<TQVChartAxis> TQVCustomChartPanel::CreateAxis(TQVChartAxisLocation Location) {
  auto axis = std::make_unique<TQVChartAxis>(this);
  if (Location == calLeft)
    axis->GetTitle()->SetAngle(90);
  else if (Location == calRight)
    axis->GetTitle()->SetAngle(270);
  axis->SetLocation(Location);
  // A designer sees each title filled with the name of its location, and just the left and bottom
  // axes are shown.
  if (ComponentState().Contains(csDesigning)) {
    axis->GetTitle()->SetText(EnumName(Location));
    axis->SetVisible(Location == calLeft || Location == calBottom);
  }
  // Hooked last, so that the settings above do not reach SenderChanged while the panel may still
  // be under construction. The other Create methods keep the same order.
  HookAxis(axis.get());
  return axis;
}

void TQVCustomChartPanel::HookAxis(TQVChartAxis* Axis) { HookElement(Axis); }

void TQVCustomChartPanel::HookElement(TQVChartGraphic* Element) {
  Element->SetOnChange([this](TObject* Sender) { SenderChanged(Sender); });
}

std::unique_ptr<TQVChartLayer> TQVCustomChartPanel::CreateLayer(bool ATransparent) {
  auto layer = std::make_unique<TQVChartLayer>();
  layer->SetTransparent(ATransparent);
  // A layer created transparent also starts hidden. Of the panel's three layers only the
  // background is therefore visible at first.
  layer->SetVisible(!ATransparent);
  HookElement(layer.get());
  return layer;
}

std::unique_ptr<TQVChartHeader> TQVCustomChartPanel::CreateHeader(const std::string& AText, bool AIsHeader) {
  auto header = std::make_unique<TQVChartHeader>(this, AIsHeader);
  header->SetText(AText);
  HookElement(header.get());
  return header;
}

std::unique_ptr<TQVChartLegend> TQVCustomChartPanel::CreateLegend() {
  auto legend = std::make_unique<TQVChartLegend>(this);
  HookElement(legend.get());
  return legend;
}

std::unique_ptr<TQVChartShadow> TQVCustomChartPanel::CreateShadow() {
  auto shadow = std::make_unique<TQVChartShadow>();
  shadow->SetSize(2);
  HookElement(shadow.get());
  return shadow;
}

std::unique_ptr<TQVChartGradient> TQVCustomChartPanel::CreateGradient() {
  auto gradient = std::make_unique<TQVChartGradient>();
  HookElement(gradient.get());
  return gradient;
}

// Puts fresh elements with their starting settings in place of the old ones, which are freed at
// once: pointers obtained earlier from the panel's getters become invalid, and handlers set on the
// old elements are lost. Axes, margins, base font and series are not touched.
void TQVCustomChartPanel::RecreateElements() {
  FBackground = CreateLayer(false);
  FChartBackground = CreateLayer(true);
  FForeground = CreateLayer(true);
  FFooter = CreateHeader("Footer", false);
  FHeader = CreateHeader("Chart", true);
  FLegend = CreateLegend();
  FChartShadow = CreateShadow();
  FGradient = CreateGradient();
  InvalidateLegend();
  Invalidate();
}

void TQVCustomChartPanel::RecreateAxes() {
  // The old axes stay alive until the series have moved to the new ones.
  std::unique_ptr<TQVChartAxis> bottom = std::exchange(FBottomAxis, CreateAxis(calBottom));
  // std::exchange stores the new axis in the member and hands the old one to a local variable,
  // which frees it when the method returns.
  std::unique_ptr<TQVChartAxis> left = std::exchange(FLeftAxis, CreateAxis(calLeft));
  std::unique_ptr<TQVChartAxis> right = std::exchange(FRightAxis, CreateAxis(calRight));
  std::unique_ptr<TQVChartAxis> top = std::exchange(FTopAxis, CreateAxis(calTop));
  for (int32_t i = 0; i < FCharts->Count(); ++i) {
    TQVCustomChart* chart = FCharts->GetItem(i);
    // The member already holds the new axis, so looking it up by the series' own side yields the
    // replacement of the axis it used.
    chart->SetHorizontalAxis(GetAxis(chart->GetHorizAxis()));
    chart->SetVerticalAxis(GetAxis(chart->GetVertAxis()));
  }
}

// Like the setters of the other parts, this copies settings from Source and keeps the panel's own
// object, so pointers to that object stay valid. A null Source changes nothing.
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
    // Other kinds name no axis of the panel, so callers must be ready for null.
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

void TQVCustomChartPanel::SetBackground(const TQVChartLayer* Source) {
  if (Source != nullptr) FBackground->Assign(Source);
}

void TQVCustomChartPanel::SetChartBackground(const TQVChartLayer* Source) {
  if (Source != nullptr) FChartBackground->Assign(Source);
}

void TQVCustomChartPanel::SetForeground(const TQVChartLayer* Source) {
  if (Source != nullptr) FForeground->Assign(Source);
}

void TQVCustomChartPanel::SetHeader(const TQVChartHeader* Source) {
  if (Source != nullptr) FHeader->Assign(Source);
}

void TQVCustomChartPanel::SetFooter(const TQVChartHeader* Source) {
  if (Source != nullptr) FFooter->Assign(Source);
}

void TQVCustomChartPanel::SetMargins(const TQVObjectQVRect* Source) {
  if (Source != nullptr) FMargins->Assign(Source);
}

// Exact comparison of floats works here because the defaults are small whole numbers that are
// copied, not computed.
bool TQVCustomChartPanel::IsMarginsStored() const {
  const TRectF& m = FMargins->GetRect();
  const TRectF d = DefaultMarginsRect();
  return m.Left != d.Left || m.Top != d.Top || m.Right != d.Right || m.Bottom != d.Bottom;
}

void TQVCustomChartPanel::SetLegend(const TQVChartLegend* Source) {
  if (Source != nullptr) FLegend->Assign(Source);
}

void TQVCustomChartPanel::SetChartShadow(const TQVChartShadow* Source) {
  if (Source != nullptr) FChartShadow->Assign(Source);
}

void TQVCustomChartPanel::SetGradient(const TQVChartGradient* Source) {
  if (Source != nullptr) FGradient->Assign(Source);
}

void TQVCustomChartPanel::SetFont(const TFont* Source) {
  if (Source != nullptr) FFont->Assign(Source);
}

void TQVCustomChartPanel::SetListeners(const TChartPanelListeners* Source) {
  // Copies references, not listeners. A listener that is then in both lists has to be removed from
  // both before it goes away.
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
  // A scheme outside this range keeps the current colour list, yet the rotation still restarts and
  // the series are coloured again.
  if (Value >= csDefault && Value <= csAntique) FChartColorList = ColorListOfScheme(Value);
  SetChartColorRotation(0);
  UpdateChartColorScheme();
}

void TQVCustomChartPanel::SetChartColorList(const TColorList& Value) {
  FChartColorList = Value;
  // Set directly, because SetChartColorScheme would return early or could replace the list just
  // stored.
  FChartColorScheme = csCustom;
  SetChartColorRotation(0);
  UpdateChartColorScheme();
}

TAlphaColor TQVCustomChartPanel::GetChartColor() noexcept { return NextRotationColor(FChartColorList); }

void TQVCustomChartPanel::UpdateChartColorScheme() {
  for (int32_t i = 0; i < FCharts->Count(); ++i) {
    TQVCustomChart* chart = FCharts->GetItem(i);
    // Colours go by position and repeat after ten: series 0 and 10 share the first entry, series
    // 12 takes the third. A colour set on a single series before is overwritten.
    chart->SetColor(FChartColorList[static_cast<size_t>(i % 10)]);
    if (chart->GetPanelColorScheme()) chart->UpdateColorScheme();
  }
}

// ---- change propagation

void TQVCustomChartPanel::Changed() {
  if (IsDestroying()) return;
  if (FOnChange) FOnChange(this);
}

// ValueChanged ends here as well, so one changed value produces a value notice, then a series
// notice, and last the general OnChange.
void TQVCustomChartPanel::Changed(TQVCustomChart* Chart) {
  FListeners->ChartChanged(Chart);
  if (!IsDestroying() && FOnChartChange) FOnChartChange(this, Chart);
  UpdateLegend(Chart, nullptr);
  Invalidate();
  Changed();
}

void TQVCustomChartPanel::SenderChanged(TObject* Sender) {
  // Dependent fonts are refreshed before the repaint is requested, so that it uses the new base
  // font.
  if (Sender != nullptr && Sender == FFont.get()) RefreshDependentFonts();
  Invalidate();
  Changed();
}

void TQVCustomChartPanel::RefreshDependentFonts() {
  for (TQVChartHeader* header : {FHeader.get(), FFooter.get()})
    if (header != nullptr) header->GetFont()->Refresh(false);
  if (FLegend != nullptr) FLegend->GetFont()->Refresh(false);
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
  // Listeners run before the list recounts, so during this call GetNumVisible and GetActiveChart
  // still give the values from before the change.
  FListeners->VisibleChanged(Chart);
  // Only a member's visibility counts (an extracted series may still name the panel).
  if (FCharts->IndexOf(Chart) >= 0) FCharts->VisibleChanged(Chart);
  UpdateLegend(Chart, nullptr);
  // While the series is in an update of its own, the general change report is left out here; the
  // visibility notice above has gone out regardless.
  if (!Chart->IsUpdating()) Changed(Chart);
}

// Requests no repaint itself. When the value's change report follows through ValueChanged, that
// call does so, and the listeners can recognise it as belonging to this selection.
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
  // An extracted series is passed over, so neither the listeners nor the panel's events hear of an
  // extraction.
  if (Action == lnAdded)
    ChartAdded(Chart);
  else if (Action == lnDeleted)
    ChartDeleted(Chart);
}

void TQVCustomChartPanel::SetLook(TQVChartLook Value) {
  if (Value == FLook) return;
  FLook = Value;
  // Going back to clStandard changes just FLook: series added afterwards are no longer restyled,
  // and choosing clClean again writes the whole look once more.
  if (Value == clClean) ApplyCleanLook(*this);
  Invalidate();
  Changed();
}

void TQVCustomChartPanel::ChartAdded(TQVCustomChart* Chart) {
  // Comes before the notices, so listeners see the styled series and an OnAddChart handler can
  // still override it. The series is already in the list, which the look needs to find its
  // position.
  if (FLook == clClean) ApplyCleanSeriesLook(*this, *Chart);
  FListeners->ChartAdded(Chart);
  if (!IsDestroying() && FOnAddChart) FOnAddChart(this, Chart);
  InvalidateLegend();
  Invalidate();
  Changed();
}

void TQVCustomChartPanel::ChartDeleted(TQVCustomChart* Chart) {
  // The series has left the list by now and may be in the middle of its own deletion, since the
  // list also deletes entries when a series is destroyed. Listeners should drop their references
  // to it and not rely on its state.
  FListeners->ChartDeleted(Chart);
  if (!IsDestroying() && FOnDeleteChart) FOnDeleteChart(this, Chart);
  InvalidateLegend();
  Invalidate();
  Changed();
}

void TQVCustomChartPanel::UpdateLegend(TQVCustomChart* Chart, TQVChartValue* Value) {
  if (FLegend == nullptr || FLegend->GetNeedsUpdate()) return;
  // A series-level change shows in a list of series; any change of the active series in a list of its values.
  const bool showsCharts = FLegend->IsShowingCharts();
  if ((showsCharts && Value == nullptr) || (!showsCharts && Chart != nullptr && Chart == FCharts->GetActiveChart()))
    FLegend->SetNeedsUpdate(true);
}

// Marks the legend whatever it lists, because a series that joins or leaves can alter a list of
// series as well as the choice of the active one.
void TQVCustomChartPanel::InvalidateLegend() {
  if (FLegend != nullptr) FLegend->SetNeedsUpdate(true);
}

void TQVCustomChartPanel::GetLegendStrings(TStrings* Strings) {
  if (FOnGetLegendStrings) FOnGetLegendStrings(this, Strings);
}

void TQVCustomChartPanel::Invalidate() {
  // Parts and series may still report changes while the panel is being destroyed; no repaint may
  // be requested then.
  if (!IsDestroying()) TPanel::Invalidate();
}

void TQVCustomChartPanel::Loaded() {
  TPanel::Loaded();
  for (TQVChartAxis* axis : {FLeftAxis.get(), FRightAxis.get(), FTopAxis.get(), FBottomAxis.get()}) axis->Loaded();
}

void TQVCustomChartPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TPanel::Notification(AComponent, Operation);
  if (IsDestroying() || FCharts == nullptr || AComponent == nullptr) return;
  // The class test has to come before the cast. Removing the series from the list is not done here
  // but by the list's own nexus; if that ran first, the series is no longer found and ChartDeleted
  // has already asked for the repaint.
  if (AComponent->InheritsFrom(TQVCustomChart::StaticClass()) &&
      FCharts->IndexOf(static_cast<TQVCustomChart*>(AComponent)) >= 0)
    Invalidate();
}

void TQVCustomChartPanel::Resize() {
  TPanel::Resize();
  // The list does not exist until late in the constructor, so a resize before that point reaches
  // no series.
  if (FCharts == nullptr) return;
  for (int32_t i = 0; i < FCharts->Count(); ++i) FCharts->GetItem(i)->Resize();
}

bool TQVCustomChartPanel::PaintsChild(const TControl& Child) const {
  if (&Child == FGUIChartLayout) return false;
  // Membership decides, not the class alone: a series that is a child of the panel but not in its
  // list is left to the base class like any other control.
  if (Child.InheritsFrom(TQVCustomChart::StaticClass()) && FCharts != nullptr &&
      FCharts->IndexOf(static_cast<const TQVCustomChart*>(&Child)) >= 0)
    return false;
  return TPanel::PaintsChild(Child);
}

}  // namespace qv
