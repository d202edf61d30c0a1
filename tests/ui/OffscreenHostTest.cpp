/*
 * Checks the host that runs controls without a window: it renders them to image files or bitmaps,
 * repaints its frame when dirty and routes injected mouse events. Several tests hand it the tree
 * from MakeScene through a unique_ptr; others pass a bare pointer and keep ownership. File tests
 * write into one output folder and look at leading bytes, existence or matching names. Failure
 * tests expect an exception, often with a telling message, and no stray file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>

#include "qv/ui.h"

using namespace qv;

namespace {

namespace fs = std::filesystem;

std::string OutputPath(const std::string& Name) { return (fs::path(QV_TEST_OUTPUT_DIR) / Name).string(); }

std::string Head(const std::string& Path, size_t Count) {
  // A missing or short file gives a shorter string, down to an empty one, since gcount() is the
  // number of bytes really read. Asking for 10 bytes of a file holding "old" returns those three.
  std::ifstream in(Path, std::ios::binary);
  std::string s(Count, '\0');
  in.read(s.data(), static_cast<std::streamsize>(Count));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

// Files in the output folder whose names start with Prefix.
int FilesStartingWith(const std::string& Prefix) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(QV_TEST_OUTPUT_DIR))
    if (e.path().filename().string().rfind(Prefix, 0) == 0) ++n;
  return n;
}

class TFailingControl : public TControl {
  QV_CLASS(TFailingControl)
 public:
  using TControl::TControl;

 protected:
  void Paint() override { throw Exception("paint failed"); }
};
QV_DEFINE_CLASS(TFailingControl, TControl, nullptr, nullptr, 0)

// A small scene: a panel with a rounded blue rectangle, a dotted frame, a line, a star path and a label.
std::unique_ptr<TPanel> MakeScene() {
  // Tests find the shapes by position: GetChild(0) is the rectangle and GetChild(4) the label. A
  // shape inserted before the label would shift those numbers.
  auto panel = std::make_unique<TPanel>(nullptr);
  panel->SetBounds(0, 0, 160, 100);
  auto* rect = new TRectangle(panel.get());
  rect->SetBounds(10, 10, 60, 40);
  rect->SetXRadius(6);
  rect->SetYRadius(6);
  rect->GetFill()->SetColor(0xFF1F77B4);
  rect->GetStroke()->SetColor(0xFF0B3C5D);
  rect->GetStroke()->SetThickness(2);
  rect->SetParent(panel.get());
  auto* band = new TRectangle(panel.get());
  band->SetBounds(84, 8, 68, 46);
  band->GetFill()->SetKind(bkNone);
  band->GetStroke()->SetDash(sdaDot);
  band->SetParent(panel.get());
  auto* line = new TLine(panel.get());
  line->SetBounds(10, 60, 140, 3);
  line->SetLineType(ltTop);
  line->GetStroke()->SetColor(0xFFD62728);
  line->SetParent(panel.get());
  auto* star = new TPath(panel.get());
  star->SetBounds(96, 12, 44, 38);
  star->GetData()->SetPathString("M 50 0 L 61 35 L 98 35 L 68 57 L 79 91 L 50 70 L 21 91 L 32 57 L 2 35 L 39 35 Z");
  star->GetFill()->SetColor(0xFFFFBF00);
  star->SetWrapMode(pwFit);
  star->SetParent(panel.get());
  auto* label = new TText(panel.get());
  label->SetBounds(10, 68, 140, 24);
  label->SetText("Controls");
  label->SetParent(panel.get());
  return panel;
}

TEST(OffscreenHost, RendersPngSvgAndPdfFiles) {
  TOffscreenHost host(MakeScene());
  // The length of Magic decides how many bytes Head reads. The upper-case .PDF shows that the
  // extension is matched without regard to case.
  struct {
    const char* Name;
    std::string Magic;
  } files[] = {{"host-scene.png", "\x89PNG\r\n\x1a\n"}, {"host-scene.svg", "<?xml"}, {"host-scene.PDF", "%PDF-"}};
  for (const auto& f : files) {
    const std::string path = OutputPath(f.Name);
    // A file left by an earlier run could otherwise pass the check even if nothing were written.
    fs::remove(path);
    host.RenderToFile(path);
    EXPECT_EQ(Head(path, f.Magic.size()), f.Magic) << f.Name;
  }
  // A render at another size and scale resizes the root only for the render.
  host.RenderToFile(OutputPath("host-scene-2x.png"), 80, 50, 2);
  TBitmap png;
  png.LoadFromFile(OutputPath("host-scene-2x.png"));
  // 80 x 50 at scale 2 makes 160 x 100 pixels, while the root is back at its own width of 160, not
  // the 80 asked for.
  EXPECT_EQ(png.Width(), 160);
  EXPECT_EQ(png.Height(), 100);
  EXPECT_EQ(host.Root()->GetWidth(), 160);
  auto bitmap = host.RenderToBitmap();
  // The rectangle covers 10 to 70 by 10 to 50, so (30, 30) is well clear of its border. (5, 95)
  // lies outside all five shapes.
  EXPECT_EQ(bitmap->Pixel(30, 30), 0xFF1F77B4u);         // inside the rectangle
  EXPECT_EQ(bitmap->Pixel(5, 95), TAlphaColors::White);  // the panel
}

TEST(OffscreenHost, BadRendersRaiseAndLeaveNoFile) {
  TOffscreenHost host(MakeScene());
  const std::string bmp = OutputPath("host-bad.bmp");
  try {
    host.RenderToFile(bmp);
    FAIL() << "an unknown extension must raise";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("'.bmp'"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(bmp));
  EXPECT_THROW(host.RenderToFile(OutputPath("host-bad.png"), 0, 10), EInvalidArgument);
  EXPECT_THROW(host.RenderToFile(OutputPath("no-such-dir/host-bad.svg")), Exception);

  // A paint that fails leaves no file, not even a partial one, and keeps an older file.
  auto* failing = new TFailingControl(host.Root());
  failing->SetParent(host.Root());
  for (const char* name : {"host-failed.png", "host-failed.svg", "host-failed.pdf"}) {
    fs::remove(OutputPath(name));
    EXPECT_THROW(host.RenderToFile(OutputPath(name)), Exception) << name;
  }
  EXPECT_EQ(FilesStartingWith("host-failed"), 0);
  { std::ofstream(OutputPath("host-kept.svg")) << "old"; }
  EXPECT_THROW(host.RenderToFile(OutputPath("host-kept.svg")), Exception);
  EXPECT_EQ(Head(OutputPath("host-kept.svg"), 10), "old");
  // The closing dot leaves out host-kept.svg itself and matches names that add something to it,
  // such as a temporary file's.
  EXPECT_EQ(FilesStartingWith("host-kept.svg."), 0);

  TOffscreenHost empty;
  EXPECT_THROW(empty.RenderToBitmap(), EInvalidArgument);
  EXPECT_THROW(empty.SetScale(0), EInvalidArgument);
}

TEST(OffscreenHost, AnImageTooLargeForABitmapIsRefusedBeforeItIsPainted) {
  // Declared before the host, so it outlives the control that holds a reference to it.
  int paints = 0;
  class TCountingControl : public TControl {
   public:
    TCountingControl(int& APaints) : TControl(nullptr), FPaints(APaints) { SetBounds(0, 0, 10, 10); }

   protected:
    void Paint() override { ++FPaints; }

   private:
    int& FPaints;
  };
  TOffscreenHost host(std::make_unique<TCountingControl>(paints));
  const std::string path = OutputPath("host-huge.png");
  fs::remove(path);
  // 20000 x 20000 and 12000 x 12000 hold more pixels than a bitmap; 8000 x 8000 at scale 2 as well.
  for (auto [w, h, scale] : {std::tuple{20000.0f, 20000.0f, 1.0f}, {12000, 12000, 1}, {8000, 8000, 2}}) {
    try {
      host.RenderToFile(path, w, h, scale);
      ADD_FAILURE() << "no error for " << w << " x " << h;
    } catch (const EInvalidArgument& e) {
      EXPECT_NE(std::string(e.what()).find("'" + path + "'"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(std::to_string(int(w * scale)) + " x "), std::string::npos) << e.what();
    }
    EXPECT_THROW(host.RenderToBitmap(w, h, scale), EInvalidArgument);
  }
  EXPECT_EQ(paints, 0);
  EXPECT_FALSE(fs::exists(path));
  // The same host and path work at 200 x 100 pixels, which shows that the refusals left the host
  // usable and that the counter does count.
  host.RenderToFile(path, 100, 50, 2);
  EXPECT_EQ(paints, 1);
}

TEST(OffscreenHost, AScaleBeyondEveryPixelCountIsNamedAsItIs) {
  TOffscreenHost host(MakeScene());
  // 100 x 100 at 1E30 is 1E32 pixels a side, far beyond a 64-bit count.
  try {
    (void)host.RenderToBitmap(100, 100, 1e30f);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidArgument& e) {
    const std::string message = e.what();
    // Forcing such a value into a signed integer can yield a negative number, and a minus sign in
    // the message would give that away.
    EXPECT_EQ(message.find('-'), std::string::npos) << message;
    EXPECT_NE(message.find("larger than a bitmap"), std::string::npos) << message;
  }
}

TEST(OffscreenHost, FailedWritesNameTheOutputFile) {
  TOffscreenHost host(MakeScene());
  // A directory already holding the output name keeps a file from taking it, a different failure
  // from the missing folder.
  fs::create_directories(OutputPath("host-taken.svg"));
  fs::create_directories(OutputPath("host-taken.pdf"));
  fs::create_directories(OutputPath("host-taken.png"));
  for (const std::string name : {"no-such-dir/host-lost.svg", "no-such-dir/host-lost.pdf", "no-such-dir/host-lost.png",
                                 "host-taken.svg", "host-taken.pdf", "host-taken.png"}) {
    const std::string path = OutputPath(name);
    try {
      host.RenderToFile(path);
      ADD_FAILURE() << "no error for " << name;
    } catch (const Exception& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("'" + path + "'"), std::string::npos) << what;
      EXPECT_EQ(what.find(".part"), std::string::npos) << what;
      // The caller knows just the path it asked for; path followed by a dot would be the name of a
      // temporary file.
      EXPECT_EQ(what.find(path + "."), std::string::npos) << "a temporary name: " << what;
    }
  }
  EXPECT_EQ(FilesStartingWith("host-taken.svg."), 0);
  EXPECT_EQ(FilesStartingWith("host-taken.pdf."), 0);
}

TEST(OffscreenHost, PaintsOneFramePerRepaint) {
  TPanel root(nullptr);
  root.SetBounds(0, 0, 20, 10);
  TOffscreenHost host(&root);
  // A newly set root is due for painting, so the first call paints and the second finds nothing to
  // do.
  EXPECT_TRUE(host.ProcessFrame());
  EXPECT_FALSE(host.ProcessFrame());
  root.GetFill()->SetColor(TAlphaColors::Red);
  root.GetFill()->SetColor(TAlphaColors::Blue);  // two changes, one frame
  EXPECT_TRUE(host.IsDirty());
  EXPECT_TRUE(host.ProcessFrame());
  EXPECT_FALSE(host.ProcessFrame());
  EXPECT_EQ(host.FrameCount(), 2);
  EXPECT_EQ(host.Frame()->Pixel(10, 5), TAlphaColors::Blue);
  host.SetScale(2);
  EXPECT_TRUE(host.ProcessFrame());
  // A new scale alone makes a frame due, and its bitmap grows from 20 to 40 pixels across.
  EXPECT_EQ(host.Frame()->Width(), 40);

  // Painting into another canvas is not a frame.
  TRecordingCanvas canvas;
  host.PaintTo(canvas);
  EXPECT_EQ(canvas.CountOf("FillRect"), 1);
  EXPECT_FALSE(host.IsDirty());
}

TEST(OffscreenHost, ForgetsARootDestroyedElsewhere) {
  TOffscreenHost host;
  {
    TPanel root(nullptr);
    root.SetBounds(0, 0, 10, 10);
    host.SetRoot(&root);
    // The press captures the mouse, giving the host a second pointer to the root that must be
    // cleared along with Root().
    host.MouseDown(5, 5);
    EXPECT_EQ(host.Captured(), &root);
  }
  EXPECT_EQ(host.Root(), nullptr);
  EXPECT_EQ(host.Captured(), nullptr);
  host.Repaint();
  EXPECT_FALSE(host.ProcessFrame());
  host.MouseUp(5, 5);  // nothing to route to
}

TEST(OffscreenHost, RoutesInjectedMouseEventsAndSetsTheCursor) {
  TOffscreenHost host(MakeScene());
  TControl* rect = host.Root()->GetChild(0);
  rect->SetCursor(crHandPoint);
  std::vector<std::string> log;
  rect->SetOnMouseDown([&](TObject*, TMouseButton B, TShiftState S, float X, float Y) {
    log.push_back("down " + std::to_string(int(B)) + " " + std::to_string(S.ToInt()) + " " + std::to_string(int(X)) +
                  "," + std::to_string(int(Y)));
  });
  rect->SetOnMouseLeave([&](TObject*) { log.push_back("leave"); });
  // The cursor service is shared and not part of this host, so a cursor set earlier could
  // otherwise satisfy the checks.
  OffscreenCursorService().Reset();
  host.MouseMove(20, 20);
  EXPECT_EQ(OffscreenCursorService().GetCursor(), crHandPoint);
  // Handlers get local coordinates: the rectangle starts at (10, 10), so (20, 30) is logged as
  // 10,20. The host adds the pressed button to the Ctrl passed in.
  host.MouseDown(20, 30, mbRight, {ssCtrl});
  host.MouseUp(20, 30, mbRight);
  // The button is released first so that this move can reach the label, which covers 10 to 150 by
  // 68 to 92.
  host.MouseMove(140, 90);
  EXPECT_EQ(OffscreenCursorService().GetCursor(), crDefault);
  EXPECT_EQ(host.Hovered(), host.Root()->GetChild(4));                     // the label
  EXPECT_EQ(log, (std::vector<std::string>{"down 1 20 10,20", "leave"}));  // {ssCtrl, ssRight}
}

TEST(OffscreenHost, RendersASmallSceneToLookAt) {
  TOffscreenHost host(MakeScene());
  // The picture is 320 x 200 pixels; the test checks that it exists and leaves its looks to a
  // person.
  host.RenderToFile(OutputPath("controls.png"), 160, 100, 2);
  EXPECT_TRUE(fs::exists(OutputPath("controls.png")));
}

}  // namespace
