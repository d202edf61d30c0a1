/*
 * Stores the numbers a series plots and answers questions about them: each value holds a short row
 * of doubles, and its collection keeps the values in order if asked, counts the visible and
 * selected ones, and caches sums and extremes. A number changed by SetValue reaches the
 * collection's ValueChanged, which marks the caches stale, moves the value into order or notes the
 * disorder until the update bracket closes, and lets Update tell the owner chart. The caches are
 * refilled by the next const getter that needs them. Code that writes numbers directly must
 * therefore mark metadata and block stale itself.
 */
#include "qv/ChartPanel/ChartValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/rtl/Classes.h"
#include "qv/rtl/Exceptions.h"
#include "qv/rtl/FlagScope.h"
#include "qv/rtl/MathUtils.h"
#include "qv/rtl/Restore.h"
#include "qv/rtl/SysUtils.h"
#include "qv/ui/Properties.h"

namespace qv {

// Values are made through a constructor that takes their collection. The collection class passes
// nullptr in that place and names its constructor in the class data instead, where Clone looks for
// it.
QV_DEFINE_CLASS(TQVChartValue, TGCollectionItem, (MakeInstance<TQVChartValue, TCollection>), &TQVChartValue::Published,
                0)
QV_DEFINE_CLASS(TQVChartValues, TGCollection, nullptr, &TQVChartValues::Published,
                QV_CHART_VALUES_CREATOR(TQVChartValues))

namespace {

// The order of numbers in sorting and searching: NaN after every number, equal to another NaN.
inline bool NumLess(double A, double B) noexcept {
  // A is tested first, so two NaNs are not less than each other. A plain A < B would make NaN
  // equal to all numbers at once, which is no valid order for a sort or a binary search.
  if (std::isnan(A)) return false;
  if (std::isnan(B)) return true;
  return A < B;
}
// Equality is exact, without tolerance, and setting NaN over NaN counts as no change.
inline bool NumSame(double A, double B) noexcept { return A == B || (std::isnan(A) && std::isnan(B)); }

constexpr uint8_t VisibleBit = 1u << cvoVisible;
constexpr uint8_t SelectedBit = 1u << cvoSelected;

}  // namespace

// ---- the numbers and the extension of a value

int32_t TQVValueDimensions::Count() const noexcept { return FValue.FValueCount; }
// The pointer lasts until the count changes or numbers are assigned, since both can replace the
// storage.
double* TQVValueDimensions::Data() const noexcept { return FValue.Numbers(); }
std::span<const double> TQVValueDimensions::Span() const noexcept { return FValue.GetValueArray(); }
// Neither Resize nor Assign tells the collection; a caller that changes a stored value this way
// has to see to metadata, blocks and order.
void TQVValueDimensions::Resize(int32_t ACount) const { FValue.ResizeNumbers(ACount); }
void TQVValueDimensions::Assign(std::span<const double> Source) const { FValue.AssignNumbers(Source); }

// The count decides which storage is in use: up to InlineNumbers the numbers live in the value,
// above that on the heap. It is therefore written last, after the old storage has been read and
// released.
void TQVChartValue::ResizeNumbers(int32_t ACount) {
  ACount = std::clamp(ACount, 0, MaxNumbers);
  const int32_t count = FValueCount;
  if (ACount == count) return;
  if (ACount > InlineNumbers) {
    // The parentheses zero the array, so added numbers read 0. Allocating before anything is
    // released leaves the value as it was if new throws.
    auto* p = new double[static_cast<size_t>(ACount)]();
    std::copy_n(Numbers(), std::min(count, ACount), p);
    if (count > InlineNumbers) delete[] FHeapNumbers;
    FHeapNumbers = p;
  } else if (count > InlineNumbers) {
    // Back from the heap to inline: the pointer is held in a local before the inline numbers are
    // written, and freed after the kept numbers are copied.
    double* p = FHeapNumbers;
    std::fill_n(FInlineNumbers, InlineNumbers, 0.0);
    std::copy_n(p, ACount, FInlineNumbers);
    delete[] p;
  } else {
    // Dropped numbers are cleared so that they cannot return: going from two numbers to one and
    // back to two leaves the second at 0.
    std::fill(FInlineNumbers + ACount, FInlineNumbers + InlineNumbers, 0.0);
  }
  FValueCount = static_cast<uint16_t>(ACount);
}

// Replaces the count along with the numbers; what exceeds MaxNumbers is dropped.
void TQVChartValue::AssignNumbers(std::span<const double> Source) {
  const auto n = static_cast<int32_t>(std::min<size_t>(Source.size(), MaxNumbers));
  if (n > InlineNumbers) {
    // The copy is made before the old array is freed, so Source may also point into this value's
    // own heap numbers.
    auto* p = new double[static_cast<size_t>(n)];
    std::copy_n(Source.data(), n, p);
    if (FValueCount > InlineNumbers) delete[] FHeapNumbers;
    FHeapNumbers = p;
  } else {
    // Source may be this value's own numbers.
    double keep[InlineNumbers] = {};
    // Cells of keep beyond n stay 0, so unused inline numbers are zero here just as after
    // ResizeNumbers.
    std::copy_n(Source.data(), n, keep);
    if (FValueCount > InlineNumbers) delete[] FHeapNumbers;
    std::copy_n(keep, InlineNumbers, FInlineNumbers);
  }
  FValueCount = static_cast<uint16_t>(n);
}

// The rare fields of a value.
struct TQVChartValue::TExtension : TGCollectionItemExtension {
  std::string Caption;
  intptr_t Tag = 0;
};

std::unique_ptr<TGCollectionItemExtension> TQVChartValue::CreateExtension() const {
  return std::make_unique<TExtension>();
}

// Null for a value without an extension. The cast holds because CreateExtension makes nothing but
// a TExtension.
const TQVChartValue::TExtension* TQVChartValue::Ext() const noexcept {
  return static_cast<const TExtension*>(GetExtension());
}

// Answers a reference, so an extension has to exist afterwards. The setters call it after finding
// a real change, which keeps values with no caption and tag 0 from needing one.
TQVChartValue::TExtension& TQVChartValue::Ext() { return static_cast<TExtension&>(Extension()); }

// ---- TQVChartValue

// Memory per stored value is a design goal: keep an eye on it when adding fields.
static_assert(sizeof(void*) != 8 || sizeof(TQVChartValue) <= 72, "a value outgrew its 72 bytes");

// Starts with as many zeros as the collection has dimensions, or with a single one when there is
// no chart collection.
TQVChartValue::TQVChartValue(TCollection* Collection) : TGCollectionItem(Collection) {
  TQVChartValues* values = GetCollection();
  ResizeNumbers(values != nullptr ? values->GetDimensionCount() : 1);
}

TQVChartValue::~TQVChartValue() {
  if (FValueCount > InlineNumbers) delete[] FHeapNumbers;
}

// The shared empty string lets a value without an extension answer by reference.
const std::string& TQVChartValue::GetCaption() const noexcept {
  static const std::string NoCaption;
  const TExtension* extension = Ext();
  return extension != nullptr ? extension->Caption : NoCaption;
}

intptr_t TQVChartValue::GetTag() const noexcept {
  const TExtension* extension = Ext();
  return extension != nullptr ? extension->Tag : 0;
}

// Unlike the other setters this reports no change.
void TQVChartValue::SetTag(intptr_t Value) {
  if (Value != GetTag()) Ext().Tag = Value;
}

// Null also for a collection of another class; the value then works alone and its notifications go
// nowhere.
TQVChartValues* TQVChartValue::GetCollection() const noexcept {
  TCollection* c = TGCollectionItem::GetCollection();
  return c != nullptr && c->InheritsFrom(TQVChartValues::StaticClass()) ? static_cast<TQVChartValues*>(c) : nullptr;
}

void TQVChartValue::SetCaption(const std::string& Value) {
  if (Value == GetCaption()) return;
  Ext().Caption = Value;
  // The flag says that captions may exist. Emptying a caption does not clear it.
  if (!Value.empty())
    if (TQVChartValues* values = GetCollection()) values->FHasCaptions = true;
  Changed(false);
}

void TQVChartValue::SetColor(TAlphaColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed(false);
}

// A colour is worth storing in a collection without a chart, or when the chart's options give
// values their own colours.
bool TQVChartValue::IsColorStored() const {
  TQVChartValues* values = GetCollection();
  if (values == nullptr) return false;
  TQVCustomChart* chart = values->GetOwnerChart();
  return chart == nullptr || chart->GetOptions().Contains(coValueColors);
}

double TQVChartValue::GetDefValue() const {
  TQVChartValues* values = GetCollection();
  return GetValue(values != nullptr ? values->GetDefaultDimension() : 0);
}

void TQVChartValue::SetDefValue(double Value) {
  TQVChartValues* values = GetCollection();
  SetValue(values != nullptr ? values->GetDefaultDimension() : 0, Value);
}

// A dimension past the stored numbers stands for the value's position: with one number at index 4,
// GetValue(1) answers 4. This is how series of plain numbers get their second coordinate. Negative
// dimensions answer 0.
double TQVChartValue::GetValue(int32_t Index) const noexcept {
  if (Index < 0) return 0;
  if (Index >= FValueCount) return GetIndex();
  return Numbers()[Index];
}

// Writing is stricter than reading: a dimension the value does not store is ignored, since a
// position cannot be set here.
void TQVChartValue::SetValue(int32_t Index, double Value) {
  if (Index < 0 || Index >= FValueCount) return;
  double& number = Numbers()[Index];
  if (NumSame(number, Value)) return;
  // The number must be in place before ValueChanged, which compares it with its neighbours.
  number = Value;
  ValueChanged(Index);
}

// Cuts towards zero, so -2.7 gives -2. NaN and infinities give 0, and finite numbers beyond the
// int32 range give its nearest end.
int32_t TQVChartValue::GetIntValue(int32_t Index) const noexcept {
  double v = GetValue(Index);
  if (!std::isfinite(v)) return 0;
  v = std::trunc(v);
  // The range is tested before the cast, because converting a double that does not fit is
  // undefined behaviour.
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

void TQVChartValue::SetScale(float Value) {
  // NaN would pass through std::max and then differ from any stored scale, so that each call would
  // report a change.
  if (std::isnan(Value)) return;
  Value = std::max(Value, 0.0f);
  if (Value == FScale) return;
  FScale = Value;
  Changed(false);
}

void TQVChartValue::SetOpacity(float Value) {
  if (std::isnan(Value)) return;
  // Out-of-range opacities are pulled in rather than refused: 1.5 becomes 1.
  Value = std::clamp(Value, 0.0f, 1.0f);
  if (Value == FOpacity) return;
  FOpacity = Value;
  Changed(false);
}

// Index is a bit position in the one byte of options, hence the range 0 to 7.
bool TQVChartValue::GetOption(int32_t Index) const noexcept {
  if (Index < 0 || Index > 7) return false;
  return (FOptions >> Index) & 1u;
}

void TQVChartValue::SetOption(int32_t Index, bool On) {
  if (Index < 0 || Index > 7) return;
  auto bit = static_cast<uint8_t>(1u << Index);
  SetOptions(TQVChartValueOptions::FromInt(On ? (FOptions | bit) : (FOptions & ~bit)));
}

void TQVChartValue::SetOptions(TQVChartValueOptions Value) {
  auto options = static_cast<uint8_t>(Value.ToInt() & 0xFFu);
  if (options == FOptions) return;
  uint8_t changed = options ^ FOptions;
  // Stored before the notifications, because the collection reads the new flags to decide whether
  // to count up or down. The flipped bits alone are reported, which keeps its counts exact.
  FOptions = options;
  if (changed & VisibleBit) VisibleChanged();
  if (changed & SelectedBit) SelectionChanged();
  Changed(false);
}

void TQVChartValue::SelectionChanged() {
  if (TQVChartValues* values = GetCollection()) values->SelectionChanged(this);
}

void TQVChartValue::ValueChanged(int32_t Index) {
  if (TQVChartValues* values = GetCollection()) values->ValueChanged(this, Index);
}

void TQVChartValue::VisibleChanged() {
  if (TQVChartValues* values = GetCollection()) values->VisibleChanged(this);
}

// Answers whether the item should be selected after the action. A miss answers false for all three
// actions, and toggling a selected item that is hit does too.
bool SelectionResult(bool Hit, bool Selected, TQVChartSelectionAction Action) noexcept {
  if (!Hit) return false;
  switch (Action) {
    case csaSelect:
      return true;
    case csaDeselect:
      return false;
    case csaToggle:
      return !Selected;
  }
  return false;
}

bool TQVChartValue::Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const {
  // The point takes its Y from the rectangle itself, so the number is tested against the
  // horizontal extent. SelRect has to be in the units of the values.
  const TPointF point(static_cast<float>(GetDefValue()), SelRect.Top);
  return SelectionResult(PtInQVRect(point, SelRect), GetSelected(), Action);
}

bool TQVChartValue::Selectable(const TRectF& SelRect, const TRectF& ItemRect, TQVChartSelectionAction Action) const {
  return SelectionResult(QVIntersectRect(SelRect, ItemRect), GetSelected(), Action);
}

// Lists the stored numbers alone; the position that GetValue answers for further dimensions does
// not appear.
std::string TQVChartValue::ValuesToString(const std::string& Fmt, bool Parentheses) const {
  std::string text;
  const double* numbers = Numbers();
  for (int32_t i = 0; i < FValueCount; ++i) {
    if (i > 0) text += ", ";
    text += FormatFloat(Fmt, numbers[i]);
  }
  return Parentheses ? "(" + text + ")" : text;
}

std::string TQVChartValue::GetDisplayName() const {
  // Caption Q1 with the numbers 1 and 2.5 reads "Q1 (1.00, 2.50)".
  std::string text = ValuesToString("0.00", true);
  if (const std::string& caption = GetCaption(); !caption.empty()) text = caption + " " + text;
  return text.empty() ? TGCollectionItem::GetDisplayName() : text;
}

void TQVChartValue::Assign(const TPersistent* Source) {
  if (Source == nullptr || !Source->InheritsFrom(TQVChartValue::StaticClass())) {
    TGCollectionItem::Assign(Source);
    return;
  }
  auto* source = static_cast<const TQVChartValue*>(Source);
  if (source == this) return;
  const std::string& caption = source->GetCaption();
  const intptr_t tag = source->GetTag();
  // Copying between plain values creates no extension, yet one that already exists is overwritten,
  // so an old caption or tag does not survive.
  if (GetExtension() != nullptr || !caption.empty() || tag != 0) {
    TExtension& extension = Ext();
    extension.Caption = caption;
    extension.Tag = tag;
  }
  // Takes over the source's number count too, which may differ from the dimensions of this value's
  // collection.
  AssignNumbers(source->GetValueArray());
  const uint8_t oldOptions = FOptions;
  FColor = source->FColor;
  FScale = source->FScale;
  FOpacity = source->FOpacity;
  // The collection's visible and selected counts follow the copied flags.
  FOptions = source->FOptions;
  if (TQVChartValues* values = GetCollection()) {
    // The fields were written past their setters, so counts, block and metadata are brought up to
    // date by hand. The sort order is not checked here.
    values->CountOptions(oldOptions, FOptions);
    values->BlockChanged(this);
    values->SetNeedMetaUpdate();
  }
  Changed(false);
}

void TQVChartValue::Published(TPropertyList& List) {
  List.Add("Caption", &TQVChartValue::GetCaption, &TQVChartValue::SetCaption).Default("");
  List.AddColor("Color", &TQVChartValue::GetColor, &TQVChartValue::SetColor).Stored(&TQVChartValue::IsColorStored);
  // Goes through SetDefValue, so setting it on a value in a sorted collection also moves the
  // value.
  List.Add("Value", &TQVChartValue::GetDefValue, &TQVChartValue::SetDefValue).Default(0.0);
  // Another view of dimension 0, not stored because it would repeat a number the value already
  // has.
  List.AddFn<TQVChartValue>(
          "AsDateTime", [](const TQVChartValue& V) { return V.GetAsDateTime(0); },
          [](TQVChartValue& V, double D) { V.SetAsDateTime(0, D); })
      .Stored(false);
  List.Add("Scale", &TQVChartValue::GetScale, &TQVChartValue::SetScale).Default(1.0);
  List.Add("Opacity", &TQVChartValue::GetOpacity, &TQVChartValue::SetOpacity).Default(1.0);
  List.Add("Visible", &TQVChartValue::GetVisible, &TQVChartValue::SetVisible).Stored(true);
  List.Add("Tag", &TQVChartValue::GetTag, &TQVChartValue::SetTag).Stored(true);
}

// ---- CompareChartValues

int32_t CompareChartValues(const TQVChartValues* Values, int32_t Index1, int32_t Index2) {
  // Numbers within 0.0001 of each other compare as equal, so 1 and 1.00005 may end in either
  // order. NaN ranks after the numbers, and the negation at the end puts it first in descending
  // order.
  int32_t d = Values->GetSortByDimension();
  double a = Values->GetItem(Index1)->GetValue(d);
  double b = Values->GetItem(Index2)->GetValue(d);
  int32_t result;
  if (std::isnan(a) || std::isnan(b))
    result = std::isnan(a) ? (std::isnan(b) ? 0 : 1) : -1;
  else if (a < b - 0.0001)
    result = -1;
  else if (a > b + 0.0001)
    result = 1;
  else
    result = 0;
  return Values->GetSortOrder() == soDescending ? -result : result;
}

// ---- TQVChartValues

TQVChartValues::TQVChartValues(TPersistent* AOwner, TClass ValueClass) : TGCollection(ValueClass, AOwner) {
  // The chart pointer stays null for any other owner, so code that uses it tests it first.
  if (AOwner != nullptr && AOwner->InheritsFrom(TQVCustomChart::StaticClass()))
    FOwnerChart = static_cast<TQVCustomChart*>(AOwner);
}

TQVChartValues::~TQVChartValues() { FOnNotify = nullptr; }

// The count is taken before the value is added: the third value gets the number 2.
TQVChartValue* TQVChartValues::Add() { return Add({static_cast<double>(Count())}); }

TQVChartValue* TQVChartValues::Add(double Value, const std::string& Caption, TAlphaColor Color) {
  return Add(std::span<const double>(&Value, 1), Caption, Color);
}

TQVChartValue* TQVChartValues::Add(std::initializer_list<double> Values, const std::string& Caption,
                                   TAlphaColor Color) {
  return Add(std::span<const double>(Values.begin(), Values.size()), Caption, Color);
}

TQVChartValue* TQVChartValues::Add(std::span<const double> Values, const std::string& Caption, TAlphaColor Color) {
  // The bracket is closed by hand rather than by TCollectionUpdate: this is the path that fills collections
  // with millions of values, and the guard's bookkeeping of exceptions in flight costs more than the rest.
  BeginUpdate();
  TQVChartValue* value;
  try {
    value = static_cast<TQVChartValue*>(TGCollection::Add());
    // Surplus numbers are dropped and missing ones stay 0: {1, 2, 3} added to a collection of two
    // dimensions stores 1 and 2.
    size_t n = std::min(
        {Values.size(), static_cast<size_t>(std::max(FNumDimensions, 0)), static_cast<size_t>(value->FValueCount)});
    // Written directly, without SetValue's notifications; the lines below mark the block and the
    // metadata themselves.
    std::copy_n(Values.data(), n, value->Numbers());
    BlockChanged(value);
    if (!Caption.empty() || value->GetExtension() != nullptr) value->SetCaption(Caption);
    // Colour 0 means none was given, which leaves the one the value received in Notify.
    if (Color != 0) value->SetColor(Color);
    // The bracket is open, so ValueChanged merely notes a value out of order; it is moved when
    // EndUpdate leads to Update.
    if (FSorted)
      ValueChanged(value, GetSortByDimension());
    else
      FNeedMetaUpdate = true;
  } catch (...) {
    // The bracket has to close on failure too. An exception from closing it is dropped so that the
    // first one reaches the caller.
    try {
      EndUpdate();
    } catch (...) {
    }
    throw;
  }
  EndUpdate();
  return value;
}

// An empty list passes. Lengths 3, 3 and 2 are reported together as "3, 3, 2", so the caller sees
// which column differs.
void TQVChartValues::CheckColumns(std::initializer_list<size_t> Sizes, const char* Names) {
  if (Sizes.size() == 0) return;
  const size_t first = *Sizes.begin();
  if (std::all_of(Sizes.begin(), Sizes.end(), [first](size_t N) { return N == first; })) return;
  std::string lengths;
  for (size_t n : Sizes) lengths += (lengths.empty() ? "" : ", ") + std::to_string(n);
  throw EInvalidArgument(std::string("the columns ") + Names + " must be of one length, not " + lengths);
}

void TQVChartValues::AddRows(size_t Count, const TRowFill& Fill) {
  if (Count == 0) return;
  // The room left is computed by subtraction, because adding Count to the present count could
  // overflow.
  if (Count > static_cast<size_t>(std::numeric_limits<int32_t>::max() - this->Count()))
    throw EInvalidArgument("cannot add " + std::to_string(Count) + " values to a collection of " +
                           std::to_string(this->Count()) + ": a collection holds at most 2147483647");
  // One bracket for the whole batch: order is settled and the chart told once, unless the caller
  // holds an outer bracket.
  TCollectionUpdate bracket(*this);
  const auto dims = static_cast<size_t>(std::max(FNumDimensions, 1));
  std::vector<double> row(dims);
  const int32_t sortDimension = GetSortByDimension();
  for (size_t r = 0; r < Count; ++r) {
    // The buffer is shared by the rows. Clearing it makes numbers that Fill leaves alone 0 instead
    // of those of the row before.
    std::fill(row.begin(), row.end(), 0.0);
    // Called before the value is added, so an exception from Fill leaves the earlier rows and no
    // half-filled one.
    Fill(r, row.data());
    auto* value = static_cast<TQVChartValue*>(TGCollection::Add());
    std::copy_n(row.data(), std::min(dims, static_cast<size_t>(value->FValueCount)), value->Numbers());
    BlockChanged(value);
    if (FSorted)
      ValueChanged(value, sortDimension);
    else
      FNeedMetaUpdate = true;
  }
}

TQVChartValue* TQVChartValues::Insert(int32_t Index) {
  return static_cast<TQVChartValue*>(TGCollection::Insert(Index));
}

void TQVChartValues::Append(const TQVChartValues* Source) {
  if (Source == nullptr) return;
  // Without the copy, the loop below would walk over the very values it is adding.
  if (Source == this) {
    // Appending to itself copies the values as they are now.
    std::unique_ptr<TQVChartValues> copy = Clone();
    Append(copy.get());
    return;
  }
  // Each copy is added with its numbers, so that a sorted collection puts it in its place.
  TCollectionUpdate bracket(*this);
  for (TQVChartValue* value : *Source) Add(value->GetValueArray())->Assign(value);
}

std::unique_ptr<TQVChartValues> TQVChartValues::Clone() const {
  // The class data is read as a function pointer, so a collection class must put a function of
  // exactly this type there or leave it null.
  auto creator = reinterpret_cast<TQVChartValuesCreator>(ClassType()->ClassData);
  if (creator == nullptr)
    throw EConvertError("Cannot clone " + ClassName() +
                        ": its class data names no constructor (QV_CHART_VALUES_CREATOR)");
  // The copy gets the same owner, so a chart that owns this collection becomes the copy's owner
  // chart as well.
  std::unique_ptr<TQVChartValues> copy(creator(GetOwner(), ItemClass()));
  copy->Assign(this);
  return copy;
}

void TQVChartValues::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVChartValues::StaticClass())) {
    auto* source = static_cast<const TQVChartValues*>(Source);
    if (source == this) return;
    // The settings are taken over before the base class copies the items, so limit and sort flag
    // are already in force while values arrive.
    FDateTimeAxes = source->FDateTimeAxes;
    FSorted = source->FSorted;
    FLimit = source->FLimit;
    FSortOrder = source->FSortOrder;
    FNeedMetaUpdate = source->FNeedMetaUpdate;
    FAbsSum = source->FAbsSum;
    FMinValue = source->FMinValue;
    FMaxValue = source->FMaxValue;
    FSum = source->FSum;
  }
  TGCollection::Assign(Source);
}

