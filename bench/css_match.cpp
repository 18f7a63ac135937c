// The cascade's collection step: a 500-rule author sheet (tags, classes, ids,
// attributes, pseudo-classes, descendant and child chains) matched against every
// element of a 10,000-element tree through the sheet's indexes. Reports elements
// per second and the candidate selectors tested per element (the indexes exist to
// keep that number small).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "css/css_engine.h"
#include "css/css_selector.h"
#include "css/style_sheet.h"
#include "css/styled_node.h"

namespace {

// Builds 500 rules by cycling through eight selector shapes on i % 8, with class and attribute
// numbers wrapping at 60 so that many rules share a key. For i = 8 the result is "div.c8", for i =
// 9 it is ".c9 a". Changing the shape order changes which tag each case picks, because kTags is
// indexed by the same i.
std::u16string Sheet() {
  static const char* kTags[] = {"div", "p", "a", "li", "span", "td", "ul", "h2"};
  std::string s;
  for (int i = 0; i < 500; ++i) {
    const std::string n = std::to_string(i % 60);
    switch (i % 8) {
      case 0:
        s += std::string(kTags[i % 8]) + ".c" + n;
        break;
      case 1:
        s += ".c" + n + " " + kTags[(i + 1) % 8];
        break;
      case 2:
        s += "#id" + std::to_string(i);
        break;
      case 3:
        s += "div.c" + n + " > p.c" + std::to_string((i + 7) % 60);
        break;
      case 4:
        s += "[data-k=\"" + n + "\"]";
        break;
      case 5:
        s += "li:nth-child(odd) a.c" + n;
        break;
      case 6:
        s += "ul > li + li.c" + n;
        break;
      default:
        s += std::string(kTags[i % 8]) + ":hover";
        break;
    }
    // With i below 500 the colour number runs from 100 to 599, so it has three digits each time
    // and reads as a short hex colour.
    s +=
        "{color:#" + std::to_string(100 + i % 800) + ";margin:0 " + std::to_string(i % 9) + "px}\n";
  }
  // Each char is widened to one UTF-16 unit, which is right only while the generated text stays
  // ASCII.
  return std::u16string(s.begin(), s.end());
}

// Repeats one block of eight elements (div, p, a, span, ul, two li and a second a) until the count
// is reached. The count starts at 2 for html and body and may overshoot: for 10,000 it takes 1,250
// blocks and makes 10,002 elements. Ids run from id0 to id1249, so each "#id" rule of the sheet
// finds exactly one div.
std::u16string Tree(int elements) {
  std::string s = "<html><body>";
  int made = 2, i = 0;
  while (made < elements) {
    // The second class number steps by 7, so a block mixes two classes: block 9 uses c9 and c3,
    // since 63 % 60 = 3.
    const std::string n = std::to_string(i % 60), m = std::to_string((i * 7) % 60);
    s += "<div class=\"c" + n + " box\" id=\"id" + std::to_string(i) + "\"><p class=\"c" + m +
         "\">t <a class=\"c" + n + "\" href=\"#\">a</a> <span data-k=\"" + n +
         "\">s</span></p><ul><li class=\"c" + m + "\">1</li><li class=\"c" + n + "\"><a class=\"c" +
         m + "\">2</a></li></ul></div>";
    // Must equal the number of elements in the markup above, or the tree size drifts from the
    // requested one.
    made += 8;
    ++i;
  }
  return std::u16string(s.begin(), s.end()) + u"</body></html>";
}

void BM_CssMatch(benchmark::State& state) {
  ht::InitCssEngine();
  ht::TCSSStyleSheet sheet;
  sheet.Parse(Sheet());
  ht::TStyledHTMLNode root;
  root.Parse(Tree(10000));
  // The elements are gathered before timing so that the loop measures matching and not the tree
  // walk. The pointers refer to nodes of root, which has to outlive them. Nodes with an empty tag
  // are left out.
  std::vector<const ht::TStyledHTMLNode*> all;
  for (const ht::THtNode* n = root.NextNode(); n; n = n->NextNode())
    if (!n->Tag().empty()) all.push_back(static_cast<const ht::TStyledHTMLNode*>(n));
  ht::TCSSWeightList wl;
  size_t declarations = 0;
  int64_t candidates = 0;
  for (auto _ : state) {
    // Both totals restart in each iteration, so the counters below describe one pass over the tree
    // however many iterations run.
    declarations = 0;
    candidates = 0;
    for (const ht::TStyledHTMLNode* e : all) {
      // The list is reused for all elements; without clearing it, Count() would include the
      // matches of earlier elements.
      wl.Clear();
      candidates += sheet.GetElementSelectors(e, wl, sheet.Main, {});
      declarations += size_t(wl.Count());
    }
    benchmark::DoNotOptimize(declarations);
  }
  state.SetItemsProcessed(int64_t(state.iterations() * all.size()));
  state.counters["elements"] = double(all.size());
  state.counters["candidates_per_element"] = double(candidates) / double(all.size());
  state.counters["declarations_per_element"] = double(declarations) / double(all.size());
}
BENCHMARK(BM_CssMatch)->Unit(benchmark::kMillisecond);

// Structural pseudo-classes over one long sibling list: 10,000 list items matched
// against :nth-child and :nth-last-of-type rules inside one matching pass. Each
// item's position must come from one walk of the list, not one walk per item.
void BM_CssMatchNthChild10000Siblings(benchmark::State& state) {
  ht::InitCssEngine();
  ht::TCSSStyleSheet sheet;
  // The first two rules select the same odd positions through different spellings. An odd item
  // therefore matches two rules, an even one matches one, and item 9,999, second from the end,
  // matches a third.
  sheet.Parse(
      u"li:nth-child(2n+1){color:red}li:nth-child(odd){margin:1px}"
      u"li:nth-last-of-type(2){color:blue}li:nth-of-type(even){padding:1px}");
  std::string html = "<ul>";
  for (int i = 0; i < 10000; ++i) html += "<li>" + std::to_string(i) + "</li>";
  html += "</ul>";
  ht::TStyledHTMLNode root;
  root.Parse(std::u16string(html.begin(), html.end()));
  std::vector<const ht::TStyledHTMLNode*> items;
  for (const ht::THtNode* n = root.NextNode(); n; n = n->NextNode())
    if (n->Tag() == u"li") items.push_back(static_cast<const ht::TStyledHTMLNode*>(n));
  ht::TCSSWeightList wl;
  size_t declarations = 0;
  for (auto _ : state) {
    // Created inside the loop, so every iteration starts with a new scope and its setup and
    // teardown are timed with the pass.
    ht::TSiblingPositionScope positions;
    declarations = 0;
    for (const ht::TStyledHTMLNode* e : items) {
      wl.Clear();
      sheet.GetElementSelectors(e, wl, sheet.Main, {});
      declarations += size_t(wl.Count());
    }
    benchmark::DoNotOptimize(declarations);
  }
  state.SetItemsProcessed(int64_t(state.iterations() * items.size()));
  state.counters["declarations_per_element"] = double(declarations) / double(items.size());
}
BENCHMARK(BM_CssMatchNthChild10000Siblings)->Unit(benchmark::kMillisecond);

}  // namespace
