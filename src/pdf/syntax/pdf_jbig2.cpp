/*
 * Decodes JBIG2 data into a 1-bit page bitmap and returns its bytes inverted. TJBIG2Image::Decode
 * runs LoadSegments on the globals and then on the page data, and segments from both calls stay
 * registered, so later ones can refer to earlier symbol dictionaries. LoadSegments first reads the
 * segments in order, with symbol dictionaries decoded on the spot, and then lets the other regions
 * decode and draw through Place. Each region owns its bytes and one arithmetic decoder whose
 * adaptive contexts carry over from call to call, so values must be read in exactly the coded
 * order. Damaged input leaves through the exception of BadJBIG2.
 */
#include "pdf/syntax/pdf_jbig2.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "canvas/document_converter.h"

namespace ht {

namespace {

// Malformed data and coding modes not handled here both end in this one exception, so a caller
// cannot tell them apart by the message.
[[noreturn]] void BadJBIG2() {
  throw EHtOfficeException("Invalid JBIG2 image");
}

// Probability estimation of T.88 Table E.1: Qe (scaled by 2^16), NMPS, NLPS, SWITCH.
struct TQe {
  uint32_t Qe;
  // NMPS and NLPS are indexes of the next row of kQe. Switch is 1 where a less probable symbol
  // also flips the predicted bit; being 0 or 1, it can be XORed straight into bit 0 of a context.
  uint8_t NMPS, NLPS, Switch;
};
constexpr TQe kQe[47] = {
    {0x56010000, 1, 1, 1},   {0x34010000, 2, 6, 0},   {0x18010000, 3, 9, 0},
    {0x0AC10000, 4, 12, 0},  {0x05210000, 5, 29, 0},  {0x02210000, 38, 33, 0},
    {0x56010000, 7, 6, 1},   {0x54010000, 8, 14, 0},  {0x48010000, 9, 14, 0},
    {0x38010000, 10, 14, 0}, {0x30010000, 11, 17, 0}, {0x24010000, 12, 18, 0},
    {0x1C010000, 13, 20, 0}, {0x16010000, 29, 21, 0}, {0x56010000, 15, 14, 1},
    {0x54010000, 16, 14, 0}, {0x51010000, 17, 15, 0}, {0x48010000, 18, 16, 0},
    {0x38010000, 19, 17, 0}, {0x34010000, 20, 18, 0}, {0x30010000, 21, 19, 0},
    {0x28010000, 22, 19, 0}, {0x24010000, 23, 20, 0}, {0x22010000, 24, 21, 0},
    {0x1C010000, 25, 22, 0}, {0x18010000, 26, 23, 0}, {0x16010000, 27, 24, 0},
    {0x14010000, 28, 25, 0}, {0x12010000, 29, 26, 0}, {0x11010000, 30, 27, 0},
    {0x0AC10000, 31, 28, 0}, {0x09C10000, 32, 29, 0}, {0x08A10000, 33, 30, 0},
    {0x05210000, 34, 31, 0}, {0x04410000, 35, 32, 0}, {0x02A10000, 36, 33, 0},
    {0x02210000, 37, 34, 0}, {0x01410000, 38, 35, 0}, {0x01110000, 39, 36, 0},
    {0x00850000, 40, 37, 0}, {0x00490000, 41, 38, 0}, {0x00250000, 42, 39, 0},
    {0x00150000, 43, 40, 0}, {0x00090000, 44, 41, 0}, {0x00050000, 45, 42, 0},
    {0x00010000, 45, 43, 0}, {0x56010000, 46, 46, 0},
};

// An in-memory stream over segment data; bytes past the end read as 0.
class TJBig2Stream {
 public:
  TJBig2Stream() = default;
  explicit TJBig2Stream(std::string AData) : Data(std::move(AData)) {}
  size_t Left() const { return Pos < Data.size() ? Data.size() - Pos : 0; }
  // Pos moves on even past the end. LoadSegments relies on that to notice a header that was cut
  // off, and on each read being undone by exactly one step back.
  uint8_t Byte() { return Pos < Data.size() ? uint8_t(Data[Pos++]) : (Pos++, 0); }
  uint16_t U16() {
    // The high byte is read in its own statement because the operands of | have no fixed
    // evaluation order.
    const uint16_t hi = Byte();
    return uint16_t(hi << 8 | Byte());
  }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return v;
  }
  std::string Data;
  size_t Pos = 0;
};

// The MQ arithmetic decoder of T.88 Annex E; bytes past the end count as 0xFF.
class TJBig2State {
 public:
  // Keeps the pointer without copying, so the bytes must outlive the decoder. C holds the code
  // bits inverted, which is why the first byte is XORed with 0xFF and ByteIn adds the complement
  // of each new byte.
  TJBig2State(const uint8_t* AData, size_t ASize) : D(AData), Size(ASize) {
    B = At(0);
    B1 = At(1);
    C = uint32_t(B ^ 0xFF) << 16;
    ByteIn();
    C <<= 7;
    CT -= 7;
    A = 0x80000000u;
  }

  // A context byte holds the kQe index in its upper bits and the predicted bit in bit 0. For
  // example, context 0 with A = 0x80000000 leaves A = 0x29FF0000 after Qe is subtracted; if C is
  // below that, A is still less than Qe, so the result is 1 and the context becomes (1 << 1 | 0) ^
  // 1 = 3, meaning row 1 predicting 1.
  [[gnu::always_inline]] int DecodeBit(uint8_t& Context) {
    const uint32_t i = Context >> 1;
    const uint32_t mps = Context & 1;
    const TQe& q = kQe[i];
    A -= q.Qe;
    int d;
    if (C < A) {
      // With the top bit of A still set no renormalisation is due, and the context adapts only
      // when one is. This is the short path for well predicted bits.
      if (A & 0x80000000u) return int(mps);
      // The interval left for the predicted bit has become the smaller one, so the two meanings
      // are exchanged and the less probable value is returned.
      if (A < q.Qe) {
        d = int(1 - mps);
        Context = uint8_t((q.NLPS << 1 | mps) ^ q.Switch);
      } else {
        d = int(mps);
        Context = uint8_t(q.NMPS << 1 | mps);
      }
    } else {
      C -= A;
      // The comparison needs the old A, so it is taken before A is replaced by Qe.
      const bool lps = A >= q.Qe;
      A = q.Qe;
      if (lps) {
        d = int(1 - mps);
        Context = uint8_t((q.NLPS << 1 | mps) ^ q.Switch);
      } else {
        d = int(mps);
        Context = uint8_t(q.NMPS << 1 | mps);
      }
    }
    // Each path that reaches this loop has the top bit of A clear, so at least one shift is due.
    // Afterwards A is at least 0x80000000 again, which the next call expects.
    do {
      if (CT == 0) ByteIn();
      A <<= 1;
      C <<= 1;
      --CT;
    } while ((A & 0x80000000u) == 0);
    return d;
  }

