/*
 * Splits saved template files into head and picture, and keeps undo and redo steps as before/after
 * state pairs, with an index marking where the done steps end; Record, Undo and Redo move that
 * index.
 */
#include "tools/pagina-designer/edit_history.h"

#include <cstring>

namespace pagina::designer {

std::optional<DocumentState> DocumentState::FromFile(const QByteArray& bytes,
                                                     QStringList values) {
  if (bytes.size() < 8) return std::nullopt;
  int32_t length = 0;
  // Bytes 4 to 7 give the XML block's length: 100 in a 300-byte file makes a 108-byte head and a
  // 192-byte picture.
  std::memcpy(&length, bytes.constData() + 4, sizeof length);  // little-endian container
  if (length < 0 || length > bytes.size() - 8) return std::nullopt;
  DocumentState s;
  s.head = bytes.left(8 + length);
  s.picture = bytes.mid(8 + length);
  s.values = std::move(values);
  return s;
}

void EditHistory::Record(const QString& label, const DocumentState& before,
                         const DocumentState& after, bool mergeable) {
  steps_.resize(index_);  // an edit after undoing drops the undone steps
  if (mergeable && mergeOpen_ && !steps_.empty() && steps_.back().label == label) {
    steps_.back().after = after;
    return;
  }
  steps_.push_back({label, before, after});
  // Past the limit the oldest step is dropped, so with a limit of 200 the 201st edit leaves 200
  // steps and index_ at 200.
  if (steps_.size() > limit_) steps_.erase(steps_.begin());
  index_ = steps_.size();
  mergeOpen_ = mergeable;
}

void EditHistory::Clear() {
  steps_.clear();
  index_ = 0;
  mergeOpen_ = false;
}

std::optional<DocumentState> EditHistory::Undo() {
  if (!CanUndo()) return std::nullopt;
  mergeOpen_ = false;
  return steps_[--index_].before;
}

std::optional<DocumentState> EditHistory::Redo() {
  if (!CanRedo()) return std::nullopt;
  mergeOpen_ = false;
  return steps_[index_++].after;
}

}  // namespace pagina::designer
