// The UTF-8 reader of XML (xml_utf8_reader.h): items straight from the bytes.
#include "core/xml_json/xml_utf8_reader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/base/ascii_widen.h"
#include "core/base/hash.h"
#include "core/encoding/codepage.h"
#include "core/html/entities.h"
#include "core/xml_json/xml_node.h"
#include "core/xml_json/xml_text_model.h"

namespace ht {

namespace {

using TT = THTMLTokenType;

// Thrown where the UTF-8 reader gives the document to the general reader.
struct THandOver {};

[[noreturn]] void HandOver() {
  throw THandOver{};
}

// Classes of bytes in markup.
enum : uint8_t { bcOther, bcNameStart, bcName, bcBlank };

constexpr std::array<uint8_t, 256> MakeByteClasses() {
  std::array<uint8_t, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[size_t(c)] = bcNameStart;
  for (int c = 'A'; c <= 'Z'; ++c) t[size_t(c)] = bcNameStart;
  // Bytes of multi-byte characters: names may hold any character above U+007F.
  for (int c = 0x80; c <= 0xFF; ++c) t[size_t(c)] = bcNameStart;
  t['_'] = t[':'] = bcNameStart;
  for (int c = '0'; c <= '9'; ++c) t[size_t(c)] = bcName;
  t['-'] = t['.'] = bcName;
  t[' '] = t['\t'] = t['\n'] = t['\r'] = bcBlank;
  return t;
}
constexpr std::array<uint8_t, 256> kClass = MakeByteClasses();

inline uint8_t ClassOf(char c) {
  return kClass[uint8_t(c)];
}
constexpr std::array<bool, 256> MakeNameBytes() {
  std::array<bool, 256> t{};
  for (size_t c = 0; c < 256; ++c) t[c] = kClass[c] == bcNameStart || kClass[c] == bcName;
  return t;
}
constexpr std::array<bool, 256> kNameByte = MakeNameBytes();

inline bool IsNameByte(char c) {
  return kNameByte[uint8_t(c)];
}

// True when the N bytes at A and B are equal (names are short: no call). Room:
// 32 bytes may be read at both A and B (N at most 32), so that they are compared
// sixteen at a time.
inline bool SameBytes(const char* A, const char* B, size_t N, [[maybe_unused]] bool Room) {
#ifdef __SSE2__
  if (Room) {
    const auto at = [](const char* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const uint32_t same = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(at(A), at(B)))) |
                          uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(at(A + 16), at(B + 16)))) << 16;
    const uint32_t need = N >= 32 ? ~0u : (1u << N) - 1;
    return (same & need) == need;
  }
#endif
  for (size_t i = 0; i < N; ++i)
    if (A[i] != B[i]) return false;
  return true;
}
// The end of the name that starts at s (the first byte that is no name byte, or
// e). Names are short: sixteen bytes a step, no call.
inline const char* NameEnd(const char* s, const char* e) {
#ifdef __SSE2__
  const __m128i lowerBit = _mm_set1_epi8(0x20);
  for (; e - s >= 16; s += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i lower = _mm_or_si128(v, lowerBit);
    // Signed compares: the high bytes (name bytes all) are negative here.
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                         _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    const __m128i marks = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8(':'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')), _mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
    const auto name = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), marks))) |
                      unsigned(_mm_movemask_epi8(v));
    if (name != 0xFFFF) return s + __builtin_ctz(~name);
  }
#endif
  while (s < e && IsNameByte(*s)) ++s;
  return s;
}

// The end of the blanks (space, tab, CR, LF) that start at s: the first other
// byte, or e. Sixteen bytes a step, no call.
inline const char* BlanksEnd(const char* s, const char* e) {
#ifdef __SSE2__
  for (; e - s >= 16; s += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i blank = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    const auto at = unsigned(_mm_movemask_epi8(blank));
    if (at != 0xFFFF) return s + __builtin_ctz(~at);
  }
#endif
  while (s < e && ClassOf(*s) == bcBlank) ++s;
  return s;
}

inline bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What FindStop saw before the stop.
struct TRunSeen {
  bool Amp = false;     // an "&"
  bool Blanks = false;  // a raw character XML rewrites (see FindStop)
  bool High = false;    // a byte from 80 hex up
  bool Above = false;   // a byte above the blanks (from 21 hex up, the high ones too)
};

// The first Stop in [s, e), or e, and what comes before it (Seen). The raw
// characters XML rewrites are a CR in text and a CR, LF or tab in an attribute
// value (Attribute). Runs of text and attribute values are short: no call, sixteen
// bytes at a time.
template <bool Attribute>
const char* FindStop(const char* s, const char* e, char Stop, TRunSeen& Seen) {
  Seen = TRunSeen{};
  const auto blank = [](char c) { return c == '\r' || (Attribute && (c == '\n' || c == '\t')); };
#ifdef __SSE2__
  const __m128i stop = _mm_set1_epi8(Stop), amp = _mm_set1_epi8('&'), cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t'), space = _mm_set1_epi8(' ');
  unsigned amps = 0, blanks = 0, highs = 0, above = 0;
  for (; e - s >= 16; s += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const auto atStop = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, stop)));
    const auto atAmp = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, amp)));
    __m128i raw = _mm_cmpeq_epi8(v, cr);
    if (Attribute)
      raw = _mm_or_si128(raw, _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, tab)));
    const auto atBlank = unsigned(_mm_movemask_epi8(raw));
    const auto atHigh = unsigned(_mm_movemask_epi8(v));
    // Signed: the high bytes are below the space here, and counted by atHigh.
    const auto atAbove = unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(v, space))) | atHigh;
    if (atStop != 0) {
      const unsigned before = (1u << unsigned(__builtin_ctz(atStop))) - 1;
      Seen.Amp = amps != 0 || (atAmp & before) != 0;
      Seen.Blanks = blanks != 0 || (atBlank & before) != 0;
      Seen.High = highs != 0 || (atHigh & before) != 0;
      Seen.Above = above != 0 || (atAbove & before) != 0;
      return s + __builtin_ctz(atStop);
    }
    amps |= atAmp;
    blanks |= atBlank;
    highs |= atHigh;
    above |= atAbove;
  }
  Seen.Amp = amps != 0;
  Seen.Blanks = blanks != 0;
  Seen.High = highs != 0;
  Seen.Above = above != 0;
#endif
  for (; s < e; ++s) {
    if (*s == Stop) return s;
    if (*s == '&') Seen.Amp = true;
    if (blank(*s)) Seen.Blanks = true;
    if (uint8_t(*s) >= 0x80) Seen.High = true;
    if (uint8_t(*s) > 0x20) Seen.Above = true;
  }
  return e;
}

