/*
 * Implements a directed graph series in which nodes carry a level, own their outgoing links, and
 * are kept sorted by that level. A level change moves the node behind its equals, deletes links
 * that no longer lead deeper, and then tells the series. A link holds a pointer to its target, or
 * a pending index while a form is read or a graph is copied; the index is resolved once the nodes
 * are there. Arrange copies levels and sizes into plain cells, lets ArrangeLevels place them, and
 * writes the positions back in the same order. Drawing turns each link into pixel points between
 * two node rectangles and strokes them as an arrow.
 */
#include "qv/GraphCharts/GraphCharts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "qv/ChartBasics/Painters.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/rtl/Exceptions.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Component.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVGraphChartLink, TGCollectionItem, (MakeInstance<TQVGraphChartLink, TCollection>),
                &TQVGraphChartLink::Published, 0)
QV_DEFINE_CLASS(TQVGraphChartLinks, TGCollection, nullptr, nullptr, 0)
QV_DEFINE_CLASS(TQVGraphChartValue, TQVShapeChartValue, (MakeInstance<TQVGraphChartValue, TCollection>),
                &TQVGraphChartValue::Published, 0)
QV_DEFINE_CLASS(TQVGraphChartValues, TQVShapeChartValues, nullptr, nullptr,
                QV_CHART_VALUES_CREATOR(TQVGraphChartValues))
QV_DEFINE_CLASS(TQVGraphChart, TQVCustomShapeChart, (MakeInstance<TQVGraphChart, TComponent>),
                &TQVGraphChart::Published, ctGraph)

static const TChartRegistration GraphChartRegistration(TQVGraphChart::StaticClass());

namespace {

// In pixels at zoom 1; DrawLink multiplies it by the zoom.
constexpr float LinkHeadSize = 10;

// Gives null for a null node, for a node outside a graph's node collection, and for a collection
// whose series is not a graph. Callers then skip the series hooks.
TQVGraphChart* GraphOf(const TQVGraphChartValue* Node) {
  auto* values = Node != nullptr ? dynamic_cast<TQVGraphChartValues*>(Node->GetCollection()) : nullptr;
  return values != nullptr ? values->GetOwnerGraph() : nullptr;
}

}  // namespace

// ---- TQVGraphChartLink

TQVGraphChartLink::TQVGraphChartLink(TCollection* Collection)
    : TGCollectionItem(Collection), FPen(std::make_unique<TStrokeBrush>(bkSolid, TAlphaColors::Black)) {
  // The node's pen is copied before the handler below is set, so the copy reports no change.
  if (auto* links = dynamic_cast<TQVGraphChartLinks*>(Collection))
    if (links->GetOwnerNode() != nullptr) FPen->Assign(links->GetOwnerNode()->GetPen());
  FPen->SetOnChanged([this](TObject*) { Changed(false); });
}

// The handler captures this link, so it is detached before the members are destroyed.
TQVGraphChartLink::~TQVGraphChartLink() { FPen->SetOnChanged(nullptr); }

TQVGraphChartValue* TQVGraphChartLink::GetSource() const noexcept {
  auto* links = dynamic_cast<TQVGraphChartLinks*>(GetCollection());
  return links != nullptr ? links->GetOwnerNode() : nullptr;
}

// Swaps the target together with its free notification, which is what lets Notification clear the
// pointer when the target is deleted. The collection check is skipped for a link that has no
// source node, and it runs before anything changes, so a refused target leaves the old one in
// place.
void TQVGraphChartLink::SetValue(TQVGraphChartValue* Value) {
  if (Value == FValue) return;
  const TQVGraphChartValue* source = GetSource();
  if (Value != nullptr && source != nullptr && Value->GetCollection() != source->GetCollection())
    throw EInvalidArgument(
        GetNamePath() + ": a link leads to a node of its own graph (" +
        (source->GetCollection() != nullptr ? source->GetCollection()->GetNamePath() : std::string("no graph")) +
        "), not to " + Value->GetNamePath());
  if (FValue != nullptr) RemoveFreeNotification(FValue);
  FValue = Value;
  if (FValue != nullptr) FreeNotification(FValue);
  // A target set directly overrides an index still waiting to be resolved.
  FValueIndex = -1;
  Changed(false);
}

void TQVGraphChartLink::Notification(TGCollectionItem* Item) {
  TGCollectionItem::Notification(Item);
  // The target is going; its deletion reports the change of the graph.
  if (Item == FValue) FValue = nullptr;
}

void TQVGraphChartLink::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Changed(false);
}

void TQVGraphChartLink::SetPen(const TStrokeBrush* Source) {
  if (Source != nullptr) FPen->Assign(Source);
}

