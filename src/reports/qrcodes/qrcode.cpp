// QR code encoding: segments, bit stream, version and level choice, Reed-Solomon
// codewords and their interleaving.
#include "reports/qrcodes/qrcode.h"

#include <array>
#include <climits>
#include <mutex>

#include "core/encoding/codepage.h"

namespace ht {

namespace {

// Indexed by level in the order L, M, Q, H and by version (column 0 unused).
constexpr int8_t kEccCodewordsPerBlock[4][41] = {
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}};
// Indexed like the table above, and the two must stay in step: their product is the number of
// error correction codewords. Version 5 at level Q has 4 blocks of 18, so 72 codewords.
constexpr int8_t kNumErrorCorrectionBlocks[4][41] = {
    {-1, 1, 1, 1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7, 8,
     8,  9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81}};

// Row of the capacity tables for a level.
int TableRow(TQRCodeEcc e) {
  // Maps the enumerators by name, so the row order of the tables does not depend on their numeric
  // values. A value outside the four falls through to the medium row.
  switch (e) {
    case TQRCodeEcc::eccLow:
      return 0;
    case TQRCodeEcc::eccMedium:
      return 1;
    case TQRCodeEcc::eccQuartile:
      return 2;
    case TQRCodeEcc::eccHigh:
      return 3;
  }
  return 1;
}

constexpr std::string_view kAlphanumericCharset = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

// Value of a character in the alphanumeric set, -1 outside it.
const std::array<int8_t, 91>& AlphanumericTable() {
  // The size 91 covers the codes 0 to 90, and 90 is 'Z', the highest code in the set. A
  // character's value is its position in the string, so 'A' is 10 and ':' is 44.
  static const std::array<int8_t, 91> table = [] {
    std::array<int8_t, 91> t;
    t.fill(-1);
    for (size_t i = 0; i < kAlphanumericCharset.size(); ++i)
      t[size_t(kAlphanumericCharset[i])] = int8_t(i);
    return t;
  }();
  return table;
}

int AlphanumericValue(Char c) {
  // The bound keeps the index inside the table; lower-case letters start at 97 and therefore give
  // -1.
  return c < 91 ? AlphanumericTable()[c] : -1;
}

[[noreturn]] void InvalidValue() {
  throw EArgumentInvalidQRCodeGenLibException(u"Invalid value");
}

}  // namespace

// ---------------------------------------------------------------------------------
// TBitBuffer

void TBitBuffer::InitBitBuffer() {
  // The words must start at zero, since appending mostly ORs bits in. The size must not be zero
  // either, because Reserve grows the buffer by doubling.
  FData.assign(64, 0);
  FBitLength = 0;
  FBitBufferInitialized = true;
}

void TBitBuffer::CheckInitialized() const {
  if (!FBitBufferInitialized)
    throw EInvalidOperationQRCodeGenLibException(u"BitBuffer not initialized");
}

void TBitBuffer::Reserve(int64_t Bits) {
  // The length is computed in 64 bits by the callers and refused here before it could overflow the
  // 32-bit FBitLength.
  if (Bits > INT32_MAX) throw EInvalidOperationQRCodeGenLibException(u"Maximum length reached");
  size_t words = FData.size();
  while (int64_t(words) * 32 < Bits) words *= 2;
  if (words != FData.size()) FData.resize(words, 0);
}

void TBitBuffer::AppendBits(uint32_t AValue, int32_t ALength) {
  CheckInitialized();
  // Bits above ALength are refused rather than cut off. The limit is 31 because shifting a 32-bit
  // value by 32 is undefined; a length of 0 is accepted only with the value 0.
  if (ALength < 0 || ALength > 31 || (AValue >> ALength) != 0)
    throw EArgumentOutOfRangeQRCodeGenLibException(u"Value out of range");
  Reserve(int64_t(FBitLength) + ALength);
  // Bits go in from the most significant end: bit 0 of the buffer is the top bit of word 0. With
  // FBitLength at 33, the next bit lands in word 1, shifted left by 30.
  for (int32_t i = ALength - 1; i >= 0; --i, ++FBitLength)
    FData[size_t(FBitLength) >> 5] |= int32_t(((AValue >> i) & 1u) << (31 - (FBitLength & 31)));
}

