/*
 * Turns drawing calls into a list of records instead of pixels, and writes that list as JSON. Each
 * drawing hook calls AddOp, which copies the canvas state of that moment into a new record, and
 * then fills in its own geometry in device coordinates. Text measuring and text recording share
 * one fixed-metric layout, so a measured block and a recorded one agree. The log is either kept
 * whole and written by WriteJson, or streamed between BeginJson and EndJson. While streaming, a
 * record is written only when the next one starts or the log ends, because its hook is still
 * filling it after AddOp returns.
 */
#include "qv/ui/RecordingCanvas.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "qv/ui/Bitmap.h"
#include "qv/ui/PathData.h"

namespace qv {

QV_DEFINE_CLASS(TRecordingCanvas, TCanvas, nullptr, nullptr, 0)

namespace {

constexpr float CharWidth = 0.6f;   // x font size per code point
constexpr float LineHeight = 1.2f;  // x font size per line

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). The two bytes C3 A9
// count as one, since only C3 passes the test.
size_t CodePoints(std::string_view S) noexcept {
  return static_cast<size_t>(
      std::count_if(S.begin(), S.end(), [](char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; }));
}

// Text always yields at least one line, and a final newline yields an empty last line: "a\r\nb\n"
// gives "a", "b" and "". One carriage return at the end of a line is dropped, so both newline
// styles lay out alike.
std::vector<std::string> SplitLines(std::string_view Text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The loop goes one step past the last character so that the text after the last newline is
  // stored too.
  for (size_t i = 0; i <= Text.size(); ++i) {
    if (i == Text.size() || Text[i] == '\n') {
      std::string_view line = Text.substr(start, i - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.emplace_back(line);
      start = i + 1;
    }
  }
  return lines;
}

// Breaks a paragraph greedily at blanks so that each line fits MaxChars code points; a word longer than that
// keeps a line of its own.
void WrapParagraph(const std::string& Paragraph, double MaxChars, std::vector<std::string>& Out) {
  std::string line;
  size_t lineChars = 0;
  size_t i = 0;
  // Tells an empty or all-blank paragraph from one with words. The former still pushes one empty
  // line below, so blank lines keep their height.
  bool any = false;
  // Each pass takes one word and skips the blanks before it, so leading blanks vanish and a run of
  // blanks inside a line becomes one. With MaxChars 10, "hello world" breaks in two because 5 + 1
  // + 5 = 11. The tolerance of 1e-6 admits a line that fits exactly when the division giving
  // MaxChars came out slightly short.
  while (i < Paragraph.size()) {
    while (i < Paragraph.size() && Paragraph[i] == ' ') ++i;
    if (i >= Paragraph.size()) break;
    const size_t end = std::min(Paragraph.find(' ', i), Paragraph.size());
    const std::string word = Paragraph.substr(i, end - i);
    const size_t wordChars = CodePoints(word);
    i = end;
    if (line.empty()) {
      line = word;
      lineChars = wordChars;
    } else if (double(lineChars + 1 + wordChars) <= MaxChars + 1e-6) {
      line += ' ';
      line += word;
      lineChars += 1 + wordChars;
    } else {
      Out.push_back(line);
      line = word;
      lineChars = wordChars;
    }
    any = true;
  }
  if (!any || !line.empty()) Out.push_back(line);
}

struct TFixedLayout {
  std::vector<std::string> Lines;
  TRectF Rect;
};

// Splits and optionally wraps the text, sizes the block from its longest line and its line count,
// then aligns that block in R. The result is in the same coordinates as R and is not clipped to
// it, so long text can stick out.
TFixedLayout LayoutFixed(const TRectF& R, const std::string& Text, bool WordWrap, TFillTextFlags Flags,
                         TTextAlign HAlign, TTextAlign VAlign, float FontSize) {
  TFixedLayout l;
  const float cw = CharWidth * FontSize;
  for (const std::string& p : SplitLines(Text)) {
    // Without a positive width and character width there is no usable line length, and the
    // quotient could divide by zero, so paragraphs then stay whole.
    if (WordWrap && R.Width() > 0 && cw > 0)
      WrapParagraph(p, R.Width() / cw, l.Lines);
    else
      l.Lines.push_back(p);
  }
  size_t widest = 0;
  for (const std::string& s : l.Lines) widest = std::max(widest, CodePoints(s));
  const float w = cw * static_cast<float>(widest);
  const float h = LineHeight * FontSize * static_cast<float>(l.Lines.size());
  // Right-to-left text swaps leading and trailing horizontally only. Centred text and the vertical
  // alignment stay as they are.
  if (Flags.Contains(tfRightToLeft) && HAlign != txCenter) HAlign = HAlign == txLeading ? txTrailing : txLeading;
  // Positions a span of length Size between Lo and Hi. For 0 to 100 and size 30 the start is 0, 35
  // or 70. A span that is too long overflows at the far end, at both ends equally, or at the near
  // end.
  auto place = [](float Lo, float Hi, float Size, TTextAlign A) {
    switch (A) {
      case txLeading:
        return Lo;
      case txCenter:
        return (Lo + Hi - Size) / 2;
      case txTrailing:
        return Hi - Size;
    }
    return Lo;
  };
  const float x = place(R.Left, R.Right, w, HAlign), y = place(R.Top, R.Bottom, h, VAlign);
  l.Rect = {x, y, x + w, y + h};
  return l;
}

// Adding 0.0 turns a negative zero into a plain one: -0.00001 rounds to -0.0, which would
// otherwise show up as a different number in the log.
double Round4(double V) { return std::round(V * 10000) / 10000 + 0.0; }

nlohmann::json RectJson(const TRectF& R) {
  return nlohmann::json::array({Round4(R.Left), Round4(R.Top), Round4(R.Right), Round4(R.Bottom)});
}

// Must agree with the IsStroke argument the hooks give AddOp, because the stroke fields are filled
// only for those operations. DrawBitmap has the prefix but uses no stroke.
bool IsStrokeOp(const std::string& Op) { return Op.rfind("Draw", 0) == 0 && Op != "DrawBitmap"; }

}  // namespace

TRecordingCanvas::TRecordingCanvas(float AWidth, float AHeight) : TCanvas(AWidth, AHeight, 1) {}

TSizeF TRecordingCanvas::MeasureFixed(std::string_view Text, float FontSize) {
  // The layout would count empty text as one line and give it a height, so it is answered here
  // with a zero size. For comparison, "ab\nc" at size 10 measures 12 x 24.
  if (Text.empty()) return {};
  const TFixedLayout l = LayoutFixed({}, std::string(Text), false, {}, txLeading, txLeading, FontSize);
  return l.Rect.Size();
}

std::vector<const TRecordedOp*> TRecordingCanvas::OpsNamed(std::string_view Op) const {
  std::vector<const TRecordedOp*> r;
  for (const TRecordedOp& o : FOps)
    if (o.Op == Op) r.push_back(&o);
  return r;
}

int32_t TRecordingCanvas::CountOf(std::string_view Op) const noexcept {
  return static_cast<int32_t>(
      std::count_if(FOps.begin(), FOps.end(), [Op](const TRecordedOp& O) { return O.Op == Op; }));
}

// Appends a record holding the current matrix, clip and brush. The returned reference points into
// FOps, so it holds only until the next AddOp, which may move or drop the records; callers finish
// their record before starting another.
TRecordedOp& TRecordingCanvas::AddOp(const char* Op, bool IsStroke, float Opacity) {
  if (FJsonOut != nullptr) FlushJson();  // the operations recorded so far are complete
  TRecordedOp& o = FOps.emplace_back();
  o.Op = Op;
  o.Opacity = Opacity;
  o.Matrix = GetMatrix();
  o.HasClip = HasClip();
  o.Clip = GetClipRect();
  const TBrush& b = IsStroke ? static_cast<const TBrush&>(*Stroke()) : *Fill();
  o.Color = b.GetColor();
  o.Kind = b.GetKind();
  if (IsStroke) {
    // The pen width is converted to device pixels like the geometry: a thickness of 2 under a
    // scale of 3 is recorded as 6.
    o.Thickness = static_cast<float>(Stroke()->GetThickness() * GetMatrix().ScaleFactor());
    o.Cap = Stroke()->GetCap();
    o.Dash = Stroke()->GetDash();
    o.Join = Stroke()->GetJoin();
    o.DashPattern = Stroke()->DashPattern();
  }
  return o;
}

// Under a rotation the four corners keep the true shape, while Rect is the upright box around it
// and so can be larger than the shape.
void TRecordingCanvas::SetRectGeometry(TRecordedOp& Op, const TRectF& R) const {
  const TMatrix& m = GetMatrix();
  Op.Points = {m.Transform(R.TopLeft()), m.Transform({R.Right, R.Top}), m.Transform(R.BottomRight()),
               m.Transform({R.Left, R.Bottom})};
  Op.Rect = m.TransformBounds(R);
}

void TRecordingCanvas::SetPointGeometry(TRecordedOp& Op, std::span<const TPointF> Points) const {
  const TMatrix& m = GetMatrix();
  Op.Points.clear();
  Op.Points.reserve(Points.size());
  for (TPointF p : Points) Op.Points.push_back(m.Transform(p));
  // With no points there is nothing to bound, and Rect keeps its default value.
  if (Op.Points.empty()) return;
  // Starts from the first point rather than from zero, so the origin does not slip into the
  // bounds. A line from (10, 20) to (30, 5) gives 10, 5, 30, 20.
  TRectF b{Op.Points[0], Op.Points[0]};
  for (TPointF p : Op.Points) {
    b.Left = std::min(b.Left, p.X);
    b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X);
    b.Bottom = std::max(b.Bottom, p.Y);
  }
  Op.Rect = b;
}

