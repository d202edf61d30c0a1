#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/ui.h"

using namespace qv;

namespace {

// A window host without a window: it counts scheduled frames and has a cursor service of its own.
class TWindowlessHost : public TControlHost {
 public:
  int Scheduled = 0;
  TOffscreenCursorService Cursor;

 protected:
  void ScheduleFrame() override { ++Scheduled; }
  ICursorService* HostCursorService() noexcept override { return &Cursor; }
};

}  // namespace

TEST(TControlHost, SchedulesOneFramePerBurstOfRequests) {
  TWindowlessHost host;
  auto root = std::make_unique<TControl>(nullptr);
  root->SetBounds(0, 0, 50, 40);
  TControl* child = new TControl(root.get());
  child->SetParent(root.get());
  host.SetRoot(std::move(root));
  EXPECT_EQ(host.Scheduled, 1);
  for (int i = 0; i < 10; ++i) child->Repaint();
  EXPECT_EQ(host.Scheduled, 1);
  TRecordingCanvas canvas(50, 40);
  host.PaintFrame(canvas);
  EXPECT_FALSE(host.IsDirty());
  EXPECT_EQ(host.FrameCount(), 1);
  child->Repaint();
  child->Repaint();
  EXPECT_EQ(host.Scheduled, 2);
  host.SetRootSize(80, 60);
  EXPECT_EQ(host.Root()->GetWidth(), 80);
  EXPECT_EQ(host.Scheduled, 2);
}

TEST(TControlHost, TheCursorServiceFollowsThePointerAndDragsOutsideEndAtTheRelease) {
  TWindowlessHost host;
  auto root = std::make_unique<TControl>(nullptr);
  root->SetBounds(0, 0, 50, 40);
  std::vector<std::string> log;
  root->SetOnMouseLeave([&](TObject*) { log.push_back("leave"); });
  root->SetCursor(crCross);
  host.SetRoot(std::move(root));
  ICursorService* former = CursorService();

  host.PointerEnter();
  EXPECT_EQ(CursorService(), &host.Cursor);
  host.MouseMove(10, 10);
  EXPECT_EQ(host.Cursor.GetCursor(), crCross);
  host.PointerLeave();
  EXPECT_EQ(CursorService(), former);
  EXPECT_EQ(log, std::vector<std::string>{"leave"});

  // A drag that leaves the area keeps the service and the mouse until the release.
  log.clear();
  host.PointerEnter();
  host.MouseDown(10, 10);
  host.PointerLeave();
  EXPECT_EQ(CursorService(), &host.Cursor);
  EXPECT_TRUE(log.empty());
  host.MouseMove(70, 10, {});
  host.MouseUp(70, 10);
  EXPECT_EQ(CursorService(), former);
  EXPECT_EQ(log, std::vector<std::string>{"leave"});

  // Another host that took over keeps the service when this one lets go.
  host.PointerEnter();
  TOffscreenCursorService other;
  SetCursorService(&other);
  host.PointerLeave();
  EXPECT_EQ(CursorService(), &other);
  SetCursorService(former);
}
