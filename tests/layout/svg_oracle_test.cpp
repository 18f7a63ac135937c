// Inline SVG judged by outside tools: the label symbols drawn by `htcli
// svg-render` with the Qt canvas must be pure black and white, decode with
// zbarimg and have the bar and space runs of rsvg-convert's drawing within one
// device pixel; a corpus of drawings in the subset both renderers share must
// match rsvg-convert's under ImageMagick's compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;
using httest::TempDir;

struct TGray {
  int W = 0, H = 0;
  std::string Px;  // one byte a pixel
  unsigned char At(int X, int Y) const {
    return (unsigned char)Px[size_t(Y) * size_t(W) + size_t(X)];
  }
};

TGray ReadGray(const std::string& Png) {
  TGray g;
  const std::string size =
      RunCommand("/usr/bin/identify -format '%w %h' '" + Png + "' 2>/dev/null");
  std::istringstream(size) >> g.W >> g.H;
  g.Px = RunCommand("/usr/bin/convert '" + Png + "' -colorspace gray -depth 8 gray:- 2>/dev/null");
  if (g.Px.size() != size_t(g.W) * size_t(g.H)) g.W = g.H = 0;
  return g;
}

// Runs of dark and light pixels along row Y (threshold at mid grey).
std::vector<int> Runs(const TGray& G, int Y) {
  std::vector<int> runs;
  bool dark = false;
  int n = 0;
  for (int x = 0; x < G.W; ++x) {
    const bool d = G.At(x, Y) < 128;
    if (x == 0) dark = d;
    if (d != dark) {
      runs.push_back(n);
      n = 0;
      dark = d;
    }
    ++n;
  }
  runs.push_back(n);
  return runs;
}

int UniqueColours(const std::string& Png) {
  const std::string out =
      RunCommand("/usr/bin/convert '" + Png + "' -unique-colors -depth 8 txt:- 2>/dev/null");
  int lines = 0;
  for (char c : out) lines += c == '\n';
  return lines - 1;  // the header
}

