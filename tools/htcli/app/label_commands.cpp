// The application's label preview: a label template rendered for the fields of
// the label editor, as the window's preview shows it.
#include <cctype>
#include <string>

#include "app/labels/label_preview.h"
#include "command.h"
#include "core/base/str_utils.h"
#include "core/base/string.h"
#include "core/xml_json/xml_node.h"

HTCLI_NAMED_COMMAND(label_html, "label-html", "TEMPLATE FIELDS.json [--page]",
                    "the preview HTML of a label template for the editor's fields: a JSON object "
                    "with name, barcode, vendorcode, color, size, text (the editor's HTML), width "
                    "and height (mm; default the template's), orientation (0 or 1), selected (default true); "
                    "--page: a style block first whose @page rule has the label's size (for print-pdf)") {
  if (args.size() != 2 && !(args.size() == 3 && args[2] == "--page")) return 2;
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
  // The size the template gives (as choosing it in the window does), unless the
  // fields give one.
  app::TemplateLabelSize(tpl, l.Width, l.Height);
  int32_t v = 0;
  if (ht::TryStrToInt(f->GetAttribute(u"width"), v)) l.Width = v;
  if (ht::TryStrToInt(f->GetAttribute(u"height"), v)) l.Height = v;
  if (ht::TryStrToInt(f->GetAttribute(u"orientation"), v)) l.Orientation = v == 1 ? 1 : 0;
  l.Selected = f->GetAttribute(u"selected") != u"false";
  std::string page;
  if (args.size() == 3) {
    int32_t w = l.Width, h = l.Height;
    if (l.Orientation == 1) std::swap(w, h);
    page = "<style>@page {size: " + std::to_string(w) + "mm " + std::to_string(h) +
           "mm; margin: 1mm} body {margin: 0}</style>";
  }
  std::string html = ht::StringToUtf8(app::RenderLabelHtml(tpl, l));
  // The style goes after the document type declaration: before it, every reader
  // takes the page in quirks mode.
  size_t at = 0;
  while (at < html.size() && std::isspace(static_cast<unsigned char>(html[at]))) ++at;
  if (html.size() - at >= 9 && ht::SameTextAscii(ht::Utf8ToString(html.substr(at, 9)), u"<!doctype")) {
    const size_t end = html.find('>', at);
    at = end == std::string::npos ? html.size() : end + 1;
  } else {
    at = 0;
  }
  html.insert(at, page);
  htcli::WriteStdout(html);
  return 0;
}
