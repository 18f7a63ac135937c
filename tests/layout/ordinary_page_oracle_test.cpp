// Pages written the ordinary way (tests/layout/data/ordinary_pages: clearfix
// rows, media objects, card grids of floats and inline-blocks, tables styled by
// a style sheet, lists with inside markers, flex toolbars, articles with mixed
// inline fonts, labels, price tags, invoices, reports and forms as a seller and
// an outside web author write them) against headless Chromium: every element
// with an id has its border box from `htcli doc-boxes --qt` (installed fonts,
// pictures loaded, as on screen) within 3 px of Chromium's
// getBoundingClientRect, unless the page's list of known-off boxes
// (ordinary_pages/known_off.txt) names it with its cause. The share of boxes
// within 3 px is printed per page and overall, and so are the entries whose
// boxes all agree now and the boxes of other entries that agree (to be removed
// from the list).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chromium_corpus.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

constexpr double kBudget = 3.0;

struct TKnownOff {
  std::string Page, Cause;
  std::vector<std::string> Ids;
};

std::string Trimmed(const std::string& S) {
  const size_t a = S.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return S.substr(a, S.find_last_not_of(" \t\r") - a + 1);
}

// The lines "PAGE | ID ID ... | CAUSE" of the list (comments and blank lines skipped).
std::vector<TKnownOff> ReadKnownOff(const std::string& Path) {
  std::vector<TKnownOff> r;
  std::ifstream in(Path);
  for (std::string line; std::getline(in, line);) {
    if (Trimmed(line).empty() || line[0] == '#') continue;
    const size_t a = line.find('|'), b = line.find('|', a + 1);
    EXPECT_NE(b, std::string::npos) << "known_off.txt: " << line;
    if (b == std::string::npos) continue;
    TKnownOff k{Trimmed(line.substr(0, a)), Trimmed(line.substr(b + 1)), {}};
    std::istringstream ids(line.substr(a + 1, b - a - 1));
    for (std::string id; ids >> id;) k.Ids.push_back(id);
    r.push_back(std::move(k));
  }
  return r;
}

// Within the budget on every edge, as a person sees a box out of place.
bool Agrees(const httest::CorpusBox& A, const httest::CorpusBox& B) {
  return std::fabs(A.Left - B.Left) <= kBudget && std::fabs(A.Top - B.Top) <= kBudget &&
         std::fabs(A.Left + A.Width - B.Left - B.Width) <= kBudget &&
         std::fabs(A.Top + A.Height - B.Top - B.Height) <= kBudget;
}

std::string BoxText(const httest::CorpusBox& B) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%g %g %g %g", B.Left, B.Top, B.Width, B.Height);
  return buf;
}

TEST(OrdinaryPageOracle, BoxesAgreeWithChromiumBesideTheKnownOnes) {
  const std::string list = httest::DataPath("ordinary_pages/pages.txt");
  int status = 0;
  const std::string theirs =
      httest::RunCommand(std::string(httest::Python()) + " '" +
                             httest::DataPath("chromium_ordinary_pages.py") + "' '" + list + "'",
                         &status);
  ASSERT_EQ(status, 0) << theirs;
  // ("NAME WIDTH", Chromium's boxes) per page.
  const std::vector<std::pair<std::string, std::string>> pages = httest::CorpusSections(theirs);
  ASSERT_GE(pages.size(), 40u);

  // (page, id) -> the causes the list gives the box.
  const std::vector<TKnownOff> known =
      ReadKnownOff(httest::DataPath("ordinary_pages/known_off.txt"));
  std::map<std::pair<std::string, std::string>, std::vector<const TKnownOff*>> listed;
  for (const TKnownOff& k : known)
    for (const std::string& id : k.Ids) listed[{k.Page, id}].push_back(&k);

  std::set<std::pair<std::string, std::string>> measured, agreeing;
  size_t total = 0, within = 0;
  std::string summary;
  for (const auto& [head, text] : pages) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    SCOPED_TRACE(name);
    const std::string ours =
        ht::RunInBothRoles(httest::Htcli("doc-boxes --qt '" +
                                         httest::DataPath("ordinary_pages/" + name) + "' " + width),
                           &status);
    ASSERT_EQ(status, 0) << ours;
    std::map<std::string, httest::CorpusBox> byId;
    for (const httest::CorpusBox& b : httest::ParseBoxes(ours)) byId[b.Id] = b;
    size_t pageWithin = 0;
    const std::vector<httest::CorpusBox> boxes = httest::ParseBoxes(text);
    for (const httest::CorpusBox& b : boxes) {
      measured.insert({name, b.Id});
      const auto mine = byId.find(b.Id);
      const bool ok = mine != byId.end() && Agrees(mine->second, b);
      if (ok) {
        ++pageWithin;
        agreeing.insert({name, b.Id});
        continue;
      }
      EXPECT_TRUE(listed.count({name, b.Id}))
          << b.Id << " is off and not in known_off.txt: ours "
          << (mine == byId.end() ? std::string("none") : BoxText(mine->second)) << ", Chromium's "
          << BoxText(b);
    }
    total += boxes.size();
    within += pageWithin;
    char line[160];
    std::snprintf(line, sizeof line, "%-30s %3zu/%3zu within %g px (%5.1f%%)\n", name.c_str(),
                  pageWithin, boxes.size(), kBudget,
                  boxes.empty() ? 100.0 : 100.0 * double(pageWithin) / double(boxes.size()));
    summary += line;
  }

  // Every listed box is one of the pages' boxes; entries whose boxes all agree
  // now, and the agreeing boxes of the others, are named for removal.
  std::string stale, partly;
  for (const TKnownOff& k : known) {
    std::string agree;
    size_t agreeCount = 0;
    for (const std::string& id : k.Ids) {
      EXPECT_TRUE(measured.count({k.Page, id}))
          << "known_off.txt names no box: " << k.Page << " " << id;
      if (!agreeing.count({k.Page, id})) continue;
      agree += " " + id;
      ++agreeCount;
    }
    if (agreeCount == 0) continue;
    if (agreeCount == k.Ids.size())
      stale += "  " + k.Page + " | " + k.Cause + "\n";
    else
      partly += "  " + k.Page + " |" + agree + " | " + k.Cause + "\n";
  }
  char overall[128];
  std::snprintf(overall, sizeof overall, "overall: %zu/%zu boxes within %g px (%.1f%%)\n", within,
                total, kBudget, total ? 100.0 * double(within) / double(total) : 100.0);
  std::printf("%s%s", summary.c_str(), overall);
  if (!stale.empty())
    std::printf("known_off.txt entries whose boxes all agree now (remove them):\n%s",
                stale.c_str());
  if (!partly.empty())
    std::printf("boxes of known_off.txt entries that agree now (remove them):\n%s",
                partly.c_str());
}

}  // namespace