// Appends the first ALength bits of packed words, laid out as in FData. AValues may be longer than
// needed, which lets segments pass on a whole buffer with its unused words.
void TBitBuffer::AppendBits(const TQRCodeGenLibInt32Array& AValues, int32_t ALength) {
  CheckInitialized();
  if (ALength < 0 || int64_t(ALength) > int64_t(AValues.size()) * 32)
    throw EArgumentOutOfRangeQRCodeGenLibException(u"Value out of range");
  const int32_t whole = ALength / 32, tail = ALength % 32;
  // Shifting out the used bits must leave zero. Otherwise the aligned copy below would leave stray
  // ones behind the end, and later appends would OR into them.
  if (tail > 0 && (uint32_t(AValues[size_t(whole)]) << tail) != 0)
    throw EArgumentInvalidQRCodeGenLibException(u"Last word must have low bits clear");
  Reserve(int64_t(FBitLength) + ALength);
  const int32_t shift = FBitLength % 32;
  // At a word boundary whole words can be copied, the partly used last one included, since its
  // spare bits are known to be zero.
  if (shift == 0) {
    const size_t at = size_t(FBitLength) / 32;
    for (int32_t i = 0; i < whole + (tail > 0); ++i) FData[at + size_t(i)] = AValues[size_t(i)];
    FBitLength += ALength;
    return;
  }
  // Off a boundary each word is split over two. With shift 4, its upper 28 bits fill the current
  // word and its lower 4 bits open the next one. A shift of 0 must not get here, as it would make
  // the left shift 32.
  for (int32_t i = 0; i < whole; ++i) {
    const uint32_t w = uint32_t(AValues[size_t(i)]);
    FData[size_t(FBitLength) >> 5] |= int32_t(w >> shift);
    FData[(size_t(FBitLength) >> 5) + 1] |= int32_t(w << (32 - shift));
    FBitLength += 32;
  }
  if (tail > 0) {
    const uint32_t w = uint32_t(AValues[size_t(whole)]);
    for (int32_t i = 0; i < tail; ++i, ++FBitLength)
      FData[size_t(FBitLength) >> 5] |= int32_t(((w >> (31 - i)) & 1u) << (31 - (FBitLength & 31)));
  }
}

int32_t TBitBuffer::GetBit(int32_t AIndex) const {
  CheckInitialized();
  if (AIndex < 0 || AIndex >= FBitLength) throw EIndexOutOfRangeQRCodeGenLibException(String());
  // The cast to unsigned comes before the shift, so a word with its top bit set is not extended
  // with ones.
  return int32_t((uint32_t(FData[size_t(AIndex) >> 5]) >> (31 - (AIndex & 31))) & 1u);
}

std::vector<uint8_t> TBitBuffer::GetBytes() const {
  CheckInitialized();
  if (FBitLength % 8 != 0)
    throw EInvalidOperationQRCodeGenLibException(u"Data is not a whole number of bytes");
  std::vector<uint8_t> r(size_t(FBitLength) / 8);
  // The first byte is the top 8 bits of a word: bytes 0 to 3 use shifts of 24, 16, 8 and 0.
  for (size_t i = 0; i < r.size(); ++i)
    r[i] = uint8_t(uint32_t(FData[i >> 2]) >> (24 - 8 * (i & 3)));
  return r;
}

// ---------------------------------------------------------------------------------
// Segments

TQrSegment::TQrSegment(TQrSegmentMode AMode, int32_t ANumChars, TQRCodeGenLibInt32Array AData,
                       int32_t ABitLength)
    : FMode(AMode), FNumChars(ANumChars), FBitLength(ABitLength), FData(std::move(AData)) {
  // The data may hold more words than the bit length needs, but never fewer, so appending the
  // segment stays within its array.
  if (ANumChars < 0 || ABitLength < 0 || int64_t(ABitLength) > int64_t(FData.size()) * 32)
    InvalidValue();
}

IQrSegment TQrSegment::MakeNumeric(StringView ADigits) {
  if (!IsNumeric(ADigits))
    throw EArgumentInvalidQRCodeGenLibException(u"String contains non-numeric characters");
  TBitBuffer bb;
  bb.InitBitBuffer();
  // Groups of three digits take 10 bits, a rest of two takes 7 and a single digit 4, which is n *
  // 3 + 1. "1234567" becomes 123, 456 and 7 in 10 + 10 + 4 = 24 bits. An empty string passes the
  // check and gives a segment without bits.
  for (size_t i = 0; i < ADigits.size();) {
    const size_t n = std::min<size_t>(3, ADigits.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < n; ++k) v = v * 10 + uint32_t(ADigits[i + k] - u'0');
    bb.AppendBits(v, int32_t(n * 3 + 1));
    i += n;
  }
  return std::make_shared<TQrSegment>(TQrSegmentMode::Numeric, int32_t(ADigits.size()), bb.Data(),
                                      bb.BitLength());
}

