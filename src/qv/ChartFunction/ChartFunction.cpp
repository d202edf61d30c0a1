#include "qv/ChartFunction/ChartFunction.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "qv/ChartFunction/FunctionPeriods.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVFMXCustomChartFunction, TComponent, nullptr, nullptr, 0)
QV_DEFINE_CLASS(TQVFMXChartFunction, TQVFMXCustomChartFunction, (MakeInstance<TQVFMXChartFunction, TComponent>),
                &TQVFMXChartFunction::Published, 0)

static const TClassRegistration ChartFunctionRegistration(TQVFMXChartFunction::StaticClass());

// What the last run leaves for an incremental update: the walk as it stood before the last period, and the
// item IDs that show that source and target are still as that run saw them.
struct TQVFMXCustomChartFunction::TResume {
  explicit TResume(const TQVFunctionPeriods& APeriods) : Periods(APeriods) {}
  TQVFunctionPeriods Periods;
  int32_t SourceCount = 0;
  int32_t LastLow = 0;        // the first source index of the last period
  int32_t SourceFirstID = 0;  // the IDs of the source values at 0, LastLow - 1 and SourceCount - 1
  int32_t SourceBeforeLastID = -1;
  int32_t SourceLastID = 0;
  int32_t TargetCount = 0;
  int32_t TargetFirstID = -1;
  std::vector<int32_t> MadeIDs;  // the target values the last period made, sorted
};

namespace {

std::string NameOf(const TComponent* Component) { return Component != nullptr ? Component->GetNamePath() : "nil"; }

int32_t LimitDim(int32_t Value, const TQVCustomChart* Chart) {
  if (Value < -1) return -1;
  if (Chart != nullptr) {
    int32_t count = Chart->GetValues()->GetDimensionCount();
    if (Value >= count) return count - 1;
  }
  return Value;
}

}  // namespace

// ---- construction

TQVFMXCustomChartFunction::TQVFMXCustomChartFunction(TComponent* AOwner) : TComponent(AOwner) {}

TQVFMXCustomChartFunction::~TQVFMXCustomChartFunction() { LeaveSource(); }

std::string TQVFMXCustomChartFunction::Describe() const { return "Chart function " + GetNamePath(); }

// ---- settings

void TQVFMXCustomChartFunction::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Changed();
}

void TQVFMXCustomChartFunction::SetFunctionOrdinal(uint8_t Value) {
  if (Value == FFunctionType) return;
  FFunctionType = Value;
  Changed();
}

void TQVFMXCustomChartFunction::SetPeriod(TQVChartFunctionPeriod Value) {
  if (Value == FPeriod) return;
  FPeriod = Value;
  Changed();
}

void TQVFMXCustomChartFunction::SetPeriodValue(double Value) {
  if (!(Value > 0) || !std::isfinite(Value)) Value = 0.1;
  if (Value == FPeriodValue) return;
  FPeriodValue = Value;
  Changed();
}

void TQVFMXCustomChartFunction::SetCenterTimePeriod(bool Value) {
  if (Value == FCenterTimePeriod) return;
  FCenterTimePeriod = Value;
  Changed();
}

void TQVFMXCustomChartFunction::SetSourceDim(int32_t Value) {
  Value = LimitDim(Value, FSourceChart);
  if (Value == FSourceDim) return;
  FSourceDim = Value;
  Changed();
}

void TQVFMXCustomChartFunction::SetTargetDim(int32_t Value) {
  Value = LimitDim(Value, FTargetChart);
  if (Value == FTargetDim) return;
  FTargetDim = Value;
  Changed();
}

void TQVFMXCustomChartFunction::SetRolling(bool Value) {
  if (Value == FRolling) return;
  FRolling = Value;
  Changed();
}

void TQVFMXCustomChartFunction::SetIncrementalAppend(bool Value) {
  if (Value == FIncrementalAppend) return;
  FIncrementalAppend = Value;
  Changed();
}

void TQVFMXCustomChartFunction::SetOnCustomFunction(TQVChartFunctionEvent Value) {
  FOnCustomFunction = std::move(Value);
}

// ---- source and target

