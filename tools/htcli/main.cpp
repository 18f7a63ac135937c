// htcli: the library's command-line driver, for oracle tests and trying things by hand.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string_view>
#include <unordered_set>

#include "command.h"
#include "runtime_dir.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/io/files.h"

namespace htcli {

// Keeps a table of commands that registrars fill, and runs the one named by the first argument. A
// name missing from the table makes main load the Qt module, whose registrars add to the same
// table, and look again. Canvases, page writer and printer are reached through function-pointer
// slots: the first use loads the module if the slot is still empty, then calls through it. The
// engine role is taken out of the arguments before the command runs, and main checks afterwards
// whether the command read it. The table is a function-local static, so it exists at the first
// registration, however early that comes.
static std::vector<Command>& Registry() {
  static std::vector<Command> r;
  return r;
}

void Register(const Command& c) {
  // The set holds views of the names, not copies, so the characters behind c.name must last as
  // long as the process. A second command of the same name ends the program, since FindCommand
  // would stop at the first and never reach the other.
  static std::unordered_set<std::string_view> names;
  if (!names.insert(c.name).second) {
    std::fprintf(stderr, "htcli: command \"%s\" is registered twice\n", c.name);
    std::abort();
  }
  Registry().push_back(c);
}
const std::vector<Command>& Commands() {
  return Registry();
}

std::string ReadFileBytes(const std::string& path) {
  return ht::LoadFileToRaw(ht::Utf8ToString(path));
}

std::string CanvasOption(const Args& Args, size_t& I) {
  if (I >= Args.size()) return "";
  if (Args[I] == "--qt") {
    ++I;
    return "qt";
  }
  if (Args[I] != "--canvas" || I + 1 >= Args.size()) return "";
  const std::string& name = Args[I + 1];
  if (name != "test" && name != "qt" && name != "cairo") return "";
  I += 2;
  return name;
}

void WriteStdout(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Appends to out without clearing it, and leaves no raw line break, so one string stays on one
// output line. For "ab", a tab and "c", plain is 2: "ab" is copied as it stands, and the rest
// becomes a backslash, "t" and "c". Cutting at plain cannot split a surrogate pair, because the
// units before it are ASCII.
void AppendEscapedLine(std::string& out, std::u16string_view s, bool escapeQuotes) {
  // Printable ASCII goes as it stands; from the first other unit on, the UTF-8 of
  // the rest is escaped byte by byte.
  size_t plain = 0;
  while (plain < s.size() && s[plain] >= 0x20 && s[plain] < 0x80 && s[plain] != u'\\' &&
         !(escapeQuotes && s[plain] == u'"'))
    ++plain;
  const size_t at = out.size();
  out.resize(at + plain);
  for (size_t i = 0; i < plain; ++i) out[at + i] = char(s[i]);
  if (plain == s.size()) return;
  // The bytes are read as unsigned so that those from 0x80 up fail the c < 0x20 test and pass
  // through; text outside ASCII stays readable UTF-8.
  for (unsigned char c : ht::StringToUtf8(s.substr(plain))) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c == '"' && escapeQuotes) {
          out += "\\\"";
        } else if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
}

std::string EscapeLine(std::u16string_view s, bool escapeQuotes) {
  std::string out;
  AppendEscapedLine(out, s, escapeQuotes);
  return out;
}

std::string QuoteAscii(std::u16string_view s) {
  std::string r = "\"";
  for (const char16_t c : s) {
    if (c >= 32 && c < 127 && c != u'"' && c != u'\\') {
      r += char(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
      r += buf;
    }
  }
  return r + "\"";
}

namespace {
bool gEngineWx = false;
// Set when a command reads the role through EngineRoleWx. It lets main turn down --engine for a
// command that succeeded without ever looking at it.
bool gEngineAsked = false;
}  // namespace

bool EngineRoleWx() {
  gEngineAsked = true;
  return gEngineWx;
}

}  // namespace htcli

namespace {

// Takes "--engine main|wx" out of Args; false (with a message) for another role.
bool TakeEngineOption(htcli::Args& Args, bool& Given) {
  Given = false;
  for (size_t i = 0; i < Args.size(); ++i) {
    // The option may stand anywhere among the arguments, and when it is repeated the last role
    // wins.
    if (Args[i] != "--engine") continue;
    if (i + 1 == Args.size() || (Args[i + 1] != "main" && Args[i + 1] != "wx")) {
      std::fprintf(stderr, "htcli: --engine takes main or wx\n");
      return false;
    }
    htcli::gEngineWx = Args[i + 1] == "wx";
    Given = true;
    Args.erase(Args.begin() + std::ptrdiff_t(i), Args.begin() + std::ptrdiff_t(i) + 2);
    // Steps back because the next argument has moved into slot i. At i = 0 the unsigned index
    // wraps round and the loop's ++i brings it back to 0.
    --i;
  }
  return true;
}

// The folder of the running driver, where its module and the module's command list lie.
std::string DriverDir() {
  char buf[4096];
  // readlink does not end the text with a zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, size_t(n));
  const size_t slash = path.rfind('/');
  // For a driver directly under the root the folder comes out empty, which still gives a right
  // path once "/htcli_gui.so" is added.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Loads the commands that need Qt (their registrars run as the module loads); once, and
// false with a message when the module is missing or does not load.
bool LoadGuiModule() {
#ifdef HTCLI_ONE_PROGRAM
  return false;  // every command is linked in
#endif
  // The result of the first try is kept, a failure too, so later calls neither load again nor
  // repeat the message.
  static const bool loaded = [] {
    const std::string path = DriverDir() + "/htcli_gui.so";
    // The handle is dropped and the module never closed: the registry and the slots go on pointing
    // into its code and strings. RTLD_NOW makes an unresolved function fail here, with a message,
    // rather than in the middle of a command.
    if (!dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      std::fprintf(stderr, "htcli: the commands that need Qt did not load: %s\n", dlerror());
      return false;
    }
    return true;
  }();
  return loaded;
}

// Loads the Cairo canvas's side (Cairo, Pango and fontconfig, no Qt); once, and false with a
// message when the module is missing or does not load.
bool LoadCairoModule() {
#ifdef HTCLI_ONE_PROGRAM
  return false;  // linked in
#endif
  static const bool loaded = [] {
    const std::string path = DriverDir() + "/htcli_cairo.so";
    if (!dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      std::fprintf(stderr, "htcli: the Cairo canvas did not load: %s\n", dlerror());
      return false;
    }
    return true;
  }();
  return loaded;
}

const htcli::Command* FindCommand(const char* name) {
  for (const auto& c : htcli::Commands())
    if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

std::string ModuleListPath() {
  return DriverDir() + "/htcli_gui.commands";
}

// Writes the module's commands, one a line: name, usage and help, tab-separated.
int WriteModuleCommands(const char* path) {
  // Counted before the load, because new commands are appended: with 40 before and 55 after,
  // entries 40 to 54 are the module's.
  const size_t own = htcli::Commands().size();
  if (!LoadGuiModule()) return 1;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const auto& all = htcli::Commands();
  for (size_t i = own; i < all.size(); ++i)
    out << all[i].name << '\t' << all[i].usage << '\t' << all[i].help << '\n';
  return out.good() ? 0 : 1;
}

// The commands for the usage text: the driver's own and the module's, read from the list the
// build wrote (the module is loaded only when there is no list).
std::vector<htcli::Command> AllCommands() {
  std::vector<htcli::Command> cmds = htcli::Commands();
#ifdef HTCLI_ONE_PROGRAM
  return cmds;
#endif
  // A Command holds bare character pointers, so the strings behind them have to outlive this call.
  static std::vector<std::string> texts;
  std::ifstream in(ModuleListPath(), std::ios::binary);
  if (!in) {
    // Loading puts the module's commands in the registry itself. If that fails, the driver's own
    // are still listed.
    LoadGuiModule();
    return htcli::Commands();
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A line adds up to three strings. Without the room reserved, a growing vector would move short
  // strings, and the c_str pointers already taken would dangle.
  texts.reserve(lines.size() * 3);
  for (const std::string& line : lines) {
    // A line with fewer than two tabs is passed over; what follows the second tab is the help,
    // further tabs included.
    const size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos) continue;
    texts.push_back(line.substr(0, t1));
    const char* name = texts.back().c_str();
    texts.push_back(line.substr(t1 + 1, t2 - t1 - 1));
    const char* usage = texts.back().c_str();
    texts.push_back(line.substr(t2 + 1));
    // The last member is null because these entries are for printing; main runs what FindCommand
    // finds in the registry.
    cmds.push_back({name, usage, texts.back().c_str(), nullptr});
  }
  return cmds;
}

// Null until SetQtCanvasStarter fills it. As a function-local static the slot is ready even for a
// call made while a module is still loading.
htcli::QtCanvasStarter& QtStarter() {
  static htcli::QtCanvasStarter start = nullptr;
  return start;
}

htcli::CairoCanvasGetter& CairoGetter() {
  static htcli::CairoCanvasGetter get = nullptr;
  return get;
}

htcli::CairoPageWriter& CairoWriter() {
  static htcli::CairoPageWriter write = nullptr;
  return write;
}

htcli::QtPrintRoad& QtPrint() {
  static htcli::QtPrintRoad run = nullptr;
  return run;
}

}  // namespace

void htcli::SetQtCanvasStarter(QtCanvasStarter Start) {
  QtStarter() = Start;
}

const ht::THtCanvasClass& htcli::StartQtCanvas(ht::THtEngineConfig* Config) {
  // Two separate failures: the module did not load, or it loaded and left the slot empty. A slot
  // that is already filled skips the load, which is how a program with everything linked in gets
  // by, as LoadGuiModule returns false there.
  if (!QtStarter() && !LoadGuiModule()) throw ht::Exception("the Qt canvas did not load");
  if (!QtStarter()) throw ht::Exception("the Qt module has no canvas");
  return QtStarter()(Config);
}

void htcli::SetCairoCanvasGetter(CairoCanvasGetter Get) {
  CairoGetter() = Get;
}

const ht::THtCanvasClass& htcli::CairoCanvas() {
  if (!CairoGetter() && !LoadCairoModule()) throw ht::Exception("the Cairo canvas did not load");
  if (!CairoGetter()) throw ht::Exception("the module has no Cairo canvas");
  // The first pair of parentheses fetches the stored pointer, the second calls it.
  return CairoGetter()();
}

void htcli::SetCairoPageWriter(CairoPageWriter Write) {
  CairoWriter() = Write;
}

bool htcli::WriteCairoPagePng(const ht::THtPageMeta& Page, int DPI, const std::string& File) {
  if (!CairoWriter() && !LoadCairoModule()) throw ht::Exception("the Cairo canvas did not load");
  // The page writer has a slot of its own, so it can be missing even where the canvas getter is
  // set.
  if (!CairoWriter()) throw ht::Exception("the module has no Cairo canvas");
  return CairoWriter()(Page, DPI, File);
}

void htcli::SetQtPrintRoad(QtPrintRoad Run) {
  QtPrint() = Run;
}

int htcli::RunQtPrint(const std::string& Command, const PrintOptions& Options) {
  if (!QtPrint() && !LoadGuiModule()) throw ht::Exception("the Qt printer did not load");
  if (!QtPrint()) throw ht::Exception("the Qt module has no printer");
  return QtPrint()(Command, Options);
}

static void Usage() {
  auto cmds = AllCommands();
  // The list joins two sources, so it is sorted here, by byte order of the names.
  std::sort(cmds.begin(), cmds.end(),
            [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
  std::printf(
      "usage: htcli COMMAND [ARGS...]\n\nThe document commands take --engine main|wx: the "
      "engine role they lay out in (main by default).\n\ncommands:\n");
  for (const auto& c : cmds) std::printf("  %-14s %-28s %s\n", c.name, c.usage, c.help);
}

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "help") || !std::strcmp(argv[1], "--help")) {
    Usage();
    return argc < 2 ? 2 : 0;
  }
  // Has to come before the look-up below, which may load the module: WriteModuleCommands knows the
  // module's commands by what its own load adds.
  if (!std::strcmp(argv[1], "--write-module-commands") && argc == 3)
    return WriteModuleCommands(argv[2]);
  const htcli::Command* c = FindCommand(argv[1]);
  // Commands found in the first look-up start without Qt being loaded for them.
  if (!c && LoadGuiModule()) c = FindCommand(argv[1]);
  if (!c) {
    std::fprintf(stderr, "htcli: unknown command \"%s\"\n", argv[1]);
    Usage();
    return 2;
  }
  htcli::EnsureRuntimeDir();  // before any command starts Qt
  htcli::Args args(argv + 2, argv + argc);
  bool engineGiven = false;
  if (!TakeEngineOption(args, engineGiven)) return 2;
  try {
    const int rc = c->run(args);
    // Checked only after success, so that a failing command keeps its own exit code and message.
    if (engineGiven && !htcli::gEngineAsked && rc == 0) {
      std::fprintf(stderr, "htcli %s: --engine: the command has no engine role\n", c->name);
      return 2;
    }
    // Exit code 2 is a command's answer to wrong arguments.
    if (rc == 2) std::fprintf(stderr, "usage: htcli %s %s\n  %s\n", c->name, c->usage, c->help);
    return rc;
  } catch (const std::exception& e) {
    // Exceptions thrown by the slot functions above end here too, as exit code 1.
    std::fprintf(stderr, "htcli %s: %s\n", c->name, e.what());
    return 1;
  }
}