bool Tool(const char* Name) {
  return std::system((std::string("command -v ") + Name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Render(const std::string& Svg, const std::string& Png, int Dpi) {
  int status = 0;
  const std::string err = RunCommand(
      Htcli("svg-render '" + Svg + "' '" + Png + "' " + std::to_string(Dpi) + " 2>&1"), &status);
  return status == 0 ? std::string() : err + " (status " + std::to_string(status) + ")";
}

struct TSymbol {
  const char* Name;
  const char* Command;  // htcli arguments writing the SVG
  const char* Decoded;  // zbarimg's line
  bool Bars;
};

TEST(SvgOracle, LabelSymbolsDrawnByTheQtCanvas) {
  if (!Tool("zbarimg") || !Tool("rsvg-convert"))
    GTEST_SKIP() << "zbar-tools or librsvg2-bin missing";
  const TSymbol symbols[] = {
      {"ean13", "barcode CodeEAN13 5901234123457 40", "EAN-13:5901234123457", true},
      {"code128", "barcode Code128B ABC-123 40", "CODE-128:ABC-123", true},
      {"qr", "qrcode 'WB 1234567890 OZON'", "QR-Code:WB 1234567890 OZON", false},
  };
  for (const TSymbol& s : symbols) {
    const std::string svg = TempDir() + s.Name + ".svg";
    int status = 0;
    RunCommand(Htcli(std::string(s.Command) + " > '" + svg + "'"), &status);
    ASSERT_EQ(status, 0) << s.Command;
    for (int dpi : {96, 203, 300}) {
      SCOPED_TRACE(std::string(s.Name) + " at " + std::to_string(dpi));
      const std::string png = TempDir() + s.Name + std::to_string(dpi) + ".png";
      ASSERT_EQ(Render(svg, png, dpi), "");
      EXPECT_LE(UniqueColours(png), 2);
      const std::string zbar = RunCommand("zbarimg -q '" + png + "' 2>/dev/null");
      EXPECT_NE(zbar.find(s.Decoded), std::string::npos) << zbar;
      if (!s.Bars) continue;
      const std::string ref = TempDir() + s.Name + std::to_string(dpi) + "_rsvg.png";
      char zoom[32];
      std::snprintf(zoom, sizeof zoom, "%.6f", dpi / 96.0);
      RunCommand("rsvg-convert -b white -z " + std::string(zoom) + " '" + svg + "' -o '" + ref +
                 "'");
      const TGray a = ReadGray(png), b = ReadGray(ref);
      ASSERT_GT(a.W, 0);
      ASSERT_GT(b.W, 0);
      EXPECT_LE(std::abs(a.W - b.W), 1);
      const std::vector<int> ra = Runs(a, a.H / 2), rb = Runs(b, b.H / 2);
      ASSERT_EQ(ra.size(), rb.size());
      // Each run edge within one device pixel of rsvg-convert's.
      int ea = 0, eb = 0;
      for (size_t i = 0; i < ra.size(); ++i) {
        ea += ra[i];
        eb += rb[i];
        EXPECT_LE(std::abs(ea - eb), 1) << "run " << i;
      }
    }
  }
}

// A version-40 QR: one path filled once; touching modules leave no seam.
TEST(SvgOracle, Version40QrHasNoSeams) {
  // More than version 39 holds at level L in alphanumeric mode.
  std::string text(4200, 'A');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('A' + i % 26);
  const std::string raw = TempDir() + "qr40_raw.svg";
  int status = 0;
  RunCommand(Htcli("qrcode '" + text + "' L > '" + raw + "'"), &status);
  ASSERT_EQ(status, 0);
  // Drawn 600 CSS pixels wide, so that a module is several device pixels.
  const std::string svg =
      httest::TempFile("qr40.svg", std::regex_replace(httest::ReadFile(raw),
                                                      std::regex("width=\"\\d+\" height=\"\\d+\""),
                                                      "width=\"600\" height=\"600\""));
  const std::string stats = RunCommand(Htcli("svg-stats '" + svg + "' 2>/dev/null"));
  EXPECT_NE(stats.find("paths: 1\n"), std::string::npos) << stats;
  // On the recording canvas all the modules are one path filled once, never stroked.
  const std::string records = RunCommand(Htcli("doc-paint '" + svg + "' 2>/dev/null"));
  std::vector<std::string> fills;
  std::istringstream lines(records);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("FillPath ", 0) == 0) fills.push_back(l);
  ASSERT_EQ(fills.size(), 1u) << records.substr(0, 2000);
  EXPECT_EQ(records.find("DrawPath"), std::string::npos);
  const std::string png = TempDir() + "qr40.png";
  ASSERT_EQ(Render(svg, png, 300), "");
  EXPECT_LE(UniqueColours(png), 2);
  // The modules, from the path's unit squares.
  const std::string markup = httest::ReadFile(svg);
  const std::smatch m = [&] {
    std::smatch r;
    std::regex_search(markup, r, std::regex("viewBox=\"0 0 (\\d+) (\\d+)\" width=\"(\\d+)\""));
    return r;
  }();
  ASSERT_EQ(m.size(), 4u);
  const int n = std::stoi(m[1]);
  EXPECT_GE(n, 177);  // version 40 and its border
  const TGray g = ReadGray(png);
  ASSERT_GT(g.W, 0);
  std::vector<char> dark(size_t(n) * size_t(n), 0);
  const std::regex sq("M(\\d+) (\\d+)h1");
  for (auto it = std::sregex_iterator(markup.begin(), markup.end(), sq);
       it != std::sregex_iterator(); ++it)
    dark[size_t(std::stoi((*it)[2])) * size_t(n) + size_t(std::stoi((*it)[1]))] = 1;
  const double px = double(g.W) / n;
  int blocks = 0, white = 0;
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      if (!dark[size_t(y) * n + x] || !dark[size_t(y) * n + x + 1] ||
          !dark[size_t(y + 1) * n + x] || !dark[size_t(y + 1) * n + x + 1])
        continue;
      ++blocks;
      // Every pixel well inside the 2 x 2 block.
      for (int py = int(std::ceil(y * px + 0.5)); py < int((y + 2) * px - 0.5); ++py)
        for (int pxx = int(std::ceil(x * px + 0.5)); pxx < int((x + 2) * px - 0.5); ++pxx)
          if (g.At(pxx, py) >= 128) ++white;
    }
  EXPECT_GT(blocks, 100);
  // The one filled path holds a closed square for every dark module.
  const auto count = [](const std::string& S, char C) { return std::count(S.begin(), S.end(), C); };
  EXPECT_EQ(count(fills[0], 'z'), std::count(dark.begin(), dark.end(), 1));
  EXPECT_EQ(white, 0);
  const std::string zbar = RunCommand("zbarimg -q '" + png + "' 2>/dev/null");
  EXPECT_NE(zbar.find(text), std::string::npos);
}

// A label page: the report engine's barcode and qrcode elements become inline
// SVG, and the page painted at the printers' resolutions decodes.
TEST(SvgOracle, LabelPageAtPrinterResolutions) {
  if (!Tool("zbarimg")) GTEST_SKIP() << "zbar-tools missing";
  const std::string fragment = httest::TempFile(
      "label.html",
      "<div style=\"padding:40px\"><barcode code=\"5901234123457\" type=\"CodeEAN13\" "
      "height=\"40\" width=\"190\"></barcode><br><br><qrcode code=\"OZON-123456\"></qrcode>"
      "</div>");
  const std::string page = TempDir() + "label_page.html";
  int status = 0;
  RunCommand(Htcli("report-elements '" + fragment + "' > '" + page + "'"), &status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(httest::ReadFile(page).find("<svg"), std::string::npos);
  for (int dpi : {96, 203, 300}) {
    SCOPED_TRACE(dpi);
    const std::string png = TempDir() + "label" + std::to_string(dpi) + ".png";
    RunCommand(
        Htcli("label-png '" + page + "' 400 '" + png + "' " + std::to_string(dpi) + " 2>/dev/null"),
        &status);
    ASSERT_EQ(status, 0);
    EXPECT_LE(UniqueColours(png), 2);
    const std::string zbar = RunCommand("zbarimg -q '" + png + "' 2>/dev/null");
    EXPECT_NE(zbar.find("EAN-13:5901234123457"), std::string::npos) << zbar;
    EXPECT_NE(zbar.find("QR-Code:OZON-123456"), std::string::npos) << zbar;
  }
}

// Below one device pixel a CSS pixel the whole page is still drawn: the view
// port is in device pixels and was once clipped as if it were in CSS pixels.
TEST(SvgOracle, PageDrawnWholeBelowOneDevicePixelPerCssPixel) {
  const std::string page =
      httest::TempFile("full.html",
                       "<body style=\"margin:0\"><div style=\"width:200px;height:100px;"
                       "background:#000\"></div></body>");
  const std::string png = TempDir() + "half.png";
  int status = 0;
  RunCommand(Htcli("label-png '" + page + "' 200 '" + png + "' 48 2>/dev/null"), &status);
  ASSERT_EQ(status, 0);
  const TGray g = ReadGray(png);
  ASSERT_EQ(g.W, 100);
  ASSERT_GE(g.H, 50);
  for (int y : {2, 25, 47})
    for (int x : {2, 50, 97}) EXPECT_LT(int(g.At(x, y)), 64) << x << "," << y;
}

// The label fixture: an EAN-13 of 95 modules drawn 190 x 40, its root written
// as the report engine's HTML has it. Its bars are twice as wide and at their own
// height at every printer resolution: pure black and white, decoded by zbarimg,
// each run edge where twice the module widths put it (within one device pixel,
// exactly at 96 dpi).
TEST(SvgOracle, BarcodeFixtureRatios) {
  int status = 0;
  const std::string generated =
      RunCommand(Htcli("barcode CodeEAN13 5901234123457 40 190 2>/dev/null"), &status);
  ASSERT_EQ(status, 0);
  const std::string markup =
      std::regex_replace(std::regex_replace(generated, std::regex(" viewBox="), " viewbox="),
                         std::regex(" preserveAspectRatio="), " preserveaspectratio=");
  ASSERT_NE(markup.find("preserveaspectratio=\"none\" viewbox=\"0 0 95 40\" width=\"190\" "
                        "height=\"40\" shape-rendering=\"crispEdges\""),
            std::string::npos)
      << markup;
  const std::string svg = httest::TempFile("fixture.svg", markup);
  const std::string stats = RunCommand(Htcli("svg-stats '" + svg + "' 2>/dev/null"));
  EXPECT_NE(stats.find("width: 190\nheight: 40\nxratio: 2\nyratio: 1\n"), std::string::npos)
      << stats;
  // Bar and space widths in modules, bar first.
  std::vector<int> modules;
  std::istringstream widths(
      RunCommand(Htcli("barcode-widths CodeEAN13 5901234123457 2>/dev/null"), &status));
  ASSERT_EQ(status, 0);
  for (std::string w; std::getline(widths, w, ',');) modules.push_back(std::stoi(w));
  ASSERT_EQ(std::accumulate(modules.begin(), modules.end(), 0), 95);
  const bool zbar = Tool("zbarimg");
  for (int dpi : {96, 203, 300}) {
    SCOPED_TRACE(dpi);
    const std::string png = TempDir() + "fixture" + std::to_string(dpi) + ".png";
    ASSERT_EQ(Render(svg, png, dpi), "");
    EXPECT_LE(UniqueColours(png), 2);
    if (zbar) {
      const std::string decoded = RunCommand("zbarimg -q '" + png + "' 2>/dev/null");
      EXPECT_NE(decoded.find("EAN-13:5901234123457"), std::string::npos) << decoded;
    }
    const TGray g = ReadGray(png);
    const double scale = dpi / 96.0;
    ASSERT_EQ(g.W, int(std::ceil(190 * scale - 1e-6)));
    EXPECT_EQ(g.H, int(std::ceil(40 * scale - 1e-6)));
    const std::vector<int> runs = Runs(g, g.H / 2);
    ASSERT_EQ(runs.size(), modules.size());
    EXPECT_LT(g.At(0, g.H / 2), 128);  // a bar first
    int edge = 0, moduleEdge = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
      edge += runs[i];
      moduleEdge += modules[i];
      EXPECT_LE(std::abs(edge - 2 * moduleEdge * scale), dpi == 96 ? 0 : 1) << "run " << i;
    }
  }
}

// The corpus: shapes, arcs, transforms, groups, use, clip paths and gradients.
TEST(SvgOracle, CorpusMatchesRsvgConvert) {
  if (!Tool("rsvg-convert")) GTEST_SKIP() << "librsvg2-bin missing";
  const std::string dir = std::string(HT_TEST_DATA) + "/svg";
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".svg") continue;
    ++files;
    const std::string name = e.path().stem().string();
    SCOPED_TRACE(name);
    const std::string ours = TempDir() + name + "_ours.png";
    const std::string theirs = TempDir() + name + "_rsvg.png";
    ASSERT_EQ(Render(e.path().string(), ours, 96), "");
    RunCommand("rsvg-convert -b white '" + e.path().string() + "' -o '" + theirs + "'");
    const TGray a = ReadGray(ours), b = ReadGray(theirs);
    ASSERT_GT(a.W, 0);
    ASSERT_EQ(a.W, b.W);
    ASSERT_EQ(a.H, b.H);
    const std::string ae = RunCommand("/usr/bin/compare -metric AE -fuzz 10% '" + ours + "' '" +
                                      theirs + "' null: 2>&1");
    const double differ = std::atof(ae.c_str());
    EXPECT_LE(differ, 0.01 * a.W * a.H) << ae;
  }
  EXPECT_GE(files, 6);
}

