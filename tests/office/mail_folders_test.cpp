// Mail messages as virtual folders: body files, attachments, attached messages and
// the Attach folder of a The Bat message base.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "canvas/document_converter.h"
#include "office/mail/mail_folders.h"
#include "office/office_converters.h"
#include "test_util.h"

using namespace ht;
using httest::U8;

namespace {

// Puts a CR before every LF, so the literals below can be written with bare LF. It does not look
// for a CR that is already there: a text passed twice would end its lines with CR CR LF.
std::string Crlf(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

// Converts the text itself, so callers pass the LF form. The stream holds its own copy, and the
// argument may be a temporary.
std::unique_ptr<std::istream> Stream(const std::string& text) {
  return std::make_unique<std::istringstream>(Crlf(text));
}

// A null stream reads as "<null>", which keeps an entry without a stream apart from an entry with
// an empty one. Reading starts at the current position, so a second call on the same stream gives
// an empty string.
std::string ReadAll(std::istream* in) {
  if (!in) return "<null>";
  std::ostringstream out;
  out << in->rdbuf();
  return out.str();
}

// Must stay above kMessage: both are initialized at run time in the order of their definitions,
// and kMessage copies this one.
const std::string kInner =
    "From: inner@x\nSubject: Inner\nContent-Type: text/plain\n\ninner text\n";

// Has a plain part but no HTML part, which the checks of PartIndex depend on. The eight base64
// characters of data.bin decode to six bytes, the size the tests expect.
const std::string kMessage =
    "From: Ann <ann@x>\nTo: \"Bob B\" <bob@y>\nSubject: Outer\n"
    "Content-Type: multipart/mixed; boundary=b\n\n"
    "--b\nContent-Type: text/plain\n\nplain only\n"
    "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; "
    "filename=\"data.bin\"\nContent-Transfer-Encoding: base64\n\nAAECAwQF\n"
    "--b\nContent-Type: message/rfc822\nContent-Disposition: attachment; "
    "filename=\"fwd.eml\"\n\n" +
    kInner + "--b--\n";

// The path becomes the start of the entries' full names: /m/x.eml gives /m/x.eml/body.mbm.
std::shared_ptr<THtBaseMailMessage> Open(const std::string& text, StringView path = u"/m/x.eml") {
  return std::make_shared<THtBaseMailMessage>(nullptr, path, u"x.eml", 0, int64_t(text.size()),
                                              Stream(text));
}

TEST(MailFolders, MessageListsItsBodyAndAttachments) {
  auto msg = Open(kMessage);
  EXPECT_TRUE(msg->IsFolder());
  std::vector<std::string> names;
  // FindNext takes no argument, so the folder itself keeps the place of the enumeration; a null
  // entry ends it. The slash marks entries that are folders themselves.
  for (auto item = msg->FindFirst(); item; item = msg->FindNext())
    names.push_back(U8(item->Name()) + (item->IsFolder() ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"body.mbm", "data.bin", "fwd.eml/"}));
  auto body = msg->FindFirst();
  EXPECT_EQ(U8(body->FullName()), "/m/x.eml/body.mbm");
  // The display name without its quotes and address. A recipient without a name shows the address
  // instead, as dora@w does in the mailbox test.
  EXPECT_EQ(U8(body->Location()), "Bob B");
  // No HTML part: the body enumerated stands for no part; the one found by name falls
  // back to the plain part.
  EXPECT_EQ(static_cast<THtBaseMessageBody*>(body->AsObject())->PartIndex, -1);
  auto named = msg->Find(u"body.mbm");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(static_cast<THtBaseMessageBody*>(named->AsObject())->PartIndex, 0);
  auto data = msg->Find(u"data.bin");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->FileSize(), 6);
  // The length has to be given: the literal starts with a zero byte, and without a length the
  // string would be empty.
  EXPECT_EQ(ReadAll(data->AsStream()), std::string("\0\1\2\3\4\5", 6));
  EXPECT_EQ(msg->Find(u"none"), nullptr);
}

