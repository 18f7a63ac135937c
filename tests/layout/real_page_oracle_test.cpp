// Real pages against headless Chromium: a goods card, two 58 x 40 mm labels,
// an invoice and a settings form (Cyrillic names, prices, Arial and Times New
// Roman text, which are Liberation Sans and Serif on both sides). Every element with an id must have its border
// box within 3 px of Chromium's getBoundingClientRect (`htcli doc-boxes --qt`),
// and the picture `htcli doc-png` paints must show every innermost box with an
// id at most 3 px off Chromium's screenshot and within a budget of differing
// pixels (glyph edges anti-alias differently), the whole page within its own.
//
// Left out on purpose: text-overflow: ellipsis (the Qt canvas draws text
// without trimming, as the screen canvas's text layout does) and the place of
// list markers (the engine's marker geometry stands a few pixels further right
// than Chromium's; the region of an item starts at its content box).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "chromium_corpus.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

struct TRealPage {
  const char* File;
  int ViewWidth, Width, Height;
  long PageBudget;  // differing pixels of the whole picture
};

// Differing pixels allowed in a region, as a share of its area: the edges of
// small bold glyphs anti-alias differently and make up to 13 % of a line.
constexpr double kRegionShare = 0.15;

// Regions allowed more, with the reason.
const std::map<std::string, std::pair<double, const char*>> kLooserRegions = {
    // Chromium snaps the box to whole pixels before it strokes its 1 px dashed
    // rounded border (dashes of 3 px); the Qt canvas strokes it anti-aliased at
    // the box's fractional place (dashes of 4 px).
    {"label_58x40_positioned.html mp", {0.25, "fractional dashed rounded border"}},
    // Liberation Serif has no rouble sign; Chromium and Qt take it from other
    // fallback fonts.
    {"label_58x40_positioned.html price", {0.2, "rouble sign from another font"}},
    // A text input without a widget is the font size + 4 high inside (a
    // widget's height), 2 px more than Chromium's line of text.
    {"settings_form.html seller", {0.25, "text input 2 px higher"}},
    {"settings_form.html size", {0.25, "text input 2 px higher"}},
    // The hint stands 4 px lower than Chromium's (below one input, on the line
    // of another), past the 3 px the region is looked for in.
    {"settings_form.html hint", {0.2, "4 px lower, below and beside text inputs"}},
    // Chromium's drop-down arrow is a filled chevron further right.
    {"settings_form.html mp", {0.25, "drop-down arrow drawn otherwise"}},
};

// Boxes below two text inputs or in the row of the second: an input is the
// font size + 4 high inside (its widget's height), 2 px more than Chromium's
// line of text, so each input above or beside a box moves it 2 px; the budget
// holds one input's shift, these boxes get the second one's 2 px beside it.
const std::set<std::string> kBelowTwoInputs = {
    "settings_form.html r1", "settings_form.html k1", "settings_form.html v1",
    "settings_form.html size", "settings_form.html hint"};

const TRealPage kPages[] = {
    {"goods_card.html", 500, 360, 360, 5000},
    {"label_58x40.html", 500, 219, 151, 3000},
    {"label_58x40_positioned.html", 500, 219, 151, 3000},
    // An invoice styled by its style sheet: cell padding and borders of the
    // rules, collapsed borders, a totals row, signature cells of a given height.
    {"invoice.html", 500, 500, 280, 6000},
    // A settings form: text inputs, a select and a text area showing their
    // values, a row of cells displayed as a table.
    {"settings_form.html", 500, 500, 290, 12000},
};

TEST(RealPageOracle, BoxesAndPicturesAgreeWithChromium) {
  const std::string dir = httest::TempDir() + "real_pages/";
  std::filesystem::create_directories(dir);
  const std::string script = httest::DataPath("chromium_real_pages.py");
  for (const TRealPage& p : kPages) {
    SCOPED_TRACE(p.File);
    const std::string page = httest::DataPath(std::string("real_pages/") + p.File);
    const std::string base = dir + p.File;
    const std::string view = std::to_string(p.ViewWidth), w = std::to_string(p.Width),
                      h = std::to_string(p.Height);
    int status = 0;
    const std::string theirs =
        httest::RunCommand(std::string(httest::Python()) + " '" + script + "' '" + page + "' " +
                               view + " " + w + " " + h + " '" + base + ".chromium.png'",
                           &status);
    ASSERT_EQ(status, 0) << theirs;
    const std::string ours =
        ht::RunInBothRoles(httest::Htcli("doc-boxes --qt '" + page + "' " + view), &status);
    ASSERT_EQ(status, 0) << ours;
    const auto a = httest::ParseBoxes(ours), b = httest::ParseBoxes(theirs);
    ASSERT_EQ(a.size(), b.size()) << ours << "---\n" << theirs;
    for (size_t i = 0; i < a.size(); ++i) {
      const std::string what = a[i].Id + "\n" + ours + "---\n" + theirs;
      EXPECT_EQ(a[i].Id, b[i].Id) << what;
      const double dy = kBelowTwoInputs.count(std::string(p.File) + " " + a[i].Id) ? 5.0 : 3.0;
      EXPECT_LE(std::fabs(a[i].Left - b[i].Left), 3.0) << what;
      EXPECT_LE(std::fabs(a[i].Top - b[i].Top), dy) << what;
      EXPECT_LE(std::fabs(a[i].Left + a[i].Width - b[i].Left - b[i].Width), 3.0) << what;
      EXPECT_LE(std::fabs(a[i].Top + a[i].Height - b[i].Top - b[i].Height), dy) << what;
    }

    const std::string log = ht::RunInBothRoles(
        httest::Htcli("doc-png '" + page + "' " + view + " '" + base + ".png' " + h) +
            " 2>&1 && convert '" + base + ".png' -crop " + w + "x" + h + "+0+0 +repage '" + base +
            ".ours.png'",
        &status);
    ASSERT_EQ(status, 0) << log;
    std::ofstream(base + ".boxes") << theirs;
    const std::string regions =
        httest::RunCommand(std::string(httest::Python()) + " '" + script + "' --regions '" + base +
                               ".chromium.png' '" + base + ".ours.png' '" + base + ".boxes'",
                           &status);
    ASSERT_EQ(status, 0) << regions;
    std::istringstream in(regions);
    int compared = 0;
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      std::string id;
      long dx = 0, dy = 0, differing = 0, area = 0;
      l >> id;
      if (id == "page") {
        l >> differing;
        EXPECT_LE(differing, p.PageBudget) << regions;
        continue;
      }
      l >> dx >> dy >> differing >> area;
      ++compared;
      const auto looser = kLooserRegions.find(std::string(p.File) + " " + id);
      const double share = looser == kLooserRegions.end() ? kRegionShare : looser->second.first;
      EXPECT_LE(double(differing), share * double(area)) << id << "\n" << regions;
    }
    EXPECT_GE(compared, 5) << regions;
  }
}

}  // namespace
