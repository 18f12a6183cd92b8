// Helpers shared by the design view's and the control's tests: small templates written to
// real template files in a temporary folder, and synthesized mouse and wheel events.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWidget>
#include <initializer_list>
#include <memory>
#include <string>

#include "template/model.h"

namespace pagina::testing {

struct AreaSpec {
  const char* id;
  double left, top, width, height;
  TxAreaType type = atText;
  int32_t splitCount = 0;
  bool isPrint = true;
};

// A template of the given size (mm) with areas, a small white picture, default font
// "SimSun" at size index 5 (the areas take the template's font).
std::unique_ptr<TTemplate> MakeTemplate(double width, double height,
                                        std::initializer_list<AreaSpec> areas);

// Writes `tmpl` as a template file inside `dir` and returns its path.
std::string WriteTemplateFile(const QTemporaryDir& dir, const TTemplate& tmpl,
                              const char* name = "t.tpl");

// Mouse events delivered straight to a widget (pixel coordinates of that widget).
void Press(QWidget* w, int x, int y, Qt::KeyboardModifiers mods = {},
           Qt::MouseButton button = Qt::LeftButton);
void Move(QWidget* w, int x, int y, Qt::KeyboardModifiers mods = {},
          Qt::MouseButtons buttons = Qt::NoButton);
void Release(QWidget* w, int x, int y, Qt::KeyboardModifiers mods = {},
             Qt::MouseButton button = Qt::LeftButton);
// One wheel message (delta in eighths of a degree, 120 per notch). Returns whether it was
// accepted by the widget or one of its parents.
bool Wheel(QWidget* w, int delta, Qt::KeyboardModifiers mods = {});

}  // namespace pagina::testing
