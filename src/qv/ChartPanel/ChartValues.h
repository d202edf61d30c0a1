#pragma once
// Chart values and value collections.
//
// A TQVChartValue holds a fixed number of numbers (its dimensions), a caption, a colour, a scale, an opacity,
// a tag and two flags (visible, selected). Its TQVChartValues collection keeps the values in index order,
// optionally sorted by one dimension while they change, enforces an optional maximum count (a rolling window:
// adding past the limit drops the first value), answers searches and keeps per-dimension minimum, maximum,
// sum and absolute sum, recomputed lazily in one pass when read after a change, and per-block extremes for
// drawing dense series. Every change is reported to the owning series (TQVCustomChart::Changed(Value))
// unless an update bracket is open.
//
// Memory: a value of up to two numbers takes 72 bytes, made in its collection's pool (no allocator header)
// and listed in the collection's index (8 bytes), 80 bytes a value in all. Caption and tag are kept apart, in
// an extension made when one of them is first set; more than two numbers go to the heap.
//
// Numbers that are not numbers: a NaN is treated as larger than every number (and equal to another NaN) by
// the sort order, the sorted insertion and the searches, so an ascending collection keeps its NaNs at the
// end and nothing ever loops on them; the metadata ignores NaNs (a dimension of NaNs only has 0 as minimum,
// maximum and sums). Infinities order like the numbers they are.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartBasics/Structures.h"
#include "qv/rtl/DateUtils.h"
#include "qv/ui/Types.h"

namespace qv {

class TPropertyList;
class TStrings;
class TQVChartValues;
class TQVCustomChart;

// The dimensions that hold date-times: bit n for dimension n (0..7).
using TQVDateTimeDimensions = TSet<uint8_t>;

class TQVChartValue;

// A handle on the numbers of one value, for derived values that keep another count of numbers than their
// collection's dimensions (TQVChartValue::Dimensions). Valid while the value lives.
class TQVValueDimensions {
 public:
  int32_t Count() const noexcept;
  double* Data() const noexcept;
  std::span<const double> Span() const noexcept;
  // Changes the count keeping the leading numbers; new ones are 0. Negative counts count as 0, counts above
  // 65535 as 65535.
  void Resize(int32_t ACount) const;
  // Replaces count and numbers by Source's (its first 65535).
  void Assign(std::span<const double> Source) const;

 private:
  friend class TQVChartValue;
  explicit TQVValueDimensions(TQVChartValue& Value) noexcept : FValue(Value) {}
  TQVChartValue& FValue;
};

// ---- TQVChartValue

// The selected state a value takes from a selection test: unselected when not hit; when hit, selected for
// csaSelect, unselected for csaDeselect and the opposite of Selected for csaToggle.
bool SelectionResult(bool Hit, bool Selected, TQVChartSelectionAction Action) noexcept;

class TQVChartValue : public TGCollectionItem {
  QV_CLASS(TQVChartValue)
 public:
  // Values are made by their collection (Add, Insert); the number of dimensions is the collection's
  // DimensionCount, or 1 in a collection of another class.
  explicit TQVChartValue(TCollection* Collection);
  ~TQVChartValue() override;

  // The collection when it is a TQVChartValues, else null.
  TQVChartValues* GetCollection() const noexcept;

  const std::string& GetCaption() const noexcept;
  // A non-empty caption marks the collection as having captions (see TQVChartValues::GetHasCaptions).
  void SetCaption(const std::string& Value);
  TAlphaColor GetColor() const noexcept { return FColor; }
  virtual void SetColor(TAlphaColor Value);
  // Colours are written to forms only while the series draws values in their own colours.
  bool IsColorStored() const;

