// The MIME message reader: header block, single bodies, multiparts and recipients.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "core/encoding/base64.h"
#include "core/encoding/codepage.h"
#include "office/mail/mime_message.h"
#include "test_util.h"

using namespace ht;
using httest::U8;

namespace {

// The time zone belongs to the process, so it is set to UTC before each test and removed after it.
// That makes the hour decoded from a date header the same on every machine.
class MimeMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    // The C library keeps the zone it has already read, so tzset must follow every change of TZ
    // for the change to take effect.
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
  // Loads the message text (LF line ends become CR LF).
  void Load(const std::string& text, bool crlf = true) {
    // A CR is put before each LF, so "a\nb" reaches the reader as a, CR, LF, b. Text that already
    // has CR LF would get a second CR, and binary bodies would gain bytes, so such callers pass
    // crlf as false.
    std::string s;
    for (char c : text) {
      if (c == '\n' && crlf) s += '\r';
      s += c;
    }
    in_.str(s);
    msg_.LoadfromStream(in_, -1);
  }
  std::istringstream in_;
  THtMIMEMessage msg_;
};

TEST_F(MimeMessage, HeaderWithoutBlankLineGivesAnEmptyBody) {
  Load("Subject: only a header\nFrom: a@x\n");
  EXPECT_EQ(U8(msg_.Subject()), "only a header");
  EXPECT_EQ(U8(msg_.FromAddress()), "a@x");
  EXPECT_TRUE(msg_.Body.empty());
}

TEST_F(MimeMessage, LastReceivedFieldGivesTheDate) {
  Load(
      "Received: from a by b; Mon, 28 Feb 2022 08:00:00 +0000\n"
      "Received: from c by d; id 5; Tue, 1 Mar 2022 10:15:00 +0300\n"
      "Date: Wed, 2 Mar 2022 12:00:00 +0000\n"
      "\nbody\n");
  int32_t y, m, d, h, n, s, ms;
  // The last Received field wins: 10:15 at +0300 is 07:15 UTC on 1 March. Day 1 rules out both the
  // first Received (28) and the Date field (2). The "id 5;" before the date shows that the date
  // follows the last semicolon, not the first.
  DecodeDateTime(msg_.FReceived, y, m, d, h, n, s, ms);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(h, 7);
  EXPECT_EQ(n, 15);
  // Without Received, the Date field; a date that cannot be read leaves 0.
  THtMIMEMessage other;
  std::istringstream in("Date: nonsense\r\n\r\nx");
  other.LoadfromStream(in, -1);
  EXPECT_EQ(other.FReceived, 0);
}

TEST_F(MimeMessage, EightBitHeaderBytesUseTheLastCharsetOfTheBlock) {
  // The subject goes in as raw KOI8-R bytes, while the first charset named in the block is utf-8
  // and the last koi8-r. Header values can therefore be decoded only once the whole block has been
  // read.
  Load("Subject: " + EncodeCodePage(u"Привет", 20866) +
           "\nContent-Type: text/plain; charset=utf-8\n"
           "X-Other: charset=\"koi8-r\"\n\n" +
           "\xd0\x9f\n",
       true);
  EXPECT_EQ(U8(msg_.Subject()), "Привет");
  // The body's charset is the Content-Type's.
  EXPECT_EQ(U8(msg_.Body), "П\r\n");
}

TEST_F(MimeMessage, FoldedEncodedSubjectAndRecipients) {
  // The two encoded words hold "При" and "вет". White space between neighbouring encoded words is
  // dropped, fold included, so they join without a gap. In the To field the comma inside the
  // quotes does not split the list.
  Load(
      "Subject: =?utf-8?B?0J/RgNC4?=\n"
      "\t=?utf-8?B?0LLQtdGC?=\n"
      "To: \"B, A\" <a@x>, c@y\n"
      "\nx");
  EXPECT_EQ(U8(msg_.Subject()), "Привет");
  ASSERT_EQ(msg_.Recipients.size(), 2u);
  EXPECT_EQ(U8(msg_.Recipients[0]), "\"B, A\" <a@x>");
  EXPECT_EQ(U8(msg_.Recipients[1]), "c@y");
}

