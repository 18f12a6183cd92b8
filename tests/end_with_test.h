// Processes a test starts end with the test, however it ends: called in a forked child
// before exec, it has the kernel send the child SIGTERM when the test process dies (a failed
// assertion, an uncaught exception, ctest's SIGKILL at the timeout), on top of the kill by
// pid the test's fixture does on its normal way out. Header-only.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace ts::testing {

// `test` is the test's pid, taken before the fork. The signal comes when the thread that
// forked ends, so children are started from the test's main thread.
inline void EndWithTest(pid_t test) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != test) ::_exit(127);  // the test ended before the line above took effect
}

}  // namespace ts::testing
