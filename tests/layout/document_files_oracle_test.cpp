// Saved documents against outside readers: html5lib reads each saved file back to
// the tree that was saved, iconv decodes each encoding to the UTF-8 save, and
// uchardet names the encoding each saver wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "layout/engine_roles.h"
#include "test_util.h"

namespace {

using httest::ReadFile;
using httest::RunCommand;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The charset declarations of the saves made equal.
std::string WithoutCharset(std::string s) {
  for (const char* name : {"utf-16", "windows-1251", "utf-8"})
    for (size_t at; (at = s.find(name)) != std::string::npos;) s.replace(at, strlen(name), "CS");
  return s;
}

struct Saved {
  const char* Encoding;
  const char* Uchardet;  // the encoding uchardet names (ASCII files: "ASCII")
  const char* Iconv;     // the encoding iconv decodes from
};

const Saved kSaves[] = {
    {"utf8", "UTF-8", "UTF-8"},
    {"utf16", "UTF-16", "UTF-16"},
    {"ansi", "WINDOWS-1251", "WINDOWS-1251"},
    {"ncr", "ASCII", "ASCII"},
};

TEST(DocumentFilesOracle, Html5libReadsEachSaveBackToTheSavedTree) {
  const std::filesystem::path dir = std::filesystem::path(HT_TEST_DATA) / "pages";
  const std::string out = httest::TempDir() + "saves/";
  std::filesystem::create_directories(out);
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string file = entry.path().string();
    int status = 0;
    const std::string tree = ht::RunInBothRoles(httest::Htcli("doc-parse --tree " + Quoted(file)), &status);
    ASSERT_EQ(status, 0);
    std::string utf8Body;
    for (const Saved& s : kSaves) {
      SCOPED_TRACE(file + " " + s.Encoding);
      const std::string saved = out + entry.path().stem().string() + "." + s.Encoding + ".html";
      ht::RunInBothRoles(httest::Htcli("doc-save " + Quoted(file) + " " + Quoted(saved) + " --encoding " +
                               s.Encoding),
                 &status);
      ASSERT_EQ(status, 0);
      const std::string theirs = RunCommand(std::string(httest::Python()) + " " +
                                                Quoted(std::string(HT_TEST_DATA) + "/html5lib_tree.py") +
                                                " " + Quoted(saved),
                                            &status);
      ASSERT_EQ(status, 0);
      // The same tree; only the declared charset names the encoding written.
      EXPECT_EQ(WithoutCharset(theirs), WithoutCharset(tree));
      // iconv turns the save into the UTF-8 one (without its mark).
      const std::string decoded =
          RunCommand("iconv -f " + std::string(s.Iconv) + " -t UTF-8 " + Quoted(saved), &status);
      ASSERT_EQ(status, 0);
      if (std::string(s.Encoding) == "utf8") {
        utf8Body = decoded.substr(3);
      } else if (std::string(s.Encoding) != "ncr") {
        EXPECT_EQ(WithoutCharset(decoded), WithoutCharset(utf8Body));
      }
      const std::string bytes = ReadFile(saved);
      const bool ascii =
          std::none_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) >= 0x80; });
      if (std::string(s.Encoding) == "ncr") {
        EXPECT_TRUE(ascii);
      }
      // uchardet judges text with letters outside ASCII.
      if (!ascii || std::string(s.Encoding) == "ncr" || std::string(s.Encoding) == "utf16") {
        std::string guess = RunCommand("uchardet " + Quoted(saved), &status);
        while (!guess.empty() && (guess.back() == '\n' || guess.back() == '\r')) guess.pop_back();
        EXPECT_EQ(guess, s.Uchardet);
      }
    }
    ++pages;
  }
  EXPECT_GE(pages, 3);
}