// ---- shapes

void TRecordingCanvas::DoFillRect(const TRectF& R, float XRadius, float YRadius, float Opacity) {
  TRecordedOp& o = AddOp("FillRect", false, Opacity);
  SetRectGeometry(o, R);
  // The radii are stored as passed, in canvas units; only the rectangle goes through the matrix.
  o.XRadius = XRadius;
  o.YRadius = YRadius;
}

void TRecordingCanvas::DoDrawRect(const TRectF& R, float XRadius, float YRadius, float Opacity) {
  TRecordedOp& o = AddOp("DrawRect", true, Opacity);
  SetRectGeometry(o, R);
  o.XRadius = XRadius;
  o.YRadius = YRadius;
}

void TRecordingCanvas::DoFillEllipse(const TRectF& R, float Opacity) {
  SetRectGeometry(AddOp("FillEllipse", false, Opacity), R);
}

void TRecordingCanvas::DoDrawEllipse(const TRectF& R, float Opacity) {
  SetRectGeometry(AddOp("DrawEllipse", true, Opacity), R);
}

void TRecordingCanvas::DoDrawLine(TPointF P1, TPointF P2, float Opacity) {
  const TPointF pts[2] = {P1, P2};
  SetPointGeometry(AddOp("DrawLine", true, Opacity), pts);
}

