// Any bytes as clipboard content: the DIB-to-BMP reader, image sniffing, HTML read
// back through a backend, and the "HTML Format" offsets stay true.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

#include "core/system/clipboard.h"
#include "core/system/encoded_image.h"

namespace {

// Each input passes three stages: the bytes go straight to the DIB reader and image sniffer, then
// a one-format backend serves them under three format names in turn, and last their text is
// wrapped as an HTML block whose offsets are read back. A broken expectation aborts.
void Check(bool ok) {
  if (!ok) std::abort();
}

class OneFormat : public ht::THtClipboardBackend {
 public:
  std::string format, data;
  bool HasFormat(std::string_view f) override { return f == format; }
  std::optional<std::string> GetFormat(std::string_view f) override {
    if (f != format) return std::nullopt;
    return data;
  }
  // Writes are dropped, so the getters see only what the harness placed in format and data.
  void SetFormats(const std::vector<ht::THtClipboardItem>&, bool) override {}
};

size_t Field(const std::string& block, std::string_view name) {
  const size_t at = block.find(name);
  Check(at != std::string::npos);
  // Parsing stops at the first non-digit and accepts leading zeros: "0000000105" gives 105.
  return std::strtoul(block.c_str() + at + name.size(), nullptr, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const ht::TBytes bmp = ht::DibToBmpFile(bytes);
  if (!bmp.empty()) {
    Check(bmp.size() == size + 14);
    // The little-endian pixel offset: bytes 54, 0, 0, 0 give 54. The top byte is widened to
    // unsigned before its shift, so 128 or more cannot overflow int.
    const uint32_t offset = bmp[10] | bmp[11] << 8 | bmp[12] << 16 | uint32_t(bmp[13]) << 24;
    Check(offset <= bmp.size());
  }
  ht::THtEncodedImage image{std::string(bytes)};
  Check(image.ImageKind() == ht::SniffImageKind(bytes));

  static auto backend = std::make_shared<OneFormat>();
  ht::THtClipboard::SetBackend(backend);
  for (const char* f : {"text/html", "image/bmp", "text/plain"}) {
    backend->format = f;
    backend->data.assign(bytes);
    ht::THtClipboard::GetHTML();
    ht::THtClipboard::GetBitmap();
    ht::THtClipboard::GetText();
    ht::THtClipboard::HasImage();
  }

  const ht::String html = ht::Utf8ToString(bytes);
  // Compared in place of the raw input, because decoding may have replaced malformed bytes.
  const std::string fragment = ht::StringToUtf8(html);
  const std::string block = ht::THtClipboard::BuildHTMLFormat(html, html);
  const size_t start = Field(block, "StartFragment:"), end = Field(block, "EndFragment:");
  Check(block.compare(start, fragment.size(), fragment) == 0);
  Check(block.compare(end, std::string::npos, "<!--EndFragment-->") == 0);
  return 0;
}
