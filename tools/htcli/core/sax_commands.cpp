// Streaming XML reader commands: the event stream of a file, and its plain text.
//
// `sax` prints one line per event, fields separated by tabs:
//   start LEVEL TAG TAGNS [NAME=VALUE]...   (attributes sorted by name)
//   end   LEVEL TAG TAGNS
//   text  LEVEL TEXT
// Texts are UTF-8 with backslash escapes for backslash, tab, CR, LF and the other
// control characters (\xHH). tests/core/data/sax_events.py prints Python's xml.sax
// events the same way.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "core/xml_json/xml_stream.h"

namespace {

using namespace ht;

struct TOptions {
  std::string file;
  int32_t bufferSize = THtSAXXMLParser::kDefaultBufferSize;
  THtmlEncoding encoding = THtmlEncoding::heUTF8;
  bool ok = true;
};

TOptions ParseOptions(const htcli::Args& args) {
  TOptions o;
  for (const std::string& a : args) {
    if (a.rfind("--buffer=", 0) == 0) {
      o.bufferSize = std::stoi(a.substr(9));
    } else if (a == "--ansi") {
      o.encoding = THtmlEncoding::heDefault;
    } else if (o.file.empty() && a.rfind("--", 0) != 0) {
      o.file = a;
    } else {
      o.ok = false;
    }
  }
  if (o.file.empty()) o.ok = false;
  return o;
}

}  // namespace

HTCLI_COMMAND(sax, "FILE [--buffer=N] [--ansi]",
              "print the streaming XML reader's events of FILE (UTF-8 unless declared; "
              "--ansi: the ANSI code page)") {
  const TOptions o = ParseOptions(args);
  if (!o.ok) return 2;
  auto reader = THtSAXXMLParser::CreateFromFile(Utf8ToString(o.file), o.encoding, o.bufferSize);
  std::string out;
  std::vector<std::pair<std::string, std::string>> attrs;
  while (reader->Next()) {
    const std::string level = std::to_string(reader->Level);
    switch (reader->EventType()) {
      case THtSAXEventType::seTagStart: {
        out += "start\t" + level + "\t" + htcli::EscapeLine(reader->Tag(), false) + "\t" +
               htcli::EscapeLine(reader->TagNS(), false);
        attrs.clear();
        for (const THtAttribute& a : reader->Attributes().List())
          attrs.emplace_back(htcli::EscapeLine(a.Name.Text(), false),
                             htcli::EscapeLine(a.Value, false));
        std::sort(attrs.begin(), attrs.end());
        for (const auto& [name, value] : attrs) out += "\t" + name + "=" + value;
        break;
      }
      case THtSAXEventType::seTagEnd:
        out += "end\t" + level + "\t" + htcli::EscapeLine(reader->Tag(), false) + "\t" +
               htcli::EscapeLine(reader->TagNS(), false);
        break;
      case THtSAXEventType::seText:
        out += "text\t" + level + "\t" + htcli::EscapeLine(reader->Text(), false);
        break;
    }
    out += "\n";
    if (out.size() > (1 << 16)) {
      htcli::WriteStdout(out);
      out.clear();
    }
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(sax_text, "sax-text", "FILE [--buffer=N] [--ansi]",
                    "print the plain text the streaming XML reader extracts from FILE "
                    "(CR as \\r, one line)") {
  const TOptions o = ParseOptions(args);
  if (!o.ok) return 2;
  auto reader = THtSAXXMLParser::CreateFromFile(Utf8ToString(o.file), o.encoding, o.bufferSize);
  TFastString fs;
  reader->ExtractText(fs);
  htcli::WriteStdout(htcli::EscapeLine(fs.AsString(), false) + "\n");
  return 0;
}