void TQVGraphChartLink::SetLinePoints(const TCanvasPoints& Value) {
  FLinePoints = Value;
  Changed(false);
}

void TQVGraphChartLink::SetConnectionPoint(TConnectionPoint Value) {
  if (Value == FConnectionPoint) return;
  FConnectionPoint = Value;
  Changed(false);
}

void TQVGraphChartLink::SetValueConnectionPoint(TConnectionPoint Value) {
  if (Value == FValueConnectionPoint) return;
  FValueConnectionPoint = Value;
  Changed(false);
}

// With a target the index is asked of the node itself, so it stays right when sorting moves nodes.
// The stored index counts only while there is no target.
int32_t TQVGraphChartLink::GetValueIndex() const noexcept {
  return FValue != nullptr ? FValue->GetIndex() : FValueIndex;
}

void TQVGraphChartLink::SetValueIndex(int32_t Value) {
  // Every negative index means no target and is kept as -1.
  FValueIndex = Value < 0 ? -1 : Value;
  TQVGraphChartValue* source = GetSource();
  auto* nodes = source != nullptr ? dynamic_cast<TQVGraphChartValues*>(source->GetCollection()) : nullptr;
  const TQVCustomChart* chart = nodes != nullptr ? nodes->GetOwnerChart() : nullptr;
  // While a form is read the index is resolved in Loaded, once every node is there.
  if (nodes == nullptr || (chart != nullptr && chart->ComponentState().Contains(csLoading))) return;
  // A negative index clears the target; one beyond the last node raises, and the previous target
  // remains.
  if (FValueIndex < 0) {
    SetValue(nullptr);
    return;
  }
  if (FValueIndex >= nodes->Count())
    throw EListError(GetNamePath() + ".ValueIndex: " + std::to_string(FValueIndex) + " names no node (there are " +
                     std::to_string(nodes->Count()) + ")");
  SetValue(nodes->GetItem(FValueIndex));
}

// False means only that the pending index lies beyond the last node. Having nothing pending, a
// target already set, or no node collection to search all count as success, so the call can be
// repeated without harm.
bool TQVGraphChartLink::ResolveValueIndex() {
  if (FValueIndex < 0 || FValue != nullptr) return true;
  TQVGraphChartValue* source = GetSource();
  auto* nodes = source != nullptr ? dynamic_cast<TQVGraphChartValues*>(source->GetCollection()) : nullptr;
  if (nodes == nullptr) return true;
  if (FValueIndex >= nodes->Count()) return false;
  SetValue(nodes->GetItem(FValueIndex));
  return true;
}

std::string TQVGraphChartLink::GetLinePointsText() const {
  std::string text;
  char buffer[64];
  for (const TPointF& p : FLinePoints) {
    // Nine significant digits are enough for a float to survive being written and read back. Two
    // such numbers with their separators fit well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%s%.9g %.9g", text.empty() ? "" : ", ", static_cast<double>(p.X),
                  static_cast<double>(p.Y));
    text += buffer;
  }
  return text;
}

// Commas are turned into blanks, so the text is simply a run of numbers taken two at a time: "1 2,
// 3 4" gives (1, 2) and (3, 4), and "1 2, 3" raises because the last y is missing. The points are
// collected in a local list first, so text that raises leaves the current bend points alone. Empty
// text removes them.
void TQVGraphChartLink::SetLinePointsText(const std::string& Value) {
  TCanvasPoints points;
  std::string text = Value;
  std::replace(text.begin(), text.end(), ',', ' ');
  std::istringstream in(text);
  // The classic locale makes the dot the decimal sign whatever the global locale is.
  in.imbue(std::locale::classic());
  double x, y;
  while (in >> x) {
    if (!(in >> y)) throw EConvertError("bend points need pairs of numbers \"x y, x y\": '" + Value + "'");
    points.push_back({static_cast<float>(x), static_cast<float>(y)});
  }
  // The loop also ends at something that is not a number. In "1 2; 3 4" it stops at the semicolon
  // before the end of the text, and this raises instead of dropping the rest.
  if (!in.eof()) throw EConvertError("bend points need pairs of numbers \"x y, x y\": '" + Value + "'");
  SetLinePoints(points);
}

