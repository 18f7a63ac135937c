// Pointer sequences over a laid-out page of draggable, sortable and resizable
// elements, a table with a grouping chip, scroll boxes, an inline SVG picture
// and transformed and positioned boxes. The first line of the input is added
// to the page's style sheet; every further 5 bytes are one step: the kind
// (move, move with the button held, press, press with Shift, release, wheel)
// and a point on the page. The page is laid out and painted again after each
// release. No crash, and the document's element references stay in the tree.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_recorder.h"
#include "layout_checks.h"

namespace {

using namespace ht;

constexpr char16_t kPage[] =
    u"<div class=sortable id=s style=\"width:300px\">"
    u"<div draggable=true style=\"display:inline-block;width:60px;height:30px\">a</div>"
    u"<div draggable=true style=\"display:inline-block;width:60px;height:30px\">b<i>i</i></div>"
    u"<div class=sortable draggable=true style=\"width:100px;height:40px\">"
    u"<span draggable=true>c</span></div></div>"
    u"<div id=r style=\"resize:both;overflow:auto;width:120px;height:60px\">"
    u"<div style=\"height:200px\">scroll</div></div>"
    u"<div class=table-group-box><div class=group-tag field=q draggable=true>q</div></div>"
    u"<table id=t><tr><th draggable=true field=n>N<th draggable=true field=q "
    u"style=\"resize:horizontal\">Q<tr><td>x<td>1<tr><td>y<td>2</table>"
    u"<div draggable=true style=\"position:relative;left:5px;transform:rotate(30deg);"
    u"width:50px;height:20px\">t</div>"
    u"<p>text <a href=\"u\" draggable=true>link over lines of text</a> more</p>"
    u"<svg width=60 height=60><g><circle cx=30 cy=30 r=20 /></g></svg>"
    u"<img draggable=true style=\"resize:both;width:30px;height:20px\">";

constexpr int32_t kWidth = 400, kHeight = 600;

void LayoutAndPaint(THtDocument& Doc) {
  Doc.RecalcStyles();
  Doc.CalcSize(kWidth, kHeight);
  THtPaintRecorder rec;
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, kWidth, kHeight}, nullptr);
  rec.BeginScene(sc);
  Doc.RawPaint(rec, sc);
  rec.EndScene();
}

bool InTree(const THtDocument& Doc, const TElement* E) {
  for (; E; E = E->Parent())
    if (E == &Doc) return true;
  return false;
}

void CheckReferences(const THtDocument& Doc) {
  for (const TElement* e : {Doc.DragElement, Doc.SizingElement, Doc.HoverElement,
                            Doc.MouseDownElement, Doc.Event.Target})
    if (e && !InTree(Doc, e)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  static THtEngineConfig* configs[2] = {};
  THtEngineConfig*& config = configs[wx];
  if (!config) config = [wx] {
    UseTestCanvasClass();  // pictures measure with the default canvas class
    auto* c = new THtEngineConfig(FuzzBinding(wx));
    c->Start();
    return c;
  }();
  if (size > 4000) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t nl = bytes.find('\n');
  const std::string_view sheet = bytes.substr(0, nl == std::string_view::npos ? 0 : nl);
  std::string_view steps = nl == std::string_view::npos ? bytes : bytes.substr(nl + 1);
  int hostStandIn = 0;
  THtDocument doc(&TestCanvasClass(), false, config);
  doc.Control = &hostStandIn;
  doc.ParseStyles(Utf8ToString(sheet));
  doc.Parse(kPage);
  LayoutAndPaint(doc);
  for (; steps.size() >= 5; steps.remove_prefix(5)) {
    const uint8_t kind = uint8_t(steps[0]) % 6;
    const float x = float(uint16_t(uint8_t(steps[1]) | uint8_t(steps[2]) << 8) % 520) - 10;
    const float y = float(uint16_t(uint8_t(steps[3]) | uint8_t(steps[4]) << 8) % 720) - 10;
    bool ignore = false;
    doc.Event.PageX = x;
    doc.Event.PageY = y;
    switch (kind) {
      case 0:  // a move without buttons: hover, cursor, resize edges
        doc.DragElement = nullptr;
        doc.SizingElement = nullptr;
        doc.UpdateHover(doc.HitTestPoint(x, y, 0), 0);
        break;
      case 1:  // a move with the button held: drag or size
        if (doc.DragElement)
          doc.DragElement->DragMove(x, y, ssLeft);
        else if (doc.SizingElement)
          doc.SizingElement->SizeMove(x, y);
        break;
      case 2:
      case 3: {  // a press (with Shift)
        const uint32_t shift = ssLeft | (kind == 3 ? uint32_t(ssShift) : 0u);
        TElement* t = doc.HitTestPoint(x, y, 0);
        doc.MouseDownElement = t;
        if (doc.SizingElement) doc.SizingElement->DoMouseDown(x, y, true, ignore, shift);
        for (TElement* e = t; e; e = e->Parent()) e->DoMouseDown(x, y, true, ignore, shift);
        break;
      }
      case 4:  // the release
        if (doc.DragElement && doc.DragElement->Flags.contains(TElementFlag::efDragMoved)) {
          doc.DragElement->EndDrag(x, y);
          ignore = true;
        }
        doc.DragElement = nullptr;
        if (doc.SizingElement) {
          doc.SizingElement->ApplyUserSize();
          doc.SizingElement = nullptr;
        }
        for (TElement* e = doc.MouseDownElement; e; e = e->Parent())
          e->DoMouseDown(x, y, false, ignore, ssLeft);
        doc.MouseDownElement = nullptr;
        doc.FreeReleasedElements();
        LayoutAndPaint(doc);
        break;
      default:  // the wheel
        doc.MouseWheel(0, int32_t(int8_t(steps[1])) * 10, TPointF{x, y});
        break;
    }
    CheckReferences(doc);
    std::vector<TElement*> under;
    doc.CollectElementsAt(x, y, 0, false, under, THtDrawInfo{});
    doc.GetNearestLineBlockAt(x, y);
    doc.ClearElementsEvents();
  }
  return 0;
}
