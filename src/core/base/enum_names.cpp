#include "core/base/enum_names.h"

namespace ht {

bool StrToEnumValue(StringView Prefix, StringView Word, std::span<const StringView> names,
                    int32_t& Value) {
  String wanted;
  wanted.reserve(Prefix.size() + Word.size());
  wanted.append(Prefix);
  for (Char c : Word)
    if (c != u'-') wanted.push_back(c);
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameTextAscii(names[i], wanted)) {
      Value = int32_t(i);
      return true;
    }
  }
  Value = -1;
  return false;
}

}  // namespace ht
