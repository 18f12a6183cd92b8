// Worker threads and the hidden object that runs their calls on the user-interface thread.
// See upThread.h.
#include "updater/upThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Qt's event queue hands the call from the worker to the user-interface thread inside Qt's own
// (uninstrumented) code; ThreadSanitizer builds are told about that hand-off explicitly.
#if defined(__SANITIZE_THREAD__)
#define TS_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TS_TSAN 1
#endif
#endif
#ifdef TS_TSAN
// Sanitizer annotations: a release on the posting thread and an acquire on the same event pointer
// in ThreadWindow::event make the hand-off through Qt's queue a visible ordering edge.
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define TS_HANDOFF_RELEASE(p) __tsan_release(p)
#define TS_HANDOFF_ACQUIRE(p) __tsan_acquire(p)
#else
#define TS_HANDOFF_RELEASE(p) ((void)(p))
#define TS_HANDOFF_ACQUIRE(p) ((void)(p))
#endif

namespace ts::updater {

namespace {

// Indexed by TThreadPriority's order, tpIdle to tpTimeCritical; ApplyOsPriority negates the entry
// into a nice value, so tpTimeCritical's 15 becomes nice -15.
constexpr int kPriorityTable[] = {-15, -2, -1, 0, 1, 2, 15};

// One pending call of a worker on the user-interface thread.
struct Call {
  // Pending until served; Running only while Serve runs fn; Done and Cancelled are final, and the
  // worker waiting in RunOnUi wakes on either.
  enum class State { Pending, Running, Done, Cancelled };
  std::function<void()> fn;
  State state = State::Pending;
  std::exception_ptr error;
};

}  // namespace

// State shared by a worker object and its thread; the thread keeps it alive after a stop.
struct WorkerCore {
  // Guards every field below except running; cv wakes RunOnUi waiting on a call and WaitForEnd
  // waiting on ended.
  std::mutex m;
  std::condition_variable cv;
  bool terminated = false;
  bool started = false;
  // Starts at 1 because a worker is created suspended; the Resume that brings it to 0 starts the
  // thread, once.
  int suspendCount = 1;
  bool ended = false;
  // Atomic so Running() reads it without the lock; true only around the work handler, false again
  // while finish runs.
  std::atomic<bool> running{false};
  int returnValue = 0;
  int osPriority = 0;
  pid_t tid = 0;
  bool catchExceptions = true;
  // Shared with the owner, so a detached or retired thread can see the owner's destruction without
  // touching the owner.
  std::shared_ptr<std::atomic<bool>> ownerDestroying;
  std::function<void()> work, exception, finish;
  // The call the worker waits for; at most one, since the worker blocks in RunOnUi until it ends.
  std::shared_ptr<Call> pending;
  std::function<void()> stopHook;
  QThread* uiThread = nullptr;

  bool StoppedLocked() const { return terminated || ownerDestroying->load(); }

  // Marks the worker stopped: drops a call not yet served and runs the stop hook.
  void Terminate() {
    // The hook is copied under the lock and run after it is released, because a hook may call
    // StopRequested, which takes the same non-recursive mutex. A call already Running is left to
    // finish.
    std::function<void()> hook;
    {
      std::lock_guard lock(m);
      terminated = true;
      if (pending && pending->state == Call::State::Pending)
        pending->state = Call::State::Cancelled;
      hook = stopHook;
    }
    cv.notify_all();
    if (hook) hook();
  }

