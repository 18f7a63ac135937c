/*
 * Answers spelling questions by turning each UTF-16 word into a dictionary's own encoding and
 * handing it to Hunspell. FindDictionaries only collects paths; Load opens them once, and the
 * public questions and AddWord call it before they touch FDicts. Checking asks the dictionaries in
 * turn, while suggesting picks a single one through DictFor. CorrectSpelling builds on both and
 * filters the suggestions with OneEditApart. FAdded mirrors the user's word file in memory, so it
 * must be filled from that file before it is written back.
 */
#include "editor/services/hunspell_checker.h"

#include <unicode/ucnv.h>
#include <hunspell.hxx>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "core/base/str_utils.h"
#include "core/io/files.h"

namespace ht {

namespace {

namespace fs = std::filesystem;

// Text between UTF-16 and a dictionary's 8-bit encoding (its SET line).
class TDictCodec {
 public:
  // The name is normalised only for the comparison, so "utf-8" and "UTF8" both leave FConv null,
  // which makes Encode and Decode convert as UTF-8. A name ICU cannot open ends in the same state.
  explicit TDictCodec(const std::string& Name) {
    std::string n;
    for (char c : Name)
      if (c != '-' && c != '_') n += char(std::toupper(static_cast<unsigned char>(c)));
    if (n.empty() || n == "UTF8") return;
    UErrorCode e = U_ZERO_ERROR;
    FConv = ucnv_open(Name.c_str(), &e);
    if (U_FAILURE(e)) FConv = nullptr;
  }
  ~TDictCodec() {
    if (FConv) ucnv_close(FConv);
  }
  TDictCodec(const TDictCodec&) = delete;
  TDictCodec& operator=(const TDictCodec&) = delete;

