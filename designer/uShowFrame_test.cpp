// The design view driven by synthesized mouse and wheel events on the offscreen platform.
#include "designer/uShowFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "designer/testing/designer_test_util.h"
#include "designer/engine_bridge.h"
#include "render/draw.h"
#include "template/sample_template.h"

namespace pagina {
namespace {

using testing::AreaSpec;
using testing::MakeTemplate;
using testing::Move;
using testing::Press;
using testing::Release;
using testing::Wheel;

// A 200 x 100 mm form in a 1046 x 494 client area: 4.94 pixels per millimetre at zoom 100.
class ShowFrameTest : public ::testing::Test {
 protected:
  // The 1046 x 494 client area sets every pixel figure in these tests. The form's 100 mm height
  // fills 494 px, so the 200 mm width takes 988 px and 58 px of width are left over. The two
  // callbacks only count how often each event fires.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    frame_.resize(1046, 494);
    frame_.show();
    frame_.SelectedChange = [this](TShowFrame*) { ++selectedChanges_; };
    frame_.RuleChange = [this](TShowFrame*) { ++ruleChanges_; };
  }

  // Loads the template from a file written into the temporary folder. The counters are zeroed
  // afterwards, so each test counts only the events its own clicks and wheel turns cause.
  void Load(std::initializer_list<AreaSpec> areas, double w = 200, double h = 100) {
    auto t = MakeTemplate(w, h, areas);
    frame_.LoadTemplate(testing::WriteTemplateFile(dir_, *t), "");
    ASSERT_NE(frame_.CurrentTemplate(), nullptr);
    selectedChanges_ = ruleChanges_ = 0;
  }
  // Uses at(), so an index past the loaded areas throws instead of reading out of range.
  TArea& Area(int i) { return *frame_.CurrentTemplate()->Areas.at(i); }
  QWidget* Img() { return frame_.Image1(); }
  Qt::CursorShape Cursor() { return Img()->cursor().shape(); }
  // Press and release at one point with no move between them, so a click never drags an area, even
  // with CanModify set.
  void Click(int x, int y, Qt::KeyboardModifiers mods = {},
             Qt::MouseButton button = Qt::LeftButton) {
    Press(Img(), x, y, mods, button);
    Release(Img(), x, y, mods, button);
  }
  void Drag(int x0, int y0, int x1, int y1, Qt::MouseButton button = Qt::LeftButton) {
    Move(Img(), x0, y0);  // hover picks the zone
    Press(Img(), x0, y0, {}, button);
    Move(Img(), x1, y1, {}, button);
    Release(Img(), x1, y1, {}, button);
  }