// The link leaves its source on the side facing the next level and enters its target on the
// opposite side. The setters ignore equal values, so arranging again in the same orientation
// reports no change.
void TQVGraphChartLink::ArrangeConnection(TQVChartOrientation Orientation) {
  switch (Orientation) {
    case orTopToBottom:
      SetConnectionPoint(cpBottom), SetValueConnectionPoint(cpTop);
      break;
    case orBottomToTop:
      SetConnectionPoint(cpTop), SetValueConnectionPoint(cpBottom);
      break;
    case orLeftToRight:
      SetConnectionPoint(cpRight), SetValueConnectionPoint(cpLeft);
      break;
    case orRightToLeft:
      SetConnectionPoint(cpLeft), SetValueConnectionPoint(cpRight);
      break;
  }
}

void TQVGraphChartLink::Loaded() {
  const int32_t index = FValueIndex;
  if (ResolveValueIndex()) return;
  // ResolveValueIndex fails only after it has found the source and its collection, so neither
  // needs a null check here.
  const int32_t count = GetSource()->GetCollection()->Count();
  throw EReadError(GetNamePath() + ".ValueIndex: " + std::to_string(index) + " names no node (there are " +
                   std::to_string(count) + ")");
}

// Copies the fields directly and silences the pen, so that these steps report nothing on their own
// and the call at the end reports the change.
void TQVGraphChartLink::Assign(const TPersistent* Source) {
  auto* source = dynamic_cast<const TQVGraphChartLink*>(Source);
  if (source == nullptr) {
    TGCollectionItem::Assign(Source);
    return;
  }
  if (source == this) return;
  FConnectionPoint = source->FConnectionPoint;
  FValueConnectionPoint = source->FValueConnectionPoint;
  FCaption = source->FCaption;
  FLinePoints = source->FLinePoints;
  {
    auto restore = FPen->GetOnChanged();
    FPen->SetOnChanged(nullptr);
    FPen->Assign(source->FPen.get());
    FPen->SetOnChanged(restore);
  }
  // A target among the same nodes is taken as it is; one among other nodes (a copied graph) by its index,
  // resolved among this link's nodes once they are all there (TQVGraphChartValues::Assign).
  const TQVGraphChartValue* mine = GetSource();
  const TQVGraphChartValue* theirs = source->GetSource();
  // Compares the two collections, not the two nodes: links of different nodes in one graph can
  // share a target, while a link in another graph must not point back into the graph it was copied
  // from.
  if (source->FValue == nullptr ||
      (mine != nullptr && theirs != nullptr && mine->GetCollection() != theirs->GetCollection())) {
    SetValue(nullptr);
    // Must follow SetValue, which resets the index to -1 when it clears a target. If the source
    // leads to node 3 of its graph, 3 is kept here and later resolved to node 3 of this link's
    // graph.
    FValueIndex = source->FValue != nullptr ? source->FValue->GetIndex() : source->FValueIndex;
  } else {
    SetValue(source->FValue);
  }
  Changed(false);
}

std::string TQVGraphChartLink::GetDisplayName() const {
  return FCaption.empty() ? TGCollectionItem::GetDisplayName() : FCaption;
}

void TQVGraphChartLink::Published(TPropertyList& List) {
  using L = TQVGraphChartLink;
  // The defaults here equal the initial values of the fields. They have to change together,
  // because a property left out of a form keeps what the constructor gave it.
  List.Add("ConnectionPoint", &L::GetConnectionPoint, &L::SetConnectionPoint).Default(cpBottom);
  List.Add("ValueConnectionPoint", &L::GetValueConnectionPoint, &L::SetValueConnectionPoint).Default(cpTop);
  List.Add("Caption", &L::GetCaption, &L::SetCaption).Default("");
  List.AddObject("Pen", &L::GetPen);
  // Written only while there is a target. On reading, the setter just keeps the number, as the
  // node it names may not have been read yet.
  List.Add("ValueIndex", &L::GetValueIndex, &L::SetValueIndex).Stored(&L::HasTarget);
  List.Add("LinePoints", &L::GetLinePointsText, &L::SetLinePointsText).Stored(&L::HasLinePoints);
}

// ---- TQVGraphChartLinks

TQVGraphChartLinks::TQVGraphChartLinks(TQVGraphChartValue* AOwner)
    : TGCollection(TQVGraphChartLink::StaticClass(), AOwner), FNode(AOwner) {}

TQVGraphChartLinks::~TQVGraphChartLinks() = default;

TQVGraphChartLink* TQVGraphChartLinks::Add() { return As<TQVGraphChartLink>(TGCollection::Add()); }

TQVGraphChartLink* TQVGraphChartLinks::GetItem(int32_t Index) const {
  return As<TQVGraphChartLink>(TGCollection::GetItem(Index));
}

void TQVGraphChartLinks::ArrangeConnections(TQVChartOrientation Orientation) {
  for (TCollectionItem* item : *this) static_cast<TQVGraphChartLink*>(item)->ArrangeConnection(Orientation);
}

