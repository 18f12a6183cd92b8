// Saves the picture of one window of the X server in $DISPLAY as PNG, for the documentation:
// window_shot <window id> <file.png>. Exit code 0 when the file was written.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <string>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  if (argc != 3 || !app.primaryScreen()) return 2;
  const QPixmap picture = app.primaryScreen()->grabWindow(static_cast<WId>(std::stoull(argv[1])));
  return !picture.isNull() && picture.save(QString::fromLocal8Bit(argv[2]), "PNG", 9) ? 0 : 1;
}
