// Qt side of the COM layer (target ts::comqt): controls are Qt widgets, so a control makes
// sure a QApplication exists before it builds its widget. Call from the thread that creates
// controls (the host's user-interface thread).
#pragma once

namespace ts::com {

// Returns normally when a QApplication exists; otherwise creates one for the rest of the
// process (it is never destroyed, and the Qt libraries stay loaded even when the control
// library that called this is unloaded). When there is no display (neither DISPLAY nor
// WAYLAND_DISPLAY set) and QT_QPA_PLATFORM is unset, the offscreen platform is chosen.
// Returns false when a QCoreApplication that is not a QApplication already exists (widgets
// cannot be made then).
bool EnsureApplication();

}  // namespace ts::com
