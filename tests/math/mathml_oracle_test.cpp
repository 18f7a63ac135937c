// Formulas against headless Chromium's MathML. A corpus of formulas
// (fractions, bevelled, scripts, multiscripts, roots, fences, tables, over and
// under, menclose) with an id on each part is laid out by Chromium and by
// `htcli doc-boxes --qt` with Liberation Sans: within each formula the
// left-to-right and top-to-bottom order of every pair of parts agrees (where
// Chromium puts one wholly before the other), a fraction's parts share
// Chromium's centre line within 2 px, and each part's width is within 20 % of
// Chromium's, or 2.5 px for the narrowest parts: our boxes hold the formula's
// own pixel of room on either side, which Chromium keeps outside them.
// Listed differences: stretchy fences (Chromium draws no mfenced fences) and
// mmultiscripts widths; Chromium ignores "bevelled" (so the bevelled parts'
// left-to-right order is not Chromium's). Each formula written by `htcli math`
// as SVG is well-formed for xmllint and not blank through rsvg-convert.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::RunCommand;

struct Box {
  float L = 0, T = 0, W = 0, H = 0;
  float CX() const { return L + W / 2; }
  float CY() const { return T + H / 2; }
};

// "ID LEFT TOP WIDTH HEIGHT" lines, in order.
std::vector<std::pair<std::string, Box>> ReadBoxes(const std::string& Text) {
  std::vector<std::pair<std::string, Box>> r;
  std::istringstream in(Text);
  std::string id;
  Box b;
  while (in >> id >> b.L >> b.T >> b.W >> b.H) r.push_back({id, b});
  return r;
}

std::string CaseOf(const std::string& Id) {
  return Id.substr(0, Id.find('-'));
}

class MathMLOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = httest::TempDir() + "mathml_XXXXXX";
    ASSERT_TRUE(mkdtemp(Dir.data()));
    int status = 0;
    Chromium = RunCommand(std::string(httest::Python()) + " '" +
                              httest::DataPath("mathml_corpus.py") + "' '" + Dir + "'",
                          &status);
    ASSERT_EQ(status, 0) << Chromium;
  }
  std::string Dir, Chromium;
};

TEST_F(MathMLOracle, PartsAgreeWithChromium) {
  int status = 0;
  const std::string ours = RunCommand("QT_QPA_PLATFORM=offscreen '" + std::string(HT_HTCLI) +
                                          "' doc-boxes --qt '" + Dir + "/corpus.html' 800",
                                      &status);
  ASSERT_EQ(status, 0) << ours;
  const auto theirs = ReadBoxes(Chromium);
  std::map<std::string, Box> mine;
  for (const auto& [id, b] : ReadBoxes(ours)) mine[id] = b;
  ASSERT_GE(theirs.size(), 30u);
  for (size_t i = 0; i < theirs.size(); ++i) {
    const auto& [id, c] = theirs[i];
    ASSERT_TRUE(mine.count(id)) << id << "\n" << ours;
    const Box& o = mine[id];
    const std::string cs = CaseOf(id);
    if (cs != "multi") {
      EXPECT_NEAR(o.W, c.W, std::max(0.2f * c.W, 2.5f)) << id << " width";
    }
    for (size_t j = i + 1; j < theirs.size(); ++j) {
      const auto& [id2, c2] = theirs[j];
      if (CaseOf(id2) != cs) continue;
      const Box& o2 = mine[id2];
      // Chromium's order: one box wholly before the other (1 px of overlap
      // allowed); ours must put their centres in the same order.
      const auto before = [](float End, float Start) { return End <= Start + 1; };
      if (cs != "bevel") {
        if (before(c.L + c.W, c2.L)) {
          EXPECT_LT(o.CX(), o2.CX()) << id << " left of " << id2;
        } else if (before(c2.L + c2.W, c.L)) {
          EXPECT_LT(o2.CX(), o.CX()) << id2 << " left of " << id;
        }
      }
      if (before(c.T + c.H, c2.T)) {
        EXPECT_LT(o.CY(), o2.CY()) << id << " above " << id2;
      } else if (before(c2.T + c2.H, c.T)) {
        EXPECT_LT(o2.CY(), o.CY()) << id2 << " above " << id;
      }
    }
  }
  // Numerator and denominator on one centre line, as Chromium has them.
  for (const char* f : {"frac", "fracwide"}) {
    const std::string n = std::string(f) + "-n", d = std::string(f) + "-d";
    Box cn, cd;
    for (const auto& [id, b] : theirs) {
      if (id == n) cn = b;
      if (id == d) cd = b;
    }
    EXPECT_NEAR(mine[n].CX() - mine[d].CX(), cn.CX() - cd.CX(), 2) << f;
  }
}

TEST_F(MathMLOracle, SvgOfEachFormulaIsWellFormedAndNotBlank) {
  int checked = 0;
  for (const auto& e : std::filesystem::directory_iterator(Dir)) {
    if (e.path().extension() != ".xml") continue;
    const std::string xml = e.path().string(), svg = xml + ".svg", png = xml + ".png";
    int status = 0;
    const std::string out = RunCommand("QT_QPA_PLATFORM=offscreen '" + std::string(HT_HTCLI) +
                                           "' math '" + xml + "' '" + svg + "' 2>&1",
                                       &status);
    ASSERT_EQ(status, 0) << xml << "\n" << out;
    RunCommand("xmllint --noout '" + svg + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << svg;
    RunCommand("rsvg-convert '" + svg + "' -o '" + png + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << svg;
    const std::string dark = RunCommand(
        std::string(httest::Python()) +
            " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('LA'); "
            "print(sum(1 for l, a in im.getdata() if a > 128 and l < 128))\" '" +
            png + "'",
        &status);
    ASSERT_EQ(status, 0) << dark;
    EXPECT_GT(std::stoi(dark), 20) << png;
    ++checked;
  }
  EXPECT_GE(checked, 15);
}

}  // namespace
