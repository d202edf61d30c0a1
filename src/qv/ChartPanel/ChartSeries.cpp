/*
 * The series base owns its values, brushes, pen, font and a pair of local axes, and is bound
 * either to the axes of a panel or to that local pair. SetPanel, LeavePanel and PanelChanged keep
 * the panel's list, the parent and the axes in step. Most setters return early when nothing
 * changes and otherwise end in the change chain, which tells the listeners, the panel, the axes
 * and last the series' own event handler. An open update or the destruction of the series silences
 * the chain. Default colours come from one process-wide rotation counter shared by the series.
 */
#include "qv/ChartPanel/ChartSeries.h"

#include <algorithm>
#include <cmath>

#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/rtl/Exceptions.h"
#include "qv/rtl/FormatPatterns.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Collection.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVCustomChart, TControl, (MakeInstance<TQVCustomChart, TComponent>), nullptr, ctCustom)

static const TClassRegistration CustomChartRegistration(TQVCustomChart::StaticClass());

// ---- the shared colour rotation

namespace {
int32_t GChartColorRotation = 0;

}  // namespace

int32_t GetChartColorRotation() noexcept { return GChartColorRotation; }

void SetChartColorRotation(int32_t Value) noexcept { GChartColorRotation = Value; }

// The counter is shared whatever the list: a series that draws from its own list also moves the
// rotation on for the others.
TAlphaColor NextRotationColor(const TColorList& List) noexcept {
  // SetChartColorRotation stores any number, so one outside 0 to 9 starts again at 0 here. After
  // entry 9 the counter wraps to 0.
  if (GChartColorRotation < 0 || GChartColorRotation > 9) GChartColorRotation = 0;
  TAlphaColor color = List[static_cast<size_t>(GChartColorRotation)];
  GChartColorRotation = (GChartColorRotation + 1) % 10;
  return color;
}

TAlphaColor GetChartColor() noexcept { return NextRotationColor(DefaultColorList); }

// A form's components take their rotation colours from the start of the rotation, whatever came before.
static const TFormProcessStateRegistration ColorRotationState(
    {[] { SetChartColorRotation(0); }, [] { return int64_t{GetChartColorRotation()}; },
     [](int64_t V) { SetChartColorRotation(static_cast<int32_t>(V)); }});

TAlphaColor GetChartColor(const TQVCustomChart* Chart) {
  // Without a series this is no plain query: it uses up one step of the shared rotation.
  return Chart != nullptr ? Chart->GetColor() : GetChartColor();
}

// ---- TQVCustomChart

TQVCustomChart::TQVCustomChart(TComponent* AOwner) : TControl(AOwner) {
  // The objects must exist before their change handlers are attached. It also means that the
  // colour set while initialising is not reported as a change.
  InitializeChart();
  InitializeChangeEvents();
}

TQVCustomChart::~TQVCustomChart() {
  // Makes NotificationsOff true for the rest of the destructor, so that the steps below do not
  // call handlers with a series half taken apart.
  FUpdating = 1;
  // Leaving a panel binds the local axes, so this has to come before the axes are unbound and
  // freed below.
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
  // Takes one step of the rotation, so series created one after another start with successive
  // colours.
  SetColor(FPanel != nullptr ? FPanel->GetChartColor() : GetChartColor());
  FOptions = DefaultChartOptions;
  // This and the other starting values here are also declared as defaults in
  // PublishChartProperties, for example 0xFFD3D3D3, crHandPoint and the label format; change both
  // places together.
  FSelectionColor = 0xFFD3D3D3;
  FParentSelectionColor = true;
  FCursor = crHandPoint;
  FValueLabelFormat = "#,##0.###";
  FValueLabelStyle = ltsCaption;
  // The hidden local pair gives a series without a panel axes to work with.
  FLocalHorizontalAxis = std::make_unique<TQVLocalChartAxis>(this);
  FLocalHorizontalAxis->SetLocation(calBottom);
  FLocalHorizontalAxis->SetVisible(false);
  FLocalVerticalAxis = std::make_unique<TQVLocalChartAxis>(this);
  FLocalVerticalAxis->SetLocation(calLeft);
  FLocalVerticalAxis->SetVisible(false);
  FColorScheme = csDefault;
  FColorList = DefaultColorList;
  SetOpacity(1);
  // Binding reports a change through AxisChanged, so FListeners and the other objects must have
  // been created by now.
  if (FPanel == nullptr) BindLocalAxes();
  SetWidth(100);
  SetHeight(75);
  // Comes last because it may fill FValues with preview values in the designer.
  SetPreview(ComponentState().Contains(csDesigning));
}

