// Mouse input through the document's entry points: a script of presses,
// releases, moves and wheel turns in view-port pixels, with the element events
// each step dispatched, the hover element and the cursor after it, and the
// selected text at the end; in the wx role also the scroll bars' calls and
// the cursors given to the host.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include "command.h"
#include "core/nodes/node_list.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/overflow_data.h"
#include "layout/paint/paint_recorder.h"
#include "layout_documents.h"

namespace {

using namespace ht;

// The host view, 800 x 600 unless "--view WxH" says otherwise.
int32_t gViewWidth = 800, gViewHeight = 600;

const char* const kEventNames[] = {"mousedown", "mouseup",   "click",    "dblclick",
                                   "mousemove", "mouseover", "mouseout", "dragstart",
                                   "dragenter", "dragleave", "drop",     "dragend",
                                   "resize",    "resizeend", "scroll",   "transitionend"};

// Records every dispatched event: each element listens to every event name
// (the listener's handler is the name), and attribute code is only noted.
struct TRecordingAdapter : THtScriptAdapter {
  std::string Out;
  void Run(TElement* E, StringView Event, StringView Code) override {
    Out += "code " + htcli::ElementName(E) + " " + StringToUtf8(Event) + " " +
           htcli::EscapeLine(Code, false) + "\n";
  }
  void RunFunction(TElement* E, THtScriptObject Handler) override {
    Out += "event " + htcli::ElementName(E) + " " + static_cast<const char*>(Handler) + "\n";
  }
  void AddScript(StringView, StringView) override {}
};

// A paint as a host's: the layout made current, the bars placed, the scene drawn.
void Paint(THtDocument& Doc) {
  if (Doc.NeedRecalc) Doc.Recalc();
  Doc.UpdateScrollBarPositions();
  THtPaintRecorder rec;
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, gViewWidth, gViewHeight}, nullptr);
  rec.BeginScene(sc);
  Doc.RawPaint(rec, sc);
  rec.EndScene();
}

// The wx role's framework calls since the last report: each scroll bar's
// logged calls ("bar TAG#ID v|h CALL", the vertical bar first) and each cursor
// given to the host ("push NAME").
std::string FrameworkCalls(THtDocument& Doc, THtHeadlessBinding& Binding, int32_t& CursorCalls) {
  std::string out;
  for (THtNode* n = &Doc; n; n = n->NextNode()) {
    auto* e = dynamic_cast<TElement*>(n);
    if (!e || !e->Overflow) continue;
    for (TOverflowBar* bar : {&e->Overflow->VBar, &e->Overflow->HBar}) {
      auto* rec = dynamic_cast<THtRecordingScrollBar*>(bar->Bar.get());
      if (!rec) continue;
      for (const std::string& call : rec->Log)
        out += "bar " + htcli::ElementName(e) + (rec->Vertical ? " v " : " h ") + call + "\n";
      rec->Log.clear();
    }
  }
  if (Binding.CursorCalls != CursorCalls)
    out += std::string("push ") + htcli::CursorName(Binding.LastCursor) + "\n";
  CursorCalls = Binding.CursorCalls;
  return out;
}

std::string WholePx(float V) {
  return std::to_string(int64_t(std::lround(double(V))));
}

