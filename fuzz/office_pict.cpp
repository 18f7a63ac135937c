// Any bytes as a PICT picture: the first byte picks whether they follow a version 2
// preamble (so the opcode loop is reached at once), whether bit and pixel maps
// become PNG images and whether a target rectangle and style are given. The
// reader gives SVG that parses as XML or raises its own clear error, and never
// reads past its input.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "canvas/pixel_buffer.h"
#include "core/xml_json/xml_node.h"
#include "office/images/pict_image.h"

namespace {

class TPNGConverter : public ht::IHtImageConverter {
 public:
  bool EncodePNG(ht::THtBitmapData& ABitmap, ht::TBytes& Res) override {
    return ht::EncodePNGBytes(ABitmap, Res);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    ht::THtBitmapData::MaxPixels = int64_t(1) << 20;  // short runs
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string bytes;
  if (mode & 1) {
    // Size, frame 0 0 100 200, the version opcode and an extended header.
    static const char kHead[] = {
        0,    0, 0,          0,          0, 0,   0, 100,       0, (char)200, 0, 0x11, 2, (char)0xFF,
        0x0C, 0, (char)0xFF, (char)0xFE, 0, 0,   0, 72,        0, 0,         0, 72,   0, 0,
        0,    0, 0,          0,          0, 100, 0, (char)200, 0, 0,         0, 0};
    bytes.assign(kHead, sizeof kHead);
  }
  bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode & 2)
    ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<TPNGConverter>());
  else
    ht::THtDocumentConverter::UnRegisterImageConverter();
  const ht::TRectF rect = (mode & 4) ? ht::TRectF{0, 0, 300, 200} : ht::TRectF{};
  ht::String svg;
  try {
    svg = ht::TPictImage::PICTtoSVG(ht::TBytes(bytes.begin(), bytes.end()), rect,
                                    (mode & 4) ? u"a\"b<c" : u"", (mode & 8) != 0);
  } catch (const ht::Exception&) {
    return 0;
  }
  try {
    ht::THtXMLNode::Create(svg);
  } catch (const ht::Exception&) {
    std::abort();  // the reader wrote markup that is not well-formed
  }
  return 0;
}