void TQVChartValues::AssignTo(TStrings& Dest) const {
  const auto bracket = UpdateBracket(Dest);
  Dest.Clear();
  // The strings carry pointers to the values, not copies; they are good for as long as the values
  // live.
  for (TQVChartValue* value : *this) Dest.AddObject(value->GetDisplayName(), value);
}

void TQVChartValues::AssignTo(TPersistent* Dest) const { TGCollection::AssignTo(Dest); }

// ---- metadata

void TQVChartValues::EnsureMetaData() const {
  // The size test catches a changed dimension count, and a first call, even when no value was
  // touched.
  if (FNeedMetaUpdate || FMinValue.size() != static_cast<size_t>(std::max(FNumDimensions, 0))) CalculateMetaData();
}

// Answers 0 for an unknown dimension and for one without any number, so a 0 alone does not prove
// that a value is there.
double TQVChartValues::GetMaxValue(int32_t Index) const {
  EnsureMetaData();
  return Index >= 0 && static_cast<size_t>(Index) < FMaxValue.size() ? FMaxValue[static_cast<size_t>(Index)] : 0;
}

double TQVChartValues::GetMinValue(int32_t Index) const {
  EnsureMetaData();
  return Index >= 0 && static_cast<size_t>(Index) < FMinValue.size() ? FMinValue[static_cast<size_t>(Index)] : 0;
}

