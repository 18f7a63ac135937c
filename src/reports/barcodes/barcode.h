// One-dimensional barcodes: the symbology encoders and their SVG drawing.
//
// An encoder turns a code text into a module string, one character per bar or
// space of the symbol:
//
//   "0".."3"  space of width class 0..3
//   "5".."8"  full-height bar of width class 0..3
//   "A".."D"  short bar (PostNet) of width class 0..3
//
// Class 0 is the narrow module, class 1 the wide one (ratio times narrow), classes 2
// and 3 one and a half and two times the wide module. TBarCode maps the classes to
// widths and draws the string as one SVG path.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/base/enum_names.h"
#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

// A code the symbology cannot hold, or a bad symbology.
HT_DECLARE_EXCEPTION(EBarcodeException, Exception);

enum class TBarcodeKind : uint8_t {
  bkCode25interleaved,
  bkCode25industrial,
  bkCode25matrix,
  bkCode39,
  bkCode39Extended,
  bkCode128A,
  bkCode128B,
  bkCode128C,
  bkCode93,
  bkCode93Extended,
  bkCodeMSI,
  bkCodePostNet,
  bkCodeCodabar,
  bkCodeEAN8,
  bkCodeEAN13,
  bkCodeUPC_A,
  bkCodeUPC_E0,
  bkCodeUPC_E1,
  bkCodeUPC_Supp2,
  bkCodeUPC_Supp5,
  bkCodeEAN128A,
  bkCodeEAN128B,
  bkCodeEAN128C
};
inline constexpr int32_t BarcodeKindCount = 23;

enum class TBarcodeChecksum : uint8_t { bsNone, bsModule10 };

// True for the kinds whose codes may hold only the digits 0-9.
bool IsDigitOnlyKind(TBarcodeKind Kind) noexcept;

// --- encoders: code text in, module string out. The digit-only encoders expect a
// code of digits (TBarCode checks that first). A code the symbol cannot show as it
// is raises "Invalid barcode: " + code instead of printing something else: EAN and
// UPC codes longer than their symbol's digits, Codabar characters without a pattern.
std::string Encode25Interleaved(StringView Code);
std::string Encode25Industrial(StringView Code);
std::string Encode25Matrix(StringView Code);
std::string EncodeCode39(StringView Code, bool Check);
std::string EncodeCode39Extended(StringView Code, bool Check);
std::string EncodeCode128(StringView Code, TBarcodeKind Kind, TBarcodeChecksum CheckSum);
std::string EncodeCode93(StringView Code);
std::string EncodeCode93Extended(StringView Code);
std::string EncodeMSI(StringView Code);
std::string EncodePostNet(StringView Code);
std::string EncodeCodabar(StringView Code);
std::string EncodeEAN8(StringView Code, TBarcodeChecksum CheckSum);
std::string EncodeEAN13(StringView Code, TBarcodeChecksum CheckSum);
std::string EncodeUPCA(StringView Code, TBarcodeChecksum CheckSum);
std::string EncodeUPCE0(StringView Code, TBarcodeChecksum CheckSum);
std::string EncodeUPCE1(StringView Code, TBarcodeChecksum CheckSum);
std::string EncodeUPCSupp2(StringView Code);
std::string EncodeUPCSupp5(StringView Code);

// --- supporting operations
// "0" characters put in front of s until it has n characters.
String PadLeftZeros(StringView s, int32_t n);
// s with its GS1 modulo-10 check digit; a non-digit raises EConvertError.
String AppendModulo10Check(StringView s);
// s for bsNone, s with its modulo-10 digit for bsModule10.
String ApplyChecksum(StringView s, TBarcodeChecksum CheckSum);
// s without its last character, followed by the add-on check digit of the rest.
String AppendSupplementCheck(StringView s);
// A width string (one digit 1-4 per element, bar first) as a module string.
std::string WidthsToModules(std::string_view Widths);

// Width and kind of one module character: Bar 0 space, 1 bar, 2 short bar.
using TBarLineProps = std::array<uint8_t, 4>;

class TBarCode {
 public:
  TBarCode() = default;

  // Validates the code for the kind and encodes it with the current widths.
  std::string MakeBarcodeModules(TBarcodeKind Kind, StringView Code);
  // Width of a module character and its kind (0 space, 1 bar, 2 short bar);
  // "Invalid barcode" for a character outside the alphabet.
  int32_t GetModuleWidth(char Module, int32_t& Bar) const;
  // The sum of the widths of all modules of the encoded code.
  int32_t BarWidth(TBarcodeKind Kind, StringView Code);
  // The SVG drawing. x and y are accepted for callers and do not move the drawing;
  // an empty Width becomes the module width.
  String AsSVG(TBarcodeKind Kind, StringView Code, int32_t x, int32_t y, int32_t Height,
               StringView Width);
  // The SVG of a module string whose total width is W.
  String ModulesToSVG(std::string_view Modules, int32_t W, int32_t Height, StringView Width) const;

  int32_t BarUnit = 1;
  float BarRatio = 1.5f;
  TBarcodeChecksum CheckSum = TBarcodeChecksum::bsModule10;
  uint32_t BarColor = 0;
  uint32_t BackgroundColor = 0xFFFFFF;

 private:
  void SetWidths(TBarcodeKind Kind);
  int32_t SumWidths(std::string_view Modules) const;
  TBarLineProps M{};
};

// The kind named by Type ("bk" + Type, "-" removed, A-Z case ignored); false when
// Type names no kind.
bool TryBarcodeKindFromName(StringView Type, TBarcodeKind& Kind);
// The kind named by a barcode element's type ("bk" + type, "-" removed, A-Z case
// ignored); "auto" picks EAN-8, EAN-13 or Code 128 A by the code; anything else is
// Code 128 A.
TBarcodeKind BarcodeKindFromType(StringView Type, StringView Code);

}  // namespace ht

HT_ENUM_NAMES(ht::TBarcodeKind, u"bkCode25interleaved", u"bkCode25industrial", u"bkCode25matrix",
              u"bkCode39", u"bkCode39Extended", u"bkCode128A", u"bkCode128B", u"bkCode128C",
              u"bkCode93", u"bkCode93Extended", u"bkCodeMSI", u"bkCodePostNet", u"bkCodeCodabar",
              u"bkCodeEAN8", u"bkCodeEAN13", u"bkCodeUPC_A", u"bkCodeUPC_E0", u"bkCodeUPC_E1",
              u"bkCodeUPC_Supp2", u"bkCodeUPC_Supp5", u"bkCodeEAN128A", u"bkCodeEAN128B",
              u"bkCodeEAN128C");
HT_ENUM_NAMES(ht::TBarcodeChecksum, u"bsNone", u"bsModule10");