  // The destructors use this to avoid joining a thread that waits for the very call they are
  // running inside.
  bool InsideOwnCall() {
    std::lock_guard lock(m);
    return pending && pending->state == Call::State::Running;
  }
};

namespace {

// Set by ThreadMain for its own thread, empty elsewhere; lets the static members find the calling
// worker.
thread_local std::shared_ptr<WorkerCore> tCurrentCore;

constexpr QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::User + 0x0FFF);
constexpr QEvent::Type kReleaseEvent = static_cast<QEvent::Type>(QEvent::User + 0x0FFE);

// Carries one call to the hidden object. A call event that Qt drops undelivered cancels its
// call, so its worker never waits forever.
class CallEvent : public QEvent {
 public:
  CallEvent(std::shared_ptr<WorkerCore> core, std::shared_ptr<Call> call)
      : QEvent(kCallEvent), core_(std::move(core)), call_(std::move(call)) {}
  // After Serve the state is already final, so this only changes a call whose event was never
  // served.
  ~CallEvent() override {
    {
      std::lock_guard lock(core_->m);
      if (call_->state == Call::State::Pending) call_->state = Call::State::Cancelled;
    }
    core_->cv.notify_all();
  }
  // The call is claimed under the lock so Terminate can no longer cancel it, then fn runs unlocked
  // so it may use or destroy its worker; its exception is stored rather than let through Qt's
  // dispatch.
  void Serve() {
    {
      std::lock_guard lock(core_->m);
      if (call_->state != Call::State::Pending) return;
      if (core_->StoppedLocked()) {
        call_->state = Call::State::Cancelled;
        return;
      }
      call_->state = Call::State::Running;
    }
    std::exception_ptr error;
    try {
      call_->fn();
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard lock(core_->m);
      call_->error = error;
      call_->state = Call::State::Done;
    }
    core_->cv.notify_all();
  }

 private:
  std::shared_ptr<WorkerCore> core_;
  std::shared_ptr<Call> call_;
};

// The hidden object on the user-interface thread.
class ThreadWindow : public QObject {
 public:
  bool event(QEvent* e) override;
};

// Guards gWindow and gWindowUsers, the count of live TupEventThread objects; RunOnUi takes it
// before a worker's m, never the other way.
std::mutex gWindowLock;
ThreadWindow* gWindow = nullptr;
int gWindowUsers = 0;

// The object is made on the calling thread, where Qt then delivers its events, so the first worker
// must be made on the user-interface thread.
void AcquireWindow() {
  std::lock_guard lock(gWindowLock);
  if (!gWindow) gWindow = new ThreadWindow();
  ++gWindowUsers;
}

// No deletion here: a release event is posted behind any call events already queued, and the
// object is deleted on its own thread.
void ReleaseWindow() {
  std::lock_guard lock(gWindowLock);
  if (--gWindowUsers == 0 && gWindow) {
    auto* event = new QEvent(kReleaseEvent);
    TS_HANDOFF_RELEASE(event);
    QCoreApplication::postEvent(gWindow, event);
  }
}

bool ThreadWindow::event(QEvent* e) {
  TS_HANDOFF_ACQUIRE(e);
  if (e->type() == kCallEvent) {
    static_cast<CallEvent*>(e)->Serve();
    return true;
  }
  if (e->type() == kReleaseEvent) {
    std::lock_guard lock(gWindowLock);
    // A worker made after the release was posted keeps the object: 1 to 0 posts a release, a new
    // worker makes it 1, and the release does nothing; a release for an older object is ignored
    // too.
    if (gWindowUsers == 0 && gWindow == this) {
      gWindow = nullptr;
      deleteLater();
    }
    return true;
  }
  return QObject::event(e);
}

// Negated because a higher priority is a lower nice value: tpHighest's 2 becomes nice -2.
void ApplyOsPriority(pid_t tid, int os) {
  // Best effort: raising a thread's priority needs privileges the process may not have.
  if (tid != 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), -os);
}

