#pragma once
// A virtual X display for window tests: starts Xvfb on a free display, runs programs on it, drives the
// pointer with xdotool, takes screenshots and asks windows to close the way a window manager would.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "qv/ui/Bitmap.h"

typedef struct _XDisplay Display;

namespace qvtest {

// The tools a window test needs that are missing from PATH (empty when all are there).
std::vector<std::string> MissingWindowTools();

class TVirtualDisplay {
 public:
  // Starts Xvfb with a 1280 x 1024 screen; Error() says why when it did not come up.
  TVirtualDisplay();
  ~TVirtualDisplay();
  TVirtualDisplay(const TVirtualDisplay&) = delete;
  TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

  bool Ok() const noexcept { return FConnection != nullptr; }
  const std::string& Error() const noexcept { return FError; }
  // ":N"
  const std::string& Name() const noexcept { return FName; }

  // Runs a command line with this display (xdotool and the like) and answers its standard output; a
  // non-zero exit status or a run longer than TimeoutSeconds gives Failed.
  std::string Run(const std::string& CommandLine, bool& Failed, int TimeoutSeconds = 10) const;
  // The screen area (X, Y, W, H) as a bitmap.
  std::unique_ptr<qv::TBitmap> Screenshot(int X, int Y, int W, int H) const;
  // The window's size and position on the screen (through its parents); false when it is gone.
  bool Geometry(unsigned long Window, int& X, int& Y, int& W, int& H) const;
  // Sends WM_DELETE_WINDOW, as the close button of a window manager does.
  void RequestClose(unsigned long Window) const;

 private:
  pid_t FServer = -1;
  Display* FConnection = nullptr;
  std::string FName;
  std::string FError;
};

// The environment GTK runs under in the window tests, in this process and in the programs they start: the
// display over X11, drawing with cairo and never through GL (the widgets paint with cairo, and whether a
// machine has GL drivers must change neither the pictures nor what the leak checker finds), no accessibility
// bus. "NAME=value" sets a variable, "NAME" alone removes it.
std::vector<std::string> WindowEnvironment(const TVirtualDisplay& Display);
// Sets and removes the variables of such a list in this process.
void ApplyEnvironment(const std::vector<std::string>& Environment);

// A program started with its standard output in a pipe, read line by line.
class TChildProcess {
 public:
  TChildProcess(const std::vector<std::string>& Argv, const std::vector<std::string>& Environment);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  pid_t Pid() const noexcept { return FPid; }
  // The next line of standard output within TimeoutMs; false at the end of output or on time-out.
  bool ReadLine(std::string& Line, int TimeoutMs);
  // Waits up to TimeoutMs for the exit; answers the exit status, or -1 when it is still running or was
  // killed by a signal.
  int Wait(int TimeoutMs);

 private:
  pid_t FPid = -1;
  int FOut = -1;
  std::string FBuffer;
  bool FExited = false;
  int FStatus = -1;
};

// The share of pixels that differ between two bitmaps of one size inside (X, Y, W, H).
double DifferentShare(const qv::TBitmap& A, const qv::TBitmap& B, int X, int Y, int W, int H);

}  // namespace qvtest
