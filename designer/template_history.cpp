// The designer's undo stack. See template_history.h.
#include "designer/template_history.h"

#include <tuple>

namespace pagina {

namespace {

auto Stored(const TArea& a) {
  return std::tie(a.ID, a.Desc, a.AreaType, a.Align, a.WordsPerLine, a.LineCount, a.Left, a.Top,
                  a.Width, a.Height, a.SplitCount, a.IsAutoWrap, a.FontName, a.MaxFontSize,
                  a.IsPrint);
}

auto Form(const TemplateState& s) {
  return std::tie(s.ID, s.Desc, s.FontName, s.File, s.Width, s.Height, s.FontSize, s.IsDrawBack,
                  s.IsPrintBack);
}

}  // namespace

TemplateState TemplateState::Capture(const TTemplate& t, const std::vector<bool>& overflows) {
  TemplateState s;
  s.ID = t.ID;
  s.Desc = t.Desc;
  s.FontName = t.FontName;
  s.File = t.File;
  s.Width = t.Width;
  s.Height = t.Height;
  s.FontSize = t.FontSize;
  s.IsDrawBack = t.IsDrawBack;
  s.IsPrintBack = t.IsPrintBack;
  s.MultiSelected = t.MultiSelected;
  s.SelectedIndex = t.SelectedIndex;
  s.Areas.reserve(t.Areas.size());
  for (const auto& a : t.Areas) s.Areas.push_back(*a);
  s.Overflow = overflows;
  s.Overflow.resize(s.Areas.size(), false);
  return s;
}

void TemplateState::ApplyTo(TTemplate& t) const {
  t.ID = ID;
  t.Desc = Desc;
  t.FontName = FontName;
  t.File = File;
  t.Width = Width;
  t.Height = Height;
  t.FontSize = FontSize;
  t.IsDrawBack = IsDrawBack;
  t.IsPrintBack = IsPrintBack;
  t.MultiSelected = MultiSelected;
  t.Areas.clear();
  for (const TArea& a : Areas) t.Areas.push_back(std::make_unique<TArea>(a));
  t.SelectedIndex =
      SelectedIndex >= 0 && SelectedIndex < static_cast<int32_t>(Areas.size()) ? SelectedIndex : -1;
}

bool TemplateState::SameDocument(const TemplateState& o) const {
  if (Form(*this) != Form(o) || Areas.size() != o.Areas.size()) return false;
  for (size_t i = 0; i < Areas.size(); ++i) {
    if (Stored(Areas[i]) != Stored(o.Areas[i])) return false;
  }
  return true;
}

bool TemplateState::SameContent(const TemplateState& o) const {
  if (!SameDocument(o)) return false;
  for (size_t i = 0; i < Areas.size(); ++i) {
    if (Areas[i].Value != o.Areas[i].Value) return false;
  }
  return true;
}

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
