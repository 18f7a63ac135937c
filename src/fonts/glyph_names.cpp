#include "fonts/glyph_names.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "fonts/font_resources.h"
#include "fonts/otf_stream.h"

namespace ht {

const std::array<TScriptRec, kScriptCount> ScriptTable = {{
    {"Common", "DFLT", false},      {"Latin", "latn", false},
    {"Cyrillic", "cyrl", false},    {"Greek", "grek", false},
    {"Armenian", "armn", false},    {"Hebrew", "hebr", true},
    {"Arabic", "arab", true},       {"Syriac", "syrc", true},
    {"Thaana", "thaa", true},       {"Devanagari", "deva", false},
    {"Bengali", "beng", false},     {"Gurmukhi", "guru", false},
    {"Gujarati", "gujr", false},    {"Oriya", "orya", false},
    {"Tamil", "taml", false},       {"Telugu", "telu", false},
    {"Kannada", "knda", false},     {"Malayalam", "mlym", false},
    {"Sinhala", "sinh", false},     {"Thai", "thai", false},
    {"Lao", "lao ", false},         {"Tibetan", "tibt", false},
    {"Myanmar", "mymr", false},     {"Georgian", "geor", false},
    {"Hangul", "hang", false},      {"Ethiopic", "ethi", false},
    {"Cherokee", "cher", false},    {"Canadian_Aboriginal", "cans", false},
    {"Ogham", "ogam", false},       {"Runic", "runr", false},
    {"Khmer", "khmr", false},       {"Mongolian", "mong", false},
    {"Hiragana", "kana", false},    {"Katakana", "kana", false},
    {"Bopomofo", "bopo", false},    {"Han", "hani", false},
    {"Yi", "yi  ", false},          {"Tagalog", "tglg", false},
    {"Hanunoo", "hano", false},     {"Buhid", "buhd", false},
    {"Tagbanwa", "tagb", false},    {"Limbu", "limb", false},
    {"Tai_Le", "tale", false},      {"Braille", "brai", false},
    {"Buginese", "bugi", false},    {"Coptic", "copt", false},
    {"New_Tai_Lue", "talu", false}, {"Glagolitic", "glag", false},
    {"Tifinagh", "tfng", false},    {"Syloti_Nagri", "sylo", false},
    {"Balinese", "bali", false},    {"Phags_Pa", "phag", false},
    {"Nko", "nko ", true},          {"Sundanese", "sund", false},
    {"Lepcha", "lepc", false},      {"Ol_Chiki", "olck", false},
    {"Vai", "vai ", false},         {"Saurashtra", "saur", false},
    {"Kayah_Li", "kali", false},    {"Rejang", "rjng", false},
    {"Cham", "cham", false},        {"Tai_Tham", "lana", false},
    {"Tai_Viet", "tavt", false},    {"Samaritan", "samr", true},
    {"Lisu", "lisu", false},        {"Bamum", "bamu", false},
    {"Javanese", "java", false},    {"Meetei_Mayek", "mtei", false},
    {"Batak", "batk", false},       {"Mandaic", "mand", true},
}};

namespace {

struct TFontTables {
  THtCMap Dingbats, PDFDoc, Wingdings;
  std::array<uint32_t, kScriptCount> Tags{};
  std::array<uint8_t, 65536> ScriptOfChar{};
  std::array<uint8_t, 65535> Joining{};
};

// Built on first use (or by the engine's start-up), freed by FreeFontResources. The glyph
// list (a few thousand names) is built apart, on its first use:
// laying out the text of TrueType fonts needs only the script and joining tables.
std::atomic<TFontTables*> gTables{nullptr};
std::atomic<TAdobeGlyphList*> gGlyphList{nullptr};
std::mutex gTablesBuild;

std::string_view Resource(const char16_t* Name) {
  const auto r = FontResource(Name);
  if (!r) throw EHtFontException(u"Resource " + String(Name) + u" not found");
  return *r;
}

int32_t HexDigit(Char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of hexadecimal text; false for an empty text, a character that is no hex
// digit or a value above 0x10FFFF.
bool HexValue(const Char* p, size_t n, uint32_t& v) {
  v = 0;
  if (n == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    const int32_t d = HexDigit(p[i]);
    if (d < 0) return false;
    v = v * 16 + uint32_t(d);
    if (v > 0x10FFFF) return false;
  }
  return true;
}

// A fixed-place hex field of a resource line (no validation: other bytes count as 0).
uint32_t FixedHex(std::string_view s, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = at; i < at + n && i < s.size(); ++i) {
    const int32_t d = HexDigit(Char(uint8_t(s[i])));
    v = v * 16 + uint32_t(d < 0 ? 0 : d);
  }
  return v;
}

// The lines of a text resource, without their CR LF.
template <class F>
void ForEachLine(std::string_view s, F&& f) {
  size_t i = 0;
  while (i < s.size()) {
    size_t e = s.find('\n', i);
    if (e == std::string_view::npos) e = s.size();
    std::string_view line = s.substr(i, e - i);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) f(line);
    i = e + 1;
  }
}

// Adds a record within the room the array was given (a later record of a name wins).
void AddGlyph(TAdobeGlyphList& L, String Name, uint16_t Code) {
  if (L.Records.size() == L.Records.capacity()) return;
  TGlyphNameRec& rec = L.Records.emplace_back();
  rec.Name = std::move(Name);
  rec.Code = Code;
  L.AddHashed(TAdobeGlyphList::Hash(rec.Name), rec.Name, &rec);
}

void BuildGlyphList() {
  // The table is sized for the names it gets (a line each and "Char20" to "CharFF"): a
  // table of 65,535 slots cost a process 2 MB of memory to touch.
  const std::string_view glyphs = Resource(u"ADOBEGLYPH");
  const size_t records = size_t(std::count(glyphs.begin(), glyphs.end(), '\n')) + 1 + 0xE0;
  auto list = std::make_unique<TAdobeGlyphList>(int32_t(std::min<size_t>(records, 65535)));
  list->Records.reserve(records);
  // The glyph list: "name;XXXX".
  ForEachLine(glyphs, [&](std::string_view line) {
    const size_t semi = line.find(';');
    if (semi == std::string_view::npos) return;
    String name(semi, u'\0');
    for (size_t i = 0; i < semi; ++i) name[i] = Char(uint8_t(line[i]));
    AddGlyph(*list, std::move(name), uint16_t(FixedHex(line, semi + 1, 4)));
  });
  // "Char20" to "CharFF".
  static const char kHex[] = "0123456789ABCDEF";
  for (uint32_t c = 0x20; c <= 0xFF; ++c) {
    String name = u"Char";
    name.push_back(Char(kHex[c >> 4]));
    name.push_back(Char(kHex[c & 15]));
    AddGlyph(*list, std::move(name), uint16_t(c));
  }
  gGlyphList.store(list.release(), std::memory_order_release);
}

void Build() {
  auto t = std::make_unique<TFontTables>();
  // 1. The symbol and PDF text maps.
  ForEachLine(Resource(u"DINGBATS"), [&](std::string_view line) {
    t->Dingbats.AddRec(FixedHex(line, 0, 2), FixedHex(line, 0, 2), int32_t(FixedHex(line, 3, 4)),
                       u"", u"");
  });
  t->Dingbats.Sort();
  uint32_t code = 0;
  ForEachLine(Resource(u"PDFDOCENCODING"), [&](std::string_view line) {
    // Line n maps code n; codes without a character (value 0) get no record.
    const uint32_t v = FixedHex(line, 4, 4);
    if (v != 0) t->PDFDoc.AddRec(code, code, int32_t(v), u"", u"");
    ++code;
  });
  t->PDFDoc.Sort();
  {
    // Decimal code, a separator, decimal value; other bytes up to a digit are skipped.
    const std::string_view s = Resource(u"WINGDINGS");
    size_t i = 0;
    auto number = [&](uint64_t& v) {
      while (i < s.size() && !(s[i] >= '0' && s[i] <= '9')) ++i;
      if (i >= s.size()) return false;
      v = 0;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = std::min<uint64_t>(v * 10 + uint64_t(s[i] - '0'), 0xFFFFFFFF);
        ++i;
      }
      return true;
    };
    uint64_t c = 0, v = 0;
    while (number(c) && number(v))
      t->Wingdings.AddRec(uint32_t(c), uint32_t(c), int32_t(uint32_t(v)), u"", u"");
    t->Wingdings.Sort();
  }
  // 2. Scripts: (first, last, script number) records; row = number + 1.
  {
    const std::string_view s = Resource(u"UNICODEPOINTS");
    for (size_t i = 0; i + 5 <= s.size(); i += 5) {
      const uint32_t first = uint8_t(s[i]) | uint32_t(uint8_t(s[i + 1])) << 8;
      const uint32_t last = uint8_t(s[i + 2]) | uint32_t(uint8_t(s[i + 3])) << 8;
      const uint32_t row = uint32_t(uint8_t(s[i + 4])) + 1;
      if (row >= uint32_t(kScriptCount)) continue;
      for (uint32_t c = first; c <= last && c <= 0xFFFF; ++c) t->ScriptOfChar[c] = uint8_t(row);
    }
  }
  // 3. Script tags, first character lowest.
  for (int32_t r = 0; r < kScriptCount; ++r) {
    const char* tag = ScriptTable[size_t(r)].Tag;
    // A tag of another length is a defect of the table above.
    if (std::strlen(tag) != 4) throw EHtFontException(u"Script tag of four characters expected");
    uint32_t v = 0;
    for (int32_t k = 3; k >= 0; --k) v = v << 8 | uint8_t(tag[k]);
    t->Tags[size_t(r)] = v;
  }
  // 4. Joining types: (code, letter) records.
  {
    const std::string_view s = Resource(u"UNICODEJOIN");
    for (size_t i = 0; i + 3 <= s.size(); i += 3) {
      const uint32_t c = uint8_t(s[i]) | uint32_t(uint8_t(s[i + 1])) << 8;
      if (c < t->Joining.size()) t->Joining[c] = uint8_t(s[i + 2]);
    }
  }
  gTables.store(t.release(), std::memory_order_release);
}

