// QR Code Model 2 symbols: segments, Reed-Solomon error correction, the symbol
// matrix with its masks, and the SVG drawing.
//
// Module bit arrays hold size x size bits row by row: module (x, y) is bit n = y *
// size + x, stored as bit n % 32 of word n / 32. A 1 bit is a dark module.
//
// Everything that depends only on the version (function patterns, data bit order,
// masks) and the Reed-Solomon generators are built once per process, on first use
// from any thread, and shared read-only afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/enum_names.h"
#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

HT_DECLARE_EXCEPTION(EQRCodeGenLibException, Exception);
HT_DECLARE_EXCEPTION(EArgumentQRCodeGenLibException, EQRCodeGenLibException);
HT_DECLARE_EXCEPTION(EArgumentInvalidQRCodeGenLibException, EArgumentQRCodeGenLibException);
HT_DECLARE_EXCEPTION(EArgumentOutOfRangeQRCodeGenLibException, EArgumentQRCodeGenLibException);
HT_DECLARE_EXCEPTION(EInvalidOperationQRCodeGenLibException, EQRCodeGenLibException);
HT_DECLARE_EXCEPTION(EIndexOutOfRangeQRCodeGenLibException, EQRCodeGenLibException);
HT_DECLARE_EXCEPTION(ENullReferenceQRCodeGenLibException, EQRCodeGenLibException);

// Error-correction level; the ordinal is the level indicator of the format bits.
enum class TQRCodeEcc : uint8_t { eccMedium, eccLow, eccHigh, eccQuartile };

// The value is the four-bit mode indicator.
enum class TQrSegmentMode : uint8_t {
  Numeric = 1,
  AlphaNumeric = 2,
  Bytes = 4,
  Eci = 7,
  Kanji = 8
};

using TQRCodeGenLibInt32Array = std::vector<int32_t>;

// A growable bit string, most significant bit first: bit i is bit 31 - i % 32 of
// word i / 32.
class TBitBuffer {
 public:
  TBitBuffer() = default;
  // 64 empty words, length 0, ready for use.
  void InitBitBuffer();
  void AppendBits(uint32_t AValue, int32_t ALength);
  void AppendBits(const TQRCodeGenLibInt32Array& AValues, int32_t ALength);
  int32_t GetBit(int32_t AIndex) const;
  std::vector<uint8_t> GetBytes() const;
  int32_t BitLength() const noexcept { return FBitLength; }
  const TQRCodeGenLibInt32Array& Data() const noexcept { return FData; }

 private:
  void CheckInitialized() const;
  void Reserve(int64_t Bits);
  TQRCodeGenLibInt32Array FData;
  int32_t FBitLength = 0;
  bool FBitBufferInitialized = false;
};

class TQrSegment;
using IQrSegment = std::shared_ptr<const TQrSegment>;
using TQRSegmentArray = std::vector<IQrSegment>;

class TQrSegment {
 public:
  // "Invalid value" for a negative count or bit length, or bits beyond the data.
  TQrSegment(TQrSegmentMode AMode, int32_t ANumChars, TQRCodeGenLibInt32Array AData,
             int32_t ABitLength);

  static IQrSegment MakeNumeric(StringView ADigits);
  static IQrSegment MakeAlphaNumeric(StringView AText);
  static IQrSegment MakeBytes(const std::vector<uint8_t>& AData);
  static IQrSegment MakeEci(int32_t AAssignValue);
  // No segment for an empty text, else one numeric, alphanumeric or byte segment
  // (the text's bytes in the code page, 0 = the ANSI page).
  static TQRSegmentArray MakeSegments(StringView AText, int32_t ACodePage = 0);
  static bool IsNumeric(StringView AText);
  static bool IsAlphaNumeric(StringView AText);
  // Bits of the segments at a version; -1 when a count does not fit its field.
  static int32_t GetTotalBits(const TQRSegmentArray& ASegments, int32_t AVersion);
  // Width of the character-count field of a mode at a version.
  static int32_t NumCharCountBits(TQrSegmentMode AMode, int32_t AVersion);

  TQrSegmentMode GetMode() const noexcept { return FMode; }
  int32_t NumChars() const noexcept { return FNumChars; }
  int32_t BitLength() const noexcept { return FBitLength; }
  const TQRCodeGenLibInt32Array& Data() const noexcept { return FData; }

 private:
  TQrSegmentMode FMode;
  int32_t FNumChars;
  int32_t FBitLength;
  TQRCodeGenLibInt32Array FData;
};

// Reed-Solomon generator over GF(256) (polynomial 0x11D, generator 2) with the
// product table of every byte with every coefficient.
class TReedSolomonGenerator {
 public:
  explicit TReedSolomonGenerator(int32_t ADegree);
  // The shared generator of a degree from 1 to 30.
  static const TReedSolomonGenerator& GetInstance(int32_t ADegree);
  static uint32_t Multiply(uint32_t Ax, uint32_t Ay);
  // The Degree() remainder bytes of the data into AResult.
  void GetRemainder(const uint8_t* AData, int32_t ADataLen, uint8_t* AResult) const;
  int32_t Degree() const noexcept { return FDegree; }