  // dir_ is declared before frame_, so the frame is destroyed first and the folder holding its
  // template file outlives it.
  QTemporaryDir dir_;
  TShowFrame frame_;
  int selectedChanges_ = 0;
  int ruleChanges_ = 0;
};

// A1 (10,10)-(50,50) mm is (49,49)-(247,247) px; A2 overlaps its lower right corner.
const std::initializer_list<AreaSpec> kTwoOverlapping = {{"A1", 10, 10, 40, 40},
                                                         {"A2", 40, 30, 40, 10}};

// The fit keeps the form's 2:1 ratio inside 1046 x 494: 494 px for 100 mm gives 4.94 px/mm, and
// 988 px for 200 mm. Zoom 150 scales the image to 988 x 1.5 = 1482 by 494 x 1.5 = 741, while
// FitWidth stays at the zoom-100 size.
TEST_F(ShowFrameTest, FitsTheFormAndScalesTheImageWithTheZoom) {
  Load({{"A1", 10, 10, 40, 40}});
  frame_.Redraw();
  EXPECT_EQ(frame_.FitWidth, 988);
  EXPECT_EQ(frame_.FitHeight, 494);
  EXPECT_EQ(Img()->size(), QSize(988, 494));
  EXPECT_EQ(ruleChanges_, 1);
  frame_.Zoom = 150;
  frame_.Redraw();
  EXPECT_EQ(Img()->size(), QSize(1482, 741));
  EXPECT_EQ(frame_.FitWidth, 988) << "the fit does not depend on the zoom";
}

// A wheel notch of 120 is one zoom step of 50. Down at 100 stays at the lower clamp, up goes to
// 150, and up at 1000 stays at the upper clamp, where the image is 988 x 10 = 9880 by 494 x 10 =
// 4940. Each Ctrl-wheel counts two RuleChange events even when the zoom does not change.
TEST_F(ShowFrameTest, CtrlWheelZoomsInStepsAndClampsButStillRedraws) {
  Load({{"A1", 10, 10, 40, 40}});
  EXPECT_TRUE(Wheel(Img(), -120, Qt::ControlModifier));
  EXPECT_EQ(frame_.Zoom, 100);
  EXPECT_EQ(ruleChanges_, 2) << "redraw, relayout, redraw even at the clamp";
  EXPECT_TRUE(Wheel(Img(), 120, Qt::ControlModifier));
  EXPECT_EQ(frame_.Zoom, 150);
  frame_.Zoom = 1000;
  ruleChanges_ = 0;
  EXPECT_TRUE(Wheel(Img(), 120, Qt::ControlModifier));
  EXPECT_EQ(frame_.Zoom, 1000);
  EXPECT_EQ(ruleChanges_, 2);
  EXPECT_EQ(Img()->size(), QSize(9880, 4940));
}

// At zoom 100 the image fits the frame, so a plain wheel is not handled and nothing redraws. At
// 150 the image is 1482 x 741, larger than 1046 x 494, so both bars can scroll. Alt turns the
// wheel horizontal and a notch up moves 50 to 40. A delta of -360 still moves only 10, from 50 to
// 60.
TEST_F(ShowFrameTest, PlainWheelScrollsTenPixelsOnlyWhenZoomedIn) {
  Load({{"A1", 10, 10, 40, 40}});
  EXPECT_FALSE(Wheel(Img(), 120)) << "unhandled at zoom 100";
  EXPECT_EQ(ruleChanges_, 0);

  frame_.Zoom = 150;
  frame_.Redraw();
  frame_.horizontalScrollBar()->setValue(50);
  frame_.verticalScrollBar()->setValue(50);
  ruleChanges_ = 0;
  EXPECT_TRUE(Wheel(Img(), 120, Qt::AltModifier));
  EXPECT_EQ(frame_.horizontalScrollBar()->value(), 40);
  EXPECT_EQ(frame_.verticalScrollBar()->value(), 50);
  EXPECT_EQ(ruleChanges_, 1);
  EXPECT_TRUE(Wheel(Img(), -360));
  EXPECT_EQ(frame_.verticalScrollBar()->value(), 60) << "10 pixels whatever the delta";
  EXPECT_EQ(Img()->y(), -60) << "the image moves under the fixed frame";
}

// A1's right and bottom edges are at 50 mm = 247 px, and a click exactly there selects it. 248 px
// is 50.2 mm, which is outside A1 and, at 20.2 mm down, above A2's 30 mm top, so nothing is hit
// and the selection is cleared.
TEST_F(ShowFrameTest, ClickSelectsByMillimetreEdgesWithoutTolerance) {
  Load(kTwoOverlapping);
  Click(247, 100);  // exactly on A1's right edge (50 mm)
  EXPECT_EQ(frame_.CurrentTemplate()->SelectedIndex, 0);
  EXPECT_EQ(selectedChanges_, 2) << "SelectAt, then mouse up with an area selected";
  // The cursor is set back to the arrow before each further click, so that click is hit-tested
  // afresh rather than landing on the selected area's move zone, which would keep the old
  // selection.
  Img()->setCursor(Qt::ArrowCursor);
  Click(100, 247);  // exactly on A1's bottom edge (50 mm)
  EXPECT_EQ(frame_.CurrentTemplate()->SelectedIndex, 0);

  Img()->setCursor(Qt::ArrowCursor);
  Click(248, 100);  // one pixel right of A1
  EXPECT_EQ(frame_.CurrentTemplate()->SelectedIndex, -1);
  EXPECT_FALSE(Area(0).Selected);
}

// (230,170) px is (46.6,34.4) mm, inside A1 (10 to 50 mm both ways) and inside A2 (40 to 80 mm
// across, 30 to 40 mm down). The area earlier in the list is the one selected.
TEST_F(ShowFrameTest, EarlierAreaWinsInAnOverlap) {
  Load(kTwoOverlapping);
  Click(230, 170);  // inside both
  EXPECT_EQ(frame_.CurrentTemplate()->SelectedIndex, 0);
  EXPECT_TRUE(Area(0).Selected);
  EXPECT_FALSE(Area(1).Selected);
}

// The first click selects A1 and leaves the pointer in its move zone, shown by the size-all
// cursor. A click inside both areas then stays with A1 and leaves A2 unmarked.
TEST_F(ShowFrameTest, AClickOnAMoveZoneKeepsTheSelection) {
  Load(kTwoOverlapping);
  Click(100, 100);
  ASSERT_EQ(Cursor(), Qt::SizeAllCursor);
  Click(230, 170);  // inside A2 too, but the pointer is over the selection's move zone
  EXPECT_EQ(frame_.CurrentTemplate()->SelectedIndex, 0);
  EXPECT_FALSE(Area(1).Selected);
}

// Shift on the press alone, with A1 the only selected area, unselects it at once, before any
// release. The release then sees no selection.
TEST_F(ShowFrameTest, ShiftClickOnTheOnlySelectedAreaDeselectsIt) {
  Load(kTwoOverlapping);
  Click(100, 100);
  ASSERT_EQ(frame_.CurrentTemplate()->SelectedIndex, 0);
  selectedChanges_ = 0;
  Press(Img(), 100, 100, Qt::ShiftModifier);
  EXPECT_EQ(frame_.CurrentTemplate()->SelectedIndex, -1);
  EXPECT_EQ(frame_.HitZone, hzNone);
  EXPECT_EQ(Cursor(), Qt::ArrowCursor);
  EXPECT_EQ(selectedChanges_, 1);
  Release(Img(), 100, 100, Qt::ShiftModifier);
  EXPECT_EQ(selectedChanges_, 1) << "mouse up without a selection fires nothing";
}

TEST_F(ShowFrameTest, ShiftClickBuildsAMultipleSelectionThatMovesTogether) {
  // Editing must be allowed before the drags below can move anything. Shift-clicking the second
  // area adds it and sets MultiSelected.
  frame_.CanModify = true;
  // A1 (10,10)-(30,30) mm = (49,49)-(148,148) px; A2 (100,10)-(120,30) mm = (494,49)-(593,148).
  Load({{"A1", 10, 10, 20, 20}, {"A2", 100, 10, 20, 20}});
  Click(100, 100);
  Click(540, 100, Qt::ShiftModifier);
  ASSERT_TRUE(frame_.CurrentTemplate()->MultiSelected);
  ASSERT_TRUE(Area(0).Selected && Area(1).Selected);

  Move(Img(), 100, 100);
  EXPECT_EQ(Cursor(), Qt::SizeAllCursor);
  // 50 px is 10.1 mm, on A1's left edge at 49 px. With a single selection this would be a resize
  // zone; with several selected, the whole area is a move zone.
  Move(Img(), 50, 98);  // on A1's left edge: no resizing while several are selected
  EXPECT_EQ(Cursor(), Qt::SizeAllCursor);
  EXPECT_EQ(frame_.HitZone, hzInside);

  // Dragging by A2 moves every selected area by the same offset: 49 px is 49 x 200 / 988 = 9.92 mm
  // across and 49 x 100 / 494 = 9.92 mm down.
  Drag(540, 100, 540 + 49, 100 + 49);
  EXPECT_NEAR(Area(0).Left, 10 + 49 * 200.0 / 988, 1e-9);
  EXPECT_NEAR(Area(1).Left, 100 + 49 * 200.0 / 988, 1e-9);
  EXPECT_NEAR(Area(1).Top, 10 + 49 * 100.0 / 494, 1e-9);

  // A move that would push A1 across the left edge moves neither.
  const double l0 = Area(0).Left, l1 = Area(1).Left;
  // -150 px is -30.4 mm, which would take A1 from about 19.9 mm to about -10.4 mm. The whole move
  // is refused, so A2 stays put even though it alone would fit.
  Drag(540, 150, 540 - 150, 150);
  EXPECT_EQ(Area(0).Left, l0);
  EXPECT_EQ(Area(1).Left, l1);
}

TEST_F(ShowFrameTest, ResizingNeverLeavesASideAtTwoMillimetresOrLess) {
  frame_.CanModify = true;
  // A3 (120,60)-(160,80) mm = (593,296)-(790,395) px.
  Load({{"A3", 120, 60, 40, 20}});
  Click(700, 345);
  Move(Img(), 593, 345);
  ASSERT_EQ(frame_.HitZone, hzLeft);
  ASSERT_EQ(Cursor(), Qt::SizeHorCursor);
  Press(Img(), 593, 345);
  Move(Img(), 593 + 187, 345);  // width 40 - 37.854 = 2.146 mm: allowed
  EXPECT_NEAR(Area(0).Width, 40 - 187 * 200.0 / 988, 1e-9);
  const double w = Area(0).Width;
  for (int x = 781; x < 800; ++x) Move(Img(), x, 345);  // each step would go below 2 mm
  EXPECT_EQ(Area(0).Width, w);
  Release(Img(), 799, 345);
  EXPECT_GT(Area(0).Width, 2.0);
}

TEST_F(ShowFrameTest, DragLimitsPerZone) {
  frame_.CanModify = true;
  struct Row {
    const char* name;
    int hoverX, hoverY, toX, toY;
    THitZone zone;
    double left, top, width, height;  // expected afterwards
  };
  // A3 (120,60)-(160,80) mm = (593,296)-(790,395) px; 1 px = 200/988 mm across, 100/494 down.
  const double px = 200.0 / 988, py = 100.0 / 494;
  // The refused rows go past the form. 199 px right puts the right side at 160 + 40.28 = 200.28
  // mm, beyond 200 mm. 99 px down puts the bottom at 80 + 20.04 = 100.04 mm, beyond 100 mm. The
  // top-left corner moves two sides, so left and top fall by 10 px each while width and height
  // grow by the same.
  const Row rows[] = {
      {"move inside", 700, 320, 710, 330, hzInside, 120 + 10 * px, 60 + 10 * py, 40, 20},
      {"move onto the right edge is refused", 700, 320, 700 + 199, 320, hzInside, 120, 60, 40, 20},
      {"bottom edge grows", 691, 395, 691, 405, hzBottom, 120, 60, 40, 20 + 10 * py},
      {"bottom edge may not reach the form's edge", 691, 395, 691, 494, hzBottom, 120, 60, 40, 20},
      {"top-left corner", 593, 296, 583, 286, hzTopLeft, 120 - 10 * px, 60 - 10 * py, 40 + 10 * px,
       20 + 10 * py},
      {"bottom-right corner", 790, 395, 800, 400, hzBottomRight, 120, 60, 40 + 10 * px,
       20 + 5 * py},
  };
  // Each row reloads A3 at its starting place, selects it, hovers to pick the zone, then drags.
  // The expected box is worked out from px and py, the millimetres per pixel across and down.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Load({{"A3", 120, 60, 40, 20}});
    Click(700, 345);
    Move(Img(), r.hoverX, r.hoverY);
    ASSERT_EQ(frame_.HitZone, r.zone);
    Press(Img(), r.hoverX, r.hoverY);
    Move(Img(), r.toX, r.toY);
    Release(Img(), r.toX, r.toY);
    EXPECT_NEAR(Area(0).Left, r.left, 1e-9);
    EXPECT_NEAR(Area(0).Top, r.top, 1e-9);
    EXPECT_NEAR(Area(0).Width, r.width, 1e-9);
    EXPECT_NEAR(Area(0).Height, r.height, 1e-9);
  }
}

