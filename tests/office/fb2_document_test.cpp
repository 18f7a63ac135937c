// The FictionBook reader: the encoding rule, the element mapping (and what it lets
// through: nothing outside the schema), pictures embedded or linked, stylesheets,
// limits and text mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/base/string.h"
#include "core/encoding/base64.h"
#include "office/ooxml/fb2_document.h"

namespace ht {
namespace {

std::string U8(StringView s) {
  return StringToUtf8(s);
}

bool Has(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

std::string Book(const std::string& Body, const std::string& Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                 const std::string& Rest = "") {
  return Declaration +
         "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
         "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info><book-title>T</book-title>"
         "</title-info></description><body>" +
         Body + "</body>" + Rest + "</FictionBook>";
}

struct Loaded {
  std::unique_ptr<TFB2Document> Doc;
  std::string HTML;
};

Loaded Load(const std::string& Bytes, bool TextOnly = false, bool Embed = true) {
  Loaded l;
  l.Doc = std::make_unique<TFB2Document>();
  l.Doc->SetTextOnly(TextOnly);
  l.Doc->EmbedImages = Embed;
  l.Doc->ImagePrefix = u"img?";
  l.Doc->LoadfromBytes(TBytes(Bytes.begin(), Bytes.end()));
  l.HTML = U8(TextOnly ? l.Doc->AsText(nullptr) : l.Doc->AsHTML());
  return l;
}

// "Привет" in UTF-8 and in windows-1251.
const std::string kHelloUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
const std::string kHello1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";

TEST(FB2Document, EncodingByTheDeclarationInTheFirst100Bytes) {
  // Declared windows-1251: decoded in 1251.
  EXPECT_TRUE(Has(Load(Book("<p>" + kHello1251 + "</p>", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>")).HTML,
                  "<p>" + kHelloUtf8 + "</p>"));
  // Upper-case names are lower-cased first.
  EXPECT_TRUE(Has(Load(Book("<p>" + kHello1251 + "</p>", "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>")).HTML,
                  "<p>" + kHelloUtf8 + "</p>"));
  // No declaration: UTF-8.
  EXPECT_TRUE(Has(Load(Book("<p>" + kHelloUtf8 + "</p>", "")).HTML, "<p>" + kHelloUtf8 + "</p>"));
  // A declaration past byte 100 is not looked at: UTF-8.
  const std::string late = "<?xml version=\"1.0\"" + std::string(100, ' ') + " encoding=\"windows-1251\"?>";
  EXPECT_TRUE(Has(Load(Book("<p>" + kHelloUtf8 + "</p>", late)).HTML, "<p>" + kHelloUtf8 + "</p>"));
  // Text mode decodes as the HTML does: a windows-1251 book (the usual encoding of
  // Russian books) gave U+FFFD for every letter when text mode read UTF-8 always.
  const Loaded t = Load(Book("<p>" + kHello1251 + "</p>", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"), true);
  EXPECT_TRUE(Has(t.HTML, kHelloUtf8)) << t.HTML;
  const Loaded u = Load(Book("<p>" + kHelloUtf8 + "</p>", late), true);
  EXPECT_TRUE(Has(u.HTML, kHelloUtf8)) << u.HTML;
}

TEST(FB2Document, ElementMapping) {
  struct Case {
    std::string In, Out;
  } cases[] = {
      {"<empty-line/>", "<br/>"},
      {"<p>a<emphasis>b</emphasis>c</p>", "<p>a<em>b</em>c</p>"},
      {"<cite><p>q</p></cite>", "<blockquote type=\"cite\"><p>q</p></blockquote>"},
      {"<epigraph><p>e</p><text-author>W</text-author></epigraph>",
       "<blockquote><p>e</p><p style=\"font-style:italic\">W</p></blockquote>"},
      {"<title><p>One</p><p>Two</p></title>", "<div class=\"title\"><p>One</p><p>Two</p></div>"},
      {"<poem><stanza><v>l1</v><v>l2</v></stanza><date>1900</date></poem>",
       "<div class=\"poem\"><div class=\"stanza\"><div class=\"v\">l1</div><div class=\"v\">l2</div></div>"
       "<p class=\"date\">1900</p></div>"},
      {"<section><annotation><p>a</p></annotation></section>",
       "<section><div class=\"annotation\"><p>a</p></div></section>"},
      {"<section><subtitle>s</subtitle><p><strong>b</strong><sub>2</sub><sup>3</sup><code>c</code>"
       "<strikethrough>x</strikethrough></p></section>",
       "<section><p class=\"subtitle\">s</p><p><strong>b</strong><sub>2</sub><sup>3</sup><code>c</code>"
       "<s>x</s></p></section>"},
      {"<table><tr><th>h</th><td>d</td></tr></table>", "<table><tr><th>h</th><td>d</td></tr></table>"},
      {"<p>1 &lt; 2 &amp; 3</p>", "<p>1 &lt; 2 &amp; 3</p>"},
      // A space between two inline elements stays between them.
      {"<p><emphasis>a</emphasis> <strong>b</strong></p>", "<p><em>a</em> <strong>b</strong></p>"},
      // A book's own setting stays.
      {"<p xml:space=\"default\"> <emphasis>a</emphasis>\n<strong>b</strong></p>", "<p> \n<em>a</em><strong>b</strong></p>"},
      {"<p/><p ><v>x</v></p>", "<p/><p><div class=\"v\">x</div></p>"},
      // The schema's inline style element is a span.
      {"<p><style name=\"x\">y</style></p>", "<p><span>y</span></p>"},
      // Names outside the schema: a div in block context, a span in text.
      {"<section><script>alert(1)</script></section>", "<section><div>alert(1)</div></section>"},
      {"<p>a<iframe src=\"http://x\">b</iframe></p>", "<p>a<span>b</span></p>"},
      {"<object data=\"x\"><p>o</p></object>", "<div><p>o</p></div>"},
      // Attributes do not pass: no link target, no handler.
      {"<p><a l:href=\"javascript:alert(1)\" onclick=\"x()\">n</a></p>", "<p><a>n</a></p>"},
  };
  for (const Case& c : cases) {
    const Loaded l = Load(Book(c.In));
    EXPECT_EQ(l.HTML, "<div class=\"docbody part\">" + c.Out + "</div>") << c.In;
  }
  // Only the first body is written; a book without one is empty.
  EXPECT_FALSE(Has(Load(Book("<p>main</p>", "", "<body name=\"notes\"><p>note</p></body>")).HTML, "note"));
  EXPECT_EQ(Load("<FictionBook><description/></FictionBook>").HTML, "");
}

TEST(FB2Document, StylesheetsFollowTheDefaultSheet) {
  const Loaded l = Load("<FictionBook><stylesheet type=\"text/css\">p.x {color: red}</stylesheet>"
                        "<body><stylesheet>p.y {color: blue}</stylesheet><p>t</p></body>"
                        "<stylesheet>p.z {x: y} &lt;/style&gt;&lt;script&gt;alert(1)&lt;/script&gt;</stylesheet></FictionBook>");
  const std::string css = U8(l.Doc->CSS());
  EXPECT_TRUE(css.starts_with(U8(TFB2Document::DefaultCSS()) + "p.x {color: red}p.y {color: blue}p.z")) << css;
  EXPECT_FALSE(Has(css, "</style>")) << css;
  EXPECT_EQ(l.HTML, "<div class=\"docbody part\"><p>t</p></div>");
}

const std::string kPictureBook =
    Book("<image l:href=\"#p.png\"/><image xlink:href=\"#q.jpg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"/>"
         "<image l:href=\"#none\"/><image l:href=\"#&quot; onerror=&quot;x()\"/>",
         "", "<binary id=\"p.png\" content-type=\"image/png\">" + U8(BytesToBase64(std::string("PNG bytes"))) +
                 "</binary><binary id=\"q.jpg\" content-type=\"image/jpeg\">" +
                 U8(BytesToBase64(std::string("JPG bytes"))) + "</binary>");

TEST(FB2Document, PicturesEmbeddedOrLinked) {
  const Loaded e = Load(kPictureBook);
  EXPECT_TRUE(Has(e.HTML, "<img src=\"data:image/jpeg;base64," + U8(BytesToBase64(std::string("PNG bytes"))) + "\"/>"))
      << e.HTML;
  EXPECT_TRUE(Has(e.HTML, "<img src=\"data:image/jpeg;base64," + U8(BytesToBase64(std::string("JPG bytes"))) + "\"/>"))
      << e.HTML;
  // A reference that names no binary gives an img without a source.
  EXPECT_TRUE(Has(e.HTML, "<img/>")) << e.HTML;
  EXPECT_FALSE(Has(e.HTML, "onerror=\"")) << e.HTML;

  const Loaded l = Load(kPictureBook, false, false);
  EXPECT_TRUE(Has(l.HTML, "<img src=\"img?p.png\"/>")) << l.HTML;
  EXPECT_TRUE(Has(l.HTML, "<img src=\"img?none\"/>")) << l.HTML;
  // A reference cannot leave the attribute.
  EXPECT_TRUE(Has(l.HTML, "<img src=\"img?&quot; onerror=&quot;x()\"/>")) << l.HTML;
  const TBytes p = l.Doc->GetImageData(u"p.png");
  EXPECT_EQ(std::string(p.begin(), p.end()), "PNG bytes");
  EXPECT_TRUE(l.Doc->GetImageData(u"none").empty());
  EXPECT_TRUE(l.Doc->GetImageData(u"").empty());

  // Without LoadImages no source at all.
  auto d = std::make_unique<TFB2Document>();
  d->LoadImages = false;
  d->LoadfromBytes(TBytes(kPictureBook.begin(), kPictureBook.end()));
  EXPECT_FALSE(Has(U8(d->AsHTML()), "src=")) << U8(d->AsHTML());
}

TEST(FB2Document, BinariesOverTheLimitAreSkipped) {
  // The limit is lowered for the test: a binary of exactly the limit's Base64 text is
  // embedded and served, one character more is neither (counted over all of its text,
  // here split by a comment); the default is 64 MiB.
  EXPECT_EQ(TFB2Document::kMaxBinarySize, int64_t(64) << 20);
  EXPECT_EQ(TFB2Document().MaxBinarySize, TFB2Document::kMaxBinarySize);
  const std::string small = U8(BytesToBase64(std::string("12345678")));  // 12 characters
  const std::string large = U8(BytesToBase64(std::string("1234567890")));  // 16 characters
  const std::string book =
      Book("<image l:href=\"#s\"/><image l:href=\"#l\"/>", "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
           "<binary id=\"s\" content-type=\"image/png\">" + small + "</binary><binary id=\"l\" content-type=\"image/png\">" +
               large.substr(0, 4) + "<!-- split -->" + large.substr(4) + "</binary>");
  for (const int64_t limit : {int64_t(12), int64_t(15), int64_t(16)}) {
    for (const bool embed : {true, false}) {
      auto d = std::make_unique<TFB2Document>();
      d->MaxBinarySize = limit;
      d->EmbedImages = embed;
      d->ImagePrefix = u"img?";
      d->LoadfromBytes(TBytes(book.begin(), book.end()));
      const std::string html = U8(d->AsHTML());
      const bool largeFits = limit >= 16;
      if (embed) {
        EXPECT_TRUE(Has(html, "<img src=\"data:image/jpeg;base64," + small + "\"/>")) << limit << html;
        EXPECT_EQ(Has(html, "<img src=\"data:image/jpeg;base64," + large + "\"/>"), largeFits) << limit << html;
        // The skipped picture keeps its place, without a source.
        EXPECT_EQ(Has(html, "<img/>"), !largeFits) << limit << html;
      } else {
        // Linked pictures name their binary either way; serving it keeps the limit.
        EXPECT_TRUE(Has(html, "<img src=\"img?l\"/>")) << html;
      }
      const TBytes s = d->GetImageData(u"s");
      EXPECT_EQ(std::string(s.begin(), s.end()), "12345678");
      const TBytes l = d->GetImageData(u"l");
      EXPECT_EQ(std::string(l.begin(), l.end()), largeFits ? "1234567890" : "") << limit;
    }
  }
}

TEST(FB2Document, TextMode) {
  const Loaded t = Load(Book("<title><p>Head</p></title><section><p>Hal<emphasis>f</emphasis>way <strong>there</strong></p>"
                             "<p>Second</p></section>",
                             "<?xml version=\"1.0\"?>",
                             "<stylesheet>p {}</stylesheet><binary id=\"b\">QUJD</binary><p>after binary</p>"),
                        true);
  EXPECT_TRUE(Has(t.HTML, "Halfway there")) << t.HTML;
  EXPECT_TRUE(Has(t.HTML, "Second\r\n")) << t.HTML;
  EXPECT_FALSE(Has(t.HTML, "after binary")) << t.HTML;
  EXPECT_FALSE(Has(t.HTML, "QUJD")) << t.HTML;
  EXPECT_FALSE(Has(t.HTML, "p {}")) << t.HTML;
  EXPECT_EQ(t.Doc->Builder().AsString(), t.Doc->AsText(nullptr));
}

TEST(FB2Document, BadBooksRaise) {
  EXPECT_THROW(Load("<FictionBook><body><p>unclosed</body>"), Exception);
  EXPECT_THROW(Load("not xml at all"), Exception);
  // Nesting deeper than the XML reader takes is refused, not recursed into.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<section>";
  EXPECT_THROW(Load(Book(deep)), Exception);
}

}  // namespace
}  // namespace ht
