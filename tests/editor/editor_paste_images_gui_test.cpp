// Pictures and metafiles from the clipboard, style blocks and office pictures
// of pasted HTML, and the edit schema asked the same way by paste, typing,
// tagging and block joins.
#include <QBuffer>
#include <QImage>
#include <QTest>

#include "canvas/document_converter.h"
#include "clipboard_fixture.h"
#include "core/encoding/base64.h"
#include "core/system/clipboard.h"
#include "css/element_style.h"
#include "test_util.h"

namespace httest {
namespace {

using namespace ht;

// Encodes a 3 by 2 image of a single colour in the format that Qt knows by the given name. The
// result is binary data kept in a std::string, zero bytes included, because the clipboard items of
// the fixture are strings.
std::string EncodedQImage(const char* Format) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(200, 10, 10));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer writes straight into bytes, so it has to be open for writing before save, and bytes
  // holds the encoded picture once save returns.
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, Format);
  return bytes.toStdString();
}

// Copies by iterators and not as a C string, so a zero byte inside a picture doesn't cut it short.
TBytes Bytes(const std::string& S) {
  return TBytes(S.begin(), S.end());
}

// A converter that turns any metafile into one small SVG, counting calls.
struct FakeMetafileConverter : IHtImageConverter {
  int Calls = 0;
  // The length of the incoming data goes into the SVG, so a test can tell from the pasted markup
  // which bytes reached the converter: "EMF!" gives data-bytes="4".
  String EMFtoSVG(void*, TBytes& PictData, int32_t, int32_t, StringView, bool) override {
    ++Calls;
    return u"<svg width=\"8\" height=\"8\" data-bytes=\"" + IntToStr(int32_t(PictData.size())) +
           u"\"></svg>";
  }
};

// The image converter is registered on the class THtDocumentConverter, not on an editor, so it
// outlives a single test. This fixture starts a test with none registered and afterwards puts back
// the one it found.
struct PasteFixture : MemoryClipboardFixture {
  std::shared_ptr<IHtImageConverter> SavedConverter;
  void SetUp() override {
    MemoryClipboardFixture::SetUp();
    // Has to be read before the unregistering below, or the converter that was there would be
    // lost.
    SavedConverter = THtDocumentConverter::ImageConverter();
    THtDocumentConverter::UnRegisterImageConverter();
  }
  void TearDown() override {
    // Drops whatever converter the test left behind. The saved one is registered again only if
    // there was one, so an empty place stays empty.
    THtDocumentConverter::UnRegisterImageConverter();
    if (SavedConverter) THtDocumentConverter::RegisterImageConverter(SavedConverter);
    MemoryClipboardFixture::TearDown();
  }
};

