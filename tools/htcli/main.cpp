// htcli: the library's command-line driver, for oracle tests and trying things by hand.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

#include "command.h"
#include "runtime_dir.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/io/files.h"

namespace htcli {

static std::vector<Command>& Registry() {
  static std::vector<Command> r;
  return r;
}

void Register(const Command& c) {
  for (const auto& r : Registry()) {
    if (std::strcmp(r.name, c.name) == 0) {
      std::fprintf(stderr, "htcli: command \"%s\" is registered twice\n", c.name);
      std::abort();
    }
  }
  Registry().push_back(c);
}
const std::vector<Command>& Commands() {
  return Registry();
}

std::string ReadFileBytes(const std::string& path) {
  return ht::LoadFileToRaw(ht::Utf8ToString(path));
}

void WriteStdout(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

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

}  // namespace htcli

static void Usage() {
  auto cmds = htcli::Commands();
  std::sort(cmds.begin(), cmds.end(),
            [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
  std::printf("usage: htcli COMMAND [ARGS...]\n\ncommands:\n");
  for (const auto& c : cmds) std::printf("  %-14s %-28s %s\n", c.name, c.usage, c.help);
}

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "help") || !std::strcmp(argv[1], "--help")) {
    Usage();
    return argc < 2 ? 2 : 0;
  }
  for (const auto& c : htcli::Commands()) {
    if (std::strcmp(c.name, argv[1]) != 0) continue;
    htcli::EnsureRuntimeDir();  // before any command starts Qt
    htcli::Args args(argv + 2, argv + argc);
    try {
      const int rc = c.run(args);
      // Exit code 2 is a command's answer to wrong arguments.
      if (rc == 2) std::fprintf(stderr, "usage: htcli %s %s\n  %s\n", c.name, c.usage, c.help);
      return rc;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "htcli %s: %s\n", c.name, e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "htcli: unknown command \"%s\"\n", argv[1]);
  Usage();
  return 2;
}
