/*
 * Drives an SVG canvas through paging, scenes and drawing calls and compares the resulting markup
 * with literal strings, so a changed space or attribute order fails a test. The fixture installs
 * the test canvas class, takes its fonts from there and opens the first page; a test then opens a
 * scene, draws, ends the scene and only after that reads the page. Ending the scene matters
 * because it closes the groups that are still open. The large table repeats these steps on a new
 * canvas for each row, while the other tests share the fixture's canvas to check what carries over
 * between calls or pages.
 */
#include "canvas/svg_canvas.h"

#include <gtest/gtest.h>

#include <functional>

#include "canvas/font_features.h"
#include "canvas/test_canvas.h"
#include "core/base/string.h"

namespace ht {
namespace {

class SVGCanvasTest : public testing::Test {
 protected:
  void SetUp() override {
    // Goes first: the font collection below comes from the test class, and the baselines and
    // widths expected in the tests depend on its fonts.
    UseTestCanvasClass();
    fonts = TestCanvasClass().CreateFontCollection();
    style.Color = 0xFF000000;
    c.FontCollection = fonts.get();
    // The size is in millimetres: 100 / 25.4 * 96 = 377.95 and 50 / 25.4 * 96 = 188.98, which the
    // root element shows as 378 and 189.
    c.BeginPaging(100, 50, 96, TCSSOrientation::coPortrait);
  }
  // The scene covers the page's 378 x 189 pixels, moved by Left and Top. A scale other than 1 or
  // an origin other than 0 puts groups around the drawing, so the defaults leave the bare
  // elements.
  void Scene(float Scale = 1, int32_t Left = 0, int32_t Top = 0) {
    THtCanvasScene s;
    s.Init({Left, Top, Left + 378, Top + 189}, nullptr);
    s.Scale = Scale;
    c.BeginScene(s);
  }
  // The page's drawing elements: its SVG without the root element.
  std::string Body(int32_t Page = 0) {
    // The cast is unchecked and relies on the SVG canvas making THtPageSVG pages.
    const String& svg = static_cast<THtPageSVG*>(c.GetPage(Page))->SVG;
    // The first '>' ends the root tag, as none of its attributes contains that character.
    const size_t open = svg.find(u'>');
    EXPECT_NE(open, String::npos);
    EXPECT_TRUE(svg.ends_with(u"</svg>"));
    // Cuts off the root tag, open + 1 characters, and the 6 characters of the closing tag; an
    // empty page gives an empty string.
    return StringToUtf8(svg.substr(open + 1, svg.size() - open - 1 - 6));
  }
  // The height is in pixels: Font(16) is listed as font-size:16px in the style sheet.
  THtFont* Font(float h, THtFontStyles st = {}) { return fonts->GetFont(u"Arial", h, st); }
  // Declared before the canvas, which holds a plain pointer to the collection; members are
  // destroyed in reverse order, so the canvas goes first.
  std::unique_ptr<THtFontCollection> fonts;
  THtTextStyle style;
  THtSVGCanvas c;
};

TEST_F(SVGCanvasTest, RootElementSizedToThePage) {
  Scene();
  c.EndScene();
  const String& svg = static_cast<THtPageSVG*>(c.GetPage(0))->SVG;
  EXPECT_EQ(StringToUtf8(svg),
            "<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"378\" height=\"189\"></svg>");
}

// One table row: the name appears in the failure trace, the drawing runs between BeginScene and
// EndScene, and body is all the markup expected inside the root element.
struct Case {
  const char* name;
  float scale;
  int32_t left, top;
  // The canvas and the fonts come in as arguments, so the drawing goes to the row's own canvas and
  // not to the fixture's.
  std::function<void(THtSVGCanvas&, THtFontCollection&)> draw;
  const char* body;
};

TEST_F(SVGCanvasTest, EdgeCases) {
  // A local copy, because a lambda cannot capture a data member by name; the rows that draw text
  // take it by value.
  const THtTextStyle black = style;
  const Case cases[] = {
      {"scale 1.00005 writes no group", 1.00005f, 0, 0,
       [](THtSVGCanvas& c, THtFontCollection&) {
         // The scale differs from 1 by only 0.00005 and counts as none, so the rectangle stands
         // without a group around it.
         c.FillRectangle(c.GetBrush(0xFFFF0000), 1, 2, 3, 4);
       },
       "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" fill=\"#ff0000\"/>"},
      {"scale then translate group", 2, 10, 20, [](THtSVGCanvas&, THtFontCollection&) {},
       "<g transform=\" scale(2,2)\"><g transform=\"translate(10,20)\"></g></g>"},
      {"identity matrix writes nothing", 1, 0, 0,
       [](THtSVGCanvas& c, THtFontCollection&) {
         c.SaveState();
         // A default matrix opens no group, so the restore after it has none to close.
         c.MatrixTransform(THtMatrixData(), true);
         c.RestoreState();
       },
       ""},
      {"clip definition and group", 1, 0, 0,
       [](THtSVGCanvas& c, THtFontCollection&) {
         c.SaveState();
         // The four values are edges, not a size: the height is 7 - 2 = 5 and the width 11.5 -
         // 1.234 = 10.266, written with two decimals as 10.27. The definition comes before the
         // group that refers to its id.
         c.IntersectClip(TRectF{1.234f, 2, 11.5f, 7});
         c.RestoreState();
       },
       "<defs><clipPath id=\"0\"><rect x=\"1.23\" y=\"2\" width=\"10.27\" height=\"5\"/>"
       "</clipPath></defs><g clip-path=\"url(#0)\"></g>"},
      {"unbalanced restore keeps the base level", 1, 0, 0,
       [](THtSVGCanvas& c, THtFontCollection&) {
         c.TranslateTransform(5, 0);
         // No state was saved before this. The translation group must still be closed exactly
         // once, since a second closing tag would make the page malformed.
         c.RestoreState();
       },
       "<g transform=\"translate(5,0)\"></g>"},
      {"a state left open is closed by EndScene", 2, 0, 0,
       [](THtSVGCanvas& c, THtFontCollection&) {
         c.SaveState();
         c.TranslateTransform(1, 2);
         // Three groups are open here, for scale, translation and clip, and EndScene has to write
         // three closing tags. The clip definition lands inside the translation group, where it
         // was made.
         c.IntersectClip(TRectF{0, 0, 4, 4});
       },
       "<g transform=\" scale(2,2)\"><g transform=\"translate(1,2)\"><defs><clipPath id=\"0\">"
       "<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\"/></clipPath></defs>"
       "<g clip-path=\"url(#0)\"></g></g></g>"},
      {"colour 0 in FillRectangle and FillPath", 1, 0, 0,
       [](THtSVGCanvas& c, THtFontCollection&) {
         // The two fills treat colour 0 differently: the rectangle gets the colour with its zero
         // alpha, the path gets fill="none".
         c.FillRectangle(c.GetBrush(0), 0, 0, 2, 2);
         auto p = c.NewPath();
         // The absolute lines come back in the writer's short relative form: L4 0 as h4 and L4 4
         // as v4.
         p->Parse(u"M0 0L4 0L4 4Z");
         c.FillPath(c.GetBrush(0), p.get());
       },
       "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\" fill=\"#00000000\"/>"
       "<path  fill=\"none\"  d=\"M0 0h4 v4 z\"/>"},
      {"shapes", 1, 0, 0,
       [](THtSVGCanvas& c, THtFontCollection&) {
         c.DrawLine(c.GetPen(0xFF0000FF, 2), 0, 0.5f, 10, 0.5f);
         c.DrawRectangle(c.GetPen(0xFF000000, 1), 1, 1, 8, 8);
         c.RoundRect(c.GetPen(0xFF000000, 1), {0, 0, 10, 10}, 2, 3);
         // Colours go in as alpha, red, green, blue and come out with alpha last: 0x80FF0000
         // becomes #ff000080. An opaque colour is written without alpha.
         c.FillRoundRect(c.GetBrush(0x80FF0000), {0, 0, 10, 10}, 2, 2);
         // The box from 0, 0 to 10, 6 is turned into a centre of 5, 3 and radii of 5 and 3.
         c.DrawEllipse(c.GetPen(0xFF000000, 1), 0, 0, 10, 6);
         c.FillEllipse(c.GetBrush(0xFF00FF00), 0, 0, 10, 6);
       },
       "<line x1=\"0\" y1=\".5\" x2=\"10\" y2=\".5\" stroke=\"#0000ff\" stroke-width=\"2\"/>"
       "<rect fill=\"none\" x=\"1\" y=\"1\" width=\"8\" height=\"8\" stroke=\"#000000\" "
       "stroke-width=\"1\"/>"
       "<rect fill=\"none\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" rx=\"2\" ry=\"3\" "
       "stroke=\"#000000\" stroke-width=\"1\"/>"
       "<rect fill=\"#ff000080\" stroke=\"none\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" "
       "rx=\"2\" ry=\"2\"/>"
       "<ellipse cx=\"5\" cy=\"3\" rx=\"5\" ry=\"3\" fill=\"none\" stroke=\"#000000\" "
       "stroke-width=\"1\"/>"
       "<ellipse cx=\"5\" cy=\"3\" rx=\"5\" ry=\"3\" fill=\"#00ff00\"/>"},
      {"anchors a1 and a2", 1, 0, 0,
       [black](THtSVGCanvas& c, THtFontCollection& f) {
         // An anchor id is held back for the next text. The second anchor pushes the first out as
         // an empty element, and the text then takes a2 as its own id.
         c.DrawLink({}, u"a1", true);
         c.DrawLink({}, u"a2", true);
         // With false as the last argument this is no anchor: it writes nothing and leaves a2
         // waiting.
         c.DrawLink({}, u"http://x", false);
         c.DrawString(u"x", {0, 0, 8, 16}, f.GetFont(u"Arial", 16, {}), black, 1, -1);
       },
       "<a id=\"a1\"></a><text x=\"0\" y=\"12\" id=\"a2\" class=\"f0\">x</text>\r\n"},
      {"a pending anchor id is escaped as an attribute", 1, 0, 0,
       [](THtSVGCanvas& c, THtFontCollection&) {
         // An unescaped quote would end the id attribute early. The empty anchor that follows
         // pushes this one out and leaves no element of its own.
         c.DrawLink({}, u"q\"><script>", true);
         c.DrawLink({}, u"", true);
       },
       "<a id=\"q&quot;&gt;&lt;script&gt;\"></a>"},
      {"text: length -1, nbsp, <, bold underline", 1, 0, 0,
       [black](THtSVGCanvas& c, THtFontCollection& f) {
         // Counting starts at 1 and -1 means up to the end, so start 2 drops the "a". The baseline
         // lies 8 pixels below the top at this size: 2 + 8 = 10.
         c.DrawString(u"ab<\u00A0c", {1, 2, 50, 20},
                      f.GetFont(u"Arial", 10, {THtFontStyle::hfsBold, THtFontStyle::hfsUnderline}),
                      black, 2, -1);
       },
       "<text x=\"1\" y=\"10\" class=\"f0\" style=\"text-decoration:underline;\">"
       "b&lt; c</text>\r\n"},
      {"no HTML-only references: the page is XML", 1, 0, 0,
       [black](THtSVGCanvas& c, THtFontCollection& f) {
         // XML predefines just five named references, so a no-break space in an attribute has to
         // be numeric, &#160;, while the other characters stay as they are.
         c.BeginLink(u"#a\u00A0b", u"\u2116\u00A0\u2014");
         // Quotes need no escape in element text, unlike in attributes; the character beyond
         // U+FFFF is written as a hexadecimal reference.
         c.DrawString(u"\u2116\u00A05 \u2192 \u2248 \"q\" \U0001F600", {0, 0, 80, 10},
                      f.GetFont(u"Arial", 10, {}), black, 1, -1);
         c.EndLink();
       },
       "<a href=\"#a&#160;b\" title=\"\u2116&#160;\u2014\">"
       "<text x=\"0\" y=\"8\" class=\"f0\">\u2116 5 \u2192 \u2248 \"q\" "
       "&#x01F600;</text>\r\n</a>"},
      {"links", 1, 0, 0,
       [](THtSVGCanvas& c, THtFontCollection&) {
         c.BeginLink(u"a.html?x=1&y=2", u"T\"");
         c.EndLink();
       },
       "<a href=\"a.html?x=1&amp;y=2\" title=\"T&quot;\"></a>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new canvas for each row starts clip ids and text classes at 0 again, so rows can be added
    // or moved without renumbering the others.
    THtSVGCanvas canvas;
    canvas.FontCollection = fonts.get();
    canvas.BeginPaging(100, 50, 96, TCSSOrientation::coPortrait);
    THtCanvasScene s;
    s.Init({k.left, k.top, k.left + 378, k.top + 189}, nullptr);
    s.Scale = k.scale;
    canvas.BeginScene(s);
    k.draw(canvas, *fonts);
    canvas.EndScene();
    const String& svg = static_cast<THtPageSVG*>(canvas.GetPage(0))->SVG;
    const size_t open = svg.find(u'>');
    // The 7 is the '>' itself plus the 6 characters of the closing tag.
    EXPECT_EQ(StringToUtf8(svg.substr(open + 1, svg.size() - open - 7)), k.body);
  }
}

// The id counter belongs to the canvas, not the page: the first page uses 0 and 1, the second goes
// on with 2. Pages placed together in one HTML document therefore have no clip ids in common.
TEST_F(SVGCanvasTest, ClipIdsContinueOnTheNextPage) {
  Scene();
  c.IntersectClip(TRectF{0, 0, 1, 1});
  c.IntersectClip(TRectF{0, 0, 2, 2});
  c.EndScene();
  c.NewPage(TCSSOrientation::coPortrait);
  Scene();
  c.IntersectClip(TRectF{0, 0, 3, 3});
  c.EndScene();
  ASSERT_EQ(c.PageCount(), 2);
  EXPECT_NE(Body(0).find("url(#1)"), std::string::npos);
  EXPECT_EQ(Body(1),
            "<defs><clipPath id=\"2\"><rect x=\"0\" y=\"0\" width=\"3\" height=\"3\"/>"
            "</clipPath></defs><g clip-path=\"url(#2)\"></g>");
}

// A class stands for a font and colour pair: the second string reuses f0, and only the new colour
// makes f1. Baselines are 12 below each top: 0, 20 and 40 give 12, 32 and 52.
TEST_F(SVGCanvasTest, TextClassesAreSharedAndListedInStyle) {
  Scene();
  THtTextStyle red = style;
  red.Color = 0xFFFF0000;
  c.DrawString(u"a", {0, 0, 10, 10}, Font(16), style, 1, -1);
  c.DrawString(u"b", {0, 20, 10, 30}, Font(16), style, 1, -1);
  c.DrawString(u"c", {0, 40, 10, 50}, Font(16), red, 1, -1);
  c.EndScene();
  const std::string b = Body();
  EXPECT_EQ(b,
            "<text x=\"0\" y=\"12\" class=\"f0\">a</text>\r\n"
            "<text x=\"0\" y=\"32\" class=\"f0\">b</text>\r\n"
            "<text x=\"0\" y=\"52\" class=\"f1\">c</text>\r\n");
  // The sheet belongs to the canvas and lists the classes in order of first use.
  EXPECT_EQ(StringToUtf8(c.Style()),
            ".f0{font-family: Arial;font-size:16px;fill:#000000;}\r\n"
            ".f1{font-family: Arial;font-size:16px;fill:#ff0000;}\r\n");
}

// Text laid out without kerning (font-kerning: none) says so, so that a
// viewer draws it as wide as it was measured; kerned text says nothing.
TEST_F(SVGCanvasTest, TextWithoutKerningSaysSo) {
  Scene();
  // The kerning note goes into the element's own style and not into the class, so both texts share
  // f0 although their fonts differ.
  c.DrawString(u"AV", {0, 0, 20, 10}, fonts->GetFont(u"Arial", 16, {}, {String(kNoKerningFeature)}),
               style, 1, -1);
  c.DrawString(u"AV", {0, 20, 20, 30}, Font(16), style, 1, -1);
  c.EndScene();
  EXPECT_EQ(Body(),
            "<text x=\"0\" y=\"12\" class=\"f0\" style=\"font-kerning:none;\">AV</text>\r\n"
            "<text x=\"0\" y=\"32\" class=\"f0\">AV</text>\r\n");
}

TEST_F(SVGCanvasTest, Images) {
  Scene();
  THtImage none;
  // An image with neither address nor data writes no element.
  c.DrawImage(&none, {0, 0, 10, 10}, 1);
  THtImage byUrl;
  byUrl.URL = u"img/a b.png?x=1&y=2";
  // Left equals right, so the width is 0 and its attribute is left out; the height is 12 - 2 = 10.
  c.DrawImage(&byUrl, {1, 2, 1, 12}, 1);
  auto png = THtImage::CreateFromBytes(
      {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'});
  // The image data is embedded whole: 16 bytes make 24 base64 characters, the last two of them
  // padding.
  c.DrawImage(png.get(), {0, 0, 4, 4}, 0.5f);
  c.EndScene();
  EXPECT_EQ(Body(),
            "<image x=\"1\" y=\"2\" height=\"10\" xlink:href=\"img/a b.png?x=1&amp;y=2\"/>"
            "<image x=\"0\" y=\"0\" width=\"4\" height=\"4\" "
            "xlink:href=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUg==\"/>");
}

// Without BeginPaging there is no page to take the markup, yet drawing still works and the text
// stays readable in the writer.
TEST_F(SVGCanvasTest, WithoutAPageNothingIsStored) {
  THtSVGCanvas bare;
  THtCanvasScene s;
  s.Init({0, 0, 10, 10}, nullptr);
  bare.BeginScene(s);
  bare.FillRectangle(bare.GetBrush(0xFF000000), 0, 0, 1, 1);
  bare.EndScene();
  EXPECT_EQ(bare.PageCount(), 0);
  EXPECT_EQ(StringToUtf8(bare.Writer().AsString()),
            "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#000000\"/>");
}

TEST_F(SVGCanvasTest, ClassAnswersComeFromTheReferenceClass) {
  const THtCanvasFlags f = SVGCanvasClass().GetFlags();
  EXPECT_TRUE(f.contains(THtCanvasFlag::hcfSupportsImageRef));
  EXPECT_FALSE(f.contains(THtCanvasFlag::hcfSupportsTextLayouts));
  THtTextStyle ts;
  // The fixture has installed the test canvas class, and the width of 28 depends on it.
  EXPECT_EQ(SVGCanvasClass().MeasureString(u"ab c", Font(16), ts, 1, 1, -1), 28);
  EXPECT_EQ(SVGCanvasClass().CreatePage(10, 10, 1, 96)->ClassName(), u"THtPageSVG");
}

}  // namespace
}  // namespace ht
