// Soundness checks of laid-out flows shared by the layout fuzz targets: every
// flow's links agree both ways and end at its last run, no run has a negative
// count, text runs have characters, positions are finite, and every line's
// first run is in the chain, every flex item's box is finite and every box's
// position is a number, device positions and scroll ranges stay sound; painting leaves the canvas's state stack as it found it.
// A broken check aborts.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/document/overflow_data.h"
#include "layout/flow/flow.h"

namespace ht {

inline void CheckFlow(const TFlow& F) {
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

inline void CheckTree(const TElement* E) {
  if (E->SelfFlow) CheckFlow(*E->SelfFlow);
  const TRectF& r = E->OuterRect;
  if (IsLaidOutFlexItem(E) && !(std::isfinite(r.Left) && std::isfinite(r.Top) &&
                                std::isfinite(r.Right) && std::isfinite(r.Bottom)))
    std::abort();
  for (int32_t i = 0; i < E->LineBlocks.Count(); ++i)
    if (E->LineBlocks.GetBlock(i)->Count < 0) std::abort();
  if (std::isnan(E->GetRealLeft()) || std::isnan(E->GetRealTop())) std::abort();
  for (int32_t i = 0; i < E->Count(); ++i) CheckTree(E->Element(i));
}

// Every element's device position is computed (its arithmetic saturates, so
// huge lengths stay defined), and every scroll box's bars in the page-size
// model hold 0 <= page size <= maximum and a large change of 1 at least.
inline void CheckDeviceGeometry(const TElement* E) {
  volatile int32_t sink = E->DeviceLeft() ^ E->DeviceTop();
  (void)sink;
  if (const TOverflowData* o = E->Overflow.get()) {
    const bool pages = E->Document() && E->Document()->Config().Binding().Traits().ScrollBarModel ==
                                            THtScrollBarModel::sbPageSizeLargeChangeMax;
    for (const TOverflowBar* b : {&o->VBar, &o->HBar}) {
      if (b->ViewportSize < 0 || b->ViewportSize > b->Max) std::abort();
      const bool set = b == &o->VBar ? o->VVisible || b->Max > 0 : o->HVisible;
      if (pages && set && b->LargeChange < 1) std::abort();
    }
  }
  for (int32_t i = 0; i < E->Count(); ++i) CheckDeviceGeometry(E->Element(i));
}

// Paints the document onto a test canvas Width pixels wide.
inline void CheckPaint(THtDocument& Doc, int32_t Width) {
  std::unique_ptr<THtCanvas> c = TestCanvasClass().CreateCanvas();
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, std::max(Width, 1), 600}, nullptr);
  c->BeginScene(sc);
  const int32_t depth = c->StateStackIndex();
  Doc.RawPaint(*c, sc);
  if (c->StateStackIndex() != depth) std::abort();
  c->EndScene();
}

// Paints the document through its own surface with the blended selection from
// absolute position From to To: the paint leaves the surface's state stack as
// it found it, and the selection's outline is one closed figure of finite points.
inline void CheckBlendedSelection(THtDocument& Doc, int32_t Width, int32_t From, int32_t To) {
  Doc.BlendedSelection = true;
  Doc.Selection.SetAbsoluteStart(From);
  Doc.Selection.SetAbsoluteEnd(To);
  const int32_t depth = Doc.Surface().StateStackIndex();
  static int native = 0;
  Doc.Draw(&native, TRect{0, 0, std::max(Width, 1), 600});
  if (Doc.Surface().StateStackIndex() != depth || Doc.Painting) std::abort();
  if (Doc.SelectionRects().empty()) return;
  std::unique_ptr<THtPath> path = Doc.Surface().NewPath();
  BuildBlendedSelectionPath(Doc.SelectionRects(), *path);
  THtCustomPath* c = path->CustomPath();
  if (!c || c->Count() < 4 || c->GetRec(c->Count() - 1)->Kind != THtPathRecKind::prCloseFigure)
    std::abort();
  for (int32_t i = 0; i < c->Count(); ++i) {
    const TPointF& p = c->GetRec(i)->Point;
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) std::abort();
  }
}

// The role an input lays out in, from its first byte: 0x01 chooses the
// wxWidgets role and is taken off; any other input runs whole in the main role.
// No seed written as text begins with 0x01, so every seed keeps its meaning, and
// a seed for the wx role is a main one with 0x01 in front.
inline bool TakeFuzzRole(const uint8_t*& Data, size_t& Size) {
  if (Size == 0 || Data[0] != 0x01) return false;
  ++Data;
  --Size;
  return true;
}

// A headless binding of the role.
inline std::unique_ptr<IHtBinding> FuzzBinding(bool Wx) {
  return Wx ? std::make_unique<THtHeadlessBinding>(WxBindingTraits())
            : std::make_unique<THtHeadlessBinding>();
}

// The engine configuration of the layout targets in the role, started once.
inline THtEngineConfig& FuzzConfig(bool Wx) {
  static THtEngineConfig* configs[2] = {};
  THtEngineConfig*& config = configs[Wx];
  if (!config) {
    config = new THtEngineConfig(FuzzBinding(Wx));
    config->Start();
  }
  if (config->SelfStyles().Count() > 2000) config->SelfStyles().Clear();
  return *config;
}

// The page a fuzz input stands for: the input is the body of a page; its first
// line, when it starts with "style:", is the body's style (after
// "margin:0;font-size:20px").
inline String FuzzedPage(const uint8_t* Data, size_t Size) {
  String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(Data), Size));
  String style = u"margin:0;font-size:20px";
  if (text.rfind(u"style:", 0) == 0) {
    const size_t nl = text.find(u'\n');
    String s = text.substr(6, nl == String::npos ? String::npos : nl - 6);
    for (Char& c : s)
      if (c == u'"' || c == u'<' || c == u'>') c = u' ';
    style += u";" + s;
    text = nl == String::npos ? String() : text.substr(nl + 1);
  }
  return u"<html><body style=\"" + style + u"\">" + text + u"</body></html>";
}

}  // namespace ht
