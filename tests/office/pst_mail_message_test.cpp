// The Outlook message view: a message of a store through its body file, rendered as
// the mail page.
#include <gtest/gtest.h>

#include <sstream>

#include "canvas/document_converter.h"
#include "core/base/datetime.h"
#include "office/office_converters.h"
#include "office/pst_fixtures.h"
#include "office/mail/pst_mail_message.h"

namespace {

using namespace ht;
using namespace pstfix;

// Open builds a store in memory, Msg finds a message in it, and Page renders that message through
// its body file. Open has to come first, as the other two use File without checking it.
class PSTMailView : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed clock keeps the pages independent of the day the tests run. TearDown takes it away
    // again, so it does not reach other tests.
    SetMailDateClock([] { return EncodeDateTime(2025, 12, 9, 12, 0, 0, 0); });
    // The image converter is registered globally and is not removed in TearDown, so it is added
    // only when none is there yet.
    if (!THtDocumentConverter::ImageConverter())
      THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  }
  void TearDown() override { SetMailDateClock(nullptr); }

  // The store of one folder "Inbox" holding the messages.
  void Open(std::vector<Message> messages) {
    Folder top;
    top.Name = u"Top";
    Folder inbox;
    inbox.Name = u"Inbox";
    inbox.Messages = std::move(messages);
    top.Children.push_back(inbox);
    File = OpenBytes(Build(top));
  }
  std::shared_ptr<TPSTMessage> Msg(int index) {
    // Open gives the top folder a single child, so the first subfolder is the Inbox.
    TPSTFolder& inbox = *File->IPMRootFolder->SubFolders[0];
    uint32_t nid = 0;
    bool ok = inbox.GetFirstMessage(nid);
    // Messages are reached by stepping from the first, so index 2 takes two steps. index must be
    // below the number of messages, because the outcome of the steps is not reported to the
    // caller.
    for (int i = 0; i < index && ok; ++i) ok = inbox.GetNextMessage(nid);
    auto m = std::make_shared<TPSTMessage>(nullptr, u"/store/Inbox/m", u"m", 0, 0, nullptr);
    m->Load(nid, File.get());
    return m;
  }
  // The page of a message through its body file.
  String Page(int index, bool embed, TPSTMailMessage& doc) {
    // The message returned by Msg is a temporary, so the body file found in it is kept in a
    // member, which holds it beyond this statement.
    Body = Msg(index)->Find(u"body.olm");
    doc.EmbedImages = embed;
    doc.ImagePrefix = u"img:";
    doc.LoadfromStream(*Body->AsStream());
    // The attachment links are built from the folder of this name, as in /store/Inbox/m/photo.jpg,
    // so it has to be set before the page is made.
    doc.FileName = u"/store/Inbox/m/body.olm";
    return doc.AsHTML();
  }

  std::shared_ptr<TPSTFile> File;
  IHtVirtualFolderPtr Body;
};

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// The order of the attachments matters to the tests: the logo has index 0, the photo 1 and the
// document 2, and these numbers appear in the picture addresses. The second recipient has no name,
// which makes the page show the address instead.
Message PictureMessage() {
  Message m;
  m.Subject = u"Pictures";
  m.FromName = u"Alice";
  m.FromAddress = u"alice@x.org";
  m.Recipients = {{u"Bob", u"bob@y.org"}, {u"", u"carol@z.org"}};
  m.HTMLBody = Text(
      "<html><body><p>See</p><img src=\"cid:logo\"><img src=\"http://h/x.png\">"
      "<img src=\"body\"></body></html>");
  Attachment logo;
  logo.Name = u"logo.png";
  logo.MimeType = u"image/png";
  logo.ContentID = u"logo";
  logo.ContentLocation = u"inline";
  logo.Data = {0x89, 'P', 'N', 'G'};
  Attachment photo;
  photo.Name = u"photo.jpg";
  photo.MimeType = u"image/jpeg";
  photo.Data = {0xFF, 0xD8};
  Attachment doc;
  doc.Name = u"report.pdf";
  doc.MimeType = u"application/pdf";
  doc.Data = {'%', 'P'};
  m.Attachments = {logo, photo, doc};
  return m;
}

TEST_F(PSTMailView, APlainFileIsRefused) {
  std::istringstream plain("not a body file");
  try {
    // A plain string stream is not the kind of stream a body file gives, so the conversion has to
    // throw. Without an exception the next line fails the test.
    THtOfficeDocument::ConvertStream(TPSTMailMessage::Class(), plain, {});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"PSTMailMessage can be loaded from TagStream only");
  }
}

