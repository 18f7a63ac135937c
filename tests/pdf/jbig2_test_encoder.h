// A test-only JBIG2 encoder (arithmetic coding of ITU-T T.88 Annex E): generic
// regions, symbol dictionaries and text regions, written as embedded-organisation
// segments. It forms every context by the general rule, so what it writes checks
// the decoder's loops; jbig2dec judges both.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jbig2test {

// A 1-bit picture, one byte per pixel (1 = black).
struct TPic {
  // P holds the rows top to bottom without padding, so pixel (X, Y) is at Y * W + X.
  int W = 0, H = 0;
  std::vector<uint8_t> P;
  TPic() = default;
  TPic(int AW, int AH) : W(AW), H(AH), P(size_t(AW) * size_t(AH), 0) {}
  // Pixels outside the picture read as 0. The context builders rely on this: they probe neighbours
  // past each border without checking bounds themselves.
  int At(int X, int Y) const { return X < 0 || Y < 0 || X >= W || Y >= H ? 0 : P[size_t(Y) * W + X]; }
  void Set(int X, int Y, int V) {
    if (X >= 0 && Y >= 0 && X < W && Y < H) P[size_t(Y) * W + X] = uint8_t(V);
  }
};

// Probability estimate of the less probable symbol for each of the 47 states. The four tables are
// parallel and indexed by the state, Cx >> 1. State 46 leads only to itself in both successor
// tables, so a context there never adapts.
constexpr uint16_t kQe16[47] = {0x5601, 0x3401, 0x1801, 0x0AC1, 0x0521, 0x0221, 0x5601, 0x5401, 0x4801, 0x3801,
                                0x3001, 0x2401, 0x1C01, 0x1601, 0x5601, 0x5401, 0x5101, 0x4801, 0x3801, 0x3401,
                                0x3001, 0x2801, 0x2401, 0x2201, 0x1C01, 0x1801, 0x1601, 0x1401, 0x1201, 0x1101,
                                0x0AC1, 0x09C1, 0x08A1, 0x0521, 0x0441, 0x02A1, 0x0221, 0x0141, 0x0111, 0x0085,
                                0x0049, 0x0025, 0x0015, 0x0009, 0x0005, 0x0001, 0x5601};
constexpr uint8_t kNMPS[47] = {1,  2,  3,  4,  5,  38, 7,  8,  9,  10, 11, 12, 13, 29, 15, 16,
                               17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                               33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 45, 46};
constexpr uint8_t kNLPS[47] = {1,  6,  9,  12, 29, 33, 6,  14, 14, 14, 17, 18, 20, 21, 14, 14,
                               15, 16, 17, 18, 19, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                               30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 46};
