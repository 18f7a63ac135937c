// Inline, flex and positioned layout of fuzzed HTML: the input is the body of a
// page (its first line, when it starts with "style:", is the body's style),
// laid out at several widths. No crash, no hang, and the run chains stay sound:
// every flow's links agree both ways and end at its last run, no run has a
// negative count, text runs have characters, every line's first run is in the
// chain, every flex item's box is finite and every box's position is a number.
// Inputs of odd length are laid out as shown in a host control (scroll boxes
// get their bars). Each layout is painted too, and the painting leaves the
// canvas's state stack as it found it (shadows and blurs of any size stay
// within the bitmap cap).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "canvas/test_canvas.h"
#include "layout/element.h"
#include "layout/engine_config.h"
#include "layout/flow.h"
#include "layout/layout_util.h"

namespace {

using namespace ht;

void CheckFlow(const TFlow& F) {
  size_t n = 0;
  const THtLineBlock* last = nullptr;
  for (const THtLineBlock* b = F.FirstBlock; b; b = b->NextBlock()) {
    if (++n > 1000000) std::abort();  // a cycle
    if (b->NextBlock() && b->NextBlock()->PreviousBlock() != b) std::abort();
    if (b->PreviousBlock() && b->PreviousBlock()->NextBlock() != b) std::abort();
    if (b->Count < 0) std::abort();
    if (b->IsText() && !b->IsHidden() && b->Count <= 0) std::abort();
    if (!std::isfinite(b->Left) || !std::isfinite(b->Top)) std::abort();
    last = b;
  }
  if (F.FirstBlock && last != F.LastBlock && F.LastBlock && !F.LastBlock->IsHidden()) {
    // The chain may go on past LastBlock only over hidden runs.
    for (const THtLineBlock* b = F.LastBlock->NextBlock(); b; b = b->NextBlock())
      if (!b->IsHidden()) std::abort();
  }
  for (const THtLineInfo& l : F.Lines) {
    if (!l.FirstBox) continue;
    bool found = false;
    for (const THtLineBlock* b = F.FirstBlock; b && !found; b = b->NextBlock())
      found = b == l.FirstBox;
    if (!found) std::abort();
  }
}

void CheckPaint(THtDocument& Doc, int32_t Width) {
  std::unique_ptr<THtCanvas> c = TestCanvasClass().CreateCanvas();
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, std::max(Width, 1), 600}, nullptr);
  c->BeginScene(sc);
  const int32_t depth = c->StateStackIndex();
  Doc.RawPaint(*c, sc);
  if (c->StateStackIndex() != depth) std::abort();
  c->EndScene();
}

void CheckTree(const TElement* E) {
  if (E->SelfFlow) CheckFlow(*E->SelfFlow);
  if (IsFlexItem(E) && !(std::isfinite(E->OuterRect.Left) && std::isfinite(E->OuterRect.Top) &&
                         std::isfinite(E->OuterRect.Right) && std::isfinite(E->OuterRect.Bottom)))
    std::abort();
  for (int32_t i = 0; i < E->LineBlocks.Count(); ++i)
    if (E->LineBlocks.GetBlock(i)->Count < 0) std::abort();
  if (std::isnan(E->GetRealLeft()) || std::isnan(E->GetRealTop())) std::abort();
  for (int32_t i = 0; i < E->Count(); ++i) CheckTree(E->Element(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static THtEngineConfig* config = [] {
    auto* c = new THtEngineConfig(std::make_unique<THtHeadlessBinding>());
    c->Start();
    return c;
  }();
  if (size > 8000) return 0;
  String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  String style = u"margin:0;font-size:20px";
  if (text.rfind(u"style:", 0) == 0) {
    const size_t nl = text.find(u'\n');
    String s = text.substr(6, nl == String::npos ? String::npos : nl - 6);
    for (Char& c : s)
      if (c == u'"' || c == u'<' || c == u'>') c = u' ';
    style += u";" + s;
    text = nl == String::npos ? String() : text.substr(nl + 1);
  }
  if (config->SelfStyles().Count() > 2000) config->SelfStyles().Clear();
  THtDocument doc(&TestCanvasClass(), false, config);
  static int host = 0;
  if (size % 2) doc.Control = &host;
  doc.Parse(u"<html><body style=\"" + style + u"\">" + text + u"</body></html>");
  doc.CalcStyle();
  TElement* body = doc.Body();
  if (!body) return 0;
  for (int32_t width : {300, 97, 31, 0, 1000}) {
    doc.CalcSize(width, 600);
    CheckTree(body);
    CheckPaint(doc, width);
  }
  return 0;
}
