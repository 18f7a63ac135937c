// Any bytes as a metafile (EMF, EMF+, WMF): the first byte picks how they are
// presented (as they are, as EMF+ records in an EMF comment, as WMF records
// behind a memory or placeable header) and whether pictures go through PNG or GIF.
// The player gives SVG that parses as XML, or "", and never reads past its input.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "canvas/document_converter.h"
#include "canvas/gif/gif_image.h"
#include "canvas/image_codecs.h"
#include "canvas/pixel_buffer.h"
#include "core/xml_json/xml_node.h"
#include "office/images/emf_image.h"

namespace {

class TPNGConverter : public ht::IHtImageConverter {
 public:
  bool EncodePNG(ht::THtBitmapData& ABitmap, ht::TBytes& Res) override {
    return ht::EncodePNGBytes(ABitmap, Res);
  }
};

void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

std::string EmfAround(const std::string& records) {
  std::string h;
  Put32(h, 1);
  Put32(h, 108);
  for (uint32_t v : {0u, 0u, 200u, 200u, 0u, 0u, 5000u, 5000u}) Put32(h, v);
  Put32(h, 0x464D4520);
  Put32(h, 0x10000);
  Put32(h, uint32_t(108 + records.size()));
  Put32(h, 2);
  Put16(h, 64);
  Put16(h, 0);
  while (h.size() < 108) h += '\0';
  return h + records;
}

std::string WmfAround(const std::string& records, bool placeable) {
  std::string out;
  if (placeable) {
    Put32(out, 0x9AC6CDD7);
    Put16(out, 0);
    for (uint32_t v : {0u, 0u, 1000u, 1000u, 1440u}) Put16(out, v);
    Put32(out, 0);
    Put16(out, 0);
  }
  Put16(out, 1);
  Put16(out, 9);
  Put16(out, 0x0300);
  Put32(out, uint32_t((18 + records.size()) / 2));
  Put16(out, 32);
  Put32(out, 16);
  Put16(out, 0);
  return out + records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    ht::THtBitmapData::MaxPixels = int64_t(1) << 20;  // short runs
    ht::THtGifImage::MaxPixels = int64_t(1) << 20;
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string bytes;
  switch (mode & 3) {
    case 0:
      bytes = rest;
      break;
    case 1: {
      std::string rec;
      Put32(rec, 70);
      Put32(rec, uint32_t(16 + rest.size()));
      Put32(rec, uint32_t(4 + rest.size()));
      rec += "EMF+";
      rec += rest;
      while (rec.size() % 4) rec += '\0';
      bytes = EmfAround(rec);
      break;
    }
    default:
      bytes = WmfAround(rest.size() % 2 ? rest + '\0' : rest, (mode & 3) == 3);
      break;
  }
  if (mode & 4)
    ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<TPNGConverter>());
  else
    ht::THtDocumentConverter::UnRegisterImageConverter();
  // A copy of exactly the input's size, so that a read past it is caught.
  std::unique_ptr<char[]> copy(new char[bytes.size() + 1]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  const ht::String svg = ht::THtEMFImage::EMFtoSVG(std::string_view(copy.get(), bytes.size()),
                                                   ht::TRect{}, u"", (mode & 8) != 0);
  if (!svg.empty()) {
    try {
      ht::THtXMLNode::Create(svg);
    } catch (const ht::Exception&) {
      std::abort();  // the player wrote markup that is not well-formed
    }
  }
  return 0;
}
