// The page output: text elements, clip groups and their reuse, merged paths,
// the two layers.
#include <gtest/gtest.h>

#include "pdf/content/pdf_output.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf_html_test_util.h"

using namespace ht;
using pdftest::U8;

namespace {

// Gives each test a fresh document with one page of 612 by 792 points and an output bound to that
// page. The tests drive the output directly, with no content stream: they fill the text run, add
// clips and paths, and then look at the elements or at the finished layers.
struct OutputFixture : ::testing::Test {
  OutputFixture() {
    doc.LoadFromBytes(pdftest::PagesFile({"/MediaBox [0 0 612 792]"}));
    out = std::make_unique<TPDFOutput>(&doc, doc.GetPage(0));
  }
  // Fills the output's open text run but doesn't flush it: the test calls FlushText, or Finish
  // does it at the end. The matrix only moves the text to X, Y. The end point assumes 6 units per
  // character, so four letters at 50 end at 74.
  void Run(StringView Text, float X, float Y, StringView Class = u"f3") {
    out->Run.ClassName = String(Class);
    out->Run.Matrix = THtMatrixData::Make(1, 0, 0, 1, X, Y);
    out->Run.FontHeight = 10;
    for (Char c : Text) out->Run.AddChar(c);
    out->Run.EndPoint = {X + 6 * float(Text.size()), Y};
  }
  static std::unique_ptr<THtCustomPath> RectPath(float X, float Y, float W, float H) {
    auto p = std::make_unique<THtCustomPath>();
    p->AddRectangle(X, Y, W, H);
    return p;
  }
  // Finish turns the collected elements into the two layers, so Graphics and Text hold their final
  // content only after this call. Tests that look at both layers call this first and read Text
  // second.
  std::string Graphics() {
    out->Finish(nullptr);
    return U8(out->Graphics.AsString());
  }
  TPDFDocument doc;
  // Declared after doc and so destroyed before it, since the output works with a pointer to that
  // document.
  std::unique_ptr<TPDFOutput> out;
};

}  // namespace

TEST_F(OutputFixture, TextElements) {
  struct Case {
    String Text;
    // A pair is a character's index and the extra shift behind that character. Index 0 with 1.4
    // moves the "o" of "Total", not the "T".
    std::vector<std::pair<int, float>> Shifts;
    bool Rotated;
    std::string Expected;
  } cases[] = {
      {u"Total", {{0, 1.4f}}, false, "<text class=\"f3\" y=\"300\" dx=\"120.5 1.4\">Total</text>"},
      {u"Total", {}, false, "<text class=\"f3\" y=\"300\" x=\"120.5\">Total</text>"},
      // Shifts within the threshold and the one after the last character are not written.
      {u"Total",
       {{1, 0.1f}, {4, 3}},
       false,
       "<text class=\"f3\" y=\"300\" x=\"120.5\">Total</text>"},
      {u"a<b & c", {}, false, "<text class=\"f3\" y=\"300\" x=\"120.5\">a&lt;b &amp; c</text>"},
      {u"ab",
       {{0, 2}},
       true,
       "<text class=\"f3\" transform=\"translate(120.5,300)\" dx=\"0 2\">ab</text>"},
  };
  // With a shift to write, the start position moves from the x attribute into the dx list as its
  // first entry, so {0, 1.4} at 120.5 gives "120.5 1.4". Rotated text gets its position from the
  // transform, and its dx list starts with 0.
  for (const Case& c : cases) {
    TPDFOutput o(&doc, doc.GetPage(0));
    // Each case has an output of its own, so the fixture's is let go. From the second case on it
    // is already null and this does nothing.
    out.reset();
    o.Run.ClassName = u"f3";
    o.Run.Matrix = THtMatrixData::Make(1, 0, 0, 1, 120.5f, 300);
    o.Run.FontHeight = 10;
    for (Char ch : c.Text) o.Run.AddChar(ch);
    for (auto [k, v] : c.Shifts) o.Run.Offsets[size_t(k)] = v;
    o.Run.Rotated = c.Rotated;
    o.FlushText();
    ASSERT_EQ(o.Elements.size(), 1u) << U8(c.Text);
    EXPECT_EQ(U8(o.Elements[0].Body), c.Expected);
    // A flush leaves the run empty, so characters added next start a new element and don't repeat
    // the old ones.
    EXPECT_EQ(o.Run.Count, 0);
  }
}