// Two references that map to one stored name ("a.css?v=1" and "a.css?v=2", "x/y"
// and "x_y") keep files of their own: html5lib reads the copy's links back, and
// each names the file holding its own sheet.
TEST(DocumentFilesOracle, LocalCopyOfCollidingReferencesKeepsEverySheet) {
  const std::string dir = httest::TempDir() + "colliding/";
  std::filesystem::create_directories(dir + "x");
  // The query and the fragment of a local reference are no part of the file's name:
  // "a.css?v=1" and "a.css#top" are the file a.css, each link keeping a copy of it.
  const struct {
    const char* Href;
    const char* File;
    const char* Sheet;
  } sheets[] = {{"a.css?v=1", "a.css", "p{color:red}"},
                {"a.css#top", "a.css", "p{color:red}"},
                {"x/y", "x/y", "b{color:green}"},
                {"x_y", "x_y", "i{color:gray}"}};
  std::string head;
  for (const auto& s : sheets) {
    httest::TempFile("colliding/" + std::string(s.File), s.Sheet);
    head += "<link rel=stylesheet href=\"" + std::string(s.Href) + "\">";
  }
  const std::string page =
      httest::TempFile("colliding/page.html", "<html><head>" + head + "</head><body><p>x</p></body></html>");
  const std::string saved = dir + "out/copy.html";
  std::filesystem::create_directories(dir + "out");
  int status = 0;
  ht::RunInBothRoles(httest::Htcli("doc-save " + Quoted(page) + " " + Quoted(saved) + " --local"),
                     &status);
  ASSERT_EQ(status, 0);
  const std::string links = RunCommand(std::string(httest::Python()) + " " +
                                           Quoted(httest::DataPath("local_copy_links.py")) + " " +
                                           Quoted(saved),
                                       &status);
  ASSERT_EQ(status, 0) << links;
  EXPECT_EQ(links,
            "copy.html.files/a.css\tp{color:red}\n"
            "copy.html.files/a_2.css\tp{color:red}\n"
            "copy.html.files/x_y\tb{color:green}\n"
            "copy.html.files/x_y_2\ti{color:gray}\n");
}

// image-file-bytes: the wx role writes an 8-bit palette BMP again as a 24-bit
// BMP with the same size and pixels (file and Pillow judge); the main role gives
// the file as it is; a PNG comes back byte for byte in both.
TEST(DocumentFilesOracle, ImageFileBytesOfABmpInEachRole) {
  const std::string dir = httest::TempDir() + "bmp/";
  std::filesystem::create_directories(dir);
  const std::string script = Quoted(httest::DataPath("bmp_pixels.py"));
  const std::string python = std::string(httest::Python()) + " " + script;
  int status = 0;
  RunCommand(python + " make " + Quoted(dir + "X.BMP"), &status);
  ASSERT_EQ(status, 0);
  const std::string wx = dir + "wx.bmp", main = dir + "main.bmp";
  RunCommand(httest::Htcli("image-file-bytes " + Quoted(dir + "X.BMP") + " --engine wx > " + Quoted(wx)),
             &status);
  ASSERT_EQ(status, 0);
  RunCommand(httest::Htcli("image-file-bytes " + Quoted(dir + "X.BMP") + " > " + Quoted(main)), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ReadFile(main), ReadFile(dir + "X.BMP"));
  const std::string kind = RunCommand("file -b " + Quoted(wx));
  EXPECT_NE(kind.find("PC bitmap"), std::string::npos) << kind;
  EXPECT_NE(kind.find("7 x 5 x 24"), std::string::npos) << kind;
  const std::string theirs = RunCommand(python + " pixels " + Quoted(dir + "X.BMP"), &status);
  ASSERT_EQ(status, 0);
  const std::string ours = RunCommand(python + " pixels " + Quoted(wx), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(theirs.substr(0, 2), "P ");
  EXPECT_EQ(ours.substr(0, 4), "RGB ");
  EXPECT_EQ(ours.substr(4), theirs.substr(2));  // the same size and pixels
  // Any other file comes back as it is, in both roles.
  const std::string png = dir + "p.png";
  RunCommand(std::string(httest::Python()) + " -c \"from PIL import Image; Image.new('RGB', (3, 2), "
             "(9, 8, 7)).save('" + png + "')\"",
             &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ht::RunInBothRoles(httest::Htcli("image-file-bytes " + Quoted(png)), &status), ReadFile(png));
  EXPECT_EQ(status, 0);
  // A missing file and a truncated BMP give nothing.
  EXPECT_EQ(RunCommand(httest::Htcli("image-file-bytes " + Quoted(dir + "none.bmp") + " --engine wx")), "");
  const std::string bmp = ReadFile(dir + "X.BMP");
  const std::string cut = httest::TempFile("bmp/cut.bmp", bmp.substr(0, bmp.size() - 3));
  EXPECT_EQ(RunCommand(httest::Htcli("image-file-bytes " + Quoted(cut) + " --engine wx")), "");
  // ImageFiletoString of the bytes 41 42: one character a byte in the wx role.
  const std::string ab = httest::TempFile("bmp/ab.bin", "AB");
  EXPECT_EQ(RunCommand(httest::Htcli("image-file-bytes " + Quoted(ab) + " --string --engine wx")),
            std::string("A\0B\0", 4));
}

}  // namespace
