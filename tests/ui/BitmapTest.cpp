/*
 * Tests TBitmap as a pixel store and as a PNG reader and writer. Colours go in and come out
 * unmultiplied although the stored pixels are premultiplied, so the round trips through PNG data,
 * files and data URIs use a picture with partial alpha. Paint draws that picture and SameImage
 * compares copies of it. Failed loads and saves must raise, and a failed load of PNG data must
 * leave the bitmap as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Bitmap.h"

using namespace qv;

namespace {

std::string OutputPath(const std::string& Name) { return std::string(QV_TEST_OUTPUT_DIR) + "/" + Name; }

// A small image with opaque, half-transparent and transparent pixels.
void Paint(TBitmap& B) {
  // The size comes first and Clear second, because Clear would overwrite the single pixels. Two of
  // those have an alpha below 255, so a mistake in the alpha conversion shows up in comparisons.
  B.SetSize(5, 3);
  B.Clear(0xFF336699);
  B.SetPixel(0, 0, TAlphaColors::Red);
  B.SetPixel(4, 2, 0x80FFFFFF);
  B.SetPixel(2, 1, TAlphaColors::Null);
}

}  // namespace

TEST(Bitmap, PixelsArePremultipliedInside) {
  TBitmap b(2, 1);
  EXPECT_EQ(TAlphaColors::Null, b.Pixel(0, 0));  // new pixels are transparent
  b.SetPixel(0, 0, 0x80FF0000);
  // 0xFF * 0x80 / 255 gives 0x80 in the red byte; reading the pixel divides by alpha again and
  // returns 0xFF.
  EXPECT_EQ(0x80800000u, b.Data()[0]);  // red channel multiplied by alpha
  EXPECT_EQ(0x80FF0000u, b.Pixel(0, 0));
  EXPECT_THROW(b.Pixel(2, 0), EInvalidArgument);
  EXPECT_THROW(b.SetPixel(0, -1, 0), EInvalidArgument);

  b.SetSize(-3, 4);  // a side below 1 makes the bitmap empty
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(0, b.Width());
  EXPECT_THROW(b.SetSize(40000, 2), EInvalidArgument);
  // At four bytes a pixel this would need 3.6 GB.
  EXPECT_THROW(b.SetSize(30000, 30000), EInvalidArgument);
}

TEST(Bitmap, ChangesAndAssign) {
  TBitmap a;
  int changes = 0;
  // Only real changes notify: the first SetSize and the first SetPixel count, and their repeats
  // with equal values do not, which gives 2.
  a.SetOnChanged([&](TObject*) { ++changes; });
  a.SetSize(3, 3);
  a.SetSize(3, 3);
  a.SetPixel(1, 1, TAlphaColors::Blue);
  a.SetPixel(1, 1, TAlphaColors::Blue);
  EXPECT_EQ(2, changes);

  TBitmap b;
  b.Assign(&a);
  EXPECT_TRUE(b.SameImage(a));
  // Writing to the copy must not reach the source; with shared pixels the two would still be
  // equal.
  b.SetPixel(0, 0, TAlphaColors::Red);
  EXPECT_FALSE(b.SameImage(a));
}

TEST(Bitmap, PngRoundTrip) {
  TBitmap a;
  Paint(a);
  const std::vector<uint8_t> png = a.SavePngData();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(0x89, png[0]);
  EXPECT_EQ('P', png[1]);

  TBitmap b;
  b.LoadFromPngData(png);
  EXPECT_TRUE(b.SameImage(a));
  EXPECT_EQ(0x80FFFFFFu, b.Pixel(4, 2));

  const std::string path = OutputPath("bitmap-roundtrip.png");
  a.SaveToFile(path);
  TBitmap c;
  c.LoadFromFile(path);
  EXPECT_TRUE(c.SameImage(a));
}

TEST(Bitmap, BadPngDataRaisesAndKeepsImage) {
  TBitmap good;
  Paint(good);
  const std::vector<uint8_t> png = good.SavePngData();
  const std::vector<uint8_t> cases[] = {
      {},
      {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!'},
      std::vector<uint8_t>(png.begin(), png.begin() + 8),               // signature only
      std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),  // truncated
  };
  for (const auto& data : cases) {
    // Each case gets a freshly painted bitmap, so the comparison shows that the failed load kept
    // the earlier image.
    TBitmap b;
    Paint(b);
    EXPECT_THROW(b.LoadFromPngData(data), EBitmapError) << data.size();
    EXPECT_TRUE(b.SameImage(good));
  }
  std::vector<uint8_t> corrupt = png;
  // The signature and the IHDR chunk take the first 8 + 25 = 33 bytes and the IEND chunk the last
  // 12. Both stay intact, so the error has to be found in what lies between.
  for (size_t i = 40; i < corrupt.size() - 12; ++i) corrupt[i] ^= 0x5A;  // damage the image data
  TBitmap b;
  EXPECT_THROW(b.LoadFromPngData(corrupt), EBitmapError);
  EXPECT_TRUE(b.IsEmpty());

  EXPECT_THROW(TBitmap().SavePngData(), EBitmapError);
  try {
    b.LoadFromFile(OutputPath("no-such-file.png"));
    FAIL();
  } catch (const EBitmapError& e) {
    EXPECT_NE(std::string(e.what()).find("no-such-file.png"), std::string::npos);
  }
}

TEST(Bitmap, FailedSaveLeavesNoFile) {
  TBitmap b;
  Paint(b);
  const std::string path = OutputPath("no-such-dir/out.png");
  EXPECT_THROW(b.SaveToFile(path), Exception);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Bitmap, StreamsAsPngDataUri) {
  TBitmap a;
  EXPECT_TRUE(a.IsStreamedAsString());
  EXPECT_EQ("", a.GetStreamString());
  Paint(a);
  const std::string uri = a.GetStreamString();
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(0u, uri.rfind("data:image/png;base64,iVBORw0KGgo", 0)) << uri.substr(0, 40);

  TBitmap b;
  b.SetStreamString(uri);
  EXPECT_TRUE(b.SameImage(a));
  b.SetStreamString("");
  EXPECT_TRUE(b.IsEmpty());
  // These are a wrong media type, characters outside base64, base64 text that holds no PNG, and no
  // data URI at all.
  for (const char* bad :
       {"data:image/jpeg;base64,AAAA", "data:image/png;base64,!!!!", "data:image/png;base64,AAAA", "hello"}) {
    EXPECT_THROW(b.SetStreamString(bad), EBitmapError) << bad;
  }
}
