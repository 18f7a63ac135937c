// Font subsetting: a font cut to the characters of a text (glyph ids kept) and written
// as sfnt or WOFF, as a PDF or a web page would embed it.
#include <string>

#include "command.h"
#include "core/base/string.h"
#include "fonts/otf_font.h"

namespace htcli {
// Loads an sfnt or (by its signature) a WOFF file (fonts_commands.cpp).
void LoadFontFile(ht::TOTFFont& Font, const std::string& Path);
void WriteOutputFile(const std::string& path, const std::string& bytes);
}  // namespace htcli

namespace {

using htcli::Args;

int FontSubset(const Args& args) {
  if (args.size() < 3) return 2;
  bool woff = false;
  ht::String family = u"Subset";
  for (size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--woff")
      woff = true;
    else if (args[i] == "--name" && i + 1 < args.size())
      family = ht::Utf8ToString(args[++i]);
    else
      return 2;
  }
  ht::TOTFFont font;
  htcli::LoadFontFile(font, args[0]);
  ht::SubsetFontToText(font, ht::Utf8ToString(args[1]), family);
  const ht::TBytes out = woff ? font.SaveAsWOFFBytes() : font.SaveToBytes();
  htcli::WriteOutputFile(args[2], std::string(out.begin(), out.end()));
  return 0;
}

}  // namespace

HTCLI_NAMED_COMMAND(font_subset, "font-subset", "FILE TEXT OUT [--woff] [--name N]",
                    "the font cut to the characters of TEXT (glyph ids kept), written as sfnt "
                    "or WOFF under the family N (default Subset)") {
  return FontSubset(args);
}