 private:
  uint8_t At(size_t I) const { return I < Size ? D[I] : 0xFF; }
  [[gnu::always_inline]] void ByteIn() {
    if (B == 0xFF) {
      // 0xFF followed by a byte above 0x8F is a marker. Pos stays put, so later calls land here
      // again, and adding nothing to the inverted C amounts to feeding 1 bits. Running off the end
      // of the data ends up here too, since At then returns 0xFF.
      if (B1 > 0x8F) {
        CT = 8;
      } else {
        ++Pos;
        B = B1;
        B1 = At(Pos + 1);
        // The byte after 0xFF carries a stuffed bit, so it is shifted by 9 instead of 8 and counts
        // for 7 bits. The difference can go below zero, for example with B = 0x8F; unsigned
        // wraparound then makes it a subtraction from C.
        C += 0xFE00 - (uint32_t(B) << 9);
        CT = 7;
      }
    } else {
      ++Pos;
      B = B1;
      B1 = At(Pos + 1);
      C += 0xFF00 - (uint32_t(B) << 8);
      CT = 8;
    }
  }

  const uint8_t* D;
  size_t Size;
  size_t Pos = 0;
  uint32_t A = 0, C = 0;
  int CT = 0;
  uint8_t B = 0, B1 = 0;
};

// Row numbers of TJBIG2Decoder::IA; a new entry needs that array to grow with it.
enum { IARDW, IARDH, IARDX, IARDY, IADH, IADW, IAEX, IAAI, IADT, IAFS, IADS, IAIT, IARI };

// One arithmetic decoder with its context tables.
class TJBIG2Decoder {
 public:
  // SBSYMCODELEN becomes the smallest length whose codes cover SymbolCount: 5 symbols give 3 bits,
  // and 0 or 1 symbol gives 0 bits. GB has one context for each 16-bit value, the widest that the
  // generic templates form.
  TJBIG2Decoder(const uint8_t* AData, size_t ASize, uint32_t SymbolCount)
      : State(AData, ASize), GB(65536, 0), GR(65536, 0) {
    while (SymbolCount > 1 && (uint64_t(1) << SBSYMCODELEN) < SymbolCount) ++SBSYMCODELEN;
    IAID.assign(size_t(1) << SBSYMCODELEN, 0);
    for (auto& t : IA) t.fill(0);
  }

  // After the sign, a run of up to five 1 bits selects how many value bits follow and what is
  // added to them. Sign 0, prefix 1 0 and value bits 0101 give 5 + 4 = 9. The result 0 also stands
  // for out-of-band, so callers that can meet it must look at OOB before the next call overwrites
  // it.
  int32_t DecodeInteger(int Table) {
    auto& cx = IA[size_t(Table)];
    uint32_t prev = 1;
    TJBig2State st = State;  // a local copy: the context stores cannot touch it
    auto bit = [&]() {
      const int b = st.DecodeBit(cx[prev]);
      // prev is the path of bits so far behind a leading 1. From 256 on it keeps the last eight
      // bits with bit 8 set, so it stays below 512, the size of a table row.
      prev = prev < 256 ? (prev << 1 | uint32_t(b)) : ((((prev << 1) | uint32_t(b)) & 0x1FF) | 0x100);
      return b;
    };
    const int s = bit();
    int bits, offset;
    if (!bit()) {
      bits = 2, offset = 0;
    } else if (!bit()) {
      bits = 4, offset = 4;
    } else if (!bit()) {
      bits = 6, offset = 20;
    } else if (!bit()) {
      bits = 8, offset = 84;
    } else if (!bit()) {
      bits = 12, offset = 340;
    } else {
      bits = 32, offset = 4436;
    }
    int64_t v = 0;
    for (int i = 0; i < bits; ++i) v = v << 1 | bit();
    State = st;
    v += offset;
    // A minus zero is the out-of-band signal.
    OOB = s == 1 && v == 0;
    // 32 value bits plus the offset can exceed an int32_t, hence the 64-bit sum. A magnitude up to
    // INT32_MAX can be negated without overflow.
    if (v > INT32_MAX) BadJBIG2();
    return int32_t(s ? -v : v);
  }

  // Reads SBSYMCODELEN bits, with the leading 1 in prev giving each code prefix its own context.
  // With length 3 the bits 1, 0, 1 take prev through 3, 6 and 13, and 13 - 8 = 5 is the ID. Length
  // 0 reads nothing and returns 0. The ID can exceed the symbol count when that is no power of
  // two, so callers check it.
  uint32_t DecodeID() {
    uint32_t prev = 1;
    TJBig2State st = State;
    uint8_t* const cx = IAID.data();
    for (int i = 0; i < SBSYMCODELEN; ++i) prev = prev << 1 | uint32_t(st.DecodeBit(cx[prev]));
    State = st;
    OOB = false;
    return prev - (uint32_t(1) << SBSYMCODELEN);
  }

  TJBig2State State;
  std::array<std::array<uint8_t, 512>, 13> IA;
  std::vector<uint8_t> IAID, GB, GR;
  int SBSYMCODELEN = 0;
  bool OOB = false;
};

// Coordinates outside the bitmap read as 0, which the context templates rely on at the edges. The
// leftmost pixel is the top bit: X = 10 is bit 5 of byte 1.
inline int Pixel(const THtBitmapData& B, int32_t X, int32_t Y) {
  if (X < 0 || Y < 0 || X >= B.Width() || Y >= B.Height()) return 0;
  return (B.GetScanLine(Y)[X >> 3] >> (7 - (X & 7))) & 1;
}

// Has no range check, so X and Y must lie inside the bitmap. It can only set pixels, so a decoding
// target has to start out cleared.
inline void SetBlack(THtBitmapData& B, int32_t X, int32_t Y) {
  B.GetScanLine(Y)[X >> 3] |= uint8_t(0x80 >> (X & 7));
}

void CheckArea(int64_t W, int64_t H) {
  // The product is evaluated last, when both factors are known to fit in 31 bits and it cannot
  // overflow an int64_t. Zero sizes pass.
  if (W < 0 || H < 0 || W > INT32_MAX || H > INT32_MAX || W * H > THtBitmapData::MaxPixels) BadJBIG2();
}

// The generic region pixel loops (T.88 6.2.5).
class TJBIG2RegionDecoder {
 public:
  TJBIG2RegionDecoder(THtBitmapData& ATarget, int ATemplate, const int8_t* AAT)
      : Target(ATarget), Template(ATemplate) {
    // Copies all eight bytes whatever the template, so callers must supply eight even where one AT
    // pair is used.
    std::memcpy(AT, AAT, sizeof(AT));
    // The context pixel offsets of the general rule, bit 0 first.
    static const int8_t t0[] = {-1, 0, -2, 0, -3, 0, -4, 0, 99, 0, 2, -1, 1, -1, 0, -1,
                                -1, -1, -2, -1, 99, 1, 99, 2, 1, -2, 0, -2, -1, -2, 99, 3};
    static const int8_t t1[] = {-1, 0, -2, 0, -3, 0, 99, 0, 2, -1, 1, -1, 0, -1,
                                -1, -1, -2, -1, 2, -2, 1, -2, 0, -2, -1, -2};
    static const int8_t t2[] = {-1, 0, -2, 0, 99, 0, 1, -1, 0, -1, -1, -1, -2, -1, 1, -2, 0, -2, -1, -2};
    static const int8_t t3[] = {-1, 0, -2, 0, -3, 0, -4, 0, 99, 0, 1, -1, 0, -1, -1, -1, -2, -1, -3, -1};
    const int8_t* t = Template == 0 ? t0 : Template == 1 ? t1 : Template == 2 ? t2 : t3;
    const int n = Template == 0 ? 16 : Template == 1 ? 13 : 10;
    for (int k = 0; k < n; ++k) {
      int dx = t[2 * k], dy = t[2 * k + 1];
      // 99 marks an adaptive pixel, and the second number is then its index into the AT pairs
      // rather than a row offset.
      if (dx == 99) {
        dx = AT[2 * dy];
        dy = AT[2 * dy + 1];
      }
      Offsets.push_back({dx, dy});
    }
  }

