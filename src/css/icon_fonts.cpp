/*
 * Embeds two icon fonts and a style sheet in the module's read-only data by means of top-level
 * assembler code, and hands them out by name as views. Installation looks the resources up by the
 * same names, passes copies of the font bytes to the caller's callback, and then parses the style
 * sheet into the default one.
 */
#include "css/icon_fonts.h"

#include "core/encoding/codepage.h"
#include "css/style_sheet.h"

// The three files are placed by the build (src/css/icon_fonts/icon_fonts.cmake).
#if !defined(HT_ICON_FONT_DIR) || !defined(HT_ICON_CSS)
#error "The icon font files are not configured"
#endif

// Each file becomes a read-only array between the symbols <Sym>_begin and
// <Sym>_end, hidden from other modules.
// clang-format off
#define HT_EMBED(Sym, Path)                 \
  ".section .rodata\n"                      \
  ".balign 16\n"                            \
  ".global " #Sym "_begin\n"                \
  ".hidden " #Sym "_begin\n"                \
  #Sym "_begin:\n"                          \
  ".incbin \"" Path "\"\n"                  \
  ".global " #Sym "_end\n"                  \
  ".hidden " #Sym "_end\n"                  \
  #Sym "_end:\n"                            \
  ".previous\n"

// The assembler reads the files, so the paths must exist when this is assembled. The closing
// .previous in each block returns to the section that was current before; without it, whatever
// follows would land in .rodata.
__asm__(HT_EMBED(ht_icon_regular, HT_ICON_FONT_DIR "/fa-regular-400.ttf")
        HT_EMBED(ht_icon_solid, HT_ICON_FONT_DIR "/fa-solid-900.ttf")
        HT_EMBED(ht_icon_css, HT_ICON_CSS));
// clang-format on

extern "C" {
// Declared as arrays because each label is itself the address of the data; a pointer declaration
// would take the first file bytes for an address. C linkage keeps the names equal to the assembler
// labels.
extern const char ht_icon_regular_begin[], ht_icon_regular_end[];
extern const char ht_icon_solid_begin[], ht_icon_solid_end[];
extern const char ht_icon_css_begin[], ht_icon_css_end[];
}

namespace ht {

std::string_view IconFontResource(StringView Name) {
  // The length comes from the distance between the two labels, as no terminating zero is added
  // after the file.
  if (Name == u"HTFONTAWESOME")
    return {ht_icon_regular_begin, size_t(ht_icon_regular_end - ht_icon_regular_begin)};
  if (Name == u"HTFONTAWESOMESOLID")
    return {ht_icon_solid_begin, size_t(ht_icon_solid_end - ht_icon_solid_begin)};
  if (Name == u"HTFONTAWESOMECSS")
    return {ht_icon_css_begin, size_t(ht_icon_css_end - ht_icon_css_begin)};
  return {};
}

void InstallIconFonts(const TIconFontAdder& AddFont) {
  if (AddFont) {
    const StringView fonts[2][2] = {{u"HTFONTAWESOME", kIconFontFamily},
                                    {u"HTFONTAWESOMESOLID", kIconFontSolidFamily}};
    for (const auto& f : fonts) {
      // The try sits inside the loop so that a refused first font does not keep the second from
      // being added.
      try {
        AddFont(f[1], std::string(IconFontResource(f[0])));
      } catch (const std::exception&) {
        // Documents then fall back to other fonts.
      }
    }
  }
  GetDefaultStyleSheet()->Parse(AnsiToString(IconFontResource(u"HTFONTAWESOMECSS")), -1, false);
}

}  // namespace ht
