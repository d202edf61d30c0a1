// The series' part of the panel's data hint: the value nearest the mouse and the text that describes it.

#include <algorithm>
#include <cmath>

#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/rtl/DateUtils.h"
#include "qv/rtl/SysUtils.h"

namespace qv {

namespace {

// Values whose shapes are tested one by one when the mouse is over no value's point (bars, slices, bubbles);
// a window of more values is only searched by point.
constexpr int32_t MaxShapeTests = 20000;
// Values a point search looks at around the mouse's X at most: a dense series has thousands within a few
// pixels, and the search runs with every mouse move and every paint; the values nearest in X are those.
constexpr int32_t MaxPointTests = 8192;
// Values of a series not sorted by X that a point search tests one by one at most.
constexpr int32_t MaxUnsortedTests = 200000;

int32_t LowerBoundX(const TQVChartValues& Values, int32_t First, int32_t Last, double X) {
  int32_t lo = First, hi = Last + 1;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (Values.GetItem(mid)->GetValue(0) < X)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

int32_t TQVCustomChart::NearestValue(TPointF P, float MaxDistance, double& Distance) const {
  Distance = 0;
  if (FHorizontalAxis == nullptr || FVerticalAxis == nullptr || !P.IsFinite()) return -1;
  const TIndexWindow window = GetDrawWindow();  // the window drawing and hit tests use
  const int32_t first = window.First, last = window.Last;
  if (first > last) return -1;
  const TSeriesLayer layer(*this, FHorizontalAxis->GetMappingRect());
  int32_t best = -1;
  double bestDistance = MaxDistance;
  if (!FAxesHints.Contains(ahIgnoreAxes)) {
    int32_t a = first, b = last;
    if (FValues->GetSorted() && FValues->GetSortOrder() == soAscending && FValues->GetSortByDimension() == 0 &&
        FValues->GetDimensionCount() >= 2) {
      const double x1 = FHorizontalAxis->GestureValue(P.X - MaxDistance);
      const double x2 = FHorizontalAxis->GestureValue(P.X + MaxDistance);
      a = LowerBoundX(*FValues, first, last, std::min(x1, x2));
      b = LowerBoundX(*FValues, a, last, std::nextafter(std::max(x1, x2), HUGE_VAL)) - 1;
      if (b - a >= MaxPointTests) {
        const int32_t centre = LowerBoundX(*FValues, a, b, FHorizontalAxis->GestureValue(P.X));
        a = std::max(a, centre - MaxPointTests / 2);
        b = std::min(b, centre + MaxPointTests / 2);
      }
    } else if (b - a >= MaxUnsortedTests) {
      b = a - 1;  // too many values to test one by one at every move
    }
    for (int32_t i = a; i <= b; ++i) {
      if (!FValues->GetItem(i)->GetVisible()) continue;
      const TPointD q = layer.Pixel(i);
      const double d = std::hypot(q.X - P.X, q.Y - P.Y);
      if (d <= bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
  }
  if (best < 0 && last - first < MaxShapeTests) {
    const TRectF point(P.X, P.Y, P.X, P.Y);
    const TRectD pixels = TRectD::From(point);
    const TRectF axesRect = RectToAxesRect(point, FHorizontalAxis, FVerticalAxis).Normalised().ToRectF();
    for (int32_t i = last; i >= first; --i) {
      if (FValues->GetItem(i)->GetVisible() && HitValue(layer, i, pixels, axesRect, csaSelect)) {
        best = i;
        bestDistance = 0;
        break;
      }
    }
  }
  Distance = bestDistance;
  return best;
}

std::string TQVCustomChart::HintValueText(const TQVChartAxis* Axis, double Value) {
  if (Axis == nullptr) return FormatFloat("#,##0.###", Value);
  if (!Axis->IsDateTime() || !std::isfinite(Value)) return Axis->FormatValue(Value);
  if (!Axis->GetDateTimeFormat().empty()) return Axis->FormatValue(Value);
  // Whole seconds decide whether the time of day and its seconds show.
  const double seconds = std::round((Value - std::floor(Value)) * 86400);
  if (seconds == 0 || seconds == 86400) return FormatDateTime("yyyy-mm-dd", Value);
  return FormatDateTime(std::fmod(seconds, 60) == 0 ? "yyyy-mm-dd hh:nn" : "yyyy-mm-dd hh:nn:ss", Value);
}

std::string TQVCustomChart::HintCaption() const {
  if (!FCaption.empty()) return FCaption;
  return GetName().empty() ? std::string(ClassName()) : GetName();
}

std::string TQVCustomChart::GetHintText(int32_t Index) const {
  if (Index < 0 || Index >= FValues->Count()) return {};
  const TQVChartValue* value = FValues->GetItem(Index);
  const bool category =
      FHorizontalAxis != nullptr && FHorizontalAxis->GetAxisLabelStyle() == alsCaptions && !value->GetCaption().empty();
  const std::string x = category ? value->GetCaption() : HintValueText(FHorizontalAxis, value->GetValue(0));
  return HintCaption() + "\n" + x + ": " + HintValueText(FVerticalAxis, value->GetValue(1));
}

}  // namespace qv
