// PICT pictures to SVG and TIFF files as lists of their pages.
#include <cstdio>
#include <memory>
#include <string>

#include "canvas/document_converter.h"
#include "command.h"
#include "core/base/string.h"
#include "imaging/image_converter.h"
#include "office/images/pict_image.h"
#include "office/images/tiff_document.h"

// Two commands for picture formats that need the image service, which each registers once it is
// past its first argument check. The PICT command cuts off the file header and converts the
// remaining bytes in one call. The TIFF command loads the file as a document and then either
// prints its page list or writes the PNG of one page.
HTCLI_NAMED_COMMAND(pict_svg, "pict-svg",
                    "FILE [--bytes] [--rect L,T,R,B] [--style S] [--text-only]",
                    "print the SVG of a PICT file (its 512-byte header skipped; --bytes: the "
                    "file is the picture itself); pixel maps become PNG images") {
  if (args.empty()) return 2;
  ht::TRectF rect;
  ht::String style;
  bool textOnly = false, bytesOnly = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--rect" && i + 1 < args.size()) {
      float l, t, r, b;
      // All four numbers are required, in the order left, top, right, bottom: "0,0,100" fills only
      // three and ends with status 2.
      if (std::sscanf(args[++i].c_str(), "%f,%f,%f,%f", &l, &t, &r, &b) != 4) return 2;
      rect = {l, t, r, b};
    } else if (args[i] == "--style" && i + 1 < args.size()) {
      style = ht::Utf8ToString(args[++i]);
    } else if (args[i] == "--text-only") {
      textOnly = true;
    } else if (args[i] == "--bytes") {
      bytesOnly = true;
    } else {
      return 2;
    }
  }
  ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<ht::THtImageConverter>());
  std::string bytes = htcli::ReadFileBytes(args[0]);
  // A file shorter than the header leaves an empty picture: of 300 bytes, min(512, 300) = 300 are
  // erased.
  if (!bytesOnly) bytes.erase(0, std::min<size_t>(512, bytes.size()));
  const ht::String svg =
      ht::TPictImage::PICTtoSVG(ht::TBytes(bytes.begin(), bytes.end()), rect, style, textOnly);
  htcli::WriteStdout(ht::StringToUtf8(svg) + "\n");
  return 0;
}

HTCLI_NAMED_COMMAND(tiff_pages, "tiff-pages", "FILE [--prefix P] [--embed] [--page N OUT]",
                    "print the HTML of a TIFF file's page list (pictures named P and the page "
                    "index; --embed: data addresses); --page writes page N's PNG to OUT") {
  if (args.empty()) return 2;
  ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<ht::THtImageConverter>());
  ht::THtTiffImage doc;
  doc.EmbedImages = false;
  std::string page, out;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--prefix" && i + 1 < args.size()) {
      doc.ImagePrefix = ht::Utf8ToString(args[++i]);
    } else if (args[i] == "--embed") {
      // The last option wins over the default set above, where pictures are linked.
      doc.EmbedImages = true;
    } else if (args[i] == "--page" && i + 2 < args.size()) {
      // The option takes two values, hence the i + 2 test above. The page stays text, as
      // GetImageData takes a name, and a non-empty page later selects writing over printing.
      page = args[++i];
      out = args[++i];
    } else {
      return 2;
    }
  }
  doc.LoadfromFile(ht::Utf8ToString(args[0]));
  if (!page.empty()) {
    const ht::TBytes png = doc.GetImageData(ht::Utf8ToString(page));
    // Empty data means there is no such page. This is checked before OUT is opened, so a wrong
    // page number neither creates nor truncates that file.
    if (png.empty()) {
      std::fprintf(stderr, "No page %s\n", page.c_str());
      return 1;
    }
    // Binary mode keeps line-end translation away from the PNG bytes.
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) return 1;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
    return 0;
  }
  htcli::WriteStdout(ht::StringToUtf8(doc.FullHTML()) + "\n");
  return 0;
}
