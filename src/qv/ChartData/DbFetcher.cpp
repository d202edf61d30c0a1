#include "qv/ChartData/DbFetcher.h"

#include <utility>

#include "qv/ChartData/DbConnection.h"

namespace qv {

TDbFetcher::TDbFetcher(TDbConnection& Connection) : FConnection(Connection), FThread([this] { Run(); }) {}

TDbFetcher::~TDbFetcher() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
    FWaiting = nullptr;
    if (FRunning) FConnection.Interrupt();
  }
  FWake.notify_all();
  FThread.join();
}

bool TDbFetcher::Submit(TJob Job) {
  bool dropped = false;
  {
    std::lock_guard<std::mutex> lock(FLock);
    dropped = static_cast<bool>(FWaiting);
    FWaiting = std::move(Job);
    // Under the lock: the worker takes the next job under it too, so the interrupt reaches the old one.
    if (FRunning) FConnection.Interrupt();
  }
  FWake.notify_one();
  return dropped;
}

bool TDbFetcher::Busy() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FRunning || FWaiting;
}

int64_t TDbFetcher::InterruptedCount() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FInterrupted;
}

void TDbFetcher::Locked(const std::function<void()>& Work) {
  std::lock_guard<std::mutex> lock(FConnectionLock);
  Work();
}

void TDbFetcher::Run() {
  for (;;) {
    TJob job;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWake.wait(lock, [this] { return FStop || FWaiting; });
      if (FStop) return;
      job = std::exchange(FWaiting, nullptr);
      FRunning = true;
    }
    for (;;) {
      bool interrupted = false;
      {
        std::lock_guard<std::mutex> lock(FConnectionLock);
        job(interrupted);
      }
      std::lock_guard<std::mutex> lock(FLock);
      // A cancel that arrived late hit this job although nothing newer waits: it runs again.
      if (interrupted && !FWaiting && !FStop) continue;
      if (interrupted) ++FInterrupted;
      FRunning = false;
      break;
    }
  }
}

}  // namespace qv
