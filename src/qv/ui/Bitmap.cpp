/*
 * Keeps an image as rows of 32-bit pixels, alpha in the top byte and the colour channels already
 * multiplied by it, and converts it to and from PNG bytes, files and base64 data URIs. Colours are
 * premultiplied on the way in and divided back on the way out. File and data URI loading both end
 * in LoadFromPngData, and both ways of saving start from SavePngData. Resizing, copying and
 * loading build a complete new pixel buffer first and hand it to AssignPixels, so a failure before
 * that leaves the old image in place.
 */
#include "qv/ui/Bitmap.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <streambuf>

#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TBitmap, TPersistent, &MakeInstanceNoOwner<TBitmap>, nullptr, 0)

namespace {

constexpr const char* DataUriPrefix = "data:image/png;base64,";

void CheckSize(int64_t W, int64_t H) {
  if (!TBitmap::SizeAllowed(W, H))
    throw EInvalidArgument("bitmap size " + std::to_string(W) + "x" + std::to_string(H) + " is too large");
}

// Adding 127 before dividing by 255 rounds to the nearest value: channel 200 at alpha 128 gives
// (25600 + 127) / 255 = 100. Alpha 0 drops the colour, so all fully transparent colours are stored
// as the same pixel.
uint32_t Premultiply(TAlphaColor C) noexcept {
  const uint32_t a = AlphaOf(C);
  if (a == 255) return C;
  if (a == 0) return 0;
  auto mul = [a](uint32_t V) { return (V * a + 127) / 255; };
  return (a << 24) | (mul(RedOf(C)) << 16) | (mul(GreenOf(C)) << 8) | mul(BlueOf(C));
}

// The inverse is approximate: 100 at alpha 128 gives (25500 + 64) / 128 = 199, not the 200 it came
// from. Premultiplying 199 gives 100 again, so repeated conversions do not drift.
TAlphaColor Unpremultiply(uint32_t P) noexcept {
  const uint32_t a = P >> 24;
  if (a == 255) return P;
  if (a == 0) return 0;
  // A channel larger than its alpha would give more than 255 and spill into the neighbouring
  // channel, hence the limit.
  auto div = [a](uint32_t V) { return std::min<uint32_t>(255, (V * 255 + a / 2) / a); };
  return (a << 24) | (div((P >> 16) & 0xFF) << 16) | (div((P >> 8) & 0xFF) << 8) | div(P & 0xFF);
}

// ---- PNG writing. The setjmp frame (WritePngFrame) holds nothing with a destructor; the buffers are plain C
// memory owned by the caller's RAII wrapper.

struct TPngSink {
  unsigned char* Data = nullptr;
  size_t Size = 0;
  size_t Capacity = 0;
  char Error[200] = {};
};

// libpng does not expect its error handler to return. The message is copied to the sink first, cut
// to fit, and the jump then lands in WritePngFrame, which returns false.
void PngError(png_structp Png, png_const_charp Message) {
  auto* sink = static_cast<TPngSink*>(png_get_error_ptr(Png));
  std::snprintf(sink->Error, sizeof sink->Error, "%s", Message != nullptr ? Message : "unknown error");
  png_longjmp(Png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}

// Appends to the growing buffer. The first 8 bytes allocate 8 + 4096 = 4104; later growth at least
// doubles the capacity, so copying stays cheap for large images.
void PngWrite(png_structp Png, png_bytep Bytes, png_size_t Length) {
  auto* sink = static_cast<TPngSink*>(png_get_io_ptr(Png));
  if (sink->Size + Length > sink->Capacity) {
    size_t cap = std::max(sink->Capacity * 2, sink->Size + Length + 4096);
    void* p = std::realloc(sink->Data, cap);
    // A failed realloc leaves the old block in sink->Data, which the writer's destructor frees.
    // png_error jumps away, so the copy below is not reached.
    if (p == nullptr) png_error(Png, "out of memory");
    sink->Data = static_cast<unsigned char*>(p);
    sink->Capacity = cap;
  }
  std::memcpy(sink->Data + sink->Size, Bytes, Length);
  sink->Size += Length;
}

// Memory needs no flushing, but a null callback would select libpng's default, which treats the io
// pointer as a FILE.
void PngFlush(png_structp) {}

bool WritePngFrame(png_structp Png, png_infop Info, png_bytepp Rows, uint32_t W, uint32_t H, TPngSink* Sink) {
  // Returns 0 when first called and non-zero when PngError jumps back here, with the reason
  // already in Sink->Error.
  if (setjmp(png_jmpbuf(Png))) return false;
  png_set_write_fn(Png, Sink, &PngWrite, &PngFlush);
  png_set_IHDR(Png, Info, W, H, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // A low level and a single cheap filter favour speed over size; neither alters the decoded
  // pixels.
  png_set_compression_level(Png, 2);
  png_set_filter(Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(Png, Info);
  png_write_image(Png, Rows);
  png_write_end(Png, Info);
  return true;
}

// Owns the libpng structures and the output buffer for one image. Create a new writer for each
// image, as Write appends to the same sink. Copying is disabled because libpng holds the address
// of FSink and both copies would free the same memory.
class TPngWriter {
 public:
  TPngWriter() {
    FPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, &FSink, &PngError, &PngWarning);
    if (FPng != nullptr) FInfo = png_create_info_struct(FPng);
    if (FPng == nullptr || FInfo == nullptr) throw EBitmapError("cannot start a PNG writer");
  }
  ~TPngWriter() {
    png_destroy_write_struct(&FPng, &FInfo);
    std::free(FSink.Data);
  }
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;

  std::vector<uint8_t> Write(png_bytepp Rows, uint32_t W, uint32_t H) {
    if (!WritePngFrame(FPng, FInfo, Rows, W, H, &FSink))
      throw EBitmapError(std::string("cannot write PNG data: ") + FSink.Error);
    return std::vector<uint8_t>(FSink.Data, FSink.Data + FSink.Size);
  }

 private:
  TPngSink FSink;
  png_structp FPng = nullptr;
  png_infop FInfo = nullptr;
};

// ---- base64

constexpr char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four digits; a remainder of one or two bytes is padded with "=". Bytes 4D 61
// give v = 4D6100 hex, whose 6-bit groups 19, 22 and 4 make "TWE=".
std::string Base64Encode(const std::vector<uint8_t>& Bytes) {
  std::string s;
  s.reserve((Bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap round for fewer than two bytes.
  for (; i + 2 < Bytes.size(); i += 3) {
    const uint32_t v = (uint32_t(Bytes[i]) << 16) | (uint32_t(Bytes[i + 1]) << 8) | Bytes[i + 2];
    s += Base64Digits[v >> 18];
    s += Base64Digits[(v >> 12) & 63];
    s += Base64Digits[(v >> 6) & 63];
    s += Base64Digits[v & 63];
  }
  if (i < Bytes.size()) {
    uint32_t v = uint32_t(Bytes[i]) << 16;
    if (i + 1 < Bytes.size()) v |= uint32_t(Bytes[i + 1]) << 8;
    s += Base64Digits[v >> 18];
    s += Base64Digits[(v >> 12) & 63];
    s += i + 1 < Bytes.size() ? Base64Digits[(v >> 6) & 63] : '=';
    s += '=';
  }
  return s;
}

// Collects 6 bits per digit and emits a byte once 8 are waiting. For "TWE=", T and W give 12 bits,
// so 4D goes out and 4 remain; E makes 10, so 61 goes out and the last 2 are dropped. Old bits
// shifted out of the top of acc have already been emitted.
std::vector<uint8_t> Base64Decode(std::string_view Text) {
  std::vector<uint8_t> out;
  out.reserve(Text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  size_t padding = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    // After the first "=", only blanks and further "=" are accepted. The test for a zero character
    // is needed because strchr would find the terminator and yield the digit value 64.
    const char* p = padding == 0 && c != '\0' ? std::strchr(Base64Digits, c) : nullptr;
    if (p == nullptr) throw EBitmapError("bad base64 data in a bitmap data URI at position " + std::to_string(i));
    acc = (acc << 6) | uint32_t(p - Base64Digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  if (padding > 2) throw EBitmapError("bad base64 padding in a bitmap data URI");
  return out;
}

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

// ---- TBitmap

TBitmap::TBitmap(int32_t AWidth, int32_t AHeight) { SetSize(AWidth, AHeight); }

void TBitmap::Changed() {
  if (FOnChanged) FOnChanged(this);
}

// Negative sizes count as 0, and a zero side empties both, so 5x0 becomes 0x0. An unchanged size
// keeps the pixels and sends no notification; any other size starts fully transparent, without the
// old contents.
void TBitmap::SetSize(int32_t AWidth, int32_t AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  CheckSize(AWidth, AHeight);
  if (AWidth == 0 || AHeight == 0) AWidth = AHeight = 0;
  if (AWidth == FWidth && AHeight == FHeight) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight), 0u);
  AssignPixels(AWidth, AHeight, std::move(pixels));
}

// Notifies even when the pixels already have this colour, unlike SetPixel.
void TBitmap::Clear(TAlphaColor Color) {
  std::fill(FPixels.begin(), FPixels.end(), Premultiply(Color));
  Changed();
}

void TBitmap::CheckPixel(int32_t X, int32_t Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
    throw EInvalidArgument("pixel (" + std::to_string(X) + ", " + std::to_string(Y) + ") is outside a " +
                           std::to_string(FWidth) + "x" + std::to_string(FHeight) + " bitmap");
}

TAlphaColor TBitmap::Pixel(int32_t X, int32_t Y) const {
  CheckPixel(X, Y);
  // Widening Y first makes the index arithmetic size_t rather than 32-bit.
  return Unpremultiply(FPixels[static_cast<size_t>(Y) * FWidth + X]);
}

void TBitmap::SetPixel(int32_t X, int32_t Y, TAlphaColor Color) {
  CheckPixel(X, Y);
  uint32_t& p = FPixels[static_cast<size_t>(Y) * FWidth + X];
  const uint32_t v = Premultiply(Color);
  // Compares stored values, so a different colour that premultiplies to the same pixel is not a
  // change.
  if (p == v) return;
  p = v;
  Changed();
}

bool TBitmap::SameImage(const TBitmap& Other) const noexcept {
  return FWidth == Other.FWidth && FHeight == Other.FHeight && FPixels == Other.FPixels;
}

// Pixels must hold exactly AWidth * AHeight premultiplied values in row order; this is not
// checked. All three fields are set before the notification, so a handler sees a consistent image.
void TBitmap::AssignPixels(int32_t AWidth, int32_t AHeight, std::vector<uint32_t>&& Pixels) {
  FWidth = AWidth;
  FHeight = AHeight;
  FPixels = std::move(Pixels);
  Changed();
}

void TBitmap::Assign(const TPersistent* Source) {
  if (const auto* b = dynamic_cast<const TBitmap*>(Source)) {
    // Assigning a bitmap to itself copies nothing but still notifies.
    if (b == this) return Changed();
    std::vector<uint32_t> pixels = b->FPixels;
    AssignPixels(b->FWidth, b->FHeight, std::move(pixels));
    return;
  }
  TPersistent::Assign(Source);
}

void TBitmap::LoadFromPngData(std::span<const uint8_t> Data) {
  if (Data.size() < 8 || png_sig_cmp(Data.data(), 0, 8) != 0) throw EBitmapError("the data is not a PNG image");
  png_image image;
  std::memset(&image, 0, sizeof image);
  // The simplified libpng interface requires a zeroed structure with its version set before the
  // first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, Data.data(), Data.size()))
    throw EBitmapError(std::string("cannot read PNG data: ") + image.message);
  // From here on the image holds memory that png_image_free releases.
  struct TImageGuard {
    png_image* I;
    ~TImageGuard() { png_image_free(I); }
  } guard{&image};
  // The header's dimensions are checked before they determine any allocation and before the casts
  // to int32_t below. The product is taken in 64 bits so that it cannot wrap.
  if (image.width == 0 || image.height == 0 || image.width > uint32_t(MaxSide) || image.height > uint32_t(MaxSide) ||
      int64_t(image.width) * image.height > MaxPixels)
    throw EBitmapError("the PNG image is too large (" + std::to_string(image.width) + "x" +
                       std::to_string(image.height) + ")");
  // Makes libpng deliver four bytes per pixel with unmultiplied alpha, whatever colour type the
  // image uses.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    throw EBitmapError(std::string("cannot read PNG data: ") + image.message);
  const int32_t w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    pixels[i] = Premultiply(MakeColor(p[0], p[1], p[2], p[3]));
  }
  AssignPixels(w, h, std::move(pixels));
}

std::vector<uint8_t> TBitmap::SavePngData() const {
  // PNG has no images of zero width or height.
  if (IsEmpty()) throw EBitmapError("cannot save an empty bitmap as PNG");
  std::vector<uint8_t> rgba(FPixels.size() * 4);
  for (size_t i = 0; i < FPixels.size(); ++i) {
    const TAlphaColor c = Unpremultiply(FPixels[i]);
    rgba[i * 4] = RedOf(c);
    rgba[i * 4 + 1] = GreenOf(c);
    rgba[i * 4 + 2] = BlueOf(c);
    rgba[i * 4 + 3] = AlphaOf(c);
  }
  std::vector<png_bytep> rows(static_cast<size_t>(FHeight));
  // The rows point into rgba, which must keep its size until Write returns.
  for (int32_t y = 0; y < FHeight; ++y) rows[y] = rgba.data() + static_cast<size_t>(y) * FWidth * 4;
  TPngWriter writer;
  return writer.Write(rows.data(), static_cast<uint32_t>(FWidth), static_cast<uint32_t>(FHeight));
}

void TBitmap::LoadFromFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw EBitmapError("cannot open '" + Path + "': " + ErrnoText());
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EBitmapError("cannot read '" + Path + "'");
  try {
    LoadFromPngData(bytes);
  } catch (const EBitmapError& e) {
    // Raises the error again with the path in front, as LoadFromPngData knows nothing of the file.
    throw EBitmapError("'" + Path + "': " + e.Message());
  }
}

void TBitmap::SaveToFile(const std::string& Path) const {
  // Encoding comes first, so an empty bitmap or a PNG error raises before the file is written.
  const std::vector<uint8_t> bytes = SavePngData();
  WriteFileAtomically(Path, bytes.data(), bytes.size());
}

std::string TBitmap::GetStreamString() const {
  if (IsEmpty()) return {};
  return DataUriPrefix + Base64Encode(SavePngData());
}

// Reverses GetStreamString: an empty string clears the bitmap, and other text must start with the
// exact prefix.
void TBitmap::SetStreamString(const std::string& Value) {
  if (Value.empty()) {
    SetSize(0, 0);
    return;
  }
  if (Value.rfind(DataUriPrefix, 0) != 0)
    throw EBitmapError("a bitmap must be a PNG data URI (\"data:image/png;base64,...\") or empty");
  LoadFromPngData(Base64Decode(std::string_view(Value).substr(std::strlen(DataUriPrefix))));
}

}  // namespace qv
