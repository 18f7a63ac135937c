// Conversions between UTF-16 text and byte arrays: UTF-8 through a precomputed
// table, and the widening and narrowing of 8-bit bytes.
#pragma once

#include <cstdint>

#include "core/base/string.h"

namespace ht {

// UTF-8 of s, byte for byte the same as StringToUtf8 (a surrogate pair gives four
// bytes, an unpaired surrogate U+FFFD), converted through a 65,536-entry table.
TBytes StrToUTF8Bytes(StringView s);

// The low 8 bits of every character.
TBytes StrToRawBytes(StringView s);

// Count bytes of Data from index Start (0-based), each widened to one character
// U+0000 ... U+00FF; Count -1 means up to the end. The range is clipped to Data.
String RawBytesToStr(const TBytes& Data, int64_t Start = 0, int64_t Count = -1);
void SetStrFromRawBytes(const TBytes& Data, String& S, int64_t Start = 0, int64_t Count = -1);

}  // namespace ht
