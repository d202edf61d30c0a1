/*
 * Draws shapes, text and bitmaps through cairo and pango onto a context handed in by a host, an
 * in-memory image, or an SVG or PDF document. The Do... methods receive drawing calls in user
 * space, turn brushes and strokes into cairo sources and settings, and paint at once. SVG text is
 * the exception: it gathers as markup and joins the document at the end. Document bytes collect in
 * memory, and Finish, called directly or by the destructor, writes them to the path unless Discard
 * came first. Saved states must be unwound before the context's own first save is restored.
 */
#include "qv/ui/CairoCanvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/DenseFill.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/PathData.h"

namespace qv {

QV_DEFINE_CLASS(TCairoCanvas, TCanvas, nullptr, nullptr, 0)

namespace {

// Host draws on a context that belongs to the caller. The other three own their surface and
// context, and Svg and Pdf also have a file to write at Finish.
enum class TTarget { Host, Image, Svg, Pdf };

constexpr double DegToRad = 3.14159265358979323846 / 180;

// The arguments go in cairo's order xx, yx, xy, yy, x0, y0, so a point maps to x' = m11 * x + m21
// * y + m31 and y' = m12 * x + m22 * y + m32.
cairo_matrix_t ToCairo(const TMatrix& M) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, M.m11, M.m12, M.m21, M.m22, M.m31, M.m32);
  return c;
}

// Cairo takes straight colours here and multiplies by alpha itself, so the channels are only
// scaled to 0..1. Opacity folds into alpha: alpha 128 at opacity 0.5 gives about 0.251.
void SetColor(cairo_t* Cr, TAlphaColor C, double Opacity) {
  cairo_set_source_rgba(Cr, RedOf(C) / 255.0, GreenOf(C) / 255.0, BlueOf(C) / 255.0, AlphaOf(C) / 255.0 * Opacity);
}

// Opacity is folded into each stop, which lets a gradient be filled or stroked directly, without
// an extra layer.
void AddStop(cairo_pattern_t* P, double Offset, TAlphaColor C, double Opacity) {
  cairo_pattern_add_color_stop_rgba(P, Offset, RedOf(C) / 255.0, GreenOf(C) / 255.0, BlueOf(C) / 255.0,
                                    AlphaOf(C) / 255.0 * Opacity);
}

// A cairo image holding a copy of a bitmap's pixels (the layouts match: premultiplied native ARGB32). A copy,
// because vector targets may read the image only when the page is finished.
cairo_surface_t* BitmapSurface(const TBitmap& B) {
  // The caller owns the returned surface and must destroy it, also when it is in an error state:
  // cairo hands back an inert surface object, not null.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, B.Width(), B.Height());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;  // drawing with it then does nothing
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // Rows are copied one at a time because cairo chooses its own stride, which need not equal 4 x
  // Width.
  for (int y = 0; y < B.Height(); ++y)
    std::memcpy(data + static_cast<size_t>(y) * stride, B.ScanLine(y), static_cast<size_t>(B.Width()) * 4);
  // Cairo has to be told that the pixels changed behind its back, or it may draw from a stale
  // cached copy.
  cairo_surface_mark_dirty(s);
  return s;
}

// Replaces the context's current path with Path, in the user space in force now. The path is not
// part of what cairo_save keeps, so starting afresh stops leftovers of an earlier call from being
// painted too.
void AppendPath(cairo_t* Cr, const TPathData& Path) {
  const auto& pts = Path.Points();
  cairo_new_path(Cr);
  for (size_t i = 0; i < pts.size(); ++i) {
    const TPathPoint& p = pts[i];
    switch (p.Kind) {
      case ppMoveTo:
        cairo_move_to(Cr, p.Point.X, p.Point.Y);
        break;
      case ppLineTo:
        cairo_line_to(Cr, p.Point.X, p.Point.Y);
        break;
      case ppCurveTo:
        // A curve is three ppCurveTo points in a row: two control points and the end point. An
        // incomplete run at the end, or one broken by another kind, falls back to straight lines
        // through its points.
        if (i + 2 < pts.size() && pts[i + 1].Kind == ppCurveTo && pts[i + 2].Kind == ppCurveTo) {
          cairo_curve_to(Cr, p.Point.X, p.Point.Y, pts[i + 1].Point.X, pts[i + 1].Point.Y, pts[i + 2].Point.X,
                         pts[i + 2].Point.Y);
          // Skips the two points already used; the loop's own increment steps past the third.
          i += 2;
        } else {
          cairo_line_to(Cr, p.Point.X, p.Point.Y);
        }
        break;
      case ppClose:
        cairo_close_path(Cr);
        break;
    }
  }
}

// The tolerance of a thousandth absorbs the rounding of float coordinates multiplied by a scale.
bool NearInteger(double V) { return std::fabs(V - std::round(V)) < 1e-3; }
// Comparing the remainder with 0 rather than 1 makes negative odd values count as well, since -3 %
// 2 is -1 in C++.
bool OddInteger(double V) { return NearInteger(V) && std::lround(V) % 2 != 0; }

// Cairo's write callback for document surfaces; Closure is the TImpl's Document vector. An
// exception must not pass through cairo's C code, so running out of memory becomes a status, which
// the surface keeps and Finish reports.
cairo_status_t AppendToBuffer(void* Closure, const unsigned char* Data, unsigned int Length) {
  auto* buffer = static_cast<std::vector<unsigned char>*>(Closure);
  try {
    buffer->insert(buffer->end(), Data, Data + Length);
  } catch (...) {
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Checks the target directory when the canvas is created. The file itself is written at Finish, so
// without this a wrong path would show up only after all the drawing was done.
void CheckWritable(const std::string& Path) {
  if (Path.empty()) throw EInvalidArgument("cannot write a document without a file name");
  std::filesystem::path dir = std::filesystem::path(Path).parent_path();
  // A bare file name has no parent path and means the current directory.
  if (dir.empty()) dir = ".";
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec))
    throw EInvalidArgument("cannot write '" + Path + "': the directory '" + dir.string() + "' does not exist");
  if (::access(dir.c_str(), W_OK) != 0)
    throw EInvalidArgument("cannot write '" + Path + "': the directory '" + dir.string() + "' is not writable");
}

// One font map for every canvas of the process, kept for its lifetime: fonts are looked up and cached once,
// and the cache stays reachable from here (the per-thread default map would hide it from leak checkers).
PangoFontMap* SharedFontMap() {
  static PangoFontMap* const Map = pango_cairo_font_map_new();
  return Map;
}

// The part of a text handed to the layout: its first MaxLayoutLines lines, each cut after
// MaxLayoutLineLength code points (and 4 bytes a code point), and at most MaxLayoutCodePoints in all. Cost is
// then bounded by these, whatever the text's size: a line break is looked for past a cut, nothing else. Short
// texts are returned as they are; longer ones are copied, cut, into Buffer.
std::string_view LayoutPart(std::string_view Text, std::string& Buffer) {
  if (Text.size() <= MaxLayoutLines) return Text;  // too short to break any bound
  Buffer.clear();
  size_t pos = 0, total = 0;
  bool cut = false;
  for (size_t line = 0; line < MaxLayoutLines; ++line) {
    size_t end = Text.find('\n', pos);
    const bool last = end == std::string_view::npos;
    if (last) end = Text.size();
    const std::string_view whole = Text.substr(pos, end - pos);
    // What this line may take: the limit for one line, or what earlier lines have left of the
    // overall limit if that is smaller.
    const size_t budget = std::min(MaxLayoutLineLength, MaxLayoutCodePoints - total);
    size_t bytes = 0, points = 0;
    // Counts code points by their lead bytes. The budget is tested only at a lead byte, so the
    // last accepted code point keeps its continuation bytes: with a budget of 2, "aéb" is cut
    // after 3 bytes, just before the b. The limit of 4 bytes a code point ends the scan in
    // malformed text that is one long run of continuation bytes.
    for (; bytes < whole.size() && bytes < 4 * budget; ++bytes) {
      if ((static_cast<unsigned char>(whole[bytes]) & 0xC0) == 0x80) continue;  // a continuation byte
      if (points == budget) break;
      ++points;
    }
    cut = cut || bytes < whole.size();
    if (line > 0) Buffer += '\n';
    Buffer.append(whole.substr(0, bytes));
    total += points;
    // If nothing was cut, the original text is returned and the copy goes unused. Otherwise the
    // view points into Buffer and holds until Buffer is next changed.
    if (last) return cut ? std::string_view(Buffer) : Text;
    pos = end + 1;
    if (total == MaxLayoutCodePoints) break;
  }
  return Buffer;  // lines were left out
}

