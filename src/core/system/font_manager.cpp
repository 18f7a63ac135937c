/*
 * Answers questions about fonts by building a fontconfig pattern, listing or matching with it, and
 * copying the wanted property out. The three family lookups first try a static map of their own
 * under CacheLock; after that Answered tries the shared THtFontAnswerCache, if one is set, and
 * runs the fontconfig query only for a question it lacks. The condensed-face and file lookups go
 * straight to Answered, while GetFontUnicodeRanges queries fontconfig on each call. GetFont builds
 * on GetFontFileName, and HasCondensedFace on InstalledFamily. Without the fontconfig library, a
 * fresh query yields an empty or false answer.
 */
#include "core/system/font_manager.h"

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/io/files.h"
#include "core/system/font_answer_cache.h"
#include "core/system/fontconfig_library.h"

namespace ht {

namespace {

// The library pointer is not tested here: a pattern can exist only once the library was there to
// create it, and unique_ptr does not call its deleter for null. The deleters below rely on the
// same.
struct PatternDeleter {
  void operator()(FcPattern* p) const { FontconfigLibrary()->PatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// TrueType, OpenType (CFF) and TrueType collections.
bool IsSfnt(std::string_view b) {
  // Both the sfnt and the collection header take at least 12 bytes, so shorter data cannot be a
  // font.
  if (b.size() < 12) return false;
  const std::string_view tag = b.substr(0, 4);
  return tag == std::string_view("\0\1\0\0", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf";
}

struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FontconfigLibrary()->FontSetDestroy(s); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FontconfigLibrary()->ObjectSetDestroy(s); }
};
struct CharSetDeleter {
  void operator()(FcCharSet* s) const { FontconfigLibrary()->CharSetDestroy(s); }
};

// Only bold and italic are written into the pattern. For a regular style nothing is added, and the
// DefaultSubstitute call that the callers make later fills in weight and slant.
void AddStyle(const TFontconfigLibrary* fc, FcPattern* P, THtFontStyles FontStyle) {
  if (FontStyle.contains(THtFontStyle::hfsBold))
    fc->PatternAddInteger(P, FC_WEIGHT, FC_WEIGHT_BOLD);
  if (FontStyle.contains(THtFontStyle::hfsItalic))
    fc->PatternAddInteger(P, FC_SLANT, FC_SLANT_ITALIC);
}

// The lookups below keep their answers: fontconfig's configuration does not change
// while the program runs, and substituting a pattern costs far more than a lookup.
std::mutex& CacheLock() {
  // One lock guards the static maps of InstalledFamily, FallbackFamily and SubstituteFamily. It is
  // held during the fontconfig query too, so two threads with the same new question do not both
  // run it. It is not recursive: none of the three may call another from inside its lookup.
  static std::mutex lock;
  return lock;
}

// The answers kept between processes, when a host keeps them.
std::mutex& AnswerCacheLock() {
  static std::mutex lock;
  return lock;
}
std::shared_ptr<THtFontAnswerCache>& AnswerCacheSlot() {
  static std::shared_ptr<THtFontAnswerCache> cache;
  return cache;
}
// Hands out a counted copy, so a lookup in progress keeps its cache alive when SetAnswerCache
// swaps the slot meanwhile.
std::shared_ptr<THtFontAnswerCache> AnswerCache() {
  std::lock_guard<std::mutex> lock(AnswerCacheLock());
  return AnswerCacheSlot();
}
// fontconfig's answers, defined below beside the lookups that keep them.
bool CondensedFace(const String& family);
String FontFileName(StringView FontFamily, THtFontStyles FontStyle, int32_t& FaceIndex);

// Ask's answer, or the kept one to the same Question.
String Answered(const String& Question, const std::function<String()>& Ask) {
  // AnswerCacheLock is already released here, so a slow Ask does not hold up SetAnswerCache. With
  // a cache set, Ask runs under that cache's own lock and must therefore not lead back into
  // Answered.
  const std::shared_ptr<THtFontAnswerCache> cache = AnswerCache();
  return cache ? cache->Answer(Question, Ask) : Ask();
}

// Every installed family name (a font may carry several), lower case -> as installed.
const std::unordered_map<String, String>& InstalledFamilies() {
  // Built once, on the first call, and kept until the process ends. An empty map from a missing
  // library or a failed listing is kept just the same.
  static const std::unordered_map<String, String> families = [] {
    std::unordered_map<String, String> m;
    const TFontconfigLibrary* fc = FontconfigLibrary();
    if (!fc) return m;
    Pattern all(fc->PatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> os(fc->ObjectSetBuild(FC_FAMILY, nullptr));
    if (!all || !os) return m;
    // The empty pattern matches every font, and the object set limits what is returned for each to
    // its family names.
    std::unique_ptr<FcFontSet, FontSetDeleter> set(fc->FontList(nullptr, all.get(), os.get()));
    if (!set) return m;
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* name = nullptr;
      for (int k = 0; fc->PatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch;
           ++k) {
        const String family = Utf8ToString(reinterpret_cast<const char*>(name));
        // emplace keeps the first entry, so when fonts spell a name with different case, the
        // spelling listed first is the one handed out.
        m.emplace(UnicodeLower(family), family);
      }
    }
    return m;
  }();
  return families;
}

}  // namespace

// Affects later questions only: what the family lookups already hold in their static maps stays.
// Null makes Answered run each query directly.
void THtFontManager::SetAnswerCache(std::shared_ptr<THtFontAnswerCache> Cache) {
  std::lock_guard<std::mutex> lock(AnswerCacheLock());
  AnswerCacheSlot() = std::move(Cache);
}

// Gives the family as installed, whatever the case asked for, else an installed metric alias, else
// an empty string. With Liberation Sans installed but not Arial, "ARIAL" misses under the key
// "arial" and the substituted names then lead to "Liberation Sans".
String THtFontManager::InstalledFamily(StringView FontFamily) {
  std::lock_guard<std::mutex> lock(CacheLock());
  static std::unordered_map<String, String> cache;
  const String key = UnicodeLower(FontFamily);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // All lookups share one answer cache, so the word before the tab keeps the same family name
  // apart between kinds of question.
  String result = Answered(u"installed\t" + key, [&] {
    // Fetched inside the query, so an answer kept from an earlier process spares listing the
    // installed fonts.
    const auto& installed = InstalledFamilies();
    String result;
    if (auto it = installed.find(key); it != installed.end()) {
      result = it->second;
    } else if (const TFontconfigLibrary* fc = FontconfigLibrary()) {
      if (Pattern request{fc->PatternCreate()}) {
        // fontconfig's metric aliases (Arial -> Liberation Sans, Arimo) join the name
        // with the name's own strong binding; the families it merely falls back on
        // (sans-serif and the like) are appended weakly.
        const std::string family = StringToUtf8(FontFamily);
        fc->PatternAddString(request.get(), FC_FAMILY,
                             reinterpret_cast<const FcChar8*>(family.c_str()));
        fc->ConfigSubstitute(nullptr, request.get(), FcMatchPattern);
        FcValue v;
        FcValueBinding binding = FcValueBindingWeak;
        for (int k = 0;
             fc->PatternGetWithBinding(request.get(), FC_FAMILY, k, &v, &binding) == FcResultMatch;
             ++k) {
          if (binding == FcValueBindingWeak || v.type != FcTypeString) continue;
          auto it =
              installed.find(UnicodeLower(Utf8ToString(reinterpret_cast<const char*>(v.u.s))));
          // The names are tried in the pattern's order and the first installed one wins. The
          // requested name comes up here too but is passed over, as it was already found not to be
          // installed.
          if (it != installed.end()) {
            result = it->second;
            break;
          }
        }
      }
    }
    return result;
  });
  cache.emplace(key, result);
  return result;
}

// Names a family that really has the character Ch, or gives an empty string. Empty answers are
// kept as well, so a character that no font covers is searched for once.
String THtFontManager::FallbackFamily(StringView FontFamily, THtFontStyles FontStyle, char32_t Ch) {
  std::lock_guard<std::mutex> lock(CacheLock());
  static std::unordered_map<String, String> cache;
  String key = UnicodeLower(FontFamily);
  key += u'|';
  // The style is a single digit, bold 1 plus italic 2, so the character number can follow it
  // without a separator: bold italic Arial with U+0041 gives "arial|365".
  key += Char(u'0' + (FontStyle.contains(THtFontStyle::hfsBold) ? 1 : 0) +
              (FontStyle.contains(THtFontStyle::hfsItalic) ? 2 : 0));
  key += Utf8ToString(std::to_string(uint32_t(Ch)));
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  String result = Answered(u"fallback\t" + key, [&] {
    String result;
    const TFontconfigLibrary* fc = FontconfigLibrary();
    if (!fc) return result;
    Pattern request(fc->PatternCreate());
    std::unique_ptr<FcCharSet, CharSetDeleter> chars(fc->CharSetCreate());
    if (request && chars && fc->CharSetAddChar(chars.get(), Ch)) {
      const std::string family = StringToUtf8(FontFamily);
      fc->PatternAddString(request.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.c_str()));
      AddStyle(fc, request.get(), FontStyle);
      // The character set ranks above the family in matching: the best font that has
      // the character, the family's nearest relatives first.
      fc->PatternAddCharSet(request.get(), FC_CHARSET, chars.get());
      fc->ConfigSubstitute(nullptr, request.get(), FcMatchPattern);
      fc->DefaultSubstitute(request.get());
      FcResult r = FcResultNoMatch;
      Pattern match(fc->FontMatch(nullptr, request.get(), &r));
      FcCharSet* has = nullptr;
      FcChar8* name = nullptr;
      // FontMatch returns its closest font even when that font lacks the character, so the font's
      // own character set has to confirm it before the name is taken.
      if (match && fc->PatternGetCharSet(match.get(), FC_CHARSET, 0, &has) == FcResultMatch &&
          has && fc->CharSetHasChar(has, Ch) &&
          fc->PatternGetString(match.get(), FC_FAMILY, 0, &name) == FcResultMatch && name)
        result = Utf8ToString(reinterpret_cast<const char*>(name));
    }
    return result;
  });
  cache.emplace(key, result);
  return result;
}

// Unlike InstalledFamily, this accepts whatever font the matching ends at, weak fallbacks
// included, so a name nobody has installed can still yield a family.
String THtFontManager::SubstituteFamily(StringView FontFamily) {
  std::lock_guard<std::mutex> lock(CacheLock());
  static std::unordered_map<String, String> cache;
  const String key = UnicodeLower(FontFamily);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  String result = Answered(u"substitute\t" + key, [&] {
    String result;
    const TFontconfigLibrary* fc = FontconfigLibrary();
    if (!fc) return result;
    if (Pattern request{fc->PatternCreate()}) {
      const std::string family = StringToUtf8(FontFamily);
      fc->PatternAddString(request.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.c_str()));
      fc->ConfigSubstitute(nullptr, request.get(), FcMatchPattern);
      fc->DefaultSubstitute(request.get());
      FcResult r = FcResultNoMatch;
      Pattern match(fc->FontMatch(nullptr, request.get(), &r));
      FcChar8* name = nullptr;
      // The name points into the matched pattern, so it is copied into result before match is
      // destroyed at the end of the block.
      if (match && fc->PatternGetString(match.get(), FC_FAMILY, 0, &name) == FcResultMatch && name)
        result = Utf8ToString(reinterpret_cast<const char*>(name));
    }
    return result;
  });
  cache.emplace(key, result);
  return result;
}