 private:
  int32_t FDegree;
  std::vector<uint8_t> FPolynomialMultiply;  // 256 rows of Degree bytes
};

// The part of a symbol that depends on its version alone.
class TQrTemplate {
 public:
  explicit TQrTemplate(int32_t AVersion);
  // The shared template of a version from 1 to 40.
  static const TQrTemplate& GetInstance(int32_t AVersion);
  static int32_t GetNumRawDataModules(int32_t AVersion);

  const TQRCodeGenLibInt32Array& Template() const noexcept { return FTemplate; }
  const std::vector<int32_t>& DataOutputBitIndexes() const noexcept {
    return FDataOutputBitIndexes;
  }
  const std::vector<TQRCodeGenLibInt32Array>& Masks() const noexcept { return FMasks; }

 private:
  void DarkenFunctionModule(int32_t x, int32_t y, bool Dark);
  void DrawFinderPattern(int32_t cx, int32_t cy);
  void DrawAlignmentPattern(int32_t cx, int32_t cy);
  void BuildDataOrder();
  void BuildMasks();
  int32_t FVersion;
  int32_t FSize;
  TQRCodeGenLibInt32Array FTemplate;
  std::vector<int32_t> FDataOutputBitIndexes;
  TQRCodeGenLibInt32Array FIsFunction;
  std::vector<TQRCodeGenLibInt32Array> FMasks;
};

class TQrCode;
using IQrCode = std::shared_ptr<TQrCode>;

class TQrCode {
 public:
  // A symbol of the version and level holding the data codewords; AMask -1 picks
  // the mask of lowest penalty.
  TQrCode(int32_t AVersion, TQRCodeEcc AEcl, const std::vector<uint8_t>& ADataCodewords,
          int32_t AMask);

  // Text to symbol: one segment (numeric, alphanumeric, or the bytes of the text in
  // the code page, 0 = the ANSI page), versions 1 to 40, automatic mask, level boost.
  static IQrCode EncodeText(StringView AText, TQRCodeEcc AEcl, int32_t ACodePage = 0);
  static IQrCode EncodeBinary(const std::vector<uint8_t>& AData, TQRCodeEcc AEcl);
  static IQrCode EncodeSegments(const TQRSegmentArray& ASegs, TQRCodeEcc AEcl);
  static IQrCode EncodeSegments(const TQRSegmentArray& ASegs, TQRCodeEcc AEcl, int32_t AMinVersion,
                                int32_t AMaxVersion, int32_t AMask, bool ABoostEcl);
  static int32_t GetNumDataCodeWords(int32_t AVersion, TQRCodeEcc AEcl);
  // Data codewords, without error correction, as EncodeSegments builds them; the
  // chosen version and level come back in AVersion and AEcl.
  static std::vector<uint8_t> MakeDataCodewords(const TQRSegmentArray& ASegs, TQRCodeEcc& AEcl,
                                                int32_t AMinVersion, int32_t AMaxVersion,
                                                bool ABoostEcl, int32_t& AVersion);

  int32_t GetVersion() const noexcept { return FVersion; }
  int32_t GetSize() const noexcept { return FSize; }
  int32_t GetMask() const noexcept { return FMask; }
  TQRCodeEcc GetErrorCorrectionLevel() const noexcept { return FErrorCorrectionLevel; }
  TQRCodeGenLibInt32Array GetModules() const { return FModules; }
  // False outside the symbol.
  bool GetModule(int32_t Ax, int32_t Ay) const noexcept;
  void SetModule(int32_t Ax, int32_t Ay, int32_t ABlack);

  // The data codewords followed by the error-correction codewords, blocks
  // interleaved, in placement order.
  std::vector<uint8_t> AddEccAndInterleave(const std::vector<uint8_t>& AData) const;
  void DrawCodeWords(const std::vector<int32_t>& ADataOutputBitIndexes,
                     const std::vector<uint8_t>& AAllCodewords);
  void ApplyMask(const TQRCodeGenLibInt32Array& AMask);
  int32_t HandleConstructorMasking(const std::vector<TQRCodeGenLibInt32Array>& AMasks,
                                   int32_t AMask);
  int32_t GetPenaltyScore() const;
  void DrawFormatBits(int32_t AMask);

  // One svg element: a background rectangle and a unit square per dark module, with
  // a quiet zone of ABorder modules. Sets the foreground colour to AColor.
  String ToSvgString(uint32_t ABorder, int32_t AWidth, StringView AClass, StringView AStyle,
                     uint32_t AColor);
  // "Value out of range" / "Scale or border too large" when an image of the symbol
  // at that scale and border cannot be represented.
  void ValidateImageDimensions(int32_t AScale, int32_t ABorder) const;

  uint32_t BackgroundColor = 0xFFFFFFFF;
  uint32_t ForegroundColor = 0xFF000000;

 private:
  int32_t FVersion;
  int32_t FSize;
  int32_t FMask;
  TQRCodeEcc FErrorCorrectionLevel;
  TQRCodeGenLibInt32Array FModules;
};

}  // namespace ht

HT_ENUM_NAMES(ht::TQRCodeEcc, u"eccMedium", u"eccLow", u"eccHigh", u"eccQuartile");