void TQVCustomChart::InitializeChangeEvents() {
  auto changed = [this](TObject* Sender) { SenderChanged(Sender); };
  // Edits made directly on the brush, pen or font object reach the change chain this way, not only
  // those made through the setters.
  FBrush->SetOnChanged(changed);
  FFont->SetOnChanged([this](TObject* Sender) {
    // A font set on the series is its own from then on (a form's font, read before the panel, is not).
    if (!FTakingFont && !ComponentState().Contains(csLoading)) FParentFont = false;
    SenderChanged(Sender);
  });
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
  // A series showing preview values gets fresh ones of the new kind; one with real data loses it
  // and is left empty.
  if (FPreview) {
    const TRestore preview([this] { FPreview = true; });
    CreatePreviewValues();
  }
}

void TQVCustomChart::RecreatePen() {
  FPen = CreatePen();
  // The new pen has no handler yet; without this its edits would no longer be reported.
  FPen->SetOnChanged([this](TObject* Sender) { SenderChanged(Sender); });
}

// The copy gets the same owner, and Assign gives it settings and values but does not put it on the
// source's panel. The caller has to attach it.
TQVCustomChart* TQVCustomChart::Clone() const {
  TClass cls = ClassType();
  if (cls->Factory == nullptr) throw EConvertError("Cannot clone " + ClassName() + ": its class has no factory");
  TObject* made = cls->Factory(GetOwner());
  if (made == nullptr || !made->InheritsFrom(TQVCustomChart::StaticClass())) {
    // The factory's object may be of a wrong class or null; deleting null does nothing, so both
    // cases share this path.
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
  BeginUpdate();
  // Runs on an exception too. FAssigning must be cleared before EndUpdate, because the Changed
  // call made there returns at once while the flag is set.
  const TRestore finish([this] {
    FAssigning = false;
    EndUpdate();
  });
  FAssigning = true;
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
  // Written directly: SetGroupStyle would change the coOffsetVertical option just copied and
  // restyle the other series of the group.
  FGroupStyle = source->FGroupStyle;
  {
    const TRestore taking([this] { FTakingFont = false; });
    // Keeps the font's change handler from clearing the FParentFont value copied above.
    FTakingFont = true;
    FFont->Assign(source->FFont.get());
  }
  FPen->Assign(source->FPen.get());
  FValues->Assign(source->FValues.get());
  // Written directly, since SetPreview(true) on a series without values would create preview
  // values.
  FPreview = source->FPreview;
  SetValueLabelFormat(source->FValueLabelFormat);
  SetValueLabelStyle(source->FValueLabelStyle);
}

void TQVCustomChart::Loaded() {
  TControl::Loaded();
  if (FPanel != nullptr) {
    // The sides are bound once more after loading, so the result does not depend on whether the
    // panel or the side was read first.
    SetHorizontalAxis(FPanel->GetAxis(FHorizAxis));
    SetVerticalAxis(FPanel->GetAxis(FVertAxis));
  }
  FValues->Loaded();
}

void TQVCustomChart::Notification(TComponent* AComponent, TOperation Operation) {
  TControl::Notification(AComponent, Operation);
  // A panel that is going away must not stay in FPanel. LeavePanel still uses the panel's chart
  // list, so that list has to be alive when this notification comes.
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
  // Cleared before the local axes are bound: with a panel set, SetHorizontalAxis would turn
  // FHorizAxis into haOther. This way a series on haTop goes back to haTop on its next panel.
  FPanel = nullptr;
  BindLocalAxes();
  old->GetCharts()->Remove(this);
  RemoveFreeNotification(old);
  // Undoes the alignment and hit test settings made by SetPanel, so the series works as a control
  // of its own again.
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
  // The panel takes the mouse events itself and looks for the series under the pointer.
  SetHitTest(false);
  if (ComponentState().Contains(csDesigning)) {
    SetParent(Value);
  } else {
    SetParent(Value->GetChartLayout());
    SetAlign(alClient);
  }
  // FPanel is set already, so handlers of the list see the series with its panel, and a nested
  // SetPanel with the same panel returns at once.
  Value->GetCharts()->AddOne(this);
  // A handler of the panel's notification may have moved the series on.
  if (FPanel != Value) return;
  // Asks for the opRemove notification on which Notification drops the panel.
  FreeNotification(Value);
  PanelChanged();
}

void TQVCustomChart::PanelChanged() {
  if (FPanel == nullptr) return;
  SetHorizontalAxis(FPanel->GetAxis(FHorizAxis));
  SetVerticalAxis(FPanel->GetAxis(FVertAxis));
  if (FParentFont) {
    const TRestore taking([this] { FTakingFont = false; });
    // The font comes from the panel here, so the change handler must not count it as the series'
    // own and clear FParentFont.
    FTakingFont = true;
    FFont->Assign(FPanel->GetFont());
  }
  // Written to the field, because SetSelectionColor would end the link to the panel's colour.
  if (FParentSelectionColor) FSelectionColor = FPanel->GetSelectionColor();
}

void TQVCustomChart::SetHorizontalAxis(TQVChartAxis* Value) {
  if (Value == FHorizontalAxis) return;
  if (FHorizontalAxis != nullptr) FHorizontalAxis->GetCharts()->Remove(this);
  FHorizontalAxis = Value;
  if (Value != nullptr) Value->GetCharts()->Add(this);
  // Derives the side from the axis, so that both agree: an axis that is neither the bottom nor the
  // top one of the panel gives haOther. Without a panel the stored side is kept for the next one.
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
  // Joins the axis before AxisChanged, which then finds this series among the others in the axis'
  // list and has to skip it.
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
  // Without a panel only the side is stored; PanelChanged looks up the matching axis when the
  // series joins one.
  if (FPanel != nullptr) SetHorizontalAxis(FPanel->GetAxis(Value));
  Changed();
}

void TQVCustomChart::SetVertAxis(TVerticalAxis Value) {
  if (Value == FVertAxis) return;
  FVertAxis = Value;
  if (FPanel != nullptr) SetVerticalAxis(FPanel->GetAxis(Value));
  Changed();
}

void TQVCustomChart::AxisDestroyed(const TQVChartAxis* Axis) {
  // The sides are saved because unbinding on a panel turns them into haOther and vaOther;
  // restored, they still name the place the series was meant for.
  const THorizontalAxis horizontal = FHorizAxis;
  const TVerticalAxis vertical = FVertAxis;
  // On a panel the series is left without an axis, and IsVisible is then false. Without a panel it
  // returns to its local axis, unless that is the very axis being destroyed.
  auto fallback = [&](TQVChartAxis* Own) { return FPanel == nullptr && Own != Axis ? Own : nullptr; };
  if (Axis == FHorizontalAxis) SetHorizontalAxis(fallback(FLocalHorizontalAxis.get()));
  if (Axis == FVerticalAxis) SetVerticalAxis(fallback(FLocalVerticalAxis.get()));
  FHorizAxis = horizontal;
  FVertAxis = vertical;
}

void TQVCustomChart::AxisChanged(TQVChartAxis* Axis) {
  if (FSuppressAxesChange) return;
  if (Axis != nullptr && Axis == FVerticalAxis) {
    // A series joining a value axis takes the stacking of its group there (the last one found); one that
    // brings a stacking of its own to a group without one gives it to the group instead, so that a setting
    // made on any series of a group (the second series of a form, say) is kept.
    TQVCustomChart* unstyled = nullptr;
    for (TQVCustomChart* chart : *Axis->GetCharts())
      if (chart != this && chart->GetGroup() == FGroup) {
        // If this series is gsClustered and its neighbour gsNone, the neighbour is remembered; if
        // this one is gsNone and the neighbour gsClustered, this one becomes gsClustered.
        if (FGroupStyle != gsNone && chart->GetGroupStyle() == gsNone)
          unstyled = chart;
        else
          FGroupStyle = chart->GetGroupStyle();
      }
    // Done after the loop, since SetGroupStyle sends change reports to the axis whose list was
    // being walked.
    if (unstyled != nullptr && FGroupStyle != gsNone) unstyled->SetGroupStyle(FGroupStyle);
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
  // A series with values keeps them and only has the flag set; clearing the flag removes no
  // values.
  if (Value && FValues->Count() == 0) {
    // Adding values clears the flag; preview values are still preview values.
    const TRestore preview([this] { FPreview = true; });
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
  // Copies into the series' own brush, so the caller keeps Source, and null changes nothing. The
  // brush's handler reports the change; the pen, font and font fill setters work alike.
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

// Each call moves a rotation on, so it is meant for colouring a new value, not for asking about an
// existing one.
TAlphaColor TQVCustomChart::GetValueColor() {
  if (FPanelColorScheme && FPanel != nullptr) return FPanel->GetChartColor();
  return NextRotationColor(FColorList);
}

void TQVCustomChart::SetColorScheme(TQVColorScheme Value) {
  if (Value == FColorScheme) return;
  FColorScheme = Value;
  // A value outside the range from csDefault to csAntique keeps the current list.
  if (Value >= csDefault && Value <= csAntique) FColorList = ColorListOfScheme(Value);
  // Values added next start with the first colour again. The counter is shared, so this restarts
  // the rotation for other series too.
  SetChartColorRotation(0);
  // Must precede UpdateColorScheme, or SchemeColor would still pick from the panel's list.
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
  const auto preview = RestoreLater(FPreview);
  // Declared after the preview guard, so it closes first: its report may clear FPreview, and only
  // then is the flag put back.
  TCollectionUpdate bracket(*FValues);
  for (int32_t i = 0; i < FValues->Count(); ++i) FValues->GetItem(i)->SetColor(SchemeColor(i));
}

TAlphaColor TQVCustomChart::SchemeColor(int32_t Index) const {
  const TColorList& list = FPanelColorScheme && FPanel != nullptr ? FPanel->GetChartColorList() : FColorList;
  // Negative indices count as 0 and the ten colours repeat, so index 13 takes entry 3.
  return list[static_cast<size_t>(std::max(Index, 0) % 10)];
}

void TQVCustomChart::SetSelectionColor(TAlphaColor Value) {
  // Setting the colour it already has does not cut the link to the panel; only a different colour
  // does.
  if (Value == FSelectionColor) return;
  FSelectionColor = Value;
  FParentSelectionColor = false;
}

void TQVCustomChart::SetParentSelectionColor(bool Value) {
  FParentSelectionColor = Value;
  // Switching the link off keeps the present colour; switching it on takes the panel's at once.
  if (Value && FPanel != nullptr) FSelectionColor = FPanel->GetSelectionColor();
}

void TQVCustomChart::SetValueLabelFormat(const std::string& Value) {
  if (Value == FValueLabelFormat) return;
  // Checked before it is stored, so a refused pattern leaves the old format in place.
  CheckNumberPattern("ValueLabelFormat", Value);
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
  // Negative groups become 0: from group 2, a value of -3 moves the series to group 0.
  Value = std::max(Value, 0);
  if (Value == FGroup) return;
  FGroup = Value;
  // The group decides which series are stacked on each other, so the range of the axis may be a
  // different one now.
  if (FVerticalAxis != nullptr) FVerticalAxis->SetNeedAxisUpdate(true);
  Changed();
}

void TQVCustomChart::SetGroupStyle(TQVGroupStyle Value) {
  // This also ends the recursion below. Series A sets its style and passes it to B, B passes it
  // back to A, and A returns here because FGroupStyle was stored before the loop.
  if (Value == FGroupStyle) return;
  FGroupStyle = Value;
  // Stacking offsets the series vertically; side-by-side clusters leave the option as it is.
  if (Value == gsNone)
    SetOptions(FOptions - coOffsetVertical);
  else if (Value != gsClustered)
    SetOptions(FOptions + coOffsetVertical);
  // The style is passed on among the series of a panel only; without a panel this series alone
  // changes.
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
  // The position among all series on the vertical axis, whatever their group, or -1 without an
  // axis.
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
  // NaN differs from itself, so without the second test setting NaN again would be reported as a
  // change every time.
  if (Value == FOffsetVertical || (std::isnan(Value) && std::isnan(FOffsetVertical))) return;
  FOffsetVertical = Value;
  Changed();
}

double TQVCustomChart::GetAdjOffsetVertical() const {
  // Switching the option off gives 0 but keeps the stored offset for when it is switched on again.
  return FOptions.Contains(coOffsetVertical) ? FOffsetVertical : 0;
}

namespace {
// Values[Index] dimension ValIndex of Chart when it is of class ChartClass and has both, else nothing.
bool TryCumulativeNumber(const TQVCustomChart* Chart, int32_t Index, int32_t ValIndex, TClass ChartClass,
                         double& Number) {
  // A null class accepts any series. Number is not touched when false is returned, so the caller's
  // starting value stands.
  if (ChartClass != nullptr && !Chart->InheritsFrom(ChartClass)) return false;
  const TQVChartValues* values = Chart->GetValues();
  if (Index < 0 || Index >= values->Count()) return false;
  const TQVChartValue* value = values->GetItem(Index);
  if (ValIndex < 0 || ValIndex >= value->GetValueCount()) return false;
  // A NaN is no value: stacks sum the series that have one at the index.
  const double number = value->GetValue(ValIndex);
  if (std::isnan(number)) return false;
  Number = number;
  return true;
}
}  // namespace

double TQVCustomChart::GetCumulativeValue(int32_t Index, int32_t ValIndex, TClass ChartClass) const {
  double result = 0;
  // The answer can be ignored, since a missing value leaves result at 0 and the stack goes on
  // below it.
  TryCumulativeNumber(this, Index, ValIndex, ChartClass, result);
  // The recursion goes down the group through the preceding series. For three in a row with 2, NaN
  // and 5 at an index, it gives 2, 2 and 7. Without a panel only the series' own value counts.
  if (FPanel != nullptr)
    if (TQVCustomChart* previous = FPanel->GetCharts()->FindGroupPrevious(this))
      result += previous->GetCumulativeValue(Index, ValIndex, ChartClass);
  return result;
}

double TQVCustomChart::GetCumulativeTotal(int32_t Index, int32_t ValIndex, TClass ChartClass) const {
  if (FPanel == nullptr) return 0;
  double total = 0;
  // Walks the whole group, including this series, those after it and hidden ones, so with 2, NaN
  // and 5 each of the three gets 7.
  for (TQVCustomChart* chart : *FPanel->GetCharts()) {
    double number = 0;
    if (chart->GetGroup() == FGroup && TryCumulativeNumber(chart, Index, ValIndex, ChartClass, number)) total += number;
  }
  return total;
}

// ---- state

bool TQVCustomChart::IsVisible() const {
  // A series missing either axis counts as invisible, even with its Visible property set, because
  // it cannot be placed.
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
  // Inside an outer update the chain is still off, so nested updates end in one report, made by
  // the outermost.
  if (!NotificationsOff()) Changed();
}

void TQVCustomChart::Invalidate() { TControl::Invalidate(); }

// ---- the change chain

void TQVCustomChart::Changed(TQVChartValue* Value) {
  if (NotificationsOff()) return;
  FListeners->ValueChanged(this, Value);
  // A reported value change means real data, so the series stops counting as a preview; code that
  // creates or recolours preview values has to put the flag back.
  FPreview = false;
  if (FPanel != nullptr) FPanel->ValueChanged(this, Value);
  // A hidden series leaves the axes alone, since its values do not count for them.
  if (GetVisible()) {
    if (FHorizontalAxis != nullptr) FHorizontalAxis->ValueChanged(this);
    if (FVerticalAxis != nullptr) FVerticalAxis->ValueChanged(this);
    UpdateAxisInfo(FHorizontalAxis);
  }
  if (FOnValueChange) FOnValueChange(this, Value);
  // Without a panel nothing else would redraw the series, so it repaints itself.
  if (FPanel == nullptr) Invalidate();
}

void TQVCustomChart::Changed() {
  // FAssigning holds back this general report only. Unlike the overload for values, this one
  // leaves FPreview as it is.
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
  // No axis is told, because selecting a value does not alter the range.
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
  // The axes are told whatever the new state: a series just hidden has to reach them too, and the
  // GetVisible test used in Changed would leave it out.
  if (FHorizontalAxis != nullptr) FHorizontalAxis->VisibleChanged(this);
  if (FVerticalAxis != nullptr) FVerticalAxis->VisibleChanged(this);
  if (FOnVisibleChange) FOnVisibleChange(this);
}

void TQVCustomChart::SenderChanged(TObject*) { Changed(); }

// ---- axes link

bool TQVCustomChart::WantsCaptions(const TQVChartAxis* Axis) const {
  // The captions belong to the dimension the values are sorted by, so an axis showing another
  // dimension does not get them.
  return Axis != nullptr && FValues->GetSortByDimension() == Axis->GetDimension() && FValues->GetHasCaptions();
}

// ---- published properties for the published series classes

void TQVCustomChart::PublishChartProperties(TPropertyList& List) {
  using C = TQVCustomChart;
  List.Add("ColorScheme", &C::GetColorScheme, &C::SetColorScheme).Default(csDefault);
  // SetColorScheme clears this flag, so it has to be applied after ColorScheme to stay true.
  List.Add("PanelColorScheme", &C::GetPanelColorScheme, &C::SetPanelColorScheme).Default(true);
  List.Add("Cursor", &C::GetCursor, &C::SetCursor).Default(crHandPoint);
  List.Add("Preview", &C::GetPreview, &C::SetPreview).Default(false);
  // Published without a setter, so that the settings of the axis are edited in place; which axis
  // the series is bound to is carried by HorizAxis and VertAxis.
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
  // Only the members: a form with an ordinal beyond them is refused (no series knows how to combine so).
  List.Add("GroupStyle", &C::GetGroupStyle, &C::SetGroupStyle).Default(gsNone).MaxOrdinal = gsClustered;
  List.AddObject("Values", &C::GetValues).Stored(&C::IsValuesStored);
  List.Add("HorizAxis", &C::GetHorizAxis, &C::SetHorizAxis).Default(haBottom);
  List.Add("VertAxis", &C::GetVertAxis, &C::SetVertAxis).Default(vaLeft);
  List.Add("OffsetVertical", &C::GetOffsetVertical, &C::SetOffsetVertical).Default(0.0);
  List.AddColor("SelectionColor", &C::GetSelectionColor, &C::SetSelectionColor).Default(0xFFD3D3D3);
  // Follows SelectionColor for a like reason: setting a different colour clears the link, and
  // applying this afterwards brings it back.
  List.Add("ParentSelectionColor", &C::GetParentSelectionColor, &C::SetParentSelectionColor).Default(true);
}

}  // namespace qv
