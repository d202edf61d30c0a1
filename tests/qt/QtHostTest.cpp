// The Qt widget under Qt's offscreen platform: gestures through Qt's own mouse events (Qt Test), the
// cross-hair, layout on resize, one frame per burst of requests, cursors, and the picture at a device pixel
// ratio of 2. The platform has two screens (screens.json): a standard one and one at twice the pixel density.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QNativeGestureEvent>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "qv/ChartBasics/HintWindow.h"
#include "qv/ChartData.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/qt/QtHost.h"
#include "qv/ui.h"

using namespace qv;

namespace {

// One application for the whole program, on the offscreen platform with the test's two screens.
QApplication& App() {
  static int argc = 1;
  static char name[] = "qv_tests_qt";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QV_QT_SCREENS);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A panel with a line of eleven values (X 0..10, Y 0..100), without the gradient and the shadow.
TQVChartPanel* MakePanel(TComponent& Owner) {
  auto* panel = new TQVChartPanel(&Owner);
  panel->GetGradient()->SetVisible(false);
  panel->GetHeader()->SetText("Qt host");
  auto* line = new TQVLineChart(&Owner);
  // One colour for the whole line, whichever panels were made before.
  line->SetOptions({coZoomPen});
  line->GetPen()->SetColor(0xFF1F77B4);
  line->GetPen()->SetThickness(2);
  for (int i = 0; i <= 10; ++i) line->GetValues()->Add(double(i), double(i * i));
  line->SetPanel(panel);
  return panel;
}

// Lets Qt deliver what is pending (paints included).
void Settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(5);
  }
}

// An image as 8-bit channels; answers the share of pixels whose channels differ by more than Tolerance.
double DifferentShare(const QImage& A, const QImage& B, int Tolerance) {
  if (A.size() != B.size()) return 1;
  const QImage a = A.convertToFormat(QImage::Format_ARGB32), b = B.convertToFormat(QImage::Format_ARGB32);
  long different = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      different +=
          std::abs(qRed(ra[x]) - qRed(rb[x])) > Tolerance || std::abs(qGreen(ra[x]) - qGreen(rb[x])) > Tolerance ||
          std::abs(qBlue(ra[x]) - qBlue(rb[x])) > Tolerance || std::abs(qAlpha(ra[x]) - qAlpha(rb[x])) > Tolerance;
  }
  return double(different) / (double(a.width()) * a.height());
}

// The mean colour of each Block x Block square of Source pixels, as one pixel.
QImage Shrunk(const QImage& Source, int Block) {
  const QImage s = Source.convertToFormat(QImage::Format_ARGB32);
  QImage small(s.width() / Block, s.height() / Block, QImage::Format_ARGB32);
  const int n = Block * Block;
  for (int y = 0; y < small.height(); ++y)
    for (int x = 0; x < small.width(); ++x) {
      int r = 0, g = 0, b = 0, a = 0;
      for (int dy = 0; dy < Block; ++dy)
        for (int dx = 0; dx < Block; ++dx) {
          const QRgb p = s.pixel(Block * x + dx, Block * y + dy);
          r += qRed(p), g += qGreen(p), b += qBlue(p), a += qAlpha(p);
        }
      small.setPixel(x, y, qRgba((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n, (a + n / 2) / n));
    }
  return small;
}

QScreen* ScreenNamed(const char* Name) {
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->name() == QLatin1String(Name)) return screen;
  return nullptr;
}

struct QtHostFixture : testing::Test {
  TComponent Form{nullptr};
  TQVChartPanel* Panel = nullptr;
  std::unique_ptr<TQtHost> Host;
  int Zooms = 0, Unzooms = 0, Pans = 0;

  void SetUp() override {
    App();
    Panel = MakePanel(Form);
    Panel->SetOnZoom([this](TObject*) { ++Zooms; });
    Panel->SetOnUnzoom([this](TObject*) { ++Unzooms; });
    Panel->SetOnPan([this](TObject*) { ++Pans; });
    Host = Show(Panel, 500, 320);
  }
  void TearDown() override {
    Host.reset();
    Settle();
  }

