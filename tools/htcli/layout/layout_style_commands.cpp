// Layout style commands: what the element style pass makes of a page, in forms an
// outside renderer can be compared with.
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/html/html_parser.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout_documents.h"

namespace {

using namespace ht;

// Styles the page in FILE on the test canvas and calls Visit with the document.
template <class F>
int WithStyledPage(const std::string& Path, F Visit) {
  // The bytes are read and decoded before the engine starts. Decode and parse are given the same
  // encoding and codepage, so both work from one idea of the file's character set.
  const std::string bytes = htcli::ReadFileBytes(Path);
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  const String text = DecodeHtmlBytes(bytes, encoding, codepage);
  THtEngineConfig config{htcli::EngineBinding()};
  htcli::StartEngine(config);
  // doc is given the address of config, so config is declared first and is destroyed after doc.
  THtDocument doc(&TestCanvasClass(), false, &config);
  doc.Parse(text, encoding, codepage);
  // The document lives only as long as this call, so Visit has to finish its output before it
  // returns. The result is 0 whatever Visit found, which is why selected-html carries its own exit
  // code out by reference.
  Visit(doc);
  return 0;
}

// Reads the first child only. A missing pseudo-element and one without children both give an empty
// string, which GeneratedLines then drops.
String GeneratedText(const TElement* P) {
  return P && P->Count() > 0 ? P->Element(0)->Content().ToString() : String();
}

// Recurses in the order ::before, children, ::after. A parent with "a" before and "c" after,
// around a child with "b" before, gives the lines a, b, c.
void GeneratedLines(const TElement& E, std::string& out) {
  const auto line = [&out](const String& s) {
    const String t = Trim(s);
    // The test follows the trim, so content made of white space alone adds no line.
    if (!t.empty()) out += htcli::EscapeLine(t, false) + "\n";
  };
  line(GeneratedText(E.BeforeElement()));
  for (int32_t i = 0; i < E.Count(); ++i) GeneratedLines(*E.Element(i), out);
  line(GeneratedText(E.AfterElement()));
}

// The CSS keyword of a display value.
std::string DisplayKeyword(TDisplayStyle D) {
  // Indexed by the enum's value, so the names must stand in the order of TDisplayStyle. The
  // assertion catches a changed count, not two names swapped.
  static const char* const kNames[] = {"inline",    "block",     "inline-block",    "none",
                                       "table",     "table-row", "table-row-group", "table-cell",
                                       "list-item", "flex",      "inline-flex",     "inline-table"};
  static_assert(std::size(kNames) == size_t(TDisplayStyle::dsInlineTable) + 1);
  return kNames[size_t(D)];
}

}  // namespace

HTCLI_NAMED_COMMAND(
    generated_text, "generated-text", "FILE",
    "style FILE in a layout document (test canvas) and print the text of every "
    "::before and ::after in document order (a ::before before the element's "
    "children, an ::after after them), trimmed, one per line, blank ones left out") {
  if (args.size() != 1) return 2;
  return WithStyledPage(args[0], [](THtDocument& doc) {
    std::string out;
    // The document is itself the root element, so the walk starts with its own pseudo-elements.
    GeneratedLines(doc, out);
    htcli::WriteStdout(out);
  });
}

HTCLI_NAMED_COMMAND(style_display, "style-display", "FILE",
                    "style FILE in a layout document (test canvas) and print \"id display\" for "
                    "every element with an id, in document order; display as its CSS keyword") {
  if (args.size() != 1) return 2;
  return WithStyledPage(args[0], [](THtDocument& doc) {
    std::string out;
    for (THtNode* n = doc.NextNode(); n; n = n->NextNode()) {
      const auto* e = dynamic_cast<const TElement*>(n);
      // BaseStyle is tested because the display value is read through it below. The id is tested
      // for presence, not for content.
      if (!e || !e->BaseStyle() || !n->HasAttribute(u"id")) continue;
      out += htcli::EscapeLine(n->GetAttribute(u"id"), false) + " " +
             DisplayKeyword(e->BaseStyle()->Display()) + "\n";
    }
    htcli::WriteStdout(out);
  });
}

HTCLI_NAMED_COMMAND(
    selected_html, "selected-html", "FILE [START END]",
    "style FILE in a layout document (test canvas), select from the start of the element "
    "with id START to the end of the element with id END (default: the whole body) and "
    "print the selection as HTML") {
  // START and END come as a pair: a file with one id alone is a usage error.
  if (args.size() != 1 && args.size() != 3) return 2;
  int rc = 0;
  WithStyledPage(args[0], [&](THtDocument& doc) {
    if (args.size() == 1) {
      doc.Selection.SelectAll();
    } else {
      // Walks in document order and returns the first match, so of several elements with the same
      // id the earliest counts.
      const auto byId = [&doc](const std::string& Id) -> TElement* {
        for (THtNode* n = doc.NextNode(); n; n = n->NextNode())
          if (n->GetAttribute(u"id") == Utf8ToString(Id)) return static_cast<TElement*>(n);
        return nullptr;
      };
      TElement* start = byId(args[1]);
      TElement* end = byId(args[2]);
      if (!start || !end) {
        // Leaves the visitor only; the message and the exit code follow once WithStyledPage has
        // returned.
        rc = 1;
        return;
      }
      TElement* last = static_cast<TElement*>(end->Last());
      doc.Selection.SetStartElement(start);
      // A text element starts at its own first character index, any other element at 0.
      doc.Selection.StartPos = start->IsText() ? start->FirstChar() : 0;
      doc.Selection.SetEndElement(last);
      // The end lies one past the last character: a LastChar of 4 gives 5. For an element that is
      // not text, 1 is the matching end to a start of 0.
      doc.Selection.EndPos = last->IsText() ? last->LastChar() + 1 : 1;
    }
    htcli::WriteStdout(StringToUtf8(doc.GetSelectedHTML()) + "\n");
  });
  if (rc) htcli::WriteStdout("no such element\n");
  return rc;
}
