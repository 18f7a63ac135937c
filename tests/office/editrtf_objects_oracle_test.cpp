// The editor's RTF import over lists, tables and pictures that LibreOffice and pandoc
// write: LibreOffice's own HTML export of the same RTF judges the structure as
// html5lib reads both (list items with their nesting depth and text, paragraphs,
// table grids with colspan and rowspan, cell texts, the number of pictures); our
// result parses without errors and with balanced lists; every embedded picture,
// decoded, is read by ImageMagick with the size of its source, and a bitmap given
// as a device-independent bitmap is pixel for pixel its source.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "office/rtf/editrtf_parser.h"
#include "rtf_test_util.h"

using namespace ht;

namespace {

std::string Structure(const std::string& Html, const std::string& Options = "") {
  return httest::RunCommand(std::string(httest::Python()) + " '" +
                            httest::DataPath("html5lib_rtf_structure.py") + "' '" + Html + "' " +
                            Options);
}

std::string Size(const std::string& Image) {
  return httest::RunCommand("identify -format '%m %wx%h' '" + Image + "' 2>&1");
}

// Nested bullets and numbers, a table with a row span and a column span, a PNG and a
// JPEG (their bytes inline, so LibreOffice embeds them).
std::string Source(const std::string& Png, const std::string& Jpeg) {
  return "<html><head><meta charset=\"utf-8\"></head><body>\n"
         "<p>First paragraph with <b>bold</b> text.</p>\n"
         "<ul><li>Apple</li><li>Banana<ul><li>Inner one</li><li>Inner two<ul><li>Deep</li></ul>"
         "</li></ul></li><li>Cherry \xD0\xB2\xD0\xB8\xD1\x88\xD0\xBD\xD1\x8F</li></ul>\n"
         "<p>Between lists.</p>\n"
         "<ol><li>Step one</li><li>Step two<ol><li>Sub step</li></ol></li><li>Step three</li></ol>\n"
         "<table border=\"1\"><tr><td colspan=\"2\">Wide head</td><td rowspan=\"2\">Tall</td></tr>"
         "<tr><td>A1</td><td>B1</td></tr><tr><td>A2</td><td>B2</td><td>C2</td></tr></table>\n"
         "<p>Picture <img src=\"data:image/png;base64," +
         Png + "\" width=\"40\" height=\"30\"> and <img src=\"data:image/jpeg;base64," + Jpeg +
         "\" width=\"24\" height=\"16\"></p>\n<p>Last paragraph.</p>\n</body></html>\n";
}

const char* kMarkdown =
    "First paragraph with **bold** text.\n\n- Apple\n- Banana\n    - Inner one\n- Cherry\n\n"
    "| Head A | Head B |\n|--------|--------|\n| A1     | B1     |\n| A2     | B2     |\n\n"
    "Picture ![](a.png) and ![](b.jpg)\n\nLast paragraph.\n";

TEST(EditRTFObjectsOracle, LibreOfficeAndPandocFilesMatchLibreOfficesExport) {
  const std::string dir = httest::TempDir() + "editrtf_objects/";
  for (const char* sub : {"", "rtf/", "lo/", "ours/", "img/"})
    std::filesystem::create_directories(dir + sub);
  httest::RunCommand("cd " + dir + " && convert -size 40x30 gradient:red-blue png:a.png && " +
                     "convert -size 24x16 gradient:green-yellow b.jpg");
  const std::string png = httest::RunCommand("base64 -w0 " + dir + "a.png");
  const std::string jpeg = httest::RunCommand("base64 -w0 " + dir + "b.jpg");
  ASSERT_FALSE(png.empty());
  httest::TempFile("editrtf_objects/page.html", Source(png, jpeg));
  httest::TempFile("editrtf_objects/doc.html", Source(png, jpeg));
  httest::TempFile("editrtf_objects/p.md", kMarkdown);
  const std::string office = rtftest::Soffice(dir);
  const auto convert = [&](const std::string& To, const std::string& Out, const std::string& In) {
    httest::RunCommand(office + "--convert-to '" + To + "' --outdir " + dir + Out + " " + In +
                       " >/dev/null 2>&1");
  };
  // An .odt made from the page, and the page itself, written as RTF by LibreOffice.
  convert("odt:writer8", "", dir + "doc.html");
  convert("rtf:Rich Text Format", "rtf/", dir + "doc.odt " + dir + "page.html");
  httest::RunCommand("cd " + dir + " && pandoc -f markdown -t rtf -s p.md -o rtf/pandoc.rtf");
  convert("html:HTML (StarWriter)", "lo/",
          dir + "rtf/doc.rtf " + dir + "rtf/page.rtf " + dir + "rtf/pandoc.rtf");

  for (const char* name : {"doc", "page", "pandoc"}) {
    SCOPED_TRACE(name);
    const std::string rtf = dir + "rtf/" + name + ".rtf";
    const std::string theirs = dir + "lo/" + name + ".html";
    ASSERT_TRUE(std::filesystem::exists(rtf));
    ASSERT_TRUE(std::filesystem::exists(theirs));
    const std::string ours =
        httest::TempFile(std::string("editrtf_objects/ours/") + name + ".html",
                         httest::U8(editrtf::RTFtoHTML(std::string_view(httest::ReadFile(rtf)))));
    const std::string images = dir + "img/" + name + "/";
    std::filesystem::create_directories(images);
    const std::string got = Structure(ours, "--check --images " + images);
    const std::string want = Structure(theirs);
    EXPECT_NE(want.find("\nT "), std::string::npos) << want;
    EXPECT_NE(want.find("I 2"), std::string::npos) << want;
    if (std::string(name) != "pandoc") {
      EXPECT_NE(want.find("L 3 Deep"), std::string::npos) << want;
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(Size(images + "0"), "PNG 40x30");
    EXPECT_EQ(Size(images + "1"), "JPEG 24x16");
  }
}

TEST(EditRTFObjectsOracle, DeviceIndependentBitmapIsItsSource) {
  const std::string dir = httest::TempDir() + "editrtf_dib/";
  std::filesystem::create_directories(dir + "img/");
  // Eight and 24 bits a pixel, with a colour table and without, rows padded.
  for (const char* options : {"", "-type palette -colors 16 "}) {
    SCOPED_TRACE(options);
    const std::string source = dir + "source.bmp";
    httest::RunCommand("convert -size 7x5 gradient:red-blue " + std::string(options) + "BMP3:" +
                       source);
    const std::string bytes = httest::ReadFile(source);
    ASSERT_GT(bytes.size(), 54u);
    std::string hex;
    static const char* kDigits = "0123456789abcdef";
    for (size_t i = 14; i < bytes.size(); ++i) {
      hex += kDigits[uint8_t(bytes[i]) >> 4];
      hex += kDigits[uint8_t(bytes[i]) & 15];
      if (i % 64 == 0) hex += "\r\n";
    }
    const std::string ours = httest::TempFile(
        "editrtf_dib/ours.html",
        httest::U8(editrtf::RTFtoHTML("{\\rtf1{\\pict\\dibitmap0\\picw7\\pich5\\picwgoal105"
                                      "\\pichgoal75 " +
                                      hex + "}}")));
    Structure(ours, "--images " + dir + "img/");
    EXPECT_EQ(Size(dir + "img/0"), "BMP3 7x5");
    EXPECT_EQ(httest::RunCommand("compare -metric AE " + source + " " + dir +
                                 "img/0 null: 2>&1"),
              "0");
  }
}

}  // namespace
