// Layout engine commands: the document a page becomes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/html/html_parser.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/document/overflow_data.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"
#include "layout/paint/paint_recorder.h"
#include "layout_documents.h"
#include "math/math_html_element.h"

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
    // (A picture keeps its source as its content too: the tree shows it once, as "src".)
    const bool pictureSource =
        SameTextAscii(n->Tag(), u"img") && n->Content() == n->GetAttribute(u"src");
    if (!n->Content().empty() && !pictureSource) {
      out.append(size_t(depth + 1) * 2, ' ');
      out += "\"" + htcli::EscapeLine(n->Content(), true) + "\"\n";
    }
    for (int32_t i = n->Count() - 1; i >= 0; --i) stack.push_back({n->GetNode(i), depth + 1});
  }
}

using htcli::LoadDocument;

// One word of laid-out text: the line of the body's flow it is on, its left
// edge in document pixels.
struct TDocWord {
  int32_t Line = 0;
  float X = 0, Y = 0;
  std::string Text;
};

// The line of the body's flow whose box holds the height Y (the last line
// above it when none does).
int32_t BodyLineAt(TFlow& Body, float Y) {
  int32_t found = 0;
  for (int32_t i = 0; i < Body.LineCount(); ++i) {
    const THtLineInfo& l = *Body.GetLine(i);
    if (l.Y - l.TopMargin <= Y + 0.5f) found = i;
  }
  return found;
}

// The words of Owner's flow and of the flows nested in it, whose content box
// starts at (OX, OY) in document pixels. Consecutive runs of one text element
// on one line, with no white space between them, make one word.
void CollectWords(TElement* Owner, float OX, float OY, TFlow& Body, std::vector<TDocWord>& Out) {
  if (!Owner->SelfFlow) return;
  TFlow& f = *Owner->SelfFlow;
  const THtLineBlock* prev = nullptr;
  for (THtLineBlock* b = f.FirstBlock; b; b = b->NextBlock()) {
    const bool word = b->IsText() && !b->IsHidden() && b->LogicalWidth >= 0 &&
                      !b->Flags.contains(THtTextRunFlag::trfBlank) &&
                      !b->Flags.contains(THtTextRunFlag::trfSpace) && !b->IsLineBreak();
    if (word) {
      const String t = b->Text();
      if (prev && prev->E == b->E && prev->Line == b->Line && prev->NextBlock() == b) {
        Out.back().Text += U8(t);
      } else {
        TDocWord w;
        w.X = OX + b->Left;
        w.Y = OY + b->Top;
        w.Line = &f == &Body ? b->Line : BodyLineAt(Body, w.Y);
        w.Text = U8(t);
        Out.push_back(std::move(w));
      }
      prev = b;
    } else {
      if (!b->IsInlineMarker()) prev = nullptr;
      if (!b->IsText() && !b->IsInlineMarker() && b->E != Owner && b->E->SelfFlow)
        CollectWords(b->E, OX + b->E->OuterRect.Left + b->E->LeftDelta(),
                     OY + b->E->OuterRect.Top + b->E->TopDelta(), Body, Out);
    }
    if (b == f.LastBlock) break;
  }
}

