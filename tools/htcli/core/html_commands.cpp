// Commands of the HTML node tree: parse and write back, text extraction, XPath
// queries and the escapers.
#include <string>

#include "command.h"
#include "core/base/fast_string.h"
#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "core/html/html_encode.h"
#include "core/html/html_node.h"
#include "core/nodes/node_list.h"

namespace {

// The file's text (byte-order mark, else UTF-8 when valid, else the ANSI code page)
// parsed into a fresh node.
void ParseFile(const std::string& path, ht::THtmlNode& node) {
  node.Parse(ht::DecodeTextBytes(htcli::ReadFileBytes(path)));
}

void Print(const ht::String& s) {
  htcli::WriteStdout(ht::StringToUtf8(s));
}

}  // namespace

HTCLI_COMMAND(html, "FILE", "parse FILE as HTML, print the tree's outer HTML (UTF-8)") {
  if (args.size() != 1) return 2;
  ht::THtmlNode node;
  ParseFile(args[0], node);
  Print(node.OuterHTML());
  return 0;
}

HTCLI_NAMED_COMMAND(html_formatted, "html-formatted", "FILE",
                    "parse FILE as HTML, print it indented by two spaces a level") {
  // Unlike html, which prints a String returned by the tree, this one has the tree append to a
  // builder that is converted to UTF-8 once at the end.
  if (args.size() != 1) return 2;
  ht::THtmlNode node;
  ParseFile(args[0], node);
  ht::TFastString fs(65500);
  bool afterBlock = false;
  // The walk starts at level 0 with a step of 2, and afterBlock starts out false because nothing
  // has been written yet.
  node.FastFormattedHTML(fs, 0, 2, afterBlock);
  Print(fs.AsString());
  return 0;
}

HTCLI_NAMED_COMMAND(html_text, "html-text", "FILE",
                    "parse FILE as HTML, print its inner text (UTF-8, CR LF line breaks)") {
  if (args.size() != 1) return 2;
  ht::THtmlNode node;
  ParseFile(args[0], node);
  // No line break is added after the text, so the output is what InnerText returned and nothing
  // more.
  Print(node.InnerText());
  return 0;
}

HTCLI_COMMAND(xpath, "FILE PATH",
              "parse FILE as HTML, print the outer HTML of each node PATH selects, one a line") {
  if (args.size() != 2) return 2;
  ht::THtmlNode node;
  ParseFile(args[0], node);
  ht::TFastString fs(65500);
  // The result stays in a named local so that it lives through the whole loop below.
  const auto matches = node.XPath(ht::Utf8ToString(args[1]));
  for (ht::THtNode* n : *matches) {
    // XPath hands back plain THtNode pointers. One that is not a THtmlNode has no HTML writer to
    // call, so its content is escaped for HTML instead.
    if (auto* h = dynamic_cast<ht::THtmlNode*>(n))
      h->FastInnerHTML(fs);
    else
      ht::FastHTMLEncode(fs, n->Content());
    // Added after each match, also when the match wrote nothing, so an empty match shows as a
    // blank line. Line breaks inside a match are not escaped here.
    fs.AddChar(u'\n');
  }
  Print(fs.AsString());
  return 0;
}

HTCLI_NAMED_COMMAND(xpath_value, "xpath-value", "FILE PATH",
                    "parse FILE as HTML, print the value PATH selects") {
  if (args.size() != 2) return 2;
  ht::THtmlNode node;
  ParseFile(args[0], node);
  // The line break is added even to an empty value, so a path that yields an empty value prints a
  // blank line.
  Print(node.XPathValue(ht::Utf8ToString(args[1])) + u"\n");
  return 0;
}

HTCLI_NAMED_COMMAND(html_encode, "html-encode", "text|attr|xml FILE",
                    "escape the UTF-8 text of FILE for HTML text, an HTML or an XML attribute") {
  if (args.size() != 2) return 2;
  // The file is taken as UTF-8 outright, without the encoding detection that ParseFile gets from
  // DecodeTextBytes.
  const ht::String text = ht::Utf8ToString(htcli::ReadFileBytes(args[1]));
  // The mode is compared after the file has been read. An unknown mode prints nothing and returns
  // 2.
  if (args[0] == "text")
    Print(ht::HTMLEncode(text));
  else if (args[0] == "attr")
    Print(ht::HTMLEncodeAttr(text));
  else if (args[0] == "xml")
    Print(ht::HTMLEncodeXml(text));
  else
    return 2;
  return 0;
}
