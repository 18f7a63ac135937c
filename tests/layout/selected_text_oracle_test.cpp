// The plain text of a whole selection against headless Chromium's
// document.body.innerText: the same text once every run of line breaks is
// made one and the ends are trimmed (table cells and generated content are
// left out: Chromium writes tabs and pseudo-element text there).
#include <gtest/gtest.h>

#include <string>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "test_util.h"

namespace ht {
namespace {

// CR LF as LF, runs of line breaks as one, no blanks at the ends or around breaks.
std::string Normal(const std::string& S) {
  std::string r;
  for (char c : S) {
    if (c == '\r') continue;
    if (c == '\n') {
      while (!r.empty() && r.back() == ' ') r.pop_back();
      if (!r.empty() && r.back() != '\n') r += '\n';
      continue;
    }
    if (c == ' ' && (r.empty() || r.back() == '\n')) continue;
    r += c;
  }
  while (!r.empty() && (r.back() == '\n' || r.back() == ' ')) r.pop_back();
  return r;
}

TEST(SelectedTextOracle, SelectAllEqualsChromiumInnerText) {
  const char* cases[] = {
      "<p>First paragraph</p><p>Second <b>bold</b> and <i>it</i>alic</p>",
      "<h1>Товары</h1><ul><li>один</li><li>два <a href=\"#\">ссылка</a></li></ul><p>end</p>",
      "<div>a<div>b</div>c</div><p>x<br>y<br><br>z</p>",
      "<blockquote>quote</blockquote><pre>pre  text</pre><div><span>in</span> <em>line</em></div>",
      "<ol><li><p>nested para</p></li><li>plain</li></ol><h2>Tail</h2>",
  };
  for (const char* body : cases) {
    const std::string html = std::string("<html><head><meta charset=utf-8></head><body>") + body +
                             "</body></html>";
    THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
    config.Start();
    THtDocument doc(&TestCanvasClass(), false, &config);
    doc.Parse(Utf8ToString(html));
    doc.CalcSize(800, 600);
    doc.Selection.SelectAll();
    const std::string ours = StringToUtf8(doc.GetSelectedText());
    const std::string page = httest::TempFile("inner_text.html", html);
    int status = 0;
    const std::string theirs =
        httest::RunCommand(std::string(httest::Python()) + " '" +
                               httest::DataPath("chromium_inner_text.py") + "' '" + page + "'",
                           &status);
    ASSERT_EQ(status, 0) << theirs;
    EXPECT_EQ(Normal(ours), Normal(theirs)) << body;
  }
}

}  // namespace
}  // namespace ht
