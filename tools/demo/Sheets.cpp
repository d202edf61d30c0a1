/*
 * Builds and renders sample sheets of the chart library's drawing routines and axes. One sheet is
 * a tree of paint boxes: each box draws its caption and hands the area below it to a painter
 * function, and the finished tree is rendered to a file through an offscreen host. The other sheet
 * needs no controls: three pairs of axes are configured, measured and drawn side by side straight
 * onto an image canvas. Fill, stroke and font are state of the canvas that outlasts a single
 * drawing call, so the painters set colours before they draw and put dashes and font styles back
 * afterwards.
 */
#include "Sheets.h"

#include <array>
#include <cmath>
#include <vector>

#include "qv/QVChart.h"

using namespace qv;

namespace qvdemo {
namespace {

// The size of the root only. The cells are placed by absolute numbers, so changing it does not
// move them.
constexpr float SheetWidth = 1200;
constexpr float SheetHeight = 820;

// A titled cell of the sheet: a paint box at (X, Y) whose OnPaint draws the content below a caption.
TPaintBox* AddCell(TControl* Parent, float X, float Y, float W, float H, const std::string& Title,
                   std::function<void(TCanvas&, const TRectF&)> Paint) {
  auto* Box = new TPaintBox(Parent);
  Box->SetParent(Parent);
  Box->SetBounds(X, Y, W, H);
  // Title and Paint are captured by value because the box is painted long after the arguments of
  // AddCell are gone. The caption takes the top 18 units and the content starts at 22, which
  // leaves a gap of 4.
  Box->SetOnPaint([Title, Paint](TObject*, TCanvas& Canvas, const TRectF& R) {
    Canvas.Fill()->SetKind(bkSolid);
    Canvas.Fill()->SetColor(TAlphaColors::Black);
    Canvas.Font()->SetSize(12);
    Canvas.Font()->SetStyle({fsBold});
    Canvas.FillText(TRectF(R.Left, R.Top, R.Right, R.Top + 18), Title, false, 1, {}, txLeading, txCenter);
    // Without this, text drawn by the content would come out bold like the caption.
    Canvas.Font()->SetStyle({});
    Paint(Canvas, TRectF(R.Left, R.Top + 22, R.Right, R.Bottom));
  });
  return Box;
}

// The kinds are set along with the colours, so the result is solid whatever was used before. The
// dash is left alone: a caller that changes it has to put it back.
void SetFillStroke(TCanvas& Canvas, TAlphaColor FillColor, TAlphaColor StrokeColor, float Thickness = 1) {
  Canvas.Fill()->SetKind(bkSolid);
  Canvas.Fill()->SetColor(FillColor);
  Canvas.Stroke()->SetKind(bkSolid);
  Canvas.Stroke()->SetColor(StrokeColor);
  Canvas.Stroke()->SetThickness(Thickness);
}

void PaintShapes(TCanvas& Canvas, const TRectF& R) {
  const TColorList& Colors = DefaultColorList;
  const float Size = 54, Gap = 12;
  // Ten shapes to a row, 66 apart across and 84 down, which leaves room for the number under each.
  // Style 12 is column 2 of row 1, so it starts at 132, 84 from the corner of R.
  for (int Style = 0; Style <= 18; ++Style) {
    const int Col = Style % 10, Row = Style / 10;
    const float X = R.Left + Col * (Size + Gap), Y = R.Top + Row * (Size + 30);
    SetFillStroke(Canvas, Colors[Style % 10], TAlphaColors::Black);
    TRectF Cell(X, Y, X + Size, Y + Size);
    TRectF Content = DrawShape(Canvas, Cell, nullptr, static_cast<TQVShapeStyle>(Style), true, TAlphaColors::LightGray,
                               TAlphaColors::Black, 4, 1);
    Canvas.Fill()->SetColor(TAlphaColors::Black);
    Canvas.Font()->SetSize(10);
    Canvas.FillText(TRectF(X - 6, Y + Size + 2, X + Size + 6, Y + Size + 16), std::to_string(Style), false, 1, {},
                    txCenter, txCenter);
    if (Style >= 12) {
      // The content rectangle of a framed shape, where a label or an image would go.
      Canvas.Stroke()->SetColor(0xFFFF0000);
      Canvas.Stroke()->SetDash(sdaDot);
      Canvas.DrawRect(Content, 0.8f);
      // SetFillStroke does not reset the dash, so the next shape would otherwise get a dotted
      // outline.
      Canvas.Stroke()->SetDash(sdaSolid);
    }
  }
}

void PaintSlices(TCanvas& Canvas, const TRectF& R) {
  const TColorList& Colors = PastelsColorList;
  const TRectF Pie(R.Left, R.Top, R.Left + 170, R.Top + 170);
  const double Shares[] = {30, 20, 15, 25, 10};
  double Start = 90;
  for (int i = 0; i < 5; ++i) {
    // The shares add up to 100, and 3.6 degrees for each unit closes the circle: 30 becomes 108
    // degrees.
    const double Sweep = Shares[i] * 3.6;
    SetFillStroke(Canvas, Colors[i], TAlphaColors::White, 2);
    TRectF Slice = Pie;
    if (i == 0) {  // an exploded slice, pushed out along its middle angle
      const double Mid = (Start + Sweep / 2) * M_PI / 180;
      // The sine is negated because y grows downwards on the canvas while the angles run
      // counterclockwise. The first slice spans 90 to 198 degrees, so its middle is 144 and it
      // moves about 8.1 to the left and 5.9 up.
      Slice.Offset(static_cast<float>(10 * std::cos(Mid)), static_cast<float>(-10 * std::sin(Mid)));
    }
    DrawPieSlice(Canvas, Slice, Start, Start + Sweep, 1, 0);
    // The angle is not wrapped at 360: the slices begin at 90, 198, 270, 324 and 414, and the last
    // one ends at 450.
    Start += Sweep;
  }
  const TRectF Ring(R.Left + 200, R.Top, R.Left + 370, R.Top + 170);
  Start = 0;
  for (int i = 0; i < 5; ++i) {
    const double Sweep = Shares[i] * 3.6;
    SetFillStroke(Canvas, DefaultColorList[i], TAlphaColors::White, 2);
    DrawDonutSlice(Canvas, Ring, Start, Start + Sweep, 0, 0.55, 1);
    Start += Sweep;
  }
}

void PaintArrows(TCanvas& Canvas, const TRectF& R) {
  const TArrowOptions Variants[] = {
      {arwEndHead},
      {arwEndHead, arwFilledHead},
      {arwStartHead, arwEndHead, arwFilledHead},
      {arwEndHead, arwMiddleHead, arwFilledHead},
      {arwEndHead, arwFilledHead, arwCaption},
  };
  // Runs parallel to Variants: the same index picks the options, the caption and the colour of one
  // arrow.
  const char* Names[] = {"end head", "filled", "both heads", "middle head", "caption"};
  Canvas.Font()->SetSize(11);
  float Y = R.Top + 10;
  for (int i = 0; i < 5; ++i) {
    SetFillStroke(Canvas, SouthwestColorList[i], 0xFF333333, 1.5f);
    // The end point moves from 8 above the start (i = 0) through level (i = 2) to 8 below it (i =
    // 4), so the heads are seen at several slopes.
    DrawArrow(Canvas, R.Left + 10, Y, R.Left + 190, Y - 8 + 4 * i, 12, Names[i], Variants[i], 1, 1);
    Y += 30;
  }
  SetFillStroke(Canvas, 0xFF9ECAE1, 0xFF08519C, 1);
  DrawArrow(Canvas, R.Left + 230, R.Top + 150, R.Left + 330, R.Top + 20, 22, "block",
            {arwEndHead, arwFilledHead, arwCaption}, 10, 1);
  // A route with two corners: 60 down, 90 to the right, then 70 down.
  const TPointF Route[] = {
      {R.Left + 250, R.Top + 20}, {R.Left + 250, R.Top + 80}, {R.Left + 340, R.Top + 80}, {R.Left + 340, R.Top + 150}};
  SetFillStroke(Canvas, 0xFFD62728, 0xFFD62728, 1.5f);
  DrawArrow(Canvas, Route, 10, "route", {arwEndHead, arwFilledHead, arwCaption}, 1, -1, 1);
}

void PaintCurves(TCanvas& Canvas, const TRectF& R) {
  const std::vector<TPointF> Open = {{R.Left + 10, R.Top + 120},  {R.Left + 60, R.Top + 30},
                                     {R.Left + 120, R.Top + 100}, {R.Left + 180, R.Top + 20},
                                     {R.Left + 240, R.Top + 140}, {R.Left + 300, R.Top + 60}};
  SetFillStroke(Canvas, 0x401F77B4, 0xFF1F77B4, 2.5f);
  DrawBezierPolygon(Canvas, Open, true, false, false, 1);
  SetFillStroke(Canvas, TAlphaColors::White, 0xFF1F77B4, 1);
  // The markers come after the curve so that they lie on top of it and show that it passes through
  // the given points.
  for (const TPointF& P : Open) {
    Canvas.FillEllipse(TRectF(P.X - 4, P.Y - 4, P.X + 4, P.Y + 4));
    Canvas.DrawEllipse(TRectF(P.X - 4, P.Y - 4, P.X + 4, P.Y + 4));
  }
  const std::vector<TPointF> Closed = {{R.Left + 340, R.Top + 40},
                                       {R.Left + 420, R.Top + 20},
                                       {R.Left + 440, R.Top + 110},
                                       {R.Left + 380, R.Top + 150},
                                       {R.Left + 330, R.Top + 100}};
  SetFillStroke(Canvas, 0x80FF7F0E, 0xFFB35806, 2);
  DrawBezierPolygon(Canvas, Closed, true, true, true, 1);
}

void PaintGradients(TCanvas& Canvas, const TRectF& R) {
  const TGradientDirection Directions[] = {gdLeftToRight, gdTopToBottom, gdTopLeftToBottomRight,
                                           gdBottomLeftToTopRight};
  float X = R.Left;
  for (int i = 0; i < 4; ++i) {
    DirectionGradient(Canvas, TRectF(X, R.Top, X + 80, R.Top + 70), {0xFFFFFF00, 0xFFFFFFFF, 0xFF2CA02C}, Directions[i],
                      1);
    X += 90;
  }
  DirectionGradient(Canvas, TRectF(R.Left, R.Top + 80, R.Left + 170, R.Top + 130), {0xFF08306B, 0xFFDEEBF7},
                    gdLeftToRight, 12);
  LineGradient(Canvas, TRectF(R.Left + 180, R.Top + 80, R.Left + 350, R.Top + 130),
               {0xFFD73027, 0xFFFEE08B, 0xFF1A9850}, 1, gorHorizontal);
}

void PaintText(TCanvas& Canvas, const TRectF& R) {
  SetFillStroke(Canvas, 0xFF333333, 0xFFBBBBBB, 1);
  const TRectF Wrap(R.Left, R.Top, R.Left + 200, R.Top + 120);
  Canvas.DrawRect(Wrap);
  Canvas.Font()->SetSize(13);
  // Insetting by 6 on each side keeps the text off the frame, leaving 188 by 108 to wrap in.
  TRectF Inner = Wrap;
  Inner.Inflate(-6, -6);
  Canvas.FillText(Inner,
                  "Wrapped text breaks between words to fit its rectangle, "
                  "and each line is centred.",
                  true, 1, {}, txCenter, txCenter);
  const float Angles[] = {0, 30, 90, 270};
  float X = R.Left + 220;
  for (float A : Angles) {
    const TRectF Box(X, R.Top + 20, X + 90, R.Top + 100);
    Canvas.Stroke()->SetDash(sdaDash);
    Canvas.DrawRect(Box);
    Canvas.Stroke()->SetDash(sdaSolid);
    // Comparing floats exactly works here because A is copied unchanged from the list. Both
    // branches name TFontStyles since a bare brace list cannot stand in a conditional expression.
    Canvas.Font()->SetStyle(A == 30 ? TFontStyles{fsBold, fsItalic} : TFontStyles{});
    Canvas.FillText(Box, std::to_string(static_cast<int>(A)) + " degrees", false, 1, {}, txCenter, txCenter, A);
    X += 100;
  }
  Canvas.Font()->SetStyle({});
}

// A small generated picture: a radial colour wheel on a checkerboard.
std::unique_ptr<TBitmap> MakeBitmap() {
  auto Bitmap = std::make_unique<TBitmap>();
  const int N = 96;
  Bitmap->SetSize(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // The half moves the sample to the middle of the pixel, so offsets run evenly from -47.5 to
      // 47.5. Dividing by 48 puts r = 1 on the circle that touches the edges; the corners, at
      // about 1.4, keep the checkerboard.
      const double dx = x - N / 2.0 + 0.5, dy = y - N / 2.0 + 0.5;
      const double r = std::sqrt(dx * dx + dy * dy) / (N / 2.0);
      const bool Dark = ((x / 12) + (y / 12)) % 2 == 0;
      TAlphaColor C = Dark ? 0xFFDDDDDD : 0xFFFFFFFF;
      if (r <= 1) {
        // Hue from the angle, whitened towards the centre.
        const double h = (std::atan2(dy, dx) + M_PI) / (2 * M_PI) * 6;
        const double f = h - std::floor(h);
        // The hue h covers 0 to 6, one unit per sector, and f is the position within the sector.
        // The remainder keeps the index below 6 even where h is exactly 6, the upper end of the
        // range of atan2.
        const int Sector = static_cast<int>(h) % 6;
        const double Up = f, Down = 1 - f;
        // Neighbouring rows meet where one sector ends and the next begins, so the hue has no
        // seams: row 0 at Up = 1 and row 1 at Down = 1 are both {1, 1, 0}.
        const double rgb[6][3] = {{1, Up, 0}, {Down, 1, 0}, {0, 1, Up}, {0, Down, 1}, {Up, 0, 1}, {1, 0, Down}};
        // Mixes the pure hue with white by the radius: a channel of 0 gives 255 at the centre, 127
        // at r = 0.5 and 0 at the rim. As r is at most 1 here, the result fits a byte.
        const auto Channel = [&](int k) { return static_cast<uint8_t>(255 * (rgb[Sector][k] * r + (1 - r))); };
        C = MakeColor(Channel(0), Channel(1), Channel(2));
      }
      Bitmap->SetPixel(x, y, C);
    }
  return Bitmap;
}

}  // namespace

// The caller owns the returned root and has to keep it alive while it is rendered.
std::unique_ptr<TControl> MakeDrawingSheet() {
  auto Root = std::make_unique<TRectangle>(nullptr);
  Root->SetBounds(0, 0, SheetWidth, SheetHeight);
  Root->GetFill()->SetColor(0xFFFAFAFA);
  Root->GetStroke()->SetKind(bkNone);
  TControl* R = Root.get();

  AddCell(R, 20, 10, 1160, 200, "Shape styles 0 to 18 (dotted: content rectangle of the framed forms)", PaintShapes);
  AddCell(R, 20, 220, 390, 200, "Pie and donut slices", PaintSlices);
  AddCell(R, 430, 220, 360, 200, "Arrows", PaintArrows);
  AddCell(R, 810, 220, 370, 200, "Gradients (smooth and in bands)", PaintGradients);
  AddCell(R, 20, 430, 460, 190, "Smooth curves through every point", PaintCurves);
  AddCell(R, 500, 430, 680, 190, "Wrapped and rotated text", PaintText);

  // Shared rather than unique because std::function needs a callable that can be copied. The
  // closure's copies keep the picture alive for painting after this function has returned.
  auto Picture = std::shared_ptr<TBitmap>(MakeBitmap());
  AddCell(R, 20, 630, 1160, 180, "A bitmap at natural size, stretched, and at half opacity",
          [Picture](TCanvas& Canvas, const TRectF& Area) {
            const float W = static_cast<float>(Picture->GetWidth()), H = static_cast<float>(Picture->GetHeight());
            Canvas.DrawBitmap(*Picture, TRectF(Area.Left, Area.Top, Area.Left + W, Area.Top + H));
            // Stretched across only: 300 wide instead of 96, at the natural height.
            Canvas.DrawBitmap(*Picture, TRectF(Area.Left + 120, Area.Top, Area.Left + 420, Area.Top + H));
            Canvas.DrawBitmap(*Picture, TRectF(Area.Left + 440, Area.Top, Area.Left + 440 + W, Area.Top + H), 0.5f);
          });
  return Root;
}

namespace {

// Axis settings shared by the samples: quiet grid lines, a visible minor grid, titles in a bolder font. The
// grid colours are translucent: light on the white ground, they leave an axis line they cross (the other
// axis is drawn first) as dark as it is.
void StyleSampleAxis(TQVChartAxis& Axis, const std::string& Title) {
  Axis.GetTitle()->SetText(Title);
  Axis.GetTitle()->GetFont()->SetSize(13);
  Axis.GetTitle()->GetFont()->SetStyle({fsBold});
  Axis.GetTitle()->GetFontFill()->SetColor(0xFF303030);
  Axis.GetLabels()->GetFontFill()->SetColor(0xFF404040);
  Axis.GetPen()->SetColor(0xFF404040);
  TQVAxisGrid* grid = Axis.GetGrid();
  // The top byte is the opacity: 0x38 is about 22 percent, and the 0x12 of the minor grid about 7,
  // so the minor lines stay fainter.
  grid->GetGridPen()->SetColor(0x38000000);
  grid->GetGridPen()->SetDash(sdaSolid);
  grid->GetMinorGridPen()->SetColor(0x12000000);
  grid->GetTicksPen()->SetColor(0xFF404040);
  grid->GetOriginPen()->SetColor(0xFF808080);
  grid->SetDrawOptions(grid->GetDrawOptions() + adgMinorGrid);
}

}  // namespace

// Expects freshly made axes. Options are added and never cleared, so an axis set up as logarithmic
// would stay so if it were passed in again for another sample.
void SetUpSampleAxes(TQVChartAxis& Bottom, TQVChartAxis& Left, TAxesSample Sample) {
  Bottom.SetLocation(calBottom);
  Left.SetLocation(calLeft);
  Left.GetTitle()->SetAngle(90);
  switch (Sample) {
    case asLinear:
      // Share of bachelor's degrees earned by women in the USA, 1970-2011.
      StyleSampleAxis(Bottom, "Year");
      Bottom.SetFormat("0");
      Bottom.SetMaximum(2011);
      Bottom.SetMinimum(1970);
      StyleSampleAxis(Left, "Degrees earned by women (%)");
      Left.SetMaximum(100);
      Left.SetMinimum(-10);
      break;
    case asLogarithmic:
      StyleSampleAxis(Bottom, "Magnitude");
      Bottom.SetMaximum(8);
      Bottom.SetMinimum(2);
      StyleSampleAxis(Left, "Earthquakes per year");
      Left.SetOptions(Left.GetOptions() + aoLogarithmic);
      Left.SetMaximum(1000);
      Left.SetMinimum(0);
      break;
    case asDateTime:
      StyleSampleAxis(Bottom, "Date (2024)");
      Bottom.SetLabelStyle(alsDateTime);
      Bottom.SetDateTimeFormat("d mmm");
      Bottom.SetMaximum(EncodeDate(2024, 12, 31));
      Bottom.SetMinimum(EncodeDate(2024, 1, 1));
      StyleSampleAxis(Left, "Daily mean temperature (°C)");
      Left.SetMaximum(32);
      Left.SetMinimum(-8);
      break;
  }
}

// Lays out and draws a bottom and a left axis in R the way a series draws its own axes: both measure
// themselves, the plot rectangle keeps their bands (a margin on the other sides, wide enough on the right for
// half a label), and each draws into the plot rectangle extended to the outer edge of its side. The plot's
// edges are put on whole pixels and each band is laid out back from them, so that axis lines, ticks and grid
// lines are crisp. Returns the plot rectangle.
TRectF DrawSampleAxes(TCanvas& Canvas, const TRectF& R, TQVChartAxis& Bottom, TQVChartAxis& Left) {
  // Both calls must precede the plot rectangle, which is built from the width and height they work
  // out.
  Left.CalculateBounds(Canvas, R);
  Bottom.CalculateBounds(Canvas, R);
  // In a rectangle of 400 by 300 at the origin, a left axis 50 wide and a bottom axis 40 high give
  // a plot from 50, 12 to 372, 260.
  const TRectF plot(CanvasRound(R.Left + Left.GetWidth()), R.Top + 12, R.Right - 28,
                    CanvasRound(R.Bottom - Bottom.GetHeight()));
  Bottom.Draw(Canvas, TRectF(plot.Left, plot.Top, plot.Right, plot.Bottom + Bottom.GetHeight()));
  Left.Draw(Canvas, TRectF(plot.Left - Left.GetWidth(), plot.Top, plot.Right, plot.Bottom));
  return plot;
}

void RenderAxesSheet(const std::string& Path) {
  auto Canvas = TCairoCanvas::CreateImage(3 * AxesSampleWidth, AxesSampleHeight);
  Canvas->Clear(TAlphaColors::White);
  for (TAxesSample Sample : {asLinear, asLogarithmic, asDateTime}) {
    // A new pair for each sample, so no options or limits carry over from the one before.
    TQVChartAxis Bottom(nullptr), Left(nullptr);
    SetUpSampleAxes(Bottom, Left, Sample);
    // The number of the enumerator serves as the column, so the three samples must be numbered 0
    // to 2 to fill the image without gaps or overlaps.
    const float X = static_cast<float>(Sample * AxesSampleWidth);
    DrawSampleAxes(*Canvas, TRectF(X, 0, X + AxesSampleWidth, AxesSampleHeight), Bottom, Left);
  }
  Canvas->SaveToPng(Path);
}

// The image takes its size from the sheet, so the bounds must be set before this is called, as
// MakeDrawingSheet does.
void RenderSheet(TControl& Sheet, const std::string& Path) {
  TOffscreenHost Host(&Sheet);
  Host.RenderToFile(Path, Sheet.GetWidth(), Sheet.GetHeight());
}

}  // namespace qvdemo