// A 1 means that coding the less probable symbol in this state also flips which bit value counts
// as the more probable one.
constexpr uint8_t kSwitch[47] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The MQ encoder of T.88 E.2; a context byte is state index x 2 + MPS.
class TMQEncoder {
 public:
  // ByteOut inspects and may increment Out.back(), so Out must never be empty. Finish leaves this
  // placeholder out of its result.
  TMQEncoder() { Out.push_back(0); }  // the byte before the first (B at BP - 1)
  // Codes one decision D (0 or 1) and adapts Cx in place. For example, a fresh context (Cx 0) with
  // D = 0 gives A = 0x8000 - 0x5601 = 0x29FF, which is below Qe, so A becomes 0x5601. Cx becomes 2
  // (state 1, MPS 0) and one renormalising shift makes A 0xAC02.
  void Encode(uint8_t& Cx, int D) {
    const int i = Cx >> 1, mps = Cx & 1;
    const uint32_t qe = kQe16[i];
    A -= qe;
    if (D == mps) {
      // The state advances only when A has dropped below 0x8000, that is, together with a
      // renormalisation. A decoder adapts at the same moments, so moving the update out of this
      // branch would desynchronise the contexts.
      if ((A & 0x8000) == 0) {
        // Conditional exchange: when what is left of A is smaller than Qe, the two subintervals
        // swap roles so that the more probable symbol keeps the larger one. The branch for the
        // less probable symbol mirrors this.
        if (A < qe)
          A = qe;
        else
          C += qe;
        Cx = uint8_t(kNMPS[i] << 1 | mps);
        Renorm();
      } else {
        C += qe;
      }
    } else {
      if (A < qe)
        C += qe;
      else
        A = qe;
      // From Cx 0, coding a 1 takes this path with kSwitch[0] = 1, so Cx becomes 3: state 1 with
      // MPS 1.
      const int m = kSwitch[i] ? 1 - mps : mps;
      Cx = uint8_t(kNLPS[i] << 1 | m);
      Renorm();
    }
  }
  // Ends the stream and returns the bytes with the closing 0xFF 0xAC marker. It overwrites C, so
  // it must be called once, after the last Encode.
  std::string Finish() {
    const uint32_t tempc = C + A;
    // Picks a value inside the final interval [C, C + A) that ends in as many 1 bits as possible.
    // Filling the low 16 bits may overshoot the interval, in which case 0x8000 is taken off again.
    C |= 0xFFFF;
    if (C >= tempc) C -= 0x8000;
    C <<= CT;
    ByteOut();
    C <<= CT;
    ByteOut();
    // If the last data byte is already 0xFF it doubles as the first marker byte, so no second one
    // is added.
    if (Out.back() != 0xFF) Out.push_back(0xFF);
    Out.push_back(0xAC);
    return std::string(Out.begin() + 1, Out.end());
  }

 private:
  // Doubles A until bit 15 is set again, which restores A >= 0x8000 for the next Encode. C shifts
  // in step, and CT counts down the shifts left before a byte is due.
  void Renorm() {
    do {
      A <<= 1;
      C <<= 1;
      if (--CT == 0) ByteOut();
    } while ((A & 0x8000) == 0);
  }
  void ByteOut() {
    // After a 0xFF byte only seven new bits go out. The top bit of the next byte is left for a
    // carry, which therefore never has to run back through the 0xFF.
    if (Out.back() == 0xFF) {
      Out.push_back(uint8_t(C >> 20));
      C &= 0xFFFFF;
      CT = 7;
    } else if (C < 0x8000000) {
      // No carry is pending (bit 27 of C is clear), so bits 19 to 26 form the next byte and the
      // lower 19 bits stay in C.
      Out.push_back(uint8_t(C >> 19));
      C &= 0x7FFFF;
      CT = 8;
    } else {
      // Bit 27 is a carry into the byte already written. That byte is not 0xFF here, so the
      // increment cannot wrap.
      ++Out.back();
      if (Out.back() == 0xFF) {
        // The increment produced a 0xFF, so the next byte needs the stuffed bit too. The carry has
        // been used and must be cleared first, or it would land in that bit.
        C &= 0x7FFFFFF;
        Out.push_back(uint8_t(C >> 20));
        C &= 0xFFFFF;
        CT = 7;
      } else {
        // The carry still sits in C, but after the shift it is bit 8, which the cast to uint8_t
        // drops.
        Out.push_back(uint8_t(C >> 19));
        C &= 0x7FFFF;
        CT = 8;
      }
    }
  }
  // A is the interval size, C its base with the bits still waiting to go out, and CT the number of
  // shifts until the next ByteOut.
  uint32_t A = 0x8000, C = 0;
  int CT = 12;
  std::vector<uint8_t> Out;
};

// Indices into TCoder::IA, one adaptive table per integer procedure. A new entry needs the array
// there to grow as well.
enum { IARDW, IARDH, IARDX, IARDY, IADH, IADW, IAEX, IAAI, IADT, IAFS, IADS, IAIT, IARI };

