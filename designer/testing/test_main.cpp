// Test entry point: widgets need a QApplication before any test builds one.
#include <gtest/gtest.h>

#include <QApplication>

// Under ThreadSanitizer: Qt (not instrumented) scales images on its own pool threads and joins
// them in ways the sanitizer cannot see, so races whose stacks pass through Qt are Qt's to
// answer for; races in this project's code are still reported.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
  return "race:libQt6Gui.so\nrace:libQt6Core.so\n";
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