const TFontTables& Tables() {
  LoadFontResources();
  return *gTables.load(std::memory_order_acquire);
}

bool StartsWith(const Char* p, size_t n, std::u16string_view s) {
  return n >= s.size() && std::u16string_view(p, s.size()) == s;
}

bool IsDigit(Char c) {
  return c >= '0' && c <= '9';
}

// The glyph-list code of a character range (hashed in place), or -1.
int32_t ListCode(const TAdobeGlyphList& L, const Char* p, size_t n) {
  TGlyphNameRec* rec = nullptr;
  return L.TryGetValue(StringView(p, n), rec) && rec ? int32_t(rec->Code) : -1;
}

// Appends a code point to a sequence of at most four units; false when it has no room
// left for it (a surrogate pair goes in only whole).
bool Append(Char (&Seq)[4], size_t& N, uint32_t V) {
  if (V > 0xFFFF) {
    if (N + 2 > 4) return false;
    Seq[N++] = Char(0xD7C0 + (V >> 10));
    Seq[N++] = Char(0xDC00 + ((V - 0x10000) & 0x3FF));
    return true;
  }
  if (N >= 4) return false;
  Seq[N++] = Char(V);
  return true;
}

}  // namespace

void LoadFontResources() {
  if (gTables.load(std::memory_order_acquire)) return;
  std::lock_guard g(gTablesBuild);
  if (!gTables.load(std::memory_order_relaxed)) Build();
}