  // Tells whether the AT pixels lie where DecodeFast has them in its shift registers. Template 3
  // is always accepted because its fast loop handles other positions itself; template 1 has no
  // fast loop and yields false.
  bool NominalAT() const {
    if (Template == 0)
      return AT[0] == 3 && AT[1] == -1 && AT[2] == -3 && AT[3] == -1 && AT[4] == 2 && AT[5] == -2 &&
             AT[6] == -2 && AT[7] == -2;
    if (Template == 2) return AT[0] == 2 && AT[1] == -1;
    return Template == 3;
  }

  void DecodeGeneral(TJBIG2Decoder& D, bool TPGDON) {
    static const uint32_t sltp[] = {0x9B25, 0x0795, 0x00E5, 0x0195};
    int ltp = 0;
    const int32_t w = Target.Width(), h = Target.Height();
    if (w == 0 || h == 0) return;  // an empty region may claim any number of rows
    for (int32_t y = 0; y < h; ++y) {
      if (TPGDON) {
        // The decoded bit says whether the state changes, so it toggles ltp instead of setting it.
        // While ltp is 1 a row costs just this one bit and repeats the row above.
        ltp ^= D.State.DecodeBit(D.GB[sltp[Template]]);
        if (ltp) {
          if (y > 0) std::memcpy(Target.GetScanLine(y), Target.GetScanLine(y - 1), size_t(Target.Stride()));
          continue;
        }
      }
      for (int32_t x = 0; x < w; ++x) {
        uint32_t cx = 0;
        for (size_t k = 0; k < Offsets.size(); ++k)
          cx |= uint32_t(Pixel(Target, x + Offsets[k].first, y + Offsets[k].second)) << k;
        // The pixel has to be stored at once, because the contexts of the following pixels read it
        // back from Target.
        if (D.State.DecodeBit(D.GB[cx])) SetBlack(Target, x, y);
      }
    }
  }

  // Templates 0 (nominal AT), 2 (nominal AT) and 3 (any AT) without typical
  // prediction: the rows above slide through shift registers fed a byte at a time,
  // output bytes are assembled whole; the contexts are those of the general rule.
  // The arithmetic decoder runs on a local copy, so that the context stores (bytes,
  // which may alias anything) leave its registers alone.
  template <int T>
  void DecodeFast(TJBIG2Decoder& D, bool TPGDON) {
    const int32_t w = Target.Width(), h = Target.Height();
    if (w == 0 || h == 0) return;
    // Bit j of r1 is pixel x + R1Ahead - j of the row above, of r2 pixel x + R2Ahead - j
    // of the row above that, of r0 pixel x - 1 - j of this row.
    constexpr int R1Ahead = T == 0 ? 3 : 2, R2Ahead = T == 0 ? 2 : 1;
    const size_t rowBytes = (size_t(w) + 7) / 8;
    // Stands in for the rows above the bitmap while y is 0 or 1.
    const std::vector<uint8_t> zeros(rowBytes, 0);
    const int atx = AT[0], aty = AT[1];
    // Template 3's AT pixel: in r1 (the row above, x - 29 to x + 2), in r0 (this row,
    // x - 32 to x - 1), or read from the bitmap.
    const int atFrom = T != 3 ? 0 : aty == -1 && atx <= 2 && atx >= -29 ? 1 : aty == 0 && atx <= -1 && atx >= -32 ? 2 : 3;
    TJBig2State st = D.State;
    uint8_t* const gb = D.GB.data();
    static const uint32_t sltp[] = {0x9B25, 0x0795, 0x00E5, 0x0195};
    int ltp = 0;
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = Target.GetScanLine(y);
      if (TPGDON) {
        // A typical row repeats the row above (row 0 stays 0).
        ltp ^= st.DecodeBit(gb[sltp[T]]);
        if (ltp) {
          if (y > 0) std::memcpy(row, Target.GetScanLine(y - 1), size_t(Target.Stride()));
          continue;
        }
      }
      const uint8_t* up1 = y >= 1 ? Target.GetScanLine(y - 1) : zeros.data();
      const uint8_t* up2 = y >= 2 ? Target.GetScanLine(y - 2) : zeros.data();
      // Primes the registers with the pixels left of the first one to be shifted in. For template
      // 0, r1 starts with pixels 0 to 2 of the row above, and the first step at k = 0 brings in
      // pixel 3, which is x + 3 as promised for bit 0.
      uint32_t r0 = 0, r1 = uint32_t(up1[0]) >> (8 - R1Ahead), r2 = T == 3 ? 0 : uint32_t(up2[0]) >> (8 - R2Ahead);
      for (size_t xb = 0; xb < rowBytes; ++xb) {
        const bool more = xb + 1 < rowBytes;
        // Two neighbouring bytes are joined because the look-ahead crosses into the next byte;
        // past the last byte it sees 0.
        const uint32_t w1 = uint32_t(up1[xb]) << 8 | (more ? up1[xb + 1] : 0);
        const uint32_t w2 = T == 3 ? 0 : uint32_t(up2[xb]) << 8 | (more ? up2[xb + 1] : 0);
        // The last byte may hold fewer pixels: with w = 13 the second byte has n = 5.
        const int n = more ? 8 : int(w - int32_t(8 * xb));
        uint32_t acc = 0;
        for (int k = 0; k < n; ++k) {
          r1 = r1 << 1 | ((w1 >> (15 - R1Ahead - k)) & 1);
          if constexpr (T != 3) r2 = r2 << 1 | ((w2 >> (15 - R2Ahead - k)) & 1);
          uint32_t cx;
          if constexpr (T == 0) {
            cx = (r0 & 0xF) | (r1 & 0x7F) << 4 | (r2 & 0x1F) << 11;
          } else if constexpr (T == 2) {
            cx = (r0 & 0x3) | (r1 & 0x1F) << 2 | (r2 & 0x7) << 7;
          } else {
            // The output byte is stored after its last pixel, so AT pixels up to 32 to the left on
            // this row are taken from r0 and not from the bitmap. Farther left on the row, the
            // byte has already been stored.
            uint32_t a;
            if (atFrom == 1)
              a = (r1 >> (2 - atx)) & 1;
            else if (atFrom == 2)
              a = (r0 >> (-atx - 1)) & 1;
            else
              a = uint32_t(Pixel(Target, int32_t(8 * xb) + k + atx, y + aty));
            // r1 is moved down by one because its bit 0 is x + 2, which in this template can be
            // used only as the AT pixel.
            cx = (r0 & 0xF) | a << 4 | ((r1 >> 1) & 0x1F) << 5;
          }
          const uint32_t b = uint32_t(st.DecodeBit(gb[cx]));
          r0 = r0 << 1 | b;
          acc = acc << 1 | b;
        }
        // Left-aligns a short last byte, leaving its padding bits 0. The next rows read those bits
        // as the pixels beyond the right edge, where the general rule also sees 0.
        row[xb] = uint8_t(acc << (8 - n));
      }
    }
    D.State = st;
  }