// All context tables of one coded segment.
struct TCoder {
  // One encoder serves every procedure, so integers, symbol IDs and pixels interleave in a single
  // stream in exactly the order of the calls.
  TMQEncoder E;
  std::array<std::array<uint8_t, 512>, 13> IA{};
  std::vector<uint8_t> IAID, GB = std::vector<uint8_t>(65536, 0), GR = std::vector<uint8_t>(65536, 0);
  int CodeLen = 0;
  // CodeLen becomes the smallest length with 2^CodeLen >= SymbolCount: 5 symbols need 3 bits. With
  // 0 or 1 symbols it stays 0 and ID() codes nothing.
  explicit TCoder(uint32_t SymbolCount = 0) {
    while (SymbolCount > 1 && (1u << CodeLen) < SymbolCount) ++CodeLen;
    IAID.assign(size_t(1) << CodeLen, 0);
  }
  // Codes sign, range prefix, then offset within the range. For V = 25 the sign is 0, the range is
  // r = 2 (20 to 83), the prefix is 1 1 0, and 25 - 20 = 5 follows in 6 bits. OOB ignores V and is
  // sent as a negative zero, a pattern no ordinary value produces.
  void Int(int Table, int64_t V, bool OOB = false) {
    auto& cx = IA[size_t(Table)];
    uint32_t prev = 1;
    auto bit = [&](int b) {
      E.Encode(cx[prev], b);
      // prev is the path of bits so far with a leading 1. Once it reaches 256 it keeps only the
      // last eight bits under that leading 1, so it stays below 512, the table size.
      prev = prev < 256 ? (prev << 1 | uint32_t(b)) : ((((prev << 1) | uint32_t(b)) & 0x1FF) | 0x100);
    };
    const int s = OOB || V < 0;
    const int64_t a = OOB ? 0 : (V < 0 ? -V : V);
    bit(s);
    static const int64_t lim[] = {3, 19, 83, 339, 4435};
    static const int bits[] = {2, 4, 6, 8, 12, 32};
    static const int64_t off[] = {0, 4, 20, 84, 340, 4436};
    int r = 0;
    while (r < 5 && a > lim[r]) ++r;
    for (int k = 0; k < r; ++k) bit(1);
    // The last range has no terminating 0: five 1 bits already identify it.
    if (r < 5) bit(0);
    for (int k = bits[r] - 1; k >= 0; --k) bit(int(((a - off[r]) >> k) & 1));
  }
  // Sends the ID from its highest bit down. prev walks a binary tree from node 1, so the index
  // stays below 2^CodeLen, the size of IAID.
  void ID(uint32_t Id) {
    uint32_t prev = 1;
    for (int k = CodeLen - 1; k >= 0; --k) {
      const int b = (Id >> k) & 1;
      E.Encode(IAID[prev], b);
      prev = prev << 1 | uint32_t(b);
    }
  }
};

// Context offsets of the general rule; AT pixels as the decoder stores them.
inline std::vector<std::pair<int, int>> GenericOffsets(int T, const int8_t* AT) {
  // Pairs of dx, dy in which the k-th pair supplies bit k of the context, so the order matters. A
  // dx of 99 marks an adaptive pixel, and its second number is then the index of the pair in AT.
  static const int t0[] = {-1, 0, -2, 0, -3, 0, -4, 0, 99, 0, 2, -1, 1, -1, 0, -1,
                           -1, -1, -2, -1, 99, 1, 99, 2, 1, -2, 0, -2, -1, -2, 99, 3};
  static const int t1[] = {-1, 0, -2, 0, -3, 0, 99, 0, 2, -1, 1, -1, 0, -1, -1, -1, -2, -1, 2, -2, 1, -2, 0, -2, -1, -2};
  static const int t2[] = {-1, 0, -2, 0, 99, 0, 1, -1, 0, -1, -1, -1, -2, -1, 1, -2, 0, -2, -1, -2};
  static const int t3[] = {-1, 0, -2, 0, -3, 0, -4, 0, 99, 0, 1, -1, 0, -1, -1, -1, -2, -1, -3, -1};
  const int* t = T == 0 ? t0 : T == 1 ? t1 : T == 2 ? t2 : t3;
  const int n = T == 0 ? 16 : T == 1 ? 13 : 10;
  std::vector<std::pair<int, int>> o;
  for (int k = 0; k < n; ++k) {
    int dx = t[2 * k], dy = t[2 * k + 1];
    // dx has to be fetched first, because dy still holds the AT index until the second assignment
    // replaces it.
    if (dx == 99) dx = AT[2 * dy], dy = AT[2 * dy + 1];
    o.push_back({dx, dy});
  }
  return o;
}