// Plain ASCII is read through the ANSI code page by the general reader: true when
// that page reads every ASCII byte as itself. Remembered for the last page asked.
bool AnsiPageKeepsAscii() {
  static std::atomic<int64_t> known{-1};  // page * 2 + answer
  const int32_t cp = AnsiCodePage();
  const int64_t k = known.load(std::memory_order_relaxed);
  if (k >= 0 && k / 2 == cp) return k % 2 != 0;
  std::string ascii(128, '\0');
  for (int b = 0; b < 128; ++b) ascii[size_t(b)] = char(b);
  bool same;
  try {
    const String text = DecodeCodePage(ascii, cp);
    same = text.size() == 128;
    for (size_t i = 0; same && i < 128; ++i) same = text[i] == Char(i);
  } catch (const Exception&) {
    same = false;
  }
  known.store(int64_t(cp) * 2 + (same ? 1 : 0), std::memory_order_relaxed);
  return same;
}

// The names an XML reader read last, by a hash of their bytes (Recent) and by
// the bytes they begin with (ByPrefix, two a slot, the last found first): a
// document repeats its few names over and over. A slot keeps its own copy of the bytes (a
// name's first place in the document is long out of the cache when the name comes
// again); longer names are not kept. The slots stay with the thread from one
// document to the next, each reading with a number of its own, so that a small
// document does not clear them first: a slot counts only for the reading that
// filled it.
//
// Behind the slots, every name the thread's readings met (Known, by its bytes): the
// documents a program reads one after another mostly share their names, so a name
// is interned once for the thread, not once per document, and a document that
// ends frees no name. A known name keeps its entry in the process-wide table (a
// counted name); a reading holds it in its tree's arena the first time it meets it
// (Held, valid in that reading only), so the tree keeps its names when the thread
// lets them go. The thread lets them all go when it ends, when they are more than
// kMaxKnown after a reading, and on ReleaseKeptXMLNames.
struct TNameSlots {
  static constexpr size_t kSlotBytes = 32;
  struct TSlot {
    char Bytes[kSlotBytes];
    uint32_t Reading;  // the reading that filled it
    uint8_t Len;
    const THtName* Name;
  };
  struct TPrefixSlot {
    TSlot Ways[2];
  };
  std::array<TSlot, 256> Recent;
  std::array<TPrefixSlot, 256> ByPrefix;
  uint32_t LastReading = 0;

  struct TKnown {
    std::string Bytes;  // the name in the document (UTF-8)
    uint32_t Hash;      // CalcBytesHash of Bytes
    uint32_t Reading;   // the reading that holds it in its arena (Held)
    THtName Name;       // counted
    THtName Held;       // Name as that reading's arena holds it
  };
  static constexpr size_t kMaxKnown = 4096;

  // The working lists of a reading, kept with their room for the thread's next
  // reading (emptied when a reading ends; the reading has them meanwhile).
  // The names of the open elements as they stand in the document, innermost last:
  // an end tag is matched against its element's start tag byte for byte.
  struct TOpenName {
    const char* Bytes;
    size_t Len;
    const THtName* Name;
  };
  std::vector<TOpenName> Open;
  // The attributes of the tag being read and their names, in the order met
  // (repeated names too).
  std::vector<THtAttribute> Pending;
  std::vector<const THtName*> PendingNames;
  // The order of the attribute list for the names of a tag: the indices of the
  // first of each name, sorted by name. Tags mostly repeat the names of tags before
  // them in the same order, so the orders found last are kept by their names (the
  // places of known names: kept until the known names go).
  struct TAttributeOrder {
    std::vector<const THtName*> Names;
    std::vector<int32_t> Order;
  };
  std::array<TAttributeOrder, 16> Orders{};
  // Stable places: the slots and the readings point at Held.
  std::vector<std::unique_ptr<TKnown>> Known;
  // Known by hash, open-addressed, a power of two at least twice its count.
  std::vector<TKnown*> KnownTable;

  // The first place to look for a hash (the hash's low bits depend on the low bits
  // of the bytes only: the high ones are mixed in).
  static size_t KnownSlot(uint32_t Hash, size_t Mask) noexcept {
    return (Hash ^ (Hash >> 15)) & Mask;
  }
  // The known name of Bytes (with its hash), nullptr when it is not known.
  TKnown* FindKnown(std::string_view Bytes, uint32_t Hash) const noexcept {
    if (KnownTable.empty()) return nullptr;
    const size_t mask = KnownTable.size() - 1;
    for (size_t i = KnownSlot(Hash, mask);; i = (i + 1) & mask) {
      TKnown* k = KnownTable[i];
      if (!k) return nullptr;
      if (k->Hash == Hash && k->Bytes == Bytes) return k;
    }
  }
  // Adds Name as the known name of Bytes (not known yet).
  TKnown& AddKnown(std::string_view Bytes, uint32_t Hash, THtName Name) {
    if (2 * (Known.size() + 1) > KnownTable.size()) {
      KnownTable.assign(std::max<size_t>(64, 2 * KnownTable.size()), nullptr);
      for (const auto& k : Known) PlaceKnown(k.get());
    }
    TKnown* k = Known.emplace_back(std::make_unique<TKnown>()).get();
    k->Bytes = Bytes;
    k->Hash = Hash;
    k->Reading = 0;
    k->Name = std::move(Name);
    PlaceKnown(k);
    return *k;
  }
  void PlaceKnown(TKnown* K) noexcept {
    const size_t mask = KnownTable.size() - 1;
    size_t i = KnownSlot(K->Hash, mask);
    while (KnownTable[i]) i = (i + 1) & mask;
    KnownTable[i] = K;
  }
  // Lets every known name go. The slots point at them: they are cleared too.
  void ClearKnown() noexcept {
    Known.clear();
    KnownTable.clear();
    for (TAttributeOrder& order : Orders) order.Names.clear();
    TUse::Clear(*this);
  }