  // The shift-register loops serve the templates and AT pixels they know, with
  // typical prediction or without; the general rule serves the rest.
  void Decode(TJBIG2Decoder& D, bool TPGDON, bool General) {
    if (!TPGDON && !NominalAT()) BadJBIG2();
    if (General || Template == 1 || !NominalAT())
      DecodeGeneral(D, TPGDON);
    else if (Template == 0)
      DecodeFast<0>(D, TPGDON);
    else if (Template == 2)
      DecodeFast<2>(D, TPGDON);
    else
      DecodeFast<3>(D, TPGDON);
  }

  THtBitmapData& Target;
  int Template;
  int8_t AT[8] = {};
  std::vector<std::pair<int, int>> Offsets;
};

// Refinement (T.88 6.3) without typical prediction.
void DecodeRefinement(TJBIG2Decoder& D, THtBitmapData& Target, const THtBitmapData& Reference,
                      int32_t DX, int32_t DY, int Template, const int8_t* RAT) {
  const int32_t w = Target.Width(), h = Target.Height();
  if (w == 0 || h == 0) return;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t rx = x - DX, ry = y - DY;
      uint32_t cx;
      if (Template == 0) {
        cx = uint32_t(Pixel(Target, x - 1, y)) | uint32_t(Pixel(Target, x + 1, y - 1)) << 1 |
             uint32_t(Pixel(Target, x, y - 1)) << 2 |
             uint32_t(Pixel(Target, x + RAT[0], y + RAT[1])) << 3 |
             uint32_t(Pixel(Reference, rx + 1, ry + 1)) << 4 |
             uint32_t(Pixel(Reference, rx, ry + 1)) << 5 |
             uint32_t(Pixel(Reference, rx - 1, ry + 1)) << 6 |
             uint32_t(Pixel(Reference, rx + 1, ry)) << 7 | uint32_t(Pixel(Reference, rx, ry)) << 8 |
             uint32_t(Pixel(Reference, rx - 1, ry)) << 9 |
             uint32_t(Pixel(Reference, rx + 1, ry - 1)) << 10 |
             uint32_t(Pixel(Reference, rx, ry - 1)) << 11 |
             uint32_t(Pixel(Reference, rx + RAT[2], ry + RAT[3])) << 12;
      } else {
        cx = uint32_t(Pixel(Target, x - 1, y)) | uint32_t(Pixel(Target, x + 1, y - 1)) << 1 |
             uint32_t(Pixel(Target, x, y - 1)) << 2 | uint32_t(Pixel(Target, x - 1, y - 1)) << 3 |
             uint32_t(Pixel(Reference, rx + 1, ry + 1)) << 4 |
             uint32_t(Pixel(Reference, rx, ry + 1)) << 5 |
             uint32_t(Pixel(Reference, rx + 1, ry)) << 6 | uint32_t(Pixel(Reference, rx, ry)) << 7 |
             uint32_t(Pixel(Reference, rx - 1, ry)) << 8 |
             uint32_t(Pixel(Reference, rx, ry - 1)) << 9;
      }
      if (D.State.DecodeBit(D.GR[cx])) SetBlack(Target, x, y);
    }
  }
}

struct TRegionInfo {
  int32_t Width = 0, Height = 0, X = 0, Y = 0;
  int Op = 0;
  void Read(TJBig2Stream& S) {
    // Separate declarators are evaluated in order, so the width is read before the height.
    const uint32_t w = S.U32(), h = S.U32();
    X = int32_t(S.U32());
    Y = int32_t(S.U32());
    Op = S.Byte() & 7;
    // Checks the unsigned values, widened to 64 bits, before they are narrowed to int32_t; a width
    // of 0x80000000 is thus rejected instead of turning negative.
    CheckArea(w, h);
    Width = int32_t(w);
    Height = int32_t(h);
  }
};


}  // namespace

