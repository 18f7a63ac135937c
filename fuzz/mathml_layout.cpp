// MathML bytes parsed into a formula, measured on the test canvas and drawn on
// the recording canvas, in and out of editor mode: never a crash, a hang or
// a leak, whatever the nesting, the table size or the attributes.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "math/math_element.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::once_flag once;
  std::call_once(once, [] {
    UseTestCanvasClass();
    RegisterMathElements();
  });
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const String text =
      Utf8ToString(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  TMathDocument d(text);
  d.InitialFontSize = 4 + flags % 60;
  d.EditorMode = flags & 0x80;
  d.Color = 0xFF000000;
  d.Calc(&TestCanvasClass());
  THtMetaCanvas canvas;
  THtCanvasScene scene;
  scene.Init({0, 0, 400, 300}, nullptr);
  canvas.BeginScene(scene);
  d.Paint(&canvas, TRectF{0, 0, 400, 300});
  canvas.EndScene();
  // Written back, the tree reads again.
  TMathDocument again(d.MathML());
  again.Calc(&TestCanvasClass());
  return 0;
}