void TQVGraphChartLinks::Loaded() {
  for (TCollectionItem* item : *this) static_cast<TQVGraphChartLink*>(item)->Loaded();
}

void TQVGraphChartLinks::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TGCollection::Notify(Item, Action);
  // This is how a new link reaches the series, which gives it the arrow pen's settings.
  if (TQVGraphChart* graph = GraphOf(FNode)) graph->LinksNotify(static_cast<TQVGraphChartLink*>(Item), Action);
}

void TQVGraphChartLinks::Update(TCollectionItem* Item) {
  TGCollection::Update(Item);
  if (FNode == nullptr) return;
  if (TQVGraphChart* graph = GraphOf(FNode)) graph->LinksUpdate(static_cast<TQVGraphChartLink*>(Item));
  // A link's change is a change of its node: the series repaints.
  FNode->Changed(false);
}

// ---- TQVGraphChartValue

TQVGraphChartValue::TQVGraphChartValue(TCollection* Collection)
    : TQVShapeChartValue(Collection), FLinks(std::make_unique<TQVGraphChartLinks>(this)) {
  // A node outside any collection sizes its own dimensions, so that dimension 4, the level,
  // exists.
  if (GetCollection() == nullptr) Dimensions().Resize(5);
}

TQVGraphChartValue::~TQVGraphChartValue() = default;

void TQVGraphChartValue::SetLinks(const TQVGraphChartLinks* Source) {
  if (Source != nullptr) FLinks->Assign(Source);
}

// The level is checked before anything is added, both to keep level + 1 from overflowing and to
// leave the graph untouched when it raises. The child gets its place from SetLevel, which sorts it
// behind the nodes already on its level.
TQVGraphChartValue* TQVGraphChartValue::AddChild(const std::string& Caption) {
  auto* nodes = dynamic_cast<TQVGraphChartValues*>(GetCollection());
  if (nodes == nullptr) return nullptr;
  const int32_t level = GetLevel();
  if (level == std::numeric_limits<int32_t>::max())
    throw EInvalidArgument(GetNamePath() + ": a node at the deepest level (" + std::to_string(level) +
                           ") cannot have a child");
  // Groups the new node, its level, its caption and the link into one update of the nodes.
  TCollectionUpdate bracket(*nodes);
  TQVGraphChartValue* child = nodes->Add();
  child->SetLevel(level + 1);
  child->SetCaption(Caption);
  TQVGraphChartLink* link = FLinks->Add();
  link->SetValue(child);
  if (TQVGraphChart* graph = nodes->GetOwnerGraph()) link->ArrangeConnection(graph->GetOrientation());
  return child;
}

void TQVGraphChartValue::ValueChanged(int32_t Index) {
  TQVShapeChartValue::ValueChanged(Index);
  if (Index == 4) LevelChanged();
}

// Looks only at the links this node owns; links arriving from other nodes stay as they are. A node
// moved from level 1 to 2 loses its link to a node on level 2 and keeps the one to a node on level
// 3.
void TQVGraphChartValue::LevelChanged() {
  const int32_t level = GetLevel();
  // Runs backwards because deleting a link shifts the ones after it.
  for (int32_t i = FLinks->Count() - 1; i >= 0; --i) {
    const TQVGraphChartValue* target = FLinks->GetItem(i)->GetValue();
    // A link without a target stays, which includes one whose index is still pending.
    if (target != nullptr && target->GetLevel() <= level) FLinks->Delete(i);
  }
  if (TQVGraphChart* graph = GraphOf(this)) graph->LevelChanged(this);
}

void TQVGraphChartValue::Assign(const TPersistent* Source) {
  if (auto* node = dynamic_cast<const TQVGraphChartValue*>(Source); node != nullptr && node != this)
    FLinks->Assign(node->FLinks.get());
  TQVShapeChartValue::Assign(Source);
}

void TQVGraphChartValue::Loaded() {
  TQVShapeChartValue::Loaded();
  FLinks->Loaded();
}

void TQVGraphChartValue::Published(TPropertyList& List) {
  using V = TQVGraphChartValue;
  // New values take the default shape's style, size and alignment, not the streaming defaults: always
  // written.
  List.Find("Style")->NoDefault();
  List.Find("Width")->NoDefault();
  List.Find("Height")->NoDefault();
  List.Find("Alignment")->NoDefault();
  List.Add("Level", &V::GetLevel, &V::SetLevel);
  List.AddObject("Links", &V::GetLinks);
}

// ---- TQVGraphChartValues