// Codes the picture row by row, each pixel under a context of its neighbours. The AT offsets must
// point at pixels coded earlier, since a decoder has no others to build the context from.
inline void EncodeGeneric(TCoder& C, const TPic& P, int T, const int8_t* AT, bool TPGDON) {
  static const uint32_t sltp[] = {0x9B25, 0x0795, 0x00E5, 0x0195};
  const auto off = GenericOffsets(T, AT);
  int ltp = 0;
  for (int y = 0; y < P.H; ++y) {
    if (TPGDON) {
      bool same = true;
      // Row 0 is compared with an all-white row, so a blank first row counts as a repeat.
      for (int x = 0; x < P.W && same; ++x) same = P.At(x, y) == (y > 0 ? P.At(x, y - 1) : 0);
      const int l = same ? 1 : 0;
      // What is coded is the change of the repeat flag, not the flag itself: rows with flags 0, 1,
      // 1, 0 send 0, 1, 0, 1. The context lies in the same GB table as the pixels, so both adapt
      // it.
      C.E.Encode(C.GB[sltp[T]], l ^ ltp);
      ltp = l;
      if (ltp) continue;
    }
    for (int x = 0; x < P.W; ++x) {
      uint32_t cx = 0;
      for (size_t k = 0; k < off.size(); ++k) cx |= uint32_t(P.At(x + off[k].first, y + off[k].second)) << k;
      C.E.Encode(C.GB[cx], P.At(x, y));
    }
  }
}

// Codes Target pixel by pixel, with contexts that mix its already coded pixels with the
// neighbourhood in Ref. DX and DY shift Ref relative to Target. Template 0 uses 13 context bits
// and reads all of RAT (first pair on Target, second on Ref); the other template uses 10 bits and
// ignores RAT.
inline void EncodeRefinement(TCoder& C, const TPic& Target, const TPic& Ref, int DX, int DY, int T,
                             const int8_t* RAT) {
  for (int y = 0; y < Target.H; ++y)
    for (int x = 0; x < Target.W; ++x) {
      const int rx = x - DX, ry = y - DY;
      uint32_t cx;
      if (T == 0) {
        cx = uint32_t(Target.At(x - 1, y)) | uint32_t(Target.At(x + 1, y - 1)) << 1 |
             uint32_t(Target.At(x, y - 1)) << 2 | uint32_t(Target.At(x + RAT[0], y + RAT[1])) << 3 |
             uint32_t(Ref.At(rx + 1, ry + 1)) << 4 | uint32_t(Ref.At(rx, ry + 1)) << 5 |
             uint32_t(Ref.At(rx - 1, ry + 1)) << 6 | uint32_t(Ref.At(rx + 1, ry)) << 7 |
             uint32_t(Ref.At(rx, ry)) << 8 | uint32_t(Ref.At(rx - 1, ry)) << 9 |
             uint32_t(Ref.At(rx + 1, ry - 1)) << 10 | uint32_t(Ref.At(rx, ry - 1)) << 11 |
             uint32_t(Ref.At(rx + RAT[2], ry + RAT[3])) << 12;
      } else {
        cx = uint32_t(Target.At(x - 1, y)) | uint32_t(Target.At(x + 1, y - 1)) << 1 |
             uint32_t(Target.At(x, y - 1)) << 2 | uint32_t(Target.At(x - 1, y - 1)) << 3 |
             uint32_t(Ref.At(rx + 1, ry + 1)) << 4 | uint32_t(Ref.At(rx, ry + 1)) << 5 |
             uint32_t(Ref.At(rx + 1, ry)) << 6 | uint32_t(Ref.At(rx, ry)) << 7 |
             uint32_t(Ref.At(rx - 1, ry)) << 8 | uint32_t(Ref.At(rx, ry - 1)) << 9;
      }
      C.E.Encode(C.GR[cx], Target.At(x, y));
    }
}