void FreeFontResources() {
  std::lock_guard g(gTablesBuild);
  delete gTables.exchange(nullptr);
  delete gGlyphList.exchange(nullptr);
}

const TAdobeGlyphList& GlyphList() {
  if (const TAdobeGlyphList* list = gGlyphList.load(std::memory_order_acquire)) return *list;
  std::lock_guard g(gTablesBuild);
  if (!gGlyphList.load(std::memory_order_relaxed)) BuildGlyphList();
  return *gGlyphList.load(std::memory_order_acquire);
}
const THtCMap& DingbatsMap() {
  return Tables().Dingbats;
}
const THtCMap& PDFDocMap() {
  return Tables().PDFDoc;
}
const THtCMap& WingdingsMap() {
  return Tables().Wingdings;
}
const std::array<uint32_t, kScriptCount>& ScriptTags() {
  return Tables().Tags;
}
const std::array<uint8_t, 65536>& ScriptOfChar() {
  return Tables().ScriptOfChar;
}
const std::array<uint8_t, 65535>& JoiningTypes() {
  return Tables().Joining;
}

int32_t ScriptOf(uint32_t CodePoint) {
  return CodePoint <= 0xFFFF ? Tables().ScriptOfChar[CodePoint] : 0;
}

uint8_t JoiningTypeOf(uint32_t CodePoint) {
  const auto& j = Tables().Joining;
  return CodePoint < j.size() ? j[CodePoint] : 0;
}

