#pragma once
// Chart functions: non-visual components that derive the values of a target series from a source series.
//
// A chart function cuts the source values into consecutive periods (FunctionPeriods.h describes the kinds),
// runs one computation per period and appends its results to the target series. It listens to the source
// (through the source's listener list) and rebuilds the target, inside one update bracket of the target's
// values, whenever a source value changes: the target repaints once per rebuild.
//
// TQVFMXCustomChartFunction holds the machinery; TQVFMXChartFunction publishes it with the built-in
// computations of TQVChartFunctionType. Descendants bring other computations by overriding SetFunction (and,
// when they store whole values, adding AddValue overloads that make their values with NewTargetValue).
//
// References. Source and target are not owned: free notification clears them when either goes away (the
// target keeps the values computed last). One deleted during a run (by an event handler or a computation)
// ends the run there; setting either during a run is refused with an EQVChartException. Source and target cannot be one
// series, and a function may not close a loop of functions that would feed a series from itself; both setters refuse
// with an EQVChartException and keep the previous assignment.
//
// Appending values one at a time. Without IncrementalAppend every change of the source rebuilds the whole
// target, an appended value too: a source filled value by value outside an update bracket costs one full
// rebuild per value, which grows with the square of the count (20,000 appends to a cftSum of 10-value periods
// take about 6 s, against 70 ms with IncrementalAppend). Turn IncrementalAppend on for sources
// that grow at their end, or add the values inside an update bracket of the source's values (one rebuild when
// it closes).
//
// Incremental appends (IncrementalAppend, off by default). With it, a value appended at the end of the source
// recomputes only the last period: the target's values that period made are replaced, and the target hears
// of one change, as after a full rebuild (values equal to a full rebuild's, number for number; the new values
// take their colours from the colour rotation as any new value does). It applies to the built-in computations
// with the periods cfpEachValue, cfpValueCount, cfpXInterval, cfpAllValues and the calendar periods, and only
// while the function can prove from the collections' item IDs that the source only grew at its end and that
// the target still holds what the last run made; anything else rebuilds. Its contract: values already in the
// source are not changed silently inside an update bracket of the source's values together with an append
// (each change outside a bracket is reported on its own and rebuilds).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/rtl/Classes.h"
#include "qv/ui/Component.h"

namespace qv {

class TPropertyList;
class TQVCustomChart;
class TQVChartValue;
class TQVFunctionPeriods;

// One computation over the period IndexLow..IndexHigh (inclusive, never empty) of SourceChart's values. It
// appends its results to TargetChart, normally through AddValue, with TimeStamp as their time. SourceDim and
// TargetDim are the function's settings (-1: the collection's default dimension).
using TQVChartFunctionEvent =
    std::function<void(TQVCustomChart* SourceChart, TQVCustomChart* TargetChart, int32_t IndexLow, int32_t IndexHigh,
                       TDateTime TimeStamp, int32_t SourceDim, int32_t TargetDim)>;

// ---- TQVFMXCustomChartFunction

class TQVFMXCustomChartFunction : public TComponent, public IChartPanelListener {
  QV_CLASS(TQVFMXCustomChartFunction)
 public:
  explicit TQVFMXCustomChartFunction(TComponent* AOwner);
  // Leaves the source's listener list; the target keeps its values.
  ~TQVFMXCustomChartFunction() override;