TEST(MailFolders, AttachedMessageIsAFolderWithItsOwnBody) {
  auto msg = Open(kMessage);
  auto fwd = msg->Find(u"fwd.eml");
  ASSERT_NE(fwd, nullptr);
  ASSERT_TRUE(fwd->IsFolder());
  EXPECT_EQ(U8(fwd->FullName()), "/m/x.eml/fwd.eml");
  // Compares pointers: the attached message must refer to the very object it was found in, not to
  // an equal one.
  EXPECT_EQ(fwd->Owner(), msg);
  auto* inner = static_cast<THtBaseMailMessage*>(fwd->AsObject());
  EXPECT_EQ(U8(inner->Msg().Subject()), "Inner");
  auto body = fwd->FindFirst();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(U8(body->Name()), "body.mbm");
  EXPECT_EQ(U8(body->AsText()), "inner text");
  EXPECT_EQ(fwd->FindNext(), nullptr);
}

TEST(MailFolders, BodyFileRendersTheFolderMessage) {
  auto msg = Open(kMessage);
  auto body = msg->Find(u"body.mbm");
  std::istream* in = body->AsStream();
  ASSERT_NE(in, nullptr);
  // The body file's stream carries a link to its message in FOwner. The cast is checked because
  // the rendering below relies on that type.
  auto* clone = dynamic_cast<TStreamClone*>(in);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->FOwner, msg.get());
  THtMBoxMailMessage doc;
  // The registry is static and shared by the tests of one process, so a converter is registered
  // when no earlier test has left one.
  if (!THtDocumentConverter::ImageConverter())
    THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  doc.LoadfromStream(*in);
  const String html = doc.AsHTML();
  EXPECT_NE(html.find(u"msg_subject\">Outer"), String::npos);
  EXPECT_NE(html.find(u"plain only"), String::npos);
  // data.bin and fwd.eml count as attachments, the plain text part does not. The assertion stops
  // the test before Attachments[0] is read from a shorter list.
  ASSERT_EQ(doc.Attachments.size(), 2u);
  EXPECT_EQ(doc.Attachments[0].Data.size(), 6u);
  // The folder's message keeps its bytes.
  EXPECT_EQ(msg->Msg().Parts[1].RawContent.size(), 6u);
  // A stream of its own is read as a message.
  THtMBoxMailMessage plain;
  std::istringstream text(Crlf(kInner));
  plain.LoadfromStream(text);
  EXPECT_NE(plain.AsHTML().find(u"inner text"), String::npos);
}

// Lays out a message base on disk: an Attach folder with one file, a mail folder two levels deep,
// and a file outside Attach that attachment names try to reach.
class BatFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = httest::TempDir() + "bat/";
    std::filesystem::create_directories(base_ + "Attach");
    std::filesystem::create_directories(base_ + "Inbox/box");
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // a test reads them.
    std::ofstream(base_ + "Attach/scan.bin", std::ios::binary) << "SCANNED";
    // Lies where ../secret.bin leads from Attach. Since the file exists, a null stream in the test
    // shows that the name was refused, not that nothing was there.
    std::ofstream(base_ + "secret.bin", std::ios::binary) << "SECRET";
  }
  std::string base_;
};