uint16_t GlyphNameToCode(StringView Name) {
  if (Name.empty()) return 0;
  const Char* p = Name.data();
  const size_t n = Name.size();
  // The significant part ends at the first ".", or earlier at the first "_" (or, when
  // there is none, the first space).
  size_t end = Name.find(u'.');
  if (end == StringView::npos) end = n;
  size_t cut = Name.find(u'_');
  if (cut == StringView::npos) cut = Name.find(u' ');
  if (cut != StringView::npos && cut < end) end = cut;
  const int32_t listed = ListCode(GlyphList(), p, end);
  if (listed >= 0) return uint16_t(listed);
  uint32_t v = 0;
  if (n > 3 && StartsWith(p, n, u"uni")) {
    const size_t len = end > 3 ? std::min<size_t>(end - 3, 4) : 0;
    return HexValue(p + 3, len, v) ? uint16_t(v) : 0;
  }
  if (n > 2 && p[0] == u'u' && IsDigit(p[1])) {
    if (!HexValue(p + 1, end > 1 ? end - 1 : 0, v)) return 0;
    // A code point above the Basic Multilingual Plane gives its first (high) surrogate.
    return v > 0xFFFF ? uint16_t(0xD7C0 + (v >> 10)) : uint16_t(v);
  }
  return 0;
}

void GlyphNameToUnicode(StringView Name, uint16_t& Code, String& Text) {
  Code = 0;
  Text.clear();
  if (Name.empty()) return;
  const TAdobeGlyphList& list = GlyphList();
  size_t end = Name.find(u'.');
  if (end == StringView::npos) end = Name.size();
  const Char* p = Name.data();
  Char seq[4];
  size_t count = 0;
  size_t i = 0;
  while (i <= end && count < 4) {
    // The next component ends at "_", or at a space when no "_" follows.
    const StringView rest(p + i, end - i);
    size_t len = rest.find(u'_');
    if (len == StringView::npos) len = rest.find(u' ');
    if (len == StringView::npos) len = rest.size();
    const Char* c = p + i;
    const int32_t listed = ListCode(list, c, len);
    bool room = true;
    if (listed >= 0) {
      room = Append(seq, count, uint32_t(listed));
    } else if (len >= 4 && StartsWith(c, len, u"uni") && HexDigit(c[3]) >= 0) {
      for (size_t g = 3; g < len && count < 4; g += 4) {
        uint32_t v = 0;
        if (!HexValue(c + g, std::min<size_t>(4, len - g), v)) {
          Text = String(Name);
          return;
        }
        seq[count++] = Char(v);
      }
    } else if (len > 2 && c[0] == u'u' && IsDigit(c[1])) {
      uint32_t v = 0;
      room = Append(seq, count, HexValue(c + 1, len - 1, v) ? v : 0);
    } else {
      room = Append(seq, count, 0);
    }
    if (!room || i + len >= end) break;
    i += len + 1;
  }
  if (count == 0) return;
  Code = seq[0];
  if (count > 1) Text.assign(seq, count);
}

}  // namespace ht
