// Input-to-pixel latency of a window on an X display: sends pointer input through the X test extension (the
// extension xdotool drives) and times until the X server reports damage to the window, that is until the
// program put new pixels on the screen. Prints the median, the 90th percentile and the frames per second of
// back-to-back input.
//
//   qv_input_latency WINDOW MODE [COUNT]
//     WINDOW  the X window id (xdotool search --name ...)
//     MODE    hover   the pointer moves over the middle of the window, 9 pixels a step
//             pan     the middle button held, the pointer moves 9 pixels a step
//             wheel   one wheel notch, in and out in turn, at the middle
//             idle    nothing: how often the window repaints on its own (should be never)
//     COUNT   samples (default 60)
//
// Each sample waits for the damage of the one before and a quiet 30 ms, so that frames do not overlap; a
// sample without damage within a second counts as 1000 ms.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

// Waits for a damage event of Damage within TimeoutMs; true when one came.
bool WaitForDamage(Display* Dpy, int DamageEvent, int TimeoutMs) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    while (XPending(Dpy) > 0) {
      XEvent e;
      XNextEvent(Dpy, &e);
      if (e.type == DamageEvent + XDamageNotify) return true;
    }
    const int left = static_cast<int>(Ms(end - Clock::now()));
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(Dpy), POLLIN, 0};
    poll(&fd, 1, left);
  }
}

// Drops damage that arrives within QuietMs (the rest of a frame, a cursor blink).
void Settle(Display* Dpy, int DamageEvent, Damage D, int QuietMs) {
  while (WaitForDamage(Dpy, DamageEvent, QuietMs)) XDamageSubtract(Dpy, D, None, None);
  XDamageSubtract(Dpy, D, None, None);
  XFlush(Dpy);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_input_latency WINDOW hover|pan|wheel|idle [COUNT]\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const std::string mode = argv[2];
  const int count = argc > 3 ? std::atoi(argv[3]) : 60;
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "qv_input_latency: no display\n");
    return 1;
  }
  int damageEvent = 0, damageError = 0, a = 0, b = 0, c = 0, d = 0;
  if (!XDamageQueryExtension(dpy, &damageEvent, &damageError) || !XTestQueryExtension(dpy, &a, &b, &c, &d)) {
    std::fprintf(stderr, "qv_input_latency: the display lacks DAMAGE or XTEST\n");
    return 1;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy, window, &attributes)) return 1;
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(dpy, window, attributes.root, 0, 0, &rootX, &rootY, &child);
  const int cx = rootX + attributes.width / 2, cy = rootY + attributes.height / 2;
  const Damage damage = XDamageCreate(dpy, window, XDamageReportNonEmpty);

  XTestFakeMotionEvent(dpy, -1, cx, cy, 0);
  XFlush(dpy);
  Settle(dpy, damageEvent, damage, 300);
  if (mode == "pan") {
    XTestFakeButtonEvent(dpy, 2, True, 0);
    XFlush(dpy);
    Settle(dpy, damageEvent, damage, 100);
  }

  std::vector<double> samples;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) {
    // Back and forth over 12 steps, so that the pointer stays near the middle.
    const int step = (i % 24) < 12 ? (i % 12) : 11 - (i % 12);
    const int x = cx - 54 + 9 * step, y = cy - 27 + (mode == "pan" ? 0 : 4 * (step % 4));
    const Clock::time_point t0 = Clock::now();
    if (mode == "wheel") {
      const unsigned button = i % 2 == 0 ? 4 : 5;
      XTestFakeButtonEvent(dpy, button, True, 0);
      XTestFakeButtonEvent(dpy, button, False, 0);
    } else if (mode != "idle") {
      XTestFakeMotionEvent(dpy, -1, x, y, 0);
    }
    XFlush(dpy);
    const bool damaged = WaitForDamage(dpy, damageEvent, 1000);
    samples.push_back(damaged ? Ms(Clock::now() - t0) : 1000.0);
    Settle(dpy, damageEvent, damage, 30);
  }
  const double seconds = Ms(Clock::now() - start) / 1000;
  if (mode == "pan") {
    XTestFakeButtonEvent(dpy, 2, False, 0);
    XFlush(dpy);
  }
  std::vector<double> sorted = samples;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  const double p90 = sorted[std::min(sorted.size() - 1, sorted.size() * 9 / 10)];
  std::printf("%-6s samples %3d  median %7.2f ms  p90 %7.2f ms  min %6.2f ms  (%.0f samples/s with 30 ms pauses)\n",
              mode.c_str(), count, median, p90, sorted.front(), count / seconds);
  XDamageDestroy(dpy, damage);
  XCloseDisplay(dpy);
  return 0;
}