  // The dimension DefaultDimension of the collection (0 without one).
  virtual double GetDefValue() const;
  virtual void SetDefValue(double Value);
  // One dimension. Index at or beyond ValueCount stands for the value's index (read) and is ignored (write);
  // a negative index reads 0.
  double GetValue(int32_t Index) const noexcept;
  void SetValue(int32_t Index, double Value);
  TDateTime GetAsDateTime(int32_t Index = 0) const noexcept { return GetValue(Index); }
  void SetAsDateTime(int32_t Index, TDateTime Value) { SetValue(Index, Value); }
  int32_t GetValueCount() const noexcept { return FValueCount; }
  std::span<const double> GetValueArray() const noexcept { return {Numbers(), FValueCount}; }

  // Never negative; 0..1.
  float GetScale() const noexcept { return FScale; }
  void SetScale(float Value);
  float GetOpacity() const noexcept { return FOpacity; }
  void SetOpacity(float Value);
  intptr_t GetTag() const noexcept;
  void SetTag(intptr_t Value);

  TQVChartValueOptions GetOptions() const noexcept { return TQVChartValueOptions::FromInt(FOptions); }
  void SetOptions(TQVChartValueOptions Value);
  // Bit Index of the options (false above 7).
  bool GetOption(int32_t Index) const noexcept;
  void SetOption(int32_t Index, bool On);
  bool GetVisible() const noexcept { return GetOption(cvoVisible); }
  void SetVisible(bool Value) { SetOption(cvoVisible, Value); }
  bool GetSelected() const noexcept { return GetOption(cvoSelected); }
  void SetSelected(bool Value) { SetOption(cvoSelected, Value); }

  // The selected state this value gets from a selection rectangle in axis units: the point (Value,
  // SelRect.Top) is tested against SelRect.
  virtual bool Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const;
  // The same with the test whether ItemRect (the extent the value was drawn with) meets SelRect.
  virtual bool Selectable(const TRectF& SelRect, const TRectF& ItemRect, TQVChartSelectionAction Action) const;

  // Each dimension formatted with Fmt, joined by ", ", in parentheses when asked: "(1.00, 2.50)".
  virtual std::string ValuesToString(const std::string& Fmt, bool Parentheses) const;
  // "Caption (1.00, 2.00)", or just the numbers without a caption.
  std::string GetDisplayName() const override;

  // From another TQVChartValue: caption (without marking captions), colour, scale, opacity, all dimensions,
  // options and tag. Other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;

  // Called by the collection after a form was read; nothing in the base.
  virtual void Loaded() {}

  static void Published(TPropertyList& List);

 protected:
  int32_t GetIntValue(int32_t Index) const noexcept;
  void SetIntValue(int32_t Index, int32_t Value) { SetValue(Index, static_cast<double>(Value)); }
  // Hooks; the base forwards them to the collection.
  virtual void SelectionChanged();
  virtual void ValueChanged(int32_t Index);
  virtual void VisibleChanged();
  // Direct access for derived values that keep more numbers than the collection's dimensions.
  TQVValueDimensions Dimensions() noexcept { return TQVValueDimensions(*this); }
  // The caption and the tag live in the extension, made when one of them is first set.
  std::unique_ptr<TGCollectionItemExtension> CreateExtension() const override;

 private:
  friend class TQVChartValues;
  friend class TQVValueDimensions;
  struct TExtension;

  // Up to InlineNumbers numbers are kept inside the value; more go to the heap.
  static constexpr int32_t InlineNumbers = 2;
  static constexpr int32_t MaxNumbers = 0xFFFF;
  double* Numbers() noexcept { return FValueCount > InlineNumbers ? FHeapNumbers : FInlineNumbers; }
  const double* Numbers() const noexcept { return FValueCount > InlineNumbers ? FHeapNumbers : FInlineNumbers; }
  void ResizeNumbers(int32_t ACount);
  void AssignNumbers(std::span<const double> Source);
  const TExtension* Ext() const noexcept;
  TExtension& Ext();

