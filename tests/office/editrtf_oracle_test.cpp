// The editor's RTF import over files LibreOffice and pandoc write (Russian, Greek and Western
// text with bold, italic, underline, colours, sizes, spacing and a link): the text
// of its paragraphs against LibreOffice's own text export of the same RTF, pandoc's
// plain text and the converter's RTF reader (whitespace normalised); its bold,
// italic and underlined runs and its link target against the source document.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/html/html_node.h"
#include "office/rtf/editrtf_parser.h"
#include "rtf_test_util.h"

using namespace ht;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new rtftest::ControlWords);

const char* kFontFaces = "";
const char* kStyles =
    "<style:style style:name=\"B\" style:family=\"text\"><style:text-properties "
    "fo:font-weight=\"bold\"/></style:style>"
    "<style:style style:name=\"I\" style:family=\"text\"><style:text-properties "
    "fo:font-style=\"italic\"/></style:style>"
    "<style:style style:name=\"U\" style:family=\"text\"><style:text-properties "
    "style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
    "style:text-underline-color=\"font-color\"/></style:style>"
    "<style:style style:name=\"R\" style:family=\"text\"><style:text-properties "
    "fo:color=\"#c00000\" fo:font-size=\"16pt\"/></style:style>"
    "<style:style style:name=\"C\" style:family=\"paragraph\"><style:paragraph-properties "
    "fo:text-align=\"center\" fo:margin-top=\"0.5cm\" fo:line-height=\"150%\"/></style:style>";

struct Fixture {
  const char* Name;
  const char* Body;  // text:p elements
  const char* Bold;  // the bold, italic and underlined texts, in order
  const char* Italic;
  const char* Underline;
};

const Fixture kFixtures[] = {
    {"russian",
     "<text:p>Съешь же ещё <text:span text:style-name=\"B\">этих мягких</text:span> "
     "французских <text:span text:style-name=\"I\">булок</text:span>, да выпей чаю.</text:p>"
     "<text:p text:style-name=\"C\">Ёлка — ёж; «кавычки», {скобки} и \\ черта.</text:p>"
     "<text:p><text:span text:style-name=\"U\">подчёркнуто</text:span> и "
     "<text:span text:style-name=\"R\">красное</text:span>.</text:p>",
     "этих мягких", "булок", "подчёркнуто"},
    {"greek",
     "<text:p>Ξεσκεπάζω την <text:span text:style-name=\"B\">ψυχοφθόρα</text:span> "
     "βδελυγμία.</text:p><text:p>Καλημέρα <text:span text:style-name=\"I\">κόσμε</text:span>; "
     "€ 10 &amp; &lt;5&gt;.</text:p>",
     "ψυχοφθόρα", "κόσμε", ""},
    {"western",
     "<text:p>Größe: <text:span text:style-name=\"B\">fett</text:span>, "
     "<text:span text:style-name=\"I\">kursiv</text:span> und "
     "<text:span text:style-name=\"U\">unterstrichen</text:span>.</text:p>"
     "<text:p>Ein <text:a xlink:type=\"simple\" xlink:href=\"http://example.org/a?b=1&amp;c=2\">"
     "Verweis</text:a> hier.</text:p>"
     "<text:p text:style-name=\"C\">Café   naïve   façade.</text:p>",
     "fett", "kursiv", "unterstrichen|Verweis"},  // LibreOffice underlines the link
};

using rtftest::NormaliseSpaces;

std::string InnerText(const std::string& html) {
  THtmlNode node;
  node.Parse(Utf8ToString(html));
  return httest::U8(node.GetInnerText());
}

// The texts of the elements that open with Open (up to the next "</" + Tag + ">");
// with Property, only those whose style attribute holds it.
std::vector<std::string> Elements(const std::string& html, const std::string& open,
                                  const std::string& tag, const std::string& property = "") {
  std::vector<std::string> found;
  for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
    const size_t start = html.find('>', at) + 1;
    if (html.substr(at, start - at).find(property) == std::string::npos) continue;
    const size_t end = html.find("</" + tag + ">", start);
    found.push_back(NormaliseSpaces(InnerText(html.substr(start, end - start))));
  }
  return found;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items)
    if (!s.empty()) out += (out.empty() ? "" : "|") + s;
  return out;
}

std::string ConverterText(const std::string& rtf) {
  rtftest::TPlainDocument doc;
  doc.SetTextOnly(true);
  auto p = rtftest::Process(rtf, &doc);
  std::string text;
  for (const auto& para : p->MainDestination->Paras) text += httest::U8(para->Text) + "\n";
  return text;
}

