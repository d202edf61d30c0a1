#pragma once
// The per-draw series pass: what every series kind draws, labels and hit-tests through.
//
// A kind chooses its window rule (TQVCustomChart::GetWindowRule), iterates the pass' window, maps nothing
// itself and tests no hits itself. In its InternalDraw it builds one TSeriesPass and hands it the geometry of
// one value or one run of values:
//
//   void TMyChart::InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) {
//     TSeriesPass pass(*this, Canvas, ChartRect);                      // window + mapping, once
//     if (pass.Empty()) return;
//     pass.DrawLayers([&](const TSeriesLayer& Layer) {                 // shadow first, then the series
//       for (int32_t i = pass.First(); i <= pass.Last(); ++i) {
//         const TValueStyle style = pass.Style(i, TStyleRole::Fill, true);
//         if (!style.Drawn) continue;                                   // hidden or transparent: a gap
//         const TPointD p = Layer.Pixel(i);                            // X, Y + vertical offset, mapped
//         if (!Layer.Shadow) Canvas.Fill()->SetColor(style.Fill);       // the shadow keeps its brush
//         Canvas.FillRect(..., style.Opacity);
//       }
//     });
//     for (int32_t i = pass.First(); i <= pass.Last(); ++i)                // after the shapes
//       pass.DrawLabel(i, TLabelAnchor::Above, pass.Main().Pixel(i));
//   }
//
// and for hit tests overrides TQVCustomChart::HitShape to say which pixel shape value i covers (CONTRIBUTING.md
// shows a complete kind, compiled in tests/SeriesPass/ExampleKindTest.cpp).
//
// Lifetime: a pass lives for one draw; it refers to the series, the canvas and the axes, and allocates only
// its reusable point buffer (TRunPainter), never per value.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qv/ChartBasics/Painters.h"
#include "qv/SeriesPass/AxisMapping.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/PathData.h"

namespace qv {

class TBrush;
class TCanvas;
class TFont;
class TStrokeBrush;
class TQVCustomChart;
enum T2DTextAlignment : uint8_t;
class TQVChartValue;
class TQVChartValues;
struct TPolygonF;

// Which values a kind draws and hit-tests (TQVCustomChart::GetWindowRule, one rule for both): the base window
// of the horizontal zoom (one value beyond each end of the zoomed range on sorted values, so lines reach the
// plot edges), or every value (kinds whose values are not laid out along X: pies, bubbles, paths, graphs).
enum class TWindowRule : uint8_t { Zoom, All };

// Which colour a value's own colour (coValueColors), the selection colour and the selection brush go to:
// the stroke (lines) or the fill (areas, bars, slices, markers).
enum class TStyleRole { Stroke, Fill };

// How the panel's chart shadow sits beside the series: Offset draws the shadow layer as the plot rectangle
// moved by the shadow (lines, bars); Inside keeps series and shadow together inside the plot rectangle, the
// series shrunk by the shadow's size and the shadow in the corner it points to (pies and donuts, which fill
// the rectangle), with the shadow's Size as the offset.
enum class TShadowFit { Offset, Inside };

// What a value is drawn with before its selection and the series' options are applied: the series' own
// brush, pen and font, or a look of the kind's (a point chart's markers, a shape's or a path's own, a
// candle's rising or falling one), and the colour a value falls back on without a colour of its own
// (TQVCustomChart::GetValueLook). Not owned: the series or the value holds them.
struct TValueLook {
  const TBrush* Brush = nullptr;
  const TStrokeBrush* Pen = nullptr;
  const TFont* Font = nullptr;
  TAlphaColor Color = 0;
};

// The resolved look of one value. Two values with equal styles can be drawn in one run.
struct TValueStyle {
  TAlphaColor Fill = 0;    // Fill role: selection colour (selected), value colour (coValueColors), else the
                           // series colour; Stroke role: the same as Stroke
  TAlphaColor Stroke = 0;  // Stroke role: as Fill but from the pen colour; Fill role: the series pen colour
  float Thickness = 0;     // the canvas stroke thickness of the series (zoom pen) plus 1 when selected under
                           // coSelectionPen
  float Opacity = 1;       // series opacity x value opacity
  float Scale = 1;         // the value's Scale
  bool Drawn = false;      // visible and of some opacity; a value not drawn leaves a gap
  bool SameRun(const TValueStyle& O) const noexcept {
    return Fill == O.Fill && Stroke == O.Stroke && Thickness == O.Thickness && Opacity == O.Opacity && Scale == 1 &&
           O.Scale == 1 && Drawn && O.Drawn;
  }
};

// One drawing of the series: the shadow layer (drawn first, in the shadow's pen and brush, through the
// shadow's offset rectangle) or the series layer. Geometry from Pixel() is already in the layer's place.
class TSeriesLayer {
 public:
  TSeriesLayer(const TQVCustomChart& Series, const TRectF& ARect);
  bool Shadow = false;
  TRectF Rect;           // the plot rectangle of this layer (offset for the shadow)
  TAxesMapping Mapping;  // the series' axes over Rect
  // Value i's pixel: X = dimension 0, Y = dimension 1 plus the series' vertical offset (NaN maps to NaN).
  TPointD Pixel(int32_t Index) const;
  TPointF PixelF(int32_t Index) const;
  // The pixel of an axis value on the vertical axis (for area bases, bar bottoms).
  double YPixel(double Value) const { return Mapping.Y.ToPixel(Value); }

