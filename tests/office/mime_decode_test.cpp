// Decoders of mail text: encoded words, charsets, parameters, transfer encodings, dates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/base/datetime.h"
#include "core/base/exception.h"
#include "core/encoding/base64.h"
#include "core/encoding/codepage.h"
#include "office/mail/mime_decode.h"
#include "test_util.h"

using namespace ht;
using httest::U8;

namespace {

// Sets TZ for the life of the object and puts the old value back afterwards.
class TZGuard {
 public:
  explicit TZGuard(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (old) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TZGuard() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

String B64(std::string_view bytes) {
  return BytesToBase64NoWrap(bytes);
}

std::string TimeText(TDateTime t) {
  int32_t h, n, s, ms;
  DecodeTime(t, h, n, s, ms);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, n, s);
  return buf;
}

TEST(MimeDecode, AdjacentEncodedWordsOfOneCharsetDecodeAsOneByteSequence) {
  const std::string word = "Привет";  // 12 UTF-8 bytes; cut inside the second letter
  const String h =
      u"=?utf-8?B?" + B64(word.substr(0, 3)) + u"?= =?utf-8?B?" + B64(word.substr(3)) + u"?=";
  EXPECT_EQ(U8(DecodeHeader(h)), word);
  // A blank right after an encoded word is dropped, also before ordinary text.
  EXPECT_EQ(U8(DecodeHeader(u"=?utf-8?B?" + B64("Да") + u"?= text")), "Даtext");
  EXPECT_EQ(U8(DecodeHeader(u"Re: =?utf-8?Q?caf=C3=A9_ok?=")), "Re: café ok");
}

TEST(MimeDecode, EachEncodedWordDecodesInItsOwnCharset) {
  // "Привет" in KOI8-R, Q-encoded, then "мир" in windows-1251, B-encoded.
  std::string koi = EncodeCodePage(u"Привет", 20866), win = EncodeCodePage(u"мир", 1251);
  String q;
  for (unsigned char c : koi) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "=%02X", c);
    q += Utf8ToString(buf);
  }
  const String h = u"=?koi8-r?Q?" + q + u"?= =?windows-1251?B?" + B64(win) + u"?=";
  EXPECT_EQ(U8(DecodeHeader(h)), "Приветмир");
}

