// The lowest layer of the RTF reader: the bytes of a whole file cut into tokens,
// every text token already decoded to UTF-16.
//
// Decoding of 8-bit text:
//   * plain bytes: with no code page set (CodePage 0 and no current font with a code
//     page) every byte widens to U+0000..U+00FF; otherwise they are decoded in the
//     current font's code page when it has one, else in CodePage;
//   * \'hh escapes (consecutive ones decoded together, so a double-byte character may
//     span two escapes): with no code page set in the process ANSI code page,
//     otherwise as plain bytes;
//   * code page 2 (symbol charset) maps every byte through SymbolToUnicode, and so
//     does \uN of U+F000..U+F0FF while the current font has code page 2;
//   * a code page the platform cannot convert widens one character per byte.
// Nothing here raises: bad input gives some text and the tokenizer goes on.
//
// Limits: parameters accumulate in 64 bits and saturate; \'h followed by something
// that is not a hexadecimal pair ends the escape without a character.
//
// The editor's RTF import reads with the same tokenizer under its own rules
// (TRTFTokenRules::Editor), which differ in six places: \uN comes back as the word
// "u" and the caller skips its fallback with SkipUnicodeFallback; the digits of a
// parameter stop once the value reaches 214748364 (the rest is the next token, so the
// value fits 32 bits); plain bytes are decoded in CodePage only (the font's code page
// is for \'hh escapes); "\_" gives "_"; CR and LF are passed over before every token
// (the converter passes over them after "{" only, and a line end that ends a text
// run before a control word comes to it as an empty text); code page 2 decodes
// through editrtf::SymbolToUnicode.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string.h"

namespace ht {

enum class TRTFTokenKind : uint8_t {
  GroupStart = 0,  // "{"
  GroupEnd = 1,    // "}"
  Text = 2,        // a text run
  CharText = 3,    // a run that held a \'hh escape, or the character of \uN
  Word = 4,        // a control word: its letters; Param set
  Symbol = 5,      // a control symbol: the character after the backslash
  Semicolon = 7,   // ";" at the start of a token
};

// One entry of the font table (the processor owns them).
struct TRTFFont {
  String Name;
  int32_t CodePage = 0;  // from \fcharset; 0 for none or an unknown charset
};

// The code page of an RTF charset number (\fcharset); 0 for an unknown one.
int32_t CharsetToCodePage(int64_t Charset);
// The code page of a Windows language id (\lang); 0 for an unknown id (the caller
// then keeps its code page).
int32_t LanguageToCodePage(int64_t Language);

enum class TRTFTokenRules : uint8_t { Converter, Editor };

class TRTFTokenizer {
 public:
  explicit TRTFTokenizer(TBytes AData, TRTFTokenRules ARules = TRTFTokenRules::Converter);
  ~TRTFTokenizer();
  TRTFTokenizer(const TRTFTokenizer&) = delete;
  TRTFTokenizer& operator=(const TRTFTokenizer&) = delete;

  // Reads the next token into Kind, Text and Param; false (and Empty set) at the end
  // of the data. After the end Kind is Text with an empty text.
  bool NextToken();

  const TBytes& Data() const { return FData; }
  // Editor rules: skips the UnicodeSymbolTail fallback characters after the word "u"
  // (a \'hh escape counts as one).
  void SkipUnicodeFallback();

  size_t Position = 0;             // next unread byte (the processor moves it only for \bin data)
  size_t End = 0;                  // one past the last byte
  int32_t CodePage = 0;            // 0: none set
  const TRTFFont* Font = nullptr;  // not owned
  int32_t UnicodeSymbolTail = 0;   // fallback units skipped after \uN
  bool Empty = false;
  TRTFTokenKind Kind = TRTFTokenKind::Text;
  String Text;
  int64_t Param = -1;  // -1 when the word has no digits

 public:
  struct TDecoder;

 private:
  static std::unique_ptr<TDecoder> MakeDecoder(int32_t CP);
  void ReadToken();
  void ReadControl();
  void ReadTextRun();
  void ReadHexRun();
  void AppendPlain(size_t From, size_t To);
  void AppendBytes(const char* P, size_t N, int32_t CP);
  const TDecoder& DecoderFor(int32_t CP);
  bool NoCodePage() const { return CodePage == 0 && (!Font || Font->CodePage == 0); }
  int32_t CurrentCodePage() const { return Font && Font->CodePage ? Font->CodePage : CodePage; }

  TBytes FData;
  TRTFTokenRules FRules;
  std::string FHex;
  std::vector<const TDecoder*> FDecoders;  // shared, process-wide
};

namespace editrtf {

// The character a Symbol-font code shows, as the editor's import reads it: the shared
// table of the office readers, with the euro at 0xF0 as well as 0xA0 and, in the
// private-use copy U+F020..U+F0FE, ASCII for U+F020..U+F03F, U+F066 and U+F06A the
// other phi form than 0x66 and 0x6A, U+F07E "~" (0x7E is U+223C) and the euro at
// U+F0A0. Codes without a row come back unchanged.
uint32_t SymbolToUnicode(uint32_t Code);

}  // namespace editrtf

}  // namespace ht