  // A host of Root on the screen of that name (screens.json), shown and painted.
  static std::unique_ptr<TQtHost> Show(TControl* Root, int W, int H, const char* ScreenName = "standard") {
    auto host = std::make_unique<TQtHost>(Root);
    QScreen* screen = ScreenNamed(ScreenName);
    if (screen != nullptr) {
      host->setScreen(screen);
      host->move(screen->geometry().topLeft() + QPoint(20, 20));
    }
    host->resize(W, H);
    host->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->FrameCount() > 0; }, 5000)) << "the widget never painted";
    Settle();
    return host;
  }

  TQVChartAxis* Bottom() const { return Panel->GetBottomAxis(); }
  TQVChartAxis* Left() const { return Panel->GetLeftAxis(); }
  // A widget point at fractions of the plot rectangle.
  QPoint At(double FX, double FY) const {
    const TRectF plot = Panel->GetChartRect();
    return QPoint(int(std::lround(plot.Left + FX * (plot.Right - plot.Left))),
                  int(std::lround(plot.Top + FY * (plot.Bottom - plot.Top))));
  }
  // A left drag in Steps moves, the keys held throughout, as Qt delivers it.
  void Drag(QPoint From, QPoint To, Qt::KeyboardModifiers Keys = {}, int Steps = 6) {
    QTest::mouseMove(Host.get(), From);
    QTest::mousePress(Host.get(), Qt::LeftButton, Keys, From);
    for (int i = 1; i <= Steps; ++i) QTest::mouseMove(Host.get(), From + (To - From) * i / Steps);
    QTest::mouseRelease(Host.get(), Qt::LeftButton, Keys, To);
    Settle();
  }
  // A move without a button, as the platform delivers it to a widget that tracks the mouse.
  void Hover(QPoint At) {
    QMouseEvent move(QEvent::MouseMove, At, Host->mapToGlobal(At), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Host.get(), &move);
    Settle();
  }
};

}  // namespace

TEST_F(QtHostFixture, ADragZoomsAndABackwardDragUnzooms) {
  const double x0 = Bottom()->GetZoomMinimum(), x1 = Bottom()->GetZoomMaximum();
  const double y0 = Left()->GetZoomMinimum(), y1 = Left()->GetZoomMaximum();
  Drag(At(.25, .25), At(.6, .7));
  EXPECT_EQ(Zooms, 1);
  EXPECT_TRUE(Bottom()->GetZooming());
  EXPECT_TRUE(Left()->GetZooming());
  // Both windows narrow to the band: the left part of the plot, and its vertical middle.
  EXPECT_GT(Bottom()->GetZoomMinimum(), x0 + 0.2 * (x1 - x0));
  EXPECT_LT(Bottom()->GetZoomMaximum(), x0 + 0.65 * (x1 - x0));
  EXPECT_GT(Left()->GetZoomMinimum(), y0 + 0.25 * (y1 - y0));
  EXPECT_LT(Left()->GetZoomMaximum(), y0 + 0.8 * (y1 - y0));
  EXPECT_FALSE(Panel->GetSelectionRectangle()->GetVisible()) << "the band goes with the release";

  Drag(At(.6, .25), At(.25, .7));
  EXPECT_EQ(Unzooms, 1);
  EXPECT_FALSE(Bottom()->GetZooming());
  EXPECT_FALSE(Left()->GetZooming());
  EXPECT_DOUBLE_EQ(Bottom()->GetZoomMinimum(), x0);
  EXPECT_DOUBLE_EQ(Bottom()->GetZoomMaximum(), x1);
  EXPECT_DOUBLE_EQ(Left()->GetZoomMinimum(), y0);
  EXPECT_DOUBLE_EQ(Left()->GetZoomMaximum(), y1);
}