IQrSegment TQrSegment::MakeAlphaNumeric(StringView AText) {
  if (!IsAlphaNumeric(AText))
    throw EArgumentInvalidQRCodeGenLibException(
        u"String contains unencodable characters in alphanumeric mode");
  TBitBuffer bb;
  bb.InitBitBuffer();
  size_t i = 0;
  // A pair is packed as first * 45 + second, at most 44 * 45 + 44 = 2024, which fits 11 bits. "AB"
  // gives 10 * 45 + 11 = 461. An odd last character takes 6 bits.
  for (; i + 1 < AText.size(); i += 2)
    bb.AppendBits(uint32_t(AlphanumericValue(AText[i]) * 45 + AlphanumericValue(AText[i + 1])), 11);
  if (i < AText.size()) bb.AppendBits(uint32_t(AlphanumericValue(AText[i])), 6);
  return std::make_shared<TQrSegment>(TQrSegmentMode::AlphaNumeric, int32_t(AText.size()),
                                      bb.Data(), bb.BitLength());
}

IQrSegment TQrSegment::MakeBytes(const std::vector<uint8_t>& AData) {
  // Below 2^28 bytes the bit length, size * 8, still fits a signed 32-bit integer.
  if (AData.size() >= (size_t(1) << 28))
    throw EArgumentOutOfRangeQRCodeGenLibException(u"Data too long");
  TQRCodeGenLibInt32Array words((AData.size() + 3) / 4, 0);
  for (size_t i = 0; i < AData.size(); ++i)
    words[i >> 2] |= int32_t(uint32_t(AData[i]) << (24 - 8 * (i & 3)));
  return std::make_shared<TQrSegment>(TQrSegmentMode::Bytes, int32_t(AData.size()),
                                      std::move(words), int32_t(AData.size() * 8));
}

IQrSegment TQrSegment::MakeEci(int32_t AAssignValue) {
  TBitBuffer bb;
  bb.InitBitBuffer();
  if (AAssignValue < 0 || AAssignValue > 999999)
    throw EArgumentOutOfRangeQRCodeGenLibException(u"ECI assignment value out of range");
  // The prefix tells the length of the value: 0 for 8 bits in all (it is the clear top bit of a
  // value below 128), 10 for 16 bits and 110 for 24 bits.
  if (AAssignValue < 128) {
    bb.AppendBits(uint32_t(AAssignValue), 8);
  } else if (AAssignValue < 16384) {
    bb.AppendBits(2, 2);
    bb.AppendBits(uint32_t(AAssignValue), 14);
  } else {
    bb.AppendBits(6, 3);
    bb.AppendBits(uint32_t(AAssignValue), 21);
  }
  return std::make_shared<TQrSegment>(TQrSegmentMode::Eci, 0, bb.Data(), bb.BitLength());
}

// Picks one mode for the whole text, from the densest to the most general, and never splits mixed
// text. "123" is numeric, "A123" alphanumeric, and "a123" goes out as bytes in ACodePage. Empty
// text gives no segments at all. No ECI segment is added, so the symbol does not name the code
// page.
TQRSegmentArray TQrSegment::MakeSegments(StringView AText, int32_t ACodePage) {
  if (AText.empty()) return {};
  if (IsNumeric(AText)) return {MakeNumeric(AText)};
  if (IsAlphaNumeric(AText)) return {MakeAlphaNumeric(AText)};
  const std::string bytes = EncodeCodePage(AText, ACodePage);
  return {MakeBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()))};
}

bool TQrSegment::IsNumeric(StringView AText) {
  for (Char c : AText)
    if (c < u'0' || c > u'9') return false;
  return true;
}

bool TQrSegment::IsAlphaNumeric(StringView AText) {
  for (Char c : AText)
    if (AlphanumericValue(c) < 0) return false;
  return true;
}

