// The built-in functions of the template engine ({{#name}}text{{/name}} renders
// text and passes it through the function). They are registered, in this order,
// the first time the function registry is used.
#pragma once

#include <span>

#include "core/string.h"

namespace ht {

struct TBuiltinTemplateFunction {
  StringView Name;
  String (*F)(StringView text);
};

// upper, lower, trim, include, charstorects, padleft, date, formatmoney,
// formatdate, eq.
std::span<const TBuiltinTemplateFunction> BuiltinTemplateFunctions();

// padleft refuses widths above this (EHtTemplate).
inline constexpr int32_t TemplatePadLeftMaxWidth = 1000000;

}  // namespace ht