TEST(EditRTFOracle, LibreOfficeFilesMatchLibreOfficePandocAndTheConverter) {
  const std::string dir = httest::TempDir() + "editrtf/";
  for (const char* sub : {"", "rtf/", "txt/"}) std::filesystem::create_directories(dir + sub);
  std::string fodts;
  for (const Fixture& f : kFixtures) {
    httest::TempFile(std::string("editrtf/") + f.Name + ".fodt",
                     rtftest::FlatOdt(kFontFaces, kStyles, f.Body));
    fodts += " " + dir + f.Name + ".fodt";
  }
  const std::string office = rtftest::Soffice(dir);
  httest::RunCommand(office + "--convert-to rtf --outdir " + dir + "rtf/" + fodts +
                     " >/dev/null 2>&1");
  std::string rtfs;
  for (const Fixture& f : kFixtures) rtfs += " " + dir + "rtf/" + f.Name + ".rtf";
  httest::RunCommand(office + "--convert-to 'txt:Text (encoded):UTF8,LF' --outdir " + dir + "txt/" +
                     rtfs + " >/dev/null 2>&1");

  for (const Fixture& f : kFixtures) {
    const std::string path = dir + "rtf/" + f.Name + ".rtf";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const std::string rtf = httest::ReadFile(path);
    const std::string html = httest::U8(editrtf::RTFtoHTML(std::string_view(rtf)));
    const std::vector<std::string> paras = Elements(html, "<p class=\"MsoNormal\"", "p");
    std::string ours;
    for (const std::string& p : paras) ours += p + "\n";
    ours = NormaliseSpaces(ours);
    const std::string txt = rtftest::ReadText(dir + "txt/" + f.Name + ".txt");
    EXPECT_FALSE(ours.empty()) << path;
    EXPECT_EQ(ours, NormaliseSpaces(txt)) << path;
    // pandoc leaves out the result text of a field (the link's text).
    if (std::string(f.Name) != "western") {
      EXPECT_EQ(ours,
                NormaliseSpaces(httest::RunCommand("pandoc -f rtf -t plain --wrap=none " + path)))
          << path;
    }
    EXPECT_EQ(ours, NormaliseSpaces(ConverterText(rtf))) << path;
    EXPECT_EQ(Joined(Elements(html, "<span style=\"", "span", "font-weight:bold;")), f.Bold)
        << path;
    EXPECT_EQ(Joined(Elements(html, "<span style=\"", "span", "font-style:italic;")), f.Italic)
        << path;
    EXPECT_EQ(Joined(Elements(html, "<span style=\"", "span", "text-decoration:underline;")),
              f.Underline)
        << path;
    if (std::string(f.Name) == "western") {
      EXPECT_EQ(Joined(Elements(html, "<a href=\"http://example.org/a?b=1&amp;c=2\">", "a")),
                "Verweis")
          << html;
    }
  }
}

