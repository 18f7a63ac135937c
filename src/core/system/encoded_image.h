// The encoded-image holder: an image kept as the bytes of its file (PNG, JPEG,
// GIF, BMP, SVG, ICO, TIFF) with its kind found by looking at the first bytes.
// The canvas builds its decoded images on it; the clipboard places the bytes as
// they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ht {

// Image kinds as stored in the holder's kind byte.
enum class THtImageKind : uint8_t {
  ikUnknown = 0,
  ikBMP = 2,
  ikJPEG = 3,
  ikPNG = 4,
  ikGIF = 5,
  ikSVG = 6,
  ikICO = 7,
  ikTIFF = 8
};

// The kind of an encoded image from its first bytes: "BM" BMP, FF D8 JPEG,
// 89 "PNG" CR PNG, "GIF" GIF, 00 00 01 00 ICO, "II" or "MM" TIFF, and SVG for
// text (after an optional UTF-8 mark and white space) that starts with "<" and
// has "<svg" within its first 4096 bytes. ikUnknown for anything else.
THtImageKind SniffImageKind(std::string_view bytes);

class THtEncodedImage {
 public:
  THtEncodedImage() = default;
  explicit THtEncodedImage(std::string encoded) { SetEncoded(std::move(encoded)); }

  // Takes the bytes of an image file and sniffs its kind.
  void SetEncoded(std::string encoded);
  void Clear();

  THtImageKind ImageKind() const { return kind_; }
  bool HasEncoded() const { return !encoded_.empty(); }
  // The whole encoded file.
  const std::string& Encoded() const { return encoded_; }

 private:
  std::string encoded_;
  THtImageKind kind_ = THtImageKind::ikUnknown;
};

}  // namespace ht