double TQVChartValues::GetSum(int32_t Index) const {
  EnsureMetaData();
  return Index >= 0 && static_cast<size_t>(Index) < FSum.size() ? FSum[static_cast<size_t>(Index)] : 0;
}

double TQVChartValues::GetAbsSum(int32_t Index) const {
  EnsureMetaData();
  return Index >= 0 && static_cast<size_t>(Index) < FAbsSum.size() ? FAbsSum[static_cast<size_t>(Index)] : 0;
}

double TQVChartValues::GetAxisMaximum(int32_t Dimension) const {
  // A dimension past the stored ones is the position: five values span 0 to 4, and an empty
  // collection answers -1.
  if (Dimension >= FNumDimensions) return Count() - 1;
  // Series stacked to 100 share a fixed range of 0 to 100, whatever their numbers are.
  if (FOwnerChart != nullptr && FOwnerChart->GetGroupStyle() == gsStacked100) return 100;
  return GetMaxValue(Dimension);
}

double TQVChartValues::GetAxisMinimum(int32_t Dimension) const {
  if (Dimension >= FNumDimensions) return 0;
  if (FOwnerChart != nullptr && FOwnerChart->GetGroupStyle() == gsStacked100) return 0;
  return GetMinValue(Dimension);
}

// Rebuilds the four arrays from scratch. The numbers 3, NaN and -5 give minimum -5, maximum 3, sum
// -2 and absolute sum 8.
void TQVChartValues::CalculateMetaData() const {
  auto n = static_cast<size_t>(std::max(FNumDimensions, 0));
  FMinValue.assign(n, 0.0);
  FMaxValue.assign(n, 0.0);
  FSum.assign(n, 0.0);
  FAbsSum.assign(n, 0.0);
  // Cleared before the walk, so a metadata getter called on the way answers from the arrays
  // instead of starting this calculation again.
  FNeedMetaUpdate = false;
  // A NaN is no number: it never becomes an extreme and adds nothing to the sums.
  std::vector<char> seen(n, 0);
  for (TQVChartValue* value : *this) {
    auto count = static_cast<size_t>(value->GetValueCount());
    // Stops at the shorter of the two counts, so a value with fewer numbers adds nothing to the
    // dimensions it lacks.
    for (size_t d = 0; d < n && d < count; ++d) {
      auto dim = static_cast<int32_t>(d);
      if (std::isnan(value->Numbers()[d])) continue;
      // The first number replaces the initial 0 unconditionally; otherwise 5 and 7 would have the
      // minimum 0.
      if (!seen[d]) {
        SetMetaData({vmdMinimum, vmdMaximum}, value, dim);
        seen[d] = 1;
      } else {
        // Each end on its own: a value with an extent (a bar's width, a shape's size) can widen both.
        if (GetValueDimMinimum(value, dim) < FMinValue[d]) SetMetaData({vmdMinimum}, value, dim);
        if (GetValueDimMaximum(value, dim) > FMaxValue[d]) SetMetaData({vmdMaximum}, value, dim);
      }
      SetMetaData({vmdSum, vmdAbsSum}, value, dim);
    }
  }
}

