// Text painting against headless Chromium screenshots. A corpus of text pages
// (spans, colours, sizes, wrapping, alignment, justification, right-to-left
// text, opacity, nested boxes, pre) is shown by Chromium in a web font of the
// test canvas's metrics; this engine lays each page out with the test canvas,
// draws the text of every container into a recording, and the recording is
// painted with the same glyph boxes. The two pictures must agree under
// ImageMagick's `compare -metric AE -fuzz 15%` within a small budget.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "chromium_corpus.h"
#include "core/base/string.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "test_util.h"

namespace ht {
namespace {

// Cases where this engine's layout deliberately differs from CSS.
const std::map<std::string, std::string> kDifferences = {
    // Line finishing keeps a line's left offset in whole pixels; Chromium
    // centres "centred line" (115 px) in 300 px at 92.5 (centreeven agrees).
    {"center", "centred lines start at a whole pixel"},
};

// Differing pixels allowed per case (edges of glyph boxes at fractional
// positions blend differently).
constexpr int kBudget = 60;

// The text of every container, drawn as box painting's run walk draws it.
void DrawText(THtDocument& D) {
  std::map<const TElement*, TPointF> origins{{&D, TPointF{0, 0}}};
  for (THtNode* n = D.NextNode(); n; n = n->NextNode()) {
    auto* e = dynamic_cast<TElement*>(n);
    if (!e || e->IsText() || !e->BaseStyle()) continue;
    const auto found = origins.find(FlowContainer(e));
    if (found == origins.end()) continue;
    const TPointF o{found->second.X + e->OuterRect.Left + e->LeftDelta(),
                    found->second.Y + e->OuterRect.Top + e->TopDelta()};
    origins[e] = o;
    TFlow* f = e->SelfFlow.get();
    if (!f) continue;
    f->PenX = o.X;
    f->PenY = o.Y;
    THtTextRunFlags mask;
    mask.include(THtTextRunFlag::trfText);
    if (e->BaseStyle()->TextAlign() == THAlign::thJustify) {
      mask.include(THtTextRunFlag::trfSpace);
      mask.include(THtTextRunFlag::trfBlank);
    }
    for (THtLineBlock* b = f->FirstBlock; b; b = b->NextBlock())
      if (!b->IsHidden() && b->IsText()) b = e->DrawTextRun(b, THtDrawInfo{}, mask);
  }
}

TEST(TextPaintOracle, TextAgreesWithChromiumScreenshots) {
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_text_paint.py", "text_paint_corpus.txt");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), 10u);
  UseTestCanvasClass();
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  for (const auto& [head, text] : corpus.Cases) {
    const std::string name = head.substr(0, head.find(' '));
    if (kDifferences.count(name)) continue;
    const int width = std::atoi(head.c_str() + head.find(' ') + 1);
    const std::string base = corpus.Dir + "/" + name;
    THtDocument d(&MetaCanvasClass(), false, &config);
    d.Parse(Utf8ToString(httest::ReadFile(base + ".html")));
    d.CalcStyle();
    d.CalcSize(width, 200);
    d.Surface().SetClipRect(TRect{0, 0, width, 200});
    DrawText(d);
    const std::string records = static_cast<THtMetaCanvas&>(d.Surface()).Meta()->Dump();
    std::ofstream(base + ".records", std::ios::binary) << records;
    int status = 0;
    const std::string out = httest::RunCommand(
        std::string(httest::Python()) + " '" + httest::DataPath("chromium_text_paint.py") +
            "' --render '" + base + ".records' '" + base + ".ours.png' " + std::to_string(width) +
            " 200 2>&1",
        &status);
    ASSERT_EQ(status, 0) << name << "\n" << out;
    const std::string ae =
        httest::RunCommand("compare -metric AE -fuzz 15% '" + base + ".chromium.png' '" + base +
                               ".ours.png' null: 2>&1",
                           &status);
    EXPECT_LE(std::atof(ae.c_str()), kBudget) << name << ": " << ae << "\n" << records;
  }
  std::filesystem::remove_all(corpus.Dir);
}

}  // namespace
}  // namespace ht
