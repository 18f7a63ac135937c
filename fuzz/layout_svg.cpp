// Inline SVG with fuzzed content: the input is the markup inside an `svg` root
// (its first line, when it starts with "svg:", holds the root's attributes),
// laid out and drawn onto a recording. No crash, no hang, the recording's
// save and restore records balance, and every recorded coordinate is finite.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "layout/element.h"
#include "layout/engine_config.h"
#include "layout/svg_element.h"
#include "layout_checks.h"

using namespace ht;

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
  THtDocument doc(&MetaCanvasClass(), false, &FuzzConfig());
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
      const std::string d = r->Describe();
      if (d.find("nan") != std::string::npos || d.find("inf") != std::string::npos) std::abort();
    }
    if (level != 0) std::abort();
  }
  return 0;
}
