// For tests that walk the field descriptions (template/fields.h): a value of each field that
// differs from the one given and stays valid for the model (a font-size index stays within
// 0..13, counts stay above 1 so that files carry them), and the check that two records agree
// field by field, naming each field that does not.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "template/fields.h"

namespace pagina::testing {

template <class T>
T OtherValue(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return !v;
  } else if constexpr (std::is_same_v<T, TxAreaType>) {
    return v == atSplitText ? atMultiLineText : atSplitText;
  } else if constexpr (std::is_same_v<T, TxAlign>) {
    return v == alCenter ? alRight : alCenter;
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return v == 7 ? 9 : 7;
  } else if constexpr (std::is_same_v<T, double>) {
    return v + 1.25;
  } else if constexpr (std::is_same_v<T, AnsiString>) {
    return v + "x";
  } else if constexpr (std::is_same_v<T, std::vector<AnsiString>>) {
    T other = v;
    other.push_back("line");
    return other;
  } else {
    static_assert(sizeof(T) == 0, "a field type without a different value for tests");
  }
}

// Gives every field of `fields` whose use is `use` a value other than its own.
template <class Record, class Fields>
void ChangeFields(Record& r, const Fields& fields, FieldUse use) {
  ForEachField(fields, [&](const auto& desc) {
    if (desc.use == use) r.*desc.member = OtherValue(r.*desc.member);
  });
}

// Expects a and b equal in every field of `fields` whose use is `use`, naming each that is
// not.
template <class Record, class Fields>
void ExpectSameFields(const Record& a, const Record& b, const Fields& fields, FieldUse use,
                      const std::string& where) {
  ForEachField(fields, [&](const auto& desc) {
    if (desc.use == use) {
      EXPECT_TRUE(a.*desc.member == b.*desc.member) << where << ": " << desc.name;
    }
  });
}

}  // namespace pagina::testing