// The name is resolved first because CondensedFace lists fonts without substituting, so an alias
// such as Arial would find nothing there. InstalledFamily must also run before Answered, not
// within its query, since it goes through Answered itself.
bool THtFontManager::HasCondensedFace(StringView FontFamily) {
  String family = InstalledFamily(FontFamily);
  if (family.empty()) family = String(FontFamily);
  // The answer cache holds strings, so the truth value travels as "1" or "0".
  return Answered(u"condensed\t" + family,
                  [&] { return String(CondensedFace(family) ? u"1" : u"0"); }) == u"1";
}

namespace {

// Looks through every style name of every font in the family. It searches for part of the name in
// lower case, so "SemiCondensed Bold" counts as well as "Narrow".
bool CondensedFace(const String& family) {
  const TFontconfigLibrary* fc = FontconfigLibrary();
  if (!fc) return false;
  Pattern request(fc->PatternCreate());
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> os(fc->ObjectSetBuild(FC_STYLE, nullptr));
  if (!request || !os) return false;
  const std::string name = StringToUtf8(family);
  fc->PatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  std::unique_ptr<FcFontSet, FontSetDeleter> set(fc->FontList(nullptr, request.get(), os.get()));
  if (!set) return false;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* style = nullptr;
    for (int k = 0; fc->PatternGetString(set->fonts[i], FC_STYLE, k, &style) == FcResultMatch;
         ++k) {
      const String s = UnicodeLower(Utf8ToString(reinterpret_cast<const char*>(style)));
      if (s.find(u"condensed") != String::npos || s.find(u"narrow") != String::npos) return true;
    }
  }
  return false;
}

}  // namespace

