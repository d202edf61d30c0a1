/*
 * Checks a chart of nodes joined by links: where levels place the nodes, how links are routed and
 * coloured, and which links survive edits, forms and copies. ArrangeLevels is tried alone on bare
 * cells first, and the graph tests then expect the same arithmetic from Arrange and from a change
 * of orientation. A node holds its outgoing links, and a link points at a node of its own graph or
 * at none, so deleting, changing levels, saving and cloning must all keep these pointers right.
 * Edges turns the links into caption pairs for comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qv/ChartBasics.h"
#include "qv/ChartPanel.h"
#include "qv/GraphCharts.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

void SetRange(TQVChartAxis* Axis, double Min, double Max) {
  Axis->SetOptions(Axis->GetOptions() - aoAutoMinimum - aoAutoMaximum);
  Axis->SetMaximum(Max);
  Axis->SetMinimum(Min);
}

// Which node each link joins, by caption: "Startup>Research".
std::vector<std::string> Edges(const TQVGraphChart& Graph) {
  // The order is that of the nodes, then of each node's links, so a test that doesn't care about
  // order sorts the result. A link without a target shows as "-".
  std::vector<std::string> out;
  for (TQVGraphChartValue* node : *Graph.GetValues())
    for (TCollectionItem* item : *node->GetLinks()) {
      auto* link = static_cast<TQVGraphChartLink*>(item);
      out.push_back(node->GetCaption() + ">" + (link->GetValue() ? link->GetValue()->GetCaption() : "-"));
    }
  return out;
}

// Across a level the first node starts half a cell in, 7.5, plus the 2.5 that centres it in its
// cell: 10, then 25 and 40. The single node of level 1 is centred against the three by (3 - 1) / 2
// cells, another 15, which gives 25.
TEST(ArrangeLevels, PlacesEveryOrientation) {
  // Three 10 x 10 nodes on level 0 and one on level 1, gap 50: cells of 15 x 15, the fullest level 3 wide.
  struct Case {
    TQVChartOrientation Orientation;
    std::vector<std::pair<double, double>> Corners;
  } cases[] = {
      {orTopToBottom, {{10, 16.5}, {25, 16.5}, {40, 16.5}, {25, 1.5}}},
      {orBottomToTop, {{10, 2.5}, {25, 2.5}, {40, 2.5}, {25, 17.5}}},
      {orLeftToRight, {{2.5, 10}, {2.5, 25}, {2.5, 40}, {17.5, 25}}},
      {orRightToLeft, {{16.5, 10}, {16.5, 25}, {16.5, 40}, {1.5, 25}}},
  };
  // Along the levels a node sits at 2.5 plus 15 per level when level 0 is at the low end of the
  // axis. With level 0 at the high end it starts at (15 - 1) x 1 + 2.5 = 16.5, and level 1 lies
  // one cell lower at 1.5.
  for (const Case& c : cases) {
    // ArrangeLevels writes X and Y into the cells it is given, so every orientation gets fresh
    // ones. The three numbers are level, width and height.
    std::vector<TGraphCell> nodes = {{0, 10, 10}, {0, 10, 10}, {0, 10, 10}, {1, 10, 10}};
    ArrangeLevels(nodes, c.Orientation, 50);
    for (size_t i = 0; i < nodes.size(); ++i) {
      EXPECT_DOUBLE_EQ(nodes[i].X, c.Corners[i].first) << c.Orientation << " node " << i;
      EXPECT_DOUBLE_EQ(nodes[i].Y, c.Corners[i].second) << c.Orientation << " node " << i;
    }
  }
}

TEST(ArrangeLevels, LeavesASingleNodeAndCentresSmallerNodesInTheirCells) {
  // The last two numbers are X and Y, which a lone node must keep.
  std::vector<TGraphCell> one = {{0, 10, 10, 3, 4}};
  ArrangeLevels(one, orTopToBottom, 50);
  EXPECT_EQ(one[0].X, 3);
  EXPECT_EQ(one[0].Y, 4);
  // With no gap a cell takes the largest width and the largest height among the nodes, 20 and 10.
  std::vector<TGraphCell> nodes = {{0, 20, 10}, {1, 10, 4}};
  ArrangeLevels(nodes, orBottomToTop, 0);
  // Cells 20 x 10: the small node sits 5 in and 3 up from its cell, which starts half a step in.
  EXPECT_DOUBLE_EQ(nodes[1].X, 5 + 10);
  EXPECT_DOUBLE_EQ(nodes[1].Y, 3 + 10);
}

// Gives each test a graph whose axes match the plot pixel for pixel, except that Y grows upwards
// on the axis and downwards on the canvas: a node at Y 60 with height 20 covers the pixel rows
// 20..40.
struct GraphFixture : testing::Test {
  TComponent Form{nullptr};
  TRecordingCanvas Canvas{100, 100};
  const TRectF Plot{0, 0, 100, 100};
  TQVGraphChart* Graph = nullptr;
  void SetUp() override {
    Graph = new TQVGraphChart(&Form);
    Graph->SetBounds(0, 0, 100, 100);
    SetRange(Graph->GetHorizontalAxis(), 0, 100);
    SetRange(Graph->GetVerticalAxis(), 0, 100);
  }
  TQVGraphChartValue* Node(const char* Caption, double X, double Y, int32_t Level) {
    // The rectangle's last two numbers serve as width and height here, not as right and bottom
    // edges: a node at X 10 reaches to 30.
    TQVGraphChartValue* n = Graph->GetValues()->Add(TRectF(float(X), float(Y), 20, 20), ssRectangle, Caption);
    n->SetLevel(Level);
    return n;
  }
};

// A child goes one level below its parent, which has no int32_t left at the maximum. The refusal
// must come before anything is added, so neither a node nor a link may remain; one level higher
// the child still fits.
TEST_F(GraphFixture, ANodeAtTheDeepestLevelHasNoRoomForAChild) {
  TQVGraphChartValue* deepest = Node("deepest", 0, 0, std::numeric_limits<int32_t>::max());
  try {
    deepest->AddChild("child");
    // Reports the failure without leaving the test, so the counts below are checked as well.
    ADD_FAILURE() << "no error";
  } catch (const EInvalidArgument& E) {
    EXPECT_NE(std::string(E.what()).find("2147483647"), std::string::npos) << E.what();
  }
  EXPECT_EQ(Graph->GetValues()->Count(), 1);
  EXPECT_EQ(deepest->GetLinks()->Count(), 0);
  TQVGraphChartValue* child = Node("above", 0, 0, std::numeric_limits<int32_t>::max() - 1)->AddChild("child");
  EXPECT_EQ(child->GetLevel(), std::numeric_limits<int32_t>::max());
}

// The cells are 25 x 1.5 = 37.5 wide, which leaves 6.25 on each side of a node. Across the levels
// the root adds half a cell and another half to centre over two children, 37.5 in all; along them
// a root at the high end adds (37.5 - 1) x 1 = 36.5.
TEST_F(GraphFixture, ArrangeInEachOrientationPlacesNodesAndTurnsConnections) {
  TQVGraphChartValue* root = Graph->GetValues()->Add();
  root->SetCaption("root");
  root->AddChild("a");
  root->AddChild("b");
  struct Case {
    TQVChartOrientation Orientation;
    TConnectionPoint From, To;
    double RootX, RootY;
  } cases[] = {
      // Nodes 25 x 25, gap 50: cells 37.5, the fullest level 2 wide; the root centred over its two children.
      {orTopToBottom, cpBottom, cpTop, 6.25 + 37.5, 6.25 + 36.5},
      {orBottomToTop, cpTop, cpBottom, 6.25 + 37.5, 6.25},
      {orLeftToRight, cpRight, cpLeft, 6.25, 6.25 + 37.5},
      {orRightToLeft, cpLeft, cpRight, 6.25 + 36.5, 6.25 + 37.5},
  };
  for (const Case& c : cases) {
    // Goes to another orientation first, so that the call under test is a real change in every
    // case, whatever the graph had before.
    Graph->SetOrientation(c.Orientation == orTopToBottom ? orBottomToTop : orTopToBottom);
    Graph->SetOrientation(c.Orientation);
    EXPECT_DOUBLE_EQ(root->GetX(), c.RootX) << c.Orientation;
    EXPECT_DOUBLE_EQ(root->GetY(), c.RootY) << c.Orientation;
    // The links must turn with the layout: each leaves the side that faces the next level and
    // enters the opposite side of the child.
    for (TCollectionItem* item : *root->GetLinks()) {
      auto* link = static_cast<TQVGraphChartLink*>(item);
      EXPECT_EQ(link->GetConnectionPoint(), c.From) << c.Orientation;
      EXPECT_EQ(link->GetValueConnectionPoint(), c.To) << c.Orientation;
    }
  }
  // Siblings keep the order they were added in.
  EXPECT_EQ(Edges(*Graph), (std::vector<std::string>{"root>a", "root>b"}));
  EXPECT_EQ(Graph->GetValues()->GetItem(1)->GetCaption(), "a");
}

TEST_F(GraphFixture, LinkGeometryThroughConnectionAndBendPoints) {
  TQVGraphChartValue* a = Node("A", 10, 60, 0);  // pixels 10..30 x 20..40
  TQVGraphChartValue* b = Node("B", 50, 10, 1);  // pixels 50..70 x 70..90
  // A new link runs from the bottom middle of its source to the top middle of its target, here
  // from pixel (20, 40) to (60, 70).
  TQVGraphChartLink* link = a->GetLinks()->Add();
  link->SetValue(b);
  struct Case {
    TCanvasPoints Bends;
    TCanvasPoints Pixels;
  } cases[] = {
      {{}, {{20, 40}, {60, 70}}},
      {{{40, 50}}, {{20, 40}, {40, 50}, {60, 70}}},
  };
  for (const Case& c : cases) {
    link->SetLinePoints(c.Bends);
    EXPECT_EQ(Graph->GetLinkPoints(Plot, *link), c.Pixels);
    Canvas.Clear();
    Graph->Draw(Canvas, Plot);
    // The shaft starts at the source's connection point and ends in the head at the target's.
    bool start = false, end = false;
    for (const TRecordedOp& op : Canvas.Ops()) {
      // A straight shaft and a bent one may be recorded under different names, so both are
      // searched, and the two ends may come from separate operations.
      if (op.Op != "DrawLine" && op.Op != "DrawPolyline") continue;
      for (const TPointF& p : op.Points) {
        start |= p == c.Pixels.front();
        end |= p == c.Pixels.back();
      }
    }
    EXPECT_TRUE(start && end) << c.Bends.size();
  }
}

TEST_F(GraphFixture, LinksOfSelectedNodesAreHighlighted) {
  TQVGraphChartValue* a = Node("A", 10, 60, 0);
  TQVGraphChartValue* b = Node("B", 50, 10, 1);
  TQVGraphChartLink* link = a->GetLinks()->Add();
  link->SetValue(b);
  Graph->GetArrowPen()->SetColor(0xFF0000FF);
  // The link was made before the arrow pen got its colour and has a pen of its own, so it is given
  // the new settings here.
  link->SetPen(Graph->GetArrowPen());
  Graph->SetSelectionColor(0xFFFF0000);
  // Finds the shaft by its start at A's bottom middle. The pointer leads into the canvas's
  // recorded operations, so it has to be fetched again after each Clear and Draw.
  auto shaft = [&]() -> const TRecordedOp* {
    for (const TRecordedOp& op : Canvas.Ops())
      if ((op.Op == "DrawLine" || op.Op == "DrawPolyline") && !op.Points.empty() &&
          op.Points.front() == TPointF(20, 40))
        return &op;
    return nullptr;
  };
  // By default a selected source highlights its outgoing link in colour and width, while a
  // selected target does so only with the two incoming options set.
  struct Case {
    bool SourceSelected, TargetSelected;
    TGraphOptions Options;
    TAlphaColor Color;
    float Thickness;
  } cases[] = {
      {false, false, DefaultGraphOptions, 0xFF0000FF, 1},
      {true, false, DefaultGraphOptions, 0xFFFF0000, 2},
      {false, true, DefaultGraphOptions, 0xFF0000FF, 1},
      {false, true, {goIncomingColor, goIncomingWidth}, 0xFFFF0000, 2},
  };
  for (const Case& c : cases) {
    a->SetSelected(c.SourceSelected);
    b->SetSelected(c.TargetSelected);
    Graph->SetGraphOptions(c.Options);
    Canvas.Clear();
    Graph->Draw(Canvas, Plot);
    const TRecordedOp* op = shaft();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->Color, c.Color) << c.SourceSelected << c.TargetSelected;
    EXPECT_FLOAT_EQ(op->Thickness, c.Thickness) << c.SourceSelected << c.TargetSelected;
  }
}

// A link may lead back up to a smaller level. Node sets the levels before the links are made,
// because a later SetLevel drops links that no longer lead deeper.
TEST_F(GraphFixture, ACycleArrangesAndDraws) {
  TQVGraphChartValue* a = Node("A", 0, 0, 0);
  TQVGraphChartValue* b = Node("B", 0, 0, 1);
  TQVGraphChartValue* c = Node("C", 0, 0, 2);
  a->GetLinks()->Add()->SetValue(b);
  b->GetLinks()->Add()->SetValue(c);
  c->GetLinks()->Add()->SetValue(a);  // back up to the root
  Graph->Arrange();
  // The nodes are 20 high in cells of 30, so A lies at 29 x 2 + 5 = 63 and C two cells lower at 3.
  EXPECT_DOUBLE_EQ(a->GetY(), (30 - 1) * 2 + 5);  // cells of 30, top level at (30 - 1) x 2, centred
  EXPECT_DOUBLE_EQ(c->GetY(), (30 - 1) * 2 - 60 + 5);
  Graph->Draw(Canvas, Plot);
  EXPECT_EQ(Edges(*Graph), (std::vector<std::string>{"A>B", "B>C", "C>A"}));
}

// The levels start as top 0, x 1 and y 2, with links top>x, x>y and top>y. A link stays only while
// its target is deeper than its source, and a dropped link doesn't return: moving x down to 5
// doesn't bring back top>x.
TEST_F(GraphFixture, ALevelChangeDropsOnlyTheLinksThatNoLongerPointDeeper) {
  TQVGraphChartValue* top = Graph->GetValues()->Add();
  top->SetCaption("top");
  TQVGraphChartValue* x = top->AddChild("x");
  TQVGraphChartValue* y = x->AddChild("y");
  top->GetLinks()->Add()->SetValue(y);
  top->SetLevel(1);  // onto x's level: the link to x goes, the one to y (level 2) stays
  std::vector<std::string> edges = Edges(*Graph);
  std::sort(edges.begin(), edges.end());
  EXPECT_EQ(edges, (std::vector<std::string>{"top>y", "x>y"}));
  x->SetLevel(5);  // below y: x's own link to y goes
  edges = Edges(*Graph);
  std::sort(edges.begin(), edges.end());
  EXPECT_EQ(edges, std::vector<std::string>{"top>y"});
}

TEST_F(GraphFixture, DeletingATargetClearsTheLinkAndNewLinksCopyTheArrowPen) {
  TQVGraphChartValue* root = Graph->GetValues()->Add();
  root->SetCaption("root");
  TQVGraphChartValue* child = root->AddChild("child");
  TQVGraphChartLink* link = root->GetLinks()->GetItem(0);
  Graph->GetArrowPen()->SetThickness(3);
  // Made after the thickness changed, so it starts at 3, but in a pen object of its own.
  TQVGraphChartLink* later = root->GetLinks()->Add();
  EXPECT_FLOAT_EQ(later->GetPen()->GetThickness(), 3);
  EXPECT_NE(later->GetPen(), Graph->GetArrowPen());
  // Were the pen shared, deleting the link would take the graph's arrow pen with it.
  delete later;
  EXPECT_FLOAT_EQ(Graph->GetArrowPen()->GetThickness(), 3);
  // The link belongs to the root and outlives the child, so its target must become null rather
  // than point at a deleted node.
  Graph->GetValues()->Delete(child->GetIndex());
  EXPECT_EQ(link->GetValue(), nullptr);
}

TEST(TQVGraphChart, AFormKeepsLinksByIndexAndReadsBackTheSame) {
  TForm form;
  auto* panel = new TQVChartPanel(&form);
  panel->SetName("Panel1");
  auto* graph = new TQVGraphChart(&form);
  graph->SetName("Org");
  graph->SetPanel(panel);
  graph->SetPreview(true);
  graph->SetPreview(false);  // the preview's organisation, kept as real values
  // Set before the orientation changes: the bend points must come through both the new arrangement
  // and the form unaltered.
  graph->GetValues()->GetItem(1)->GetLinks()->GetItem(0)->SetLinePoints({{10, 20}, {30.5f, 40}});
  graph->SetOrientation(orLeftToRight);
  const std::vector<std::string> edges = Edges(*graph);
  ASSERT_EQ(edges.size(), 8u);
  const std::string first = WriteForm(form);
  // Pointers can't be written to a form, so a link's target is saved as its position among the
  // nodes.
  EXPECT_NE(first.find("\"ValueIndex\""), std::string::npos);
  std::unique_ptr<TForm> again = ReadForm(first);
  EXPECT_EQ(WriteForm(*again), first);
  auto* read = static_cast<TQVGraphChart*>(again->FindComponent("Org"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Edges(*read), edges);
  EXPECT_EQ(read->GetOrientation(), orLeftToRight);
  EXPECT_EQ(read->GetValues()->GetItem(1)->GetLinks()->GetItem(0)->GetLinePoints(),
            (TCanvasPoints{{10, 20}, {30.5f, 40}}));
}

TEST(TQVGraphChart, ALinkToAMissingNodeIsRefusedWithItsPath) {
  // Node a links to index 1, which is read after it, so targets can be looked up only once all
  // nodes are there. Index 7 is the one refused, as two nodes allow just 0 and 1.
  const std::string form = R"({"qvchart": 1, "components": [
    {"class": "TQVGraphChart", "name": "G", "properties": {"Values": {"items": [
      {"Level": 0, "Caption": "a", "Links": {"items": [{"ValueIndex": 1}]}},
      {"Level": 1, "Caption": "b", "Links": {"items": [{"ValueIndex": 7}]}}]}}}]})";
  try {
    ReadForm(form);
    FAIL() << "read";
  } catch (const EReadError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("G"), std::string::npos) << message;
    EXPECT_NE(message.find("ValueIndex: 7 names no node (there are 2)"), std::string::npos) << message;
  }
}

TEST(TQVGraphChart, ACopiedGraphLinksItsOwnNodes) {
  TComponent form(nullptr);
  auto* graph = new TQVGraphChart(&form);
  graph->SetPreview(true);
  auto* copy = static_cast<TQVGraphChart*>(graph->Clone());
  EXPECT_EQ(Edges(*copy), Edges(*graph));
  // Equal captions alone would also fit links that still point into the source graph, so each
  // target's collection is compared too.
  for (TQVGraphChartValue* node : *copy->GetValues())
    for (TCollectionItem* item : *node->GetLinks())
      EXPECT_EQ(static_cast<TQVGraphChartLink*>(item)->GetValue()->GetCollection(), copy->GetValues());
}

}  // namespace

// A link leads only to a node of its own graph: a node of another graph would come back from a form as the
// node at the same index of the link's own graph.
TEST(TQVGraphChart, ALinkIntoAnotherGraphIsRefused) {
  TForm form;
  auto* first = new TQVGraphChart(&form);
  auto* second = new TQVGraphChart(&form);
  TQVGraphChartValue* a = first->GetValues()->Add();
  TQVGraphChartValue* b = second->GetValues()->Add();
  b->AddChild("b child");
  TQVGraphChartLink* link = a->GetLinks()->Add();
  // The refused node has index 1 in the second graph, the same index the first graph's own child
  // gets below. The failed call must leave the target null.
  EXPECT_THROW(link->SetValue(second->GetValues()->GetItem(1)), EInvalidArgument);
  EXPECT_EQ(link->GetValue(), nullptr);
  TQVGraphChartValue* own = a->AddChild("a child");
  // AddChild has already linked a to this node, so a second link to the same target is allowed.
  link->SetValue(own);
  EXPECT_EQ(link->GetValue(), own);
}
