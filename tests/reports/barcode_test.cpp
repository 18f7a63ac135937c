#include "reports/barcodes/barcode.h"

#include <gtest/gtest.h>

#include <string>

using namespace ht;

namespace {

// Module string as 1 (bar) / 0 (space) per module, with the default widths.
std::string Bits(std::string_view modules) {
  std::string r;
  for (char m : modules) {
    int w = 1;
    if (m == '1' || m == '6' || m == 'B') w = 2;
    if (m == '2' || m == '7' || m == 'C') w = 3;
    if (m == '3' || m == '8' || m == 'D') w = 4;
    r.append(size_t(w), (m >= '5') ? '1' : '0');
  }
  return r;
}

std::string Strip(std::string s) {
  std::erase(s, ' ');
  return s;
}

}  // namespace

TEST(Barcode, Ean13ComputesOrKeepsCheckDigit) {
  const std::string want = Strip(
      "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 1011100 "
      "1001110 1000100 101");
  EXPECT_EQ(Bits(EncodeEAN13(u"590123412345", TBarcodeChecksum::bsModule10)), want);
  EXPECT_EQ(Bits(EncodeEAN13(u"5901234123457", TBarcodeChecksum::bsModule10)), want);
  EXPECT_EQ(Bits(EncodeEAN13(u"5901234123457", TBarcodeChecksum::bsNone)), want);
  EXPECT_EQ(want.size(), 95u);
}

TEST(Barcode, SameSymbolPairs) {
  using K = TBarcodeKind;
  struct Case {
    K kind;
    const char16_t* a;
    const char16_t* b;
  } cases[] = {
      {K::bkCodeEAN8, u"1234567", u"12345670"},
      {K::bkCodeEAN13, u"460000000000", u"4600000000008"},
      {K::bkCodeUPC_E0, u"425261", u"0425261"},  // padded to seven, check put after six
  };
  TBarCode bc;
  for (const Case& c : cases)
    EXPECT_EQ(bc.MakeBarcodeModules(c.kind, c.a), bc.MakeBarcodeModules(c.kind, c.b))
        << EnumName(c.kind).size();
}

TEST(Barcode, CheckCharacters) {
  EXPECT_EQ(AppendModulo10Check(u"590123412345"), u"5901234123457");
  EXPECT_EQ(AppendModulo10Check(u"1234567"), u"12345670");
  EXPECT_EQ(AppendModulo10Check(u"03600029145"), u"036000291452");
  EXPECT_THROW(AppendModulo10Check(u"12A"), EConvertError);
  // Add-on check: the last character stands for the check digit.
  EXPECT_EQ(AppendSupplementCheck(u"524990"), u"524993");
  EXPECT_EQ(PadLeftZeros(u"12", 5), u"00012");
  EXPECT_EQ(PadLeftZeros(u"123456", 5), u"123456");
  EXPECT_EQ(WidthsToModules("1234"), "5173");
}

TEST(Barcode, UpcECheckDigitIsTheExpandedNumbers) {
  // 425261 stands for the UPC-A number 04210000526, whose check digit is 4: parity
  // row 4 (EoEEoo), where a check over the six digits alone would give 0 (EEEooo).
  const std::string m = EncodeUPCE0(u"4252614", TBarcodeChecksum::bsModule10);
  EXPECT_EQ(m, EncodeUPCE0(u"4252614", TBarcodeChecksum::bsNone));
  EXPECT_NE(m, EncodeUPCE0(u"4252610", TBarcodeChecksum::bsNone));
  // Number system 1: check digit 1 (14210000526), row EEoEoo with the parities
  // swapped, so the first digit is odd.
  EXPECT_EQ(EncodeUPCE1(u"4252611", TBarcodeChecksum::bsModule10).substr(3, 4), "0526");
}

TEST(Barcode, Code39SkipsUnknownAndAddsMod43) {
  // Start, A, -, 1, check "4", stop: the lower-case b is skipped.
  const std::string with = EncodeCode39(u"Ab-1", true);
  const std::string plain = EncodeCode39(u"A-14", false);
  EXPECT_EQ(with, plain);
  EXPECT_EQ(with.substr(0, 10), "5150606050");  // "*" and its gap
  EXPECT_EQ(EncodeCode39Extended(u"a", false), EncodeCode39(u"+A", false));
  EXPECT_EQ(EncodeCode39Extended(u"\u0416", false), EncodeCode39(u"", false));
}

