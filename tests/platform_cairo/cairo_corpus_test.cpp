// Documents of the corpus laid out and painted on the Cairo canvas: every painting leaves the
// canvas's state stack balanced (its counter of open saves, read before the scene ends and
// closes what is left), and no bitmap the layout or the canvas makes passes the effect caps,
// not even for a shadow blurred by 100,000 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/shadow.h"
#include "layout/document/binding.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/cairo/cairo_canvas.h"
#include "test_util.h"

namespace {

using namespace ht;

// The Cairo canvas class, keeping the size of the largest bitmap asked of it.
class TBitmapWatch : public THtCanvasCairoClass {
 public:
  std::unique_ptr<THtBitmap> CreateBitmap(int32_t AWidth, int32_t AHeight,
                                          bool DIB) const override {
    LargestSide = std::max({LargestSide, AWidth, AHeight});
    LargestArea = std::max(LargestArea, int64_t(AWidth) * AHeight);
    return THtCanvasCairoClass::CreateBitmap(AWidth, AHeight, DIB);
  }
  mutable int32_t LargestSide = 0;
  mutable int64_t LargestArea = 0;
};

struct TPainted {
  int32_t OpenStates = -1;
  int32_t LargestSide = 0;
  int64_t LargestArea = 0;
};

TPainted Paint(const std::string& Html, THtEngineConfig& Config, int32_t Width) {
  TBitmapWatch watch;
  THtDocument doc(&watch, false, &Config);
  doc.Parse(Utf8ToString(Html));
  doc.CalcSize(Width, 600);
  THtCanvasCairo c(&watch);
  c.FontCollection = doc.FontCollection();
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, Width, 600}, nullptr);
  c.BeginScene(sc);
  doc.RawPaint(c, sc);
  TPainted p;
  p.OpenStates = c.OpenStates();
  c.EndScene();
  p.LargestSide = watch.LargestSide;
  p.LargestArea = watch.LargestArea;
  return p;
}

std::vector<std::filesystem::path> Corpus() {
  std::vector<std::filesystem::path> files;
  for (const char* dir : {"", "/../../layout/data/ordinary_pages"})
    for (const auto& e : std::filesystem::directory_iterator(std::string(HT_TEST_DATA) + dir))
      if (e.path().extension() == ".html") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(CairoCorpus, PaintingLeavesTheStateStackBalanced) {
  const std::vector<std::filesystem::path> files = Corpus();
  ASSERT_GT(files.size(), 20u);
  for (const bool wx : {false, true}) {
    THtEngineConfig config{
        std::make_unique<THtHeadlessBinding>(wx ? WxBindingTraits() : THtBindingTraits())};
    config.Start();
    for (const auto& file : files) {
      SCOPED_TRACE(file.filename().string() + (wx ? " (wx)" : ""));
      const TPainted p = Paint(httest::ReadFile(file.string()), config, 800);
      EXPECT_EQ(p.OpenStates, 0);
      EXPECT_LE(p.LargestSide, kMaxEffectBitmapSide);
    }
  }
}

TEST(CairoCorpus, HugeShadowsStayWithinTheBitmapCap) {
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>(THtBindingTraits())};
  config.Start();
  for (const char* css : {"box-shadow: 0 0 100000px red", "box-shadow: 0 0 900px 900px red",
                          "text-shadow: 0 0 100000px red", "text-shadow: 5px 5px 2000px red"}) {
    SCOPED_TRACE(css);
    const TPainted p = Paint(std::string("<div style=\"width:120px;height:60px;") + css +
                                 "\">shadowed text</div>",
                             config, 400);
    EXPECT_EQ(p.OpenStates, 0);
    EXPECT_LE(p.LargestSide, kMaxEffectBitmapSide);
    EXPECT_LE(p.LargestArea, int64_t(kMaxBlurredPixels) * 2);
  }
}

}  // namespace