void TQVFMXCustomChartFunction::CheckLink(const TQVCustomChart* Source, const TQVCustomChart* Target) const {
  if (Source == Target)
    throw EQVChartException(Describe() + ": " + _SSourceTargetChartEqual + " (both would be " + NameOf(Source) + ")");
  // Follow the functions fed by Target (other than this one, whose link is being replaced): reaching Source
  // means Source -> Target would close a loop.
  std::vector<const TQVCustomChart*> pending{Target}, seen;
  while (!pending.empty()) {
    const TQVCustomChart* chart = pending.back();
    pending.pop_back();
    if (chart == Source)
      throw EQVChartException(Describe() + ": " + NameOf(Source) + " cannot feed " + NameOf(Target) +
                              ", because chart functions already feed " + NameOf(Target) + " into " + NameOf(Source) +
                              "; the loop would recompute forever");
    if (std::find(seen.begin(), seen.end(), chart) != seen.end()) continue;
    seen.push_back(chart);
    for (IChartPanelListener* listener : *chart->GetListeners()) {
      auto* function = dynamic_cast<TQVFMXCustomChartFunction*>(listener);
      if (function != nullptr && function != this && function->FSourceChart == chart &&
          function->FTargetChart != nullptr)
        pending.push_back(function->FTargetChart);
    }
  }
}

void TQVFMXCustomChartFunction::LeaveSource() noexcept {
  if (FSourceChart == nullptr) return;
  FSourceChart->GetListeners()->Remove(this);
  RemoveFreeNotification(FSourceChart);
  FSourceChart = nullptr;
}

void TQVFMXCustomChartFunction::CheckNotRunning() const {
  if (FRunning) throw EQVChartException(Describe() + ": cannot change its source or target while it is computing");
}

void TQVFMXCustomChartFunction::SetSourceChart(TQVCustomChart* Value) {
  if (Value == FSourceChart) return;
  CheckNotRunning();
  if (Value != nullptr && FTargetChart != nullptr) CheckLink(Value, FTargetChart);
  LeaveSource();
  FSourceChart = Value;
  FModified = true;
  if (Value != nullptr) {
    Value->GetListeners()->Add(this);
    FreeNotification(Value);
    FSourceDim = LimitDim(FSourceDim, Value);
  }
  Changed();
}

void TQVFMXCustomChartFunction::SetTargetChart(TQVCustomChart* Value) {
  if (Value == FTargetChart) return;
  CheckNotRunning();
  if (Value != nullptr && FSourceChart != nullptr) CheckLink(FSourceChart, Value);
  if (FTargetChart != nullptr) RemoveFreeNotification(FTargetChart);
  FTargetChart = Value;
  if (Value != nullptr) {
    FreeNotification(Value);
    FTargetDim = LimitDim(FTargetDim, Value);
  }
  Changed();
}

void TQVFMXCustomChartFunction::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent == nullptr) return;
  if (AComponent == FSourceChart) {
    // Leave its listener list (a series that is being deleted is still whole here, and one that only left
    // the owner stays alive), so that nothing refers to this function from there.
    if (TChartPanelListeners* listeners = FSourceChart->GetListeners()) listeners->Remove(this);
    FSourceChart = nullptr;
    ForgetResume();
  }
  if (AComponent == FTargetChart) {
    FTargetChart = nullptr;
    ForgetResume();
  }
}

void TQVFMXCustomChartFunction::Loaded() {
  TComponent::Loaded();
  Changed();
}

// ---- listening

void TQVFMXCustomChartFunction::ValueChanged(TQVCustomChart* Chart, TQVChartValue* Value) {
  // A selection is no change of the data: the target keeps its values, their colours and own selection.
  if (Chart != nullptr && Chart->GetListeners()->SelectionOnly()) return;
  if (FRunning)
    throw EQVChartException(Describe() + ": its source " + NameOf(FSourceChart) +
                            " changed while the function was computing; a chain of functions or event handlers "
                            "feeds the target back into the source");
  // A change of the whole collection after an unmodified run may be an append.
  const bool mayAppend = Value == nullptr && FResume != nullptr && !FModified;
  FModified = true;
  if (mayAppend && FEnabled && !ComponentState().Contains(csLoading) && TryAppend()) return;
  Changed();
}

void TQVFMXCustomChartFunction::PanelChange() { ValueChanged(FSourceChart, nullptr); }

