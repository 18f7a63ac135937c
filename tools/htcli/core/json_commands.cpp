// JSON commands: the tokenizer's stream and the walk of a document, JSON escaping.
#include <cstdio>

#include "command.h"
#include "core/encoding/codepage.h"
#include "core/encoding/json_escape.h"
#include "core/encoding/text_input.h"
#include "core/xml_json/json_tokenizer.h"

namespace {

using namespace ht;
using enum THtJSONTokenType;

// Prints JSON either as raw tokens or as the events of a document walk, and escapes text for JSON
// strings. For a walk, PrintWalk gives THtJSONParser a TPrinter, whose callbacks write one line
// per event as they come; PrintTokens drives THtJSONTokenizer itself. json-tokens chooses between
// the two, handles its files in turn and goes on after a parse error. Since lines are written at
// once, those before an error remain in the output.
void Line(const std::string& s) {
  htcli::WriteStdout(s);
  htcli::WriteStdout("\n");
}

// One line per event: containers open with "{" or "[" (after the member name) and
// close with "}" or "]"; scalars as "string "..."", "number TEXT VALUE" (VALUE with
// 17 significant digits), "true", "false", "null" or "ident TEXT".
class TPrinter : public THtJSONHandler {
 public:
  // Borrowed, not owned. It must be set before ReadDocument, because Scalar dereferences it for
  // numbers.
  THtJSONParser* parser = nullptr;
  void OpenContainer(bool IsArray, const String* MemberName) override {
    Line(Name(MemberName) + (IsArray ? "[" : "{"));
  }
  void CloseContainer(bool IsArray) override { Line(IsArray ? "]" : "}"); }
  void Scalar(THtJSONTokenType Kind, const String& Text, const String* MemberName) override {
    std::string v;
    switch (Kind) {
      case jtString:
        v = "string " + htcli::QuoteAscii(Text);
        break;
      case jtNumber: {
        char buf[40];
        // The event carries only the number's text, so the parsed value is read from the tokenizer
        // while it still stands on this token. The text 1e2 thus prints as "number 1e2 100". A
        // double at 17 digits takes at most 24 characters, well within the buffer.
        std::snprintf(buf, sizeof buf, " %.17g", parser->Tokenizer->NumValue);
        v = "number " + StringToUtf8(Text) + buf;
        break;
      }
      case jtValue:
        v = StringToUtf8(Text);
        break;
      default:
        v = "ident " + htcli::QuoteAscii(Text);
    }
    Line(Name(MemberName) + v);
  }
  void TopLevelList() override { Line("list"); }

 private:
  // A null pointer means the value has no member name. An empty name is not null and still prints
  // its quotes and colon.
  static std::string Name(const String* n) { return n ? htcli::QuoteAscii(*n) + ": " : ""; }
};

// Kind, start and end offset, and the text of strings, numbers and words.
void PrintTokens(String text) {
  THtJSONTokenizer t(std::move(text));
  for (;;) {
    // The result is kept until the token has been printed: a last token may come with false and
    // would be lost if the loop stopped here. Eof is tested first, as there is no token to print
    // then.
    const bool more = t.NextToken();
    if (t.Eof) break;
    std::string line = StringToUtf8(String(EnumName(t.TokenType))) + " " +
                       std::to_string(t.StartPos) + " " + std::to_string(t.EndPos);
    if (t.TokenType == jtString || t.TokenType == jtNumber || t.TokenType == jtIdent ||
        t.TokenType == jtValue || t.TokenType == jtUnknown)
      line += " " + htcli::QuoteAscii(t.Value);
    Line(line);
    if (!more) break;
  }
}

void PrintWalk(String text) {
  THtJSONParser p(std::move(text));
  TPrinter printer;
  // The callbacks need the parser that is calling them, so the two are linked before the walk
  // starts.
  printer.parser = &p;
  p.ReadDocument(printer);
}

}  // namespace

HTCLI_NAMED_COMMAND(json_tokens, "json-tokens", "[--raw] FILE...",
                    "walk each JSON document, one line per value (--raw: every token)") {
  // --raw counts only as the first argument; anywhere else it is taken as a file name.
  const bool raw = !args.empty() && args[0] == "--raw";
  const size_t first = raw ? 1 : 0;
  if (args.size() <= first) return 2;
  int rc = 0;
  for (size_t i = first; i < args.size(); ++i) {
    // The heading line appears only with two or more files, so the output for a single file is
    // just its events.
    if (args.size() - first > 1) Line("# " + args[i]);
    // This stands outside the try block, so an exception from reading or decoding ends the command
    // instead of becoming an error line.
    String text = DecodeTextBytes(htcli::ReadFileBytes(args[i]));
    try {
      if (raw)
        PrintTokens(std::move(text));
      else
        PrintWalk(std::move(text));
    } catch (const Exception& e) {
      // The error goes to stdout, in its place after the lines already printed for that file. The
      // next file is still processed, and the exit code stays 1.
      Line(std::string("error: ") + e.what());
      rc = 1;
    }
  }
  return rc;
}

HTCLI_NAMED_COMMAND(json_escape, "json-escape", "FILE",
                    "print the text of FILE escaped for the inside of a JSON string") {
  if (args.size() != 1) return 2;
  htcli::WriteStdout(StringToUtf8(JSONEscape(DecodeTextBytes(htcli::ReadFileBytes(args[0])))));
  return 0;
}
