// The lexer of the PDF reader: turns a byte array (a whole file, an object
// stream, a content stream) into tokens kept in a reusable history, plus the
// byte searches that find the header, startxref and trailer of a file.
//
// Outside data: every scan stops at the end of the data; nothing but a bad
// #xx escape in a name raises (EHtOfficeException "Incorrect Hex string").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ht {

// Token kinds; the numbers are the character classes of a token's first byte.
enum TPDFTokenKind : uint8_t {
  tkComment = 0,
  tkString = 1,
  tkHexString = 2,
  tkArrayOpen = 3,
  tkArrayClose = 4,
  tkName = 5,
  tkNumber = 6,
  tkDictOpen = 7,
  tkDictClose = 8,
  tkStream = 9,
  tkEndStream = 10,
  tkNull = 11,
  tkBlank = 12,
  tkObj = 14,
  tkEndObj = 15,
  tkRef = 16,
  tkTrue = 17,
  tkFalse = 18,
  tkWord = 19,
  tkLetter = 20,
};

// Character class of every byte value.
extern const std::array<uint8_t, 256> PDFCharClass;

// First one to four bytes of a word packed little-endian (the operator key).
constexpr uint32_t PDFWordCode(std::string_view w) {
  uint32_t code = 0;
  for (size_t i = 0; i < w.size() && i < 4; ++i) code |= uint32_t(uint8_t(w[i])) << (8 * i);
  return code;
}

// One record of the token history. A record is reused: only the fields its kind
// sets are meaningful.
struct TPDFToken {
  uint8_t Kind = tkBlank;
  size_t Start = 0;   // first byte of the raw text
  size_t Finish = 0;  // one past the last byte of the raw text
  uint32_t Code = 0;
  std::string Bytes;  // decoded bytes of a literal or hex string
  int64_t Int = 0;
  double Real = 0;
  std::string Text;  // decoded name, one byte per character
};

class TPDFTokenizer {
 public:
  // Longest literal string in source bytes.
  static constexpr size_t MaxLiteralString = 65535;

  TPDFTokenizer() = default;
  explicit TPDFTokenizer(std::shared_ptr<const std::string> AData) { SetData(std::move(AData)); }
  explicit TPDFTokenizer(std::string AData)
      : TPDFTokenizer(std::make_shared<const std::string>(std::move(AData))) {}

  // Reads AData from its start; the history is kept.
  void SetData(std::shared_ptr<const std::string> AData);
  const std::string& Data() const { return *data_; }
  std::shared_ptr<const std::string> SharedData() const { return data_; }

  // Reads the next token into the history; false (and Eof) at the end.
  bool Next();
  // History access relative to the current token (0 = current, -1 the one before).
  TPDFToken& Token(int Index);
  TPDFToken& Current() { return Tokens[current_]; }
  // Makes the record at history index I the current token again.
  void SetCurrent(int I) { current_ = I; }
  int CurrentIndex() const { return current_; }
  // The raw bytes of a comment or word token.
  std::string_view RawText(const TPDFToken& T) const;

  void SkipComment();
  void SkipLineBreaks();
  bool FindForward(std::string_view S);
  bool FindBackward(std::string_view S);
  void FindHeader();
  bool FindStartXRef();
  bool FindTrailer();

  size_t Position = 0;
  size_t DataEnd = 0;
  size_t FileStart = 0;
  int32_t XRefOffset = 0;
  std::vector<TPDFToken> Tokens;
  int TokenCount = 0;
  int32_t ObjectNumber = 0;      // the indirect object being parsed
  int32_t ObjectGeneration = 0;  // and its generation
  bool InObjectStream = false;   // the object comes from an object stream
  bool Eof = true;
  int Depth = 0;  // nesting of arrays and dictionaries being parsed

 private:
  void ReadComment(TPDFToken& T);
  void ReadLiteralString(TPDFToken& T);
  void ReadHexString(TPDFToken& T);
  void ReadName(TPDFToken& T);
  void ReadNumber(TPDFToken& T);
  void ReadKeyword(TPDFToken& T);
  uint8_t At(size_t i) const { return uint8_t((*data_)[i]); }

  std::shared_ptr<const std::string> data_ = std::make_shared<const std::string>();
  std::string scratch_;
  int current_ = 0;
};

}  // namespace ht
