// PrintedFormX as a host meets it: libPagina.so registered into a temporary registry, the
// control created by ProgID, embedded through its widget, and driven through the vtable of
// IPrintedFormX and through IDispatch, with an event sink connected.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>

#include "designer/Pagina_TLB.h"
#include "platform/com/client.h"
#include "platform/com/errorinfo.h"
#include "platform/com/registry.h"
#include "platform/com/typelib.h"
#include "template/sample_template.h"
#include "template/template_file.h"
#include "tests/designer/com_host.h"

namespace pagina {
namespace {

using namespace ts::com;  // NOLINT
using namespace pagina::com;
using testing::CallByName;
using testing::PutByName;
using testing::RecordingSink;

// 200 x 100 mm; in a 1046 x 494 view 4.94 px/mm. A1 and A2 use the template's defaults
// (SimSun, size 5), A2 has its own size, A3 its own face.
TTemplate SampleForm() {
  TTemplate t;
  t.ID = "F1";
  t.Width = 200;
  t.Height = 100;
  t.FontName = "SimSun";
  t.FontSize = 5;
  // An 8 x 4 all-white RGB image (8 * 4 * 3 bytes of 0xFF), encoded as a JPEG at quality 90,
  // serves as the form's picture.
  const std::vector<uint8_t> white(8 * 4 * 3, 0xFF);
  t.Picture.SetJpeg(EncodeJpeg(white, 8, 4, 90));
  struct Row {
    const char* id;
    const char* desc;
    double l, t, w, h;
    const char* font;
    int size;
  };
  // A3's left of 12.3456 is read back later as 12.346. A2's size 7 and A3's face SimHei differ
  // from the template defaults, which lets the default-font test tell the areas apart.
  const Row rows[] = {{"A1", "Payee", 10, 10, 20, 10, "SimSun", 5},
                      {"A2", "Amount", 50, 10, 5, 10, "SimSun", 7},
                      {"A3", "Memo", 12.3456, 40, 30, 10, "SimHei", 5}};
  for (const Row& r : rows) {
    auto a = std::make_unique<TArea>();
    a->ID = r.id;
    a->Desc = r.desc;
    a->Left = r.l;
    a->Top = r.t;
    a->Width = r.w;
    a->Height = r.h;
    a->FontName = r.font;
    a->MaxFontSize = r.size;
    a->IsPrint = true;
    t.Areas.push_back(std::move(a));
  }
  return t;
}

class FacadeTest : public ::testing::Test {
 protected:
  // The registry comes first so that RegisterServer writes into the temporary file. Both objects
  // live for the whole suite and are shared by every test.
  static void SetUpTestSuite() {
    registry_ = new testing::TempRegistry;
    library_ = new ServerLibrary;
    std::string error;
    ASSERT_TRUE(library_->Open(PAGINA_PATH, &error)) << error;
    ASSERT_EQ(library_->RegisterServer(), S_OK);
  }
  // The library goes before the registry, so COM_REGISTRY_FILE is unset last.
  static void TearDownTestSuite() {
    delete library_;
    delete registry_;
  }

  // Each test gets a fresh control created by ProgID through the suite's registry, plus its
  // IDispatch and its widget. At 494 px for the 100 mm height the view has 4.94 px/mm, so the 200
  // mm form is 988 px wide.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_EQ(CreateInstanceByName(kProgId, IID_IPrintedFormX, ctl_.OutVoid()), S_OK);
    ASSERT_EQ(ctl_.As(IID_IDispatch, &disp_), S_OK);
    ComPtr<IWidgetWindow> window;
    ASSERT_EQ(ctl_.As(IID_IWidgetWindow, &window), S_OK);
    ASSERT_EQ(window->GetWidget(&widget_), S_OK);
    ASSERT_EQ(ctl_->put_AxBorderStyle(afbNone), S_OK);
    widget_->resize(30 + 1046, 30 + 494);
    widget_->show();
    path_ = dir_.filePath("form.tpl").toStdString();
    SaveTemplateFile(SampleForm(), path_);
  }

  // Disconnect the sink while the connection point is still held, then release the control's
  // interfaces with ctl_ last.
  void TearDown() override {
    if (cookie_) point_->Unadvise(cookie_);
    point_.Reset();
    disp_.Reset();
    ctl_.Reset();
  }