// Pastes each clipboard content between "ab" and "cd". The resulting body shows which of the
// offered formats was preferred and in what form a picture is stored.
TEST_F(PasteFixture, PicturesFromTheClipboard) {
  const std::string png = EncodedQImage("PNG");
  // A picture is stored under its own type, its data on one line.
  const std::string pngUrl = "data:image/png;base64," + U8(BytesToBase64NoWrap(Bytes(png)));
  // Items maps a MIME type to its raw bytes. Events, where set, installs handlers on the editor of
  // the case. With Prefix set, Expected is just a piece of the body: the PNG made from a bitmap is
  // known by the encoded PNG signature alone, since the rest depends on the encoder.
  const struct {
    const char* Name;
    std::map<std::string, std::string> Items;
    std::function<void(THtmlEditor&)> Events;
    std::string Expected;  // the body, or the start of the picture's data URL after "src=\""
    bool Prefix;
  } cases[] = {
      {"a PNG is embedded as it is",
       {{"image/png", png}},
       nullptr,
       "<p>ab<img src=\"" + pngUrl + "\"/>cd</p>",
       false},
      {"a picture wins over the HTML beside it",
       {{"image/png", png}, {"text/html", "<b>html</b>"}},
       nullptr,
       "<p>ab<img src=\"" + pngUrl + "\"/>cd</p>",
       false},
      {"a bitmap goes in as PNG",
       {{"image/bmp", EncodedQImage("BMP")}},
       nullptr,
       "data:image/png;base64,iVBORw0KGgo",
       true},
      {"JPEG before PNG",
       {{"image/png", png}, {"image/jpeg", "\xFF\xD8\xFF"}},
       nullptr,
       // Three bytes are no picture of a type known.
       "<p>ab<img src=\"data:image/bitmap;base64,/9j/\"/>cd</p>",
       false},
      {"the picture event rewrites the bytes",
       {{"image/png", png}},
       [](THtmlEditor& E) {
         // The picture's type is worked out after this event has run. The bytes 1, 2, 3 encode to
         // AQID and match no known type, so the address says image/bitmap although the clipboard
         // offered a PNG.
         E.OnPrepareClipboardImage = [](THtmlEditor*, TBytes& B) { B = {1, 2, 3}; };
       },
       "<p>ab<img src=\"data:image/bitmap;base64,AQID\"/>cd</p>",
       false},
      {"a handler that takes the picture",
       {{"image/png", png}, {"text/plain", "t"}},
       [](THtmlEditor& E) {
         // Handled ends the whole paste: the plain text "t" beside the picture isn't used as a
         // fallback, and the body stays "abcd".
         E.OnPrepareClipboardImageEx = [](THtmlEditor*, TBytes&, bool& Handled) { Handled = true; };
       },
       "<p>abcd</p>",
       false},
      {"RTF beside a picture wins",
       {{"image/png", png}, {"text/rtf", "{\\rtf1\\ansi rtf}"}},
       nullptr,
       "rtf",
       true},
      {"a metafile without a converter: the text",
       {{"image/emf", "EMF"}, {"text/plain", "t"}},
       nullptr,
       "<p>abtcd</p>",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    // Handlers must be in place before the paste. A case without any leaves Events null, and
    // calling an empty std::function would throw.
    if (c.Events) c.Events(*Ed);
    Load("<p>ab|cd</p>");
    // Emptied so that the count of 1 expected below stands for the paste alone.
    Ed->History->Clear();
    Clip->Items = c.Items;
    Ed->PastefromClipboard();
    const std::string body = BodyHtml();
    if (c.Prefix)
      EXPECT_NE(body.find(c.Expected), std::string::npos) << body;
    else
      EXPECT_EQ(body, c.Expected);
    // A body that still reads "abcd" took nothing in, as when a handler keeps the picture, so
    // there is no step to undo. Otherwise the paste has to be exactly one history entry, and a
    // single Undo has to take it back whole.
    if (body != "<p>abcd</p>") {
      EXPECT_EQ(Ed->History->Count(), 1);
      Ed->Undo();
      EXPECT_EQ(BodyHtml(), "<p>abcd</p>");
    }
  }
}

TEST_F(PasteFixture, MetafilesThroughTheConverter) {
  auto conv = std::make_shared<FakeMetafileConverter>();
  THtDocumentConverter::RegisterImageConverter(conv);
  Load("<p>ab|cd</p>");
  // The metafile wins over the PNG beside it. The expected attributes stand in alphabetical order
  // although the converter writes width first, so the SVG is compared as the editor writes it out,
  // not as the converter returned it.
  Clip->Items = {{"image/emf", "EMF!"}, {"image/png", EncodedQImage("PNG")}};
  Ed->PastefromClipboard();
  EXPECT_EQ(BodyHtml(), "<p>ab<svg data-bytes=\"4\" height=\"8\" width=\"8\"></svg>cd</p>");
  // RTF beside the metafile: the RTF.
  Load("<p>ab|cd</p>");
  Clip->Items = {{"image/wmf", "WMF"}, {"text/rtf", "{\\rtf1\\ansi words}"}};
  Ed->PastefromClipboard();
  EXPECT_EQ(BodyHtml().find("svg"), std::string::npos) << BodyHtml();
  EXPECT_NE(BodyHtml().find("words"), std::string::npos) << BodyHtml();
  // The one call comes from the first paste. Pasting the RTF must not run a conversion whose
  // result nobody uses.
  EXPECT_EQ(conv->Calls, 1);
  // A converter with nothing to give: the next format.
  THtDocumentConverter::UnRegisterImageConverter();
  THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  Load("<p>ab|cd</p>");
  Clip->Items = {{"image/emf", "EMF"}, {"text/plain", "t"}};
  // Called directly, the metafile paste reports that it put nothing in. It must also leave the
  // document alone, because the full paste that follows works on the same text and has to give
  // "abtcd".
  EXPECT_FALSE(Ed->PasteMetafile());
  Ed->PastefromClipboard();
  EXPECT_EQ(BodyHtml(), "<p>abtcd</p>");
}

// Works in two stages: PrepareClipboardHTML cuts the page down to its fragment and finds a place
// for the rules of its style block, then AddHTMLAtCursor inserts the fragment. Wherever the rules
// went, the pasted span has to end up red.
TEST_F(EditorFixture, PastedStyleBlocks) {
  const std::string block =
      "<html><head><style>.x{color:#ff0000}</style></head><body>\r\n<!--StartFragment-->"
      "<span class=x>r</span><!--EndFragment-->\r\n</body></html>";
  const struct {
    const char* Name;
    const char* Page;
    bool Option;
    const char* Schema;
    const char* StyleText;  // the document's first style element's text, "" for none
    const char* Fragment;   // what the cleaning gives
  } cases[] = {
      {"a new style element before the body", "<html><body><p>ab|cd</p></body></html>", true,
       nullptr, ".x{color:#ff0000}", "<span class=x>r</span>"},
      {"rules only without a body element", "<p>ab|cd</p>", true, nullptr, "",
       "<span class=x>r</span>"},
      {"added to the document's own", "<style>p{margin:0}</style><p>ab|cd</p>", true, nullptr,
       "p{margin:0}.x{color:#ff0000}", "<span class=x>r</span>"},
      // Without the option the rules go to the pasted elements themselves.
      {"on the pasted element without the option", "<p>ab|cd</p>", false, nullptr, "",
       "<span class=\"x\" style=\"color: #ff0000;\">r</span>"},
      {"rules only where the schema refuses the element", "<html><body><p>ab|cd</p></body></html>",
       true,
       "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"html\">"
       "<xs:complexType><xs:choice><xs:element ref=\"body\"/></xs:choice></xs:complexType>"
       "</xs:element></xs:schema>",
       "", "<span class=x>r</span>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    if (c.Schema) Ed->SetEditSchema(Utf8ToString(c.Schema));
    Ed->SetOptions(c.Option ? THtEditorOptions{THtEditorOption::eoEmbedPastedStyles}
                            : THtEditorOptions{});
    Load(c.Page);
    String h = Utf8ToString(block);
    // Rewrites h in place and also changes the document: a new or extended style element is there
    // before the fragment itself is inserted, which is why it is looked up right after this call.
    Ed->PrepareClipboardHTML(h);
    EXPECT_EQ(U8(h), c.Fragment);
    auto* style = static_cast<TElement*>(Doc().FindNode(u"style"));
    // The rules may be held as inner text or as the element's content, so the content is read when
    // the inner text is empty. Without a style element the text compared is empty.
    EXPECT_EQ(style ? U8(style->GetInnerText().empty() ? String(style->Content().View())
                                                       : style->GetInnerText())
                    : std::string(),
              c.StyleText);
    if (style) {
      EXPECT_TRUE(style->HasAsParent(Body()->Parent()));
    }
    Ed->AddHTMLAtCursor(h);
    Ed->Refresh(true);
    TElement* x = nullptr;
    // There is no break, so x is the last element of that class. Load's page has none, which
    // leaves the pasted span.
    for (TElement* e = Body(); e; e = e->NextElement())
      if (e->GetAttribute(u"class") == u"x") x = e;
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->BaseStyle(), nullptr);
    // Opaque red, with alpha in the top byte, from the rule's #ff0000. This also covers the cases
    // without a style element, where the rule has to reach the span in another way.
    EXPECT_EQ(x->BaseStyle()->Color(), 0xFFFF0000u);
  }
}

TEST_F(EditorFixture, OfficePicturesBecomePictures) {
  auto conv = std::make_shared<FakeMetafileConverter>();
  const struct {
    const char* Name;
    const char* Html;
    bool Embed;
    const char* Expected;
  } cases[] = {
      {"resolved against the source, with its title and the shape's size",
       "SourceURL:https://h/p/a.html\r\n<!--StartFragment--><v:shape style=\"width:20pt;"
       "height:10pt;position:absolute\"><v:imagedata src=\"a.png\" o:title=\"pic\"/></v:shape>"
       "<!--EndFragment-->",
       false,
       "<v:shape style=\"width:20pt;height:10pt;position:absolute\"><img alt=\"pic\" "
       "src=\"https://h/p//a.png\" style=\"width: 20pt; height: 10pt;\"/></v:shape>"},
      {"an address without a base stays", "<v:imagedata src=\"file:///C:/x.png\"/>", false,
       "<img src=\"file:///C:/x.png\"/>"},
      {"a fetched metafile goes through the converter",
       "<p>a<v:imagedata src=\"https://h/m.emz\" o:title=\"\"/>b</p>", true,
       "<p>a<svg data-bytes=\"3\" height=\"8\" width=\"8\"></svg>b</p>"},
      {"a fetched picture is embedded", "<v:imagedata src=\"https://h/m.png\"/>", true,
       "<img src=\"data:image/bitmap;base64,AQID\"/>"},
      {"VML in a Word comment stays, its fallback picture is used",
       "SourceURL:https://h/p/a.html\r\n<!--StartFragment--><!--[if gte vml 1]><v:shape>"
       "<v:imagedata src=\"a.png\"/></v:shape><![endif]--><![if !vml]><img src=\"b.gif\">"
       "<![endif]><!--EndFragment-->",
       false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    // Gives the same three bytes for any address. That explains data-bytes="3" in the metafile
    // case, and AQID with the type image/bitmap for an address ending in .png: the type follows
    // the bytes, not the name.
    Ed->OnGetImage = [](THtDocument*, StringView, TElement*) { return TBytes{1, 2, 3}; };
    THtDocumentConverter::RegisterImageConverter(conv);
    Ed->SetOptions(c.Embed ? THtEditorOptions{THtEditorOption::eoEmbedPastedImages}
                           : THtEditorOptions{});
    String h = Utf8ToString(c.Html);
    Ed->PrepareClipboardHTML(h);
    // This test doesn't run on PasteFixture, whose TearDown would remove the converter, so it does
    // so itself as soon as the call is done.
    THtDocumentConverter::UnRegisterImageConverter();
    if (c.Expected) {
      EXPECT_EQ(U8(h), c.Expected);
    } else {
      // Looks for two pieces and not the whole text. The fallback picture's address is resolved
      // against SourceURL, while the one inside the comment keeps its relative a.png, so the
      // comment's VML wasn't converted.
      EXPECT_NE(U8(h).find("<img src=\"https://h/p//b.gif\"/>"), std::string::npos) << U8(h);
      EXPECT_NE(U8(h).find("<v:imagedata src=\"a.png\"/>"), std::string::npos) << U8(h);
    }
  }
}

// A whole page is reduced to what its body holds, while a bare fragment keeps even its leading
// meta element. A javascript address becomes "#" also under the namespaced attribute name
// xlink:href.
TEST_F(EditorFixture, WholePagesAndNamespacedAddresses) {
  const struct {
    const char* Html;
    const char* Expected;
  } cases[] = {
      // A page without markers: its body's content, without meta and title.
      {"<!DOCTYPE html><html><head><meta charset=utf-8><title>t</title>"
       "<style>p{}</style></head><body lang=en><p>a</p><meta name=x><p>b</p></body></html>",
       "<p>a</p><p>b</p>"},
      {"<meta charset='utf-8'><p>web</p>", "<meta charset='utf-8'><p>web</p>"},
      {"<svg><a xlink:href=\"javascript:alert(1)\">x</a></svg>",
       "<svg><a xlink:href=\"#\">x</a></svg>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Html);
    String h = Utf8ToString(c.Html);
    Ed->PrepareClipboardHTML(h);
    EXPECT_EQ(U8(h), c.Expected);
  }
}

// A paragraph takes no block a browser would close it at: the paste splits it
// (one block's content continues the paragraph, as for a pasted paragraph).
TEST_F(EditorFixture, BlocksAParagraphCannotHoldSplitIt) {
  // With the caret between "ab" and "cd", a single div gives up its text to the first half, and
  // "cd" becomes a paragraph of its own. Two divs both stay as blocks between the halves. The
  // section goes, but the paragraph inside it stays.
  const struct {
    const char16_t* Fragment;
    const char* Expected;
  } cases[] = {
      {u"<div>X</div>", "<p>abX</p><p>cd</p>"},
      {u"<section><p>X</p></section>", "<p>ab</p><p>X</p><p>cd</p>"},
      {u"<details>X</details>", "<p>abX</p><p>cd</p>"},
      {u"<div>X</div><div>Y</div>", "<p>ab</p><div>X</div><div>Y</div><p>cd</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Fragment));
    Load("<p>ab|cd</p>");
    Ed->AddHTMLAtCursor(c.Fragment);
    EXPECT_EQ(BodyHtml(), c.Expected);
  }
}

// Sends one AddChar per UTF-16 unit, straight to the editor and without key events.
void TypeKeys(THtmlEditor& Ed, std::u16string_view Keys) {
  for (char16_t k : Keys) Ed.AddChar(k);
}

// A schema whose paragraphs hold bold text and spans only (no pictures, no
// italics): every road that puts an element into a paragraph asks it first.
TEST_F(EditorFixture, ASchemaRefusingPicturesIsAskedByEveryRoad) {
  // The limits apply to p alone. A div isn't declared here and may still hold an italic element,
  // which the join cases rely on.
  constexpr char16_t kSchema[] =
      u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
      u"<xs:element name=\"p\"><xs:complexType><xs:choice>"
      u"<xs:element ref=\"b\"/><xs:element ref=\"span\"/></xs:choice></xs:complexType>"
      u"</xs:element></xs:schema>";
  // In the join cases DeleteChar runs with the caret at the end of "ab" and pulls the next block's
  // content up. The refused italic stays behind and keeps its div alive; when everything may move,
  // the emptied div disappears.
  const struct {
    const char* Name;
    const char* Html;
    std::function<void(THtmlEditor&)> Run;
    const char* Expected;
  } cases[] = {
      {"paste: the picture dissolves", "<p>ab|cd</p>",
       [](THtmlEditor& E) { E.AddHTMLAtCursor(u"<img src=\"x.png\"><b>B</b>"); },
       "<p>ab<b>B</b>cd</p>"},
      {"inserting a picture: nothing", "<p>ab|cd</p>",
       [](THtmlEditor& E) {
         E.AddImageAtCursor(TBytes{1, 2, 3}, u"", u"png", u"");
       },
       "<p>abcd</p>"},
      {"typing with a pending italic: plain text", "<p>ab|cd</p>",
       [](THtmlEditor& E) {
         // Sets the pending style directly. No element exists until a character is typed, so the
         // schema has to be asked at that moment, and the character must survive as plain text
         // when the element is refused.
         E.TextStyle.fItalic = true;
         TypeKeys(E, u"x");
       },
       "<p>abxcd</p>"},
      {"typing with a pending bold: bold", "<p>ab|cd</p>",
       [](THtmlEditor& E) {
         E.TextStyle.fBold = true;
         TypeKeys(E, u"x");
       },
       "<p>ab<b>x</b>cd</p>"},
      {"tagging the selection italic: nothing", "<p>a[bc]d</p>",
       [](THtmlEditor& E) { E.TagSelection(u"i", u""); }, "<p>abcd</p>"},
      {"tagging the selection bold", "<p>a[bc]d</p>",
       [](THtmlEditor& E) { E.TagSelection(u"b", u""); }, "<p>a<b>bc</b>d</p>"},
      {"a join leaves a refused element in its block", "<p>ab|</p><div><i>c</i>d</div>",
       [](THtmlEditor& E) { E.DeleteChar(E.Current(), E.Caret.CurrentChar); },
       "<p>abd</p><div><i>c</i></div>"},
      {"a join moves what the schema allows", "<p>ab|</p><div><b>c</b>d</div>",
       [](THtmlEditor& E) { E.DeleteChar(E.Current(), E.Caret.CurrentChar); },
       "<p>ab<b>c</b>d</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    Ed->SetEditSchema(kSchema);
    Load(c.Html);
    c.Run(*Ed);
    EXPECT_EQ(BodyHtml(), c.Expected);
  }
}

}  // namespace
}  // namespace httest
