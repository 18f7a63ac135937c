#include "fonts/font_resources.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

// The generated files are placed by the build (src/fonts/data/font_data.cmake).
#if !defined(HT_FONT_DATA_BIN)
#error "The font data resources are not configured"
#endif

namespace {
struct TFontResourceEntry {
  const char16_t* Name;
  uint32_t Offset;
  uint32_t Size;
};
#include "font_data_index.inc"
}  // namespace

// The generated blob becomes a read-only array between two hidden symbols. The data
// hash is part of this file's text, so a compiler cache never hands out an object
// built from other data.
// clang-format off
__asm__(".section .rodata\n"
        ".balign 16\n"
        ".global ht_font_data_begin\n"
        ".hidden ht_font_data_begin\n"
        "ht_font_data_begin:\n"
        ".incbin \"" HT_FONT_DATA_BIN "\"\n"
        ".global ht_font_data_end\n"
        ".hidden ht_font_data_end\n"
        "ht_font_data_end:\n"
        ".byte 0\n"
        ".previous\n"
        "# font data " HT_FONT_DATA_HASH "\n");
// clang-format on

extern "C" {
extern const char ht_font_data_begin[], ht_font_data_end[];
}

namespace ht {

namespace {
struct TExtraResources {
  std::mutex Lock;
  std::deque<std::pair<String, std::string>> Items;  // never shrinks: views stay valid
};
TExtraResources& Extra() {
  static TExtraResources* e = new TExtraResources();  // lives until the process ends
  return *e;
}
}  // namespace

void RegisterFontResource(StringView Name, std::string Data) {
  TExtraResources& e = Extra();
  std::lock_guard lock(e.Lock);
  e.Items.emplace_back(String(Name), std::move(Data));
}

std::optional<std::string_view> FontResource(StringView Name) {
  const auto* first = std::begin(kFontResourceIndex);
  const auto* last = std::end(kFontResourceIndex);
  const auto* it = std::lower_bound(
      first, last, Name,
      [](const TFontResourceEntry& e, StringView n) { return StringView(e.Name) < n; });
  if (it == last || StringView(it->Name) != Name) {
    TExtraResources& e = Extra();
    std::lock_guard lock(e.Lock);
    for (auto r = e.Items.rbegin(); r != e.Items.rend(); ++r)
      if (r->first == Name) return std::string_view(r->second);
    return std::nullopt;
  }
  const size_t total = size_t(ht_font_data_end - ht_font_data_begin);
  if (size_t(it->Offset) + it->Size > total) return std::nullopt;
  return std::string_view(ht_font_data_begin + it->Offset, it->Size);
}

std::vector<String> FontResourceNames() {
  std::vector<String> names;
  for (const auto& e : kFontResourceIndex) names.emplace_back(e.Name);
  return names;
}

}  // namespace ht
