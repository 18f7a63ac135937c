// Formula commands: a MathML file drawn as SVG, and the boxes of its elements,
// so that outside tools (xmllint, rsvg-convert, a browser's MathML) can judge
// them from files.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "canvas/caches.h"
#include "canvas/test_canvas.h"
#include "command.h"
#include "core/base/string.h"
#include "math/math_element.h"
#include "math/math_html_element.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_svg_canvas.h"
#include "qt_app.h"

namespace {

using namespace ht;

// Draws a formula as SVG or prints its elements' boxes. Both commands read their arguments into
// this struct through ReadMathArgs and get the document from LoadFormula, which copies the size
// and editor mode into it before Calc lays it out. The defaults here hold for options that are not
// given. Out is filled only for a command that asks for a second file name.
struct TMathOptions {
  std::string File, Out;
  int32_t Size = 26;
  bool Editor = false;
  bool Qt = false;
};

// FILE [OUT] and the options; false for anything else.
bool ReadMathArgs(const htcli::Args& args, bool WantsOut, TMathOptions& O) {
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    // A final "--size" with no number fails this test and is taken for a file name, as an unknown
    // option is. The count below then refuses it: "f.mml --size" makes two names where math-boxes
    // wants one.
    if (args[i] == "--size" && i + 1 < args.size()) {
      char* end = nullptr;
      const long v = std::strtol(args[++i].c_str(), &end, 10);
      // *end refuses trailing characters, as in "12x". The range check also makes the narrowing to
      // int32_t lossless.
      if (!end || *end || v < 1 || v > 1000) return false;
      O.Size = int32_t(v);
    } else if (args[i] == "--editor") {
      O.Editor = true;
    } else if (args[i] == "--qt") {
      O.Qt = true;
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != (WantsOut ? 2u : 1u)) return false;
  O.File = files[0];
  if (WantsOut) O.Out = files[1];
  return true;
}

// The formula of the file (UTF-8, a byte-order mark skipped).
std::unique_ptr<TMathDocument> LoadFormula(const TMathOptions& O) {
  InitMathElements();
  std::string bytes = htcli::ReadFileBytes(O.File);
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  auto d = std::make_unique<TMathDocument>(Utf8ToString(bytes));
  // The settings go in before the document is handed back, so they are in place when the caller
  // runs Calc.
  d->InitialFontSize = O.Size;
  d->EditorMode = O.Editor;
  d->Color = 0xFF000000;
  return d;
}

std::string Px(float V) {
  char b[32];
  // Two decimals, then trailing zeros and a bare point are cut: 12.50 gives "12.5" and 3.00 gives
  // "3". The format always writes a point for a finite number, which stops the cutting, so 100.00
  // gives "100" and not "1". A tiny negative such as -0.001 prints as "-0.00", shrinks to "-0" and
  // is returned as "0".
  std::snprintf(b, sizeof b, "%.2f", double(V));
  std::string s = b;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

}  // namespace

HTCLI_COMMAND(math, "FILE OUT.svg [--size N] [--editor]",
              "measure the MathML formula of FILE with the Qt canvas's fonts (base size N "
              "pixels, 26 by default; --editor: empty slots as the formula editor shows them) "
              "and write it drawn on the SVG canvas to OUT.svg, one pixel of room on every side") {
  TMathOptions o;
  // The reader shared with math-boxes accepts --qt here as well, but this command never looks at
  // it: it uses the Qt canvas in either case.
  if (!ReadMathArgs(args, true, o)) return 2;
  std::unique_ptr<TMathDocument> d = LoadFormula(o);
  htcli::EnsureQtApp();
  auto fonts = CanvasFMXClass().CreateFontCollection();
  d->Calc(&CanvasFMXClass(), fonts.get());
  // Rounded up before the margin is added, so a width of 40.3 gives 41 + 2 = 43 and the formula is
  // not cut by a fraction of a pixel.
  const float w = std::ceil(d->OuterWidth()) + 2, h = std::ceil(d->InnerHeight) + 2;
  THtSVGCanvasFMX svg;
  svg.FontCollection = fonts.get();
  svg.BeginPaging(w * 25.4f / 96, h * 25.4f / 96, 96, TCSSOrientation::coPortrait);
  const THtPage* page = svg.GetPage(0);
  THtCanvasScene scene;
  scene.Init({0, 0, page->WidthPx, page->HeightPx}, nullptr);
  svg.BeginScene(scene);
  d->Paint(&svg, TRectF{0, 0, w, h});
  svg.EndScene();
  svg.EndPaging();
  // The cast relies on the SVG canvas making its pages as THtPageSVG.
  String text = static_cast<const THtPageSVG*>(svg.GetPage(0))->SVG;
  // The style element goes right behind the first ">" of the page's text. The style sheet is asked
  // for after painting has finished.
  text.insert(text.find(u'>') + 1, u"<style>" + svg.Style() + u"</style>");
  std::ofstream out(o.Out, std::ios::binary);
  out << StringToUtf8(text) << "\n";
  // One test covers both steps, because a stream that failed to open also fails here.
  if (!out) {
    std::cerr << "math: cannot write " << o.Out << "\n";
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(math_boxes, "math-boxes", "FILE [--size N] [--editor] [--qt]",
                    "measure the MathML formula of FILE (test canvas; --qt: the Qt canvas and "
                    "installed fonts; base size N pixels, 26 by default) and print each element "
                    "in document order, indented two spaces a level: its tag (\"#text\" for "
                    "text), \"#id\" when it has one, and its box from the formula's origin "
                    "(\"left top width height\"), then ascent and axis (\"a= c=\")") {
  TMathOptions o;
  if (!ReadMathArgs(args, false, o)) return 2;
  std::unique_ptr<TMathDocument> d = LoadFormula(o);
  std::unique_ptr<THtFontCollection> fonts;
  if (o.Qt) {
    // Qt is started only on this branch, so the test canvas needs no Qt application.
    htcli::EnsureQtApp();
    fonts = CanvasFMXClass().CreateFontCollection();
    d->Calc(&CanvasFMXClass(), fonts.get());
  } else {
    d->Calc(&TestCanvasClass());
  }
  std::string out;
  for (THtNode* n = d.get(); n; n = n->NextNode()) {
    auto* e = dynamic_cast<TMathElement*>(n);
    // Nodes that are not math elements, and comments, get no line, but the depth below still
    // counts them when they are ancestors.
    if (!e || e->TagType == THTMLTokenType::htComment) continue;
    int depth = 0;
    for (const THtNode* p = n->THtNode::Parent(); p; p = p->Parent()) ++depth;
    out.append(size_t(depth) * 2, ' ');
    out += e->Tag().empty() ? std::string("#text") : StringToUtf8(e->Tag());
    const String id = e->GetAttribute(u"id");
    if (!id.empty()) out += "#" + htcli::EscapeLine(id, true);
    const TRectF r = e->FormulaRect();
    out += " " + Px(r.Left) + " " + Px(r.Top) + " " + Px(r.Width()) + " " + Px(r.Height()) +
           " a=" + Px(e->Ascent) + " c=" + Px(e->Center) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}
