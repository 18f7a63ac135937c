// Hyphenation: per language, a dictionary of hyphenated words loaded from a text
// list, and for "ru" built-in syllable rules for words missing from the dictionary.
//
// A dictionary line is the word, one space, and the word with a hyphen-minus at every
// permitted break ("слово сло-во"). Break positions are 1-based indexes of the first
// letter after a break; positions outside 2..word length are dropped.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/base/string.h"

namespace ht {

struct THtHyphenItem {
  String Word;  // upper case
  std::shared_ptr<const TCardinalArray> Positions;
};

class THtLanguage {
 public:
  explicit THtLanguage(StringView AName) : Name(AName) {}

  // The language of this code (exact, case-sensitive), created on first request;
  // it lives until FreeLanguages.
  static THtLanguage& GetLanguage(StringView LangCode);
  static void FreeLanguages();

  // Stores the word upper-cased; a later entry of the same word replaces it.
  void AddHyphenation(StringView Word, TCardinalArray APositions);
  // Every line of a dictionary text: a byte-order mark selects UTF-8 or UTF-16;
  // without one, UTF-8 when valid, else the ANSI code page.
  void LoadHyphenationfromStream(std::string_view Bytes);
  // The break positions of the word, possibly none.
  TCardinalArray GetHyphenationPositions(StringView Word) const;
  bool HasDictionary() const { return FHyphen != nullptr; }

  const String Name;

 private:
  std::unique_ptr<std::unordered_map<String, THtHyphenItem>> FHyphen;
};

// The Russian syllable rules on an upper-cased word.
TCardinalArray RussianHyphenation(StringView U);

}  // namespace ht
