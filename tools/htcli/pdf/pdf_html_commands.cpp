// PDF to HTML commands: the styled HTML of a file or one page's block, the
// table of contents from the outline, and the page sizes.
#include <cstdio>
#include <string>

#include "command.h"
#include "core/base/fast_string.h"
#include "core/base/string.h"
#include "imaging/image_converter.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf_page_faults.h"

namespace {

using namespace ht;

}  // namespace

HTCLI_NAMED_COMMAND(pdf_html, "pdf-html", "FILE [--page N]",
                    "print the styled HTML of a PDF file, or the block of page N (from 0); a "
                    "page past its budget keeps what it drew, is named on stderr and the exit "
                    "status is 3") {
  if (args.empty() || (args.size() != 1 && args.size() != 3) ||
      (args.size() == 3 && args[1] != "--page")) {
    std::fprintf(stderr, "usage: htcli pdf-html FILE [--page N]\n");
    return 2;
  }
  // Decoded pictures are written as PNG or JPEG through the image converter.
  InstallImageConverter();
  TPDFDocument doc;
  htcli::TPDFPageFaults faults;
  faults.Watch(doc);
  doc.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  if (args.size() == 3) {
    int32_t page = -1;
    if (!TryStrToInt(Utf8ToString(args[2]), page) || page < 0 || page >= doc.PageCount()) {
      std::fprintf(stderr, "htcli: no page %s (the file has %d)\n", args[2].c_str(),
                   doc.PageCount());
      return 1;
    }
    htcli::WriteStdout(StringToUtf8(doc.GetPage(page)->AsHTML()));
    return faults.Report("pdf-html");
  }
  // The styled HTML, written as UTF-8 from the builder's pieces (no copy of the whole
  // text in UTF-16 on the way).
  TFastString body(1048576);
  doc.WriteHTML(body);
  std::string out = "<style>";
  AppendUtf8(out, doc.StyleSheet);
  out += "</style>";
  body.AppendUtf8To(out);
  htcli::WriteStdout(out);
  return faults.Report("pdf-html");
}

HTCLI_NAMED_COMMAND(
    pdf_toc, "pdf-toc", "FILE",
    "print the table of contents of a PDF file: level, link and title (HTML-escaped) a line") {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: htcli pdf-toc FILE\n");
    return 2;
  }
  TPDFDocument doc;
  doc.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  std::string out;
  for (const THtTOCRec& r : doc.TOC)
    out += std::to_string(r.Level) + "\t" + StringToUtf8(r.Link) + "\t" +
           htcli::EscapeLine(r.Title, false) + "\n";
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(pdf_page_sizes, "pdf-page-sizes", "FILE",
                    "print each page of a PDF file: index, width and height in CSS px, rotation") {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: htcli pdf-page-sizes FILE\n");
    return 2;
  }
  TPDFDocument doc;
  doc.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  std::string out;
  for (int32_t i = 0; i < doc.PageCount(); ++i) {
    const TPDFPage& p = *doc.GetPage(i);
    char line[96];
    std::snprintf(line, sizeof line, "%d %.4f %.4f %d\n", i, double(p.Width), double(p.Height),
                  p.Rotate);
    out += line;
  }
  htcli::WriteStdout(out);
  return 0;
}