// CalculateMetaData compares this end and GetValueDimMinimum's, while SetMetaData stores; what is
// compared and what is stored must agree. Here both ends are the number itself.
double TQVChartValues::GetValueDimMaximum(const TQVChartValue* Value, int32_t Index) const {
  return Index >= 0 && Index < Value->FValueCount ? Value->Numbers()[Index] : Value->GetValue(Index);
}

double TQVChartValues::GetValueDimMinimum(const TQVChartValue* Value, int32_t Index) const {
  return Index >= 0 && Index < Value->FValueCount ? Value->Numbers()[Index] : Value->GetValue(Index);
}

void TQVChartValues::SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FMinValue.size()) return;
  auto i = static_cast<size_t>(Index);
  const double number = Index < Value->FValueCount ? Value->Numbers()[Index] : Value->GetValue(Index);
  if (Data.Contains(vmdMinimum)) FMinValue[i] = number;
  if (Data.Contains(vmdMaximum)) FMaxValue[i] = number;
  // Extremes are overwritten but sums accumulate, so a value may be passed with the sum flags once
  // per calculation, after the arrays were zeroed.
  if (Data.Contains(vmdSum)) FSum[i] += number;
  if (Data.Contains(vmdAbsSum)) FAbsSum[i] += std::fabs(number);
}

