// Mouse input through the document's entry points over fuzzed HTML. The input
// is the page's HTML up to the first zero byte, then steps of 6 bytes: the
// kind (moves with and without the button or touch, presses with Shift,
// touch or a double click, releases, the wheel, a scroll of the view), a
// view-port point and one extra byte (wheel delta, scroll amount). Element
// code "remove" frees its element and "stop" stops the propagation. After
// each step the event queue is empty and the document's element references
// are in its tree; no crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "canvas/test_canvas.h"
#include "core/nodes/node_list.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/paint/paint_recorder.h"
#include "layout_checks.h"

namespace {

using namespace ht;

constexpr int32_t kWidth = 400, kHeight = 600;

struct TAdapter : THtScriptAdapter {
  THtDocument* Doc = nullptr;
  void Run(TElement* E, StringView, StringView Code) override {
    if (Code == u"stop") Doc->Event.StopPropagation();
    // Only elements inside the body go (the document keeps its body).
    if (Code == u"remove" && Doc->Body() && E->HasAsParent(Doc->Body()) && E->Parent())
      E->Parent()->DeleteChild(E);
  }
  void RunFunction(TElement*, THtScriptObject) override {}
  void AddScript(StringView, StringView) override {}
};

void Paint(THtDocument& Doc) {
  if (Doc.NeedRecalc) Doc.Recalc();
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

void Check(const THtDocument& Doc) {
  if (!Doc.ElementEvents.empty()) std::abort();
  for (const TElement* e :
       {Doc.DragElement, Doc.SizingElement, Doc.HoverElement, Doc.MouseDownElement,
        Doc.Event.Target, Doc.Selection.StartElement(), Doc.Selection.EndElement()})
    if (e && !InTree(Doc, e)) std::abort();
  for (const TElement* e : Doc.DragOverElements)
    if (!InTree(Doc, e)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  static THtEngineConfig* configs[2] = {};
  THtEngineConfig*& config = configs[wx];
  if (!config) config = [wx] {
    UseTestCanvasClass();
    auto* c = new THtEngineConfig(FuzzBinding(wx));
    c->Start();
    return c;
  }();
  if (size > 4000) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t zero = bytes.find('\0');
  if (zero == std::string_view::npos) return 0;
  std::string_view steps = bytes.substr(zero + 1);
  int hostStandIn = 0;
  TAdapter adapter;
  THtDocument doc(&TestCanvasClass(), false, config);
  adapter.Doc = &doc;
  doc.Control = &hostStandIn;
  // The clock thread would queue "transitionend" between the steps.
  doc.EnableAnimations = false;
  doc.Parse(Utf8ToString(bytes.substr(0, zero)));
  doc.SetScriptAdapter(&adapter);
  doc.CalcSize(kWidth, kHeight);
  doc.OnRepaint = [](THtDocument* D) { Paint(*D); };
  Paint(doc);
  int32_t count = 0;
  for (; steps.size() >= 6 && count < 200; steps.remove_prefix(6), ++count) {
    const uint8_t kind = uint8_t(steps[0]);
    const int32_t x = int32_t(uint16_t(uint8_t(steps[1]) | uint8_t(steps[2]) << 8) % 520) - 10;
    const int32_t y = int32_t(uint16_t(uint8_t(steps[3]) | uint8_t(steps[4]) << 8) % 720) - 10;
    const uint8_t extra = uint8_t(steps[5]);
    doc.TouchEnabled = (kind & 0x80) != 0;
    switch (kind % 10) {
      case 0:
        doc.OnMouseMove(x, y, 0);
        break;
      case 1:
        doc.OnMouseMove(x, y, ssLeft);
        break;
      case 2:
        doc.OnMouseMove(x, y, ssLeft | ssTouch);
        break;
      case 3:
        doc.OnMouseDown(x, y, true, ssLeft);
        break;
      case 4:
        doc.OnMouseDown(x, y, true, ssLeft | ssShift);
        break;
      case 5:
        doc.OnMouseDown(x, y, true, ssLeft | ssTouch | (extra & 1 ? uint32_t(ssDouble) : 0u));
        break;
      case 6:
        doc.OnMouseDown(x, y, false, ssLeft | (extra & 1 ? uint32_t(ssDouble) : 0u));
        break;
      case 7:
        doc.OnMouseWheel(0, int32_t(int8_t(extra)) * 10, TPoint{x, y});
        break;
      case 8:
        // The host scrolls the view.
        doc.FDocOffsetY = -float(extra) * 4;
        break;
      default: {
        const std::shared_ptr<IHtNodeList> under = doc.ElementsFromPoint(float(x), float(y));
        for (THtNode* n : *under)
          if (!InTree(doc, static_cast<TElement*>(n))) std::abort();
        doc.GetElementAt(x, y, extra & 1 ? u"*" : u"", u"");
        break;
      }
    }
    Check(doc);
  }
  return 0;
}
