// Helpers of the image, form and shading tests: the project's codecs as the
// image converter, pages drawn to SVG, and the pictures inside the SVG.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "core/encoding/base64.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf_html_test_util.h"

namespace pdftest {

class TCodecConverter : public ht::IHtImageConverter {
 public:
  bool DecodeJPEG(const ht::TBytes& Data, std::unique_ptr<ht::THtBitmapData>& Res) override {
    return ht::DecodeJPEGBytes(
        std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size()), Res);
  }
  bool DecodePNG(const ht::TBytes& Data, std::unique_ptr<ht::THtBitmapData>& Res) override {
    return ht::DecodePNGBytes(
        std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size()), Res);
  }
  bool EncodePNG(ht::THtBitmapData& B, ht::TBytes& Res) override {
    return ht::EncodePNGBytes(B, Res);
  }
  bool EncodeJPEG(ht::THtBitmapData& B, ht::TBytes& Res) override {
    return ht::EncodeJPEGBytes(B, Res, 95);
  }
};

// Registers the codec converter for a test's lifetime.
struct CodecFixture : ::testing::Test {
  void SetUp() override {
    ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<TCodecConverter>());
  }
  void TearDown() override { ht::THtDocumentConverter::UnRegisterImageConverter(); }

  // A one-page Letter document with the content as object 9 and the given
  // resources; Extra objects are added as they are.
  void Load(const std::string& Content, const std::string& Resources,
            std::map<int, std::string> Extra = {}) {
    Extra[9] = Stream("", Content);
    doc = std::make_unique<ht::TPDFDocument>();
    doc->LoadFromBytes(PagesFile(
        {"/MediaBox [0 0 612 792] /Contents 9 0 R /Resources <<" + Resources + ">>"}, Extra));
  }
  std::string Svg(int Page = 0) {
    ht::TFastString b;
    doc->GetPage(Page)->WriteSVG(b);
    return U8(b.AsString());
  }
  std::unique_ptr<ht::TPDFDocument> doc;
};

// The data URIs of the image elements of an SVG text: media type and bytes.
struct TPicture {
  std::string Media;
  std::string Bytes;
};

inline std::vector<TPicture> Pictures(const std::string& Svg) {
  std::vector<TPicture> r;
  static const std::regex re("xlink:href=\"data:([a-z/0-9]+);base64,([^\"]*)\"");
  for (auto it = std::sregex_iterator(Svg.begin(), Svg.end(), re); it != std::sregex_iterator();
       ++it) {
    const ht::TBytes b = ht::Base64DecodeBytes((*it)[2].str());
    r.push_back({(*it)[1].str(), std::string(b.begin(), b.end())});
  }
  return r;
}

// Decoded pixels of PNG or JPEG bytes (32 bits after a PNG, 24 after a JPEG).
inline std::unique_ptr<ht::THtBitmapData> DecodePicture(const std::string& Bytes) {
  std::unique_ptr<ht::THtBitmapData> b;
  if (Bytes.size() > 2 && uint8_t(Bytes[0]) == 0xFF)
    ht::DecodeJPEGBytes(Bytes, b);
  else
    ht::DecodePNGBytes(Bytes, b);
  return b;
}

// A JPEG of W x H pixels, colours from a function of the position (ARGB).
template <typename F>
std::string MakeJPEG(int W, int H, F Color, int Quality = 95) {
  ht::THtBitmapData b(W, H, 32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b.SetPixel(x, y, Color(x, y) | 0xFF000000u);
  ht::TBytes out;
  ht::EncodeJPEGBytes(b, out, Quality);
  return std::string(out.begin(), out.end());
}

// The pixel at x, y as 0xRRGGBB plus alpha in bits 24-31 (32-bit buffers) or
// opaque (24-bit buffers, blue first).
inline uint32_t Pixel(const ht::THtBitmapData& B, int X, int Y) {
  const uint8_t* p = B.GetScanLine(Y) + size_t(X) * size_t(B.PixelBytes());
  const uint32_t a = B.PixelBits() == 32 ? p[3] : 255;
  return a << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

}  // namespace pdftest
