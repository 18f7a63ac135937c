// The text order of sorting: the ICU root collator (tertiary strength).
//
// Text made of ASCII characters only gets its keys and comparisons from a table
// of the collator's weights: each character's primary and tertiary weight as a
// rank (completely ignorable characters drop out). Comparing the primary ranks,
// then the tertiary ranks, is exactly the collator's order for such text (no
// ASCII character contracts or expands there, and all have the common secondary
// weight); the tests hold the table to the collator's own keys, and any other
// text takes the collator's own path (ICU's collation, loaded on first use).
#pragma once

#include <cstdint>
#include <string>

#include "core/base/string.h"

namespace ht {

// -1, 0 or 1: the collator's order of A and B.
int32_t CollateTexts(const String& A, const String& B);

// The bytes whose order is the collator's order of the text, from the
// collator itself.
std::string CollationKey(const String& S);

// The cheap key of ASCII text: false (Key untouched) when S holds a character
// outside the table. Cheap keys order among themselves exactly as the
// collator's keys order their texts, but are not comparable with them.
bool AsciiCollationKey(const String& S, std::string& Key);

// Whether every character of S is one the cheap keys cover.
bool HasAsciiCollationKey(const String& S);

}  // namespace ht