 private:
  friend class TSeriesPass;
  const TQVChartValues* FValues;
  double FOffset;
};

// Where a value's label sits relative to the anchor geometry a kind passes.
enum class TLabelAnchor {
  Above,   // centred one text line above a point (line, point, guide)
  Centre,  // centred on a point (inside a bar or a slice)
};

// What the draws of a series learn about its values, reused by later draws while the values stay as they
// were: for each block of TQVChartValues::ExtremesBlockSize values, whether all of them are drawn alike
// (visible, unselected, fully opaque, unscaled, without label text; their colours aside). A dense draw reads
// such a block from the collection's block extremes instead of value by value, so that repainting a stored
// series costs about one step per block. The kind owns one and calls Invalidate whenever its values or its
// settings change.
class TDenseValuesSummary {
 public:
  void Invalidate() noexcept {
    FValues = nullptr;
    FBlocks.clear();
  }

 private:
  friend class TSeriesPass;
  const TQVChartValues* FValues = nullptr;
  int32_t FCount = -1;
  std::vector<uint8_t> FBlocks;  // per block: 0 not known yet, 1 drawn alike, 2 not
};

// A callable taking a value index, passed by reference (it must outlive the call it is given to).
class TIndexSink {
 public:
  template <class F>
  TIndexSink(F& Function) noexcept  // NOLINT: made implicitly from the lambda a caller passes
      : FContext(&Function), FCall([](void* C, int32_t Index) { (*static_cast<F*>(C))(Index); }) {}
  void operator()(int32_t Index) const { FCall(FContext, Index); }

 private:
  void* FContext;
  void (*FCall)(void*, int32_t);
};

// Text wrapped in ARect (normalised first) at one of the nine T2DTextAlignment positions (any other ordinal
// centres it), filled with Fill at Opacity; the canvas state is put back afterwards. Empty text draws nothing.
// Value labels in a box (shapes, paths, bubbles) go through it.
void DrawAlignedText(TCanvas& Canvas, const TBrush* Fill, const std::string& Text, const TRectD& ARect,
                     T2DTextAlignment Alignment, float Opacity);

// The one rule for a value's look, computed from the series, the value and the panel: fill and stroke
// colours (selection colour, value colour, the look's colour), thickness (the zoom pen and the selection
// pen), opacity (series x value) and scale. Drawing (TSeriesPass::Style), the canvas resources of a value
// (TQVCustomChart::SetCanvasResources) and every kind's own colours go through it; it reads nothing back from
// a canvas. Made per draw (it takes the zoom factor once).
class TStyleResolver {
 public:
  explicit TStyleResolver(const TQVCustomChart& Series);
  // The zoom factor: sqrt(h^2 + v^2) of the axes' ZoomAmount while an axis is zoomed, else 1.
  double Zoom() const noexcept { return FZoom; }
  // Pen's thickness as drawn: times the zoom factor under coZoomPen (with Scaled), plus 1 for a selected
  // value under coSelectionPen (with Scaled too: a pen not drawn scaled is not drawn selected either).
  float Thickness(const TStrokeBrush& Pen, bool Scaled, bool Selected) const noexcept;
  // A font size as drawn: times the zoom factor, rounded, under coZoomFont (with Scaled).
  float FontSize(float Size, bool Scaled) const noexcept;
  // The colour of Value: the selection colour when it is selected (with SelectionUnderBrush only under
  // coSelectionBrush), else its own colour under coValueColors, else Color.
  TAlphaColor Color(const TQVChartValue& Value, TAlphaColor Color, bool SelectionUnderBrush) const noexcept;
  // Value's style in Role with Look's pen and colour (see TValueStyle).
  TValueStyle Style(const TQVChartValue& Value, TStyleRole Role, bool SelectionUnderBrush,
                    const TValueLook& Look) const;