  void Load() { ASSERT_EQ(ctl_->LoadTemplate(Bstr::FromUtf8(path_).Get(), nullptr), S_OK); }
  // point_ and cookie_ are kept in the fixture so that TearDown can disconnect a sink that a test
  // left connected.
  void Advise(RecordingSink& sink) {
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(ctl_.As(IID_IConnectionPointContainer, &container), S_OK);
    ASSERT_EQ(container->FindConnectionPoint(DIID_IPrintedFormXEvents, point_.Out()), S_OK);
    ASSERT_EQ(point_->Advise(&sink, &cookie_), S_OK);
  }
  // Mouse coordinates given to Mouse and Click are in the pixels of this child, where 4.94 px make
  // one millimetre.
  QWidget* Image() { return widget_->findChild<QWidget*>("Image1"); }
  // A press reports LeftButton as held and a release reports no button held, matching the button
  // state after each event.
  void Mouse(QEvent::Type type, int x, int y, Qt::KeyboardModifiers mods = {}) {
    QMouseEvent ev(type, QPointF(x, y), QPointF(x, y), Qt::LeftButton,
                   type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
    QApplication::sendEvent(Image(), &ev);
  }
  void Click(int x, int y, Qt::KeyboardModifiers mods = {}) {
    Mouse(QEvent::MouseButtonPress, x, y, mods);
    Mouse(QEvent::MouseButtonRelease, x, y, mods);
  }
  // Shift+click on A1 and A2: a multiple selection.
  void SelectA1AndA2() {
    QMouseEvent hover(QEvent::MouseMove, QPointF(900, 400), QPointF(900, 400), Qt::NoButton,
                      Qt::NoButton, {});
    QApplication::sendEvent(Image(), &hover);  // off every area: the arrow cursor again
    // A1's centre is (10 + 20 / 2) * 4.94 = 98.8 and (10 + 10 / 2) * 4.94 = 74.1, hence (99, 74).
    // A2's centre is (50 + 2.5) * 4.94 = 259.35, hence (259, 74).
    Click(99, 74);
    Click(259, 74, Qt::ShiftModifier);
  }
  // The primary area as the host reads it (the record's BSTRs freed here).
  struct AreaView {
    std::string id, value, font;
    double left, top, width, height;
    int32_t areaType, align, maxFontSize;
    VARIANT_BOOL isPrint;
  };
  // get_SelectedArea must write every field read below, or the 0x5A fill pattern would show up in
  // the view.
  AreaView Selected() {
    TxArea r;
    std::memset(&r, 0x5A, sizeof r);  // whatever the caller's memory held
    EXPECT_EQ(ctl_->get_SelectedArea(&r), S_OK);
    AreaView v{BstrToUtf8(r.ID),
               BstrToUtf8(r.Value),
               BstrToUtf8(r.FontName),
               r.Left,
               r.Top,
               r.Width,
               r.Height,
               r.AreaType,
               r.Align,
               r.MaxFontSize,
               r.IsPrint};
    // Desc is freed even though the view does not keep it, because the record holds four BSTRs.
    for (BSTR b : {r.ID, r.Desc, r.Value, r.FontName}) SysFreeString(b);
    return v;
  }
  // Selecting by ID replaces the current selection. Later steps rely on this, for example where
  // only A2 is left selected.
  AreaView Area(const char* id) {
    EXPECT_EQ(ctl_->SelectArea(Bstr::FromUtf8(id).Get()), S_OK);
    return Selected();
  }

  static testing::TempRegistry* registry_;
  static ServerLibrary* library_;
  QTemporaryDir dir_;
  std::string path_;
  ComPtr<IPrintedFormX> ctl_;
  ComPtr<IDispatch> disp_;
  ComPtr<IConnectionPoint> point_;
  // Zero means no sink is connected, and TearDown then skips Unadvise.
  DWORD cookie_ = 0;
  QWidget* widget_ = nullptr;
};
testing::TempRegistry* FacadeTest::registry_ = nullptr;
ServerLibrary* FacadeTest::library_ = nullptr;

// Reads back the JSON file that RegisterServer wrote in SetUpTestSuite. CLSIDFromProgID resolves
// through the same file.
TEST_F(FacadeTest, RegistrationWritesTheClassAndItsTypeLibrary) {
  RegistryContents contents;
  std::string error;
  ASSERT_EQ(ReadRegistry(registry_->Path(), &contents, &error), S_OK) << error;
  const ClassRegistration* c = FindProgId(contents, "Pagina.PrintedFormX");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(FormatGuid(c->clsid), "{788346E8-07D7-42B8-8D68-BBD8D7C6BFE5}");
  EXPECT_EQ(c->threadingModel, "Apartment");
  EXPECT_EQ(c->miscStatus, 0x12000u);
  EXPECT_TRUE(c->control);
  EXPECT_EQ(c->name, "PrintedFormX Control");
  ASSERT_EQ(contents.typelibs.size(), 1u);
  EXPECT_EQ(contents.typelibs[0].name, "Pagina");
  EXPECT_EQ(contents.typelibs[0].help, "Pagina Library");
  EXPECT_EQ(contents.typelibs[0].majorVersion, 1);
  EXPECT_EQ(contents.typelibs[0].minorVersion, 1);
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID("Pagina.PrintedFormX", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_PrintedFormX);
}

TEST_F(FacadeTest, DispatchIdentifiersFollowTheMemberTable) {
  // 223 is absent from the table, so the check also pins the gap.
  const std::pair<const char*, DISPID> members[] = {
      {"SelectedArea", 201},     {"SetValue", 202},          {"PrintOffset", 203},
      {"AxBorderStyle", 204},    {"MoveAllArea", 205},       {"Print", 206},
      {"LoadFromXmlFile", 207},  {"SaveToXmlFile", 208},     {"MoveSelectedArea", 209},
      {"SelectCount", 210},      {"SelectArea", 211},        {"AreaList", 212},
      {"isDrawBack", 213},       {"isPrintBack", 214},       {"paint", 215},
      {"SaveTemplate", 216},     {"LoadTemplate", 217},      {"TicketlWidth", 218},
      {"TicketHeight", 219},     {"FontName", 220},          {"FontSize", 221},
      {"SetPrinter", 222},       {"CanModify", 224},         {"SetAutoWrap", 225},
      {"SetSelectedAlign", 226}, {"SetSelectedHeight", 227}, {"SetSelectedWidth", 228}};
  for (auto [name, id] : members) {
    Bstr wide = Bstr::FromUtf8(name);
    LPOLESTR names[] = {wide.Get()};
    DISPID got = 0;
    EXPECT_EQ(disp_->GetIDsOfNames(IID_IDispatch, names, 1, 0, &got), S_OK) << name;
    EXPECT_EQ(got, id) << name;
  }
  // The event DISPIDs come from the class description's default source interface and are compared
  // in declaration order.
  ComPtr<IProvideTypeDescription> provide;
  ASSERT_EQ(ctl_.As(IID_IProvideTypeDescription, &provide), S_OK);
  const CoClassDesc* desc = nullptr;
  ASSERT_EQ(provide->GetClassDescription(&desc), S_OK);
  ASSERT_NE(desc->defaultSource, nullptr);
  std::vector<std::pair<std::string, DISPID>> events;
  for (const MemberDesc& m : desc->defaultSource->members) events.emplace_back(m.name, m.id);
  const std::vector<std::pair<std::string, DISPID>> expected = {
      {"OnActivate", 201}, {"OnClick", 202},   {"OnCreate", 203},
      {"OnDblClick", 204}, {"OnDestroy", 205}, {"OnDeactivate", 206},
      {"OnKeyPress", 207}, {"OnPaint", 208},   {"OnSelectedChange", 209}};
  EXPECT_EQ(events, expected);
}

// Getters that have nothing to report leave their out-parameter as it was (7.5 and 3 stay).
// AreaList and SelectCount still report empty. The border reads afbNone because SetUp set it.
TEST_F(FacadeTest, WithoutATemplateMembersSucceedAndChangeNothing) {
  double width = 7.5;
  EXPECT_EQ(ctl_->get_TicketlWidth(&width), S_OK);
  EXPECT_EQ(width, 7.5) << "unwritten without a template";
  VARIANT_BOOL back = 3;
  EXPECT_EQ(ctl_->get_isDrawBack(&back), S_OK);
  EXPECT_EQ(back, 3);
  BSTR list = nullptr;
  EXPECT_EQ(ctl_->get_AreaList(&list), S_OK);
  EXPECT_EQ(SysStringLen(list), 0u);
  SysFreeString(list);
  int32_t count = -1;
  EXPECT_EQ(ctl_->get_SelectCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  const AreaView empty = Selected();
  EXPECT_EQ(empty.id, "");
  EXPECT_EQ(empty.left, 0);
  EXPECT_EQ(empty.isPrint, 0);
  Bstr id = Bstr::FromUtf8("A1");
  EXPECT_EQ(ctl_->SetValue(id.Get(), id.Get()), S_OK);
  EXPECT_EQ(ctl_->SelectArea(id.Get()), S_OK);
  EXPECT_EQ(ctl_->paint(), S_OK);
  EXPECT_EQ(ctl_->MoveAllArea(dtLeft, 1), S_OK);
  EXPECT_EQ(ctl_->put_FontSize(3), S_OK);
  EXPECT_EQ(ctl_->LoadFromXmlFile(id.Get()), S_OK);
  EXPECT_EQ(ctl_->SaveToXmlFile(id.Get()), S_OK);
  EXPECT_EQ(ctl_->put_AreaList(id.Get()), S_OK);
  EXPECT_EQ(ctl_->put_SelectCount(9), S_OK);
  VARIANT_BOOL can = 5;
  EXPECT_EQ(ctl_->get_CanModify(&can), S_OK);
  EXPECT_EQ(can, VARIANT_FALSE);
  TxActiveFormBorderStyle border = afbRaised;
  EXPECT_EQ(ctl_->get_AxBorderStyle(&border), S_OK);
  EXPECT_EQ(border, afbNone);
}

TEST_F(FacadeTest, AreaListAndTheSelectedRecordReflectTheTemplate) {
  Load();
  BSTR list = nullptr;
  ASSERT_EQ(ctl_->get_AreaList(&list), S_OK);
  // Each area appears as ID|Desc, in template order, joined by commas.
  EXPECT_EQ(BstrToUtf8(list), "A1|Payee,A2|Amount,A3|Memo");
  SysFreeString(list);

  const AreaView a3 = Area("A3");
  EXPECT_EQ(a3.id, "A3");
  EXPECT_DOUBLE_EQ(a3.left, 12.346) << "rounded to three decimals";
  EXPECT_EQ(a3.font, "SimHei");
  EXPECT_EQ(a3.isPrint, VARIANT_TRUE);

  // The same record through IDispatch, as a VT_RECORD value.
  testing::CallResult got = CallByName(disp_.Get(), "SelectedArea", DISPATCH_PROPERTYGET);
  ASSERT_EQ(got.hr, S_OK);
  ASSERT_EQ(got.result->vt, VT_RECORD);
  const RecordDesc* desc = got.result->record.recordType;
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->size, sizeof(TxArea));
  Variant left;
  // FindField is dereferenced unchecked, so a missing Left field would crash rather than fail.
  ASSERT_EQ(RecordGetField(got.result->record.pvRecord, *FindField(*desc, "Left"), left.Get()),
            S_OK);
  EXPECT_DOUBLE_EQ(left->dblVal, 12.346);
}

TEST_F(FacadeTest, EveryFieldOfTheRecordComesBackAsWritten) {
  // Walked from the record's description: a field that put_SelectedArea or get_SelectedArea
  // forgot to carry between the record and the area fails here, named.
  Load();
  Area("A1");
  TxArea r{};
  r.ID = SysAllocString(u"B1");
  r.Desc = SysAllocString(u"Memo line");
  r.AreaType = atSplitText;
  r.Align = alCenter;
  r.WordsPerLine = 3;
  r.LineCount = 2;
  r.Left = 11.5;
  r.Top = 12.25;
  r.Width = 30.125;
  r.Height = 8.5;
  r.Value = SysAllocString(u"v1");
  r.SplitCount = 6;
  r.IsPrint = VARIANT_FALSE;
  r.FontName = SysAllocString(u"SimHei");
  r.MaxFontSize = 7;
  r.IsAutoWrap = VARIANT_TRUE;
  ASSERT_EQ(ctl_->put_SelectedArea(r), S_OK);
  TxArea got{};
  ASSERT_EQ(ctl_->get_SelectedArea(&got), S_OK);
  // The record's description as the control's type library gives it to hosts.
  testing::CallResult typed = CallByName(disp_.Get(), "SelectedArea", DISPATCH_PROPERTYGET);
  ASSERT_EQ(typed.hr, S_OK);
  ASSERT_EQ(typed.result->vt, VT_RECORD);
  const RecordDesc& desc = *typed.result->record.recordType;
  // Converting each field to VT_BSTR lets one string comparison cover doubles, integers, booleans
  // and strings alike.
  ASSERT_EQ(desc.fields.size(), 16u);
  for (const FieldDesc& field : desc.fields) {
    Variant written, read, writtenText, readText;
    ASSERT_EQ(RecordGetField(&r, field, written.Get()), S_OK) << field.name;
    ASSERT_EQ(RecordGetField(&got, field, read.Get()), S_OK) << field.name;
    ASSERT_EQ(VariantChangeType(writtenText.Get(), written.Get(), 0, VT_BSTR), S_OK);
    ASSERT_EQ(VariantChangeType(readText.Get(), read.Get(), 0, VT_BSTR), S_OK);
    EXPECT_EQ(BstrToUtf8(readText->bstrVal), BstrToUtf8(writtenText->bstrVal)) << field.name;
  }
  // Frees the BSTRs held by both records.
  RecordClear(desc, &r);
  RecordClear(desc, &got);
}

TEST_F(FacadeTest, OneSelectedAreaTakesTheRecordFieldForField) {
  Load();
  Area("A1");
  TxArea r{};
  r.ID = SysAllocString(u"B1");
  r.Value = SysAllocString(u"nochange");
  r.AreaType = 7;  // not a type: the old one stays
  r.Align = alRight;
  r.Left = -2;
  r.Top = 3;
  r.Width = 1;
  r.Height = 0.5;
  r.IsPrint = 0;
  r.MaxFontSize = 2;
  ASSERT_EQ(ctl_->put_SelectedArea(r), S_OK);
  // The test frees its own BSTRs after the put, so the control must copy what it keeps.
  for (BSTR b : {r.ID, r.Value}) SysFreeString(b);
  const AreaView b1 = Selected();
  EXPECT_EQ(b1.id, "B1");
  EXPECT_EQ(b1.value, "nochange") << "stored as text for a single area";
  EXPECT_EQ(b1.areaType, atText);
  EXPECT_EQ(b1.align, alRight);
  EXPECT_EQ(b1.left, -2) << "no limits";
  EXPECT_EQ(b1.width, 1);
  EXPECT_EQ(b1.isPrint, VARIANT_FALSE);
  EXPECT_EQ(b1.font, "") << "an empty face is taken as given";
  EXPECT_EQ(b1.maxFontSize, 2);
}

// A1 and A2 get their own values first, so the check below can show that each one survives the
// bulk edit.
TEST_F(FacadeTest, SeveralSelectedAreasTakeTheRecordAsABulkEdit) {
  Load();
  Bstr a1 = Bstr::FromUtf8("A1"), a2 = Bstr::FromUtf8("A2");
  ASSERT_EQ(ctl_->SetValue(a1.Get(), Bstr::FromUtf8("one").Get()), S_OK);
  ASSERT_EQ(ctl_->SetValue(a2.Get(), Bstr::FromUtf8("two").Get()), S_OK);
  SelectA1AndA2();
  int32_t count = 0;
  ASSERT_EQ(ctl_->get_SelectCount(&count), S_OK);
  ASSERT_EQ(count, 2);
  // In a bulk edit -1 and "nochange" mean "keep". The zeroed record leaves FontName null, and each
  // area keeps its face (A1 stays SimSun). Top 20 and Width 30 reach both areas.
  TxArea r{};
  r.Left = -1;
  r.Top = 20;
  r.Width = 30;
  r.Height = -1;
  r.Value = SysAllocString(u"nochange");
  r.MaxFontSize = -1;
  ASSERT_EQ(ctl_->put_SelectedArea(r), S_OK);
  SysFreeString(r.Value);
  const AreaView first = Area("A1"), second = Area("A2");
  EXPECT_EQ(first.left, 10);
  EXPECT_EQ(second.left, 50);
  EXPECT_EQ(first.top, 20);
  EXPECT_EQ(second.top, 20);
  EXPECT_EQ(first.width, 30);
  EXPECT_EQ(second.width, 30);
  EXPECT_EQ(first.height, 10);
  EXPECT_EQ(first.value, "one");
  EXPECT_EQ(second.value, "two");
  EXPECT_EQ(second.maxFontSize, 7);
  EXPECT_EQ(first.font, "SimSun");
}

// With CanModify still false, the move, the alignment and the width change below all return S_OK
// but leave A1 at left 10 and width 20.
TEST_F(FacadeTest, MovesAlignmentAndSizesActOnlyWhenModifiable) {
  Load();
  SelectA1AndA2();
  ASSERT_EQ(ctl_->MoveSelectedArea(dtRightUp, 1.5), S_OK);
  ASSERT_EQ(ctl_->SetSelectedAlign(dtRight), S_OK);
  ASSERT_EQ(ctl_->SetSelectedWidth(3), S_OK);
  EXPECT_EQ(Area("A1").left, 10) << "CanModify is false";
  EXPECT_EQ(Area("A1").width, 20);

  ASSERT_EQ(ctl_->put_CanModify(VARIANT_TRUE), S_OK);
  SelectA1AndA2();
  // dtRightUp by 1.5 takes A1 from (10, 10) to (11.5, 8.5): right adds to left, up subtracts from
  // top.
  ASSERT_EQ(ctl_->MoveSelectedArea(dtRightUp, 1.5), S_OK);
  AreaView a1 = Area("A1");
  EXPECT_EQ(a1.left, 11.5);
  EXPECT_EQ(a1.top, 8.5);
  EXPECT_EQ(Area("A3").left, 12.346) << "not selected";

  SelectA1AndA2();
  ASSERT_EQ(ctl_->MoveSelectedArea(dtLeftDown, 1.5), S_OK);  // back to (10, 10) and (50, 10)
  ASSERT_EQ(ctl_->SetSelectedAlign(dtLeftUp), S_OK);
  EXPECT_EQ(Area("A1").left, 10) << "diagonals do not align";
  SelectA1AndA2();
  // Area() left only A1 selected, so both areas are selected again before each bulk step.
  ASSERT_EQ(ctl_->SetSelectedHeight(12), S_OK);
  EXPECT_EQ(Area("A2").height, 12);
  SelectA1AndA2();
  // Right alignment puts A1's right edge on A2's: 50 + 5 - 20 = 35 for A1's left, while A2 stays
  // at 50.
  ASSERT_EQ(ctl_->SetSelectedAlign(dtRight), S_OK);
  EXPECT_EQ(Area("A1").left, 35);
  EXPECT_EQ(Area("A2").left, 50);
  ASSERT_EQ(ctl_->SetSelectedWidth(-4), S_OK);  // A2 alone is selected now
  EXPECT_EQ(Selected().width, -4) << "taken as given";
  // A negative amount downwards moves up: A3's top goes from 40 to 38.
  ASSERT_EQ(ctl_->MoveAllArea(dtDown, -2), S_OK);
  EXPECT_EQ(Area("A3").top, 38);
  // An unknown direction succeeds and moves nothing.
  ASSERT_EQ(ctl_->MoveAllArea(static_cast<TxDirection>(42), 5), S_OK);
  EXPECT_EQ(Area("A3").top, 38);
}

TEST_F(FacadeTest, DefaultFontChangesReachOnlyTheAreasThatUseTheDefault) {
  Load();
  // A1 and A3 follow the new size because they held the old default 5. A2 keeps its own 7.
  ASSERT_EQ(ctl_->put_FontSize(3), S_OK);
  int32_t size = 0;
  ASSERT_EQ(ctl_->get_FontSize(&size), S_OK);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(Area("A1").maxFontSize, 3);
  EXPECT_EQ(Area("A2").maxFontSize, 7);
  EXPECT_EQ(Area("A3").maxFontSize, 3);

  // A1 and A2 held the old default face SimSun and follow it. A3 keeps SimHei.
  ASSERT_EQ(ctl_->put_FontName(Bstr::FromUtf8("KaiTi").Get()), S_OK);
  EXPECT_EQ(Area("A1").font, "KaiTi");
  EXPECT_EQ(Area("A2").font, "KaiTi");
  EXPECT_EQ(Area("A3").font, "SimHei");
  BSTR face = nullptr;
  ASSERT_EQ(ctl_->get_FontName(&face), S_OK);
  EXPECT_EQ(BstrToUtf8(face), "KaiTi");
  SysFreeString(face);
}

// put_TicketlWidth changes the stored width at once, but the image keeps its size until paint.
// After paint, a 100 x 100 mm form at 4.94 px/mm is 494 x 494.
TEST_F(FacadeTest, TicketSizeChangesTheNumberOnlyUntilTheNextRedraw) {
  Load();
  const QSize before = Image()->size();
  ASSERT_EQ(ctl_->put_TicketlWidth(100), S_OK);
  double width = 0;
  ASSERT_EQ(ctl_->get_TicketlWidth(&width), S_OK);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(Image()->size(), before);
  ASSERT_EQ(ctl_->paint(), S_OK);
  EXPECT_EQ(Image()->size(), QSize(494, 494)) << "a 100 x 100 mm form fits the height";
}

TEST_F(FacadeTest, AMissingFileFailsTheLoadWithADescriptionAndDropsTheOldTemplate) {
  Load();
  Bstr missing = Bstr::FromUtf8(dir_.filePath("missing.tpl").toStdString());
  EXPECT_EQ(ctl_->LoadTemplate(missing.Get(), nullptr), E_UNEXPECTED);
  // The vtable call leaves a description behind. Taking it here also keeps it from leaking into a
  // later check.
  const std::optional<std::string> description = TakeErrorDescription();
  ASSERT_TRUE(description.has_value());
  EXPECT_FALSE(description->empty());
  BSTR list = nullptr;
  ASSERT_EQ(ctl_->get_AreaList(&list), S_OK);
  EXPECT_EQ(SysStringLen(list), 0u);
  SysFreeString(list);

  // Through IDispatch the same failure becomes DISP_E_EXCEPTION, and its EXCEPINFO carries the
  // same HRESULT and the same text.
  testing::CallResult r = CallByName(disp_.Get(), "LoadTemplate", DISPATCH_METHOD,
                                     {MakeVariantUtf8(missing.Utf8()), MakeVariantUtf8("")});
  EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(r.scode, E_UNEXPECTED);
  EXPECT_EQ(r.error, *description);
}

TEST_F(FacadeTest, ADamagedFileFailsTheLoadButTheViewShowsWhatWasRead) {
  QFile file(QString::fromStdString(path_));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  // The byte offset is derived from the int32 read at byte 4 of the saved file, in host byte
  // order.
  const int32_t n = *reinterpret_cast<const int32_t*>(bytes.constData() + 4);
  bytes[8 + n + 4] = 0;  // the picture no longer starts like a JPEG
  bytes[8 + n + 5] = 0;
  file.seek(0);
  file.write(bytes);
  file.close();
  // The load reports failure, yet the areas read before the damage stay listed. The image is still
  // sized 200 * 4.94 = 988 by 494.
  EXPECT_EQ(ctl_->LoadTemplate(Bstr::FromUtf8(path_).Get(), nullptr), E_UNEXPECTED);
  EXPECT_TRUE(TakeErrorDescription().has_value());
  BSTR list = nullptr;
  ASSERT_EQ(ctl_->get_AreaList(&list), S_OK);
  EXPECT_EQ(BstrToUtf8(list), "A1|Payee,A2|Amount,A3|Memo");
  SysFreeString(list);
  EXPECT_EQ(Image()->size(), QSize(988, 494)) << "shown";
}

TEST_F(FacadeTest, SaveFailuresCarryADescriptionAndASavedFileLoadsAgain) {
  Load();
  ASSERT_EQ(ctl_->put_CanModify(VARIANT_TRUE), S_OK);
  // A1 moves from 10 to 12, and the reload of the copy must show that value.
  ASSERT_EQ(ctl_->MoveAllArea(dtRight, 2), S_OK);
  Bstr bad = Bstr::FromUtf8(dir_.filePath("no/such/folder/x.tpl").toStdString());
  // A folder that does not exist makes the save fail with some negative HRESULT, checked only for
  // its sign.
  EXPECT_LT(ctl_->SaveTemplate(bad.Get(), nullptr), 0);
  EXPECT_TRUE(TakeErrorDescription().has_value());
  Bstr copy = Bstr::FromUtf8(dir_.filePath("copy.tpl").toStdString());
  ASSERT_EQ(ctl_->SaveTemplate(copy.Get(), nullptr), S_OK);
  ASSERT_EQ(ctl_->LoadTemplate(copy.Get(), nullptr), S_OK);
  EXPECT_EQ(Area("A1").left, 12);
}

TEST_F(FacadeTest, PrintingRefusesOrientationsAndPlacementsOutsideTheirValues) {
  Load();
  Bstr printer = Bstr::FromUtf8("PDF");
  // Orientation 2 and placement 3 lie outside their values, and so does the offset call's -1. Each
  // is refused with E_INVALIDARG.
  EXPECT_EQ(ctl_->Print(printer.Get(), 0, 0, 2, alLeft), E_INVALIDARG);
  EXPECT_TRUE(TakeErrorDescription().has_value());
  EXPECT_EQ(ctl_->Print(printer.Get(), 0, 0, otPortait, 3), E_INVALIDARG);
  EXPECT_EQ(ctl_->PrintOffset(printer.Get(), 0, 0, -1), E_INVALIDARG);
  // The arguments are listed in declaration order. CallByName reverses them for Invoke, so
  // orientation 9 is the value refused.
  testing::CallResult r = CallByName(disp_.Get(), "Print", DISPATCH_METHOD,
                                     {MakeVariantUtf8("PDF"), MakeVariantR8(0), MakeVariantR8(0),
                                      MakeVariantI4(9), MakeVariantI4(0)});
  EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(r.scode, E_INVALIDARG);
  EXPECT_FALSE(r.error.empty());
}

TEST_F(FacadeTest, PropertiesRoundTripThroughDispatch) {
  Load();
  EXPECT_EQ(PutByName(disp_.Get(), "isPrintBack", MakeVariantBool(true)).hr, S_OK);
  testing::CallResult back = CallByName(disp_.Get(), "isPrintBack", DISPATCH_PROPERTYGET);
  ASSERT_EQ(back.hr, S_OK);
  EXPECT_EQ(back.result->vt, VT_BOOL);
  EXPECT_EQ(back.result->boolVal, VARIANT_TRUE);
  EXPECT_EQ(PutByName(disp_.Get(), "TicketHeight", MakeVariantR8(80)).hr, S_OK);
  EXPECT_EQ(CallByName(disp_.Get(), "TicketHeight", DISPATCH_PROPERTYGET).result->dblVal, 80);
  EXPECT_EQ(PutByName(disp_.Get(), "AxBorderStyle", MakeVariantI4(afbSunken)).hr, S_OK);
  EXPECT_EQ(CallByName(disp_.Get(), "AxBorderStyle", DISPATCH_PROPERTYGET).result->lVal, afbSunken);
  EXPECT_EQ(CallByName(disp_.Get(), "SetAutoWrap", DISPATCH_METHOD,
                       {MakeVariantUtf8("A1"), MakeVariantBool(true)})
                .hr,
            S_OK);
  EXPECT_EQ(CallByName(disp_.Get(), "SetValue", DISPATCH_METHOD,
                       {MakeVariantUtf8("A1"), MakeVariantUtf8("中文 value")})
                .hr,
            S_OK);
  EXPECT_EQ(Area("A1").value, "中文 value");
  EXPECT_EQ(CallByName(disp_.Get(), "SetPrinter", DISPATCH_METHOD,
                       {MakeVariantUtf8("no printer has this name")})
                .hr,
            S_OK)
      << "an unknown name keeps the current printer";
  // GetIDsOfNames fails first, so Invoke is never reached and the HRESULT comes back unchanged.
  EXPECT_EQ(CallByName(disp_.Get(), "NoSuchMember", DISPATCH_METHOD).hr, DISP_E_UNKNOWNNAME);
  // SetValue takes two arguments, so a single one is refused before the call reaches the control.
  EXPECT_EQ(CallByName(disp_.Get(), "SetValue", DISPATCH_METHOD, {MakeVariantUtf8("A1")}).hr,
            DISP_E_BADPARAMCOUNT);
}

TEST_F(FacadeTest, EventsReachTheSinkInTheirOrder) {
  RecordingSink sink;
  Advise(sink);
  // Connecting the first sink fires OnCreate.
  EXPECT_EQ(sink.events, std::vector<DISPID>{dispOnCreate});
  RecordingSink second;
  DWORD secondCookie = 0;
  ASSERT_EQ(point_->Advise(&second, &secondCookie), S_OK);
  EXPECT_TRUE(second.events.empty()) << "OnCreate fires on the first connection only";
  ASSERT_EQ(point_->Unadvise(secondCookie), S_OK);

  Load();
  sink.events.clear();
  // A press on A1's centre selects it and fires OnSelectedChange; the release fires it again.
  Mouse(QEvent::MouseButtonPress, 99, 74);
  EXPECT_EQ(sink.events, std::vector<DISPID>{dispOnSelectedChange}) << "selection by point";
  Mouse(QEvent::MouseButtonRelease, 99, 74);
  EXPECT_EQ(sink.events, (std::vector<DISPID>{dispOnSelectedChange, dispOnSelectedChange}))
      << "mouse up with an area selected";
  sink.events.clear();
  ASSERT_EQ(ctl_->SelectArea(Bstr::FromUtf8("A2").Get()), S_OK);
  ASSERT_EQ(ctl_->paint(), S_OK);
  EXPECT_TRUE(sink.events.empty()) << "members fire nothing";

  // The sink may change the key; the low byte is kept.
  sink.onEvent = [](DISPID id, DISPPARAMS* params) {
    // The key reaches the sink by reference as a 16-bit value, so writing 0x141 leaves 0x41 in the
    // low byte.
    if (id == dispOnKeyPress && params->cArgs == 1) *params->rgvarg[0].piVal = 0x141;
  };
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(widget_, &key);
  EXPECT_EQ(sink.events, std::vector<DISPID>{dispOnKeyPress});
  sink.events.clear();
  // These events go to the outer widget at (2, 2), not to the image child.
  QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                    Qt::NoButton, {});
  QApplication::sendEvent(widget_, &click);
  EXPECT_EQ(sink.events, std::vector<DISPID>{dispOnClick});
  sink.events.clear();
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                    Qt::LeftButton, {});
  QApplication::sendEvent(widget_, &twice);
  EXPECT_EQ(sink.events, std::vector<DISPID>{dispOnDblClick});
  QApplication::processEvents();  // pending paints of the clicks go first
  sink.events.clear();
  // An immediate repaint must fire OnPaint at least once. Other events may come along with it, so
  // only its presence is checked.
  widget_->repaint();
  EXPECT_NE(std::find(sink.events.begin(), sink.events.end(), dispOnPaint), sink.events.end());