TQVGraphChartValues::TQVGraphChartValues(TPersistent* AOwner, TClass ValueClass)
    : TQVShapeChartValues(AOwner, ValueClass) {
  // The level is the fifth dimension, index 4. PlaceByLevel works only while the collection is
  // sorted, ascending, by this dimension.
  SetDimensionCount(5);
  SetSortByDimension(FLevelDim);
  SetSorted(true);
}

TQVGraphChartValue* TQVGraphChartValues::Add() {
  // The new node is put in its place at once, since the search in PlaceByLevel relies on the other
  // nodes being in order.
  TQVGraphChartValue* node = As<TQVGraphChartValue>(TQVChartValues::Add());
  PlaceByLevel(node);
  return node;
}

// A binary search over the other nodes, which must already be in order; only this node may be out
// of place. If the first node of levels 0, 1, 1, 2 changes to level 1, the others read 1, 1, 2,
// the search ends at 2, and the node moves to index 2, behind both of its equals.
void TQVGraphChartValues::PlaceByLevel(TQVChartValue* Node) {
  const int32_t n = Count(), from = Node->GetIndex();
  if (!GetSorted() || GetSortOrder() != soAscending || GetSortByDimension() != FLevelDim || n < 2 || from < 0) return;
  const double v = Node->GetValue(FLevelDim);
  auto level = [&](int32_t i) { return GetItem(i)->GetValue(FLevelDim); };
  // NaN sorts after every number.
  auto after = [](double A, double B) { return std::isnan(B) ? false : std::isnan(A) || A > B; };
  // The first place among the other nodes whose level lies beyond v: the node goes after its equals.
  int32_t lo = 0, hi = n - 1;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    // The search counts positions as if the node had been taken out, so from its own index onwards
    // the real index is one higher.
    if (after(level(mid < from ? mid : mid + 1), v))
      hi = mid;
    else
      lo = mid + 1;
  }
  if (lo != from) Node->SetIndex(lo);
}

void TQVGraphChartValues::ValueChanged(TQVChartValue* Value, int32_t Index) {
  // Nodes of one level keep the order they came in (the form files' link indexes rely on it).
  if (Index == FLevelDim) PlaceByLevel(Value);
  TQVShapeChartValues::ValueChanged(Value, Index);
}

TQVGraphChartValue* TQVGraphChartValues::Add(double X, double Y, const std::string& Caption, TAlphaColor Color,
                                             int32_t ImageIndex) {
  return As<TQVGraphChartValue>(TQVShapeChartValues::Add(X, Y, Caption, Color, ImageIndex));
}

TQVGraphChartValue* TQVGraphChartValues::Add(const TRectF& Rect, TQVShapeStyle Style, const std::string& Caption,
                                             TAlphaColor Color, int32_t ImageIndex) {
  return As<TQVGraphChartValue>(TQVShapeChartValues::Add(Rect, Style, Caption, Color, ImageIndex));
}

void TQVGraphChartValues::Assign(const TPersistent* Source) {
  TQVShapeChartValues::Assign(Source);
  // Links copied from other nodes find their targets here by index; one beyond these nodes is dropped.
  for (TQVGraphChartValue* node : *this)
    for (TCollectionItem* item : *node->GetLinks()) static_cast<TQVGraphChartLink*>(item)->ResolveValueIndex();
}

TQVGraphChartValue* TQVGraphChartValues::GetItem(int32_t Index) const {
  return As<TQVGraphChartValue>(TQVChartValues::GetItem(Index));
}

TQVGraphChart* TQVGraphChartValues::GetOwnerGraph() const noexcept {
  return dynamic_cast<TQVGraphChart*>(GetOwnerChart());
}

// ---- the level layout

