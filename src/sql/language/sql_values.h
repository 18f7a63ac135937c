// Number and text conversions of the engine, shared by the built-in functions
// and the evaluator: Null and Empty read as 0 and as the empty text, texts are
// read as numbers with the given separators.
#pragma once

#include "core/base/str_utils.h"
#include "core/base/string.h"
#include "core/values/variant.h"

namespace ht {

inline double SQLVarToFloatSep(const Variant& V, Char DecimalSep, Char ThousandSep) {
  switch (V.VarType()) {
    case varEmpty:
    case varNull:
      return 0;
    case varDouble:
    case varDate:
      return V.DoublePayload();
    case varInteger:
    case varInt64:
      return double(V.IntegerPayload());
    case varUString:
      return StrToFloatSep(V.StringRef(), DecimalSep, ThousandSep);
    default:
      return V.AsDouble();
  }
}

inline double SQLVarToFloat(const Variant& V) {
  return SQLVarToFloatSep(V, u'.', u' ');
}

inline String SQLVarToStr(const Variant& V) {
  if (V.IsEmptyOrNull()) return String();
  if (V.IsString()) return V.StringRef();
  return V.AsString();
}

}  // namespace ht