// Runs `fn` on the user-interface thread for the calling worker and waits for the outcome.
// Returns the exception `fn` raised, if any.
std::exception_ptr RunOnUi(const std::shared_ptr<WorkerCore>& core, std::function<void()> fn) {
  // A stopped worker registers nothing and returns no error, so fn never runs.
  auto call = std::make_shared<Call>();
  call->fn = std::move(fn);
  {
    std::lock_guard lock(core->m);
    if (core->StoppedLocked()) return nullptr;
    core->pending = call;
  }
  {
    // Posting under gWindowLock keeps gWindow from being cleared between the check and the post;
    // without the object the call is cancelled at once so the wait below ends.
    std::lock_guard lock(gWindowLock);
    if (gWindow) {
      auto* event = new CallEvent(core, call);
      TS_HANDOFF_RELEASE(event);
      QCoreApplication::postEvent(gWindow, event);
    } else {
      std::lock_guard coreLock(core->m);
      call->state = Call::State::Cancelled;
    }
  }
  // Woken by Serve, the CallEvent destructor or Terminate; a cancelled call returns an empty
  // error.
  std::unique_lock lock(core->m);
  core->cv.wait(lock, [&] {
    return call->state == Call::State::Done || call->state == Call::State::Cancelled;
  });
  core->pending.reset();
  return call->error;
}

bool CatchingExceptions(WorkerCore& core) {
  std::lock_guard lock(core.m);
  return core.catchExceptions;
}

bool Stopped(WorkerCore& core) {
  std::lock_guard lock(core.m);
  return core.StoppedLocked();
}

// The tid and stored priority are set first, so a priority chosen before start takes effect. Work
// is skipped if the worker was stopped before it began; a work exception goes to the exception
// handler on the user-interface thread, and anything that handler throws is dropped.
void ThreadMain(std::shared_ptr<WorkerCore> core) {
  tCurrentCore = core;
  // The handlers as they were at the start: the owner may set new ones for its next worker
  // while this one still runs.
  std::function<void()> work, exception, finish;
  bool catchExceptions = true;
  {
    std::lock_guard lock(core->m);
    core->tid = static_cast<pid_t>(::syscall(SYS_gettid));
    ApplyOsPriority(core->tid, core->osPriority);
    work = core->work;
    exception = core->exception;
    finish = core->finish;
    catchExceptions = core->catchExceptions;
  }
  core->running = true;
  if (work && !Stopped(*core)) {
    if (catchExceptions) {
      try {
        work();
      } catch (...) {
        if (exception && !Stopped(*core)) RunOnUi(core, exception);
      }
    } else {
      work();
    }
  }
  core->running = false;
  // Finish runs on the user-interface thread after work; with CatchExceptions its exception is
  // passed to the exception handler, otherwise it is thrown again here.
  if (finish && !Stopped(*core)) {
    const auto error = RunOnUi(core, finish);
    if (error && !catchExceptions) std::rethrow_exception(error);
    if (error && exception && !Stopped(*core)) RunOnUi(core, exception);
  }
  {
    // ended is set last, and the hook is cleared so a later Terminate, such as the destructor's,
    // does not run the hook of a finished worker.
    std::lock_guard lock(core->m);
    core->ended = true;
    core->stopHook = nullptr;
  }
  core->cv.notify_all();
  tCurrentCore.reset();
}

}  // namespace

int OsPriorityOf(TThreadPriority priority) { return kPriorityTable[static_cast<int>(priority)]; }

// Keeps the last match; the entries are distinct, so at most one matches, and a value such as 5
// yields tpNormal.
TThreadPriority PriorityFromOs(int os) {
  TThreadPriority result = TThreadPriority::tpNormal;
  for (int i = 0; i < 7; ++i) {
    if (kPriorityTable[i] == os) result = static_cast<TThreadPriority>(i);
  }
  return result;
}

bool ThreadWindowExists() {
  std::lock_guard lock(gWindowLock);
  return gWindow != nullptr;
}

// --- TupEventThread ---

TupEventThread::TupEventThread(TupCustomThread& owner)
    : owner_(owner), core_(std::make_shared<WorkerCore>()) {
  // Registers first so the hidden object exists before this worker's thread can post to it.
  AcquireWindow();
  core_->ownerDestroying = owner.destroying_;
  core_->uiThread = QThread::currentThread();
}

