// Pasting against outside peers: fixtures LibreOffice made (its HTML and RTF
// of tests/editor/data/paste/lo_doc.fodt, and its table rows as a clipboard
// fragment), a web page as Chromium puts it on the clipboard, and Word-style
// HTML with office markup. After the paste the body's text equals the
// innerText Chromium gives the same cleaned fragment inserted with
// execCommand('insertHTML') into an empty paragraph of an editing host, white
// space collapsed (the block structure differs: Chromium puts the first
// block's text into the paragraph it was given, we replace that paragraph by
// the blocks). Every body parses cleanly with html5lib, DOMPurify leaves a
// table of pasted XSS vectors as they are, and the X clipboard (xclip under
// Xvfb) gives htcli's paste the same body as its paste of the file itself.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "clipboard_fixture.h"
#include "core/system/clipboard.h"
#include "html5lib_check.h"
#include "test_util.h"

namespace httest {
namespace {

using namespace ht;

std::string Json(const std::vector<std::string>& Items) {
  std::string s = "[";
  for (const std::string& it : Items) {
    if (s.size() > 1) s += ",";
    s += '"';
    for (unsigned char c : it) {
      if (c == '"' || c == '\\') {
        s += '\\';
        s += char(c);
      } else if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        s += buf;
      } else {
        s += char(c);
      }
    }
    s += '"';
  }
  return s + "]";
}

// White space runs (no-break spaces included) as one space, trimmed.
std::string Collapsed(const std::string& S) {
  std::string out;
  bool space = false;
  for (size_t i = 0; i < S.size(); ++i) {
    const unsigned char c = S[i];
    const bool nbsp = c == 0xC2 && i + 1 < S.size() && (unsigned char)S[i + 1] == 0xA0;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || nbsp) {
      if (nbsp) ++i;
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += char(c);
  }
  return out;
}

std::vector<std::string> Lines(const std::string& S) {
  std::vector<std::string> v;
  std::istringstream in(S);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

bool BreaksText(const TElement* E) {
  static const char16_t* const kBlocks[] = {
      u"p",  u"div", u"li", u"td", u"th", u"tr",    u"br",         u"h1",  u"h2", u"h3",
      u"h4", u"h5",  u"h6", u"ul", u"ol", u"table", u"blockquote", u"pre", u"hr"};
  for (const char16_t* t : kBlocks)
    if (E->Tag() == t) return true;
  return false;
}

// The text of E's subtree: its runs, blocks, cells and line breaks set apart
// by a space (style and script text left out).
void PlainTextOf(TElement* E, std::string& Out) {
  if (E->Tag() == u"style" || E->Tag() == u"script") return;
  if (E->IsText() && E->Tag().empty()) Out += U8(E->Content().View());
  const bool breaks = BreaksText(E);
  if (breaks) Out += ' ';
  for (int32_t i = 0; i < E->Count(); ++i) PlainTextOf(E->Element(i), Out);
  if (breaks) Out += ' ';
}

struct Fixture {
  const char* Name;
  const char* File;
  const char* Format;  // the clipboard's MIME type
  const char* Prefix;  // put before the file's bytes
};

const Fixture kFixtures[] = {
    {"libreoffice_html", "paste/lo_doc.html", "text/html", ""},
    {"libreoffice_rows", "paste/lo_rows.html", "text/html", ""},
    {"libreoffice_rtf", "paste/lo_doc.rtf", "text/rtf", ""},
    {"web_page", "paste/web_page.html", "text/html", ""},
    {"word_markup", "paste/word_clip.html", "text/html", ""},
};

struct PasteOracle : MemoryClipboardFixture {
  // Pastes Bytes under Format into an empty paragraph; the cleaned fragment
  // the paste inserted comes back in Fragment.
  void Paste(const std::string& Format, const std::string& Bytes, std::string& Fragment) {
    MakeEditor(true);
    Ed->OnPrepareClipboardText = [&](String& Html) { Fragment = U8(Html); };
    Load("<p>|</p>");
    Clip->Items = {{Format, Bytes}};
    Ed->PastefromClipboard();
  }
};

TEST_F(PasteOracle, PastedFixturesShowChromiumsText) {
  if (!OnPath("chromium")) GTEST_SKIP() << "chromium is missing: run tools/setup.sh";
  std::vector<std::string> fragments, texts;
  std::vector<std::pair<std::string, String>> bodies;
  for (const Fixture& f : kFixtures) {
    std::string fragment;
    Paste(f.Format, f.Prefix + ReadFile(DataPath(f.File)), fragment);
    ASSERT_FALSE(fragment.empty()) << f.Name;
    fragments.push_back(fragment);
    std::string text;
    PlainTextOf(Body(), text);
    texts.push_back(Collapsed(text));
    bodies.push_back({f.Name, Body()->GetInnerHTML()});
  }
  const std::string cases = TempFile("paste_oracle_cases.json", Json(fragments));
  int status = -1;
  const std::string out =
      RunCommand(std::string(Python()) + " " + ShellQuote(DataPath("paste_oracle.py")) +
                     " innertext " + ShellQuote(cases) + " 2>&1",
                 &status);
  ASSERT_EQ(status, 0) << out;
  const std::vector<std::string> peer = Lines(out);
  ASSERT_EQ(peer.size(), fragments.size()) << out;
  for (size_t i = 0; i < peer.size(); ++i) {
    SCOPED_TRACE(kFixtures[i].Name);
    // The peer prints JSON strings; the texts hold no quotes or backslashes.
    std::string p = peer[i].substr(1, peer[i].size() - 2);
    for (const char* esc : {"\\n", "\\t"})
      for (size_t at; (at = p.find(esc)) != std::string::npos;) p.replace(at, 2, " ");
    EXPECT_EQ(texts[i], Collapsed(p)) << fragments[i];
  }
  if (HasHtml5lib()) ExpectFragmentsParseCleanly(bodies, "paste_fixtures_");
}

TEST_F(PasteOracle, DOMPurifyLeavesPastedXssVectorsAsTheyAre) {
  if (!OnPath("node") || !OnPath("npm")) GTEST_SKIP() << "node or npm is missing";
  std::vector<std::string> results;
  std::vector<std::pair<std::string, String>> bodies;
  const std::vector<std::string> vectors = Lines(ReadFile(DataPath("paste/xss_vectors.txt")));
  for (size_t i = 0; i < vectors.size(); ++i) {
    std::string fragment;
    Paste("text/html", vectors[i], fragment);
    results.push_back(BodyHtml());
    bodies.push_back({"xss" + std::to_string(i), Body()->GetInnerHTML()});
  }
  const std::string cases = TempFile("paste_xss.json", Json(results));
  int status = -1;
  const std::string out =
      RunCommand(std::string(Python()) + " " + ShellQuote(DataPath("paste_oracle.py")) +
                     " purify " + "npm_peers " + ShellQuote(cases) + " 2>&1",
                 &status);
  if (status != 0 && out.find("npm") != std::string::npos)
    GTEST_SKIP() << "dompurify could not be installed: " << out;
  ASSERT_EQ(status, 0) << out;
  const std::vector<std::string> peer = Lines(out);
  ASSERT_EQ(peer.size(), results.size()) << out;
  for (size_t i = 0; i < peer.size(); ++i) EXPECT_EQ(peer[i], "same") << vectors[i];
  if (HasHtml5lib()) ExpectFragmentsParseCleanly(bodies, "paste_xss_");
}

// S without its style elements (the RTF import's style block lands in the
// paragraph at the caret, its text kept as the clipboard handed it).
std::string WithoutStyles(std::string S) {
  for (size_t at; (at = S.find("<style")) != std::string::npos;) {
    const size_t end = S.find("</style>", at);
    S.erase(at, end == std::string::npos ? std::string::npos : end + 8 - at);
  }
  return S;
}

// The body line htcli prints last.
std::string LastBody(const std::string& Out) {
  const size_t at = Out.rfind("body: ");
  return at == std::string::npos ? std::string() : Out.substr(at + 6, Out.find('\n', at) - at - 6);
}

TEST(PasteXOracle, TheXClipboardGivesTheSameBodyAsTheFile) {
  for (const char* tool : {"Xvfb", "xclip", "flock", "timeout"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is missing: run tools/setup.sh";
  const std::string page = TempFile("xpaste_page.html", "<p>|</p>");
  const std::string x = XvfbScript("xpaste_xvfb.sh");
  for (const Fixture& f : {kFixtures[0], kFixtures[2], kFixtures[3]}) {
    SCOPED_TRACE(f.Name);
    const std::string file = ShellQuote(DataPath(f.File));
    const bool rtf = std::string(f.Format) == "text/rtf";
    const std::string direct = RunCommand(
        Htcli("edit " + ShellQuote(page) + " mark " + (rtf ? "paste-rtf:" : "paste-html:") + file));
    const std::string script = TempFile(std::string("xpaste_") + f.Name + ".sh",
                                        "set -u\n"
                                        "xclip -selection clipboard -t " +
                                            std::string(f.Format) + " -i " + file +
                                            " &\nP=$!\nsleep 0.3\n"
                                            "timeout 60 " +
                                            std::string(HT_HTCLI) + " edit " + ShellQuote(page) +
                                            " mark paste\nrc=$?\nkill $P 2>/dev/null\nexit $rc\n");
    int status = -1;
    const std::string out =
        RunCommand("sh " + ShellQuote(x) + " sh " + ShellQuote(script) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_FALSE(LastBody(direct).empty()) << direct;
    EXPECT_EQ(WithoutStyles(LastBody(out)), WithoutStyles(LastBody(direct))) << out;
  }
}

}  // namespace
}  // namespace httest