void ArrangeLevels(std::span<TGraphCell> Nodes, TQVChartOrientation Orientation, int32_t GapPercent) {
  // Fewer than two nodes have nothing to be arranged against, so they keep their positions.
  if (Nodes.size() < 2) return;
  // The runs of equal level and the fullest one.
  size_t fullest = 0;
  double maxW = 0, maxH = 0;
  // Equal levels are found as runs of neighbours, so the nodes must come sorted; a level split
  // into two runs would be laid out as two.
  for (size_t i = 0; i < Nodes.size();) {
    size_t j = i;
    while (j < Nodes.size() && Nodes[j].Level == Nodes[i].Level) {
      maxW = std::max(maxW, Nodes[j].Width);
      maxH = std::max(maxH, Nodes[j].Height);
      ++j;
    }
    fullest = std::max(fullest, j - i);
    i = j;
  }
  // A gap of 50 percent makes a cell 1.5 times the largest node: a width of 40 gives a cell 60
  // wide. A negative gap counts as 0, so cells are never smaller than the largest node.
  const double grow = 1 + std::max(GapPercent, 0) / 100.0;
  const double cellW = maxW * grow, cellH = maxH * grow;
  // The nodes are sorted, so the last one has the deepest level.
  const double m = static_cast<double>(fullest), l = Nodes.back().Level;
  double x0 = 0, y0 = 0, dx = 0, dy = 0, spanW = 0, spanH = 0;
  switch (Orientation) {
    case orTopToBottom:
      y0 = (cellH - 1) * l, dy = -cellH, spanW = m * cellW, spanH = l * cellH;
      break;
    case orBottomToTop:
      dy = cellH, spanW = m * cellW, spanH = l * cellH;
      break;
    case orLeftToRight:
      dx = cellW, spanW = l * cellW, spanH = m * cellH;
      break;
    case orRightToLeft:
      x0 = (cellW - 1) * l, dx = -cellW, spanW = l * cellW, spanH = m * cellH;
      break;
  }
  for (size_t i = 0; i < Nodes.size();) {
    size_t n = 0;
    while (i + n < Nodes.size() && Nodes[i + n].Level == Nodes[i].Level) ++n;
    // The nodes of one level across the direction of the levels, each centred in its cell.
    const bool across = dx == 0;
    // Each level shares out the full span of the fullest one. With nodes 2 wide, a gap of 50 and
    // at most two nodes on a level, the cell is 3 and the span 6. A level of two steps by 3 and
    // gets X 2 and 5; a level of one steps by 6 and gets X 3.5, midway between them.
    const double step = (across ? spanW : spanH) / static_cast<double>(n);
    double at = step / 2;
    for (size_t k = i; k < i + n; ++k, at += step) {
      TGraphCell& c = Nodes[k];
      c.X = (cellW - c.Width) / 2 + (across ? at : x0);
      c.Y = (cellH - c.Height) / 2 + (across ? y0 : at);
    }
    i += n;
    // One of the two steps is zero, so the position moves only along the direction of the levels,
    // by one cell for each run.
    x0 += dx;
    y0 += dy;
  }
}

// ---- TQVGraphChart

TQVGraphChart::TQVGraphChart(TComponent* AOwner)
    : TQVCustomShapeChart(AOwner), FArrowPen(std::make_unique<TStrokeBrush>(bkSolid, TAlphaColors::Black)) {
  FArrowPen->SetOnChanged([this](TObject* Sender) { SenderChanged(Sender); });
  // Done here because a virtual call from the base constructor would not reach this class's
  // CreateChartValues.
  RecreateChartValues();
}

TQVGraphChart::~TQVGraphChart() { FArrowPen->SetOnChanged(nullptr); }

TQVGraphChartValues* TQVGraphChart::GetValues() const { return As<TQVGraphChartValues>(TQVChart::GetValues()); }

std::unique_ptr<TQVChartValues> TQVGraphChart::CreateChartValues() {
  auto values = std::make_unique<TQVGraphChartValues>(this, TQVGraphChartValue::StaticClass());
  values->SetOnNotify([this](TQVChartValue* Value, TCollectionNotification Action) { ValueNotify(Value, Action); });
  return values;
}

void TQVGraphChart::CreatePreviewValues() {
  FillPreviewValues([this] {
    TQVGraphChartValues* nodes = GetValues();
    TQVGraphChartValue* startup = nodes->Add();
    startup->SetCaption("Startup");
    TQVGraphChartValue* research = startup->AddChild("Research");
    TQVGraphChartValue* development = startup->AddChild("Development");
    // Set before the teams are added: AddChild counts from the current level, which puts them on
    // level 3 and Purchases on level 4.
    development->SetLevel(2);
    TQVGraphChartLink* link = research->GetLinks()->Add();
    link->SetValue(development);
    link->ArrangeConnection(FOrientation);
    TQVGraphChartValue* manufacturing = development->AddChild("Manufacturing");
    TQVGraphChartValue* marketing = development->AddChild("Marketing");
    development->AddChild("Testing");
    TQVGraphChartValue* purchases = manufacturing->AddChild("Purchases");
    link = marketing->GetLinks()->Add();
    link->SetValue(purchases);
    link->ArrangeConnection(FOrientation);
  });
  // The layout keeps them preview values.
  if (GetValues()->Count() > 0) Arrange();
}

void TQVGraphChart::SetArrowPen(const TStrokeBrush* Source) {
  if (Source != nullptr) FArrowPen->Assign(Source);
}

void TQVGraphChart::SetGraphOptions(TGraphOptions Value) {
  if (Value == FGraphOptions) return;
  FGraphOptions = Value;
  Changed();
}