TEST_F(MimeMessage, SinglePartPictures) {
  const std::string png = "\x89PNG\r\n\x1a\n0123456789abcdef";
  Load("Content-Type: image/png; name=\"a.png\"\nContent-Transfer-Encoding: base64\n\n" +
       StringToUtf8(BytesToBase64(std::string_view(png))) + "\n");
  EXPECT_EQ(U8(msg_.Body.substr(0, 32)), "<img src=\"data:image/png;base64,");
  // The first comma ends the data URI's prefix and the next quote ends its payload. Decoding what
  // lies between must give the picture back byte for byte, including the CR LF inside the PNG
  // signature.
  const size_t b = msg_.Body.find(u",") + 1, e = msg_.Body.find(u'"', b);
  const TBytes back = Base64DecodetoBytes(StringView(msg_.Body).substr(b, e - b));
  EXPECT_EQ(std::string(back.begin(), back.end()), png);
  THtMIMEMessage tiny;
  std::istringstream in("Content-Type: image/gif\r\n\r\nR0lG\r\n");
  tiny.LoadfromStream(in, -1);
  // This body is only six bytes long and is not embedded: the tag refers to "body" instead of
  // carrying a data URI.
  EXPECT_EQ(U8(tiny.Body), "<img src=\"body\"/>");
}

TEST_F(MimeMessage, MultipartAlternativeNestedInMixedContributesInPlace) {
  Load(
      "Content-Type: multipart/mixed; boundary=\"outer\"\n\n"
      "preamble\n"
      "--outer\nContent-Type: text/plain; charset=utf-8\n\nfirst\n"
      "--outer\nContent-Type: multipart/alternative; boundary=inner\n\n"
      "--inner\nContent-Type: text/plain\n\nplain\n"
      "--inner\nContent-Type: text/html\n\n<p>html</p>\n"
      "--inner--\n"
      "--outer\nContent-Type: application/octet-stream\n"
      "Content-Disposition: attachment; filename=\"b.bin\"\n"
      "Content-Transfer-Encoding: base64\nContent-ID: <id1@x>\n\nAAEC\n"
      "--outer--\nepilogue: not a part\n");
  // The alternative container takes no entry of its own. Its two leaves stand at 1 and 2, between
  // "first" and the attachment; the preamble and the epilogue add nothing.
  ASSERT_EQ(msg_.Parts.size(), 4u);
  EXPECT_EQ(U8(msg_.Parts[0].Content), "first\r\n");
  EXPECT_EQ(U8(msg_.Parts[1].Content), "plain\r\n");
  EXPECT_EQ(U8(msg_.Parts[2].Content), "<p>html</p>\r\n");
  const THtMessagePart& a = msg_.Parts[3];
  EXPECT_EQ(U8(a.FileName), "b.bin");
  EXPECT_EQ(U8(a.CID), "id1@x");
  EXPECT_EQ(U8(a.Disposition), "attachment");
  EXPECT_FALSE(a.IsInline);
  EXPECT_FALSE(a.Decoded);
  // An encoded attachment stays undecoded until it is asked for. The reference a points into
  // Parts, so it sees the bytes that DecodePart fills in: AAEC becomes 0, 1, 2.
  msg_.DecodePart(3);
  EXPECT_EQ(a.RawContent, (TBytes{0, 1, 2}));
  EXPECT_EQ(msg_.HTMLBodyIndex(), 2);
  EXPECT_EQ(msg_.TextBodyIndex(), 0);
}