  // A stored two-dimensional value takes 72 bytes: 40 of the item bases and these. Keep the small fields
  // first; they fill the space in front of the numbers.
  TAlphaColor FColor = 0;
  float FOpacity = 1;
  float FScale = 1;
  uint8_t FOptions = static_cast<uint8_t>(TQVChartValueOptions{cvoVisible}.ToInt());
  uint16_t FValueCount = 0;
  union {
    double FInlineNumbers[InlineNumbers] = {};
    double* FHeapNumbers;
  };
};

// ---- TQVChartValues

// The extremes of one dimension over a run of values (TQVChartValues::GetExtremes and GetBlockExtremes).
// NaNs are left out: a run of NaNs only has NaN extremes and the indexes -1. Among equal extremes the first
// index is given. Hidden values count like visible ones; HiddenCount and NaNCount say how many the run holds,
// so that a caller drawing a run as one stroke can tell whether it has gaps.
struct TQVValueExtremes {
  double Minimum;
  double Maximum;
  int32_t MinIndex;
  int32_t MaxIndex;
  int32_t NaNCount;
  int32_t HiddenCount;
};

// Item: the value; Action: cnAdded, cnExtracting or cnDeleting.
using TQVChartValueNotifyEvent = std::function<void(TQVChartValue* Item, TCollectionNotification Action)>;
// Negative, zero or positive as the value at Index1 comes before, with or after the one at Index2.
using TValuesSortCompare = int32_t (*)(const TQVChartValues* Values, int32_t Index1, int32_t Index2);

// Compares dimension SortByDimension of two values with an absolute tolerance of 1E-4, the sign inverted for
// a descending collection (NaN counts as larger than every number).
int32_t CompareChartValues(const TQVChartValues* Values, int32_t Index1, int32_t Index2);

// Iterates the values in index order, typed.
class TQVChartValuesEnumerator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = TQVChartValue*;
  using difference_type = std::ptrdiff_t;
  using pointer = TQVChartValue**;
  using reference = TQVChartValue*;

  TQVChartValuesEnumerator() = default;
  explicit TQVChartValuesEnumerator(TCollection::TItems::const_iterator It) : FIt(It) {}
  TQVChartValue* operator*() const noexcept { return static_cast<TQVChartValue*>(*FIt); }
  TQVChartValuesEnumerator& operator++() noexcept {
    ++FIt;
    return *this;
  }
  TQVChartValuesEnumerator operator++(int) noexcept {
    TQVChartValuesEnumerator old = *this;
    ++FIt;
    return old;
  }
  bool operator==(const TQVChartValuesEnumerator& Other) const noexcept { return FIt == Other.FIt; }

 private:
  TCollection::TItems::const_iterator FIt;
};

// Makes a collection of class T for an owner and a value class. Collection classes put its address in their
// class data (QV_DEFINE_CLASS(..., QV_CHART_VALUES_CREATOR(TFoo))) so that Clone makes the same class.
using TQVChartValuesCreator = TQVChartValues* (*)(TPersistent* AOwner, TClass ValueClass);
template <class T>
TQVChartValues* CreateChartValuesOf(TPersistent* AOwner, TClass ValueClass) {
  return new T(AOwner, ValueClass);
}
#define QV_CHART_VALUES_CREATOR(Class_) reinterpret_cast<intptr_t>(&::qv::CreateChartValuesOf<Class_>)

class TQVChartValues : public TGCollection {
  QV_CLASS(TQVChartValues)
 public:
  // AOwner is the series whose values these are (or any other persistent, or null); not owned.
  TQVChartValues(TPersistent* AOwner, TClass ValueClass);
  ~TQVChartValues() override;

  // The owning series, or null when the owner is something else.
  TQVCustomChart* GetOwnerChart() const noexcept { return FOwnerChart; }

