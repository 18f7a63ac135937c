// Subcommands of htcli. Each capability adds one file with its commands:
//
//   HTCLI_COMMAND(utf8, "FILE", "read FILE (byte-order mark honoured), print UTF-8") {
//     ...; return 0;
//   }
//
// The body sees `args` (the words after the command name) and returns the exit code.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ht {
class THtCanvasClass;
class THtEngineConfig;
class THtPageMeta;
}  // namespace ht

namespace htcli {

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  const char* usage;
  const char* help;
  int (*run)(const Args& args);
};

void Register(const Command& c);
const std::vector<Command>& Commands();

// Reads a whole file as bytes; throws ht::EFOpenError when it cannot.
std::string ReadFileBytes(const std::string& path);
// Writes bytes to stdout unchanged.
void WriteStdout(const std::string& bytes);

// Text for one line of output: UTF-8 with backslash escapes for backslash, tab,
// CR, LF and other control characters (\xHH), and for '"' when escapeQuotes.
std::string EscapeLine(std::u16string_view s, bool escapeQuotes);
// The same appended to out.
void AppendEscapedLine(std::string& out, std::u16string_view s, bool escapeQuotes);
// s in double quotes with everything but printable ASCII (and '"' and '\\') written
// as \uXXXX in lower case: one spelling for any text, easy to compare with Python.
std::string QuoteAscii(std::u16string_view s);

// The engine role the document commands lay out in, chosen by "--engine main|wx"
// among a command's words (the driver takes the two words out before the command
// sees them): false for the main role. Asking marks the choice as used: a
// command that never asks while "--engine" was given fails, since its output
// would not be the role's.
bool EngineRoleWx();
// The canvas option of the document commands at Args[I]: "--canvas test|qt|cairo" (the canvas
// class a host passes; a command takes only the names it supports) or "--qt" for
// "--canvas qt". Answers the name and moves I past the option; "" (I unchanged) when Args[I]
// is no canvas option.
std::string CanvasOption(const Args& Args, size_t& I);
// The Qt canvas, for the commands whose --qt measures with the installed fonts: the first call
// loads the module that holds Qt (raising ht::Exception when it does not load), starts the Qt
// application and makes the Qt canvas the default canvas class; Config, when given, gets the
// Qt layout binding. Without --qt those commands never load Qt.
const ht::THtCanvasClass& StartQtCanvas(ht::THtEngineConfig* Config = nullptr);
// The module's side of StartQtCanvas, set as the module loads.
using QtCanvasStarter = const ht::THtCanvasClass& (*)(ht::THtEngineConfig* Config);
void SetQtCanvasStarter(QtCanvasStarter Start);
// The Cairo canvas, for --canvas cairo: it lives in a module of its own, htcli_cairo.so (Pango
// and Cairo bring fontconfig and a dozen more libraries the driver's other commands never need,
// and no Qt), which the first call loads; the Cairo canvas is never made the default class.
const ht::THtCanvasClass& CairoCanvas();
using CairoCanvasGetter = const ht::THtCanvasClass& (*)();
void SetCairoCanvasGetter(CairoCanvasGetter Get);
// A recorded page played on the Cairo canvas at DPI and written as a PNG file (false when the
// file cannot be written); loads the Cairo module as CairoCanvas does.
bool WriteCairoPagePng(const ht::THtPageMeta& Page, int DPI, const std::string& File);
using CairoPageWriter = bool (*)(const ht::THtPageMeta& Page, int DPI, const std::string& File);
void SetCairoPageWriter(CairoPageWriter Write);
// What the print commands were given.
struct PrintOptions {
  std::string File, Out;  // the document; the PDF file or the folder of the pictures
  int Dpi = 300;
  int Copies = 1;
  bool Bitmap = false;  // print-pdf: pages as pictures
  bool Qt = false;      // --canvas qt
  bool Cairo = false;   // --canvas cairo
  bool FontEngine = false;  // --canvas font (print-pdf)
};
// The print commands' Qt road (the Qt canvas and its printer), run by the module that holds Qt:
// Command is "print-pdf" or "print-png".
int RunQtPrint(const std::string& Command, const PrintOptions& Options);
using QtPrintRoad = int (*)(const std::string& Command, const PrintOptions& Options);
void SetQtPrintRoad(QtPrintRoad Run);

struct Registrar {
  explicit Registrar(const Command& c) { Register(c); }
};

}  // namespace htcli

// A command whose name is not an identifier (e.g. "xpath-steps").
#define HTCLI_NAMED_COMMAND(ID, NAME, USAGE, HELP)                                   \
  static int htcli_cmd_##ID(const htcli::Args& args);                                \
  static const htcli::Registrar htcli_reg_##ID({NAME, USAGE, HELP, htcli_cmd_##ID}); \
  static int htcli_cmd_##ID([[maybe_unused]] const htcli::Args& args)

#define HTCLI_COMMAND(NAME, USAGE, HELP)                                                  \
  static int htcli_cmd_##NAME(const htcli::Args& args);                                   \
  static const htcli::Registrar htcli_reg_##NAME({#NAME, USAGE, HELP, htcli_cmd_##NAME}); \
  static int htcli_cmd_##NAME([[maybe_unused]] const htcli::Args& args)
