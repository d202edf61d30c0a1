/*
 * Lays out bars by their stored X and derives bar width, slot width and axis margin from one
 * number, the smallest gap between neighbouring X positions. CalculateMetaData fills FDiff after
 * the base metadata, GetDiff refreshes it on demand, and AxisLimit, HalfWidth and SlotPixels read
 * it from there. The series creates the collection and owns it, while the collection asks its
 * owning series for orientation, origin, style and bar size. A change to the gap rule therefore
 * moves the axis range and the drawn bars together.
 */
#include "qv/BarCharts/SparseBarChart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVSparseBarChartValue, TQVBarChartValue, (MakeInstance<TQVSparseBarChartValue, TCollection>),
                &TQVSparseBarChartValue::Published, 0)
QV_DEFINE_CLASS(TQVSparseBarChartValues, TQVBarChartValues, nullptr, &TQVSparseBarChartValues::Published,
                QV_CHART_VALUES_CREATOR(TQVSparseBarChartValues))
QV_DEFINE_CLASS(TQVCustomSparseBarChart, TQVCustomBarChart, nullptr, nullptr, ctSparseBar)
QV_DEFINE_CLASS(TQVSparseBarChart, TQVCustomSparseBarChart, (MakeInstance<TQVSparseBarChart, TComponent>),
                &TQVSparseBarChart::Published, ctSparseBar)

// ---- TQVSparseBarChartValue

TQVSparseBarChartValue::TQVSparseBarChartValue(TCollection* Collection) : TQVBarChartValue(Collection) {
  if (GetCollection() == nullptr) Dimensions().Resize(2);
}

double TQVSparseBarChartValue::GetDefValue() const {
  const TQVChartValues* values = GetCollection();
  return GetValue(values != nullptr ? values->GetDefaultDimension() : 1);
}

void TQVSparseBarChartValue::SetDefValue(double Value) {
  const TQVChartValues* values = GetCollection();
  SetValue(values != nullptr ? values->GetDefaultDimension() : 1, Value);
}

void TQVSparseBarChartValue::Published(TPropertyList& List) {
  using V = TQVSparseBarChartValue;
  // Value is the default dimension; it is written once, under its own name.
  List.Add("X", &V::GetX, &V::SetX).Default(0.0);
  List.Add("Value", &V::GetDefValue, &V::SetDefValue).Default(0.0);
  List.Add("XAsDateTime", &V::GetXAsDateTime, &V::SetXAsDateTime).Stored(false);
  List.Add("YAsDateTime", &V::GetYAsDateTime, &V::SetYAsDateTime).Stored(false);
}

// ---- TQVSparseBarChartValues

TQVSparseBarChartValues::TQVSparseBarChartValues(TPersistent* AOwner, TClass ValueClass)
    : TQVTypedValues<TQVSparseBarChartValue, TQVBarChartValues>(AOwner, ValueClass) {
  // X is both the time dimension and the sort key. Sorting by X makes neighbours in the collection
  // neighbours on the axis too, and the gap search compares just such neighbours.
  SetDimensionCount(2);
  SetTimeDimension(0);
  SetDefaultDimension(1);
  SetSortByDimension(0);
  SetSorted(true);
}

TQVSparseBarChartValue* TQVSparseBarChartValues::AddSparse(std::initializer_list<double> Numbers,
                                                           const std::string& Caption, TAlphaColor Color) {
  return As<TQVSparseBarChartValue>(TQVChartValues::Add(Numbers, Caption, Color));
}

// Takes the maximum and not the last item, so it holds for a collection sorted by another
// dimension as well. With X at 0, 3 and 9 the next position is 10; the count is tested first
// because an empty collection has no maximum to build on.
double TQVSparseBarChartValues::NextX() const { return Count() == 0 ? 1.0 : GetMaxValue(0) + 1; }

TQVSparseBarChartValue* TQVSparseBarChartValues::Add() { return Add(0.0, std::string(), 0); }

TQVSparseBarChartValue* TQVSparseBarChartValues::Add(double Value, const std::string& Caption, TAlphaColor Color) {
  return AddSparse({NextX(), Value}, Caption, Color);
}

