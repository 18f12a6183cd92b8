// The scripting part of comhost: reads script lines, calls the object's members through
// IDispatch, and reports each call as one JSON object. Single-threaded (the thread that
// created the object).
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/json.h"

namespace comhost {

// One script line taken apart: `Member arg ...` (a call) or `Member= value` (a put).
struct ScriptLine {
  std::string member;
  bool put = false;
  std::vector<ts::com::json::Value> args;
};

// Parses one line. Returns false with `error` set when the line is not of either form or an
// argument is not a JSON value. Blank lines and lines starting with '#' are not handed here.
bool ParseScriptLine(std::string_view line, ScriptLine* out, std::string* error);

// Runs every line of `script` against `object` and writes one JSON object per line to `out`:
// {"member", "hr", "result", "error", "events"}. Events fired at the object's default source
// interface during a call are listed by name. Returns the number of lines whose call failed.
int RunScript(ts::com::IDispatch* object, std::istream& script, std::ostream& out);

}  // namespace comhost