std::string FormatPx(float V) {
  char buf[32];
  snprintf(buf, sizeof buf, "%.2f", double(V));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// An id as one field of a line: escaped, blanks written \x20.
std::string IdField(StringView Id) {
  std::string name;
  for (char ch : htcli::EscapeLine(Id, true))
    name += ch == ' ' ? std::string("\\x20") : std::string(1, ch);
  return name;
}

// The document of the file args[0] laid out with the test canvas in a view
// args[1] pixels wide (1 to 1e6, whole pixels); null, after a message, for
// any other width. Host: the document is laid out as shown in a host control
// (scroll boxes get scroll bars).
std::unique_ptr<THtDocument> LaidOutDocument(const char* Command, const htcli::Args& args,
                                             THtEngineConfig& Config,
                                             const THtCanvasClass& Canvas = TestCanvasClass(),
                                             bool Host = false) {
  char* end = nullptr;
  const double width = strtod(args[1].c_str(), &end);
  if (!end || *end || !(width >= 1) || width > 1e6) {
    std::cerr << Command << ": WIDTH must be a positive number of pixels\n";
    return nullptr;
  }
  std::unique_ptr<THtDocument> doc = LoadDocument(args[0], Config, Canvas);
  static int hostStandIn = 0;
  if (Host) doc->Control = &hostStandIn;
  doc->CalcSize(int32_t(width), 600);
  return doc;
}

// The border box of E from the page's top left; for an inline element laid
// out in runs, the union of its boxes on its lines (as getBoundingClientRect
// answers). The rectangle of an inline box on a line leaves its vertical borders
// out (they do not raise the line); they are painted around it, and count here.
TRectF DocumentBoxOf(const TElement* E) {
  if (E->IsText()) {
    // A line break: the box of its run, no wider than a caret.
    if (E->LineBlocks.Count() < 1) return {};
    const TRectF r = E->Rects(0);
    const float dx = E->GetRealLeft(), dy = E->GetRealTop();
    return TRectF{r.Left + dx, r.Top + dy, r.Left + dx, r.Bottom + dy};
  }
  const bool inlineBox = DisplayOf(E) == TDisplayStyle::dsInline && E->Parent() &&
                         !E->IsReplacedElement() && E->LineBlocks.Count() > 0;
  const float borders = inlineBox ? E->BorderTop + E->BorderBottom : 0;
  if (!inlineBox || E->LineBlocks.Count() < 2) {
    TRectF r = DocumentBorderBox(E);
    r.Bottom += borders;
    return r;
  }
  TRectF r = E->Rects(0);
  r.Bottom += borders;
  for (int32_t line = 1; line <= E->EndLine() - E->StartLine(); ++line) {
    TRectF b = E->Rects(line);
    b.Bottom += borders;
    r = TRectF{std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right),
               std::max(r.Bottom, b.Bottom)};
  }
  const float dx = E->GetRealLeft(), dy = E->GetRealTop();
  return TRectF{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// The options of the box commands before their files.
struct TBoxOptions {
  bool Qt = false;      // --qt or --canvas qt: the Qt canvas and the installed fonts
  bool Cairo = false;   // --canvas cairo: the Cairo canvas and the installed fonts
  bool Host = false;    // --host: laid out as shown in a host control
  bool Client = false;  // --client (where the command takes it)
  // --device VX,VY,SCALE,DX,DY (where the command takes it): the scene's view
  // port origin, the canvas scale and the document offset device positions are
  // taken in.
  bool Device = false;
  double DeviceScene[5] = {0, 0, 1, 0, 0};
};

// "VX,VY,SCALE,DX,DY" into Out: five finite numbers, the scale above 0.
bool ParseDeviceScene(const std::string& Text, double (&Out)[5]) {
  const char* p = Text.c_str();
  for (int i = 0; i < 5; ++i) {
    char* end = nullptr;
    Out[i] = std::strtod(p, &end);
    if (end == p || !std::isfinite(Out[i]) || std::fabs(Out[i]) > 1e9) return false;
    if (*end != (i < 4 ? ',' : '\0')) return false;
    p = end + 1;
  }
  return Out[2] > 0;
}

// Reads the options at the start of args into O; the index of the first other
// argument.
size_t ReadBoxOptions(const htcli::Args& args, TBoxOptions& O, bool TakesClient) {
  size_t i = 0;
  while (i < args.size()) {
    if (const std::string canvas = htcli::CanvasOption(args, i); !canvas.empty()) {
      O.Qt = canvas == "qt";
      O.Cairo = canvas == "cairo";
      continue;
    }
    if (args[i] == "--host")
      O.Host = true;
    else if (TakesClient && args[i] == "--client")
      O.Client = true;
    else if (TakesClient && args[i] == "--device" && i + 1 < args.size()) {
      if (!ParseDeviceScene(args[++i], O.DeviceScene)) {
        std::cerr << "doc-boxes: --device takes VX,VY,SCALE,DX,DY (numbers, SCALE above 0)\n";
        O.Device = false;
        return args.size();
      }
      O.Device = true;
    } else
      break;
    ++i;
  }
  return i;
}

// The canvas the options lay out on. The test and Qt canvases are made the
// default canvas class (a paint's recording canvas measures with it); the Cairo
// canvas never is. With --qt the Qt application is started and Config gets the
// Qt layout binding.
const THtCanvasClass& BoxCanvas(const TBoxOptions& O, THtEngineConfig& Config) {
  if (O.Qt) return htcli::StartQtCanvas(&Config);
  // The Cairo canvas is never the default class: it is given where it is used.
  if (O.Cairo) return htcli::CairoCanvas();
  UseTestCanvasClass();
  return TestCanvasClass();
}

// Per element of Doc with an id, in document order, its border box from the
// page's top left ("id left top width height"), as doc-boxes writes it.
std::string DocumentBoxLines(THtDocument& Doc, const TBoxOptions& O) {
  std::string out;
  const auto line = [&out](StringView Id, const TRectF& r) {
    out += IdField(Id) + " " + FormatPx(r.Left) + " " + FormatPx(r.Top) + " " +
           FormatPx(r.Right - r.Left) + " " + FormatPx(r.Bottom - r.Top) + "\n";
  };
  const auto device = [&out, &O](const TElement* E) {
    if (!O.Device) return;
    out.pop_back();
    out += " " + std::to_string(E->DeviceLeft()) + " " + std::to_string(E->DeviceTop()) + "\n";
  };
  for (THtNode* n = &Doc; n; n = n->NextNode()) {
    auto* e = dynamic_cast<TElement*>(n);
    // (A line break is a text element of its own, with the box of its run.)
    if (!e || (e->IsText() && e->Tag() != u"br")) continue;
    const String id = e->GetAttribute(u"id");
    const TRectF r = O.Client ? e->GetBoundingClientRect() : DocumentBoxOf(e);
    if (!id.empty()) {
      line(id, r);
      device(e);
    }
    auto* m = dynamic_cast<THtMathElement*>(e);
    if (!m) continue;
    // A formula's parts are not laid out as HTML: their boxes are the
    // formula's, from the element's content box.
    if (m->MathDocument) {
      const float x = r.Left + m->BorderLeft + m->PaddingLeft();
      const float y = r.Top + m->BorderTop + m->PaddingTop;
      for (THtNode* f = m->MathDocument->NextNode(); f; f = f->NextNode()) {
        auto* fe = dynamic_cast<TMathElement*>(f);
        const String fid = fe ? fe->GetAttribute(u"id") : String();
        if (fid.empty()) continue;
        const TRectF b = fe->FormulaRect();
        line(fid, TRectF{x + b.Left, y + b.Top, x + b.Right, y + b.Bottom});
      }
    }
    THtNode* last = n;
    while (last->LastChild()) last = last->LastChild();
    n = last;
  }
  return out;
}

}  // namespace

HTCLI_NAMED_COMMAND(doc_lines, "doc-lines", "FILE WIDTH",
                    "lay out the body of FILE (test canvas) in a view WIDTH pixels wide; per "
                    "word of its text: the line of the body it is on, its left edge and the word "
                    "(\"LINE X WORD\"); then \"lines N\"") {
  if (args.size() != 2) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  const std::unique_ptr<THtDocument> doc = LaidOutDocument("doc-lines", args, config);
  if (!doc) return 2;
  TElement* body = doc->Body();
  if (!body) {
    htcli::WriteStdout("lines 0\n");
    return 0;
  }
  std::vector<TDocWord> words;
  int32_t lines = 0;
  if (body->SelfFlow) {
    CollectWords(body, body->LeftDelta(), body->TopDelta(), *body->SelfFlow, words);
    lines = body->SelfFlow->FirstBlock ? body->SelfFlow->LineCount() : 0;
  }
  std::string out;
  for (const TDocWord& w : words)
    out += std::to_string(w.Line) + " " + FormatPx(w.X) + " " + w.Text + "\n";
  out += "lines " + std::to_string(lines) + "\n";
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(doc_boxes, "doc-boxes",
                    "[--qt | --canvas test|qt|cairo] [--host] [--client] "
                    "[--device VX,VY,SCALE,DX,DY] FILE WIDTH",
                    "lay out FILE (test canvas; --qt or --canvas qt: the Qt canvas, --canvas "
                    "cairo: the Cairo canvas, with the installed fonts) in a view "
                    "WIDTH pixels wide and 600 high; per element with an id, in document order, "
                    "its border box from the page's top left in CSS pixels (\"id left top width "
                    "height\"; blanks in an id written \\x20); --host: as shown in a host "
                    "control, whose scroll boxes have scroll bars 15 pixels thick; --client: "
                    "the view painted once, the box as it is shown (through the transforms, "
                    "GetBoundingClientRect); --device: after the box, the content box's device "
                    "position (\"DeviceLeft DeviceTop\") in a scene whose view port starts at "
                    "VX,VY, scaled by SCALE, with the document offset DX,DY") {
  TBoxOptions o;
  const size_t first = ReadBoxOptions(args, o, true);
  const htcli::Args rest(args.begin() + std::ptrdiff_t(first), args.end());
  if (rest.size() != 2) return 2;
  // Host bars as thick as Chromium's, so that its boxes judge these.
  THtEngineConfig config{htcli::EngineBinding(15)};
  const std::unique_ptr<THtDocument> doc =
      LaidOutDocument("doc-boxes", rest, config, BoxCanvas(o, config), o.Host);
  if (!doc) return 2;
  if (o.Client) {
    // One paint of the view places the boxes on the surface and joins their
    // transforms.
    THtPaintRecorder recorder;
    THtCanvasScene scene;
    scene.Init(TRect{0, 0, int32_t(doc->ViewRect.Width()), 600}, nullptr);
    recorder.BeginScene(scene);
    doc->RawPaint(recorder, scene);
    recorder.EndScene();
  }
  if (o.Device) {
    THtCanvas& c = doc->Surface();
    const double* v = o.DeviceScene;
    c.Scene.ViewPort = TRect{RoundToInt(v[0]), RoundToInt(v[1]), RoundToInt(v[0]) + 1,
                             RoundToInt(v[1]) + 1};
    c.SetScaleFactor(float(v[2]));
    doc->FDocOffsetX = float(v[3]);
    doc->FDocOffsetY = float(v[4]);
  }
  htcli::WriteStdout(DocumentBoxLines(*doc, o));
  return 0;
}

HTCLI_NAMED_COMMAND(doc_boxes_batch, "doc-boxes-batch", "[--qt | --canvas test|qt|cairo] [--host]",
                    "as doc-boxes for many pages in one process: reads lines \"FILE WIDTH\" "
                    "from the standard input and, for each, writes \"=== FILE WIDTH\" and the "
                    "boxes doc-boxes writes for it (\"=== FILE WIDTH error\" for a width it "
                    "does not take); the answers come out as the lines are read, so a caller "
                    "may send the next page after reading the last answer, which ends with "
                    "\"===\"") {
  TBoxOptions o;
  const size_t first = ReadBoxOptions(args, o, false);
  if (first != args.size()) return 2;
  THtEngineConfig config{htcli::EngineBinding(15)};
  const THtCanvasClass& canvas = BoxCanvas(o, config);
  for (std::string line; std::getline(std::cin, line);) {
    const size_t blank = line.find_last_of(' ');
    if (line.empty() || blank == std::string::npos) continue;
    const htcli::Args page{line.substr(0, blank), line.substr(blank + 1)};
    std::string out = "=== " + line;
    // Each page has a configuration of its own, as a doc-boxes run has.
    THtEngineConfig pageConfig{htcli::EngineBinding(15)};
    if (o.Qt) BoxCanvas(o, pageConfig);
    std::cerr.setstate(std::ios::failbit);
    const std::unique_ptr<THtDocument> doc =
        LaidOutDocument("doc-boxes-batch", page, pageConfig, canvas, o.Host);
    std::cerr.clear();
    out += doc ? "\n" + DocumentBoxLines(*doc, o) : std::string(" error\n");
    out += "===\n";
    htcli::WriteStdout(out);
    std::fflush(stdout);
  }
  return 0;
}

HTCLI_NAMED_COMMAND(doc_transforms, "doc-transforms", "FILE",
                    "lay out FILE (test canvas) in a view 800 pixels wide; per element with an "
                    "id, in document order, the matrix its transform builds about the origin "
                    "(\"id A B C D E F\", four decimals), \"id none\" without a transform, "
                    "\"id 0\" when a scale of 0 leaves it unpainted") {
  if (args.size() != 1) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  const htcli::Args view{args[0], "800"};
  const std::unique_ptr<THtDocument> doc = LaidOutDocument("doc-transforms", view, config);
  if (!doc) return 2;
  std::string out;
  for (THtNode* n = doc.get(); n; n = n->NextNode()) {
    auto* e = dynamic_cast<TElement*>(n);
    if (!e || e->IsText()) continue;
    const String id = e->GetAttribute(u"id");
    if (id.empty()) continue;
    out += IdField(id);
    const TBaseElementStyle* st = e->BaseStyle();
    if (!st || !st->HasTransform()) {
      out += " none\n";
      continue;
    }
    // About the border box's own top left, as the transform-origin 0 0 names it.
    const TRectF b = e->BorderRect();
    if (!e->CalcTransformMatrix(-b.Left, -b.Top)) {
      out += " 0\n";
      continue;
    }
    for (const float v : e->M().Data) {
      char buf[32];
      std::snprintf(buf, sizeof buf, " %.4f", double(v));
      out += std::strcmp(buf, " -0.0000") == 0 ? std::string(" 0.0000") : std::string(buf);
    }
    out += "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(doc_scroll, "doc-scroll", "FILE WIDTH",
                    "lay out FILE (test canvas) in a view WIDTH pixels wide and 600 high, shown "
                    "in a headless host whose scroll bars are 17 pixels thick, and place its "
                    "bars; per scroll box in document order (tag#id) and bar (v, then h): "
                    "whether the bar is shown and its range in the role's terms: \"NAME v|h "
                    "VISIBLE VIEWPORTSIZE MAX\", or with --engine wx \"NAME v|h VISIBLE "
                    "PAGESIZE LARGECHANGE MAX\"") {
  if (args.size() != 2) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  const std::unique_ptr<THtDocument> doc =
      LaidOutDocument("doc-scroll", args, config, TestCanvasClass(), true);
  if (!doc) return 2;
  doc->UpdateScrollBarPositions();
  const bool pages = config.Binding().Traits().ScrollBarModel ==
                     THtScrollBarModel::sbPageSizeLargeChangeMax;
  std::string out;
  for (THtNode* n = doc.get(); n; n = n->NextNode()) {
    auto* e = dynamic_cast<TElement*>(n);
    if (!e || !e->Overflow) continue;
    for (const bool vertical : {true, false}) {
      const TOverflowBar& b = vertical ? e->Overflow->VBar : e->Overflow->HBar;
      out += htcli::ElementName(e) + (vertical ? " v " : " h ") + (b.Visible ? "1 " : "0 ") +
             std::to_string(b.ViewportSize) + " " +
             (pages ? std::to_string(b.LargeChange) + " " : std::string()) +
             std::to_string(b.Max) + "\n";
    }
  }
  htcli::WriteStdout(out);
  return 0;
}

namespace {

// The border box of every element of Doc (texts left out) in document order,
// as "tag#id left top width height" (the tree's order is the same from one
// layout to the next, so two lists compare line by line).
std::vector<std::string> AllBoxes(THtDocument& Doc) {
  std::vector<std::string> out;
  for (THtNode* n = Doc.NextNode(); n; n = n->NextNode()) {
    auto* e = dynamic_cast<TElement*>(n);
    if (!e || e->IsText()) continue;
    const TRectF r = DocumentBoxOf(e);
    out.push_back(htcli::ElementName(e) + " " + FormatPx(r.Left) + " " + FormatPx(r.Top) + " " +
                  FormatPx(r.Right - r.Left) + " " + FormatPx(r.Bottom - r.Top));
  }
  return out;
}

// Lays Doc out again in its view and appends to Out what moved against Before
// (at most three boxes), each line headed by What; true when nothing moved.
bool SameBoxesAfter(THtDocument& Doc, int32_t Width, const std::vector<std::string>& Before,
                    const std::string& What, std::string& Out) {
  Doc.CalcSize(Width, 600);
  const std::vector<std::string> after = AllBoxes(Doc);
  if (after == Before) return true;
  if (after.size() != Before.size()) {
    Out += What + ": " + std::to_string(Before.size()) + " boxes before, " +
           std::to_string(after.size()) + " after\n";
    return false;
  }
  int shown = 0;
  for (size_t i = 0; i < after.size() && shown < 3; ++i)
    if (after[i] != Before[i]) {
      Out += What + ": " + Before[i] + " -> " + after[i].substr(after[i].find(' ') + 1) + "\n";
      ++shown;
    }
  return false;
}

}  // namespace

HTCLI_NAMED_COMMAND(
    doc_restyle, "doc-restyle", "[--qt] [--host] FILE WIDTH [FILE WIDTH ...]",
    "lay out each FILE (as doc-boxes) in a view WIDTH pixels wide, then lay it out again "
    "(step \"again\"); then for each element with an id in turn: add a class no rule names "
    "and lay out, take it away and lay out, and, when the element has classes, take its first "
    "class away and lay out, give it back and lay out. Every step must leave every element "
    "the box of the layout before it (a step that moved boxes becomes the measure of the "
    "next). Per file \"== FILE\", a line \"STEP: tag#id BOX -> BOX\" for each box that "
    "moved (at most three a step), then \"N elements, M steps moved boxes\"") {
  TBoxOptions o;
  const size_t first = ReadBoxOptions(args, o, false);
  if (first == args.size() || (args.size() - first) % 2) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  const THtCanvasClass& canvas = BoxCanvas(o, config);
  static const String kProbe = u"ht-restyle-probe";
  for (size_t i = first; i < args.size(); i += 2) {
    const htcli::Args page{args[i], args[i + 1]};
    const std::unique_ptr<THtDocument> doc =
        LaidOutDocument("doc-restyle", page, config, canvas, o.Host);
    if (!doc) return 2;
    const int32_t width = int32_t(strtod(page[1].c_str(), nullptr));
    std::vector<std::string> before = AllBoxes(*doc);
    std::string out = "== " + page[0] + "\n";
    int moved = 0;
    // After a step that moved boxes, the next steps are measured against its
    // layout, so that each step shows only what it moved itself.
    const auto step = [&](const std::string& What) {
      if (SameBoxesAfter(*doc, width, before, What, out)) return;
      ++moved;
      before = AllBoxes(*doc);
    };
    // A second layout of the unchanged page must give the same boxes.
    step("again");
    std::vector<TElement*> targets;
    for (THtNode* n = doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && !e->IsText() && e->HasAttribute(u"id"))
        targets.push_back(e);
    for (TElement* e : targets) {
      const std::string name = htcli::ElementName(e);
      e->AddClass(kProbe);
      step(name + " +" + U8(kProbe));
      e->RemoveClass(kProbe);
      step(name + " -" + U8(kProbe));
      const String cls = Trim(e->GetAttribute(u"class"));
      if (cls.empty()) continue;
      const String firstClass = cls.substr(0, cls.find_first_of(u" \t\r\n"));
      e->RemoveClass(firstClass);
      doc->CalcSize(width, 600);
      e->AddClass(firstClass);
      step(name + " -+" + U8(firstClass));
    }
    out += std::to_string(targets.size()) + " elements, " + std::to_string(moved) +
           " steps moved boxes\n";
    htcli::WriteStdout(out);
  }
  return 0;
}

HTCLI_NAMED_COMMAND(doc_pages, "doc-pages", "FILE WIDTH HEIGHT",
                    "lay FILE out (test canvas) in pages WIDTH x HEIGHT pixels without page "
                    "margins; per page, the id of the first element with an id whose content "
                    "the page holds (\"-\" for none; blanks written \\x20)") {
  if (args.size() != 3) return 2;
  double size[2];
  if (!htcli::ParsePageSize(args, "doc-pages", size)) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  const std::unique_ptr<THtDocument> doc = LoadDocument(args[0], config);
  const std::vector<std::vector<String>> pages =
      LayoutPages(*doc, int32_t(size[0]), int32_t(size[1]));
  std::string out;
  for (const std::vector<String>& ids : pages)
    out += (ids.empty() ? std::string("-") : IdField(ids.front())) + "\n";
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(doc_parse, "doc-parse", "[--tree] FILE",
                    "parse FILE into a layout document (test canvas); print its declarations, "
                    "quirks mode, title, body path and element tree; --tree: only the tree, "
                    "without blank texts and comments") {
  const bool tree = args.size() == 2 && args[0] == "--tree";
  if (args.size() != 1 && !tree) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  const std::unique_ptr<THtDocument> loaded = LoadDocument(args.back(), config);
  THtDocument& doc = *loaded;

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
  THtEngineConfig config{htcli::EngineBinding()};
  const std::unique_ptr<THtDocument> loaded = LoadDocument(args[0], config);
  THtDocument& doc = *loaded;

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
      if (const std::vector<int32_t>& layers = e->ZIndexes(); !layers.empty()) {
        out += " layers=";
        for (size_t i = 0; i < layers.size(); ++i)
          out += (i ? "," : "") + std::to_string(layers[i]);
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