TEST_F(QtHostFixture, AltDragPansAZoomedChartWithTheHandCursor) {
  // Not zoomed: Alt-drag does nothing.
  Drag(At(.6, .5), At(.3, .5), Qt::AltModifier);
  EXPECT_EQ(Pans, 0);
  EXPECT_FALSE(Bottom()->GetZooming());

  Drag(At(.2, .2), At(.6, .8));
  ASSERT_TRUE(Bottom()->GetZooming());
  const double x0 = Bottom()->GetZoomMinimum(), size = Bottom()->GetSizeZoomed();
  const double y0 = Left()->GetZoomMinimum();
  const QPoint from = At(.6, .5), to = from - QPoint(80, 0);
  QTest::mouseMove(Host.get(), from);
  QTest::mousePress(Host.get(), Qt::LeftButton, Qt::AltModifier, from);
  // During the pan the platform cursor is the hand, on the widget.
  EXPECT_EQ(CursorService(), Host.get());
  EXPECT_EQ(Host->cursor().shape(), Qt::PointingHandCursor);
  for (int i = 1; i <= 8; ++i) QTest::mouseMove(Host.get(), from + (to - from) * i / 8);
  QTest::mouseRelease(Host.get(), Qt::LeftButton, Qt::AltModifier, to);
  Settle();
  EXPECT_GT(Pans, 0);
  // Dragging leftwards shows later values; the window keeps its size and the vertical one stays.
  EXPECT_GT(Bottom()->GetZoomMinimum(), x0 + 0.1 * size);
  EXPECT_NEAR(Bottom()->GetSizeZoomed(), size, 1e-9 * size);
  EXPECT_NEAR(Left()->GetZoomMinimum(), y0, 1e-9);
  EXPECT_EQ(Host->cursor().shape(), Qt::ArrowCursor) << "the default cursor is back after the pan";
}

TEST_F(QtHostFixture, TheCrossHairFollowsTheMouseOnTopOfThePicture) {
  const TRectF plot = Panel->GetChartRect();
  const QImage before = Host->grab().toImage();
  for (const QPoint p : {At(.3, .4), At(.7, .6)}) {
    Hover(p);
    ASSERT_TRUE(Panel->GetMouseVertLine()->GetVisible());
    ASSERT_TRUE(Panel->GetMouseHorizLine()->GetVisible());
    EXPECT_FLOAT_EQ(Panel->GetMouseVertLine()->GetPosition()->GetX(), float(p.x()));
    EXPECT_FLOAT_EQ(Panel->GetMouseHorizLine()->GetPosition()->GetY(), float(p.y()));
    EXPECT_TRUE(Panel->GetHintWindow()->GetVisible());
    // The lines are in the widget's picture: the dotted column at the pointer shows over the plot's height.
    const QImage now = Host->grab().toImage();
    now.save(QString::fromStdString(std::string(QV_TEST_OUTPUT_DIR) + "/qt_host_crosshair.png"));
    int changed = 0, rows = 0;
    for (int y = int(plot.Top) + 2; y < int(plot.Bottom) - 2; y += 2, ++rows) {
      bool differs = false;
      for (int x = p.x() - 1; x <= p.x() + 2; ++x) differs |= now.pixel(x, y) != before.pixel(x, y);
      changed += differs;
    }
    EXPECT_GT(changed, rows / 3) << "at " << p.x() << ", " << p.y();
  }
  // Leaving the widget hides them.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(Host.get(), &leave);
  Settle();
  EXPECT_FALSE(Panel->GetMouseVertLine()->GetVisible());
  EXPECT_FALSE(Panel->GetHintWindow()->GetVisible());
}

TEST_F(QtHostFixture, AResizeLaysThePanelOutAgain) {
  EXPECT_EQ(Panel->GetWidth(), 500);
  EXPECT_EQ(Panel->GetHeight(), 320);
  const TRectF plot = Panel->GetChartRect();
  const int32_t frames = Host->FrameCount();
  Host->resize(760, 480);
  Settle();
  EXPECT_EQ(Panel->GetWidth(), 760);
  EXPECT_EQ(Panel->GetHeight(), 480);
  EXPECT_GT(Host->FrameCount(), frames);
  const TRectF wider = Panel->GetChartRect();
  EXPECT_NEAR(wider.Right - plot.Right, 260, 2) << "the plot fills the new width";
  EXPECT_NEAR(wider.Bottom - plot.Bottom, 160, 2);
  EXPECT_EQ(Host->grab().size(), QSize(760, 480));
}

TEST_F(QtHostFixture, ManyRepaintRequestsPaintOneFrame) {
  EXPECT_FALSE(Host->IsDirty());
  const int32_t frames = Host->FrameCount();
  for (int i = 0; i < 25; ++i) Panel->Invalidate();
  EXPECT_TRUE(Host->IsDirty());
  Settle();
  EXPECT_EQ(Host->FrameCount(), frames + 1);
  EXPECT_FALSE(Host->IsDirty());
  // An expose without a request shows the last frame again.
  Host->repaint();
  EXPECT_EQ(Host->FrameCount(), frames + 1);
}

