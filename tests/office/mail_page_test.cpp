// The mail page of .eml messages, its date words and the mail converters.
#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "canvas/document_converter.h"
#include "core/base/datetime.h"
#include "core/encoding/base64.h"
#include "office/mail/mail_page.h"
#include "office/office_converters.h"
#include "test_util.h"

using namespace ht;
using httest::U8;

namespace {

// Text must come with bare LF. The expected pages below show the result: body text there ends its
// lines with CR LF.
std::string Crlf(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

// The page words its date by the current day, the time zone and the locale. The fixture pins these
// three, so the expected strings hold on any day and machine.
class MailPage : public ::testing::Test {
 protected:
  // Now is noon on 2 March 2022, which makes the date in kHead, 1 March, yesterday.
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed TZ; setting the variable alone need not reach its
    // local time functions.
    tzset();
    UErrorCode err = U_ZERO_ERROR;
    // Has to be read before the locale is changed, and is copied because ICU owns the string
    // behind the pointer.
    oldLocale_ = uloc_getDefault();
    uloc_setDefault("ru_RU", &err);
    SetMailDateClock([] { return EncodeDateTime(2022, 3, 2, 12, 0, 0, 0); });
    if (!THtDocumentConverter::ImageConverter())
      THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  }
  // These settings belong to the process, not to the fixture, and would otherwise reach the tests
  // that run later.
  void TearDown() override {
    SetMailDateClock(nullptr);
    UErrorCode err = U_ZERO_ERROR;
    uloc_setDefault(oldLocale_.c_str(), &err);
    unsetenv("TZ");
    tzset();
  }
  // The page of a message, pictures linked by index unless embedded.
  String Page(const std::string& text, bool embed = false, StringView fileName = u"") {
    THtOfficeMailMessage doc;
    doc.EmbedImages = embed;
    doc.ImagePrefix = u"img:";
    const std::string bytes = Crlf(text);
    doc.LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
    // The name is set after loading and before AsHTML, which builds the attachment links from it.
    // An empty argument leaves it as it was.
    if (!fileName.empty()) doc.FileName = String(fileName);
    return doc.AsHTML();
  }
  std::string oldLocale_;
};

// Ends after the last header without the empty line, so a test can add more headers or start the
// body with a line break. The quoted comma must not split the first recipient.
const std::string kHead =
    "From: \"Ann Lee\" <ann@x.org>\nTo: \"B, A\" <a@x>, c@y\nSubject: Hello\n"
    "Date: Tue, 1 Mar 2022 10:15:00 +0000\n";

TEST_F(MailPage, HeadWithSenderDateRecipientsAndSubject) {
  const String html = Page(kHead + "\nplain body\n");
  // The whole page is compared. Recipients show the name, or the address if there is none, each
  // followed by a space.
  EXPECT_EQ(U8(html),
            "<div class=\"msg_head\"><div class=\"msg_from\">Ann Lee  <span "
            "class=\"msg_from_address\">ann@x.org</span></div><div class=\"msg_date\">Вчера в "
            "10:15:00</div><div class=\"msg_to\">B, A c@y </div><div "
            "class=\"msg_subject\">Hello</div></div><div class=\"docbody\"><div "
            "style=\"white-space:pre-wrap\">plain body\r\n</div></div>");
}

TEST_F(MailPage, HtmlPartWinsOverPlainPartsAndPlainPartsJoin) {
  const std::string both = kHead +
                           "Content-Type: multipart/alternative; boundary=b\n\n"
                           "--b\nContent-Type: text/plain\n\nplain\n"
                           "--b\nContent-Type: text/html\n\n<p>html &amp; more</p>\n--b--\n";
  const String html = Page(both);
  EXPECT_NE(html.find(u"<p>html &amp; more</p>"), String::npos);
  // Works because the word stands nowhere else on the page: neither the head nor the HTML part
  // contains it.
  EXPECT_EQ(html.find(u"plain"), String::npos);
  const std::string plains = kHead +
                             "Content-Type: multipart/mixed; boundary=b\n\n"
                             "--b\nContent-Type: text/plain\n\none <\n"
                             "--b\nContent-Type: text/plain\n\ntwo\n--b--\n";
  // The parts join inside one element in their order, and the "<" of the first is escaped.
  EXPECT_NE(Page(plains).find(u"<div style=\"white-space:pre-wrap\">one &lt;\r\ntwo\r\n</div>"),
            String::npos);
}

// The attachments count from 0 without the HTML part: a.png is 0, b.gif is 1, c.pdf is 2. The HTML
// refers to the first alone.
const std::string kPictures =
    kHead +
    "Content-Type: multipart/related; boundary=b\n\n"
    "--b\nContent-Type: text/html\n\n<p><img src=\"cid:pic1\"><img src=\"http://h/x.png\"></p>\n"
    "--b\nContent-Type: image/png; name=\"a.png\"\nContent-ID: <pic1>\n"
    "Content-Transfer-Encoding: base64\n\nAAECAw==\n"
    "--b\nContent-Type: image/gif; name=\"b.gif\"\nContent-Disposition: attachment; "
    "filename=\"b.gif\"\nContent-ID: <pic2>\nContent-Transfer-Encoding: base64\n\nBAUG\n"
    "--b\nContent-Type: application/pdf; name=\"c.pdf\"\nContent-Transfer-Encoding: base64\n\n"
    "BwgJ\n--b--\n";

TEST_F(MailPage, ReferencedPicturesAreNeitherListedNorAppended) {
  const String html = Page(kPictures, false, u"/mail/x.eml");
  EXPECT_NE(html.find(u"<img src=\"img:0\"/>"), String::npos) << U8(html);
  // A picture from the network is not fetched when the page is shown: its address is
  // kept where nothing reads it.
  EXPECT_NE(html.find(u"<img data-src=\"http://h/x.png\"/>"), String::npos);
  EXPECT_EQ(html.find(u"a.png"), String::npos);
  // This style belongs to pictures appended after the body; a picture already shown in the text
  // must not appear a second time.
  EXPECT_EQ(html.find(u"max-width:100%\" src=\"img:0\""), String::npos);
  // The unreferenced picture is linked (an attachment) and appended.
  EXPECT_NE(html.find(u"<div class=\"msg_attachment\"><a href=\"doc?name=/mail/x.eml/b.gif\"><img "
                      u"width=\"24\" height=\"24\" class=\"icon\" src=\"icons/gif.svg\"> "
                      u"b.gif</a></div>"),
            String::npos)
      << U8(html);
  EXPECT_NE(html.find(u"<div><img style=\"margin:10px; max-width:100%\" src=\"img:1\"/></div>"),
            String::npos);
  EXPECT_NE(html.find(u"doc?name=/mail/x.eml/c.pdf"), String::npos);
  // The PDF has index 2 but is no picture, so it is linked and not appended.
  EXPECT_EQ(html.find(u"src=\"img:2\"/>"), String::npos);
  // Another file name links into its folder.
  EXPECT_NE(Page(kPictures, false, u"/mail/x.txt").find(u"doc?name=/mail/b.gif"), String::npos);
}

TEST_F(MailPage, EmbeddedPicturesAndImageData) {
  const String html = Page(kPictures, true);
  // The address names image/bitmap although the part is image/png; the type of the part is not
  // carried over.
  EXPECT_NE(html.find(u"<img src=\"data:image/bitmap;base64,AAECAw==\"/>"), String::npos)
      << U8(html);
  THtOfficeMailMessage doc;
  const std::string text = Crlf(kPictures);
  doc.LoadfromBytes(TBytes(text.begin(), text.end()));
  EXPECT_EQ(doc.GetImageData(u"1"), (TBytes{4, 5, 6}));
  EXPECT_EQ(doc.GetImageData(u"x"), (TBytes{0, 1, 2, 3}));  // not a number: 0
  // An index past the last attachment gives empty data, not an exception.
  EXPECT_TRUE(doc.GetImageData(u"7").empty());
  // The header holds <pic2>, but the lookup takes the id without its angle brackets. The result is
  // an attachment index, with -1 for an unknown id.
  EXPECT_EQ(doc.FindAttachmentByCID(u"pic2"), 1);
  EXPECT_EQ(doc.FindAttachmentByCID(u"none"), -1);
  EXPECT_EQ(U8(doc.Title), "Hello");
  EXPECT_EQ(U8(doc.Author), "Ann Lee ann@x.org");
  EXPECT_EQ(U8(doc.ShortName), "Ann Lee");
}

TEST_F(MailPage, TinyPictureMessage) {
  THtOfficeMailMessage doc;
  doc.EmbedImages = false;
  doc.ImagePrefix = u"img:";
  const std::string text =
      Crlf("From: a@x\nContent-Type: image/gif\nContent-Transfer-Encoding: base64\n\nR0lG\n");
  doc.LoadfromBytes(TBytes(text.begin(), text.end()));
  // The message is itself the picture and has no attachment list entry to point to, so the page
  // uses index -1, and GetImageData takes the same number.
  EXPECT_NE(doc.AsHTML().find(u"<img src=\"img:-1\"/>"), String::npos) << U8(doc.AsHTML());
  // Without a display name the address serves as the short name.
  EXPECT_EQ(U8(doc.ShortName), "a@x");
  const TBytes gif = doc.GetImageData(u"-1");
  EXPECT_EQ(std::string(gif.begin(), gif.end()), "GIF");
}

// The body rewrite both mail readers share: pictures by content id through the
// reader's rule, and no document of its own inside the page.
TEST(MailBody, PicturesByTheReadersRuleAndNoNestedDocument) {
  const String doc = u"<html><head><style>p {color: red}</style><title>t</title></head><body "
                     u"style=\"margin: 0\"><p><img src=\"cid:a\"><img src=\"body\"><img "
                     u"src=\"cid:body\"><img src=\"x\"></p></body></html>";
  TMailPictureRule eml;
  // An empty result means "not found": the source then stays as written, as for "x", unless it is
  // "body", which becomes the picture with index -1.
  eml.FindAttachment = [](StringView Cid) { return Cid == u"a" ? String(u"i:0") : String(); };
  // The style element of the head is kept and the title dropped. The body element turns into a div
  // that keeps its style attribute.
  EXPECT_EQ(U8(MailBodyHTML(doc, u"i:", eml)),
            "<style>p {color: red}</style><div style=\"margin: 0\"><p><img src=\"i:0\"/><img "
            "src=\"i:-1\"/><img src=\"i:-1\"/><img src=\"x\"/></p></div>");
  // The store's reader: "body" alone is the single-part picture, and every other
  // content id is looked up (here: kept as a link through the prefix).
  TMailPictureRule pst;
  pst.BodyFirst = true;
  pst.FindAttachment = [](StringView Cid) { return u"i:" + String(Cid); };
  // Compared with the first rule, "cid:body" is now looked up and gives i:body, and "x" is looked
  // up even without the cid: prefix.
  EXPECT_EQ(U8(MailBodyHTML(doc, u"i:", pst)),
            "<style>p {color: red}</style><div style=\"margin: 0\"><p><img src=\"i:a\"/><img "
            "src=\"i:-1\"/><img src=\"i:body\"/><img src=\"i:x\"/></p></div>");
  // A fragment stays a fragment.
  EXPECT_EQ(U8(MailBodyHTML(u"<p>a</p>", u"i:", eml)), "<p>a</p>");
  EXPECT_EQ(U8(MailBodyHTML(u"", u"i:", eml)), "");
}

TEST_F(MailPage, DateWords) {
  struct Case {
    TDateTime When;
    const char* Text;
  };
  // Days are calendar days, not spans of 24 hours: 23:00 on 1 March is 13 hours before the pinned
  // noon and still yesterday. 28 February is two days back across the end of a month. Further off,
  // the same year gives day and month name, another year the numeric date. Zero is the first day
  // of TDateTime, which is also what a message without a date shows.
  const Case cases[] = {
      {EncodeDateTime(2022, 3, 2, 9, 5, 7, 0), "Сегодня в 09:05:07"},
      {EncodeDateTime(2022, 3, 1, 23, 0, 0, 0), "Вчера в 23:00:00"},
      {EncodeDateTime(2022, 2, 28, 1, 0, 0, 0), "Позавчера в 01:00:00"},
      {EncodeDateTime(2022, 3, 3, 1, 0, 0, 0), "Завтра в 01:00:00"},
      {EncodeDateTime(2022, 3, 4, 1, 0, 0, 0), "Послезавтра в 01:00:00"},
      {EncodeDateTime(2022, 1, 15, 8, 0, 0, 0), "15 января в 08:00:00"},
      {EncodeDateTime(2021, 12, 31, 8, 0, 0, 0), "31.12.2021 08:00:00"},
      {0, "30.12.1899 00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(MailDateText(c.When)), c.Text);
  // A message without a date.
  EXPECT_NE(Page("From: a@x\n\nx").find(u"30.12.1899 00:00:00"), String::npos);
}

TEST_F(MailPage, StyleSheet) {
  THtOfficeMailMessage doc;
  EXPECT_EQ(U8(doc.CSS()),
            ".msg_head, .msg_attachment_head {background: window; color: windowtext; "
            "border-bottom: solid #ccc 1px; padding: 10px 10px 10px 20px; font-family: Arial; "
            "font-size: 11pt; text-align: left} .msg_to {display: inline-block} .msg_subject "
            "{font-weight: bold} .MsoNormal {margin: 0 0} .docbody {background: window; padding: "
            "20px 20px} #main {text-align: left; } .msg_from_address {color: graytext} .msg_date "
            "{float:right;margin-right:10px}");
}

TEST_F(MailPage, MailConvertersRegisterInOrder) {
  // Starts from an empty registry, so the records found below come from InitOfficeConverters.
  THtDocumentConverter::Finalize();
  InitOfficeConverters();
  THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  const int32_t n = THtDocumentConverter::ConverterCount();
  int32_t eml = -1;
  for (int32_t i = 0; i < n; ++i)
    if (THtDocumentConverter::Converters(i).FileType == u"EML") eml = i;
  ASSERT_GE(eml, 0);
  // The loop below reads up to index eml + 3, so that one has to exist.
  ASSERT_LT(eml + 3, n);
  const char16_t* types[] = {u"EML", u"TBM", u"OLM", u"MBM"};
  const char16_t* masks[] = {u"*.eml", u"*.tbm", u"*.olm", u"*.mbm"};
  const char16_t* names[] = {u"Email", u"The Bat", u"Outlook", u"MBox"};
  // The four must follow one another directly, in this order.
  for (int32_t i = 0; i < 4; ++i) {
    const THtDocumentConverterRec r = THtDocumentConverter::Converters(eml + i);
    EXPECT_EQ(r.FileType, types[i]);
    EXPECT_EQ(r.FileExt, masks[i]);
    EXPECT_EQ(r.Name, names[i]);
  }
  std::istringstream in(Crlf(kHead + "\nhello\n"));
  // The type is registered as "EML"; the lookup ignores case.
  const String html = THtDocumentConverter::GetConverter(u"eml")->ConvertStream(in, {});
  EXPECT_EQ(html.find(u"<style>.msg_head"), 0u);
  EXPECT_NE(html.find(u"hello"), String::npos);
  std::istringstream olm("x");
  try {
    THtDocumentConverter::GetConverter(u"OLM")->ConvertStream(olm, {});
    // Reached when nothing was thrown. It returns from the test at once, so the two calls at the
    // end are then skipped.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"PSTMailMessage can be loaded from TagStream only");
  }
  FinalizeOfficeConverters();
  THtDocumentConverter::Finalize();
}

}  // namespace
