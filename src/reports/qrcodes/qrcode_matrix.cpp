// The QR code symbol: version templates, codeword placement, masking, penalty score,
// format bits and the SVG drawing.
#include <cstdlib>
#include <mutex>

#include "canvas/svg_writer.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "reports/qrcodes/qrcode.h"

namespace ht {

namespace {

// The word is made unsigned before the shift, so a set top bit does not smear down. In a symbol of
// size 21, module (8, 13) is bit 13 * 21 + 8 = 281, which is bit 25 of word 8.
inline bool GetBit(const TQRCodeGenLibInt32Array& a, int32_t i) {
  return (uint32_t(a[size_t(i) >> 5]) >> (i & 31)) & 1u;
}
inline void SetBit(TQRCodeGenLibInt32Array& a, int32_t i, bool v) {
  const uint32_t bit = 1u << (i & 31);
  uint32_t& w = reinterpret_cast<uint32_t&>(a[size_t(i) >> 5]);
  w = v ? (w | bit) : (w & ~bit);
}

}  // namespace

// ---------------------------------------------------------------------------------
// TQrTemplate

TQrTemplate::TQrTemplate(int32_t AVersion) : FVersion(AVersion), FSize(AVersion * 4 + 17) {
  if (AVersion < 1 || AVersion > 40)
    throw EArgumentOutOfRangeQRCodeGenLibException(u"Version out of range");
  // Rounds up to whole words: size 21 has 441 modules and takes 14 words, leaving 7 unused bits at
  // the end.
  const size_t words = (size_t(FSize) * size_t(FSize) + 31) / 32;
  FTemplate.assign(words, 0);
  FIsFunction.assign(words, 0);
  const int32_t s = FSize;

  // Timing patterns.
  for (int32_t i = 0; i < s; ++i) {
    // Row and column 6 are drawn over their full length; the finder patterns drawn next overwrite
    // the ends, so this order matters.
    DarkenFunctionModule(6, i, i % 2 == 0);
    DarkenFunctionModule(i, 6, i % 2 == 0);
  }
  // Finder patterns with their separators.
  DrawFinderPattern(3, 3);
  DrawFinderPattern(s - 4, 3);
  DrawFinderPattern(3, s - 4);

  // Alignment patterns.
  if (FVersion > 1) {
    const int32_t n = FVersion / 7 + 2;
    // Positions run back from s - 7 in even steps, and the first is fixed at 6, so any uneven gap
    // falls after it. Version 7 has size 45, n = 3 and step 35 / 4 * 2 = 16, giving 6, 22, 38. For
    // version 32 the formula would give 28, but the standard's spacing is 26.
    const int32_t step = FVersion == 32 ? 26 : ((FVersion * 4 + n * 2 + 1) / (n * 2 - 2)) * 2;
    std::vector<int32_t> pos(static_cast<size_t>(n));
    pos[0] = 6;
    for (int32_t i = n - 1, p = s - 7; i >= 1; --i, p -= step) pos[size_t(i)] = p;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) {
        // These three corners already hold finder patterns, which an alignment pattern would
        // overwrite.
        if ((i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0)) continue;
        DrawAlignmentPattern(pos[size_t(i)], pos[size_t(j)]);
      }
  }

  // Format information areas, reserved light, and the dark module.
  for (int32_t i = 0; i <= 5; ++i) DarkenFunctionModule(8, i, false);
  DarkenFunctionModule(8, 7, false);
  DarkenFunctionModule(8, 8, false);
  DarkenFunctionModule(7, 8, false);
  for (int32_t i = 0; i <= 5; ++i) DarkenFunctionModule(i, 8, false);
  for (int32_t i = 0; i < 8; ++i) DarkenFunctionModule(s - 1 - i, 8, false);
  for (int32_t i = 0; i < 7; ++i) DarkenFunctionModule(8, s - 7 + i, false);
  // One module above the strip reserved by the previous loop, which starts at s - 7. It is dark in
  // every symbol.
  DarkenFunctionModule(8, s - 8, true);

