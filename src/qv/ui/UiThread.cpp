/*
 * Keeps one process-wide queue of tasks and one wake-up callback, both guarded by the same mutex.
 * Posting appends a task and calls the wake-up with the mutex held, so a wake-up must not call
 * back into these functions on that thread: the mutex is not recursive. Running takes the tasks
 * out first.
 */
#include "qv/ui/UiThread.h"

#include <deque>
#include <exception>
#include <mutex>
#include <utility>

namespace qv {

namespace {

struct TUiQueue {
  std::mutex Lock;
  std::deque<std::function<void()>> Tasks;
  std::function<void()> WakeUp;
};

TUiQueue& Queue() {
  static TUiQueue queue;
  return queue;
}

}  // namespace

void PostToUiThread(std::function<void()> Task) {
  if (!Task) return;
  TUiQueue& q = Queue();
  std::lock_guard<std::mutex> lock(q.Lock);
  q.Tasks.push_back(std::move(Task));
  // Called under the lock, so that the wake-up cannot be removed while it runs.
  if (q.WakeUp) q.WakeUp();
}

int32_t RunPostedTasks() {
  TUiQueue& q = Queue();
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(q.Lock);
    // The swap empties the shared queue and lets the tasks run unlocked, so a task may itself post
    // more work.
    tasks.swap(q.Tasks);
  }
  std::exception_ptr first;
  int32_t ran = 0;
  for (auto& task : tasks) {
    try {
      ++ran;
      task();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
  return ran;
}

int32_t PostedTaskCount() {
  TUiQueue& q = Queue();
  std::lock_guard<std::mutex> lock(q.Lock);
  return static_cast<int32_t>(q.Tasks.size());
}

std::function<void()> SetUiWakeUp(std::function<void()> WakeUp) {
  TUiQueue& q = Queue();
  std::lock_guard<std::mutex> lock(q.Lock);
  return std::exchange(q.WakeUp, std::move(WakeUp));
}

bool HasUiWakeUp() {
  TUiQueue& q = Queue();
  std::lock_guard<std::mutex> lock(q.Lock);
  return static_cast<bool>(q.WakeUp);
}

}  // namespace qv