// The colour of pixel (X, Y) of a PNG as "r,g,b".
std::array<int, 3> Pixel(const std::string& Png, int X, int Y) {
  const std::string out =
      RunCommand("/usr/bin/convert '" + Png + "' -format '%[fx:int(255*p{" + std::to_string(X) +
                 "," + std::to_string(Y) + "}.r)],%[fx:int(255*p{" + std::to_string(X) + "," +
                 std::to_string(Y) + "}.g)],%[fx:int(255*p{" + std::to_string(X) + "," +
                 std::to_string(Y) + "}.b)]' info: 2>/dev/null");
  std::array<int, 3> c{-1, -1, -1};
  std::sscanf(out.c_str(), "%d,%d,%d", &c[0], &c[1], &c[2]);
  return c;
}

// Opacity is blended once, on every output: a group's, a shape's own (with its
// fill-opacity), nested groups', a gradient's and a stroke's in a group, text in a
// group and text of its own opacity, each 60 pixels wide. rsvg-convert gives the
// colours (Chromium gives the same within one step); the Qt screen (doc-png), the
// Qt printer (print-pdf), the PDF export (html-to-pdf) and the SVG canvas
// (html-to-svg, drawn by rsvg-convert) must match them within 3 steps.
TEST(SvgOracle, OpacityIsBlendedOnceOnEveryOutput) {
  for (const char* t : {"rsvg-convert", "pdftoppm"})
    if (!Tool(t)) GTEST_SKIP() << t << " missing";
  const std::string svg = httest::ReadFile(httest::DataPath("svg_opacity.svg"));
  const std::string page =
      httest::TempFile("opacity.html",
                       "<!DOCTYPE html><html><head><style>@page {size: 150mm 30mm; margin: 0} body "
                       "{margin: 0}</style></head><body>" +
                           svg + "</body></html>");
  const std::string ref = TempDir() + "opacity_rsvg.png";
  RunCommand("rsvg-convert -b white '" + httest::DataPath("svg_opacity.svg") + "' -o '" + ref +
             "'");
  struct TOutput {
    const char* Name;
    std::string Png;
  };
  std::vector<TOutput> outputs;
  int status = 0;
  const std::string screen = TempDir() + "opacity_screen.png";
  RunCommand(Htcli("doc-png '" + page + "' 540 '" + screen + "' 80 2>&1"), &status);
  ASSERT_EQ(status, 0);
  outputs.push_back({"screen", screen});
  for (const char* road : {"print-pdf", "html-to-pdf"}) {
    const std::string pdf = TempDir() + "opacity_" + road + ".pdf";
    const std::string out =
        RunCommand(Htcli(std::string(road) + " '" + page + "' '" + pdf + "' 2>&1"), &status);
    ASSERT_EQ(status, 0) << out;
    const std::string base = TempDir() + "opacity_" + road;
    RunCommand("pdftoppm -r 96 -png -singlefile '" + pdf + "' '" + base + "'");
    outputs.push_back({road, base + ".png"});
  }
  // The SVG canvas's page, its text classes put inside the svg element.
  std::string text = RunCommand(Htcli("html-to-svg '" + page + "' 2>/dev/null"), &status);
  ASSERT_EQ(status, 0);
  const size_t styleEnd = text.find("</style>"), svgAt = text.find("<svg");
  ASSERT_NE(styleEnd, std::string::npos);
  ASSERT_NE(svgAt, std::string::npos);
  std::string doc = text.substr(svgAt, text.find("</svg>") + 6 - svgAt);
  doc.insert(doc.find('>') + 1, text.substr(0, styleEnd + 8));
  const std::string svgOut = httest::TempFile("opacity_canvas.svg", doc);
  RunCommand("rsvg-convert -b white '" + svgOut + "' -o '" + TempDir() + "opacity_canvas.png'");
  outputs.push_back({"svg canvas", TempDir() + "opacity_canvas.png"});

  const struct {
    const char* Case;
    int X;
    bool InSvgCanvas;  // the SVG canvas writes a gradient as its brush's single colour
  } points[] = {{"group", 30, true},
                {"own opacity", 90, true},
                {"nested groups", 150, true},
                {"fill-opacity", 210, true},
                {"gradient", 270, false},
                {"stroke", 305, true},
                {"text in a group", 395, true},
                {"text of its own", 485, true}};
  for (const auto& p : points) {
    const std::array<int, 3> want = Pixel(ref, p.X, 40);
    for (const TOutput& o : outputs) {
      if (!p.InSvgCanvas && std::string(o.Name) == "svg canvas") continue;
      const std::array<int, 3> got = Pixel(o.Png, p.X, 40);
      for (int k = 0; k < 3; ++k)
        EXPECT_LE(std::abs(got[size_t(k)] - want[size_t(k)]), 3)
            << p.Case << " on " << o.Name << ": " << got[0] << "," << got[1] << "," << got[2]
            << " for " << want[0] << "," << want[1] << "," << want[2];
    }
  }
}

}  // namespace