// RTF that LibreOffice writes from web pages of its own reading (Russian, Greek and
// Western text, bold, italic, underline, colours, sizes, spacing, links): the same
// texts as LibreOffice's text export and the converter's, and the same runs.
TEST(EditRTFOracle, LibreOfficeFilesFromWebPagesMatchLibreOfficeAndTheConverter) {
  const std::string dir = httest::TempDir() + "editrtf_html/";
  for (const char* sub : {"", "rtf/", "txt/"}) std::filesystem::create_directories(dir + sub);
  const struct {
    const char* Name;
    const char* Body;
    const char* Bold;
    const char* Italic;
  } pages[] = {
      {"news",
       "<h2>\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8</h2>"
       "<p style=\"margin-top:12pt;line-height:150%\">\xD0\xA1\xD0\xB5\xD0\xB3\xD0\xBE"
       "\xD0\xB4\xD0\xBD\xD1\x8F <b>\xD0\xB2\xD0\xB0\xD0\xB6\xD0\xBD\xD0\xBE</b> "
       "<span style=\"color:#c00000;font-size:16pt\">\xD0\xBA\xD1\x80\xD0\xB0\xD1\x81"
       "\xD0\xBD\xD0\xBE\xD0\xB5</span> \xC2\xAB\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82"
       "\xC2\xBB.</p><p>\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 "
       "<i>\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5</i> \xE2\x82\xAC 10.</p>",
       // LibreOffice makes the heading bold.
       "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8|\xD0\xB2\xD0\xB0\xD0\xB6\xD0\xBD\xD0\xBE",
       "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5"},
      {"shop",
       "<p align=\"center\"><b>Gr\xC3\xB6\xC3\x9F" "e</b> und <i>Farbe</i>: "
       "<u>unterstrichen</u>, <font size=\"5\">gro\xC3\x9F</font>.</p>"
       "<p>Siehe <a href=\"http://example.org/p?a=1&amp;b=2\">Katalog</a> &amp; Preise &lt;5 "
       "\xE2\x82\xAC&gt;.</p>",
       "Gr\xC3\xB6\xC3\x9F" "e", "Farbe"},
  };
  std::string files;
  for (const auto& page : pages) {
    httest::TempFile(std::string("editrtf_html/") + page.Name + ".html",
                     std::string("<html><head><meta charset=\"utf-8\"></head><body>") + page.Body +
                         "</body></html>");
    files += " " + dir + page.Name + ".html";
  }
  const std::string office = rtftest::Soffice(dir);
  httest::RunCommand(office + "--convert-to 'rtf:Rich Text Format' --outdir " + dir + "rtf/" +
                     files + " >/dev/null 2>&1");
  std::string rtfs;
  for (const auto& page : pages) rtfs += " " + dir + "rtf/" + page.Name + ".rtf";
  httest::RunCommand(office + "--convert-to 'txt:Text (encoded):UTF8,LF' --outdir " + dir + "txt/" +
                     rtfs + " >/dev/null 2>&1");
  for (const auto& page : pages) {
    const std::string path = dir + "rtf/" + page.Name + ".rtf";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const std::string rtf = httest::ReadFile(path);
    const std::string html = httest::U8(editrtf::RTFtoHTML(std::string_view(rtf)));
    std::string ours;
    for (const std::string& p : Elements(html, "<p class=\"MsoNormal\"", "p")) ours += p + "\n";
    ours = NormaliseSpaces(ours);
    EXPECT_FALSE(ours.empty()) << path;
    EXPECT_EQ(ours, NormaliseSpaces(rtftest::ReadText(dir + "txt/" + page.Name + ".txt"))) << path;
    EXPECT_EQ(ours, NormaliseSpaces(ConverterText(rtf))) << path;
    EXPECT_EQ(Joined(Elements(html, "<span style=\"", "span", "font-weight:bold;")), page.Bold)
        << path;
    EXPECT_EQ(Joined(Elements(html, "<span style=\"", "span", "font-style:italic;")), page.Italic)
        << path;
    if (std::string(page.Name) == "shop") {
      EXPECT_EQ(Joined(Elements(html, "<span style=\"", "span", "text-decoration:underline;")),
                "unterstrichen|Katalog");
      EXPECT_EQ(Joined(Elements(html, "<a href=\"http://example.org/p?a=1&amp;b=2\">", "a")),
                "Katalog");
    }
  }
}

// RTF that pandoc writes from HTML: the same texts as LibreOffice's reading and the
// converter's, the bold and italic runs and the link. (pandoc's own RTF reader drops
// the blank after a \uN character with its "?" fallback, so it is no judge here.)
TEST(EditRTFOracle, PandocFilesMatchLibreOfficeAndTheConverter) {
  const std::string dir = httest::TempDir() + "editrtf_pandoc/";
  std::filesystem::create_directories(dir + "txt/");
  httest::TempFile("editrtf_pandoc/p.html",
                   "<p>Plain <b>fett</b> und <i>kursiv</i>, Ёлка «ёж» αβγ € 5&lt;6.</p>"
                   "<p>Ein <a href=\"http://example.org/x?a=1&amp;b=2\">Verweis</a> hier.</p>"
                   "<p>Zweite <b><i>Zeile</i></b></p>");
  httest::RunCommand("pandoc -f html -t rtf -s " + dir + "p.html -o " + dir + "p.rtf");
  ASSERT_TRUE(std::filesystem::exists(dir + "p.rtf"));
  httest::RunCommand(rtftest::Soffice(dir) + "--convert-to 'txt:Text (encoded):UTF8,LF' --outdir " +
                     dir + "txt/ " + dir + "p.rtf >/dev/null 2>&1");
  const std::string rtf = httest::ReadFile(dir + "p.rtf");
  const std::string html = httest::U8(editrtf::RTFtoHTML(std::string_view(rtf)));
  std::string ours;
  for (const std::string& p : Elements(html, "<p class=\"MsoNormal\"", "p")) ours += p + "\n";
  ours = NormaliseSpaces(ours);
  const std::string txt = rtftest::ReadText(dir + "txt/p.txt");
  EXPECT_EQ(ours, "Plain fett und kursiv, Ёлка «ёж» αβγ € 5<6. Ein Verweis hier. Zweite Zeile");
  EXPECT_EQ(ours, NormaliseSpaces(txt));
  EXPECT_EQ(ours, NormaliseSpaces(ConverterText(rtf)));
  EXPECT_EQ(Joined(Elements(html, "<span style=\"", "span", "font-weight:bold;")), "fett|Zeile");
  EXPECT_EQ(Joined(Elements(html, "<span style=\"", "span", "font-style:italic;")), "kursiv|Zeile");
  EXPECT_EQ(Joined(Elements(html, "<a href=\"http://example.org/x?a=1&amp;b=2\">", "a")),
            "Verweis");
}

}  // namespace