// The area starts 3 mm left of the form, at -15 px. While it is off the form, a drag 10 px further
// out is allowed: -3 - 2.02 = -5.02 mm. Dragging 50 px back in takes it to -5.02 + 10.12 = 5.1 mm,
// inside again. From then on, an 80 px drag left (-16.2 mm) would cross the edge and is refused.
TEST_F(ShowFrameTest, AnAreaOffTheFormCanBeDraggedAnywhereUntilItIsBackInside) {
  frame_.CanModify = true;
  // Left -3 mm: (-15,49)-(84,148) px.
  Load({{"OUT", -3, 10, 20, 20}});
  Click(40, 100);
  ASSERT_EQ(frame_.HitZone, hzInside);
  Drag(40, 100, 30, 100);  // further out
  EXPECT_NEAR(Area(0).Left, -3 - 10 * 200.0 / 988, 1e-9);
  Drag(30, 100, 80, 100);  // back in
  const double inside = Area(0).Left;
  EXPECT_GT(inside, 0);
  Drag(80, 100, 0, 100);  // now inside, so the edge holds
  EXPECT_EQ(Area(0).Left, inside);
}

// Without CanModify, a click still selects and hovering the left edge still shows the resize
// cursor, but a press, move and release change nothing.
TEST_F(ShowFrameTest, WithoutCanModifyClicksSelectAndCursorsShowButNothingMoves) {
  Load({{"A3", 120, 60, 40, 20}});
  Click(700, 345);
  EXPECT_EQ(frame_.CurrentTemplate()->SelectedIndex, 0);
  Move(Img(), 593, 345);
  EXPECT_EQ(Cursor(), Qt::SizeHorCursor);
  Press(Img(), 700, 345);
  Move(Img(), 720, 360);
  Release(Img(), 720, 360);
  EXPECT_EQ(Area(0).Left, 120);
  EXPECT_EQ(Area(0).Top, 60);
  EXPECT_EQ(Area(0).Width, 40);
}

