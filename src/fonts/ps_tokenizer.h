// The tokenizer of the PostScript interpreter: splits a Type 1 font program, a
// decrypted eexec portion or a PDF calculator function into tokens. It also knows
// the keywords of PDF object syntax ("obj", "R", "null", ...) as kinds of their own.
//
// Every byte sequence yields tokens: bytes that start no token come out as empty
// comments, so the tokenizer never raises. Only the current token is kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/string.h"

namespace ht {

enum class TPSTokenKind : uint8_t {
  ptComment,     // "%" to end of line; also a byte that starts no token (empty text)
  ptString,      // "(" ... ")"; also a lone ">" (empty data)
  ptHexString,   // "<" hex digits ">"
  ptArrayBegin,  // "["
  ptArrayEnd,    // "]"
  ptName,        // "/" name
  ptNumber,
  ptDictBegin,  // "<<"
  ptDictEnd,    // ">>"
  ptStream,     // the words below
  ptEndStream,
  ptNull,
  ptTab,
  ptEndOfLine,  // CR, LF or CR LF
  ptObj,
  ptEndObj,
  ptRef,
  ptTrue,
  ptFalse,
  ptOperator,   // any other word, and "-|", "|-", "|", '"' and "'"
  ptProcBegin,  // "{"
  ptProcEnd,    // "}"
};

struct TPSToken {
  TPSTokenKind Kind = TPSTokenKind::ptComment;
  String Text;  // one character per byte of the source
  TBytes Data;  // string contents
  double Number = 0;
};

class TPSTokenizer {
 public:
  // A tokenizer over Size bytes at Data, which must outlive it and stay unchanged.
  TPSTokenizer(const uint8_t* AData, size_t ASize) : EndPosition(ASize), FData(AData) {}
  explicit TPSTokenizer(const TBytes& ABytes) : TPSTokenizer(ABytes.data(), ABytes.size()) {}

  // Reads the next token into Token; false (and EndOfInput set) when only skipped
  // bytes remain. SkipLineEnds also skips CR and LF; spaces are always skipped.
  bool NextToken(bool SkipLineEnds);
  // Reads one number at Position into Token (the number rules of the interpreter's
  // cvi and cvr as well).
  void ReadNumber();

  const uint8_t* Data() const { return FData; }

  TPSToken Token;          // the current token
  size_t Position = 0;     // next byte to read
  size_t EndPosition;      // one past the last byte
  int64_t TokenCount = 0;  // tokens read so far
  int32_t IntValue = 0;    // the last number token rounded
  bool EndOfInput = false;

 private:
  void ReadWord();
  void ReadString();
  void ReadHexString();
  void ReadName();
  const uint8_t* FData;
};

// True for the bytes that end a word or a name.
bool IsPSDelimiter(uint8_t C);

}  // namespace ht
