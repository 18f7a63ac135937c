// XML document node commands: reading XML and JSON files into trees, writing them
// back, setting values through paths, and a canonical dump of the tree for the
// oracle tests.
#include <cstdio>
#include <fstream>

#include "command.h"
#include "core/html/html_parser.h"
#include "core/xml_json/xml_node.h"

namespace {

using namespace ht;

// Builds node trees from XML or JSON files and prints them as code or as a tree dump, or saves
// them as UTF-8. Each command checks its argument count first, returning 2 if it is wrong, then
// does its work inside Guarded, which turns a library exception into an error line and exit code
// 1. Commands that take several files OR these codes together, so one bad file is reported and the
// rest still run.
void Out(const String& s) {
  htcli::WriteStdout(StringToUtf8(s));
}

bool IsXmlSpace(Char c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The element lines of xml_tree.py: tag, attributes by name, and the element's text
// (own content and text children, comments and processing instructions left out),
// without whitespace unless the element preserves it. Without recursion.
void Dump(const THtXMLNode& Root) {
  // Depth is 0 for the root and sets the indent, two spaces a level.
  struct Item {
    const THtNode* Node;
    int Depth;
  };
  std::vector<Item> todo{{&Root, 0}};
  std::string out;
  while (!todo.empty()) {
    const Item it = todo.back();
    todo.pop_back();
    const THtNode* n = it.Node;
    const std::string pad(size_t(it.Depth) * 2, ' ');
    out += pad + StringToUtf8(n->Tag()) + "\n";
    if (const THtAttributes* a = n->Attributes())
      for (const THtAttribute& e : a->List())
        out += pad + "  @" + StringToUtf8(e.Name.Text()) + "=" + htcli::QuoteAscii(e.Value) + "\n";
    // Starts with the node's own content; untagged children add theirs in the loop below, in
    // document order, while tagged ones are kept in kids for later.
    String text = n->Content().ToString();
    std::vector<const THtNode*> kids;
    if (const THtNodeList* l = n->ChildNodeList())
      for (const THtNode* c : *l) {
        if (!c->Tag().empty())
          kids.push_back(c);
        else if (c->TagType != THTMLTokenType::htComment &&
                 c->TagType != THTMLTokenType::htDirective)
          text += c->Content();
      }
    // x may be null, and then the text is stripped as for an element that does not preserve
    // whitespace.
    const THtXMLNode* x = THtXMLNode::Cast(const_cast<THtNode*>(n));
    if (!(x && x->PreserveSpace())) std::erase_if(text, IsXmlSpace);
    out += pad + "  text=" + htcli::QuoteAscii(text) + "\n";
    // Pushed in reverse because the stack pops the last entry first: children a, b go on as b, a,
    // so a and its whole subtree print before b.
    for (auto k = kids.rbegin(); k != kids.rend(); ++k) todo.push_back({*k, it.Depth + 1});
  }
  htcli::WriteStdout(out);
}

// Catches Exception only. The message goes to stdout, so it appears in order among the output for
// other files.
template <typename F>
int Guarded(F&& f) {
  try {
    f();
    return 0;
  } catch (const Exception& e) {
    htcli::WriteStdout(std::string("error: ") + e.what() + "\n");
    return 1;
  }
}

String Arg(const std::string& s) {
  return Utf8ToString(s);
}

}  // namespace

HTCLI_COMMAND(xml, "FILE", "read an XML file into a node tree and print its compact code") {
  if (args.size() != 1) return 2;
  return Guarded([&] { Out(THtXMLNode::CreateFromFile(Arg(args[0]))->Code()); });
}

HTCLI_NAMED_COMMAND(xml_formatted, "xml-formatted", "FILE",
                    "read an XML file and print its indented code") {
  if (args.size() != 1) return 2;
  return Guarded([&] { Out(THtXMLNode::CreateFromFile(Arg(args[0]))->FormattedCode()); });
}

HTCLI_NAMED_COMMAND(xml_utf8, "xml-utf8", "[--format] FILE OUT [FILE OUT]...",
                    "read each XML file and save it as UTF-8 to OUT (SaveToFileUTF8, or "
                    "SaveToFileUTF8Format with --format)") {
  const bool format = !args.empty() && args[0] == "--format";
  const size_t first = format ? 1 : 0;
  // After the flag the arguments must form at least one FILE OUT pair: --format a b c leaves 3,
  // which is odd, and gives 2.
  if (args.size() <= first || (args.size() - first) % 2 != 0) return 2;
  int rc = 0;
  for (size_t i = first; i < args.size(); i += 2)
    rc |= Guarded([&] {
      auto n = THtXMLNode::CreateFromFile(Arg(args[i]));
      if (format)
        n->SaveToFileUTF8Format(Arg(args[i + 1]));
      else
        n->SaveToFileUTF8(Arg(args[i + 1]));
    });
  return rc;
}

HTCLI_NAMED_COMMAND(xml_dump, "xml-dump", "FILE...",
                    "read each XML file and print its tree: tags, attributes, texts") {
  if (args.empty()) return 2;
  int rc = 0;
  for (const std::string& f : args) {
    // The heading appears only with several files, so the output for a single file is the bare
    // dump.
    if (args.size() > 1) htcli::WriteStdout("# " + f + "\n");
    rc |= Guarded([&] { Dump(*THtXMLNode::CreateFromFile(Arg(f))); });
  }
  return rc;
}

HTCLI_COMMAND(json, "FILE...", "read each JSON file into a node tree and print its compact code") {
  if (args.empty()) return 2;
  int rc = 0;
  for (const std::string& f : args) {
    if (args.size() > 1) htcli::WriteStdout("# " + f + "\n");
    rc |= Guarded([&] {
      std::ifstream in(f, std::ios::binary);
      // An ifstream does not throw on a failed open by default, so the failure has to be raised
      // here.
      if (!in) throw EFOpenError("Cannot open file \"" + f + "\"");
      Out(THtXMLNode::CreateFromStream(in, THtmlEncoding::heDefault, true)->Code());
      htcli::WriteStdout("\n");
    });
  }
  return rc;
}

HTCLI_NAMED_COMMAND(xpath_set, "xpath-set", "FILE PATH VALUE",
                    "read an XML file, set VALUE through PATH (XPathSet), print the code") {
  if (args.size() != 3) return 2;
  return Guarded([&] {
    auto n = THtXMLNode::CreateFromFile(Arg(args[0]));
    n->XPathSet(Arg(args[1]), Arg(args[2]));
    Out(n->Code());
  });
}