  // The slots of one reading: the thread's when no other reading of the thread
  // has them, else slots of its own.
  class TUse {
   public:
    TUse() {
      if (!Busy()) {
        std::unique_ptr<TNameSlots>& mine = Mine();
        if (!mine) mine = NewSlots();
        FSlots = mine.get();
        FBusy = &Busy();
        Busy() = true;
      } else {
        FOwn = NewSlots();
        FSlots = FOwn.get();
      }
      // Reading numbers start at 1; when they come round, the slots and the known
      // names (which count for the reading that holds them) are cleared.
      if (++FSlots->LastReading == 0) {
        FSlots->ClearKnown();
        FSlots->LastReading = 1;
      }
    }
    ~TUse() {
      FSlots->Open.clear();
      FSlots->Pending.clear();
      FSlots->PendingNames.clear();
      if (FSlots->Known.size() > kMaxKnown) FSlots->ClearKnown();
      if (FBusy) *FBusy = false;
    }
    TUse(const TUse&) = delete;
    TUse& operator=(const TUse&) = delete;
    TNameSlots* operator->() const noexcept { return FSlots; }
    uint32_t Reading() const noexcept { return FSlots->LastReading; }

    // The thread's slots (nullptr before its first reading) and whether a reading
    // has them.
    static std::unique_ptr<TNameSlots>& Mine() noexcept {
      thread_local std::unique_ptr<TNameSlots> mine;
      return mine;
    }
    static bool& Busy() noexcept {
      thread_local bool busy = false;
      return busy;
    }
    static void Clear(TNameSlots& S) noexcept {
      for (TSlot& slot : S.Recent) slot.Reading = 0;
      for (TPrefixSlot& prefix : S.ByPrefix)
        for (TSlot& slot : prefix.Ways) slot.Reading = 0;
    }

   private:
    // Zeroed: no slot filled.
    static std::unique_ptr<TNameSlots> NewSlots() { return std::make_unique<TNameSlots>(); }
    TNameSlots* FSlots = nullptr;
    std::unique_ptr<TNameSlots> FOwn;
    bool* FBusy = nullptr;
  };
};

// The items of an XML document read from its UTF-8 bytes, with the fields of
// THtmlParser's items. Whatever it cannot read as the general reader does, it hands
// over (HandOver).
class TUtf8XMLItems {
 public:
  // The names are held by Arena, the arena of the tree being built.
  TUtf8XMLItems(const char* Begin, const char* End, THtNodeArena* Arena)
      : p_(Begin), end_(End), arena_(Arena) {
    SwapLists();
  }
  ~TUtf8XMLItems() { SwapLists(); }
  TUtf8XMLItems(const TUtf8XMLItems&) = delete;
  TUtf8XMLItems& operator=(const TUtf8XMLItems&) = delete;

  // --- the current item (as THtmlParser's)
  TT TagType = TT::htUnknown;
  // The name of a start or end tag (held by the tree's arena).
  const THtName* TagName = nullptr;
  String Value;
  bool TagClosed = false;
  bool IsCloseTag = false;
  std::unique_ptr<THtAttributes> Attributes;
  int32_t StartPos = 0;
  int32_t FStackLevel = 0;
  // Where the texts of an element are gathered (TXMLReader::ReadElementItems), one
  // buffer for the whole document.
  String Text;

  // Reads the next item. The general reader ends a document cut off inside an
  // element without complaint; this one hands it over.
  bool NextItem();
  // After the root element: passes blanks and reads the comment or processing
  // instruction that follows them; false (nothing read) at anything else.
  bool NextMiscItem();

  // A text item is decoded when it is asked for: into Value (ItemText), or into
  // a buffer of TextUnitsAtMost() units (DecodeText, which returns the units
  // written). TextKnownNotBlank: the bytes hold no reference and a character
  // above the blanks, so the decoded text is not blank; TextKnownBlank: no
  // reference and nothing above the blanks, so it is blank.
  String& ItemText() {
    if (textPending_) {
      textPending_ = false;
      DecodeInto(textBegin_, textEnd_, Value, textAmp_, textRaw_, textHigh_);
    }
    return Value;
  }
  // Blanks between two pieces of markup (an indentation) come with the item of the
  // markup after them, as a pending text the tree builder places before that item
  // (TextKnownBlank holds; DecodeText or TextUnitsAtMost as for a text item). Not
  // the blanks at the end of the bytes.
  bool BlanksBefore() const noexcept { return blanksBefore_ && textPending_; }
  bool TextKnownNotBlank() const noexcept { return textPending_ && !textAmp_ && textAbove_; }
  bool TextKnownBlank() const noexcept { return textPending_ && !textAmp_ && !textAbove_; }
  size_t TextUnitsAtMost() const noexcept { return size_t(textEnd_ - textBegin_); }
  // The text may give fewer units than TextUnitsAtMost.
  bool TextMayShrink() const noexcept { return textHigh_ || textAmp_ || textRaw_ != TRaw::Kept; }
  size_t DecodeText(Char* d) {
    textPending_ = false;
    return DecodeTo(textBegin_, textEnd_, d, textAmp_, textRaw_, textHigh_);
  }

  // Where reading stands.
  const char* Pos() const noexcept { return p_; }
  // A character above U+007F was read.
  bool HighByte() const noexcept { return high_; }

 private:
  const char* p_;
  const char* end_;
  // The bytes of the text item not decoded yet (see ItemText).
  const char* textBegin_ = nullptr;
  const char* textEnd_ = nullptr;
  bool textPending_ = false;
  bool blanksBefore_ = false;
  bool textAmp_ = false;
  bool textHigh_ = true;
  bool textAbove_ = true;
  bool high_ = false;
  bool rootSeen_ = false;
  bool doctypeSeen_ = false;
  // An end tag came before the root element.
  bool strayEndTag_ = false;
  THtNodeArena* arena_;
  // The names read last (see TNameSlots), those of this document: the slots of
  // its reading.
  TNameSlots::TUse slots_;
  using TNameSlot = TNameSlots::TSlot;
  static constexpr size_t kSlotBytes = TNameSlots::kSlotBytes;
  uint32_t reading_ = slots_.Reading();
  std::array<TNameSlot, 256>& recent_ = slots_->Recent;
  std::array<TNameSlots::TPrefixSlot, 256>& byPrefix_ = slots_->ByPrefix;
  // The working lists of the reading (see TNameSlots): the thread's, taken for the
  // reading and given back after it.
  std::vector<TNameSlots::TOpenName> open_;
  std::vector<THtAttribute> pending_;
  std::vector<const THtName*> pendingNames_;
  std::array<TNameSlots::TAttributeOrder, 16> orders_;
  void SwapLists() noexcept {
    open_.swap(slots_->Open);
    pending_.swap(slots_->Pending);
    pendingNames_.swap(slots_->PendingNames);
    orders_.swap(slots_->Orders);
  }
  // The names of the general entities the document type declaration declares.
  static constexpr size_t kMaxEntities = 64;
  std::vector<std::string_view> entities_;

