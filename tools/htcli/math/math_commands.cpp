// Formula commands: the boxes of a MathML file's elements, so that outside tools (a
// browser's MathML) can judge them from files.
#include <cstdio>
#include <memory>
#include <string>

#include "canvas/caches.h"
#include "canvas/test_canvas.h"
#include "command.h"
#include "core/base/string.h"
#include "layout_documents.h"
#include "math/math_element.h"
#include "math/math_html_element.h"
#include "math_documents.h"

using namespace ht;
using htcli::Px;

// Loads a formula, lays it out with the test canvas or the Qt canvas, then walks its nodes in
// document order and prints a line for each math element that is not a comment. The Qt canvas
// comes from the driver's StartQtCanvas, so this code names no Qt class itself. The text is
// gathered first and written in one go at the end.
HTCLI_NAMED_COMMAND(math_boxes, "math-boxes", "FILE [--size N] [--editor] [--qt]",
                    "measure the MathML formula of FILE (test canvas; --qt: the Qt canvas and "
                    "installed fonts; base size N pixels, 26 by default) and print each element "
                    "in document order, indented two spaces a level: its tag (\"#text\" for "
                    "text), \"#id\" when it has one, and its box from the formula's origin "
                    "(\"left top width height\"), then ascent and axis (\"a= c=\")") {
  htcli::TMathOptions o;
  if (!htcli::ReadMathArgs(args, false, o)) return 2;
  std::unique_ptr<TMathDocument> d = htcli::LoadFormula(o);
  // Declared outside the branch so that the collection handed to Calc still exists while the boxes
  // are read.
  std::unique_ptr<THtFontCollection> fonts;
  if (o.Qt) {
    const THtCanvasClass& qt = htcli::StartQtCanvas();
    fonts = qt.CreateFontCollection();
    d->Calc(&qt, fonts.get());
  } else {
    d->Calc(&TestCanvasClass());
  }
  std::string out;
  for (THtNode* n = d.get(); n; n = n->NextNode()) {
    auto* e = dynamic_cast<TMathElement*>(n);
    if (!e || e->TagType == THTMLTokenType::htComment) continue;
    int depth = 0;
    // Counts ancestors up to the root, so the document has depth 0 and its child is indented by
    // two spaces.
    for (const THtNode* p = n->THtNode::Parent(); p; p = p->Parent()) ++depth;
    out.append(size_t(depth) * 2, ' ');
    out += e->Tag().empty() ? std::string("#text") : StringToUtf8(e->Tag());
    const String id = e->GetAttribute(u"id");
    // Escaping keeps an id with a line break or a quote on its element's line.
    if (!id.empty()) out += "#" + htcli::EscapeLine(id, true);
    const TRectF r = e->FormulaRect();
    out += " " + Px(r.Left) + " " + Px(r.Top) + " " + Px(r.Width()) + " " + Px(r.Height()) +
           " a=" + Px(e->Ascent) + " c=" + Px(e->Center) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}