// Terminate cancels a call not yet served and makes Serve cancel later ones, so the thread stops
// waiting on the user-interface thread and can be joined.
TupEventThread::~TupEventThread() {
  if (thread_.joinable()) {
    core_->Terminate();
    if (core_->InsideOwnCall()) {
      // Destroyed from the very handler its thread waits for: the thread ends by itself once
      // the handler returns, and it holds everything it still uses.
      thread_.detach();
    } else {
      WaitForEnd();
    }
  }
  ReleaseWindow();
}

// Handlers and priority are copied before the stop; CatchExceptions is read from the owner at
// Resume instead. The old thread goes to the owner rather than being joined, so Kill does not
// block; the moved-from thread_ is not joinable, so this object's destructor then waits for
// nothing.
std::unique_ptr<TupEventThread> TupEventThread::KillAndReplace() {
  auto fresh = std::make_unique<TupEventThread>(owner_);
  {
    std::lock_guard lock(core_->m);
    fresh->core_->osPriority = core_->osPriority;
    fresh->core_->work = core_->work;
    fresh->core_->exception = core_->exception;
    fresh->core_->finish = core_->finish;
  }
  core_->Terminate();
  if (thread_.joinable()) owner_.Retire(core_, std::move(thread_));
  return fresh;
}

// Only raises the count: a thread already started keeps running.
void TupEventThread::Suspend() {
  std::lock_guard lock(core_->m);
  ++core_->suspendCount;
}

// A Resume at 0 does nothing. Example: two Suspends from the initial 1 make 3, and three Resumes
// are needed to start.
void TupEventThread::Resume() {
  bool start = false;
  {
    std::lock_guard lock(core_->m);
    if (core_->suspendCount == 0) return;
    if (--core_->suspendCount == 0 && !core_->started && !core_->terminated) {
      core_->started = true;
      core_->catchExceptions = owner_.CatchExceptions;
      start = true;
    }
  }
  if (start) thread_ = std::thread(ThreadMain, core_);
}

bool TupEventThread::Suspended() const {
  std::lock_guard lock(core_->m);
  return core_->suspendCount > 0;
}

bool TupEventThread::Running() const { return core_->running.load(); }

int TupEventThread::WaitForEnd() {
  if (!thread_.joinable()) return 0;
  // A plain join here could deadlock with a worker blocked in RunOnUi, so posted call events are
  // served every 5 ms until ended is set.
  if (QThread::currentThread() == core_->uiThread) {
    std::unique_lock lock(core_->m);
    while (!core_->ended) {
      lock.unlock();
      QCoreApplication::sendPostedEvents(nullptr, kCallEvent);
      lock.lock();
      core_->cv.wait_for(lock, std::chrono::milliseconds(5));
    }
  }
  thread_.join();
  std::lock_guard lock(core_->m);
  return core_->returnValue;
}

TThreadPriority TupEventThread::Priority() const {
  std::lock_guard lock(core_->m);
  return PriorityFromOs(core_->osPriority);
}

void TupEventThread::SetPriority(TThreadPriority priority) {
  SetOsPriority(OsPriorityOf(priority));
}

// Stored for ThreadMain to apply at start; applied at once only while the work handler runs.
void TupEventThread::SetOsPriority(int os) {
  std::lock_guard lock(core_->m);
  core_->osPriority = os;
  if (core_->running) ApplyOsPriority(core_->tid, os);
}

// --- TupCustomThread ---

TupCustomThread::TupCustomThread()
    : destroying_(std::make_shared<std::atomic<bool>>(false)),
      worker_(std::make_unique<TupEventThread>(*this)) {}

