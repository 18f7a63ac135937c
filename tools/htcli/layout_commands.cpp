// Layout engine commands: the document a page becomes.
#include <algorithm>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/html/html_parser.h"
#include "css/element_style.h"
#include "layout/element.h"
#include "layout/engine_config.h"

namespace {

using namespace ht;

std::string U8(StringView s) {
  return StringToUtf8(s);
}

// The element tree from Root (included): tags, attributes sorted by name, texts
// and comments, two spaces per level.
// Content: blank texts and comments are left out (for comparing with parsers
// that place them differently).
void DumpElements(const THtNode& Root, std::string& out, bool Content) {
  std::vector<std::pair<const THtNode*, int>> stack{{&Root, 0}};
  while (!stack.empty()) {
    auto [n, depth] = stack.back();
    stack.pop_back();
    const bool comment = n->TagType == THTMLTokenType::htComment;
    if (Content && (comment || (n->Tag().empty() && Trim(n->Content()).empty()))) continue;
    out.append(size_t(depth) * 2, ' ');
    if (comment) {
      out += "<!-- " + htcli::EscapeLine(n->Content(), true) + " -->\n";
      continue;
    }
    if (n->Tag().empty()) {
      out += "\"" + htcli::EscapeLine(n->Content(), true) + "\"\n";
      continue;
    }
    out += "<" + U8(n->Tag()) + ">\n";
    if (const THtAttributes* a = n->Attributes()) {
      std::vector<const THtAttribute*> attrs;
      for (const THtAttribute& at : a->List()) attrs.push_back(&at);
      std::stable_sort(attrs.begin(), attrs.end(),
                       [](const THtAttribute* x, const THtAttribute* y) {
                         return x->Name.Text() < y->Name.Text();
                       });
      for (const THtAttribute* at : attrs) {
        out.append(size_t(depth + 1) * 2, ' ');
        out += htcli::EscapeLine(at->Name.Text(), true) + "=\"" +
               htcli::EscapeLine(at->Value, true) + "\"\n";
      }
    }
    if (!n->Content().empty()) {
      out.append(size_t(depth + 1) * 2, ' ');
      out += "\"" + htcli::EscapeLine(n->Content(), true) + "\"\n";
    }
    for (int32_t i = n->Count() - 1; i >= 0; --i) stack.push_back({n->GetNode(i), depth + 1});
  }
}

}  // namespace

HTCLI_NAMED_COMMAND(doc_parse, "doc-parse", "[--tree] FILE",
                    "parse FILE into a layout document (test canvas); print its declarations, "
                    "quirks mode, title, body path and element tree; --tree: only the tree, "
                    "without blank texts and comments") {
  const bool tree = args.size() == 2 && args[0] == "--tree";
  if (args.size() != 1 && !tree) return 2;
  const std::string bytes = htcli::ReadFileBytes(args.back());
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  String text = DecodeHtmlBytes(bytes, encoding, codepage);

  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  THtDocument doc(&TestCanvasClass(), false, &config);
  doc.Parse(std::move(text), encoding, codepage);

  std::string out;
  if (tree) {
    DumpElements(doc, out, true);
    htcli::WriteStdout(out);
    return 0;
  }
  for (const String& d : doc.ProcessingInstructins())
    out += "declaration: " + htcli::EscapeLine(d, false) + "\n";
  out += std::string("quirks: ") + (doc.IsQuirksMode() ? "yes" : "no") + "\n";
  out += "title: " + htcli::EscapeLine(doc.Title, false) + "\n";
  out += "body: " + (doc.Body() ? U8(doc.Body()->Path()) : std::string("-")) + "\n";
  DumpElements(doc, out, false);
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(style_tree, "style-tree", "FILE",
                    "parse and style FILE in a layout document (test canvas); per element its "
                    "tag, id, display, position, z-index, stacking layers, flags, "
                    "pseudo-classes and ::before/::after text") {
  if (args.size() != 1) return 2;
  const std::string bytes = htcli::ReadFileBytes(args[0]);
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  String text = DecodeHtmlBytes(bytes, encoding, codepage);
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  THtDocument doc(&TestCanvasClass(), false, &config);
  doc.Parse(std::move(text), encoding, codepage);

  std::string out;
  std::vector<std::pair<const THtNode*, int>> stack{{&doc, 0}};
  while (!stack.empty()) {
    auto [n, depth] = stack.back();
    stack.pop_back();
    for (int32_t i = n->Count() - 1; i >= 0; --i) stack.push_back({n->GetNode(i), depth + 1});
    const auto* e = dynamic_cast<const TElement*>(n);
    if (!e || n->Tag().empty() || n->Tag() == u"!") continue;
    out.append(size_t(depth) * 2, ' ');
    out += "<" + U8(n->Tag()) + ">";
    if (n->HasAttribute(u"id")) out += " #" + htcli::EscapeLine(n->GetAttribute(u"id"), false);
    if (const TBaseElementStyle* s = e->BaseStyle()) {
      out += " " + U8(EnumName(s->Display())) + " " + U8(EnumName(s->Position())) +
             " z=" + std::to_string(s->ZIndex);
      if (!e->ZIndexes.empty()) {
        out += " layers=";
        for (size_t i = 0; i < e->ZIndexes.size(); ++i)
          out += (i ? "," : "") + std::to_string(e->ZIndexes[i]);
      }
      std::string pcs;
      for (int32_t c = 0; c <= int32_t(TCSSPseudoClass::pcUnknown); ++c)
        if (s->CurrentPC.contains(TCSSPseudoClass(c)))
          pcs += (pcs.empty() ? "" : ",") + U8(EnumName(TCSSPseudoClass(c)));
      if (!pcs.empty()) out += " pc=" + pcs;
    }
    for (TElementFlag f : {TElementFlag::efStackingContext, TElementFlag::efTableCell,
                           TElementFlag::efVisible, TElementFlag::efHasOutOfFlowElements})
      if (e->Flags.contains(f)) out += " " + U8(EnumName(f));
    // Generated content, as the pseudo-element's text (quoted; "-" for none).
    const auto generated = [&out](const char* Name, const TElement* P) {
      if (!P) return;
      const String text = P->Count() > 0 ? P->Element(0)->Content().ToString() : String();
      out += std::string(" ") + Name + "=" +
             (P->Count() > 0 ? "\"" + htcli::EscapeLine(text, false) + "\"" : std::string("-"));
    };
    generated("::before", e->BeforeElement());
    generated("::after", e->AfterElement());
    out += "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}