void CheckDocumentSize(float W, float H) {
  // Written as a negated conjunction so that NaN, for which every comparison is false, is rejected
  // too.
  if (!(W >= 1 && H >= 1 && W <= 32767 && H <= 32767))
    throw EInvalidArgument("a document must be 1 to 32767 pixels on each side");
}

}  // namespace

// The cairo and pango state behind one canvas. It lives on the heap and keeps its address while
// the canvas exists, which matters because document surfaces hold a pointer to Document as their
// write target.
struct TCairoCanvas::TImpl {
  TTarget Target = TTarget::Host;
  // Stays null for a host context, which is why Finish tests it before flushing.
  cairo_surface_t* Surface = nullptr;  // owned for our own targets
  cairo_t* Cr = nullptr;               // owned unless handed in
  // Read once in Start. DoSetMatrix builds each new matrix on top of it, so canvas matrices
  // replace each other and do not pile up.
  cairo_matrix_t Base;                 // the context's matrix before any of ours (host transform, scale)
  // Created by the first PrepareLayout and reused for later texts; each call overwrites its font,
  // attributes, text and width.
  PangoLayout* Layout = nullptr;
  std::string LayoutBuffer;  // the part of a long text that is laid out
  std::string Path;
  std::vector<unsigned char> Document;  // vector targets are written here and saved at Finish
  std::string SvgTexts;                 // SVG: the <text> elements of the page, in drawing order
  int SvgClips = 0;                     // SVG: clip paths made for them
  // Set for SVG, where DoFillText compares the clip with the page to see whether a text needs a
  // clip path.
  double PageWidth = 0, PageHeight = 0;
  // Set by Finish or Discard; from then on both return at once for a document.
  bool Finished = false;
  // Rasterised copies of the shape stamped last (one per pixel phase), reused while shape and look stay.
  struct TSprite {
    // The fractional part of the device position, from 0 up to but not including 1. Copies that
    // differ by whole pixels share a phase and so have identical antialiased pixels.
    double PhaseX = 0, PhaseY = 0;
    int Left = 0, Top = 0;  // the sprite's corner relative to the shape's device origin, floored
    cairo_surface_t* Surface = nullptr;
    cairo_pattern_t* Pattern = nullptr;
  };
  // All that decides what a sprite looks like, apart from its phase. A difference in any field
  // makes the cached sprites useless.
  struct TStampKey {
    TPathData Shape;
    TAlphaColor FillColor = 0, StrokeColor = 0;
    bool Fill = false, Outline = false;
    float Thickness = 0, Opacity = 0;
    TStrokeCap Cap = scFlat;
    TStrokeJoin Join = sjMiter;
    // The scale of the matrix in force; its translation is left out because it only affects
    // placement and phase.
    double XX = 1, YY = 1;
  };
  TStampKey StampKey;
  std::vector<TSprite> Sprites;
  // The pattern holds its own reference to the surface, so both references have to be given up.
  void ClearSprites() noexcept {
    for (TSprite& s : Sprites) {
      cairo_pattern_destroy(s.Pattern);
      cairo_surface_destroy(s.Surface);
    }
    Sprites.clear();
  }

  // Runs before the members are destroyed, so Document still exists if cairo writes to it while
  // the surface goes away. A host's context is left alone here.
  ~TImpl() {
    ClearSprites();
    if (Layout != nullptr) g_object_unref(Layout);
    if (Target != TTarget::Host) {
      if (Cr != nullptr) cairo_destroy(Cr);
      if (Surface != nullptr) cairo_surface_destroy(Surface);
    }
  }

  // Must run once Cr is set and any initial scale is applied, since Base is taken from it. The
  // save made here is matched by one cairo_restore in Finish, Discard or the destructor.
  void Start() {
    cairo_save(Cr);
    cairo_get_matrix(Cr, &Base);
  }

