// Pictures and inline frames with fuzzed markup and sizes: the input is the body
// of a page (see FuzzedPage); every frame address answers the page itself, so
// frames nest until their depth limit. The page is laid out at two widths and
// painted, each picture is given the end of a user resize (a crop on every
// other one) and the page is written out. No crash, no hang, sound flows.
#include <cstdint>
#include <vector>

#include "layout/document/document.h"
#include "layout/replaced/image_element.h"
#include "layout_checks.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  if (size > 6000) return 0;
  static const bool measured = [] {
    UseTestCanvasClass();
    return true;
  }();
  (void)measured;
  const String page = FuzzedPage(data, size);
  THtDocument doc(&TestCanvasClass(), false, &FuzzConfig(wx));
  doc.OnGetUrl = [&](THtDocument*, StringView, TElement*) { return page; };
  doc.Parse(page);
  for (int32_t width : {400, 23}) {
    doc.CalcSize(width, 300);
    CheckTree(&doc);
    CheckPaint(doc, width);
  }
  std::vector<TImageElement*> pictures;
  for (THtNode* n = &doc; n; n = n->NextNode())
    if (auto* e = dynamic_cast<TImageElement*>(n)) pictures.push_back(e);
  int32_t i = 0;
  for (TImageElement* e : pictures) {
    doc.SizingElement = e;
    doc.ActiveResizeHandle = 1 + i % 8;
    doc.SizingUserWidth = size > 0 ? data[size_t(i) % size] : 0;
    doc.SizingUserHeight = size > 1 ? data[size_t(i + 1) % size] - 100 : 0;
    doc.CropMode = i % 2 == 1;
    e->ApplyUserSize();
    ++i;
  }
  doc.CropMode = false;
  doc.CalcStyle();
  doc.CalcSize(300, 300);
  CheckTree(&doc);
  CheckPaint(doc, 300);
  (void)doc.GetOuterHTML();
  return 0;
}