  // False when the text has a character the encoding cannot hold.
  bool Encode(StringView S, std::string& Out) const {
    if (!FConv) {
      Out = StringToUtf8(S);
      return true;
    }
    Out.assign(S.size() * 4 + 4, '\0');
    UErrorCode e = U_ZERO_ERROR;
    // ICU by default replaces a character the encoding lacks. Stopping instead makes the
    // conversion fail, so a Cyrillic word is refused by a Latin-1 dictionary rather than looked up
    // as substitute characters.
    ucnv_setFromUCallBack(FConv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    const int32_t n =
        ucnv_fromUChars(FConv, Out.data(), int32_t(Out.size()),
                        reinterpret_cast<const UChar*>(S.data()), int32_t(S.size()), &e);
    if (U_FAILURE(e)) return false;
    Out.resize(size_t(n));
    return true;
  }
  String Decode(const std::string& S) const {
    if (!FConv) return Utf8ToString(S);
    // An 8-bit encoding yields at most one UTF-16 unit per byte; the extra unit leaves room for
    // ICU's terminator, and the resize below cuts it off.
    String out(S.size() + 1, u'\0');
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(FConv, reinterpret_cast<UChar*>(out.data()),
                                    int32_t(out.size()), S.data(), int32_t(S.size()), &e);
    if (U_FAILURE(e)) return String();
    out.resize(size_t(n));
    return out;
  }

 private:
  UConverter* FConv = nullptr;
};

// The value of the first line of an .aff file that starts with Key and a blank.
std::string AffValue(const fs::path& Aff, const std::string& Key) {
  std::ifstream in(Aff, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // The blank after Key keeps a longer keyword with the same beginning from matching, and the
    // size test comes first so that the index stays inside the line.
    if (line.size() > Key.size() && line.compare(0, Key.size(), Key) == 0 &&
        (line[Key.size()] == ' ' || line[Key.size()] == '\t')) {
      std::string v = line.substr(Key.size() + 1);
      while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t')) v.pop_back();
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(0, 1);
      return v;
    }
  }
  return {};
}

// The words of a word file: one a line, UTF-8, blank lines skipped.
std::vector<String> ReadWords(StringView File) {
  std::vector<String> out;
  std::ifstream in(fs::path(StringToUtf8(File)), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) out.push_back(Utf8ToString(line));
  }
  return out;
}

// Damerau distance of one at most: equal, or one letter added, dropped,
// changed, or two neighbours swapped.
bool OneEditApart(StringView A, StringView B) {
  // Equal texts answer false. This also ensures that equally long texts differ at some index i
  // below la, which keeps the substr calls below in range.
  if (A == B) return false;
  const size_t la = A.size(), lb = B.size();
  if (la == lb) {
    size_t i = 0;
    while (i < la && A[i] == B[i]) ++i;
    // "teh" against "the" stops at i = 1, finds 'e' and 'h' crossed, and compares the empty rests
    // from index 3.
    if (i + 1 < la && A[i] == B[i + 1] && A[i + 1] == B[i] && A.substr(i + 2) == B.substr(i + 2))
      return true;
    return A.substr(i + 1) == B.substr(i + 1);
  }
  if (la + 1 != lb && lb + 1 != la) return false;
  const StringView s = la < lb ? A : B, l = la < lb ? B : A;
  size_t i = 0;
  while (i < s.size() && s[i] == l[i]) ++i;
  // Skips the extra letter of the longer text: "helo" against "hello" stops at i = 3, and "o"
  // equals "o".
  return s.substr(i) == l.substr(i + 1);
}

}  // namespace

struct THtHunspellChecker::TDict {
  std::unique_ptr<Hunspell> H;
  std::unique_ptr<TDictCodec> Codec;
  std::set<Char> Letters;  // of its TRY line, lower case
};

THtHunspellChecker::THtHunspellChecker(std::vector<THtDictionaryFiles> Dictionaries,
                                       String UserWords)
    : FFiles(std::move(Dictionaries)), FUserWords(std::move(UserWords)) {}

THtHunspellChecker::~THtHunspellChecker() = default;

std::vector<String> THtHunspellChecker::SystemDictionaryFolders() {
  std::vector<String> out;
  if (const char* p = std::getenv("DICPATH")) {
    std::string all = p;
    size_t at = 0;
    // Empty parts, as in "a::b", are skipped. The last part sets at to one past the size, which
    // ends the loop.
    while (at <= all.size()) {
      size_t c = all.find(':', at);
      if (c == std::string::npos) c = all.size();
      if (c > at) out.push_back(Utf8ToString(all.substr(at, c - at)));
      at = c + 1;
    }
  }
  out.push_back(u"/usr/share/hunspell");
  out.push_back(u"/usr/share/myspell/dicts");
  return out;
}

std::vector<THtDictionaryFiles> THtHunspellChecker::FindDictionaries(
    const std::vector<String>& Folders) {
  std::map<std::string, fs::path> byName;
  for (const String& folder : Folders) {
    std::error_code ec;
    // With the error code, a folder that is missing or unreadable is passed over instead of
    // throwing.
    fs::directory_iterator it(fs::path(StringToUtf8(folder)), ec);
    if (ec) continue;
    for (const fs::directory_entry& e : it) {
      const fs::path p = e.path();
      if (p.extension() != ".dic") continue;
      // Hyphenation patterns share the extension and have no .aff.
      fs::path aff = p;
      aff.replace_extension(".aff");
      if (!fs::is_regular_file(aff, ec) || !fs::is_regular_file(p, ec)) continue;
      // emplace leaves an existing entry alone, which gives earlier folders precedence; the map's
      // ordering sorts the result by name.
      byName.emplace(p.stem().string(), p.parent_path() / p.stem());
    }
  }
  std::vector<THtDictionaryFiles> out;
  for (const auto& [name, base] : byName) out.push_back({Utf8ToString(base.string())});
  return out;
}

void THtHunspellChecker::Load() {
  if (FTriedLoad) return;
  // Set before the work, so a load that finds no usable dictionary is not repeated for every word.
  FTriedLoad = true;
  for (const THtDictionaryFiles& f : FFiles) {
    const std::string base = StringToUtf8(f.Base);
    const fs::path aff = base + ".aff", dic = base + ".dic";
    std::error_code ec;
    if (!fs::is_regular_file(aff, ec) || !fs::is_regular_file(dic, ec)) continue;
    auto d = std::make_unique<TDict>();
    d->H = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    d->Codec = std::make_unique<TDictCodec>(d->H->get_dict_encoding());
    // The TRY line is in the dictionary's encoding, so the codec must exist first. Without such a
    // line Letters stays empty and the dictionary scores 0 in DictFor.
    for (Char c : d->Codec->Decode(AffValue(aff, "TRY")))
      d->Letters.insert(UnicodeLower(String(1, c))[0]);
    FDicts.push_back(std::move(d));
  }
  if (!FUserWords.empty())
    for (String& w : ReadWords(FUserWords)) FAdded.push_back(std::move(w));
  // Runs after every dictionary is open, because each of them gets the user's words, except those
  // its encoding cannot hold.
  for (const String& w : FAdded)
    for (auto& d : FDicts) {
      std::string enc;
      if (d->Codec->Encode(w, enc)) d->H->add(enc);
    }
}

// Counts the letters of the word, repeats included, that each dictionary's Letters holds. A tie
// keeps the earlier dictionary, and a word no dictionary covers still gets the first one; null
// comes back only when none is loaded.
THtHunspellChecker::TDict* THtHunspellChecker::DictFor(StringView Word) {
  TDict* best = nullptr;
  size_t bestCount = 0;
  const String low = UnicodeLower(Word);
  for (auto& d : FDicts) {
    size_t n = 0;
    for (Char c : low) n += d->Letters.count(c);
    if (!best || n > bestCount) {
      best = d.get();
      bestCount = n;
    }
  }
  return best;
}

bool THtHunspellChecker::IsCorrect(StringView Word, int32_t) {
  if (Word.empty() || Word.size() > kMaxWordLength) return true;
  Load();
  // Without dictionaries nothing can be judged, so no word is reported as misspelt.
  if (FDicts.empty()) return true;
  for (auto& d : FDicts) {
    std::string enc;
    // A word that cannot be encoded counts as unknown to this dictionary only, and the next one is
    // still asked.
    if (d->Codec->Encode(Word, enc) && d->H->spell(enc)) return true;
  }
  return false;
}

std::vector<String> THtHunspellChecker::GetSuggestions(StringView Word, int32_t) {
  std::vector<String> out;
  if (Word.empty() || Word.size() > kMaxWordLength) return out;
  Load();
  TDict* d = DictFor(Word);
  std::string enc;
  if (!d || !d->Codec->Encode(Word, enc)) return out;
  for (const std::string& s : d->H->suggest(enc)) {
    String w = d->Codec->Decode(s);
    // Drops suggestions that failed to decode and repeats, keeping Hunspell's order.
    // CorrectSpelling relies on this: a repeated suggestion would look like a second candidate.
    if (!w.empty() && std::find(out.begin(), out.end(), w) == out.end())
      out.push_back(std::move(w));
  }
  return out;
}

bool THtHunspellChecker::CorrectSpelling(StringView Word, String& NewWord, int32_t Flags) {
  if (IsCorrect(Word, Flags)) return false;
  // Points into s, which therefore has to live until the word is copied out. NewWord is left
  // untouched whenever the answer is false.
  const String* one = nullptr;
  const std::vector<String> s = GetSuggestions(Word, Flags);
  for (const String& w : s) {
    if (!OneEditApart(Word, w)) continue;
    if (one) return false;
    one = &w;
  }
  if (!one) return false;
  NewWord = *one;
  return true;
}

void THtHunspellChecker::AddWord(StringView Word) {
  String w = Trim(Word);
  // The word file holds one word a line, so a line break inside a word would read back as two
  // words.
  if (w.empty() || w.find_first_of(u"\r\n") != String::npos) return;
  // Must come before FAdded is changed: it brings in the words already in the file, and saving
  // without them would erase them from it.
  Load();
  for (auto& d : FDicts) {
    std::string enc;
    if (d->Codec->Encode(w, enc)) d->H->add(enc);
  }
  // A word already listed needs no second entry and no new write.
  if (std::find(FAdded.begin(), FAdded.end(), w) != FAdded.end()) return;
  FAdded.push_back(w);
  if (FUserWords.empty()) return;
  // The whole list is written again: a failed write leaves the old file.
  std::string text;
  for (const String& a : FAdded) text += StringToUtf8(a) + "\n";
  SaveBytesAtomically(FUserWords, text);
}

std::shared_ptr<THtHunspellChecker> CreateSystemSpellChecker(StringView UserWords) {
  std::vector<THtDictionaryFiles> dicts =
      THtHunspellChecker::FindDictionaries(THtHunspellChecker::SystemDictionaryFolders());
  if (dicts.empty()) return nullptr;
  return std::make_shared<THtHunspellChecker>(std::move(dicts), String(UserWords));
}

}  // namespace ht
