/*
 * Answers what the tree builder knows about a tag name from one table of known names, built on
 * first use and only read afterwards. A name is hashed to a slot, and probing from there yields an
 * index that serves both the interned names and the static list of ids and flags. The same table
 * works in reverse, giving the interned name for an id, and lets a parse turn raw characters into
 * an interned name without creating one.
 */
#include "core/html/html_tags.h"

#include <array>

#include "core/base/hash.h"

namespace ht::htmltags {

namespace {

struct TKnownTag {
  const char16_t* Text;
  TTagId Id;
  uint8_t Flags;
};

// P includes Q, so an entry marked P carries 16 + 64 = 80 and answers to both flags, while one
// marked Q carries 64 alone and leaves an open p untouched in this builder.
constexpr uint8_t V = tfVoid, F = tfFormatting, B = tfTableBarrier, H = tfInHead, R = tfInTr,
                  // A browser closes an open p there, and so does this builder (P) or not (Q).
    Q = tfClosesPInBrowsers, P = tfClosesP | Q;

// Every tag of the builder's sets, and a few common names so that a parse interns
// them without the process-wide lock.
constexpr TKnownTag kKnownTags[] = {
    {u"!", TTagId::Comment, 0},
    {u"?", TTagId::Directive, 0},
    {u"a", TTagId::A, F},
    {u"abbr", TTagId::None, 0},
    {u"address", TTagId::None, P},
    {u"area", TTagId::None, 0},
    {u"article", TTagId::None, P},
    {u"aside", TTagId::None, P},
    {u"b", TTagId::None, F},
    {u"base", TTagId::None, H},
    {u"basefont", TTagId::None, H},
    {u"bgsound", TTagId::None, H},
    {u"big", TTagId::None, F},
    {u"blockquote", TTagId::None, P},
    {u"body", TTagId::Body, 0},
    {u"br", TTagId::None, V},
    {u"button", TTagId::None, 0},
    {u"caption", TTagId::Caption, R},
    {u"center", TTagId::None, P},
    {u"code", TTagId::None, F},
    {u"col", TTagId::None, V},
    {u"colgroup", TTagId::Colgroup, 0},
    {u"dd", TTagId::Dd, Q},
    {u"details", TTagId::None, P},
    {u"dialog", TTagId::None, Q},
    {u"dir", TTagId::None, P},
    {u"div", TTagId::Div, P},
    {u"dl", TTagId::Dl, P},
    {u"dt", TTagId::Dt, Q},
    {u"em", TTagId::None, F},
    {u"fieldset", TTagId::None, P},
    {u"figcaption", TTagId::None, P},
    {u"figure", TTagId::None, P},
    {u"font", TTagId::None, F | R},
    {u"footer", TTagId::None, P},
    {u"form", TTagId::None, Q},
    {u"frame", TTagId::None, V},
    {u"h1", TTagId::None, P},
    {u"h2", TTagId::None, P},
    {u"h3", TTagId::None, P},
    {u"h4", TTagId::None, P},
    {u"h5", TTagId::None, P},
    {u"h6", TTagId::None, P},
    {u"head", TTagId::Head, 0},
    {u"header", TTagId::None, P},
    {u"hgroup", TTagId::None, P},
    {u"hr", TTagId::None, V | Q},
    {u"html", TTagId::Html, 0},
    {u"i", TTagId::None, F},
    {u"iframe", TTagId::None, 0},
    {u"img", TTagId::None, V},
    {u"input", TTagId::None, V},
    {u"label", TTagId::None, 0},
    {u"li", TTagId::Li, Q},
    {u"link", TTagId::None, V | H},
    {u"listing", TTagId::None, Q},
    {u"main", TTagId::None, Q},
    {u"menu", TTagId::None, P},
    {u"meta", TTagId::Meta, V | H},
    {u"nav", TTagId::None, P},
    {u"nobr", TTagId::None, F},
    {u"noscript", TTagId::None, H},
    {u"ol", TTagId::Ol, P},
    {u"option", TTagId::None, 0},
    {u"p", TTagId::P, P},
    {u"pre", TTagId::None, P},
    {u"s", TTagId::None, F},
    {u"script", TTagId::Script, H},
    {u"section", TTagId::None, P},
    {u"select", TTagId::None, 0},
    {u"small", TTagId::None, F},
    {u"span", TTagId::Span, 0},
    {u"strike", TTagId::None, F},
    {u"strong", TTagId::None, F},
    {u"style", TTagId::Style, H},
    {u"sub", TTagId::None, 0},
    {u"summary", TTagId::None, P},
    {u"sup", TTagId::None, 0},
    {u"svg", TTagId::None, 0},
    {u"table", TTagId::Table, B | Q},
    {u"tbody", TTagId::Tbody, B | R},
    {u"td", TTagId::Td, B | R},
    {u"textarea", TTagId::None, 0},
    {u"tfoot", TTagId::Tfoot, R},
    {u"th", TTagId::Th, B | R},
    {u"thead", TTagId::Thead, B | R},
    {u"title", TTagId::None, H},
    {u"tr", TTagId::Tr, B | R},
    {u"tt", TTagId::None, F},
    {u"u", TTagId::None, F},
    {u"ul", TTagId::Ul, P},
    {u"wbr", TTagId::None, V},
    {u"xmp", TTagId::None, Q},
};

constexpr size_t kKnownCount = std::size(kKnownTags);
constexpr uint32_t kSlots = 512;  // a power of two, well above kKnownCount

// Folds high bits of the hash into the nine that pick a slot, so hashes differing only higher up
// can still spread. For 0x02008005 the low bits give 5 ^ 1 ^ 2 = slot 6.
uint32_t SlotOf(uint32_t Hash) noexcept {
  return (Hash ^ (Hash >> 15) ^ (Hash >> 24)) & (kSlots - 1);
}

// Open-addressing hash table with linear probing. Entries are never removed, so an empty slot
// proves that a name is absent, and the spare slots guarantee that every probe ends.
struct TTable {
  std::array<THtName, kKnownCount> Names;
  // Slot -> index + 1 into kKnownTags (0 = empty).
  std::array<uint8_t, kSlots> Slots{};
  // Indexed by TTagId, whose largest value, Ul, is 27; ids added beyond 31 need a larger array.
  // The entry for None stays null.
  std::array<const THtName*, 32> ById{};

