#pragma once
// TBitmap: a raster image of ARGB32 pixels that reads and writes PNG.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qv/rtl/Classes.h"
#include "qv/rtl/Exceptions.h"
#include "qv/ui/OutputFile.h"
#include "qv/ui/Persistent.h"
#include "qv/ui/Types.h"

namespace qv {

// Pixels are stored row by row, top row first, without padding (stride = 4 x Width), each one a native-endian
// uint32_t 0xAARRGGBB with PREMULTIPLIED alpha (the colour channels are already multiplied by alpha), which is
// the layout image surfaces draw from directly. Pixel and SetPixel speak straight (not premultiplied) colours.
//
// In a form the bitmap is one string, a PNG data URI ("data:image/png;base64,..."); an empty bitmap is "".
class TBitmap : public TPersistent {
  QV_CLASS(TBitmap)
 public:
  TBitmap() = default;
  TBitmap(int32_t AWidth, int32_t AHeight);

  // The largest bitmap: 32767 pixels a side and 2^27 pixels in all.
  static constexpr int32_t MaxSide = 32767;
  static constexpr int64_t MaxPixels = int64_t(1) << 27;
  static bool SizeAllowed(int64_t AWidth, int64_t AHeight) noexcept {
    return AWidth <= MaxSide && AHeight <= MaxSide && AWidth * AHeight <= MaxPixels;
  }

  int32_t Width() const noexcept { return FWidth; }
  int32_t Height() const noexcept { return FHeight; }
  int32_t GetWidth() const noexcept { return FWidth; }
  int32_t GetHeight() const noexcept { return FHeight; }
  bool IsEmpty() const noexcept { return FWidth <= 0 || FHeight <= 0; }

  // Resizes to AWidth x AHeight transparent pixels. Negative sizes count as 0; sizes beyond 32767 per side or
  // 2^27 pixels in all raise EInvalidArgument.
  void SetSize(int32_t AWidth, int32_t AHeight);
  // Fills every pixel with Color.
  void Clear(TAlphaColor Color);

  // The straight colour of a pixel; coordinates outside the bitmap raise EInvalidArgument.
  TAlphaColor Pixel(int32_t X, int32_t Y) const;
  void SetPixel(int32_t X, int32_t Y, TAlphaColor Color);

  // Premultiplied pixels (see above). After writing through Data, call Changed.
  uint32_t* Data() noexcept { return FPixels.data(); }
  const uint32_t* Data() const noexcept { return FPixels.data(); }
  uint32_t* ScanLine(int32_t Y) noexcept { return FPixels.data() + static_cast<size_t>(Y) * FWidth; }
  const uint32_t* ScanLine(int32_t Y) const noexcept { return FPixels.data() + static_cast<size_t>(Y) * FWidth; }
  // Same size and pixels.
  bool SameImage(const TBitmap& Other) const noexcept;

  // PNG files and data. Reading replaces the image; an unreadable file, data that is not a PNG, or a
  // truncated or corrupt PNG raise EBitmapError and leave the bitmap unchanged. Saving writes to a temporary
  // file next to Path and renames it, so a failed write leaves no partial file. Saving an empty bitmap raises.
  void LoadFromFile(const std::string& Path);
  void SaveToFile(const std::string& Path) const;
  void LoadFromPngData(std::span<const uint8_t> Data);
  std::vector<uint8_t> SavePngData() const;

  // Copies size and pixels from another TBitmap.
  void Assign(const TPersistent* Source) override;

  bool IsStreamedAsString() const override { return true; }
  std::string GetStreamString() const override;
  // Accepts a PNG data URI or ""; anything else raises EBitmapError.
  void SetStreamString(const std::string& Value) override;

  const TNotifyEvent& GetOnChanged() const noexcept { return FOnChanged; }
  void SetOnChanged(TNotifyEvent Value) { FOnChanged = std::move(Value); }
  // Fires OnChanged.
  void Changed();

 private:
  void AssignPixels(int32_t AWidth, int32_t AHeight, std::vector<uint32_t>&& Pixels);
  void CheckPixel(int32_t X, int32_t Y) const;

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<uint32_t> FPixels;
  TNotifyEvent FOnChanged;
};

QV_EXCEPTION_CLASS(EBitmapError, Exception)

}  // namespace qv
