// Any bytes as a Markdown file, and as one line of inline text given to Escape
// twice (its emphasis states carry over): HTML or a clear error, never a crash.
#include <cstdint>
#include <string>

#include "office/text/markdown_document.h"
#include "office_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  htfuzz::LoadOfficeDocument<ht::TMarkDownDocument>(bytes);
  const ht::String text = ht::Utf8ToString(bytes);
  ht::TMDParser parser(text);
  parser.Escape(text);
  parser.Escape(text);
  parser.Render();
  return 0;
}
