/*
 * Tests for TupCustomThread, checking which thread each handler runs on. Work runs on a worker
 * thread, while finish, exception and CallOnUiThread handlers run on the UI thread. That thread
 * waits with SpinUntil and SpinFor; WaitFlag only sleeps. The tests cover a second Start replacing
 * the worker, Kill from a UI handler, destroying the owner while its worker waits, the stop hook,
 * priority mapping, and the lifetime of the shared thread window.
 */
#include "updater/upThread.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "updater/testing/test_support.h"

namespace ts::updater {
namespace {

using testing::SpinFor;
using testing::SpinUntil;

// Registered once for the whole binary; the pointer is kept only for the side effect.
[[maybe_unused]] auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new testing::QtEnvironment<>);

// Waits (without serving events) until the flag is set.
void WaitFlag(const std::atomic<bool>& flag) {
  // At most 2000 sleeps of 1 ms, about two seconds, and it returns silently on timeout. Since it
  // serves no events, UI calls posted by the worker stay pending meanwhile.
  for (int i = 0; i < 2000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(TupCustomThread, WorkRunsOnItsOwnThreadAndFinishOnTheUiThread) {
  TupCustomThread owner;
  std::atomic<bool> workOnOtherThread{false};
  QThread* finishThread = nullptr;
  bool finished = false;
  QThread* ui = QThread::currentThread();
  owner.SetWorkHandler([&] { workOnOtherThread = QThread::currentThread() != ui; });
  owner.SetFinishHandler([&] {
    finishThread = QThread::currentThread();
    finished = true;
  });
  EXPECT_TRUE(owner.Start());
  ASSERT_TRUE(SpinUntil([&] { return finished; }));
  EXPECT_TRUE(workOnOtherThread);
  EXPECT_EQ(finishThread, ui);
  // Either end state is accepted once finish has run: a suspended worker or an owner no longer
  // running.
  EXPECT_TRUE(owner.Worker().Suspended() || !owner.IsRunning());
}

TEST(TupCustomThread, StartTwiceStopsTheFirstWorkerBeforeTheSecondRuns) {
  TupCustomThread owner;
  std::atomic<int> completed{0}, stopped{0};
  int finishes = 0;
  owner.SetWorkHandler([&] {
    for (int i = 0; i < 100; ++i) {
      if (TupCustomThread::StopRequested()) {
        ++stopped;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ++completed;
  });
  owner.SetFinishHandler([&] { ++finishes; });
  owner.Start();
  // The first worker checks StopRequested every 2 ms, so it stops early and only the second worker
  // completes and finishes.
  owner.Start();
  ASSERT_TRUE(SpinUntil([&] { return finishes == 1; }));
  // Gives a late, unexpected second finish time to show up before the counts are checked.
  SpinFor(100);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_LE(stopped, 1);  // the first worker may be stopped before its work began
}

TEST(TupCustomThread, DestroyingTheOwnerDropsTheHandlerItsWorkerWaitsFor) {
  std::atomic<bool> calling{false};
  bool handlerRan = false, finishRan = false;
  {
    TupCustomThread owner;
    owner.SetWorkHandler([&] {
      calling = true;
      owner.CallOnUiThread([&] { handlerRan = true; });
    });
    owner.SetFinishHandler([&] { finishRan = true; });
    owner.Start();
    WaitFlag(calling);
    // Lets the worker block inside CallOnUiThread before the owner is destroyed; the block ends
    // here without serving UI events.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }  // must not hang
  SpinFor(50);
  EXPECT_FALSE(handlerRan);
  EXPECT_FALSE(finishRan);
}

TEST(TupCustomThread, AWorkerStoppedFromTheHandlerItWaitsForRunsNoFurtherHandler) {
  TupCustomThread owner;
  int first = 0, second = 0, finishes = 0;
  std::atomic<int> runs{0};
  owner.SetWorkHandler([&] {
    const int run = ++runs;
    owner.CallOnUiThread([&] {
      ++first;
      // Only run 1 kills itself; the replacement worker's run 2 goes through both calls.
      if (run == 1) owner.Kill();
    });
    owner.CallOnUiThread([&] { ++second; });
  });
  owner.SetFinishHandler([&] { ++finishes; });
  owner.Start();
  ASSERT_TRUE(SpinUntil([&] { return first == 1; }));
  SpinFor(100);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(finishes, 0);
  // The replacement worker carries the handlers and runs them all.
  owner.Start();
  ASSERT_TRUE(SpinUntil([&] { return finishes == 1; }));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
}

TEST(TupCustomThread, ExceptionsAreCaughtAndReportedOnTheUiThread) {
  TupCustomThread owner;
  QThread* ui = QThread::currentThread();
  int exceptions = 0, finishes = 0;
  bool reportedOnUi = false;
  owner.SetWorkHandler([&] {
    // Only the work's exception reaches the exception handler, so the count is 1.
    owner.CallOnUiThread([] { throw std::runtime_error("handler"); });  // caught and dropped
    throw std::runtime_error("work");
  });
  owner.SetExceptionHandler([&] {
    ++exceptions;
    reportedOnUi = QThread::currentThread() == ui;
  });
  owner.SetFinishHandler([&] { ++finishes; });
  owner.Start();
  ASSERT_TRUE(SpinUntil([&] { return finishes == 1; }));
  EXPECT_EQ(exceptions, 1);
  EXPECT_TRUE(reportedOnUi);
}

TEST(TupCustomThread, StopHookRunsWhenTheWorkerIsStopped) {
  TupCustomThread owner;
  std::atomic<bool> hooked{false}, released{false};
  owner.SetWorkHandler([&] {
    // Kill calls this hook, which releases the busy loop below; the check after Kill expects it to
    // have run by then.
    TupCustomThread::SetStopHook([&] { released = true; });
    hooked = true;
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  owner.Start();
  WaitFlag(hooked);
  owner.Kill();
  EXPECT_TRUE(released);
}

TEST(TupCustomThread, PriorityReadsBackThroughTheTable) {
  TupCustomThread owner;
  owner.SetThreadPriority(TThreadPriority::tpHighest);
  EXPECT_EQ(owner.ThreadPriority(), TThreadPriority::tpHighest);
  owner.Start();  // the fresh worker keeps the priority
  EXPECT_EQ(owner.ThreadPriority(), TThreadPriority::tpHighest);
  // A raw OS value is mapped back through the table: 7 reads as tpNormal, -15 as tpIdle.
  owner.Worker().SetOsPriority(7);
  EXPECT_EQ(owner.ThreadPriority(), TThreadPriority::tpNormal);
  EXPECT_EQ(PriorityFromOs(-15), TThreadPriority::tpIdle);
  EXPECT_EQ(OsPriorityOf(TThreadPriority::tpTimeCritical), 15);
}

TEST(ThreadWindow, GoesAwayThroughThePostedReleaseAfterTheLastWorker) {
  // Lets releases posted by earlier tests be handled before this test starts.
  SpinFor(20);
  {
    TupCustomThread owner;
    EXPECT_TRUE(ThreadWindowExists());
  }
  EXPECT_TRUE(ThreadWindowExists());  // the release is posted, not handled yet
  {
    TupCustomThread early;  // made before the release is handled: keeps the object
    SpinFor(20);
    EXPECT_TRUE(ThreadWindowExists());
  }
  // Allows up to 2000 ms for the posted release to be handled after the last owner is gone.
  ASSERT_TRUE(SpinUntil([] { return !ThreadWindowExists(); }, 2000));
}

}  // namespace
}  // namespace ts::updater
