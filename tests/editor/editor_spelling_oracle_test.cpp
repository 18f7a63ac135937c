// Spell checking with hunspell as the spelling service (one "hunspell -a"
// pipe, English and Russian dictionaries): the words the editor flags equal
// "hunspell -l" of the document's text, less one-letter words and words not
// starting with a letter, and the spelling toolbar of each misspelt word lists
// exactly the suggestions "hunspell -a" gives for it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/toolbars/edit_context.h"
#include "core/base/str_utils.h"
#include "editor/items/edit_items_spell.h"
#include "editor_fixture.h"
#include "hunspell_speller.h"
#include "spell_test_util.h"
#include "test_util.h"

namespace httest {
namespace {

using namespace ht;

// Both dictionaries, the text's language first: hunspell offers the
// suggestions of the dictionary that took the words asked before, from the
// first one on.
const char* const kDictionaries = "en_US,ru_RU";

struct TText {
  const char* File;
  const char* Dictionaries;
};

bool HunspellThere() {
  return OnPath("hunspell") && std::filesystem::exists("/usr/share/hunspell/en_US.dic") &&
         std::filesystem::exists("/usr/share/hunspell/ru_RU.dic");
}

// Letters of the word's edges only: "lable," is "lable".
std::string Trimmed(const std::string& W) {
  const String s = Utf8ToString(W);
  size_t a = 0, b = s.size();
  auto letter = [](Char c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 127;
  };
  while (a < b && !letter(s[a])) ++a;
  while (b > a && !letter(s[b - 1])) --b;
  return StringToUtf8(s.substr(a, b - a));
}

std::vector<std::string> Lines(const std::string& S) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < S.size()) {
    size_t nl = S.find('\n', at);
    if (nl == std::string::npos) nl = S.size();
    out.push_back(S.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

// "hunspell -l" of the text, less one-letter words and words that do not start
// with a letter.
std::vector<std::string> HunspellList(const std::string& Name, const std::string& Text,
                                      const std::string& Dictionaries) {
  const std::string file = TempFile(Name, Text);
  std::vector<std::string> out;
  for (const std::string& w :
       Lines(RunCommand("hunspell -l -i utf-8 -d " + Dictionaries + " < " + ShellQuote(file)))) {
    const String s = Utf8ToString(w);
    if (s.size() < 2) continue;
    const Char c = s[0];
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 127)) continue;
    out.push_back(w);
  }
  return out;
}

// The suggestions of a separate "hunspell -a" for one word.
std::vector<std::string> HunspellSuggestions(const std::string& Word,
                                             const std::string& Dictionaries) {
  const std::string file = TempFile("word.txt", "^" + Word + "\n");
  std::vector<std::string> out;
  for (const std::string& l :
       Lines(RunCommand("hunspell -a -i utf-8 -d " + Dictionaries + " < " + ShellQuote(file)))) {
    if (l.empty() || l[0] != '&') continue;
    size_t at = l.find(": ");
    if (at == std::string::npos) continue;
    at += 2;
    while (at <= l.size()) {
      size_t comma = l.find(", ", at);
      if (comma == std::string::npos) comma = l.size();
      out.push_back(l.substr(at, comma - at));
      at = comma + 2;
    }
  }
  return out;
}

struct HunspellFixture : EditorFixture {
  std::shared_ptr<THunspellSpeller> Speller;
  std::unique_ptr<TSpellerSlot> Slot;
  void SetUp() override {
    if (!HunspellThere()) GTEST_SKIP() << "hunspell with en_US and ru_RU is not installed";
    EditorFixture::SetUp();
    Start(kDictionaries);
    Ed->SetSpellChecking(true);
  }
  void Start(const std::string& Dictionaries) {
    Slot.reset();
    Speller = std::make_shared<THunspellSpeller>(Dictionaries);
    ASSERT_TRUE(Speller->Ok());
    Slot = std::make_unique<TSpellerSlot>(Speller);
  }
  void TearDown() override {
    Slot.reset();
    EditorFixture::TearDown();
  }
};

struct HunspellTextTest : HunspellFixture, ::testing::WithParamInterface<TText> {};

TEST_P(HunspellTextTest, FlaggedWordsAreHunspellsAndTheToolbarListsItsSuggestions) {
  const std::string dicts = GetParam().Dictionaries;
  Start(dicts);
  Ed->SetHTML(Utf8ToString(ReadFile(DataPath(GetParam().File))));
  Ed->CaretStart();
  CheckAllSpelling(Doc());
  std::vector<std::string> flagged;
  for (const std::string& w : FlaggedWords(Doc())) flagged.push_back(Trimmed(w));
  const std::string text = StringToUtf8(Body()->GetInnerText());
  const std::vector<std::string> want =
      HunspellList(GetParam().File + std::string(".txt"), text, dicts);
  ASSERT_GE(want.size(), 5u) << text;
  EXPECT_EQ(flagged, want) << text;

  // Word by word from the start: the toolbar of each one.
  Ed->CaretStart();
  const bool firstAtCaret = Trimmed(StringToUtf8(Ed->WordAtCursor())) == want.front();
  std::vector<std::string> met;
  for (size_t i = 0; i < want.size() + 1; ++i) {
    TElement* before = Ed->Current();
    const int32_t pos = Ed->Caret.CurrentChar;
    Ed->ShowNextMisspelledWord();
    if (Ed->Current() == before && Ed->Caret.CurrentChar == pos) break;
    ASSERT_TRUE(Ed->SpellToolbar);
    const THtEditContextPanel& tb = *Ed->SpellToolbar;
    ASSERT_GE(tb.Count(), 1);
    const std::string word = StringToUtf8(tb.GetItem(tb.Count() - 1)->Id);
    EXPECT_EQ(word, StringToUtf8(Ed->WordAtCursor()));
    std::vector<std::string> listed;
    for (int32_t k = 0; k + 1 < tb.Count(); ++k)
      if (tb.GetItem(k)->ClassType() == THtEditContextSpellItem::Class())
        listed.push_back(StringToUtf8(tb.GetItem(k)->Id));
    EXPECT_EQ(listed, HunspellSuggestions(word, dicts)) << word;
    met.push_back(Trimmed(word));
  }
  // The walk starts after the caret's run: a misspelt first word at the caret is not met.
  EXPECT_EQ(met, std::vector<std::string>(want.begin() + (firstAtCaret ? 1 : 0), want.end()));
}

INSTANTIATE_TEST_SUITE_P(Texts, HunspellTextTest,
                         ::testing::Values(TText{"spell_en.html", "en_US,ru_RU"},
                                           TText{"spell_ru.html", "ru_RU,en_US"}),
                         [](const auto& I) {
                           const std::string n = I.param.File;
                           return n.substr(0, n.find('.'));
                         });

TEST_F(HunspellFixture, AddedWordsAreAcceptedForTheSession) {
  EXPECT_FALSE(Speller->IsCorrect(u"wrod", 0));
  Speller->AddWord(u"wrod");
  EXPECT_TRUE(Speller->IsCorrect(u"wrod", 0));
  EXPECT_TRUE(Speller->IsCorrect(u"мир", 0));
  EXPECT_FALSE(Speller->IsCorrect(u"превед", 0));
}

// The spelling operations of htcli edit: the words flagged by a listed
// service, the walk, a suggestion taken.
TEST(HtcliSpelling, SpellNextMisspelledAndSuggest) {
  const std::string in = TempFile("spell_ops.html", "<p>one wrod two teh end</p>");
  const std::string out =
      RunCommand("QT_QPA_PLATFORM=offscreen " +
                 Htcli("edit " + ShellQuote(in) +
                       " 'spell:wrod=word|ward,teh=the' next-misspelled suggest:2 next-misspelled "
                       "suggest:9 2>/dev/null"));
  const char* const want[] = {
      "misspelled: wrod teh\n",
      "== next-misspelled\nselected: wrod\ntoolbar: word | ward | +wrod\n",
      "== suggest:2\ntoolbar: word | ward | +wrod\nbody: <p>one ward two teh end</p>\n",
      "== next-misspelled\nselected: teh\ntoolbar: the | +teh\n",
      "== suggest:9\ntoolbar: the | +teh\nerror: suggest: no suggestion 9\n",
  };
  for (const char* w : want) EXPECT_NE(out.find(w), std::string::npos) << w << "\n" << out;
}

}  // namespace
}  // namespace httest
