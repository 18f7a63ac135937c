/*
 * Turns PDF font dictionaries into fonts that can decode strings, measure runs and name glyphs.
 * TPDFDocument::LoadFont is the way in: it looks in the document's tables first, then lets
 * LoadPDFFont choose the class by Subtype and TPDFFontLoader::Run fill the object. Run's steps
 * depend on their order, because later ones read the Mapping, Shift, maps and name that earlier
 * ones leave. Embedded programs are parsed once per stream and kept by the document;
 * PreloadFontPrograms can parse them ahead on several threads. Character maps belong to the font,
 * to a stream, to the document or to the process, and EncodingShared and ToUnicodeShared mark
 * those that other fonts may also hold.
 */
#include "pdf/content/pdf_fonts.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "canvas/document_converter.h"
#include "core/base/math.h"
#include "core/system/font_manager.h"
#include "fonts/cff_font.h"
#include "fonts/font_encodings.h"
#include "fonts/glyph_names.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_font.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"

namespace ht {

namespace {

// Widths of codes 30 to 255 for eight core-14 faces (see the generator's notes).
const int16_t kCore14Widths[8][226] = {
#include "pdf/content/pdf_core14_widths.inc"
};

// Most CIDs a W array may give widths to.
constexpr int32_t kMaxCID = 0xFFFF;

// Each byte becomes the character of the same number, so byte 0xE9 gives U+00E9. The cast to
// uint8_t keeps bytes above 127 from turning into large sign-extended values.
String Latin1(std::string_view S) {
  String s;
  s.reserve(S.size());
  for (char c : S) s += Char(uint8_t(c));
  return s;
}

bool StartsWith(StringView S, StringView P) {
  return S.size() >= P.size() && S.substr(0, P.size()) == P;
}

bool EndsWith(StringView S, StringView P) {
  return S.size() >= P.size() && S.substr(S.size() - P.size()) == P;
}

bool Contains(StringView S, StringView P) {
  return S.find(P) != StringView::npos;
}

// Strips spaces and all control characters, since the test is <= ' '. A string of nothing else
// comes back empty.
String Trimmed(StringView S) {
  size_t a = 0, b = S.size();
  while (a < b && S[a] <= ' ') ++a;
  while (b > a && S[b - 1] <= ' ') --b;
  return String(S.substr(a, b - a));
}

// The family used for a font without a program.
String Substitute(const String& N) {
  // The first match wins. Name calls this after turning dashes into spaces, so "Times-Roman"
  // arrives as "Times Roman" and is caught by its prefix. A name that matches nothing is returned
  // as it is and looked up under that name.
  if (StartsWith(N, u"Helvetica") || N == u"ArialMT") return u"Arial";
  if (StartsWith(N, u"Times") || StartsWith(N, u"Roman")) return u"Times New Roman";
  if (Contains(N, u"Verdana")) return u"Verdana";
  if (Contains(N, u"Cambria")) return u"Cambria";
  if (Contains(N, u"Wingdings")) return u"Wingdings";
  if (Contains(N, u"TrebuchetMS")) return u"Trebuchet MS";
  if (Contains(N, u"LucidaConsole")) return u"Lucida Console";
  if (Contains(N, u"OpenSans")) return u"Lucida Sans";
  if (StartsWith(N, u"Courier")) return u"Courier New";
  return N;
}

// Two absent maps are equal; an absent map never equals a present one.
bool SameMap(const THtCMap* A, const THtCMap* B) {
  if (A == nullptr || B == nullptr) return A == B;
  if (A->Count() != B->Count()) return false;
  for (int32_t i = 0; i < A->Count(); ++i)
    if (A->List()[size_t(i)].CBase != B->List()[size_t(i)].CBase) return false;
  return true;
}

int32_t RoundI(double V) {
  return PDFRoundInt(V);
}

TBytes ToBytes(const std::string& S) {
  return TBytes(S.begin(), S.end());
}

}  // namespace

// Replaces one character by one underscore, so the length stays the same: "Foo,Bold" becomes
// "Foo_Bold".
String PDFFontFamilyName(StringView Name) {
  String s(Name);
  for (Char& c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == ' ' || c == '_' || c == '+' || c == '-' || c == '.';
    if (!ok) c = '_';
  }
  return s;
}

// Maps of streams and encoding dictionaries

TPDFCMap* StreamCMap(TPDFStreamObject& Stream) {
  // The map is parsed at the first call and then stays on the stream, which owns it. Fonts that
  // name the same stream therefore get the same object, and a change made through one of them
  // shows in the others.
  if (!Stream.CMap) {
    Stream.CMap = std::make_shared<TPDFCMap>();
    // The partly filled map stays when the tokenizer raises.
    Stream.CMap->ParseInto(Stream.GetData());
  }
  return Stream.CMap.get();
}

// Starts from the records of the base encoding, lays the Differences over them, and adds the
// result to a new map in code order. The caller owns the map.
std::unique_ptr<TPDFCMap> CreateEncodingMap(TPDFDictionary* Encoding, const TPDFEncodingFont& Font) {
  auto map = std::make_unique<TPDFCMap>();
  // A LastChar of 0 is taken as not given, so codes up to 0xFFFF are allowed.
  const uint32_t last = Font.LastChar == 0 ? 0xFFFF : uint32_t(std::max(Font.LastChar, 0));
  uint32_t nextPrivate = std::max<uint32_t>(last + 1, 256);
  if (Font.LastChar == 0) nextPrivate = 256;
  // Codes to records, kept sorted while Differences change them.
  std::map<uint32_t, THtCMapRec> recs;
  const THtCMap* base = nullptr;
  const std::string baseName = Encoding ? Encoding->GetString("BaseEncoding") : std::string();
  if (baseName == "WinAnsiEncoding") {
    map->EncodingKind = 2;
    base = TPDFEncoding::WinAnsiEncoding();
  } else if (baseName == "MacRomanEncoding") {
    map->EncodingKind = 3;
    base = TPDFEncoding::MacRomanEncoding();
  }
  if (base) {
    // With a Type 1 program at hand, base records whose glyph the program does not hold are left
    // out.
    const bool byProgram = Font.IsType1 && Font.FindGlyph != nullptr;
    for (const THtCMapRec& r : base->List()) {
      if (r.CStart > last) continue;
      if (byProgram && Font.FindGlyph(r.Name) < 0) continue;
      THtCMapRec copy = r;
      // A range that crosses the last code is cut there: 30 to 40 with last 35 becomes 30 to 35.
      copy.CEnd = std::min(copy.CEnd, std::max(copy.CStart, last));
      recs.emplace(copy.CStart, copy);
    }
  }
  auto* diffs = Encoding ? dynamic_cast<TPDFArray*>(Encoding->GetValue("Differences")) : nullptr;
  if (diffs) {
    // Value to (code, glyph name).
    std::unordered_map<uint32_t, std::pair<uint32_t, String>> reverse;
    // emplace keeps the first code that claims a value; later claims on the same value do not
    // replace it here.
    for (const auto& [code, r] : recs)
      if (r.CStart <= last) reverse.emplace(r.CBase, std::make_pair(r.CStart, r.Name));
    // The loop adds one before it looks at an item, so a number n is stored as n - 1. For [65 /A
    // /B] the number sets 64, /A gets 65 and /B gets 66.
    int64_t code = -1;
    for (int i = 0; i < diffs->Count(); ++i) {
      ++code;
      TPDFObject* item = diffs->Item(i);
      if (item == nullptr) continue;
      if (auto* n = dynamic_cast<TPDFNumberObject*>(item)) {
        // The clamp bounds the value before the integer cast. Both limits lead to codes that the
        // range test below refuses: 65536 is stored as 65535, and the next name would get 65536.
        code = int64_t(std::clamp(n->Value, -1.0, 65536.0)) - 1;
        continue;
      }
      auto* nameObj = dynamic_cast<TPDFNameObject*>(item);
      if (nameObj == nullptr || code < 0 || code > 0xFFFF) continue;
      const String name = Utf8ToString(nameObj->Value);
      uint16_t u = 0;
      String text;
      GlyphNameToUnicode(name, u, text);
      uint32_t value = u;
      // A glyph name without a single character keeps its own code as value, except .notdef, which
      // gets 0.
      if (u == 0) value = name == u".notdef" ? 0 : uint32_t(code);
      auto other = reverse.find(value);
      // Two codes with different glyphs must not share a value, or the text could not be led back
      // to the right glyph. The later code gets the next private value: with LastChar 255 the
      // first clash gives 256. A font that is not Type 1 but has a program gets one even when the
      // glyph names agree.
      if (other != reverse.end() && other->second.first != uint32_t(code) &&
          (other->second.second != name || (!Font.IsType1 && Font.HasProgram))) {
        value = nextPrivate++;
      }
      auto it = recs.find(uint32_t(code));
      if (it == recs.end()) {
        recs.emplace(uint32_t(code), THtCMapRec{uint32_t(code), uint32_t(code), value, name, text});
      } else {
        // The new value and name hold for this code alone, so a longer record starting here is cut
        // to one code.
        it->second.CEnd = it->second.CStart;
        it->second.CBase = value;
        it->second.Name = name;
        it->second.Ligature = text;
      }
      // Later items are checked against the newest holder of a value, not the first.
      reverse.insert_or_assign(value, std::make_pair(uint32_t(code), name));
    }
  }
  for (const auto& [code, r] : recs) map->AddRec(r.CStart, r.CEnd, int32_t(r.CBase), r.Ligature, r.Name);
  map->Sort();
  return map;
}

// Font programs

TPDFFontStream::TPDFFontStream(TPDFStreamObject* AStream, int32_t AKind)
    : Stream(AStream), Kind(AKind) {
  // Decodes the stream and parses it at once. The decoded bytes are then released, and Decoded
  // goes back to false with them so that the emptied string does not pass for the stream's
  // content.
  Parse(ToBytes(Stream->GetData()));
  Stream->Data.clear();
  Stream->Data.shrink_to_fit();
  Stream->Decoded = false;
}

// Works on bytes decoded beforehand and only stores the stream pointer. PreloadFontPrograms relies
// on this to run it on worker threads.
TPDFFontStream::TPDFFontStream(TPDFStreamObject* AStream, int32_t AKind, const TBytes& Bytes)
    : Stream(AStream), Kind(AKind) {
  Parse(Bytes);
}

// Kind picks the parser, with the values DescriptorProgram sets: 0 for OTF, 1 for CFF, anything
// else for Type 1. At most one of OTF and CFF is set afterwards, and neither after a failed parse,
// so callers must test the pointer they use.
void TPDFFontStream::Parse(const TBytes& Bytes) {
  // Set before parsing, so a program that fails to parse still has its size.
  Size = Bytes.size();
  try {
    if (Kind == 0) {
      OTF = std::make_unique<TOTFFont>();
      OTF->LoadFromBytes(Bytes);
    } else {
      CFF = std::make_unique<TCFFFont>();
      if (Kind == 1)
        CFF->LoadFromBytes(Bytes);
      else
        CFF->LoadType1(Bytes);
    }
  } catch (const std::exception&) {
    // A broken program still counts as embedded; it gives no glyph names.
    OTF.reset();
    CFF.reset();
  }
}

// Calls Work once for each index below Count, in no fixed order, on the calling thread and its
// helpers. It returns only when all are done. An exception from one index does not stop the
// others; afterwards the one with the lowest index is rethrown and the rest are dropped.
void ForEachOnThreads(size_t Count, size_t Bytes, const std::function<void(size_t)>& Work) {
  std::atomic<size_t> next{0};
  // One slot per index, so threads store their errors without a lock.
  std::vector<std::exception_ptr> errors(Count);
  auto run = [&] {
    // fetch_add hands every index to exactly one thread. The counter may run past Count, once for
    // each thread that finds no work left.
    for (size_t i; (i = next.fetch_add(1)) < Count;) {
      try {
        Work(i);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  // The smallest of four limits: one thread per job, eight in all, one more for each full
  // kFontBytesPerThread of data, and the processor's count. hardware_concurrency may return 0,
  // hence the floor of 1. The caller counts as the first thread, so the loop below starts at 1.
  const size_t threads = std::min<size_t>({Count, 8, Bytes / kFontBytesPerThread + 1,
                                           std::max(1u, std::thread::hardware_concurrency())});
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // no thread to be had: the rest run here
    }
  }
  run();
  // The helpers use next, errors and Work by reference, so they must end before errors is read and
  // before this function returns.
  for (std::thread& t : pool) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

// Looks for FontFile2, then FontFile3, then FontFile, and takes the first that is a stream.
// Without one it returns nullptr and leaves Kind at 0, so the pointer has to be tested and not
// Kind.
TPDFStreamObject* DescriptorProgram(const TPDFDictionary& Descriptor, int32_t& Kind) {
  TPDFStreamObject* s = nullptr;
  Kind = 0;
  if ((s = dynamic_cast<TPDFStreamObject*>(Descriptor.GetValue("FontFile2")))) {
    Kind = 0;
  } else if ((s = dynamic_cast<TPDFStreamObject*>(Descriptor.GetValue("FontFile3")))) {
    const std::string sub = s->Dictionary ? s->Dictionary->GetString("Subtype") : std::string();
    // FontFile3 holds either a whole OpenType file or a bare CFF program, and its Subtype tells
    // which. Letter case does not matter, and a missing Subtype counts as CFF.
    Kind = AsciiLower(Latin1(sub)) == u"opentype" ? 0 : 1;
  } else if ((s = dynamic_cast<TPDFStreamObject*>(Descriptor.GetValue("FontFile")))) {
    Kind = 2;
  }
  return s;
}

TPDFFontStream::~TPDFFontStream() = default;

// Fonts

TPDFFont::TPDFFont(TPDFDocument* ADocument, TPDFDictionary* ADictionary, uint8_t AKind)
    : Document(ADocument), Dictionary(ADictionary), Kind(AKind) {
  ObjectNumber = ADictionary->ObjectNumber;
  Descriptor = dynamic_cast<TPDFDictionary*>(ADictionary->GetValue("FontDescriptor"));
  // The limits keep later loops up to LastChar, and sums with FirstChar, within the 16-bit code
  // range whatever the dictionary says.
  FirstChar = std::clamp(ADictionary->GetInt("FirstChar", 0), 0, kMaxCID);
  LastChar = std::clamp(ADictionary->GetInt("LastChar", 0), 0, kMaxCID);
  EncodingObject = ADictionary->GetValue("Encoding");
  BaseFont = ADictionary->GetString("BaseFont");
  FontName = Latin1(BaseFont.empty() ? ADictionary->GetString("Name") : BaseFont);
  for (Char& c : FontName)
    if (c < 32) c = '_';
  MissingWidth = 0;
}

TPDFFont::~TPDFFont() = default;

// A Type0 font keeps its descriptor on its first descendant, so the value set by the base
// constructor is replaced here.
TPDFType0Font::TPDFType0Font(TPDFDocument* ADocument, TPDFDictionary* ADictionary, uint8_t AKind)
    : TPDFFont(ADocument, ADictionary, AKind) {
  if (auto* kids = dynamic_cast<TPDFArray*>(ADictionary->GetValue("DescendantFonts")))
    Descendant = dynamic_cast<TPDFDictionary*>(kids->Item(0));
  if (Descendant) {
    Descriptor = dynamic_cast<TPDFDictionary*>(Descendant->GetValue("FontDescriptor"));
    if (auto* map = dynamic_cast<TPDFStreamObject*>(Descendant->GetValue("CIDToGIDMap")))
      CIDToGIDMap = map->GetData();
  }
  if (Descriptor) {
    if (auto* set = dynamic_cast<TPDFStreamObject*>(Descriptor->GetValue("CIDSet"))) {
      // One bit per CID, the highest bit of each byte first: byte 0x30 at the start stands for
      // CIDs 2 and 3. CIDSetCount is the number of set bits.
      const std::string& d = set->GetData();
      UsedCodes.assign(d.begin(), d.end());
      HasUsedCodes = true;
      for (uint8_t b : UsedCodes) CIDSetCount += std::popcount(b);
    }
  }
  // Codes are two bytes wide until Encoding takes another width from a CMap.
  BytesPerCode = 2;
  Shift = 0xE000;
}

// Widths starts at FirstChar: with FirstChar 32, code 65 is entry 33. The subtraction is done in
// 64 bits so that a negative code cannot overflow.
int32_t TPDFFont::GetWidths(int32_t Code) const {
  const int64_t i = int64_t(Code) - FirstChar;
  if (i >= 0 && i < int64_t(Widths.size())) return Widths[size_t(i)];
  return MissingWidth;
}

// Finds the character code, not a glyph number, that stands for Unicode. The first matching record
// in list order wins: for codes 65 to 90 with base 97, Unicode 99 gives 67. A result of 0 also
// means not found. The sum is 64 bits wide so that a high base does not wrap.
uint32_t TPDFFont::UnicodetoGID(uint32_t Unicode) const {
  const THtCMap* map = ToUnicodeMap ? ToUnicodeMap : EncodingMap;
  if (map == nullptr) return 0;
  for (const THtCMapRec& r : map->List())
    if (r.CBase <= Unicode && uint64_t(Unicode) <= uint64_t(r.CBase) + (r.CEnd - r.CStart))
      return Unicode + r.CStart - r.CBase;
  return 0;
}

// Code counts from FirstChar here: with FirstChar 32, an argument of 1 looks up code 33.
uint16_t TPDFFont::GIDtoUnicode(uint16_t Code) const {
  if (ToUnicodeMap == nullptr) return 0;
  return uint16_t(ToUnicodeMap->Decode(uint32_t(Code) + uint32_t(FirstChar)));
}

// With a bitmap of used codes, glyphs are numbered in the order of its set bits; without one they
// follow CIDBase directly. Glyph 0 stays CID 0 even when bit 0 is clear, and the set bits then
// count from glyph 1. With the single byte 0x30, glyph 1 is CID 2, glyph 2 is CID 3, and glyph 3
// runs past the end and gives 8.
uint16_t TPDFFont::GIDtoCID(uint16_t Glyph) const {
  if (!HasUsedCodes) return uint16_t(CIDBase + Glyph);
  auto bit = [this](uint32_t c) {
    return c / 8 < UsedCodes.size() && (UsedCodes[c / 8] & (0x80 >> (c % 8))) != 0;
  };
  int32_t n = Glyph;
  if (!bit(0)) {
    if (Glyph == 0) return 0;
    n = Glyph - 1;
  }
  // n drops only at set bits, because the second half of the test is skipped for clear ones.
  for (uint32_t c = 0; c < UsedCodes.size() * 8; ++c)
    if (bit(c) && n-- == 0) return uint16_t(c);
  return uint16_t(UsedCodes.size() * 8);
}

// Entry i belongs to code FirstChar + i. Fonts without a Widths array fall back to the built-in
// tables.
void TPDFFont::LoadWidths() {
  auto* w = dynamic_cast<TPDFArray*>(Dictionary->GetValue("Widths"));
  if (w == nullptr) {
    LoadStandardWidths();
    return;
  }
  const int n = std::min(w->Count(), kMaxCID + 1);
  Widths.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    TPDFObject* o = w->Item(i);
    const double v = o ? o->GetNumber() : 0;
    // Infinite and not-a-number widths become 0 before rounding to an integer.
    Widths[size_t(i)] = std::isfinite(v) ? RoundI(v) : 0;
  }
}

// Matches the exact BaseFont only. Other names leave Widths empty, and GetWidths then answers with
// MissingWidth.
void TPDFFont::LoadStandardWidths() {
  static const struct {
    const char* Name;
    int Row;
  } kFaces[] = {{"Helvetica", 0},         {"Arial", 0},
                {"Helvetica-Bold", 1},    {"Helvetica-Oblique", 2},
                {"Helvetica-BoldOblique", 3}, {"Times", 4},
                {"Times-Roman", 4},       {"Times-Bold", 6},
                {"Times-Oblique", 5},     {"Times-Italic", 5},
                {"Times-BoldOblique", 7}, {"Times-BoldItalic", 7}};
  for (const auto& f : kFaces) {
    if (BaseFont != f.Name) continue;
    // The table's 226 entries cover codes 30 to 255, so the range from the dictionary is replaced
    // to match; code 65 is then entry 35.
    FirstChar = 30;
    LastChar = 255;
    Widths.assign(std::begin(kCore14Widths[f.Row]), std::end(kCore14Widths[f.Row]));
    return;
  }
  if (BaseFont == "Courier") {
    FirstChar = 30;
    LastChar = 255;
    // Courier has one width for all codes, so it needs no table row.
    Widths.assign(226, 600);
  }
}

// W mixes two forms, told apart by the second item: "c [w1 w2 ...]" gives widths to CIDs from c
// on, and "first last w" gives one width to a range. For example, "10 12 500" sets CIDs 10, 11 and
// 12 to 500.
void TPDFType0Font::LoadWidths() {
  if (Descendant == nullptr) return;
  const int32_t dw = RoundI(Descendant->GetFloat("DW", 0));
  auto* w = dynamic_cast<TPDFArray*>(Descendant->GetValue("W"));
  if (w == nullptr) return;
  // -1 means that no CID has been seen yet. The first CID to get a width becomes the base, which
  // need not be the lowest; if there is none, the last line sets 0.
  CIDBase = -1;
  auto set = [&](int64_t cid, double width) {
    if (cid < 0 || cid > kMaxCID) return;
    if (CIDBase < 0) CIDBase = int32_t(cid);
    // Grows with 64 entries to spare, filled with the default width. A first CID of 100 gives 164
    // entries, so the size does not tell the highest CID set.
    if (size_t(cid) >= Widths.size()) Widths.resize(size_t(cid) + 64, dw);
    Widths[size_t(cid)] = std::isfinite(width) ? RoundI(width) : dw;
  };
  for (int i = 0; i < w->Count();) {
    TPDFObject* first = w->Item(i);
    auto* start = dynamic_cast<TPDFNumberObject*>(first);
    if (start == nullptr) {
      ++i;
      continue;
    }
    if (i + 1 >= w->Count()) break;
    TPDFObject* next = w->Item(i + 1);
    // The clamp leaves -1 or 65536 for numbers out of range; set ignores both.
    const int64_t c = int64_t(std::clamp(start->Value, -1.0, double(kMaxCID) + 1));
    if (auto* list = dynamic_cast<TPDFArray*>(next)) {
      for (int k = 0; k < list->Count(); ++k) {
        TPDFObject* o = list->Item(k);
        set(c + k, o ? o->GetNumber() : 0);
      }
      i += 2;
    } else if (auto* last = dynamic_cast<TPDFNumberObject*>(next)) {
      // An entry cut off at the end of the array stops the loop; what was read before it stays.
      if (i + 2 >= w->Count()) break;
      TPDFObject* wo = w->Item(i + 2);
      const double width = wo ? wo->GetNumber() : 0;
      // The upper clamp also bounds the loop below: a huge last CID costs at most 65536 steps.
      const int64_t c2 = int64_t(std::clamp(last->Value, -1.0, double(kMaxCID)));
      for (int64_t cid = c; cid <= c2; ++cid) set(cid, width);
      i += 3;
    } else {
      i += 2;
    }
  }
  if (CIDBase < 0) CIDBase = 0;
}

// The map is kept even when it is ambiguous, for lookups and as a source for
// EncodingFromToUnicode. Only an unambiguous one becomes the way to decode text at this point.
void TPDFFont::LoadToUnicode() {
  if (auto* s = dynamic_cast<TPDFStreamObject*>(Dictionary->GetValue("ToUnicode"))) {
    ToUnicodeMap = StreamCMap(*s);
    ToUnicodeShared = true;
    if (ToUnicodeMap->Unambiguous(LastChar)) Mapping = pfmToUnicode;
  } else if (Kind == pfkType1 && Descriptor) {
    Shift = 0xE000;
  }
}

const THtCMapRec* TPDFFont::EncodingRecord(uint32_t Code) const {
  return EncodingMap ? EncodingMap->Find(Code) : nullptr;
}

// Tries the decoders in order: the font's encoding map, the ToUnicode map for identity codes, the
// ToUnicode map by Mapping, and last the bare codes moved by Shift.
void TPDFFont::DecodeText(std::string_view Bytes, TPDFLine& Line) const {
  if (Mapping == pfmEncoding && EncodingMap) {
    TPDFCMap::DecodeToLine(*EncodingMap, Bytes, Line, BytesPerCode, false);
    return;
  }
  // Reached by fonts with identity codes that Run switched to pfmEncoding for want of a program.
  // Their map may come from the document, from CollectionToUnicode or from SystemToUnicode.
  if (Mapping == pfmEncoding && EncodingKind == 1 && ToUnicodeMap) {
    TPDFCMap::DecodeToLine(*ToUnicodeMap, Bytes, Line, BytesPerCode, true);
    return;
  }
  if (Mapping == pfmToUnicode && ToUnicodeMap) {
    TPDFCMap::DecodeToLine(*ToUnicodeMap, Bytes, Line, BytesPerCode, true);
    return;
  }
  const int32_t step = BytesPerCode == 2 ? 2 : 1;
  // With two-byte codes an odd last byte is ignored.
  const int32_t n = int32_t(Bytes.size()) / step;
  // One place more than there are codes, because Ints is written at the index after each
  // character.
  Line.Reserve(n + 1);
  for (int32_t i = 0; i < n; ++i) {
    uint32_t code = uint8_t(Bytes[size_t(i * step)]);
    if (step == 2) code = code << 8 | uint8_t(Bytes[size_t(i * step + 1)]);
    Line.Codes[size_t(Line.CodeCount++)] = uint16_t(code);
    // Bytes 00 41 with Shift 0xE000 give U+E041. Unknown codes show as U+FFFD, but Codes still
    // holds the real code, so widths stay right.
    Line.Text[size_t(Line.CharCount)] =
        UnknownCodes ? Char(0xFFFD) : Char(uint16_t(code + uint32_t(Shift)));
    Line.Ints[size_t(Line.CharCount) + 1] = 0;
    ++Line.CharCount;
  }
}

// Widths are thousandths of the font size: codes 500 and 250 wide at size 12 give 750 * 12 / 1000
// = 9. Unlike in GetWidths, a stored width of 0 also falls back to MissingWidth.
float TPDFFont::RunWidth(const TPDFLine& Line, float Size) const {
  double sum = 0;
  for (int32_t i = 0; i < Line.CodeCount; ++i) {
    const int64_t k = int64_t(Line.Codes[size_t(i)]) - FirstChar;
    const int32_t w = k >= 0 && k < int64_t(Widths.size()) && Widths[size_t(k)] != 0
                          ? Widths[size_t(k)]
                          : MissingWidth;
    sum += w;
  }
  return float(sum * Size / 1000);
}

// Does nothing for a font without a bitmap. Otherwise the bitmap grows as needed, with the same
// bit order as CIDSet: code 10 is mask 0x20 of byte 1.
void TPDFFont::MarkUsed(uint32_t Code) {
  if (!HasUsedCodes || Code > uint32_t(kMaxCID)) return;
  if (Code / 8 >= UsedCodes.size()) UsedCodes.resize(Code / 8 + 1, 0);
  UsedCodes[Code / 8] |= uint8_t(0x80 >> (Code % 8));
}

// Only a clear bit inside the bitmap means unused. Without a bitmap, or past its end, a code
// counts as used.
bool TPDFFont::IsUsed(uint32_t Code) const {
  if (!HasUsedCodes || Code / 8 >= UsedCodes.size()) return true;
  return (UsedCodes[Code / 8] & (0x80 >> (Code % 8))) != 0;
}

// Loading

class TPDFFontLoader {
 public:
  TPDFFontLoader(TPDFDocument* D, TPDFFont& F) : Doc(D), F(F) {}

  // The program comes first because Encoding asks it for glyph names. Widths come before the maps
  // because the built-in tables may change LastChar, which the map checks read. Style and name
  // follow the descriptor, which may supply both, and Space needs the final Mapping.
  void Run() {
    AttachProgram();
    F.LoadWidths();
    F.LoadToUnicode();
    Encoding();
    BuiltInEncoding();
    if (F.ToUnicodeMap && (F.EncodingKind == 2 || F.EncodingKind == 3))
      F.ToUnicodeMap->CodeSpaceBytes = 1;
    if (F.Mapping == pfmDirect) {
      // Codes used directly are moved to visible characters. A range of up to 96 codes starts at
      // 33, so with FirstChar 1 the shift is 32 and code 1 becomes U+0021. A wider range starts at
      // 255. A missing LastChar or a very wide range goes to the private-use characters from
      // U+E000.
      if (F.LastChar > 0 && F.LastChar - F.FirstChar <= 95)
        F.Shift = 33 - F.FirstChar;
      else if (F.LastChar < 1 || F.LastChar - F.FirstChar > 1073)
        F.Shift = 0xE000;
      else
        F.Shift = 255 - F.FirstChar;
    }
    if (F.ToUnicodeMap) {
      // Text mode uses ToUnicode whenever there is one, even if LoadToUnicode found it ambiguous.
      if (Doc->TextMode()) F.Mapping = pfmToUnicode;
      // A shared map takes the shift of the font that last loaded it.
      F.ToUnicodeMap->CIDShift = F.Shift;
    }
    // A shared encoding map also serves other fonts, so this font's shift is not written into it.
    if (F.EncodingMap && !F.EncodingShared) F.EncodingMap->CIDShift = F.Shift;
    if (F.Mapping == pfmDirect && F.ToUnicodeMap && F.EncodingMap == nullptr) EncodingFromToUnicode();
    DescriptorValues();
    StyleSuffix();
    Name();
    if (!F.HasFontProgram() && !(Doc->TextMode() && F.ToUnicodeMap)) {
      // Without a program an installed font shows the text, so real characters are needed and the
      // shift must go. If there is no encoding map either, DecodeText then passes the codes
      // through unchanged.
      F.Mapping = pfmEncoding;
      F.Shift = 0;
    }
    Space();
    if (F.Kind == pfkType3) {
      F.CharProcs = dynamic_cast<TPDFDictionary*>(F.Dictionary->GetValue("CharProcs"));
      if (auto* m = dynamic_cast<TPDFArray*>(F.Dictionary->GetValue("FontMatrix"));
          m && m->Count() >= 6) {
        F.FontMatrix = m->GetMatrix();
        F.FontMatrix.UpdateFlags();
      }
    }
    // Name adds the object number when there is a program, so this matches only a font without
    // one. The font gets its own sorted copy, because the map behind DingbatsMap is not its to
    // change.
    if (F.FontName == u"ZapfDingbats" && F.EncodingMap == nullptr) {
      auto own = std::make_unique<THtCMap>();
      own->Assign(DingbatsMap(), 0);
      own->Sort();
      F.EncodingMap = own.get();
      F.ownEncoding_ = std::move(own);
      F.EncodingShared = false;
    }
    F.LineHeight = F.Ascent + std::abs(F.Descent);
    // Ascent and descent were scaled to add up to 1000; a font that gives neither gets the same
    // height.
    if (F.LineHeight == 0) F.LineHeight = 1000;
    ShareWebFont();
    // The last two sources are tried after CIDShift was written above, so the shared maps they
    // return keep their shift of 0. The collection table goes first, and SystemToUnicode does
    // nothing once a map is set.
    CollectionToUnicode();
    SystemToUnicode();
    // Text mode reads no font programs: a CID font that nothing maps says so, one
    // replacement character a glyph, rather than giving its codes as characters.
    F.UnknownCodes = Doc->TextMode() && F.Kind == pfkType0 && F.ToUnicodeMap == nullptr &&
                     F.EncodingMap == nullptr;
  }

 private:
  void AttachProgram() {
    // With ReadFontPrograms off, Program stays null and the later steps treat the font as not
    // embedded.
    if (F.Descriptor == nullptr || !Doc->ReadFontPrograms) return;
    int32_t kind = 0;
    if (TPDFStreamObject* s = DescriptorProgram(*F.Descriptor, kind))
      F.Program = Doc->FontProgram(*s, kind);
  }

  // A Type 1 font without ToUnicode and without a base encoding names its characters
  // only through the program's own encoding (TeX's fonts: a ligature, a dash or a dot
  // leader would come out as its bare code, and the page's text in private-use
  // characters that no search finds). Text mode, which reads no font programs,
  // parses the program for its glyph names alone; the page output uses the program
  // it has. Codes the Differences give keep theirs. On the page a glyph whose name
  // has no character keeps a private-use one (U+E000 + its code), so that the web
  // font still reaches it.
  void BuiltInEncoding() {
    if (F.ToUnicodeMap || F.Kind != pfkType1 || F.Descriptor == nullptr) return;
    if (!Doc->TextMode() && F.Program == nullptr) return;
    // Goes on only without an Encoding, or with a dictionary that has no BaseEncoding. A named
    // encoding, a CMap stream or a base encoding already says what the codes mean.
    if (F.EncodingObject && !(dynamic_cast<TPDFDictionary*>(F.EncodingObject) &&
                              !static_cast<TPDFDictionary*>(F.EncodingObject)->GetValue("BaseEncoding")))
      return;
    TPDFStreamObject* s = nullptr;
    int32_t kind = 2;
    if ((s = dynamic_cast<TPDFStreamObject*>(F.Descriptor->GetValue("FontFile3")))) {
      const std::string sub = s->Dictionary ? s->Dictionary->GetString("Subtype") : std::string();
      if (AsciiLower(Latin1(sub)) == u"opentype") return;
      kind = 1;
    } else if (!(s = dynamic_cast<TPDFStreamObject*>(F.Descriptor->GetValue("FontFile")))) {
      return;
    }
    const TPDFFontStream* program = Doc->FontProgram(*s, kind);
    const TCFFFont* cff = program ? program->CFF.get() : nullptr;
    // The names come from glyph names, which a CID-keyed program does not have.
    if (cff == nullptr || cff->IsCID) return;
    std::map<uint32_t, String> names;  // code to glyph name
    // Names have three sources: the codes stored with a Type 1 program's glyphs, a CFF program's
    // own encoding table, or else the standard encoding, limited to glyphs the program holds.
    // Where two glyphs claim a code, emplace keeps the first.
    if (!cff->IsCFF) {
      for (const TCFFGlyphEntry& g : cff->Glyphs)
        if (!g.Name.empty() && g.Name != u".notdef") names.emplace(g.Code, g.Name);
    } else if (!cff->EncodingCodes.empty()) {
      // Glyph 0 is .notdef and is left out.
      for (size_t i = 1; i < cff->Glyphs.size() && i < cff->EncodingCodes.size(); ++i)
        if (!cff->Glyphs[i].Name.empty()) names.emplace(cff->EncodingCodes[i], cff->Glyphs[i].Name);
    } else {
      for (int32_t c = 32; c < 252; ++c) {
        const StringView n = StandardGlyphName(c);
        if (!n.empty() && cff->FindGlyphByName(n) >= 0) names.emplace(uint32_t(c), String(n));
      }
    }
    if (names.empty()) return;
    THtCMap* map = F.EncodingMap;
    std::unique_ptr<TPDFCMap> own;
    // A shared map must not change, so the font works on its own copy; an unshared one is rebuilt
    // in place.
    if (map == nullptr || F.EncodingShared) {
      own = std::make_unique<TPDFCMap>();
      if (map) own->Assign(*map, 0);
      map = own.get();
    }
    std::vector<THtCMapRec> recs = map->List();
    std::map<uint32_t, THtCMapRec> byCode;
    // Ranges are split into one record per code, so that a code missing between them can be seen
    // and filled.
    for (const THtCMapRec& r : recs)
      for (uint64_t c = r.CStart; c <= r.CEnd && c <= 0xFFFF; ++c)
        byCode.emplace(uint32_t(c), THtCMapRec{uint32_t(c), uint32_t(c),
                                               uint32_t(r.CBase + (c - r.CStart)), r.Name,
                                               r.Ligature});
    for (const auto& [code, name] : names) {
      if (byCode.count(code)) continue;
      uint16_t u = 0;
      String text;
      GlyphNameToUnicode(name, u, text);
      // No character is known for this glyph name. The limit of 0x1000 keeps the value at U+EFFF
      // or below, within the private-use area: code 5 becomes U+E005.
      if (u == 0 && text.empty()) {
        if (!Doc->TextMode() && code < 0x1000)
          byCode.emplace(code, THtCMapRec{code, code, 0xE000 + code, name, {}});
        continue;
      }
      // A ligature has no single character, so its first letter serves as value and text keeps the
      // whole.
      byCode.emplace(code, THtCMapRec{code, code, u ? u : uint32_t(text[0]), name, text});
    }
    recs.clear();
    for (const auto& [code, r] : byCode) recs.push_back(r);
    Rebuild(*map, recs);
    if (own) {
      F.EncodingMap = own.get();
      F.ownEncoding_ = std::move(own);
      F.EncodingShared = false;
    }
    F.Mapping = pfmEncoding;
  }

  // A Type0 font without a program and without ToUnicode whose codes are CIDs
  // (Identity-H or -V) of one of Adobe's character collections for Japanese,
  // simplified and traditional Chinese or Korean: the collection's CID-to-Unicode
  // table names them.
  void CollectionToUnicode() {
    auto* type0 = dynamic_cast<TPDFType0Font*>(&F);
    if (!type0 || F.HasFontProgram() || F.ToUnicodeMap || F.EncodingMap || F.EncodingKind != 1 ||
        !type0->Descendant)
      return;
    auto* info = dynamic_cast<TPDFDictionary*>(type0->Descendant->GetValue("CIDSystemInfo"));
    if (!info) return;
    TPDFObject* registry = info->GetValue("Registry");
    TPDFObject* ordering = info->GetValue("Ordering");
    // The tables hold only Adobe's collections; an equal Ordering from another registry would
    // number its CIDs differently.
    if (!registry || !ordering || registry->GetText() != "Adobe") return;
    // The map belongs to the process, hence the shared mark. A null result leaves the font to
    // SystemToUnicode.
    if (THtCMap* map = CIDCollectionToUnicode(ordering->GetText())) {
      F.ToUnicodeMap = map;
      F.ToUnicodeShared = true;
    }
  }

  // A Type0 font without a program and without ToUnicode is shown in the installed
  // font of its name: that font's format 4 character map, read backwards (glyph to
  // character), names its CIDs.
  void SystemToUnicode() {
    if (F.Kind != pfkType0 || F.HasFontProgram() || F.ToUnicodeMap) return;
    // Looked up once per name and style: a document may hold hundreds of such fonts
    // (one per page), and each lookup reads and parses an installed font file.
    const String key = F.FontName + u"|" + IntToStr(int32_t(F.Style.toBits()));
    auto [it, added] = Doc->InstalledToUnicode.try_emplace(key);
    // A failed lookup stays in the table as null, so a font that is not installed is not searched
    // for again. The document's table owns the map, and the font only points to it.
    if (added) it->second = InstalledFontMap(F.FontName, F.Style);
    THtCMap* map = it->second.get();
    if (map == nullptr) return;
    F.ToUnicodeMap = map;
    F.SystemToUnicode = map;
    F.ToUnicodeShared = true;
  }

  // The installed font's format 4 character map read backwards (glyph to character),
  // or nullptr when there is no such font or map.
  static std::shared_ptr<TPDFCMap> InstalledFontMap(const String& Name, THtFontStyles Style) {
    const TBytes bytes = THtFontManager::GetFont(Name, Style);
    if (bytes.empty()) return nullptr;
    auto map = std::make_shared<TPDFCMap>();
    try {
      TOTFFont otf;
      otf.LoadFromBytes(bytes);
      const TCMAPFormat4Table* f4 = otf.cmap ? otf.cmap->Format4 : nullptr;
      if (f4 == nullptr) return nullptr;
      for (int32_t i = 0; i < f4->SegCount() && size_t(i) < f4->startCode.size(); ++i) {
        const uint32_t first = f4->startCode[size_t(i)], last = f4->endCode[size_t(i)];
        // Skips reversed segments and the one at 0xFFFF that closes a format 4 table.
        if (first > last || first == 0xFFFF) continue;
        const uint16_t delta = size_t(i) < f4->idDelta.size() ? f4->idDelta[size_t(i)] : 0;
        // A segment with a range offset reads its glyphs from an array, so they need not follow
        // each other and each gets its own record. A raw 0 means no glyph, and the delta must not
        // be added to it.
        if (size_t(i) < f4->idRangeOffset.size() && f4->idRangeOffset[size_t(i)] != 0) {
          for (uint32_t c = first; c <= last; ++c)
            if (const uint32_t raw = f4->RangeGlyph(i, c); raw != 0) {
              const uint32_t g = (raw + delta) & 0xFFFF;
              map->AddRec(g, g, int32_t(c), u"", u"");
            }
        } else {
          // Without an offset the glyph is code plus delta modulo 65536, so the segment becomes
          // one record. Codes 32 to 126 with delta 65507 (that is, -29) give glyphs 3 to 97. A
          // segment whose glyph numbers wrap around is left out.
          const uint32_t g0 = (first + delta) & 0xFFFF, g1 = (last + delta) & 0xFFFF;
          if (g0 <= g1 && g1 - g0 == last - first) map->AddRec(g0, g1, int32_t(first), u"", u"");
        }
      }
    } catch (const std::exception&) {
      return nullptr;  // an unreadable font file names nothing
    }
    if (map->Count() == 0) return nullptr;
    map->Sort();
    // Fonts without a program show codes with no shift.
    map->CIDShift = 0;
    return map;
  }

  // The Encoding entry may be a CMap stream, a dictionary with Differences, or a name, handled in
  // that order. In the stream and name cases a Mapping already set to pfmToUnicode stays.
  void Encoding() {
    TPDFObject* e = F.EncodingObject;
    if (e == nullptr) return;
    if (auto* s = dynamic_cast<TPDFStreamObject*>(e)) {
      TPDFCMap* map = StreamCMap(*s);
      F.EncodingMap = map;
      F.EncodingShared = true;
      if (F.Mapping != pfmToUnicode) F.Mapping = pfmEncoding;
      // The CMap decides how many bytes make up a code, which replaces the constructor's default.
      F.BytesPerCode = map->CodeSpaceBytes;
      F.Shift = 0;
      return;
    }
    if (auto* d = dynamic_cast<TPDFDictionary*>(e)) {
      TPDFEncodingFont info;
      info.LastChar = F.LastChar;
      info.IsType1 = F.Kind == pfkType1;
      info.HasProgram = F.HasFontProgram();
      if (F.Kind == pfkType1 && F.Program && F.Program->CFF) {
        const TCFFFont* cff = F.Program->CFF.get();
        // Lets CreateEncodingMap ask whether the program has a glyph. The pointer is used only
        // during that call, while the document keeps the program.
        info.FindGlyph = [cff](StringView Name) { return cff->FindGlyphByName(Name); };
      }
      std::unique_ptr<TPDFCMap> map = CreateEncodingMap(d, info);
      F.EncodingKind = map->EncodingKind;
      F.EncodingMap = map.get();
      F.ownEncoding_ = std::move(map);
      F.EncodingShared = false;
      // A Type 1 font uses its encoding even if two codes share a value. ToUnicode takes over only
      // if it covers at least as many codes and ToUnicodeCheck finds no conflict with the
      // encoding.
      if (F.EncodingMap->Unambiguous(F.LastChar) || F.Kind == pfkType1) {
        F.Mapping = pfmEncoding;
        if (F.ToUnicodeMap && F.ToUnicodeMap->CIDCount() >= F.EncodingMap->CIDCount() &&
            ToUnicodeCheck()) {
          F.Mapping = pfmToUnicode;
          auto* tu = static_cast<THtCMap*>(F.ToUnicodeMap);
          // The ToUnicode map may be shared; only records with no value of their own change.
          std::vector<THtCMapRec> recs = tu->List();
          bool changed = false;
          for (THtCMapRec& r : recs)
            if (r.CBase == 0) {
              // A ToUnicode record with value 0 names nothing, so it takes the encoding's value
              // for its first code.
              r.CBase = F.EncodingMap->Decode(r.CStart);
              changed = true;
            }
          if (changed) Rebuild(*tu, recs);
        } else if (F.EncodingMap->BaseMin() < 32) {
          // Values below 32 are control characters and would not show as text; they move up by
          // 0x1E00, so 5 becomes U+1E05.
          std::vector<THtCMapRec> recs = F.EncodingMap->List();
          for (THtCMapRec& r : recs)
            if (r.CBase < 32) r.CBase += 0x1E00;
          Rebuild(*F.EncodingMap, recs);
          F.Shift = 0;
        }
      }
      return;
    }
    const std::string name = e->GetText();
    if (name == "Identity-H" || name == "H" || name == "Identity-V") {
      // The codes are CIDs already, so there is no map to set, and Mapping stays as it was.
      F.EncodingKind = 1;
      return;
    }
    const THtCMap* map = nullptr;
    if (name == "WinAnsiEncoding") {
      F.EncodingKind = 2;
      map = TPDFEncoding::WinAnsiEncoding();
    } else if (name == "MacRomanEncoding") {
      F.EncodingKind = 3;
      map = TPDFEncoding::MacRomanEncoding();
    } else if (name.rfind("Symbol", 0) == 0) {
      F.EncodingKind = 3;
      map = TPDFEncoding::SymbolEncoding();
      // Symbol codes are one byte long, whatever code space the ToUnicode stream declares.
      if (F.ToUnicodeMap) F.ToUnicodeMap->CodeSpaceBytes = 1;
    } else {
      F.EncodingKind = 1;
      map = TPDFEncoding::GetCMap(Latin1(name));
      // An unknown name ends the load. LoadFont then remembers the dictionary as failed.
      if (map == nullptr) throw EHtOfficeException("Unknow PDF encoding " + name);
      F.BytesPerCode = map->CodeSpaceBytes;
    }
    // The shared maps are read-only: the font looks them up and never changes them.
    F.EncodingMap = const_cast<THtCMap*>(map);
    // Run and BuiltInEncoding test this mark before they write to the map, which keeps the
    // process-wide tables unchanged.
    F.EncodingShared = true;
    if (F.Mapping != pfmToUnicode) F.Mapping = pfmEncoding;
    F.Shift = 0;
  }

  // Recs must be a copy and not the map's own list, because Clear empties that list before it is
  // read.
  static void Rebuild(THtCMap& Map, const std::vector<THtCMapRec>& Recs) {
    Map.Clear();
    for (const THtCMapRec& r : Recs) Map.AddRec(r.CStart, r.CEnd, int32_t(r.CBase), r.Ligature, r.Name);
    Map.Sort();
  }

  // True if ToUnicode can replace the encoding without loss: it has a record for every code of the
  // encoding up to the last one, and two codes with different glyphs do not share a character. If
  // codes 65 and 66 both gave U+0041 but differed in the encoding, the result would be false.
  bool ToUnicodeCheck() const {
    const uint32_t last = F.LastChar == 0 ? 0xFFFF : uint32_t(F.LastChar);
    for (const THtCMapRec& r : F.EncodingMap->List())
      for (uint64_t c = r.CStart; c <= r.CEnd && c <= last; ++c)
        if (F.ToUnicodeMap->Find(uint32_t(c)) == nullptr) return false;
    std::unordered_map<uint32_t, uint32_t> claimed;
    const THtCMapRecs& recs = F.ToUnicodeMap->List();
    for (size_t i = recs.size(); i-- > 0;) {
      const THtCMapRec& r = recs[i];
      // Ligature records and those reaching past the last code take no part in the comparison.
      if (!r.Ligature.empty() || r.CEnd > last) continue;
      // Counts down with an unsigned variable: c starts one above the range and is lowered within
      // the test, so a range from 0 still ends.
      for (uint64_t c = r.CEnd + 1; c-- > r.CStart;) {
        const uint64_t u = uint64_t(r.CBase) + c - r.CStart;
        if (u >= 0x100000) continue;
        auto it = claimed.find(uint32_t(u));
        // The values 32, 126 and 8226 may repeat without a check.
        if (it != claimed.end() && u != 32 && u != 126 && u != 8226) {
          const THtCMapRec* a = F.EncodingMap->Find(uint32_t(c));
          const THtCMapRec* b = F.EncodingMap->Find(it->second);
          if (a && b && (a->CBase != b->CBase || a->Name != b->Name)) return false;
        }
        claimed[uint32_t(u)] = uint32_t(c);
      }
    }
    return true;
  }

  // For a font with no encoding whose ToUnicode map gives one character to several codes. It gets
  // a map of its own in which the first record keeps the character and repeats move to shifted
  // values, so codes stay distinct. The stream's shared map is not touched.
  void EncodingFromToUnicode() {
    auto own = std::make_unique<THtCMap>();
    std::vector<THtCMapRec> recs = F.ToUnicodeMap->List();
    std::unordered_map<uint32_t, bool> seen;
    for (size_t i = 0; i < recs.size(); ++i) {
      THtCMapRec& r = recs[i];
      if (!r.Ligature.empty()) continue;
      const bool dup = seen.count(r.CBase) != 0;
      seen[r.CBase] = true;
      if (!dup) continue;
      if (F.Kind == pfkType1) {
        // Type 1 repeats are numbered by their place in the list: record 3 with Shift 0xE000 gives
        // U+E003.
        r.CBase = uint32_t(int64_t(i) + F.Shift);
      } else {
        const int64_t v = int64_t(F.Shift) + r.CStart;
        // Other kinds use the code itself, so code 7 gives U+E007. If that would reach 65520 or
        // more, the record's place is used instead.
        r.CBase = uint32_t(v < 65520 ? v : int64_t(i) + F.Shift);
      }
    }
    Rebuild(*own, recs);
    own->CIDShift = F.Shift;
    F.EncodingMap = own.get();
    F.ownEncoding_ = std::move(own);
    F.EncodingShared = false;
    F.Mapping = pfmEncoding;
  }

  void DescriptorValues() {
    TPDFDictionary* d = F.Descriptor;
    if (d == nullptr) return;
    F.Flags = d->GetInt("Flags", 0);
    if (auto* b = dynamic_cast<TPDFArray*>(d->GetValue("FontBBox")); b && b->Count() >= 4)
      for (int i = 0; i < 4; ++i) {
        TPDFObject* o = b->Item(i);
        F.FontBBox[size_t(i)] = o ? float(o->GetNumber()) : 0.0f;
      }
    if (F.FontName.empty()) F.FontName = Latin1(d->GetString("FontName"));
    if (F.FontName.empty()) F.FontName = Latin1(d->GetString("FontFamily"));
    F.Ascent = RoundI(d->GetFloat("Ascent", 0));
    F.Descent = RoundI(d->GetFloat("Descent", 0));
    // Scales the two so that they add up to 1000 and keep their signs: 900 and -300 become 750 and
    // -250. If both are 0 they stay so, and Run supplies a line height.
    const double sum = double(F.Ascent) + std::abs(double(F.Descent));
    if (sum > 0) {
      F.Ascent = RoundI(F.Ascent / sum * 1000);
      F.Descent = RoundI(F.Descent / sum * 1000);
    }
    F.ItalicAngle = RoundI(d->GetFloat("ItalicAngle", 0));
    // An upright font leans back (positive angle) only by mistake; without a
    // program the usual negative angle of an italic face means italic too.
    if (F.ItalicAngle > 0 || (F.ItalicAngle < 0 && !F.HasFontProgram()))
      F.Style += THtFontStyle::hfsItalic;
    F.UnderlinePosition = RoundI(d->GetFloat("UnderlinePosition", 0));
    F.UnderlineThickness = RoundI(d->GetFloat("UnderlineThickness", 50));
    F.MissingWidth = RoundI(d->GetFloat("MissingWidth", 600));
    if (d->GetFloat("FontWeight", 0) > 400) F.Style += THtFontStyle::hfsBold;
  }

  // Reads a style after a comma, as in "Arial,Bold". It must run before Name, whose checks look at
  // the end of the name. With a program the suffix stays in the name, since no installed font is
  // looked up by it.
  void StyleSuffix() {
    const size_t comma = F.FontName.find(u',');
    if (comma == String::npos) return;
    const String suffix = Trimmed(StringView(F.FontName).substr(comma + 1));
    if (suffix == u"Bold" || suffix == u"BoldMT") F.Style += THtFontStyle::hfsBold;
    if (suffix == u"Italic") F.Style += THtFontStyle::hfsItalic;
    if (suffix == u"BoldItalic") {
      F.Style += THtFontStyle::hfsBold;
      F.Style += THtFontStyle::hfsItalic;
    }
    if (!F.HasFontProgram()) F.FontName.resize(comma);
  }

  void Name() {
    String& n = F.FontName;
    if (F.HasFontProgram()) {
      // The embedded outlines carry their own weight, so bold is not asked for a second time.
      F.Style -= THtFontStyle::hfsBold;
      const size_t dash = n.find(u'-');
      if (dash != String::npos) n.resize(dash);
      // The object number sets apart fonts whose names are equal once cut at the dash: "Foo-Bold"
      // in object 12 becomes "Foo12".
      n += Utf8ToString(std::to_string(F.ObjectNumber));
      return;
    }
    // The core-14 style suffixes.
    if (EndsWith(n, u"-BoldItalic") || EndsWith(n, u"-BoldOblique")) {
      F.Style += THtFontStyle::hfsBold;
      F.Style += THtFontStyle::hfsItalic;
    } else if (EndsWith(n, u"-Bold")) {
      F.Style += THtFontStyle::hfsBold;
    } else if (EndsWith(n, u"-Italic") || EndsWith(n, u"-Oblique")) {
      F.Style += THtFontStyle::hfsItalic;
    }
    for (Char& c : n)
      if (c == '-') c = ' ';
    // Runs after dashes became spaces, so it also catches "Arial-BoldMT", which turns into "Arial"
    // with bold set. Cutting the word off leaves a plain family name for Substitute.
    if (EndsWith(n, u" Bold") || EndsWith(n, u" BoldMT")) {
      F.Style += THtFontStyle::hfsBold;
      n.resize(n.find(u" Bold"));
    }
    if (n.empty()) n = u"Arial";
    n = Substitute(n);
  }

  void Space() {
    // The result is a character code, and 0 means that no map names a space.
    uint32_t code = F.UnicodetoGID(32);
    // Without maps the codes are the characters.
    if (code == 0 && F.ToUnicodeMap == nullptr && F.EncodingMap == nullptr) code = 32;
    const int64_t k = int64_t(code) - F.FirstChar;
    // SpaceWidth is set only when the code lies inside the width table; otherwise it keeps its
    // earlier value.
    if (code >= uint32_t(F.FirstChar) && k < int64_t(F.Widths.size())) F.SpaceWidth = F.Widths[size_t(k)];
    // SpaceCode is 32 only if code 32 really decodes to a space under the chosen mapping; 0xFFFF
    // stands for none. With direct mapping the codes are shifted, so code 32 is not a space.
    if (F.Mapping == pfmDirect)
      F.SpaceCode = 0xFFFF;
    else if (F.Mapping == pfmEncoding)
      F.SpaceCode = F.EncodingMap == nullptr || F.EncodingMap->Decode(32) == 32 ? 32 : 0xFFFF;
    else
      F.SpaceCode = F.ToUnicodeMap && F.ToUnicodeMap->Decode(32) == 32 ? 32 : 0xFFFF;
  }

  // Fonts over the same program can use one web font if their descriptor, maps and width count
  // agree. The font then takes the other's name and is not listed itself. Only the font listed
  // last is compared, and this runs once the maps are final.
  void ShareWebFont() {
    if (F.Program == nullptr) return;
    std::vector<TPDFFont*>& list = F.Program->Fonts;
    if (!list.empty()) {
      TPDFFont* last = list.back();
      if (last->Descriptor == F.Descriptor && SameMap(last->ToUnicodeMap, F.ToUnicodeMap) &&
          SameMap(last->EncodingMap, F.EncodingMap) && last->Widths.size() == F.Widths.size()) {
        F.FontName = last->FontName;
        return;
      }
    }
    list.push_back(&F);
  }

  TPDFDocument* Doc;
  TPDFFont& F;
};

// Each dictionary is loaded at most once. The first failure is passed on to the caller; later
// calls for the same dictionary return nullptr without trying again.
TPDFFont* TPDFDocument::LoadFont(TPDFDictionary* FontObject) {
  if (FontObject == nullptr) return nullptr;
  if (TPDFFont* f = FontFor(FontObject)) return f;
  if (failedFonts_.count(FontObject) != 0) return nullptr;
  std::shared_ptr<TPDFFont> font;
  try {
    font = LoadPDFFont(this, FontObject);
  } catch (...) {
    failedFonts_.insert(FontObject);
    throw;
  }
  TPDFFont* f = font.get();
  // Fonts owns the object and fontTable_ only points to it; the move does not change its address,
  // which Program->Fonts may already hold.
  Fonts.push_back(std::move(font));
  fontTable_[FontObject] = f;
  return f;
}

TPDFFont* TPDFDocument::FontFor(TPDFDictionary* FontObject) const {
  auto it = fontTable_.find(FontObject);
  return it == fontTable_.end() ? nullptr : it->second;
}

// Programs are stored by stream alone, so Kind matters only at the first call for a stream.
TPDFFontStream* TPDFDocument::FontProgram(TPDFStreamObject& Stream, int32_t Kind) {
  auto it = programTable_.find(&Stream);
  if (it != programTable_.end()) return it->second;
  std::shared_ptr<TPDFFontStream> program;
  auto early = preloadedPrograms_.find(&Stream);
  // A preloaded program is used only if it was parsed as the same kind; otherwise the stream is
  // parsed again here.
  if (early != preloadedPrograms_.end() && early->second->Kind == Kind) {
    program = std::move(early->second);
    preloadedPrograms_.erase(early);
  } else {
    program = std::make_shared<TPDFFontStream>(&Stream, Kind);
  }
  TPDFFontStream* p = program.get();
  FontPrograms.push_back(std::move(program));
  programTable_[&Stream] = p;
  return p;
}

// Gathers the programs of the fonts in all pages' resources, decodes their streams on this thread,
// then parses the bytes on several. The results wait in preloadedPrograms_ until FontProgram takes
// them.
void TPDFDocument::PreloadFontPrograms() {
  if (!ReadFontPrograms || TextMode()) return;
  struct TJob {
    TPDFStreamObject* Stream;
    int32_t Kind;
    TBytes Bytes;
    std::shared_ptr<TPDFFontStream> Program;
  };
  std::vector<TJob> jobs;
  size_t bytes = 0;
  std::unordered_set<TPDFStreamObject*> seen;
  auto add = [&](TPDFDictionary* Descriptor) {
    int32_t kind = 0;
    TPDFStreamObject* s = Descriptor ? DescriptorProgram(*Descriptor, kind) : nullptr;
    // Pages often share fonts, so a stream already parsed, waiting or queued is passed over.
    if (s == nullptr || programTable_.count(s) || preloadedPrograms_.count(s) ||
        !seen.insert(s).second)
      return;
    // The stream decodes here, as the font's own load would decode it; a stream that
    // does not is left to that load, which reports it.
    try {
      jobs.push_back({s, kind, ToBytes(s->GetData()), nullptr});
      bytes += jobs.back().Bytes.size();
    } catch (const std::exception&) {
      return;
    }
    // The job holds its own copy of the bytes, so the stream's decoded data can go.
    s->Data.clear();
    s->Data.shrink_to_fit();
    s->Decoded = false;
  };
  for (const auto& page : Pages) {
    TPDFDictionary* resources = page->Resources();
    auto* fonts = resources ? dynamic_cast<TPDFDictionary*>(resources->GetValue("Font")) : nullptr;
    for (int i = 0; fonts && i < fonts->Count(); ++i) {
      auto* font = dynamic_cast<TPDFDictionary*>(fonts->GetValue(fonts->Entry(i).Key));
      if (font == nullptr || fontTable_.count(font) || failedFonts_.count(font)) continue;
      // The descriptor of a Type0 font sits on its first descendant, as in the TPDFType0Font
      // constructor.
      TPDFDictionary* owner = font;
      if (auto* kids = dynamic_cast<TPDFArray*>(font->GetValue("DescendantFonts")))
        owner = dynamic_cast<TPDFDictionary*>(kids->Item(0));
      if (owner) add(dynamic_cast<TPDFDictionary*>(owner->GetValue("FontDescriptor")));
    }
  }
  // Programs parse from their bytes alone.
  ForEachOnThreads(jobs.size(), bytes, [&](size_t I) {
    try {
      jobs[I].Program = std::make_shared<TPDFFontStream>(jobs[I].Stream, jobs[I].Kind, jobs[I].Bytes);
    } catch (...) {
      // Out of memory: the font's own load tries again.
    }
    // Swapping with an empty array frees the memory at once, while other jobs still run; clear
    // would keep the capacity. Each call touches only its own job, so no lock is needed.
    TBytes().swap(jobs[I].Bytes);
  });
  // The threads have ended by now, so the table is filled without a lock. Jobs without a program
  // are left for FontProgram to parse.
  for (TJob& j : jobs)
    if (j.Program) preloadedPrograms_[j.Stream] = std::move(j.Program);
}

// A missing or unknown Subtype counts as TrueType. Only Type0 needs the derived class, which reads
// the descendant's widths and CID data.
std::unique_ptr<TPDFFont> LoadPDFFont(TPDFDocument* Document, TPDFDictionary* FontDictionary) {
  const std::string sub = FontDictionary->GetString("Subtype");
  uint8_t kind = pfkTrueType;
  if (sub == "Type0")
    kind = pfkType0;
  else if (sub == "Type1")
    kind = pfkType1;
  else if (sub == "Type3")
    kind = pfkType3;
  else if (sub == "CIDFontType0")
    kind = pfkCIDType0;
  else if (sub == "CIDFontType2")
    kind = pfkCIDType2;
  std::unique_ptr<TPDFFont> font;
  if (kind == pfkType0)
    font = std::make_unique<TPDFType0Font>(Document, FontDictionary, kind);
  else
    font = std::make_unique<TPDFFont>(Document, FontDictionary, kind);
  TPDFFontLoader(Document, *font).Run();
  return font;
}

namespace {

// Debian's poppler-data: one line per CID, its character in hexadecimal ("0000":
// none).
constexpr const char* kCIDToUnicodeFolder = "/usr/share/poppler/cidToUnicode/";
// The collections' tables hold fewer than 40,000 CIDs; a longer file is not one.
constexpr uint32_t kMaxCollectionCIDs = 0x10000;

std::unique_ptr<TPDFCMap> ReadCollectionTable(const std::string& Path) {
  std::ifstream in(Path);
  if (!in) return nullptr;
  auto map = std::make_unique<TPDFCMap>();
  const String replacement(1, Char(0xFFFD));
  // Runs of CIDs whose characters follow each other become one record; runs
  // without characters one record of U+FFFD.
  uint32_t start = 0, base = 0, cid = 0;
  bool open = false, none = false;
  // Writes the run that ended at the CID before the current one; cid already stands at the line
  // that broke it, or past the last line.
  const auto close = [&] {
    if (!open) return;
    if (none)
      map->AddRec(start, cid - 1, 0, replacement, u"");
    else
      map->AddRec(start, cid - 1, int32_t(base), u"", u"");
    open = false;
  };
  std::string line;
  for (; cid < kMaxCollectionCIDs && std::getline(in, line); ++cid) {
    uint32_t u = 0;
    // A usable line has one to six hexadecimal digits, so the value fits 32 bits. Any other line
    // still counts as a CID, one without a character, and the numbering stays in step.
    bool valid = !line.empty() && line.size() <= 6;
    for (char c : line) {
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) {
        valid = false;
        break;
      }
      u = u * 16 + uint32_t(d);
    }
    // Zero, surrogates and values above U+10FFFF are not characters and are treated like a missing
    // one.
    const bool missing = !valid || u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF);
    // The line extends the open run if both lack a character, or if its character is the next in
    // sequence.
    if (open && missing == none && (none || u == base + (cid - start))) continue;
    close();
    open = true;
    start = cid;
    none = missing;
    base = u;
  }
  close();
  if (cid == 0) return nullptr;
  // CIDs beyond the table also decode to U+FFFD instead of passing for characters.
  map->AddRec(cid, 0xFFFF, 0, replacement, u"");
  map->Sort();
  map->CIDShift = 0;
  return map;
}

}  // namespace

// Returns nullptr for an ordering not in the list or a table that could not be read. The process
// keeps the map, so callers must neither free nor change it.
THtCMap* CIDCollectionToUnicode(std::string_view Ordering) {
  static constexpr std::string_view kOrderings[] = {"Japan1", "GB1", "CNS1", "Korea1"};
  size_t index = std::size(kOrderings);
  for (size_t i = 0; i < std::size(kOrderings); ++i)
    if (kOrderings[i] == Ordering) index = i;
  if (index == std::size(kOrderings)) return nullptr;
  // Read at first use and kept for the process; the maps are only read afterwards.
  static std::mutex lock;
  static std::unique_ptr<TPDFCMap> maps[std::size(kOrderings)];
  static bool tried[std::size(kOrderings)] = {};
  // The lock also covers the reading, so a second thread waits for the finished map.
  std::lock_guard guard(lock);
  if (!tried[index]) {
    // Marked before the read, so a missing table is looked for only once.
    tried[index] = true;
    maps[index] = ReadCollectionTable(std::string(kCIDToUnicodeFolder) + "Adobe-" +
                                      std::string(kOrderings[index]));
  }
  return maps[index].get();
}

}  // namespace ht
