// The font manager's answers kept between processes: taken from the file while the watched
// folders keep their times, asked again after a font folder changes, and a file that is not
// whole or not ours rebuilt without a crash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/system/font_answer_cache.h"
#include "core/system/font_manager.h"
#include "test_util.h"

namespace {

using namespace ht;

// A font folder with a sub-folder, and the cache file, fresh for each test.
struct Folders {
  std::string Root, Fonts, Sub, File;
  explicit Folders(const std::string& Name) {
    Root = httest::TempDir() + Name;
    Fonts = Root + "/fonts";
    Sub = Fonts + "/truetype";
    File = Root + "/cache/font-answers";
    std::filesystem::create_directories(Sub);
  }
  THtFontAnswerCache Open() const {
    return THtFontAnswerCache(Utf8ToString(File), {Utf8ToString(Fonts)});
  }
};

// Moves the folder's modification time Seconds away.
void Touch(const std::string& Path, int Seconds) {
  struct stat st {};
  ASSERT_EQ(::stat(Path.c_str(), &st), 0);
  timespec t[2] = {st.st_atim, st.st_mtim};
  t[1].tv_sec += Seconds;
  ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), t, 0), 0);
}

String Ask(THtFontAnswerCache& C, const String& Q, const String& A) {
  return C.Answer(Q, [&] { return A; });
}

TEST(FontAnswerCache, AnswersOutliveTheProcessUntilAFontFolderChanges) {
  const Folders f("outlive");
  {
    THtFontAnswerCache c = f.Open();
    EXPECT_TRUE(c.Rebuilt());
    EXPECT_EQ(Ask(c, u"file\t0Arial", u"0\t/fonts/a.ttf"), u"0\t/fonts/a.ttf");
    EXPECT_EQ(Ask(c, u"file\t0Arial", u"never asked"), u"0\t/fonts/a.ttf");
    EXPECT_EQ(c.Asked(), 1);
  }
  {
    THtFontAnswerCache c = f.Open();
    EXPECT_FALSE(c.Rebuilt());
    EXPECT_EQ(Ask(c, u"file\t0Arial", u"new"), u"0\t/fonts/a.ttf");
    EXPECT_EQ(c.Asked(), 0);
  }
  // A font added to a folder beneath the watched one, a folder added, the folder removed: each
  // makes the kept answers stale.
  const std::function<void()> changes[] = {
      [&] { Touch(f.Sub, 10); },
      [&] { std::filesystem::create_directory(f.Fonts + "/opentype"); },
      [&] { std::filesystem::remove_all(f.Fonts); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    changes[i]();
    THtFontAnswerCache c = f.Open();
    EXPECT_TRUE(c.Rebuilt());
    EXPECT_EQ(Ask(c, u"file\t0Arial", u"fresh"), u"fresh");
    EXPECT_EQ(Ask(c, u"file\t0Arial", u"fresh again"), u"fresh");
    EXPECT_EQ(c.Asked(), 1);
  }
}

TEST(FontAnswerCache, FilesNotWholeOrNotOursAreRebuilt) {
  const Folders f("corrupt");
  {
    THtFontAnswerCache c = f.Open();
    Ask(c, u"installed\tarial", u"Arial");
  }
  const std::string good = httest::ReadFile(f.File);
  ASSERT_EQ(good.rfind("quorvine font answers 1\n", 0), 0u) << good;
  const std::string cases[] = {
      "",
      "garbage",
      "quorvine font answers 1\n",
      good.substr(0, good.size() - 1),                    // the last line cut short
      good.substr(0, good.find("answers\n")),             // no answers line
      good + "no tab here\n",                             // a line without its answer
      good + "bad\\xescape\tanswer\n",                    // an unknown escape
      good + "ends in\ta backslash\\\n",                  // a lone backslash
      std::string("\0\xff\xfe\x01", 4) + good,            // binary before the header
      "quorvine font answers 2\n" + good.substr(24),      // another format
      good + std::string(size_t(5) << 20, 'x') + "\tx\n"  // larger than any we write
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    std::ofstream(f.File, std::ios::binary | std::ios::trunc) << cases[i];
    {
      THtFontAnswerCache c = f.Open();
      EXPECT_TRUE(c.Rebuilt());
      EXPECT_EQ(Ask(c, u"installed\tarial", u"Liberation Sans"), u"Liberation Sans");
      EXPECT_EQ(c.Asked(), 1);
    }
    THtFontAnswerCache again = f.Open();
    EXPECT_FALSE(again.Rebuilt());
    EXPECT_EQ(Ask(again, u"installed\tarial", u"x"), u"Liberation Sans");
  }
}

TEST(FontAnswerCache, AnyTextRoundTripsAndAnUnwritableFileOnlyCostsTheLookups) {
  const Folders f("text");
  const String odd[][2] = {{u"tab\tand\nnewline", u"back\\slash\r"},
                           {u"", u""},
                           {u"Шрифт «Ёлка»", u"/usr/share/fonts/ёлка.ttf"},
                           {u"trailing\\", u"\\"}};
  {
    THtFontAnswerCache c = f.Open();
    for (const auto& qa : odd) Ask(c, qa[0], qa[1]);
  }
  THtFontAnswerCache c = f.Open();
  EXPECT_FALSE(c.Rebuilt());
  for (const auto& qa : odd) EXPECT_EQ(Ask(c, qa[0], u"asked"), qa[1]);
  EXPECT_EQ(c.Asked(), 0);

  // The cache's folder is a file: nothing is kept, every answer is still given.
  const std::string blocked = f.Root + "/blocked";
  std::ofstream(blocked) << "a file";
  THtFontAnswerCache u(Utf8ToString(blocked + "/font-answers"), {Utf8ToString(f.Fonts)});
  EXPECT_EQ(Ask(u, u"q", u"a"), u"a");
  THtFontAnswerCache u2(Utf8ToString(blocked + "/font-answers"), {Utf8ToString(f.Fonts)});
  EXPECT_TRUE(u2.Rebuilt());
  EXPECT_EQ(Ask(u2, u"q", u"b"), u"b");
}

// The font manager through a kept cache: the same answers as fontconfig's, and a second
// process (a second cache on the file) asks fontconfig nothing.
TEST(FontAnswerCache, FontManagerLookupsComeFromTheFileTheSecondTime) {
  const Folders f("manager");
  const String file = Utf8ToString(f.File);
  const std::vector<String> watched = THtFontAnswerCache::FontconfigPaths();
  int32_t face = 0;
  const String direct = THtFontManager::GetFontFileName(u"Arial", {THtFontStyle::hfsBold}, face);
  auto first = std::make_shared<THtFontAnswerCache>(file, watched);
  THtFontManager::SetAnswerCache(first);
  int32_t face1 = -1;
  EXPECT_EQ(THtFontManager::GetFontFileName(u"Arial", {THtFontStyle::hfsBold}, face1), direct);
  EXPECT_EQ(face1, face);
  const bool condensed = THtFontManager::HasCondensedFace(u"Liberation Sans");
  EXPECT_GE(first->Asked(), 2);
  auto second = std::make_shared<THtFontAnswerCache>(file, watched);
  THtFontManager::SetAnswerCache(second);
  int32_t face2 = -1;
  EXPECT_EQ(THtFontManager::GetFontFileName(u"Arial", {THtFontStyle::hfsBold}, face2), direct);
  EXPECT_EQ(face2, face);
  EXPECT_EQ(THtFontManager::HasCondensedFace(u"Liberation Sans"), condensed);
  EXPECT_EQ(second->Asked(), 0);
  THtFontManager::SetAnswerCache(nullptr);
}

}  // namespace
