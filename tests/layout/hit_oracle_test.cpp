// The target of the pointer against headless Chromium's elementFromPoint: a
// corpus of positioned overlaps, z-index layers, pointer-events, clipping,
// transforms, inline boxes over two lines, floats and tables is laid out by
// Chromium with the test canvas's font and hit at a grid of points at least
// 2 px from any box edge; `htcli doc-hits` must name the same element (by id,
// else tag) at every point, except where the engine differs on purpose:
// - a table is never the target itself: the border-spacing between the cells
//   of a row hits the row, the spacing between rows the table's container
//   (Chromium: the table);
// - pointer-events is not inherited: the children of an element with
//   pointer-events: none are hit without pointer-events: auto of their own (the
//   corpus gives them auto, so both agree; the unit tests hold the rest).
// On the same corpus and grid, `htcli doc-elements-at` (ElementsFromPoint) must
// list what Chromium's elementsFromPoint lists, in order, except that table
// rows are listed too (they are hit between their cells; the corpus names
// them r1, r2 ...), where Chromium lists none.
// The pointer moved over the same grid through the document's OnMouseMove
// (`htcli doc-events`, a host view as wide as the case) hovers the element
// Chromium's elementFromPoint finds, in both roles, with the same table
// exception; the 2 px left out at every box edge are the tolerance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chromium_corpus.h"
#include "layout/engine_roles.h"
#include "test_util.h"

namespace {

// What the htcli Command answers at the points of Chromium's lines ("X Y ..."),
// written to a points file beside the case's page.
std::string AnswersAtThePoints(const std::string& Command, const std::string& Dir,
                               const std::string& Name, const std::string& Width,
                               const std::string& Lines, int& Status) {
  const std::string points = Dir + "/" + Name + ".points";
  {
    std::ofstream f(points);
    std::istringstream in(Lines);
    for (std::string x, y, e; in >> x >> y >> e;) f << x << " " << y << "\n";
  }
  return ht::RunInBothRoles(
      httest::Htcli(Command + " '" + Dir + "/" + Name + ".html' " + Width + " '" + points + "'"),
      &Status);
}

TEST(HitOracle, TargetsAgreeWithChromium) {
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_hits.py", "hit_corpus.txt");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), 8u);
  for (const auto& [head, text] : corpus.Cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    int status = 0;
    const std::string ours = AnswersAtThePoints("doc-hits", corpus.Dir, name, width, text, status);
    ASSERT_EQ(status, 0) << name;
    std::istringstream a(ours), b(text);
    std::string la, lb;
    int compared = 0, differ = 0;
    std::string first;
    while (std::getline(b, lb)) {
      if (lb.empty()) continue;
      ASSERT_TRUE(std::getline(a, la)) << name << ": no answer for " << lb;
      ++compared;
      // Where Chromium names the table "t": a row of it, or its container.
      const std::string ourName = la.substr(la.rfind(' ') + 1);
      const std::string theirName = lb.substr(lb.rfind(' ') + 1);
      if (la != lb && theirName == "t" && (ourName.rfind("r", 0) == 0 || ourName == "body"))
        continue;
      if (la != lb) {
        if (differ++ < 5) first += "\n  ours " + la + " / Chromium " + lb;
      }
    }
    EXPECT_GT(compared, 20) << name;
    EXPECT_EQ(differ, 0) << name << ": " << differ << " of " << compared << " points differ"
                         << first;
  }
  std::filesystem::remove_all(corpus.Dir);
}

// The names of a "X Y A,B,C" line without the table rows (r1, r2, ...).
std::string WithoutRows(const std::string& Line) {
  const size_t sp = Line.rfind(' ');
  std::istringstream names(Line.substr(sp + 1));
  std::string out;
  for (std::string n; std::getline(names, n, ',');) {
    if (n.size() > 1 && n[0] == 'r' && n.find_first_not_of("0123456789", 1) == std::string::npos)
      continue;
    out += (out.empty() ? "" : ",") + n;
  }
  return Line.substr(0, sp + 1) + (out.empty() ? "-" : out);
}

TEST(HitOracle, ElementsFromPointAgreesWithChromium) {
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_hits.py", "hit_corpus.txt", "--all");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), 8u);
  for (const auto& [head, text] : corpus.Cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    int status = 0;
    const std::string ours =
        AnswersAtThePoints("doc-elements-at", corpus.Dir, name, width, text, status);
    ASSERT_EQ(status, 0) << name;
    std::istringstream a(ours), b(text);
    std::string la, lb, first;
    int compared = 0, differ = 0;
    while (std::getline(b, lb)) {
      if (lb.empty()) continue;
      ASSERT_TRUE(std::getline(a, la)) << name << ": no answer for " << lb;
      ++compared;
      if (la != lb && WithoutRows(la) != lb && differ++ < 5)
        first += "\n  ours " + la + " / Chromium " + lb;
    }
    EXPECT_GT(compared, 20) << name;
    EXPECT_EQ(differ, 0) << name << ": " << differ << " of " << compared << " points differ"
                         << first;
  }
  std::filesystem::remove_all(corpus.Dir);
}

// "tag#id" (htcli's element names) as Chromium's script names the element: its id, else its tag.
std::string ChromiumName(const std::string& Name) {
  const size_t hash = Name.find('#');
  return hash == std::string::npos || hash + 1 == Name.size() ? Name : Name.substr(hash + 1);
}

TEST(HitOracle, MouseMovesHoverWhatChromiumFinds) {
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_hits.py", "hit_corpus.txt");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), 8u);
  for (const auto& [head, text] : corpus.Cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    const std::string steps = corpus.Dir + "/" + name + ".moves";
    std::vector<std::string> theirs;
    {
      std::ofstream f(steps);
      std::istringstream in(text);
      for (std::string x, y, e; in >> x >> y >> e;) {
        f << "move " << x << " " << y << "\n";
        theirs.push_back(x + " " + y + " " + e);
      }
    }
    for (const char* engine : {" --engine wx", ""}) {
      int status = 0;
      const std::string ours = httest::RunCommand(
          httest::Htcli(std::string("doc-events") + engine + " --view " + width + "x600 '" +
                        corpus.Dir + "/" + name + ".html' '" + steps + "'"),
          &status);
      ASSERT_EQ(status, 0) << name << engine;
      std::istringstream a(ours);
      size_t at = 0;
      int differ = 0;
      std::string first;
      for (std::string line; std::getline(a, line);) {
        if (line.rfind("hover ", 0) != 0) continue;
        ASSERT_LT(at, theirs.size()) << name << engine << ": more moves than points";
        const std::string& lb = theirs[at++];
        const std::string ourName = ChromiumName(line.substr(6));
        const std::string theirName = lb.substr(lb.rfind(' ') + 1);
        if (ourName == theirName) continue;
        if (theirName == "t" && (ourName.rfind("r", 0) == 0 || ourName == "body")) continue;
        if (differ++ < 5) first += "\n  ours " + ourName + " / Chromium " + lb;
      }
      EXPECT_EQ(at, theirs.size()) << name << engine;
      EXPECT_GT(at, 20u) << name;
      EXPECT_EQ(differ, 0) << name << engine << ": " << differ << " of " << at << " points differ"
                           << first;
    }
  }
  std::filesystem::remove_all(corpus.Dir);
}

}  // namespace