// Each button gets a fresh load and an arrow cursor, selects with a click, then moves the area by
// 10 px (2.02 mm), as the left button would.
TEST_F(ShowFrameTest, RightAndMiddleButtonsSelectAndDragLikeTheLeft) {
  frame_.CanModify = true;
  for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
    Load({{"A3", 120, 60, 40, 20}});
    Img()->setCursor(Qt::ArrowCursor);
    Click(700, 345, {}, b);
    ASSERT_EQ(frame_.CurrentTemplate()->SelectedIndex, 0);
    Drag(700, 345, 710, 345, b);
    EXPECT_NEAR(Area(0).Left, 120 + 10 * 200.0 / 988, 1e-9);
  }
}

TEST_F(ShowFrameTest, HandleSizeFollowsTheAreaHeight) {
  // Expected handle sizes by area height in pixels. They rise with the height, reach 4 at 18 and
  // stay there, and fall to 0 at 6 and to -1 at 0.
  const std::pair<int, int> rows[] = {{10, 2}, {16, 3}, {18, 4}, {100, 4}, {6, 0}, {0, -1}};
  for (auto [h, k] : rows) EXPECT_EQ(HandleSize(h), k) << "height " << h;
}

// Before CanModify is set the handle outline is gray (128,128,128). Setting it turns the same
// pixel red with no reload, while (300,300), outside A1, stays white. On the dotted top edge, x =
// 103 is 54 px from the corner, exactly nine on-off periods of six, so it is on. x = 100 is 51 px
// in, the off half of its period.
TEST_F(ShowFrameTest, SelectedAreasGetHandlesRedWhenEditableGrayOtherwise) {
  Load({{"A1", 10, 10, 40, 40}});
  Click(100, 100);
  const QRect all(0, 0, Img()->width(), Img()->height());
  // Corner handle of (49,49) with K = 4: outline from (46,46).
  EXPECT_EQ(frame_.RenderRegion(all).pixelColor(46, 46), QColor(128, 128, 128));
  frame_.CanModify = true;
  EXPECT_EQ(frame_.RenderRegion(all).pixelColor(46, 46), QColor(Qt::red));
  EXPECT_EQ(frame_.RenderRegion(all).pixelColor(300, 300), QColor(Qt::white));
  // The dotted frame: three on, three off along the top edge from the corner at x = 49.
  EXPECT_EQ(frame_.RenderRegion(all).pixelColor(103, 49), QColor(Qt::black));
  EXPECT_EQ(frame_.RenderRegion(all).pixelColor(100, 49), QColor(Qt::white));
}

