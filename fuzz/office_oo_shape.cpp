// Any bytes as a DrawingML geometry (an a:custGeom element, or with the first byte
// odd a preset definition's form without prefixes, its adjust values taken from the
// library's roundRect): guides, paths and the text rectangle evaluate within their
// bounds, and the SVG written is well-formed XML with one svg root.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/xml_json/xml_node.h"
#include "office/ooxml/oo_shape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool preset = data[0] & 1;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  ht::TOOShape shape(ht::Utf8ToString(bytes), preset ? u"" : u"a:");
  if (preset) {
    const ht::THtXMLNode* rr = ht::TOOShapeLibrary::GetShapeLibrary().FindShape(u"roundRect");
    if (!rr) std::abort();
    shape.AdjustValues = rr->NodebyName(u"avLst");
  }
  int32_t counter = 0;
  const float w = float(data[0] >> 1), h = float(size % 300);
  const ht::String svg = shape.AsSVG(ht::TRectF{0, 0, w, h}, (data[0] & 2) ? u"linear-gradient(45deg,#ff0000 0%,#00ff00 100%)" : u"#123456",
                                     u"#000000", u"1px", counter, ht::TRectF{}, u"x\"y", u"", uint8_t(data[0] % 6));
  std::unique_ptr<ht::THtXMLNode> back;
  try {
    back = ht::THtXMLNode::Create(svg);
  } catch (const ht::Exception&) {
    std::abort();
  }
  if (!back || back->Tag() != u"svg") std::abort();
  return 0;
}
