/*
 * Finds where a word may be broken, first in a per-language dictionary and then, for "ru" alone,
 * by runs of vowels and consonants. Languages are created on demand in one process-wide table and
 * keep their address until it is cleared. Dictionary lines become break positions stored under the
 * upper-cased word, and lookups upper-case the same way.
 */
#include "canvas/hyphenation.h"

#include <mutex>

#include "core/io/files.h"

namespace ht {

namespace {

struct TLanguages {
  std::mutex Lock;
  std::unordered_map<String, std::unique_ptr<THtLanguage>> Items;
};

TLanguages& Languages() {
  static TLanguages l;
  return l;
}

const StringView kRussianVowels = u"ЁАЕИЙОУЫЭЮЯ";

// Knows capitals only, so callers pass upper-cased text. Й counts as a vowel here.
bool IsVowel(Char C) {
  return kRussianVowels.find(C) != StringView::npos;
}

// Keeps the positions a word of this length can use, in order.
TCardinalArray ValidPositions(const TCardinalArray& P, size_t Length) {
  TCardinalArray out;
  for (uint32_t p : P)
    if (p >= 2 && p <= Length) out.push_back(p);
  return out;
}

}  // namespace

// The lock guards the table, not the language returned: the reference outlives it and dangles once
// FreeLanguages runs.
THtLanguage& THtLanguage::GetLanguage(StringView LangCode) {
  auto& l = Languages();
  std::lock_guard<std::mutex> g(l.Lock);
  auto& slot = l.Items[String(LangCode)];
  if (!slot) slot = std::make_unique<THtLanguage>(LangCode);
  return *slot;
}

void THtLanguage::FreeLanguages() {
  auto& l = Languages();
  std::lock_guard<std::mutex> g(l.Lock);
  l.Items.clear();
}

void THtLanguage::AddHyphenation(StringView Word, TCardinalArray APositions) {
  if (!FHyphen) {
    FHyphen = std::make_unique<std::unordered_map<String, THtHyphenItem>>();
    FHyphen->reserve(32001);
  }
  String key = UnicodeUpper(Word);
  TCardinalArray kept = ValidPositions(APositions, key.size());
  (*FHyphen)[key] = THtHyphenItem{key, std::make_shared<const TCardinalArray>(std::move(kept))};
}

void THtLanguage::LoadHyphenationfromStream(std::string_view Bytes) {
  const String text = DecodeFileText(Bytes);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    const StringView line = StringView(text).substr(start, end - start);
    if (!line.empty()) {
      const size_t space = line.find(u' ');
      const size_t p = space == StringView::npos ? 0 : space + 1;  // 1-based, 0 = none
      TCardinalArray positions;
      if (space != StringView::npos) {
        size_t k = 0;
        for (size_t i = space + 1; i < line.size(); ++i)
          if (line[i] == u'-') {
            ++k;
            const size_t q = i + 1;  // 1-based
            // Takes the hyphens seen so far out of the count. In "слово сло-во" p is 6 and the
            // hyphen gives q = 10, k = 1, so the position is 4.
            positions.push_back(uint32_t(q - p - k + 1));
          }
      }
      AddHyphenation(space == StringView::npos ? StringView() : line.substr(0, space),
                     std::move(positions));
    }
    if (end >= text.size()) break;
    start = end + 1;
    if (text[end] == u'\r' && start < text.size() && text[start] == u'\n') ++start;
  }
}

TCardinalArray RussianHyphenation(StringView U) {
  const int64_t n = int64_t(U.size());
  auto at = [&](int64_t i) { return U[size_t(i - 1)]; };  // 1-based
  int vowels = 0;
  for (Char c : U) vowels += IsVowel(c);
  if (vowels < 2) return {};
  int64_t last = 1;
  for (int64_t i = n; i >= 2; --i)
    if (IsVowel(at(i))) {
      last = i;
      break;
    }
  // A break no later than n - 1 leaves at least two letters after it.
  if (last > n - 1) last = n - 1;
  TCardinalArray out;
  int64_t i = 1;
  // Each pass skips a run of one kind plus one letter, so no break comes before the third letter.
  // For СЛОВО last is 4: СЛ and О are passed and i = 4 gives СЛО-ВО.
  while (i < last) {
    const bool v = IsVowel(at(i));
    while (i <= last && IsVowel(at(i)) == v) ++i;
    ++i;
    if (v && i <= last && IsVowel(at(i)))
      while (i <= last && IsVowel(at(i))) ++i;
    // Й stays with the vowel before it: in ЗАЙКА i moves from 3 to 4, giving ЗАЙ-КА.
    if (i <= last && at(i) == u'Й' && IsVowel(at(i - 1))) ++i;
    if (i <= last) out.push_back(uint32_t(i));
  }
  return out;
}

TCardinalArray THtLanguage::GetHyphenationPositions(StringView Word) const {
  if (Word.size() <= 3) return {};
  const String upper = UnicodeUpper(Word);
  if (FHyphen) {
    auto it = FHyphen->find(upper);
    // An entry wins even when it has no positions, which keeps that word whole despite the rules.
    if (it != FHyphen->end()) return ValidPositions(*it->second.Positions, upper.size());
  }
  if (Name == u"ru") return RussianHyphenation(upper);
  return {};
}

}  // namespace ht
