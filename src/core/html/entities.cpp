/*
 * Builds two lookups over the one table kHtEntities: name to character, and character to entity
 * for a limited set of characters. Both are created on first use and store pointers to the table
 * entries.
 */
#include "core/html/entities.h"

namespace ht {

namespace {

// Characters the encoder writes without a name even when one exists.
bool HasReverseEntry(char32_t c) {
  // The ranges are inclusive: U+2014 falls in the punctuation block and gets no entry, while
  // U+20AC lies past 0x209F and may have one.
  if (c <= 0xFF) return false;
  if (c >= 0x0100 && c <= 0x024F) return false;  // Latin extended
  if (c >= 0x0370 && c <= 0x04FF) return false;  // Greek, Cyrillic
  if (c >= 0x0530 && c <= 0x074F) return false;  // Armenian to Syriac
  if (c >= 0x2000 && c <= 0x209F) return false;  // general punctuation, super/subscripts
  return true;
}

}  // namespace

THtEntityDictionary::THtEntityDictionary() : THtPointerDictionary(int32_t(kHtEntityCount)) {
  for (const THtEntity& e : kHtEntities) AddHashed(Hash(e.Name), e.Name, &e);
}

char32_t THtEntityDictionary::FindEntity(const Char* p, int32_t CharCount) const {
  if (!p || CharCount <= 0) return 0;
  const THtEntity* e = nullptr;
  return TryGetValuePChar(p, CharCount, e) ? e->Code : 0;
}

THtEntityReverseDictionary::THtEntityReverseDictionary() : THtIdPointerDictionary(0) {
  // Entries with a non-zero Second are left out. When several names share a code, the IndexOfID
  // test keeps the first in table order.
  for (const THtEntity& e : kHtEntities)
    if (e.Second == 0 && HasReverseEntry(e.Code) && IndexOfID(int32_t(e.Code)) < 0)
      AddID(int32_t(e.Code), &e);
}

const THtEntity* THtEntityReverseDictionary::FindEntity(char32_t c) const {
  const int32_t p = IndexOfID(int32_t(c));
  return p >= 0 ? Slots().Items()[p].Value : nullptr;
}

void InitEntityDictionaries() {
  EntityDictionary();
  EntityReverseDictionary();
}

const THtEntityDictionary& EntityDictionary() {
  static const THtEntityDictionary dictionary;
  return dictionary;
}

const THtEntityReverseDictionary& EntityReverseDictionary() {
  static const THtEntityReverseDictionary dictionary;
  return dictionary;
}

}  // namespace ht
