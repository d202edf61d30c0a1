#pragma once
// The standard controls: containers (TPanel, TLayout), a paint box with a paint event, shapes (TRectangle,
// TLine, TPath) and a text label.
//
// Shapes fill with Fill and outline with Stroke, both owned and copied by their setters; the outline lies
// inside the bounds (GetShapeRect is the local rectangle inset by half the stroke thickness). Every change of a
// fill, stroke, path, text or font repaints the control.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "qv/rtl/TypeInfo.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Controls.h"

namespace qv {

class TBrush;
class TFont;
class TPathData;
class TStrokeBrush;

// A filled, framed rectangle that holds other controls. Its look (white with a light grey frame) can be
// changed through Fill and Stroke, which are not published: the panels of the library draw their own.
class TPanel : public TControl {
  QV_CLASS(TPanel)
 public:
  explicit TPanel(TComponent* AOwner);
  ~TPanel() override;

  TBrush* GetFill() const noexcept { return FFill.get(); }
  void SetFill(const TBrush* Source);
  TStrokeBrush* GetStroke() const noexcept { return FStroke.get(); }
  void SetStroke(const TStrokeBrush* Source);

 protected:
  void Paint() override;
  // What Paint draws (fill and frame over the local rectangle), onto ACanvas.
  void PaintPanel(TCanvas& ACanvas);

 private:
  std::unique_ptr<TBrush> FFill;
  std::unique_ptr<TStrokeBrush> FStroke;
};

// An invisible container.
class TLayout : public TControl {
  QV_CLASS(TLayout)
 public:
  explicit TLayout(TComponent* AOwner) : TControl(AOwner) {}
};

using TOnPaintEvent = std::function<void(TObject* Sender, TCanvas& Canvas, const TRectF& ARect)>;

// Paints nothing of its own; OnPaint draws onto the canvas with the local rectangle.
class TPaintBox : public TControl {
  QV_CLASS(TPaintBox)
 public:
  explicit TPaintBox(TComponent* AOwner) : TControl(AOwner) {}

  const TOnPaintEvent& GetOnPaint() const noexcept { return FOnPaint; }
  void SetOnPaint(TOnPaintEvent Value) { FOnPaint = std::move(Value); }

 protected:
  void Paint() override;

 private:
  TOnPaintEvent FOnPaint;
};

// The base of the shapes: Fill (solid $FFE0E0E0) and Stroke (solid black, 1 pixel). Published: Fill, Stroke.
class TShape : public TControl {
  QV_CLASS(TShape)
 public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;

  TBrush* GetFill() const noexcept { return FFill.get(); }
  void SetFill(const TBrush* Source);
  TStrokeBrush* GetStroke() const noexcept { return FStroke.get(); }
  void SetStroke(const TStrokeBrush* Source);
  // The local rectangle inset by half the stroke thickness (when the stroke paints).
  TRectF GetShapeRect() const;

  static void Published(TPropertyList& List);

 protected:
  // Half the stroke thickness, or 0 when the stroke paints nothing.
  float HalfStroke() const noexcept;
  // Sets the canvas fill or stroke to this shape's.
  void ApplyFill(TCanvas& ACanvas) const;
  void ApplyStroke(TCanvas& ACanvas) const;

 private:
  std::unique_ptr<TBrush> FFill;
  std::unique_ptr<TStrokeBrush> FStroke;
};

// A rectangle with optional rounded corners. Published: XRadius, YRadius (0).
class TRectangle : public TShape {
  QV_CLASS(TRectangle)
 public:
  explicit TRectangle(TComponent* AOwner) : TShape(AOwner) {}

  float GetXRadius() const noexcept { return FXRadius; }
  // Negative and non-finite radii count as 0.
  void SetXRadius(float Value);
  float GetYRadius() const noexcept { return FYRadius; }
  void SetYRadius(float Value);

  static void Published(TPropertyList& List);

 protected:
  void Paint() override;

 private:
  float FXRadius = 0;
  float FYRadius = 0;
};

// ltDiagonal: from the top-left to the bottom-right corner; ltTop: along the top edge; ltLeft: along the
// left edge (each edge line lies half a stroke inside the bounds).
enum TLineType : uint8_t { ltDiagonal, ltTop, ltLeft };
QV_ENUM_NAMES(TLineType, "ltDiagonal", "ltTop", "ltLeft")

// A line drawn with the stroke (the fill is not used). Published: LineType (ltDiagonal).
class TLine : public TShape {
  QV_CLASS(TLine)
 public:
  explicit TLine(TComponent* AOwner) : TShape(AOwner) {}

  TLineType GetLineType() const noexcept { return FLineType; }
  void SetLineType(TLineType Value);

  static void Published(TPropertyList& List);

 protected:
  void Paint() override;

 private:
  TLineType FLineType = ltDiagonal;
};

// pwStretch: the path's bounds fill the shape rectangle; pwFit: scaled uniformly to fit and centred;
// pwOriginal: drawn at its own coordinates.
enum TPathWrapMode : uint8_t { pwOriginal, pwFit, pwStretch };
QV_ENUM_NAMES(TPathWrapMode, "pwOriginal", "pwFit", "pwStretch")

// A vector path, filled and outlined. Published: Data (the path, owned), WrapMode (pwStretch).
class TPath : public TShape {
  QV_CLASS(TPath)
 public:
  explicit TPath(TComponent* AOwner);
  ~TPath() override;

  TPathData* GetData() const noexcept { return FData.get(); }
  void SetData(const TPathData* Source);
  TPathWrapMode GetWrapMode() const noexcept { return FWrapMode; }
  void SetWrapMode(TPathWrapMode Value);
  // The path as it is painted: Data mapped into the shape rectangle by the wrap mode.
  std::unique_ptr<TPathData> PaintedPath() const;

  static void Published(TPropertyList& List);

 protected:
  void Paint() override;

 private:
  std::unique_ptr<TPathData> FData;
  TPathWrapMode FWrapMode = pwStretch;
};

// Text in the local rectangle. Published: Text, Font (owned), Color (black), HorzTextAlign (txCenter),
// VertTextAlign (txCenter), WordWrap (false).
class TText : public TControl {
  QV_CLASS(TText)
 public:
  explicit TText(TComponent* AOwner);
  ~TText() override;

  const std::string& GetText() const noexcept { return FText; }
  void SetText(const std::string& Value);
  TFont* GetFont() const noexcept { return FFont.get(); }
  void SetFont(const TFont* Source);
  TAlphaColor GetColor() const noexcept { return FColor; }
  void SetColor(TAlphaColor Value);
  TTextAlign GetHorzTextAlign() const noexcept { return FHorzTextAlign; }
  void SetHorzTextAlign(TTextAlign Value);
  TTextAlign GetVertTextAlign() const noexcept { return FVertTextAlign; }
  void SetVertTextAlign(TTextAlign Value);
  bool GetWordWrap() const noexcept { return FWordWrap; }
  void SetWordWrap(bool Value);

  static void Published(TPropertyList& List);

 protected:
  void Paint() override;

 private:
  std::string FText;
  std::unique_ptr<TFont> FFont;
  TAlphaColor FColor = TAlphaColors::Black;
  TTextAlign FHorzTextAlign = txCenter;
  TTextAlign FVertTextAlign = txCenter;
  bool FWordWrap = false;
};

}  // namespace qv