void TQVGraphChart::SetLevelGapPercent(int32_t Value) {
  Value = std::max(Value, 0);
  if (Value == FLevelGapPercent) return;
  FLevelGapPercent = Value;
  Changed();
}

void TQVGraphChart::SetOrientation(TQVChartOrientation Value) {
  if (Value == FOrientation) return;
  // Stored before Arrange, which reads it.
  FOrientation = Value;
  // A form keeps the positions it stored.
  if (!ComponentState().Contains(csLoading)) Arrange();
  Changed();
}

void TQVGraphChart::Arrange() {
  TQVGraphChartValues* nodes = GetValues();
  if (!nodes->GetSorted() || nodes->Count() < 2) return;
  std::vector<TGraphCell> cells;
  cells.reserve(static_cast<size_t>(nodes->Count()));
  // Cells and nodes are paired by position alone, so the order of the nodes must not change until
  // the results are written back below.
  for (TQVGraphChartValue* node : *nodes) cells.push_back({node->GetLevel(), node->GetWidth(), node->GetHeight()});
  ArrangeLevels(cells, FOrientation, FLevelGapPercent);
  // New positions are no new values: preview values stay preview values, also when a change handler raises.
  const TRestore preview([this, was = GetPreview()] {
    if (was) SetPreview(true);
  });
  // Declared after the preview guard and therefore destroyed before it: the update ends first, and
  // the preview state is set again after whatever that sets off.
  TCollectionUpdate bracket(*nodes);
  // Positions do not move nodes: the collection is sorted by level, which stays.
  int32_t i = 0;
  for (TQVGraphChartValue* node : *nodes) {
    node->GetLinks()->ArrangeConnections(FOrientation);
    node->SetX(cells[static_cast<size_t>(i)].X);
    node->SetY(cells[static_cast<size_t>(i)].Y);
    ++i;
  }
}

void TQVGraphChart::LinksNotify(TQVGraphChartLink* Link, TCollectionNotification Action) {
  if (Action == cnAdded && Link != nullptr) Link->SetPen(FArrowPen.get());
}

// The fields are set directly. Going through SetOrientation would arrange the nodes this series
// held before the base class takes over the source's settings. The arrow pen's handler is off
// during the copy, so the pen reports no change of its own.
void TQVGraphChart::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVGraphChart::StaticClass())) {
    auto* source = static_cast<const TQVGraphChart*>(Source);
    FGraphOptions = source->FGraphOptions;
    FOrientation = source->FOrientation;
    FLevelGapPercent = source->FLevelGapPercent;
    auto restore = FArrowPen->GetOnChanged();
    FArrowPen->SetOnChanged(nullptr);
    FArrowPen->Assign(source->FArrowPen.get());
    FArrowPen->SetOnChanged(restore);
  }
  TQVCustomShapeChart::Assign(Source);
}

TWindowRule TQVGraphChart::GetWindowRule() const { return TWindowRule::All; }

TRectF TQVGraphChart::NodeRect(const TSeriesLayer& Layer, const TQVChartValue& Node) const {
  const TRectD d = ShapeRect(Layer, &Node);
  TRectF r = CanvasRect(d.Left, d.Top, d.Right, d.Bottom);
  // The node's own scale is applied as well, so that link ends follow the size of the scaled
  // shape.
  const float scale = Node.GetScale();
  r = ScaledRect(r, scale);
  return r;
}

void TQVGraphChart::LinkPoints(const TSeriesLayer& Layer, const TQVGraphChartLink& Link, TCanvasPoints& Points) const {
  // DrawLink passes a list reused from link to link, so the points of the previous link must go
  // first, also when this one has no target.
  Points.clear();
  const TQVGraphChartValue* source = Link.GetSource();
  const TQVGraphChartValue* target = Link.GetValue();
  if (source == nullptr || target == nullptr) return;
  Points.push_back(GetCanvasPointOnRect(NodeRect(Layer, *source), Link.GetConnectionPoint()));
  const double v = GetAdjOffsetVertical();
  for (const TPointF& p : Link.GetLinePoints()) {
    // Bend points are in axis units and take the series' vertical offset before they are mapped to
    // pixels.
    const TPointD q = Layer.Mapping.ToPixel(p.X, p.Y + v);
    Points.push_back(CanvasPoint(q.X, q.Y));
  }
  Points.push_back(GetCanvasPointOnRect(NodeRect(Layer, *target), Link.GetValueConnectionPoint()));
}

// Fills a list of its own instead of the shared one, which belongs to drawing.
TCanvasPoints TQVGraphChart::GetLinkPoints(const TRectF& ChartRect, const TQVGraphChartLink& Link) const {
  TCanvasPoints points;
  LinkPoints(TSeriesLayer(*this, ChartRect), Link, points);
  return points;
}

