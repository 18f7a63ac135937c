// Inline SVG with fuzzed content: the input is the markup inside an `svg` root
// (its first line, when it starts with "svg:", holds the root's attributes),
// laid out and drawn onto a recording. No crash, no hang, the recording's
// save and restore records balance, and every recorded coordinate is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/svg/svg_element.h"
#include "layout_checks.h"

using namespace ht;

namespace {

bool Finite(const TRectF& R) {
  return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Right) &&
         std::isfinite(R.Bottom);
}

// The coordinates a record draws at are numbers.
bool FiniteRecord(const THtMetaCanvasRec& R) {
  if (auto* p = dynamic_cast<const THtMetaPathRec*>(&R)) return Finite(p->Bounds);
  if (auto* l = dynamic_cast<const THtMetaLineRec*>(&R))
    return std::isfinite(l->x1) && std::isfinite(l->y1) && std::isfinite(l->x2) &&
           std::isfinite(l->y2);
  if (auto* e = dynamic_cast<const THtMetaEllipseRec*>(&R))
    return std::isfinite(e->X) && std::isfinite(e->Y) && std::isfinite(e->w) && std::isfinite(e->h);
  if (auto* r = dynamic_cast<const THtMetaRectRec*>(&R))
    return std::isfinite(r->X) && std::isfinite(r->Y) && std::isfinite(r->w) &&
           std::isfinite(r->h) && std::isfinite(r->Rx) && std::isfinite(r->Ry);
  if (auto* m = dynamic_cast<const THtMetaMatrixRec*>(&R))
    return std::isfinite(m->M.m11()) && std::isfinite(m->M.m12()) && std::isfinite(m->M.m21()) &&
           std::isfinite(m->M.m22()) && std::isfinite(m->M.dx()) && std::isfinite(m->M.dy());
  if (auto* t = dynamic_cast<const THtMetaTextRec*>(&R)) return Finite(t->R);
  if (auto* c = dynamic_cast<const THtMetaClipRec*>(&R)) return Finite(c->Clip);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8000) return 0;
  // Recordings measure with the test descriptor.
  static const bool measured = [] {
    UseTestCanvasClass();
    return true;
  }();
  (void)measured;
  String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  String attrs = u"width='300' height='200' viewBox='0 0 150 100'";
  if (text.rfind(u"svg:", 0) == 0) {
    const size_t nl = text.find(u'\n');
    attrs = text.substr(4, nl == String::npos ? String::npos : nl - 4);
    for (Char& c : attrs)
      if (c == u'<' || c == u'>') c = u' ';
    text = nl == String::npos ? String() : text.substr(nl + 1);
  }
  THtDocument doc(&MetaCanvasClass(), false, &FuzzConfig(false));
  doc.Parse(u"<html><body style='margin:0'><svg " + attrs + u">" + text + u"</svg></body></html>");
  for (int32_t width : {400, 37}) {
    doc.CalcSize(width, 300);
    THtMetaCanvas rec;
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, width, 300}, nullptr);
    rec.BeginScene(sc);
    const int32_t depth = rec.StateStackIndex();
    doc.RawPaint(rec, sc);
    if (rec.StateStackIndex() != depth) std::abort();
    rec.EndScene();
    const THtMetaList* l = rec.Meta();
    int32_t level = 0;
    for (int32_t i = 0; l && i < l->Count(); ++i) {
      const THtMetaCanvasRec* r = l->GetRec(i);
      if (auto* s = dynamic_cast<const THtMetaStateRec*>(r)) {
        level += s->Save ? 1 : -1;
        if (level < 0) std::abort();
      }
      if (!FiniteRecord(*r)) std::abort();
    }
    if (level != 0) std::abort();
  }
  return 0;
}
