// Escaping text for the inside of a JSON string.
#include "core/encoding/json_escape.h"

#include <gtest/gtest.h>

namespace {

using namespace ht;

TEST(JSONEscape, Table) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"", u""},
      {u"plain text / slash", u"plain text / slash"},
      {u"a\\b\"c\td\r\ne", u"a\\\\b\\\"c\\td\\r\\ne"},
      {u"\b", u"\\b"},
      {u"\f", u"\\f"},
      {u"\\\"", u"\\\\\\\""},  // backslash first, then the quote: no double escaping
      {u"\\n", u"\\\\n"},      // a backslash and a letter stay two characters
      {u"\u0001x\u001F", u"\\u0001x\\u001f"},
      {u"\u007F\u00A0\u0416\U0001F600", u"\u007F\u00A0\u0416\U0001F600"},
      {u"it's", u"it's"},
  };
  for (const auto& c : cases) EXPECT_EQ(JSONEscape(c.in), String(c.out)) << StringToUtf8(c.in);
}

TEST(JSONEscape, EmbeddedNulAndEveryControlCharacter) {
  String all;
  for (Char c = 0; c < 32; ++c) all.push_back(c);
  const String e = JSONEscape(all);
  for (const Char c : e) EXPECT_GE(c, 32) << "raw control character left in " << StringToUtf8(e);
  EXPECT_EQ(e.substr(0, 6), u"\\u0000");
  EXPECT_EQ(e.substr(e.size() - 6), u"\\u001f");
}

}  // namespace