  TTable() {
    // Slots holds index + 1 in a byte, with 0 reserved for empty, so the count has to stay below
    // what a byte can express.
    static_assert(kKnownCount < 255);
    for (size_t i = 0; i < kKnownCount; ++i) {
      Names[i] = THtName(kKnownTags[i].Text);
      uint32_t s = SlotOf(Names[i].Hash());
      while (Slots[s] != 0) s = (s + 1) & (kSlots - 1);
      Slots[s] = uint8_t(i + 1);
      if (kKnownTags[i].Id != TTagId::None) ById[size_t(kKnownTags[i].Id)] = &Names[i];
    }
  }

  // Returns an index valid in both Names and kKnownTags, or -1. The mask wraps the probe from slot
  // 511 to slot 0.
  int Find(const THtName& Name) const noexcept {
    uint32_t s = SlotOf(Name.Hash());
    for (;;) {
      const uint8_t k = Slots[s];
      if (k == 0) return -1;
      if (Names[k - 1] == Name) return k - 1;
      s = (s + 1) & (kSlots - 1);
    }
  }

  // Probes as Find does but compares characters, so no THtName is needed. LowerHash must equal
  // what THtName::Hash gives for the same text, or the probe starts at the wrong slot and misses.
  int FindText(const Char* Text, int32_t Len, uint32_t LowerHash) const noexcept {
    uint32_t s = SlotOf(LowerHash);
    for (;;) {
      const uint8_t k = Slots[s];
      if (k == 0) return -1;
      if (Names[k - 1].Text() == StringView(Text, size_t(Len))) return k - 1;
      s = (s + 1) & (kSlots - 1);
    }
  }
};

const TTable& Table() {
  // Never destroyed: nodes holding these names may outlive static destruction.
  static const TTable* table = new TTable();
  return *table;
}

}  // namespace

TTagInfo Info(const THtName& Name) noexcept {
  // The empty name gets the same neutral answer as an unknown one, without touching the table.
  if (Name.IsEmpty()) return {};
  const int i = Table().Find(Name);
  if (i < 0) return {};
  return {kKnownTags[i].Id, kKnownTags[i].Flags};
}

const THtName* KnownName(const Char* Text, int32_t Len) noexcept {
  // The longest known names, "blockquote" and "figcaption", have 10 characters; a longer table
  // entry would never be found here unless this limit grows with it.
  if (Len <= 0 || Len > 10) return nullptr;
  for (int32_t i = 0; i < Len; ++i)
    if (Text[i] >= u'A' && Text[i] <= u'Z') return nullptr;  // known names are lower case
  const TTable& t = Table();
  const int i = t.FindText(Text, Len, CalcRSHash(Text, size_t(Len)));
  // The pointer stays valid for the life of the process, since the table is never destroyed.
  return i < 0 ? nullptr : &t.Names[size_t(i)];
}

// Id must not be None, which has no name to refer to; the other ids each have an entry in
// kKnownTags, and a new id needs one too.
const THtName& Name(TTagId Id) noexcept {
  return *Table().ById[size_t(Id)];
}

}  // namespace ht::htmltags
