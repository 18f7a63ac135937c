// A test-only PICT writer: version 2 (and version 1) opcode streams built field by
// field, big-endian, with PackBits pixel data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picttest {

class TPictWriter {
 public:
  // Picture size, frame (top, left, bottom, right) and, for version 2, the version
  // opcode and the extended header with the source rectangle.
  explicit TPictWriter(int T = 0, int L = 0, int B = 100, int R = 200, bool Version2 = true,
                       bool Header = true) {
    U16(0);
    Rect(T, L, B, R);
    if (Version2) {
      Op(0x0011);
      U16(0x02FF);
      if (Header) {
        Op(0x0C00);
        U16(0xFFFE);
        U16(0);
        U32(72 << 16);
        U32(72 << 16);
        Rect(T, L, B, R);
        U32(0);
      }
    } else {
      Bytes.push_back(0x11);
      Bytes.push_back(0x01);
    }
  }

  void U8(int V) { Bytes.push_back(char(V & 0xFF)); }
  void U16(int V) {
    U8(V >> 8);
    U8(V);
  }
  void U32(uint32_t V) {
    U16(int(V >> 16));
    U16(int(V & 0xFFFF));
  }
  void Rect(int T, int L, int B, int R) {
    U16(T);
    U16(L);
    U16(B);
    U16(R);
  }
  void Point(int V, int H) {
    U16(V);
    U16(H);
  }
  // Opcodes start on an even byte of the picture.
  void Op(int Code) {
    if (Bytes.size() % 2) U8(0);
    U16(Code);
  }
  void RGB(int Code, int R, int G, int B) {
    Op(Code);
    U16(R * 257);
    U16(G * 257);
    U16(B * 257);
  }
  void Line(int V1, int H1, int V2, int H2) {
    Op(0x20);
    Point(V1, H1);
    Point(V2, H2);
  }
  void LineFrom(int V, int H) {
    Op(0x21);
    Point(V, H);
  }
  void Shape(int Code, int T, int L, int B, int R) {
    Op(Code);
    Rect(T, L, B, R);
  }
  void Polygon(int Code, const std::vector<std::pair<int, int>>& VH) {
    Op(Code);
    U16(int(10 + 4 * VH.size()));
    Rect(0, 0, 0, 0);
    for (auto [v, h] : VH) Point(v, h);
  }
  void Text(int Code, const std::string& S) {
    Op(Code);
    U8(int(S.size()));
    Bytes += S;
  }
  void LongText(int V, int H, const std::string& S) {
    Op(0x28);
    Point(V, H);
    U8(int(S.size()));
    Bytes += S;
  }
  void FontName(int Id, const std::string& Name) {
    Op(0x2C);
    U16(int(3 + Name.size()));
    U16(Id);
    U8(int(Name.size()));
    Bytes += Name;
  }
  void End() { Op(0x00FF); }

  // PackBits of one row: literal runs only (Literal) or runs of equal bytes where
  // they repeat.
  static std::string PackRow(const std::string& Row, bool Literal = false) {
    std::string out;
    size_t i = 0;
    while (i < Row.size()) {
      size_t run = 1;
      while (!Literal && i + run < Row.size() && Row[i + run] == Row[i] && run < 128) ++run;
      if (run >= 2) {
        out += char(257 - run);
        out += Row[i];
        i += run;
      } else {
        size_t n = 0;
        while (i + n < Row.size() && n < 128 &&
               (Literal || i + n + 1 >= Row.size() || Row[i + n + 1] != Row[i + n]))
          ++n;
        if (n == 0) n = 1;
        out += char(n - 1);
        out.append(Row, i, n);
        i += n;
      }
    }
    return out;
  }
  // The packed rows with their byte counts (2 bytes when RowBytes exceeds 250).
  static std::string PackRows(const std::vector<std::string>& Rows, int RowBytes) {
    std::string out;
    for (const std::string& r : Rows) {
      const std::string p = PackRow(r);
      if (RowBytes > 250) out += char(p.size() >> 8);
      out += char(p.size() & 0xFF);
      out += p;
    }
    return out;
  }
  // The pixel map header after the row bytes and bounds.
  void PixMapHeader(int PackType, int PixelSize, int CmpCount, int CmpSize) {
    U16(0);         // version
    U16(PackType);  // pack type
    U32(0);         // pack size
    U32(72 << 16);
    U32(72 << 16);
    U16(PixelSize > 8 ? 16 : 0);  // pixel type
    U16(PixelSize);
    U16(CmpCount);
    U16(CmpSize);
    U32(0);
    U32(0);
    U32(0);
  }
  // An indexed PackBitsRect: Colors as (r, g, b) bytes, rows of indexes.
  void PackBitsRect(int W, const std::vector<std::string>& Rows,
                    const std::vector<uint32_t>& Colors, int DT, int DL) {
    Op(0x98);
    const int rowBytes = W < 8 ? 8 : W;
    U16(0x8000 | rowBytes);
    Rect(0, 0, int(Rows.size()), W);
    PixMapHeader(0, 8, 1, 8);
    U32(0);  // seed
    U16(0);  // flags
    U16(int(Colors.size()) - 1);
    for (size_t k = 0; k < Colors.size(); ++k) {
      U16(int(k));
      U16(int((Colors[k] >> 16) & 0xFF) * 257);
      U16(int((Colors[k] >> 8) & 0xFF) * 257);
      U16(int(Colors[k] & 0xFF) * 257);
    }
    Rect(0, 0, int(Rows.size()), W);
    Rect(DT, DL, DT + int(Rows.size()), DL + W);
    U16(0);
    std::vector<std::string> padded = Rows;
    for (std::string& r : padded) r.resize(size_t(rowBytes), '\0');
    Bytes += PackRows(padded, rowBytes);
  }
  // A DirectBitsRect of pack type 4: Pixels as 0xRRGGBB, row by row.
  void DirectBitsRect(int W, int H, const std::vector<uint32_t>& Pixels, int DT, int DL,
                      int Planes = 3) {
    Op(0x9A);
    U32(0xFF);  // base address
    const int rowBytes = W * 4;
    U16(0x8000 | rowBytes);
    Rect(0, 0, H, W);
    PixMapHeader(4, 32, Planes, 8);
    Rect(0, 0, H, W);
    Rect(DT, DL, DT + H, DL + W);
    U16(0);
    std::vector<std::string> rows;
    for (int y = 0; y < H; ++y) {
      std::string r;
      if (Planes == 4)
        for (int x = 0; x < W; ++x) r += char(0x80);
      for (int shift : {16, 8, 0})
        for (int x = 0; x < W; ++x) r += char((Pixels[size_t(y * W + x)] >> shift) & 0xFF);
      rows.push_back(r);
    }
    Bytes += PackRows(rows, rowBytes);
  }

  std::string Bytes;
};

}  // namespace picttest
