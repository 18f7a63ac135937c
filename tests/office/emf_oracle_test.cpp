// Metafiles written by LibreOffice from SVG drawings: our SVG, rasterised by
// rsvg-convert, against LibreOffice's own rendering of the same metafile; xmllint
// checks that the SVG is well-formed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

bool Have(const char* tool) {
  return httest::RunCommand(std::string("command -v ") + tool + " >/dev/null && echo y") == "y\n";
}

struct TBox {
  int W = 0, H = 0, X = 0, Y = 0;
};

// The bounding box of what is not white in an image (ImageMagick's "%@").
TBox Ink(const std::string& Png, const std::string& Crop = "") {
  const std::string out =
      httest::RunCommand("convert " + Png + (Crop.empty() ? "" : " -crop " + Crop + " +repage") +
                         " -background white -flatten -fuzz 10% -format '%@' info: 2>/dev/null");
  TBox b;
  std::sscanf(out.c_str(), "%dx%d+%d+%d", &b.W, &b.H, &b.X, &b.Y);
  return b;
}

class EMFOracle : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    for (const char* tool : {"soffice", "rsvg-convert", "convert", "compare", "xmllint"})
      if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
    dir_ = httest::TempDir() + "emf_" + std::to_string(counter_++) + "/";
    std::filesystem::create_directories(dir_);
  }
  std::string Soffice(const std::string& Args) {
    return httest::RunCommand("cd " + dir_ + " && HOME=" + dir_ +
                              " soffice --headless --norestore -env:UserInstallation=file://" +
                              dir_ + "profile " + Args + " >/dev/null 2>&1");
  }
  // LibreOffice writes the metafile of the fixture and renders it to a trimmed PNG;
  // we render it through htcli and rsvg-convert to another. Returns the two paths.
  std::pair<std::string, std::string> Render(const std::string& Fixture, const std::string& Ext) {
    const std::string stem = Fixture.substr(0, Fixture.find('.'));
    std::filesystem::copy_file(httest::DataPath(Fixture), dir_ + Fixture);
    Soffice("--convert-to " + Ext + " " + Fixture);
    const std::string meta = dir_ + stem + "." + Ext;
    EXPECT_TRUE(std::filesystem::exists(meta)) << meta;
    Soffice("--convert-to png " + stem + "." + Ext);
    const std::string lo = dir_ + stem + "_lo.png";
    httest::RunCommand("convert " + dir_ + stem + ".png -background white -flatten -trim +repage " +
                       lo);
    int rc = 0;
    httest::RunCommand(httest::Htcli("emf-svg " + meta + " > " + dir_ + "ours.svg"), &rc);
    EXPECT_EQ(rc, 0);
    httest::RunCommand("xmllint --noout " + dir_ + "ours.svg 2>&1", &rc);
    EXPECT_EQ(rc, 0) << httest::ReadFile(dir_ + "ours.svg");
    const std::string ours = dir_ + stem + "_ours.png";
    httest::RunCommand("rsvg-convert " + dir_ +
                       "ours.svg | convert - -background white -flatten "
                       "-trim +repage " +
                       ours);
    return {lo, ours};
  }
  std::string dir_;
  static inline int counter_ = 0;
};

TEST_P(EMFOracle, ShapesMatchLibreOfficesRendering) {
  const auto [lo, ours] = Render("emf_shapes.svg", GetParam());
  const TBox a = Ink(lo), b = Ink(ours);
  ASSERT_GT(a.W, 100);
  EXPECT_NEAR(a.W, b.W, 3);
  EXPECT_NEAR(a.H, b.H, 3);
  const std::string crop = std::to_string(a.W) + "x" + std::to_string(a.H) + "+0+0";
  const std::string diff =
      httest::RunCommand("convert " + ours + " -crop " + crop +
                         " +repage png:- | compare -metric AE -fuzz 10% - " + lo + " null: 2>&1");
  const double differing = std::atof(diff.c_str());
  EXPECT_LE(differing / (double(a.W) * a.H), 0.03) << diff;
}

// LibreOffice's own rendering of the metafile draws the text 3 to 4 px above the
// baseline the metafile records (and above where its source drawing has it): our
// baseline is held within 2 px of the source drawing rendered by rsvg-convert, and
// within 5 px of LibreOffice's rendering.
TEST_P(EMFOracle, TextBaselineMatchesTheDrawing) {
  const auto [lo, ours] = Render("emf_text.svg", GetParam());
  const std::string source = dir_ + "source.png";
  httest::RunCommand("rsvg-convert " + httest::DataPath("emf_text.svg") +
                     " | convert - -background white -flatten -trim +repage " + source);
  // The bar under the text is the bottom of the ink; the text ends above it.
  auto gap = [](const std::string& Png) {
    const TBox all = Ink(Png);
    const TBox text = Ink(Png, std::to_string(all.W) + "x" + std::to_string(all.H - 8) + "+0+0");
    return (all.Y + all.H) - (text.Y + text.H);
  };
  const int want = gap(source), a = gap(lo), b = gap(ours);
  EXPECT_GT(want, 10);
  EXPECT_NEAR(want, b, 2) << "drawing " << want << ", ours " << b;
  EXPECT_NEAR(a, b, 5) << "LibreOffice " << a << ", ours " << b;
}

INSTANTIATE_TEST_SUITE_P(Formats, EMFOracle, ::testing::Values("emf", "wmf"));

}  // namespace