// THtBitmapData::Combine for 1-bit buffers a byte at a time: per row the first and
// last target bytes under masks, the bytes between whole, with the operator chosen
// once per row.
namespace {

// Op 0 is OR, 1 AND, 2 XOR, 3 XNOR and the rest replace. Bits of T outside Mask keep their value
// under each operator.
template <int Op>
inline void CombineByte(uint8_t& T, uint8_t S, uint8_t Mask) {
  if constexpr (Op == 0) T = uint8_t(T | (S & Mask));
  else if constexpr (Op == 1) T = uint8_t(T & (S | ~Mask));
  else if constexpr (Op == 2) T = uint8_t(T ^ (S & Mask));
  else if constexpr (Op == 3) T = uint8_t((T & ~Mask) | (~(T ^ S) & Mask));
  else T = uint8_t((T & ~Mask) | (S & Mask));
}

// Target bytes [0, N) from source bytes shifted left by Shift bits (the byte after
// each one supplies the low bits; it exists whenever Shift is not 0).
template <int Op>
void CombineRun(uint8_t* D, const uint8_t* S, int64_t N, int Shift) {
  if (Shift == 0) {
    int64_t i = 0;
    for (; i + 8 <= N; i += 8) {
      uint64_t d, v;
      std::memcpy(&d, D + i, 8);
      std::memcpy(&v, S + i, 8);
      if constexpr (Op == 0) d |= v;
      else if constexpr (Op == 1) d &= v;
      else if constexpr (Op == 2) d ^= v;
      else if constexpr (Op == 3) d = ~(d ^ v);
      else d = v;
      std::memcpy(D + i, &d, 8);
    }
    for (; i < N; ++i) CombineByte<Op>(D[i], S[i], 0xFF);
  } else {
    const int back = 8 - Shift;
    for (int64_t i = 0; i < N; ++i)
      CombineByte<Op>(D[i], uint8_t(S[i] << Shift | S[i + 1] >> back), 0xFF);
  }
}

template <int Op>
void CombineRows(THtBitmapData& Target, const THtBitmapData& Source, int32_t X, int32_t Y, int64_t X0,
                 int64_t X1, int64_t Y0, int64_t Y1) {
  const int64_t stride = Source.Stride();
  const int64_t first = X0 >> 3, last = (X1 - 1) >> 3;
  // With X = 3, target byte 1 starts at source pixel 5, so the shift is -3 & 7 = 5.
  const int shift = int(-int64_t(X) & 7);  // source bit of target bit 8j, modulo 8
  // With X0 = 3 the head mask is 0x1F, and with X1 = 13 the tail mask is 0xF8, covering pixels 8
  // to 12.
  const uint8_t headMask = uint8_t(0xFF >> (X0 & 7)), tailMask = uint8_t(0xFF << (7 - ((X1 - 1) & 7)));
  for (int64_t y = Y0; y < Y1; ++y) {
    uint8_t* d = Target.GetScanLine(int32_t(y));
    const uint8_t* s = Source.GetScanLine(int32_t(y - Y));
    // The source byte for target byte J, with bytes outside the row read as 0.
    auto fetch = [&](int64_t J) {
      // The right shift rounds down for a negative offset. With X = 3 and J = 0, o is -3 and b is
      // -1, so the high byte reads as 0 and the result is the first source byte shifted right by
      // 3.
      const int64_t o = 8 * J - X, b = o >> 3;
      const uint32_t hi = b >= 0 && b < stride ? s[b] : 0, lo = b + 1 >= 0 && b + 1 < stride ? s[b + 1] : 0;
      return uint8_t(((hi << 8 | lo) << shift) >> 8);
    };
    // When the window starts and ends in one byte, both masks must apply together; two separate
    // steps would alter pixels outside the window.
    if (first == last) {
      CombineByte<Op>(d[first], fetch(first), uint8_t(headMask & tailMask));
      continue;
    }
    CombineByte<Op>(d[first], fetch(first), headMask);
    // The bytes between lie wholly inside the window, so their source bytes exist and need no
    // range check.
    if (last > first + 1) CombineRun<Op>(d + first + 1, s + ((8 * (first + 1) - X) >> 3), last - first - 1, shift);
    CombineByte<Op>(d[last], fetch(last), tailMask);
  }
}

// Up to eight bytes big-endian, the first in the top byte (a shorter run leaves the
// low bytes 0), and back.
inline uint64_t LoadBE(const uint8_t* P, size_t N, bool Whole) {
  uint64_t v = 0;
  if (Whole) {
    std::memcpy(&v, P, 8);
    return __builtin_bswap64(v);
  }
  for (size_t i = 0; i < N; ++i) v |= uint64_t(P[i]) << (56 - 8 * i);
  return v;
}
inline void StoreBE(uint8_t* P, size_t N, uint64_t V) {
  for (size_t i = 0; i < N; ++i) P[i] = uint8_t(V >> (56 - 8 * i));
}

// A source at most 57 pixels wide (a symbol): each of its rows in one 64-bit word.
template <int Op>
void CombineNarrow(THtBitmapData& Target, const THtBitmapData& Source, int32_t X, int32_t Y, int64_t X0,
                   int64_t X1, int64_t Y0, int64_t Y1) {
  const int64_t first = X0 >> 3, nb = ((X1 - 1) >> 3) - first + 1;
  // For X >= 0 the offset is X & 7, at most 7, and 7 + 57 pixels just fill the 64 bits. For
  // negative X the row is shifted left instead, by less than 57 because the window is not empty.
  const int64_t off = int64_t(X) - 8 * first;  // the window bit of source pixel 0, from the top
  // Marks window bits X0 to X1 - 1, counted from the top. X0 = 3 and X1 = 8 give 0x1F in the top
  // byte and 0 below.
  const uint64_t mask = (~uint64_t(0) >> (X0 - 8 * first)) & (~uint64_t(0) << (63 - (X1 - 1 - 8 * first)));
  const size_t srcBytes = (size_t(Source.Width()) + 7) / 8, srcSize = Source.Bytes().size();
  const size_t dstSize = Target.Bytes().size();
  const uint8_t* const srcBase = Source.Bytes().data();
  uint8_t* const dstBase = Target.Bytes().data();
  for (int64_t y = Y0; y < Y1; ++y) {
    const size_t so = size_t(y - Y) * size_t(Source.Stride());
    uint64_t sv = LoadBE(srcBase + so, srcBytes, so + 8 <= srcSize);
    sv = off >= 0 ? sv >> off : sv << -off;
    uint8_t* d = dstBase + size_t(y) * size_t(Target.Stride()) + size_t(first);
    // Eight bytes are handled at once if they fit in the buffer, even where they run into the next
    // row; the mask leaves those extra bits as they were. Near the end of the buffer just nb bytes
    // are read and written.
    const bool whole = size_t(d - dstBase) + 8 <= dstSize;
    uint64_t t = LoadBE(d, size_t(nb), whole);
    if constexpr (Op == 0) t |= sv & mask;
    else if constexpr (Op == 1) t &= sv | ~mask;
    else if constexpr (Op == 2) t ^= sv & mask;
    else if constexpr (Op == 3) t = (t & ~mask) | (~(t ^ sv) & mask);
    else t = (t & ~mask) | (sv & mask);
    if (whole) {
      t = __builtin_bswap64(t);
      std::memcpy(d, &t, 8);
    } else {
      StoreBE(d, size_t(nb), t);
    }
  }
}

template <int Op>
void CombineOp(THtBitmapData& Target, const THtBitmapData& Source, int32_t X, int32_t Y, int64_t X0,
               int64_t X1, int64_t Y0, int64_t Y1) {
  if (Source.Width() <= 57)
    CombineNarrow<Op>(Target, Source, X, Y, X0, X1, Y0, Y1);
  else
    CombineRows<Op>(Target, Source, X, Y, X0, X1, Y0, Y1);
}

}  // namespace

// Draws Source with its top left corner at X, Y. An operator outside 0 to 4 or a window that
// misses Target leaves Target unchanged. The helpers take X1 - 1 as the last pixel, so they depend
// on the empty window being turned away here.
void JBIG2Combine(THtBitmapData& Target, const THtBitmapData& Source, int32_t X, int32_t Y, int Op) {
  if (Op < 0 || Op > 4) return;
  // The sums are made in 64 bits, as X plus the source width can pass INT32_MAX.
  const int64_t x0 = std::max<int64_t>(X, 0), x1 = std::min<int64_t>(Target.Width(), int64_t(X) + Source.Width());
  const int64_t y0 = std::max<int64_t>(Y, 0), y1 = std::min<int64_t>(Target.Height(), int64_t(Y) + Source.Height());
  if (x0 >= x1 || y0 >= y1) return;
  switch (Op) {
    case 0: CombineOp<0>(Target, Source, X, Y, x0, x1, y0, y1); break;
    case 1: CombineOp<1>(Target, Source, X, Y, x0, x1, y0, y1); break;
    case 2: CombineOp<2>(Target, Source, X, Y, x0, x1, y0, y1); break;
    case 3: CombineOp<3>(Target, Source, X, Y, x0, x1, y0, y1); break;
    default: CombineOp<4>(Target, Source, X, Y, x0, x1, y0, y1); break;
  }
}

