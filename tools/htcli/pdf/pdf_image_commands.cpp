// PDF image commands: the picture the reader makes of one image object (as the
// HTML would carry it), and the web fonts of a file's embedded font programs.
#include <cstdio>
#include <fstream>
#include <string>

#include "command.h"
#include "core/base/string.h"
#include "core/encoding/base64.h"
#include "core/html/html_colors.h"
#include "imaging/image_converter.h"
#include "pdf/content/pdf_images.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"

namespace {

using namespace ht;

// Binary mode keeps line-end translation out of the picture and font bytes. A stream that failed
// to open ignores the insertion and stays failed, so the one test at the end covers both opening
// and writing. No directory is created.
bool WriteBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream f(Path, std::ios::binary);
  f << Bytes;
  return bool(f);
}

}  // namespace

HTCLI_NAMED_COMMAND(pdf_image, "pdf-image", "FILE OBJNUM OUT [--color RRGGBB]",
                    "write the picture (JPEG, PNG or JPEG 2000 bytes) the PDF reader makes of "
                    "image object OBJNUM; a stencil mask is painted in the colour (black)") {
  if ((args.size() != 3 && args.size() != 5) || (args.size() == 5 && args[3] != "--color")) {
    std::fprintf(stderr, "usage: htcli pdf-image FILE OBJNUM OUT [--color RRGGBB]\n");
    return 2;
  }
  // PDF numbers its usable objects from 1, so 0 and negative values are refused as bad arguments
  // with status 2. A valid number that leads to no picture gives status 1.
  int32_t number = 0;
  if (!TryStrToInt(Utf8ToString(args[1]), number) || number <= 0) {
    std::fprintf(stderr, "htcli: %s is no object number\n", args[1].c_str());
    return 2;
  }
  const uint32_t color =
      args.size() == 5 ? HTMLColorToAlphaColor(Utf8ToString(args[4])) : 0xFF000000u;
  InstallImageConverter();
  TPDFDocument doc;
  doc.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  // dynamic_cast passes null through, so a missing object, one of another class and one whose
  // value is no stream all end in the same message below.
  auto* ind = dynamic_cast<TPDFIndirectObject*>(doc.GetObject(number));
  auto* s = dynamic_cast<TPDFStreamObject*>(ind ? ind->Value.get() : nullptr);
  if (s == nullptr || !s->Dictionary) {
    std::fprintf(stderr, "htcli: object %d is no stream\n", number);
    return 1;
  }
  // s is a plain pointer into doc, so doc has to outlive the image.
  TPDFImage image(s, nullptr);
  const std::string& bytes = image.DataFor(color);
  if (bytes.empty()) {
    std::fprintf(stderr, "htcli: object %d gives no picture\n", number);
    return 1;
  }
  if (!WriteBytes(args[2], bytes)) {
    std::fprintf(stderr, "htcli: cannot write %s\n", args[2].c_str());
    return 1;
  }
  std::printf("%s %d x %d, %zu bytes\n", StringToUtf8(PDFImageMediaType(bytes)).c_str(),
              image.Width, image.Height, bytes.size());
  return 0;
}

HTCLI_NAMED_COMMAND(pdf_fontfaces, "pdf-fontfaces", "FILE DIR",
                    "write the web fonts the PDF reader makes of a file's embedded font "
                    "programs into DIR as FAMILY.woff, and print the families a line") {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: htcli pdf-fontfaces FILE DIR\n");
    return 2;
  }
  TPDFDocument doc;
  doc.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  // The returned HTML is dropped. The conversion is run for the font faces that CSS() is read for
  // next.
  doc.AsStyledHTML();
  const std::string css = StringToUtf8(doc.CSS());
  // head and mid have to match the generated rule character for character, including blanks and
  // quotes; otherwise no font is found and the output is empty.
  const std::string head = "@font-face {font-family: '";
  const std::string mid = "';src:url('data:font/woff;base64,";
  std::string out;
  // For the rule "@font-face {font-family: 'Abc';src:url('data:font/woff;base64,XXXX')", f and m
  // enclose Abc, and d and e enclose XXXX. The next search starts one character past p, so the
  // same rule is not found twice. A rule without mid or the closing quote ends the scan, and the
  // fonts already written stay.
  for (size_t p = css.find(head); p != std::string::npos; p = css.find(head, p + 1)) {
    const size_t f = p + head.size();
    const size_t m = css.find(mid, f);
    if (m == std::string::npos) break;
    const size_t d = m + mid.size();
    const size_t e = css.find('\'', d);
    if (e == std::string::npos) break;
    // Families are CSS-safe names: letters, digits, blank, "_", "+", "-" and ".".
    const std::string family = css.substr(f, m - f);
    const TBytes woff = Base64DecodeBytes(std::string_view(css).substr(d, e - d));
    // The family alone names the file, so a second rule of the same family overwrites the first
    // and is listed again. DIR must already exist. A failed write returns before the list of
    // families is printed.
    if (!WriteBytes(args[1] + "/" + family + ".woff", std::string(woff.begin(), woff.end()))) {
      std::fprintf(stderr, "htcli: cannot write into %s\n", args[1].c_str());
      return 1;
    }
    out += family + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}
