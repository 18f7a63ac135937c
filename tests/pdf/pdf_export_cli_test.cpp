// htcli pdf-export and html-to-pdf: files written, errors reported with the line.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

TEST(PDFExportCli, ScriptErrorsNameTheLine) {
  struct Case {
    const char* Script;
    const char* Message;
  };
  const Case cases[] = {
      {"scene 0 0 100 100 1\nbogus 1 2\n", "pdf-export: line 2: unknown call bogus\n"},
      {"fillrect 0 0 10 10 #ff0000\n", "pdf-export: the script has no scene\n"},
      {"scene 0 0 100 100 1\n\ntextf 0 0 10 10 Arial 12 r red x\n",
       "pdf-export: line 3: bad colour red\n"},
  };
  for (const Case& c : cases) {
    const std::string script = httest::TempFile("bad.txt", c.Script);
    const std::string out = httest::TempDir() + "bad.pdf";
    int status = 0;
    // The redirections work left to right: stderr takes over the pipe first, then stdout is
    // dropped. Swapped, both would be lost.
    const std::string err = httest::RunCommand(
        "QT_QPA_PLATFORM=offscreen " + httest::Htcli("pdf-export '" + script + "' '" + out +
                                                     "' 2>&1 >/dev/null | grep -v QStandardPaths"),
        &status);
    EXPECT_EQ(err, c.Message) << c.Script;
  }
}

TEST(PDFExportCli, WritesAFile) {
  const std::string script =
      httest::TempFile("ok.txt", "scene 0 0 200 100 1\nfillrect 10 10 50 20 #00ff00\n");
  const std::string out = httest::TempDir() + "ok.pdf";
  int status = 0;
  httest::RunCommand("QT_QPA_PLATFORM=offscreen " +
                         httest::Htcli("pdf-export '" + script + "' '" + out + "' 2>/dev/null"),
                     &status);
  EXPECT_EQ(status, 0);
  const std::string pdf = httest::ReadFile(out);
  EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.4");
  // A pixel is 0.75 point, so 100 pixels of height give the offset 75, and the negative scale
  // turns y downwards.
  EXPECT_NE(pdf.find("0.75 0 0 -0.75 0 75 cm 10 10 50 20 re 0 1 0 rg f "), std::string::npos);
}
