// The EPUB reader on small hand-made packages: where the package document is found,
// its metadata, chapters in spine order, pictures and fonts resolved inside the
// archive (and left alone when they name no member), the limits and text mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive_writers.h"
#include "core/base/string.h"
#include "core/encoding/base64.h"
#include "css/css_engine.h"
#include "office/ooxml/epub_document.h"

namespace ht {
namespace {

std::string U8(StringView s) {
  return StringToUtf8(s);
}

// True when Part occurs anywhere in Text, byte for byte. An empty Part would match any text, so
// callers pass non-empty pieces.
bool Has(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

// The smallest container that names a package: one rootfile whose full-path is pasted in
// unescaped. The path counts from the root of the archive, not from META-INF.
std::string Container(const std::string& FullPath) {
  return "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
         "<rootfile full-path=\"" + FullPath + "\" media-type=\"application/oebps-package+xml\"/>"
         "</rootfiles></container>";
}

// A package document: manifest items (id, href, media type) and the spine's idrefs.
std::string Package(const std::vector<std::vector<std::string>>& Items,
                    const std::vector<std::string>& Spine,
                    const std::string& Metadata = "<opf:metadata><dc:title>T</dc:title></opf:metadata>") {
  // The default metadata uses the opf: prefix, so tests that don't pass their own cover the
  // prefixed spelling. Ids, paths and metadata are joined in without XML escaping, which lets a
  // test hand over whole elements but means a "&" or a quote must already be escaped.
  std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
                  "xmlns:opf=\"http://www.idpf.org/2007/opf\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
                  Metadata + "<manifest>";
  // Each row is indexed up to i[2] without a check, so an item needs all three strings.
  for (const auto& i : Items)
    s += "<item id=\"" + i[0] + "\" href=\"" + i[1] + "\" media-type=\"" + i[2] + "\"/>";
  s += "</manifest><spine>";
  // An idref is not checked against the manifest, so a test can list an id that has no item, or
  // the same id many times.
  for (const auto& r : Spine) s += "<itemref idref=\"" + r + "\"/>";
  return s + "</spine></package>";
}

// The head title is there to be looked for: several tests check that "Head title" doesn't reach
// the output, since a chapter contributes its body.
std::string Chapter(const std::string& Body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"
         "<head><title>Head title</title></head><body>" + Body + "</body></html>";
}

// Eight signature bytes and the 12 characters of "fake picture" make the length 20. It is no
// picture that could be decoded, which suffices because the tests compare bytes and media types.
// It must stay above kPictureBook, which copies it during static initialization: within one source
// file, such objects are set up in order of definition.
const std::string kPNG("\x89PNG\r\n\x1a\nfake picture", 20);

// The options are set before LoadfromBytes because the load itself converts the book when text
// mode is off; set afterwards they would come too late. Errors from the load are not caught here,
// so a test can expect them from Load.
std::unique_ptr<TEPUBDocument> Load(const std::string& Zip, bool TextOnly = false,
                                    bool Embed = true, int32_t MaxParts = INT32_MAX) {
  // Style sheets are read with the CSS engine's property table.
  InitCssEngine();
  // The document is returned by pointer so that a test can go on asking it for HTML, text or
  // pictures after the load.
  auto d = std::make_unique<TEPUBDocument>();
  d->SetTextOnly(TextOnly);
  d->EmbedImages = Embed;
  d->ImagePrefix = u"img?";
  d->MaxParts = MaxParts;
  d->LoadfromBytes(TBytes(Zip.begin(), Zip.end()));
  return d;
}

// The cases fix the rules: "." and empty steps vanish, ".." removes the step before it, and
// leading and trailing slashes go. In "a/../../../b" the first ".." removes "a", the other two
// find nothing to remove and are dropped, and "b" is left.
TEST(EPUBDocument, NormalizePath) {
  struct Case {
    const char16_t *In, *Out;
  } cases[] = {
      {u"OEBPS/Text/../Images/p.png", u"OEBPS/Images/p.png"},
      {u"OEBPS/./Text//c1.xhtml", u"OEBPS/Text/c1.xhtml"},
      {u"a/../../../b", u"b"},
      {u"/root.png", u"root.png"},
      {u"../..", u""},
      {u"a/b/", u"a/b"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(TEPUBDocument::NormalizePath(c.In)), U8(c.Out)) << U8(c.In);
}

// The same book is packed under several package paths. Its metadata has two titles and two
// creators, which fixes how repeats are handled: the later title replaces the earlier one, while
// creators are collected, each followed by a space, giving "A B ".
TEST(EPUBDocument, PackageFolderAndMetadata) {
  const std::string chapter = Chapter("<p>Hi</p>");
  const std::vector<std::vector<std::string>> items = {{"c", "c.xhtml", "application/xhtml+xml"}};
  struct Case {
    std::string ContainerPath;  // empty: no container file
    std::string PackagePath;
    const char16_t* Folder;
  } cases[] = {
      {"OEBPS/content.opf", "OEBPS/content.opf", u"OEBPS/"},
      // The folder runs to the last "/" of the path.
      {"books/one/package.opf", "books/one/package.opf", u"books/one/"},
      {"content.opf", "content.opf", u""},
      // Without a container file the package is looked for at oebps/content.opf.
      {"", "OEBPS/content.opf", u"OEBPS/"},
  };
  for (const Case& c : cases) {
    std::vector<archtest::Entry> e;
    // With an empty ContainerPath no container is written and the reader falls back on its default
    // path. The member is spelled OEBPS in capitals, so the case also shows that this lookup
    // ignores letter case and that BaseFolder takes the member's own spelling.
    if (!c.ContainerPath.empty()) e.push_back({"META-INF/container.xml", Container(c.ContainerPath)});
    e.push_back({c.PackagePath, Package(items, {"c"},
                                        "<opf:metadata><dc:title>Old</dc:title><dc:title>Book</dc:title>"
                                        "<dc:creator>A</dc:creator><dc:creator>B</dc:creator></opf:metadata>")});
    const std::string folder = U8(c.Folder);
    // The chapter is stored next to the package, as its href "c.xhtml" has no folder; it is found
    // only if the base folder was worked out correctly.
    e.push_back({folder + "c.xhtml", chapter});
    auto d = Load(archtest::Zip(e));
    EXPECT_EQ(U8(d->BaseFolder()), folder) << c.PackagePath;
    EXPECT_EQ(U8(d->Title), "Book") << c.PackagePath;
    EXPECT_EQ(U8(d->Author), "A B ") << c.PackagePath;
    EXPECT_TRUE(Has(U8(d->AsHTML()), "<p>Hi</p>")) << c.PackagePath;
  }
}

// Most books (ebooklib's, Calibre's) write the element without the prefix.
TEST(EPUBDocument, UnprefixedMetadataIsReadToo) {
  // Manifest and spine are empty here, so the test also shows that title and author are read from
  // a book without chapters.
  auto d = Load(archtest::Zip({{"OEBPS/content.opf",
                                Package({}, {}, "<metadata><dc:title>T</dc:title><dc:creator>A</dc:creator></metadata>")}}));
  EXPECT_EQ(U8(d->Title), "T");
  EXPECT_EQ(U8(d->Author), "A ");
}

TEST(EPUBDocument, WithoutSpineOrManifestTheDocumentIsEmpty) {
  const std::string noSpine = "<package><manifest><item id=\"c\" href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/>"
                              "</manifest></package>";
  const std::string noManifest = "<package><spine><itemref idref=\"c\"/></spine></package>";
  // The chapter member exists in both archives, so the empty result comes from the package and not
  // from an absent file. Either half alone yields nothing: the spine gives the order and the
  // manifest turns an id into a path.
  for (const std::string& opf : {noSpine, noManifest}) {
    const std::string zip = archtest::Zip({{"OEBPS/content.opf", opf}, {"OEBPS/c.xhtml", Chapter("<p>x</p>")}});
    EXPECT_EQ(U8(Load(zip)->AsHTML()), "");
    auto t = Load(zip, true);
    EXPECT_EQ(U8(t->AsText(nullptr)), "");
  }
  // No package document at all.
  EXPECT_EQ(U8(Load(archtest::Zip({{"mimetype", "application/epub+zip"}}))->AsHTML()), "");
}

TEST(EPUBDocument, ChaptersInSpineOrder) {
  // The manifest lists a before b and the spine b before a, so the two orders can be told apart.
  // The spine also names "missing", which has no manifest item, and "n", which is plain text; both
  // are passed over without ending the load.
  const std::string zip = archtest::Zip({
      {"META-INF/container.xml", Container("OEBPS/content.opf")},
      {"OEBPS/content.opf",
       Package({{"a", "Text/a.xhtml", "application/xhtml+xml"},
                {"b", "Text/b.xhtml", "application/xhtml+xml"},
                {"n", "notes.txt", "text/plain"},
                {"s", "style.css", "text/css"}},
               {"b", "missing", "n", "a"})},
      {"OEBPS/Text/a.xhtml", Chapter("<p>Alpha</p>")},
      {"OEBPS/Text/b.xhtml", Chapter("<p>Beta</p>")},
      {"OEBPS/notes.txt", "not a chapter"},
      {"OEBPS/style.css", "p { color: red } </style><script>alert(1)</script>"},
  });
  const std::string html = U8(Load(zip)->AsHTML());
  const size_t a = html.find("<p>Alpha</p>"), b = html.find("<p>Beta</p>");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  // Positions are compared after both searches are known to have succeeded; npos is the largest
  // size_t and would make the comparison meaningless.
  EXPECT_LT(b, a);
  EXPECT_FALSE(Has(html, "not a chapter"));
  EXPECT_FALSE(Has(html, "Head title"));
  EXPECT_TRUE(html.starts_with("<style> .docbody {margin: 10px 20px}p { color: red }"));
  // A style sheet cannot close the style element.
  EXPECT_EQ(html.find("</style>"), html.find("</style><div class=\"part docbody\">"));
  EXPECT_TRUE(html.ends_with("<p>&nbsp;</p></div>"));

  // At most MaxParts chapters.
  const std::string one = U8(Load(zip, false, true, 1)->AsHTML());
  EXPECT_TRUE(Has(one, "Beta"));
  EXPECT_FALSE(Has(one, "Alpha"));

  // With LoadImages off a chapter's markup goes in as it stands.
  auto raw = std::make_unique<TEPUBDocument>();
  // This document is set up by hand because Load has no parameter for LoadImages. The CSS engine
  // was already initialized by the earlier calls of Load in this test. The expected text is the
  // entire chapter, XML declaration and head included, unlike the body alone above.
  raw->LoadImages = false;
  raw->LoadfromBytes(TBytes(zip.begin(), zip.end()));
  EXPECT_TRUE(Has(U8(raw->AsHTML()), Chapter("<p>Alpha</p>")));
}

// A spine that lists one chapter thousands of times makes a huge book of a small file:
// past its output budget (a small multiple of the unpacked size) the load stops with
// an error that names the limit, in HTML and in text mode; a book of many chapters
// of its own converts.
TEST(EPUBDocument, ASpineRepeatingAChapterStopsAtTheOutputLimit) {
  // One chapter holds 500 paragraphs of 197 characters, 98,500 in all, and 3,000 uses of it would
  // give about 295 million. The unpacked file is roughly 160,000 characters, as each of the 3,000
  // itemrefs adds 20, so 16 times that is near 2.6 million and is passed after some 26 chapters.
  std::string paragraphs;
  for (int i = 0; i < 500; ++i) paragraphs += "<p>" + std::string(190, 'w') + "</p>";
  const std::vector<std::string> spine(3000, "a");
  const std::string zip = archtest::Zip({
      {"META-INF/container.xml", Container("OEBPS/content.opf")},
      {"OEBPS/content.opf", Package({{"a", "a.xhtml", "application/xhtml+xml"}}, spine)},
      {"OEBPS/a.xhtml", Chapter(paragraphs)},
  });
  for (const bool text : {false, true}) {
    try {
      // Load and AsText both stand inside the try because the modes do their work at different
      // points: HTML is built during the load, text when AsText is called.
      auto d = Load(zip, text);
      d->AsText({});
      // ADD_FAILURE records the failure and lets the loop go on to the other mode, where FAIL
      // would leave the test.
      ADD_FAILURE() << "no error, text mode " << text;
    } catch (const EHtOfficeException& e) {
      const std::string m = e.what();
      EXPECT_TRUE(Has(m, "passes the output limit of ")) << m;
      EXPECT_TRUE(Has(m, " characters (16 times the unpacked size of the file, ")) << m;
    }
  }
  // 2,000 chapters of their own, as large as the repeated one together.
  std::vector<archtest::Entry> members = {{"META-INF/container.xml", Container("OEBPS/c.opf")}};
  std::vector<std::vector<std::string>> items;
  std::vector<std::string> order;
  // Here the output grows with the input, since each chapter is a member of its own, so the ratio
  // to the unpacked size stays far below 16.
  for (int i = 0; i < 2000; ++i) {
    const std::string id = "c" + std::to_string(i);
    items.push_back({id, id + ".xhtml", "application/xhtml+xml"});
    order.push_back(id);
    members.push_back({"OEBPS/" + id + ".xhtml", Chapter("<p>Chapter " + std::to_string(i) + " " +
                                                         std::string(400, 'x') + "</p>")});
  }
  // The package goes in last, once all ids are known. Members are found by name, so its place in
  // the archive doesn't matter.
  members.push_back({"OEBPS/c.opf", Package(items, order)});
  const std::string html = U8(Load(archtest::Zip(members))->AsHTML());
  // Finding the last chapter, number 1999, shows that the book was not cut short.
  EXPECT_TRUE(Has(html, "<p>Chapter 1999 x"));
}

// A book's chapters and style sheets carry nothing that runs or fetches when the book
// is shown (they were written as they stood).
TEST(EPUBDocument, NothingOfTheBookRunsOrFetches) {
  const std::string zip = archtest::Zip({
      {"META-INF/container.xml", Container("OEBPS/content.opf")},
      {"OEBPS/content.opf", Package({{"c", "c.xhtml", "application/xhtml+xml"},
                                     {"s", "s.css", "text/css"}},
                                    {"c"})},
      {"OEBPS/c.xhtml",
       Chapter("<p onclick=\"go()\">Text<script>alert(1)</script></p><img "
               "src=\"http://tracker.example/p.gif\" alt=\"p\"/><iframe src=\"file:///etc/passwd\">"
               "</iframe><a href=\"javascript:alert(2)\">j</a><a href=\"https://example.org/\">w</a>"
               "<div style=\"background:url(http://tracker.example/b.png)\">d</div>")},
      {"OEBPS/s.css", "@import url(http://tracker.example/more.css); p {background: "
                      "url('https://tracker.example/bg.png')}"},
  });
  // LoadImages changes how a chapter's markup is passed on, so both settings are run against the
  // same lists.
  for (const bool images : {true, false}) {
    SCOPED_TRACE(images);
    InitCssEngine();
    TEPUBDocument d;
    d.LoadImages = images;
    d.LoadfromBytes(TBytes(zip.begin(), zip.end()));
    const std::string html = U8(d.AsHTML());
    // The leading space in " src=\"http" matters: without it the pattern would also match inside
    // data-src, which is expected to be present.
    for (const char* gone : {"<script", "alert(1)", "<iframe", "/etc/passwd", "onclick", "javascript:",
                             " src=\"http", "url(http", "url('http", "@import"})
      EXPECT_FALSE(Has(html, gone)) << gone << "\n" << html;
    // The picture's address moves from src to data-src, so it is kept without being fetched, and
    // an ordinary https link keeps its href.
    for (const char* kept : {"Text", "alt=\"p\"", "data-src=\"http://tracker.example/p.gif\"",
                             "href=\"https://example.org/\""})
      EXPECT_TRUE(Has(html, kept)) << kept << "\n" << html;
  }
}

TEST(EPUBDocument, TextModeAndItsCallback) {
  const std::string zip = archtest::Zip({
      {"OEBPS/content.opf", Package({{"a", "a.xhtml", "application/xhtml+xml"},
                                     {"b", "b.xhtml", "application/xhtml+xml"}},
                                    {"a", "b"})},
      {"OEBPS/a.xhtml", Chapter("<p>First <em>chap</em>ter</p>")},
      {"OEBPS/b.xhtml", Chapter("<p>Second</p>")},
  });
  auto d = Load(zip, true);
  // After a load in text mode the HTML builder is still empty; the text is made when AsText is
  // called.
  EXPECT_EQ(d->Builder().TotalLength(), 0);
  const std::string text = U8(d->AsText(nullptr));
  // "First <em>chap</em>ter" must come out as "First chapter": an inline element puts no space or
  // break into a word.
  EXPECT_TRUE(Has(text, "First chapter"));
  EXPECT_LT(text.find("First"), text.find("Second"));
  EXPECT_FALSE(Has(text, "Head title"));

  int calls = 0;
  auto stop = Load(zip, true);
  // The callback returns false at its first call, as 1 < 1 does not hold. That ends the
  // conversion, and the result is empty rather than the part done so far.
  EXPECT_EQ(U8(stop->AsText([&](void*, StringView) { return ++calls < 1; })), "");
  EXPECT_EQ(calls, 1);
  int seen = 0;
  auto all = Load(zip, true);
  EXPECT_FALSE(all->AsText([&](void*, StringView) { return ++seen > 0; }).empty());
  // One call for each of the two chapters.
  EXPECT_EQ(seen, 2);
}

// The chapter lies in OEBPS/Text, so "../Images/p.png" leads to OEBPS/Images/p.png.
// "../../../../cover.png" climbs further than there are folders and ends at cover.png in the root.
// The other two addresses lead to no member.
const std::string kPictureBook = archtest::Zip({
    {"META-INF/container.xml", Container("OEBPS/content.opf")},
    {"OEBPS/content.opf", Package({{"c", "Text/c1.xhtml", "application/xhtml+xml"}}, {"c"})},
    {"OEBPS/Text/c1.xhtml",
     Chapter("<p><img src=\"../Images/p.png\"/><img src=\"./../Images/none.png\"/>"
             "<img src=\"http://example.com/x.png\"/><img src=\"../../../../cover.png\"/></p>"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
             "<image xlink:href=\"../Images/p.png\"/></svg>")},
    {"OEBPS/Images/p.png", kPNG},
    {"cover.png", "GIF89a cover"},
});

TEST(EPUBDocument, PicturesResolveAgainstTheChapterFolder) {
  const std::string html = U8(Load(kPictureBook)->AsHTML());
  // An img gets the type image/bitmap whatever the picture is, PNG or GIF; the image element of an
  // SVG is treated differently, as the last check shows.
  EXPECT_TRUE(Has(html, "src=\"data:image/bitmap;base64," + U8(BytesToBase64(kPNG)) + "\"")) << html;
  // ".." never leaves the archive: the cover at the root is found.
  EXPECT_TRUE(Has(html, "src=\"data:image/bitmap;base64," + U8(BytesToBase64(std::string("GIF89a cover")))))
      << html;
  // Addresses that name no member stay as written, and the chapter is not lost.
  EXPECT_TRUE(Has(html, "src=\"./../Images/none.png\"")) << html;
  EXPECT_TRUE(Has(html, "src=\"http://example.com/x.png\"")) << html;
  // The SVG picture carries its real media type.
  EXPECT_TRUE(Has(html, "xlink:href=\"data:image/png;base64,")) << html;
}

TEST(EPUBDocument, LinkedPicturesComeBackThroughGetImageData) {
  auto d = Load(kPictureBook, false, false);
  const std::string html = U8(d->AsHTML());
  // With embedding off, src becomes ImagePrefix and a name relative to the package folder:
  // OEBPS/Images/p.png is written as Images/p.png. The cover lies outside that folder, so its name
  // starts with "/" and counts from the root of the archive.
  EXPECT_TRUE(Has(html, "src=\"img?Images/p.png\"")) << html;
  EXPECT_TRUE(Has(html, "loading=\"lazy\"")) << html;
  EXPECT_TRUE(Has(html, "src=\"img?/cover.png\"")) << html;
  EXPECT_TRUE(Has(html, "src=\"./../Images/none.png\"")) << html;
  // GetImageData takes what follows the prefix in src, in both forms. It normalizes the path
  // first, so "Text/../Images/p.png" finds the same member, and a name without a member gives
  // empty bytes, not an exception.
  const TBytes p = d->GetImageData(u"Images/p.png");
  EXPECT_EQ(std::string(p.begin(), p.end()), kPNG);
  const TBytes c = d->GetImageData(u"/cover.png");
  EXPECT_EQ(std::string(c.begin(), c.end()), "GIF89a cover");
  EXPECT_EQ(d->GetImageData(u"Text/../Images/p.png").size(), kPNG.size());
  EXPECT_TRUE(d->GetImageData(u"Images/none.png").empty());
}

TEST(EPUBDocument, FontFacesResolveAgainstTheStyleSheetFolder) {
  const std::string woff = "wOFF fake font bytes";
  // Paths in the sheet count from OEBPS/Styles, so "../Fonts/w.woff" is OEBPS/Fonts/w.woff.
  // Counted from the package folder it would be Fonts/w.woff in the root, which doesn't exist.
  const std::string zip = archtest::Zip({
      {"META-INF/container.xml", Container("OEBPS/content.opf")},
      {"OEBPS/content.opf", Package({{"s", "Styles/style.css", "text/css"},
                                     {"c", "c.xhtml", "application/xhtml+xml"}},
                                    {"c"})},
      {"OEBPS/Styles/style.css",
       "@font-face { font-family: W; src: url(\"../Fonts/w.woff\") }\n"
       "@font-face { font-family: M; src: url(../Fonts/missing.ttf) }\n"
       "@font-face { font-family: B; src: url(../Fonts/bad.ttf) }\n"
       "p { margin: 0 }"},
      {"OEBPS/Fonts/w.woff", woff},
      {"OEBPS/Fonts/bad.ttf", "not a font"},
      {"OEBPS/c.xhtml", Chapter("<p>x</p>")},
  });
  const std::string html = U8(Load(zip)->AsHTML());
  // The unwrapped form of Base64 is expected, so the font's address has no line breaks inside the
  // style sheet.
  EXPECT_TRUE(Has(html, "data:font/woff;base64," + U8(BytesToBase64NoWrap(woff)))) << html;
  EXPECT_TRUE(Has(html, "format( 'woff')")) << html;
  // A font that has no member, and one whose bytes are no font, keep their file names in the
  // sheet, and the load goes on.
  EXPECT_TRUE(Has(html, "missing.ttf")) << html;
  EXPECT_TRUE(Has(html, "bad.ttf")) << html;
  // Fonts stay out with LoadFonts off: the sheet goes in as written.
  InitCssEngine();
  auto d = std::make_unique<TEPUBDocument>();
  d->LoadFonts = false;
  d->LoadfromBytes(TBytes(zip.begin(), zip.end()));
  EXPECT_TRUE(Has(U8(d->AsHTML()), "src: url(\"../Fonts/w.woff\")"));
}

TEST(EPUBDocument, RefusesWhatIsNoBook) {
  EXPECT_THROW(Load("not a zip"), EZipReadError);
  // A compound file signature followed by 512 zero bytes is reported as an encrypted file, not as
  // a broken zip. Nothing else in it is valid, so the signature decides.
  std::string cdf("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  cdf.append(512, '\0');
  EXPECT_THROW(Load(cdf), EHtOfficeFileEncrypted);
}

}  // namespace
}  // namespace ht