TEST_F(PSTMailView, PicturesLinksAndHead) {
  Open({PictureMessage()});
  TPSTMailMessage doc;
  const String html = Page(0, false, doc);
  EXPECT_EQ(doc.Title, u"Pictures");
  EXPECT_EQ(doc.ShortName, u"Alice");
  EXPECT_EQ(doc.Author, u"Alice alice@x.org");
  // The inline cid picture is neither linked nor appended; the other picture is
  // both; the document is linked.
  EXPECT_EQ(html.find(u"logo.png"), String::npos);
  EXPECT_NE(html.find(u"doc?name=/store/Inbox/m/photo.jpg"), String::npos);
  EXPECT_NE(html.find(u"doc?name=/store/Inbox/m/report.pdf"), String::npos);
  // The number is the index of the attachment: the photo is appended as picture 1. The logo at 0
  // is already in the body, and the document at 2 is no picture.
  EXPECT_NE(html.find(u"src=\"img:1\""), String::npos);
  EXPECT_EQ(html.find(u"src=\"img:0\""), String::npos);
  EXPECT_EQ(html.find(u"src=\"img:2\""), String::npos);
  // Body pictures: by content id, the web one kept, "body" as -1.
  EXPECT_NE(html.find(u"src=\"img:logo\""), String::npos);
  EXPECT_NE(html.find(u"src=\"http://h/x.png\""), String::npos);
  EXPECT_NE(html.find(u"src=\"img:-1\""), String::npos);
  EXPECT_NE(html.find(u"Bob "), String::npos);
  EXPECT_NE(html.find(u"carol@z.org "), String::npos);
  // Picture data can be asked for by content id or by attachment index. An index past the end or
  // an unknown id gives empty data and does not throw.
  EXPECT_EQ(doc.GetImageData(u"logo"), (TBytes{0x89, 'P', 'N', 'G'}));
  EXPECT_EQ(doc.GetImageData(u"1"), (TBytes{0xFF, 0xD8}));
  EXPECT_TRUE(doc.GetImageData(u"7").empty());
  EXPECT_TRUE(doc.GetImageData(u"nothing").empty());
}

TEST_F(PSTMailView, EmbeddedPicturesAreDataAddresses) {
  Open({PictureMessage()});
  TPSTMailMessage doc;
  const String html = Page(0, true, doc);
  // The text after the comma is the Base64 form of the logo's four bytes. The address says
  // image/bitmap even though the attachment is declared as image/png.
  EXPECT_NE(html.find(u"src=\"data:image/bitmap;base64,iVBORw==\""), String::npos);
  EXPECT_EQ(html.find(u"img:logo"), String::npos);
}

TEST_F(PSTMailView, APlainTextBodyIsOneEncodedPreWrapBlock) {
  Message m;
  m.Subject = u"Plain";
  m.FromAddress = u"only@x.org";
  m.TextBody = u"a < b\r\nline";
  Open({m});
  TPSTMailMessage doc;
  const String html = Page(0, false, doc);
  // The message has no sender name, so the address serves as the short name and stands alone as
  // the author, without a leading space.
  EXPECT_EQ(doc.ShortName, u"only@x.org");
  EXPECT_EQ(doc.Author, u"only@x.org");
  // The line break stays as it is in the source, because the pre-wrap style makes the browser show
  // it. Only the markup character is encoded.
  const String block =
      u"</div><div class=\"docbody\"><div style=\"white-space:pre-wrap\">a &lt; b"
      u"\r\nline</div></div>";
  EXPECT_NE(html.find(block), String::npos) << StringToUtf8(html);
  // Encoded once: the body file's own encoded text is not used.
  EXPECT_EQ(html.find(u"&amp;lt;"), String::npos);
}

TEST_F(PSTMailView, TheOLMConverterRendersBodyFiles) {
  Open({PictureMessage()});
  // Registers the office converters, which has to happen before "OLM" is looked up.
  InitOfficeConverters();
  IHtVirtualFolderPtr body = Msg(0)->Find(u"body.olm");
  const String html =
      THtDocumentConverter::GetConverter(u"OLM")->ConvertStream(*body->AsStream(), {});
  EXPECT_NE(html.find(u"<p>See</p>"), String::npos);
  // Undoes the registration for the tests that follow. The check above is an EXPECT and not an
  // ASSERT, so this line is reached even when the check fails.
  FinalizeOfficeConverters();
}

}  // namespace
