// Enumeration member names used as text.
//
// Each enumeration whose names appear as text keeps one table beside it with the
// exact spellings, declared with HT_ENUM_NAMES:
//
//   enum class TFoo { fooOne, fooTwo };
//   HT_ENUM_NAMES(TFoo, u"fooOne", u"fooTwo");
//
// The table lists every member in ordinal order.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/string.h"

namespace ht {

template <typename E>
struct EnumNameTable;  // specialised by HT_ENUM_NAMES

template <typename E>
std::span<const StringView> EnumNames() {
  return EnumNameTable<E>::names;
}

template <typename E>
StringView EnumName(E e) {
  const auto names = EnumNames<E>();
  const auto i = static_cast<size_t>(e);
  return i < names.size() ? names[i] : StringView();
}

// Value = the ordinal of the member whose name equals Prefix followed by Word with
// every "-" removed, letter case ignored (A-Z). False, and Value = -1, when no
// member has that name.
bool StrToEnumValue(StringView Prefix, StringView Word, std::span<const StringView> names,
                    int32_t& Value);

template <typename E>
bool StrToEnumValue(StringView Prefix, StringView Word, int32_t& Value) {
  return StrToEnumValue(Prefix, Word, EnumNames<E>(), Value);
}

}  // namespace ht

#define HT_ENUM_NAMES(E, ...)                                    \
  template <>                                                    \
  struct ht::EnumNameTable<E> {                                  \
    static constexpr ht::StringView names[] = {__VA_ARGS__};     \
  }
