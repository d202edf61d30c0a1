// A whole form on one root: the example form with a panel and a checkable legend list box beside it, laid
// out, resized, clicked and rendered as qvchart view and qvchart render --form show it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Commands.h"
#include "FormView.h"
#include "qv/QVChart.h"

namespace {

const std::string ExampleForm = std::string(QV_SOURCE_DIR) + "/examples/forms/women_degrees_checkable_legend.json";
const std::string Out = std::string(QV_TEST_OUTPUT_DIR) + "/qvchart";

void ExpectBounds(const qv::TControl& C, float L, float T, float W, float H) {
  EXPECT_FLOAT_EQ(C.GetPosition()->GetX(), L) << C.GetName();
  EXPECT_FLOAT_EQ(C.GetPosition()->GetY(), T) << C.GetName();
  EXPECT_FLOAT_EQ(C.GetWidth(), W) << C.GetName();
  EXPECT_FLOAT_EQ(C.GetHeight(), H) << C.GetName();
}

// The example form read and laid out as qvchart view does it.
struct TViewedForm {
  explicit TViewedForm(const qvchart::Options& O)
      : Form(qvchart::LoadForm(O)), View(qvchart::ViewForm(*Form, O, Panel)) {}
  qv::TControl* Control(const char* Name) const { return static_cast<qv::TControl*>(Form->FindComponent(Name)); }

  std::unique_ptr<qv::TForm> Form;
  qv::TQVCustomChartPanel* Panel = nullptr;
  std::unique_ptr<qvchart::TFormView> View;
};

qvchart::Options ExampleOptions() {
  qvchart::Options o;
  o.Form = ExampleForm;
  return o;
}

}  // namespace

TEST(FormView, ThePanelStretchesAndItsNeighboursFollowItsEdges) {
  qvchart::Options o = ExampleOptions();
  TViewedForm viewed(o);
  qv::TControl* list = viewed.Control("Fields");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(viewed.Panel, viewed.Control("Panel1"));
  EXPECT_FLOAT_EQ(viewed.View->GetWidth(), 954);
  EXPECT_FLOAT_EQ(viewed.View->GetHeight(), 440);
  ExpectBounds(*viewed.Panel, 0, 0, 760, 440);
  ExpectBounds(*list, 764, 44, 190, 124);
  viewed.View->SetBounds(0, 0, 1054, 540);
  ExpectBounds(*viewed.Panel, 0, 0, 860, 540);
  ExpectBounds(*list, 864, 44, 190, 124);

  // --width and --height size the panel; the root holds the rest around it.
  o.Width = 500;
  o.HasWidth = true;
  TViewedForm narrow(o);
  EXPECT_FLOAT_EQ(narrow.View->GetWidth(), 694);
  ExpectBounds(*narrow.Control("Fields"), 504, 44, 190, 124);
}

TEST(FormView, ClickingACheckBoxHidesTheSeriesInThePanel) {
  TViewedForm viewed(ExampleOptions());
  auto* list = static_cast<qv::TQVLegendListBox*>(viewed.Control("Fields"));
  auto* computing = static_cast<qv::TQVCustomChart*>(viewed.Control("ComputerScience"));
  ASSERT_EQ(list->Count(), 6);
  EXPECT_EQ(list->GetListItems(4)->GetText(), "Computer Science");
  qv::TOffscreenHost host(viewed.View.get());
  host.ProcessFrame();
  // The check box of row 4: the rows start below the list box' one-pixel frame and are 20 pixels high.
  host.Click(764 + 1 + 10, 44 + 1 + 20 * 4 + 10);
  EXPECT_FALSE(computing->GetVisible());
  EXPECT_FALSE(list->GetListItems(4)->GetIsChecked());
  EXPECT_TRUE(host.IsDirty());
  EXPECT_TRUE(host.ProcessFrame());
  std::filesystem::create_directories(Out);
  host.Frame()->SaveToFile(Out + "/checkable_legend_hidden.png");
  host.Click(764 + 1 + 10, 44 + 1 + 20 * 4 + 10);
  EXPECT_TRUE(computing->GetVisible());
  host.SetRoot(static_cast<qv::TControl*>(nullptr));
}

TEST(FormView, RenderWithFormDrawsTheWholeForm) {
  std::filesystem::create_directories(Out);
  const std::string png = Out + "/checkable_legend_form.png";
  ASSERT_EQ(qvchart::Run({"render", ExampleForm, "--form", "-o", png}), 0);
  qv::TBitmap whole;
  whole.LoadFromFile(png);
  EXPECT_EQ(whole.Width(), 954);
  EXPECT_EQ(whole.Height(), 440);
  // Without --form only the panel is drawn.
  const std::string panelOnly = Out + "/checkable_legend_panel.png";
  ASSERT_EQ(qvchart::Run({"render", ExampleForm, "-o", panelOnly}), 0);
  qv::TBitmap panel;
  panel.LoadFromFile(panelOnly);
  EXPECT_EQ(panel.Width(), 760);
  EXPECT_THROW(qvchart::Run({"ops", ExampleForm, "--form"}), qvchart::UsageError);
}
