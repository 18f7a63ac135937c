// Hit testing and pointer input on a laid-out document: the target under a
// point, and a script of pointer steps (moves, presses, releases, the wheel)
// with the element events, cursor and HTML they give.
#include <cstdio>
#include <sstream>
#include <string>

#include "command.h"
#include "core/base/exception.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/paint/paint_recorder.h"
#include "layout_documents.h"

namespace {

using namespace ht;

// The default height for doc-hit and doc-mouse; doc-hits passes 600 instead.
constexpr int32_t kViewHeight = 2000;

// Lays the document out and paints it once (only drawn elements are hit).
void LayoutAndPaint(THtDocument& Doc, int32_t Width, int32_t Height = kViewHeight) {
  Doc.CalcSize(Width, Height);
  // The recording is dropped on return. The paint is run for what it leaves in the document, which
  // the hit search reads, so it must follow CalcSize and use the same size.
  THtPaintRecorder rec;
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, Width, Height}, nullptr);
  rec.BeginScene(sc);
  Doc.RawPaint(rec, sc);
  rec.EndScene();
}

const char* AreaName(THitTestArea A) {
  switch (A) {
    case THitTestArea::htBefore:
      return "htBefore";
    case THitTestArea::htInside:
      return "htInside";
    case THitTestArea::htAfter:
      return "htAfter";
    default:
      return "htOutside";
  }
}

// The hit search at a point as a move without buttons: the cursor starts as
// the default one, and the target's CSS cursor (or its nearest ancestor's)
// shows unless a resize edge or handle asked for another.
TElement* Move(THtDocument& Doc, float X, float Y, uint32_t State) {
  // Reset first, so that the test after HitTestPoint can tell whether the hit search itself asked
  // for a cursor.
  Doc.Cursor = THtCursor::hcDefault;
  // With the left button held, a resize in progress keeps its element; otherwise the old one is
  // forgotten before the new search.
  if (!(State & ssLeft)) Doc.SizingElement = nullptr;
  Doc.Event.PageX = X;
  Doc.Event.PageY = Y;
  TElement* t = Doc.HitTestPoint(X, Y, State);
  // Walks up from the target and stops at the first cursor that is neither auto nor default: a
  // span with auto inside a link with a pointer cursor gives the link's.
  if (Doc.Cursor == THtCursor::hcDefault)
    for (TElement* e = t; e; e = e->Parent())
      if (const TBaseElementStyle* s = e->BaseStyle();
          s && s->Cursor() != TCSSCursor::ecAuto && s->Cursor() != TCSSCursor::ecDefault) {
        Doc.Cursor = TElement::CSSCursorToCursor(s->Cursor());
        break;
      }
  return t;
}

// Empties the queue as it reports it, so each script step lists only events queued since the
// previous report.
std::string TakeEvents(THtDocument& Doc) {
  std::string out;
  for (const THtElementEvent& e : Doc.ElementEvents)
    out += "event " + StringToUtf8(e.Event) + " " + htcli::ElementName(e.Element) + "\n";
  Doc.ElementEvents.clear();
  return out;
}

}  // namespace