// ---- block extremes

// The kept dimensions and their blocks. Every block from StaleFrom on is stale (never computed, or shifted
// by an insertion or removal); below it, the blocks listed in Changed (once each: Stale marks them).
struct TQVChartValues::TBlockExtremes {
  // A dimension is kept from its first request on; Blocks[k] belongs to Dimensions[k], and both
  // must stay equally long.
  std::vector<int32_t> Dimensions;
  std::vector<std::vector<TQVValueExtremes>> Blocks;  // per kept dimension
  // One flag for each block of the last refresh. StaleFrom never exceeds that number, which keeps
  // the index in MarkChanged within range.
  std::vector<uint8_t> Stale;
  std::vector<int32_t> Changed;
  // At 0 all blocks are stale, the state before the first refresh.
  int32_t StaleFrom = 0;

  void MarkChanged(int32_t Block) noexcept {
    if (Block < 0 || Block >= StaleFrom || Stale[static_cast<size_t>(Block)]) return;
    try {
      // Listed before it is flagged: were the flag set first, a failed push_back would leave a
      // block marked but never recomputed.
      Changed.push_back(Block);
      Stale[static_cast<size_t>(Block)] = 1;
    } catch (...) {
      // Without room to list it, the block and all after it count as stale.
      StaleFrom = Block;
    }
  }
};

namespace {

// An index of -1 means that no number was met; ranges that are empty or hold only NaN answer this.
constexpr TQVValueExtremes NoExtremes{NaN, NaN, -1, -1, 0, 0};

// Adds the value at Index with Number to the extremes E.
inline void Extend(TQVValueExtremes& E, double Number, int32_t Index, bool Visible) noexcept {
  // A hidden value is counted and still takes part in the extremes; readers learn from HiddenCount
  // that a range holds some.
  if (!Visible) ++E.HiddenCount;
  if (std::isnan(Number)) {
    ++E.NaNCount;
    return;
  }
  // The strict comparison keeps the first of equal numbers: 4, 2, 2 from index 0 gives MinIndex 1.
  if (E.MinIndex < 0 || Number < E.Minimum) {
    E.Minimum = Number;
    E.MinIndex = Index;
  }
  if (E.MaxIndex < 0 || Number > E.Maximum) {
    E.Maximum = Number;
    E.MaxIndex = Index;
  }
}

// Adds the extremes B of a run that follows the run of A.
inline void Extend(TQVValueExtremes& A, const TQVValueExtremes& B) noexcept {
  A.NaNCount += B.NaNCount;
  A.HiddenCount += B.HiddenCount;
  // Again strict, so on a tie the earlier run wins. Runs therefore have to be merged from left to
  // right.
  if (B.MinIndex >= 0 && (A.MinIndex < 0 || B.Minimum < A.Minimum)) {
    A.Minimum = B.Minimum;
    A.MinIndex = B.MinIndex;
  }
  if (B.MaxIndex >= 0 && (A.MaxIndex < 0 || B.Maximum > A.Maximum)) {
    A.Maximum = B.Maximum;
    A.MaxIndex = B.MaxIndex;
  }
}

}  // namespace

// FBlocks must exist when this is called. Dividing the index gives the block: with blocks of 100,
// index 250 lies in block 2.
void TQVChartValues::MarkBlockChanged(const TQVChartValue* Value) noexcept {
  FBlocks->MarkChanged(Value->GetIndex() / ExtremesBlockSize);
}

void TQVChartValues::ItemsMoved(int32_t First, int32_t Last) noexcept {
  TGCollection::ItemsMoved(First, Last);
  if (!FBlocks) return;
  TBlockExtremes& b = *FBlocks;
  const int32_t first = std::max(First, 0) / ExtremesBlockSize;
  // A negative Last means that everything from First to the end has shifted, so no block from
  // there on can be trusted. Otherwise the move stayed between First and Last.
  if (Last < 0) {
    b.StaleFrom = std::min(b.StaleFrom, first);
    return;
  }
  // Blocks from StaleFrom on are stale anyway and need no listing.
  const int32_t last = std::min(Last / ExtremesBlockSize, b.StaleFrom - 1);
  for (int32_t k = first; k <= last; ++k) b.MarkChanged(k);
}