  // The sink reacting to a selection may call back into the control.
  sink.onEvent = [this](DISPID id, DISPPARAMS*) {
    if (id == dispOnSelectedChange) {
      EXPECT_EQ(ctl_->SetValue(Bstr::FromUtf8("A3").Get(), Bstr::FromUtf8("memo").Get()), S_OK);
    }
  };
  Click(99, 74);
  EXPECT_EQ(Area("A3").value, "memo");

  sink.events.clear();
  point_->Unadvise(cookie_);
  // Zeroing the cookie keeps TearDown from disconnecting a second time.
  cookie_ = 0;
  Click(99, 74);
  EXPECT_TRUE(sink.events.empty()) << "nothing after Unadvise";
}

TEST_F(FacadeTest, TheLastReleaseFiresOnDestroyAndLetsTheLibraryGo) {
  RecordingSink sink;
  Advise(sink);
  point_->Unadvise(cookie_);
  cookie_ = 0;
  // The sink is connected again so that it is present when the control is released.
  ASSERT_EQ(point_->Advise(&sink, &cookie_), S_OK);
  sink.events.clear();
  point_.Reset();
  disp_.Reset();
  ctl_.Reset();
  EXPECT_EQ(sink.events, std::vector<DISPID>{dispOnDestroy});
  // point_ is released already, so the cookie must be zero for TearDown to skip Unadvise.
  cookie_ = 0;
  // S_OK means the library reports no live objects once the control's last reference is gone.
  EXPECT_EQ(library_->CanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace pagina

// The tests build widgets and send events through QApplication::sendEvent, so an application
// object must exist before RUN_ALL_TESTS.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