HTCLI_NAMED_COMMAND(doc_hit, "doc-hit", "FILE WIDTH X Y",
                    "lay out and paint FILE (test canvas, WIDTH x 2000) and hit-test the "
                    "document point (X, Y): \"target NAME\" (tag#id, - for none), \"area "
                    "htBefore|htInside|htAfter|htOutside\" (of the target's content), "
                    "\"cursor NAME\", \"sizing NAME\" (the element a press would resize)") {
  if (args.size() != 4) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  std::unique_ptr<THtDocument> doc = htcli::LoadDocument(args[0], config);
  LayoutAndPaint(*doc, std::stoi(args[1]));
  const float x = std::stof(args[2]), y = std::stof(args[3]);
  TElement* t = Move(*doc, x, y, 0);
  std::string out = "target " + htcli::ElementName(t) + "\n";
  // Without a target there is no content to test, so the area is htOutside.
  out += std::string("area ") + AreaName(t ? t->HitTestEx(x, y) : THitTestArea::htOutside) + "\n";
  out += std::string("cursor ") + htcli::CursorName(doc->Cursor) + "\n";
  out += "sizing " + htcli::ElementName(doc->SizingElement) + "\n";
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(doc_hits, "doc-hits", "FILE WIDTH POINTS",
                    "lay out and paint FILE (test canvas, WIDTH x 600) and hit-test each "
                    "\"X Y\" line of the file POINTS: \"X Y NAME\" per point, NAME the "
                    "target's id, else its tag; - for none") {
  if (args.size() != 3) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  std::unique_ptr<THtDocument> doc = htcli::LoadDocument(args[0], config);
  LayoutAndPaint(*doc, std::stoi(args[1]), 600);
  std::istringstream points(htcli::ReadFileBytes(args[2]));
  std::string out;
  // Reads pairs of words, not lines, and stops at the first incomplete pair. The words are kept as
  // strings so that the output repeats them exactly as written.
  for (std::string x, y; points >> x >> y;) {
    const TElement* t = Move(*doc, std::stof(x), std::stof(y), 0);
    std::string name = "-";
    if (t) name = StringToUtf8(t->GetAttribute(u"id").empty() ? t->Tag() : t->GetAttribute(u"id"));
    out += x + " " + y + " " + name + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(
    doc_mouse, "doc-mouse", "FILE WIDTH SCRIPT",
    "lay out and paint FILE (test canvas, WIDTH x 2000), then run the pointer lines of "
    "the file SCRIPT: \"move X Y [left]\", \"down X Y [shift]\", \"up X Y\", \"wheel X Y "
    "DELTA\" (document points). Per line: \"> LINE\", the element events queued "
    "(\"event NAME TARGET\"), \"target NAME\" and \"cursor NAME\" after a move or press; at "
    "the end \"html \" and the body's outer HTML. A bad line prints \"error: MESSAGE\"") {
  if (args.size() != 3) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  std::unique_ptr<THtDocument> doc = htcli::LoadDocument(args[0], config);
  const int32_t width = std::stoi(args[1]);
  LayoutAndPaint(*doc, width);
  std::istringstream script(htcli::ReadFileBytes(args[2]));
  std::string line, out;
  while (std::getline(script, line)) {
    // Scripts with CRLF line ends work too: getline leaves the CR on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    out += "> " + line + "\n";
    std::istringstream words(line);
    std::string op, mod;
    float x = 0, y = 0;
    words >> op >> x >> y;
    // A step such as "move 10" fails here for want of Y. The error is printed and the script goes
    // on with the next line.
    if (!words) {
      out += "error: expected OP X Y\n";
      continue;
    }
    // Read after the check above, so a missing fourth word just leaves mod empty.
    words >> mod;
    THtDocument& d = *doc;
    if (op == "move") {
      const uint32_t state = mod == "left" ? uint32_t(ssLeft) : 0u;
      // With the left button held, a drag comes before a resize, and either one replaces the hit
      // search, so no target line is printed for that move.
      if (d.DragElement && (state & ssLeft)) {
        d.DragElement->DragMove(x, y, state);
      } else if (d.SizingElement && (state & ssLeft) &&
                 (d.SizingElement->Flags.contains(TElementFlag::efHSizeTracking) ||
                  d.SizingElement->Flags.contains(TElementFlag::efVSizeTracking))) {
        d.SizingElement->SizeMove(x, y);
        // The new size has to be laid out and painted before later steps hit-test against it.
        LayoutAndPaint(d, width);
      } else {
        // A move without the button drops a drag that never got its release.
        if (!(state & ssLeft)) d.DragElement = nullptr;
        d.UpdateHover(Move(d, x, y, state), state);
        out += "target " + htcli::ElementName(d.Event.Target) + "\n";
      }
    } else if (op == "down") {
      const uint32_t shift = ssLeft | (mod == "shift" ? uint32_t(ssShift) : 0u);
      // The search runs as if no button were down, so Move clears any old SizingElement and the
      // press starts from what is under the point now. Only the DoMouseDown calls see the left
      // button.
      TElement* t = Move(d, x, y, 0);
      d.UpdateHover(t, 0);
      d.MouseDownElement = t;
      bool ignore = false;
      // The element to be resized gets the press before the target and its ancestors do.
      if (d.SizingElement) d.SizingElement->DoMouseDown(x, y, true, ignore, shift);
      for (TElement* e = t; e; e = e->Parent()) e->DoMouseDown(x, y, true, ignore, shift);
      out += "target " + htcli::ElementName(t) + "\n";
    } else if (op == "up") {
      bool ignore = false;
      d.Event.PageX = x;
      d.Event.PageY = y;
      // Only a drag that really moved is ended as one, and the release handlers below then get
      // ignore set. A press and release without movement goes through as a plain release.
      if (d.DragElement && d.DragElement->Flags.contains(TElementFlag::efDragMoved)) {
        d.DragElement->EndDrag(x, y);
        ignore = true;
      }
      d.DragElement = nullptr;
      if (d.SizingElement) {
        d.SizingElement->EndSizing();
        d.SizingElement->ApplyUserSize();
        d.SizingElement = nullptr;
      }
      // The release goes to the element that was pressed and its ancestors, not to the one now
      // under the pointer.
      for (TElement* e = d.MouseDownElement; e; e = e->Parent())
        e->DoMouseDown(x, y, false, ignore, ssLeft);
      d.MouseDownElement = nullptr;
      // Comes after the walk up from the pressed element and after the drag, sizing and press
      // pointers are cleared, so none of them can be left on a freed element. Styles are then
      // recalculated before the layout that uses them.
      d.FreeReleasedElements();
      d.RecalcStyles();
      LayoutAndPaint(d, width);
    } else if (op == "wheel") {
      int32_t delta = 0;
      try {
        // "wheel 10 20 -120" gives delta -120 at point (10, 20). A missing or non-numeric delta
        // makes stoi throw, and the step is skipped.
        delta = std::stoi(mod);
      } catch (const std::exception&) {
        out += "error: expected a wheel delta\n";
        continue;
      }
      d.MouseWheel(0, delta, TPointF{x, y});
    } else {
      out += "error: unknown step \"" + op + "\"\n";
      continue;
    }
    // Reached by each step that ran. For "up" and "wheel", which do no hit search through Move,
    // the cursor line shows what the document holds at that moment.
    out += TakeEvents(d);
    out += std::string("cursor ") + htcli::CursorName(d.Cursor) + "\n";
  }
  // Taken after the last step, so it shows what the whole script did to the page; without a body
  // the line is still printed, with empty HTML.
  TElement* body = doc->Body();
  out += "html " + htcli::EscapeLine(body ? body->GetOuterHTML() : String(), false) + "\n";
  htcli::WriteStdout(out);
  return 0;
}