const std::vector<TQVValueExtremes>& TQVChartValues::RefreshBlocks(int32_t Dimension) const {
  if (!FBlocks) FBlocks = std::make_unique<TBlockExtremes>();
  TBlockExtremes& b = *FBlocks;
  const int32_t count = Count();
  // Rounded up, so a last, partly filled block counts: 250 values in blocks of 100 make 3.
  const int32_t blocks = (count + ExtremesBlockSize - 1) / ExtremesBlockSize;
  auto compute = [&](std::vector<TQVValueExtremes>& Into, int32_t D, int32_t Block) {
    TQVValueExtremes e = NoExtremes;
    const int32_t end = std::min(count, (Block + 1) * ExtremesBlockSize);
    for (int32_t i = Block * ExtremesBlockSize; i < end; ++i) {
      auto* value = static_cast<const TQVChartValue*>(ItemAt(i));
      Extend(e, value->GetValue(D), i, (value->FOptions & VisibleBit) != 0);
    }
    Into[static_cast<size_t>(Block)] = e;
  };
  // A differing StaleFrom covers stale blocks at the end as well as a collection that grew or
  // shrank by whole blocks.
  if (b.StaleFrom != blocks || !b.Changed.empty()) {
    const int32_t stale = std::min(b.StaleFrom, blocks);
    // The stale marks are shared by the kept dimensions, so all of them are refreshed before the
    // marks are cleared.
    for (size_t k = 0; k < b.Dimensions.size(); ++k) {
      std::vector<TQVValueExtremes>& into = b.Blocks[k];
      into.resize(static_cast<size_t>(blocks));
      // Listed blocks at or beyond stale are left to the next loop, which recomputes everything
      // from there on.
      for (int32_t block : b.Changed)
        if (block < stale) compute(into, b.Dimensions[k], block);
      for (int32_t block = stale; block < blocks; ++block) compute(into, b.Dimensions[k], block);
    }
    b.Stale.assign(static_cast<size_t>(blocks), 0);
    b.Changed.clear();
    b.StaleFrom = blocks;
  }
  auto kept = std::find(b.Dimensions.begin(), b.Dimensions.end(), Dimension);
  if (kept != b.Dimensions.end()) return b.Blocks[static_cast<size_t>(kept - b.Dimensions.begin())];
  // A dimension asked for the first time is computed in full; later calls refresh just its stale
  // blocks.
  std::vector<TQVValueExtremes> into(static_cast<size_t>(blocks));
  for (int32_t block = 0; block < blocks; ++block) compute(into, Dimension, block);
  // Room is reserved first so that the second push_back cannot fail after the first and leave the
  // two lists of unequal length.
  b.Dimensions.reserve(b.Dimensions.size() + 1);
  b.Blocks.push_back(std::move(into));
  b.Dimensions.push_back(Dimension);
  return b.Blocks.back();
}

// Empty for a dimension that is not stored. The span points into the cache, so it should be used
// before the collection changes.
std::span<const TQVValueExtremes> TQVChartValues::GetBlockExtremes(int32_t Dimension) const {
  if (Dimension < 0 || Dimension >= FNumDimensions) return {};
  return RefreshBlocks(Dimension);
}

TQVValueExtremes TQVChartValues::GetExtremes(int32_t Dimension, int32_t First, int32_t Last) const {
  // The range is clipped to the existing values; what lies wholly outside answers NoExtremes.
  First = std::max(First, 0);
  Last = std::min(Last, Count() - 1);
  if (Dimension < 0 || First > Last) return NoExtremes;
  TQVValueExtremes e = NoExtremes;
  auto scan = [&](int32_t From, int32_t To) {
    for (int32_t i = From; i <= To; ++i) {
      auto* value = static_cast<const TQVChartValue*>(ItemAt(i));
      Extend(e, value->GetValue(Dimension), i, (value->FOptions & VisibleBit) != 0);
    }
  };
  // With blocks of 100 and the range 150 to 420, firstWhole is 2 and endWhole 4: blocks 2 and 3
  // cover 200 to 399, and the scans take 150 to 199 and 400 to 420.
  const int32_t firstWhole = (First + ExtremesBlockSize - 1) / ExtremesBlockSize;
  const int32_t endWhole = (Last + 1) / ExtremesBlockSize;  // blocks firstWhole..endWhole-1 lie inside
  // Positions have no blocks, and a range without a whole block gains nothing from them, so the
  // values are read one by one.
  if (Dimension >= FNumDimensions || firstWhole >= endWhole) {
    scan(First, Last);
    return e;
  }
  const std::vector<TQVValueExtremes>& blocks = RefreshBlocks(Dimension);
  scan(First, firstWhole * ExtremesBlockSize - 1);
  // Head, blocks and tail are added in index order, which makes the index of equal extremes the
  // first one.
  for (int32_t k = firstWhole; k < endWhole; ++k) Extend(e, blocks[static_cast<size_t>(k)]);
  scan(endWhole * ExtremesBlockSize, Last);
  return e;
}

// ---- searching and sorting

int32_t TQVChartValues::IndexOf(double Value, int32_t Dimension) const {
  // In the sort dimension the answer may be a neighbour instead of a match, so callers that need
  // the exact number must compare it. The scan below answers -1 when nothing matches.
  if (FSorted && Dimension == GetSortByDimension()) return FindClosest(Value);
  int32_t index = 0;
  for (TQVChartValue* value : *this) {
    if (SameValue(value->GetValue(Dimension), Value)) return index;
    ++index;
  }
  return -1;
}

// Without an exact match this answers the next value in sort order: in 10, 20, 30 a search for 12
// gives index 1. Past the end it answers the last index, in an empty collection -1, and in an
// unsorted one -1 too.
int32_t TQVChartValues::FindClosest(double Value) const {
  if (!FSorted) return -1;
  const int32_t d = GetSortByDimension();
  const bool ascending = FSortOrder == soAscending;
  int32_t lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    double number = static_cast<TQVChartValue*>(ItemAt(mid))->GetValue(d);
    if (NumSame(number, Value)) return mid;
    if (ascending ? NumLess(Value, number) : NumLess(number, Value))
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return lo == Count() ? Count() - 1 : lo;
}

// Compares V with the direct neighbours, which is enough while the other values are in order. At
// least two values are needed, as the first position reads index 1. Equal numbers are in order: in
// 10, 20, 30 the middle may become 30 but not 35.
bool TQVChartValues::IsOutOfOrder(int32_t Position, double V) const {
  const int32_t d = GetSortByDimension();
  const int32_t n = Count();
  auto number = [&](int32_t i) { return static_cast<TQVChartValue*>(ItemAt(i))->GetValue(d); };
  if (FSortOrder == soAscending) {
    if (Position == 0) return NumLess(number(1), V);
    if (Position == n - 1) return NumLess(V, number(n - 2));
    return NumLess(V, number(Position - 1)) || NumLess(number(Position + 1), V);
  }
  if (Position == 0) return NumLess(V, number(1));
  if (Position == n - 1) return NumLess(number(n - 2), V);
  return NumLess(number(Position - 1), V) || NumLess(V, number(Position + 1));
}