 private:
  const TQVCustomChart& FSeries;
  double FZoom = 1;
  bool FZoomed = false;
};

class TSeriesPass {
 public:
  // Takes the series' window (TQVCustomChart::GetDrawWindow, by the kind's window rule) and the mapping
  // snapshot of its axes over ChartRect. Empty() when the series lacks an axis or has nothing to draw.
  TSeriesPass(TQVCustomChart& Series, TCanvas& Canvas, const TRectF& ChartRect, TShadowFit Fit = TShadowFit::Offset);
  TSeriesPass(const TSeriesPass&) = delete;
  TSeriesPass& operator=(const TSeriesPass&) = delete;

  // The window First..Last. Last follows the values' count, so that a loop up to it ends early when a drawing
  // event takes values away meanwhile (the next paint shows the change).
  bool Empty() const noexcept { return Last() < FFirst; }
  int32_t First() const noexcept { return FFirst; }
  int32_t Last() const noexcept;
  const TQVChartValue& Value(int32_t Index) const;
  TQVCustomChart& Series() const noexcept { return FSeries; }
  TCanvas& Canvas() const noexcept { return FCanvas; }
  // The series layer (no shadow).
  const TSeriesLayer& Main() const noexcept { return FMain; }
  // The rectangle of the series layer for ChartRect under Fit: ChartRect itself, or with Inside and a
  // visible chart shadow the part that leaves room for the shadow. Hit shapes of Inside kinds start from it,
  // so they cover what was drawn.
  static TRectF SeriesRect(const TQVCustomChart& Series, const TRectF& ChartRect, TShadowFit Fit);

  // The one rule for a value's look (see TValueStyle). A selected value takes the selection colour; with
  // SelectionUnderBrush only while coSelectionBrush is set (the base series' rule for fills; the line
  // family selects regardless).
  // The look is the series' look without value (GetValueLook(nullptr)), taken once per pass.
  TValueStyle Style(int32_t Index, TStyleRole Role, bool SelectionUnderBrush = false) const;
  // The draw's style rule (for a kind's own colours and pens).
  const TStyleResolver& Resolver() const noexcept { return FResolver; }
  // The look the series layer is drawn in and styles take their pen and colour from: the series' look
  // without value at first. A kind that draws a part of itself in another look (a point chart's markers)
  // sets it before DrawLayers.
  void SetLook(const TValueLook& Look) noexcept { FLook = Look; }

  // Runs Draw for the shadow layer (when the panel's chart shadow is visible and coNoShadow is clear; canvas
  // resources are the shadow's brush and pen) and then for the series layer (the series' resources without
  // value). In the shadow layer a kind sets no colours of its own: Layer.Shadow tells it so.
  template <class F>
  void DrawLayers(F&& Draw) {
    if (BeginShadow()) Draw(static_cast<const TSeriesLayer&>(FShadow));
    BeginMain();
    Draw(static_cast<const TSeriesLayer&>(FMain));
  }

  // ---- dense windows
  // Whether the values are sorted ascending along X (dimension 0), as decimation needs.
  bool SortedAlongX() const noexcept;
  // Walks the window First..Last of Layer through a TColumnDecimator and passes the indexes that remain to
  // Emit, in index order. Kept alone: the first value, values not drawn (gaps), style changes, scaled values
  // and values with label text. Styles are taken in Role; in the shadow layer colours do not count. With a
  // Summary, the walk learns which blocks hold values drawn alike and, in later draws, reads those blocks
  // from the collection's block extremes (their first, lowest, highest and last value) when a block lies in
  // one pixel column: the same indexes go on as value by value, up to values of equal pixels.
  void Decimate(const TSeriesLayer& Layer, TStyleRole Role, TDenseValuesSummary* Summary, TIndexSink Emit);
  // The decimation key of a style: values of equal keys in one pixel column are interchangeable.
  static uint64_t StyleKey(const TValueStyle& Style) noexcept;

