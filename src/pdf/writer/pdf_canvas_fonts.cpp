// The font programs and picture sizes of the PDF page canvas: the installed font file
// of a family and style (one face of a collection), loading it for embedding, and
// the pixel size of encoded pictures from their headers.
#include <cstring>

#include "canvas/document_converter.h"
#include "canvas/pixel_buffer.h"
#include "core/base/exception.h"
#include "core/io/files.h"
#include "core/system/font_manager.h"
#include "pdf/writer/pdf_canvas.h"

namespace ht {

namespace {

// Neither reader checks bounds, so the caller must make sure that the last byte read lies inside
// B.
uint32_t BE32(const TBytes& B, size_t At) {
  return uint32_t(B[At]) << 24 | uint32_t(B[At + 1]) << 16 | uint32_t(B[At + 2]) << 8 |
         uint32_t(B[At + 3]);
}
uint16_t BE16(const TBytes& B, size_t At) {
  return uint16_t(B[At] << 8 | B[At + 1]);
}
void PutBE32(TBytes& B, uint32_t V) {
  for (int s = 24; s >= 0; s -= 8) B.push_back(uint8_t(V >> s));
}
void PutBE16(TBytes& B, uint16_t V) {
  B.push_back(uint8_t(V >> 8));
  B.push_back(uint8_t(V));
}

// Face Index of a TrueType collection as a standalone sfnt; empty when the
// collection does not hold it whole.
TBytes CollectionFace(const TBytes& B, int32_t Index) {
  // The face count sits in bytes 8 to 11, so a shorter file has none to read.
  if (B.size() < 12 || Index < 0) return {};
  const uint32_t faces = BE32(B, 8);
  // The offset of face 2 is in bytes 20 to 23, so the file needs at least 24 bytes. The sum is
  // done in 64 bits and can't wrap.
  if (uint32_t(Index) >= faces || 12 + 4 * uint64_t(Index) + 4 > B.size()) return {};
  const size_t off = BE32(B, 12 + 4 * size_t(Index));
  if (off + 12 > B.size()) return {};
  const uint16_t n = BE16(B, off + 4);
  if (off + 12 + 16 * uint64_t(n) > B.size()) return {};
  TBytes out;
  PutBE32(out, BE32(B, off));
  PutBE16(out, n);
  // The three search fields depend only on the table count, which stays the same, so they are
  // copied unchanged.
  for (size_t i = 6; i < 12; ++i) out.push_back(B[off + i]);
  // Table data starts right behind the directory: with 10 tables at 12 + 160 = 172. Offsets in a
  // collection count from the start of the file, so each one has to be rewritten.
  uint64_t at = 12 + 16 * uint64_t(n);
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  for (uint16_t t = 0; t < n; ++t) {
    const size_t r = off + 12 + 16 * size_t(t);
    const uint32_t o = BE32(B, r + 8), len = BE32(B, r + 12);
    if (uint64_t(o) + len > B.size()) return {};
    PutBE32(out, BE32(B, r));
    PutBE32(out, BE32(B, r + 4));
    PutBE32(out, uint32_t(at));
    PutBE32(out, len);
    ranges.emplace_back(o, len);
    // Rounds up to a multiple of four, 5 to 8 and 8 to 8. This must agree with the zero padding in
    // the copy loop below, or the offsets already written would miss their tables.
    at += (uint64_t(len) + 3) & ~uint64_t(3);
    if (at > (uint64_t(1) << 31)) return {};
  }
  // Tables are copied in directory order, the order in which their new offsets were given out.
  for (const auto& [o, len] : ranges) {
    out.insert(out.end(), B.begin() + o, B.begin() + o + len);
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

}  // namespace

// Empty when no file is found, the file can't be read or the collection lacks the face. The face
// index counts only for a collection.
TBytes PDFFontFile(StringView Family, THtFontStyles Style) {
  int32_t face = 0;
  const String file = THtFontManager::GetFontFileName(Family, Style, face);
  if (file.empty()) return {};
  std::string data;
  try {
    data = LoadFileToRaw(file);
  } catch (const Exception&) {
    return {};
  }
  const auto* at = reinterpret_cast<const uint8_t*>(data.data());
  TBytes bytes(at, at + data.size());
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "ttcf", 4) == 0)
    return CollectionFace(bytes, face);
  return bytes;
}

std::unique_ptr<TOTFFont> LoadPDFFontProgram(const TBytes& Bytes) {
  if (Bytes.size() < 12) return nullptr;
  auto font = std::make_unique<TOTFFont>();
  try {
    font->LoadFromBytes(Bytes);
  } catch (const std::exception&) {
    return nullptr;
  }
  // The program is embedded as TrueType, so a font without glyf outlines is refused, as is one
  // lacking a character map, header or widths.
  if (!font->glyf || !font->cmap || !font->head || !font->hmtx) return nullptr;
  return font;
}

bool PDFImageSize(const TBytes& B, int32_t& Width, int32_t& Height) {
  return ImageDataSize(B, Width, Height);
}

namespace {

// The component count of a JPEG's frame and whether it carries an Adobe marker;
// false when no frame header is found.
bool JPEGComponents(const TBytes& B, int32_t& Components, bool& Adobe) {
  size_t at = 0;
  if (!JPEGFrameHeader(B, at, &Adobe) || at + 10 > B.size()) return false;
  // Counted from the frame marker: marker 2 bytes, length 2, precision 1, height 2, width 2, then
  // the component count at byte 9.
  Components = B[at + 9];
  return Components == 1 || Components == 3 || Components == 4;
}

}  // namespace

bool THtImagePDF::PrepareForPDF() {
  // Cleared first, so that a failed call leaves no data of an earlier one.
  PDFData.clear();
  PDFMask.clear();
  const std::string* enc = GetStream();
  if (!enc || enc->empty()) return false;
  TBytes bytes(enc->begin(), enc->end());
  if (Format == ifJPEG) {
    if (!JPEGComponents(bytes, Components, AdobeCMYK)) return false;
    PDFData = *enc;
    // A JPEG goes into the PDF as it is. Its Width and Height are not measured here and must have
    // been set before.
    return Width > 0 && Height > 0;
  }
  std::shared_ptr<IHtImageConverter> conv = THtDocumentConverter::ImageConverter();
  if (!conv) return false;
  std::unique_ptr<THtBitmapData> bmp;
  if (Format == ifTIFF) {
    TBytesArray pages;
    if (!conv->DecodeTiff(*enc, pages) || pages.empty()) return false;
    // Only the first page is used, and it passes through the PNG decoder below like a PNG file.
    bytes = pages[0];
  } else if (Format != ifPNG) {
    return false;
  }
  if (!conv->DecodePNG(bytes, bmp) || !bmp || bmp->Width() <= 0 || bmp->Height() <= 0) return false;
  const bool alpha = bmp->PixelBits() == 32;
  TBytes jpeg;
  // The colours must be encoded before ConverttoMask, which turns the same bitmap into its mask.
  if (!conv->EncodeJPEG(*bmp, jpeg) || jpeg.empty()) return false;
  Width = bmp->Width();
  Height = bmp->Height();
  Components = 3;
  AdobeCMYK = false;
  PDFData.assign(jpeg.begin(), jpeg.end());
  if (alpha && bmp->PixelBits() == 32) {
    bmp->ConverttoMask();
    PDFMask.assign(bmp->Bytes().begin(), bmp->Bytes().end());
  }
  return true;
}

}  // namespace ht
