/*
 * Runs the htcli PDF commands on small files written to a temporary directory and compares their
 * printed output or exit status. Objects are addressed by byte offset or, where the file has a
 * cross-reference table, by number.
 */
#include <gtest/gtest.h>

#include "test_util.h"

using httest::Htcli;
using httest::RunCommand;
using httest::TempFile;

namespace {

const std::string kFile =
    "%PDF-1.4\n"
    "1 0 obj\n<</Type /Catalog /Pages 2 0 R /K [1 2.5 (a\\)) <00ff> null true]>>\nendobj\n"
    "2 0 obj\n<</Length 6 /Filter /ASCIIHexDecode>>\nstream\n414243\nendstream\nendobj\n";

// The name's #42 is read as the letter B, and strings are printed as the hex of their bytes, x as
// 78. Of the two comments in a row the output holds the last.
TEST(PDFCli, Tokens) {
  const std::string path = TempFile("tokens.pdf", "/A#42 -1.5 (x) <4142> [ ] << >> R obj T* %c\n%d\n");
  EXPECT_EQ(RunCommand(Htcli("pdf-tokens " + path)),
            "name \"AB\"\nnumber -1.5\nstring 78\nhexstring 4142\n[\n]\n<<\n>>\nR\nobj\nword \"T*\"\ncomment \"d\"\n");
}

TEST(PDFCli, ObjectAndFilter) {
  const std::string path = TempFile("objects.pdf", kFile);
  const size_t first = kFile.find("1 0 obj"), second = kFile.find("2 0 obj");
  EXPECT_EQ(RunCommand(Htcli("pdf-object " + path + " " + std::to_string(first))),
            "1 0 obj\r\n<</Type /Catalog /Pages 2 0 R /K [1 2.5 (a\\))<00FF>null true ]>>\r\n\r\nendobj\r\n");
  EXPECT_EQ(RunCommand(Htcli("pdf-object " + path + " " + std::to_string(first) + " --json")),
            "{\"/Type\":\"/Catalog\",\"/Pages\":\"2 0 R\",\"/K\":[1,2.5,\"b:6129\",\"b:00ff\",null,true]}\n");
  EXPECT_EQ(RunCommand(Htcli("pdf-filter " + path + " " + std::to_string(second))), "ABC");
  int status = 0;
  // Object 1 is a plain dictionary with no stream to filter, so the command must fail.
  RunCommand(Htcli("pdf-filter " + path + " " + std::to_string(first) + " 2>/dev/null"), &status);
  EXPECT_NE(status, 0);
  RunCommand(Htcli("pdf-object " + path + " 999999 2>/dev/null"), &status);
  EXPECT_NE(status, 0);
}

TEST(PDFCli, InfoAndColor) {
  const std::string file =
      "%PDF-1.4\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n2 0 obj <</Type /Pages /Kids [3 0 R]>> endobj\n"
      "3 0 obj <</Type /Page>> endobj\n4 0 obj <</Title (Orders \\(May\\))>> endobj\n";
  std::string xref = "xref\n0 5\n0000000000 65535 f \n";
  for (const char* o : {"1 0 obj", "2 0 obj", "3 0 obj", "4 0 obj"}) {
    char line[24];
    // A cross-reference entry is exactly 20 bytes with its line end: ten offset digits, five
    // generation digits, the letter and the separators.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", file.find(o));
    xref += line;
  }
  // The table directly follows the objects, so its offset for startxref is file.size().
  const std::string path = TempFile("info.pdf", file + xref + "trailer <</Root 1 0 R /Info 4 0 R>>\nstartxref\n" +
                                                    std::to_string(file.size()) + "\n%%EOF\n");
  EXPECT_EQ(RunCommand(Htcli("pdf-info " + path)), "pages 1\npage 0 3\ntitle \"Orders (May)\"\n");
  EXPECT_EQ(RunCommand(Htcli("pdf-object " + path + " --number 3 --json")), "{\"/Type\":\"/Page\"}\n");
  EXPECT_EQ(RunCommand(Htcli("pdf-color /DeviceCMYK 0 0 0 1")), "#231f20\n");
  // 0.0039 x 255 is about 0.99, which selects entry 1 of the palette, green. The quotes keep the
  // shell from acting on the brackets.
  EXPECT_EQ(RunCommand(Htcli("pdf-color '[/Indexed /DeviceRGB 1 <ff000000ff00>]' 0.0039")), "#00ff00\n");
}

}  // namespace
