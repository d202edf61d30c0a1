#pragma once
// For tests of failed writes: while a TFileSizeLimit lives, files of this process may grow to a number of
// bytes only, and a write beyond fails with EFBIG ("File too large"), as one on a full disk fails with ENOSPC.

#include <sys/resource.h>

#include <csignal>

namespace qvtest {

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    FOldSignal = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    rlimit limit = FOld;
    limit.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldSignal);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit FOld{};
  void (*FOldSignal)(int) = nullptr;
};

}  // namespace qvtest
