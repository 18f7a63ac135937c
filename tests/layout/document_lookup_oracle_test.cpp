// Element lookups against lxml on the html5lib tree of the same page: the
// elements by their number among tagged elements, the first element of an id
// and the elements of an attribute value.
#include <gtest/gtest.h>

#include <string>

#include "canvas/test_canvas.h"
#include "core/nodes/node_list.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

TEST(DocumentLookupOracle, LookupsEqualLxml) {
  const std::string html =
      "<html><head><title>t</title></head><body><div id=a class=box><p id=b>one <b>two</b></p>"
      "<p id=a class=\"box\">dup</p></div><ul><li id=c>x</li><li class=box>y</li></ul>"
      "<table id=t><tr><td id=d class=box>1</td><td>2</td></tr></table>"
      "<span id=e data-k=v>z</span><span data-k=v>w</span><br><img id=f alt=\"\">"
      "<section><h2 id=g>h</h2></section></body></html>";
  const std::string page = httest::TempFile("lookup_corpus.html", html);
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  THtDocument doc(&TestCanvasClass(), false, &config);
  doc.Parse(Utf8ToString(html));
  doc.CalcSize(800, 600);

  // The document stands for the html element (number 0); no element is -1.
  auto number = [&](const TElement* E) {
    for (int32_t k = 0; k < 10000; ++k) {
      const TElement* x = doc.ElementbyAbsoluteTagIndex(k);
      if (!x) return -1;
      if (x == E) return int(k);
    }
    return -1;
  };
  std::string ours;
  for (int32_t k = 1;; ++k) {
    const TElement* e = doc.ElementbyAbsoluteTagIndex(k);
    if (!e) break;
    ours += "tag " + std::to_string(k) + " " + U8(e->Tag()) + "\n";
  }
  const char* ids[] = {"a", "b", "c", "d", "e", "f", "g", "t", "zz"};
  std::string queries;
  for (const char* id : ids) {
    ours += std::string("id ") + id + " " + std::to_string(number(doc.GetElementbyId(Utf8ToString(id)))) + "\n";
    queries += std::string(" id:") + id;
  }
  const std::pair<const char*, const char*> attrs[] = {
      {"class", "box"}, {"data-k", "v"}, {"id", "a"}, {"class", "none"}};
  for (const auto& [n, v] : attrs) {
    THtNodeList list(false);
    doc.GetElementsbyAttr(Utf8ToString(n), Utf8ToString(v), list);
    ours += std::string("attr ") + n + " " + v + " " + std::to_string(list.Count()) + "\n";
    queries += std::string(" attr:") + n + ":" + v;
  }
  const std::string theirs = httest::RunCommand(
      std::string(httest::Python()) + " '" + httest::DataPath("lookup_oracle.py") + "' '" + page +
      "'" + queries);
  EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace ht