  // Sets up the layout for Text in the current font; with Width > 0 it wraps at word boundaries.
  PangoLayout* PrepareLayout(const TFont& Font, const std::string& AText, double WrapWidth) {
    const std::string_view Text = LayoutPart(AText, LayoutBuffer);
    if (Layout == nullptr) {
      PangoContext* context = pango_font_map_create_context(SharedFontMap());
      Layout = pango_layout_new(context);
      g_object_unref(context);
      // Unhinted metrics: text measures the same at every scale and on every target.
      cairo_font_options_t* options = cairo_font_options_create();
      cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
      cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
      pango_cairo_context_set_font_options(pango_layout_get_context(Layout), options);
      cairo_font_options_destroy(options);
    }
    // Carries Cr's current transformation and resolution into the layout, so the caller has to set
    // any rotation before calling PrepareLayout.
    pango_cairo_update_layout(Cr, Layout);

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, Font.GetFamily().c_str());
    // An absolute size is in device units, not points: size 12 becomes 12 * 1024 = 12288 pango
    // units. The lower bound keeps a zero or negative size from reaching pango.
    pango_font_description_set_absolute_size(desc, std::max(1.0, double(Font.GetSize()) * PANGO_SCALE));
    pango_font_description_set_weight(desc, Font.GetStyle().Contains(fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc,
                                     Font.GetStyle().Contains(fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(Layout, desc);
    pango_font_description_free(desc);

    // A fresh list on each call, even an empty one, so that an underline or strikeout of the
    // previous font does not carry over to this text.
    PangoAttrList* attrs = pango_attr_list_new();
    if (Font.GetStyle().Contains(fsUnderline))
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (Font.GetStyle().Contains(fsStrikeOut)) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(Layout, attrs);
    // The layout has taken its own reference, so ours can go.
    pango_attr_list_unref(attrs);

    // Pango requires valid UTF-8. Invalid text is drawn from a repaired copy with replacement
    // characters, rather than being refused.
    if (g_utf8_validate(Text.data(), static_cast<gssize>(Text.size()), nullptr)) {
      pango_layout_set_text(Layout, Text.data(), static_cast<int>(Text.size()));
    } else {
      gchar* valid = g_utf8_make_valid(Text.data(), static_cast<gssize>(Text.size()));
      pango_layout_set_text(Layout, valid, -1);
      g_free(valid);
    }
    if (WrapWidth > 0) {
      // Pango measures in 1/1024 units, so a width of 200 becomes 204800. The cap keeps the value
      // within int.
      pango_layout_set_width(Layout, static_cast<int>(std::min(WrapWidth * PANGO_SCALE, 1e9)));
      pango_layout_set_wrap(Layout, PANGO_WRAP_WORD);
    } else {
      // The layout is reused, so the width of an earlier wrapped text must be cleared explicitly;
      // -1 means no wrapping.
      pango_layout_set_width(Layout, -1);
    }
    return Layout;
  }
};

namespace {

// The text block laid out in R: where to put the layout's origin and the rectangle it occupies.
// ---- text in SVG documents

void AppendEscaped(std::string& Out, std::string_view Text) {
  // Works byte by byte. Bytes of multi-byte UTF-8 characters are 0x80 or more and match none of
  // the cases, so they pass through intact; the quote is escaped because the result also goes into
  // attribute values.
  for (char c : Text) {
    switch (c) {
      case '&':
        Out += "&amp;";
        break;
      case '<':
        Out += "&lt;";
        break;
      case '>':
        Out += "&gt;";
        break;
      case '"':
        Out += "&quot;";
        break;
      default:
        // Control characters are not allowed in XML 1.0 text.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') Out += c;
        break;
    }
  }
}

// Formats with at most three decimals and no trailing zeros: 12.5 gives "12.5", 3 gives "3".
// Values that would round to zero are set to 0 first, which avoids "-0".
std::string SvgNumber(double V) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", std::fabs(V) < 5e-4 ? 0.0 : V);
  std::string s = buf;
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Puts the page's <text> elements at the end of the document, over everything else, before its closing tag.
void InsertSvgTexts(std::vector<unsigned char>& Document, const std::string& Texts) {
  if (Texts.empty()) return;
  const std::string_view closing = "</svg>";
  // Searches backwards, so the last closing tag is found, which is that of the outermost element.
  auto it = std::search(Document.rbegin(), Document.rend(), closing.rbegin(), closing.rend());
  if (it == Document.rend()) return;
  // The distance from the iterator to rend is the offset just past the tag; taking off its 6
  // characters gives its start. In a 100-byte document ending in "</svg>" and a newline that is 99
  // - 6 = 93.
  const auto at = Document.begin() + (Document.rend() - it) - static_cast<std::ptrdiff_t>(closing.size());
  Document.insert(at, Texts.begin(), Texts.end());
}

// Origin is where the layout is to be drawn, while Rect is the logical rectangle that the text
// then occupies. They differ when the layout's logical box does not begin at its own origin.
struct TTextPlacement {
  double OriginX = 0, OriginY = 0;
  TRectF Rect;
};

// Works out where a prepared layout goes within R and sets its line alignment on the way.
// AppendSvgText reads that alignment back, so PlaceText must run before it.
TTextPlacement PlaceText(PangoLayout* Layout, const TRectF& R, TFillTextFlags Flags, TTextAlign HAlign,
                         TTextAlign VAlign) {
  // For right-to-left text leading means the right side, so the two sides swap; centred text is
  // unaffected.
  if (Flags.Contains(tfRightToLeft) && HAlign != txCenter) HAlign = HAlign == txLeading ? txTrailing : txLeading;
  pango_layout_set_alignment(Layout, HAlign == txLeading  ? PANGO_ALIGN_LEFT
                                     : HAlign == txCenter ? PANGO_ALIGN_CENTER
                                                          : PANGO_ALIGN_RIGHT);
  PangoRectangle ink, logical;
  pango_layout_get_extents(Layout, &ink, &logical);
  const double lx = double(logical.x) / PANGO_SCALE, ly = double(logical.y) / PANGO_SCALE;
  const double w = double(logical.width) / PANGO_SCALE, h = double(logical.height) / PANGO_SCALE;
  // Aligns a length within a range on either axis. Size 40 centred in 10..110 starts at (10 + 110
  // - 40) / 2 = 40. Text larger than the range sticks out at the end, at the start, or at both
  // sides equally when centred.
  auto place = [](double Lo, double Hi, double Size, TTextAlign A) {
    return A == txLeading ? Lo : A == txCenter ? (Lo + Hi - Size) / 2 : Hi - Size;
  };
  const double x = place(R.Left, R.Right, w, HAlign), y = place(R.Top, R.Bottom, h, VAlign);
  TTextPlacement p;
  // Subtracting the logical offset makes the text's box, not the layout's origin, land on (x, y).
  // With wrapping on, that offset includes the free space pango puts before aligned lines.
  p.OriginX = x - lx;
  p.OriginY = y - ly;
  p.Rect = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h)};
  return p;
}

// The text of a laid-out Layout placed at (OriginX, OriginY) of Cr's user space, as SVG <text> elements, one
// per line: at the line's baseline, anchored where its alignment puts it (start, middle or end), with the
// font's family, size, weight, style and decorations, Colour and Opacity, and Cr's matrix (rotation
// included). Clip is the device rectangle the text is clipped to.
struct TSvgTextStyle {
  // Borrowed from the caller and dereferenced without a test, so it must be set before
  // AppendSvgText.
  const TFont* Font = nullptr;
  TAlphaColor Color = 0;
  float Opacity = 1;
  // Left, top, right and bottom in page coordinates; used only when Clipped is set.
  double Clip[4] = {0, 0, 0, 0};
  bool Clipped = false;
};

void AppendSvgText(std::string& Out, int& ClipCount, cairo_t* Cr, PangoLayout* Layout, double OriginX, double OriginY,
                   const TSvgTextStyle& Style) {
  const char* text = pango_layout_get_text(Layout);
  const PangoAlignment alignment = pango_layout_get_alignment(Layout);
  const char* anchor = alignment == PANGO_ALIGN_CENTER ? "middle" : alignment == PANGO_ALIGN_RIGHT ? "end" : "start";
  cairo_matrix_t m;
  cairo_get_matrix(Cr, &m);
  const TFont& font = *Style.Font;
  // Room for '#', six hexadecimal digits and the terminator. Alpha goes into fill-opacity instead.
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02X%02X%02X", RedOf(Style.Color), GreenOf(Style.Color), BlueOf(Style.Color));
  const double opacity = AlphaOf(Style.Color) / 255.0 * Style.Opacity;
  std::string group;
  if (Style.Clipped) {
    // The counter belongs to the canvas, so ids stay unique across all the texts of one document.
    const std::string id = "qv-text-clip-" + std::to_string(++ClipCount);
    // The clip sits on a group around the lines because it is in page coordinates; on a text
    // element it would be subject to that element's own transform.
    group += "<clipPath id=\"" + id + "\"><rect x=\"" + SvgNumber(Style.Clip[0]) + "\" y=\"" +
             SvgNumber(Style.Clip[1]) + "\" width=\"" + SvgNumber(Style.Clip[2] - Style.Clip[0]) + "\" height=\"" +
             SvgNumber(Style.Clip[3] - Style.Clip[1]) + "\"/></clipPath>\n<g clip-path=\"url(#" + id + ")\">\n";
  }
  PangoLayoutIter* iter = pango_layout_get_iter(Layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    // In a do-while loop, continue goes to the condition, so skipping an empty line still advances
    // the iterator.
    if (line == nullptr || line->length <= 0) continue;
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    // The line without the blanks and breaks at its ends (a wrapped line keeps its last space), and where its
    // first and last characters lie.
    std::string_view content(text + line->start_index, static_cast<size_t>(line->length));
    size_t lead = 0;
    while (lead < content.size() && (content[lead] == ' ' || content[lead] == '\t')) ++lead;
    content.remove_prefix(lead);
    while (!content.empty() &&
           (content.back() == '\n' || content.back() == '\r' || content.back() == ' ' || content.back() == '\t'))
      content.remove_suffix(1);
    if (content.empty()) continue;
    // Byte offsets into the whole layout text, as pango expects, and not into the trimmed line.
    const int first = line->start_index + static_cast<int>(lead);
    const int last = first + static_cast<int>(content.size());
    int from = 0, to = 0;
    // FALSE asks for the leading edge of a character. At the offset just past the content that is
    // where the content ends.
    pango_layout_line_index_to_x(line, first, FALSE, &from);
    pango_layout_line_index_to_x(line, last, FALSE, &to);
    if (to < from) std::swap(from, to);  // right-to-left text
    // The offsets from index_to_x are relative to the line, and logical.x places the line within
    // the layout, alignment included. The sum is turned from pango units into user units.
    const double left = OriginX + double(logical.x + from) / PANGO_SCALE;
    const double right = OriginX + double(logical.x + to) / PANGO_SCALE;
    // The position is the same side that text-anchor names. If a viewer substitutes a font of
    // another width, lines still align at their start, middle or end.
    const double x = alignment == PANGO_ALIGN_CENTER  ? (left + right) / 2
                     : alignment == PANGO_ALIGN_RIGHT ? right
                                                      : left;
    const double y = OriginY + double(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
    // The transform carries Cr's full matrix, so x and y stay in user space and rotated or scaled
    // text needs no separate handling.
    group += "<text xml:space=\"preserve\" transform=\"matrix(" + SvgNumber(m.xx) + " " + SvgNumber(m.yx) + " " +
             SvgNumber(m.xy) + " " + SvgNumber(m.yy) + " " + SvgNumber(m.x0) + " " + SvgNumber(m.y0) + ")\" x=\"" +
             SvgNumber(x) + "\" y=\"" + SvgNumber(y) + "\" font-family=\"";
    AppendEscaped(group, font.GetFamily());
    group += "\" font-size=\"" + SvgNumber(std::max(1.0, double(font.GetSize()))) + "px\"";
    if (font.GetStyle().Contains(fsBold)) group += " font-weight=\"bold\"";
    if (font.GetStyle().Contains(fsItalic)) group += " font-style=\"italic\"";
    if (font.GetStyle().Contains(fsUnderline) || font.GetStyle().Contains(fsStrikeOut))
      group += std::string(" text-decoration=\"") + (font.GetStyle().Contains(fsUnderline) ? "underline" : "") +
               (font.GetStyle().Contains(fsUnderline) && font.GetStyle().Contains(fsStrikeOut) ? " " : "") +
               (font.GetStyle().Contains(fsStrikeOut) ? "line-through" : "") + "\"";
    group += std::string(" text-anchor=\"") + anchor + "\" fill=\"" + colour + "\"";
    if (opacity < 1) group += " fill-opacity=\"" + SvgNumber(opacity) + "\"";
    group += ">";
    AppendEscaped(group, content);
    group += "</text>\n";
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  if (Style.Clipped) group += "</g>\n";
  Out += group;
}

}  // namespace

// ---- construction

TCairoCanvas::TCairoCanvas(std::unique_ptr<TImpl> AImpl, float AWidth, float AHeight, float AScale)
    : TCanvas(AWidth, AHeight, AScale), FImpl(std::move(AImpl)) {
  // Cr already carries the image scale at this point, so Base includes it.
  FImpl->Start();
}

// Draws on a context owned by someone else, without taking a reference to it. The context must
// outlive the canvas, because the destructor still restores its state.
TCairoCanvas::TCairoCanvas(_cairo* Context, float AWidth, float AHeight, float AScale)
    : TCanvas(AWidth, AHeight, AScale), FImpl(std::make_unique<TImpl>()) {
  if (Context == nullptr) throw EInvalidArgument("a cairo canvas needs a drawing context");
  if (cairo_status(Context) != CAIRO_STATUS_SUCCESS)
    throw Exception(std::string("the drawing context is in error: ") + cairo_status_to_string(cairo_status(Context)));
  FImpl->Cr = Context;
  FImpl->Start();
}

// A document that was neither finished nor discarded is written here, with any error swallowed.
// Callers that need to know whether the file was saved must call Finish themselves.
TCairoCanvas::~TCairoCanvas() {
  if (FImpl->Target == TTarget::Svg || FImpl->Target == TTarget::Pdf) {
    try {
      Finish();  // also balances every save on the context
    } catch (...) {
      // A destructor cannot report the failure; Finish left no partial file.
    }
    return;
  }
  // Leaves a host's context as it was handed in.
  while (StateDepth() > 0) RestoreState();
  cairo_restore(FImpl->Cr);
}

std::unique_ptr<TCairoCanvas> TCairoCanvas::CreateImage(int32_t AWidth, int32_t AHeight, float AScale) {
  if (!std::isfinite(AScale) || AScale <= 0) throw EInvalidArgument("the image scale must be a positive number");
  // A fractional size rounds up so the last partial pixel is kept: 101 at scale 1.5 is 151.5 and
  // gives 152 pixels. The small deduction stops float noise from adding a pixel: 10 at scale 1.1
  // comes out slightly above 11 and stays 11.
  const double w = std::ceil(double(AWidth) * AScale - 1e-6), h = std::ceil(double(AHeight) * AScale - 1e-6);
  if (AWidth < 1 || AHeight < 1 || w > 32767 || h > 32767)
    throw EInvalidArgument("an image must be 1 to 32767 pixels on each side, not " + std::to_string(AWidth) + "x" +
                           std::to_string(AHeight) + " at scale " + std::to_string(AScale));
  auto impl = std::make_unique<TImpl>();
  impl->Target = TTarget::Image;
  impl->Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
  if (cairo_surface_status(impl->Surface) != CAIRO_STATUS_SUCCESS)
    throw Exception(std::string("cannot create an image: ") +
                    cairo_status_to_string(cairo_surface_status(impl->Surface)));
  impl->Cr = cairo_create(impl->Surface);
  // Callers draw in unscaled units; the canvas keeps AWidth x AHeight as its size while the
  // surface has the scaled pixel count.
  cairo_scale(impl->Cr, AScale, AScale);
  return std::unique_ptr<TCairoCanvas>(new TCairoCanvas(std::move(impl), float(AWidth), float(AHeight), AScale));
}

std::unique_ptr<TCairoCanvas> TCairoCanvas::CreateSvg(const std::string& Path, float AWidth, float AHeight) {
  CheckDocumentSize(AWidth, AHeight);
  CheckWritable(Path);
  auto impl = std::make_unique<TImpl>();
  impl->Target = TTarget::Svg;
  impl->Path = Path;
  // Cairo keeps the address of Document and appends to it while drawing and when the surface is
  // finished. Moving the unique_ptr later does not move the TImpl, so the address stays good.
  impl->Surface = cairo_svg_surface_create_for_stream(&AppendToBuffer, &impl->Document, AWidth, AHeight);
  if (cairo_surface_status(impl->Surface) != CAIRO_STATUS_SUCCESS)
    throw Exception("cannot create '" + Path + "': " + cairo_status_to_string(cairo_surface_status(impl->Surface)));
  // Declares the size in pixels, so one canvas unit is one px in the SVG.
  cairo_svg_surface_set_document_unit(impl->Surface, CAIRO_SVG_UNIT_PX);
  impl->PageWidth = AWidth;
  impl->PageHeight = AHeight;
  impl->Cr = cairo_create(impl->Surface);
  return std::unique_ptr<TCairoCanvas>(new TCairoCanvas(std::move(impl), AWidth, AHeight, 1));
}

std::unique_ptr<TCairoCanvas> TCairoCanvas::CreatePdf(const std::string& Path, float AWidth, float AHeight) {
  CheckDocumentSize(AWidth, AHeight);
  CheckWritable(Path);
  auto impl = std::make_unique<TImpl>();
  impl->Target = TTarget::Pdf;
  impl->Path = Path;
  // PDF surfaces measure in points, so one canvas unit becomes 1/72 inch on the page.
  impl->Surface = cairo_pdf_surface_create_for_stream(&AppendToBuffer, &impl->Document, AWidth, AHeight);
  if (cairo_surface_status(impl->Surface) != CAIRO_STATUS_SUCCESS)
    throw Exception("cannot create '" + Path + "': " + cairo_status_to_string(cairo_surface_status(impl->Surface)));
  impl->Cr = cairo_create(impl->Surface);
  return std::unique_ptr<TCairoCanvas>(new TCairoCanvas(std::move(impl), AWidth, AHeight, 1));
}

bool TCairoCanvas::IsImage() const noexcept { return FImpl->Target == TTarget::Image; }

_cairo* TCairoCanvas::Context() const noexcept { return FImpl->Cr; }

// Copies the image at its real pixel size, the scale included. Dest.SetSize raises when the image
// exceeds the 2^27 pixels a bitmap may have.
void TCairoCanvas::CopyToBitmap(TBitmap& Dest) const {
  if (FImpl->Target != TTarget::Image) throw EInvalidArgument("only an image canvas can be copied to a bitmap");
  // Pending drawing has to reach the pixel memory before it is read directly.
  cairo_surface_flush(FImpl->Surface);
  const int w = cairo_image_surface_get_width(FImpl->Surface), h = cairo_image_surface_get_height(FImpl->Surface);
  const int stride = cairo_image_surface_get_stride(FImpl->Surface);
  const unsigned char* data = cairo_image_surface_get_data(FImpl->Surface);
  Dest.SetSize(w, h);
  for (int y = 0; y < h; ++y) std::memcpy(Dest.ScanLine(y), data + static_cast<size_t>(y) * stride, size_t(w) * 4);
  // Writing through ScanLine notifies nobody, so Dest's listeners are told here, once all rows are
  // in place.
  Dest.Changed();
}

std::unique_ptr<TBitmap> TCairoCanvas::ToBitmap() const {
  auto b = std::make_unique<TBitmap>();
  CopyToBitmap(*b);
  return b;
}

void TCairoCanvas::SaveToPng(const std::string& Path) const { ToBitmap()->SaveToFile(Path); }

// For an image or a host context this only flushes and may be repeated. For a document it closes
// the surface and writes the file, once.
void TCairoCanvas::Finish() {
  TImpl& m = *FImpl;
  if (m.Target != TTarget::Svg && m.Target != TTarget::Pdf) {
    if (m.Surface != nullptr) cairo_surface_flush(m.Surface);
    return;
  }
  if (m.Finished) return;
  // Set before anything can throw, so after a failure the destructor does not try to write the
  // same document again.
  m.Finished = true;
  while (StateDepth() > 0) RestoreState();
  cairo_restore(m.Cr);
  // Makes cairo emit the rest of the document into Document. The bytes are incomplete before this,
  // and the status must be read after it to catch late write errors.
  cairo_surface_finish(m.Surface);
  const cairo_status_t status = cairo_surface_status(m.Surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw Exception("cannot write '" + m.Path + "': " + cairo_status_to_string(status));
  std::vector<unsigned char> bytes;
  bytes.swap(m.Document);
  // Cairo knows nothing of these texts, so they can go in only once it has written the closing
  // tag.
  if (m.Target == TTarget::Svg) InsertSvgTexts(bytes, m.SvgTexts);
  WriteFileAtomically(m.Path, bytes.data(), bytes.size());
}

// Ends a document without writing its file. With Finished set, a later Finish or the destructor
// leaves the path untouched.
void TCairoCanvas::Discard() {
  TImpl& m = *FImpl;
  if ((m.Target != TTarget::Svg && m.Target != TTarget::Pdf) || m.Finished) return;
  m.Finished = true;
  while (StateDepth() > 0) RestoreState();
  cairo_restore(m.Cr);
  cairo_surface_finish(m.Surface);
  // Finishing the surface still appends to Document, so the buffer is released after it; swapping
  // with an empty vector frees the memory, which clear would not.
  std::vector<unsigned char>().swap(m.Document);
}

// ---- state

void TCairoCanvas::DoSaveState() { cairo_save(FImpl->Cr); }

void TCairoCanvas::DoRestoreState() noexcept { cairo_restore(FImpl->Cr); }

// M is absolute, not relative to the previous matrix: it is applied first and Base after it. With
// a Base of scale 2, a translation by 10 moves drawing by 20 device pixels.
void TCairoCanvas::DoSetMatrix(const TMatrix& M) {
  cairo_set_matrix(FImpl->Cr, &FImpl->Base);
  const cairo_matrix_t c = ToCairo(M);
  cairo_transform(FImpl->Cr, &c);
}

void TCairoCanvas::DoIntersectClipRect(const TRectF& R) {
  cairo_t* cr = FImpl->Cr;
  // cairo_clip uses the whole current path, so leftovers would widen the clip.
  cairo_new_path(cr);
  if (R.IsEmpty())
    cairo_rectangle(cr, 0, 0, 0, 0);
  else
    cairo_rectangle(cr, R.Left, R.Top, R.Width(), R.Height());
  // Intersects with the clip in force and can only shrink it; getting a larger clip back takes a
  // restored state. An empty R leaves a clip in which nothing is drawn.
  cairo_clip(cr);
}

// ---- sources and strokes

namespace {

// Sets the source to the brush over Bounds. A bitmap brush's opacity cannot be folded into its colours, so it
// answers false and the caller paints with alpha.
bool SetBrushSource(cairo_t* Cr, const TBrush& B, const TRectF& Bounds, double Opacity, cairo_surface_t*& Image) {
  switch (B.GetKind()) {
    case bkNone:
    case bkSolid:
      SetColor(Cr, B.GetColor(), Opacity);
      return true;
    case bkGradient: {
      const TGradient& g = *B.GetGradient();
      const auto& stops = g.GetPoints();
      // One point gives no transition, so its colour is used as a solid one.
      if (stops.size() == 1) {
        SetColor(Cr, stops[0].Color, Opacity);
        return true;
      }
      const double w = Bounds.Width(), h = Bounds.Height();
      // Start and stop positions are fractions of Bounds: with Left 10 and width 200, a start at
      // 0.25 lies at x = 60.
      cairo_pattern_t* p =
          cairo_pattern_create_linear(Bounds.Left + g.GetStartPosition().X * w, Bounds.Top + g.GetStartPosition().Y * h,
                                      Bounds.Left + g.GetStopPosition().X * w, Bounds.Top + g.GetStopPosition().Y * h);
      for (const TGradientPoint& s : stops) AddStop(p, s.Offset, s.Color, Opacity);
      // Beyond the start and stop positions the end colours continue; the default would leave
      // those areas transparent.
      cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
      cairo_set_source(Cr, p);
      // The context holds its own reference to the pattern.
      cairo_pattern_destroy(p);
      return true;
    }
    case bkBitmap: {
      const TBitmap& bmp = *B.GetBitmap();
      // Handed to the caller through Image, which must destroy it after drawing, whatever this
      // function returns.
      Image = BitmapSurface(bmp);
      cairo_pattern_t* p = cairo_pattern_create_for_surface(Image);
      cairo_matrix_t m;
      if (B.GetWrapMode() == wmStretch && Bounds.Width() > 0 && Bounds.Height() > 0) {
        // A pattern matrix maps user space to bitmap pixels, the reverse of a drawing matrix. The
        // translation added last is applied first: with a 50-pixel bitmap over a width of 200 from
        // Left 10, x = 110 maps to (110 - 10) * 0.25 = 25.
        cairo_matrix_init_scale(&m, bmp.Width() / double(Bounds.Width()), bmp.Height() / double(Bounds.Height()));
        cairo_matrix_translate(&m, -Bounds.Left, -Bounds.Top);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
      } else {
        // Tiles start at the top left corner of Bounds, one bitmap pixel per user unit. A
        // stretched brush over bounds without a width or height also ends up here, which avoids
        // dividing by zero.
        cairo_matrix_init_translate(&m, -Bounds.Left, -Bounds.Top);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
      }
      cairo_pattern_set_matrix(p, &m);
      cairo_set_source(Cr, p);
      cairo_pattern_destroy(p);
      return Opacity >= 1;
    }
  }
  return true;
}

// Sets every stroke property, defaults included, because DoDrawPolygon strokes without saving
// state and the settings of the last stroke are still on the context.
void ApplyStroke(cairo_t* Cr, const TStrokeBrush& S) {
  const double t = S.GetThickness();
  cairo_set_line_width(Cr, t);
  cairo_set_line_cap(Cr, S.GetCap() == scRound    ? CAIRO_LINE_CAP_ROUND
                         : S.GetCap() == scSquare ? CAIRO_LINE_CAP_SQUARE
                                                  : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(Cr, S.GetJoin() == sjRound   ? CAIRO_LINE_JOIN_ROUND
                          : S.GetJoin() == sjBevel ? CAIRO_LINE_JOIN_BEVEL
                                                   : CAIRO_LINE_JOIN_MITER);
  const std::vector<float> pattern = S.DashPattern();
  if (pattern.empty()) {
    cairo_set_dash(Cr, nullptr, 0, 0);
  } else {
    std::vector<double> d(pattern.begin(), pattern.end());
    // Dash lengths and the offset are in multiples of the thickness: a pattern of 3, 1 at
    // thickness 2 gives dashes of 6 and gaps of 2.
    for (double& v : d) v *= t;
    cairo_set_dash(Cr, d.data(), static_cast<int>(d.size()), S.GetDashOffset() * t);
  }
}

}  // namespace

namespace {

// Fills of this many edges and more go through TDenseFill on raster targets: cairo's scan converter pays for
// every crossing of two edges, which an outline through many points in no order has by the billion.
constexpr size_t DenseFillEdges = 8192;

// Fills the current path (nonzero rule) with the current source through a coverage mask of TDenseFill, when
// the flattened path has DenseFillEdges edges or more; false (and nothing done) otherwise.
bool DenseFillPath(cairo_t* Cr) {
  // Curves become line segments here, still in user coordinates. A move or line takes two entries
  // of the array, a header and a point, so half of num_data approximates the number of edges.
  cairo_path_t* flat = cairo_copy_path_flat(Cr);
  struct TFree {
    cairo_path_t* P;
    ~TFree() { cairo_path_destroy(P); }
  } free{flat};
  if (flat->status != CAIRO_STATUS_SUCCESS || static_cast<size_t>(flat->num_data) / 2 < DenseFillEdges) return false;
  // The area: the clip's extents within the target, in device pixels.
  double x0, y0, x1, y1;
  // The extents are in user space. Under a rotation the device area is not simply the mapped first
  // and third corner, so all four corners are mapped and their bounding box taken.
  cairo_clip_extents(Cr, &x0, &y0, &x1, &y1);
  double cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(Cr, &cx[i], &cy[i]);
    left = std::min(left, cx[i]), right = std::max(right, cx[i]);
    top = std::min(top, cy[i]), bottom = std::max(bottom, cy[i]);
  }
  struct TDevicePoint {
    double X, Y;
  };
  std::vector<TDevicePoint> points;
  points.reserve(static_cast<size_t>(flat->num_data) / 2);
  double pl = INFINITY, pt = INFINITY, pr = -INFINITY, pb = -INFINITY;
  std::vector<size_t> starts;  // the first point of each subpath
  for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
    const cairo_path_data_t& d = flat->data[i];
    // Close entries carry no point and can be skipped because the edge loop closes each subpath
    // itself. A move that is followed by nothing else forms a subpath of one point and yields an
    // edge of zero length.
    if (d.header.type == CAIRO_PATH_CLOSE_PATH) continue;
    if (d.header.type == CAIRO_PATH_MOVE_TO) starts.push_back(points.size());
    double x = flat->data[i + 1].point.x, y = flat->data[i + 1].point.y;
    cairo_user_to_device(Cr, &x, &y);
    points.push_back({x, y});
    pl = std::min(pl, x), pr = std::max(pr, x), pt = std::min(pt, y), pb = std::max(pb, y);
  }
  // Limits the mask to where the clip and the path overlap, so its size depends on what can be
  // seen and not on how far the path reaches.
  left = std::max(left, pl), right = std::min(right, pr), top = std::max(top, pt), bottom = std::min(bottom, pb);
  if (!(left < right && top < bottom) || !std::isfinite(left + right + top + bottom)) return true;  // nothing shows
  // The area grows outwards to whole pixels: 10.3 to 20.2 becomes l = 10 and w = 21 - 10 = 11.
  const int32_t l = static_cast<int32_t>(std::floor(left)), t = static_cast<int32_t>(std::floor(top));
  const int32_t w = static_cast<int32_t>(std::ceil(right)) - l, h = static_cast<int32_t>(std::ceil(bottom)) - t;
  TDenseFill fill(l, t, w, h);
  // An end marker, so that the last subpath also has a following start to stop at.
  starts.push_back(points.size());
  for (size_t s = 0; s + 1 < starts.size(); ++s) {
    const size_t first = starts[s], end = starts[s + 1];
    for (size_t i = first; i < end; ++i) {
      const TDevicePoint& a = points[i];
      const TDevicePoint& b = points[i + 1 < end ? i + 1 : first];  // each subpath closed
      fill.AddEdge(a.X, a.Y, b.X, b.Y);
    }
  }
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    // The current path has not been touched yet, so the caller can still fill it with cairo_fill.
    return false;
  }
  cairo_surface_flush(mask);
  fill.Render(cairo_image_surface_get_data(mask), cairo_image_surface_get_stride(mask));
  cairo_surface_mark_dirty(mask);
  // Drops the path as cairo_fill would, so both ways of filling leave the context alike.
  cairo_new_path(Cr);
  cairo_save(Cr);
  // Mask pixels are device pixels, and l and t are device coordinates.
  cairo_identity_matrix(Cr);  // the source keeps the user space it was set in
  cairo_mask_surface(Cr, mask, l, t);
  cairo_restore(Cr);
  cairo_surface_destroy(mask);
  return true;
}

}  // namespace

void TCairoCanvas::DoFillPath(const TPathData& Path, const TRectF& Bounds, float Opacity) {
  cairo_t* cr = FImpl->Cr;
  cairo_save(cr);
  cairo_surface_t* image = nullptr;
  AppendPath(cr, Path);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // Documents keep the path as vector data; a mask would put a bitmap into them.
  const bool raster = FImpl->Target != TTarget::Svg && FImpl->Target != TTarget::Pdf;
  if (SetBrushSource(cr, *Fill(), Bounds, Opacity, image)) {
    // The test on the point count is a cheap filter that spares small paths the flattening. It
    // sits at an eighth of the limit, 1024 points, because curves flatten into many edges each.
    if (!(raster && Path.Points().size() >= DenseFillEdges / 8 && DenseFillPath(cr))) cairo_fill(cr);
  } else {
    // cairo_fill has no opacity argument, so the path becomes the clip and the bitmap is painted
    // through it with alpha. The outer save and restore removes that clip again.
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, Opacity);
  }
  cairo_restore(cr);
  if (image != nullptr) cairo_surface_destroy(image);
}

