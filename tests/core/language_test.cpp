/*
 * Checks text lookup in per-code-page translation tables and the captions of system buttons. The
 * tables, the ANSI code page, the caption source and LC_ALL are state that outlives a single call,
 * so the order of statements inside a test matters. Each table test starts or ends with
 * FreeLanguageTables, and the caption test removes its source and its locale at the end.
 */
#include "core/xml_json/language.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/encoding/codepage.h"

namespace ht {
namespace {

TEST(Language, NoTableReturnsTextUnchanged) {
  FreeLanguageTables();
  EXPECT_EQ(TranslateText(u"Edit link"), u"Edit link");
  EXPECT_EQ(GetLanguageNode(1251), nullptr);
}

TEST(Language, TableOfTheAnsiCodePageTranslates) {
  // An XML tree: entries are the direct children, whatever their tag.
  auto node = THtXMLNode::Create(
      u"<language>\r\n"
      u"  <item name=\"type\" value=\"\u0422\u0438\u043F\"/>\r\n"
      u"  <item name=\"no value\"/>\r\n"
      u"  <group><item name=\"nested\" value=\"deep\"/></group>\r\n"
      u"  <other name=\"type\" value=\"second\"/>\r\n"  // the first entry wins
      u"  <item Name=\"case\" value=\"c\"/>\r\n"        // attribute names are exact
      u"</language>");
  // Taken before the move, so the next check can show that the table holds this very node and not
  // a copy.
  const THtXMLNode* raw = node.get();
  SetLanguageNode(1251, std::move(node));
  EXPECT_EQ(GetLanguageNode(1251), raw);
  EXPECT_EQ(GetLanguageNode(125), nullptr);

  SetAnsiCodePage(1251);
  EXPECT_EQ(TranslateText(u"Type"), u"\u0422\u0438\u043F");
  EXPECT_EQ(TranslateText(u"TYPE"), u"\u0422\u0438\u043F");
  // An entry without a value translates to empty text; it does not fall back to the source text.
  EXPECT_EQ(TranslateText(u"No Value"), u"");
  EXPECT_EQ(TranslateText(u"Nested"), u"Nested");  // only direct children count
  EXPECT_EQ(TranslateText(u"Case"), u"Case");
  EXPECT_EQ(TranslateText(u"Other"), u"Other");
  // Only A-Z fold: a non-ASCII capital does not match a lower-case name.
  auto accents = std::make_unique<THtXMLNode>();
  accents->Add(u"item")->SetAttr(u"name", u"\u00C9t\u00E9");
  accents->GetNode(0)->SetAttr(u"value", u"x");
  SetLanguageNode(1251, std::move(accents));
  EXPECT_EQ(TranslateText(u"\u00C9T\u00C9"), u"\u00C9T\u00C9");
  EXPECT_EQ(TranslateText(u"\u00C9t\u00E9"), u"x");

  // The 1251 table is still registered, but lookup follows the current code page, and 1252 has no
  // table.
  SetAnsiCodePage(1252);
  EXPECT_EQ(TranslateText(u"Type"), u"Type");
  SetAnsiCodePage(1251);
  SetLanguageNode(1251, nullptr);
  EXPECT_EQ(GetLanguageNode(1251), nullptr);
  EXPECT_EQ(TranslateText(u"\u00C9t\u00E9"), u"\u00C9t\u00E9");
  SetLanguageNode(1251, std::make_unique<THtXMLNode>());  // an empty table
  EXPECT_EQ(TranslateText(u"Type"), u"Type");
  FreeLanguageTables();
  EXPECT_EQ(TranslateText(u"Type"), u"Type");
}

TEST(Language, SystemCaptions) {
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(TSysTranslate::SOk(), u"OK");
  EXPECT_EQ(TSysTranslate::SYes(), u"&Yes");
  EXPECT_EQ(TSysTranslate::SRepeat(), u"&Try Again");
  EXPECT_EQ(TSysTranslate::SContinue(), u"&Continue");
  EXPECT_EQ(LoadUser32String(799), u"");
  setenv("LC_ALL", "ru_RU.UTF-8", 1);
  EXPECT_EQ(TSysTranslate::SCancel(), u"\u041E\u0442\u043C\u0435\u043D\u0430");
  EXPECT_EQ(TSysTranslate::SNo(), u"&\u041D\u0435\u0442");
  // Only id 808 gets text, 300 characters cut to 254; for the others the empty answer falls back
  // to the built-in Russian caption.
  SetSysCaptionSource([](int32_t id) { return id == 808 ? String(300, u'h') : String(); });
  EXPECT_EQ(TSysTranslate::SHelp().size(), 254u);  // cut like the system's buffer
  EXPECT_EQ(TSysTranslate::SNo(), u"&\u041D\u0435\u0442");
  SetSysCaptionSource(nullptr);
  unsetenv("LC_ALL");
}

}  // namespace
}  // namespace ht