TEST_F(BatFolders, AttachmentsComeFromTheAttachFolderOnly) {
  // The attachment parts have empty bodies, so whatever bytes they yield must come from disk. The
  // names are a plain one, two that climb with "..", and an absolute path.
  const std::string text =
      "From: a@x\nSubject: Bat\nContent-Type: multipart/mixed; boundary=b\n\n"
      "--b\nContent-Type: text/html\n\n<p>hi</p>\n"
      "--b\nContent-Type: application/octet-stream; name=\"scan.bin\"\n\n\n"
      "--b\nContent-Type: application/octet-stream; name=\"../secret.bin\"\n\n\n"
      "--b\nContent-Type: application/octet-stream; name=\"../../etc/passwd\"\n\n\n"
      "--b\nContent-Type: application/octet-stream; name=\"" +
      base_ + "secret.bin\"\n\n\n--b--\n";
  auto msg = std::make_shared<THtBatMessage>(nullptr, Utf8ToString(base_ + "Inbox/box/msg"), u"msg",
                                             0, int64_t(text.size()), Stream(text));
  EXPECT_EQ(U8(msg->AttachmentPath()), base_ + "Attach/");
  std::vector<std::string> names, bytes;
  for (auto item = msg->FindFirst(); item; item = msg->FindNext()) {
    names.push_back(U8(item->Name()));
    // The body is left out, so bytes[0] belongs to the first attachment while names[0] is the
    // body. A refused name still makes an entry, hence four results.
    if (item->Name() != u"body.tbm") bytes.push_back(ReadAll(item->AsStream()));
  }
  EXPECT_EQ(names[0], "body.tbm");
  ASSERT_EQ(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], "SCANNED");
  EXPECT_EQ(bytes[1], "<null>");
  EXPECT_EQ(bytes[2], "<null>");
  EXPECT_EQ(bytes[3], "<null>");
  // The HTML part is part 0 and is chosen in the enumeration too; without an HTML part the
  // enumerated body has -1.
  EXPECT_EQ(static_cast<THtBaseMessageBody*>(msg->FindFirst()->AsObject())->PartIndex, 0);
  msg->Answered = msg->HasAttachment = true;
  EXPECT_EQ(U8(msg->StateFlags()), "answered hasattachment");
  EXPECT_EQ(U8(msg->FindFirst()->StateFlags()), "answered hasattachment");
}

TEST_F(BatFolders, MessageBaseFiles) {
  const String attach = Utf8ToString(base_ + "Attach/");
  EXPECT_EQ(ReadMessageBaseFile(attach, u"scan.bin").size(), 7u);
  EXPECT_EQ(ReadMessageBaseFile(attach, u"sub/scan.bin").size(), 7u);  // by its base name
  // a/../scan.bin and the drive path end in a name that Attach does hold, so their empty results
  // show that the whole path is judged before the base name is taken.
  for (const char16_t* bad : {u"../secret.bin", u"..", u"a/../scan.bin", u"/etc/passwd", u"",
                              u"C:\\x\\scan.bin", u"missing.bin"})
    EXPECT_TRUE(ReadMessageBaseFile(attach, bad).empty()) << U8(bad);
  // The tiny picture of a message body comes from the Attach folder by its name.
  THtBatMailMessage doc;
  if (!THtDocumentConverter::ImageConverter())
    THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  const std::string text = Crlf("From: a@x\nContent-Type: image/png; name=\"scan.bin\"\n\n\n");
  doc.LoadfromBytes(TBytes(text.begin(), text.end()));
  // Set after loading, as the bytes carry no path. SetUp makes none of the folders a, b and c: the
  // Attach folder is found from the path's text.
  doc.FileName = Utf8ToString(base_ + "a/b/c/msg");
  const TBytes pic = doc.GetImageData(u"-1");
  EXPECT_EQ(std::string(pic.begin(), pic.end()), "SCANNED");
}

TEST(MailFolders, ParsePathOpensAMessageFile) {
  const std::string path = httest::TempDir() + "open.eml";
  std::ofstream(path, std::ios::binary) << Crlf(kMessage);
  auto folder = THtBaseMailMessage::Class().ParsePath(Utf8ToString(path), nullptr);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(U8(folder->Name()), "open.eml");
  EXPECT_EQ(folder->FileSize(), int64_t(Crlf(kMessage).size()));
  EXPECT_NE(folder->Find(u"data.bin"), nullptr);
  // A file that cannot be opened is an exception, not a null folder.
  EXPECT_THROW(THtBaseMailMessage::Class().ParsePath(u"/no/such.eml", nullptr), Exception);
}

