/*
 * Gives window tests a private X server and child processes to drive on it. A TVirtualDisplay
 * forks Xvfb, learns its display number through a pipe and opens its own X connection for
 * screenshots, geometry and close requests, while mouse and key input goes through shell commands
 * run against that display. A TChildProcess starts a program with an adjusted environment and
 * hands its standard output back line by line. The display must outlive the programs using it,
 * since its destructor stops the server.
 */
#include "WindowSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace qvtest {

namespace {

using Clock = std::chrono::steady_clock;

// Stops at 0 once the deadline has passed: poll takes a negative timeout as "wait forever".
int RemainingMs(Clock::time_point Deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Walks the colon-separated entries, so "/a:/b" tries /a/Tool and then /b/Tool. Empty entries are
// skipped.
bool OnPath(const std::string& Tool) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((dir + "/" + Tool).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Errors of requests about windows that went away meanwhile are expected; they must not end the test.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::vector<std::string> MissingWindowTools() {
  std::vector<std::string> missing;
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!OnPath(tool)) missing.push_back(tool);
  return missing;
}

// ---- TVirtualDisplay

TVirtualDisplay::TVirtualDisplay() {
  int fds[2];
  if (::pipe(fds) != 0) {
    FError = "cannot make a pipe for Xvfb";
    return;
  }
  FServer = ::fork();
  if (FServer == 0) {
    ::close(fds[0]);
    // If the pipe's write end already is descriptor 3, dup2 would change nothing and the close
    // would shut the very descriptor Xvfb is to write to.
    if (fds[1] != 3) {
      ::dup2(fds[1], 3);
      ::close(fds[1]);
    }
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    // The server goes with the test program, also when the program dies.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  // FServer is -1 here, and the destructor's test for a positive pid matters: kill with -1 would
  // signal every process it may reach.
  if (FServer < 0) {
    ::close(fds[0]);
    FError = "cannot start Xvfb";
    return;
  }
  // Xvfb writes the display number it chose once it accepts connections.
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    // The parent has closed its own write end, so a server that dies early gives end of file here
    // at once, not a wait for the full 15 seconds.
    if (::poll(&p, 1, RemainingMs(deadline)) <= 0) break;
    char c;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty()) {
    FError = "Xvfb did not report a display within 15 s";
    return;
  }
  FName = ":" + number;
  // Xlib's default handler ends the process on a request error. The handler is process-wide; with
  // it, a failed request shows up as a null or zero result that the methods below check.
  XSetErrorHandler(&IgnoreXErrors);
  FConnection = XOpenDisplay(FName.c_str());
  if (FConnection == nullptr) FError = "cannot connect to Xvfb on " + FName;
}

// The connection closes before the server is stopped, because Xlib ends the whole process when it
// finds its server gone. The waitpid then reaps the child.
TVirtualDisplay::~TVirtualDisplay() {
  if (FConnection != nullptr) XCloseDisplay(FConnection);
  if (FServer > 0) {
    ::kill(FServer, SIGTERM);
    int status = 0;
    ::waitpid(FServer, &status, 0);
  }
}

// The shell parses CommandLine, so quoting in it counts. Failed starts as true to cover a popen
// that fails; a timeout or any other nonzero exit also sets it. The output keeps its trailing
// newline.
std::string TVirtualDisplay::Run(const std::string& CommandLine, bool& Failed, int TimeoutSeconds) const {
  const std::string line = "DISPLAY=" + FName + " timeout " + std::to_string(TimeoutSeconds) + " " + CommandLine;
  std::string out;
  Failed = true;
  FILE* pipe = ::popen(line.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  const int status = ::pclose(pipe);
  Failed = !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return out;
}

std::unique_ptr<qv::TBitmap> TVirtualDisplay::Screenshot(int X, int Y, int W, int H) const {
  auto bitmap = std::make_unique<qv::TBitmap>(W, H);
  XImage* image =
      XGetImage(FConnection, DefaultRootWindow(FConnection), X, Y, unsigned(W), unsigned(H), AllPlanes, ZPixmap);
  if (image == nullptr) return bitmap;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      bitmap->SetPixel(x, y, 0xFF000000u | (static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu));
  XDestroyImage(image);
  return bitmap;
}

// A window's attributes give its position relative to its parent, so its origin is translated to
// root coordinates, the ones Screenshot takes.
bool TVirtualDisplay::Geometry(unsigned long Window, int& X, int& Y, int& W, int& H) const {
  XWindowAttributes a;
  if (!XGetWindowAttributes(FConnection, Window, &a)) return false;
  ::Window child;
  if (!XTranslateCoordinates(FConnection, Window, DefaultRootWindow(FConnection), 0, 0, &X, &Y, &child)) return false;
  W = a.width;
  H = a.height;
  return true;
}

// Sends the message a window manager would send, so the program can close by itself and return its
// exit status. The flush is needed because Xlib otherwise keeps the event in its output buffer.
void TVirtualDisplay::RequestClose(unsigned long Window) const {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = Window;
  e.xclient.message_type = XInternAtom(FConnection, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(FConnection, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(FConnection, Window, False, NoEventMask, &e);
  XFlush(FConnection);
}

// ---- environment

std::vector<std::string> WindowEnvironment(const TVirtualDisplay& Display) {
  return {"DISPLAY=" + Display.Name(),
          "GDK_BACKEND=x11",
          "GSK_RENDERER=cairo",
          "GDK_DEBUG=gl-disable",
          "GTK_A11Y=none",
          "NO_AT_BRIDGE=1",
          "WAYLAND_DISPLAY"};
}

// Splits at the first '=', so "A=b=c" sets A to "b=c". An entry without '=' removes that variable,
// as WAYLAND_DISPLAY does above.
void ApplyEnvironment(const std::vector<std::string>& Environment) {
  for (const std::string& e : Environment) {
    const size_t eq = e.find('=');
    if (eq == std::string::npos)
      ::unsetenv(e.c_str());
    else
      ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
}

// ---- TChildProcess

TChildProcess::TChildProcess(const std::vector<std::string>& Argv, const std::vector<std::string>& Environment) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  FPid = ::fork();
  if (FPid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], 1);
    ::close(fds[1]);
    // Runs after the fork, so the test program's own environment stays as it is.
    ApplyEnvironment(Environment);
    std::vector<char*> args;
    for (const std::string& a : Argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  FOut = fds[0];
}

TChildProcess::~TChildProcess() {
  // A child that Wait has already reaped is left alone: its pid may belong to another process by
  // now.
  if (FPid > 0 && !FExited) {
    ::kill(FPid, SIGKILL);
    int status = 0;
    ::waitpid(FPid, &status, 0);
  }
  if (FOut >= 0) ::close(FOut);
}

// One read may bring several lines: after "a\nb\n" the first call answers "a" and the next takes
// "b" from FBuffer without polling. A partial line stays buffered across a timeout, but one left
// unfinished at end of output is never returned.
bool TChildProcess::ReadLine(std::string& Line, int TimeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    const size_t eol = FBuffer.find('\n');
    if (eol != std::string::npos) {
      Line = FBuffer.substr(0, eol);
      FBuffer.erase(0, eol + 1);
      return true;
    }
    if (FOut < 0) return false;
    pollfd p{FOut, POLLIN, 0};
    if (::poll(&p, 1, RemainingMs(deadline)) <= 0) return false;
    char buffer[512];
    const ssize_t n = ::read(FOut, buffer, sizeof buffer);
    if (n <= 0) {
      ::close(FOut);
      FOut = -1;
      return false;
    }
    FBuffer.append(buffer, size_t(n));
  }
}

// Answers the exit status, or -1 both on a timeout and for a child ended by a signal. A timeout of
// 0 checks once without sleeping, which suits callers that poll from their own loop. Once reaped,
// the stored status answers later calls.
int TChildProcess::Wait(int TimeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!FExited) {
    int status = 0;
    const pid_t r = ::waitpid(FPid, &status, WNOHANG);
    if (r == FPid) {
      FExited = true;
      FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (RemainingMs(deadline) == 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return FStatus;
}

// Compares whole pixel values, alpha included, with no tolerance: 3 differing pixels in a 10 x 6
// area give 0.05. An empty area counts as equal.
double DifferentShare(const qv::TBitmap& A, const qv::TBitmap& B, int X, int Y, int W, int H) {
  if (W <= 0 || H <= 0) return 0;
  long differ = 0;
  for (int y = Y; y < Y + H; ++y)
    for (int x = X; x < X + W; ++x) differ += A.Pixel(x, y) != B.Pixel(x, y);
  return double(differ) / (double(W) * H);
}

}  // namespace qvtest