String THtFontManager::GetFontFileName(StringView FontFamily, THtFontStyles FontStyle) {
  int32_t index = 0;
  return GetFontFileName(FontFamily, FontStyle, index);
}

// Packs index and path into one answer so that both can be kept between processes, then takes them
// apart again. Bold Arial asks "file\t1Arial", and an answer of "2\t" and a path sets FaceIndex to
// 2. There is no static map here: without an answer cache, each call runs the match.
String THtFontManager::GetFontFileName(StringView FontFamily, THtFontStyles FontStyle,
                                       int32_t& FaceIndex) {
  // Set before anything can fail, so each return with an empty path leaves the index at 0.
  FaceIndex = 0;
  String question = u"file\t";
  question += Char(u'0' + (FontStyle.contains(THtFontStyle::hfsBold) ? 1 : 0) +
                   (FontStyle.contains(THtFontStyle::hfsItalic) ? 2 : 0));
  // The family is added as given, not in lower case, so "Arial" and "arial" are separate questions
  // here.
  question += FontFamily;
  // The answer is the face index, a tab and the path.
  const String answer = Answered(question, [&] {
    int32_t index = 0;
    const String file = FontFileName(FontFamily, FontStyle, index);
    return file.empty() ? String() : IntToStr(index) + u"\t" + file;
  });
  // The first tab ends the index, so a tab within the path does no harm. An answer without a tab
  // means that no file was found.
  const size_t tab = answer.find(u'\t');
  if (tab == String::npos) return String();
  int32_t index = 0;
  // The answer may come from a file on disk, so an index that is not a number or is negative
  // counts as no answer.
  if (!TryStrToInt(answer.substr(0, tab), index) || index < 0) return String();
  FaceIndex = index;
  return answer.substr(tab + 1);
}

