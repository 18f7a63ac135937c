// The editor's spelling service on libhunspell over the system's dictionaries,
// judged by the hunspell program ("hunspell -a" with one dictionary): the same
// words are wrong and get the same suggestions, from the dictionary of the
// word's own letters. In the editor, "Превет" and "helo" are marked and
// corrected from the spelling toolbar; the words the user adds are kept in the
// user's word file and known to the next service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/toolbars/edit_context.h"
#include "core/base/str_utils.h"
#include "core/system/clipboard.h"
#include "editor/items/edit_items_spell.h"
#include "editor/services/editor_services.h"
#include "editor/services/hunspell_checker.h"
#include "editor_fixture.h"
#include "hunspell_speller.h"
#include "layout/document/line_blocks.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"
#include "test_util.h"

namespace httest {
namespace {

using namespace ht;

bool Dictionaries() {
  return OnPath("hunspell") && std::filesystem::exists("/usr/share/hunspell/en_US.dic") &&
         std::filesystem::exists("/usr/share/hunspell/ru_RU.dic");
}

// The service over the system's dictionaries with a word file of this test.
std::shared_ptr<THtHunspellChecker> SystemChecker(const std::string& Words) {
  auto s = CreateSystemSpellChecker(Utf8ToString(Words));
  if (!s) ADD_FAILURE() << "no dictionary found";
  return s;
}

TEST(HunspellService, AnswersAsTheHunspellProgram) {
  if (!Dictionaries()) GTEST_SKIP() << "hunspell with en_US and ru_RU: run tools/setup.sh";
  auto s = SystemChecker(TempDir() + "/no-words.txt");
  ASSERT_TRUE(s);
  THunspellSpeller en("en_US"), ru("ru_RU");
  ASSERT_TRUE(en.Ok() && ru.Ok());
  const char* const kWords[] = {"helo",
                                "hello",
                                "Hello",
                                "recieve",
                                "teh",
                                "\xD0\x9F\xD1\x80\xD0\xB5\xD0\xB2\xD0\xB5\xD1\x82",  // Превет
                                "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",  // Привет
                                "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",  // москва
                                "\xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE",  // молоко
                                "\xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBA\xD0\xBE",          // молко
                                "colour",
                                "color",
                                "don't",
                                "xyzzyq"};
  for (const char* w : kWords) {
    SCOPED_TRACE(w);
    const String word = Utf8ToString(w);
    const bool cyrillic = word[0] >= 0x400 && word[0] < 0x530;
    THunspellSpeller& cli = cyrillic ? ru : en;
    const bool right = en.IsCorrect(word, 0) || ru.IsCorrect(word, 0);
    EXPECT_EQ(s->IsCorrect(word, 0), right);
    if (!right) {
      std::vector<std::string> ours, theirs;
      for (const String& x : s->GetSuggestions(word, 0)) ours.push_back(StringToUtf8(x));
      for (const String& x : cli.GetSuggestions(word, 0)) theirs.push_back(StringToUtf8(x));
      EXPECT_EQ(ours, theirs);
    }
  }
  EXPECT_EQ(s->Dictionaries().size() >= 2, true);
}

TEST(HunspellService, CorrectsWhileTypingOnlyWithoutDoubt) {
  if (!Dictionaries()) GTEST_SKIP() << "hunspell with en_US and ru_RU: run tools/setup.sh";
  auto s = SystemChecker("");
  ASSERT_TRUE(s);
  const struct {
    const char* Word;
    const char* Corrected;  // "" for none
  } cases[] = {
      // The capital a city's name takes: the one suggestion one letter away.
      {"\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
       "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
      // Two suggestions one edit away ("receive", "relieve"): no guess.
      {"recieve", ""},
      {"helo", ""},
      {"hello", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Word);
    String fixed;
    EXPECT_EQ(s->CorrectSpelling(Utf8ToString(c.Word), fixed, 0), *c.Corrected != 0);
    if (*c.Corrected) EXPECT_EQ(StringToUtf8(fixed), c.Corrected);
  }
}

TEST(HunspellService, TheUsersWordsAreKeptInTheirFile) {
  if (!Dictionaries()) GTEST_SKIP() << "hunspell with en_US and ru_RU: run tools/setup.sh";
  const std::string file = TempDir() + "/userwords-" + std::to_string(getpid()) + ".txt";
  std::filesystem::remove(file);
  const String word =
      u"\u041A\u0432\u0430\u0437\u0438\u0444\u043B\u044E\u043A\u0441";  // Квазифлюкс
  {
    auto s = SystemChecker(file);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->IsCorrect(word, 0));
    EXPECT_FALSE(s->IsCorrect(u"Zorblat", 0));
    s->AddWord(word);
    s->AddWord(u"Zorblat");
    s->AddWord(word);  // once in the file
    EXPECT_TRUE(s->IsCorrect(word, 0));
  }
  EXPECT_EQ(ReadFile(file), StringToUtf8(word) + "\nZorblat\n");
  auto again = SystemChecker(file);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->IsCorrect(word, 0));
  EXPECT_TRUE(again->IsCorrect(u"Zorblat", 0));
  // Without the file the words are not known.
  EXPECT_FALSE(SystemChecker("")->IsCorrect(u"Zorblat", 0));
  // htcli asks the same service.
  const std::string out =
      RunCommand(Htcli("spell --user-words " + ShellQuote(file) + " Zorblat helo 2>&1"));
  EXPECT_NE(out.find("Zorblat: ok\n"), std::string::npos) << out;
  EXPECT_NE(out.find("helo: wrong: hole, help, helot, hello"), std::string::npos) << out;
}

// In the editor: the two misspelt words are marked, and the spelling toolbar
// of each corrects it.
TEST_F(EditorFixture, HunspellMarksAndCorrectsRussianAndEnglish) {
  if (!Dictionaries()) GTEST_SKIP() << "hunspell with en_US and ru_RU: run tools/setup.sh";
  const std::shared_ptr<IHtSpellChecker> saved = SpellCheckerService;
  SpellCheckerService = SystemChecker("");
  ASSERT_TRUE(SpellCheckerService);
  struct TRestore {
    std::shared_ptr<IHtSpellChecker> S;
    ~TRestore() { SpellCheckerService = S; }
  } restore{saved};
  Load(
      "<p>|\xD0\x9F\xD1\x80\xD0\xB5\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80, helo "
      "world</p>");
  Ed->SetSpellChecking(true);
  Ed->Refresh(false);
  const auto misspelt = [&] {
    std::string words;
    for (TElement* e = Ed->Doc(); e; e = e->NextElement()) {
      if (!e->SelfFlow) continue;
      if (!e->Flags.contains(TElementFlag::efSpellChecked)) e->ProcessSpellcheck();
      THtWord w;
      for (bool found = e->GetFirstWord(w); found; found = e->GetNextSiblingWord(w, true))
        if (w.StartBlock->Flags.contains(THtTextRunFlag::trfSpellIncorrect))
          words += (words.empty() ? "" : " ") + StringToUtf8(w.Text());
    }
    return words;
  };
  EXPECT_EQ(misspelt(), "\xD0\x9F\xD1\x80\xD0\xB5\xD0\xB2\xD0\xB5\xD1\x82 helo");
  // A click into each misspelt word shows its toolbar; the suggestion is taken.
  const struct {
    const char* Word;
    const char* Want;
  } picks[] = {{"\xD0\x9F\xD1\x80\xD0\xB5\xD0\xB2\xD0\xB5\xD1\x82",
                "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
               {"helo", "hello"}};
  for (const auto& p : picks) {
    const char* want = p.Want;
    SCOPED_TRACE(want);
    TTextElement* t = nullptr;
    size_t at = String::npos;
    for (TElement* e = Ed->Doc(); e && !t; e = e->NextElement())
      if (e->IsText() && (at = e->Content().View().find(Utf8ToString(p.Word))) != String::npos)
        t = static_cast<TTextElement*>(e);
    ASSERT_NE(t, nullptr);
    // The words are checked as a paint checks them.
    EXPECT_NE(misspelt().find(p.Word), std::string::npos);
    Ed->CarettoElement(t, t->TextPos(int32_t(at) + 2), true, false);
    Ed->ShowSpellcheckerSuggestions();
    ASSERT_TRUE(Ed->SpellToolbar);
    THtEditContextItem* pick = nullptr;
    for (int32_t i = 0; i < Ed->SpellToolbar->Count(); ++i) {
      THtEditContextItem* item = Ed->SpellToolbar->GetItem(i);
      if (item->ClassType() == THtEditContextSpellItem::Class() && StringToUtf8(item->Id) == want)
        pick = item;
    }
    ASSERT_NE(pick, nullptr);
    pick->OnClick(nullptr, THtMouseButton::mbLeft, 0);
    Ed->Refresh(false);
  }
  EXPECT_EQ(BodyHtml(),
            "<p>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
            "\xD0\xBC\xD0\xB8\xD1\x80, hello world</p>");
  EXPECT_EQ(misspelt(), "");
}

// The services a program installs: the clipboard and the speller, once.
TEST(EditorServices, InstalledOnceAndKept) {
  EditorApp();
  const auto clip = THtClipboard::Backend();
  const std::shared_ptr<IHtSpellChecker> speller = SpellCheckerService;
  THtClipboard::SetBackend(nullptr);
  SpellCheckerService.reset();
  EXPECT_EQ(InstallEditorServices(u""), Dictionaries());
  EXPECT_TRUE(THtClipboard::Backend());
  const auto installed = SpellCheckerService;
  InstallEditorServices(u"");
  EXPECT_EQ(SpellCheckerService, installed);
  THtClipboard::SetBackend(clip);
  SpellCheckerService = speller;
}

}  // namespace
}  // namespace httest