namespace {

using TSymbolList = std::vector<const THtBitmapData*>;

// The defaults matter: a symbol dictionary sets just the refinement fields and the count, and
// takes strips of 1, the top left corner and OR from here.
struct TTextParams {
  bool SBREFINE = false;
  int SBSTRIPS = 1, REFCORNER = 1;
  bool TRANSPOSED = false;
  int SBCOMBOP = 0, SBDEFPIXEL = 0, SBDSOFFSET = 0, SBRTEMPLATE = 0;
  int8_t RAT[4] = {-1, -1, -1, -1};
  uint32_t SBNUMINSTANCES = 0;
};

// The text region decoding procedure (T.88 6.4.5) into Region.
void DecodeTextRegion(TJBIG2Decoder& D, const TTextParams& P, const TSymbolList& SBSYMS,
                      THtBitmapData& Region) {
  if (SBSYMS.empty()) return;
  if (P.SBDEFPIXEL) Region.Clear(1);
  int64_t stript = -int64_t(D.DecodeInteger(IADT)) * P.SBSTRIPS;
  int64_t firsts = 0;
  uint32_t ninstances = 0;
  // Refined bitmaps and placed symbols are bounded in sum, so damaged counts and
  // sizes cannot make the region run long.
  int64_t refinedPixels = 0, placedPixels = 0;
  while (ninstances < P.SBNUMINSTANCES) {
    stript += int64_t(D.DecodeInteger(IADT)) * P.SBSTRIPS;
    firsts += D.DecodeInteger(IAFS);
    int64_t curs = firsts;
    for (;;) {
      // With strips of height 1 no offset is coded, so none may be read.
      const int64_t curt = P.SBSTRIPS == 1 ? 0 : D.DecodeInteger(IAIT);
      const int64_t t = stript + curt;
      const uint32_t id = D.DecodeID();
      // Code lengths are rounded up to whole bits: with 5 symbols the IDs 5 to 7 can be coded but
      // name nothing.
      if (id >= SBSYMS.size()) BadJBIG2();
      const THtBitmapData* ib = SBSYMS[id];
      std::unique_ptr<THtBitmapData> refined;
      if (P.SBREFINE && D.DecodeInteger(IARI) >= 1) {
        const int32_t rdw = D.DecodeInteger(IARDW), rdh = D.DecodeInteger(IARDH);
        const int32_t rdx = D.DecodeInteger(IARDX), rdy = D.DecodeInteger(IARDY);
        const int64_t w = int64_t(ib->Width()) + rdw, h = int64_t(ib->Height()) + rdh;
        CheckArea(w, h);
        refinedPixels += w * h;
        if (refinedPixels > THtBitmapData::MaxPixels) BadJBIG2();
        refined = std::make_unique<THtBitmapData>(int32_t(w), int32_t(h), 1);
        // Half the size change is added to the offset. The shift rounds down, so a change of -3
        // contributes -2.
        DecodeRefinement(D, *refined, *ib, (rdw >> 1) + rdx, (rdh >> 1) + rdy, P.SBRTEMPLATE, P.RAT);
        ib = refined.get();
      }
      const int64_t wi = ib->Width(), hi = ib->Height();
      placedPixels += wi * hi;
      if (placedPixels > 16 * THtBitmapData::MaxPixels) BadJBIG2();
      const int rc = P.REFCORNER;  // 0 BOTTOMLEFT, 1 TOPLEFT, 2 BOTTOMRIGHT, 3 TOPRIGHT
      // curs must advance by the extent minus 1 for each symbol, before placement if the reference
      // corner is at the far end and after it otherwise. With curs = 10 and a width of 5, TOPRIGHT
      // moves curs to 14 and then x back to 10, while TOPLEFT draws at 10 and then moves curs to
      // 14.
      if (!P.TRANSPOSED && (rc == 3 || rc == 2)) curs += wi - 1;
      if (P.TRANSPOSED && (rc == 0 || rc == 2)) curs += hi - 1;
      int64_t x = P.TRANSPOSED ? t : curs, y = P.TRANSPOSED ? curs : t;
      if (rc == 0) y += 1 - hi;
      if (rc == 2) y += 1 - hi, x += 1 - wi;
      if (rc == 3) x += 1 - wi;
      // A position that does not fit in an int32_t is not drawn, but curs and the instance count
      // still advance.
      if (x > INT32_MIN && x < INT32_MAX && y > INT32_MIN && y < INT32_MAX)
        JBIG2Combine(Region, *ib, int32_t(x), int32_t(y), P.SBCOMBOP);
      if (!P.TRANSPOSED && (rc == 1 || rc == 0)) curs += wi - 1;
      if (P.TRANSPOSED && (rc == 1 || rc == 3)) curs += hi - 1;
      ++ninstances;
      if (ninstances > P.SBNUMINSTANCES) break;
      // This is read after the last counted instance too, since the out-of-band value that closes
      // a strip is part of the coded data. In a symbol dictionary the same decoder goes on reading
      // right after it.
      const int32_t ds = D.DecodeInteger(IADS);
      if (D.OOB) break;
      curs += int64_t(ds) + P.SBDSOFFSET;
    }
  }
}

}  // namespace

// Segments and regions.

class TJBIG2Region {
 public:
  virtual ~TJBIG2Region() = default;
  virtual void Decode() {}
  uint8_t Flags = 0;
  TJBIG2Image* Page = nullptr;
  TJBig2Stream Stream;
  // Points into Stream.Data, so that string must not be changed or moved once MakeDecoder has run.
  std::unique_ptr<TJBIG2Decoder> Decoder;

 protected:
  // Hands the bytes from the current position to the end to a new decoder, so the header fields
  // must have been read first. Pos can lie past the end after a short header and is therefore
  // clamped.
  void MakeDecoder(uint32_t SymbolCount) {
    const size_t at = std::min(Stream.Pos, Stream.Data.size());
    Decoder = std::make_unique<TJBIG2Decoder>(reinterpret_cast<const uint8_t*>(Stream.Data.data()) + at,
                                              Stream.Data.size() - at, SymbolCount);
  }
};

class TJBIG2Segment {
 public:
  uint32_t Number = 0;
  uint8_t Flags = 0;
  std::vector<uint32_t> Referred;
  std::unique_ptr<TJBIG2Region> Region;
  int Type() const { return Flags & 0x3F; }
};

namespace {

class TJBIG2SymbolDictionary : public TJBIG2Region {
 public:
  // Owns the bitmaps decoded here, while the two lists below merely point to bitmaps. Exported may
  // point to symbols owned by other dictionaries, so those must stay alive as long as this one is
  // used.
  std::vector<std::unique_ptr<THtBitmapData>> NewSymbols;
  TSymbolList SDSYMS, Exported;