void TRecordingCanvas::DoFillPolygon(std::span<const TPointF> Points, float Opacity) {
  SetPointGeometry(AddOp("FillPolygon", false, Opacity), Points);
}

void TRecordingCanvas::DoDrawPolygon(std::span<const TPointF> Points, bool Closed, float Opacity) {
  // The operation's name alone tells a closed outline from an open one; the points are recorded
  // the same way.
  SetPointGeometry(AddOp(Closed ? "DrawPolygon" : "DrawPolyline", true, Opacity), Points);
}

namespace {
// Works on a copy, since the caller's path must not change. Flattening comes after the transform,
// so the 0.25 passed to it applies in device units at any zoom.
void PathGeometry(TRecordedOp& Op, const TPathData& Path, const TMatrix& M) {
  TPathData device;
  device.Assign(&Path);
  device.Transform(M);
  Op.Rect = device.GetBounds();
  for (const TPolygonF& poly : device.Flatten(0.25f)) {
    // Stored before the figure's points are appended, so it is the index of the first of them:
    // figures of 5 and 4 points give 0 and 5.
    Op.Figures.push_back(static_cast<int32_t>(Op.Points.size()));
    Op.Points.insert(Op.Points.end(), poly.Points.begin(), poly.Points.end());
  }
}
}  // namespace

void TRecordingCanvas::DoFillPath(const TPathData& Path, const TRectF& /*Bounds*/, float Opacity) {
  // The bounds passed in are not needed, because PathGeometry takes them from the transformed
  // path.
  PathGeometry(AddOp("FillPath", false, Opacity), Path, GetMatrix());
}