  void ReadStartTag();
  void ReadEndTag();
  void ReadComment();
  void ReadCData();
  void ReadDirective();
  void ReadDoctype();
  // The name at p_ (at a name-start byte), interned and held by the tree's arena;
  // p_ moves after it. Mostly a name met before at bytes that begin the same way
  // (PrefixSlot): then it is found without looking for its end first (ReadName
  // looks).
  const THtName& ReadKnownName() {
    const char* const s = p_;
    if (end_ - s > ptrdiff_t(kSlotBytes) + 1) {
      for (TNameSlot& way : PrefixSlot(s).Ways) {
        const size_t n = way.Len;
        if (way.Reading == reading_ && SameBytes(way.Bytes, s, n, true) && !IsNameByte(s[n]) &&
            (s[n] != '/' || s[n + 1] == '>')) {
          p_ = s + n;
          return *way.Name;
        }
      }
    }
    return ReadName();
  }
  const THtName& ReadName();
  // Files the name of Slot, found by ReadName at s, under the bytes there.
  void NotePrefix(const TNameSlot& Slot, const char* s) noexcept;
  // The slot of the names at s (eight bytes readable) by a hash of its first,
  // second and sixth byte (one load, one multiply). Names of a family share their
  // first bytes ("send_destination", "send_interface", "doc:para", "doc:summary"),
  // more than two ways could hold; a short name brings the bytes after it, mostly
  // the same where it repeats (`name="`), and is found under them.
  TNameSlots::TPrefixSlot& PrefixSlot(const char* s) noexcept {
    uint64_t bytes;
    std::memcpy(&bytes, s, sizeof bytes);
    return byPrefix_[((bytes & 0x0000FF000000FFFFull) * 0xFF51AFD7ED558CCDull) >> 56];
  }
  // Mostly one blank or none; tags laid out over lines have long runs.
  void SkipBlanks() {
    const char* q = p_;
    if (q < end_ && ClassOf(*q) == bcBlank && ++q < end_ && ClassOf(*q) == bcBlank)
      q = BlanksEnd(q + 1, end_);
    p_ = q;
  }
  // How the raw characters of a text are read (NormaliseXMLBlanks): as they are
  // (comments, instructions, declarations), line ends made LF (text, CDATA), or
  // blanks made spaces too (attribute values).
  enum class TRaw : uint8_t { Kept, LineEnds, Attribute };
  TRaw textRaw_ = TRaw::Kept;
  // Out becomes the text of [s, e): UTF-8 decoded, with character references
  // decoded when References (the text holds an "&"). High: the bytes may hold one
  // from 80 hex up (without, they are widened, not decoded).
  void DecodeInto(const char* s, const char* e, String& Out, bool References, TRaw Raw,
                  bool High = true);
  // The same into d (room for e - s units); returns the units written.
  size_t DecodeTo(const char* s, const char* e, Char* d, bool References, TRaw Raw,
                  bool High = true) {
    // Mostly a run without references and raw characters to rewrite.
    if (References || Raw != TRaw::Kept) return DecodeMarkedTo(s, e, d, References, Raw, High);
    if (High) return size_t(DecodeRun(s, e, d) - d);
    WidenAscii(reinterpret_cast<const uint8_t*>(s), size_t(e - s), d);
    return size_t(e - s);
  }
  // DecodeTo of a run with references or raw characters to rewrite.
  size_t DecodeMarkedTo(const char* s, const char* e, Char* d, bool References, TRaw Raw,
                        bool High);
  // Decodes UTF-8 [s, e) to d; returns the end of the units written. Runs of up to
  // kShortRun bytes are decoded one sequence at a time (DecodeShortUtf8).
  static constexpr size_t kShortRun = 32;
  // Values of up to this many bytes that may give fewer units are decoded aside
  // first (as TXMLReader places short texts).
  static constexpr size_t kStagedUnits = 32;
  Char* DecodeRun(const char* s, const char* e, Char* d);
  // At the "&" of a reference at s: writes its character(s) at d and returns the
  // byte after the reference.
  const char* ReadReference(const char* s, const char* e, Char*& d);
  // The order of the attribute list for pendingNames_ (see orders_): the first of
  // repeated names wins.
  const std::vector<int32_t>& AttributeOrder();
};

bool TUtf8XMLItems::NextItem() {
  // A text nobody asked for is decoded all the same: its bytes decide whether the
  // document is UTF-8.
  if (textPending_) ItemText();
  if (p_ >= end_) HandOver();
  TagClosed = false;
  IsCloseTag = false;
  blanksBefore_ = false;
  if (*p_ != '<') {
    TRunSeen seen;
    const char* e = FindStop<false>(p_, end_, '<', seen);
    textBegin_ = p_;
    textEnd_ = e;
    textAmp_ = seen.Amp;
    textHigh_ = seen.High;
    textAbove_ = seen.Above;
    textRaw_ = seen.Blanks ? TRaw::LineEnds : TRaw::Kept;
    textPending_ = true;
    p_ = e;
    // An indentation goes with the markup after it: one item, not two.
    if (seen.Above || seen.Amp || e == end_) {
      TagType = TT::htString;
      return true;
    }
    blanksBefore_ = true;
  }
  if (end_ - p_ < 2) HandOver();
  const char c = p_[1];
  if (c == '/') {
    ReadEndTag();
  } else if (c == '!') {
    if (end_ - p_ >= 4 && p_[2] == '-' && p_[3] == '-')
      ReadComment();
    else if (end_ - p_ >= 9 && std::memcmp(p_ + 2, "[CDATA[", 7) == 0)
      ReadCData();
    else
      ReadDoctype();  // other declarations are handed over
  } else if (c == '?') {
    ReadDirective();
  } else if (ClassOf(c) == bcNameStart) {
    ReadStartTag();
  } else {
    HandOver();
  }
  return true;
}

bool TUtf8XMLItems::NextMiscItem() {
  SkipBlanks();
  // A reference may stand for a blank: the general reader decodes it.
  if (p_ < end_ && *p_ == '&') HandOver();
  if (end_ - p_ < 2 || *p_ != '<') return false;
  TagClosed = false;
  IsCloseTag = false;
  if (p_[1] == '?') {
    ReadDirective();
  } else if (end_ - p_ >= 4 && p_[1] == '!' && p_[2] == '-' && p_[3] == '-') {
    ReadComment();
  } else {
    // Markup that makes no item for the general reader, which reads on after it:
    // "<!>" and a tag without a name ("</>", "<>"). Any other item ends the list
    // for both.
    const char* n = p_ + 1;
    if (*n == '/') ++n;
    if (n < end_ && *n != '!' && ClassOf(*n) != bcNameStart) HandOver();
    if (end_ - p_ >= 3 && p_[1] == '!' && p_[2] == '>') HandOver();
    return false;
  }
  return true;
}

