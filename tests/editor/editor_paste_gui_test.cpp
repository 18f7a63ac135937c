// Copy, cut and save through an in-memory clipboard; pasted plain text; the
// cleaning of clipboard HTML; the edit schema of the editor.
#include <QTest>
#include <fstream>
#include <map>

#include "clipboard_fixture.h"
#include "core/system/clipboard.h"
#include "test_util.h"

namespace httest {
namespace {

using namespace ht;

// Joins the names of the clipboard's formats with spaces, in the order in which Items yields them.
// Tests compare the whole string, so a format too many fails as surely as a missing one.
struct ClipboardFixture : MemoryClipboardFixture {
  std::string Formats() {
    std::string s;
    for (const auto& [k, v] : Clip->Items) s += (s.empty() ? "" : " ") + k;
    return s;
  }
};

TEST_F(ClipboardFixture, CopyTable) {
  // Place moves the caret where the marks in Html can't put it, onto an element such as the rule
  // or the list item; it is null when the marks suffice. An empty Formats means that the copy must
  // do nothing.
  const struct {
    const char* Html;
    std::function<void(THtmlEditor&, ClipboardFixture&)> Place;
    const char* Formats;
    const char* HtmlHas;  // a piece of the "text/html" item, when there is one
  } cases[] = {
      {"<p>a[bc]d</p>", nullptr, "text/html text/plain", "bc"},
      {"<p>ab|cd</p>", nullptr, "", ""},
      {"<p>x</p><hr id=h><p>y</p>",
       [](THtmlEditor& Ed, ClipboardFixture& F) { Ed.CarettoElement(F.ById("h"), 1, true, false); },
       "text/html", "<hr id=\"h\""},
      {"<ul><li id=l>item</li></ul>",
       [](THtmlEditor& Ed, ClipboardFixture& F) { Ed.CarettoElement(F.ById("l"), 1, true, false); },
       "text/html text/plain", "<li id=\"l\">item</li>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Html);
    // The stale item tells the two outcomes apart: a copy that happens must remove it, and one
    // with nothing to copy must leave it alone.
    Clip->Items = {{"text/rtf", "stale"}};
    Load(c.Html);
    if (c.Place) c.Place(*Ed, *this);
    Ed->CopySelectiontoClipboard();
    if (*c.Formats == 0) {
      // Nothing copied: what the clipboard held stays.
      EXPECT_EQ(Formats(), "text/rtf");
      continue;
    }
    EXPECT_EQ(Formats(), c.Formats);
    // Indexing Items adds a key that is absent, so this has to come after the comparison of the
    // formats.
    EXPECT_NE(Clip->Items["text/html"].find(c.HtmlHas), std::string::npos)
        << Clip->Items["text/html"];
  }
}

// On a read-only editor cut still copies, but the document stays as it was.
TEST_F(ClipboardFixture, CutDeletesUnlessReadOnly) {
  Load("<p>a[bc]d</p>");
  Ed->SetReadOnly(true);
  Ed->CutSelectiontoClipboard();
  EXPECT_EQ(BodyHtml(), "<p>abcd</p>");
  EXPECT_EQ(Clip->Items["text/plain"], "bc");
  Ed->SetReadOnly(false);
  // Emptied so that the "bc" found below must come from the second cut and not from the first.
  Clip->Items.clear();
  Ed->CutSelectiontoClipboard();
  EXPECT_EQ(BodyHtml(), "<p>ad</p>");
  EXPECT_EQ(Clip->Items["text/plain"], "bc");
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>abcd</p>");
}

TEST_F(ClipboardFixture, KeysReachCut) {
  Load("<p>a[bc]d</p>");
  QTest::keyClick(Ed.get(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(BodyHtml(), "<p>ad</p>");
  EXPECT_EQ(Clip->Items["text/plain"], "bc");
  Load("<p>a[bc]d</p>");
  // The clipboard still holds "bc" from Ctrl+X, so here the body is what shows that Shift+Delete
  // cut the text.
  QTest::keyClick(Ed.get(), Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(BodyHtml(), "<p>ad</p>");
}

TEST_F(EditorFixture, SaveRemembersTheFile) {
  const std::string dir = httest::TempDir();
  const std::string file = dir + "saved.html";
  Load("<p>saved text</p>");
  // Loading is not enough to show that saving clears the flag, so it is raised by hand first.
  Ed->SetModified(true);
  int saves = 0;
  Ed->AfterSave = [&](auto) { ++saves; };
  Ed->SavetoFile(Utf8ToString(file));
  EXPECT_FALSE(Ed->Modified());
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(StringToUtf8(Ed->CurrentFile()), file);
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("saved text"), std::string::npos);
}

// PlainTextToHTML is static and rewrites its argument, so this needs no editor.
TEST(PlainTextToHTML, Conversions) {
  using O = THtEditorOption;
  // Two spaces become a no-break space and a plain one, as HTML would collapse them. A final line
  // break is dropped. With eoPasteTextBlockAsPara blank lines part the paragraphs and a single
  // break stays a br; a line holding just a space counts as blank, several blank lines count as
  // one, and text without a blank line gets no paragraph at all. With eoPasteTextAsPara single
  // breaks part paragraphs too.
  const struct {
    const char16_t* Text;
    THtEditorOptions Options;
    const char16_t* Html;
  } cases[] = {
      {u"a  b", {}, u"a\u00A0 b"},
      {u"l1\r\nl2\r\n", {}, u"l1<br/>l2"},
      {u"l1\r\n\r\nl2\r\nl3", {O::eoPasteTextBlockAsPara}, u"<p>l1</p><p>l2<br/>l3</p>"},
      {u"l1\r\n \r\n\r\nl2", {O::eoPasteTextBlockAsPara}, u"<p>l1</p><p>l2</p>"},
      {u"l1\r\nl2", {O::eoPasteTextBlockAsPara}, u"l1<br/>l2"},
      {u"l1\r\nl2", {O::eoPasteTextAsPara}, u"<p>l1</p><p>l2</p>"},
  };
  for (const auto& c : cases) {
    String t = c.Text;
    THtmlEditor::PlainTextToHTML(t, c.Options);
    EXPECT_EQ(StringToUtf8(t), StringToUtf8(c.Html)) << StringToUtf8(c.Text);
  }
}

TEST_F(EditorFixture, PrepareClipboardHTML) {
  using O = THtEditorOption;
  // A clipboard block whose fragment is bare rows with no table tag before it. The expected result
  // therefore has a new table with collapsed borders, where the row above it reuses the tag it
  // finds.
  const std::string block =
      THtClipboard::BuildHTMLFormat(u"<tr ><td>1</td></tr>", u"https://h/p/a.html");
  // A relative picture address is resolved against the folder of SourceURL. Clearing the
  // formatting drops class and style; a span left without attributes is unwrapped, while the one
  // with an id stays. Script elements and event attributes go, and a javascript address is
  // recognised despite its leading space and mixed case and becomes #.
  const struct {
    std::string Html;
    THtEditorOptions Options;
    const char* Expected;
  } cases[] = {
      // Rows of a spreadsheet: the table tag before the fragment is reused.
      {"<html><body><table border=1 class=t>\r\n<!--StartFragment--><tr ><td>1</td></tr>"
       "<!--EndFragment-->\r\n</table></body></html>",
       {},
       "<table border=1 class=t><tr ><td>1</td></tr></table>"},
      {StringToUtf8(Utf8ToString(block)),
       {},
       "<table style=\"border-collapse: collapse\"><tr ><td>1</td></tr></table>"},
      {"SourceURL:https://h/p/a.html\r\n<!--StartFragment--><img src=\"img.png\">"
       "<!--EndFragment-->",
       {},
       "<img src=\"https://h/p//img.png\"/>"},
      {"<p class=c style=\"color:red\"><span>a</span><span id=k>b</span></p>",
       {O::eoClearPastedFormatting},
       "<p>a<span id=\"k\">b</span></p>"},
      {"<img src=x onerror=\"alert(1)\"><script>alert(2)</script><a href=\" JavaScript:x\">l</a>",
       {},
       "<img src=\"x\"/><a href=\"#\">l</a>"},
      {"<p>plain <b>kept</b></p>", {}, "<p>plain <b>kept</b></p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Html);
    Ed->SetOptions(c.Options);
    String h = Utf8ToString(c.Html);
    Ed->PrepareClipboardHTML(h);
    EXPECT_EQ(StringToUtf8(h), c.Expected);
  }
}

TEST_F(EditorFixture, EmbeddingFetchesOnlyWebAddresses) {
  std::vector<std::string> asked;
  // Records the addresses the editor asks for, so that a request can be told from a mere change of
  // the markup.
  Ed->OnGetImage = [&](THtDocument*, StringView Url, TElement*) {
    asked.push_back(StringToUtf8(Url));
    return TBytes{1, 2, 3};
  };
  Ed->SetOptions({THtEditorOption::eoEmbedPastedImages});
  // Neither address may reach the callback. The fragment names no source address, so the relative
  // one has nothing to be resolved against and stays as it is.
  String h = u"<img src=\"file:///etc/passwd\"><img src=\"rel.png\">";
  Ed->PrepareClipboardHTML(h);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(StringToUtf8(h), "<img src=\"file:///etc/passwd\"/><img src=\"rel.png\"/>");
  h = u"<img src=\"https://h/a.png\">";
  Ed->PrepareClipboardHTML(h);
  EXPECT_EQ(asked, std::vector<std::string>{"https://h/a.png"});
  EXPECT_EQ(StringToUtf8(h), "<img src=\"data:image/bitmap;base64,AQID\"/>");
}

TEST_F(EditorFixture, EditSchema) {
  // The one child this schema lists for p is b, so b is allowed there and img is not.
  constexpr char16_t kSchema[] =
      u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
      u"<xs:element name=\"p\"><xs:complexType><xs:choice>"
      u"<xs:element ref=\"b\"/></xs:choice></xs:complexType></xs:element></xs:schema>";
  Load("<p id=p>a|b</p>");
  Ed->SetEditSchema(kSchema);
  EXPECT_TRUE(Ed->AllowsTag(ById("p"), u"b"));
  EXPECT_FALSE(Ed->AllowsTag(ById("p"), u"img"));
  // A schema that fails keeps the one installed.
  EXPECT_ANY_THROW(
      Ed->SetEditSchema(u"<xs:schema><xs:element name=\"p\"><xs:complexType>"
                        u"<xs:choice maxOccurs=\"x\"/></xs:complexType>"
                        u"</xs:element></xs:schema>"));
  EXPECT_ANY_THROW(Ed->SetEditSchema(u"not a schema"));
  // Both failed calls threw, and img is refused just as before them.
  EXPECT_FALSE(Ed->AllowsTag(ById("p"), u"img"));
}

}  // namespace
}  // namespace httest

namespace httest {
namespace {

using namespace ht;

TEST_F(EditorFixture, AddHTMLAtCursorTable) {
  using O = THtEditorOption;
  // Pasting blocks into a paragraph splits it at the caret: the first pasted one joins "ab" unless
  // eoDisableBlockJoinOnPaste is set, and "cd" becomes a paragraph of its own. Cells and
  // quotations are not split; the block goes between the two texts. A lone b keeps its tag inside
  // bold text, but a b followed by other text loses it there.
  const struct {
    const char* Name;
    const char* Html;
    const char16_t* Fragment;
    THtEditorOptions Options;
    const char* Expected;
  } cases[] = {
      {"two paragraphs: the first joins",
       "<p>ab|cd</p>",
       u"<p>X</p><p>Y</p>",
       {},
       "<p>abX</p><p>Y</p><p>cd</p>"},
      {"two paragraphs, no join",
       "<p>ab|cd</p>",
       u"<p>X</p><p>Y</p>",
       {O::eoDisableBlockJoinOnPaste},
       "<p>ab</p><p>X</p><p>Y</p><p>cd</p>"},
      {"one paragraph splits after its text",
       "<p>ab|cd</p>",
       u"<p>X</p>",
       {},
       "<p>abX</p><p>cd</p>"},
      {"one paragraph whole, no join",
       "<p>ab|cd</p>",
       u"<p>X</p>",
       {O::eoDisableBlockJoinOnPaste},
       "<p>ab</p><p>X</p><p>cd</p>"},
      {"in a cell nothing splits",
       "<table><tbody><tr><td>ab|cd</td></tr></tbody></table>",
       u"<p>X</p>",
       {},
       "<table><tbody><tr><td>ab<p>X</p>cd</td></tr></tbody></table>"},
      {"in a quotation nothing splits",
       "<blockquote>ab|cd</blockquote>",
       u"<p>X</p>",
       {},
       "<blockquote>ab<p>X</p>cd</blockquote>"},
      {"loose items get a list",
       "<p>ab|cd</p>",
       u"<li>a</li><li>b</li>",
       {},
       "<p>ab</p><ul><li>a</li><li>b</li></ul><p>cd</p>"},
      {"one b keeps its wrapper",
       "<p><b>ab|cd</b></p>",
       u"<b>X</b>",
       {},
       "<p><b>ab<b>X</b>cd</b></p>"},
      {"b and text lose it", "<p><b>ab|cd</b></p>", u"<b>X</b>y", {}, "<p><b>abXycd</b></p>"},
      {"plain text", "<p>ab|cd</p>", u"x\u00A0 y", {}, "<p>abx&nbsp; ycd</p>"},
      {"inline", "<p>ab|cd</p>", u"<i>X</i> y", {}, "<p>ab<i>X</i> ycd</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Ed->SetOptions(c.Options);
    Load(c.Html);
    // Taken from the loaded document and not from the row's Html, as serialising may spell the
    // same content differently.
    const std::string before = BodyHtml();
    // Clearing after the load makes the count below that of the paste alone: however many elements
    // it adds or splits, it must be a single undo step.
    Ed->History->Clear();
    Ed->AddHTMLAtCursor(c.Fragment);
    EXPECT_EQ(BodyHtml(), c.Expected);
    EXPECT_EQ(Ed->History->Count(), 1);
    Ed->Undo();
    EXPECT_EQ(BodyHtml(), before);
  }
}

// Under text-transform a letter may be laid out as several ("ß" upper-cased
// is "SS"): pasted text goes in where the caret stands and the caret ends
// after it, as on a plain run.
TEST_F(EditorFixture, AddHTMLAtCursorUnderLengthChangingTransform) {
  const std::string up = "<p style=\"text-transform: uppercase\">";
  // In the first row the caret follows five characters of the content, but six of the laid-out
  // "STRASSE". An offset taken from the layout would insert after the e. The last two rows repeat
  // the cases without the transform. When the paragraph is split, its second half repeats the
  // style while the pasted Y has none.
  const struct {
    std::string Html;
    const char16_t* Fragment;
    std::string Expected;
  } cases[] = {
      {up + "stra\xC3\x9F|e</p>", u"\u00DFx", up + "stra\xC3\x9F\xC3\x9Fx|e</p>"},
      {up + "a\xC3\x9F|b</p>", u"y", up + "a\xC3\x9Fy|b</p>"},
      {up + "\xC3\x9F\xC3\x9F|</p>", u"z", up + "\xC3\x9F\xC3\x9Fz|</p>"},
      {up + "a\xC3\x9F|b</p>", u"<p>X</p><p>Y</p>", up + "a\xC3\x9FX</p><p>Y|</p>" + up + "b</p>"},
      {"<p>a\xC3\x9F|b</p>", u"<p>X</p><p>Y</p>", "<p>a\xC3\x9FX</p><p>Y|</p><p>b</p>"},
      {"<p>a\xC3\x9F|b</p>", u"y", "<p>a\xC3\x9Fy|b</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Html);
    MakeEditor(true);
    Load(c.Html);
    Ed->AddHTMLAtCursor(c.Fragment);
    EXPECT_EQ(Marked(), c.Expected);
  }
}

TEST_F(EditorFixture, AddHTMLAtCursorSchemaAndTracking) {
  Ed->SetEditSchema(
      u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
      u"<xs:element name=\"p\"><xs:complexType><xs:choice>"
      u"<xs:element ref=\"b\"/></xs:choice></xs:complexType></xs:element></xs:schema>");
  Load("<p>ab|cd</p>");
  Ed->AddHTMLAtCursor(u"<i>X</i><b>Y</b>");
  // The schema does not list i under p, so that tag is dropped and its text kept; b is listed and
  // stays.
  EXPECT_EQ(BodyHtml(), "<p>abX<b>Y</b>cd</p>");

  // The schema belongs to the editor replaced here, which is why the i survives in the second
  // half. Tracking and author have to be set after this call, on the new editor.
  MakeEditor(true);
  Load("<p>ab|cd</p>");
  Ed->TrackChanges = true;
  Ed->Author = u"me";
  Ed->AddHTMLAtCursor(u"<i>X</i> y");
  // The paragraph now holds "ab", the mark and "cd". The whole paste sits in one span of class
  // _added, with its inner markup unchanged.
  EXPECT_EQ(Body()->Element(0)->Count(), 3);
  TElement* mark = Body()->Element(0)->Element(1);
  EXPECT_EQ(StringToUtf8(mark->Tag()), "span");
  EXPECT_EQ(StringToUtf8(mark->GetAttribute(u"class")), "_added");
  EXPECT_EQ(StringToUtf8(mark->GetInnerHTML()), "<i>X</i> y");
}

// With no current element there is no caret to insert at. The fragment then becomes the content of
// the body, the body is what the call returns, and the document counts as modified.
TEST_F(EditorFixture, AddHTMLIntoAnEmptyDocument) {
  Ed->SetHTML(u"");
  Ed->Refresh(false);
  ASSERT_EQ(Ed->Current(), nullptr);
  TElement* r = Ed->AddHTMLAtCursor(u"<p>X</p><p>Y</p>");
  EXPECT_EQ(BodyHtml(), "<p>X</p><p>Y</p>");
  EXPECT_EQ(r, Body());
  EXPECT_TRUE(Ed->Modified());
}

}  // namespace
}  // namespace httest

namespace httest {
namespace {

using namespace ht;

TEST_F(ClipboardFixture, PasteTakesRtfBeforeHtmlAndPictures) {
  Load("<p>ab|cd</p>");
  Clip->Items = {{"text/rtf", "{\\rtf1\\ansi rtf text}"},
                 {"image/png", "\x89PNG"},
                 {"text/html", "<b>html</b>"},
                 {"text/plain", "plain"}};
  Ed->PastefromClipboard();
  // Just the text is looked for, so the markup that the RTF conversion produces is left open.
  const std::string body = BodyHtml();
  EXPECT_NE(body.find("rtf text"), std::string::npos) << body;
  EXPECT_EQ(body.find("html"), std::string::npos) << body;
  // Undo has to restore the caret as well as the text: the next paste runs without a new load and
  // must land between b and c.
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>abcd</p>");
  // Without RTF the HTML goes in, made inert.
  Clip->Items = {{"text/html", "<b onclick=\"x()\">html</b>"}, {"text/plain", "plain"}};
  Ed->PastefromClipboard();
  EXPECT_EQ(BodyHtml(), "<p>ab<b>html</b>cd</p>");
  // Text only: encoded, its line breaks as breaks.
  Load("<p>ab|cd</p>");
  // The angle bracket must arrive as text and not open a tag, and the CR LF pair gives one br, not
  // two.
  Clip->Items = {{"text/plain", "x<y\r\nz"}};
  Ed->PastefromClipboard();
  EXPECT_EQ(BodyHtml(), "<p>abx&lt;y<br/>zcd</p>");
}

}  // namespace
}  // namespace httest