void TRecordingCanvas::DoDrawPath(const TPathData& Path, float Opacity) {
  PathGeometry(AddOp("DrawPath", true, Opacity), Path, GetMatrix());
}

// ---- text

TRectF TRecordingCanvas::DoMeasureText(const TRectF& R, const std::string& Text, bool WordWrap, TFillTextFlags Flags,
                                       TTextAlign HAlign, TTextAlign VAlign) {
  // Measuring adds no operation to the log.
  return LayoutFixed(R, Text, WordWrap, Flags, HAlign, VAlign, Font()->GetSize()).Rect;
}

void TRecordingCanvas::DoFillText(const TRectF& R, const std::string& Text, bool WordWrap, float Opacity,
                                  TFillTextFlags Flags, TTextAlign HAlign, TTextAlign VAlign, float AngleDegrees) {
  TFixedLayout l = LayoutFixed(R, Text, WordWrap, Flags, HAlign, VAlign, Font()->GetSize());
  TRecordedOp& o = AddOp("FillText", false, Opacity);
  o.Rect = GetMatrix().TransformBounds(R);
  // The text block's corners, turned about R's centre, then through the matrix.
  const TPointF c = R.CenterPoint();
  // The factors apply from left to right: move R's centre to the origin, rotate, move back, then
  // apply the canvas matrix. Swapping them would turn the text about another point.
  const TMatrix turn = TMatrix::CreateTranslation(-c.X, -c.Y) *
                       TMatrix::CreateRotation(-AngleDegrees * 3.14159265358979323846 / 180) *
                       TMatrix::CreateTranslation(c.X, c.Y) * GetMatrix();
  const TRectF& t = l.Rect;
  o.Points = {turn.Transform(t.TopLeft()), turn.Transform({t.Right, t.Top}), turn.Transform(t.BottomRight()),
              turn.Transform({t.Left, t.Bottom})};
  o.Text = Text;
  // Only the lines are moved out; l.Rect is still intact for the next statement.
  o.Lines = std::move(l.Lines);
  o.TextRect = l.Rect;
  o.Angle = AngleDegrees;
  o.FontFamily = Font()->GetFamily();
  o.FontSize = Font()->GetSize();
  o.FontStyle = Font()->GetStyle();
  o.HAlign = HAlign;
  o.VAlign = VAlign;
  o.WordWrap = WordWrap;
}

// ---- bitmaps, clear, clip

void TRecordingCanvas::DoDrawBitmap(const TBitmap& Bitmap, const TRectF& SrcRect, const TRectF& DstRect, float Opacity,
                                    bool HighSpeed) {
  TRecordedOp& o = AddOp("DrawBitmap", false, Opacity);
  SetRectGeometry(o, DstRect);
  // Replaces the fill colour that AddOp copied, which plays no part in drawing a bitmap.
  o.Color = TAlphaColors::Null;
  o.SrcRect = SrcRect;
  // Only the size is kept, so the record does not depend on how long the bitmap lives.
  o.BitmapWidth = Bitmap.Width();
  o.BitmapHeight = Bitmap.Height();
  o.HighSpeed = HighSpeed;
}

void TRecordingCanvas::DoClear(TAlphaColor Color) {
  TRecordedOp& o = AddOp("Clear", false, 1);
  o.Color = Color;
  o.Kind = bkSolid;
  // Clearing reaches as far as the clip, or over the whole canvas without one. Points stays empty,
  // so the JSON has no "points" for it.
  o.Rect = HasClip() ? GetClipRect() : TRectF{0, 0, GetWidth(), GetHeight()};
}

void TRecordingCanvas::DoIntersectClipRect(const TRectF& R) {
  TRecordedOp& o = AddOp("IntersectClipRect", false, 1);
  o.Color = TAlphaColors::Null;
  SetRectGeometry(o, R);
}

// ---- JSON

