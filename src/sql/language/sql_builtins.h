// The implementations behind the plain function calls the dialects register:
// date and time, text, number, bit and conversion functions (sql_builtins.cpp),
// and the pattern, null-handling and presentation functions
// (sql_builtins_text.cpp). FindSQLBuiltinFunc (sql_dialect.h) looks them up by
// the name of the implementation.
//
// An implementation evaluates the arguments it needs, in its own order, and
// converts them with these rules:
//   text(x)  the variant's text (Empty gives "", Null raises the variant cast error)
//   num(x)   SQLVarToFloat (Empty and Null give 0; texts read with ".")
//   int(x)   the variant's 32-bit integer (Null raises); int64(x) the 64-bit one
//   date(x)  the variant's date-time (Null raises)
// A missing argument raises "Function %s expects at least %d arguments".
//
// Floating results that the math routines cannot give raise the floating-point
// errors (EInvalidOp for NaN, EZeroDivide for a pole such as LN(0), EOverflow).
// A text result longer than SQLMaxFunctionText characters raises ESQLException
// "Function %s result is too long", so nested padding or replacing cannot
// exhaust the memory.
#pragma once

#include <cstddef>
#include <span>

#include "core/base/exception.h"
#include "sql/language/sql_dialect.h"

namespace ht {

class TSQLExecuteContext;

// An invalid pattern, or a match that exceeds the backtracking limits, with
// PCRE's message.
HT_DECLARE_EXCEPTION(ERegularExpressionError, Exception);

inline constexpr size_t SQLMaxFunctionText = size_t(1) << 24;

struct TSQLBuiltin {
  StringView Name;
  TSQLFunc Func;
};

// The date, text, number, bit and conversion functions.
std::span<const TSQLBuiltin> SQLScalarBuiltins();
// The regular-expression, choice, CONTAINS, HIGHLIGHT, TEMPLATE, PROGRESSBAR,
// STRING_SPLIT and HextoDec functions.
std::span<const TSQLBuiltin> SQLTextBuiltins();

namespace sqlfn {

String Text(const TSQLFuncArgs& A, int32_t i);
double Num(const TSQLFuncArgs& A, int32_t i);
int32_t Int(const TSQLFuncArgs& A, int32_t i);
// Raises "Function %s result is too long" when Length is above the limit.
void CheckLength(const TSQLFuncArgs& A, size_t Length);

}  // namespace sqlfn

}  // namespace ht