// What a browser's script reads of the scroll box E: "client ID W H" (its padding box
// less the shown bars), for each shown bar "vbar|hbar ID LEFT TOP RIGHT BOTTOM" (the
// bar's bounds as the host was given them), and "rect ID LEFT TOP RIGHT BOTTOM" for E's
// descendants with an id (their bounding client rectangles), all in whole pixels.
std::string Measure(const TElement& E, const std::string& Id) {
  const TRectF r = E.GetBoundingClientRect();
  std::string out =
      "client " + Id + " " +
      WholePx(r.Width() - E.BorderLeft - E.BorderRight - float(E.VScrollBarWidth())) + " " +
      WholePx(r.Height() - E.BorderTop - E.BorderBottom - float(E.HScrollBarHeight())) + "\n";
  if (E.Overflow)
    for (const TOverflowBar* bar : {&E.Overflow->VBar, &E.Overflow->HBar})
      if (bar->Bar && bar->Bar->Visible()) {
        const TRect b = bar->Bar->Bounds();
        out += std::string(bar == &E.Overflow->VBar ? "vbar " : "hbar ") + Id + " " +
               std::to_string(b.Left) + " " + std::to_string(b.Top) + " " +
               std::to_string(b.Right) + " " + std::to_string(b.Bottom) + "\n";
      }
  const THtNode* past = E.Last()->NextNode();
  for (const THtNode* n = E.NextNode(); n && n != past; n = n->NextNode()) {
    const auto* c = dynamic_cast<const TElement*>(n);
    if (!c || c->IsText() || c->GetAttribute(u"id").empty()) continue;
    const TRectF cr = c->GetBoundingClientRect();
    out += "rect " + StringToUtf8(c->GetAttribute(u"id")) + " " + WholePx(cr.Left) + " " +
           WholePx(cr.Top) + " " + WholePx(cr.Right) + " " + WholePx(cr.Bottom) + "\n";
  }
  return out;
}

}  // namespace

