// Forms of every series kind, with sub-charts, graph links and chart functions: seeds for the form fuzzer
// (corpus/form/kind-*.json were written from here) and, replayed, a check that each saves to a fixed point.
#include "KindForms.h"

#include <algorithm>
#include <memory>

#include "qv/QVChart.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/FormFile.h"

namespace qvfuzz {
namespace {

using namespace qv;

TQVChartPanel* NewPanel(TForm& Form) {
  auto* panel = new TQVChartPanel(&Form);
  panel->SetName("Panel1");
  panel->SetBounds(0, 0, 480, 320);
  return panel;
}

// A series of Class on Panel with the sample values its kind shows in the designer, kept as real values.
TQVCustomChart* NewSeries(TForm& Form, TClass Class, const std::string& Name, TQVCustomChartPanel* Panel) {
  auto* series = static_cast<TQVCustomChart*>(Class->Factory(&Form));
  series->SetName(Name);
  {
    std::unique_ptr<TQVCustomChart> sample(static_cast<TQVCustomChart*>(Class->Factory(nullptr)));
    sample->SetPreview(true);
    series->GetValues()->Assign(sample->GetValues());
  }
  series->SetPreview(false);
  if (Panel != nullptr) series->SetPanel(Panel);
  return series;
}

std::vector<TClass> SeriesClasses() {
  std::vector<TClass> classes;
  for (TClass c : RegisteredClasses())
    if (c->InheritsFrom(TQVCustomChart::StaticClass()) && c->Factory != nullptr && c != TQVChart::StaticClass())
      classes.push_back(c);
  std::sort(classes.begin(), classes.end(), [](TClass A, TClass B) { return std::string(A->Name) < B->Name; });
  return classes;
}

}  // namespace

std::vector<TKindForm> KindForms() {
  std::vector<TKindForm> forms;
  for (TClass cls : SeriesClasses()) {
    TForm form;
    TQVChartPanel* panel = NewPanel(form);
    NewSeries(form, cls, "Series1", panel);
    forms.push_back({std::string("kind-") + cls->Name, WriteForm(form)});
  }
  {
    // Sub-charts: owned ones of two kinds and one that is a component of the form.
    TForm form;
    TQVChartPanel* panel = NewPanel(form);
    TQVCustomChart* borrowed = NewSeries(form, TQVAreaChart::StaticClass(), "Borrowed", nullptr);
    auto* frames = static_cast<TQVChartInChart*>(NewSeries(form, TQVChartInChart::StaticClass(), "Frames", panel));
    frames->GetValues()->Clear();
    int i = 0;
    for (TClass cls : {TQVBarChart::StaticClass(), TQVCandleStickChart::StaticClass()}) {
      TQVChartInChartValue* value =
          frames->GetValues()->Add(cls, TRectF(10 + 150 * i, 10, 140, 100), ssRectangle, "owned");
      std::unique_ptr<TQVCustomChart> sample(static_cast<TQVCustomChart*>(cls->Factory(nullptr)));
      sample->SetPreview(true);
      value->GetSubChart()->GetValues()->Assign(sample->GetValues());
      ++i;
    }
    frames->GetValues()->Add(borrowed, TRectF(320, 10, 140, 100), ssEllipse, "borrowed");
    forms.push_back({"kind-subcharts", WriteForm(form)});
  }
  {
    // Graph links: a tree with a link across it and one back up.
    TForm form;
    TQVChartPanel* panel = NewPanel(form);
    auto* graph = static_cast<TQVGraphChart*>(NewSeries(form, TQVGraphChart::StaticClass(), "Graph", panel));
    graph->GetValues()->Clear();
    TQVGraphChartValue* root = graph->GetValues()->Add();
    root->SetCaption("root");
    TQVGraphChartValue* left = root->AddChild("left");
    TQVGraphChartValue* right = root->AddChild("right");
    TQVGraphChartValue* leaf = left->AddChild("leaf");
    right->GetLinks()->Add()->SetValue(leaf);
    leaf->GetLinks()->Add()->SetValue(root);
    forms.push_back({"kind-graph-links", WriteForm(form)});
  }
  {
    // Chart functions: a catalogue function and a high-low-average one over the same source.
    TForm form;
    TQVChartPanel* panel = NewPanel(form);
    TQVCustomChart* source = NewSeries(form, TQVLineChart::StaticClass(), "Source", panel);
    TQVCustomChart* averages = NewSeries(form, TQVBarChart::StaticClass(), "Averages", panel);
    TQVCustomChart* ranges = NewSeries(form, TQVCandleStickChart::StaticClass(), "Ranges", panel);
    auto* average = new TQVFMXChartFunction(&form);
    average->SetName("Average");
    average->SetFunctionType(cftAverage);
    average->SetPeriod(cfpValueCount);
    average->SetPeriodValue(2);
    average->SetSourceChart(source);
    average->SetTargetChart(averages);
    auto* hla = new TQVFMXHighLowAverageChartFunction(&form);
    hla->SetName("Candles");
    hla->SetSourceChart(source);
    hla->SetTargetChart(static_cast<TQVHighLowAverageChart*>(ranges));
    forms.push_back({"kind-functions", WriteForm(form)});
  }
  return forms;
}

}  // namespace qvfuzz