TEST_F(QtHostFixture, ButtonsKeysAndTheWheelReachTheControls) {
  std::vector<TShiftState> downs;
  TMouseButton button = mbLeft;
  Panel->SetOnMouseDown([&](TObject*, TMouseButton B, TShiftState S, float, float) {
    downs.push_back(S);
    button = B;
  });
  struct Case {
    Qt::MouseButton Button;
    Qt::KeyboardModifiers Keys;
    TMouseButton Expected;
    TShiftState Shift;
  };
  const Case cases[] = {
      {Qt::LeftButton, Qt::NoModifier, mbLeft, {ssLeft}},
      {Qt::LeftButton, Qt::ShiftModifier, mbLeft, {ssShift, ssLeft}},
      {Qt::LeftButton, Qt::AltModifier, mbLeft, {ssAlt, ssLeft}},
      {Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, mbLeft, {ssShift, ssCtrl, ssLeft}},
      {Qt::LeftButton, Qt::MetaModifier, mbLeft, {ssLeft}},
      {Qt::RightButton, Qt::NoModifier, mbRight, {ssRight}},
      {Qt::MiddleButton, Qt::NoModifier, mbMiddle, {ssMiddle}},
  };
  const QPoint at(40, 40);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << int(c.Button) << ", keys " << int(c.Keys));
    downs.clear();
    QTest::mouseClick(Host.get(), c.Button, c.Keys, at);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], c.Shift);
    EXPECT_EQ(button, c.Expected);
    EXPECT_EQ(Host->Captured(), nullptr) << "the release ends the capture";
  }
  // Back and forward buttons are not the controls'.
  downs.clear();
  QTest::mouseClick(Host.get(), Qt::BackButton, {}, at);
  EXPECT_TRUE(downs.empty());

  std::vector<int32_t> wheels;
  Panel->SetOnMouseWheel([&](TObject*, TShiftState S, int32_t Delta, bool& Handled) {
    wheels.push_back(Delta);
    EXPECT_EQ(S, TShiftState{ssCtrl});
    Handled = true;
  });
  for (const int delta : {120, -240}) {
    QWheelEvent wheel(QPointF(at), Host->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Host.get(), &wheel);
    EXPECT_TRUE(wheel.isAccepted());
  }
  EXPECT_EQ(wheels, (std::vector<int32_t>{120, -240}));
}

// The modern gestures through Qt's events: Qt's drag distance, the wheel both ways, a pinch, keys and a
// double click.
TEST_F(QtHostFixture, WheelPinchKeysAndDoubleClicksReachTheModernGestures) {
  EXPECT_EQ(DragThreshold(), float(QGuiApplication::styleHints()->startDragDistance()));
  Panel->SetInteraction(ciModern);
  for (TQVChartAxis* axis : {Bottom(), Left()}) {
    axis->SetOptions(axis->GetOptions() - aoAutoMinimum - aoAutoMaximum);
    axis->SetMaximum(100);
    axis->SetMinimum(0);
  }
  Panel->Invalidate();
  Settle();
  // A drag shorter than the drag distance is a click.
  const QPoint from = At(.3, .3);
  Drag(from, from + QPoint(int(DragThreshold()) - 1, int(DragThreshold()) - 1));
  EXPECT_FALSE(Bottom()->GetZooming());
  const auto wheel = [&](QPoint At, QPoint Delta) {
    QWheelEvent event(QPointF(At), Host->mapToGlobal(QPointF(At)), QPoint(), Delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Host.get(), &event);
    Settle();
    return event.isAccepted();
  };
  const QPoint p = At(.25, .5);
  const double under = Bottom()->GestureValue(p.x());
  EXPECT_TRUE(wheel(p, QPoint(0, 120)));
  EXPECT_NEAR(Bottom()->GetSizeZoomed(), 80, 1e-6);
  EXPECT_NEAR(Bottom()->GetZoomMinimum(), under * 0.2, 1e-6);
  const double low = Bottom()->GetZoomMinimum();
  EXPECT_TRUE(wheel(p, QPoint(120, 0)));  // sideways: the view moves right
  EXPECT_GT(Bottom()->GetZoomMinimum(), low);
  // A pinch spreading the fingers by half as much again.
  const double size = Bottom()->GetSizeZoomed();
  QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(p), QPointF(p),
                            Host->mapToGlobal(QPointF(p)), 0.5, QPointF());
  QApplication::sendEvent(Host.get(), &pinch);
  Settle();
  EXPECT_NEAR(Bottom()->GetSizeZoomed(), size / 1.5, 1e-6);
  // Keys where the widget has the focus: Backspace back one step, + in, Escape out; a double click out.
  Host->setFocus();
  QTest::keyClick(Host.get(), Qt::Key_Backspace);
  EXPECT_NEAR(Bottom()->GetSizeZoomed(), size, 1e-6);
  QTest::keyClick(Host.get(), Qt::Key_Escape);
  EXPECT_FALSE(Bottom()->GetZooming());
  QTest::keyClick(Host.get(), Qt::Key_Plus, Qt::NoModifier);
  EXPECT_TRUE(Bottom()->GetZooming());
  QTest::mouseDClick(Host.get(), Qt::LeftButton, {}, p);
  Settle();
  EXPECT_FALSE(Bottom()->GetZooming());
}