  // ---- adding; the collection owns the values it returns
  // A value whose dimension 0 is its own index.
  TQVChartValue* Add();
  TQVChartValue* Add(double Value, const std::string& Caption = {}, TAlphaColor Color = 0);
  // Values[i] goes to dimension i; extra numbers are ignored, missing dimensions stay 0. Colour 0 keeps the
  // colour the value got when it was added. A sorted collection moves the value to its place.
  TQVChartValue* Add(std::span<const double> Values, const std::string& Caption = {}, TAlphaColor Color = 0);
  TQVChartValue* Add(std::initializer_list<double> Values, const std::string& Caption = {}, TAlphaColor Color = 0);
  TQVChartValue* Insert(int32_t Index);
  // Adds Count values in one update bracket, so that the series hears of them once (when no bracket is open
  // around the call); each is announced to OnNotify as usual. Fill(Row, Numbers) writes the numbers of the
  // Row-th new value (0..Count-1) into Numbers, DimensionCount numbers that start as 0. A sorted collection
  // puts the new values in order when the bracket closes. Raises EInvalidArgument when the collection would
  // pass 2^31 - 1 values.
  using TRowFill = std::function<void(size_t Row, double* Numbers)>;
  void AddRows(size_t Count, const TRowFill& Fill);
  // For the column forms of Add: EInvalidArgument unless every size is the same; Names names the columns in
  // the message ("X and Y").
  static void CheckColumns(std::initializer_list<size_t> Sizes, const char* Names);
  // Adds a copy of every value of Source, in one update bracket.
  void Append(const TQVChartValues* Source);
  // A new collection of this class with the same owner and value class, assigned from this one; the caller
  // owns it.
  std::unique_ptr<TQVChartValues> Clone() const;

  TQVChartValue* GetItem(int32_t Index) const { return static_cast<TQVChartValue*>(TGCollection::GetItem(Index)); }
  void SetItem(int32_t Index, const TQVChartValue* Source) { TGCollection::SetItem(Index, Source); }
  TQVChartValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVChartValue* FindItemID(int32_t ID) const noexcept {
    return static_cast<TQVChartValue*>(TGCollection::FindItemID(ID));
  }
  TQVChartValuesEnumerator begin() const noexcept { return TQVChartValuesEnumerator(TGCollection::begin()); }
  TQVChartValuesEnumerator end() const noexcept { return TQVChartValuesEnumerator(TGCollection::end()); }

  // ---- assignment
  // From another TQVChartValues: date-time dimensions, Sorted, Limit, SortOrder and the metadata, then the
  // values themselves. Captions copied this way do not mark the collection as having captions.
  void Assign(const TPersistent* Source) override;
  // Fills Dest with one line per value: its display name, with the value as object.
  void AssignTo(TStrings& Dest) const;

  // ---- metadata (per dimension; Index below DimensionCount, other indexes give 0)
  double GetMaxValue(int32_t Index = 0) const;
  double GetMinValue(int32_t Index = 0) const;
  double GetSum(int32_t Index = 0) const;
  double GetAbsSum(int32_t Index = 0) const;
  // The range an axis showing Dimension needs. A dimension beyond the stored ones is the value index
  // (0..Count-1); a percentage-stacked series needs 0..100.
  virtual double GetAxisMaximum(int32_t Dimension) const;
  virtual double GetAxisMinimum(int32_t Dimension) const;
  // Recomputes the four metadata arrays in one pass.
  virtual void CalculateMetaData() const;
  bool GetNeedMetaUpdate() const noexcept { return FNeedMetaUpdate; }
  void SetNeedMetaUpdate() noexcept { FNeedMetaUpdate = true; }