// A run longer than the fixed shift table stays whole, its shifts included.
TEST_F(OutputFixture, LongRunStaysWhole) {
  String text(20000, u'x');
  Run(text, 10, 20);
  // With 20000 characters the last index is 19999, and a shift behind that one would not be
  // written. 19998 is the last that counts, which is why the dx list must end in 5.
  out->Run.Offsets[19998] = 5;
  out->FlushText();
  ASSERT_EQ(out->Elements.size(), 1u);
  const std::string body = U8(out->Elements[0].Body);
  EXPECT_NE(body.find(">" + std::string(20000, 'x') + "<"), std::string::npos);
  EXPECT_NE(body.find(" 5\">"), std::string::npos);
}

// The first run spans x 500 to 524, wholly outside the clip of 0 to 100, and leaves no element at
// all. The second spans 50 to 74 and stays.
TEST_F(OutputFixture, RunOutsideItsClipVanishes) {
  Run(u"gone", 500, 500);
  out->Run.HasClip = true;
  out->Run.ClipRect = {0, 0, 100, 100};
  out->FlushText();
  Run(u"kept", 50, 50);
  out->Run.HasClip = true;
  out->Run.ClipRect = {0, 0, 100, 100};
  out->FlushText();
  ASSERT_EQ(out->Elements.size(), 1u);
  EXPECT_NE(U8(out->Elements[0].Body).find(">kept<"), std::string::npos);
}

// SetClip opens a group at once in the depth count. When the group closes around a single path, no
// g element is written and the path carries the clip-path attribute itself.
TEST_F(OutputFixture, OnePathInAClipGroupCarriesTheClip) {
  out->SetClip(*RectPath(0, 0, 100, 100));
  EXPECT_EQ(out->GroupDepth, 1);
  EXPECT_TRUE(out->ClipIsRect);
  auto p = RectPath(10, 20, 100, 50);
  out->AddPath(u"<path fill=\"#ff0000\" d=\"", *p, nullptr);
  out->AddElement(oeGroupClose).Body = u"</g>";
  EXPECT_EQ(Graphics(),
            "<defs><clipPath id=\"cl0\"><path d=\"M0 0h100 v100 h-100 z\"/></clipPath></defs>"
            "<path fill=\"#ff0000\" d=\"M10 20h100 v50 h-100 z\" clip-path=\"url(#cl0)\"/>\r");
  // One clip moves the counter on by two, so ids run cl0, cl2, cl4.
  EXPECT_EQ(doc.ClipCounter, 2);
}

// A clip group still open at the end is closed before the text layer.
TEST_F(OutputFixture, OpenGroupClosesBeforeText) {
  out->SetClip(*RectPath(0, 0, 100, 100));
  auto p = RectPath(10, 20, 100, 50);
  out->AddPath(u"<path d=\"", *p, nullptr);
  // The run is left unflushed, so Finish has both an open text run and an open group to deal with.
  Run(u"t", 5, 5);
  const std::string g = Graphics();
  // The last five characters are exactly "</g>" and the line end. The group holds a single path
  // here too, but it was never closed by an element, so it keeps its g.
  EXPECT_EQ(g.substr(g.size() - 5), "</g>\r") << g;
  EXPECT_EQ(U8(out->Text.AsString()).find("<g"), std::string::npos);
}

TEST_F(OutputFixture, DroppedClipLeavesNoDefs) {
  out->SetClip(*RectPath(0, 0, 100, 100));
  // What a Q does with a pending clip.
  out->PendingClip.clear();
  // SetClip raised the depth, so dropping its clip has to lower it again. The clip was never drawn
  // under, and therefore not even its definition is written.
  --out->GroupDepth;
  EXPECT_EQ(Graphics(), "");
}

// Text goes to its own layer, so the two black fills are neighbours in the graphics layer and
// become one path with two subpaths. The third path has another fill in its opening text and stays
// separate.
TEST_F(OutputFixture, SameFillsAroundTextMerge) {
  auto a = RectPath(0, 0, 10, 10);
  out->AddPath(u"<path fill=\"#000000\" d=\"", *a, nullptr);
  Run(u"between", 0, 50);
  out->FlushText();
  auto b = RectPath(20, 0, 10, 10);
  out->AddPath(u"<path fill=\"#000000\" d=\"", *b, nullptr);
  auto c = RectPath(40, 0, 10, 10);
  out->AddPath(u"<path fill=\"#ff0000\" d=\"", *c, nullptr);
  EXPECT_EQ(Graphics(),
            "<path fill=\"#000000\" d=\"M0 0h10 v10 h-10 z M20 0h10 v10 h-10 z\"/>\r"
            "<path fill=\"#ff0000\" d=\"M40 0h10 v10 h-10 z\"/>\r");
  EXPECT_EQ(U8(out->Text.AsString()), "<text class=\"f3\" y=\"50\" x=\"0\">between</text>\r");
}

