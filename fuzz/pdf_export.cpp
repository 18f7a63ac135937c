// Reads arbitrary bytes as a record stream and exports what was read as PDF, the
// recording played on one to three pages. Our PDF reader must reopen the file with
// that page count, and every cross-reference offset must point at its object.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "canvas/meta_stream.h"
#include "canvas/test_canvas.h"
#include "core/system/font_manager.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/writer/pdf_canvas.h"
#include "pdf/writer/pdf_export.h"

// fontconfig keeps its configuration, made on the first font lookup, for the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ht::UseTestCanvasClass();
  static auto fonts = ht::TestCanvasClass().CreateFontCollection();
  // The font files once per process: the export loads them per document.
  static ht::TBytes sans = ht::PDFFontFile(u"DejaVu Sans", {});
  const int32_t pages = size > 0 ? 1 + data[0] % 3 : 1;
  ht::THtMetaList list;
  try {
    list.LoadfromStream(std::string_view(reinterpret_cast<const char*>(data), size),
                        ht::TestCanvasClass(), fonts.get());
  } catch (const ht::Exception&) {
  }
  std::string pdf;
  {
    ht::THtPDFExport e;
    e.Document().Fonts().OnGetFontFile = [](ht::StringView, ht::THtFontStyles) { return sans; };
    e.BeginDocument();
    for (int32_t i = 0; i < pages; ++i) {
      try {
        e.RenderPage(list, 300, 200);
      } catch (const ht::Exception&) {
      }
    }
    e.EndDocument();
    e.SavetoStream(pdf);
  }
  ht::TPDFDocument doc;
  doc.LoadFromBytes(pdf);
  if (doc.PageCount() != pages) __builtin_trap();
  for (const auto& [number, offset] : doc.XRefOffsets) {
    const std::string head = std::to_string(number) + " 0 obj ";
    if (offset < 0 || size_t(offset) + head.size() > pdf.size() ||
        pdf.compare(size_t(offset), head.size(), head) != 0)
      __builtin_trap();
  }
  return 0;
}
