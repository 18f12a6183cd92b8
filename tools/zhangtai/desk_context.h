// What every view of the desk shares: the installation, the database, the operator signed
// in, and how the desk asks the user (replaced by the tests and the screenshot mode so that
// no modal box waits for a user who is not there).
//
// Threading: GUI thread only.
#pragma once

#include <QString>
#include <functional>

#include "register/database.h"
#include "register/installation.h"
#include "register/operators.h"

namespace zhangtai {

struct DeskPrompts {
  // A failure or refusal the user must read.
  std::function<void(const QString& text)> warning;
  // A yes/no question (did the bill come out right, print a possible duplicate, ...).
  std::function<bool(const QString& text)> ask;
  // The reason for voiding a number; empty: cancelled.
  std::function<QString(const QString& question)> reason;
};

struct DeskContext {
  Installation installation;
  Database& db;
  Operator who;
  DeskPrompts prompts;
};

// Prompts that open message boxes over `parent`.
DeskPrompts InteractivePrompts(class QWidget* parent);

}  // namespace zhangtai
