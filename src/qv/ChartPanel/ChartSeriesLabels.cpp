// TQVCustomChart: the text of values (value labels, legend lines) and the captions axes take for their ticks.

#include <string>

#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartLegend.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/rtl/SysUtils.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"

namespace qv {

// The number comes from the collection's default dimension. Percent styles divide by the sum of
// absolute numbers, so signs survive: 30 and -10 share a sum of 40 and read 75.00 % and -25.00 %.
std::string TQVCustomChart::FormatValue(const TQVChartValue* Value, TQVLegendTextStyle TextStyle) const {
  if (Value == nullptr) return {};
  const double number = Value->GetDefValue();
  // The number as the vertical axis writes its labels.
  auto valueText = [this, number] {
    return FormatLabelNumber(FVerticalAxis == nullptr ? std::string() : FVerticalAxis->GetFormat(), number);
  };
  // The share of the collection's absolute sum; nothing to share out of a sum of 0.
  auto percentText = [this, Value, number] {
    // A value that belongs to no chart collection is measured against this series' own values.
    const TQVChartValues* values = Value->GetCollection() != nullptr ? Value->GetCollection() : FValues.get();
    const double sum = values->GetAbsSum(values->GetDefaultDimension());
    return Format("%.2f %%", {sum == 0 ? 0.0 : number / sum * 100});
  };
  const std::string& caption = Value->GetCaption();
  switch (TextStyle) {
    case ltsCaption:
      return caption;
    case ltsValue:
      return valueText();
    case ltsValueCaption:
      return valueText() + " " + caption;
    case ltsCaptionValue:
      return caption + " " + valueText();
    case ltsPercent:
      return percentText();
    case ltsPercentCaption:
      return percentText() + " " + caption;
    case ltsCaptionPercent:
      return caption + " " + percentText();
  }
  return {};
}

// An empty caption returns before the text is measured or the canvas state is touched.
void TQVCustomChart::DrawLabel(TCanvas& Canvas, const std::string& Caption, float X, float Y, float AOpacity) {
  if (Caption.empty()) return;
  const float width = Canvas.TextWidth(Caption);
  TRectF r(X, Y, X + width, Y + Canvas.TextHeight(Caption));
  // Centred on (X, Y): half the text to the left, half a line up.
  r.Offset(-width / 2, -Canvas.TextHeight("W") / 2);
  TCanvasStateGuard state(Canvas);
  Canvas.SetFill(FFontFill.get());
  Canvas.FillText(r, Caption, false, AOpacity, {}, txCenter, txCenter);
}

void TQVCustomChart::DrawLabel(TCanvas& Canvas, const std::string& Caption, const TRectF& ARect, float AOpacity) {
  if (Caption.empty()) return;
  TCanvasStateGuard state(Canvas);
  Canvas.SetFill(FFontFill.get());
  Canvas.FillText(ARect, Caption, true, AOpacity, {}, txCenter, txCenter);
}

// The text follows the series' label style and the opacity comes from the value itself; a style
// that yields no text ends in the overload's test for an empty caption.
void TQVCustomChart::DrawLabel(TCanvas& Canvas, const TQVChartValue* Value, float X, float Y) {
  if (Value == nullptr) return;
  DrawLabel(Canvas, FormatValue(Value, FValueLabelStyle), X, Y, Value->GetOpacity());
}

void TQVCustomChart::DrawLabel(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  if (Value == nullptr) return;
  DrawLabel(Canvas, FormatValue(Value, FValueLabelStyle), ARect, Value->GetOpacity());
}

// Index is a cursor that the caller keeps between ticks. It moves downwards only, so ticks have to
// be asked for from the highest to the lowest, over values that ascend in the axis' dimension.
// With numbers 1, 3, 5, Index 2 and a tick at 3.5, it steps to 1 and stops there, because 3 is not
// above 3.5. It never goes below 0, so a tick under the first value still gets the first caption.
std::string TQVCustomChart::GetAxisCaption(const TQVChartAxis* Axis, int32_t& Index, double Value) const {
  const TQVChartValues& values = *FValues;
  const int32_t count = values.Count();
  if (values.GetDimensionCount() < 2) {
    // The index is the position.
    while (Index > 0 && Index > Value) --Index;
  } else {
    const int32_t dim = Axis != nullptr ? Axis->GetDimension() : 0;
    // An index beyond the values counts as above every tick.
    while (Index > 0 && (Index >= count || values.GetItem(Index)->GetValue(dim) > Value)) --Index;
  }
  // Index can still be outside the values here: in an empty collection, when it came in negative,
  // or when the position branch left it above the last value.
  return Index >= 0 && Index < count ? values.GetItem(Index)->GetCaption() : std::string();
}

std::string GetLegendText(const TQVCustomChart* Chart, const TQVChartValue* Value, TQVLegendStyle LegendStyle,
                          TQVLegendTextStyle TextStyle) {
  if (Chart == nullptr) return {};
  // Settled before the switch, so the automatic style does not arrive there.
  if (LegendStyle == lsAutomatic)
    LegendStyle = IsLegendShowingCharts(Chart->GetPanel(), lsAutomatic) ? lsCharts : lsValues;
  auto name = [Chart] {
    if (!Chart->GetCaption().empty()) return Chart->GetCaption();
    if (!Chart->GetName().empty()) return Chart->GetName();
    return Chart->ClassName();
  };
  switch (LegendStyle) {
    case lsCharts:
      return name();
    case lsChartsLastValue: {
      const TQVChartValues* values = Chart->GetValues();
      if (values->Count() == 0) return name();
      // Last means last by position, whatever Value was passed; in a sorted collection that is the
      // end of the sort order.
      return name() + " " + Chart->FormatValue(values->GetItem(values->Count() - 1), TextStyle);
    }
    case lsValues:
      // A null Value gives empty text through FormatValue.
      return Chart->FormatValue(Value, TextStyle);
    case lsAutomatic:
      break;
  }
  return {};
}

}  // namespace qv