// The binary search over the values other than the one at Position; answers its new index.
int32_t TQVChartValues::InsertionIndex(int32_t Position, double V) const {
  const int32_t d = GetSortByDimension();
  const bool ascending = FSortOrder == soAscending;
  // Skips Position, so the search sees Count() - 1 values and its result is already the index
  // after the value has left its old place. In 10, 40, 30 the 40 is compared with 10 and 30 and
  // gets index 2.
  auto number = [&](int32_t j) { return static_cast<TQVChartValue*>(ItemAt(j < Position ? j : j + 1))->GetValue(d); };
  int32_t lo = 0, hi = Count() - 2;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    double item = number(mid);
    if (NumSame(V, item)) return mid;
    if (ascending ? NumLess(item, V) : NumLess(V, item))
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return lo;
}

// The caches are marked first for any dimension, while order matters for the sort dimension alone.
// Outside a bracket the value moves at once; inside, a value found out of order is counted,
// because sorting after each change would be slow.
void TQVChartValues::ValueChanged(TQVChartValue* Value, int32_t Index) {
  FNeedMetaUpdate = true;
  BlockChanged(Value);
  if (Index == GetSortByDimension() && FSorted && Count() > 1) {
    if (UpdateCount() == 0) {
      MoveIntoOrder(Value);
    } else if ((FUnordered == 0 || FUnorderedValue != Value) && Value->GetIndex() >= 0 &&
               IsOutOfOrder(Value->GetIndex(), Value->GetValue(Index))) {
      // Settled when the bracket closes (Update). Every pair of neighbours out of order holds a value counted
      // here, so that a bracket that counted none leaves the collection in order.
      FUnorderedValue = FUnordered == 0 ? Value : nullptr;
      ++FUnordered;
    }
  }
  // Inside a bracket the closing of it calls Update instead.
  if (UpdateCount() == 0) Update(Value);
}

void TQVChartValues::MoveIntoOrder(TQVChartValue* Value) {
  const int32_t position = Value->GetIndex();
  const double number = Value->GetValue(GetSortByDimension());
  if (position < 0 || Count() < 2 || !IsOutOfOrder(position, number)) return;
  // With two values the right place is simply the other one.
  const int32_t target = Count() == 2 ? (position + 1) % 2 : InsertionIndex(position, number);
  // Moving the value is part of its change, not a change of its own.
  TFlagScope quiet(FDoNotNotify);
  Value->SetIndex(target);
}

void TQVChartValues::SettleOrder() {
  if (FUnordered == 0) return;
  TQVChartValue* only = FUnordered == 1 ? FUnorderedValue : nullptr;
  // Reset before anything moves, so an Update caused by the move finds nothing left to settle.
  FUnordered = 0;
  FUnorderedValue = nullptr;
  if (!FSorted || Count() < 2) return;
  // One value found out of place is moved to its place, unless another value was out of place beside it (a
  // value in order when it was set, whose neighbour set after it is smaller): then the whole run is sorted.
  if (only != nullptr) {
    MoveIntoOrder(only);
    if (InOrder()) return;
  }
  // The sort is part of the changes that closed the bracket, not a change of its own.
  TFlagScope quiet(FDoNotNotify);
  SortStably();
}

// Neighbours in order prove the whole run in order, at the cost of one pass. Equal numbers pass.
bool TQVChartValues::InOrder() const {
  const int32_t d = GetSortByDimension();
  const bool ascending = FSortOrder == soAscending;
  for (int32_t i = 1, n = Count(); i < n; ++i) {
    const double a = static_cast<TQVChartValue*>(ItemAt(i - 1))->GetValue(d);
    const double b = static_cast<TQVChartValue*>(ItemAt(i))->GetValue(d);
    if (ascending ? NumLess(b, a) : NumLess(a, b)) return false;
  }
  return true;
}

void TQVChartValues::SortStably() {
  const int32_t d = GetSortByDimension();
  const bool ascending = FSortOrder == soAscending;
  TCollection::Sort([d, ascending](const TCollectionItem* A, const TCollectionItem* B) {
    const double a = static_cast<const TQVChartValue*>(A)->GetValue(d);
    const double b = static_cast<const TQVChartValue*>(B)->GetValue(d);
    // Descending swaps the arguments instead of negating the result, because negation would call
    // equal numbers less than each other, which a sort predicate must not do.
    return ascending ? NumLess(a, b) : NumLess(b, a);
  });
}

void TQVChartValues::Sort() { CustomSort(&CompareChartValues); }

void TQVChartValues::KeepSorted() {
  // Any noted disorder is dropped, since InOrder looks at the whole collection anyway.
  FUnordered = 0;
  FUnorderedValue = nullptr;
  // Nothing is reported when nothing moves: turning sorting off, or on for values already in
  // order, is silent.
  if (!FSorted || InOrder()) return;
  // Moving the values is part of this change, reported once.
  {
    TFlagScope quiet(FDoNotNotify);
    SortStably();
  }
  Changed();
}

void TQVChartValues::SetSorted(bool Value) {
  if (Value == FSorted) return;
  FSorted = Value;
  KeepSorted();
}

void TQVChartValues::SetSortOrder(TSortOrder Value) {
  if (Value == FSortOrder) return;
  FSortOrder = Value;
  KeepSorted();
}

void TQVChartValues::CustomSort(TValuesSortCompare SCompare) {
  // A collection marked sorted is left alone, so code that wants a new order has to clear FSorted
  // first, as SetSortByDimension does.
  if (FSorted || Count() < 2) return;
  if (SCompare == nullptr) SCompare = &CompareChartValues;
  TCollectionUpdate bracket(*this);
  QuickSort(0, Count() - 1, SCompare);
  // Set before the bracket closes, with the disorder count cleared, so that closing it keeps the
  // order SCompare produced.
  FSorted = true;
  FUnordered = 0;
}

