#pragma once
// TDbFetcher: the worker thread of a database source. It runs one job at a time on the source's connection;
// a new job replaces the one waiting (which is dropped) and interrupts the one running, so that only the
// newest window costs the database anything. Jobs hand their answers back themselves (PostToUiThread).
//
// Submit, Busy and the destructor belong to the user-interface thread; Locked runs work on the calling
// thread with the connection to itself (the synchronous draws).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace qv {

class TDbConnection;

class TDbFetcher {
 public:
  // Runs on the worker and hands its answer back, unless the database interrupted it: then it sets
  // Interrupted and hands nothing back. An interrupted job with nothing newer waiting (a late cancel meant
  // for the one before hit it) runs again.
  using TJob = std::function<void(bool& Interrupted)>;

  explicit TDbFetcher(TDbConnection& Connection);
  // Interrupts the running job, drops the waiting one, joins the worker.
  ~TDbFetcher();
  TDbFetcher(const TDbFetcher&) = delete;
  TDbFetcher& operator=(const TDbFetcher&) = delete;

  // Answers whether a waiting job was dropped for this one.
  bool Submit(TJob Job);
  bool Busy() const;
  // Jobs interrupted for a newer one so far.
  int64_t InterruptedCount() const;
  void Locked(const std::function<void()>& Work);

 private:
  void Run();

  TDbConnection& FConnection;
  mutable std::mutex FLock;
  std::condition_variable FWake;
  TJob FWaiting;
  bool FRunning = false;
  bool FStop = false;
  int64_t FInterrupted = 0;
  std::mutex FConnectionLock;  // held while a job or locked work uses the connection
  std::thread FThread;
};

}  // namespace qv
