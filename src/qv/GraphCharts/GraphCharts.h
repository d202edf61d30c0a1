#pragma once
// The graph series: a directed graph whose nodes are shapes (the shape series' values) with an integer
// Level, each owning a collection of links to other nodes, drawn as arrows between connection points on the
// two node rectangles, optionally through bend points given in axis units.
//
// Layout. Arrange lays the nodes out by level, in rows (orTopToBottom, orBottomToTop) or columns
// (orLeftToRight, orRightToLeft): every level gets one cell of the largest node size grown by LevelGapPercent,
// the nodes of a level are spread evenly over the width of the fullest level and centred in their cells, and
// the links' connection points turn to face the next level. It reads only levels and sizes, never follows
// links, so any graph, cycles included, arranges in one pass over the nodes.
//
// Levels. Links point to deeper levels: when a node's Level changes, its links to nodes on its new level or
// above are deleted. AddChild makes a node one level deeper, linked from its parent.
//
// Nodes are kept sorted by level; nodes of one level keep the order in which they came (a node whose level
// changes goes after the nodes already on its new level).
//
// Drawing. Every node is drawn as a shape, then its links (which cast no shadow), so a node's links lie over earlier
// nodes and under later ones; labels come last. A link is drawn in its own Pen (every new link of a graph series takes
// ArrowPen's settings), in the selection colour and 1 pixel thicker when its source or target node is
// selected, as GraphOptions say; with its caption when coValueLabels is on; at the series' opacity times
// the target's. The arrow head is 10 pixels, grown with the zoom.
//
// Form files. A link stores its target as ValueIndex, the target's index among the nodes of its own graph
// (a link leads only to a node of the same graph); a form whose
// ValueIndex names no node is refused with a message naming the link. Bend points are stored as LinePoints,
// "x y" pairs separated by commas.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/ChartBasics/Structures.h"
#include "qv/Charts/ShapeCharts.h"

namespace qv {

class TPropertyList;
class TStrokeBrush;
class TQVGraphChart;
class TQVGraphChartValue;

// ---- links

// A link from the node that owns it to a target node (not owned; cleared when the target goes). Published:
// ConnectionPoint (cpBottom), ValueConnectionPoint (cpTop), Caption, Pen, ValueIndex (written while there is a
// target), LinePoints (written when there are bend points).
class TQVGraphChartLink : public TGCollectionItem {
  QV_CLASS(TQVGraphChartLink)
 public:
  // Inside the links of a node the pen starts as the node's pen.
  explicit TQVGraphChartLink(TCollection* Collection);
  ~TQVGraphChartLink() override;

  TQVGraphChartValue* GetValue() const noexcept { return FValue; }
  // The target: a node of the same graph as the link's source (a form stores it by its index there), so a
  // node of another series, or one in no series, is refused with EInvalidArgument.
  void SetValue(TQVGraphChartValue* Value);
  // The node that owns the link, or null.
  TQVGraphChartValue* GetSource() const noexcept;
  const std::string& GetCaption() const noexcept { return FCaption; }
  void SetCaption(const std::string& Value);
  // Owned; the setter copies Source's settings.
  TStrokeBrush* GetPen() const noexcept { return FPen.get(); }
  void SetPen(const TStrokeBrush* Source);
  // Bend points in axis units, from the source to the target.
  const TCanvasPoints& GetLinePoints() const noexcept { return FLinePoints; }
  void SetLinePoints(const TCanvasPoints& Value);
  TConnectionPoint GetConnectionPoint() const noexcept { return FConnectionPoint; }
  void SetConnectionPoint(TConnectionPoint Value);
  TConnectionPoint GetValueConnectionPoint() const noexcept { return FValueConnectionPoint; }
  void SetValueConnectionPoint(TConnectionPoint Value);

  // The target's index among the nodes (-1 without a target); the setter keeps an index to resolve once the
  // nodes are read (Loaded), or resolves it at once outside reading.
  int32_t GetValueIndex() const noexcept;
  void SetValueIndex(int32_t Value);
  bool HasTarget() const noexcept { return FValue != nullptr; }
  // The bend points as text, "x y, x y".
  std::string GetLinePointsText() const;
  void SetLinePointsText(const std::string& Value);
  bool HasLinePoints() const noexcept { return !FLinePoints.empty(); }

