#pragma once
// The chart legend: the panel element that lists the series of a panel (one line per series, with a colour
// box or the series' own glyph) or the values of one series (one line per visible value), computes its own
// box from its lines, lays them out in rows and columns inside it, and draws a frame and a drop shadow
// around them.
//
// Lines. The lines are a string list whose objects are the series or values they stand for (not owned). They
// are rebuilt lazily: whoever reads them through GetLines() gets them rebuilt first when they are marked
// stale (SetNeedsUpdate(true)), or when the legend would now list series instead of values or the values of
// another series, and they are not Fixed; so a change costs at most one rebuild. Fixed lines are the user's
// and are never rebuilt.
//
// What the panel calls, in this order during a paint:
//   1. GetLines()->Count() > 0 (together with GetVisible()) decides whether the legend takes part at all;
//   2. BoundsRect(Canvas, Area, LongestWidth) gives the legend's box inside Area, the rectangle left after
//      header and footer; unless GetOverlay(), the panel cuts the plot area on the side GetAlign() names;
//   3. Draw(Canvas, Area) (the element drawing protocol: OnDrawing, InternalDraw, OnDraw) with the same Area,
//      after the series: the legend places itself inside Area exactly as BoundsRect said.
// The panel marks the lines stale with SetNeedsUpdate(true) when a series is added or deleted and when a
// change shows in the legend (IsShowingCharts() tells what the legend lists).
//
// A legend without owner panel (the legend box control) lists only what its OnGetLegendStrings filler or its
// Fixed lines give it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/rtl/TypeInfo.h"
#include "qv/ui/Types.h"

namespace qv {

class TBrush;
class TCanvas;
class TFont;
class TPropertyList;
class TQVChartShadow;
class TQVChartValue;
class TQVCustomChart;
class TQVCustomChartPanel;
class TQVObjectQVRect;
class TStrings;
class TStrokeBrush;

// Vertical placement of text beside something taller.
enum TVerticalAlignment : uint8_t { taAlignTop, taAlignBottom, taVerticalCenter };
QV_ENUM_NAMES(TVerticalAlignment, "taAlignTop", "taAlignBottom", "taVerticalCenter")

// Whether a legend of Style lists series: always for lsCharts and lsChartsLastValue; for lsAutomatic when
// Panel is given and more than one of its visible series is listed in legends (coLegend).
bool IsLegendShowingCharts(const TQVCustomChartPanel* Panel, TQVLegendStyle Style);

// Published: Align (laRight), TextVerticalAlign (taVerticalCenter), BoxSize (10), Fixed (false), FirstIndex
// (0), Margins (written when not (3, 4, 3, 4)), MaxColumns (10), MaxRows (10), Lines (written when Fixed and
// not empty), Brush, Pen, Shadow, Overlay (false), Options (always written), LegendStyle (lsAutomatic),
// RectStyle (lrRectangle), TextStyle (ltsValue), MaxWidthPct (25), and the label's Alignment (the legend's
// taLeftJustify differs from the label default, so it is always written), Angle, FontFill, Font, Opacity,
// Visible.
class TQVChartLegend : public TQVChartLabelMetaData {
  QV_CLASS(TQVChartLegend)
 public:
  // AOwner is the panel whose series are listed, or null. With an owner the legend font starts as the
  // owner's font and follows it as its base font (the owner must outlive the legend; a panel owns its legend).
  explicit TQVChartLegend(TQVCustomChartPanel* AOwner = nullptr);
  ~TQVChartLegend() override;

  TQVCustomChartPanel* GetOwnerPanel() const noexcept { return FOwner; }

  // ---- lines
  // The lines, rebuilt first when stale and not Fixed; owned by the legend. A filler that reads the lines
  // while they are being rebuilt gets them as they stand.
  TStrings* GetLines();
  // Copies Source's lines and objects and reports a change; in the form designer (owner panel designing) the
  // lines also become Fixed.
  void SetLines(const TStrings* Source);
  // Rebuilds the lines now (see the .cpp for the order: filler event, panel event, series or values).
  virtual void GetLegendStrings();
  // The lines must be rebuilt before their next use (set by the panel, cleared by a rebuild).
  bool GetNeedsUpdate() const noexcept { return FNeedsUpdate; }
  void SetNeedsUpdate(bool Value) noexcept { FNeedsUpdate = Value; }
  // IsLegendShowingCharts(owner panel, LegendStyle).
  bool IsShowingCharts() const;
  // Chart's FormatValue of its value at Index in TextStyle.
  std::string FormatValue(const TQVCustomChart* Chart, int32_t Index) const;
  bool IsLinesStored() const;
  bool IsMarginsStored() const;

