// Reads arbitrary bytes as a record stream, then plays what was read onto the
// test canvas and the SVG canvas and writes it again. However the saves and
// restores of the stream fall, the page's SVG closes every group it opens.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "canvas/meta_stream.h"
#include "canvas/svg_canvas.h"
#include "canvas/test_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ht::UseTestCanvasClass();
  static auto fonts = ht::TestCanvasClass().CreateFontCollection();
  ht::THtMetaList list;
  try {
    list.LoadfromStream(std::string_view(reinterpret_cast<const char*>(data), size),
                        ht::TestCanvasClass(), fonts.get());
  } catch (const ht::Exception&) {
  }
  try {
    ht::THtCanvasScene scene;
    scene.Init({0, 0, 200, 200}, nullptr);
    auto test = ht::TestCanvasClass().CreateCanvas();
    test->FontCollection = fonts.get();
    test->BeginScene(scene);
    list.Play(*test, 1);
    test->EndScene();
    ht::THtSVGCanvas svg;
    svg.FontCollection = fonts.get();
    svg.BeginPaging(50, 50, 96, ht::TCSSOrientation::coPortrait);
    svg.BeginScene(scene);
    list.Play(svg, 0.5f);
    svg.EndScene();
    const ht::String& page = static_cast<ht::THtPageSVG*>(svg.GetPage(0))->SVG;
    size_t open = 0, closed = 0;
    for (size_t p = page.find(u"<g "); p != ht::String::npos; p = page.find(u"<g ", p + 1)) ++open;
    for (size_t p = page.find(u"</g>"); p != ht::String::npos; p = page.find(u"</g>", p + 1))
      ++closed;
    if (open != closed) __builtin_trap();
    std::string again;
    list.SavetoStream(again);
  } catch (const ht::Exception&) {
  }
  return 0;
}
