// The script editor's services on a program file, parsed and compiled in tolerant
// mode as an editor does:
//   script-check FILE            the warnings: "UNIT:LINE:START-END error|warning|hint TEXT"
//                                (lines from 1, character positions from 1 in the unit)
//   script-complete FILE POS [FILTER]   the completion lines at POS
//   script-hint FILE POS         the declaration of the call whose arguments hold POS
// POS is a character position from 1, or LINE:COLUMN (both from 1). Used units are
// read from UNIT.pas beside FILE.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "script/script_parser.h"

namespace {

std::string Utf8(const ht::String& s) {
  return ht::StringToUtf8(s);
}

const char* TypeName(ht::THtWarningType t) {
  switch (t) {
    case ht::THtWarningType::swtError:
      return "error";
    case ht::THtWarningType::swtWarning:
      return "warning";
    default:
      return "hint";
  }
}

// The program of FILE, parsed and compiled in tolerant mode; errors that stop even
// tolerant parsing are printed and leave what was parsed.
std::unique_ptr<ht::THtScriptParser> Edited(const std::string& path) {
  auto p = std::make_unique<ht::THtScriptParser>(ht::Utf8ToString(htcli::ReadFileBytes(path)));
  p->TolerantMode = true;
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  p->OnGetUnit = [dir](ht::THtScriptParser&, const ht::String& name, ht::String& text) {
    // Unit names are plain identifiers: nothing but a file beside the program.
    for (char16_t c : name)
      if (!(c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
            (c >= u'A' && c <= u'Z')))
        return false;
    const std::filesystem::path file = dir / (Utf8(name) + ".pas");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    text = ht::Utf8ToString(htcli::ReadFileBytes(file.string()));
    return true;
  };
  try {
    p->Parse();
  } catch (const std::exception& e) {
    htcli::WriteStdout(std::string("error: ") + e.what() + "\n");
  }
  try {
    p->Compile();
  } catch (const std::exception& e) {
    htcli::WriteStdout(std::string("error: ") + e.what() + "\n");
  }
  return p;
}

// POS as a character position of the main unit's text; 0 when malformed.
int32_t ParsePos(const ht::THtScriptParser& p, const std::string& arg) {
  auto number = [](const std::string& s) -> int64_t {
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
      return -1;
    return std::stoll(s);
  };
  const size_t colon = arg.find(':');
  if (colon == std::string::npos) {
    const int64_t n = number(arg);
    return n > 0 ? int32_t(n) : 0;
  }
  const int64_t line = number(arg.substr(0, colon)), column = number(arg.substr(colon + 1));
  if (line < 1 || column < 1) return 0;
  const ht::String& text = p.MainUnit->UnitText;
  size_t at = 0;
  for (int64_t l = 1; l < line; ++l) {
    at = text.find(u'\n', at);
    if (at == ht::String::npos) return 0;
    ++at;
  }
  return int32_t(at + size_t(column));
}

void PrintWarnings(const ht::THtScriptUnit& unit) {
  for (const ht::THtScriptWarning& w : unit.Warnings)
    htcli::WriteStdout(Utf8(unit.ScriptUnitName()) + ":" + std::to_string(w.Line + 1) + ":" +
                       std::to_string(w.StartPos) + "-" + std::to_string(w.EndPos) + " " +
                       TypeName(w.Type) + " " + htcli::EscapeLine(w.Message, false) + "\n");
}

}  // namespace

HTCLI_NAMED_COMMAND(script_check, "script-check", "FILE",
                    "parse and type-check a script program in tolerant mode; prints each "
                    "warning as \"UNIT:LINE:START-END error|warning|hint TEXT\" (lines and "
                    "character positions from 1)") {
  if (args.size() != 1) return 2;
  try {
    auto p = Edited(args[0]);
    PrintWarnings(*p->MainUnit);
    for (const auto& u : p->FUnits) PrintWarnings(*u);
  } catch (const std::exception& e) {
    htcli::WriteStdout(std::string("error: ") + e.what() + "\n");
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(script_complete, "script-complete", "FILE POS [FILTER]",
                    "print the completion lines of a script program at POS (a character "
                    "position from 1, or LINE:COLUMN), names starting with FILTER") {
  if (args.size() != 2 && args.size() != 3) return 2;
  try {
    auto p = Edited(args[0]);
    const int32_t pos = ParsePos(*p, args[1]);
    if (pos <= 0) return 2;
    std::vector<ht::String> list;
    p->GetCompletionAt(p->MainUnit.get(), pos, list,
                       args.size() == 3 ? ht::Utf8ToString(args[2]) : ht::String());
    for (const ht::String& line : list) htcli::WriteStdout(htcli::EscapeLine(line, false) + "\n");
  } catch (const std::exception& e) {
    htcli::WriteStdout(std::string("error: ") + e.what() + "\n");
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(script_hint, "script-hint", "FILE POS",
                    "print the declaration of the call whose arguments hold POS in a script "
                    "program (a character position from 1, or LINE:COLUMN); nothing when none") {
  if (args.size() != 2) return 2;
  try {
    auto p = Edited(args[0]);
    const int32_t pos = ParsePos(*p, args[1]);
    if (pos <= 0) return 2;
    const ht::String hint = p->GetFunctionHintAt(p->MainUnit.get(), pos);
    if (!hint.empty()) htcli::WriteStdout(htcli::EscapeLine(hint, false) + "\n");
  } catch (const std::exception& e) {
    htcli::WriteStdout(std::string("error: ") + e.what() + "\n");
    return 1;
  }
  return 0;
}
