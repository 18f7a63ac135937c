// Our UTF-16 strings and Qt's, converted both ways without a change of encoding.
#pragma once

#include <QString>

#include "core/base/string.h"

namespace ht {

inline QString ToQString(StringView S) {
  return QString::fromUtf16(S.data(), qsizetype(S.size()));
}

inline String FromQString(const QString& Q) {
  return String(reinterpret_cast<const char16_t*>(Q.utf16()), size_t(Q.size()));
}

}  // namespace ht
