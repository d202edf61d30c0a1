// The decade logarithmic axis (LogDecades): mapping by the logarithm of the value, ticks at the powers of
// the base.

#include <algorithm>
#include <cmath>
#include <limits>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"

namespace qv {

namespace {

// Decades a window reaching to 0 or below shows under its top.
constexpr double DecadesBelowTop = 3;
// Ticks a decade pass places at most, minor ones included.
constexpr size_t MaxDecadeTicks = 2000;

}  // namespace

void TQVChartAxis::SetLogDecades(bool Value) {
  if (Value == FLogDecades) return;
  FLogDecades = Value;
  MarkStaleIfAuto();
  Changed();
}

void TQVChartAxis::DecadeWindow(double& Lo, double& Hi) noexcept {
  if (!(Hi > 0) || !std::isfinite(Hi)) {
    Lo = 1, Hi = 10;
    return;
  }
  if (!(Lo > 0) || !(Lo < Hi)) Lo = Hi * std::pow(10.0, -DecadesBelowTop);
}

float TQVChartAxis::DecadePixel(double Value, double Lo, double Hi, float Start, float End) const {
  if (!(Value > 0)) return std::numeric_limits<float>::quiet_NaN();
  DecadeWindow(Lo, Hi);
  // Differences of logarithms, not logarithms of ratios: the ends of a window can lie further apart than a
  // double's range (1e-200 .. 1e200, a subnormal bottom).
  const double logLo = std::log(Lo);
  const double t = (std::log(Value) - logLo) / (std::log(Hi) - logLo);
  return CanvasRound(Start + t * (double(End) - Start));
}

double TQVChartAxis::DecadeValue(float Pixel, double Lo, double Hi, float Start, float End) const {
  DecadeWindow(Lo, Hi);
  if (Pixel <= Start) return Lo;
  if (Pixel >= End) return Hi;
  const double u = (double(Pixel) - Start) / (double(End) - Start);
  const double logLo = std::log(Lo);
  return std::exp(logLo + u * (std::log(Hi) - logLo));
}

bool TQVChartAxis::DecadeTickPass(TCanvas& Canvas, const TRectF& R, std::vector<double>& Ticks) {
  FDecadeTickValues.clear();
  FDecadeMinorValues.clear();
  if (!MapsByDecades()) return false;
  double lo, hi;
  GetDisplayWindow(lo, hi);
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return false;
  DecadeWindow(lo, hi);
  const double base = std::max(FLogBase, 2);
  const double logBase = std::log(base);
  const double decades = (std::log(hi) - std::log(lo)) / logBase;
  const bool vertical = IsVertical();
  const double length = vertical ? QVRectHeight(R) : QVRectWidth(R);
  if (!(decades > 0) || !std::isfinite(decades) || !(length > 0)) return false;
  const double perDecade = length / decades;

  // Room a label needs along the axis, with a gap of half a label.
  double extent;
  {
    TCanvasStateGuard guard(Canvas);
    Canvas.SetFont(FLabels->GetFont());
    extent = vertical ? Canvas.TextHeight("0")
                      : std::max(Canvas.TextWidth(FormatValue(hi)), Canvas.TextWidth(FormatValue(lo)));
  }
  const double room = extent * 1.5 + 2;

  const double slack = 1e-9;
  const auto first = static_cast<int64_t>(std::ceil(std::log(lo) / logBase - slack));
  const auto last = static_cast<int64_t>(std::floor(std::log(hi) / logBase + slack));
  const auto power = [&](int64_t K) { return std::pow(base, static_cast<double>(K)); };
  const auto inside = [&](double V) { return V >= lo * (1 - slack) && V <= hi * (1 + slack); };
  if (last - first + 1 >= 2) {
    // Every power, or every stride-th one (2, 5, 10, 20, 50, ...) when they would crowd.
    int64_t stride = 1;
    for (int64_t scale = 1; stride * perDecade < room && scale < int64_t(1e15); scale *= 10)
      for (int64_t s : {1, 2, 5})
        if (stride * perDecade < room) stride = s * scale;
    for (int64_t k = last; k >= first && Ticks.size() < MaxDecadeTicks; --k)
      if (k % stride == 0) Ticks.push_back(power(k));
    // Minor ticks at 2..base-1 times each power while a decade has room for them.
    if (stride == 1 && perDecade >= 4 * (base - 1))
      for (int64_t k = first - 1; k <= last && FDecadeMinorValues.size() < MaxDecadeTicks; ++k)
        for (int m = 2; m < static_cast<int>(base); ++m)
          if (const double v = m * power(k); inside(v)) FDecadeMinorValues.push_back(v);
  } else {
    // Less than two powers in the window: the densest of 1..9, 1-2-3-5-7 and 1-2-5 times the powers whose
    // labels fit, when that gives two labels or more.
    static const std::vector<double> mantissaSets[] = {{9, 8, 7, 6, 5, 4, 3, 2, 1}, {7, 5, 3, 2, 1}, {5, 2, 1}};
    for (const std::vector<double>& mantissas : mantissaSets) {
      std::vector<double> values;
      for (int64_t k = last + 1; k >= first - 2; --k)
        for (double m : mantissas)
          if (const double v = m * power(k); inside(v)) values.push_back(v);
      bool fits = values.size() >= 2;
      for (size_t i = 1; i < values.size() && fits; ++i)
        fits = std::log(values[i - 1] / values[i]) / logBase * perDecade >= room;
      if (fits) {
        Ticks = std::move(values);
        break;
      }
    }
  }
  if (Ticks.empty()) return false;
  FDecadeTickValues = Ticks;
  FGrid->SetMajorGridInterval(1);
  FGrid->SetMajorGridStart(Ticks.front());
  return true;
}

}  // namespace qv
