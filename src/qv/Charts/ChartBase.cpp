/*
 * Builds the typed value and collection classes on top of the untyped numbers that TQVChartValue
 * and TQVChartValues store, and adjusts what TQVChart publishes. Adding goes from a typed Add
 * through the base collection, which takes plain numbers per dimension, and comes back through As
 * as the typed value. The dimension numbers held by the collections (FXDim, FYDim) tie both sides
 * together. Point values also depend on the series that owns them: GetPointOwner supplies the
 * marker size, which both the hit test and the widening of the axis range read.
 */
#include "qv/Charts/ChartBase.h"

#include <algorithm>
#include <cmath>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/SeriesPass/AxisMapping.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/rtl/Exceptions.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Properties.h"

namespace qv {

// In these definitions the collection classes pass null where the value classes pass MakeInstance,
// and name their creator in the last argument instead. A null in the fourth place belongs to a
// class that declares no Published function of its own.
QV_DEFINE_CLASS(TQVChart, TQVCustomChart, (MakeInstance<TQVChart, TComponent>), &TQVChart::Published, ctCustom)

QV_DEFINE_CLASS(TQV2DChartValue, TQVChartValue, (MakeInstance<TQV2DChartValue, TCollection>),
                &TQV2DChartValue::Published, 0)
QV_DEFINE_CLASS(TQV2DChartValues, TQVChartValues, nullptr, &TQV2DChartValues::Published,
                QV_CHART_VALUES_CREATOR(TQV2DChartValues))
QV_DEFINE_CLASS(TQV3DChartValue, TQV2DChartValue, (MakeInstance<TQV3DChartValue, TCollection>),
                &TQV3DChartValue::Published, 0)
QV_DEFINE_CLASS(TQV3DChartValues, TQV2DChartValues, nullptr, &TQV3DChartValues::Published,
                QV_CHART_VALUES_CREATOR(TQV3DChartValues))
QV_DEFINE_CLASS(TQV2DImageChartValue, TQV2DChartValue, (MakeInstance<TQV2DImageChartValue, TCollection>),
                &TQV2DImageChartValue::Published, 0)
QV_DEFINE_CLASS(TQV2DImageChartValues, TQV2DChartValues, nullptr, nullptr,
                QV_CHART_VALUES_CREATOR(TQV2DImageChartValues))
QV_DEFINE_CLASS(TQVPointChartValue, TQV2DImageChartValue, (MakeInstance<TQVPointChartValue, TCollection>), nullptr, 0)
QV_DEFINE_CLASS(TQVPointChartValues, TQV2DImageChartValues, nullptr, nullptr,
                QV_CHART_VALUES_CREATOR(TQVPointChartValues))

// The line and area series register after TQVChart in their own unit; naming it there too keeps the
// registry's order whichever unit starts first.
static const TChartRegistration ChartRegistration(TQVChart::StaticClass());

namespace {}  // namespace

// ---- TQVChart

void TQVChart::Published(TPropertyList& List) {
  // This has to come first: the Find calls below change entries that it puts in the list, and
  // their results are used without a null check, so a property renamed there must be renamed here
  // too.
  TQVCustomChart::PublishChartProperties(List);
  // The colour has no default: black, or any colour the brush started with, comes back as it was instead of
  // the next colour of the rotation a new series takes.
  List.Find("Color")->NoDefault().StoredTest = nullptr;
  // Shown only in the designer: a form saved there reads back at run time without sample values.
  List.Find("Preview")->Default(true);
  // Written when the series has a colour of its own; a colour taken from the panel is the panel's to store,
  // and writing it would make the reader clear ParentSelectionColor.
  List.Find("SelectionColor")->StoredTest = [](const TObject& Chart) {
    return !static_cast<const TQVCustomChart&>(Chart).GetParentSelectionColor();
  };
  // On a panel the series is laid out by the panel (aligned to its plot, without hit test): its place and
  // size are the panel's, not settings of its own.
  for (const char* name : {"Align", "HitTest", "Position", "Width", "Height"})
    List.Find(name)->StoredOnlyIf(
        [](const TObject& Chart) { return static_cast<const TQVCustomChart&>(Chart).GetPanel() == nullptr; });
}

void TQVChart::DrawAlignedLabel(TCanvas& Canvas, const std::string& Text, const TRectF& ARect,
                                T2DTextAlignment Alignment, float Opacity) {
  DrawAlignedText(Canvas, GetFontFill(), Text, TRectD::From(ARect), Alignment, Opacity);
}

// Taking the smaller of both ends makes the direction irrelevant. With v = 5 and other = -3 as a
// size the ends are 5 and 2, so the minimum is 2; with other = 8 as an end dimension it is 5.
double ExtentMinimum(const TQVChartValue* Value, int32_t Index, int32_t OtherDim, bool IsSize) noexcept {
  const double v = Value->GetValue(Index), other = Value->GetValue(OtherDim);
  return std::min(v, IsSize ? v + other : other);
}

// The counterpart of ExtentMinimum, to be called with the same OtherDim and IsSize: v = 5 with a
// size of -3 gives 5, and with an end of 8 gives 8.
double ExtentMaximum(const TQVChartValue* Value, int32_t Index, int32_t OtherDim, bool IsSize) noexcept {
  const double v = Value->GetValue(Index), other = Value->GetValue(OtherDim);
  return std::max(v, IsSize ? v + other : other);
}

// Replaces the stored numbers without comparing them with what was there, so merging several
// values is up to the caller. An index that is negative or beyond either array is ignored, and a
// bound that Data does not ask for keeps its number.
void StoreExtent(TValueMetaData Data, int32_t Index, double Minimum, double Maximum, TQVChartValueTypeArray& Minima,
                 TQVChartValueTypeArray& Maxima) noexcept {
  if (Index < 0 || static_cast<size_t>(Index) >= Minima.size() || static_cast<size_t>(Index) >= Maxima.size()) return;
  const auto i = static_cast<size_t>(Index);
  if (Data.Contains(vmdMinimum)) Minima[i] = Minimum;
  if (Data.Contains(vmdMaximum)) Maxima[i] = Maximum;
}

void TQVChart::FillPreviewValues(const std::function<void()>& Fill) {
  if (ComponentState().Contains(csLoading)) return;
  try {
    // The bracket lives only inside the try block. It has ended before SetPreview(true) runs on
    // either path: at the closing brace when Fill succeeds, or by unwinding before the handler is
    // entered. Moving it out of the block would let the update end after the flag is set.
    TCollectionUpdate bracket(*GetValues());
    Fill();
  } catch (...) {
    SetPreview(true);
    throw;
  }
  // Adding values cleared the flag; these are still preview values.
  SetPreview(true);
}

// ---- TQV2DChartValue

TQV2DChartValue::TQV2DChartValue(TCollection* Collection) : TQVChartValue(Collection) {
  // A value on its own has no collection to give it a dimension count, so it makes room for X and
  // Y itself; GetX and GetY read dimensions 0 and 1.
  if (GetCollection() == nullptr) Dimensions().Resize(2);
}

// GetDefValue and SetDefValue both go through here, so Value follows the collection if its default
// dimension is changed; the 1 is Y, for a value on its own.
int32_t TQV2DChartValue::DefDimension() const noexcept {
  TQVChartValues* values = GetCollection();
  return values != nullptr ? values->GetDefaultDimension() : 1;
}

double TQV2DChartValue::GetDefValue() const { return GetValue(DefDimension()); }

void TQV2DChartValue::SetDefValue(double Value) { SetValue(DefDimension(), Value); }

bool TQV2DChartValue::Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const {
  // The doubles are narrowed to float before the comparison because SelRect holds floats. A value
  // of 0.1 then equals an edge given as 0.1f, whereas the unrounded double would lie just beside
  // it.
  const TPointF point(static_cast<float>(GetX()), static_cast<float>(GetY()));
  return SelectionResult(PtInQVRect(point, SelRect), GetSelected(), Action);
}

void TQV2DChartValue::Published(TPropertyList& List) {
  using V = TQV2DChartValue;
  // Y is Value; writing both would say it twice.
  List.Add("Value", &V::GetDefValue, &V::SetDefValue).Stored(false);
  List.Add("X", &V::GetX, &V::SetX).Default(0.0);
  List.Add("Y", &V::GetY, &V::SetY).Default(0.0);
  // Both are date-time views of the numbers behind X and Y, so storing them would write the same
  // data twice.
  List.Add("XAsDateTime", &V::GetXAsDateTime, &V::SetXAsDateTime).Stored(false);
  List.Add("YAsDateTime", &V::GetYAsDateTime, &V::SetYAsDateTime).Stored(false);
}

// ---- TQV2DChartValues

TQV2DChartValues::TQV2DChartValues(TPersistent* AOwner, TClass ValueClass) : TQVChartValues(AOwner, ValueClass) {
  // FXDim and FYDim get their initial values only after the base constructor has returned, so
  // these settings belong in this body. The count comes first, so that dimensions 0 and 1 exist
  // before they are given their roles.
  SetDimensionCount(2);
  SetTimeDimension(FXDim);
  SetDefaultDimension(FYDim);
}

TQV2DChartValue* TQV2DChartValues::Add2D(double X, double Y, const std::string& Caption, TAlphaColor Color) {
  return As<TQV2DChartValue>(TQVChartValues::Add({X, Y}, Caption, Color));
}

// The base class has to be named: this Add hides the inherited one, and a plain Add() would call
// itself without end. The other typed forwarders below are qualified for the same reason.
TQV2DChartValue* TQV2DChartValues::Add() { return As<TQV2DChartValue>(TQVChartValues::Add()); }

TQV2DChartValue* TQV2DChartValues::Add(double Value, const std::string& Caption, TAlphaColor Color) {
  // The new point gets the current maximum itself, not the next step after it: in a plain
  // two-dimensional collection with X = 1, 4, 2 it lands at X = 4. An empty collection has no
  // maximum to ask for, hence the 0.
  return Add2D(Count() == 0 ? 0.0 : GetMaxValue(FXDim), Value, Caption, Color);
}

TQV2DChartValue* TQV2DChartValues::Add(double X, double Y, const std::string& Caption, TAlphaColor Color) {
  return Add2D(X, Y, Caption, Color);
}

void TQV2DChartValues::Add(std::span<const double> Xs, std::span<const double> Ys) {
  // The check must precede AddRows, which is given the length of Xs alone; with a shorter Ys the
  // callback would read past its end.
  CheckColumns({Xs.size(), Ys.size()}, "X and Y");
  AddRows(Xs.size(), [&, x = FXDim, y = FYDim](size_t Row, double* Numbers) {
    Numbers[x] = Xs[Row];
    Numbers[y] = Ys[Row];
  });
}

TQV2DChartValue* TQV2DChartValues::Insert(int32_t Index) { return As<TQV2DChartValue>(TQVChartValues::Insert(Index)); }

TQV2DChartValue* TQV2DChartValues::FindItemID(int32_t ID) const {
  return As<TQV2DChartValue>(TQVChartValues::FindItemID(ID));
}

TQV2DChartValue* TQV2DChartValues::GetItem(int32_t Index) const {
  return As<TQV2DChartValue>(TQVChartValues::GetItem(Index));
}

TXYSet TQV2DChartValues::GetDateTimeAxes() const noexcept {
  // The two set types are converted through their bits, so the members of TXYSet must keep the
  // positions of dimensions 0 and 1. The mask drops higher dimensions: date-time dimensions 0 and
  // 2 are the number 5, and 5 & 3 = 1 leaves X alone.
  return TXYSet::FromInt(TQVChartValues::GetDateTimeAxes().ToInt() & TXYSet{xyX, xyY}.ToInt());
}

void TQV2DChartValues::SetDateTimeAxes(TXYSet Value) {
  // The set handed on has bits for X and Y only. Reading and writing back through this pair does
  // not carry over a date-time mark on a higher dimension; three-dimensional values have their own
  // pair for that.
  TQVChartValues::SetDateTimeAxes(TQVDateTimeDimensions::FromInt(Value.ToInt()));
}

void TQV2DChartValues::Published(TPropertyList& List) {
  using V = TQV2DChartValues;
  List.Add("SortByDimension", &V::GetSortByDimension, &V::SetSortByDimension).Default(0);
  List.Add("DateTimeAxes", &V::GetDateTimeAxes, &V::SetDateTimeAxes);
}

// ---- TQV3DChartValue

TQV3DChartValue::TQV3DChartValue(TCollection* Collection) : TQV2DChartValue(Collection) {
  // The base constructor has already made room for two numbers in a value without a collection;
  // this extends it for Z.
  if (GetCollection() == nullptr) Dimensions().Resize(3);
}

void TQV3DChartValue::Published(TPropertyList& List) {
  List.Add("Z", &TQV3DChartValue::GetZ, &TQV3DChartValue::SetZ).Default(0.0);
}

// ---- TQV3DChartValues

TQV3DChartValues::TQV3DChartValues(TPersistent* AOwner, TClass ValueClass) : TQV2DChartValues(AOwner, ValueClass) {
  // Raises the count of 2 set by the base constructor. The time and default dimensions stay as set
  // there, so Value is still Y.
  SetDimensionCount(3);
}

TQV3DChartValue* TQV3DChartValues::Add() { return As<TQV3DChartValue>(TQVChartValues::Add()); }

TQV3DChartValue* TQV3DChartValues::Add(double Value, const std::string& Caption, TAlphaColor Color) {
  // Leaves the choice of X to the two-dimensional form. Without the qualifier the call would pick
  // this same overload and recurse.
  return As<TQV3DChartValue>(TQV2DChartValues::Add(Value, Caption, Color));
}

TQV3DChartValue* TQV3DChartValues::Add(double X, double Y, const std::string& Caption, TAlphaColor Color) {
  return As<TQV3DChartValue>(Add2D(X, Y, Caption, Color));
}

TQV3DChartValue* TQV3DChartValues::Add(double X, double Y, double Z, const std::string& Caption, TAlphaColor Color) {
  return As<TQV3DChartValue>(TQVChartValues::Add({X, Y, Z}, Caption, Color));
}

TQV3DChartValue* TQV3DChartValues::Insert(int32_t Index) { return As<TQV3DChartValue>(TQVChartValues::Insert(Index)); }

TQV3DChartValue* TQV3DChartValues::FindItemID(int32_t ID) const {
  return As<TQV3DChartValue>(TQVChartValues::FindItemID(ID));
}

TQV3DChartValue* TQV3DChartValues::GetItem(int32_t Index) const {
  return As<TQV3DChartValue>(TQVChartValues::GetItem(Index));
}

TXYZSet TQV3DChartValues::GetDateTimeAxes() const noexcept {
  // As in the two-dimensional form, with Z let through: date-time dimensions 0, 2 and 3 are the
  // number 13, and 13 & 7 = 5 leaves X and Z.
  return TXYZSet::FromInt(TQVChartValues::GetDateTimeAxes().ToInt() & TXYZSet{xyzX, xyzY, xyzZ}.ToInt());
}

void TQV3DChartValues::SetDateTimeAxes(TXYZSet Value) {
  TQVChartValues::SetDateTimeAxes(TQVDateTimeDimensions::FromInt(Value.ToInt()));
}

void TQV3DChartValues::Published(TPropertyList& List) {
  // Uses the name already published for two-dimensional values, but with the accessors that let Z
  // through.
  List.Add("DateTimeAxes", &TQV3DChartValues::GetDateTimeAxes, &TQV3DChartValues::SetDateTimeAxes);
}

// ---- TQV2DImageChartValue

void TQV2DImageChartValue::SetImageIndex(int32_t Value) {
  // Clamping comes before the comparison, so setting -5 on a value that has no image counts as
  // unchanged and reports nothing.
  if (Value < -1) Value = -1;
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  Changed(false);
}

void TQV2DImageChartValue::Assign(const TPersistent* Source) {
  // The field is copied directly, without the report SetImageIndex would make, and is in place
  // before the base assignment runs. A null source or one of another class leaves the index alone
  // and is still passed on to the base.
  if (Source != nullptr && Source->InheritsFrom(TQV2DImageChartValue::StaticClass()))
    FImageIndex = static_cast<const TQV2DImageChartValue*>(Source)->FImageIndex;
  TQV2DChartValue::Assign(Source);
}

void TQV2DImageChartValue::Published(TPropertyList& List) {
  List.Add("ImageIndex", &TQV2DImageChartValue::GetImageIndex, &TQV2DImageChartValue::SetImageIndex);
}

// ---- TQV2DImageChartValues

TQV2DImageChartValue* TQV2DImageChartValues::AddImage(double X, double Y, const std::string& Caption, TAlphaColor Color,
                                                      int32_t ImageIndex) {
  // The bracket stays open until the function returns, so adding the value and setting its index
  // fall into the same update.
  TCollectionUpdate bracket(*this);
  TQV2DImageChartValue* value = As<TQV2DImageChartValue>(Add2D(X, Y, Caption, Color));
  value->SetImageIndex(ImageIndex);
  return value;
}

TQV2DImageChartValue* TQV2DImageChartValues::Add() { return As<TQV2DImageChartValue>(TQVChartValues::Add()); }

TQV2DImageChartValue* TQV2DImageChartValues::Add(double Value, const std::string& Caption, TAlphaColor Color,
                                                 int32_t ImageIndex) {
  return AddImage(Count() == 0 ? 0.0 : GetMaxValue(FXDim), Value, Caption, Color, ImageIndex);
}

TQV2DImageChartValue* TQV2DImageChartValues::Add(double X, double Y, const std::string& Caption, TAlphaColor Color,
                                                 int32_t ImageIndex) {
  return AddImage(X, Y, Caption, Color, ImageIndex);
}

TQV2DImageChartValue* TQV2DImageChartValues::Insert(int32_t Index) {
  return As<TQV2DImageChartValue>(TQVChartValues::Insert(Index));
}

TQV2DImageChartValue* TQV2DImageChartValues::FindItemID(int32_t ID) const {
  return As<TQV2DImageChartValue>(TQVChartValues::FindItemID(ID));
}

TQV2DImageChartValue* TQV2DImageChartValues::GetItem(int32_t Index) const {
  return As<TQV2DImageChartValue>(TQVChartValues::GetItem(Index));
}

// ---- TQVPointChartValue

bool TQVPointChartValue::Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const {
  // A value without a collection, or in one of another kind, gives null here and falls back to the
  // point test. GetPointOwner may raise EInvalidCast, so the hit test can too. Once owner is set,
  // the chart is not null either, as GetPointOwner obtained it from the same GetOwnerChart.
  auto* values = dynamic_cast<const TQVPointChartValues*>(GetCollection());
  const IQVPointChartOwner* owner = values != nullptr ? values->GetPointOwner() : nullptr;
  if (owner == nullptr) return TQV2DChartValue::Selectable(SelRect, Action);
  const TQVCustomChart* chart = values->GetOwnerChart();
  const double x = GetX(), y = GetY();
  if (owner->GetFixedSizePoints()) {
    // The marker is a pixel size: its extent in axis units is taken at the value through the axes' mapping,
    // which also holds on logarithmic axes.
    auto extent = [](const TQVChartAxis* Axis, double Value, float Pixels, double& Lo, double& Hi) {
      // Without an axis there is no mapping, so the marker shrinks to its coordinate in this
      // direction.
      if (Axis == nullptr) {
        Lo = Hi = Value;
        return;
      }
      const TAxisMapping m(*Axis, Axis->GetMappingRect());
      // Both edges are mapped back separately because on a logarithmic axis they lie at different
      // distances from the value. On a linear axis with 10 pixels per unit, a 6-pixel marker at
      // pixel 100 spans pixels 97 to 103, which is 0.6 units.
      const double p = m.ToExactPixel(Value);
      Lo = m.ToValue(p - Pixels / 2.0);
      Hi = m.ToValue(p + Pixels / 2.0);
    };
    double x0, x1, y0, y1;
    extent(chart->GetHorizontalAxis(), x, owner->GetPointWidth(), x0, x1);
    extent(chart->GetVerticalAxis(), y, owner->GetPointHeight(), y0, y1);
    // FixRect puts the edges in order: where values fall as pixels rise, as on an upward vertical
    // axis, the edge named Lo comes back larger than Hi.
    return TQVChartValue::Selectable(SelRect, FixRect(QVRect(x0, y0, x1, y1)), Action);
  }
  // The size is already in axis units here, so half of it is applied directly: a width of 2 at X =
  // 5 covers 4 to 6.
  const double w = owner->GetPointWidth() / 2.0, h = owner->GetPointHeight() / 2.0;
  return TQVChartValue::Selectable(SelRect, QVRect(x - w, y - h, x + w, y + h), Action);
}

// ---- TQVPointChartValues

TQVPointChartValue* TQVPointChartValues::Add() { return As<TQVPointChartValue>(TQVChartValues::Add()); }

TQVPointChartValue* TQVPointChartValues::Add(double Value, const std::string& Caption, TAlphaColor Color, int32_t) {
  return As<TQVPointChartValue>(TQV2DImageChartValues::Add(Value, Caption, Color, -1));
}

TQVPointChartValue* TQVPointChartValues::Add(double X, double Y, const std::string& Caption, TAlphaColor Color,
                                             int32_t) {
  return As<TQVPointChartValue>(AddImage(X, Y, Caption, Color, -1));
}

TQVPointChartValue* TQVPointChartValues::Insert(int32_t Index) {
  return As<TQVPointChartValue>(TQVChartValues::Insert(Index));
}

TQVPointChartValue* TQVPointChartValues::FindItemID(int32_t ID) const {
  return As<TQVPointChartValue>(TQVChartValues::FindItemID(ID));
}

TQVPointChartValue* TQVPointChartValues::GetItem(int32_t Index) const {
  return As<TQVPointChartValue>(TQVChartValues::GetItem(Index));
}

const IQVPointChartOwner* TQVPointChartValues::GetPointOwner() const {
  const TQVCustomChart* chart = GetOwnerChart();
  if (chart == nullptr) return nullptr;
  // A cast across to an interface that TQVCustomChart itself does not have; it succeeds for a
  // series class that implements it, and this unit needs no point series header. A null result of
  // this function therefore means no owning series, since a series of the wrong kind raises
  // instead.
  auto* owner = dynamic_cast<const IQVPointChartOwner*>(chart);
  if (owner == nullptr)
    throw EInvalidCast("Invalid class typecast: " + chart->ClassName() + " is not a TQVCustomPointChart (" +
                       GetNamePath() + " holds point values)");
  return owner;
}

void TQVPointChartValues::CalculateMetaData() const {
  // The base has to run first, because the ranges it leaves in MinValues and MaxValues are what is
  // widened below.
  TQV2DImageChartValues::CalculateMetaData();
  double w = 10, h = 10;
  if (const IQVPointChartOwner* owner = GetPointOwner()) {
    // A size in pixels says nothing about axis units: a 6-pixel marker must not widen data of 0..1 to
    // -3..4. Fixed-size markers get no widening.
    const bool pixels = owner->GetFixedSizePoints();
    w = pixels ? 0 : owner->GetPointWidth() / 2.0;
    h = pixels ? 0 : owner->GetPointHeight() / 2.0;
  }
  TQVChartValueTypeArray& minimum = MinValues();
  TQVChartValueTypeArray& maximum = MaxValues();
  // Dimensions 0 and 1 are written without further checks, so both arrays must hold them;
  // otherwise the ranges stay as the base left them.
  if (minimum.size() < 2 || maximum.size() < 2) return;
  // With a marker of 4 by 2 axis units, X from 0 to 10 becomes -2 to 12, and Y from 0 to 5 becomes
  // -1 to 6.
  maximum[0] += w;
  minimum[0] -= w;
  maximum[1] += h;
  minimum[1] -= h;
}

}  // namespace qv
