// The application's label print into a PDF file: the template rendered with
// print sizes behind its @page style block, the label's paper, and the page
// printed as a picture, only when the label fits on it.
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/labels/label_print.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/xml_json/xml_node.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_layout_binding.h"
#include "platform/qt/qt_print.h"
#include "qt_app.h"

// Exit status 2 means wrong usage, 1 a label that does not fit or an exception, and 0 a printed
// label.
HTCLI_NAMED_COMMAND(label_print, "label-print", "TEMPLATE FIELDS.json OUT.pdf [DPI]",
                    "print a label as the button Печать does, into OUT.pdf at DPI (203): FIELDS "
                    "as for label-html (name, barcode, vendorcode, color, size, text, width, "
                    "height, orientation, copies); prints \"pages N\", \"overflow yes|no\" and "
                    "\"printed yes|no\"; exit 1 when the label does not fit (nothing printed)") {
  if (args.size() != 3 && args.size() != 4) return 2;
  int dpi = 203;
  if (args.size() == 4) {
    char* end = nullptr;
    const long v = std::strtol(args[3].c_str(), &end, 10);
    // The end pointer catches trailing characters, so "300dpi" is refused, and the empty string
    // needs its own test because strtol stops at its end too. A number too large for long comes
    // back as the largest long and fails the upper limit.
    if (args[3].empty() || *end || v < 1 || v > 2400) {
      std::cerr << "label-print: DPI takes 1 to 2400\n";
      return 2;
    }
    dpi = int(v);
  }
  // Qt needs its application object before fonts and painting are used, so this comes ahead of the
  // binding and the printer.
  htcli::EnsureQtApp();
  // Declared outside the try block, the configuration outlives the document that is given its
  // address below.
  ht::THtEngineConfig config{std::make_unique<ht::THtHeadlessBinding>()};
  ht::InstallQtLayoutBinding(config);
  try {
    auto f = ht::THtXMLNode::CreatefromJSONBytes(htcli::ReadFileBytes(args[1]));
    app::TLabelFields l;
    l.Name = f->GetAttribute(u"name");
    l.Barcode = f->GetAttribute(u"barcode");
    l.VendorCode = f->GetAttribute(u"vendorcode");
    l.Color = f->GetAttribute(u"color");
    l.Size = f->GetAttribute(u"size");
    l.EditorHtml = f->GetAttribute(u"text");
    l.EditorBlank = ht::BlankString(l.EditorHtml);
    const ht::String tpl = app::LoadTemplateText(ht::Utf8ToString(args[0]));
    // The template's size goes in first, and a field replaces it only when it parses as an
    // integer. With a width of "58" and no height, the width is 58 and the height stays the
    // template's.
    app::TemplateLabelSize(tpl, l.Width, l.Height);
    int32_t v = 0, copies = 1;
    if (ht::TryStrToInt(f->GetAttribute(u"width"), v)) l.Width = v;
    if (ht::TryStrToInt(f->GetAttribute(u"height"), v)) l.Height = v;
    // A number other than 1 counts as 0; text that is not a number leaves the default.
    if (ht::TryStrToInt(f->GetAttribute(u"orientation"), v)) l.Orientation = v == 1 ? 1 : 0;
    if (ht::TryStrToInt(f->GetAttribute(u"copies"), v)) copies = v;
    l.Selected = true;
    const ht::String html = app::LabelPrintHtml(tpl, l);
    ht::TPrinterFMX& p = ht::Printer();
    // File, resolution and paper are set before the document is paged and printed.
    p.SetOutputFile(ht::Utf8ToString(args[2]));
    p.SetResolution(dpi);
    app::SelectLabelPaper(float(l.Width), float(l.Height));
    const std::unique_ptr<ht::THtDocument> d = app::PagedPrintDocument(html, &config);
    // This result alone decides whether to print and what the exit status is; the overflow line
    // below reports the document's own flag.
    const bool fits = app::FitsOnePage(*d);
    if (fits) {
      p.SetCopies(copies);
      if (!d->Print(nullptr, true)) throw ht::Exception(u"The printer did not start");
    }
    // Reached for a label that does not fit as well, so the caller still gets the page count. An
    // exception skips it, leaving only the message on the error stream.
    htcli::WriteStdout("pages " + std::to_string(d->Surface().PageCount()) + "\noverflow " +
                       (d->PageOverflow ? "yes" : "no") + "\nprinted " + (fits ? "yes" : "no") +
                       "\n");
    return fits ? 0 : 1;
  } catch (const ht::Exception& e) {
    std::cerr << "label-print: " << e.what() << "\n";
    return 1;
  }
}
