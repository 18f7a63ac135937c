// Any bytes as the package of the ZIP-based readers: the archive's directory, every
// member read by index and by name, as a stream, and as an XML tree; the only
// acceptable failure is the library's own clear error.
#include <cstdint>
#include <iterator>
#include <string>

#include "core/io/zip.h"
#include "office/ooxml/ooxml_package.h"

namespace {

class TFuzzPackage : public ht::TOODocument {
 public:
  const ht::TOfficeDocumentClass& ClassInfo() const override {
    static const ht::TOfficeDocumentClass info{"TFuzzPackage", nullptr, false, false, false};
    return info;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Members inflate to at most 8 MiB here: bombs are refused, not run out of memory.
  static const bool once = [] {
    ht::THtZIP::SetMaxDecompressedSize(int64_t(8) << 20);
    return true;
  }();
  (void)once;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TFuzzPackage doc;
  try {
    doc.LoadfromBytes(ht::TBytes(bytes.begin(), bytes.end()));
  } catch (const ht::Exception&) {
    return 0;
  }
  for (int32_t i = 0; i < doc.MemberCount() && i < 64; ++i) {
    try {
      const ht::String name = doc.MemberName(i);
      doc.IndexOfMember(name);
      doc.ReadMember(name);
      auto s = doc.MemberStream(i);
      std::string all((std::istreambuf_iterator<char>(*s)), std::istreambuf_iterator<char>());
      doc.LoadPartAt(i);
    } catch (const ht::Exception&) {
    }
  }
  try {
    doc.ReadMember(u"no such member");
  } catch (const ht::Exception&) {
  }
  return 0;
}