namespace {

// One operation as one line of JSON.
std::string OpJson(const TRecordedOp& o) {
  // The JSON object sorts its keys by name, so the order of the assignments below does not affect
  // the output.
  nlohmann::json j;
  j["op"] = o.Op;
  j["rect"] = RectJson(o.Rect);
  if (!o.Points.empty()) {
    nlohmann::json pts = nlohmann::json::array();
    for (TPointF p : o.Points) pts.push_back({Round4(p.X), Round4(p.Y)});
    j["points"] = std::move(pts);
  }
  // A single figure starts at index 0, which needs no mention.
  if (o.Figures.size() > 1) j["figures"] = o.Figures;
  if (o.XRadius != 0 || o.YRadius != 0) {
    j["xRadius"] = Round4(o.XRadius);
    j["yRadius"] = Round4(o.YRadius);
  }
  if (o.Op != "IntersectClipRect" && o.Op != "DrawBitmap") j["color"] = ColorToString(o.Color);
  if (o.Kind != bkSolid) j["kind"] = EnumName(o.Kind);
  j["opacity"] = Round4(o.Opacity);
  if (IsStrokeOp(o.Op)) {
    j["thickness"] = Round4(o.Thickness);
    j["dash"] = EnumName(o.Dash);
    j["cap"] = EnumName(o.Cap);
    j["join"] = EnumName(o.Join);
    if (!o.DashPattern.empty()) j["dashPattern"] = o.DashPattern;
  }
  if (o.Op == "FillText") {
    j["text"] = o.Text;
    j["lines"] = o.Lines;
    j["textRect"] = RectJson(o.TextRect);
    j["angle"] = Round4(o.Angle);
    nlohmann::json style = nlohmann::json::array();
    // Relies on the font styles from fsBold to fsStrikeOut having consecutive values.
    for (int s = fsBold; s <= fsStrikeOut; ++s)
      if (o.FontStyle.Contains(static_cast<TFontStyle>(s))) style.push_back(EnumName(static_cast<TFontStyle>(s)));
    j["font"] = {{"family", o.FontFamily}, {"size", Round4(o.FontSize)}, {"style", style}};
    j["halign"] = EnumName(o.HAlign);
    j["valign"] = EnumName(o.VAlign);
    j["wordWrap"] = o.WordWrap;
  }
  if (o.Op == "DrawBitmap") {
    j["srcRect"] = RectJson(o.SrcRect);
    j["bitmapSize"] = {o.BitmapWidth, o.BitmapHeight};
    j["highSpeed"] = o.HighSpeed;
  }
  if (o.HasClip) j["clip"] = RectJson(o.Clip);
  if (!o.Matrix.IsIdentity())
    j["matrix"] = {Round4(o.Matrix.m11), Round4(o.Matrix.m12), Round4(o.Matrix.m21),
                   Round4(o.Matrix.m22), Round4(o.Matrix.m31), Round4(o.Matrix.m32)};
  // Invalid UTF-8 in a text is written as the replacement character; with the default handler,
  // dump would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string TRecordingCanvas::ToJson() const {
  std::ostringstream out;
  WriteJson(out);
  return std::move(out).str();
}

void TRecordingCanvas::WriteJson(std::ostream& Out) const {
  // One operation per line: a log of thousands of operations stays readable and diffable.
  if (FOps.empty()) {
    Out << "[]";
    return;
  }
  // The separator goes before each operation, so no comma is left after the last one.
  for (size_t i = 0; i < FOps.size(); ++i) Out << (i == 0 ? "[\n  " : ",\n  ") << OpJson(FOps[i]);
  Out << "\n]\n";
}

// Operations recorded earlier are dropped unwritten. Only a pointer to Out is kept, so the stream
// must live until EndJson, which also writes the closing bracket.
void TRecordingCanvas::BeginJson(std::ostream& Out) {
  FOps.clear();
  FJsonOut = &Out;
  FJsonWritten = 0;
}

// Needs FJsonOut to be set; both callers check it. The counter runs on across flushes, so the
// opening bracket is written once per log.
void TRecordingCanvas::FlushJson() {
  for (const TRecordedOp& o : FOps) *FJsonOut << (FJsonWritten++ == 0 ? "[\n  " : ",\n  ") << OpJson(o);
  FOps.clear();
}

void TRecordingCanvas::EndJson() {
  if (FJsonOut == nullptr) return;
  // Writes the last operation, which no later AddOp will push out.
  FlushJson();
  *FJsonOut << (FJsonWritten == 0 ? "[]" : "\n]\n");
  // From here on operations collect in FOps again, and a second EndJson does nothing.
  FJsonOut = nullptr;
}

}  // namespace qv