// Bytes and segments.
inline void U32(std::string& S, uint32_t V) {
  // Most significant byte first, as the format requires for its integers.
  for (int i = 3; i >= 0; --i) S += char(V >> (8 * i));
}
inline void U16(std::string& S, uint16_t V) {
  S += char(V >> 8);
  S += char(V);
}
// Builds the segment header and appends Data. The default Length stands for the real size of Data;
// any other value is written unchanged, even if it disagrees with that size.
inline std::string Segment(uint32_t Number, int Type, const std::vector<uint32_t>& Referred,
                           const std::string& Data, bool LongCount = false, uint32_t Length = 0xFFFFFFFEu) {
  std::string s;
  U32(s, Number);
  s += char(Type);
  if (!LongCount && Referred.size() <= 4) {
    // The short form keeps the count in the top three bits, so 3 references give 0x60.
    s += char(Referred.size() << 5);
  } else {
    U32(s, 0xE0000000u | uint32_t(Referred.size()));
    // The long form is followed by one retention bit per referred segment plus one for this
    // segment, rounded up to bytes: 5 references take 1 byte, 8 take 2. All are left at 0.
    s.append((Referred.size() + 1 + 7) / 8, '\0');
  }
  for (uint32_t r : Referred) {
    // The width of each reference depends on this segment's own Number, not on the value referred
    // to. References must be to lower numbers, so they fit.
    if (Number <= 256)
      s += char(r);
    else if (Number <= 65536)
      U16(s, uint16_t(r));
    else
      U32(s, r);
  }
  s += char(1);  // page 1
  U32(s, Length == 0xFFFFFFFEu ? uint32_t(Data.size()) : Length);
  return s + Data;
}
inline std::string PageInfo(uint32_t Number, uint32_t W, uint32_t H) {
  std::string d;
  U32(d, W);
  U32(d, H);
  // Both resolution fields are 0, meaning unknown. The zero flags and striping fields below
  // describe a white, unstriped page.
  U32(d, 0);
  U32(d, 0);
  d += char(0);
  U16(d, 0);
  return Segment(Number, 48, {}, d);
}
inline std::string RegionInfo(int W, int H, int X, int Y, int Op = 0) {
  std::string d;
  U32(d, uint32_t(W));
  U32(d, uint32_t(H));
  U32(d, uint32_t(X));
  U32(d, uint32_t(Y));
  d += char(Op);
  return d;
}
// The flags byte and the AT bytes must match what EncodeGeneric is given, because a decoder
// rebuilds the contexts from them. AT needs 8 values for template 0 and 2 for the others.
inline std::string GenericRegion(uint32_t Number, const TPic& P, int X, int Y, int T, const int8_t* AT,
                                 bool TPGDON, int Op = 0) {
  std::string d = RegionInfo(P.W, P.H, X, Y, Op);
  d += char((T << 1) | (TPGDON ? 8 : 0));
  for (int i = 0; i < (T == 0 ? 8 : 2); ++i) d += char(AT[i]);
  TCoder c;
  EncodeGeneric(c, P, T, AT, TPGDON);
  return Segment(Number, 38, {}, d + c.E.Finish());
}