  // ---- settings; each setter does nothing for the current value and otherwise ends with Changed
  bool GetEnabled() const noexcept { return FEnabled; }
  void SetEnabled(bool Value);
  TQVChartFunctionType GetFunctionType() const noexcept { return static_cast<TQVChartFunctionType>(FFunctionType); }
  void SetFunctionType(TQVChartFunctionType Value) { SetFunctionOrdinal(static_cast<uint8_t>(Value)); }
  TQVChartFunctionPeriod GetPeriod() const noexcept { return FPeriod; }
  void SetPeriod(TQVChartFunctionPeriod Value);
  // The size of a period in the unit of Period (values, X units, fractions). Numbers that are not positive and
  // finite become 0.1.
  double GetPeriodValue() const noexcept { return FPeriodValue; }
  void SetPeriodValue(double Value);
  // Time stamps lie in the middle of their period rather than at its start.
  bool GetCenterTimePeriod() const noexcept { return FCenterTimePeriod; }
  void SetCenterTimePeriod(bool Value);
  // The dimension read from the source values, -1 for the source collection's default dimension; below -1
  // becomes -1, at or above the source's dimension count the last dimension.
  int32_t GetSourceDim() const noexcept { return FSourceDim; }
  void SetSourceDim(int32_t Value);
  // The dimension of the new target values that receives the results; clamped like SourceDim.
  int32_t GetTargetDim() const noexcept { return FTargetDim; }
  void SetTargetDim(int32_t Value);
  // Rolling windows instead of consecutive periods (off by default): with cfpValueCount each target value is
  // the computation over the last PeriodValue source values up to one source value, with cfpXInterval over
  // the source values of the last PeriodValue units of x up to it, stamped with that value's time; a 20-value
  // average becomes a moving average (FunctionPeriods.h gives the exact windows). Other periods ignore it.
  // With IncrementalAppend an append computes only the windows of the new values.
  bool GetRolling() const noexcept { return FRolling; }
  void SetRolling(bool Value);
  // Recompute only the last period when the source grows at its end (see the top of this file); without it
  // each appended value rebuilds the whole target.
  bool GetIncrementalAppend() const noexcept { return FIncrementalAppend; }
  void SetIncrementalAppend(bool Value);

  // The series whose values are read; listened to. Not owned.
  TQVCustomChart* GetSourceChart() const noexcept { return FSourceChart; }
  void SetSourceChart(TQVCustomChart* Value);
  // The series whose values are replaced. Not owned, not listened to.
  TQVCustomChart* GetTargetChart() const noexcept { return FTargetChart; }
  void SetTargetChart(TQVCustomChart* Value);

  // ---- events (not stored in forms)
  // The computation of cftCustom (and of function types without a built-in computation).
  const TQVChartFunctionEvent& GetOnCustomFunction() const noexcept { return FOnCustomFunction; }
  void SetOnCustomFunction(TQVChartFunctionEvent Value);
  // Before and after the computations of a rebuild of a non-empty source.
  const TNotifyEvent& GetOnExecutingFunction() const noexcept { return FOnExecutingFunction; }
  void SetOnExecutingFunction(TNotifyEvent Value) { FOnExecutingFunction = std::move(Value); }
  const TNotifyEvent& GetOnExecutedFunction() const noexcept { return FOnExecutedFunction; }
  void SetOnExecutedFunction(TNotifyEvent Value) { FOnExecutedFunction = std::move(Value); }

  // ---- operations
  // Rebuilds the target now: nothing without both series; else the target's values are cleared and, for a
  // non-empty source, refilled period by period between OnExecutingFunction and OnExecutedFunction. The
  // target's update bracket is closed also when a computation raises (the function then stays modified).
  // At design time the target is marked as showing preview values.
  virtual void PerformFunction();
  // Set by source changes and cleared by a successful rebuild.
  virtual bool IsModified() const { return FModified; }
  // Appends one value to Chart's values (their add without arguments), writes Value into dimension
  // TargetDim (the collection's default dimension for -1) and, when the collection has a time dimension,
  // TimeStamp into it. Nothing for a null Chart.
  virtual void AddValue(TQVCustomChart* Chart, double Value, TDateTime TimeStamp, int32_t TargetDim);

  // ---- IChartPanelListener (the source's listener list calls these)
  // A source value (null: the whole collection) changed: the function is modified and Changed runs. A change
  // of the selection alone (the source's listener list tells) changes nothing.
  void ValueChanged(TQVCustomChart* Chart, TQVChartValue* Value) override;
  // A batch of the source's notifications ended (the listener list's update bracket dropped them
  // meanwhile): treated as a change of the whole collection.
  void PanelChange() override;
  void ChartAdded(TQVCustomChart*) override {}
  void ChartDeleted(TQVCustomChart*) override {}
  void ChartChanged(TQVCustomChart*) override {}
  void SelectionChanged(TObject*) override {}
  void VisibleChanged(TObject*) override {}

  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Rebuilds once the form is read (setters do not compute while it loads).
  void Loaded() override;

 protected:
  // Declares the published properties every published chart function shares: Enabled (True), PeriodValue (0),
  // Period (cfpAxisFraction), SourceChart, TargetChart, IncrementalAppend (False), Rolling (False). FunctionType is
  // each class' own, with its own enumeration.
  static void PublishFunctionProperties(TPropertyList& List);

