// The designer's edit history: every state of the document that an edit produced, as the
// control saves it (the template file's bytes) plus the values typed into the areas (which
// template files do not carry), and the undo and redo steps between those states.
//
// Threading: GUI thread of the designer only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pagina::designer {

// One state of the document.
struct DocumentState {
  QByteArray head;     // the template file up to the end of its enciphered XML block
  QByteArray picture;  // the rest of the file: the picture block (shared between states)
  QStringList values;  // the value of each area, in area order

  bool SameTemplate(const DocumentState& o) const {
    return head == o.head && picture == o.picture;
  }
  bool operator==(const DocumentState& o) const {
    return SameTemplate(o) && values == o.values;
  }
  QByteArray FileBytes() const { return head + picture; }

  // Splits the bytes of a saved template file. Nothing when they are too short for the
  // container's header or its XML length runs past the end.
  static std::optional<DocumentState> FromFile(const QByteArray& bytes, QStringList values);
};

// The undo and redo steps between document states. An edit is recorded with the state
// before and after it; consecutive edits of one mergeable kind (arrow-key nudges) become
// one step until Break() is called.
class EditHistory {
 public:
  explicit EditHistory(size_t limit = 200) : limit_(limit) {}

  // Records an edit that turned `before` into `after`.
  void Record(const QString& label, const DocumentState& before, const DocumentState& after,
              bool mergeable = false);
  // Ends a run of mergeable edits: the next edit starts a step of its own.
  void Break() { mergeOpen_ = false; }
  void Clear();

  bool CanUndo() const { return index_ > 0; }
  bool CanRedo() const { return index_ < steps_.size(); }
  QString UndoLabel() const { return CanUndo() ? steps_[index_ - 1].label : QString(); }
  QString RedoLabel() const { return CanRedo() ? steps_[index_].label : QString(); }

  // Steps back or forward; returns the state the document must take, or nothing.
  std::optional<DocumentState> Undo();
  std::optional<DocumentState> Redo();

 private:
  struct Step {
    QString label;
    DocumentState before;
    DocumentState after;
  };
  std::vector<Step> steps_;
  size_t index_ = 0;  // steps before it are done, from it on undone
  size_t limit_;
  bool mergeOpen_ = false;
};

}  // namespace pagina::designer