const THtName& TUtf8XMLItems::ReadName() {
  // Locals, not members: the compiler cannot keep a member in a register across
  // byte reads.
  const char* const s = p_;
  const char* const end = end_;
  const char* const q = NameEnd(s, end);
  p_ = q;
  // A "/" inside a name that is not the "/>" of an empty element continues the
  // name for the general reader.
  if (q < end && *q == '/' && (q + 1 >= end || q[1] != '>')) HandOver();
  const size_t n = size_t(q - s);
  TNameSlot& slot =
      recent_[(n * 31 + uint8_t(s[0]) * 7 + uint8_t(s[n - 1]) + uint8_t(s[n / 2])) & 255];
  if (slot.Reading == reading_ && slot.Len == n && SameBytes(slot.Bytes, s, n, end - s >= 32)) {
    NotePrefix(slot, s);
    return *slot.Name;
  }
  // A name the thread met before, or a new one (its bytes are checked and decoded
  // then). A character above U+007F counts for the encoding whether or not it is
  // decoded here.
  const std::string_view bytes(s, n);
  const uint32_t hash = CalcBytesHash(bytes);
  TNameSlots::TKnown* known = slots_->FindKnown(bytes, hash);
  bool high = false;
  for (size_t i = 0; i < n; ++i) high |= uint8_t(s[i]) >= 0x80;
  if (high) high_ = true;
  if (!known) {
    // Zeroed: a new name is rare, and the compiler cannot see that n units are written.
    Char buf[64] = {};
    THtName interned;
    if (!high && n <= std::size(buf)) {
      for (size_t i = 0; i < n; ++i) buf[i] = Char(uint8_t(s[i]));
      interned = THtName(StringView(buf, n));
    } else {
      String text(n, u'\0');
      text.resize(size_t(DecodeRun(s, p_, text.data()) - text.data()));
      interned = THtName(text);
    }
    known = &slots_->AddKnown(bytes, hash, std::move(interned));
  }
  if (known->Reading != reading_) {
    known->Held = arena_->HoldName(known->Name);
    known->Reading = reading_;
  }
  const THtName* name = &known->Held;
  if (n <= kSlotBytes) {
    std::memcpy(slot.Bytes, s, n);
    slot.Reading = reading_;
    slot.Len = uint8_t(n);
    slot.Name = name;
    NotePrefix(slot, s);
  }
  return *name;
}

void TUtf8XMLItems::NotePrefix(const TNameSlot& Slot, const char* s) noexcept {
  // One byte names have the byte after them as their second byte: they are only
  // looked up by their length. Near the end of the bytes names are not filed
  // (ReadKnownName does not look there).
  if (Slot.Len < 2 || end_ - s < 8) return;
  TNameSlots::TPrefixSlot& prefix = PrefixSlot(s);
  if (prefix.Ways[0].Reading == reading_ && prefix.Ways[0].Name == Slot.Name) return;
  prefix.Ways[1] = prefix.Ways[0];
  prefix.Ways[0] = Slot;
}

// An entry of a tag's list named Name with an empty value, made in its place in the
// list (emplace_back: the conversion's result initialises the entry itself).
struct TNewEntry {
  const THtName& Name;
  operator THtAttribute() const { return THtAttribute{THtName::Borrow(Name), THtText()}; }
};

void TUtf8XMLItems::ReadStartTag() {
  ++p_;  // the "<"
  rootSeen_ = true;
  const char* const nameBytes = p_;
  TagName = &ReadKnownName();
  const size_t nameLen = size_t(p_ - nameBytes);
  TagType = TT::htIdent;
  pending_.clear();
  pendingNames_.clear();
  for (;;) {
    SkipBlanks();
    if (p_ >= end_) HandOver();
    const char c = *p_;
    if (c == '>') {
      ++p_;
      break;
    }
    if (c == '/') {
      if (p_ + 1 >= end_ || p_[1] != '>') HandOver();
      p_ += 2;
      TagClosed = true;
      break;
    }
    if (ClassOf(c) != bcNameStart) HandOver();
    const THtName& name = ReadKnownName();
    // Mostly '="' right after the name.
    char quote;
    if (end_ - p_ >= 2 && p_[0] == '=' && (p_[1] == '"' || p_[1] == '\'')) {
      quote = p_[1];
      p_ += 2;
    } else {
      SkipBlanks();
      if (p_ >= end_ || *p_ != '=') HandOver();  // a name without value
      ++p_;
      SkipBlanks();
      if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) HandOver();
      quote = *p_++;
    }
    TRunSeen seen;
    const char* e = FindStop<true>(p_, end_, quote, seen);
    if (e == end_) HandOver();
    // The value is decoded straight into its place in the arena, in the entry made
    // for it; plain ASCII fills it exactly.
    THtText& value = pending_.emplace_back(TNewEntry{name}).Value;
    pendingNames_.push_back(&name);
    const size_t bytes = size_t(e - p_);
    if (bytes > 0) {
      const TRaw raw = seen.Blanks ? TRaw::Attribute : TRaw::Kept;
      if (!seen.Amp && !seen.Blanks && !seen.High) {
        WidenAscii(reinterpret_cast<const uint8_t*>(p_), bytes, value.Resize(bytes, arena_));
      } else if (bytes <= kStagedUnits) {
        // Fewer units than bytes, mostly: decoded aside, so that the block fits.
        Char staged[kStagedUnits];
        const size_t units = DecodeTo(p_, e, staged, seen.Amp, raw, seen.High);
        if (units > 0) std::memcpy(value.Resize(units, arena_), staged, units * sizeof(Char));
      } else {
        value.Truncate(DecodeTo(p_, e, value.Resize(bytes, arena_), seen.Amp, raw, seen.High));
        value.ShrinkToFit();
      }
    }
    p_ = e + 1;
  }
  if (!pending_.empty()) {
    Attributes = THtAttributes::Create(true, pending_.size());
    Attributes->TakeSorted(pending_, AttributeOrder());
  }
  if (!TagClosed) open_.push_back(TNameSlots::TOpenName{nameBytes, nameLen, TagName});
}

