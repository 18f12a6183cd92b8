// Process set-up that drawing and printing need: a Qt GUI application object (fonts and
// printers live behind it) and the project's font aliases for the Windows faces templates
// name. Call from the thread that runs the GUI (the main thread of a command-line tool).
#pragma once

namespace ts::gdi {

// Makes sure a QGuiApplication exists. When none does, creates one that lives until the
// process ends; without a display (no DISPLAY or WAYLAND_DISPLAY) and without an explicit
// QT_QPA_PLATFORM it runs on the "offscreen" platform. Also installs the font aliases
// (InstallFontAliases). Safe to call repeatedly; a host's own QApplication is kept as it is.
void EnsureGuiApplication();

// Loads the project's font alias rules (Windows faces such as "宋体", "SimHei", "Arial" to
// installed fonts) into this process's fontconfig configuration, once. Returns false when
// fontconfig refused the rules (drawing still works, with fontconfig's own choice of face).
bool InstallFontAliases();

}  // namespace ts::gdi
