// A page's web font reaches the Qt canvas: an @font-face rule carrying the font as an
// inline WOFF is turned back into a font under a private family, and the text set in it
// measures as wide as the font's own advances say.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "../layout/layout_test_page.h"
#include "fonts/font_service.h"
#include "fonts/otf_font.h"
#include "fonts/otf_layout.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "platform/qt/qt_canvas.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace ht {
namespace {

TBytes ReadFile(const char* Path) {
  std::ifstream f(Path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(f), {});
}

TEST(QtWebFonts, InlineWOFFTextIsAsWideAsTheFontsAdvances) {
  httest::TestApp();
  FontEngineInit();
  const char* kFonts[] = {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                          "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"};
  const String text = u"1234567890 mmm iii mnou";
  for (const char* path : kFonts) {
    SCOPED_TRACE(path);
    const TBytes bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 1000u) << "see tools/packages.txt";
    TOTFFont font;
    font.LoadFromBytes(bytes);
    THtLayout run;
    ASSERT_TRUE(font.LayoutText(text, 100, run));
    run.Flags = 0;  // advances only
    font.ApplyFeatures(run);
    double units = 0;
    for (const THtLayoutGlyph& g : run.Glyphs) units += g.XAdvance;
    const double ours = units * 100 / font.UnitsPerEm();

    // The width of the text in the page's face Family (F1 is the web font).
    auto measure = [&](StringView Family) {
      String page = u"<html><head><style>";
      page += font.AsFontFaceCSS(u"F1");
      page += u"</style></head><body style=\"margin:0\"><span id=t style=\"display:inline-block;"
              u"font-size:100px;white-space:pre;font-family:";
      page += Family;
      page += u"\">";
      page += text;
      page += u"</span></body></html>";
      THtDocument doc;
      EXPECT_EQ(doc.CanvasClass(), &CanvasFMXClass());
      doc.Parse(page);
      doc.CalcSize(4000, 400);
      TElement* span = ElementById(doc, u"t");
      return span ? double(span->OuterRect.Width()) : 0.0;
    };
    EXPECT_NEAR(measure(u"F1, sans-serif"), ours, 2.0);
    // Without the web font the list falls through to the next family, a face of
    // another width (monospace: the sans-serif and serif faces have these fonts'
    // metrics).
    EXPECT_GT(std::abs(measure(u"F2, monospace") - ours), 20.0);
  }
  FontEngineDone();
}

}  // namespace
}  // namespace ht