TEST(Barcode, Code128Sets) {
  // Set C pairs 01 23 45: start C (105) + 1*1 + 23*2 + 45*3 = 287, check 81.
  const std::string c = EncodeCode128(u"12345", TBarcodeKind::bkCode128C, TBarcodeChecksum::bsNone);
  EXPECT_EQ(c, WidthsToModules("211232"
                               "222122"
                               "312131"
                               "113123"
                               "121142"
                               "2331112"));
  // Lower case is not in set A: three spaces.
  EXPECT_EQ(EncodeCode128(u"abc", TBarcodeKind::bkCode128A, TBarcodeChecksum::bsNone),
            EncodeCode128(u"   ", TBarcodeKind::bkCode128A, TBarcodeChecksum::bsNone));
  // Characters past the table are spaces too.
  EXPECT_EQ(EncodeCode128(u"\u00CBX", TBarcodeKind::bkCode128B, TBarcodeChecksum::bsNone),
            EncodeCode128(u" X", TBarcodeKind::bkCode128B, TBarcodeChecksum::bsNone));
  // No data: start A, check 103 % 103 = 0 (a space), stop.
  EXPECT_EQ(EncodeCode128(u"", TBarcodeKind::bkCode128A, TBarcodeChecksum::bsNone),
            WidthsToModules("211412"
                            "212222"
                            "2331112"));
  EXPECT_THROW(EncodeCode128(u"1", TBarcodeKind::bkCodeEAN13, TBarcodeChecksum::bsNone),
               EBarcodeException);
  // GS1-128 with the modulo-10 digit in the data, behind FNC1.
  EXPECT_EQ(EncodeCode128(u"0101234", TBarcodeKind::bkCodeEAN128C, TBarcodeChecksum::bsModule10),
            EncodeCode128(u"F101012347", TBarcodeKind::bkCode128C, TBarcodeChecksum::bsNone));
  EXPECT_THROW(EncodeCode128(u"A1", TBarcodeKind::bkCodeEAN128B, TBarcodeChecksum::bsModule10),
               EConvertError);
}

TEST(Barcode, Code93Checks) {
  // "TEST93": C = 29 ("T"), K = 21 ("L").
  EXPECT_EQ(EncodeCode93(u"TEST93"), WidthsToModules("111141"
                                                     "211221"
                                                     "221211"
                                                     "211122"
                                                     "211221"
                                                     "141111"
                                                     "111411"
                                                     "113121"
                                                     "121311"
                                                     "1111411"));
  EXPECT_THROW(EncodeCode93(u"abc"), EBarcodeException);
  EXPECT_EQ(EncodeCode93Extended(u"a"), EncodeCode93(u"}A"));
}

TEST(Barcode, LengthsAndPatterns) {
  EXPECT_EQ(Encode25Interleaved(u"1234").size(), 27u);
  EXPECT_EQ(Encode25Interleaved(u"123"), Encode25Interleaved(u"0123"));
  const std::string post = EncodePostNet(u"12345");
  EXPECT_EQ(post.size(), 53u);
  EXPECT_EQ(post.substr(0, 12), "51A1A1A15151");
  // MSI 1234: check digit 4.
  EXPECT_EQ(EncodeMSI(u"1234"),
            "60"
            "51515160"
            "51516051"
            "51516060"
            "51605151"
            "51605151"
            "515");
  // Odd lengths double the digits aligned with the last one: 80523 gives 4.
  EXPECT_EQ(EncodeMSI(u"80523").substr(2 + 5 * 8, 8), "51605151");
  // Check digit without overflow for long codes (the doubled number has 20 digits).
  EXPECT_NO_THROW(EncodeMSI(u"9999999999999999999999999999999999999999"));
}

// A code the symbol cannot show whole is refused, never printed cut or with
// characters left out; the longest codes each symbol holds still encode.
TEST(Barcode, CodesTheSymbolCannotHoldAreRefused) {
  using K = TBarcodeKind;
  struct Case {
    K kind;
    const char16_t* code;
    bool ok;
  } cases[] = {
      {K::bkCodeEAN8, u"12345670", true},       {K::bkCodeEAN8, u"123456701", false},
      {K::bkCodeEAN13, u"5901234123457", true}, {K::bkCodeEAN13, u"59012341234579", false},
      {K::bkCodeUPC_A, u"036000291452", true},  {K::bkCodeUPC_A, u"0360002914521", false},
      {K::bkCodeUPC_E0, u"4252614", true},      {K::bkCodeUPC_E0, u"04252614", false},
      {K::bkCodeUPC_E1, u"4252611", true},      {K::bkCodeUPC_E1, u"14252611", false},
      {K::bkCodeUPC_Supp2, u"53", true},        {K::bkCodeUPC_Supp2, u"534", false},
      {K::bkCodeUPC_Supp5, u"52495", true},     {K::bkCodeUPC_Supp5, u"524950", false},
      {K::bkCodeCodabar, u"A40156B", true},     {K::bkCodeCodabar, u"40156-$:/.+", true},
      {K::bkCodeCodabar, u"1x", false},         {K::bkCodeCodabar, u"40 156", false},
      {K::bkCodeCodabar, u"a40156", false},     {K::bkCodeCodabar, u"\u0661", false},
  };
  for (const TBarcodeChecksum check : {TBarcodeChecksum::bsModule10, TBarcodeChecksum::bsNone})
    for (const Case& c : cases) {
      TBarCode bc;
      bc.CheckSum = check;
      const std::string what = StringToUtf8(EnumName(c.kind)) + " " + StringToUtf8(c.code);
      if (c.ok) {
        EXPECT_NO_THROW(bc.MakeBarcodeModules(c.kind, c.code)) << what;
        continue;
      }
      try {
        bc.MakeBarcodeModules(c.kind, c.code);
        ADD_FAILURE() << what << " was encoded";
      } catch (const EBarcodeException& e) {
        EXPECT_EQ(e.Message(), u"Invalid barcode: " + String(c.code)) << what;
      }
    }
}