// Drawing under the clip of the group closed last reopens that group.
TEST_F(OutputFixture, ClosedGroupReopens) {
  out->SetClip(*RectPath(0, 0, 100, 100));
  auto a = RectPath(0, 0, 10, 10);
  out->AddPath(u"<path d=\"", *a, nullptr);
  out->AddElement(oeGroupClose).Body = u"</g>";
  // Adding the close element by hand leaves the depth count alone, so the test sets it back before
  // the next clip.
  out->GroupDepth = 0;
  out->SetClip(*RectPath(0, 0, 100, 100));
  auto b = RectPath(20, 0, 10, 10);
  out->AddPath(u"<path stroke=\"#000000\" d=\"", *b, nullptr);
  out->AddElement(oeGroupClose).Body = u"</g>";
  EXPECT_EQ(Graphics(),
            "<defs><clipPath id=\"cl0\"><path d=\"M0 0h100 v100 h-100 z\"/></clipPath></defs>"
            "<g clip-path=\"url(#cl0)\">\r<path d=\"M0 0h10 v10 h-10 z\"/>\r"
            "<path stroke=\"#000000\" d=\"M20 0h10 v10 h-10 z\"/>\r</g>\r");
  // Still 2 after two SetClip calls: the second one, with an equal rectangle, used the first
  // clip's definition and took no new id.
  EXPECT_EQ(doc.ClipCounter, 2);
}

// Clips keep the order they were made in.
TEST_F(OutputFixture, ClipDefinitionsInOrder) {
  for (int i = 0; i < 5; ++i) {
    // The x positions fall from 50 to 10 while the ids rise, so definitions sorted by position
    // would fail the test. All five differ, which keeps a closed group from being reused.
    out->SetClip(*RectPath(float(10 * (5 - i)), 0, 5, 5));
    auto p = RectPath(0, 0, 1, 1);
    out->AddPath(u"<path d=\"", *p, nullptr);
    out->AddElement(oeGroupClose).Body = u"</g>";
    out->GroupDepth = 0;
  }
  const std::string g = Graphics();
  size_t at = 0;
  for (int id : {0, 2, 4, 6, 8}) {
    // The search starts at the previous hit, so an id that comes earlier in the text than its
    // predecessor is not found.
    const size_t next = g.find("<clipPath id=\"cl" + std::to_string(id) + "\">", at);
    ASSERT_NE(next, std::string::npos) << id << g;
    at = next;
  }
}

// An accepted target comes back unchanged, a refused one as an empty string. Web, mail and FTP
// schemes pass in either letter case but need something behind the colon. A page link needs digits
// alone after "#pdfpage".
TEST(PDFOutputLinks, SafeTargets) {
  const std::pair<String, String> cases[] = {
      {u"https://example.com/a?b=1", u"https://example.com/a?b=1"},
      {u"HTTP://x", u"HTTP://x"},
      {u"mailto:a@b.c", u"mailto:a@b.c"},
      {u"ftp://h/f", u"ftp://h/f"},
      {u"#pdfpage12", u"#pdfpage12"},
      {u"#pdfpage", u""},
      {u"#pdfpage1x", u""},
      {u"javascript:alert(1)", u""},
      {u" javascript:alert(1)", u""},
      {u"data:text/html,x", u""},
      {u"file:///etc/passwd", u""},
      {u"http:", u""},
      {u"", u""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(U8(SafeLinkTarget(in)), U8(out)) << U8(in);
}

TEST(PDFOutputRichText, KeepsOnlyFormatting) {
  bool body = false;
  // The body becomes a div: its class comes before the one passed in, whose leading space parts
  // the two, and its style comes after the one passed in. Script goes with its content, the image
  // and the event attributes go, and so does the span's url() style. The link is dropped together
  // with its text "E".
  const String html = SanitizedRichText(
      u"<body class=\"c\" style=\"color:red\"><p style=\"font-weight:bold\" onclick=\"x()\">A "
      u"&amp; <b>B</b>"
      u"<script>alert(1)</script><img src=x onerror=y><span style=\"background:url(x)\">C</span>"
      u"<font color=\"#f00\" face=\"Arial\" onmouseover=\"z\">D</font><br><a "
      u"href=\"javascript:q\">E</a></p></body>",
      u" ann xfreetext", u"position:absolute;left:1px;top:2px;", body);
  EXPECT_TRUE(body);
  EXPECT_EQ(U8(html),
            "<div class=\"c ann xfreetext\" style=\"position:absolute;left:1px;top:2px;color:red\">"
            "<p style=\"font-weight:bold\">A &amp; <b>B</b><span>C</span><font color=\"#f00\" "
            "face=\"Arial\">D</font>"
            "<br/></p></div>");
  // The flag is still true from the first call, so the false below was set by this one.
  SanitizedRichText(u"<p>no body here</p>", u"", u"", body);
  EXPECT_FALSE(body);  // a fragment without body adds nothing
}
