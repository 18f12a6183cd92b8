// The control's form: ruler arithmetic and caching, and the bands' placement.
#include "designer/PrintedFormImpl1.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "designer/Pagina_TLB.h"
#include "designer/testing/designer_test_util.h"
#include "template/fields.h"

namespace pagina {
namespace {

TEST(TxAreaRecord, CarriesExactlyTheAreaFieldsThatAreStoredOrValues) {
  // The record is fixed by the type library; an area field that files store (or the host's
  // value) but the record does not carry could be neither read nor edited by a host.
  std::vector<std::string> described, carried;
  ForEachField(kAreaFields, [&](const auto& desc) {
    if (desc.use == FieldUse::Stored || desc.use == FieldUse::Value) {
      described.emplace_back(desc.name);
    }
  });
  for (const ts::com::FieldDesc& f : com::TxAreaDesc.fields) carried.emplace_back(f.name);
  std::sort(described.begin(), described.end());
  std::sort(carried.begin(), carried.end());
  EXPECT_EQ(described, carried);
}

class RulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    form_.resize(30 + 800, 30 + 600);
    form_.SetBorderStyle(com::afbNone);
    form_.show();
  }
  void Load(double w, double h) {
    auto t = testing::MakeTemplate(w, h, {{"A", 10, 10, 20, 10}});
    form_.ShowFrame1->RuleChange = [this](TShowFrame*) { form_.DrawRulers(); };
    form_.ShowFrame1->LoadTemplate(testing::WriteTemplateFile(dir_, *t), "");
  }
  QColor Top(int x, int y) { return form_.TopRulerBitmap->Image().pixelColor(x, y); }
  QColor Left(int x, int y) { return form_.LeftRulerBitmap->Image().pixelColor(x, y); }

  QTemporaryDir dir_;
  TPrintedForm form_;
};

// 200 x 150 mm in an 800 x 600 view: exactly 4 pixels per millimetre.
TEST_F(RulerTest, TicksAndLabelsFollowTheScale) {
  Load(200, 150);
  ASSERT_EQ(form_.ShowFrame1->Image1()->size(), QSize(800, 600));
  ASSERT_NE(form_.TopRulerBitmap, nullptr);
  EXPECT_EQ(form_.TopRulerBitmap->Width(), 2020);  // 505 mm at 4 px/mm
  EXPECT_EQ(form_.TopRulerBitmap->Height(), 30);
  EXPECT_EQ(form_.LeftRulerBitmap->Height(), 2020);
  EXPECT_EQ(form_.Panel1->size(), QSize(2020, 30));

  // 5 mm tick at x = 20 from y = 22 to the base line; 1 mm ticks start at y = 24.
  EXPECT_EQ(Top(20, 22), QColor(Qt::black));
  EXPECT_EQ(Top(20, 21), QColor(Qt::white));
  EXPECT_EQ(Top(24, 24), QColor(Qt::black));
  EXPECT_EQ(Top(24, 23), QColor(Qt::white));
  EXPECT_EQ(Top(40, 14), QColor(Qt::black)) << "centimetre tick";
  EXPECT_EQ(Top(100, 29), QColor(Qt::black)) << "base line";
  // Label "1" drawn from x = 42, y = 10: some dark pixel in its cell, none left of it.
  bool ink = false;
  for (int x = 42; x < 50; ++x)
    for (int y = 10; y < 22; ++y) ink |= Top(x, y).lightness() < 128;
  EXPECT_TRUE(ink);
  // Left ruler: the 1 mm and 5 mm ticks stop one pixel before the base line.
  EXPECT_EQ(Left(24, 4), QColor(Qt::black));
  EXPECT_EQ(Left(27, 4), QColor(Qt::black));
  EXPECT_EQ(Left(28, 4), QColor(Qt::white));
  EXPECT_EQ(Left(22, 20), QColor(Qt::black));
  EXPECT_EQ(Left(21, 20), QColor(Qt::white));
  EXPECT_EQ(Left(29, 4), QColor(Qt::black)) << "base line";
}

TEST_F(RulerTest, PicturesAreRedrawnOnlyWhenTheImageSizeChanges) {
  Load(200, 150);
  const int drawn = form_.RulerDrawings;
  form_.ShowFrame1->Redraw();
  form_.DrawRulers();
  EXPECT_EQ(form_.RulerDrawings, drawn);
  form_.ShowFrame1->ZoomStep(1);
  EXPECT_EQ(form_.RulerDrawings, drawn + 1);
  EXPECT_EQ(form_.TopRulerBitmap->Width(), 3030);
}

