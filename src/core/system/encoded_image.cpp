/*
 * Holds an encoded image's bytes together with the kind read from them. SetEncoded and Clear write
 * both fields, so the kind matches the stored bytes. The fixed signatures are compared first and
 * the text search for SVG comes last.
 */
#include "core/system/encoded_image.h"

#include <algorithm>

#include "core/encoding/text_input.h"

namespace ht {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool LooksLikeSvg(std::string_view s) {
  constexpr size_t kLookAhead = 4096;
  if (size_t bom = 0; DetectBom(s, bom) == TBomKind::bomUtf8) s.remove_prefix(bom);
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || s[first] != '<') return false;
  const std::string_view head = s.substr(0, std::min(s.size(), kLookAhead));
  return head.find("<svg") != std::string_view::npos;
}

}  // namespace

THtImageKind SniffImageKind(std::string_view b) {
  using K = THtImageKind;
  if (StartsWith(b, "BM")) return K::ikBMP;
  if (StartsWith(b, "\xFF\xD8")) return K::ikJPEG;
  if (StartsWith(b, "\x89PNG\r")) return K::ikPNG;
  if (StartsWith(b, "GIF")) return K::ikGIF;
  // The length is given because a literal without it would end at its first zero byte, and the
  // resulting empty prefix would match any input.
  if (StartsWith(b, std::string_view("\0\0\1\0", 4))) return K::ikICO;
  if (StartsWith(b, "II") || StartsWith(b, "MM")) return K::ikTIFF;
  if (LooksLikeSvg(b)) return K::ikSVG;
  return K::ikUnknown;
}

void THtEncodedImage::SetEncoded(std::string encoded) {
  encoded_ = std::move(encoded);
  kind_ = SniffImageKind(encoded_);
}

void THtEncodedImage::Clear() {
  encoded_.clear();
  kind_ = THtImageKind::ikUnknown;
}

}  // namespace ht
