// A host without a QApplication gets one from the COM layer, offscreen when there is no display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>

#include "platform/com/qt_application.h"

namespace {

TEST(EnsureApplication, CreatesAnOffscreenApplicationOnceWhenThereIsNoDisplay) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  ASSERT_TRUE(ts::com::EnsureApplication());
  QCoreApplication* app = QCoreApplication::instance();
  ASSERT_NE(qobject_cast<QApplication*>(app), nullptr);
  EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
  ASSERT_TRUE(ts::com::EnsureApplication());
  EXPECT_EQ(QCoreApplication::instance(), app);  // the same one, not a second
  QWidget widget;                                // widgets can be made now
  widget.resize(10, 10);
  EXPECT_EQ(widget.width(), 10);
}

}  // namespace
