// The bar family registers with the chart class registry in this order when the library is loaded.
#include "qv/BarCharts.h"
#include "qv/ChartPanel/ChartRegistry.h"

namespace qv {

static const TChartRegistration BarChartRegistration({TQVBarChart::StaticClass(), TQVEQChart::StaticClass(),
                                                      TQVSparseBarChart::StaticClass(),
                                                      TQVHighLowAverageChart::StaticClass(),
                                                      TQVCandleStickChart::StaticClass()});

}  // namespace qv