// At zoom 300 the image is 2964 x 1482. Rendering only the 700 x 260 part at (130,90) must give
// the same pixels as cropping the whole render, with split text and a selection drawn. Only the
// first five differing pixels are reported, but the count covers all of them.
TEST_F(ShowFrameTest, APartOfTheViewBitmapEqualsTheSameCropOfTheWhole) {
  Load({{"A1", 10, 10, 40, 40}, {"S", 60, 20, 80, 15, atSplitText, 8}});
  frame_.SetValue("A1", "12345");
  frame_.SetValue("S", "987654");
  Click(100, 100);
  frame_.Zoom = 300;
  frame_.Redraw();
  const QRect all(0, 0, Img()->width(), Img()->height());
  const QRect part(130, 90, 700, 260);
  const QImage whole = frame_.RenderRegion(all).copy(part);
  const QImage region = frame_.RenderRegion(part);
  int differing = 0;
  for (int y = 0; y < part.height(); ++y)
    for (int x = 0; x < part.width(); ++x)
      if (whole.pixel(x, y) != region.pixel(x, y) && differing++ < 5)
        ADD_FAILURE() << "pixel " << x + part.x() << "," << y + part.y();
  EXPECT_EQ(differing, 0);
}

// A 100 x 50 gradient JPEG is stretched over the form with IsDrawBack set, and at zoom 700 the
// image is 6916 x 3458. The parts are an interior one at odd offsets, the top-left corner and the
// bottom-right corner. Every channel of every pixel may differ from the whole render by at most 1.
TEST_F(ShowFrameTest, APartOfTheBackgroundMatchesTheWholeStretch) {
  auto t = MakeTemplate(200, 100, {{"A1", 10, 10, 40, 40}});
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) rgb.insert(rgb.end(), {uint8_t(x * 2), uint8_t(y * 5), 128});
  t->Picture.SetJpeg(EncodeJpeg(rgb, 100, 50, 95));
  t->IsDrawBack = true;
  frame_.LoadTemplate(testing::WriteTemplateFile(dir_, *t), "");
  frame_.Zoom = 700;
  frame_.Redraw();
  const QRect all(0, 0, Img()->width(), Img()->height());
  const QImage whole = frame_.RenderRegion(all);
  int worst = 0;
  for (const QRect part : {QRect(1233, 611, 517, 333), QRect(0, 0, 300, 200),
                           QRect(all.width() - 90, all.height() - 70, 90, 70)}) {
    const QImage region = frame_.RenderRegion(part);
    for (int y = 0; y < part.height(); ++y)
      for (int x = 0; x < part.width(); ++x) {
        const QColor a = whole.pixelColor(x + part.x(), y + part.y()), b = region.pixelColor(x, y);
        worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                          std::abs(a.blue() - b.blue())});
      }
  }
  EXPECT_LE(worst, 1) << "a part is stretched with the whole picture's scale and offset";
}