namespace {

// Text without whitespace, list bullets left out and Symbol characters that
// LibreOffice keeps in private use (U+F020..U+F0FE) read through the import's table.
std::string Squeezed(const std::string& Utf8) {
  std::string out;
  for (Char c : Utf8ToString(Utf8)) {
    if (c <= u' ' || c == u'\u00A0' || c == u'\u2022' || c == u'\uFEFF') continue;
    const uint32_t u = c >= 0xF020 && c <= 0xF0FE ? editrtf::SymbolToUnicode(c) : c;
    out += StringToUtf8(String(1, Char(u)));
  }
  return out;
}

}  // namespace

// The corpus of RTF files as Word and LibreOffice write them (tests/office/data/rtf:
// LibreOffice's from web pages with colours, a link, a picture, a list and a table;
// a file in Word's manner whose header tables, theme data, colour scheme, data store,
// link field and shape picture break over lines anywhere): the import's text against
// LibreOffice's text export, the links and pictures each file holds, the coloured
// runs, and nothing of the starred groups' data in the text.
TEST(EditRTFOracle, CorpusFromWordAndLibreOffice) {
  const struct {
    const char* File;
    const char* Links;
    int Pictures;
    const char* Red;
  } kCorpus[] = {
      {"lo_colours_link_picture", "http://example.org/page.htm", 1, "red words"},
      {"lo_list_table_link", "https://example.com/x?y=1", 0, ""},
      {"word_fields_shape_theme", "http://example.org/word.htm", 1, "red text"},
  };
  const std::string dir = httest::TempDir() + "editrtf_corpus/";
  std::filesystem::create_directories(dir + "txt/");
  std::string files;
  for (const auto& c : kCorpus) files += std::string(" " HT_TEST_DATA "/rtf/") + c.File + ".rtf";
  httest::RunCommand(rtftest::Soffice(dir) + "--convert-to 'txt:Text (encoded):UTF8,LF' --outdir " +
                     dir + "txt/" + files + " >/dev/null 2>&1");
  for (const auto& c : kCorpus) {
    SCOPED_TRACE(c.File);
    const std::string rtf = httest::ReadFile(std::string(HT_TEST_DATA "/rtf/") + c.File + ".rtf");
    const std::string html = httest::U8(editrtf::RTFtoHTML(std::string_view(rtf)));
    const std::string body = html.substr(html.find("<div class=\"part docbody\">"));
    const std::string txt = dir + "txt/" + c.File + ".txt";
    ASSERT_TRUE(std::filesystem::exists(txt)) << "LibreOffice did not convert " << c.File;
    EXPECT_EQ(Squeezed(InnerText(body)), Squeezed(rtftest::ReadText(txt)));
    std::vector<std::string> links;
    for (size_t at = body.find("<a href=\""); at != std::string::npos;
         at = body.find("<a href=\"", at + 1))
      links.push_back(body.substr(at + 9, body.find('"', at + 9) - at - 9));
    EXPECT_EQ(Joined(links), c.Links);
    EXPECT_EQ(rtftest::Count(body, "<img "), c.Pictures);
    if (*c.Red)
      EXPECT_EQ(Joined(Elements(body, "<span style=\"", "span", "color:#ff0000;")), c.Red);
    for (const char* data :
         {"504b0304", "3c3f786d6c", "d0cf11e0", "00d0c9ea", "HYPERLINK", "89504e47", "datafield"})
      EXPECT_EQ(body.find(data), std::string::npos) << data;
  }
}