  // Decodes the whole dictionary at load time, because segments that follow need Exported for
  // their own Load.
  void Load(const TSymbolList& SDINSYMS) {
    TJBig2Stream& s = Stream;
    const uint16_t flags = s.U16();
    // Bit 0 selects Huffman coding and bit 8 asks for contexts kept from an earlier dictionary;
    // both are refused.
    if (flags & (1 | 0xC | 0x30 | 0x80 | 0x100)) BadJBIG2();
    const bool refagg = flags & 2;
    const int sdtemplate = (flags >> 10) & 3, sdrtemplate = (flags >> 12) & 1;
    int8_t at[8] = {};
    for (int i = 0; i < (sdtemplate == 0 ? 8 : 2); ++i) at[i] = int8_t(s.Byte());
    int8_t rat[4] = {-1, -1, -1, -1};
    if (refagg && sdrtemplate == 0)
      for (int8_t& r : rat) r = int8_t(s.Byte());
    const uint32_t numEx = s.U32(), numNew = s.U32();
    // Every symbol takes some coded data: a count far past it is damage.
    if (uint64_t(numNew) > uint64_t(s.Left()) * 64 + 64) BadJBIG2();
    const uint64_t total = uint64_t(SDINSYMS.size()) + numNew;
    if (numEx > total) BadJBIG2();
    // IDs count the imported symbols first and then the new ones in decoding order. The code
    // length covers the final total from the start, so an ID can name a symbol not decoded yet and
    // is checked against the current size.
    SDSYMS = SDINSYMS;
    MakeDecoder(uint32_t(total));
    TJBIG2Decoder& d = *Decoder;
    int64_t hcheight = 0, pixels = 0;
    uint64_t emptyClasses = 0;
    while (SDSYMS.size() < total) {
      hcheight += d.DecodeInteger(IADH);
      if (hcheight < 0 || d.OOB) BadJBIG2();
      int64_t symwidth = 0;
      const size_t before = SDSYMS.size();
      for (;;) {
        // Widths within a height class are coded as differences, and out-of-band ends the class:
        // 5, 2, -1 give widths 5, 7 and 6.
        const int32_t dw = d.DecodeInteger(IADW);
        if (d.OOB) break;
        symwidth += dw;
        if (symwidth <= 0 || SDSYMS.size() >= total) BadJBIG2();
        CheckArea(symwidth, hcheight);
        pixels += symwidth * hcheight;
        if (pixels > THtBitmapData::MaxPixels) BadJBIG2();
        auto b = std::make_unique<THtBitmapData>(int32_t(symwidth), int32_t(hcheight), 1);
        if (!refagg) {
          TJBIG2RegionDecoder g(*b, sdtemplate, at);
          g.Decode(d, false, false);
        } else {
          const int32_t n = d.DecodeInteger(IAAI);
          if (d.OOB || n < 1) BadJBIG2();
          // A single instance has a shorter coding, an ID and an offset without the strip data of
          // a text region.
          if (n == 1) {
            const uint32_t id = d.DecodeID();
            const int32_t rdx = d.DecodeInteger(IARDX), rdy = d.DecodeInteger(IARDY);
            if (id >= SDSYMS.size()) BadJBIG2();
            DecodeRefinement(d, *b, *SDSYMS[id], rdx, rdy, sdrtemplate, rat);
          } else {
            TTextParams p;
            p.SBREFINE = true;
            p.SBRTEMPLATE = sdrtemplate;
            std::memcpy(p.RAT, rat, 4);
            p.SBNUMINSTANCES = uint32_t(n);
            if (uint64_t(n) > uint64_t(s.Left()) * 64 + 64) BadJBIG2();
            DecodeTextRegion(d, p, SDSYMS, *b);
          }
        }
        // Added once the bitmap is complete, so a symbol can be built from earlier ones but not
        // from itself. Moving the unique_ptr afterwards leaves the bitmap at the same address.
        SDSYMS.push_back(b.get());
        NewSymbols.push_back(std::move(b));
      }
      // A class without symbols makes no progress, so the number of such classes is limited to
      // keep the loop finite.
      if (SDSYMS.size() == before && ++emptyClasses > total) BadJBIG2();
    }
    // Export flags.
    int curexflag = 0, zeros = 0;
    uint64_t i = 0;
    while (i < total) {
      const int32_t run = d.DecodeInteger(IAEX);
      if (d.OOB || run < 0 || uint64_t(run) > total - i) BadJBIG2();
      // Empty runs do not advance i, so five in a row are taken as damage; a single one is normal,
      // for example when the first symbol is exported.
      zeros = run == 0 ? zeros + 1 : 0;
      if (zeros >= 5) BadJBIG2();
      if (curexflag && uint64_t(run) > numEx - Exported.size()) BadJBIG2();
      for (int32_t k = 0; k < run; ++k, ++i)
        if (curexflag) Exported.push_back(SDSYMS[size_t(i)]);
      curexflag ^= 1;
    }
  }
};

class TJBIG2TextRegion : public TJBIG2Region {
 public:
  TRegionInfo Info;
  TTextParams P;
  TSymbolList SBSYMS;

  // Reads the header and sets up the decoder, leaving the coded instances for Decode. The symbol
  // pointers are kept until then, so the dictionaries they come from must remain in Segments.
  void Load(const TSymbolList& Symbols) {
    TJBig2Stream& s = Stream;
    Info.Read(s);
    const uint16_t f = s.U16();
    if (f & 1) BadJBIG2();
    P.SBREFINE = f & 2;
    P.SBSTRIPS = 1 << ((f >> 2) & 3);
    P.REFCORNER = (f >> 4) & 3;
    P.TRANSPOSED = (f >> 6) & 1;
    P.SBCOMBOP = (f >> 7) & 3;
    P.SBDEFPIXEL = (f >> 9) & 1;
    P.SBDSOFFSET = (f >> 10) & 0x1F;
    // Extends the sign of the 5-bit field: 0x1F becomes -1 and 0x10 becomes -16.
    if (P.SBDSOFFSET & 0x10) P.SBDSOFFSET -= 0x20;
    P.SBRTEMPLATE = (f >> 15) & 1;
    if (P.SBREFINE && P.SBRTEMPLATE == 0)
      for (int8_t& r : P.RAT) r = int8_t(s.Byte());
    P.SBNUMINSTANCES = s.U32();
    // Each instance takes coded data and a place in the region.
    if (uint64_t(P.SBNUMINSTANCES) > uint64_t(s.Left()) * 64 + 64 ||
        uint64_t(P.SBNUMINSTANCES) > uint64_t(Info.Width) * uint64_t(Info.Height) + 1)
      BadJBIG2();
    SBSYMS = Symbols;
    MakeDecoder(uint32_t(SBSYMS.size()));
  }

  void Decode() override {
    if (SBSYMS.empty()) return;
    THtBitmapData region(Info.Width, Info.Height, 1);
    DecodeTextRegion(*Decoder, P, SBSYMS, region);
    // Type 4 is an intermediate region, which is decoded but not drawn. With a default pixel of 1
    // the padding bits are not promised to be 0, so Place is told so.
    if ((Flags & 0x3F) != 4) Page->Place(std::move(region), Info.X, Info.Y, Info.Op, P.SBDEFPIXEL == 0);
  }
};

class TJBIG2GenericRegion : public TJBIG2Region {
 public:
  TRegionInfo Info;
  uint8_t GFlags = 0;
  int GBTEMPLATE = 0;
  int8_t AT[8] = {};

  void Load() {
    TJBig2Stream& s = Stream;
    Info.Read(s);
    GFlags = s.Byte();
    if (GFlags & 1) BadJBIG2();  // MMR
    GBTEMPLATE = (GFlags >> 1) & 3;
    for (int i = 0; i < (GBTEMPLATE == 0 ? 8 : 2); ++i) AT[i] = int8_t(s.Byte());
    const bool tpgdon = GFlags & 8;
    // The empty bitmap serves just to construct the object, so that the AT positions are tested at
    // load time instead of in Decode.
    THtBitmapData empty(0, 0, 1);
    TJBIG2RegionDecoder check(empty, GBTEMPLATE, AT);
    if (!tpgdon && !check.NominalAT()) BadJBIG2();
    // Generic regions read no symbol IDs, hence a count of 0.
    MakeDecoder(0);
  }

  void Decode() override {
    THtBitmapData region(Info.Width, Info.Height, 1);
    TJBIG2RegionDecoder g(region, GBTEMPLATE, AT);
    g.Decode(*Decoder, GFlags & 8, false);
    Page->Place(std::move(region), Info.X, Info.Y, Info.Op, true);
  }
};

}  // namespace

TJBIG2Image::TJBIG2Image(int32_t AWidth, int32_t AHeight, int32_t /*ABits*/)
    : THtBitmapData(AWidth, AHeight, 1) {}

// Defined here, where TJBIG2Segment is a complete type, so that segments held by unique_ptr can be
// destroyed.
TJBIG2Image::~TJBIG2Image() = default;

