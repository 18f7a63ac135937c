// The Cairo canvas judged from outside: its text widths against pango-view's
// pictures and the Qt canvas's measures, and its pages of shapes against the
// Qt canvas's, box by box (htcli doc-boxes) and pixel by pixel (ImageMagick).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool Have(const char* Tool) {
  return std::system((std::string("command -v ") + Tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct TMeasure {
  double Width = -1, Ascent = 0, Descent = 0;
};

TMeasure Measure(const char* Canvas, const std::string& Family, const std::string& Px,
                 const std::string& Text) {
  int rc = 0;
  const std::string out = RunCommand(Htcli(std::string("text-width --canvas ") + Canvas + " " +
                                           Quote(Family) + " " + Px + " " + Quote(Text)) +
                                         " 2>/dev/null",
                                     &rc);
  TMeasure m;
  if (rc == 0) std::istringstream(out) >> m.Width >> m.Ascent >> m.Descent;
  return m;
}

// The width pango-view gives the text's picture without margins.
double PangoViewWidth(const std::string& Family, const std::string& Px, const std::string& Text) {
  const std::string png = httest::TempDir() + "pango.png";
  // pango-view takes sizes in points: pixels at 96 dpi are three quarters of them.
  char size[32];
  snprintf(size, sizeof size, "%g", std::stod(Px) * 0.75);
  int rc = 0;
  RunCommand(
      "pango-view -q --dpi=96 --hinting=none --hint-metrics=off --subpixel-positions "
      "--margin=0 --font=" +
          Quote(Family + " " + size) + " -o " + png + " --text " + Quote(Text) + " 2>/dev/null",
      &rc);
  if (rc != 0) return -1;
  return std::stod(RunCommand("identify -format %w " + png));
}

TEST(CairoCanvasOracle, TextWidthsAgreeWithPangoViewAndTheQtCanvas) {
  if (!Have("pango-view") || !Have("identify")) GTEST_SKIP() << "pango-view or identify missing";
  for (const char* family : {"DejaVu Sans", "Liberation Serif"})
    for (const char* px : {"12", "16", "37.5"})
      for (const char* text : {"Hello", "WAVE", "ffi", "Привет", "مرحبا"}) {
        SCOPED_TRACE(std::string(family) + " " + px + " " + text);
        const TMeasure cairo = Measure("cairo", family, px, text);
        const TMeasure qt = Measure("qt", family, px, text);
        ASSERT_GT(cairo.Width, 0);
        ASSERT_GT(qt.Width, 0);
        const double pango = PangoViewWidth(family, px, text);
        ASSERT_GT(pango, 0);
        // The picture is the logical width rounded up to whole pixels.
        EXPECT_NEAR(cairo.Width, pango, 1.0);
        EXPECT_NEAR(cairo.Width, qt.Width, 0.5);
        EXPECT_NEAR(cairo.Ascent + cairo.Descent, qt.Ascent + qt.Descent, 1.0);
      }
}

// Both canvases resolve family names with the one resolver, so they draw the same face:
// generic names and the usual substitutes, a metric alias, style words after an installed
// family, and a family nobody has (fontconfig's own choice, as fc-match makes it).
TEST(CairoCanvasOracle, BothCanvasesDrawTheSameFace) {
  struct TCase {
    const char* Name;
    const char* Face;  // the face both draw with ("" for any, "fc-match" for fc-match's)
  };
  const TCase cases[] = {
      {"serif", "Liberation Serif|400|upright"},
      {"monospace", "Liberation Mono|400|upright"},
      {"Helvetica", "Liberation Sans|400|upright"},
      {"Arial", "Liberation Sans|400|upright"},
      {"Times New Roman", "Liberation Serif|400|upright"},
      {"Liberation Serif Bold Italic", "Liberation Serif|700|italic"},
      {"Arial Bold", "Liberation Sans|700|upright"},
      {"DejaVu Sans", "DejaVu Sans|400|upright"},
      {"sans-serif", ""},
      {"No Such Family Qzx", "fc-match"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int rc = 0;
    const std::string qt = RunCommand(Htcli("font-face --canvas qt " + Quote(c.Name) + " 16"), &rc);
    ASSERT_EQ(rc, 0);
    const std::string cairo =
        RunCommand(Htcli("font-face --canvas cairo " + Quote(c.Name) + " 16"), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(cairo, qt);
    std::string face = c.Face;
    if (face == "fc-match")
      face = Have("fc-match")
                 ? RunCommand("fc-match -f '%{family[0]}' " + Quote(c.Name)) + "|400|upright"
                 : "";
    if (!face.empty()) {
      EXPECT_EQ(cairo, face + "\n");
    }
  }
}

// The corpus both canvases paint in the wx role (and in the main role), every page at one size
// (kSide x kSide): pages of shapes only, where the boxes agree exactly and ImageMagick's "compare
// -metric AE -fuzz 10%" finds at most half a percent of the pixels differing, and pages of text,
// where every box agrees within a pixel and "compare -metric RMSE" gives a normalised error of at
// most 0.05. Known differences between the two canvases, and the pages where they show:
// - Glyph images: the Cairo canvas draws each glyph at the quarter of a pixel nearest its
//   position (Cairo 1.16 itself puts glyph images on whole pixels), the Qt canvas at its own
//   fractions, each with its own rasterizer: the ink and the lines agree, the glyphs' edges
//   differ by a little, most of the error of every text page.
// - The Qt canvas's advances are whole 64ths of a pixel, the Cairo canvas's exact: Liberation
//   Mono's digit at 13 px is 7.797 px on Qt and 7.801 on Cairo, so "34.50" is 38.98 px against
//   39.01, on either side of 39, and the table column it sizes (table_text) takes a whole pixel
//   more on Cairo, which the other columns give up: that page's boxes agree within 1.5 pixels.
// - text_styles ends with small print at 11 px, where the glyphs' edges weigh most: its error
//   may reach 0.055.
// - Neither canvas draws what the engine leaves out (clip: rect(), repeating gradients, the
//   ellipse radii of rounded_borders): the pages still compare the rest.
constexpr int kSide = 400;

struct TCorpusPage {
  const char* Name;
  bool Text;     // text page (RMSE, boxes within BoxTolerance) or shapes only
  double Limit;  // the largest normalised RMSE of a text page, the share of differing pixels else
  double BoxTolerance;  // pixels (0: the boxes are the same text)
};

const TCorpusPage kCorpus[] = {
    {"borders", false, 0.005, 0},         {"borders_3d", false, 0.005, 0},
    {"rounded_borders", false, 0.005, 0}, {"backgrounds", false, 0.005, 0},
    {"gradients", false, 0.005, 0},       {"shadows", false, 0.005, 0},
    {"shadows_cards", false, 0.005, 0},   {"transforms", false, 0.005, 0},
    {"transforms_more", false, 0.005, 0}, {"clips", false, 0.005, 0},
    {"pictures", false, 0.005, 0},        {"opacity_outlines", false, 0.005, 0},
    {"table_grid", false, 0.005, 0},      {"text", true, 0.05, 1},
    {"text_cyrillic", true, 0.05, 1},     {"text_arabic", true, 0.05, 1},
    {"text_styles", true, 0.055, 1},      {"lists", true, 0.05, 1},
    {"table_text", true, 0.05, 1.5},      {"product_card", true, 0.05, 1},
};

// The pixels ImageMagick counts as differing by more than 10 %.
long DifferingPixels(const std::string& A, const std::string& B) {
  const std::string out = RunCommand("compare -metric AE -fuzz 10% " + A + " " + B + " null: 2>&1");
  return std::stol(out);
}

// The normalised error "compare -metric RMSE" writes in brackets after the error.
double NormalisedRmse(const std::string& A, const std::string& B) {
  const std::string out = RunCommand("compare -metric RMSE " + A + " " + B + " null: 2>&1");
  const size_t open = out.find('(');
  if (open == std::string::npos) {
    ADD_FAILURE() << out;
    return 1;
  }
  return std::stod(out.substr(open + 1));
}

// Each line's id and its four numbers.
std::vector<std::pair<std::string, std::vector<double>>> Boxes(const std::string& Out) {
  std::vector<std::pair<std::string, std::vector<double>>> boxes;
  std::istringstream in(Out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::pair<std::string, std::vector<double>> b;
    l >> b.first;
    for (double v; l >> v;) b.second.push_back(v);
    boxes.push_back(b);
  }
  return boxes;
}

TEST(CairoCanvasOracle, TheCorpusPaintsAndLaysOutAsOnTheQtCanvas) {
  if (!Have("compare")) GTEST_SKIP() << "ImageMagick missing";
  const std::string side = std::to_string(kSide);
  // The wx role, and the main role beside it.
  for (const char* role : {"wx", "main"})
    for (const TCorpusPage& page : kCorpus) {
      SCOPED_TRACE(std::string(page.Name) + " (" + role + ")");
      const std::string html = std::string(HT_TEST_DATA) + "/" + page.Name + ".html";
      std::string png[2], boxes[2];
      const char* canvases[2] = {"qt", "cairo"};
      for (int i = 0; i < 2; ++i) {
        png[i] = httest::TempDir() + page.Name + "_" + role + "_" + canvases[i] + ".png";
        const std::string options =
            std::string("--canvas ") + canvases[i] + " " + html + " " + side;
        int rc = 0;
        RunCommand(Htcli("doc-png " + options + " " + png[i] + " " + side + " --engine " + role),
                   &rc);
        ASSERT_EQ(rc, 0);
        boxes[i] = RunCommand(Htcli("doc-boxes " + options + " --engine " + role), &rc);
        ASSERT_EQ(rc, 0);
      }
      const auto qt = Boxes(boxes[0]), cairo = Boxes(boxes[1]);
      ASSERT_GE(qt.size(), 3u);
      if (page.Text) {
        EXPECT_LE(NormalisedRmse(png[0], png[1]), page.Limit);
      } else {
        EXPECT_LE(DifferingPixels(png[0], png[1]), long(page.Limit * kSide * kSide));
      }
      if (page.BoxTolerance == 0) {
        EXPECT_EQ(boxes[1], boxes[0]);
        continue;
      }
      ASSERT_EQ(cairo.size(), qt.size());
      for (size_t i = 0; i < qt.size(); ++i) {
        EXPECT_EQ(cairo[i].first, qt[i].first);
        ASSERT_EQ(cairo[i].second.size(), 4u);
        ASSERT_EQ(qt[i].second.size(), 4u);
        for (size_t k = 0; k < 4; ++k)
          EXPECT_NEAR(cairo[i].second[k], qt[i].second[k], page.BoxTolerance) << cairo[i].first;
      }
    }
}

// Every page of the data folder is in the corpus above.
TEST(CairoCanvasOracle, TheCorpusHoldsEveryPage) {
  size_t pages = 0;
  for (const auto& e : std::filesystem::directory_iterator(HT_TEST_DATA))
    if (e.path().extension() == ".html") {
      ++pages;
      bool listed = false;
      for (const TCorpusPage& page : kCorpus) listed |= e.path().stem() == page.Name;
      EXPECT_TRUE(listed) << e.path();
    }
  EXPECT_EQ(pages, std::size(kCorpus));
}

// A document's own font (an @font-face file of a family nobody has installed, made with
// fontTools from Liberation Mono) draws on Cairo as on the Qt canvas, wider than the serif
// fallback; its private folder of font files is gone when the process ends.
TEST(CairoCanvasOracle, DocumentFontsDrawAsOnTheQtCanvas) {
  const std::string dir = httest::TempDir();
  const std::string font = dir + "embedded.ttf";
  int rc = 0;
  RunCommand("/usr/bin/python3 -c " +
                 Quote("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                       "for r in f['name'].names:\n"
                       "    if r.nameID in (1, 4, 6, 16): r.string = 'QzvEmbeddedMono'\n"
                       "f.save(sys.argv[2])\n") +
                 " /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf " + font +
                 " 2>&1",
             &rc);
  if (rc != 0) GTEST_SKIP() << "fontTools or Liberation Mono missing";
  const std::string html = dir + "embedded.html";
  {
    std::ofstream out(html);
    out << "<html><head><style>@font-face { font-family: Embedded; src: url(embedded.ttf) "
           "format(\"truetype\") }"
           " span { font-size: 20px; white-space: pre; display: inline-block }</style></head>"
           "<body><span id=e style=\"font-family: Embedded, serif\">Hamburgefonstiv 123</span>"
           "<br><span id=f style=\"font-family: serif\">Hamburgefonstiv 123</span></body></html>";
  }
  const std::string tmp = dir + "tmp";
  std::filesystem::create_directories(tmp);
  const auto boxes = [&](const char* Canvas) {
    return Boxes(
        RunCommand("TMPDIR=" + tmp + " " +
                   Htcli(std::string("doc-boxes --canvas ") + Canvas + " " + html + " 800")));
  };
  const auto cairo = boxes("cairo"), qt = boxes("qt");
  ASSERT_EQ(cairo.size(), 2u);
  ASSERT_EQ(qt.size(), 2u);
  ASSERT_EQ(cairo[0].second.size(), 4u);
  ASSERT_EQ(qt[0].second.size(), 4u);
  const double embedded = cairo[0].second[2], fallback = cairo[1].second[2];
  // Nineteen characters of a monospace face at 20 px, 1229/2048 of the size each.
  EXPECT_NEAR(embedded, 19 * 20 * 1229.0 / 2048, 1.0);
  EXPECT_GT(std::abs(embedded - fallback), 10.0);
  EXPECT_NEAR(embedded, qt[0].second[2], 0.5);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(tmp, ec))
    if (e.path().filename().string().starts_with("quorvine-fonts-"))
      ADD_FAILURE() << "left behind: " << e.path();
}

TEST(CairoCanvasOracle, TheCanvasOptionTakesOnlyKnownCanvases) {
  int rc = 0;
  RunCommand(Htcli("doc-png --canvas gdi x.html 100 " + httest::TempDir() + "x.png 2>/dev/null"),
             &rc);
  EXPECT_NE(rc, 0);
}

}  // namespace
