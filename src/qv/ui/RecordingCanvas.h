#pragma once
// TRecordingCanvas: a canvas that draws nothing and records every operation with its resolved geometry.
//
// Geometry is recorded in device coordinates (after the current matrix), along with the matrix itself, the
// clip, the colours, stroke and font in use and the opacity. Text is measured with fixed metrics so that
// layouts are exact: a line is 0.6 x font size wide per code point (UTF-8 code points counted), and a block of
// text is 1.2 x font size high per line; word wrap breaks lines at blanks with the same metrics.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"

namespace qv {

struct TRecordedOp {
  // "FillRect", "DrawRect", "FillEllipse", "DrawEllipse", "DrawLine", "FillPolygon", "DrawPolygon",
  // "DrawPolyline", "FillPath", "DrawPath", "FillText", "DrawBitmap", "Clear", "IntersectClipRect".
  std::string Op;
  // Device bounding box of the geometry: the shape's rectangle, a line's or polygon's bounds, the text's
  // layout rectangle, a bitmap's destination, the rectangle given to IntersectClipRect.
  TRectF Rect;
  // Device points: a rectangle's or ellipse's rectangle corners (top-left, top-right, bottom-right,
  // bottom-left), a line's two ends, a polygon's points, a path's flattened points (figures one after the
  // other), the corners of the text block after alignment and rotation, a bitmap destination's corners.
  std::vector<TPointF> Points;
  // Figure start indexes into Points, for paths with more than one figure.
  std::vector<int32_t> Figures;
  float XRadius = 0;
  float YRadius = 0;

  // The fill colour for Fill* operations and text, the stroke colour for Draw*, the colour of Clear.
  TAlphaColor Color = TAlphaColors::Null;
  TBrushKind Kind = bkSolid;
  float Opacity = 1;

  // Stroke, for Draw* operations; Thickness in device pixels (canvas thickness x matrix scale).
  float Thickness = 0;
  TStrokeCap Cap = scFlat;
  TStrokeDash Dash = sdaSolid;
  TStrokeJoin Join = sjMiter;
  std::vector<float> DashPattern;  // in multiples of the thickness

  // Text, for FillText.
  std::string Text;
  std::vector<std::string> Lines;  // the lines as laid out
  TRectF TextRect;                 // the occupied rectangle in canvas coordinates, before rotation
  float Angle = 0;
  std::string FontFamily;
  float FontSize = 0;
  TFontStyles FontStyle;
  TTextAlign HAlign = txCenter;
  TTextAlign VAlign = txCenter;
  bool WordWrap = false;

  // Bitmaps, for DrawBitmap.
  TRectF SrcRect;
  int32_t BitmapWidth = 0;
  int32_t BitmapHeight = 0;
  bool HighSpeed = false;

  // The clip (device coordinates) in effect; HasClip false when there is none.
  bool HasClip = false;
  TRectF Clip;
  TMatrix Matrix;
};

class TRecordingCanvas : public TCanvas {
  QV_CLASS(TRecordingCanvas)
 public:
  explicit TRecordingCanvas(float AWidth = 0, float AHeight = 0);

  const std::vector<TRecordedOp>& Ops() const noexcept { return FOps; }
  // Forgets the recorded operations (the canvas state stays).
  void Clear() noexcept { FOps.clear(); }
  using TCanvas::Clear;
  // The operations named Op, in order (pointers into Ops(), valid until the next operation or Clear).
  std::vector<const TRecordedOp*> OpsNamed(std::string_view Op) const;
  int32_t CountOf(std::string_view Op) const noexcept;

  // The log as JSON: an array with one object per operation holding "op", "rect" [left, top, right, bottom],
  // "points" [[x, y], ...], "color" "#AARRGGBB", "opacity", the stroke ("thickness", "dash", "cap", "join") for
  // strokes, "text", "lines", "font" {"family", "size", "style"}, "angle" for text, "clip" when there is one and
  // "matrix" [m11, m12, m21, m22, m31, m32] when it is not the identity.
  std::string ToJson() const;
  // The same text written to Out one operation at a time, without building the whole log first.
  void WriteJson(std::ostream& Out) const;
  // Streams the log to Out while recording, for logs too long to keep: from BeginJson on, each operation is
  // written to Out (and dropped from Ops()) once the next one begins; EndJson writes the rest and closes the
  // log. The text is the one WriteJson would write for all the operations recorded in between.
  void BeginJson(std::ostream& Out);
  void EndJson();

  // The fixed metrics, for tests: the size of Text unwrapped in a font of FontSize pixels.
  static TSizeF MeasureFixed(std::string_view Text, float FontSize);

 protected:
  void DoFillPath(const TPathData& Path, const TRectF& Bounds, float Opacity) override;
  void DoDrawPath(const TPathData& Path, float Opacity) override;
  void DoFillText(const TRectF& R, const std::string& Text, bool WordWrap, float Opacity, TFillTextFlags Flags,
                  TTextAlign HAlign, TTextAlign VAlign, float AngleDegrees) override;
  TRectF DoMeasureText(const TRectF& R, const std::string& Text, bool WordWrap, TFillTextFlags Flags, TTextAlign HAlign,
                       TTextAlign VAlign) override;
  void DoDrawBitmap(const TBitmap& Bitmap, const TRectF& SrcRect, const TRectF& DstRect, float Opacity,
                    bool HighSpeed) override;
  void DoClear(TAlphaColor Color) override;
  void DoIntersectClipRect(const TRectF& R) override;

  void DoFillRect(const TRectF& R, float XRadius, float YRadius, float Opacity) override;
  void DoDrawRect(const TRectF& R, float XRadius, float YRadius, float Opacity) override;
  void DoFillEllipse(const TRectF& R, float Opacity) override;
  void DoDrawEllipse(const TRectF& R, float Opacity) override;
  void DoDrawLine(TPointF P1, TPointF P2, float Opacity) override;
  void DoFillPolygon(std::span<const TPointF> Points, float Opacity) override;
  void DoDrawPolygon(std::span<const TPointF> Points, bool Closed, float Opacity) override;

 private:
  TRecordedOp& AddOp(const char* Op, bool IsStroke, float Opacity);
  void SetRectGeometry(TRecordedOp& Op, const TRectF& R) const;
  void SetPointGeometry(TRecordedOp& Op, std::span<const TPointF> Points) const;
  void FlushJson();
  std::vector<TRecordedOp> FOps;
  std::ostream* FJsonOut = nullptr;  // streaming the log there
  size_t FJsonWritten = 0;
};

}  // namespace qv
