// The FictionBook reader's text against pandoc's FictionBook reader and plain-text
// writer, in text mode and as the text of the HTML it writes, and the HTML against
// xmllint's HTML parser (well formed enough to read back without errors).
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/html/html_node.h"
#include "office/ooxml/fb2_document.h"
#include "test_util.h"

using namespace ht;

namespace {

// No text in the description: pandoc's plain writer leaves the metadata out.
const char* kBook =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
    "<description><title-info><genre/><author/><lang/></title-info></description>\n"
    "<body>\n"
    "<title><p>Part one</p><p>The beginning</p></title>\n"
    "<section><title><p>Chapter 1</p></title>\n"
    "<epigraph><p>Wise words.</p><text-author>Somebody</text-author></epigraph>\n"
    "<p>First para<emphasis>graph</emphasis> of text.</p>\n"
    "<empty-line/>\n"
    "<p>Second paragraph with <strong>strong</strong> <emphasis>words</emphasis> and a <strikethrough>struck</strikethrough> one.</p>\n"
    "<image l:href=\"#pic.png\"/>\n"
    "<cite><p>A quotation.</p><text-author>Author</text-author></cite>\n"
    "<poem><stanza><v>Line one</v><v>Line two</v></stanza></poem>\n"
    "<subtitle>* * *</subtitle>\n"
    "<p>\xD0\x9A\xD0\xBE\xD0\xBD\xD0\xB5\xD1\x86 of the section.</p>\n"
    "</section>\n"
    "<section><title><p>Chapter 2</p></title><p>Last words.</p></section>\n"
    "</body>\n"
    "<binary id=\"pic.png\" content-type=\"image/png\">iVBORw0KGgo=</binary>\n"
    "</FictionBook>\n";

std::string Normalize(std::string S) {
  S = std::regex_replace(S, std::regex("\\s+"), " ");
  const size_t a = S.find_first_not_of(' '), b = S.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : S.substr(a, b - a + 1);
}

std::string Pandoc(const std::string& File) {
  int status = 0;
  std::string t = httest::RunCommand("pandoc -f fb2 -t plain '" + File + "'", &status);
  EXPECT_EQ(status, 0);
  // Pandoc writes an empty line as a rule and a picture as its (empty) alternative
  // text in brackets; the reader writes neither as text.
  t = std::regex_replace(t, std::regex("(^|\n)-{10,}(\n|$)"), "$1$2");
  t = std::regex_replace(t, std::regex("\\[[^\\]\n]*\\]"), "");
  // A strike-through is written between two tildes.
  t = std::regex_replace(t, std::regex("~~"), "");
  return Normalize(t);
}

std::unique_ptr<TFB2Document> Load(bool TextOnly) {
  auto d = std::make_unique<TFB2Document>();
  d->SetTextOnly(TextOnly);
  const std::string b(kBook);
  d->LoadfromBytes(TBytes(b.begin(), b.end()));
  return d;
}

TEST(FB2Oracle, TextModeEqualsPandoc) {
  const std::string file = httest::TempFile("book.fb2", kBook);
  EXPECT_EQ(Normalize(httest::U8(Load(true)->AsText(nullptr))), Pandoc(file));
}

TEST(FB2Oracle, TextOfTheHTMLEqualsPandoc) {
  const std::string file = httest::TempFile("book_html.fb2", kBook);
  auto d = Load(false);
  EXPECT_EQ(Normalize(httest::U8(THtmlNode::HTMLtoText(d->AsHTML()))), Pandoc(file));
}

TEST(FB2Oracle, HTMLReadsBackInXmllint) {
  auto d = Load(false);
  const std::string html = httest::TempFile(
      "book.html", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>" + httest::U8(d->CSS()) +
                       "</style></head><body>" + httest::U8(d->AsHTML()) + "</body></html>");
  int status = 0;
  // Only the reader's own names that HTML lacks may be reported.
  const std::string errors = httest::RunCommand("xmllint --html --noout '" + html + "' 2>&1", &status);
  const std::string rest = std::regex_replace(
      errors, std::regex("[^\n]*Tag section invalid\n[^\n]*\n[^\n]*\n"), "");
  EXPECT_EQ(rest, "") << errors;
}

}  // namespace

namespace {

TEST(FB2Oracle, HtcliConvertServesFB2) {
  const std::string file = httest::TempFile("cli.fb2", kBook);
  int status = 0;
  const std::string text = httest::RunCommand(httest::Htcli("convert '" + file + "' --text"), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Normalize(text), Pandoc(file));
  const std::string html = httest::RunCommand(httest::Htcli("convert '" + file + "'"), &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(html.find("<div class=\"title\"><p>Part one</p><p>The beginning</p></div>"), std::string::npos);
  EXPECT_NE(html.find("<img src=\"data:image/jpeg;base64,iVBORw0KGgo=\"/>"), std::string::npos);
}

}  // namespace

namespace {

// The same book in windows-1251 (the usual encoding of Russian books), written by
// iconv: its text comes out in UTF-8, as pandoc reads the UTF-8 book (it came out in
// U+FFFD replacement characters).
TEST(FB2Oracle, AWindows1251BookGivesItsTextInUTF8) {
  std::string book(kBook);
  const std::string declared = "encoding=\"utf-8\"";
  book.replace(book.find(declared), declared.size(), "encoding=\"windows-1251\"");
  const std::string utf8 = httest::TempFile("cp_utf8.fb2", kBook);
  const std::string source = httest::TempFile("cp_source.fb2", book);
  const std::string cp1251 = source + ".1251";
  int status = 0;
  httest::RunCommand("iconv -f UTF-8 -t WINDOWS-1251 '" + source + "' > '" + cp1251 + "'", &status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(httest::ReadFile(cp1251), book);
  const std::string text =
      httest::RunCommand(httest::Htcli("convert '" + cp1251 + "' --type FB2 --text"), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Normalize(text), Pandoc(utf8));
}

}  // namespace
