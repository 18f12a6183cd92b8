// Worker threads of the HTTP download component. TupCustomThread owns one worker
// (TupEventThread) and starts, stops and replaces it; every start runs on a fresh thread. A
// worker runs its work handler on its own thread and runs notification handlers on the
// user-interface thread through CallOnUiThread, blocking until the handler has returned.
//
// Threading: create, start, kill and destroy TupCustomThread on the user-interface thread
// (the thread that runs the Qt event loop and created the first worker). CallOnUiThread,
// StopRequested and SetStopHook are for the worker thread. A stopped worker runs no further
// handler: a call it has not yet had served is dropped, and work handlers poll StopRequested
// (or install a stop hook) to end promptly.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace ts::updater {

enum class TThreadPriority {
  tpIdle,
  tpLowest,
  tpLower,
  tpNormal,
  tpHigher,
  tpHighest,
  tpTimeCritical
};

// The operating-system priority that a priority value stands for (-15, -2, -1, 0, 1, 2, 15).
int OsPriorityOf(TThreadPriority priority);
// The last priority value whose operating-system priority equals `os`; tpNormal when none.
TThreadPriority PriorityFromOs(int os);

class TupCustomThread;
struct WorkerCore;

// Whether the hidden object that serves CallOnUiThread exists (it lives from the first worker
// object until the posted release after the last one is gone).
bool ThreadWindowExists();

// One worker: a thread created suspended that runs the work handler once.
class TupEventThread {
 public:
  // Registers with the hidden object; the thread starts at the first Resume.
  explicit TupEventThread(TupCustomThread& owner);
  // Stops a running thread (terminate request, then waits for its end) and releases the
  // hidden object.
  ~TupEventThread();
  TupEventThread(const TupEventThread&) = delete;
  TupEventThread& operator=(const TupEventThread&) = delete;

  // Stops this worker at once and returns a fresh suspended worker for the same owner with the
  // same priority and handlers. The stopped thread is handed to the owner, which joins it.
  std::unique_ptr<TupEventThread> KillAndReplace();

  void Suspend();
  // Clears the suspended mark only when the suspend count falls from 1; starts the thread at
  // its first resume.
  void Resume();
  bool Suspended() const;
  bool Running() const;
  // Waits until the thread has ended and returns its exit code. On the user-interface thread it
  // keeps serving CallOnUiThread meanwhile. A thread never started returns 0 at once.
  int WaitForEnd();

  TThreadPriority Priority() const;
  void SetPriority(TThreadPriority priority);
  // Sets the raw operating-system priority (values outside the table read back as tpNormal).
  void SetOsPriority(int os);

 private:
  friend class TupCustomThread;
  TupCustomThread& owner_;
  std::shared_ptr<WorkerCore> core_;
  std::thread thread_;
};

class TupCustomThread {
 public:
  // Creates the first worker at once (suspended).
  TupCustomThread();
  // Stops a running worker and joins every thread this component started.
  virtual ~TupCustomThread();
  TupCustomThread(const TupCustomThread&) = delete;
  TupCustomThread& operator=(const TupCustomThread&) = delete;

  // Replaces the worker by a fresh one and resumes it. Always returns true.
  bool Start();
  void Suspend();
  // Stops the worker at once and replaces it by a fresh suspended one.
  void Kill();
  bool IsRunning() const;
  // Applies InitiallySuspended to the worker (the end of loading the component's settings).
  void Loaded();

  TThreadPriority ThreadPriority() const;
  void SetThreadPriority(TThreadPriority priority);

  // From the worker thread: runs `fn` on the user-interface thread and waits for it. Does
  // nothing when the owner is being destroyed or the calling worker has been stopped. With
  // CatchExceptions an exception of `fn` is dropped; without, it is thrown again here. Called
  // on the user-interface thread itself, it runs `fn` directly.
  void CallOnUiThread(const std::function<void()>& fn);

  // From a worker thread: the same as CallOnUiThread without naming the owner, for work
  // handlers that must not touch their owner (it may be gone once they are stopped). Does
  // nothing on a thread that is no worker.
  static void CallFromWorker(const std::function<void()>& fn);

  // From a worker thread: whether this worker has been stopped. False on other threads.
  static bool StopRequested();
  // From a worker thread: `hook` runs (on the stopping thread) when this worker is stopped,
  // or at once when it already has been. Replaces an earlier hook; an empty one removes it.
  static void SetStopHook(std::function<void()> hook);

  void SetWorkHandler(std::function<void()> handler);
  void SetExceptionHandler(std::function<void()> handler);
  void SetFinishHandler(std::function<void()> handler);

  bool CatchExceptions = true;
  bool InitiallySuspended = true;

  TupEventThread& Worker() { return *worker_; }
  bool Destroying() const;

 private:
  friend class TupEventThread;
  void Retire(std::shared_ptr<WorkerCore> core, std::thread thread);
  void ReapEnded();

  std::shared_ptr<std::atomic<bool>> destroying_;
  std::unique_ptr<TupEventThread> worker_;
  struct Retired {
    std::shared_ptr<WorkerCore> core;
    std::thread thread;
  };
  std::vector<Retired> retired_;
};

}  // namespace ts::updater