void TQVFMXCustomChartFunction::Changed() {
  ForgetResume();
  if (!FEnabled || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  PerformFunction();
}

// ---- running

void TQVFMXCustomChartFunction::ForgetResume() noexcept { FResume.reset(); }

void TQVFMXCustomChartFunction::PerformFunction() {
  if (FSourceChart == nullptr || FTargetChart == nullptr) return;
  Rebuild(false);
}

bool TQVFMXCustomChartFunction::Unlinked() const noexcept { return FSourceChart == nullptr || FTargetChart == nullptr; }

void TQVFMXCustomChartFunction::Rebuild(bool Incremental) {
  // A run that starts while one is going on is a loop of changes and is refused.
  if (FRunning)
    throw EQVChartException(Describe() +
                            ": cannot recompute while it is computing (an event handler or a chain of functions "
                            "changes it or its source during the run)");
  const auto running = Substitute(FRunning, true);
  std::unique_ptr<TResume> resume = std::move(FResume);
  // Until the run succeeds the target does not show what the source holds.
  FModified = true;
  TQVChartValues* target = FTargetChart->GetValues();
  {
    // An event handler or the computation may delete the source or the target (free notification clears
    // the reference, and setting either is refused while running): the run ends there.
    // The target's values stay in an update bracket for the run. Leaving it, also on an error, closes the
    // bracket (one change notification) and at design time marks the target as showing preview values; a
    // target deleted meanwhile (FTargetChart is then null) is left alone. Both steps are taken; an error
    // raised while closing goes on unless another one is already on its way.
    const bool designing = ComponentState().Contains(csDesigning);
    const TRestore preview([this, designing] {
      if (designing && FTargetChart != nullptr) FTargetChart->SetPreview(true);
    });
    FTargetChart->GetValues()->BeginUpdate();
    const TRestore bracket([this] {
      if (FTargetChart != nullptr) FTargetChart->GetValues()->EndUpdate();
    });
    if (Incremental) {
      // Only the values of the last period go; the walk starts again where that period began.
      for (size_t i = 0; i < resume->MadeIDs.size(); ++i) target->Delete(target->Count() - 1);
      if (FOnExecutingFunction) FOnExecutingFunction(this);
      if (Unlinked()) return;
      SetFunction();
      resume->Periods.Rebind(FSourceChart->GetValues());
      RunPeriods(resume->Periods, true);
    } else {
      target->Clear();
      if (FSourceChart->GetValues()->Count() == 0) {
        FModified = false;
        return;
      }
      if (FOnExecutingFunction) FOnExecutingFunction(this);
      if (Unlinked()) return;
      DoFunction();
    }
    if (Unlinked()) return;
    if (FOnExecutedFunction) FOnExecutedFunction(this);
  }
  if (!Unlinked()) FModified = false;
}

void TQVFMXCustomChartFunction::DoFunction() {
  SetFunction();
  if (!FChartFunction) return;
  double axisRange = 0;
  if (FPeriod == cfpAxisFraction) {
    if (TQVChartAxis* axis = FSourceChart->GetHorizontalAxis()) {
      // The range goes stale with every change and is refreshed at the next paint; the periods need it now.
      if (axis->GetNeedAxisUpdate()) axis->UpdateAxisValues();
      axisRange = axis->GetMaximum() - axis->GetMinimum();
    }
  }
  TQVFunctionPeriods periods(FPeriod, FPeriodValue, FCenterTimePeriod, axisRange, FSourceChart->GetValues(), FRolling);
  RunPeriods(periods, FIncrementalAppend && TQVFunctionPeriods::Resumable(FPeriod) && CanUpdateIncrementally());
}

void TQVFMXCustomChartFunction::RunPeriods(TQVFunctionPeriods& Periods, bool KeepResume) {
  if (!FChartFunction) return;
  TQVChartValues* source = FSourceChart->GetValues();
  TQVChartValues* target = FTargetChart->GetValues();
  KeepResume = KeepResume && target->GetLimit() == 0;
  TQVFunctionPeriods before = Periods, last = Periods;
  TQVFunctionPeriod period;
  int32_t lastLow = -1, made = 0;
  while (true) {
    bool more;
    try {
      more = Periods.Next(period);
    } catch (const EQVChartException& E) {
      throw EQVChartException(Describe() + ": " + E.Message());
    }
    if (!more) break;
    FPeriodValueIDs.clear();
    const int32_t count = target->Count();
    FChartFunction(FSourceChart, FTargetChart, period.IndexLow, period.IndexHigh, period.TimeStamp, FSourceDim,
                   FTargetDim);
    if (Unlinked()) return;
    made = target->Count() - count;
    lastLow = period.IndexLow;
    if (KeepResume) {
      last = before;
      before = Periods;
    }
  }
  // Every value of the last period must have been made by NewTargetValue, or the period cannot be replaced.
  if (!KeepResume || lastLow < 0 || made != static_cast<int32_t>(FPeriodValueIDs.size())) return;
  auto resume = std::make_unique<TResume>(last);
  resume->SourceCount = source->Count();
  resume->LastLow = lastLow;
  resume->SourceFirstID = source->GetItem(0)->GetID();
  if (lastLow > 0) resume->SourceBeforeLastID = source->GetItem(lastLow - 1)->GetID();
  resume->SourceLastID = source->GetItem(resume->SourceCount - 1)->GetID();
  resume->TargetCount = target->Count();
  if (target->Count() > 0) resume->TargetFirstID = target->GetItem(0)->GetID();
  resume->MadeIDs = FPeriodValueIDs;
  std::sort(resume->MadeIDs.begin(), resume->MadeIDs.end());
  FResume = std::move(resume);
}

bool TQVFMXCustomChartFunction::TryAppend() {
  if (FSourceChart == nullptr || FTargetChart == nullptr || !CanUpdateIncrementally()) return false;
  const TResume& r = *FResume;
  const TQVChartValues* source = FSourceChart->GetValues();
  const TQVChartValues* target = FTargetChart->GetValues();
  // The source grew, and its old values are the same items in the same places.
  if (source->Count() <= r.SourceCount || source->GetItem(0)->GetID() != r.SourceFirstID ||
      source->GetItem(r.SourceCount - 1)->GetID() != r.SourceLastID ||
      (r.LastLow > 0 && source->GetItem(r.LastLow - 1)->GetID() != r.SourceBeforeLastID))
    return false;
  // The target holds what the last run left, the values of the last period at its end.
  const auto made = static_cast<int32_t>(r.MadeIDs.size());
  if (target->GetLimit() != 0 || target->Count() != r.TargetCount || made > r.TargetCount ||
      (r.TargetCount > 0 && target->GetItem(0)->GetID() != r.TargetFirstID))
    return false;
  std::vector<int32_t> tail;
  tail.reserve(r.MadeIDs.size());
  for (int32_t i = r.TargetCount - made; i < r.TargetCount; ++i) tail.push_back(target->GetItem(i)->GetID());
  std::sort(tail.begin(), tail.end());
  if (tail != r.MadeIDs) return false;
  Rebuild(true);
  return true;
}

TQVChartValue* TQVFMXCustomChartFunction::NewTargetValue(TQVCustomChart* Chart) {
  TQVChartValue* value = Chart->GetValues()->Add();
  // The colour of a value made by the function follows its place, not the shared rotation, so that every
  // run (every load of a form) colours the target alike.
  value->SetColor(Chart->SchemeColor(value->GetIndex()));
  if (FRunning && Chart == FTargetChart) FPeriodValueIDs.push_back(value->GetID());
  return value;
}

void TQVFMXCustomChartFunction::AddValue(TQVCustomChart* Chart, double Value, TDateTime TimeStamp, int32_t TargetDim) {
  if (Chart == nullptr) return;
  TQVChartValues* values = Chart->GetValues();
  TQVChartValue* value = NewTargetValue(Chart);
  value->SetValue(TargetDim < 0 ? values->GetDefaultDimension() : TargetDim, Value);
  if (values->GetTimeDimension() >= 0) value->SetAsDateTime(values->GetTimeDimension(), TimeStamp);
}

// ---- published

void TQVFMXCustomChartFunction::PublishFunctionProperties(TPropertyList& List) {
  using C = TQVFMXCustomChartFunction;
  List.Add("Enabled", &C::GetEnabled, &C::SetEnabled).Default(true);
  List.Add("PeriodValue", &C::GetPeriodValue, &C::SetPeriodValue).Default(0.0);
  List.Add("Period", &C::GetPeriod, &C::SetPeriod).Default(cfpAxisFraction);
  List.AddReference("SourceChart", &C::GetSourceChart, &C::SetSourceChart);
  List.AddReference("TargetChart", &C::GetTargetChart, &C::SetTargetChart);
  List.Add("IncrementalAppend", &C::GetIncrementalAppend, &C::SetIncrementalAppend).Default(false);
  List.Add("Rolling", &C::GetRolling, &C::SetRolling).Default(false);
}

void TQVFMXChartFunction::Published(TPropertyList& List) {
  PublishFunctionProperties(List);
  List.Add("FunctionType", &TQVFMXChartFunction::GetFunctionType, &TQVFMXChartFunction::SetFunctionType)
      .Default(cftSum);
}

}  // namespace qv