TQVSparseBarChartValue* TQVSparseBarChartValues::Add(double X, double Y, const std::string& Caption,
                                                     TAlphaColor Color) {
  return AddSparse({X, Y}, Caption, Color);
}

// The base set can name further dimensions; the mask keeps the bits of X and Y alone.
TXYSet TQVSparseBarChartValues::GetDateTimeAxes() const noexcept {
  return TXYSet::FromInt(TQVChartValues::GetDateTimeAxes().ToInt() & TXYSet{xyX, xyY}.ToInt());
}

// Replaces the whole base set, so a flag for a dimension beyond X and Y is cleared by this call.
void TQVSparseBarChartValues::SetDateTimeAxes(TXYSet Value) {
  TQVChartValues::SetDateTimeAxes(TQVDateTimeDimensions::FromInt(Value.ToInt()));
}

void TQVSparseBarChartValues::CalculateMetaData() const {
  TQVBarChartValues::CalculateMetaData();
  const auto dims = static_cast<size_t>(std::max(GetDimensionCount(), 0));
  // Filled before the early return, so an empty collection ends with zeros and not with the gaps
  // of values removed since.
  FDiff.assign(dims, 0.0);
  const int32_t n = Count();
  // One value is sized as values all sharing one position are: its bar as wide as the bar size says, with the
  // margin that goes with it.
  if (n == 1) FDiff.assign(dims, std::numeric_limits<double>::infinity());
  if (n < 2) return;
  std::vector<double> numbers(static_cast<size_t>(n));
  for (size_t d = 0; d < dims; ++d) {
    for (int32_t i = 0; i < n; ++i) numbers[static_cast<size_t>(i)] = GetItem(i)->GetValue(static_cast<int32_t>(d));
    // X at 0, 3, 5, 6, 8 and 9 has the gaps 3, 2, 1, 2 and 1, which gives 1.
    FDiff[d] = SmallestGap(numbers.data(), n, 1);
  }
}

double TQVSparseBarChartValues::GetDiff(int32_t Dimension) const {
  // The gaps are part of the metadata: reading a minimum brings all of it up to date.
  if (GetNeedMetaUpdate()) GetMinValue(0);
  if (Dimension < 0 || static_cast<size_t>(Dimension) >= FDiff.size()) return 0;
  return FDiff[static_cast<size_t>(Dimension)];
}

// Computes one end of the range for a dimension. Without an owning bar series there is no
// orientation, origin or bar size to apply, so the plain extreme is returned.
double TQVSparseBarChartValues::AxisLimit(int32_t Dimension, bool Maximum) const {
  const TQVCustomBarChart* owner = GetOwnerBarChart();
  const bool stacked100 = owner != nullptr && owner->GetGroupStyle() == gsStacked100;
  if (Dimension < 0 || Dimension >= GetDimensionCount()) return 0;
  auto extreme = [this, Maximum](int32_t D) { return Maximum ? GetMaxValue(D) : GetMinValue(D); };
  if (owner == nullptr) return extreme(Dimension);
  int32_t k = Dimension;
  // Horizontal bars exchange the roles of dimensions 0 and 1: a request for dimension 0 becomes k
  // = 1 and gets the value rule, with the extremes of Y. Higher dimensions keep their number.
  if (owner->GetOrientation() == boHorizontal && k <= 1) k = 1 - k;
  if (k == 1) {
    // Percentages fill the value axis; the positions keep their own range.
    if (stacked100) return Maximum ? 100 : 0;
    const double r = extreme(1);
    if (!RangeIncludesOrigin()) return r;
    const double origin = owner->GetAdjOrigin();
    // Bars start at the origin, so it has to lie inside the range. Values from 500 to 4000 with
    // origin 0 give 0 to 4000; values from -5 to -2 give -5 to 0.
    return Maximum ? std::max(origin, r) : std::min(origin, r);
  }
  if (k == 0) {
    // The margin makes room for the outer bars, which are centred on the first and last X and
    // would otherwise be cut at the axis ends.
    const double margin = SparseMargin(GetDiff(0), owner->GetBarSizePct());
    return Maximum ? extreme(0) + margin : extreme(0) - margin;
  }
  return extreme(k);
}

double TQVSparseBarChartValues::GetAxisMaximum(int32_t Dimension) const { return AxisLimit(Dimension, true); }