// The flag goes up first so every worker, current or retired, reads as stopped. Retired threads
// are already stopped and need nothing served, except one inside its own call, which is detached.
TupCustomThread::~TupCustomThread() {
  destroying_->store(true);
  worker_.reset();
  for (auto& r : retired_) {
    if (r.core->InsideOwnCall()) {
      r.thread.detach();
    } else {
      r.thread.join();
    }
  }
}

// Every Start replaces the worker, even a fresh suspended one; ended retired threads are joined
// first so the list does not grow.
bool TupCustomThread::Start() {
  ReapEnded();
  worker_ = worker_->KillAndReplace();
  worker_->Resume();
  return true;
}

void TupCustomThread::Suspend() { worker_->Suspend(); }

void TupCustomThread::Kill() {
  worker_ = worker_->KillAndReplace();
  ReapEnded();
}

bool TupCustomThread::IsRunning() const { return worker_->Running(); }

void TupCustomThread::Loaded() {
  if (InitiallySuspended) {
    if (!worker_->Suspended()) worker_->Suspend();
  } else {
    worker_->Resume();
  }
}

TThreadPriority TupCustomThread::ThreadPriority() const { return worker_->Priority(); }

void TupCustomThread::SetThreadPriority(TThreadPriority priority) {
  worker_->SetPriority(priority);
}

// Uses the calling thread's own core, not worker_, so a retired worker's call stays tied to its
// stopped core and is dropped.
void TupCustomThread::CallOnUiThread(const std::function<void()>& fn) {
  if (!tCurrentCore) {
    if (QThread::currentThread() != worker_->core_->uiThread) {
      throw std::logic_error("CallOnUiThread from a thread that is no worker");
    }
    if (!Destroying()) fn();
    return;
  }
  const auto error = RunOnUi(tCurrentCore, fn);
  if (error && !CatchingExceptions(*tCurrentCore)) std::rethrow_exception(error);
}

void TupCustomThread::CallFromWorker(const std::function<void()>& fn) {
  if (!tCurrentCore) return;
  const auto error = RunOnUi(tCurrentCore, fn);
  if (error && !CatchingExceptions(*tCurrentCore)) std::rethrow_exception(error);
}

bool TupCustomThread::StopRequested() {
  WorkerCore* core = tCurrentCore.get();
  return core && Stopped(*core);
}

// When the worker is already stopped the hook runs at once on this worker thread, outside the
// lock.
void TupCustomThread::SetStopHook(std::function<void()> hook) {
  WorkerCore* core = tCurrentCore.get();
  if (!core) return;
  bool runNow = false;
  {
    std::lock_guard lock(core->m);
    core->stopHook = hook;
    runNow = core->StoppedLocked() && hook;
  }
  if (runNow) hook();
}

// A running thread keeps the copies it took at start; KillAndReplace carries these to the next
// worker.
void TupCustomThread::SetWorkHandler(std::function<void()> handler) {
  std::lock_guard lock(worker_->core_->m);
  worker_->core_->work = std::move(handler);
}

void TupCustomThread::SetExceptionHandler(std::function<void()> handler) {
  std::lock_guard lock(worker_->core_->m);
  worker_->core_->exception = std::move(handler);
}

void TupCustomThread::SetFinishHandler(std::function<void()> handler) {
  std::lock_guard lock(worker_->core_->m);
  worker_->core_->finish = std::move(handler);
}

bool TupCustomThread::Destroying() const { return destroying_->load(); }

void TupCustomThread::Retire(std::shared_ptr<WorkerCore> core, std::thread thread) {
  retired_.push_back({std::move(core), std::move(thread)});
}

// Joins only threads whose ended flag is set, which have nothing left but to return; others stay
// for a later call or the destructor.
void TupCustomThread::ReapEnded() {
  for (auto it = retired_.begin(); it != retired_.end();) {
    bool ended;
    {
      std::lock_guard lock(it->core->m);
      ended = it->core->ended;
    }
    if (ended) {
      it->thread.join();
      it = retired_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ts::updater
