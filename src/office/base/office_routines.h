// Small conversions the Office readers share: twips, Symbol-font codes, Word list
// number formats, colours and text in Windows code pages.
#pragma once

#include <cstdint>
#include <istream>
#include <string_view>

#include "core/base/string.h"

namespace ht {

// Round(Twips / 15): 96 pixels per inch.
int32_t TwipsToPixels(int32_t Twips);
double TwipsToPixelsF(double Twips);
// The Unicode code point of a Symbol-font character code (also U+F000..U+F0FF);
// codes without a mapping come back unchanged.
uint32_t SymbolToUnicode(uint32_t Code);
// The CSS list-style-type of a Word list number format.
String NfcToListStyleType(int32_t Code);
// Three channel bytes as a colour with alpha 0 (red in the low byte).
uint32_t PackRGB(uint8_t R, uint8_t G, uint8_t B);
// Bytes from Start (Count -1: to the end) in a Windows code page (0: the ANSI page,
// 65001: UTF-8). A page the platform lacks widens one character per byte.
String BytesToStringCP(std::string_view Bytes, int32_t CodePage, int64_t Start = 0,
                       int64_t Count = -1);
// Bytes as ASCII: one character per byte.
String BytesToStringASCII(std::string_view Bytes, int64_t Start = 0, int64_t Count = -1);
// Reads Count bytes of the stream and decodes them in CodePage (0: the ANSI page);
// raises EReadError when fewer remain.
String ReadEncodedString(std::istream& Stream, int64_t Count, int32_t CodePage);

}  // namespace ht