// The partition steps of the classic quicksort; the smaller part is sorted by recursion and the larger one
// by the loop, which bounds the depth. The parts are disjoint, so the order of sorting them does not change
// the result.
void TQVChartValues::QuickSort(int32_t L, int32_t R, TValuesSortCompare SCompare) {
  while (L < R) {
    int32_t i = L, j = R;
    // The sum is formed unsigned, as two large int32 indexes could overflow.
    auto p = static_cast<int32_t>((static_cast<uint32_t>(L) + static_cast<uint32_t>(R)) >> 1);
    do {
      while (SCompare(this, i, p) < 0) ++i;
      while (SCompare(this, j, p) > 0) --j;
      if (i <= j) {
        if (i != j) ExchangeValues(i, j);
        // The pivot is known by its index because SCompare reads the collection, so p must follow
        // it. With p at 2, exchanging 2 and 5 moves the pivot to 5.
        if (p == i)
          p = j;
        else if (p == j)
          p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - L < R - i) {
      if (L < j) QuickSort(L, j, SCompare);
      L = i;
    } else {
      if (i < R) QuickSort(i, R, SCompare);
      R = j;
    }
  }
}

void TQVChartValues::ExchangeValues(int32_t I, int32_t J) { TGCollection::Exchange(I, J); }

// ---- settings

void TQVChartValues::SetLimit(int32_t Value) {
  // A negative limit becomes 0, which means no limit.
  Value = std::max(Value, 0);
  if (Value == FLimit) return;
  FLimit = Value;
  // A lowered limit cuts from the end: five values under a limit of 3 lose indexes 4 and 3. A
  // value added beyond the limit pushes out one from the front instead.
  if (Value != 0 && Value < Count()) {
    TCollectionUpdate bracket(*this);
    while (Count() > Value) Delete(Count() - 1);
  }
}

void TQVChartValues::SetSortByDimension(int32_t Value) {
  Value = std::clamp(Value, 0, std::max(FNumDimensions - 1, 0));
  if (Value == FSortByDimension) return;
  FSortByDimension = Value;
  if (FSorted) {
    // Sort orders only a collection that is not sorted yet and of at least two values; a shorter one is in
    // order already, and any collection stays sorted by the new dimension.
    FSorted = false;
    Sort();
    FSorted = true;
  }
  Changed();
}

// Stands for dimension 0 alone; the other dimensions are set through SetDateTimeAxes.
bool TQVChartValues::GetIsDateTime() const { return FDateTimeAxes.Contains(0); }

void TQVChartValues::SetIsDateTime(bool Value) {
  if (Value == GetIsDateTime()) return;
  if (Value)
    FDateTimeAxes.Include(0);
  else
    FDateTimeAxes.Exclude(0);
  Changed();
}

void TQVChartValues::SetDateTimeAxes(TQVDateTimeDimensions Value) {
  if (Value == FDateTimeAxes) return;
  FDateTimeAxes = Value;
  Changed();
}

void TQVChartValues::SetDimensionCount(int32_t Value) {
  // Values already stored keep their own number count; for a dimension they lack, GetValue answers
  // their position.
  FNumDimensions = std::max(Value, 1);
  // The kept dimensions may no longer exist, so the block cache starts over.
  FBlocks.reset();
  FSortByDimension = std::min(FSortByDimension, FNumDimensions - 1);
  FNeedMetaUpdate = true;
}

void TQVChartValues::SelectAll() {
  // Goes through SetOption, so values already selected do nothing, and the others report
  // themselves to the chart unless the caller holds a bracket open.
  for (int32_t i = 0; i < Count(); ++i) GetItem(i)->SetOption(cvoSelected, true);
}

void TQVChartValues::SelectNone() {
  for (int32_t i = 0; i < Count(); ++i) GetItem(i)->SetOption(cvoSelected, false);
}

void TQVChartValues::Loaded() {
  for (int32_t i = 0; i < Count(); ++i) GetItem(i)->Loaded();
}

// ---- notifications

void TQVChartValues::CountOptions(uint8_t OldOptions, uint8_t NewOptions) noexcept {
  if ((OldOptions ^ NewOptions) & VisibleBit) FVisibleCount += (NewOptions & VisibleBit) ? 1 : -1;
  if ((OldOptions ^ NewOptions) & SelectedBit) FSelCount += (NewOptions & SelectedBit) ? 1 : -1;
}

void TQVChartValues::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TGCollection::Notify(Item, Action);
  // Done before the quiet test, so the pointer never outlives its value. FUnordered keeps its
  // count, and SettleOrder then sorts the whole run.
  if (Action == cnExtracting && Item == FUnorderedValue) FUnorderedValue = nullptr;
  // A quiet section skips the counting below, so it may cover moves but no additions or removals.
  if (FDoNotNotify) return;
  auto* value = static_cast<TQVChartValue*>(Item);
  switch (Action) {
    case cnAdded:
      // The first colour of a new value is not a change of it.
      value->FColor = FOwnerChart != nullptr ? FOwnerChart->GetValueColor() : GetChartColor();
      CountOptions(0, value->FOptions);
      // A value inserted anywhere counts in the metadata from now on.
      FNeedMetaUpdate = true;
      if (FLimit > 0 && Count() > FLimit) {
        // The oldest value goes; a value inserted at the front is not the oldest.
        Delete(value->GetIndex() == 0 ? 1 : 0);
      }
      break;
    case cnExtracting:
      FNeedMetaUpdate = true;
      // The value leaves the counts here and not at cnDeleting, so it is not subtracted twice.
      CountOptions(value->FOptions, 0);
      break;
    case cnDeleting:
      FNeedMetaUpdate = true;
      break;
  }
  // The handler is called last and finds counts and limit already settled.
  if (FOnNotify) FOnNotify(value, Action);
}

void TQVChartValues::Update(TCollectionItem* Item) {
  // Order is settled before the chart is told, so the chart does not read values in a passing
  // disorder. This happens in a quiet section too.
  SettleOrder();
  TGCollection::Update(Item);
  if (FDoNotNotify) return;
  if (FOwnerChart != nullptr) FOwnerChart->Changed(static_cast<TQVChartValue*>(Item));
}

void TQVChartValues::SelectionChanged(TQVChartValue* Value) {
  // Relies on the flag having flipped already and on one call for each flip. Inside a bracket the
  // count goes on while the chart gets no separate call.
  FSelCount += Value->GetSelected() ? 1 : -1;
  if (UpdateCount() == 0 && FOwnerChart != nullptr) FOwnerChart->ValueSelectionChanged(Value);
}

void TQVChartValues::VisibleChanged(TQVChartValue* Value) {
  // Visibility changes no extreme, but the blocks also keep the number of hidden values.
  BlockChanged(Value);
  FVisibleCount += Value->GetVisible() ? 1 : -1;
  if (UpdateCount() == 0 && FOwnerChart != nullptr) FOwnerChart->ValueVisibleChanged(Value);
}

void TQVChartValues::Published(TPropertyList& List) {
  // Setting these acts at once on the values present: a limit trims them and Sorted orders them.
  List.Add("Limit", &TQVChartValues::GetLimit, &TQVChartValues::SetLimit).Default(0);
  List.Add("Sorted", &TQVChartValues::GetSorted, &TQVChartValues::SetSorted).Default(false);
  List.Add("SortOrder", &TQVChartValues::GetSortOrder, &TQVChartValues::SetSortOrder).Default(soAscending);
}

}  // namespace qv
