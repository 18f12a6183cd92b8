// The designer's undo stack: whole states of a template (everything but its picture, which a
// template keeps for its life), taken in memory before each edit, and the steps between them.
//
// Threading: the control's thread only. Plain data; no file is ever written.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "template/fields.h"

namespace pagina {

// A template's state without its picture: a copy of the template's own fields and of its
// areas (values, layout results and selection included). Both are whole copies of the
// model's records, so a field added to the model is carried without an edit here; what
// counts as a change is told by each field's use (template/fields.h).
struct TemplateState {
  TTemplateFields Form;
  std::vector<TArea> Areas;
  std::vector<bool> Overflow;  // per area: its last layout overflowed

  // `overflows` tells for each area whether its last layout overflowed.
  static TemplateState Capture(const TTemplate& t, const std::vector<bool>& overflows);
  // Puts the state into `t` (its picture untouched); areas are made anew.
  void ApplyTo(TTemplate& t) const;
  // Equal as a template file stores them (values, layout results and selection ignored).
  bool SameDocument(const TemplateState& o) const;
  // Equal in everything an undo step restores (the selection ignored).
  bool SameContent(const TemplateState& o) const;
};

class TemplateHistory {
 public:
  explicit TemplateHistory(size_t limit = 500) : limit_(limit) {}

  // `before` is the state the coming edit starts from.
  void Checkpoint(const QString& label, TemplateState before, bool mergeable);
  void EndMerge() { mergeOpen_ = false; }
  void Clear();

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  QString UndoLabel() const { return CanUndo() ? undo_.back().label : QString(); }
  QString RedoLabel() const { return CanRedo() ? redo_.back().label : QString(); }

  // Steps back from `current`: returns the state to take, skipping steps whose state equals
  // `current` (an edit that changed nothing); nothing when no step is left.
  std::optional<TemplateState> Undo(TemplateState current);
  std::optional<TemplateState> Redo(TemplateState current);

 private:
  struct Step {
    QString label;
    TemplateState state;
  };
  std::vector<Step> undo_, redo_;
  size_t limit_;
  bool mergeOpen_ = false;
  QString mergeLabel_;
};

}  // namespace pagina
