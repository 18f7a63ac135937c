// Saved documents against outside readers: html5lib reads each saved file back to
// the tree that was saved, iconv decodes each encoding to the UTF-8 save, and
// uchardet names the encoding each saver wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "test_util.h"
#include "layout/engine_roles.h"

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

}  // namespace