TEST(TQtHost, MapsModifiersButtonsAndCursors) {
  EXPECT_EQ(TQtHost::ShiftStateOf(Qt::ShiftModifier | Qt::ControlModifier), (TShiftState{ssShift, ssCtrl}));
  EXPECT_EQ(TQtHost::ShiftStateOf(Qt::AltModifier, Qt::LeftButton), (TShiftState{ssAlt, ssLeft}));
  EXPECT_EQ(TQtHost::ShiftStateOf({}, Qt::MiddleButton | Qt::RightButton), (TShiftState{ssMiddle, ssRight}));
  EXPECT_EQ(TQtHost::ShiftStateOf(Qt::MetaModifier | Qt::KeypadModifier), TShiftState{});
  EXPECT_EQ(TQtHost::CursorShapeOf(crHandPoint), Qt::PointingHandCursor);
  EXPECT_EQ(TQtHost::CursorShapeOf(crCross), Qt::CrossCursor);
  EXPECT_EQ(TQtHost::CursorShapeOf(crNone), Qt::BlankCursor);
  EXPECT_EQ(TQtHost::CursorShapeOf(crArrow), Qt::ArrowCursor);
  EXPECT_EQ(TQtHost::CursorShapeOf(TCursor(-99)), Qt::ArrowCursor);

  App();
  TQtHost host;
  host.SetCursor(crSizeWE);
  EXPECT_EQ(host.GetCursor(), crSizeWE);
  EXPECT_EQ(host.cursor().shape(), Qt::SizeHorCursor);
  host.SetCursor(crDefault);
  EXPECT_EQ(host.cursor().shape(), Qt::ArrowCursor);
}

TEST(TQtHost, ARootDestroyedElsewhereLeavesTheWidgetEmpty) {
  App();
  auto* form = new TComponent(nullptr);
  TQtHost host(MakePanel(*form));
  host.resize(200, 120);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.FrameCount() > 0; }, 5000));
  delete form;
  EXPECT_EQ(host.Root(), nullptr);
  host.resize(300, 150);
  host.repaint();
  QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(host.grab().size(), QSize(300, 150));
}

TEST(TQtHost, AFailedPaintIsReportedAndTheNextRequestPaintsAgain) {
  App();
  // A panel the host owns, whose application drawing event throws.
  auto panel = std::make_unique<TQVChartPanel>(nullptr);
  panel->SetOnDraw([](TObject*, TCanvas&, const TRectF&) { throw Exception("paint failed"); });
  TQtHost host(std::move(panel));
  host.resize(120, 80);
  testing::internal::CaptureStderr();
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  Settle();
  host.Root()->Repaint();
  Settle();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("qvchart-qt: painting failed: paint failed"), std::string::npos) << report;
  EXPECT_FALSE(host.IsDirty()) << "a failed frame does not leave the widget waiting for one";
}

