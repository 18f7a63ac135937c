// Text between the engine (UTF-16) and wxWidgets, through UTF-8.
#pragma once

#include <wx/string.h>

#include "core/base/string.h"

namespace ht {

inline wxString ToWx(StringView S) {
  return wxString::FromUTF8(StringToUtf8(S));
}
inline String FromWx(const wxString& S) {
  return Utf8ToString(std::string(S.utf8_str()));
}

}  // namespace ht