double TQVSparseBarChartValues::GetAxisMinimum(int32_t Dimension) const { return AxisLimit(Dimension, false); }

void TQVSparseBarChartValues::Published(TPropertyList& List) {
  using V = TQVSparseBarChartValues;
  List.Add("SortByDimension", &V::GetSortByDimension, &V::SetSortByDimension).Default(0);
  List.Add("DateTimeAxes", &V::GetDateTimeAxes, &V::SetDateTimeAxes);
}

// ---- TQVCustomSparseBarChart

TQVCustomSparseBarChart::TQVCustomSparseBarChart(TComponent* AOwner) : TQVCustomBarChart(AOwner) {
  // A virtual call made while the base constructor runs cannot reach this class's
  // CreateChartValues, so the collection is created from here. A derived series with its own value
  // class has to do the same in its constructor.
  RecreateChartValues();
}

TQVSparseBarChartValues* TQVCustomSparseBarChart::GetValues() const {
  return As<TQVSparseBarChartValues>(TQVChart::GetValues());
}

std::unique_ptr<TQVChartValues> TQVCustomSparseBarChart::CreateChartValues() {
  return std::make_unique<TQVSparseBarChartValues>(this, TQVSparseBarChartValue::StaticClass());
}

void TQVCustomSparseBarChart::CreatePreviewValues() {
  static constexpr struct {
    double X, Y;
    const char* Caption;
  } Samples[] = {
      {0, 1000, "Manufacturing"}, {3, 3000, "Marketing"},   {5, 500, "Research"},
      {6, 750, "Sales"},          {8, 4000, "Development"}, {9, 1500, "Purchases"},
  };
  TQVSparseBarChartValues* values = GetValues();
  FillPreview([&] {
    for (const auto& sample : Samples) values->Add(sample.X, sample.Y, sample.Caption, 0);
  });
}

double TQVCustomSparseBarChart::CategoryOf(const TQVChartValue* Value) const { return Value->GetValue(0); }

double TQVCustomSparseBarChart::HalfWidth() const { return SparseHalfWidth(GetValues()->GetDiff(0), GetBarSizePct()); }

// The positions run along the Y axis when the bars are horizontal. Subtracting the pixel of 0
// removes the axis offset and leaves a length, which is negative where pixels fall as numbers
// rise.
double TQVCustomSparseBarChart::SlotPixels(const TAxesMapping& Mapping) const {
  const TAxisMapping& axis = GetOrientation() == boHorizontal ? Mapping.Y : Mapping.X;
  return axis.ToPixel(SparseSlot(GetValues()->GetDiff(0))) - axis.ToPixel(0.0);
}

void TQVCustomSparseBarChart::DoUpdateAxisInfo(TQVChartAxis* Axis) {
  // The positions are X, whichever axis shows them; the window rule of every series finds them on an axis
  // of dimension 0. Along another dimension every value is drawn.
  if (Axis != nullptr && Axis->GetDimension() == 0) {
    TQVChart::DoUpdateAxisInfo(Axis);
    return;
  }
  // An empty collection gives the window 0 to -1, which holds no index.
  SetIndexWindow(0, GetValues()->Count() - 1);
}

std::string TQVCustomSparseBarChart::GetAxisCaption(const TQVChartAxis* Axis, int32_t& Index, double Value) const {
  if (Axis == nullptr) return {};
  if (!WantsCaptions(Axis)) return Axis->FormatValue(Value);
  const TQVSparseBarChartValues* values = GetValues();
  // Index comes in as a starting guess and goes out as the value found. The search only walks
  // down, to the last X not above Value: from index 5 with X at 0, 3, 5, 6, 8, 9 and Value 5.5 it
  // stops at index 2. It stops at index 0 even if that X is larger. In an empty collection Index
  // becomes -1 and the caption is empty.
  if (Index >= values->Count()) Index = values->Count() - 1;
  while (Index > 0 && values->GetItem(Index)->GetX() > Value) --Index;
  if (Index < 0 || Index >= values->Count()) return {};
  return values->GetItem(Index)->GetCaption();
}

void TQVSparseBarChart::Published(TPropertyList& List) {
  PublishBarProperties(List);
  PublishOriginAndStyle(List);
}

}  // namespace qv