  // ---- labels
  // Whether the series prints value labels at all (coValueLabels).
  bool LabelsOn() const noexcept { return FLabelsOn; }
  // Value i's label text into Text; false (and no measuring) when the value has none or labels are off.
  bool LabelText(int32_t Index, std::string& Text) const;
  // The height of one label line in the canvas font, measured at the first call of a draw.
  float LabelHeight();
  // Draws value Index's label, if it has text, at Anchor relative to the point At (nothing for a point that
  // is no number).
  void DrawLabel(int32_t Index, TLabelAnchor Anchor, TPointD At);
  // Draws value Index's label, if it has text, wrapped in Rect at Alignment (row and column of the
  // rectangle). With GrowToFit the rectangle first grows about its centre to the text's width and line
  // height where it is smaller, so a long label over a small shape is not cut.
  void DrawLabel(int32_t Index, const TRectD& Rect, T2DTextAlignment Alignment, bool GrowToFit);

 private:
  bool BeginShadow();
  void BeginMain();
  TQVCustomChart& FSeries;
  TCanvas& FCanvas;
  const TQVChartValues* FValues;
  TRectF FChartRect;
  TShadowFit FFit;
  int32_t FFirst = 0, FLast = -1;
  TSeriesLayer FMain, FShadow;
  TStyleResolver FResolver;
  TValueLook FLook;
  float FLabelHeight = -1;
  bool FLabelsOn = false;
  std::string FText;  // reused label text
};

// Draws runs of points as polylines or polygons with one stroke set-up per run, in chunks of ChunkSize
// points (the chunks share their end points, so the line is continuous). Its buffer grows once and is
// reused for every run of the draw.
class TRunPainter {
 public:
  static constexpr size_t ChunkSize = 1024;
  explicit TRunPainter(TCanvas& Canvas, size_t Reserve = 0);
  // Starts a run in Style's stroke colour and opacity (pending points of another run are drawn first).
  void Begin(const TValueStyle& Style, bool SetColor);
  // Appends a point; an exact repeat of the last one is skipped.
  void Add(TPointF P);
  // Draws the pending polyline (when it has two points or more) and empties it.
  void Flush();
  // A small reusable buffer for a piece drawn on its own (an area piece, a scaled piece, a marker).
  std::vector<TPointF>& Scratch() noexcept { return FScratch; }

 private:
  TCanvas& FCanvas;
  std::vector<TPointF> FPoints, FScratch;
  float FOpacity = 1;
};

// Decimation of dense series sorted along X: of the values falling into one pixel column with the same key,
// only the first, the lowest, the highest and the last go on (in index order), which draws the same picture
// as the whole column. A value marked Keep (a gap, a style change, a label, a scaled value, a value with a
// drawing event) ends the column and goes on by itself, as does a value without a finite position.
// Line and area feed it; a point or bar kind may, where its picture stays identical.
class TColumnDecimator {
 public:
  // Emit(index) receives the indexes that remain, in order.
  template <class F>
  void Push(int32_t Index, TPointD P, uint64_t Key, bool Keep, F&& Emit) {
    const bool column = !Keep && P.IsFinite();
    const double c = column ? std::floor(P.X) : 0;
    if (FCount > 0 && (!column || c != FColumn || Key != FKey)) Flush(Emit);
    if (!column) {
      Emit(Index);
      return;
    }
    if (FCount == 0) {
      FColumn = c;
      FKey = Key;
      FFirst = FMin = FMax = Index;
      FMinY = FMaxY = P.Y;
    } else {
      if (P.Y < FMinY) FMinY = P.Y, FMin = Index;
      if (P.Y > FMaxY) FMaxY = P.Y, FMax = Index;
    }
    FLastIndex = Index;
    ++FCount;
  }
  template <class F>
  void Flush(F&& Emit) {
    if (FCount == 0) return;
    int32_t kept[4] = {FFirst, std::min(FMin, FMax), std::max(FMin, FMax), FLastIndex};
    int32_t previous = -1;
    for (int32_t k : kept)
      if (k != previous) Emit(previous = k);
    FCount = 0;
  }
  // Whether a value of Key in pixel column X (before flooring) would join the column being gathered.
  bool Continues(double X, uint64_t Key) const noexcept {
    return FCount > 0 && std::floor(X) == FColumn && Key == FKey;
  }
  // Decimation pays when many values share a column: more values than twice the pixel width.
  static bool Worthwhile(int32_t Values, double PixelWidth) noexcept { return Values > 2 * PixelWidth + 16; }