TEST(TQtHost, AtPixelRatioTwoTheGrabHasTwiceThePixelsAndTheSamePicture) {
  App();
  ASSERT_NE(ScreenNamed("high-dpi"), nullptr) << "the offscreen platform did not read " QV_QT_SCREENS;
  ASSERT_EQ(ScreenNamed("high-dpi")->devicePixelRatio(), 2.0);
  TComponent form{nullptr};
  std::unique_ptr<TQtHost> standard = QtHostFixture::Show(MakePanel(form), 420, 260);
  std::unique_ptr<TQtHost> dense = QtHostFixture::Show(MakePanel(form), 420, 260, "high-dpi");
  ASSERT_EQ(standard->devicePixelRatioF(), 1.0);
  ASSERT_EQ(dense->devicePixelRatioF(), 2.0);
  const QImage one = standard->grab().toImage(), two = dense->grab().toImage();
  ASSERT_EQ(one.size(), QSize(420, 260));
  ASSERT_EQ(two.size(), QSize(840, 520));
  std::string dir = QV_TEST_OUTPUT_DIR;
  one.save(QString::fromStdString(dir + "/qt_host_ratio1.png"));
  two.save(QString::fromStdString(dir + "/qt_host_ratio2.png"));

  // The widget blits the frame 1:1: its dense picture is the library's own render at scale 2.
  TComponent otherForm{nullptr};
  TQVChartPanel* reference = MakePanel(otherForm);
  TOffscreenHost offscreen(reference);
  offscreen.SetScale(2);
  reference->SetBounds(0, 0, 420, 260);
  offscreen.Repaint();
  ASSERT_TRUE(offscreen.ProcessFrame());
  const TBitmap& frame = *offscreen.Frame();
  const QImage rendered(reinterpret_cast<const uchar*>(frame.Data()), frame.Width(), frame.Height(), frame.Width() * 4,
                        QImage::Format_ARGB32_Premultiplied);
  rendered.save(QString::fromStdString(dir + "/qt_host_offscreen2.png"));
  EXPECT_LT(DifferentShare(two, rendered, 1), 0.001);
  // And it is the standard picture at twice the detail: strokes and glyphs fall on the finer grid a little
  // differently, but every 5 x 5 square of the picture has the same colour within a few steps.
  EXPECT_EQ(DifferentShare(Shrunk(two, 10), Shrunk(one, 5), 40), 0);
  EXPECT_LT(DifferentShare(Shrunk(two, 10), Shrunk(one, 5), 12), 0.05);
}

// A database source under the Qt widget asks off the user-interface thread: its answers come back through
// the widget's wake-up (a queued call on the application), the picture follows, and a zoom asks again.
TEST(TQtHost, ADatabaseSourceAnswersThroughTheEventLoop) {
  App();
  const std::string file = std::string(QV_TEST_OUTPUT_DIR) + "/qt-ticks.sqlite";
  std::remove(file.c_str());
  ExecuteDatabaseSql({deSQLite, file, {}},
                     "CREATE TABLE ticks (t INTEGER PRIMARY KEY, value REAL); INSERT INTO ticks WITH RECURSIVE "
                     "c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 99999) SELECT i, i % 1000 FROM c");
  TComponent form(nullptr);
  TQVChartPanel* panel = MakePanel(form);
  auto* line = static_cast<TQVCustomChart*>(panel->GetCharts()->GetItem(0));
  line->GetValues()->Clear();
  auto* source = new TQVChartDatabaseSource(&form);
  source->SetDatabase(file);
  source->SetTable("ticks");
  source->SetXColumn("t");
  source->SetColumns("value");
  source->SetChart(line);
  source->Open();
  EXPECT_FALSE(HasUiWakeUp());
  {
    TQtHost host(panel);
    EXPECT_TRUE(HasUiWakeUp()) << "the widget runs posted work";
    host.resize(500, 300);
    host.show();
    const auto waitFor = [&](int64_t Answers) {
      for (int i = 0; i < 2000 && source->GetAnswerCount() < Answers; ++i) QTest::qWait(5);
      Settle();
    };
    waitFor(1);
    const int64_t answers = source->GetAnswerCount();
    EXPECT_GE(answers, 1);
    EXPECT_GT(line->GetValues()->Count(), 100);
    const QImage whole = host.grab().toImage();
    panel->GetBottomAxis()->SetZoomMaximum(2000);
    Settle();
    waitFor(answers + 1);
    EXPECT_GT(source->GetAnswerCount(), answers);
    EXPECT_LE(source->GetShownWindow().High, 2000);
    EXPECT_GT(DifferentShare(whole, host.grab().toImage(), 48), 0.01) << "the zoomed picture is drawn";
    host.hide();
    source->Close();
  }
  EXPECT_FALSE(HasUiWakeUp());
}
