// Runs arbitrary bytes as the content stream of a fixed page whose resources
// hold graphics states, fonts (simple, Type 3, Type0, one that fails) and colour
// spaces, and whose annotations are links, free text and form
// fields; the page's svg must be well-formed XML. Errors are exceptions of the
// library; nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/base/exception.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf_checks.h"

namespace {

// The fixed file, with a cross-reference table for its objects.
std::string FixedPage() {
  const char* objects[] = {
      "<</Type /Catalog /Pages 2 0 R /Dests <</d [3 0 R /Fit]>>>>",
      "<</Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792]>>",
      "<</Type /Page /Parent 2 0 R /Resources <</ExtGState <</G0 <</BM /Multiply /ca 0.5 /SMask "
      "/None>> "
      "/G1 <</OPM 1 /op true>> /G2 7>> /Font <</F1 <</Type /Font>> /F2 <</Type /Font /Subtype "
      "/Type1 /BaseFont /Helvetica-Bold /Encoding <</BaseEncoding /WinAnsiEncoding /Differences "
      "[65 /B /fi 70 /g12 /uni0416]>>>> /F3 <</Subtype /Type3 /FontMatrix [.001 0 0 .001 0 0] "
      "/CharProcs <</a 4 0 R>> /Encoding <</Differences [97 /a]>> /FirstChar 97 /LastChar 97 "
      "/Widths [600]>> /F4 <</Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<</Subtype "
      "/CIDFontType2 /W [1 [500 600] 10 20 300]>>]>> /F5 <</Subtype /Type0 /Encoding /Foo>>>> "
      "/ColorSpace <</C0 [/Indexed /DeviceRGB 1 <000000FF0000>] /C1 /DeviceCMYK /C2 [/Separation "
      "/Spot /DeviceRGB <</FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1>>] /C3 "
      "[/CalGray <</WhitePoint [1 1 1]>>]>> /Pattern <</P0 <</PatternType 1>>>>>> "
      "/Annots [<</Subtype /Link /Rect [0 0 612 792] /Dest (d)>> "
      "<</Subtype /Link /Rect [0 0 300 300] /A <</URI (https://example.com/?a&b)>>>> "
      "<</Subtype /FreeText /Rect [10 10 200 50] /RC (<body><p>note <b>x</b></p></body>)>> "
      "<</Subtype /Widget /FT /Tx /T (f) /V (v) /DA (/F1 9 Tf 0 g) /Rect [10 60 200 80]>> "
      "<</Subtype /Widget /FT /Btn /T (b) /MK <</CA (go)>> /Rect [10 90 200 110]>>]>>",
      // The Type 3 glyph: it shows itself, so its nesting must stop.
      "<</Length 54>>\nstream\n600 0 d0 0 0 m 600 0 l 0 600 l f BT /F3 1 Tf (a) Tj ET\nendstream"};
  std::string file = "%PDF-1.4\n";
  std::string xref = "xref\n0 5\n0000000000 65535 f \n";
  for (int i = 0; i < 4; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", file.size());
    xref += entry;
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t at = file.size();
  return file + xref + "trailer\n<</Size 5 /Root 1 0 R>>\nstartxref\n" + std::to_string(at) +
         "\n%%EOF\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ht::TPDFDocument doc;
  doc.MaxDecodedSize = 1 << 20;
  doc.FormInputs = size % 2 == 1;
  doc.OnObjectError = [](ht::TPDFDocument*, const std::exception&) { return true; };
  try {
    static const std::string fixed = FixedPage();
    doc.LoadFromBytes(fixed);
    if (doc.PageCount() != 1) __builtin_trap();
    ht::TPDFStreamObject content(&doc);
    content.Data.assign(reinterpret_cast<const char*>(data), size);
    content.Decoded = true;
    ht::TPDFPage& page = *doc.GetPage(0);
    page.Contents = &content;
    pdffuzz::CheckSVGs(page.AsHTML());
  } catch (const ht::Exception&) {
  }
  return 0;
}
