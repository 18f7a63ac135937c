// Small, hot text and number functions used all over the library: prefix and
// suffix tests, character search, token cutting, replacing, blank tests, lenient
// number parsing, the string CRC, URL joining and a few numeric helpers.
//
// Strings are UTF-16; positions are 1-based character indexes with 0 meaning
// "not found". Comparisons are ordinal and case-sensitive unless said otherwise.
// (StrToEnumValue lives in core/base/enum_names.h, RoundHalfAway in core/base/math.h.)
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "core/base/string.h"

namespace ht {

// ---- Processor features ---------------------------------------------------

// What the processor (and, for AVX2, the operating system) supports. Probed once
// per process, on first use; read-only afterwards.
struct TCPUFeatures {
  bool SSE = false;
  bool SSE2 = false;
  bool SSE3 = false;
  bool SSE42 = false;
  bool AVX = false;
  // Only set when the processor reports leaf 7, sets the OS-save bit and the
  // operating system enables the XMM and YMM state.
  bool AVX2 = false;
};
const TCPUFeatures& CPUFeatures();

// Ask the processor directly, on every call.
bool CPUHasSSE2();
bool CPUHasSSE42();

// ---- Prefixes, suffixes, search -------------------------------------------

// True when s begins with prefix; false for an empty prefix or one longer than s.
bool StrStartsWith(StringView s, StringView prefix);
// The same over bytes.
bool RawStrStartsWith(std::string_view s, std::string_view prefix);
// True when s ends with suffix; true for an empty suffix, false when it is longer.
bool StrEndsWith(StringView s, StringView suffix);

// 1-based position of the first c at or after Start (1-based), 0 when absent,
// when s is empty or when Start is beyond the end. Start below 1 counts as 1.
int32_t FindChar(Char c, StringView s, int32_t Start = 1);

// The raw search routines behind FindChar (index of the first match, 1-based, or 0).
// FindChar uses the vector one when the processor has SSE4.2.
int32_t FindCharPlain(const Char* p, int32_t len, Char c);
int32_t FindCharVector(const Char* p, int32_t len, Char c);
// True when FindChar runs the vector routine.
bool FindCharIsVectorised();

// ---- Tokens, replacing, blanks --------------------------------------------

// Cuts the next token off S; a delimiter is any character of Delimiters.
// With DropDelimiters the token is returned without its delimiters and S loses
// the token and the delimiter that ends it; without, the token keeps its leading
// delimiters and S keeps the ending delimiter. A string made only of delimiters
// gives "" (DropDelimiters) or itself, and S becomes empty.
String ExtractToken(String& S, StringView Delimiters, bool DropDelimiters);

// True when s equals one of the items.
bool StrInArray(StringView s, std::span<const String> items);
bool StrInArray(StringView s, std::initializer_list<StringView> items);

// Replaces every Old by New in place.
void ReplaceChar(String& S, Char Old, Char New);
// Replaces every occurrence of OldPattern, left to right without overlap.
String ReplaceStr(StringView S, StringView OldPattern, StringView NewPattern);

// True when s is empty or every character is <= U+0020.
bool BlankString(StringView s);
// True for nullptr or a zero-ended text made only of TAB, LF, CR, space and
// no-break space.
bool BlankPChar(const Char* p);

// S := Item when S is empty, else S + Separator + Item.
void AppendDelimited(String& S, StringView Item, StringView Separator);

// Splits the first item of an address list ('Ann Lee <ann@x>, next') into a
// trimmed display name and address, and returns the text after the item's
// stopping character ("," or ">"), or "" at the end.
String ParseEmailAddress(StringView S, String& Name, String& Address);

// CRC-32 (reflected polynomial 0xEDB88320, start 0xFFFFFFFF) over the low byte of
// every code unit up to the first U+0000, without the final inversion: "" gives
// 0xFFFFFFFF and "abc" 0xCADBBE3D.
uint32_t CalcStrCrc32(StringView s);

// Joins a base URL or path with a reference. No "." or ".." segment is resolved.
String CombineURL(StringView Base, StringView Ref);

// Lenient hexadecimal: optional "0x" prefix and "h"/"H" suffix; digits are not
// validated (g..z count 16..35, anything else -1); the sum wraps at 32 bits.
int32_t HexToInt(StringView s);

// ---- Numbers --------------------------------------------------------------

// Lenient invariant number parse ("." or "," as decimal point); 0 on any error.
double iStrToFloat(StringView s);
// Strict parse with the given separators; EConvertError "Invalid number <s>" on
// bad input. An empty s gives 0.
double StrToFloatSep(StringView s, Char DecimalSeparator, Char ThousandSeparator);

inline bool InRangeInt(int32_t Value, int32_t Min, int32_t Max) {
  return Min <= Value && Value <= Max;
}
inline bool InRangeFloat(float Value, float Min, float Max) {
  return Min <= Value && Value <= Max;
}

// Stores Value into Count consecutive 32-bit words at P.
void FillDWords(uint32_t Value, void* P, int64_t Count);

}  // namespace ht
