// HTML parsing commands: the tree the builder makes of a file, and the parser's items.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "command.h"
#include "core/html/html_node.h"
#include "core/html/html_parser.h"

namespace {

using namespace ht;

// Shows HTML parsing at two levels. html-tree lets THtmlNode build a tree from the file's bytes,
// and DumpTree writes it with an explicit stack, so deep nesting does not use up the call stack.
// html-items skips the tree and pulls items from THtmlParser one by one, printing the parser's
// current fields after each NextItem. Both pass texts through EscapeLine, which keeps an item on
// its line.
void DumpTree(const THtNode& Root) {
  std::string out;
  auto indent = [&out](int depth) { out.append(size_t(depth) * 2, ' '); };
  // Pre-order walk without recursion; the root itself is not written.
  std::vector<std::pair<const THtNode*, int>> stack;
  // Pushed last to first, so that they pop in document order: children A, B, C go on as C, B, A.
  // The signed index lets a root without children start at -1 and skip the loop.
  for (int32_t i = Root.Count() - 1; i >= 0; --i) stack.push_back({Root.GetNode(i), 0});
  while (!stack.empty()) {
    // The pair is copied, not referenced, because pop_back and the later push_back calls would
    // leave a reference dangling.
    auto [n, depth] = stack.back();
    stack.pop_back();
    indent(depth);
    const THTMLTokenType t = n->TagType;
    // The node type is tested before the tag, so a comment, directive or CDATA section without a
    // tag name is not mistaken for plain text.
    if (t == THTMLTokenType::htComment) {
      out += "<!-- " + htcli::EscapeLine(n->Content(), true) + " -->\n";
    } else if (t == THTMLTokenType::htDirective) {
      out += "<?" + htcli::EscapeLine(n->Content(), true) + "?>\n";
    } else if (t == THTMLTokenType::htCData) {
      out += "<![CDATA[" + htcli::EscapeLine(n->Content(), true) + "]]>\n";
    } else if (n->Tag().empty()) {
      out += "\"" + htcli::EscapeLine(n->Content(), true) + "\"\n";
    } else {
      out += "<" + StringToUtf8(n->Tag()) + ">\n";
      if (const THtAttributes* a = n->Attributes()) {
        // Pointers are sorted instead of the attributes, which leaves the node's own list
        // untouched. The stable sort keeps attributes of equal name in their list order.
        std::vector<const THtAttribute*> attrs;
        for (const THtAttribute& at : a->List()) attrs.push_back(&at);
        std::stable_sort(attrs.begin(), attrs.end(),
                         [](const THtAttribute* x, const THtAttribute* y) {
                           return x->Name.Text() < y->Name.Text();
                         });
        for (const THtAttribute* at : attrs) {
          indent(depth + 1);
          out += htcli::EscapeLine(at->Name.Text(), true) + "=\"" +
                 htcli::EscapeLine(at->Value, true) + "\"\n";
        }
      }
      // An element can hold text of its own; it is written one level down, before the children.
      if (!n->Content().empty()) {
        indent(depth + 1);
        out += "\"" + htcli::EscapeLine(n->Content(), true) + "\"\n";
      }
      // These land above the siblings still waiting on the stack, so the whole subtree is written
      // before the next sibling.
      for (int32_t i = n->Count() - 1; i >= 0; --i) stack.push_back({n->GetNode(i), depth + 1});
    }
    // Output is passed on once it exceeds 65536 bytes, so a large tree is not held as text in
    // full. The rest is written after the loop.
    if (out.size() > (1 << 16)) {
      htcli::WriteStdout(out);
      out.clear();
    }
  }
  htcli::WriteStdout(out);
}

}  // namespace

HTCLI_NAMED_COMMAND(html_tree, "html-tree", "FILE",
                    "parse an HTML file, print its tree: one line per node, two spaces per level, "
                    "attributes sorted below their element") {
  if (args.size() != 1) return 2;
  THtmlNode root;
  root.ParseBytes(htcli::ReadFileBytes(args[0]));
  DumpTree(root);
  return 0;
}

HTCLI_NAMED_COMMAND(html_items, "html-items", "[--xml] FILE",
                    "read a UTF-8 file with the pull parser, print one item a line") {
  bool xml = false;
  std::string path;
  for (const std::string& a : args) {
    if (a == "--xml")
      xml = true;
    else
      path = a;
  }
  if (path.empty()) return 2;
  THtmlParser parser(Utf8ToString(htcli::ReadFileBytes(path)), xml);
  // Case sensitivity follows the XML switch and has to be set before the first NextItem.
  parser.SetCaseSensitive(xml);
  std::string out;
  while (parser.NextItem()) {
    out += StringToUtf8(EnumName(parser.TagType));
    // An htIdent item gets its brackets even with an empty tag. For the tag br, an opening tag
    // prints as <br>, a self-closed one as <br/> and a closing one as </br>.
    if (parser.TagType == THTMLTokenType::htIdent || !parser.Tag.IsEmpty())
      out += std::string(parser.IsCloseTag ? " </" : " <") + StringToUtf8(parser.Tag.Text()) +
             (parser.TagClosed ? "/>" : ">");
    if (parser.Attributes)
      for (const THtAttribute& a : parser.Attributes->List())
        out += " " + htcli::EscapeLine(a.Name.Text(), true) + "=\"" +
               htcli::EscapeLine(a.Value, true) + "\"";
    // The value of an htIdent item is left out; for other types an empty value prints nothing, not
    // a pair of quotes.
    if (!parser.Value.empty() && parser.TagType != THTMLTokenType::htIdent)
      out += " \"" + htcli::EscapeLine(parser.Value, true) + "\"";
    out += "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}
