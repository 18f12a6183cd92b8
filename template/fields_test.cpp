// Every field the field descriptions call stored survives a template file, walked from the
// descriptions themselves: a field added to the model and to its description but not to the
// file's reader or writer fails here.
#include <gtest/gtest.h>

#include "template/fields.h"
#include "template/sample_template.h"
#include "template/template_file.h"
#include "template/testing/field_values.h"

namespace pagina {
namespace {

using testing::ChangeFields;
using testing::ExpectSameFields;

// An area as the file reader makes it when no optional attribute is given.
TArea PlainArea(const TTemplate& t) {
  return TArea{.ID = "A1",
               .Desc = "amount",
               .Left = 10,
               .Top = 12,
               .Width = 40,
               .Height = 8,
               .FontName = t.FontName,
               .MaxFontSize = t.FontSize,
               .IsPrint = true};
}

TEST(FieldsTest, EveryStoredFieldSurvivesSaveAndLoad) {
  TTemplate t = SampleChequeTemplate(SampleChequeJpeg(240, 80));
  t.Areas.clear();
  ChangeFields<TTemplateFields>(t, kTemplateFields, FieldUse::Stored);
  const TArea plain = PlainArea(t);
  TArea changed = plain;
  ChangeFields(changed, kAreaFields, FieldUse::Stored);
  t.Areas.push_back(std::make_unique<TArea>(plain));
  t.Areas.push_back(std::make_unique<TArea>(changed));

  TTemplate loaded;
  LoadTemplateBytes(loaded, BuildTemplateFile(t), "");
  ExpectSameFields<TTemplateFields>(loaded, t, kTemplateFields, FieldUse::Stored, "template");
  ASSERT_EQ(loaded.Areas.size(), 2u);
  ExpectSameFields(*loaded.Areas[0], plain, kAreaFields, FieldUse::Stored, "plain area");
  ExpectSameFields(*loaded.Areas[1], changed, kAreaFields, FieldUse::Stored, "changed area");
}

TEST(FieldsTest, ChangedFieldsDifferFromTheirOriginals) {
  // The walk above proves something only if every stored field was really changed.
  TTemplate t = SampleChequeTemplate(SampleChequeJpeg(240, 80));
  const TArea plain = PlainArea(t);
  TArea changed = plain;
  ChangeFields(changed, kAreaFields, FieldUse::Stored);
  ForEachField(kAreaFields, [&](const auto& desc) {
    if (desc.use == FieldUse::Stored) {
      EXPECT_FALSE(changed.*desc.member == plain.*desc.member) << desc.name;
    }
  });
  EXPECT_FALSE(SameFields(changed, plain, kAreaFields, {FieldUse::Stored}));
  EXPECT_TRUE(SameFields(changed, plain, kAreaFields, {FieldUse::Value, FieldUse::Layout}));
}

}  // namespace
}  // namespace pagina