 private:
  int32_t FCount = 0, FFirst = 0, FMin = 0, FMax = 0, FLastIndex = 0;
  double FColumn = 0, FMinY = 0, FMaxY = 0;
  uint64_t FKey = 0;
};

// Markers of one shape and size, laid out once per draw and stamped at every centre (the point family and
// its descendants). A marker whose centre pixel and Key equal those of the marker drawn last over every pixel
// it covers is left out: it would paint the same colours over the same colours. Keys are the caller's (equal
// keys: equal look, opaque, no label and no drawing event); key 0 is never left out. Leaving out is on for
// markers of at most 32 x 32 pixels and a window of at least RepeatsFrom values, and keeps a map of the plot's
// pixels for the length of the draw.
class TMarkerStamp {
 public:
  static constexpr int32_t RepeatsFrom = 256;
  // The marker of Style with half sizes HalfWidth x HalfHeight (pixels) around (0, 0), outlined with the
  // canvas stroke, its frame (framed styles) FrameWidth wide. Margin is how far beyond the rectangle a
  // marker paints (half its outline and a pixel of smoothing). Values is the number of markers to come.
  TMarkerStamp(TQVShapeStyle Style, double HalfWidth, double HalfHeight, float FrameWidth, double Margin,
               const TRectF& PlotRect, int32_t Values);
  // Draws the marker centred at Centre (nothing for a centre that is no number); false when it was left out.
  bool Stamp(TCanvas& Canvas, TPointD Centre, float Opacity, uint64_t Key);
  // The rectangle of the marker centred at Centre.
  TRectD RectAt(TPointD Centre) const noexcept {
    return {Centre.X - FHalfW, Centre.Y - FHalfH, Centre.X + FHalfW, Centre.Y + FHalfH};
  }

 private:
  bool Covered(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, uint32_t Id) const noexcept;
  void Cover(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, uint32_t Id) noexcept;
  void Draw(TCanvas& Canvas, TPointD Centre, float Opacity);
  TShapeStamp FShape;
  TPathData FOutline;  // the plain shape's outline around (0, 0), stamped through the canvas
  bool FStamped = false;
  double FHalfW, FHalfH, FMargin;
  // The pixel map: the number (from 1) of the marker drawn last over each pixel, and each marker's centre
  // cell and key.
  std::vector<uint32_t> FLastMarker;
  std::vector<int64_t> FCentres;
  std::vector<uint64_t> FKeys;
  int32_t FGridLeft = 0, FGridTop = 0, FGridWidth = 0, FGridHeight = 0;
  bool FSkipping = false;
};

// A value's pixel shape for hit tests, answered against a pixel rectangle in double precision.
class THitShape {
 public:
  enum TKind : uint8_t { hsNone, hsPoint, hsRect, hsEllipse, hsPolygon, hsPolyline };
  static THitShape Point(TPointD P);
  static THitShape Rect(const TRectD& R);
  // A marker: the ellipse inscribed in R (a fixed-size marker is R = centre +/- half its pixel size).
  static THitShape Ellipse(const TRectD& R);
  // The points are copied into the shape's small store.
  static THitShape Polygon(std::span<const TPointD> Points);
  static THitShape Polyline(std::span<const TPointD> Points, double Tolerance);
  // A filled outline of several figures (a flattened path): hit inside by the even-odd rule or on an edge.
  static THitShape Figures(const std::vector<TPolygonF>& Figures);
  TKind Kind() const noexcept { return FKind; }
  bool Hits(const TRectD& PixelRect) const;

 private:
  TKind FKind = hsNone;
  TRectD FRect;
  double FTolerance = 0;
  std::vector<TPointD> FPoints;
  std::vector<size_t> FFigureStarts;  // for several figures: where each starts in FPoints
};

}  // namespace qv