// A symbol dictionary: new symbols in height classes (symbols of one class share
// their height; classes in the order given), each generic-coded, or, with
// refinement aggregation, each a refinement of symbol RefId (input symbols first).
struct TNewSymbol {
  TPic Pic;
  // With RefAgg the default must be replaced: RefId indexes the input symbols followed by the new
  // symbols already coded, so it can only point backwards.
  int RefId = -1;  // with SDREFAGG: the symbol refined
  int RDX = 0, RDY = 0;
};
inline std::string SymbolDictionary(uint32_t Number, const std::vector<uint32_t>& Referred,
                                    const std::vector<const TPic*>& InSyms, const std::vector<TNewSymbol>& New,
                                    int T, const int8_t* AT, bool RefAgg, int RTemplate = 0,
                                    const int8_t* RAT = nullptr) {
  static const int8_t nominalRAT[4] = {-1, -1, -1, -1};
  if (!RAT) RAT = nominalRAT;
  std::string d;
  U16(d, uint16_t((RefAgg ? 2 : 0) | T << 10 | RTemplate << 12));
  for (int i = 0; i < (T == 0 ? 8 : 2); ++i) d += char(AT[i]);
  if (RefAgg && RTemplate == 0)
    for (int i = 0; i < 4; ++i) d += char(RAT[i]);
  const uint32_t total = uint32_t(InSyms.size() + New.size());
  U32(d, uint32_t(New.size()));  // exported: the new symbols
  U32(d, uint32_t(New.size()));
  // IDs are sized for input and new symbols together, even while few of the new ones exist yet.
  // This coder also spans the whole dictionary, so contexts learned on one symbol carry over to
  // the next.
  TCoder c(total);
  // Holds pointers into the caller's pictures and New, not copies. Its order is the ID order used
  // by RefId.
  std::vector<const TPic*> all(InSyms);
  int height = 0;
  size_t i = 0;
  while (i < New.size()) {
    const int h = New[i].Pic.H;
    // Heights and widths are sent as differences. Heights 10, 10, 8 give IADH 10 and then -2;
    // within a class, widths 5 and 7 give IADW 5 and 2, starting from 0 again in each class.
    c.Int(IADH, h - height);
    height = h;
    int width = 0;
    for (; i < New.size() && New[i].Pic.H == h; ++i) {
      c.Int(IADW, New[i].Pic.W - width);
      width = New[i].Pic.W;
      if (!RefAgg) {
        EncodeGeneric(c, New[i].Pic, T, AT, false);
      } else {
        // An aggregate count of 1 selects the short form: just an ID and two offsets before the
        // refinement bitmap, with no full text region.
        c.Int(IAAI, 1);
        c.ID(uint32_t(New[i].RefId));
        c.Int(IARDX, New[i].RDX);
        c.Int(IARDY, New[i].RDY);
        EncodeRefinement(c, New[i].Pic, *all[size_t(New[i].RefId)], New[i].RDX, New[i].RDY, RTemplate, RAT);
      }
      all.push_back(&New[i].Pic);
    }
    // The out-of-band width closes the height class, since the number of symbols in it is not
    // sent.
    c.Int(IADW, 0, true);
  }
  // Export flags: the input symbols not, the new ones all.
  c.Int(IAEX, int64_t(InSyms.size()));
  // Run lengths alternate, starting with symbols not exported, so the first run is needed even
  // when it is 0. With 3 input and 2 new symbols the runs are 3, 2.
  c.Int(IAEX, int64_t(New.size()));
  return Segment(Number, 0, Referred, d + c.E.Finish());
}