bool TQVGraphChart::DrawShape(TSeriesPass& Pass, const TSeriesLayer& Layer, int32_t Index) {
  // A node that is not drawn takes its outgoing links with it.
  if (!Pass.Style(Index, TStyleRole::Fill, true).Drawn) return false;
  // The result tells only about the shape; the links below are drawn whatever it is.
  const bool drawn = TQVCustomShapeChart::DrawShape(Pass, Layer, Index);
  // Links cast no shadow: an offset copy of thin lines reads as a second link.
  if (!Layer.Shadow && Index <= Pass.Last()) DrawLinks(Pass, Layer, *GetValues()->GetItem(Index));
  return drawn;
}

void TQVGraphChart::DrawLinks(TSeriesPass& Pass, const TSeriesLayer& Layer, const TQVGraphChartValue& Node) {
  for (TCollectionItem* item : *Node.GetLinks()) {
    const auto& link = *static_cast<const TQVGraphChartLink*>(item);
    // Links without a target or with a hidden one are skipped here, so DrawLink uses the target
    // without checking for null.
    if (link.GetValue() != nullptr && link.GetValue()->GetVisible()) DrawLink(Pass, Layer, Node, link);
  }
}

void TQVGraphChart::DrawLink(TSeriesPass& Pass, const TSeriesLayer& Layer, const TQVGraphChartValue& Node,
                             const TQVGraphChartLink& Link) {
  TCanvas& canvas = Pass.Canvas();
  const TQVGraphChartValue& target = *Link.GetValue();
  // The source node's opacity plays no part: a series at 0.5 and a target at 0.5 give 0.25.
  const float opacity = GetOpacity() * target.GetOpacity();
  if (opacity <= 0) return;
  LinkPoints(Layer, Link, FPoints);
  if (FPoints.size() < 2) return;
  // The link's pen, highlighted for selected nodes: the graph options say which end's selection widens the
  // link by the selection pen's pixel and which gives it the selection colour.
  const TStyleResolver& style = Pass.Resolver();
  const bool fromSelected = Node.GetSelected(), toSelected = target.GetSelected();
  const TGraphOptions o = FGraphOptions;
  // Each option looks at one end only. With just the outgoing options set, selecting a node
  // highlights the links that leave it and not those that arrive. The extra pixel is added once,
  // even when both ends are selected.
  const bool wide = (fromSelected && o.Contains(goOutgoingWidth)) || (toSelected && o.Contains(goIncomingWidth));
  const bool coloured = (fromSelected && o.Contains(goOutgoingColor)) || (toSelected && o.Contains(goIncomingColor));
  // Sets the stroke from the link's pen, so the thickness and colour changes have to come after
  // it.
  TFMXCanvasHelper(canvas).SetPen(Link.GetPen());
  canvas.Stroke()->SetThickness(style.Thickness(*Link.GetPen(), true, false) + (wide ? 1.0f : 0.0f));
  if (coloured) canvas.Stroke()->SetColor(GetSelectionColor());
  // Taken once the stroke colour is final, so that the fill follows the selection colour too.
  canvas.Fill()->SetColor(canvas.Stroke()->GetColor());
  // Rounded to whole pixels: a zoom of 1.25 gives 12.5, which becomes 13.
  const float head = static_cast<float>(std::round(style.Zoom() * LinkHeadSize));
  const bool caption = Pass.LabelsOn() && !Link.GetCaption().empty();
  const TArrowOptions options = caption ? TArrowOptions{arwEndHead, arwCaption} : TArrowOptions{arwEndHead};
  const TAlphaColor text = GetFontFill()->GetColor();
  DrawArrow(canvas, FPoints, head, Link.GetCaption(), options, 1, -1, opacity, text);
}

void TQVGraphChart::Published(TPropertyList& List) {
  using C = TQVGraphChart;
  List.AddObject("ArrowPen", &C::GetArrowPen);
  // The defaults given here match the initial values of the fields and must stay equal to them, or
  // a form that leaves a property out would load a different value from the one saved.
  List.Add("GraphOptions", &C::GetGraphOptions, &C::SetGraphOptions).Default(DefaultGraphOptions);
  List.Add("LevelGapPercent", &C::GetLevelGapPercent, &C::SetLevelGapPercent).Default(50);
  List.Add("Orientation", &C::GetOrientation, &C::SetOrientation).Default(orTopToBottom);
  List.AddObject("DefaultShape", &TQVCustomShapeChart::GetDefaultShape);
}

}  // namespace qv