void TCairoCanvas::DoDrawPath(const TPathData& Path, float Opacity) {
  cairo_t* cr = FImpl->Cr;
  cairo_save(cr);
  AppendPath(cr, Path);
  // Must come before the extents are taken, since they depend on line width, caps, joins and
  // dashes.
  ApplyStroke(cr, *Stroke());
  // Gradients and bitmaps span the area the stroke covers.
  TRectF bounds;
  if (Stroke()->GetKind() == bkGradient || Stroke()->GetKind() == bkBitmap) {
    double x1, y1, x2, y2;
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    bounds = {float(x1), float(y1), float(x2), float(y2)};
  }
  cairo_surface_t* image = nullptr;
  if (SetBrushSource(cr, *Stroke(), bounds, Opacity, image)) {
    cairo_stroke(cr);
  } else {
    // A stroke cannot be given an opacity of its own, so it is drawn at full strength on a
    // temporary layer, which is then painted once with alpha.
    cairo_push_group(cr);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, Opacity);
  }
  cairo_restore(cr);
  if (image != nullptr) cairo_surface_destroy(image);
}

// Stamps on an image: the shape is rasterised once per pixel phase (with its fill, then its outline, at the
// opacity) and its pixels composited at every offset, which is what filling and outlining a moved copy
// paints. Other targets, transformed matrices, patterned strokes and large shapes draw moved copies.
void TCairoCanvas::DoStampPath(const TPathData& Shape, const TRectF& Bounds, std::span<const TPointF> Offsets,
                               bool AFill, bool AOutline, float Opacity) {
  cairo_t* cr = FImpl->Cr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const TStrokeBrush& stroke = *Stroke();
  // Sprites need an image target, a matrix that only scales by positive factors and moves, and
  // solid colours. Rotated or mirrored shapes and brushes that span an area would not reduce to
  // one reusable set of pixels.
  const bool plain = FImpl->Target == TTarget::Image && m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0 &&
                     (!AFill || Fill()->GetKind() == bkSolid) &&
                     (!AOutline || (stroke.GetKind() == bkSolid && stroke.DashPattern().empty()));
  // In device pixels: half the stroke at the larger scale, plus 2 for antialiasing and rounding. A
  // thickness of 3 at scale 2 gives 1.5 * 2 + 2 = 5.
  const double margin = (AOutline ? stroke.GetThickness() / 2.0 : 0) * std::max(m.xx, m.yy) + 2;
  const double w = Bounds.Width() * m.xx + 2 * margin, h = Bounds.Height() * m.yy + 2 * margin;
  // The limit is 96 device pixels a side, margins included: bounds 20 wide at scale 2 with a
  // margin of 5 give 40 + 10 = 50 and qualify. The negated form also sends NaN sizes to the base
  // class.
  if (!plain || !(w <= 96 && h <= 96)) {
    TCanvas::DoStampPath(Shape, Bounds, Offsets, AFill, AOutline, Opacity);
    return;
  }
  TImpl::TStampKey key;
  // Colours and thickness that are not used count as 0, so changing the stroke colour does not
  // discard sprites that have only a fill.
  key.FillColor = AFill ? Fill()->GetColor() : 0;
  key.StrokeColor = AOutline ? stroke.GetColor() : 0;
  key.Fill = AFill;
  key.Outline = AOutline;
  key.Thickness = AOutline ? stroke.GetThickness() : 0;
  key.Opacity = Opacity;
  key.Cap = stroke.GetCap();
  key.Join = stroke.GetJoin();
  key.XX = m.xx;
  key.YY = m.yy;
  // The shape is compared last: it is the costly test, and the cheap ones before it cut the
  // comparison short.
  const bool sameLook = FImpl->StampKey.FillColor == key.FillColor && FImpl->StampKey.StrokeColor == key.StrokeColor &&
                        FImpl->StampKey.Fill == key.Fill && FImpl->StampKey.Outline == key.Outline &&
                        FImpl->StampKey.Thickness == key.Thickness && FImpl->StampKey.Opacity == key.Opacity &&
                        FImpl->StampKey.Cap == key.Cap && FImpl->StampKey.Join == key.Join &&
                        FImpl->StampKey.XX == key.XX && FImpl->StampKey.YY == key.YY && FImpl->StampKey.Shape == Shape;
  if (!sameLook) {
    FImpl->ClearSprites();
    // The shape is copied only when the cache is rebuilt, so repeated stamps of one shape do not
    // pay for it.
    key.Shape = Shape;
    FImpl->StampKey = std::move(key);
  }
  // MayBeVisible works in user units, so the device margin is divided by the scale.
  const double clipMargin = margin / std::max(m.xx, m.yy);
  cairo_save(cr);
  // From here on placement is in device pixels, so sprites are copied pixel for pixel without
  // being scaled again.
  cairo_identity_matrix(cr);
  for (TPointF at : Offsets) {
    if (!at.IsFinite()) continue;
    TRectF r = Bounds;
    r.Offset(at.X, at.Y);
    if (!MayBeVisible(r, static_cast<float>(clipMargin))) continue;
    // The device position of the shape's origin, split into whole pixels and a phase.
    const double dx = m.xx * at.X + m.x0, dy = m.yy * at.Y + m.y0;
    // floor keeps the phase non-negative on both sides of the origin: 10.75 splits into 10 and
    // 0.75, and -0.25 into -1 and 0.75.
    const double ix = std::floor(dx), iy = std::floor(dy);
    const double px = dx - ix, py = dy - iy;
    TImpl::TSprite* sprite = nullptr;
    for (TImpl::TSprite& s : FImpl->Sprites)
      if (s.PhaseX == px && s.PhaseY == py) sprite = &s;
    // At most four sprites are kept, which bounds both the memory and the search above; offsets at
    // arbitrary fractions would otherwise add one sprite each.
    if (sprite == nullptr && FImpl->Sprites.size() >= 4) {
      // Many phases: this copy is drawn as it is.
      cairo_restore(cr);
      const TPointF one[1] = {at};
      TCanvas::DoStampPath(Shape, Bounds, one, AFill, AOutline, Opacity);
      // The base class draws in user space, so the identity matrix was undone for this one copy
      // and is set again for the next.
      cairo_save(cr);
      cairo_identity_matrix(cr);
      continue;
    }
    if (sprite == nullptr) {
      TImpl::TSprite s;
      s.PhaseX = px;
      s.PhaseY = py;
      // Rounded outwards to whole pixels, relative to the floored origin: a left bound of -3 at
      // scale 2 with phase 0.5 and margin 2 gives -7.5, so Left is -8.
      s.Left = static_cast<int>(std::floor(Bounds.Left * m.xx + px - margin));
      s.Top = static_cast<int>(std::floor(Bounds.Top * m.yy + py - margin));
      const int sw = static_cast<int>(std::ceil(Bounds.Right * m.xx + px + margin)) - s.Left;
      const int sh = static_cast<int>(std::ceil(Bounds.Bottom * m.yy + py + margin)) - s.Top;
      s.Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(sw, 1), std::max(sh, 1));
      cairo_t* sc = cairo_create(s.Surface);
      // Puts the shape's origin at its phase within the sprite. With Left -8 and phase 0.5 that is
      // x = 8.5, so the bound at -3 * 2 = -6 lands at 2.5, inside the margin.
      cairo_translate(sc, px - s.Left, py - s.Top);
      cairo_scale(sc, m.xx, m.yy);
      AppendPath(sc, Shape);
      cairo_set_fill_rule(sc, CAIRO_FILL_RULE_WINDING);
      if (AFill) {
        SetColor(sc, Fill()->GetColor(), Opacity);
        // Keeps the path for the outline, which is drawn second and so lies over the fill.
        cairo_fill_preserve(sc);
      }
      if (AOutline) {
        ApplyStroke(sc, stroke);
        SetColor(sc, stroke.GetColor(), Opacity);
        cairo_stroke(sc);
      }
      cairo_destroy(sc);
      s.Pattern = cairo_pattern_create_for_surface(s.Surface);
      // The vector takes over the surface and pattern references; ClearSprites releases them.
      FImpl->Sprites.push_back(s);
      // Taken after the push because growing the vector may move its elements. The pointer is
      // looked up anew for each offset for the same reason.
      sprite = &FImpl->Sprites.back();
    }
    const double left = ix + sprite->Left, top = iy + sprite->Top;
    cairo_matrix_t place;
    // Maps device position (left, top) to the sprite's pixel (0, 0). One pattern serves many
    // copies, so its matrix is set again before each cairo_set_source.
    cairo_matrix_init_translate(&place, -left, -top);
    cairo_pattern_set_matrix(sprite->Pattern, &place);
    cairo_set_source(cr, sprite->Pattern);
    cairo_rectangle(cr, left, top, cairo_image_surface_get_width(sprite->Surface),
                    cairo_image_surface_get_height(sprite->Surface));
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// Strokes a polyline, moved half a device pixel across where that makes an odd-width axis-aligned stroke on
// whole pixels cover whole pixel rows and columns.
void TCairoCanvas::DoDrawPolygon(std::span<const TPointF> Points, bool Closed, float Opacity) {
  // Points must hold at least one point, since the path starts from the first. Lines and
  // square-cornered rectangles come through here as well and get the same pixel alignment.
  cairo_t* cr = FImpl->Cr;
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  double shiftX = 0, shiftY = 0;
  // Under a rotation or skew no shift would line the stroke up with pixel rows, so both shifts
  // stay 0.
  if (ctm.xy == 0 && ctm.yx == 0 && ctm.xx != 0 && ctm.yy != 0) {
    const double t = Stroke()->GetThickness();
    bool horizontal = false, vertical = false, aligned = true, gridX = true, gridY = true;
    const size_t n = Points.size(), segments = Closed ? n : n - 1;
    // Stops at the first slanted segment, which rules out shifting for the whole figure. Repeated
    // points form no segment and do not count.
    for (size_t i = 0; i < segments && aligned; ++i) {
      const TPointF a = Points[i], b = Points[(i + 1) % n];
      if (a.Y == b.Y && a.X != b.X)
        horizontal = true;
      else if (a.X == b.X && a.Y != b.Y)
        vertical = true;
      else if (!(a == b))
        aligned = false;
    }
    for (TPointF p : Points) {
      // Tested in device pixels; one vertex off the grid is enough to give up the shift on that
      // axis.
      gridX = gridX && NearInteger(ctm.xx * p.X + ctm.x0);
      gridY = gridY && NearInteger(ctm.yy * p.Y + ctm.y0);
    }
    if (aligned) {
      // A line of thickness 1 at y = 10 covers 9.5 to 10.5, two half rows; moved by 0.5 it fills
      // 10 to 11. At scale 2 it is 2 pixels thick and covers 19 to 21 already, so it is not moved.
      // Dividing by the scale turns half a device pixel into user units.
      if (horizontal && gridY && OddInteger(t * std::fabs(ctm.yy))) shiftY = 0.5 / ctm.yy;
      if (vertical && gridX && OddInteger(t * std::fabs(ctm.xx))) shiftX = 0.5 / ctm.xx;
    }
  }
  const TStrokeBrush& stroke = *Stroke();
  if (stroke.GetKind() == bkGradient || stroke.GetKind() == bkBitmap) {
    // These brushes need the stroke's extents and perhaps a layer, which DoDrawPath handles; the
    // shift is built into the points.
    TPathData p;
    p.MoveTo({static_cast<float>(Points[0].X + shiftX), static_cast<float>(Points[0].Y + shiftY)});
    for (size_t i = 1; i < Points.size(); ++i)
      p.LineTo({static_cast<float>(Points[i].X + shiftX), static_cast<float>(Points[i].Y + shiftY)});
    if (Closed) p.ClosePath();
    DoDrawPath(p, Opacity);
    return;
  }
  // A solid stroke, the common case (every line and outline), straight into cairo: no path object, no
  // saved state. The points go through the same float rounding as a TPathData would give them.
  cairo_new_path(cr);
  cairo_move_to(cr, static_cast<float>(Points[0].X + shiftX), static_cast<float>(Points[0].Y + shiftY));
  for (size_t i = 1; i < Points.size(); ++i)
    cairo_line_to(cr, static_cast<float>(Points[i].X + shiftX), static_cast<float>(Points[i].Y + shiftY));
  if (Closed) cairo_close_path(cr);
  // These settings remain on the context afterwards. That is harmless because each stroke applies
  // its own first.
  ApplyStroke(cr, stroke);
  SetColor(cr, stroke.GetColor(), Opacity);
  cairo_stroke(cr);
}

void TCairoCanvas::DoDrawLine(TPointF P1, TPointF P2, float Opacity) {
  const TPointF pts[2] = {P1, P2};
  DoDrawPolygon(pts, false, Opacity);
}

// Corners are rounded only when both radii are positive. A square-cornered outline goes through
// DoDrawPolygon for its pixel alignment.
void TCairoCanvas::DoDrawRect(const TRectF& R, float XRadius, float YRadius, float Opacity) {
  if (XRadius > 0 && YRadius > 0) {
    TCanvas::DoDrawRect(R, XRadius, YRadius, Opacity);
    return;
  }
  const TPointF pts[4] = {R.TopLeft(), {R.Right, R.Top}, R.BottomRight(), {R.Left, R.Bottom}};
  DoDrawPolygon(pts, true, Opacity);
}

void TCairoCanvas::DoFillRect(const TRectF& R, float XRadius, float YRadius, float Opacity) {
  if (XRadius > 0 && YRadius > 0) {
    TCanvas::DoFillRect(R, XRadius, YRadius, Opacity);
    return;
  }
  // Passing R as the bounds makes gradient and bitmap brushes span the rectangle.
  TPathData p;
  p.AddRectangle(R);
  DoFillPath(p, R, Opacity);
}

// Solid ellipses (markers by the thousand) go straight to cairo, without a path object and a saved state.
void TCairoCanvas::DoFillEllipse(const TRectF& R, float Opacity) {
  if (Fill()->GetKind() != bkSolid) {
    TCanvas::DoFillEllipse(R, Opacity);
    return;
  }
  cairo_t* cr = FImpl->Cr;
  const double rx = R.Width() / 2.0, ry = R.Height() / 2.0, cx = R.Left + rx, cy = R.Top + ry;
  cairo_new_path(cr);
  if (rx == ry) {
    cairo_arc(cr, cx, cy, rx, 0, 2 * M_PI);
  } else {
    // A unit circle drawn under a matrix scaled by the two radii gives the ellipse. The matrix is
    // put back by hand because no state was saved, and before filling, so the source is set in
    // ordinary user space.
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_set_matrix(cr, &saved);
  }
  cairo_close_path(cr);
  SetColor(cr, Fill()->GetColor(), Opacity);
  cairo_fill(cr);
}

// ---- text

TRectF TCairoCanvas::DoMeasureText(const TRectF& R, const std::string& Text, bool WordWrap, TFillTextFlags Flags,
                                   TTextAlign HAlign, TTextAlign VAlign) {
  // Uses the same layout and placement as DoFillText, so a measured rectangle matches what is
  // drawn for equal arguments. A width of 0 turns wrapping off.
  PangoLayout* layout = FImpl->PrepareLayout(*Font(), Text, WordWrap ? R.Width() : 0);
  return PlaceText(layout, R, Flags, HAlign, VAlign).Rect;
}

void TCairoCanvas::DoFillText(const TRectF& R, const std::string& Text, bool WordWrap, float Opacity,
                              TFillTextFlags Flags, TTextAlign HAlign, TTextAlign VAlign, float AngleDegrees) {
  cairo_t* cr = FImpl->Cr;
  cairo_save(cr);
  TSvgTextStyle svg;
  if (FImpl->Target == TTarget::Svg) {
    // The clip in page coordinates, when it leaves out part of the page.
    double x1, y1, x2, y2;
    // Taken before the text's own rotation, because the clip belongs to the page and not to the
    // turned text.
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_user_to_device(cr, &x1, &y1);
    cairo_user_to_device(cr, &x2, &y2);
    svg.Clip[0] = std::min(x1, x2), svg.Clip[1] = std::min(y1, y2);
    svg.Clip[2] = std::max(x1, x2), svg.Clip[3] = std::max(y1, y2);
    // Half a pixel of tolerance keeps rounding at the page edges from adding a needless clip path
    // to each text.
    svg.Clipped = svg.Clip[0] > 0.5 || svg.Clip[1] > 0.5 || svg.Clip[2] < FImpl->PageWidth - 0.5 ||
                  svg.Clip[3] < FImpl->PageHeight - 0.5;
  }
  if (AngleDegrees != 0) {
    // Turns about the centre of R, so the text is laid out and aligned in the unrotated rectangle
    // and then rotated as a whole.
    const TPointF c = R.CenterPoint();
    cairo_translate(cr, c.X, c.Y);
    cairo_rotate(cr, -AngleDegrees * DegToRad);  // text angles turn counter-clockwise on screen
    cairo_translate(cr, -c.X, -c.Y);
  }
  // Has to follow the rotation, since the layout takes over the context's matrix.
  PangoLayout* layout = FImpl->PrepareLayout(*Font(), Text, WordWrap ? R.Width() : 0);
  const TTextPlacement place = PlaceText(layout, R, Flags, HAlign, VAlign);
  if (FImpl->Target == TTarget::Svg) {
    // SVG documents hold text as text: selectable, searchable, readable by assistive software.
    svg.Font = Font();
    svg.Color = Fill()->GetColor();
    svg.Opacity = Opacity;
    // Nothing is drawn through cairo here; the current matrix is written into the markup. The
    // elements wait in SvgTexts until Finish.
    AppendSvgText(FImpl->SvgTexts, FImpl->SvgClips, cr, layout, place.OriginX, place.OriginY, svg);
    cairo_restore(cr);
    return;
  }
  cairo_surface_t* image = nullptr;
  // Gradient and bitmap brushes span the rectangle the text occupies, not the whole of R.
  const bool folded = SetBrushSource(cr, *Fill(), place.Rect, Opacity, image);
  // As in DoDrawPath, an opacity that the source cannot carry is applied to a finished layer.
  if (!folded) cairo_push_group(cr);
  cairo_move_to(cr, place.OriginX, place.OriginY);
  pango_cairo_show_layout(cr, layout);
  if (!folded) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, Opacity);
  }
  cairo_restore(cr);
  if (image != nullptr) cairo_surface_destroy(image);
}

