/*
 * Builds small templates in memory and writes them to template files for tests, and delivers
 * synthesized mouse and wheel events to a widget through QApplication::sendEvent, so the widget's
 * handlers run before the call returns. Press, Move and Release share one helper and differ only
 * in the button state each event type carries; Wheel reports whether the event was accepted.
 */
#include "designer/testing/designer_test_util.h"

#include "template/sample_template.h"
#include "template/template_file.h"

namespace pagina::testing {

std::unique_ptr<TTemplate> MakeTemplate(double width, double height,
                                        std::initializer_list<AreaSpec> areas) {
  auto t = std::make_unique<TTemplate>();
  t->ID = "T1";
  t->Desc = "test form";
  t->Width = width;
  t->Height = height;
  t->FontName = "SimSun";
  t->FontSize = 5;
  t->IsDrawBack = false;
  // A 16 by 8 picture with three bytes per pixel, all white, encoded at quality 90.
  const std::vector<uint8_t> white(16 * 8 * 3, 0xFF);
  t->Picture.SetJpeg(EncodeJpeg(white, 16, 8, 90));
  for (const AreaSpec& s : areas) {
    auto a = std::make_unique<TArea>();
    a->ID = s.id;
    a->Desc = std::string("desc ") + s.id;
    a->Left = s.left;
    a->Top = s.top;
    a->Width = s.width;
    a->Height = s.height;
    a->AreaType = s.type;
    a->SplitCount = s.splitCount;
    a->IsPrint = s.isPrint;
    // Each area takes the template's font name, and the template's size index as its largest font
    // size.
    a->FontName = t->FontName;
    a->MaxFontSize = t->FontSize;
    t->Areas.push_back(std::move(a));
  }
  return t;
}

std::string WriteTemplateFile(const QTemporaryDir& dir, const TTemplate& tmpl, const char* name) {
  const std::string path = dir.filePath(name).toStdString();
  SaveTemplateFile(tmpl, path);
  return path;
}

namespace {
void SendMouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  const QPointF local(x, y);
  QMouseEvent ev(type, local, w->mapToGlobal(local), button, buttons, mods);
  QApplication::sendEvent(w, &ev);
}
}  // namespace

void Press(QWidget* w, int x, int y, Qt::KeyboardModifiers mods, Qt::MouseButton button) {
  // On press the pressed button also counts as held.
  SendMouse(w, QEvent::MouseButtonPress, x, y, button, button, mods);
}

void Move(QWidget* w, int x, int y, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  // A move has no button of its own; `buttons` says which are held during it.
  SendMouse(w, QEvent::MouseMove, x, y, Qt::NoButton, buttons, mods);
}

void Release(QWidget* w, int x, int y, Qt::KeyboardModifiers mods, Qt::MouseButton button) {
  // After a release no button is held.
  SendMouse(w, QEvent::MouseButtonRelease, x, y, button, Qt::NoButton, mods);
}

bool Wheel(QWidget* w, int delta, Qt::KeyboardModifiers mods) {
  const QPointF local(5, 5);
  QWheelEvent ev(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                 Qt::NoScrollPhase, false);
  // Cleared before sending, so the result tells whether a handler accepted the event.
  ev.setAccepted(false);
  QApplication::sendEvent(w, &ev);
  return ev.isAccepted();
}

}  // namespace pagina::testing