namespace {

// Runs the match itself. Substitution and defaults have to be applied before FontMatch, which
// compares the completed pattern with the installed fonts.
String FontFileName(StringView FontFamily, THtFontStyles FontStyle, int32_t& FaceIndex) {
  FaceIndex = 0;
  const TFontconfigLibrary* fc = FontconfigLibrary();
  if (!fc) return String();
  Pattern request(fc->PatternCreate());
  if (!request) return String();
  const std::string family = StringToUtf8(FontFamily);
  fc->PatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  AddStyle(fc, request.get(), FontStyle);
  fc->ConfigSubstitute(nullptr, request.get(), FcMatchPattern);
  fc->DefaultSubstitute(request.get());
  FcResult result = FcResultNoMatch;
  Pattern match(fc->FontMatch(nullptr, request.get(), &result));
  if (!match) return String();
  FcChar8* file = nullptr;
  if (fc->PatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
    return String();
  int index = 0;
  // FaceIndex stays 0 unless the match reports a positive index, as it does for a later face of a
  // collection.
  if (fc->PatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch && index > 0)
    FaceIndex = index;
  return Utf8ToString(reinterpret_cast<const char*>(file));
}

}  // namespace

// Describes the font that matching selects for the name, which may belong to another family when
// the name is not installed. No style is asked for and nothing is kept, so callers pay for a full
// match each time.
std::vector<THtCharRange> THtFontManager::GetFontUnicodeRanges(StringView FontFamily) {
  std::vector<THtCharRange> ranges;
  const TFontconfigLibrary* fc = FontconfigLibrary();
  if (!fc) return ranges;
  Pattern request(fc->PatternCreate());
  if (!request) return ranges;
  const std::string family = StringToUtf8(FontFamily);
  fc->PatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  fc->ConfigSubstitute(nullptr, request.get(), FcMatchPattern);
  fc->DefaultSubstitute(request.get());
  FcResult result = FcResultNoMatch;
  Pattern match(fc->FontMatch(nullptr, request.get(), &result));
  FcCharSet* set = nullptr;
  if (!match || fc->PatternGetCharSet(match.get(), FC_CHARSET, 0, &set) != FcResultMatch || !set)
    return ranges;
  // The set is a list of 256-character pages, each a bitmap of eight 32-bit words.
  FcChar32 map[FC_CHARSET_MAP_SIZE];
  // next is the iterator's own position, which must be passed unchanged from one page call to the
  // following one.
  FcChar32 next = 0;
  for (FcChar32 base = fc->CharSetFirstPage(set, map, &next); base != FC_CHARSET_DONE;
       base = fc->CharSetNextPage(set, map, &next))
    for (uint32_t w = 0; w < FC_CHARSET_MAP_SIZE; ++w)
      for (uint32_t b = 0; b < 32; ++b) {
        // Word w and bit b stand for character base + w * 32 + b: on the page at 0, word 2 bit 1
        // is 65, "A".
        if (!(map[w] & (FcChar32(1) << b))) continue;
        const char32_t c = char32_t(base + w * 32 + b);
        // Characters arrive in ascending order, so comparing with the last range is enough, even
        // across pages. The characters 65, 66, 67 and 97 become {65, 3} and {97, 1}.
        if (!ranges.empty() && ranges.back().First + ranges.back().Count == c)
          ++ranges.back().Count;
        else
          ranges.push_back({c, 1});
      }
  return ranges;
}

// Returns the whole font file, or no bytes when there is no file, it cannot be read or it is not
// in an sfnt format.
THtBytes THtFontManager::GetFont(StringView FontFamily, THtFontStyles FontStyle) {
  const String file = GetFontFileName(FontFamily, FontStyle);
  if (file.empty()) return THtBytes();
  std::string data;
  try {
    data = LoadFileToRaw(file);
  } catch (const Exception&) {
    // A kept answer can name a file that has since been removed, so a failed read is an ordinary
    // outcome here.
    return THtBytes();
  }
  // fontconfig also lists fonts in other formats, such as Type 1, and those are turned away here.
  if (!IsSfnt(data)) return THtBytes();
  return THtBytes(data.begin(), data.end());
}

}  // namespace ht
