// htcli pdf-image writes the picture the reader makes of one image object (a
// stencil mask in the colour asked for); pdf-fontfaces writes a file's web fonts.
#include <gtest/gtest.h>

#include <string>

#include "pdf_html_test_util.h"
#include "test_util.h"

using namespace httest;

// Runs the htcli program through the shell and judges it by its exit status, its printed text and
// the files it leaves. The first test builds a PDF from text and asks for two pictures, then for
// two that must fail; the second lets ps2pdf make a PDF with a font in it. Inputs and results go
// to the temporary directory.
TEST(PDFImagesCli, PdfImageWritesThePicture) {
  const std::string file = TempFile(
      "img.pdf",
      pdftest::PagesFile({"/MediaBox [0 0 100 100]"},
                         {{10, pdftest::Stream("/Subtype /Image /Width 2 /Height 1 /ImageMask true",
                                               "\x40")},
                          {11, pdftest::Stream("/Subtype /Image /Width 1 /Height 1 /ColorSpace "
                                               "/DeviceGray /BitsPerComponent 8",
                                               "\x80")}}));
  int status = 0;
  const std::string png = TempDir() + "mask.png";
  std::string out = RunCommand(Htcli("pdf-image " + file + " 10 " + png + " --color ff0000"), &status);
  EXPECT_EQ(status, 0) << out;
  // The byte count in the printed line must equal the size of the file on disk, so a short write
  // shows here.
  EXPECT_EQ(out, "image/png 2 x 1, " + std::to_string(ReadFile(png).size()) + " bytes\n");
  // Byte 0 of a PNG is 0x89, so the letters start at byte 1.
  EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
  const std::string jpg = TempDir() + "gray.jpg";
  out = RunCommand(Htcli("pdf-image " + file + " 11 " + jpg), &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.substr(0, 10), "image/jpeg");
  // Object 1 is the catalog that PagesFile writes, not an image; in the next call x is no object
  // number at all.
  RunCommand(Htcli("pdf-image " + file + " 1 " + jpg + " 2>&1"), &status);
  EXPECT_NE(status, 0);
  RunCommand(Htcli("pdf-image " + file + " x " + jpg + " 2>&1"), &status);
  EXPECT_NE(status, 0);
}

TEST(PDFImagesCli, PdfFontfacesWritesEachWebFont) {
  if (RunCommand("command -v ps2pdf").empty()) GTEST_SKIP() << "ghostscript is not installed";
  TempFile("f.ps",
           "%!PS\n/NimbusSans-Regular findfont 24 scalefont setfont 72 700 moveto (Hi) show "
           "showpage\n");
  int status = 0;
  RunCommand("cd " + TempDir() + " && ps2pdf f.ps f.pdf", &status);
  ASSERT_EQ(status, 0);
  const std::string dir = TempDir() + "faces";
  RunCommand("mkdir -p " + dir);
  const std::string out = RunCommand(Htcli("pdf-fontfaces " + TempDir() + "f.pdf " + dir), &status);
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(out.empty());
  // The first printed line is the family name and also the stem of the .woff file.
  const std::string family = out.substr(0, out.find('\n'));
  EXPECT_NE(family.find("NimbusSans"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(dir + "/" + family + ".woff").substr(0, 4), "wOFF");
}