// A code that carries its own check digit must carry the right one: the symbol
// would stand for another code (for EAN one no scanner reads). Without the check
// option the digits are taken as they are.
TEST(Barcode, AWrongCheckDigitIsRefused) {
  using K = TBarcodeKind;
  struct Case {
    K kind;
    const char16_t* code;
  } cases[] = {
      {K::bkCodeEAN8, u"12345671"},        {K::bkCodeEAN13, u"5901234123458"},
      {K::bkCodeEAN13, u"4600000000006"},  {K::bkCodeUPC_A, u"036000291459"},
      {K::bkCodeUPC_E0, u"4252610"},       {K::bkCodeUPC_E1, u"4252614"},
  };
  for (const Case& c : cases) {
    const std::string what = StringToUtf8(EnumName(c.kind)) + " " + StringToUtf8(c.code);
    TBarCode bc;
    try {
      bc.MakeBarcodeModules(c.kind, c.code);
      ADD_FAILURE() << what << " was encoded";
    } catch (const EBarcodeException& e) {
      EXPECT_EQ(e.Message(), u"Invalid barcode: " + String(c.code)) << what;
    }
    bc.CheckSum = TBarcodeChecksum::bsNone;
    EXPECT_NO_THROW(bc.MakeBarcodeModules(c.kind, c.code)) << what;
  }
}

// An empty code stands for no goods: no symbol of any kind is drawn for it.
TEST(Barcode, AnEmptyCodeIsRefused) {
  TBarCode bc;
  for (int k = 0; k < BarcodeKindCount; ++k) {
    try {
      bc.AsSVG(TBarcodeKind(k), u"", 0, 0, 20, u"");
      ADD_FAILURE() << StringToUtf8(EnumName(TBarcodeKind(k))) << " drew an empty code";
    } catch (const EBarcodeException& e) {
      EXPECT_EQ(e.Message(), u"Invalid barcode: ");
    }
  }
}

TEST(Barcode, ElementSvgOfEan13) {
  TBarCode bc;
  const String svg =
      bc.AsSVG(BarcodeKindFromType(u"auto", u"4600000000008"), u"4600000000008", 0, 0, 20, u"");
  EXPECT_TRUE(svg.starts_with(
      u"<svg preserveaspectratio=\"none\" viewbox=\"0 0 95 20\" width=\"95\" height=\"20\" "
      u"shape-rendering=\"crispEdges\"><path fill=\"black\" stroke=\"none\" d=\"M0 0 h1 v"));
  EXPECT_TRUE(svg.ends_with(u"z\"/></svg>"));
}

TEST(Barcode, Code128Svg) {
  TBarCode bc;
  EXPECT_EQ(bc.BarWidth(TBarcodeKind::bkCode128A, u"1"), 46);
  const String svg = bc.AsSVG(TBarcodeKind::bkCode128A, u"1", 0, 0, 20, u"");
  EXPECT_NE(svg.find(u"d=\"M0 0 h2 v20 h-2 zM3 0 h1 v20 h-1 z"), String::npos);
  EXPECT_NE(svg.find(u"viewbox=\"0 0 46 20\""), String::npos);
}