  // Version information.
  if (FVersion >= 7) {
    uint32_t rem = uint32_t(FVersion);
    // Polynomial division, one bit per round, leaves a 12-bit remainder that protects the 6-bit
    // version number. Version 7 gives the 18 bits 0x07C94, drawn below as two mirrored 3 x 6
    // blocks.
    for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    const uint32_t bits = (uint32_t(FVersion) << 12) | rem;
    for (int32_t i = 0; i < 18; ++i) {
      const bool dark = (bits >> i) & 1;
      DarkenFunctionModule(s - 11 + i % 3, i / 3, dark);
      DarkenFunctionModule(i / 3, s - 11 + i % 3, dark);
    }
  }

  // Both builders skip the modules flagged in FIsFunction, so they run after all drawing and
  // before the flags are freed. The flags have no later use, while the template stays in memory
  // for reuse.
  BuildMasks();
  BuildDataOrder();
  FIsFunction.clear();
  FIsFunction.shrink_to_fit();
}

// Marks the module as reserved even when it is drawn light; otherwise codeword bits and masks
// would land on it.
void TQrTemplate::DarkenFunctionModule(int32_t x, int32_t y, bool Dark) {
  const int32_t i = y * FSize + x;
  SetBit(FTemplate, i, Dark);
  SetBit(FIsFunction, i, true);
}

void TQrTemplate::DrawFinderPattern(int32_t cx, int32_t cy) {
  for (int32_t dy = -4; dy <= 4; ++dy)
    for (int32_t dx = -4; dx <= 4; ++dx) {
      const int32_t x = cx + dx, y = cy + dy;
      if (x < 0 || x >= FSize || y < 0 || y >= FSize) continue;
      // Distance from the centre counted in square rings: ring 2 is the light gap and ring 4 the
      // light separator. The separator falls partly outside the symbol, hence the bounds test
      // above.
      const int32_t d = std::max(std::abs(dx), std::abs(dy));
      DarkenFunctionModule(x, y, d != 2 && d != 4);
    }
}