// ---- bitmaps and clear

void TCairoCanvas::DoDrawBitmap(const TBitmap& Bitmap, const TRectF& SrcRect, const TRectF& DstRect, float Opacity,
                                bool HighSpeed) {
  // DstRect must have a width and a height, because the scale factors divide by them.
  cairo_t* cr = FImpl->Cr;
  cairo_surface_t* image = BitmapSurface(Bitmap);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(image);
  // Pattern space is bitmap pixels: user point (x, y) in DstRect maps to SrcRect.
  const double sx = SrcRect.Width() / double(DstRect.Width()), sy = SrcRect.Height() / double(DstRect.Height());
  cairo_matrix_t m;
  // Shows SrcRect in DstRect: with a source of 0 to 50 and a target from 100 of width 200, sx is
  // 0.25 and the offset -25, so x = 300 maps to 75 - 25 = 50.
  cairo_matrix_init(&m, sx, 0, 0, sy, SrcRect.Left - DstRect.Left * sx, SrcRect.Top - DstRect.Top * sy);
  cairo_pattern_set_matrix(p, &m);
  cairo_pattern_set_filter(p, HighSpeed ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // Smoothing at the bitmap's border reads beyond its edge; repeating the edge pixels there avoids
  // a faded rim.
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, DstRect.Left, DstRect.Top, DstRect.Width(), DstRect.Height());
  // The clip confines the paint to DstRect, since painting covers the whole clip area and is the
  // call that takes an opacity.
  cairo_clip(cr);
  cairo_set_source(cr, p);
  cairo_paint_with_alpha(cr, Opacity);
  cairo_restore(cr);
  cairo_pattern_destroy(p);
  cairo_surface_destroy(image);
}

void TCairoCanvas::DoClear(TAlphaColor Color) {
  cairo_t* cr = FImpl->Cr;
  cairo_save(cr);
  // Replaces pixels instead of blending, so clearing with a transparent colour really erases. The
  // clip in force still limits the area, and the restore brings back normal blending.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetColor(cr, Color, 1);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace qv