TEST(Barcode, ModulesToSvgShortBars) {
  TBarCode bc;
  bc.MakeBarcodeModules(TBarcodeKind::bkCodePostNet, u"1");
  EXPECT_EQ(bc.ModulesToSVG("5160", 6, 20, u"6"),
            u"<svg preserveaspectratio=\"none\" viewbox=\"0 0 6 20\" width=\"6\" height=\"20\" "
            u"shape-rendering=\"crispEdges\"><path fill=\"black\" stroke=\"none\" d=\"M0 0 h1 v20 "
            u"h-1 zM3 0 h2 v20 h-2 z\"/></svg>");
  EXPECT_NE(bc.ModulesToSVG("A", 1, 20, u"1").find(u"M0 12 h1 v20 h-1 z"), String::npos);
  // A width from a template cannot end its attribute.
  EXPECT_NE(bc.ModulesToSVG("5", 1, 20, u"1\" onload=\"x").find(u"width=\"1&quot; onload"),
            String::npos);
}

TEST(Barcode, KindFromType) {
  using K = TBarcodeKind;
  struct Case {
    const char16_t* type;
    const char16_t* code;
    K kind;
  } cases[] = {
      {u"CodeEAN13", u"1", K::bkCodeEAN13},
      {u"codeean13", u"1", K::bkCodeEAN13},
      {u"code-ean-13", u"1", K::bkCodeEAN13},
      {u"EAN13", u"1", K::bkCode128A},
      {u"AUTO", u"1", K::bkCode128A},
      {u"auto", u"1234567", K::bkCodeEAN8},
      {u"auto", u"", K::bkCodeEAN8},
      {u"auto", u"123456789", K::bkCodeEAN13},
      {u"auto", u"12345678901234", K::bkCode128A},
      {u"auto", u"ABC-123", K::bkCode128A},
      // Set A has no lower case: "auto" takes set B for it (not with control codes).
      {u"auto", u"abc-123", K::bkCode128B},
      {u"auto", u"Sku~1", K::bkCode128B},
      {u"auto", u"a\tb", K::bkCode128A},
      {u"", u"1", K::bkCode128A},
      {u"Code-UPC_E1", u"1", K::bkCodeUPC_E1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BarcodeKindFromType(c.type, c.code), c.kind) << StringToUtf8(c.type);
}

TEST(Barcode, DigitOnlyKindsRejectOtherCharacters) {
  TBarCode bc;
  try {
    bc.MakeBarcodeModules(TBarcodeKind::bkCodeEAN13, u"12A");
    FAIL();
  } catch (const EBarcodeException& e) {
    EXPECT_EQ(e.Message(), u"Invalid barcode: 12A");
  }
  EXPECT_THROW(bc.MakeBarcodeModules(TBarcodeKind(40), u"1"), EBarcodeException);
  // The encoders check their input themselves too.
  EXPECT_THROW(EncodeEAN13(u"12A", TBarcodeChecksum::bsNone), EBarcodeException);
  EXPECT_THROW(Encode25Interleaved(u"x1"), EBarcodeException);
  EXPECT_THROW(EncodeUPCE0(u"\u0660", TBarcodeChecksum::bsNone), EBarcodeException);
}

TEST(Barcode, RatioIsClampedAndKept) {
  TBarCode bc;
  bc.BarRatio = 3.5f;
  bc.MakeBarcodeModules(TBarcodeKind::bkCodeEAN13, u"1");
  EXPECT_EQ(bc.BarRatio, 3.0f);
  int32_t bar;
  EXPECT_EQ(bc.GetModuleWidth('1', bar), 3);
  EXPECT_EQ(bc.GetModuleWidth('8', bar), 6);
  EXPECT_EQ(bar, 1);
  bc.BarRatio = 1.0f;
  bc.MakeBarcodeModules(TBarcodeKind::bkCode25matrix, u"1");
  EXPECT_EQ(bc.BarRatio, 2.25f);
  EXPECT_EQ(bc.GetModuleWidth('6', bar), 2);
  EXPECT_THROW(bc.GetModuleWidth('4', bar), EBarcodeException);
}

TEST(Barcode, EveryKindEncodesEveryDigitString) {
  using K = TBarcodeKind;
  // The EAN and UPC symbols hold a fixed number of digits (longer codes are refused).
  auto holds = [](K kind, size_t length) {
    switch (kind) {
      case K::bkCodeUPC_Supp2:
        return length <= 2;
      case K::bkCodeUPC_Supp5:
        return length <= 5;
      case K::bkCodeUPC_E0:
      case K::bkCodeUPC_E1:
        return length <= 7;
      case K::bkCodeEAN8:
        return length <= 8;
      default:
        return true;
    }
  };
  TBarCode bc;
  for (int k = 0; k < BarcodeKindCount; ++k)
    for (const std::u16string code : {u"0", u"12", u"12345", u"123456789"}) {
      if (!holds(K(k), code.size())) continue;
      const std::string m = bc.MakeBarcodeModules(TBarcodeKind(k), code);
      EXPECT_FALSE(m.empty());
      EXPECT_EQ(m.find_first_not_of("01235678ABCD"), std::string::npos);
    }
}
