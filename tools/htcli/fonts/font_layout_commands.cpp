// Font layout commands: a text shaped with the font's layout tables, printed the way
// hb-shape prints it (--no-glyph-names --no-clusters), and the @font-face rule of a font.
#include <cstdio>
#include <string>

#include "command.h"
#include "core/base/string.h"
#include "fonts/otf_font.h"
#include "fonts/otf_layout.h"

namespace htcli {
// Loads an sfnt or (by its signature) a WOFF file (fonts_commands.cpp).
void LoadFontFile(ht::TOTFFont& Font, const std::string& Path);
}  // namespace htcli

namespace {

using htcli::Args;

int FontLayout(const Args& args) {
  if (args.size() < 2) return 2;
  ht::TOTFFont font;
  htcli::LoadFontFile(font, args[0]);
  ht::THtLayout run;
  font.LayoutText(ht::Utf8ToString(args[1]), 0, run);
  font.ApplyFeatures(run);
  std::string out = "[";
  for (size_t i = 0; i < run.Glyphs.size(); ++i) {
    const ht::THtLayoutGlyph& g = run.Glyphs[i];
    if (i) out += "|";
    out += std::to_string(g.Glyph);
    if (g.XOffset || g.YOffset)
      out += "@" + std::to_string(g.XOffset) + "," + std::to_string(g.YOffset);
    out += "+" + std::to_string(g.XAdvance);
  }
  std::printf("%s]\n", out.c_str());
  return 0;
}

int FontFaceCSS(const Args& args) {
  if (args.size() < 2) return 2;
  ht::TOTFFont font;
  htcli::LoadFontFile(font, args[0]);
  std::printf("%s\n", ht::StringToUtf8(font.AsFontFaceCSS(ht::Utf8ToString(args[1]))).c_str());
  return 0;
}

}  // namespace

HTCLI_NAMED_COMMAND(font_layout, "font-layout", "FILE TEXT",
                    "glyph ids, offsets and advances of a text shaped by the font, as hb-shape") {
  return FontLayout(args);
}
HTCLI_NAMED_COMMAND(font_face_css, "font-face-css", "FILE FAMILY",
                    "the @font-face rule carrying the font as an inline WOFF") {
  return FontFaceCSS(args);
}
