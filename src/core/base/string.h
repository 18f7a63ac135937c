// Text types of the library and the UTF-8 <-> UTF-16 edge.
//
// Text is UTF-16 in memory (`String`); UTF-8 appears only where text crosses an
// I/O boundary. Raw bytes are `std::string`, byte arrays `std::vector<uint8_t>`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ht {

using Char = char16_t;
using String = std::u16string;
using StringView = std::u16string_view;
using TBytes = std::vector<uint8_t>;
using THtBytes = TBytes;
using TCardinalArray = std::vector<uint32_t>;

inline constexpr char32_t kReplacementChar = 0xFFFD;

// The value of a hexadecimal digit (0-9, a-f, A-F), -1 for any other character.
inline int HexDigitValue(Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

inline bool IsHighSurrogate(Char c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
inline bool IsLowSurrogate(Char c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
inline bool IsSurrogate(Char c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// UTF-16 -> UTF-8. A valid surrogate pair gives four bytes; an unpaired surrogate
// gives U+FFFD (EF BF BD) and the character after it is encoded on its own.
std::string StringToUtf8(StringView s);
// Appends the UTF-8 form of s to out (same rules as StringToUtf8).
void AppendUtf8(std::string& out, StringView s);
// Appends one code point as UTF-8; surrogate code points and values above
// U+10FFFF are written as U+FFFD.
void AppendCodePointUtf8(std::string& out, char32_t cp);

// UTF-8 -> UTF-16. Each maximal ill-formed subsequence becomes U+FFFD, as the
// Unicode standard recommends; overlong forms, surrogates and values above
// U+10FFFF are ill-formed.
String Utf8ToString(std::string_view s);
// Utf8ToString into Out, in the same single pass telling whether s was well-formed
// UTF-8 (a literal U+FFFD is).
bool Utf8ToStringChecked(std::string_view s, String& Out);
// Utf8ToString into Dst, which has room for s.size() units (each byte gives at most
// one); returns the number of units written. Valid is cleared when s held an
// ill-formed sequence and left as it is otherwise, so one flag can cover many calls.
size_t DecodeUtf8To(std::string_view s, Char* Dst, bool& Valid) noexcept;
// The roads of DecodeUtf8To, which takes the best the processor has: every sequence
// one at a time (ASCII runs sixteen bytes at a time), or ASCII and two-byte sequences
// sixteen (SSSE3) or thirty-two (AVX2) bytes a step with the rest one at a time. All
// give the same units and the same Valid.
enum class TUtf8Road { Scalar, Ssse3, Avx2 };
// DecodeUtf8To by the given road, or by the best the processor has when it lacks that.
size_t DecodeUtf8ToBy(TUtf8Road Road, std::string_view s, Char* Dst, bool& Valid) noexcept;
TUtf8Road Utf8BestRoad() noexcept;
// True when s is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

// Appends one code point as UTF-16 (a pair above U+FFFF).
void AppendCodePoint(String& out, char32_t cp);

// ASCII literal / plain 7-bit text to String (each byte becomes one character).
String AsciiToString(std::string_view s);

// Case mapping by intent: Ascii* changes A-Z / a-z only; Unicode* follows ICU's
// full default (root locale) mapping.
String AsciiLower(StringView s);
String AsciiUpper(StringView s);
inline Char AsciiLowerChar(Char c) {
  return (c >= u'A' && c <= u'Z') ? Char(c + 32) : c;
}
inline Char AsciiUpperChar(Char c) {
  return (c >= u'a' && c <= u'z') ? Char(c - 32) : c;
}
String UnicodeLower(StringView s);
String UnicodeUpper(StringView s);

// Case-insensitive comparison over A-Z only (ordinal otherwise).
bool SameTextAscii(StringView a, StringView b);
// <0, 0, >0 ordinal comparison after folding A-Z to lower case.
int CompareTextAscii(StringView a, StringView b);

// Removes leading / trailing characters <= U+0020 (Delphi's Trim family).
String Trim(StringView s);
String TrimLeft(StringView s);
String TrimRight(StringView s);

// Decimal forms of integers, and the invariant parse of a whole string as an
// integer (optional sign, decimal digits or "$"/"0x" hexadecimal, no spaces).
String IntToStr(int64_t v);
bool TryStrToInt64(StringView s, int64_t& out);
bool TryStrToInt(StringView s, int32_t& out);

// Substring by Delphi-style 1-based position; out-of-range parts are clipped.
String Copy(StringView s, int64_t index1, int64_t count);
// 1-based position of sub in s at or after offset (1-based), 0 when absent.
int32_t Pos(StringView sub, StringView s, int32_t offset = 1);

}  // namespace ht

// Convenience for tests and diagnostics: UTF-8 literal to String.
inline ht::String operator""_u(const char* s, size_t n) {
  return ht::Utf8ToString(std::string_view(s, n));
}
