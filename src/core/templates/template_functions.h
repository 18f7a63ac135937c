// The built-in functions of the template engine ({{#name}}text{{/name}} renders
// text and passes it through the function). They are registered, in this order,
// the first time the function registry is used.
#pragma once

#include <span>

#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

// Errors of the template engine (a message only).
HT_DECLARE_EXCEPTION(EHtTemplate, Exception);

struct TBuiltinTemplateFunction {
  StringView Name;
  String (*F)(StringView text);
};

// upper, lower, trim, include, charstorects, padleft, date, formatmoney,
// formatdate, eq.
std::span<const TBuiltinTemplateFunction> BuiltinTemplateFunctions();

// padleft refuses widths above this (EHtTemplate).
inline constexpr int32_t TemplatePadLeftMaxWidth = 1000000;

// The folder that the "include" function reads from. Until a host sets one, every
// include fails. Paths given to include must be relative and stay inside it.
void SetTemplateIncludeFolder(StringView Folder);
String TemplateIncludeFolder();

}  // namespace ht
