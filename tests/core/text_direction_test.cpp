// Direction classes of characters, the Arabic-mark test, system colours and the
// parser unit's start-up.
#include <gtest/gtest.h>

#include "core/base/text_direction.h"
#include "core/html/html_node.h"
#include "core/html/parser_unit.h"

namespace ht {
namespace {

TEST(TextDirection, CharBidi) {
  using B = THtTextRunBidi;
  // Several rows sit on the edges of ranges: '~' is neutral but U+007F right after it is left to
  // right, and U+0700 is left to right although U+0627 and U+0750 on either side are right to
  // left. Digits have a weak class of their own.
  struct {
    Char c;
    B bidi;
  } cases[] = {
      {u' ', B::bdNeutral},      {u'.', B::bdNeutral},
      {u'@', B::bdNeutral},      {u'~', B::bdNeutral},
      {u'[', B::bdNeutral},      {u'`', B::bdNeutral},
      {u'/', B::bdNeutral},      {u':', B::bdNeutral},
      {u'{', B::bdNeutral},      {u'0', B::bdWeakLRT},
      {u'7', B::bdWeakLRT},      {u'9', B::bdWeakLRT},
      {u'A', B::bdLTR},          {u'Q', B::bdLTR},
      {u'z', B::bdLTR},          {u'\u00E9', B::bdLTR},
      {u'\u0416', B::bdLTR},     {u'\u007F', B::bdLTR},
      {u'\u2000', B::bdLTR},     {u'\u05D0', B::bdRTL},
      {u'\u0590', B::bdRTL},     {u'\uFB1D', B::bdRTL},
      {u'\uFB4F', B::bdRTL},     {u'\u0627', B::bdRTL},
      {u'\u0750', B::bdRTL},     {u'\u08FF', B::bdRTL},
      {u'\uFE8D', B::bdRTL},     {u'\uFDFF', B::bdRTL},
      {u'\uFEFF', B::bdRTL},     {u'\u2014', B::bdNeutral},
      {u'\u4E2D', B::bdNeutral}, {Char(0xD83D), B::bdNeutral},
      {u'\u0700', B::bdLTR},
  };
  for (const auto& c : cases) EXPECT_EQ(GetCharBidi(c.c), c.bidi) << std::hex << int(c.c);
}

TEST(TextDirection, ArabicMarks) {
  EXPECT_TRUE(IsArabicMark(0x064B));
  EXPECT_TRUE(IsArabicMark(0x0651));
  // The range is held at both ends: 0x064B and 0x0653 are marks, while their outer neighbours
  // 0x064A and 0x0654 are not.
  EXPECT_TRUE(IsArabicMark(0x0653));
  EXPECT_FALSE(IsArabicMark(0x0654));
  EXPECT_FALSE(IsArabicMark(0x064A));
  EXPECT_FALSE(IsArabicMark(u'a'));
}

TEST(ParserUnit, SystemColours) {
  // A Windows colour value 00BBGGRR gives FFRRGGBB.
  EXPECT_EQ(ColorRefToArgb(0x00332211), 0xFF112233u);
  EXPECT_EQ(SysThemeColor(5), 0xFFFFFFFFu);   // COLOR_WINDOW
  EXPECT_EQ(SysThemeColor(13), 0xFF0078D7u);  // COLOR_HIGHLIGHT
  EXPECT_EQ(SysThemeColor(24), 0xFFFFFFE1u);  // COLOR_INFOBK
  EXPECT_EQ(SysThemeColor(2), 0xFF99B4D1u);   // COLOR_ACTIVECAPTION
  // Indexes -1 and 31 give opaque black instead of failing.
  EXPECT_EQ(SysThemeColor(-1), 0xFF000000u);
  EXPECT_EQ(SysThemeColor(31), 0xFF000000u);
}

// Ignores its index, so a green answer for index 5 proves that the installed provider was called,
// as the default gives white there.
uint32_t Green(int32_t) {
  return 0xFF00FF00;
}

TEST(ParserUnit, ThemeColourProvider) {
  // Start-up may run twice; the default provider must still be in place after the second call.
  InitParserUnit();
  InitParserUnit();
  EXPECT_EQ(THtmlNode::ThemeColorPrc(), &SysThemeColor);
  THtmlNode::SetThemeColorPrc(&Green);
  EXPECT_EQ(THtmlNode::ThemeColorPrc()(5), 0xFF00FF00u);
  // The provider is static, shared by the whole process, so leaving Green installed would change
  // the colours seen by tests that run later.
  THtmlNode::SetThemeColorPrc(nullptr);  // back to the default
  EXPECT_EQ(THtmlNode::ThemeColorPrc(), &SysThemeColor);
}

}  // namespace
}  // namespace ht