TEST_F(MimeMessage, BoundaryInsideALineEndsThePart) {
  Load(
      "Content-Type: multipart/mixed; boundary=b\n\n"
      "--b\nContent-Type: text/plain\n\nbefore--b\nContent-Type: text/html\n\nnext\n--b--\n");
  ASSERT_EQ(msg_.Parts.size(), 2u);
  // The delimiter is found in the middle of a line, so this part ends without a line break, while
  // "next" keeps the one before its delimiter.
  EXPECT_EQ(U8(msg_.Parts[0].Content), "before");
  EXPECT_EQ(U8(msg_.Parts[1].Content), "next\r\n");
}

TEST_F(MimeMessage, BinaryPartsKeepExactlyTheirBytes) {
  std::string bin;
  // Byte 0x2D is replaced by 0 so that the data cannot contain the delimiter "--zz". All other
  // byte values occur, CR and LF among them.
  for (int i = 0; i < 256; ++i) bin += char(i == '-' ? 0 : i);
  // LF line ends only, and a body longer than the read buffer.
  std::string big(10000, 'z');
  Load(
      "Content-Type: multipart/mixed; boundary=zz\n\n--zz\n"
      "Content-Type: application/x-raw\nContent-Transfer-Encoding: binary\n\n" +
          bin + "\n--zz\nContent-Type: application/x-big\n\n" + big + "\n--zz--\n",
      false);
  ASSERT_EQ(msg_.Parts.size(), 2u);
  // The line feed before the delimiter does not belong to a binary part, although text parts keep
  // theirs: exactly 256 bytes come back.
  EXPECT_EQ(std::string(msg_.Parts[0].RawContent.begin(), msg_.Parts[0].RawContent.end()), bin);
  EXPECT_EQ(msg_.Parts[1].RawContent.size(), big.size());
}

TEST_F(MimeMessage, DeepNestingEndsWithoutACrash) {
  // The x after each number keeps one boundary from being the start of another. Without it "--b1"
  // would also match "--b10", as delimiters are found anywhere in a line.
  std::string text = "Content-Type: multipart/mixed; boundary=b0x\n\n";
  for (int i = 0; i < 40; ++i)
    text += "--b" + std::to_string(i) + "x\nContent-Type: multipart/mixed; boundary=b" +
            std::to_string(i + 1) + "x\n\n";
  text += "--b40x\nContent-Type: text/plain\n\ndeep\n";
  Load(text);
  EXPECT_TRUE(msg_.Parts.empty());  // deeper than 32 levels gives nothing
  // 20 levels are read.
  std::string ok = "Content-Type: multipart/mixed; boundary=c0x\n\n";
  for (int i = 0; i < 20; ++i)
    ok += "--c" + std::to_string(i) + "x\nContent-Type: multipart/mixed; boundary=c" +
          std::to_string(i + 1) + "x\n\n";
  ok += "--c20x\nContent-Type: text/plain\n\ndeep\n";
  THtMIMEMessage m;
  std::istringstream in(ok);
  m.LoadfromStream(in, -1);
  ASSERT_EQ(m.Parts.size(), 1u);
  EXPECT_EQ(U8(m.Parts[0].Content), "deep\n");
}

TEST_F(MimeMessage, TheWindowEndsTheMessage) {
  const std::string two = "Subject: one\r\n\r\nfirst\r\nSubject: two\r\n\r\nsecond\r\n";
  std::istringstream in(two);
  THtMIMEMessage a;
  a.LoadfromStream(in, 23);
  EXPECT_EQ(U8(a.Body), "first\r\n");
  THtMIMEMessage b;
  in.seekg(23);
  b.LoadfromStream(in, -1);
  EXPECT_EQ(U8(b.Subject()), "two");
  EXPECT_EQ(U8(b.Body), "second\r\n");
}

TEST_F(MimeMessage, ManyPartsAreCapped) {
  std::string text = "Content-Type: multipart/mixed; boundary=p\n\n";
  for (int i = 0; i < THtMIMEMessage::MaxParts + 5; ++i)
    text += "--p\nContent-Type: application/x\n\nx\n";
  Load(text, false);
  EXPECT_EQ(msg_.Parts.size(), size_t(THtMIMEMessage::MaxParts));
}

}  // namespace