  // ---- block extremes, for drawing dense series
  // The collection cuts its values into blocks of ExtremesBlockSize consecutive indexes (the last block may
  // be shorter) and keeps, for each dimension that was asked for, the extremes of every block. They are made
  // on the first request and afterwards recomputed only for the blocks that changed: a changed number,
  // visibility or assignment marks the value's block, an insertion, removal or move marks the blocks whose
  // positions it shifted. Numbers written through TQVChartValue::Dimensions are not seen. Costs 32 bytes per
  // block and dimension asked for (half a byte per value). The extremes are of the stored numbers, not the
  // GetValueDimMinimum / GetValueDimMaximum contributions.
  static constexpr int32_t ExtremesBlockSize = 64;
  // The extremes of Dimension over the values First..Last (clamped to the collection), read from the blocks
  // that lie inside and from the values of the blocks cut at either end: at most 2 * ExtremesBlockSize values
  // are read. A dimension at or beyond DimensionCount is the value index. An empty run gives NaN extremes.
  TQVValueExtremes GetExtremes(int32_t Dimension, int32_t First, int32_t Last) const;
  // The extremes of every block of Dimension (block k holds the values k * ExtremesBlockSize and on); valid
  // until the next change of the collection. Empty for a dimension outside 0..DimensionCount-1.
  std::span<const TQVValueExtremes> GetBlockExtremes(int32_t Dimension) const;

  // ---- searching and sorting
  // A sorted collection keeps its order: a value whose sort number changes, or a new one, moves to its place.
  // Inside an update bracket the values stay where they are until the outermost bracket closes; then one
  // value out of place moves there, and more than one are put in order by one stable sort (values of equal
  // numbers keep the order they had). Searches inside the bracket see the order as it is.
  //
  // With Sorted and Dimension = SortByDimension, FindClosest(Value); otherwise the first index whose number
  // in Dimension is the same as Value (SameValue), or -1.
  int32_t IndexOf(double Value, int32_t Dimension) const;
  // In a sorted collection an exact match or the first value beyond Value in sort order, clamped to the last
  // index; -1 when not sorted or empty.
  int32_t FindClosest(double Value) const;
  // Sorts by SortByDimension in SortOrder (nothing when already Sorted), then Sorted := true.
  virtual void Sort();
  virtual void CustomSort(TValuesSortCompare SCompare);

  // ---- settings
  int32_t GetLimit() const noexcept { return FLimit; }
  // 0 is unlimited; negative counts as 0. A limit below Count deletes values from the end.
  void SetLimit(int32_t Value);
  bool GetSorted() const noexcept { return FSorted; }
  // Setting true puts values that are not in order in order (a stable sort), as a form reading them would;
  // values in order stay as they are.
  void SetSorted(bool Value);
  TSortOrder GetSortOrder() const noexcept { return FSortOrder; }
  // A sorted collection whose values are not in the new order is sorted.
  void SetSortOrder(TSortOrder Value);
  virtual int32_t GetSortByDimension() const { return FSortByDimension; }
  // Clamped to 0..DimensionCount-1; a sorted collection is re-sorted by the new dimension.
  void SetSortByDimension(int32_t Value);
  virtual bool GetIsDateTime() const;
  virtual void SetIsDateTime(bool Value);
  TQVDateTimeDimensions GetDateTimeAxes() const noexcept { return FDateTimeAxes; }

  int32_t GetDimensionCount() const noexcept { return FNumDimensions; }
  int32_t GetDefaultDimension() const noexcept { return FDefaultDimension; }
  int32_t GetTimeDimension() const noexcept { return FTimeDimension; }
  int32_t GetVisibleCount() const noexcept { return FVisibleCount; }
  int32_t GetSelCount() const noexcept { return FSelCount; }
  // Some value was given a non-empty caption through SetCaption since the collection was made.
  bool GetHasCaptions() const noexcept { return FHasCaptions; }

  const TQVChartValueNotifyEvent& GetOnNotify() const noexcept { return FOnNotify; }
  void SetOnNotify(TQVChartValueNotifyEvent Value) { FOnNotify = std::move(Value); }

  void SelectAll();
  void SelectNone();
  // Passes Loaded to every value, in index order.
  virtual void Loaded();

  static void Published(TPropertyList& List);