// A text region: strips of instances; each instance names a symbol and the top-left
// corner where it lands; with SBREFINE an instance may carry a refined bitmap.
struct TInstance {
  uint32_t Id;
  int X, Y;
  const TPic* Refined = nullptr;  // with SBREFINE: the bitmap after refinement (same size here)
  int RDX = 0, RDY = 0;
};
struct TTextRegionSpec {
  int W = 0, H = 0, X = 0, Y = 0, Op = 0;
  int RefCorner = 1;  // 0 BOTTOMLEFT, 1 TOPLEFT, 2 BOTTOMRIGHT, 3 TOPRIGHT
  bool Transposed = false, Refine = false;
  // DSOffset is stored in five bits as two's complement, so it must lie in -16 to 15; -1 becomes
  // 0x1F.
  int DSOffset = 0, CombOp = 0, RTemplate = 0, DefPixel = 0;
  // Strips should not be empty: the strip position is sent along with the first instance.
  std::vector<std::vector<TInstance>> Strips;  // the instances of one strip share T (SBSTRIPS 1)
};
inline std::string TextRegion(uint32_t Number, int Type, const std::vector<uint32_t>& Referred,
                              const std::vector<const TPic*>& Syms, const TTextRegionSpec& S) {
  std::string d = RegionInfo(S.W, S.H, S.X, S.Y, S.Op);
  const uint16_t flags = uint16_t((S.Refine ? 2 : 0) | S.RefCorner << 4 | (S.Transposed ? 0x40 : 0) |
                                  S.CombOp << 7 | S.DefPixel << 9 | (S.DSOffset & 0x1F) << 10 |
                                  S.RTemplate << 15);
  U16(d, flags);
  static const int8_t rat[4] = {-1, -1, -1, -1};
  if (S.Refine && S.RTemplate == 0)
    for (int i = 0; i < 4; ++i) d += char(rat[i]);
  uint32_t n = 0;
  for (const auto& st : S.Strips) n += uint32_t(st.size());
  U32(d, n);
  TCoder c(uint32_t(Syms.size()));
  const bool right = S.RefCorner == 2 || S.RefCorner == 3, bottom = S.RefCorner == 0 || S.RefCorner == 2;
  // The initial strip position, here 0, precedes the strips and is separate from the first strip's
  // own IADT.
  c.Int(IADT, 0);
  int64_t stript = 0, firsts = 0;
  for (const auto& st : S.Strips) {
    int64_t curs = 0;
    for (size_t k = 0; k < st.size(); ++k) {
      const TInstance& in = st[k];
      const TPic& ib = in.Refined ? *in.Refined : *Syms[in.Id];
      // T is the coordinate of the reference corner across the line of text. Only the first
      // instance's T is sent, so with a bottom corner the symbols of a strip must share their
      // bottom edge.
      const int64_t t = S.Transposed ? in.X + (right ? ib.W - 1 : 0) : in.Y + (bottom ? ib.H - 1 : 0);
      // S is the leading edge, whichever corner is the reference, because a decoder accounts for
      // the symbol's extent along S itself.
      const int64_t cb = S.Transposed ? in.Y : in.X;
      if (k == 0) {
        c.Int(IADT, t - stript);
        stript = t;
        // The first S is relative to the first S of the previous strip, not to where that strip
        // ended.
        c.Int(IAFS, cb - firsts);
        firsts = cb;
      } else {
        // The gap counts from the last pixel of the previous symbol. A symbol at X 10 of width 8
        // ends at 17, so with DSOffset 1 a next one at X 20 sends 20 - 17 - 1 = 2.
        c.Int(IADS, cb - curs - S.DSOffset);
      }
      c.ID(in.Id);
      if (S.Refine) {
        c.Int(IARI, in.Refined ? 1 : 0);
        if (in.Refined) {
          // Size differences of 0 are why Refined must have the dimensions of the symbol it
          // refines.
          c.Int(IARDW, 0);
          c.Int(IARDH, 0);
          c.Int(IARDX, in.RDX);
          c.Int(IARDY, in.RDY);
          EncodeRefinement(c, *in.Refined, *Syms[in.Id], in.RDX, in.RDY, S.RTemplate, rat);
        }
      }
      // Uses the refined bitmap's extent when there is one, matching what is actually placed.
      curs = cb + (S.Transposed ? ib.H - 1 : ib.W - 1);
    }
    c.Int(IADS, 0, true);
  }
  return Segment(Number, Type, Referred, d + c.E.Finish());
}

}  // namespace jbig2test
