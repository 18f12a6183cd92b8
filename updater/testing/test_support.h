// Test helper for the updater's tests: one Qt application object for the test program and a
// way to run the event loop until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

#include <gtest/gtest.h>

namespace ts::updater::testing {

// Makes the test program's application object (App: QCoreApplication, or QApplication for
// tests that show widgets). Register it once per test program.
template <class App = QCoreApplication>
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!QCoreApplication::instance()) app_ = new App(argc_, argv_);
  }

 private:
  int argc_ = 1;
  char name_[16] = "updater_test";
  char* argv_[2] = {name_, nullptr};
  App* app_ = nullptr;
};

// Runs the event loop until `done` holds or `ms` milliseconds have passed; returns `done()`.
inline bool SpinUntil(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// Runs the event loop for `ms` milliseconds.
inline void SpinFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace ts::updater::testing