  // Connection points facing the next level: bottom to top, top to bottom, right to left or left to right.
  void ArrangeConnection(TQVChartOrientation Orientation);
  // Resolves a ValueIndex read from a form; EReadError when it names no node.
  void Loaded();
  // Takes the target at a pending ValueIndex among the source's nodes; false when there is no such node.
  bool ResolveValueIndex();

  // From another link: connection points, target, caption, pen and bend points.
  void Assign(const TPersistent* Source) override;
  std::string GetDisplayName() const override;

  static void Published(TPropertyList& List);

 protected:
  void Notification(TGCollectionItem* Item) override;

 private:
  TQVGraphChartValue* FValue = nullptr;
  std::string FCaption;
  std::unique_ptr<TStrokeBrush> FPen;
  TCanvasPoints FLinePoints;
  TConnectionPoint FConnectionPoint = cpBottom;
  TConnectionPoint FValueConnectionPoint = cpTop;
  int32_t FValueIndex = -1;
};

// The links of one node (its owner). Changes of a link are changes of its node.
class TQVGraphChartLinks : public TGCollection {
  QV_CLASS(TQVGraphChartLinks)
 public:
  explicit TQVGraphChartLinks(TQVGraphChartValue* AOwner);
  ~TQVGraphChartLinks() override;

  TQVGraphChartValue* GetOwnerNode() const noexcept { return FNode; }
  // A new link, owned by the collection.
  TQVGraphChartLink* Add();
  TQVGraphChartLink* GetItem(int32_t Index) const;
  TQVGraphChartLink* operator[](int32_t Index) const { return GetItem(Index); }
  void ArrangeConnections(TQVChartOrientation Orientation);
  void Loaded();

 protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
  void Update(TCollectionItem* Item) override;

 private:
  TQVGraphChartValue* FNode;
};

// ---- nodes

// A node: the shape (X, Y, Width, Height in axis units) and Level (dimension 4, a whole number). Owns its
// Links. Published: Level, Links, besides the shape's properties.
class TQVGraphChartValue : public TQVShapeChartValue {
  QV_CLASS(TQVGraphChartValue)
 public:
  explicit TQVGraphChartValue(TCollection* Collection);
  ~TQVGraphChartValue() override;

  int32_t GetLevel() const noexcept { return GetIntValue(4); }
  void SetLevel(int32_t Value) { SetIntValue(4, Value); }
  // Owned by the node; the setter copies Source's links.
  TQVGraphChartLinks* GetLinks() const noexcept { return FLinks.get(); }
  void SetLinks(const TQVGraphChartLinks* Source);

  // A new node in the same collection, one level deeper, with Caption, linked from this one (its connection
  // points facing down the series' orientation); null when this node is in no collection. A node at the
  // deepest level (the largest int32_t) raises EInvalidArgument.
  TQVGraphChartValue* AddChild(const std::string& Caption);
  // Deletes the links to nodes not deeper than this one, then tells the series.
  virtual void LevelChanged();

  // Links from another node, then the shape's assignment.
  void Assign(const TPersistent* Source) override;
  // The links' targets read from a form are resolved.
  void Loaded() override;

  static void Published(TPropertyList& List);

 protected:
  void ValueChanged(int32_t Index) override;

 private:
  friend class TQVGraphChartLinks;
  std::unique_ptr<TQVGraphChartLinks> FLinks;
};

// Nodes: five dimensions, kept sorted by level.
class TQVGraphChartValues : public TQVShapeChartValues {
  QV_CLASS(TQVGraphChartValues)
 public:
  explicit TQVGraphChartValues(TPersistent* AOwner, TClass ValueClass = TQVGraphChartValue::StaticClass());

  TQVGraphChartValue* Add();
  TQVGraphChartValue* Add(double X, double Y, const std::string& Caption = {}, TAlphaColor Color = 0,
                          int32_t ImageIndex = -1);
  TQVGraphChartValue* Add(const TRectF& Rect, TQVShapeStyle Style, const std::string& Caption = {},
                          TAlphaColor Color = 0, int32_t ImageIndex = -1);
  TQVGraphChartValue* GetItem(int32_t Index) const;
  TQVGraphChartValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVTypedChartValuesEnumerator<TQVGraphChartValue> begin() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVGraphChartValue>(TCollection::begin());
  }
  TQVTypedChartValuesEnumerator<TQVGraphChartValue> end() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVGraphChartValue>(TCollection::end());
  }
  int32_t GetLevelDim() const noexcept { return FLevelDim; }
  // The nodes of another collection; their links point among these nodes, by index.
  void Assign(const TPersistent* Source) override;
  // The owning series as a graph series, or null.
  TQVGraphChart* GetOwnerGraph() const noexcept;

 protected:
  void ValueChanged(TQVChartValue* Value, int32_t Index) override;

 private:
  // Moves a node to just after the other nodes of its level.
  void PlaceByLevel(TQVChartValue* Node);
  int32_t FLevelDim = 4;
};