TEST(MimeDecode, MalformedEncodedWordsStayAsWritten) {
  struct Case {
    const char16_t* In;
    const char16_t* Out;
  };
  const Case cases[] = {
      {u"plain text", u"plain text"},
      {u"a =?utf-8?X?abc?= b", u"a =?utf-8?X?abc?= b"},  // unknown encoding letter
      {u"a =?utf-8?B?YWJj", u"a YWJj"},                  // no "?=": the encoded text on
      {u"x =?ab", u"x =?ab"},                            // too near the end
      {u"=?utf-8?8?abc?=", u"abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(DecodeHeader(c.In)), U8(c.Out)) << U8(c.In);
}

TEST(MimeDecode, QuotedPrintable) {
  struct Case {
    const char* In;
    std::string Out;
  };
  const Case cases[] = {
      {"a=3Db", "a=b"},
      {"=4x", "@"},     // second character no hex digit: 0x40, "x" dropped
      {"end=", "end"},  // a final "=" is dropped
      {"soft=\r\nbreak", "softbreak"},
      {"soft=\nbreak", "softbreak"},
      {"a=\r\n\nb", "a\nb"},  // one LF after the CR goes with the break
      {"x= y", "x= y"},       // "=" before anything else stays
      {"lower=e9", "lower\xe9"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuotedPrintableDecode(c.In), c.Out) << c.In;
  EXPECT_EQ(QDecodeWord(u"a_b=41=\r\nc"), "a bAc");
}

TEST(MimeDecode, CharsetsAndHtmlCharsetNames) {
  // An unknown charset name means the ANSI page; a page the system lacks widens.
  EXPECT_EQ(U8(DecodeCharset("\xcf\xf0\xe8", u"x-unknown")), "При");
  EXPECT_EQ(DecodeCharset("\xcf\xf0", u"windows-9999"), String(u"\u00cf\u00f0"));
  // A windows-1251 HTML body loses the charset name of its meta element.
  const std::string html =
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">" +
      EncodeCodePage(u"Текст", 1251);
  const String s = DecodeCharset(html, u"windows-1251");
  EXPECT_EQ(U8(s), "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=\">Текст");
  // Upper case in the body, lower case asked for: found within the first 1000 characters.
  EXPECT_EQ(U8(DecodeCharset("<p>KOI8-R</p>", u"koi8-r")), "<p></p>");
  // UTF-8: the byte-order mark goes and a UTF-8 declaration is disabled.
  EXPECT_EQ(U8(DecodeCharset("\xEF\xBB\xBF<meta charset=\"UTF-8\">й", u"utf-8")),
            "<meta charset=8\">й");
}

TEST(MimeDecode, HeaderParameters) {
  struct Case {
    const char16_t *Value, *Name, *Out;
  };
  const Case cases[] = {
      {u"multipart/mixed; boundary=\"a b;c\"", u"boundary", u"a b;c"},
      {u"text/plain; charset=KOI8-R; format=flowed", u"charset", u"KOI8-R"},
      {u"attachment; filename=my file.txt", u"filename", u"my file.txt"},
      {u"text/plain; name=a.txt x=y", u"name", u"a.txt"},
      {u"text/plain; charset =utf-8", u"charset", u"utf-8"},
      {u"text/plain", u"charset", u""},
      {u"text/plain; name=\"open", u"name", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(GetHeaderParam(c.Value, c.Name)), U8(c.Out)) << U8(c.Value);
}

TEST(MimeDecode, ExtendedHeaderParameters) {
  struct Case {
    const char16_t *Value, *Name;
    const char* Out;
  };
  const Case cases[] = {
      {u"attachment; filename*=utf-8''%D0%BF%D1%80.txt", u"filename", "пр.txt"},
      {u"attachment; FILENAME*=UTF-8'ru-RU'%D0%BF", u"filename", "п"},
      {u"attachment; filename*=\"windows-1251''%EF%F0\"", u"filename", "пр"},
      {u"application/x; name*=koi8-r''%D0%D2", u"name", "пр"},
      // Sections in number order; a character split between two encoded sections.
      {u"attachment; filename*1*=%BF.txt; filename*0*=utf-8''%D0", u"filename", "п.txt"},
      {u"attachment; filename*0=\"a b\"; filename*1=\"%41\"", u"filename", "a b%41"},
      {u"attachment; filename*0*=utf-8''%D0%BF; filename*1=\"-\\\"x\"", u"filename",
       "п-\"x"},
      // Up to the first missing section; the first of a number given twice.
      {u"attachment; filename*0=a; filename*2=c", u"filename", "a"},
      {u"attachment; filename*0=a; filename*0=b; filename*1=c", u"filename", "ac"},
      {u"attachment; filename*1=b", u"filename", ""},
      // No, an unknown or an ASCII charset: UTF-8. A bad escape stays as written.
      {u"attachment; filename*=''%D0%BF", u"filename", "п"},
      {u"attachment; filename*=x-unknown''%D0%BF", u"filename", "п"},
      {u"attachment; filename*=us-ascii''%D0%BF%zz%4", u"filename", "п%zz%4"},
      // Plain and extended: the first written wins; a longer name is another one.
      {u"attachment; filename=\"a.txt\"; filename*=utf-8''b.txt", u"filename", "a.txt"},
      {u"attachment; filename*=utf-8''b.txt; filename=\"a.txt\"", u"filename", "b.txt"},
      {u"attachment; filename*=utf-8''b.txt", u"name", ""},
      {u"application/x; xname*=utf-8''b; name*=utf-8''c", u"name", "c"},
      {u"multipart/mixed; boundary*0=\"ab\"; boundary*1=\"cd\"", u"boundary", "abcd"},
      // A huge section number is no section.
      {u"attachment; filename*0=a; filename*99999999999999999999=b", u"filename", "a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(GetHeaderParam(c.Value, c.Name)), c.Out) << U8(c.Value);
}

TEST(MimeDecode, TextAndBodyTransferEncodings) {
  EXPECT_EQ(U8(DecodeText("\xcf\xf0", u"7BIT", u"")), "\u00cf\u00f0");
  EXPECT_EQ(U8(DecodeText("\xcf\xf0", u"7bit", u"windows-1251")), "Пр");
  EXPECT_EQ(U8(DecodeText("0J/RgA==", u"Base64", u"utf-8")), "Пр");
  EXPECT_EQ(U8(DecodeText("=D0=9F", u"quoted-printable", u"utf-8")), "П");
  EXPECT_EQ(U8(DecodeText("\xd0\x9f", u"8bit", u"utf-8")), "П");
  EXPECT_EQ(DecodeBody("YWJj", u"base64"), "abc");
  EXPECT_EQ(DecodeBody("a=3D", u"quoted-printable"), "a=");
  EXPECT_EQ(DecodeBody("raw", u""), "raw");
  EXPECT_EQ(DecodeBody("YWJj", u"x-uuencode"), "");
}

TEST(MimeDecode, DatesBecomeLocalTimeWithDaylightSaving) {
  {
    TZGuard tz("UTC");
    const TDateTime t = ParseMailDate(u"Tue, 1 Mar 2022 10:15:00 +0300");
    EXPECT_EQ(TimeText(t), "07:15:00");
    int32_t y, m, d;
    DecodeDate(t, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20220301);
    EXPECT_EQ(TimeText(ParseMailDate(u"from a by b; Tue, 1 Mar 2022 10:15:00 -0130 (x)")),
              "11:45:00");
    EXPECT_EQ(TimeText(ParseMailDate(u"2022-03-01 10:15:00 GMT")), "10:15:00");
    EXPECT_EQ(TimeText(ParseMailDate(u"1 Mar 2022 10:15:00 BST")), "09:15:00");
    EXPECT_EQ(TimeText(ParseMailDate(u"1 Mar 2022 10:15:00 PDT")), "17:15:00");
    EXPECT_EQ(TimeText(ParseMailDate(u"1 Mar 2022 10:15:00 EST")), "10:15:00");
  }
  {
    TZGuard tz("Europe/Berlin");
    EXPECT_EQ(TimeText(ParseMailDate(u"Tue, 1 Mar 2022 10:15:00 +0300")), "08:15:00");
    EXPECT_EQ(TimeText(ParseMailDate(u"Fri, 1 Jul 2022 10:15:00 +0300")), "09:15:00");
  }
  TZGuard tz("UTC");
  EXPECT_THROW(ParseMailDate(u"not a date at all, really"), EConvertError);
  EXPECT_THROW(ParseMailDate(u"1 Mar 2022 10:15:00 +ab00"), EConvertError);
}

TEST(MimeDecode, HeaderBytes) {
  EXPECT_EQ(U8(HeaderBytesToStr("plain", u"charset=utf-8")), "plain");
  EXPECT_EQ(U8(HeaderBytesToStr("\xd0\x9f", u"charset=\"utf-8\"")), "П");
  EXPECT_EQ(U8(HeaderBytesToStr("\xcf", u"")), "П");  // the ANSI page
}

}  // namespace
