// UTF-16 to escaped UTF-8 in one pass (EncodeUtf8Escaped) and its byte count
// (Utf8EscapedLength), against a plain one-unit-at-a-time encoder written here from
// the table in utf8_escape.h. The encoder works eight units at a time where it can,
// so the random texts mix long runs of one kind of unit (ASCII, two-byte, three-byte)
// with every unit that leaves the fast paths, at every offset and length.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/encoding/utf8_escape.h"

namespace {

using namespace ht;

void PutUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18)), out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
  }
}

std::string Reference(TUtf8Escape Mode, StringView s) {
  const bool escaping = Mode != TUtf8Escape::None;
  const bool attr = Mode == TUtf8Escape::XmlAttr || Mode == TUtf8Escape::HtmlAttr;
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
      const uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(s[++i]) - 0xDC00);
      if (Mode == TUtf8Escape::XmlText) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "&#x%06X;", unsigned(cp));
        out += buf;
      } else {
        PutUtf8(out, cp);
      }
    } else if (IsSurrogate(c)) {
      out += escaping ? "&#xFFFD;" : "\xEF\xBF\xBD";
    } else if (escaping && c <= 8) {
      out += "&#" + std::to_string(int(c)) + ";";
    } else if (escaping && c == u'&') {
      out += "&amp;";
    } else if (escaping && c == u'<') {
      out += "&lt;";
    } else if (escaping && c == u'>') {
      out += "&gt;";
    } else if (attr && c == u'\t') {
      out += "&#9;";
    } else if (Mode == TUtf8Escape::XmlAttr && c == u'\n') {
      out += "&#10;";
    } else if ((Mode == TUtf8Escape::XmlAttr || Mode == TUtf8Escape::XmlText) && c == u'\r') {
      out += "&#13;";
    } else if (attr && c == u'"') {
      out += "&quot;";
    } else if (escaping && c == 0xA0) {
      out += Mode == TUtf8Escape::HtmlAttr ? "&nbsp;" : "&#160;";
    } else {
      PutUtf8(out, c);
    }
  }
  return out;
}

std::string Encode(TUtf8Escape Mode, StringView s) {
  // Exactly the room the contract asks for, so a write past it shows under ASan.
  std::vector<char> buf(s.size() * Utf8EscapeBytesPerUnit + Utf8EscapeSlack);
  char* end = EncodeUtf8Escaped(Mode, buf.data(), s.data(), s.data() + s.size());
  return std::string(buf.data(), size_t(end - buf.data()));
}

constexpr TUtf8Escape kModes[] = {TUtf8Escape::None, TUtf8Escape::XmlText, TUtf8Escape::XmlAttr,
                                  TUtf8Escape::HtmlAttr};

TEST(Utf8Escape, Table) {
  struct Case {
    String in;
    const char* out[4];  // None, XmlText, XmlAttr, HtmlAttr
  } cases[] = {
      {u"a<b>&\"\t'",
       {"a<b>&\"\t'", "a&lt;b&gt;&amp;\"\t'", "a&lt;b&gt;&amp;&quot;&#9;'",
        "a&lt;b&gt;&amp;&quot;&#9;'"}},
      // Line breaks: escaped in XML attributes only (VT and FF stay, past the vector stop).
      {u"a\nb\rc\v\fd",
       {"a\nb\rc\v\fd", "a\nb&#13;c\v\fd", "a&#10;b&#13;c\v\fd", "a\nb\rc\v\fd"}},
      {u"\u041F\u0440\u0438\u0432\u0435\u0442\n\u043C\u0438\u0440\r\n",
       {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n\xD0\xBC\xD0\xB8\xD1\x80\r\n",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n\xD0\xBC\xD0\xB8\xD1\x80&#13;\n",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82&#10;\xD0\xBC\xD0\xB8\xD1\x80&#13;&#10;",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n\xD0\xBC\xD0\xB8\xD1\x80\r\n"}},
      {u"\u00A0\u00E9\u0416\u07FF",
       {"\xC2\xA0\xC3\xA9\xD0\x96\xDF\xBF", "&#160;\xC3\xA9\xD0\x96\xDF\xBF",
        "&#160;\xC3\xA9\xD0\x96\xDF\xBF", "&nbsp;\xC3\xA9\xD0\x96\xDF\xBF"}},
      {u"\U0001F600", {"\xF0\x9F\x98\x80", "&#x01F600;", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}},
      {String(1, Char(0xDC00)) + u"\u0416",
       {"\xEF\xBF\xBD\xD0\x96", "&#xFFFD;\xD0\x96", "&#xFFFD;\xD0\x96", "&#xFFFD;\xD0\x96"}},
      // Eight units and more: the vector paths, with a stop in the middle.
      {u"\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440&\u043C\u0438\u0440",
       {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80&"
        "\xD0\xBC\xD0\xB8\xD1\x80",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80&amp;"
        "\xD0\xBC\xD0\xB8\xD1\x80",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80&amp;"
        "\xD0\xBC\xD0\xB8\xD1\x80",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80&amp;"
        "\xD0\xBC\xD0\xB8\xD1\x80"}},
  };
  for (const Case& c : cases)
    for (int m = 0; m < 4; ++m) {
      EXPECT_EQ(Encode(kModes[m], c.in), c.out[m]) << "mode " << m;
      EXPECT_EQ(Reference(kModes[m], c.in), c.out[m]) << "mode " << m;
    }
}

TEST(Utf8Escape, RandomTextMatchesTheUnitByUnitEncoder) {
  const Char units[] = {u'a',  u' ',  u'&',   u'<',   u'>',   u'"',   u'\t',  u'\n',  0,
                        7,     8,     9,      0x7F,   0x80,   0xA0,   0xA1,   0x416,  0x44F,
                        0x7FF, 0x800, 0x2014, 0xFFFD, 0xFFFF, 0xD83D, 0xDE00, 0xDBFF, 0xDC00};
  uint32_t seed = 2026;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int round = 0; round < 20000; ++round) {
    String text;
    const int len = int(next() % (round % 10 == 0 ? 300 : 40));
    // Runs of one or two kinds of unit with others sprinkled in.
    const Char a = units[next() % std::size(units)], b = units[next() % std::size(units)];
    const unsigned rare = 2 + next() % 30;
    for (int i = 0; i < len; ++i)
      text += next() % rare == 0 ? units[next() % std::size(units)] : next() % 3 ? a : b;
    for (const TUtf8Escape m : kModes) {
      const std::string want = Reference(m, text);
      ASSERT_EQ(Encode(m, text), want) << "round " << round << " mode " << int(m);
      ASSERT_EQ(Utf8EscapedLength(m, text.data(), text.data() + text.size()), want.size())
          << "round " << round << " mode " << int(m);
    }
  }
}

}  // namespace