  // ---- measuring, all in the legend's font (the canvas font is left as it was)
  // The text column width for the available rectangle ARect: the widest line, at most MaxWidthPct percent of
  // ARect's width (rounded); 0 without lines.
  float LongestLine(TCanvas& Canvas, const TRectF& ARect);
  // The legend box size for ARect, frame margins and shadow included; LongestWidth gets LongestLine.
  TSizeF Size(TCanvas& Canvas, const TRectF& ARect, float& LongestWidth);
  // The legend box placed in ARect on the side Align names, with the margins around it; ARect itself when
  // ResizeBounds is false.
  TRectF BoundsRect(TCanvas& Canvas, const TRectF& ARect, float& LongestWidth);

  // ---- entries
  // Draws line Index's glyph with its top-left corner at (X, Y) and answers the glyph height: a box in the
  // colour of the line's series (or of its value), the series' own glyph with loChartGlyphs, a plain box for
  // another object, nothing for a line without object. Fixed lines of a legend with an owner panel only
  // draw glyphs for the panel's series and their values (an object named there may be gone since).
  virtual float DrawGlyph(TCanvas& Canvas, int32_t Index, float X, float Y);
  // Draws line Index's glyph and text; the text column is TextWidth wide.
  virtual void DrawLabel(TCanvas& Canvas, int32_t Index, float X, float Y, float TextWidth);

  // ---- settings (setters compare first; a real change calls Changed)
  TQVLegendAlignment GetAlign() const noexcept { return FAlign; }
  void SetAlign(TQVLegendAlignment Value);
  TVerticalAlignment GetTextVerticalAlign() const noexcept { return FTextVerticalAlign; }
  void SetTextVerticalAlign(TVerticalAlignment Value);
  // Width of the colour box in pixels; values below 4 become 4.
  int32_t GetBoxSize() const noexcept { return FBoxSize; }
  void SetBoxSize(int32_t Value);
  // Clearing Fixed marks the lines stale.
  bool GetFixed() const noexcept { return FFixed; }
  void SetFixed(bool Value);
  // The first series or value considered by a rebuild; negative values become 0. The lines are not marked
  // stale: the next rebuild (a series or style change) starts there.
  int32_t GetFirstIndex() const noexcept { return FFirstIndex; }
  void SetFirstIndex(int32_t Value);
  // Entries per row at most; values below 1 become 1.
  int32_t GetMaxColumns() const noexcept { return FMaxColumns; }
  void SetMaxColumns(int32_t Value);
  // Rows drawn at most, and lines built at most (series; values one fewer); values below 1 become 1. The
  // lines are not marked stale: lines built before still count, only the rows drawn are cut.
  int32_t GetMaxRows() const noexcept { return FMaxRows; }
  void SetMaxRows(int32_t Value);
  // The text column's share of the available width in percent, 1..100.
  int32_t GetMaxWidthPct() const noexcept { return FMaxWidthPct; }
  void SetMaxWidthPct(int32_t Value);
  // What is listed and how each line reads; both mark the lines stale.
  TQVLegendStyle GetLegendStyle() const noexcept { return FLegendStyle; }
  void SetLegendStyle(TQVLegendStyle Value);
  TQVLegendTextStyle GetTextStyle() const noexcept { return FTextStyle; }
  void SetTextStyle(TQVLegendTextStyle Value);
  // The frame shape; the shadow follows it (rectangle or round rectangle).
  TQVLegendRectStyle GetRectStyle() const noexcept { return FRectStyle; }
  void SetRectStyle(TQVLegendRectStyle Value);
  TQVLegendOptions GetOptions() const noexcept { return FOptions; }
  void SetOptions(TQVLegendOptions Value);
  // Drawn over the plot without taking space from it.
  bool GetOverlay() const noexcept { return FOverlay; }
  void SetOverlay(bool Value);
  // True: the box is computed from the lines; false: the legend fills the rectangle it is given.
  bool GetResizeBounds() const noexcept { return FResizeBounds; }
  void SetResizeBounds(bool Value);

