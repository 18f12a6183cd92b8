// The undo stack of template states: steps, merging of nudges, skipped empty steps, and what
// counts as a change of the document.
#include "designer/template_history.h"

#include <gtest/gtest.h>

#include "template/testing/field_values.h"

namespace pagina {
namespace {

// Form 200 by 100 with two areas at (10, 10), size 20 by 10, differing only in ID.
TTemplate TwoAreas() {
  TTemplate t;
  t.Width = 200;
  t.Height = 100;
  for (const char* id : {"A1", "A2"}) {
    t.Areas.push_back(
        std::make_unique<TArea>(TArea{.ID = id, .Left = 10, .Top = 10, .Width = 20, .Height = 10}));
  }
  return t;
}

// An empty overflow list, which Capture pads with false for each area.
TemplateState State(const TTemplate& t) { return TemplateState::Capture(t, {}); }

TEST(TemplateHistoryTest, UndoAndRedoWalkTheStatesInOrder) {
  TTemplate t = TwoAreas();
  TemplateHistory h;
  // The Move step holds Left 10; the Delete step holds Left 15 with both areas, before pop_back
  // removes one.
  h.Checkpoint("Move", State(t), false);
  t.Areas[0]->Left = 15;
  h.Checkpoint("Delete", State(t), false);
  t.Areas.pop_back();
  EXPECT_EQ(h.UndoLabel(), "Delete");

  // From one area this returns the Delete step's state (two areas, Left 15) and puts the one-area
  // state on redo under "Delete".
  auto s = h.Undo(State(t));
  ASSERT_TRUE(s);
  s->ApplyTo(t);
  EXPECT_EQ(t.Areas.size(), 2u);
  EXPECT_DOUBLE_EQ(t.Areas[0]->Left, 15);
  EXPECT_EQ(h.UndoLabel(), "Move");
  EXPECT_EQ(h.RedoLabel(), "Delete");
  h.Undo(State(t))->ApplyTo(t);
  EXPECT_DOUBLE_EQ(t.Areas[0]->Left, 10);
  // Both steps are used up, so Undo returns nothing.
  EXPECT_FALSE(h.Undo(State(t)));

  h.Redo(State(t))->ApplyTo(t);
  h.Redo(State(t))->ApplyTo(t);
  EXPECT_EQ(t.Areas.size(), 1u);
  EXPECT_FALSE(h.CanRedo());

  // A new edit after an undo drops the redo steps.
  h.Undo(State(t))->ApplyTo(t);
  h.Checkpoint("Resize", State(t), false);
  EXPECT_FALSE(h.CanRedo());
}

TEST(TemplateHistoryTest, ARunOfMergeableEditsIsOneStepUntilEnded) {
  TTemplate t = TwoAreas();
  TemplateHistory h;
  for (int i = 0; i < 5; ++i) {
    // The first call opens the merge and stores Left 10; the next four have the same label while
    // the merge is open, so they return early and store nothing.
    h.Checkpoint("Nudge", State(t), true);
    t.Areas[0]->Left += 0.1;
  }
  h.EndMerge();
  // After EndMerge the same label starts a new step holding Left 10.5; the edit below makes it
  // 11.5, so the undos go back to 10.5 and then 10.
  h.Checkpoint("Nudge", State(t), true);
  t.Areas[0]->Left += 1;
  h.Undo(State(t))->ApplyTo(t);
  EXPECT_NEAR(t.Areas[0]->Left, 10.5, 1e-9);
  h.Undo(State(t))->ApplyTo(t);
  EXPECT_NEAR(t.Areas[0]->Left, 10, 1e-9);
  EXPECT_FALSE(h.CanUndo());
}

TEST(TemplateHistoryTest, StepsThatChangedNothingAreSkipped) {
  TTemplate t = TwoAreas();
  TemplateHistory h;
  h.Checkpoint("Value", State(t), false);
  t.Areas[1]->Value = "42";
  // This step holds the state with value 42, equal in content to the current one, so Undo drops it
  // and takes the "Value" step.
  h.Checkpoint("Move", State(t), false);  // a drag that was refused
  h.Undo(State(t))->ApplyTo(t);
  EXPECT_EQ(t.Areas[1]->Value, "") << "one undo reaches the real change";
}

TEST(TemplateHistoryTest, ValuesAndSelectionAreNotPartOfTheDocument) {
  TTemplate t = TwoAreas();
  const TemplateState saved = State(t);
  t.Areas[0]->Value = "Li Lei";
  t.Areas[0]->Selected = true;
  t.SelectedIndex = 0;
  // Values and selection count for SameContent only; an ID is compared by both.
  EXPECT_TRUE(State(t).SameDocument(saved));
  EXPECT_FALSE(State(t).SameContent(saved));
  t.Areas[1]->ID = "A2,|x";
  EXPECT_FALSE(State(t).SameDocument(saved));
}

// Every field of every use is changed, so the state before and the state after differ in each
// field, and the checks below see each one restored by undo and redone by redo.
TEST(TemplateHistoryTest, EveryFieldComesBackByUndoAndRedo) {
  // Walked from the field descriptions: a field the snapshot forgot would fail here.
  TTemplate t = TwoAreas();
  const TemplateState before = State(t);
  TemplateHistory h;
  h.Checkpoint("Everything", State(t), false);
  for (FieldUse use : {FieldUse::Stored, FieldUse::Value, FieldUse::Layout, FieldUse::Selection}) {
    testing::ChangeFields<TTemplateFields>(t, kTemplateFields, use);
    for (auto& a : t.Areas) testing::ChangeFields(*a, kAreaFields, use);
  }
  // ApplyTo turns an index outside 0..1 into -1, so an index out of range here would not come back
  // by redo.
  t.SelectedIndex = 1;  // a valid index, as the view keeps it
  const TemplateState after = State(t);

  h.Undo(State(t))->ApplyTo(t);
  const TemplateState undone = State(t);
  h.Redo(State(t))->ApplyTo(t);
  const TemplateState redone = State(t);
  for (FieldUse use : {FieldUse::Stored, FieldUse::Value, FieldUse::Layout, FieldUse::Selection}) {
    testing::ExpectSameFields(undone.Form, before.Form, kTemplateFields, use, "undo");
    testing::ExpectSameFields(redone.Form, after.Form, kTemplateFields, use, "redo");
    for (size_t i = 0; i < 2; ++i) {
      testing::ExpectSameFields(undone.Areas[i], before.Areas[i], kAreaFields, use, "undo");
      testing::ExpectSameFields(redone.Areas[i], after.Areas[i], kAreaFields, use, "redo");
    }
  }
}

}  // namespace
}  // namespace pagina
