// Writes the tokens of a PDF file or content stream as bytes: numbers, names,
// strings, colours, path operators, the header, the cross-reference table and
// the trailer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ht {

class THtPDFWriter {
 public:
  // Appends to Out, which the writer does not own.
  explicit THtPDFWriter(std::string& Out) : out_(Out) {}

  // Bytes written so far to the destination (its current length).
  size_t Position() const { return out_.size(); }

  THtPDFWriter& Int(int64_t Value);
  THtPDFWriter& PaddedInt(int64_t Value, int Digits);
  THtPDFWriter& Float(double Value);
  THtPDFWriter& Bool(bool Value);
  // The bytes as they stand (operators with their trailing space, "/" included by the caller).
  THtPDFWriter& Name(std::string_view Value);
  // A PDF name: "/", the bytes with #xx escapes where the syntax needs them, a space.
  THtPDFWriter& NameToken(std::string_view Value);
  THtPDFWriter& LiteralString(std::string_view Bytes);
  THtPDFWriter& LiteralString(std::u16string_view Text);
  THtPDFWriter& HexString(std::string_view Bytes);
  THtPDFWriter& HexString(const std::vector<uint16_t>& Words);
  THtPDFWriter& HexString(std::u16string_view Text);
  THtPDFWriter& Color(uint32_t Value);
  THtPDFWriter& Moveto(double X, double Y);
  THtPDFWriter& Lineto(double X, double Y);
  THtPDFWriter& Curveto(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  THtPDFWriter& Ellipse(double X, double Y, double W, double H);

  // Records (or replaces) the offset of an object for the cross-reference table.
  void AddXRef(int32_t ID, int32_t Gen, int64_t Offset);
  void WriteHeader();
  void WriteTrailer(int32_t CatalogID);

 private:
  struct XRefEntry {
    int32_t ID;
    int32_t Gen;
    int64_t Offset;
  };
  std::string& out_;
  std::vector<XRefEntry> xref_;
};

}  // namespace ht
