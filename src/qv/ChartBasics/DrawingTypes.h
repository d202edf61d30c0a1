#pragma once
// Enumerations of the drawing services that appear in published properties: colour schemes, text placement,
// connection points, shape styles, gradient directions and arrow options.

#include <cstdint>

#include "qv/rtl/Set.h"
#include "qv/rtl/TypeInfo.h"

namespace qv {

// Named ten-colour lists; csCustom is a list set explicitly, the others select the list of the same name.
enum TQVColorScheme : uint8_t {
  csCustom,
  csDefault,
  csPastels,
  csBW,
  csGrays,
  csSouthwest,
  csReds,
  csGreens,
  csBlues,
  csViolets,
  csDystopia,
  csAntique,
};
QV_ENUM_NAMES(TQVColorScheme, "csCustom", "csDefault", "csPastels", "csBW", "csGrays", "csSouthwest", "csReds",
              "csGreens", "csBlues", "csViolets", "csDystopia", "csAntique")

// Placement of text in a rectangle: row (top, middle, bottom) times column (left, centre, right).
enum T2DTextAlignment : uint8_t {
  tdaTopLeft,
  tdaTopCenter,
  tdaTopRight,
  tdaMiddleLeft,
  tdaMiddleCenter,
  tdaMiddleRight,
  tdaBottomLeft,
  tdaBottomCenter,
  tdaBottomRight,
};
QV_ENUM_NAMES(T2DTextAlignment, "tdaTopLeft", "tdaTopCenter", "tdaTopRight", "tdaMiddleLeft", "tdaMiddleCenter",
              "tdaMiddleRight", "tdaBottomLeft", "tdaBottomCenter", "tdaBottomRight")

// A point on the outline of a rectangle, clockwise from the middle of the top edge: even ordinals are edge
// middles, odd ordinals the corners between them.
enum TConnectionPoint : uint8_t {
  cpTop,
  cpTopRight,
  cpRight,
  cpBottomRight,
  cpBottom,
  cpBottomLeft,
  cpLeft,
  cpTopLeft,
};
QV_ENUM_NAMES(TConnectionPoint, "cpTop", "cpTopRight", "cpRight", "cpBottomRight", "cpBottom", "cpBottomLeft", "cpLeft",
              "cpTopLeft")

// Shapes drawn into a rectangle. 12 to 18 are the shapes 0 to 6 inside a frame of the same outline.
enum TQVShapeStyle : uint8_t {
  ssRectangle,
  ssEllipse,
  ssTriangleUp,
  ssTriangleDown,
  ssTriangleLeft,
  ssTriangleRight,
  ssDiamond,
  ssPentagon,
  ssRoundRect,
  ssHexagon,
  ssStar,
  ssCross,
  ssFramedRectangle,
  ssFramedEllipse,
  ssFramedTriangleUp,
  ssFramedTriangleDown,
  ssFramedTriangleLeft,
  ssFramedTriangleRight,
  ssFramedDiamond,
};
QV_ENUM_NAMES(TQVShapeStyle, "ssRectangle", "ssEllipse", "ssTriangleUp", "ssTriangleDown", "ssTriangleLeft",
              "ssTriangleRight", "ssDiamond", "ssPentagon", "ssRoundRect", "ssHexagon", "ssStar", "ssCross",
              "ssFramedRectangle", "ssFramedEllipse", "ssFramedTriangleUp", "ssFramedTriangleDown",
              "ssFramedTriangleLeft", "ssFramedTriangleRight", "ssFramedDiamond")

// Whether a shape style is a framed form, and the plain shape it frames (the style itself when not framed).
constexpr bool IsFramedShapeStyle(TQVShapeStyle S) { return S >= ssFramedRectangle && S <= ssFramedDiamond; }
constexpr TQVShapeStyle BaseShapeStyle(TQVShapeStyle S) {
  return IsFramedShapeStyle(S) ? static_cast<TQVShapeStyle>(S - ssFramedRectangle) : S;
}

// Direction of a linear gradient, from the start colour to the end colour. gdTopToBottom (4) is the default of
// background gradients.
enum TGradientDirection : uint8_t {
  gdLeftToRight,
  gdRightToLeft,
  gdTopLeftToBottomRight,
  gdBottomRightToTopLeft,
  gdTopToBottom,
  gdBottomToTop,
  gdTopRightToBottomLeft,
  gdBottomLeftToTopRight,
};
QV_ENUM_NAMES(TGradientDirection, "gdLeftToRight", "gdRightToLeft", "gdTopLeftToBottomRight", "gdBottomRightToTopLeft",
              "gdTopToBottom", "gdBottomToTop", "gdTopRightToBottomLeft", "gdBottomLeftToTopRight")

// How an arrow is drawn: a head at the start point, a head at the end point, heads filled (otherwise two
// open strokes), a head in the middle of the shaft pointing to the end, and the caption written along the
// shaft. The arrow series' default {arwEndHead, arwFilledHead} is an ordinary filled arrow.
enum TArrowOption : uint8_t { arwStartHead, arwEndHead, arwFilledHead, arwMiddleHead, arwCaption };
QV_ENUM_NAMES(TArrowOption, "arwStartHead", "arwEndHead", "arwFilledHead", "arwMiddleHead", "arwCaption")
using TArrowOptions = TSet<TArrowOption>;

inline constexpr TArrowOptions DefaultArrowOptions{arwEndHead, arwFilledHead};

}  // namespace qv