TEST_F(RulerTest, ATinyFormDoesNotAskForAGiantRulerPicture) {
  Load(0.02, 0.01);  // 49400 pixels per millimetre at the fit
  ASSERT_GT(form_.ShowFrame1->Image1()->width(), 0);
  EXPECT_LE(form_.TopRulerBitmap->Width(), 4 * 800);
  EXPECT_LE(form_.LeftRulerBitmap->Height(), 4 * 600);
}

TEST_F(RulerTest, RulersScrollWithTheImage) {
  Load(200, 150);
  form_.ShowFrame1->ZoomStep(1);
  form_.ShowFrame1->FrameMouseWheel(0, -120);
  form_.ShowFrame1->FrameMouseWheel(ssAlt, -120);
  EXPECT_EQ(form_.ShowFrame1->Image1()->pos(), QPoint(-10, -10));
  EXPECT_EQ(form_.Panel1->x(), -10);
  EXPECT_EQ(form_.Panel2->y(), -10);
}

TEST_F(RulerTest, TheViewSitsBesideBothBands) {
  EXPECT_EQ(form_.ShowFrame1->geometry(), QRect(30, 30, 800, 600));
  EXPECT_EQ(form_.RzPanel1->geometry(), QRect(0, 0, 830, 30));
  EXPECT_EQ(form_.RzPanel4->geometry(), QRect(0, 30, 30, 600));
}

TEST(RecordRules, PositionsAreRoundedToThreeDecimals) {
  EXPECT_DOUBLE_EQ(RoundTo3(12.3456), 12.346);
  EXPECT_DOUBLE_EQ(RoundTo3(-0.0004), 0.0);
  EXPECT_DOUBLE_EQ(RoundTo3(7), 7.0);
}

TEST(RecordRules, AreaListJoinsIdAndDescriptionWithoutEscaping) {
  auto t = testing::MakeTemplate(100, 50, {{"A1", 0, 0, 1, 1}, {"A,2", 0, 0, 1, 1}});
  t->Areas[0]->Desc = "Payee";
  t->Areas[1]->Desc = "Am|ount";
  EXPECT_EQ(AreaListText(t.get()), "A1|Payee,A,2|Am|ount");
  t->Areas.clear();
  EXPECT_EQ(AreaListText(t.get()), "");
  EXPECT_EQ(AreaListText(nullptr), "");
}

// ControlLock: re-entrant for the thread that holds it, exclusive against other threads.
class ControlLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    auto t = testing::MakeTemplate(100, 50, {{"A", 10, 10, 20, 10}});
    const std::string path = testing::WriteTemplateFile(dir_, *t);
    ctl_ = new TPrintedFormX();
    ASSERT_EQ(ctl_->LoadTemplate(ts::com::Bstr::FromUtf8(path).Get(), nullptr), ts::com::S_OK);
  }
  void TearDown() override { ctl_->Release(); }

  QTemporaryDir dir_;
  TPrintedFormX* ctl_ = nullptr;
};

TEST_F(ControlLockTest, MembersRunWhileTheirOwnThreadHoldsTheLock) {
  std::lock_guard held(ControlLock());
  ts::com::Bstr id = ts::com::Bstr::FromUtf8("A");
  EXPECT_EQ(ctl_->SetValue(id.Get(), id.Get()), ts::com::S_OK);
  EXPECT_EQ(ctl_->paint(), ts::com::S_OK);
  EXPECT_EQ(ctl_->put_FontSize(3), ts::com::S_OK);
}

TEST_F(ControlLockTest, ALockedMemberWaitsForAnotherThreadToLetGo) {
  std::atomic<bool> held{false}, releasing{false};
  std::thread other([&] {
    std::lock_guard lock(ControlLock());
    held = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    releasing = true;
  });
  while (!held) std::this_thread::yield();
  ts::com::Bstr id = ts::com::Bstr::FromUtf8("A");
  EXPECT_EQ(ctl_->SetValue(id.Get(), id.Get()), ts::com::S_OK);
  EXPECT_TRUE(releasing) << "SetValue ran while another thread held ControlLock";
  other.join();
  // Members without the lock do not wait.
  std::atomic<bool> held2{false}, done{false};
  std::thread again([&] {
    std::lock_guard lock(ControlLock());
    held2 = true;
    while (!done) std::this_thread::yield();
  });
  while (!held2) std::this_thread::yield();
  double width = 0;
  EXPECT_EQ(ctl_->get_TicketlWidth(&width), ts::com::S_OK);
  EXPECT_EQ(width, 100);
  done = true;
  again.join();
}

}  // namespace
}  // namespace pagina