 protected:
  void SetDateTimeAxes(TQVDateTimeDimensions Value);
  // For derived collections' constructors.
  void SetDimensionCount(int32_t Value);
  void SetDefaultDimension(int32_t Value) { FDefaultDimension = Value; }
  void SetTimeDimension(int32_t Value) { FTimeDimension = Value; }

  // The value's contribution to the minimum and maximum of dimension Index; the base gives the number itself.
  virtual double GetValueDimMaximum(const TQVChartValue* Value, int32_t Index) const;
  virtual double GetValueDimMinimum(const TQVChartValue* Value, int32_t Index) const;
  // Stores Value's number of dimension Index as minimum and/or maximum, or adds it to the sums.
  virtual void SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const;
  // Metadata arrays for SetMetaData overrides.
  TQVChartValueTypeArray& MinValues() const noexcept { return FMinValue; }
  TQVChartValueTypeArray& MaxValues() const noexcept { return FMaxValue; }
  TQVChartValueTypeArray& Sums() const noexcept { return FSum; }
  TQVChartValueTypeArray& AbsSums() const noexcept { return FAbsSum; }

  // Hooks called by the values.
  virtual void ValueChanged(TQVChartValue* Value, int32_t Index);
  virtual void SelectionChanged(TQVChartValue* Value);
  virtual void VisibleChanged(TQVChartValue* Value);

  void AssignTo(TPersistent* Dest) const override;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
  void Update(TCollectionItem* Item) override;
  void ItemsMoved(int32_t First, int32_t Last) noexcept override;

 private:
  friend class TQVChartValue;
  void EnsureMetaData() const;
  bool IsOutOfOrder(int32_t Position, double V) const;
  // Moves Value to its place among the others (which are in order).
  void MoveIntoOrder(TQVChartValue* Value);
  // Puts the values left out of order inside an update bracket in order (see Sort above).
  void SettleOrder();
  // Orders the values by SortByDimension in SortOrder, keeping the order of equal ones, without reporting.
  void SortStably();
  // Whether every value is in SortOrder by SortByDimension.
  bool InOrder() const;
  // With Sorted, sorts values that are out of order (and reports the change); nothing otherwise.
  void KeepSorted();
  int32_t InsertionIndex(int32_t Position, double V) const;
  void QuickSort(int32_t L, int32_t R, TValuesSortCompare SCompare);
  void ExchangeValues(int32_t I, int32_t J);
  void CountOptions(uint8_t OldOptions, uint8_t NewOptions) noexcept;
  struct TBlockExtremes;
  // Marks the block of Value as changed.
  void BlockChanged(const TQVChartValue* Value) noexcept {
    if (FBlocks) MarkBlockChanged(Value);
  }
  void MarkBlockChanged(const TQVChartValue* Value) noexcept;
  // Brings the blocks of every kept dimension up to date; answers Dimension's, adding it when new.
  const std::vector<TQVValueExtremes>& RefreshBlocks(int32_t Dimension) const;

  TQVCustomChart* FOwnerChart = nullptr;
  int32_t FLimit = 0;
  TSortOrder FSortOrder = soAscending;
  int32_t FSortByDimension = 0;
  int32_t FNumDimensions = 1;
  mutable bool FNeedMetaUpdate = true;
  bool FDoNotNotify = false;
  bool FHasCaptions = false;
  bool FSorted = false;
  TQVDateTimeDimensions FDateTimeAxes;
  int32_t FVisibleCount = 0;
  int32_t FSelCount = 0;
  TQVChartValueNotifyEvent FOnNotify;
  mutable TQVChartValueTypeArray FAbsSum, FMinValue, FMaxValue, FSum;
  int32_t FDefaultDimension = 0;
  int32_t FTimeDimension = -1;
  mutable std::unique_ptr<TBlockExtremes> FBlocks;  // made on the first request
  // Values left out of order inside an update bracket, and the one value when it is only one (null when it
  // left the collection).
  int32_t FUnordered = 0;
  TQVChartValue* FUnorderedValue = nullptr;
};

}  // namespace qv