// Works in two passes: the first reads the headers and loads each segment, the second decodes the
// regions onto the page. The page bitmap is set up in the first pass, so it exists before this
// call draws. The list parsed covers just this call, which keeps regions from an earlier call from
// being drawn twice.
void TJBIG2Image::LoadSegments(std::string_view Bytes) {
  if (Bytes.empty()) return;
  TJBig2Stream s{std::string(Bytes)};
  std::vector<TJBIG2Segment*> parsed;
  while (s.Left() > 0) {
    auto seg = std::make_unique<TJBIG2Segment>();
    seg->Number = s.U32();
    seg->Flags = s.Byte();
    uint8_t c = s.Byte();
    uint32_t count = c >> 5;
    // A count of 7 announces the long form: the byte is read again as part of a 32-bit field with
    // a 29-bit count. One flag bit per reference plus one follows, rounded up to bytes, so 10
    // references take (10 + 8) / 8 = 2 bytes.
    if (count == 7) {
      --s.Pos;
      count = s.U32() & 0x1FFFFFFF;
      if (count > s.Left()) BadJBIG2();
      s.Pos += (count + 1 + 7) / 8;
    }
    if (count > s.Left()) BadJBIG2();
    // The width of each reference depends on this segment's own number: number 256 still uses one
    // byte, 257 uses two.
    const int refSize = seg->Number <= 256 ? 1 : seg->Number <= 65536 ? 2 : 4;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t r = 0;
      for (int k = 0; k < refSize; ++k) r = r << 8 | s.Byte();
      seg->Referred.push_back(r);
    }
    // Bit 6 widens the page association from one byte to four. Its value is not used, but it must
    // be consumed to reach the length.
    if (seg->Flags & 0x40)
      s.U32();
    else
      s.Byte();
    const uint32_t length = s.U32();
    if (s.Pos > s.Data.size()) break;  // a header cut off
    const int type = seg->Type();
    // The length 0xFFFFFFFF means unknown and takes all that is left; a length beyond the end is
    // cut to what is there.
    const size_t take = length == 0xFFFFFFFFu ? s.Left() : std::min<size_t>(length, s.Left());
    auto regionData = [&]() {
      std::string d = s.Data.substr(s.Pos, take);
      // This is what moves on to the next segment header, so a case that reads its data must call
      // regionData exactly once.
      s.Pos += take;
      return d;
    };
    // The exported symbols of the referred symbol dictionaries, in reference order.
    auto referredSymbols = [&]() {
      TSymbolList list;
      for (uint32_t r : seg->Referred) {
        auto it = Segments.find(r);
        // References to unknown numbers are passed over, as are segments that are not symbol
        // dictionaries.
        if (it == Segments.end()) continue;
        if (auto* sd = dynamic_cast<TJBIG2SymbolDictionary*>(it->second->Region.get()))
          list.insert(list.end(), sd->Exported.begin(), sd->Exported.end());
      }
      return list;
    };
    bool end = false;
    switch (type) {
      case 0: {
        auto r = std::make_unique<TJBIG2SymbolDictionary>();
        r->Stream = TJBig2Stream(regionData());
        r->Load(referredSymbols());
        seg->Region = std::move(r);
        break;
      }
      case 4:
      case 6:
      case 7: {
        auto r = std::make_unique<TJBIG2TextRegion>();
        r->Stream = TJBig2Stream(regionData());
        r->Load(referredSymbols());
        seg->Region = std::move(r);
        break;
      }
      case 38:
      case 39: {
        auto r = std::make_unique<TJBIG2GenericRegion>();
        r->Stream = TJBig2Stream(regionData());
        r->Load();
        seg->Region = std::move(r);
        break;
      }
      case 48: {
        TJBig2Stream d(regionData());
        const uint32_t w = d.U32(), h = d.U32();
        if (h == 0xFFFFFFFFu) BadJBIG2();
        CheckArea(w, h);
        // Assigns the bitmap part alone, so the segments collected so far are kept.
        static_cast<THtBitmapData&>(*this) = THtBitmapData(int32_t(w), int32_t(h), 1);
        FBlank = true;
        break;
      }
      case 51:
        end = true;
        break;
      default:  // refinement regions (40, 42, 43) and everything else: skipped
        s.Pos += take;
        break;
    }
    if (seg->Region) {
      // Set after Load has run, so Flags and Page can be used in Decode but not in Load.
      seg->Region->Flags = seg->Flags;
      seg->Region->Page = this;
    }
    TJBIG2Segment* raw = seg.get();
    // On a duplicate number the first segment stays registered and the new one is dropped, so it
    // is not decoded either. raw remains valid because the map takes over the same heap object.
    if (Segments.emplace(seg->Number, std::move(seg)).second) parsed.push_back(raw);
    if (end) break;
  }
  // Symbol dictionaries are left out because their Load has already decoded them.
  for (TJBIG2Segment* seg : parsed)
    if (seg->Region && seg->Type() != 0) seg->Region->Decode();
}

// A region that covers a blank page exactly can become the page without a pixel copy. That holds
// for OR, XOR and replace, which on zeros give the region itself; AND would give zeros and XNOR
// the inverse. CleanPadding is the caller's word that the padding bits are 0, since they would be
// taken over too.
void TJBIG2Image::Place(THtBitmapData&& Region, int32_t X, int32_t Y, int Op, bool CleanPadding) {
  if (FBlank && CleanPadding && X == 0 && Y == 0 && Region.Width() == Width() &&
      Region.Height() == Height() && Region.PixelBits() == 1 && (Op == 0 || Op == 2 || Op == 4))
    static_cast<THtBitmapData&>(*this) = std::move(Region);
  else
    JBIG2Combine(*this, Region, X, Y, Op);
  // Cleared after each placement, even one that changed no pixel, so the shortcut applies to the
  // first region at most.
  FBlank = false;
}

// Globals are loaded first so that the page's segments find the dictionaries they refer to. A set
// bit means black in the page bitmap, and the output is its complement, so black comes out as 0.
// Padding bits are inverted as well.
std::string TJBIG2Image::Decode(std::string_view Data, std::string_view Globals) {
  TJBIG2Image page;
  page.LoadSegments(Globals);
  page.LoadSegments(Data);
  const std::vector<uint8_t>& bytes = page.Bytes();
  std::string out(bytes.size(), '\0');
  const size_t n = bytes.size(), words = n / 8;
  for (size_t i = 0; i < words; ++i) {
    uint64_t v;
    std::memcpy(&v, bytes.data() + 8 * i, 8);
    v = ~v;
    std::memcpy(out.data() + 8 * i, &v, 8);
  }
  for (size_t i = words * 8; i < n; ++i) out[i] = char(~bytes[i]);
  return out;
}

// Decodes one bare generic region without segment headers. Bitmap must already have its final size
// and be cleared, since the general loop only sets pixels, and AT must hold eight values for each
// template. General forces the pixel-by-pixel loop even where a fast one would apply.
void JBIG2DecodeGenericRegion(std::string_view Coded, int Template, bool TPGDON, const int8_t AT[8],
                              bool General, THtBitmapData& Bitmap) {
  TJBIG2Decoder d(reinterpret_cast<const uint8_t*>(Coded.data()), Coded.size(), 0);
  TJBIG2RegionDecoder g(Bitmap, Template & 3, AT);
  g.Decode(d, TPGDON, General);
}

}  // namespace ht
