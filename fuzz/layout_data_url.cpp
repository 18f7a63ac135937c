// Any text after "data:" as a document's image URL: the payload forms (Base64,
// "utf8," percent-encoded, SVG text), the cache key and image sniffing. No crash,
// the same URL answers the same image, the state is loaded; in the role the
// first byte chooses.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "canvas/drawing_objects.h"
#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ht;
  const bool wx = TakeFuzzRole(data, size);
  THtEngineConfig* config = &FuzzConfig(wx);
  if (size > 65536) return 0;
  const String url =
      u"data:" + Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  THtDocument doc(&TestCanvasClass(), false, config);
  THtImage* a = doc.GetImage(url);
  if (!a || a->LoadState != 2) std::abort();
  if (doc.GetImage(url) != a) std::abort();
  (void)a->GetBytes();
  return 0;
}