// Two areas share the identifier D, and SetValue gives the value to the later one only.
TEST_F(ShowFrameTest, SetValueKeepsOnlyThePrimaryMarkAndGivesDuplicatesTheLastOne) {
  Load({{"D", 10, 10, 20, 10},
        {"D", 40, 10, 20, 10},
        {"X", 70, 10, 20, 10},
        {"Y", 100, 10, 20, 10}});
  frame_.SetValue("D", "v");
  EXPECT_EQ(Area(0).Value, "");
  EXPECT_EQ(Area(1).Value, "v");

  // The state is set by hand: X is the primary selection and Y a second mark. SetValue on Y clears
  // Y's mark but not the primary's, and leaves SelectedIndex and MultiSelected alone.
  frame_.CurrentTemplate()->SelectedIndex = 2;
  frame_.CurrentTemplate()->MultiSelected = true;
  Area(2).Selected = true;
  Area(3).Selected = true;
  frame_.SetValue("Y", "w");
  EXPECT_EQ(Area(3).Value, "w");
  EXPECT_FALSE(Area(3).Selected);
  EXPECT_TRUE(Area(2).Selected);
  EXPECT_EQ(frame_.CurrentTemplate()->SelectedIndex, 2);
  EXPECT_TRUE(frame_.CurrentTemplate()->MultiSelected) << "left as it was";

  // With an identifier no area has, the primary's mark is cleared too, yet SelectedIndex still
  // names area 2.
  frame_.SetValue("nobody", "w");
  EXPECT_FALSE(Area(2).Selected) << "an unknown identifier clears every mark";
  EXPECT_EQ(frame_.CurrentTemplate()->SelectedIndex, 2);

  frame_.SetAutoWrap("X", 1);
  EXPECT_TRUE(Area(2).IsAutoWrap);
}

