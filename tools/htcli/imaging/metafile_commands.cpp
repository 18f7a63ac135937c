// Metafiles: EMF, EMF+ and WMF files to SVG.
#include <cstdio>
#include <memory>
#include <string>

#include "canvas/document_converter.h"
#include "command.h"
#include "core/base/string.h"
#include "imaging/image_converter.h"
#include "office/images/emf_image.h"

// Checks all options first, then sets the image converter, reads the file and prints the SVG, so a
// bad option ends with code 2 before any file access. The converter is registered on the converter
// class and not passed to the conversion, which is why that step has to come before EMFtoSVG. The
// exit code is 1 when the conversion gives an empty string.
HTCLI_NAMED_COMMAND(emf_svg, "emf-svg",
                    "FILE [--rect L,T,R,B] [--style S] [--text-only] [--no-converter]",
                    "print the SVG of an EMF, EMF+ or WMF file; bitmaps become PNG through the "
                    "image converter (GIF with --no-converter); the reason of a failed "
                    "conversion goes to stderr") {
  if (args.empty()) return 2;
  ht::TRect rect;
  ht::String style;
  bool textOnly = false, converter = true;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--rect" && i + 1 < args.size()) {
      int l, t, r, b;
      // All four numbers have to parse: "0,0,100" yields three and ends with code 2.
      if (std::sscanf(args[++i].c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4) return 2;
      rect = {l, t, r, b};
    } else if (args[i] == "--style" && i + 1 < args.size()) {
      style = ht::Utf8ToString(args[++i]);
    } else if (args[i] == "--text-only") {
      textOnly = true;
    } else if (args[i] == "--no-converter") {
      converter = false;
    } else {
      return 2;
    }
  }
  if (converter)
    ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<ht::THtImageConverter>());
  else
    ht::THtDocumentConverter::UnRegisterImageConverter();
  const std::string bytes = htcli::ReadFileBytes(args[0]);
  ht::String error;
  const ht::String svg = ht::THtEMFImage::EMFtoSVG(bytes, rect, style, textOnly, &error, 0);
  // The empty result alone decides failure; the error text only chooses the message, with a fixed
  // sentence when it is empty too.
  if (svg.empty()) {
    std::fprintf(stderr, "%s\n",
                 error.empty() ? "The metafile gives no picture" : ht::StringToUtf8(error).c_str());
    return 1;
  }
  htcli::WriteStdout(ht::StringToUtf8(svg) + "\n");
  return 0;
}