// ---- the level layout, as plain geometry

// One node for ArrangeLevels: its level and size in, its corner out (axis units).
struct TGraphCell {
  int32_t Level = 0;
  double Width = 0, Height = 0;
  double X = 0, Y = 0;
};

// Lays out nodes sorted by level (runs of equal level are one level each) in Orientation with cells of the
// largest width and height grown by GapPercent percent. Fewer than two nodes are left as they are.
void ArrangeLevels(std::span<TGraphCell> Nodes, TQVChartOrientation Orientation, int32_t GapPercent);

// ---- the series

// Published: ArrowPen, GraphOptions (goOutgoingColor, goOutgoingWidth), LevelGapPercent (50), Orientation
// (orTopToBottom), Values, DefaultShape; OnCustomDrawValue is an event (never stored).
class TQVGraphChart : public TQVCustomShapeChart {
  QV_CLASS(TQVGraphChart)
 public:
  // Every value, whatever the zoom: nodes are not ordered by X.
  TWindowRule GetWindowRule() const override;
  explicit TQVGraphChart(TComponent* AOwner);
  ~TQVGraphChart() override;

  TQVGraphChartValues* GetValues() const;
  // Owned; the setter copies Source's settings (links made later take them).
  TStrokeBrush* GetArrowPen() const noexcept { return FArrowPen.get(); }
  void SetArrowPen(const TStrokeBrush* Source);
  TGraphOptions GetGraphOptions() const noexcept { return FGraphOptions; }
  void SetGraphOptions(TGraphOptions Value);
  // Never negative. No new layout is made: call Arrange.
  int32_t GetLevelGapPercent() const noexcept { return FLevelGapPercent; }
  void SetLevelGapPercent(int32_t Value);
  TQVChartOrientation GetOrientation() const noexcept { return FOrientation; }
  // A new orientation arranges the nodes anew.
  void SetOrientation(TQVChartOrientation Value);

  // The level layout (see the top of this file); nothing for unsorted nodes or fewer than two.
  virtual void Arrange();
  // The pixel points of a link over ChartRect: the source's connection point, the bend points, the target's
  // connection point (empty without a target).
  TCanvasPoints GetLinkPoints(const TRectF& ChartRect, const TQVGraphChartLink& Link) const;

  // Hooks: a node's level changed; a link was added, extracted or deleted; a link changed.
  virtual void LevelChanged(TQVGraphChartValue* Value) { (void)Value; }
  virtual void LinksNotify(TQVGraphChartLink* Link, TCollectionNotification Action);
  virtual void LinksUpdate(TQVGraphChartLink* Link) { (void)Link; }

  // From another graph series: graph options, orientation, level gap and arrow pen, then the shape series'.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 protected:
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // A small organisation: Startup, Research, Development and its teams, Purchases; arranged.
  void CreatePreviewValues() override;
  // The node's shape, then its links.
  bool DrawShape(TSeriesPass& Pass, const TSeriesLayer& Layer, int32_t Index) override;
  virtual void DrawLinks(TSeriesPass& Pass, const TSeriesLayer& Layer, const TQVGraphChartValue& Node);
  virtual void DrawLink(TSeriesPass& Pass, const TSeriesLayer& Layer, const TQVGraphChartValue& Node,
                        const TQVGraphChartLink& Link);

 private:
  // The link's points on Layer into Points.
  void LinkPoints(const TSeriesLayer& Layer, const TQVGraphChartLink& Link, TCanvasPoints& Points) const;
  TRectF NodeRect(const TSeriesLayer& Layer, const TQVChartValue& Node) const;

  std::unique_ptr<TStrokeBrush> FArrowPen;
  TCanvasPoints FPoints;  // reused from link to link
  int32_t FLevelGapPercent = 50;
  TGraphOptions FGraphOptions = DefaultGraphOptions;
  TQVChartOrientation FOrientation = orTopToBottom;
};

}  // namespace qv