void TQrTemplate::DrawAlignmentPattern(int32_t cx, int32_t cy) {
  for (int32_t dy = -2; dy <= 2; ++dy)
    for (int32_t dx = -2; dx <= 2; ++dx)
      DarkenFunctionModule(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
}

// Function modules keep a 0 bit in all eight masks, so a whole mask can be applied word by word
// without disturbing the patterns.
void TQrTemplate::BuildMasks() {
  FMasks.assign(8, TQRCodeGenLibInt32Array(FTemplate.size(), 0));
  for (int32_t k = 0; k < 8; ++k) {
    TQRCodeGenLibInt32Array& m = FMasks[size_t(k)];
    for (int32_t y = 0; y < FSize; ++y)
      for (int32_t x = 0; x < FSize; ++x) {
        bool on;
        switch (k) {
          case 0:
            on = (x + y) % 2 == 0;
            break;
          case 1:
            on = y % 2 == 0;
            break;
          case 2:
            on = x % 3 == 0;
            break;
          case 3:
            on = (x + y) % 3 == 0;
            break;
          case 4:
            on = (x / 3 + y / 2) % 2 == 0;
            break;
          case 5:
            on = (x * y % 2) + (x * y % 3) == 0;
            break;
          case 6:
            on = ((x * y % 2) + (x * y % 3)) % 2 == 0;
            break;
          case 7:
            on = (((x + y) % 2) + (x * y % 3)) % 2 == 0;
            break;
          default:
            throw EInvalidOperationQRCodeGenLibException(u"Invalid state encountered.");
        }
        const int32_t i = y * FSize + x;
        if (on && !GetBit(FIsFunction, i)) SetBit(m, i, true);
      }
  }
}

void TQrTemplate::BuildDataOrder() {
  // Only whole bytes are placed: 359 raw modules would give 352 bits. The modules left over get no
  // index and stay light in the template, but the masks still cover them.
  const int32_t len = GetNumRawDataModules(FVersion) / 8 * 8;
  FDataOutputBitIndexes.resize(size_t(len));
  int32_t i = 0;
  for (int32_t right = FSize - 1; right >= 1 && i < len; right -= 2) {
    // Column 6 is the vertical timing pattern. Stepping over it shifts the remaining pairs to 5-4,
    // 3-2 and 1-0, so that column 0 is reached.
    if (right == 6) right = 5;
    // Pairs alternate in direction, starting upward at the right edge: for size 21, right = 20
    // gives 21 & 2 = 0 (up), and right = 18 gives 19 & 2 = 2 (down).
    const bool upward = ((right + 1) & 2) == 0;
    for (int32_t vert = 0; vert < FSize && i < len; ++vert) {
      const int32_t y = upward ? FSize - 1 - vert : vert;
      for (int32_t j = 0; j < 2 && i < len; ++j) {
        const int32_t x = right - j;
        const int32_t idx = y * FSize + x;
        if (!GetBit(FIsFunction, idx)) FDataOutputBitIndexes[size_t(i++)] = idx;
      }
    }
  }
}

const TQrTemplate& TQrTemplate::GetInstance(int32_t AVersion) {
  if (AVersion < 1 || AVersion > 40)
    throw EArgumentOutOfRangeQRCodeGenLibException(u"Version out of range");
  static std::once_flag once[41];
  static std::unique_ptr<TQrTemplate> slots[41];
  // Each version has its own flag, so building one does not hold up threads that need another. If
  // the constructor throws, the flag stays unset and the next call tries again.
  std::call_once(once[AVersion],
                 [AVersion] { slots[AVersion] = std::make_unique<TQrTemplate>(AVersion); });
  return *slots[AVersion];
}

// ---------------------------------------------------------------------------------
// TQrCode

TQrCode::TQrCode(int32_t AVersion, TQRCodeEcc AEcl, const std::vector<uint8_t>& ADataCodewords,
                 int32_t AMask) {
  if (AVersion < 1 || AVersion > 40)
    throw EArgumentOutOfRangeQRCodeGenLibException(u"Value out of range");
  if (AMask < -1 || AMask > 7) throw EArgumentOutOfRangeQRCodeGenLibException(u"Mask out of range");
  FVersion = AVersion;
  FSize = AVersion * 4 + 17;
  FErrorCorrectionLevel = AEcl;
  const TQrTemplate& tpl = TQrTemplate::GetInstance(AVersion);
  // Copies the shared template, because the codewords, format bits and mask are written into this
  // symbol's own modules. Masking comes last, since its penalty scores depend on the placed
  // codewords.
  FModules = tpl.Template();
  DrawCodeWords(tpl.DataOutputBitIndexes(), AddEccAndInterleave(ADataCodewords));
  FMask = HandleConstructorMasking(tpl.Masks(), AMask);
}

bool TQrCode::GetModule(int32_t Ax, int32_t Ay) const noexcept {
  if (Ax < 0 || Ax >= FSize || Ay < 0 || Ay >= FSize) return false;
  return GetBit(FModules, Ay * FSize + Ax);
}

void TQrCode::SetModule(int32_t Ax, int32_t Ay, int32_t ABlack) {
  if (ABlack != 0 && ABlack != 1) throw EArgumentInvalidQRCodeGenLibException(String());
  // Both coordinates are checked separately: an x equal to the size would otherwise address the
  // first module of the next row.
  if (Ax < 0 || Ax >= FSize || Ay < 0 || Ay >= FSize)
    throw EIndexOutOfRangeQRCodeGenLibException(String());
  SetBit(FModules, Ay * FSize + Ax, ABlack == 1);
}

// Takes the top bit of each byte first. Only dark bits are written, so the target modules must
// still be light, as they are in a fresh copy of the template.
void TQrCode::DrawCodeWords(const std::vector<int32_t>& ADataOutputBitIndexes,
                            const std::vector<uint8_t>& AAllCodewords) {
  if (AAllCodewords.size() * 8 != ADataOutputBitIndexes.size())
    throw EArgumentInvalidQRCodeGenLibException(String());
  for (size_t i = 0; i < ADataOutputBitIndexes.size(); ++i)
    if ((AAllCodewords[i >> 3] >> (7 - (i & 7))) & 1)
      SetBit(FModules, ADataOutputBitIndexes[i], true);
}

// XOR is its own inverse: applying the same mask a second time restores the modules.
void TQrCode::ApplyMask(const TQRCodeGenLibInt32Array& AMask) {
  if (AMask.size() != FModules.size()) throw EArgumentInvalidQRCodeGenLibException(String());
  for (size_t i = 0; i < FModules.size(); ++i) FModules[i] ^= AMask[i];
}

int32_t TQrCode::HandleConstructorMasking(const std::vector<TQRCodeGenLibInt32Array>& AMasks,
                                          int32_t AMask) {
  if (AMask == -1) {
    int32_t best = INT32_MAX;
    for (int32_t k = 0; k < 8; ++k) {
      // The format bits name the mask and count towards the penalty, so they are redrawn before
      // each score. The second ApplyMask undoes the trial before the next one.
      DrawFormatBits(k);
      ApplyMask(AMasks[size_t(k)]);
      const int32_t score = GetPenaltyScore();
      ApplyMask(AMasks[size_t(k)]);
      // The strict comparison lets the lowest mask number win a tie.
      if (score < best) {
        AMask = k;
        best = score;
      }
    }
  }
  DrawFormatBits(AMask);
  ApplyMask(AMasks[size_t(AMask)]);
  return AMask;
}

void TQrCode::DrawFormatBits(int32_t AMask) {
  const uint32_t data = (uint32_t(FErrorCorrectionLevel) << 3) | uint32_t(AMask);
  uint32_t rem = data;
  // Leaves a 10-bit remainder below the 5 data bits. Medium with mask 0 has data 0 and remainder
  // 0, and the XOR turns that into 0x5412, so the format area is never entirely light.
  for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
  const uint32_t bits = ((data << 10) | rem) ^ 0x5412;
  auto bit = [bits](int i) { return int32_t((bits >> i) & 1); };
  const int32_t s = FSize;
  // The first copy goes around the top left finder, stepping over the timing modules at (8, 6) and
  // (6, 8). The second is split between the top right and bottom left finders.
  for (int i = 0; i <= 5; ++i) SetModule(8, i, bit(i));
  SetModule(8, 7, bit(6));
  SetModule(8, 8, bit(7));
  SetModule(7, 8, bit(8));
  for (int i = 9; i < 15; ++i) SetModule(14 - i, 8, bit(i));
  for (int i = 0; i < 8; ++i) SetModule(s - 1 - i, 8, bit(i));
  for (int i = 8; i < 15; ++i) SetModule(8, s - 15 + i, bit(i));
  SetModule(8, s - 8, 1);
}

int32_t TQrCode::GetPenaltyScore() const {
  const int32_t s = FSize;
  // The modules one byte each, so that the scans below read them directly.
  std::vector<uint8_t> g(size_t(s) * size_t(s));
  for (size_t i = 0; i < g.size(); ++i)
    g[i] = uint8_t((uint32_t(FModules[i >> 5]) >> (i & 31)) & 1u);
  int32_t result = 0, dark = 0;
  // One line of modules (a row, or a column with its stride): runs of one colour and
  // finder-like windows.
  auto scanLine = [&result](const uint8_t* m, int32_t step, int32_t n) {
    uint32_t window = m[0];
    int32_t run = 1, score = 0;
    for (int32_t i = 1; i < n; ++i) {
      const uint32_t c = m[i * step];
      run = (c == (window & 1)) ? run + 1 : 1;
      // A run scores 3 on reaching five modules and 1 for each further one, so seven in a row add
      // 3 + 1 + 1 = 5.
      score += (run == 5) * 3 + (run > 5);
      window = ((window << 1) & 0x7FF) | c;
      // The window holds the last 11 modules and matches dark-light-dark 1-1-3-1-1 with four light
      // modules on either side. Before i = 10 it is not full, and its leading zeros would pass for
      // light modules that were never read.
      score += 40 * ((i >= 10) & ((window == 0x05D) | (window == 0x5D0)));
    }
    result += score;
  };
  for (int32_t y = 0; y < s; ++y) {
    const uint8_t* row = &g[size_t(y) * size_t(s)];
    scanLine(row, 1, s);
    for (int32_t x = 0; x < s; ++x) dark += row[x];
    // 2 x 2 blocks of one colour with the row below.
    if (y + 1 < s) {
      const uint8_t* below = row + s;
      int32_t blocks = 0;
      for (int32_t x = 1; x < s; ++x) {
        const uint32_t sum = row[x - 1] + row[x] + below[x - 1] + below[x];
        // Blocks overlap, so a 2 x 3 area of one colour counts as two and adds 6.
        blocks += (sum == 0) | (sum == 4);
      }
      result += 3 * blocks;
    }
  }
  for (int32_t x = 0; x < s; ++x) scanLine(&g[size_t(x)], s, s);
  // Balance of dark and light modules.
  const int32_t total = s * s;
  // Adds 10 points for each further 5% step away from an even split, with nothing for the first.
  // With 270 dark of 441 modules, (990 + 440) / 441 - 1 = 2, which adds 20. The size is odd, so an
  // exact half cannot occur and k does not drop to -1.
  const int32_t k = (std::abs(dark * 20 - total * 10) + total - 1) / total - 1;
  result += k * 10;
  return result;
}

void TQrCode::ValidateImageDimensions(int32_t AScale, int32_t ABorder) const {
  if (AScale <= 0 || ABorder < 0)
    throw EArgumentOutOfRangeQRCodeGenLibException(u"Value out of range");
  // Dividing the limit by the scale avoids overflow in the product. Size 21 with border 1 is 23
  // modules wide, so the largest accepted scale is 93368854.
  if (ABorder > 0x3FFFFFFF || int64_t(INT32_MAX / AScale) < int64_t(FSize) + 2 * int64_t(ABorder))
    throw EArgumentOutOfRangeQRCodeGenLibException(u"Scale or border too large");
}

String TQrCode::ToSvgString(uint32_t ABorder, int32_t AWidth, StringView AClass, StringView AStyle,
                            uint32_t AColor) {
  ForegroundColor = AColor;
  // Computed in 64 bits because the border may be any 32-bit value. Size 21 with border 1 gives a
  // view box of 23 x 23 units, which the width attribute then scales.
  const int64_t d = int64_t(FSize) + 2 * int64_t(ABorder);
  THtSVGWriter w(8192);
  w.s(u"<svg stroke=\"none\" shape-rendering=\"crispEdges\"");
  // Class and style come from templates; escaping keeps a quote in them from ending
  // the attribute.
  if (!AClass.empty()) w.s(u" class=\"").s(HTMLEncodeAttr(AClass)).s(u"\"");
  if (!AStyle.empty()) w.s(u" style=\"").s(HTMLEncodeAttr(AStyle)).s(u"\"");
  w.s(u" viewbox=\"0 0 ").Add(d).AddChar(u' ').Add(d);
  w.s(u"\" width=\"").Add(int64_t(AWidth)).Add(u"\" height=\"").Add(int64_t(AWidth));
  w.s(u"\">\r\n");
  w.Rect(0, 0, float(d), float(d), BackgroundColor, 0, 0);
  // All dark modules go into a single path, so the colour is written once rather than for each
  // square.
  w.BeginPath(ForegroundColor, 0, 0);
  for (int32_t y = 0; y < FSize; ++y)
    for (int32_t x = 0; x < FSize; ++x)
      if (GetBit(FModules, y * FSize + x)) {
        // A move to the module and its unit square; the coordinates are integers.
        w.Com(u'M').Add(int64_t(x) + ABorder).AddChar(u' ').Add(int64_t(y) + ABorder);
        w.s(u"h1 v1 h-1 z");
      }
  w.EndPath().s(u"</svg>");
  return w.AsString();
}

}  // namespace ht
