// Formatting commands against headless Chromium: the same fixtures through
// execCommand in a contenteditable host (tests/editor/data/chromium_format.py)
// and through `htcli edit`; both bodies are then measured in Chromium, and the
// innerText always agrees, the list depth, the heading tags and the computed
// alignment where the commands mean the same.
//
// Known differences, not compared: bold with a collapsed caret (Chromium only
// sets the style of the next typed text, we bold the word at the caret), and
// the place of a nested list (Chromium puts it beside the item, we inside the
// item before it; the depth agrees), and outdenting a middle item of a list
// (Chromium leaves the item's text in the list's line flow with a line break,
// we split the list around a paragraph, so both text and depth differ).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::RunCommand;

struct FormatCase {
  std::string Html;  // with "|" at the caret
  std::string Command, Value;
  std::string OurOp;
  bool SameText, SameDepth, SameHeadings, SameAlign;
};

std::vector<std::string> Lines(const std::string& S) {
  std::vector<std::string> r;
  std::istringstream in(S);
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

std::vector<std::string> Fields(const std::string& Line) {
  std::vector<std::string> r;
  size_t at = 0;
  for (size_t t; (t = Line.find('\t', at)) != std::string::npos; at = t + 1)
    r.push_back(Line.substr(at, t - at));
  r.push_back(Line.substr(at));
  return r;
}

std::vector<std::string> Chromium(const std::string& Name, const std::string& Cases) {
  const std::string file = httest::TempFile(Name, Cases);
  int status = 0;
  const std::string out = RunCommand(std::string(httest::Python()) + " '" + HT_SOURCE_DIR +
                                         "/tests/editor/data/chromium_format.py' '" + file + "'",
                                     &status);
  EXPECT_EQ(status, 0) << out;
  return Lines(out);
}

TEST(EditOracle, FormattingAsChromium) {
  const std::vector<FormatCase> cases = {
      {"<p>hello wo|rld</p>", "bold", "", "bold", true, true, true, true},
      {"<p>a|b</p>", "insertOrderedList", "", "list:ol", true, true, true, true},
      {"<p>x</p><p>a|b</p>", "insertOrderedList", "", "list:ol", true, true, true, true},
      {"<ul><li>a</li><li>b|</li></ul>", "indent", "", "indent", true, true, true, true},
      {"<ul><li>a<ul><li>b|</li></ul></li></ul>", "outdent", "", "outdent", true, true, true, true},
      {"<ol><li>a</li><li>b|</li><li>c</li></ol>", "outdent", "", "outdent", false, false, true,
       true},
      {"<p>a|b</p>", "formatBlock", "h2", "heading:2", true, true, true, true},
      {"<h2>a|b</h2><p>c</p>", "formatBlock", "p", "heading:0", true, true, true, true},
      {"<p>a|b</p>", "justifyRight", "", "align:right", true, true, true, true},
      {"<p>a|b</p><p>c</p>", "justifyCenter", "", "align:center", true, true, true, true},
  };
  std::string list;
  for (const FormatCase& c : cases) list += c.Html + "\t" + c.Command + "\t" + c.Value + "\n";
  const std::vector<std::string> theirs = Chromium("format_cases.txt", list);
  ASSERT_EQ(theirs.size(), cases.size());
  std::string measure;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string page =
        httest::TempFile("format_case_" + std::to_string(i) + ".html",
                         "<html><head><meta charset=\"utf-8\"></head><body>" + cases[i].Html);
    int status = 0;
    const std::string out =
        RunCommand(httest::Htcli("edit '" + page + "' mark '" + cases[i].OurOp + "'"), &status);
    ASSERT_EQ(status, 0) << out;
    std::string body;
    for (const std::string& l : Lines(out))
      if (l.rfind("body: ", 0) == 0) body = httest::UnescapeHtcli(l.substr(6));
    ASSERT_EQ(out.find("error:"), std::string::npos) << out;
    measure += body + "\tmeasure\t\n";
  }
  const std::vector<std::string> ours = Chromium("format_ours.txt", measure);
  ASSERT_EQ(ours.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Html + " " + cases[i].Command);
    const std::vector<std::string> a = Fields(ours[i]), b = Fields(theirs[i]);
    ASSERT_EQ(a.size(), 4u) << ours[i];
    ASSERT_EQ(b.size(), 4u) << theirs[i];
    if (cases[i].SameText) {
      EXPECT_EQ(a[0], b[0]) << "innerText";
    }
    if (cases[i].SameDepth) {
      EXPECT_EQ(a[1], b[1]) << "list depth";
    }
    if (cases[i].SameHeadings) {
      EXPECT_EQ(a[2], b[2]) << "headings";
    }
    if (cases[i].SameAlign) {
      EXPECT_EQ(a[3], b[3]) << "text-align";
    }
  }
}

// Case changes agree with Python's str.upper and str.lower wherever those keep
// the length (we map code point by code point).
TEST(EditOracle, CaseAsPython) {
  const std::string text =
      "Hello \xC3\x9F"
      "traSSe \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
      "\xC4\xB0stanbul \xCE\xA3\xCF\x8C\xCF\x86\xCE\xB9\xCE\xB1 \xC7\x85";
  const std::string page = httest::TempFile(
      "case.html", "<html><head><meta charset=\"utf-8\"></head><body><p>" + text + "</p>");
  int status = 0;
  for (const char* mode : {"upper", "lower"}) {
    SCOPED_TRACE(mode);
    const std::string out =
        RunCommand(httest::Htcli("edit '" + page + "' select:0:200 'case:" + mode + "'"), &status);
    ASSERT_EQ(status, 0) << out;
    std::string body;
    for (const std::string& l : Lines(out))
      if (l.rfind("body: ", 0) == 0) body = httest::UnescapeHtcli(l.substr(6));
    const std::string words = httest::TempFile("case_words.txt", text);
    const std::string py =
        RunCommand(std::string(httest::Python()) +
                       " -c \"import sys\n"
                       "for w in open(sys.argv[1], encoding='utf-8').read().split(' '):\n"
                       "    c = w." +
                       mode +
                       "()\n"
                       "    print(c if len(c) == len(w) else '-')\" '" +
                       words + "'",
                   &status);
    ASSERT_EQ(status, 0) << py;
    const std::string inner = body.substr(3, body.size() - 7);  // inside <p>...</p>
    const std::vector<std::string> expected = Lines(py);
    size_t at = 0;
    // The last word only closes the text: the selection may end before it.
    for (size_t k = 0; k + 1 < expected.size(); ++k) {
      const std::string& e = expected[k];
      const size_t sp = inner.find(' ', at);
      const std::string got =
          inner.substr(at, sp == std::string::npos ? std::string::npos : sp - at);
      if (e != "-") {
        EXPECT_EQ(got, e);
      }
      at = sp == std::string::npos ? inner.size() : sp + 1;
    }
  }
}

}  // namespace
