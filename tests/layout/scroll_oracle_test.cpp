// Scroll boxes with 17-pixel bars against headless Chromium (its bars set to
// 17 px by ::-webkit-scrollbar): `htcli doc-events --engine wx` measures each box
// of a corpus (its client size, where its bars sit, the boxes inside it), sets
// scrollTop to 10000 and to 40 and measures again. Every number agrees with
// Chromium's within 1 px: how much the bars take from the client box, the
// clamped scrollTop, the bars' places and the scrolled children. In the main
// role the bars sit in content space, so there the same lines are compared
// without the bars' places.
// Excepted where this engine differs on purpose: a box with a border has its
// bars over its border box's right (bottom) edge, as tall (wide) as its padding
// box, where Chromium puts them inside the border; in those cases only the bars'
// sizes are compared. And a box that shows both bars with `overflow: scroll`
// over content that fits keeps the bars' ranges of the layout (the vertical
// bar's maximum is the box's height, its page the height less the horizontal
// bar), so it scrolls by the horizontal bar's thickness where Chromium does not
// scroll: there the scroll offsets and the scrolled children are not compared.
// With the vertical bar alone (`overflow-y: scroll`) page and maximum are the
// box's height, and the box does not scroll, as in Chromium.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chromium_corpus.h"
#include "test_util.h"

namespace {

// The measuring lines of an answer ("client", "vbar", "hbar", "scrolltop", "rect"),
// without the bars' lines unless Bars.
std::vector<std::string> Measures(const std::string& Text, bool Bars) {
  std::vector<std::string> r;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    const std::string kind = line.substr(0, line.find(' '));
    if (kind == "client" || kind == "scrolltop" || kind == "rect" ||
        (Bars && (kind == "vbar" || kind == "hbar")))
      r.push_back(line);
  }
  return r;
}

// The cases whose boxes have borders (their bars sit over the border).
const std::set<std::string> kBarsOverTheBorder = {"padded", "vertical-only"};
// The cases whose box scrolls by the thickness of a bar over content that fits.
const std::set<std::string> kScrollsOverFittingContent = {"forced"};

// Whether two measuring lines name the same thing and their numbers differ by 1 at
// most; with SizesOnly a bar's line compares its width and height.
bool Agree(const std::string& A, const std::string& B, bool SizesOnly) {
  std::istringstream a(A), b(B);
  std::string ka, kb, ia, ib;
  a >> ka >> ia;
  b >> kb >> ib;
  if (ka != kb || ia != ib) return false;
  std::vector<long> x, y;
  for (long v = 0; a >> v;) x.push_back(v);
  for (long v = 0; b >> v;) y.push_back(v);
  if (x.empty() || x.size() != y.size()) return false;
  if (SizesOnly && (ka == "vbar" || ka == "hbar") && x.size() == 4) {
    x = {x[2] - x[0], x[3] - x[1]};
    y = {y[2] - y[0], y[3] - y[1]};
  }
  for (size_t i = 0; i < x.size(); ++i)
    if (std::labs(x[i] - y[i]) > 1) return false;
  return true;
}

TEST(ScrollOracle, BarsAndScrolledBoxesAgreeWithChromium) {
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_scroll_bars.py", "scroll_bar_corpus.txt");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), 6u);
  for (const auto& [head, theirs] : corpus.Cases) {
    const std::string name = head.substr(0, head.find(' '));
    // The steps: each box measured, scrolled to 10000 and to 40, measured again (Chromium
    // scrolls it back after that; the boxes are side by side, so nothing else moves).
    const std::string steps = corpus.Dir + "/" + name + ".steps";
    {
      std::ofstream f(steps);
      std::set<std::string> seen;
      std::istringstream in(theirs);
      for (std::string kind, id, rest; in >> kind >> id && std::getline(in, rest);)
        if (kind == "client" && seen.insert(id).second)
          f << "measure " << id << "\nscroll " << id << " 10000\nscroll " << id << " 40\nmeasure "
            << id << "\n";
    }
    const std::string page = corpus.Dir + "/" + name + ".html";
    for (const bool wx : {true, false}) {
      int status = 0;
      const std::string ours =
          httest::RunCommand(httest::Htcli(std::string("doc-events") + (wx ? " --engine wx" : "") +
                                           " '" + page + "' '" + steps + "'"),
                             &status);
      ASSERT_EQ(status, 0) << name << "\n" << ours;
      std::vector<std::string> a = Measures(ours, wx), b = Measures(theirs, wx);
      if (kScrollsOverFittingContent.count(name)) {
        const auto unscrolled = [](std::vector<std::string>& L) {
          bool scrolled = false;
          std::vector<std::string> kept;
          for (const std::string& l : L) {
            scrolled = scrolled || l.rfind("scrolltop", 0) == 0;
            if (!scrolled || l.rfind("client", 0) == 0 || l.rfind("vbar", 0) == 0 ||
                l.rfind("hbar", 0) == 0)
              kept.push_back(l);
          }
          L = kept;
        };
        unscrolled(a);
        unscrolled(b);
      }
      std::string all;
      for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        all += "\n  ours " + (i < a.size() ? a[i] : "-") + " / Chromium " +
               (i < b.size() ? b[i] : "-");
      ASSERT_EQ(a.size(), b.size()) << name << (wx ? " (wx)" : " (main)") << all;
      for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(Agree(a[i], b[i], kBarsOverTheBorder.count(name) > 0))
            << name << (wx ? " (wx)" : " (main)") << ": ours " << a[i] << " / Chromium " << b[i];
    }
  }
  std::filesystem::remove_all(corpus.Dir);
}

}  // namespace