  // Rebuilds when Enabled (not while the function loads or is destroyed).
  virtual void Changed();
  // Chooses the computation of the current function type for this run (SetChartFunction); the built-in ones
  // here, OnCustomFunction for cftCustom and for ordinals without a computation.
  virtual void SetFunction();
  // Cuts the source into periods and runs the computation once per period.
  virtual void DoFunction();
  // Whether the computation of the current function type depends on nothing but the values of its period,
  // so that an append can recompute the last period alone. The built-in computations do; custom ones not.
  // An incremental update resumes the standard period walk without DoFunction: a descendant that cuts
  // periods its own way answers false.
  virtual bool CanUpdateIncrementally() const;

  // The computation the current run calls per period (null computes nothing).
  const TQVChartFunctionEvent& GetChartFunction() const noexcept { return FChartFunction; }
  void SetChartFunction(TQVChartFunctionEvent Value) { FChartFunction = std::move(Value); }
  // The function-type field as an ordinal, for descendants that publish another enumeration over it.
  uint8_t GetFunctionOrdinal() const noexcept { return FFunctionType; }
  void SetFunctionOrdinal(uint8_t Value);

  // The period's numbers in the read dimension (SourceDim, or the default dimension for -1).
  static TQVChartValueTypeArray ToArray(const TQVCustomChart* Chart, int32_t IndexLow, int32_t IndexHigh,
                                        int32_t SourceDim);
  // The middle number of the period in collection order (not sorted): the value at IndexLow + d / 2 with
  // d = IndexHigh - IndexLow for an odd count, else the mean of it and the next one. Middle receives the index
  // of the (first) middle value.
  static double MedianOf(const TQVCustomChart* Chart, int32_t IndexLow, int32_t IndexHigh, int32_t SourceDim,
                         int32_t& Middle);
  // A new value at the end of Chart's values (their add without arguments). AddValue overloads make their
  // values here, which lets an incremental update find the values the last period made.
  TQVChartValue* NewTargetValue(TQVCustomChart* Chart);

 private:
  struct TResume;

  // The built-in computation for a function type, or null for types without one.
  TQVChartFunctionEvent BuiltInFunction(uint8_t FunctionType);
  void RunPeriods(TQVFunctionPeriods& Periods, bool KeepResume);
  bool TryAppend();
  void Rebuild(bool Incremental);
  void ForgetResume() noexcept;
  void LeaveSource() noexcept;
  // Refuses changing source or target during a run.
  void CheckNotRunning() const;
  // Source or target is missing (deleted during a run, say).
  bool Unlinked() const noexcept;
  // Refuses Source -> Target when Target already feeds Source through functions.
  void CheckLink(const TQVCustomChart* Source, const TQVCustomChart* Target) const;
  std::string Describe() const;

  bool FModified = true;
  bool FEnabled = true;
  double FPeriodValue = 0.1;
  TQVCustomChart* FSourceChart = nullptr;
  TQVChartFunctionPeriod FPeriod = cfpAxisFraction;
  TQVCustomChart* FTargetChart = nullptr;
  TNotifyEvent FOnExecutingFunction;
  TNotifyEvent FOnExecutedFunction;
  TQVChartFunctionEvent FChartFunction;
  uint8_t FFunctionType = cftSum;
  TQVChartFunctionEvent FOnCustomFunction;
  int32_t FTargetDim = -1;
  int32_t FSourceDim = -1;
  bool FCenterTimePeriod = true;
  bool FIncrementalAppend = false;
  bool FRolling = false;
  bool FRunning = false;
  // What an incremental update needs from the last run; null when the next change must rebuild.
  std::unique_ptr<TResume> FResume;
  // The IDs of the target values made since the current period began (NewTargetValue).
  std::vector<int32_t> FPeriodValueIDs;
};

// ---- TQVFMXChartFunction

// The published chart function. Published: Enabled (True), FunctionType (cftSum), PeriodValue (0; a new
// function has 0.1, so it is always stored), Period (cfpAxisFraction), SourceChart, TargetChart,
// IncrementalAppend (False), Rolling (False).
class TQVFMXChartFunction : public TQVFMXCustomChartFunction {
  QV_CLASS(TQVFMXChartFunction)
 public:
  explicit TQVFMXChartFunction(TComponent* AOwner) : TQVFMXCustomChartFunction(AOwner) {}
  static void Published(TPropertyList& List);
};

}  // namespace qv
