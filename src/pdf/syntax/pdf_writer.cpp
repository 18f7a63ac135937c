/*
 * Formats PDF syntax straight into the caller's string; numbers end in a space, so calls can be
 * chained with operators. AddXRef collects object offsets in order of their numbers while the
 * objects are written. WriteTrailer comes last, because it turns those offsets into the
 * cross-reference table and stores the table's own position.
 */
#include "pdf/syntax/pdf_writer.h"

#include <algorithm>
#include <cmath>

namespace ht {

namespace {

const char kHex[] = "0123456789ABCDEF";

// Decimal digits of a magnitude into the end of buf; returns the first digit.
char* Digits(uint64_t v, char* end) {
  char* p = end;
  do {
    *--p = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return p;
}

// Negates in unsigned arithmetic, since -v would overflow for the lowest int64_t.
uint64_t Magnitude(int64_t v) { return v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v); }

}  // namespace

// Builds the text from its end: the space, the digits, then the sign. The buffer has ample room
// for 19 digits, a sign and the space.
THtPDFWriter& THtPDFWriter::Int(int64_t Value) {
  char buf[32];
  char* end = buf + sizeof buf;
  *--end = ' ';
  char* p = Digits(Magnitude(Value), end);
  if (Value < 0) *--p = '-';
  out_.append(p, buf + sizeof buf);
  return *this;
}

THtPDFWriter& THtPDFWriter::PaddedInt(int64_t Value, int Digits) {
  char buf[32];
  char* end = buf + sizeof buf - 1;
  char* p = ht::Digits(Magnitude(Value), end);
  // Thirty digits and the space fit the buffer whatever width is asked for.
  Digits = std::clamp(Digits, 1, 30);
  while (end - p < Digits) *--p = '0';
  // A longer value keeps its low digits, so the column width holds: 123456 in five digits gives
  // "23456".
  if (end - p > Digits) p = end - Digits;
  *end = ' ';
  out_.append(p, buf + sizeof buf);
  return *this;
}

// PDF numbers have no exponent, so the value is written as plain decimals. 12.5 gives f = 50000,
// which loses four zeros and ends as "12.5 ". NaN and infinity come out as zero.
THtPDFWriter& THtPDFWriter::Float(double Value) {
  char buf[64];
  int n = 0;
  double v = std::fabs(Value);
  if (!std::isfinite(v)) v = 0;
  if (Value < 0) buf[n++] = '-';
  double ip = 0;
  const double frac = std::modf(v, &ip);
  // Extended precision, so that 0.3 truncates to 0.29999 like the numbers written so far.
  int64_t f = int64_t(static_cast<long double>(frac) * 100000.0L);
  // Five decimals at most, truncated; the integer part is kept within 64 bits.
  const uint64_t whole = ip >= 9.2e18 ? uint64_t(9200000000000000000ull) : uint64_t(ip);
  char digits[32];
  char* dend = digits + sizeof digits;
  char* dp = ht::Digits(whole, dend);
  for (char* q = dp; q < dend; ++q) buf[n++] = *q;
  if (f > 0) {
    int places = 5;
    while (f % 10 == 0) {
      f /= 10;
      --places;
    }
    buf[n++] = '.';
    // Filling from the back restores leading zeros: 0.05 has f = 5 and two places, which gives
    // "05".
    for (int i = places - 1; i >= 0; --i) {
      buf[n + i] = char('0' + f % 10);
      f /= 10;
    }
    n += places;
  }
  buf[n++] = ' ';
  out_.append(buf, n);
  return *this;
}

THtPDFWriter& THtPDFWriter::Bool(bool Value) {
  out_ += Value ? "true " : "false ";
  return *this;
}

THtPDFWriter& THtPDFWriter::Name(std::string_view Value) {
  out_ += Value;
  return *this;
}

THtPDFWriter& THtPDFWriter::NameToken(std::string_view Value) {
  out_ += '/';
  for (unsigned char b : Value) {
    // Bytes outside 0x21 to 0x7E, '#' and the delimiters are escaped: a space becomes "#20".
    const bool plain = b > 0x20 && b < 0x7F && b != '#' && b != '%' && b != '(' && b != ')' && b != '/' &&
                       b != '<' && b != '>' && b != '[' && b != ']' && b != '{' && b != '}';
    if (plain) {
      out_ += char(b);
    } else {
      out_ += '#';
      out_ += kHex[b >> 4];
      out_ += kHex[b & 15];
    }
  }
  out_ += ' ';
  return *this;
}

THtPDFWriter& THtPDFWriter::LiteralString(std::string_view Bytes) {
  std::string s;
  s.reserve(Bytes.size() + 2);
  s += '(';
  for (char c : Bytes) {
    switch (c) {
      case '\n': s += "\\n"; break;
      // A reader takes a bare CR in a string for a line feed, so it has to be escaped to survive.
      case '\r': s += "\\r"; break;
      case '(': s += "\\("; break;
      case ')': s += "\\)"; break;
      case '\\': s += "\\\\"; break;
      default: s += c; break;
    }
  }
  s += ')';
  out_ += s;
  return *this;
}

THtPDFWriter& THtPDFWriter::LiteralString(std::u16string_view Text) {
  std::string bytes;
  bytes.reserve(Text.size());
  // Keeps the low byte of each unit, so the text should stay within U+00FF.
  for (char16_t c : Text) bytes += char(c & 0xFF);
  return LiteralString(bytes);
}

THtPDFWriter& THtPDFWriter::HexString(std::string_view Bytes) {
  std::string s;
  s.reserve(Bytes.size() * 2 + 2);
  s += '<';
  for (unsigned char b : Bytes) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  s += '>';
  out_ += s;
  return *this;
}

// Four digits a word, high byte first, as two-byte glyph codes need: 0x0041 gives "0041".
THtPDFWriter& THtPDFWriter::HexString(const std::vector<uint16_t>& Words) {
  std::string s;
  s.reserve(Words.size() * 4 + 2);
  s += '<';
  for (uint16_t w : Words) {
    s += kHex[(w >> 12) & 15];
    s += kHex[(w >> 8) & 15];
    s += kHex[(w >> 4) & 15];
    s += kHex[w & 15];
  }
  s += '>';
  out_ += s;
  return *this;
}

THtPDFWriter& THtPDFWriter::HexString(std::u16string_view Text) {
  return HexString(std::vector<uint16_t>(Text.begin(), Text.end()));
}

// Takes red, green and blue from the low 24 bits and leaves the alpha byte out: 0xFFFF8000 gives
// "1 0.50196 0 ".
THtPDFWriter& THtPDFWriter::Color(uint32_t Value) {
  Float(((Value >> 16) & 0xFF) / 255.0);
  Float(((Value >> 8) & 0xFF) / 255.0);
  return Float((Value & 0xFF) / 255.0);
}

THtPDFWriter& THtPDFWriter::Moveto(double X, double Y) { return Float(X).Float(Y).Name("m "); }

THtPDFWriter& THtPDFWriter::Lineto(double X, double Y) { return Float(X).Float(Y).Name("l "); }

THtPDFWriter& THtPDFWriter::Curveto(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  return Float(X1).Float(Y1).Float(X2).Float(Y2).Float(X3).Float(Y3).Name("c ");
}

THtPDFWriter& THtPDFWriter::Ellipse(double X, double Y, double W, double H) {
  // The distance of the control points, as a share of the radius, at which a cubic curve follows a
  // quarter circle closely. Four such curves start at the middle of the left side.
  const double k = double(0.55228478f);
  const double a = H / 2, c = W / 2, cx = X + c, cy = Y + a;
  Moveto(X, cy);
  Curveto(X, cy - a * k, cx - c * k, Y, cx, Y);
  Curveto(cx + c * k, Y, X + W, cy - a * k, X + W, cy);
  Curveto(X + W, cy + a * k, cx + c * k, Y + H, cx, Y + H);
  Curveto(cx - c * k, Y + H, X, cy + a * k, X, cy);
  return Name("h ");
}

void THtPDFWriter::AddXRef(int32_t ID, int32_t Gen, int64_t Offset) {
  // Keeps the list sorted with one entry for each ID; WriteTrailer needs that order to find runs
  // of consecutive numbers.
  auto it = std::lower_bound(xref_.begin(), xref_.end(), ID,
                             [](const XRefEntry& e, int32_t id) { return e.ID < id; });
  if (it != xref_.end() && it->ID == ID) {
    it->Gen = Gen;
    it->Offset = Offset;
  } else {
    xref_.insert(it, XRefEntry{ID, Gen, Offset});
  }
}

// The bytes above 127 in the comment tell transfer programs that the file is binary.
void THtPDFWriter::WriteHeader() { out_ += "%PDF-1.4\r%\xE2\xE3\xCF\xD3\r\n"; }

void THtPDFWriter::WriteTrailer(int32_t CatalogID) {
  // Taken before "xref" is written, because startxref has to point at that word.
  const size_t p = out_.size();
  out_ += "xref\n";
  size_t i = 0;
  bool first = true;
  while (i < xref_.size()) {
    // Consecutive IDs share one section: 1, 2, 3 and 7 give the sections "0 4" and "7 1".
    size_t j = i + 1;
    while (j < xref_.size() && int64_t(xref_[j].ID) == int64_t(xref_[j - 1].ID) + 1) ++j;
    const int64_t n = int64_t(j - i);
    if (first) {
      // The first section starts at object 0 with the free entry, so the lowest recorded ID is
      // expected to be 1.
      Int(0).Int(n + 1).Name("\n").Name("0000000000 65535 f \n");
      first = false;
    } else {
      Int(xref_[i].ID).Int(n).Name("\n");
    }
    // An entry is 20 bytes long, as the format demands: 10 digits, a space, 5 digits, a space and
    // "n \n".
    for (; i < j; ++i) PaddedInt(xref_[i].Offset, 10).PaddedInt(xref_[i].Gen, 5).Name("n \n");
  }
  out_ += "trailer\n<</Size " + std::to_string(xref_.size() + 1) + "\n/Root ";
  Int(CatalogID);
  out_ += "0 R>>\nstartxref\n" + std::to_string(p) + "\n%%EOF";
}

}  // namespace ht
