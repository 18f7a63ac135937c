// Loading CFF programs (INDEXes, DICTs, charsets, encodings, FDSelect) and Type 1
// font programs into a TCFFFont.
#include "fonts/cff_font.h"

#include <algorithm>
#include <cmath>

#include "core/base/math.h"
#include "fonts/glyph_names.h"
#include "fonts/type1_reader.h"

namespace ht {

namespace {

// clang-format off
const char16_t* const kStandardStrings[391] = {
    u".notdef", u"space", u"exclam", u"quotedbl", u"numbersign", u"dollar", u"percent",
    u"ampersand", u"quoteright", u"parenleft", u"parenright", u"asterisk", u"plus", u"comma",
    u"hyphen", u"period", u"slash", u"zero", u"one", u"two", u"three", u"four", u"five", u"six",
    u"seven", u"eight", u"nine", u"colon", u"semicolon", u"less", u"equal", u"greater",
    u"question", u"at", u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L",
    u"M", u"N", u"O", u"P", u"Q", u"R", u"S", u"T", u"U", u"V", u"W", u"X", u"Y", u"Z",
    u"bracketleft", u"backslash", u"bracketright", u"asciicircum", u"underscore", u"quoteleft",
    u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l", u"m", u"n", u"o",
    u"p", u"q", u"r", u"s", u"t", u"u", u"v", u"w", u"x", u"y", u"z", u"braceleft", u"bar",
    u"braceright", u"asciitilde", u"exclamdown", u"cent", u"sterling", u"fraction", u"yen",
    u"florin", u"section", u"currency", u"quotesingle", u"quotedblleft", u"guillemotleft",
    u"guilsinglleft", u"guilsinglright", u"fi", u"fl", u"endash", u"dagger", u"daggerdbl",
    u"periodcentered", u"paragraph", u"bullet", u"quotesinglbase", u"quotedblbase",
    u"quotedblright", u"guillemotright", u"ellipsis", u"perthousand", u"questiondown", u"grave",
    u"acute", u"circumflex", u"tilde", u"macron", u"breve", u"dotaccent", u"dieresis", u"ring",
    u"cedilla", u"hungarumlaut", u"ogonek", u"caron", u"emdash", u"AE", u"ordfeminine", u"Lslash",
    u"Oslash", u"OE", u"ordmasculine", u"ae", u"dotlessi", u"lslash", u"oslash", u"oe",
    u"germandbls", u"onesuperior", u"logicalnot", u"mu", u"trademark", u"Eth", u"onehalf",
    u"plusminus", u"Thorn", u"onequarter", u"divide", u"brokenbar", u"degree", u"thorn",
    u"threequarters", u"twosuperior", u"registered", u"minus", u"eth", u"multiply",
    u"threesuperior", u"copyright", u"Aacute", u"Acircumflex", u"Adieresis", u"Agrave", u"Aring",
    u"Atilde", u"Ccedilla", u"Eacute", u"Ecircumflex", u"Edieresis", u"Egrave", u"Iacute",
    u"Icircumflex", u"Idieresis", u"Igrave", u"Ntilde", u"Oacute", u"Ocircumflex", u"Odieresis",
    u"Ograve", u"Otilde", u"Scaron", u"Uacute", u"Ucircumflex", u"Udieresis", u"Ugrave",
    u"Yacute", u"Ydieresis", u"Zcaron", u"aacute", u"acircumflex", u"adieresis", u"agrave",
    u"aring", u"atilde", u"ccedilla", u"eacute", u"ecircumflex", u"edieresis", u"egrave",
    u"iacute", u"icircumflex", u"idieresis", u"igrave", u"ntilde", u"oacute", u"ocircumflex",
    u"odieresis", u"ograve", u"otilde", u"scaron", u"uacute", u"ucircumflex", u"udieresis",
    u"ugrave", u"yacute", u"ydieresis", u"zcaron", u"exclamsmall", u"Hungarumlautsmall",
    u"dollaroldstyle", u"dollarsuperior", u"ampersandsmall", u"Acutesmall", u"parenleftsuperior",
    u"parenrightsuperior", u"twodotenleader", u"onedotenleader", u"zerooldstyle", u"oneoldstyle",
    u"twooldstyle", u"threeoldstyle", u"fouroldstyle", u"fiveoldstyle", u"sixoldstyle",
    u"sevenoldstyle", u"eightoldstyle", u"nineoldstyle", u"commasuperior", u"threequartersemdash",
    u"periodsuperior", u"questionsmall", u"asuperior", u"bsuperior", u"centsuperior",
    u"dsuperior", u"esuperior", u"isuperior", u"lsuperior", u"msuperior", u"nsuperior",
    u"osuperior", u"rsuperior", u"ssuperior", u"tsuperior", u"ff", u"ffi", u"ffl",
    u"parenleftinferior", u"parenrightinferior", u"Circumflexsmall", u"hyphensuperior",
    u"Gravesmall", u"Asmall", u"Bsmall", u"Csmall", u"Dsmall", u"Esmall", u"Fsmall", u"Gsmall",
    u"Hsmall", u"Ismall", u"Jsmall", u"Ksmall", u"Lsmall", u"Msmall", u"Nsmall", u"Osmall",
    u"Psmall", u"Qsmall", u"Rsmall", u"Ssmall", u"Tsmall", u"Usmall", u"Vsmall", u"Wsmall",
    u"Xsmall", u"Ysmall", u"Zsmall", u"colonmonetary", u"onefitted", u"rupiah", u"Tildesmall",
    u"exclamdownsmall", u"centoldstyle", u"Lslashsmall", u"Scaronsmall", u"Zcaronsmall",
    u"Dieresissmall", u"Brevesmall", u"Caronsmall", u"Dotaccentsmall", u"Macronsmall",
    u"figuredash", u"hypheninferior", u"Ogoneksmall", u"Ringsmall", u"Cedillasmall",
    u"questiondownsmall", u"oneeighth", u"threeeighths", u"fiveeighths", u"seveneighths",
    u"onethird", u"twothirds", u"zerosuperior", u"foursuperior", u"fivesuperior", u"sixsuperior",
    u"sevensuperior", u"eightsuperior", u"ninesuperior", u"zeroinferior", u"oneinferior",
    u"twoinferior", u"threeinferior", u"fourinferior", u"fiveinferior", u"sixinferior",
    u"seveninferior", u"eightinferior", u"nineinferior", u"centinferior", u"dollarinferior",
    u"periodinferior", u"commainferior", u"Agravesmall", u"Aacutesmall", u"Acircumflexsmall",
    u"Atildesmall", u"Adieresissmall", u"Aringsmall", u"AEsmall", u"Ccedillasmall",
    u"Egravesmall", u"Eacutesmall", u"Ecircumflexsmall", u"Edieresissmall", u"Igravesmall",
    u"Iacutesmall", u"Icircumflexsmall", u"Idieresissmall", u"Ethsmall", u"Ntildesmall",
    u"Ogravesmall", u"Oacutesmall", u"Ocircumflexsmall", u"Otildesmall", u"Odieresissmall",
    u"OEsmall", u"Oslashsmall", u"Ugravesmall", u"Uacutesmall", u"Ucircumflexsmall",
    u"Udieresissmall", u"Yacutesmall", u"Thornsmall", u"Ydieresissmall", u"001.000", u"001.001",
    u"001.002", u"001.003", u"Black", u"Bold", u"Book", u"Light", u"Medium", u"Regular", u"Roman",
    u"Semibold",
};
// Indexed by character code, so entry 65 is "A". The names in slots 0 to 31 lie outside the
// StandardEncoding codes: the named-encoding loop of AssignType1 starts at 32 to pass over them,
// while StandardGlyphName still returns them for codes below 32.
const char16_t* const kStandardEncodingNames[252] = {
    u"Lslash", u"lslash", u"Scaron", u"scaron", u"Zcaron", u"zcaron", u"brokenbar", u"Eth",
    u"eth", u"Yacute", u"yacute", u"Thorn", u"thorn", u"minus", u"multiply", u"onesuperior",
    u"twosuperior", u"threesuperior", u"onehalf", u"onequarter", u"threequarters", u"franc",
    u"Gbreve", u"gbreve", u"Idotaccent", u"Scedilla", u"scedilla", u"Cacute", u"cacute",
    u"Ccaron", u"ccaron", u"dcroat", u"space", u"exclam", u"quotedbl", u"numbersign", u"dollar",
    u"percent", u"ampersand", u"quoteright", u"parenleft", u"parenright", u"asterisk", u"plus",
    u"comma", u"hyphen", u"period", u"slash", u"zero", u"one", u"two", u"three", u"four", u"five",
    u"six", u"seven", u"eight", u"nine", u"colon", u"semicolon", u"less", u"equal", u"greater",
    u"question", u"at", u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L",
    u"M", u"N", u"O", u"P", u"Q", u"R", u"S", u"T", u"U", u"V", u"W", u"X", u"Y", u"Z",
    u"bracketleft", u"backslash", u"bracketright", u"asciicircum", u"underscore", u"quoteleft",
    u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l", u"m", u"n", u"o",
    u"p", u"q", u"r", u"s", u"t", u"u", u"v", u"w", u"x", u"y", u"z", u"braceleft", u"bar",
    u"braceright", u"asciitilde", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",
    u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",
    u"", u"", u"exclamdown", u"cent", u"sterling", u"fraction", u"yen", u"florin", u"section",
    u"currency", u"quotesingle", u"quotedblleft", u"guillemotleft", u"guilsinglleft",
    u"guilsinglright", u"fi", u"fl", u"", u"endash", u"dagger", u"daggerdbl", u"periodcentered",
    u"", u"paragraph", u"bullet", u"quotesinglbase", u"quotedblbase", u"quotedblright",
    u"guillemotright", u"ellipsis", u"perthousand", u"", u"questiondown", u"", u"grave", u"acute",
    u"circumflex", u"tilde", u"macron", u"breve", u"dotaccent", u"dieresis", u"", u"ring",
    u"cedilla", u"", u"hungarumlaut", u"ogonek", u"caron", u"emdash", u"", u"", u"", u"", u"",
    u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"AE", u"", u"ordfeminine", u"", u"",
    u"", u"", u"Lslash", u"Oslash", u"OE", u"ordmasculine", u"", u"", u"", u"", u"", u"ae", u"",
    u"", u"", u"dotlessi", u"", u"", u"lslash", u"oslash", u"oe", u"germandbls",
};
// clang-format on

constexpr int32_t kStandardStringCount = 391;

// The one exit for malformed data. Being noreturn, it lets the checks below stand as plain guards:
// whatever follows a check may rely on its condition.
[[noreturn]] void BadData() {
  throw EHtFontException(u"Incorrect CFF data");
}

// The Unicode value the glyph list gives a name (0 when it lists none).
uint16_t ListedUnicode(StringView Name) {
  TGlyphNameRec* rec = nullptr;
  return GlyphList().TryGetValue(Name, rec) && rec ? rec->Code : 0;
}

// Widens each byte to one UTF-16 unit of the same value, so byte 0xE9 becomes U+00E9. No
// multi-byte decoding takes place.
String BytesToString(const TBytes& B) {
  return String(B.begin(), B.end());
}

// The standard codes of the base and the accent of a Type 1 glyph program that ends in
// seac (its arguments written out before it); false for other programs.
bool SeacCodes(TCharstring P, int32_t& Base, int32_t& Accent) {
  // The last two bytes must be the escape 12 6. The loop then decodes what stands before them and
  // keeps the numbers pushed since the last operator. The program is not executed, so a computed
  // argument is not followed.
  const size_t n = P.size();
  if (n < 2 || P[n - 2] != 12 || P[n - 1] != 6) return false;
  std::vector<int32_t> numbers;
  for (size_t i = 0; i + 2 < n;) {
    const uint8_t b = P[i++];
    if (b >= 32 && b <= 246) {
      numbers.push_back(int32_t(b) - 139);
    } else if (b >= 247 && b <= 254) {
      if (i >= n) return false;
      // Two-byte numbers: 247 to 250 are positive and 251 to 254 negative. Bytes 247 0 give 108,
      // and bytes 254 255 give 3 * 256 + 255 + 108 = 1131, pushed as -1131.
      const int32_t v = (int32_t(b) - (b <= 250 ? 247 : 251)) * 256 + P[i++] + 108;
      numbers.push_back(b <= 250 ? v : -v);
    } else if (b == 255) {
      // A 32-bit big-endian integer follows. The length is tested first because the four bytes are
      // read directly from the program.
      if (i + 4 > n) return false;
      numbers.push_back(int32_t(uint32_t(P[i]) << 24 | uint32_t(P[i + 1]) << 16 |
                                uint32_t(P[i + 2]) << 8 | P[i + 3]));
      i += 4;
    } else {
      // An operator consumes its operands, so the numbers gathered so far cannot belong to seac.
      // Byte 12 starts a two-byte operator, whose second byte must be skipped or it would be
      // decoded as a number or operator of its own.
      if (b == 12) ++i;
      numbers.clear();
    }
  }
  // seac takes five arguments, of which the last two are the base code and the accent code. They
  // are taken from the end, so surplus numbers in front do no harm.
  if (numbers.size() < 5) return false;
  Base = numbers[numbers.size() - 2];
  Accent = numbers.back();
  return true;
}

}  // namespace

// An SID outside 0 to 390 gives an empty view. The others point into the static table, so the
// result stays valid for the life of the program.
StringView CFFStandardString(int32_t SID) {
  return SID >= 0 && SID < kStandardStringCount ? StringView(kStandardStrings[SID]) : StringView();
}

// A code outside 0 to 251 gives an empty name, which AssignType1's take ignores. Callers can
// therefore pass codes from a glyph program without checking their range.
StringView StandardGlyphName(int32_t Code) {
  return Code >= 0 && Code < 252 ? StringView(kStandardEncodingNames[Code]) : StringView();
}

// ---------------------------------------------------------------------------
// INDEX and DICT

namespace {

// Reads the offsets of an INDEX (relative to its data, from 0) and leaves the reader at
// its data; false for an empty INDEX.
bool ReadIndexOffsets(TOTFReader& S, std::vector<uint32_t>& Offsets) {
  // Cleared before the empty return, so a caller's vector holds no old offsets when the result is
  // false. On success it has one entry more than the INDEX has elements, the last being the end of
  // the data.
  Offsets.clear();
  if (S.Position() > S.Size()) BadData();
  const uint16_t count = S.ReadUInt16();
  if (count == 0) return false;  // an empty INDEX is two bytes
  const uint8_t offSize = S.ReadUInt8();
  if (offSize < 1 || offSize > 4) BadData();
  // The whole offset array must be present before it is decoded, since the loop below reads
  // through a raw pointer with no bounds check of its own.
  if (S.Remaining() / offSize < size_t(count) + 1) BadData();
  Offsets.resize(size_t(count) + 1);
  const uint8_t* p = S.Data() + S.Position();
  for (uint32_t& o : Offsets) {
    uint32_t v = 0;
    for (uint8_t k = 0; k < offSize; ++k) v = v << 8 | *p++;
    o = v;
  }
  S.Seek(S.Position() + Offsets.size() * offSize);
  const size_t left = S.Remaining();
  // Stored offsets count from 1. This test and the ascending order checked next keep the later
  // subtraction from wrapping, and the test of the last offset then bounds all the others. Stored
  // offsets 1, 4, 4, 9 become 0, 3, 3, 8: elements of 3, 0 and 5 bytes.
  if (Offsets[0] < 1) BadData();
  for (size_t i = 0; i < count; ++i)
    if (Offsets[i + 1] < Offsets[i]) BadData();
  if (size_t(Offsets[count]) - 1 > left) BadData();
  for (uint32_t& o : Offsets) --o;
  return true;
}

}  // namespace

// Copies each element into its own byte array. The reader ends just past the INDEX, also when it
// is empty, and LoadFromStream relies on this to read INDEXes that follow one another with no
// offsets between them.
TCFFIndex ReadIndex(TOTFReader& S) {
  TCFFIndex out;
  std::vector<uint32_t> offsets;
  if (!ReadIndexOffsets(S, offsets)) return out;
  const size_t count = offsets.size() - 1;
  const size_t dataStart = S.Position();
  out.reserve(count);
  const uint8_t* d = S.Data() + dataStart;
  for (size_t i = 0; i < count; ++i) out.emplace_back(d + offsets[i], d + offsets[i + 1]);
  S.Seek(dataStart + offsets[count]);
  return out;
}

// The variant for glyph programs, which keeps them in one block instead of one array per element.
// With View set, Out points into the reader's bytes, so those bytes must outlive Out or its next
// change to a copy.
void ReadIndex(TOTFReader& S, TCFFCharStrings& Out, bool View) {
  std::vector<uint32_t> offsets;
  if (!ReadIndexOffsets(S, offsets)) return Out.clear();
  const size_t dataStart = S.Position();
  Out.Assign(S.Data() + dataStart, offsets, View);
  S.Seek(dataStart + offsets.back());
}

// Program i occupies the bytes from FOffsets[i] to FOffsets[i + 1]. The list of offsets therefore
// starts with a 0 and is one longer than the number of programs; pushing 3 and then 5 bytes gives
// 0, 3, 8.
void TCFFCharStrings::push_back(TCharstring Program) {
  if (FView) {
    // A view becomes a copy before it grows.
    FData.assign(FView, FView + (FOffsets.empty() ? 0 : FOffsets.back()));
    FView = nullptr;
  }
  if (FOffsets.empty()) FOffsets.push_back(0);
  FData.insert(FData.end(), Program.begin(), Program.end());
  FOffsets.push_back(uint32_t(FData.size()));
}

// Dropping FView matters as much as emptying the vectors: a later push_back would otherwise take
// the old view for the current data.
void TCFFCharStrings::clear() {
  FData.clear();
  FView = nullptr;
  FOffsets.clear();
}

// Offsets must not be empty, as its first and last entries are read. ReadIndex calls this just for
// an INDEX with elements.
void TCFFCharStrings::Assign(const uint8_t* Data, const std::vector<uint32_t>& Offsets, bool View) {
  FOffsets = Offsets;
  const uint32_t first = FOffsets.front();
  // A view keeps the offsets as they came, relative to Data, even if the first is not 0. A copy
  // starts at the first program, so its offsets are shifted down by that amount: 2, 5, 9 become 0,
  // 3, 7.
  if (View) {
    FData.clear();
    FView = Data;
    return;
  }
  FView = nullptr;
  FData.assign(Data + first, Data + FOffsets.back());
  for (uint32_t& o : FOffsets) o -= first;
}

// Operands come before their operator in a DICT, so the last entry is always the one under
// construction: numbers are added to it, and an operator byte completes it and opens the next.
// Operands with no operator after them are dropped at the end.
TCFFDict ParseDict(const TBytes& Data) {
  TCFFDict dict(1);
  const size_t n = Data.size();
  size_t i = 0;
  // Reads past the end yield 0, so a number or escape cut off at the end of the data still
  // completes instead of failing.
  auto byte = [&]() -> uint32_t { return i < n ? Data[i++] : 0; };
  while (i < n) {
    const uint8_t b = Data[i++];
    // This refers into the last entry of dict. The emplace_back in the operator branch may move
    // the entries, so ops must not be used after it; the next turn binds it afresh.
    std::vector<double>& ops = dict.back().Operands;
    if (b <= 21 || (b >= 22 && b <= 27) || b == 31) {
      int32_t op = b;
      // Two-byte operators are keyed as 12 * 256 plus the second byte. Bytes 12 36 become 3072 +
      // 36, the form in which LoadFromStream looks them up.
      if (b == 12) op = 3072 + int32_t(byte());
      dict.back().Operator = op;
      dict.emplace_back();
    } else if (b >= 32 && b <= 246) {
      ops.push_back(int32_t(b) - 139);
    } else if (b >= 247 && b <= 250) {
      ops.push_back((int32_t(b) - 247) * 256 + int32_t(byte()) + 108);
    } else if (b >= 251 && b <= 254) {
      ops.push_back(-(int32_t(b) - 251) * 256 - int32_t(byte()) - 108);
    } else if (b == 28) {
      // The high byte is read in a statement of its own because C++ does not fix the order in
      // which the operands of | are evaluated. Bytes 28 255 156 give 0xFF9C, which the int16_t
      // cast turns into -100.
      const uint32_t hi = byte();
      ops.push_back(int16_t(uint16_t(hi << 8 | byte())));
    } else if (b == 29 || b == 255) {
      uint32_t v = 0;
      for (int k = 0; k < 4; ++k) v = v << 8 | byte();
      ops.push_back(int32_t(v));
    } else if (b == 30) {
      // A real number in nibbles, computed in single precision.
      float integer = 0, fraction = 0, scale = 1;
      int32_t exponent = 0;
      bool negative = false, negExp = false, inFraction = false, inExp = false, done = false;
      // Nibbles are digits or marks: A starts the fraction, B a positive and C a negative
      // exponent, E is the minus sign and F the end. Bytes 0xE1 0xA5 0xFF read as minus, 1, point,
      // 5, end: 1 + 5 / 10, negated to -1.5. Data that ends without F keeps the value read so far.
      while (!done && i < n) {
        const uint8_t v = Data[i++];
        for (uint8_t nib : {uint8_t(v >> 4), uint8_t(v & 15)}) {
          if (nib <= 9) {
            // The exponent is tested before the fraction because inFraction stays set once a point
            // was seen; in 1.5E2 the 2 must go to the exponent. The cap of 1000 keeps a long run
            // of exponent digits from overflowing the integer.
            if (inExp)
              exponent = std::min(exponent * 10 + nib, 1000);
            else if (inFraction) {
              scale *= 10;
              fraction += float(nib) / scale;
            } else
              integer = integer * 10 + float(nib);
          } else if (nib == 0xA) {
            inFraction = true;
          } else if (nib == 0xB || nib == 0xC) {
            inExp = true;
            negExp = nib == 0xC;
          } else if (nib == 0xE) {
            negative = true;
          } else if (nib == 0xF) {
            done = true;
            break;
          }
        }
      }
      float value = integer + fraction;
      // With the exponent as high as 1000 the result can be infinite, or not a number when the
      // mantissa is 0. Such operands stay in the DICT, so code that turns them into integers has
      // to check the range first, as DictInt does.
      if (exponent) value *= std::pow(10.0f, float(negExp ? -exponent : exponent));
      ops.push_back(negative ? -value : value);
    }
    // bytes 22..27 and 31 are operators above; 247..254 are numbers; nothing else remains
  }
  dict.pop_back();  // the trailing empty entry
  return dict;
}

// Searches from the back, so the last entry wins when an operator is repeated. The pointer refers
// into Dict and holds while Dict is unchanged; null means the operator is absent.
const TCFFDictValue* FindDictValue(const TCFFDict& Dict, int32_t Operator) {
  for (auto it = Dict.rbegin(); it != Dict.rend(); ++it)
    if (it->Operator == Operator) return &*it;
  return nullptr;
}

// Default stands for an absent operator and for a value that does not fit, while an operator
// without operands gives 0. Fractions round half to even: 2.5 gives 2 and 3.5 gives 4.
int32_t DictInt(const TCFFDict& Dict, int32_t Operator, int32_t Default) {
  const TCFFDictValue* v = FindDictValue(Dict, Operator);
  if (!v) return Default;
  if (v->Operands.empty()) return 0;
  const double d = v->Operands[0];
  // Written as a negated range test so that a value that is not a number fails it too and yields
  // Default; converting such a value to int32_t would be undefined.
  if (!(d > -2147483648.0 && d < 2147483647.0)) return Default;
  return int32_t(RoundHalfEven(d));
}

// ---------------------------------------------------------------------------
// TCFFFont

TCFFFont::TCFFFont() = default;

// The name is registered before the glyph is appended, while the size of Glyphs is still the new
// glyph's number. emplace keeps an existing entry, so the first glyph of a repeated name is the
// one FindGlyphByName returns.
void TCFFFont::AddGlyph(uint16_t Unicode, uint16_t Code, StringView Name, StringView Ligature) {
  if (!Name.empty()) GlyphNames.emplace(String(Name), int32_t(Glyphs.size()));
  Glyphs.push_back({Unicode, Code, String(Name), String(Ligature)});
}

int32_t TCFFFont::FindGlyphByName(StringView Name) const {
  auto it = GlyphNames.find(String(Name));
  // Glyph 0 is reported as -1, just like an unknown name, so callers cannot tell the two apart.
  if (it == GlyphNames.end() || it->second == 0) return -1;
  return it->second;
}

// Numbers below 391 name the shared standard strings and higher ones index the font's own, so 391
// is StringIndex[0]. StringIndex must be loaded first. A negative number, which LoadFromStream
// passes for a missing operator, gives an empty string.
String TCFFFont::StringOfSID(int32_t SID) const {
  if (SID < 0) return String();
  if (SID < kStandardStringCount) return String(CFFStandardString(SID));
  const size_t i = size_t(SID - kStandardStringCount);
  return i < StringIndex.size() ? BytesToString(StringIndex[i]) : String();
}

// FDSelect is sorted by First, and the range of a glyph is the last one starting at or before it.
// With ranges starting at 0 and 10, glyph 9 falls in the first and glyph 10 in the second. Without
// FDSelect, element 0 serves all glyphs. Null means there are no local subroutines; otherwise the
// pointer is into LocalSubrs.
const TPSSubroutines* TCFFFont::LocalSubrsForGlyph(int32_t Glyph) const {
  size_t element = 0;
  auto it = std::upper_bound(FDSelect.begin(), FDSelect.end(), Glyph,
                             [](int32_t g, const TCFFFDRange& r) { return g < r.First; });
  if (it != FDSelect.begin()) element = std::prev(it)->FD;
  if (element < LocalSubrs.size() && !LocalSubrs[element].empty()) return &LocalSubrs[element];
  return nullptr;
}

// The sum is kept in 64 bits, and the quotient drops its fraction. With no widths the divisor is
// 1, so the result is 0.
int32_t TCFFFont::AverageWidth() const {
  int64_t sum = 0;
  for (uint16_t w : Widths) sum += w;
  return int32_t(sum / int64_t(std::max<size_t>(Widths.size(), 1)));
}

void TCFFFont::LoadFromBytes(const TBytes& Bytes) {
  TOTFReader S(Bytes);
  LoadFromStream(S);
}

// The DICT entry gives the size and then the offset of the private DICT, counted from the start of
// the data. A DICT without this entry adds nothing to PrivateDicts, so positions there need not
// match Element; LocalSubrs is indexed by Element, which is what LocalSubrsForGlyph looks up.
void TCFFFont::ReadPrivate(TOTFReader& S, const TCFFDict& Dict, size_t Element) {
  const TCFFDictValue* p = FindDictValue(Dict, 18);
  if (!p || p->Operands.size() < 2) return;
  const double size = p->Operands[0], offset = p->Operands[1];
  // Checked in double before the casts, so negative, huge and not-a-number operands are rejected
  // while the comparison is still exact enough to be meaningful.
  if (!(size >= 0 && offset >= 0 && size + offset <= double(S.Size()))) BadData();
  const size_t at = size_t(offset);
  S.Seek(at);
  PrivateDicts.push_back(ParseDict(S.ReadBytes(size_t(size))));
  const TCFFDict& priv = PrivateDicts.back();
  if (FindDictValue(priv, 19)) {
    const int32_t subrs = DictInt(priv, 19, 0);
    // The offset of the local subroutines counts from the start of the private DICT, not of the
    // data: a private DICT at 500 with the value 40 has them at 540.
    if (subrs < 0 || size_t(subrs) + at > S.Size()) BadData();
    S.Seek(at + size_t(subrs));
    if (LocalSubrs.size() <= Element) LocalSubrs.resize(Element + 1);
    LocalSubrs[Element] = ReadIndex(S);
  }
}

// Builds the list of codes in glyph order. The leading 0 stands for glyph 0, which the table does
// not list, so the code of glyph g is at position g.
void TCFFFont::ReadEncoding(TOTFReader& S, size_t Offset) {
  S.Seek(Offset);
  const uint8_t format = S.ReadUInt8();
  const uint8_t count = S.ReadUInt8();
  if (format == 0) {
    if (S.Remaining() < count) BadData();
    EncodingCodes.push_back(0);
    for (uint8_t i = 0; i < count; ++i) EncodingCodes.push_back(S.ReadUInt8());
  } else if (format == 1) {
    if (S.Remaining() / 2 < count) BadData();
    EncodingCodes.push_back(0);
    for (uint8_t i = 0; i < count; ++i) {
      const uint32_t first = S.ReadUInt8(), left = S.ReadUInt8();
      // left is the number of codes after the first: first 65 with left 2 gives 65, 66 and 67. The
      // counter is wider than a byte, so a range reaching 255 still ends.
      for (uint32_t c = first; c <= first + left; ++c) EncodingCodes.push_back(uint16_t(c));
    }
  }
  // Other formats (also those with the supplement bit) add nothing.
}

// Creates the Glyphs entries. It needs CharStrings for the number of glyphs, StringIndex for the
// names, and IsCID and Charset already set, which fixes its place late in LoadFromStream.
void TCFFFont::ReadCharset(TOTFReader& S) {
  const size_t glyphs = CharStrings.size();
  if (Charset > 2) {
    if (size_t(Charset) >= S.Size()) BadData();
    S.Seek(size_t(Charset));
    const uint8_t format = S.ReadUInt8();
    std::vector<uint16_t> values;
    if (glyphs > 1) values.reserve(glyphs - 1);
    if (format == 0) {
      if (glyphs > 1 && S.Remaining() / 2 < glyphs - 1) BadData();
      for (size_t g = 1; g < glyphs; ++g) values.push_back(S.ReadUInt16());
    } else if (format == 1 || format == 2) {
      // Ranges are read until every glyph but the first has a value, and the last range is cut to
      // fit. With 5 glyphs, the ranges 34 to 35 and 66 to 75 give 34, 35, 66, 67. Each pass adds
      // at least one value or fails, so the loop ends.
      while (values.size() + 1 < glyphs) {
        if (S.Remaining() < size_t(format == 1 ? 3 : 4)) BadData();
        const uint32_t first = S.ReadUInt16();
        const uint32_t left = format == 1 ? S.ReadUInt8() : S.ReadUInt16();
        for (uint32_t v = first; v <= first + left && values.size() + 1 < glyphs; ++v)
          values.push_back(uint16_t(v));
      }
    } else {
      BadData();
    }
    Glyphs.reserve(values.size() + 1);
    if (!IsCID) GlyphNames.reserve(values.size() + 1);
    // The charset leaves out glyph 0, so it is added by hand. This keeps positions in Glyphs equal
    // to those in CharStrings.
    AddGlyph(0, 0, u".notdef", u"");
    for (uint16_t v : values) {
      if (IsCID) {
        // In a CID font the charset values are not string numbers. The value is stored as both
        // Unicode and code, and the glyph has no name.
        AddGlyph(v, v, u"", u"");
      } else if (v < kStandardStringCount) {
        const StringView name = CFFStandardString(v);
        AddGlyph(ListedUnicode(name), v, name, u"");
      } else if (size_t(v - kStandardStringCount) < StringIndex.size()) {
        const String name = BytesToString(StringIndex[size_t(v - kStandardStringCount)]);
        uint16_t code = 0;
        String text;
        // A name can stand for one character or for a string of several. In the second case the
        // glyph carries the text as its ligature and has Unicode 0.
        GlyphNameToUnicode(name, code, text);
        if (!text.empty())
          AddGlyph(0, v, name, text);
        else
          AddGlyph(code, v, name, u"");
      } else {
        AddGlyph(uint16_t(v + 31), v, u"", u"");
      }
    }
  } else if (Charset == 0) {
    // ISOAdobe: glyph i is standard string i.
    const size_t n = std::min<size_t>(kStandardStringCount, std::max<size_t>(glyphs, 1));
    // The table limits this to 391 entries, so a font with more glyphs has fewer Glyphs than
    // CharStrings. A font without glyph programs still gets .notdef.
    for (size_t i = 0; i < n; ++i) {
      const StringView name = CFFStandardString(int32_t(i));
      AddGlyph(ListedUnicode(name), uint16_t(i), name, u"");
    }
  }
  // The expert charsets (1, 2) give no entries.
}

// Follows the dependencies of the data: the INDEXes in sequence, then what the top DICT points to,
// then charset and names. The lists are added to without being cleared first, so the font object
// should be newly made.
void TCFFFont::LoadFromStream(TOTFReader& S) {
  IsCFF = true;
  S.Seek(4);  // the header
  NameIndex = ReadIndex(S);
  TopDictIndex = ReadIndex(S);
  if (!TopDictIndex.empty()) TopDict = ParseDict(TopDictIndex[0]);
  StringIndex = ReadIndex(S);
  GlobalSubrs = ReadIndex(S);
  // DICT offsets count from the start of the data. They are checked here because DictInt can
  // return a negative number or one beyond the end.
  auto seekTo = [&](int32_t Offset) {
    if (Offset < 0 || size_t(Offset) >= S.Size()) BadData();
    S.Seek(size_t(Offset));
  };
  if (FindDictValue(TopDict, 17)) {
    seekTo(DictInt(TopDict, 17, 0));
    ReadIndex(S, CharStrings, ViewCharStrings);
  }
  if (FindDictValue(TopDict, 3072 + 36)) {
    seekTo(DictInt(TopDict, 3072 + 36, 0));
    FDArray = ReadIndex(S);
    for (const TBytes& fd : FDArray) FDDicts.push_back(ParseDict(fd));
  }
  if (const TCFFDictValue* m = FindDictValue(TopDict, 3072 + 7); m && m->Operands.size() > 5)
    for (int k = 0; k < 6; ++k) FontMatrix[k] = float(m->Operands[size_t(k)]);
  ReadPrivate(S, TopDict, 0);
  // Each font DICT fills the LocalSubrs element of its own number, the same number FDSelect stores
  // for the glyphs. The call before it covers fonts whose private DICT hangs on the top DICT.
  for (size_t i = 0; i < FDDicts.size(); ++i) ReadPrivate(S, FDDicts[i], i);
  if (FindDictValue(TopDict, 3072 + 37)) {
    seekTo(DictInt(TopDict, 3072 + 37, 0));
    const uint8_t format = S.ReadUInt8();
    if (format == 3) {
      const uint16_t ranges = S.ReadUInt16();
      if (S.Remaining() / 3 < ranges) BadData();
      for (uint16_t r = 0; r < ranges; ++r) {
        const uint16_t first = S.ReadUInt16();
        // The glyph number is read in the line before, as it precedes the DICT number in the data.
        // Three bytes per range were checked above.
        FDSelect.push_back({first, S.ReadUInt8()});
      }
      // LocalSubrsForGlyph does a binary search, so the ranges must ascend. The sort is stable: of
      // two ranges with the same start, the later one in the data is the one found.
      std::stable_sort(
          FDSelect.begin(), FDSelect.end(),
          [](const TCFFFDRange& a, const TCFFFDRange& b) { return a.First < b.First; });
    } else if (format == 0) {
      if (S.Remaining() < CharStrings.size()) BadData();
      for (size_t g = 0; g < CharStrings.size(); ++g) {
        const uint8_t fd = S.ReadUInt8();
        // Format 0 has one byte per glyph, and runs of equal bytes are merged into ranges. Bytes 0
        // 0 1 1 0 become ranges starting at 0, 2 and 4. The cast is lossless because an INDEX
        // holds at most 65535 elements.
        if (FDSelect.empty() || FDSelect.back().FD != fd) FDSelect.push_back({uint16_t(g), fd});
      }
    }
  }
  if (!PrivateDicts.empty()) {
    defaultWidthX = int16_t(DictInt(PrivateDicts[0], 20, 0));
    nominalWidthX = int16_t(DictInt(PrivateDicts[0], 21, 0));
  }
  IsCID = FindDictValue(TopDict, 3072 + 34) != nullptr;
  const int32_t encoding = DictInt(TopDict, 16, 0);
  if (encoding > 2) {
    seekTo(encoding);
    ReadEncoding(S, size_t(encoding));
  }
  Charset = DictInt(TopDict, 15, 0);
  ReadCharset(S);
  CharstringType = DictInt(TopDict, 3072 + 6, 2);
  ItalicAngle = DictInt(TopDict, 3072 + 2, 0);
  UnderlinePosition = DictInt(TopDict, 3072 + 3, -100);
  UnderlineThickness = DictInt(TopDict, 3072 + 4, 50);
  FontName = NameIndex.empty() ? String() : BytesToString(NameIndex[0]);
  // The default of -1 makes a missing operator an empty string; a default of 0 would name the
  // first standard string, .notdef. The same holds for the names below.
  version = StringOfSID(DictInt(TopDict, 0, -1));
  Notice = StringOfSID(DictInt(TopDict, 1, -1));
  FullName = StringOfSID(DictInt(TopDict, 2, -1));
  FamilyName = StringOfSID(DictInt(TopDict, 3, -1));
  Copyright = StringOfSID(DictInt(TopDict, 3072 + 0, -1));
  Weight = StringOfSID(DictInt(TopDict, 4, -1));
  isFixedPitch = DictInt(TopDict, 3072 + 1, 0) != 0;
}

// ---------------------------------------------------------------------------
// Type 1

void TCFFFont::LoadType1(const TBytes& Bytes) {
  // The direct reader is tried first, and when it returns false the interpreter runs on the same
  // stripped bytes. Both fill a TType1Parts, so AssignType1 serves either path.
  const TBytes program = StripPfbSegments(Bytes);
  TType1Parts parts;
  if (ReadType1Parts(program, parts)) {
    AssignType1(parts);
    return;
  }
  LoadType1Interpreted(program);
}

void TCFFFont::LoadType1Interpreted(const TBytes& Bytes) {
  TType1Parts parts;
  InterpretType1Parts(Bytes, parts);
  AssignType1(parts);
  // Set last because AssignType1 resets the flag to false.
  Type1Interpreted = true;
}

// Glyph numbers follow from the order in which glyphs are taken, not from the order of the
// programs in the font. The glyph programs, subroutines and glyph names are copied, while byName
// refers to the names in P and lives no longer than this call.
void TCFFFont::AssignType1(const TType1Parts& P) {
  IsCFF = false;
  Type1Interpreted = false;
  GlyphNames.clear();
  // The glyph program of each name (a later one of a name wins), and the glyph it got.
  std::unordered_map<StringView, size_t> byName;
  byName.reserve(P.CharStrings.size());
  for (size_t i = 0; i < P.CharStrings.size(); ++i)
    byName.insert_or_assign(StringView(P.CharStrings[i].first), i);
  // Indexed like P.CharStrings and shared by all the calls of take, so a glyph reached by its code
  // and again as part of an accented character gets one number.
  std::vector<bool> taken(P.CharStrings.size(), false);
  // Gives the glyph of the name the next glyph number, once.
  auto take = [&](StringView Name, uint16_t Code) {
    if (Name.empty()) return;
    const auto it = byName.find(Name);
    // Names without a program are skipped silently, since an encoding may list them. A name at
    // codes 32 and 160 gives one glyph with code 32, as the first call wins.
    if (it == byName.end() || taken[it->second]) return;
    taken[it->second] = true;
    // CharStrings and Glyphs must grow together, one entry each per call, or programs and names
    // would no longer match by number.
    CharStrings.push_back(P.CharStrings[it->second].second);
    uint16_t unicode = 0;
    String text;
    GlyphNameToUnicode(Name, unicode, text);
    if (!text.empty()) unicode = 0;
    AddGlyph(unicode, Code, Name, text);
  };
  if (P.CharStrings.empty()) {
    // no glyph programs: no glyphs
  } else if (P.Encoding) {
    const std::vector<String>& codes = *P.Encoding;
    for (size_t c = 0; c < codes.size() && c <= 0xFFFF; ++c) take(codes[c], uint16_t(c));
    // The parts of the accented characters, which the encoding need not list (a
    // subset's lists only the codes drawn).
    const size_t encoded = CharStrings.size();
    // The bound is fixed beforehand, so the parts appended here are not searched in turn. The
    // codes are copied into base and accent before take adds to CharStrings, which may move the
    // program they came from.
    for (size_t g = 0; g < encoded; ++g) {
      int32_t base = 0, accent = 0;
      if (!SeacCodes(CharStrings[g], base, accent)) continue;
      take(StandardGlyphName(base), 0);
      take(StandardGlyphName(accent), 0);
    }
  } else {
    // A named encoding: .notdef first, StandardEncoding's codes next, then every other
    // glyph program by name.
    take(u".notdef", 0);
    for (int32_t c = 32; c < 252; ++c) take(StandardGlyphName(c), uint16_t(c));
    std::vector<StringView> rest;
    for (const auto& [name, index] : byName)
      if (!taken[index]) rest.push_back(name);
    // byName is unordered, so without the sort the numbers of these glyphs would depend on the
    // hash order and could differ between builds.
    std::sort(rest.begin(), rest.end());
    for (StringView n : rest) take(n, 0);
  }
  if (!P.Subrs.empty()) {
    LocalSubrs.assign(1, {});
    LocalSubrs[0].reserve(P.Subrs.size());
    for (TCharstring s : P.Subrs) LocalSubrs[0].emplace_back(s.begin(), s.end());
  }
  // The OtherSubrs procedures take the place of the global subroutines, which Type 1 does not
  // have; the Subrs above fill local element 0, where LocalSubrsForGlyph finds them for all
  // glyphs.
  for (TCharstring s : P.OtherSubrs) GlobalSubrs.emplace_back(s.begin(), s.end());
  if (P.Info) {
    auto num = [](double D, double Default) {
      // The range test also fails for a value that is not a number, which then gives the default
      // instead of an undefined conversion.
      return D > -32768.0 && D < 32768.0 ? int32_t(RoundHalfEven(D)) : int32_t(Default);
    };
    ItalicAngle = num(P.Info->ItalicAngle, 0);
    UnderlinePosition = num(P.Info->UnderlinePosition, -100);
    UnderlineThickness = num(P.Info->UnderlineThickness, 50);
    FamilyName = P.Info->FamilyName;
    FullName = P.Info->FullName;
    Notice = P.Info->Notice;
    Weight = P.Info->Weight;
    version = P.Info->version;
    Copyright = P.Info->Copyright;
  }
  // A matrix whose first element is infinite, not a number, zero or negative is ignored, and
  // FontMatrix keeps what it held before.
  if (P.FontMatrix && std::isfinite((*P.FontMatrix)[0]) && (*P.FontMatrix)[0] > 0)
    std::copy_n(P.FontMatrix->begin(), 6, FontMatrix);
  FontName = P.FontName;
  if (EncodingCodes.empty()) EncodingName = P.EncodingName;
}

}  // namespace ht
