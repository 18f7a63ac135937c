// The data resources built into the font engine: the glyph list, the symbol-font and
// PDF text maps, the Unicode script and joining tables, the Adobe-GB1 to Unicode table
// and the predefined CMaps in their binary form (see tools/gen_font_data.py).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/string.h"

namespace ht {

// The bytes of the resource of that name (exact, upper-case), or nothing.
std::optional<std::string_view> FontResource(StringView Name);
// The names of the built-in resources, in ascending order.
std::vector<String> FontResourceNames();
// Adds a resource under a name no built-in resource has (a built-in one of that name
// keeps winning); it lives until the process ends. Any thread may call it.
void RegisterFontResource(StringView Name, std::string Data);

}  // namespace ht
