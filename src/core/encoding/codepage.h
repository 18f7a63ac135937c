// Code pages: the process ANSI code page and 8-bit text conversions on ICU.
//
// Single-byte pages are lossless for all 256 bytes: a byte the page leaves
// undefined decodes to U+00xx and encodes back to the same byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/string.h"

namespace ht {

inline constexpr int32_t CP_UTF8 = 65001;
inline constexpr int32_t CP_UTF16LE = 1200;
inline constexpr int32_t CP_UTF16BE = 1201;

// The process-wide "system ANSI code page" (default 1251).
int32_t AnsiCodePage();
void SetAnsiCodePage(int32_t cp);

// The ICU converter name of a Windows code-page number, or nullptr when unknown.
const char* CodePageIcuName(int32_t cp);
bool IsCodePageSupported(int32_t cp);

// Bytes in code page cp (0 = the ANSI page) -> String. Unknown pages raise
// EEncodingError. Undecodable multi-byte sequences become U+FFFD.
String DecodeCodePage(std::string_view bytes, int32_t cp = 0);
// String -> bytes in code page cp (0 = the ANSI page); characters the page cannot
// hold become '?'.
std::string EncodeCodePage(StringView s, int32_t cp = 0);

inline String AnsiToString(std::string_view bytes) { return DecodeCodePage(bytes, 0); }
inline std::string StringToAnsi(StringView s) { return EncodeCodePage(s, 0); }

}  // namespace ht