  // Owned by the legend; the setters copy Source's contents.
  TBrush* GetBrush() const noexcept { return FBrush.get(); }
  void SetBrush(const TBrush* Source);
  TStrokeBrush* GetPen() const noexcept { return FPen.get(); }
  void SetPen(const TStrokeBrush* Source);
  // Pixels kept free inside and around the frame: left, top, right, bottom; negative margins become 0.
  TQVObjectQVRect* GetMargins() const noexcept { return FMargins.get(); }
  void SetMargins(const TQVObjectQVRect* Source);
  TQVChartShadow* GetShadow() const noexcept { return FShadow.get(); }
  void SetShadow(const TQVChartShadow* Source);
  // The label's assignment, then, with an owner panel, the font follows the owner's font again.
  void SetFont(const TFont* Source) override;

  // Called first when the lines are rebuilt, with the legend as sender and the (cleared) lines.
  const TGetStringsEvent& GetOnGetLegendStrings() const noexcept { return FOnGetLegendStrings; }
  void SetOnGetLegendStrings(TGetStringsEvent Value) { FOnGetLegendStrings = std::move(Value); }

  // Margins: negative values are raised to 0 first; then Changed.
  void SenderChanged(TObject* Sender) override;
  // From another legend: brush and pen contents, MaxColumns, MaxRows, BoxSize, FirstIndex, LegendStyle,
  // RectStyle, TextStyle, Align, TextVerticalAlign, Options, its lines (read through its GetLines), Fixed, the
  // stale flag, margins, shadow, Overlay and MaxWidthPct; then the label's settings. Owner, ResizeBounds and
  // events stay. Lines of a legend with another owner come without their objects (which belong to that
  // owner's series) and, unless Fixed, are rebuilt at their next read.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 protected:
  // Frame, shadow and entries inside BoundsRect(ARect); ARect is the area left after header and footer.
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override;

 private:
  // The lines as they stand, for form files (reading and writing never rebuild them).
  TStrings* StreamedLines() const noexcept;
  // What the lines list (series, or the values of which series) is no longer what they were built for.
  bool ListingChanged() const;
  // Fixed lines may hold objects that are gone since; with an owner, only its series and their values count.
  bool IsLineObjectUsable(const TObject* Object) const;
  // Whether line objects need the check above: Fixed lines of a legend with an owner panel.
  bool ChecksLineObjects() const;
  // The line objects that are the owner's series or their values, sorted.
  std::vector<const TObject*> UsableLineObjects() const;

  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TStrokeBrush> FPen;
  int32_t FMaxColumns = 10;
  int32_t FMaxRows = 10;
  int32_t FBoxSize = 10;
  int32_t FFirstIndex = 0;
  TQVLegendStyle FLegendStyle = lsAutomatic;
  TQVLegendTextStyle FTextStyle = ltsValue;
  std::unique_ptr<TQVObjectQVRect> FMargins;
  TQVLegendAlignment FAlign = laRight;
  TQVCustomChartPanel* FOwner = nullptr;
  bool FFixed = false;
  bool FNeedsUpdate = true;
  std::unique_ptr<TStrings> FLines;
  bool FOverlay = false;
  std::unique_ptr<TQVChartShadow> FShadow;
  TQVLegendRectStyle FRectStyle = lrRectangle;
  int32_t FMaxWidthPct = 25;
  bool FResizeBounds = true;
  TGetStringsEvent FOnGetLegendStrings;
  TQVLegendOptions FOptions;
  TVerticalAlignment FTextVerticalAlign = taVerticalCenter;
  bool FRebuilding = false;
  // What the last rebuild listed: series, or the values of this series (only compared, never used).
  bool FBuiltShowingCharts = false;
  TQVCustomChart* FBuiltActiveChart = nullptr;
  // During a paint: the usable line objects, found once for all glyphs.
  std::optional<std::vector<const TObject*>> FUsableObjects;
};

}  // namespace qv