HTCLI_NAMED_COMMAND(
    doc_events, "doc-events", "[--view WxH] FILE STEPS",
    "lay out and paint FILE (test canvas, 800 x 600 or WxH, headless host) and feed the lines of "
    "the "
    "file STEPS to the document's mouse entry points, in view-port pixels: \"down X Y [shift]\", "
    "\"move X Y [left]\", \"up X Y\", \"wheel D X Y\"; \"scroll ID TOP\" sets the element's "
    "scrollTop and prints \"scrolltop ID VALUE\" as it reads back, \"measure ID\" prints "
    "\"client ID W H\", the shown bars (\"vbar|hbar ID LEFT TOP RIGHT BOTTOM\") and the "
    "bounding rectangles of the descendants with an id (\"rect ID LEFT TOP RIGHT BOTTOM\"). Per "
    "line: \"> LINE\", the events "
    "dispatched (\"event TAG#ID NAME\"; \"code TAG#ID NAME TEXT\" for attribute code, "
    "\"onclick TAG#ID\" for the document's OnClick), then \"hover NAME\" and \"cursor NAME\"; "
    "at the end \"selection TEXT\". A bad line prints \"error: MESSAGE\". With --engine wx "
    "the framework calls come first, before the steps and in each step before \"hover\": each "
    "scroll bar's (\"bar TAG#ID v|h CALL\", CALL \"page PAGESIZE LARGECHANGE MAX\", "
    "\"position VALUE\", \"visible 0|1\" or \"bounds LEFT TOP RIGHT BOTTOM\") and a cursor "
    "given to the host (\"push NAME\")") {
  htcli::Args rest(args);
  if (rest.size() == 4 && rest[0] == "--view") {
    int w = 0, h = 0;
    if (std::sscanf(rest[1].c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1 || w > 100000 ||
        h > 100000) {
      std::cerr << "doc-events: --view takes WxH, each from 1 to 100000\n";
      return 2;
    }
    gViewWidth = w;
    gViewHeight = h;
    rest.erase(rest.begin(), rest.begin() + 2);
  }
  if (rest.size() != 2) return 2;
  auto owned = htcli::EngineBinding();
  auto& binding = static_cast<THtHeadlessBinding&>(*owned);
  THtEngineConfig config{std::move(owned)};
  const bool wx = htcli::EngineRoleWx();
  int32_t cursorCalls = 0;
  UseTestCanvasClass();  // the paint recorder measures with the default canvas class
  std::unique_ptr<THtDocument> doc = htcli::LoadDocument(rest[0], config);
  int hostStandIn = 0;
  TRecordingAdapter adapter;
  THtDocument& d = *doc;
  d.Control = &hostStandIn;
  d.EnableAnimations = false;
  d.SetScriptAdapter(&adapter);
  for (THtNode* n = doc.get(); n; n = n->NextNode())
    if (auto* e = dynamic_cast<TElement*>(n); e && !e->IsText())
      for (const char* name : kEventNames) e->AddEventListener(Utf8ToString(name), name);
  d.OnClick = [&adapter](TElement* E) { adapter.Out += "onclick " + htcli::ElementName(E) + "\n"; };
  d.OnRepaint = [](THtDocument* D) { Paint(*D); };
  d.CalcSize(gViewWidth, gViewHeight);
  Paint(d);
  std::istringstream script(htcli::ReadFileBytes(rest[1]));
  std::string line, out;
  if (wx) out += FrameworkCalls(d, binding, cursorCalls);
  while (std::getline(script, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    out += "> " + line + "\n";
    std::istringstream words(line);
    std::string op, mod;
    words >> op;
    if (op == "scroll" || op == "measure") {
      std::string id;
      long top = 0;
      words >> id;
      if (op == "scroll") words >> top;
      TElement* e = words ? d.GetElementbyId(Utf8ToString(id)) : nullptr;
      if (!e) {
        out += "error: expected " + op + (op == "scroll" ? " ID TOP" : " ID") +
               " with the id of an element\n";
        continue;
      }
      if (op == "scroll") {
        e->SetScrollTop(int32_t(std::clamp(top, -1000000000L, 1000000000L)));
        Paint(d);  // the host repaints the scrolled box
        out += adapter.Out + "scrolltop " + id + " " + std::to_string(e->ScrollTop()) + "\n";
        adapter.Out.clear();
      } else {
        out += Measure(*e, id);
      }
      if (wx) out += FrameworkCalls(d, binding, cursorCalls);
      continue;
    }
    long a = 0, b = 0, c = 0;
    const bool wheel = op == "wheel";
    words >> a >> b;
    if (wheel) words >> c;
    if (!words) {
      out += wheel ? "error: expected wheel D X Y\n" : "error: expected OP X Y\n";
      continue;
    }
    words >> mod;
    const auto coord = [](long V) { return int32_t(std::max(-1000000L, std::min(1000000L, V))); };
    if (op == "down") {
      d.OnMouseDown(coord(a), coord(b), true, ssLeft | (mod == "shift" ? uint32_t(ssShift) : 0u));
    } else if (op == "move") {
      d.OnMouseMove(coord(a), coord(b), mod == "left" ? uint32_t(ssLeft) : 0u);
    } else if (op == "up") {
      d.OnMouseDown(coord(a), coord(b), false, ssLeft);
    } else if (wheel) {
      d.OnMouseWheel(0, coord(a), TPoint{coord(b), coord(c)});
    } else {
      out += "error: unknown step \"" + op + "\"\n";
      continue;
    }
    out += adapter.Out;
    adapter.Out.clear();
    if (wx) out += FrameworkCalls(d, binding, cursorCalls);
    out += "hover " + htcli::ElementName(d.HoverElement) + "\n";
    out += std::string("cursor ") + htcli::CursorName(d.Cursor) + "\n";
  }
  out += "selection " + htcli::EscapeLine(d.GetSelectedText(), false) + "\n";
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(doc_elements_at, "doc-elements-at", "FILE WIDTH POINTS",
                    "lay out and paint FILE (test canvas, WIDTH x 600) and list the elements "
                    "under each \"X Y\" line of the file POINTS (ElementsFromPoint, topmost "
                    "first): \"X Y NAMES\" per point, NAMES each element's id, else its tag, "
                    "joined by \",\"; - for none") {
  if (args.size() != 3) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  std::unique_ptr<THtDocument> doc = htcli::LoadDocument(args[0], config);
  const int32_t width = std::stoi(args[1]);
  doc->CalcSize(width, 600);
  THtPaintRecorder rec;
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, width, 600}, nullptr);
  rec.BeginScene(sc);
  doc->RawPaint(rec, sc);
  rec.EndScene();
  std::istringstream points(htcli::ReadFileBytes(args[2]));
  std::string out;
  for (std::string x, y; points >> x >> y;) {
    const std::shared_ptr<IHtNodeList> list = doc->ElementsFromPoint(std::stof(x), std::stof(y));
    std::string names;
    for (THtNode* n : *list) {
      const String id = n->GetAttribute(u"id");
      names += (names.empty() ? "" : ",") + StringToUtf8(id.empty() ? n->Tag() : id);
    }
    out += x + " " + y + " " + (names.empty() ? "-" : names) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}