// A mailbox file is a folder of its messages: each is read from its place in
// the mailbox (the mailbox stream and the position filled), its body file is a
// window on the mailbox that renders the message, and its parts are entries as
// in a message file. A "From " line inside a paragraph starts no message.
TEST(MailFolders, MailboxMessagesAreReadFromTheirPlace) {
  // The last line starts with "From " but follows a line of text. A separator needs an empty line
  // before it.
  const std::string second =
      "From: Carl <carl@z>\nTo: dora@w\nSubject: Second\nContent-Type: text/plain\n\n"
      "line one\nFrom here on, no new message\n";
  const std::string first =
      "From: ann@x\nTo: bob@y\nSubject: First\nContent-Type: text/plain"
      "\n\nhello\n";
  // Written with bare LF, so sizes and offsets in the file equal those of the strings. The extra
  // line break before each later separator is the empty line it needs and belongs to no message.
  // Inside kMessage "From: inner@x" follows an empty line too, but its colon keeps it from being a
  // separator.
  const std::string box = "From ann@x Mon Jan  1 00:00:00 2024\n" + first +
                          "\nFrom carl@z Tue Jan  2 00:00:00 2024\n" + second +
                          "\nFrom eve@v Wed Jan  3 00:00:00 2024\n" + kMessage;
  const std::string path = httest::TempDir() + "inbox.mbox";
  std::ofstream(path, std::ios::binary) << box;
  auto folder = THtMailboxFolder::Class().ParsePath(Utf8ToString(path), nullptr);
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(folder->IsFolder());
  std::vector<std::string> names;
  for (auto item = folder->FindFirst(); item; item = folder->FindNext())
    names.push_back(U8(item->Name()) + " " + std::to_string(item->FileSize()));
  EXPECT_EQ(names, (std::vector<std::string>{"1.eml " + std::to_string(first.size()),
                                             "2.eml " + std::to_string(second.size()),
                                             "3.eml " + std::to_string(kMessage.size())}));
  auto two = folder->Find(u"2.eml");
  ASSERT_NE(two, nullptr);
  auto* msg = static_cast<THtBaseMailMessage*>(two->AsObject());
  EXPECT_EQ(msg->SourceStream(), nullptr);
  ASSERT_NE(msg->FFolderStream, nullptr);
  // The position is that of the first header, after the separator line.
  EXPECT_EQ(msg->FPosition, int64_t(box.find("From: Carl")));
  EXPECT_EQ(U8(msg->Msg().Subject()), "Second");
  auto body = two->Find(u"body.mbm");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(U8(body->Location()), "dora@w");
  std::istream* in = body->AsStream();
  ASSERT_NE(in, nullptr);
  // Reads the stream to its end, which is why the rendering below fetches the body file anew.
  const std::string bytes = ReadAll(in);
  EXPECT_EQ(bytes, second);
  // Rendered from the folder's message.
  auto again = two->Find(u"body.mbm");
  in = again->AsStream();
  THtMBoxMailMessage doc;
  if (!THtDocumentConverter::ImageConverter())
    THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  doc.LoadfromStream(*in);
  EXPECT_NE(doc.AsHTML().find(u"msg_subject\">Second"), String::npos);
  auto three = folder->Find(u"3.eml");
  ASSERT_NE(three, nullptr);
  EXPECT_NE(three->Find(u"data.bin"), nullptr);
  // Names count from 1 to 3 here; a number outside that range and a name without a number both
  // give null.
  EXPECT_EQ(folder->Find(u"4.eml"), nullptr);
  EXPECT_EQ(folder->Find(u"0.eml"), nullptr);
  EXPECT_EQ(folder->Find(u"x"), nullptr);
}

}  // namespace
