// THtHunspellChecker: the editor's spelling service on Hunspell with the
// dictionaries the system has (Debian's hunspell-* packages put them into
// /usr/share/hunspell: an .aff and a .dic file per language).
//
// A word is correct when one of the dictionaries knows it. Suggestions come
// from the dictionary whose letters (its TRY line) cover the word best, so that
// a Russian word gets Russian suggestions and an English one English. The
// words the user adds are kept, one a line in UTF-8, in the user's word file
// (in the program's data folder), and read again by the next service made over
// that file. The dictionaries are read on the first question, not when the
// service is made. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "editor/state/html_editor.h"

class Hunspell;

namespace ht {

// One dictionary: the path of its .aff and .dic files without the extension
// ("/usr/share/hunspell/ru_RU").
struct THtDictionaryFiles {
  String Base;
};

class THtHunspellChecker : public IHtSpellChecker {
 public:
  // The longest word asked of a dictionary; a longer one counts as correct and
  // gets no suggestions (Hunspell's suggestion search grows fast with length).
  static constexpr size_t kMaxWordLength = 64;

  // UserWords: the file of the user's words; empty keeps added words for this
  // service only.
  THtHunspellChecker(std::vector<THtDictionaryFiles> Dictionaries, String UserWords);
  ~THtHunspellChecker() override;
  THtHunspellChecker(const THtHunspellChecker&) = delete;
  THtHunspellChecker& operator=(const THtHunspellChecker&) = delete;

  // The dictionaries found in Folders (each .dic with an .aff beside it, by
  // language name, the first folder that has a language winning), in name order.
  static std::vector<THtDictionaryFiles> FindDictionaries(const std::vector<String>& Folders);
  // The folders searched by default: those of $DICPATH (separated by ":"),
  // then /usr/share/hunspell and /usr/share/myspell/dicts.
  static std::vector<String> SystemDictionaryFolders();

  bool IsCorrect(StringView Word, int32_t Flags) override;
  std::vector<String> GetSuggestions(StringView Word, int32_t Flags) override;
  // A misspelt word is replaced only when exactly one suggestion lies one
  // edit away from it (one letter added, dropped, changed, or two neighbours
  // swapped): a correction while typing must not guess.
  bool CorrectSpelling(StringView Word, String& NewWord, int32_t Flags) override;
  // The word is known from now on and written to the user's word file.
  void AddWord(StringView Word) override;

  // The dictionaries could be read (false before the first question).
  bool Loaded() const { return !FDicts.empty(); }
  const std::vector<THtDictionaryFiles>& Dictionaries() const { return FFiles; }

 private:
  struct TDict;
  void Load();
  TDict* DictFor(StringView Word);

  std::vector<THtDictionaryFiles> FFiles;
  String FUserWords;
  bool FTriedLoad = false;
  std::vector<std::unique_ptr<TDict>> FDicts;
  std::vector<String> FAdded;  // the user's words, for a dictionary read later
};

// The spelling service of a program: Hunspell over the system's dictionaries
// with the user's words in UserWords; null when the system has no dictionary.
std::shared_ptr<THtHunspellChecker> CreateSystemSpellChecker(StringView UserWords);

}  // namespace ht