// Matching is exact: both D areas are marked, the lower-case one is not, the return is the last
// match's index, and no SelectedChange fires.
TEST_F(ShowFrameTest, SelectByIdMarksEveryMatchAndTheLastIsPrimary) {
  Load({{"D", 10, 10, 20, 10}, {"d", 40, 10, 20, 10}, {"D", 70, 10, 20, 10}});
  EXPECT_EQ(frame_.SelectById("D"), 2);
  EXPECT_TRUE(Area(0).Selected);
  EXPECT_FALSE(Area(1).Selected) << "case-sensitive";
  EXPECT_EQ(selectedChanges_, 0);
}

// Loading a missing file throws, but it leaves an empty template rather than none, with Loading
// cleared and nothing drawable. The redraw, click, Ctrl-wheel and resize that follow may neither
// change the zoom nor fire RuleChange.
TEST_F(ShowFrameTest, AFailedLoadDropsThePreviousTemplateAndTheViewStaysUsable) {
  Load({{"A1", 10, 10, 40, 40}});
  EXPECT_ANY_THROW(frame_.LoadTemplate(dir_.filePath("missing.tpl").toStdString(), ""));
  ASSERT_NE(frame_.CurrentTemplate(), nullptr);
  EXPECT_TRUE(frame_.CurrentTemplate()->Areas.empty());
  EXPECT_FALSE(frame_.Loading);
  EXPECT_FALSE(frame_.Drawable());
  // Nothing below may divide by the empty template's zero size.
  frame_.Redraw();
  Click(10, 10);
  EXPECT_FALSE(Wheel(Img(), 120, Qt::ControlModifier));
  frame_.resize(800, 400);
  EXPECT_EQ(frame_.Zoom, 100);
  EXPECT_EQ(ruleChanges_, 0);
}

TEST_F(ShowFrameTest, WithoutATemplateEverythingButLoadDoesNothing) {
  // A frame that never loaded a template: SelectById gives -1, the zoom stays at 100 and the
  // template stays null after every call.
  TShowFrame empty;
  empty.resize(300, 200);
  empty.Redraw();
  empty.ZoomStep(1);
  EXPECT_EQ(empty.Zoom, 100);
  EXPECT_EQ(empty.SelectById("A"), -1);
  empty.SetValue("A", "x");
  Press(empty.Image1(), 1, 1);
  Release(empty.Image1(), 1, 1);
  EXPECT_EQ(empty.CurrentTemplate(), nullptr);
}

}  // namespace
}  // namespace pagina

namespace pagina {
namespace {

// The view draws parts of its bitmap itself; the pixels must be those of the engine's own
// drawing of the whole bitmap.
TEST(EngineBridge, DrawingTheWholeAsAPartMatchesTheEngineDrawing) {
  // The engine draws the whole 700 x 350 bitmap through DrawTemplate, and the bridge draws the
  // same size as one region from the origin onto a white image. Both must agree within 1 per
  // channel, with a background picture, split text and a value mixing Latin and CJK characters.
  auto t = testing::MakeTemplate(200, 100,
                                 {{"A1", 10, 10, 60, 12}, {"S", 80, 30, 80, 15, atSplitText, 8}});
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) rgb.insert(rgb.end(), {uint8_t(x * 3), uint8_t(y * 6), 90});
  t->Picture.SetJpeg(EncodeJpeg(rgb, 80, 40, 95));
  bridge::PrepareLayoutBitmap(t.get(), "");
  t->Areas[0]->Value = "Payee 收款人";
  t->Areas[1]->Value = "12345";
  for (auto& a : t->Areas) bridge::LayoutArea(*t, *a);

  const QSize size(700, 350);
  ts::gdi::Bitmap engine(size.width(), size.height());
  DrawTemplate(engine, *t, true, false, true, true);
  QImage ours(size, QImage::Format_RGB32);
  ours.fill(Qt::white);
  bridge::DrawTemplateRegion(ours, QPoint(0, 0), size, *t, true);
  const QImage theirs = engine.Image().convertToFormat(QImage::Format_RGB32);
  int worst = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const QColor a = theirs.pixelColor(x, y), b = ours.pixelColor(x, y);
      worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                        std::abs(a.blue() - b.blue())});
    }
  EXPECT_LE(worst, 1);
}