const std::vector<int32_t>& TUtf8XMLItems::AttributeOrder() {
  static const std::vector<int32_t> kOne{0};
  if (pendingNames_.size() == 1) return kOne;
  size_t hash = pendingNames_.size();
  for (const THtName* name : pendingNames_)
    hash = hash * 31 + (reinterpret_cast<uintptr_t>(name) >> 4);
  TNameSlots::TAttributeOrder& known = orders_[(hash ^ (hash >> 7)) & (orders_.size() - 1)];
  if (known.Names == pendingNames_) return known.Order;
  known.Names = pendingNames_;
  std::vector<int32_t>& order = known.Order;
  order.clear();
  for (size_t i = 0; i < pendingNames_.size(); ++i) {
    const String& name = pendingNames_[i]->Text();
    size_t lo = 0, hi = order.size();
    int c = 1;
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      c = THtAttributes::CompareNames(pendingNames_[size_t(order[mid])]->Text(), name, true);
      if (c == 0) break;
      if (c < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (c != 0) order.insert(order.begin() + ptrdiff_t(lo), int32_t(i));
  }
  return order;
}

void TUtf8XMLItems::ReadEndTag() {
  p_ += 2;  // the "</"
  if (p_ >= end_ || ClassOf(*p_) != bcNameStart) HandOver();
  if (!rootSeen_) strayEndTag_ = true;
  // Mostly the name of the innermost open element: then it is not looked up. A
  // name that differs is read and left to the tree builder, which reports it.
  TagName = nullptr;
  if (!open_.empty()) {
    const TNameSlots::TOpenName open = open_.back();
    open_.pop_back();
    const size_t n = open.Len;
    if (size_t(end_ - p_) > n && SameBytes(p_, open.Bytes, n, n <= 32 && end_ - p_ >= 32) &&
        !IsNameByte(p_[n])) {
      p_ += n;
      TagName = open.Name;
    }
  }
  if (!TagName) TagName = &ReadName();
  SkipBlanks();
  if (p_ >= end_ || *p_ != '>') HandOver();
  ++p_;
  TagType = TT::htIdent;
  IsCloseTag = true;
}

// The first "-->" in [s, e), or nullptr. Comments are short and mostly hold no
// "-": no call, sixteen bytes at a time for the dashes.
const char* FindCommentEnd(const char* s, const char* e) {
#ifdef __SSE2__
  const __m128i dash = _mm_set1_epi8('-');
  // Each step reads the two bytes after its sixteen too.
  for (; e - s >= 18; s += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    for (auto at = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, dash))); at != 0; at &= at - 1) {
      const char* q = s + __builtin_ctz(at);
      if (q[1] == '-' && q[2] == '>') return q;
    }
  }
#endif
  for (; e - s >= 3; ++s)
    if (s[0] == '-' && s[1] == '-' && s[2] == '>') return s;
  return nullptr;
}

void TUtf8XMLItems::ReadComment() {
  const char* s = p_ + 4;  // after "<!--"
  // The general reader lets the closing "--" overlap the opening one ("<!-->").
  if (s < end_ && (*s == '>' || (*s == '-' && s + 1 < end_ && s[1] == '>'))) HandOver();
  const char* e = FindCommentEnd(s, end_);
  if (!e) HandOver();
  DecodeInto(s, e, Value, false, TRaw::Kept);
  p_ = e + 3;
  TagType = TT::htComment;
}

void TUtf8XMLItems::ReadCData() {
  const char* s = p_ + 9;  // after "<![CDATA["
  const void* f = memmem(s, size_t(end_ - s), "]]>", 3);
  if (!f) HandOver();
  const char* e = static_cast<const char*>(f);
  DecodeInto(s, e, Value, false, TRaw::LineEnds);
  p_ = e + 3;
  TagType = TT::htCData;
}

void TUtf8XMLItems::ReadDirective() {
  const char* s = p_ + 2;  // after "<?"
  // The instruction ends at the first ">", which may follow a "?"; the general
  // reader also ends it at a NUL.
  const void* f = std::memchr(s, '>', size_t(end_ - s));
  if (!f) HandOver();
  const char* gt = static_cast<const char*>(f);
  if (std::memchr(s, 0, size_t(gt - s))) HandOver();
  DecodeInto(s, gt > s && gt[-1] == '?' ? gt - 1 : gt, Value, false, TRaw::Kept);
  p_ = gt + 1;
  TagType = TT::htDirective;
}

// A control character other than the blanks.
inline bool IsControl(char c) {
  return uint8_t(c) < 0x20 && ClassOf(c) != bcBlank;
}

// At the quote of a literal in a declaration: the byte after its closing quote.
// Hands over a literal holding markup ("<", ">") or control characters: the general
// reader ends a declaration at its first ">" wherever it stands.
const char* SkipLiteral(const char* q, const char* e) {
  const char quote = *q++;
  for (; q < e && *q != quote; ++q)
    if (*q == '<' || *q == '>' || IsControl(*q)) HandOver();
  if (q >= e) HandOver();
  return q + 1;
}

// The keyword at q (between "<!" and a blank) when it is Word.
inline bool IsKeyword(const char* q, const char* e, std::string_view Word) {
  return size_t(e - q) > Word.size() && std::memcmp(q, Word.data(), Word.size()) == 0 &&
         ClassOf(q[Word.size()]) == bcBlank;
}