int32_t TQrSegment::NumCharCountBits(TQrSegmentMode AMode, int32_t AVersion) {
  // Integer division sorts the versions into three bands: 1 to 9 give 0, 10 to 26 give 1 and 27 to
  // 40 give 2. Version 9 is 16 / 17 = 0, version 10 is 17 / 17 = 1.
  const int band = (AVersion + 7) / 17;
  static constexpr int32_t kBits[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
  switch (AMode) {
    case TQrSegmentMode::Numeric:
      return kBits[0][band];
    case TQrSegmentMode::AlphaNumeric:
      return kBits[1][band];
    case TQrSegmentMode::Bytes:
      return kBits[2][band];
    case TQrSegmentMode::Kanji:
      return kBits[3][band];
    case TQrSegmentMode::Eci:
      return 0;
  }
  throw EInvalidOperationQRCodeGenLibException(u"Invalid state encountered.");
}

// Adds up headers and data for one version. The result is -1 when a character count does not fit
// its field or the sum exceeds 32 bits, so callers must test for it before comparing. 300 bytes
// give -1 at version 9, whose count field has 8 bits, but not at version 10.
int32_t TQrSegment::GetTotalBits(const TQRSegmentArray& ASegments, int32_t AVersion) {
  int64_t result = 0;
  for (const IQrSegment& seg : ASegments) {
    if (!seg) throw ENullReferenceQRCodeGenLibException(u"Segment instance cannot be nil");
    const int32_t ccbits = NumCharCountBits(seg->GetMode(), AVersion);
    if (int64_t(seg->NumChars()) >= (int64_t(1) << ccbits)) return -1;
    result += 4 + int64_t(ccbits) + seg->BitLength();
    if (result > INT32_MAX) return -1;
  }
  return int32_t(result);
}

// ---------------------------------------------------------------------------------
// Reed-Solomon

uint32_t TReedSolomonGenerator::Multiply(uint32_t Ax, uint32_t Ay) {
  uint32_t z = 0;
  for (int i = 7; i >= 0; --i) {
    z = (z << 1) ^ ((z >> 7) * 0x11D);
    z ^= ((Ay >> i) & 1) * Ax;
  }
  return z;
}

TReedSolomonGenerator::TReedSolomonGenerator(int32_t ADegree) : FDegree(ADegree) {
  if (ADegree < 1 || ADegree > 255)
    throw EArgumentOutOfRangeQRCodeGenLibException(u"Degree out of range");
  std::vector<uint8_t> c(size_t(ADegree), 0);
  // The coefficients run from the highest power to the lowest, with the leading 1 left out. This
  // starting value is the polynomial 1.
  c[size_t(ADegree) - 1] = 1;
  uint32_t root = 1;
  // Each round multiplies the polynomial by (x - root), root being 1, 2, 4 and so on. For degree 2
  // the array goes from 0, 1 to 1, 1 and then 3, 2, which stands for x^2 + 3x + 2. Going upwards
  // in j matters, because c[j + 1] must still hold its old value.
  for (int32_t i = 0; i < ADegree; ++i) {
    for (int32_t j = 0; j < ADegree; ++j) {
      c[size_t(j)] = uint8_t(Multiply(c[size_t(j)], root));
      if (j + 1 < ADegree) c[size_t(j)] ^= c[size_t(j) + 1];
    }
    root = Multiply(root, 2);
  }
  // Row i holds the coefficients multiplied by i, so GetRemainder needs one table row per data
  // byte instead of a multiplication per coefficient.
  FPolynomialMultiply.resize(256 * size_t(ADegree));
  for (uint32_t i = 0; i < 256; ++i)
    for (int32_t j = 0; j < ADegree; ++j)
      FPolynomialMultiply[i * size_t(ADegree) + size_t(j)] = uint8_t(Multiply(i, c[size_t(j)]));
}

const TReedSolomonGenerator& TReedSolomonGenerator::GetInstance(int32_t ADegree) {
  // Narrower than the constructor's limit: 30 is the largest block length in the table above and
  // the last index of the slots.
  if (ADegree < 1 || ADegree > 30)
    throw EArgumentOutOfRangeQRCodeGenLibException(u"Degree out of range");
  // A flag per degree lets threads build different generators independently, and each generator is
  // built once. The slots are never reset, so the returned reference stays valid until the
  // program's statics are destroyed.
  static std::once_flag once[31];
  static std::unique_ptr<TReedSolomonGenerator> slots[31];
  std::call_once(once[ADegree],
                 [ADegree] { slots[ADegree] = std::make_unique<TReedSolomonGenerator>(ADegree); });
  return *slots[ADegree];
}

// Polynomial long division, keeping only the remainder. AResult must have room for FDegree bytes
// and must not overlap AData, since it is cleared first.
void TReedSolomonGenerator::GetRemainder(const uint8_t* AData, int32_t ADataLen,
                                         uint8_t* AResult) const {
  const size_t d = size_t(FDegree);
  std::fill(AResult, AResult + d, 0);
  for (int32_t i = 0; i < ADataLen; ++i) {
    // The leading byte selects the multiple of the divisor that cancels it; the remainder then
    // moves up one place while that row is added.
    const uint8_t* row = &FPolynomialMultiply[size_t(AData[i] ^ AResult[0]) * d];
    for (size_t j = 0; j + 1 < d; ++j) AResult[j] = AResult[j + 1] ^ row[j];
    AResult[d - 1] = row[d - 1];
  }
}

// ---------------------------------------------------------------------------------
// Encoding

int32_t TQrTemplate::GetNumRawDataModules(int32_t AVersion) {
  if (AVersion < 1 || AVersion > 40)
    throw EArgumentOutOfRangeQRCodeGenLibException(u"Version out of range");
  // Counts the modules left for data and error correction once the fixed patterns are taken out;
  // the later terms remove the alignment patterns and, from version 7, the 36 modules of version
  // information. Version 1 gives 208, version 7 gives 1744 - 140 - 36 = 1568.
  int32_t result = (16 * AVersion + 128) * AVersion + 64;
  if (AVersion >= 2) {
    const int32_t a = AVersion / 7 + 2;
    result -= (25 * a - 10) * a - 55;
    if (AVersion >= 7) result -= 36;
  }
  return result;
}

int32_t TQrCode::GetNumDataCodeWords(int32_t AVersion, TQRCodeEcc AEcl) {
  const int row = TableRow(AEcl);
  // The division drops the remainder bits that do not fill a codeword. Version 1 at level M has 26
  // - 10 * 1 = 16 data codewords.
  return TQrTemplate::GetNumRawDataModules(AVersion) / 8 -
         kEccCodewordsPerBlock[row][AVersion] * kNumErrorCorrectionBlocks[row][AVersion];
}

IQrCode TQrCode::EncodeText(StringView AText, TQRCodeEcc AEcl, int32_t ACodePage) {
  return EncodeSegments(TQrSegment::MakeSegments(AText, ACodePage), AEcl);
}

IQrCode TQrCode::EncodeBinary(const std::vector<uint8_t>& AData, TQRCodeEcc AEcl) {
  return EncodeSegments({TQrSegment::MakeBytes(AData)}, AEcl);
}

IQrCode TQrCode::EncodeSegments(const TQRSegmentArray& ASegs, TQRCodeEcc AEcl) {
  // Any version may be chosen and boosting is on, so the symbol can have a higher level than AEcl
  // asks for.
  return EncodeSegments(ASegs, AEcl, 1, 40, -1, true);
}

std::vector<uint8_t> TQrCode::MakeDataCodewords(const TQRSegmentArray& ASegs, TQRCodeEcc& AEcl,
                                                int32_t AMinVersion, int32_t AMaxVersion,
                                                bool ABoostEcl, int32_t& AVersion) {
  if (!(1 <= AMinVersion && AMinVersion <= AMaxVersion && AMaxVersion <= 40)) InvalidValue();
  int32_t version = AMinVersion, used = -1;
  // The size is counted anew for each version, because the width of the count fields changes
  // between bands. This also rejects nil segments before the loop below uses them.
  for (;; ++version) {
    if (version > AMaxVersion) throw EArgumentOutOfRangeQRCodeGenLibException(u"Data too long");
    used = TQrSegment::GetTotalBits(ASegs, version);
    if (used != -1 && used <= GetNumDataCodeWords(version, AEcl) * 8) break;
  }
  // The version stays fixed while the level rises to the highest one that still fits, never below
  // the one asked for. "HELLO WORLD" takes 4 + 9 + 61 = 74 bits; version 1 holds 128 at M, 104 at
  // Q and 72 at H, so M becomes Q.
  if (ABoostEcl) {
    for (TQRCodeEcc e :
         {TQRCodeEcc::eccLow, TQRCodeEcc::eccMedium, TQRCodeEcc::eccQuartile, TQRCodeEcc::eccHigh})
      if (used <= GetNumDataCodeWords(version, e) * 8) AEcl = e;
  }
  TBitBuffer bb;
  bb.InitBitBuffer();
  for (const IQrSegment& seg : ASegs) {
    bb.AppendBits(uint32_t(seg->GetMode()), 4);
    bb.AppendBits(uint32_t(seg->NumChars()), TQrSegment::NumCharCountBits(seg->GetMode(), version));
    bb.AppendBits(seg->Data(), seg->BitLength());
  }
  // Read after boosting, as a higher level leaves less room for data.
  const int32_t capacity = GetNumDataCodeWords(version, AEcl) * 8;
  // The terminator is cut short when fewer than 4 bits are left. In the example above 74 bits
  // become 78, 2 zero bits complete the byte, and three pad bytes fill up to 104.
  bb.AppendBits(0, std::min(4, capacity - bb.BitLength()));
  bb.AppendBits(0, (8 - bb.BitLength() % 8) % 8);
  for (uint32_t pad = 0xEC; bb.BitLength() < capacity; pad ^= 0xEC ^ 0x11) bb.AppendBits(pad, 8);
  AVersion = version;
  return bb.GetBytes();
}

IQrCode TQrCode::EncodeSegments(const TQRSegmentArray& ASegs, TQRCodeEcc AEcl, int32_t AMinVersion,
                                int32_t AMaxVersion, int32_t AMask, bool ABoostEcl) {
  if (AMask < -1 || AMask > 7) InvalidValue();
  int32_t version = 0;
  // AEcl is passed by reference and may come back raised. The symbol has to be built with that
  // level, or the number of data codewords would not match.
  const std::vector<uint8_t> data =
      MakeDataCodewords(ASegs, AEcl, AMinVersion, AMaxVersion, ABoostEcl, version);
  return std::make_shared<TQrCode>(version, AEcl, data, AMask);
}

std::vector<uint8_t> TQrCode::AddEccAndInterleave(const std::vector<uint8_t>& AData) const {
  if (int64_t(AData.size()) != GetNumDataCodeWords(FVersion, FErrorCorrectionLevel))
    throw EArgumentInvalidQRCodeGenLibException(String());
  const int row = TableRow(FErrorCorrectionLevel);
  const int32_t numBlocks = kNumErrorCorrectionBlocks[row][FVersion];
  const int32_t eccLen = kEccCodewordsPerBlock[row][FVersion];
  const int32_t raw = TQrTemplate::GetNumRawDataModules(FVersion) / 8;
  // When the codewords do not divide evenly, the last blocks get one more data byte. Version 5 at
  // level Q has 134 codewords in 4 blocks: 134 % 4 = 2, so two blocks hold 33 - 18 = 15 data bytes
  // and two hold 16.
  const int32_t numShort = numBlocks - raw % numBlocks;
  const int32_t shortLen = raw / numBlocks - eccLen;
  const int32_t dataLen = int32_t(AData.size());
  const TReedSolomonGenerator& rs = TReedSolomonGenerator::GetInstance(eccLen);
  std::vector<uint8_t> result(size_t(raw), 0);
  // Large enough for every entry of the block length table, whose maximum is 30.
  uint8_t ecc[30];
  for (int32_t j = 0, k0 = 0; j < numBlocks; ++j) {
    const int32_t len = shortLen + (j >= numShort ? 1 : 0);
    for (int32_t k = 0; k < len; ++k) {
      // Byte k of all blocks is written side by side. Short blocks have no byte at k == shortLen,
      // so the gap they would leave is closed: in the example, block 2 writes its byte 15 at 2 +
      // 60 - 2 = 60.
      int32_t pos = j + k * numBlocks;
      if (k == shortLen) pos -= numShort;
      result[size_t(pos)] = AData[size_t(k0 + k)];
    }
    rs.GetRemainder(&AData[size_t(k0)], len, ecc);
    // Error correction bytes are interleaved the same way behind all the data. Every block has the
    // same number of them, so no gap needs closing.
    for (int32_t l = 0; l < eccLen; ++l) result[size_t(dataLen + j + l * numBlocks)] = ecc[l];
    k0 += len;
  }
  return result;
}

}  // namespace ht