// Extensions an editing host turns on; the control leaves them off.
TEST_F(ShowFrameTest, WithAGridDragsPutTheMovedEdgesOnItAndAnnounceTheEditOnce) {
  Load({{"A1", 10.2, 10.2, 20, 10}});  // 4.94 px per mm
  frame_.CanModify = true;
  frame_.SnapMm = 0.5;
  int started = 0;
  // Counts the edits announced: one per drag that changes the area, none for a plain click.
  frame_.EditStarting = [&](TShowFrame*) { ++started; };
  // Move: 3 px steps (0.607 mm each) add up; the corner lands on the grid.
  Move(Img(), 99, 74);
  Press(Img(), 99, 74);
  for (int x = 102; x <= 111; x += 3) Move(Img(), x, 74, {}, Qt::LeftButton);
  Release(Img(), 111, 74);
  const TArea& a = Area(0);
  // A1's left and top start at 10.2 mm, off the 0.5 mm grid. Four 3 px moves from x = 99 to 111
  // add 12 px, which is 12 / 4.94 = 2.43 mm, so the left lands at round(12.63 x 2) / 2 = 12.5 mm.
  EXPECT_DOUBLE_EQ(a.Left, std::round((10.2 + 12 / 4.94) * 2) / 2);
  EXPECT_DOUBLE_EQ(a.Top, 10.0) << "the unmoved axis snaps too";
  EXPECT_DOUBLE_EQ(a.Width, 20);
  EXPECT_EQ(started, 1);
  // Resize by the right edge: only that edge moves onto the grid.
  const double left = a.Left;
  // The right edge in pixels: (12.5 + 20) x 4.94 = 160.55, rounded to 161. A 7 px drag adds 1.42
  // mm, so the right side goes to round(33.92 x 2) / 2 = 34.0 mm while the left stays at 12.5.
  const int right = qRound((a.Left + a.Width) * 4.94);
  Move(Img(), right, 74);
  Press(Img(), right, 74);
  Move(Img(), right + 7, 74, {}, Qt::LeftButton);
  Release(Img(), right + 7, 74);
  EXPECT_DOUBLE_EQ(a.Left, left);
  EXPECT_DOUBLE_EQ(a.Left + a.Width, std::round((left + 20 + 7 / 4.94) * 2) / 2);
  EXPECT_EQ(started, 2);
  // A click announces nothing.
  Click(right - 20, 74);
  EXPECT_EQ(started, 2);
}

TEST_F(ShowFrameTest, OverflowingValuesAreRememberedAndTintedWhenAsked) {
  // A1 is 5 x 5 mm, too small for forty digits, so it overflows; A2, at 60 x 20 mm, holds two
  // letters. The box starts at 10.5 mm = 52 px and is 20 x 20 px, inside A1's 49 to 74 px. With
  // MarkOverflow set, all 400 of its pixels have red at 255 and the green total drops.
  Load({{"A1", 10, 10, 5, 5}, {"A2", 50, 10, 60, 20}});
  frame_.SetValue("A1", "1234567890123456789012345678901234567890");
  frame_.SetValue("A2", "ok");
  EXPECT_TRUE(frame_.Overflows(Area(0)));
  EXPECT_FALSE(frame_.Overflows(Area(1)));
  // Inside A1: every pixel gets full red and less green.
  const QRect box(QPoint(qRound(10.5 * 4.94), qRound(10.5 * 4.94)), QSize(20, 20));
  // Sums the green channel and counts the pixels whose red is exactly 255.
  auto greenAndRed = [&](const QImage& part) {
    long green = 0, fullRed = 0;
    for (int y = 0; y < part.height(); ++y) {
      for (int x = 0; x < part.width(); ++x) {
        green += qGreen(part.pixel(x, y));
        fullRed += qRed(part.pixel(x, y)) == 255;
      }
    }
    return std::pair{green, fullRed};
  };
  const auto plain = greenAndRed(frame_.RenderRegion(box));
  frame_.MarkOverflow = true;
  const auto marked = greenAndRed(frame_.RenderRegion(box));
  EXPECT_EQ(marked.second, 400);
  EXPECT_LT(marked.first, plain.first);
  frame_.SetValue("A1", "");
  EXPECT_FALSE(frame_.Overflows(Area(0))) << "an empty value overflows nothing";
}

}  // namespace
}  // namespace pagina