// The general reader reads a document type declaration as one item, its internal
// subset included, whose text the prolog keeps. So one is read here, as the same
// item, when it ends where the general reader ends it: literals and comments
// without "<" or ">", only element, attribute-list, notation and entity
// declarations and comments in the internal subset, and nothing else. The
// names of general entities are kept: a reference to one (which the general reader
// expands) is handed over. A parameter entity reference (which may declare
// anything), a processing instruction in the
// subset (which the general reader would list), a second DOCTYPE and one after
// the root element are handed over, as is everything that is not well formed.
void TUtf8XMLItems::ReadDoctype() {
  const char* const e = end_;
  const char* q = p_ + 2;  // after "<!"
  // After an end tag the general reader no longer takes a document type
  // declaration for one: it reads up to its first ">" as a declaration it drops,
  // and what follows as markup of its own.
  if (rootSeen_ || doctypeSeen_ || strayEndTag_ || !IsKeyword(q, e, "DOCTYPE")) HandOver();
  q += 7;
  // The name and the external identifier, up to the internal subset or the end.
  while (q < e && *q != '[' && *q != '>') {
    if (*q == '"' || *q == '\'') {
      q = SkipLiteral(q, e);
      continue;
    }
    if (*q == '<' || IsControl(*q)) HandOver();
    ++q;
  }
  if (q >= e) HandOver();
  if (*q == '[') {
    ++q;
    for (;;) {
      while (q < e && ClassOf(*q) == bcBlank) ++q;
      if (q >= e) HandOver();
      if (*q == ']') {
        ++q;
        break;
      }
      // Instructions, parameter entity references and stray text are handed over.
      if (*q != '<' || e - q < 4 || q[1] != '!') HandOver();
      if (q[2] == '-' && q[3] == '-') {
        const char* c = q + 4;
        const char* ce = FindCommentEnd(c, e);
        if (!ce) HandOver();
        // "<!-->" and "<!--->" overlap their ends for the general reader.
        if (ce < c + 1) HandOver();
        for (const char* k = c; k < ce; ++k)
          if (*k == '<' || *k == '>' || IsControl(*k)) HandOver();
        q = ce + 3;
        continue;
      }
      const char* d = q + 2;
      if (IsKeyword(d, e, "ENTITY")) {
        d += 6;
        while (d < e && ClassOf(*d) == bcBlank) ++d;
        if (d < e && *d == '%') {
          ++d;  // a parameter entity
        } else {
          // A general entity: the general reader expands a reference to it, so such
          // a reference is handed over (ReadReference). Its name runs as the general
          // reader reads it; a document declaring many is handed over whole.
          const char* n = d;
          while (d < e && uint8_t(*d) > ' ' && *d != '"' && *d != '\'' && *d != '>') ++d;
          if (entities_.size() >= kMaxEntities) HandOver();
          entities_.emplace_back(n, size_t(d - n));
        }
      } else if (IsKeyword(d, e, "ELEMENT")) {
        d += 7;
      } else if (IsKeyword(d, e, "ATTLIST")) {
        d += 7;
      } else if (IsKeyword(d, e, "NOTATION")) {
        d += 8;
      } else {
        HandOver();
      }
      while (d < e && *d != '>') {
        if (*d == '"' || *d == '\'') {
          d = SkipLiteral(d, e);
          continue;
        }
        if (*d == '<' || *d == '%' || IsControl(*d)) HandOver();
        ++d;
      }
      if (d >= e) HandOver();
      q = d + 1;
    }
    while (q < e && ClassOf(*q) == bcBlank) ++q;
    if (q >= e || *q != '>') HandOver();
  }
  // The text as it stands, as the general reader's item holds it (decoding also
  // hands ill-formed UTF-8 over, and characters above U+007F count for the
  // encoding).
  DecodeInto(p_ + 2, q, Value, false, TRaw::Kept);
  p_ = q + 1;
  TagType = TT::htCustom;
  doctypeSeen_ = true;
}

// Decodes the UTF-8 of [s, e) to d, one sequence at a time, and returns the end of
// the units written; nullptr when [s, e) holds an ill-formed sequence (overlong
// forms, surrogates and values above U+10FFFF are ill-formed, as for
// DecodeUtf8To). For the short texts of XML (a caption, a word in another script)
// this costs less than the vector decoder's steps, whose set-up and last bytes
// outweigh a text of a few dozen bytes.
Char* DecodeShortUtf8(const char* Begin, const char* End, Char* d) noexcept {
  const auto* s = reinterpret_cast<const uint8_t*>(Begin);
  const auto* const e = reinterpret_cast<const uint8_t*>(End);
  while (s < e) {
    // ASCII eight bytes at a time: all eight widened, as many taken as are ASCII
    // (the units past them are written again; they stay within the room, as each
    // byte left gives one unit at most).
    if (e - s >= 8) {
      uint64_t word;
      std::memcpy(&word, s, sizeof word);
#ifdef __SSE2__
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                       _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(word)), _mm_setzero_si128()));
#else
      for (size_t k = 0; k < 8; ++k) d[k] = Char(s[k]);
#endif
      const uint64_t high = word & 0x8080808080808080ull;
      if (high == 0) {
        s += 8;
        d += 8;
        continue;
      }
      const auto ascii = size_t(__builtin_ctzll(high) / 8);
      s += ascii;
      d += ascii;
    }
    uint32_t b = *s;
    if (b < 0x80) {
      *d++ = Char(b);
      ++s;
      continue;
    }
    // The six bits of a continuation byte (80..BF), above 3F for any other byte.
    const auto low = [&](size_t k) { return uint32_t(s[k] ^ 0x80); };
    // Two-byte characters (Latin letters with marks, Cyrillic, Greek) come in
    // words: the whole run.
    while (b >= 0xC2 && b < 0xE0) {
      if (e - s < 2 || low(1) > 0x3F) return nullptr;
      *d++ = Char(((b & 0x1F) << 6) | low(1));
      s += 2;
      if (s == e) return d;
      b = *s;
    }
    if (b < 0xC2) {
      if (b >= 0x80) return nullptr;
      continue;
    }
    if (b < 0xF0) {
      if (e - s < 3 || (low(1) | low(2)) > 0x3F) return nullptr;
      const uint32_t c = ((b & 0x0F) << 12) | (low(1) << 6) | low(2);
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return nullptr;
      *d++ = Char(c);
      s += 3;
      continue;
    }
    if (b > 0xF4 || e - s < 4 || (low(1) | low(2) | low(3)) > 0x3F) return nullptr;
    const uint32_t c = ((b & 0x07) << 18) | (low(1) << 12) | (low(2) << 6) | low(3);
    if (c < 0x10000 || c > 0x10FFFF) return nullptr;
    *d++ = Char(0xD800 + ((c - 0x10000) >> 10));
    *d++ = Char(0xDC00 + ((c - 0x10000) & 0x3FF));
    s += 4;
  }
  return d;
}

Char* TUtf8XMLItems::DecodeRun(const char* s, const char* e, Char* d) {
  const size_t n = size_t(e - s);
  if (n <= kShortRun) {
    Char* const end = DecodeShortUtf8(s, e, d);
    if (!end) HandOver();
    if (size_t(end - d) != n) high_ = true;
    return end;
  }
  bool valid = true;
  const size_t units = DecodeUtf8To(std::string_view(s, n), d, valid);
  if (!valid) HandOver();
  // Every multi-byte sequence gives fewer units than it has bytes.
  if (units != n) high_ = true;
  return d + units;
}

void TUtf8XMLItems::DecodeInto(const char* s, const char* e, String& Out, bool References, TRaw Raw,
                               bool High) {
  Out.resize(size_t(e - s));
  Out.resize(DecodeTo(s, e, Out.data(), References, Raw, High));
}

