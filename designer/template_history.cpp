// The designer's undo stack. See template_history.h.
#include "designer/template_history.h"

#include <initializer_list>

namespace pagina {

// Copies the template's own fields by assigning it to the TTemplateFields part, and each area by
// value. Overflow is then resized to the area count, so a shorter or empty list (the tests pass
// {}) is padded with false and a longer one is cut.
TemplateState TemplateState::Capture(const TTemplate& t, const std::vector<bool>& overflows) {
  TemplateState s;
  s.Form = t;
  s.Areas.reserve(t.Areas.size());
  for (const auto& a : t.Areas) s.Areas.push_back(*a);
  s.Overflow = overflows;
  s.Overflow.resize(s.Areas.size(), false);
  return s;
}

void TemplateState::ApplyTo(TTemplate& t) const {
  // Only the TTemplateFields part is assigned, so members TTemplate adds beyond it keep their
  // values.
  static_cast<TTemplateFields&>(t) = Form;
  t.Areas.clear();
  for (const TArea& a : Areas) t.Areas.push_back(std::make_unique<TArea>(a));
  // The index comes from Form and is checked against the restored areas: a state with two areas
  // and SelectedIndex 3 ends with -1.
  if (t.SelectedIndex < 0 || t.SelectedIndex >= static_cast<int32_t>(Areas.size())) {
    t.SelectedIndex = -1;
  }
}

namespace {

// Equal in the fields of the given uses, the template's and every area's.
bool Same(const TemplateState& a, const TemplateState& b, std::initializer_list<FieldUse> uses) {
  // Areas are compared by position, so the same areas in another order count as different.
  if (!SameFields(a.Form, b.Form, kTemplateFields, uses) || a.Areas.size() != b.Areas.size()) {
    return false;
  }
  for (size_t i = 0; i < a.Areas.size(); ++i) {
    if (!SameFields(a.Areas[i], b.Areas[i], kAreaFields, uses)) return false;
  }
  return true;
}

}  // namespace

bool TemplateState::SameDocument(const TemplateState& o) const {
  return Same(*this, o, {FieldUse::Stored});
}

bool TemplateState::SameContent(const TemplateState& o) const {
  return Same(*this, o, {FieldUse::Stored, FieldUse::Value});
}

// Redo is dropped on every call, even a merged one. A merged call keeps the first `before`, so
// five "Nudge" checkpoints undo in one step to the state before the first. Past the limit (500 by
// default) the oldest step goes.
void TemplateHistory::Checkpoint(const QString& label, TemplateState before, bool mergeable) {
  redo_.clear();
  if (mergeable && mergeOpen_ && label == mergeLabel_ && !undo_.empty()) return;
  mergeOpen_ = mergeable;
  mergeLabel_ = label;
  undo_.push_back({label, std::move(before)});
  if (undo_.size() > limit_) undo_.erase(undo_.begin());
}

void TemplateHistory::Clear() {
  undo_.clear();
  redo_.clear();
  mergeOpen_ = false;
}

std::optional<TemplateState> TemplateHistory::Undo(TemplateState current) {
  mergeOpen_ = false;
  while (!undo_.empty() && undo_.back().state.SameContent(current)) undo_.pop_back();
  if (undo_.empty()) return std::nullopt;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  // `current` goes onto redo under the same label, so Redo can come back to it.
  redo_.push_back({step.label, std::move(current)});
  return std::move(step.state);
}

std::optional<TemplateState> TemplateHistory::Redo(TemplateState current) {
  mergeOpen_ = false;
  while (!redo_.empty() && redo_.back().state.SameContent(current)) redo_.pop_back();
  if (redo_.empty()) return std::nullopt;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back({step.label, std::move(current)});
  return std::move(step.state);
}

}  // namespace pagina
