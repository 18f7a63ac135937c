// Font file and clipboard-format commands.
#include "command.h"
#include "core/base/enum_names.h"
#include "core/system/clipboard.h"
#include "core/system/font_manager.h"

namespace {

// Style words as enumeration names with or without their prefix: "bold", "hfsItalic".
bool ParseStyles(const htcli::Args& args, ht::THtFontStyles& styles) {
  // Starts at 1 because args[0] is the family. The first lookup completes "bold" to hfsBold, the
  // second takes a full name such as "hfsItalic". Styles add up and repeating one changes nothing;
  // an unknown word fails the whole command with status 2.
  for (size_t i = 1; i < args.size(); ++i) {
    int32_t v = -1;
    if (!ht::StrToEnumValue<ht::THtFontStyle>(u"hfs", ht::Utf8ToString(args[i]), v) &&
        !ht::StrToEnumValue<ht::THtFontStyle>(u"", ht::Utf8ToString(args[i]), v))
      return false;
    styles.include(static_cast<ht::THtFontStyle>(v));
  }
  return true;
}

int FontFile(const htcli::Args& args) {
  ht::THtFontStyles styles;
  // The test for an empty list comes first, since args[0] is read below.
  if (args.empty() || !ParseStyles(args, styles)) return 2;
  htcli::WriteStdout(
      ht::StringToUtf8(ht::THtFontManager::GetFontFileName(ht::Utf8ToString(args[0]), styles)));
  return 0;
}

int Font(const htcli::Args& args) {
  ht::THtFontStyles styles;
  if (args.empty() || !ParseStyles(args, styles)) return 2;
  const ht::THtBytes font = ht::THtFontManager::GetFont(ht::Utf8ToString(args[0]), styles);
  // The font's bytes go out unchanged, with no newline added, so the output can be redirected into
  // a file. An empty result still returns 0.
  htcli::WriteStdout(std::string(font.begin(), font.end()));
  return 0;
}

int HtmlFormat(const htcli::Args& args) {
  if (args.empty() || args.size() > 2) return 2;
  htcli::WriteStdout(ht::THtClipboard::BuildHTMLFormat(
      ht::Utf8ToString(args[0]), args.size() > 1 ? ht::Utf8ToString(args[1]) : ht::String()));
  return 0;
}

// Constructing these elements during static initialisation is what makes the commands known;
// nothing here reads the array afterwards.
const htcli::Registrar kCommands[] = {
    htcli::Registrar({"font-file", "FAMILY [STYLE...]",
                      "path of the installed font file for FAMILY (styles: bold italic ...)",
                      FontFile}),
    htcli::Registrar({"font", "FAMILY [STYLE...]",
                      "the installed font file for FAMILY on stdout (empty when none)", Font}),
    htcli::Registrar({"html-format", "HTML [SOURCEURL]",
                      "the clipboard \"HTML Format\" block for HTML", HtmlFormat}),
};

}  // namespace