size_t TUtf8XMLItems::DecodeMarkedTo(const char* s, const char* e, Char* d, bool References,
                                     TRaw Raw, bool High) {
  // Each byte gives at most one unit; a reference gives at most two and has four
  // bytes at least.
  Char* const start = d;
  for (;;) {
    const void* amp = References ? std::memchr(s, '&', size_t(e - s)) : nullptr;
    const char* r = amp ? static_cast<const char*>(amp) : e;
    Char* const run = d;
    if (High) {
      d = DecodeRun(s, r, d);
    } else {
      WidenAscii(reinterpret_cast<const uint8_t*>(s), size_t(r - s), d);
      d += r - s;
    }
    // Raw characters only: a reference's character is never changed.
    if (Raw != TRaw::Kept) {
      const bool attribute = Raw == TRaw::Attribute;
      for (Char* c = run; c < d; ++c)
        if (*c == u'\r' || (attribute && (*c == u'\n' || *c == u'\t'))) {
          d = NormaliseXMLBlanks(run, d, attribute);
          break;
        }
    }
    if (r == e) break;
    s = ReadReference(r, e, d);
  }
  return size_t(d - start);
}

const char* TUtf8XMLItems::ReadReference(const char* s, const char* e, Char*& d) {
  const char* q = s + 1;  // after the "&"
  // The name or number runs to the ";" (at most 24 characters before it).
  size_t n = 0;
  while (n < 25 && q + n < e && q[n] != ';') {
    if (!IsAlnum(q[n]) && !(n == 0 && q[0] == '#')) HandOver();
    ++n;
  }
  if (n == 0 || n >= 25 || q + n >= e) HandOver();  // no ";": "&" stays text there
  const std::string_view name(q, n);
  // The general reader looks a name up among the declared entities first.
  for (const std::string_view declared : entities_)
    if (declared == name) HandOver();
  uint32_t code = 0;
  if (q[0] == '#') {
    const bool hex = n > 1 && (q[1] == 'x' || q[1] == 'X');
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 7) HandOver();
    for (const char c : digits) {
      const int v = HexDigitValue(Char(uint8_t(c)));
      if (v < 0 || (!hex && v > 9)) HandOver();
      code = code * (hex ? 16 : 10) + uint32_t(v);
    }
    // NUL, halves of surrogate pairs and numbers beyond Unicode have rules of
    // their own there.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) HandOver();
  } else if (name == "lt") {
    code = '<';
  } else if (name == "gt") {
    code = '>';
  } else if (name == "quot") {
    code = '"';
  } else if (name == "amp") {
    code = '&';
  } else if (name == "nbsp") {
    code = 0xA0;
  } else {
    // Names beginning like these are read by the general reader as one of them.
    if (name.starts_with("quot") || name.starts_with("amp") || name.starts_with("nbsp")) HandOver();
    Char buf[25];
    for (size_t i = 0; i < n; ++i) buf[i] = Char(uint8_t(q[i]));
    code = EntityDictionary().FindEntity(buf, int32_t(n));
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) HandOver();
  }
  if (code < 0x10000) {
    *d++ = Char(code);
  } else {
    *d++ = Char(0xD800 + ((code - 0x10000) >> 10));
    *d++ = Char(0xDC00 + ((code - 0x10000) & 0x3FF));
  }
  return q + n + 1;
}

// Reads the document, or hands it over. Node is empty.
void ReadDocument(THtXMLNode& Node, std::string_view Bytes, bool Utf8) {
  const char* p = Bytes.data();
  const char* end = p + Bytes.size();
  // The general reader passes blanks and control characters before the first item.
  while (p < end && ClassOf(*p) == bcBlank) ++p;
  if (p >= end || *p != '<') HandOver();
  // The tree is whole: exactly THtXMLNodes (typeid checked by the caller) with the
  // names its arena holds.
  THtWholeTreeBuild whole(Node);
  THtNodeArena* arena = Node.EnsureArena();
  // A tree takes about three times its document's bytes (text as UTF-16, nodes).
  arena->ExpectBytes(3 * Bytes.size());
  TUtf8XMLItems items(p, end, arena);
  THtNodeArena::TScope scope(arena);
  TXMLReader::ReadDocument(Node, items, false);
  // What follows the root element is not read, but decides the encoding too.
  const std::string_view rest(items.Pos(), size_t(end - items.Pos()));
  bool high = items.HighByte();
  for (size_t i = 0; !high && i < rest.size(); ++i) high = uint8_t(rest[i]) >= 0x80;
  if (high && !IsValidUtf8(rest)) HandOver();
  // Without a character above U+007F the general reader reads the bytes through the
  // ANSI code page.
  if (!high && !Utf8 && !AnsiPageKeepsAscii()) HandOver();
  whole.Done();
}

}  // namespace

void ReleaseKeptXMLNames() noexcept {
  std::unique_ptr<TNameSlots>& mine = TNameSlots::TUse::Mine();
  if (mine && !TNameSlots::TUse::Busy()) mine->ClearKnown();
}

bool ReadUtf8XML(THtXMLNode& Node, std::string_view Bytes, THtmlEncoding AEncoding) {
  if (Bytes.size() < 3 || AEncoding == THtmlEncoding::heUTF16) return false;
  // A subclass may read its elements its own way; the elements of a THtXMLNode are
  // THtXMLNodes.
  if (typeid(Node) != typeid(THtXMLNode) || !Node.TagName().IsEmpty() || !Node.Content().empty() ||
      Node.HasChildren() || (Node.Attributes() && Node.Attributes()->Count() > 0))
    return false;
  // The byte-order mark of UTF-8 is passed; those of UTF-16 (and a first zero byte
  // of UTF-16 without mark) are no blank and no "<", so the document is handed over.
  bool utf8 = AEncoding == THtmlEncoding::heUTF8;
  if (uint8_t(Bytes[0]) == 0xEF && uint8_t(Bytes[1]) == 0xBB && uint8_t(Bytes[2]) == 0xBF) {
    Bytes.remove_prefix(3);
    utf8 = true;
  }
  // The HTML tables (InitParserUnit) are not needed here: the named references are
  // looked up in the entity dictionary, made on its first use, and a document
  // handed over goes to the general reader, which makes them.
  const std::vector<String>* pis = Node.ProcessingInstructins();
  const size_t piCount = pis ? pis->size() : 0;
  const TT tagType = Node.TagType;
  const bool preserveSpace = Node.PreserveSpace();
  try {
    ReadDocument(Node, Bytes, utf8);
    return true;
  } catch (const THandOver&) {
  } catch (const Exception&) {
    // The general reader raises its own error for the document.
  }
  TXMLReader::Reset(Node, piCount, tagType, preserveSpace);
  return false;
}

}  // namespace ht
