// The one description of an area's fields (TArea) and of a template's own fields
// (TTemplateFields): each field's name, member and use. Code that treats fields by their use
// (what makes a document change, what an undo step restores) goes through these lists, and
// the tests walk them to check that every field survives a save and load, an undo and a redo,
// and a trip through the control's record. A field added to TArea or TTemplateFields and not
// described here stops the build (the static_asserts below count the records' fields).
//
// Where a field is spelled out by hand, the lists' tests catch a missed one: the XML reader
// and writer (template/template_xml.cpp, whose attribute rules differ field by field), the
// control's record TxArea (its layout is fixed by the type library) and the inspector, which
// edits that record.
//
// Threading: constant data and pure functions.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <tuple>
#include <utility>

#include "template/model.h"

namespace pagina {

// What a field is to the rest of the system.
enum class FieldUse : uint8_t {
  Stored,     // written to template files and read back: a change of it changes the document
  Value,      // the host's value: carried by the control's record and by undo, never stored
  Layout,     // a result of layout: carried by undo, recomputed from the stored fields
  Selection,  // the design view's selection: carried by undo, not a change of the document
};

template <class Record, class Type>
struct ModelField {
  std::string_view name;  // as the member is named (and as TxArea names it, where it has it)
  Type Record::*member;
  FieldUse use;
  using record_type = Record;
  using value_type = Type;
};

template <class Record, class Type>
constexpr ModelField<Record, Type> Field(std::string_view name, Type Record::*member,
                                         FieldUse use) {
  return {name, member, use};
}

inline constexpr auto kAreaFields = std::make_tuple(
    Field("ID", &TArea::ID, FieldUse::Stored), Field("Desc", &TArea::Desc, FieldUse::Stored),
    Field("AreaType", &TArea::AreaType, FieldUse::Stored),
    Field("Align", &TArea::Align, FieldUse::Stored),
    Field("WordsPerLine", &TArea::WordsPerLine, FieldUse::Stored),
    Field("LineCount", &TArea::LineCount, FieldUse::Stored),
    Field("Left", &TArea::Left, FieldUse::Stored), Field("Top", &TArea::Top, FieldUse::Stored),
    Field("Width", &TArea::Width, FieldUse::Stored),
    Field("Height", &TArea::Height, FieldUse::Stored),
    Field("Value", &TArea::Value, FieldUse::Value),
    Field("SplitCount", &TArea::SplitCount, FieldUse::Stored),
    Field("IsAutoWrap", &TArea::IsAutoWrap, FieldUse::Stored),
    Field("Selected", &TArea::Selected, FieldUse::Selection),
    Field("FontName", &TArea::FontName, FieldUse::Stored),
    Field("FontHeight", &TArea::FontHeight, FieldUse::Layout),
    Field("Lines", &TArea::Lines, FieldUse::Layout),
    Field("MaxFontSize", &TArea::MaxFontSize, FieldUse::Stored),
    Field("IsPrint", &TArea::IsPrint, FieldUse::Stored));

inline constexpr auto kTemplateFields =
    std::make_tuple(Field("ID", &TTemplateFields::ID, FieldUse::Stored),
                    Field("Desc", &TTemplateFields::Desc, FieldUse::Stored),
                    Field("Width", &TTemplateFields::Width, FieldUse::Stored),
                    Field("Height", &TTemplateFields::Height, FieldUse::Stored),
                    Field("FontName", &TTemplateFields::FontName, FieldUse::Stored),
                    Field("FontSize", &TTemplateFields::FontSize, FieldUse::Stored),
                    Field("File", &TTemplateFields::File, FieldUse::Stored),
                    Field("SelectedIndex", &TTemplateFields::SelectedIndex, FieldUse::Selection),
                    Field("IsDrawBack", &TTemplateFields::IsDrawBack, FieldUse::Stored),
                    Field("IsPrintBack", &TTemplateFields::IsPrintBack, FieldUse::Stored),
                    Field("MultiSelected", &TTemplateFields::MultiSelected, FieldUse::Selection));

// Calls f(desc) for each description of `fields`, in order.
template <class Fields, class F>
constexpr void ForEachField(const Fields& fields, F&& f) {
  std::apply([&](const auto&... desc) { (f(desc), ...); }, fields);
}

// Whether a and b are equal in every field of `fields` whose use is one of `uses`.
template <class Record, class Fields>
bool SameFields(const Record& a, const Record& b, const Fields& fields,
                std::initializer_list<FieldUse> uses) {
  bool same = true;
  ForEachField(fields, [&](const auto& desc) {
    for (FieldUse use : uses) {
      if (desc.use == use) same = same && a.*desc.member == b.*desc.member;
    }
  });
  return same;
}

namespace field_count {

// Converts to any field's type, so that Record{AnyField{}, ...} tells how many fields an
// aggregate has.
struct AnyField {
  template <class T>
  operator T() const;  // NOLINT(google-explicit-constructor): only named in unevaluated code
};

template <class Record, class... Inits>
constexpr size_t Count() {
  if constexpr (requires { Record{std::declval<Inits>()..., AnyField{}}; }) {
    return Count<Record, Inits..., AnyField>();
  } else {
    return sizeof...(Inits);
  }
}

}  // namespace field_count

static_assert(field_count::Count<TArea>() == std::tuple_size_v<decltype(kAreaFields)>,
              "a field of TArea is not described in kAreaFields");
static_assert(field_count::Count<TTemplateFields>() == std::tuple_size_v<decltype(kTemplateFields)>,
              "a field of TTemplateFields is not described in kTemplateFields");

}  // namespace pagina
