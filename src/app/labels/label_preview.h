// The label of the editor's fields as the report engine renders it: the report
// context the template reads, the label size a template carries, and the HTML
// of the preview. Widget-free, so the command-line driver and the tests use it
// as the window does.
#pragma once

#include <cstdint>

#include "core/base/string.h"

namespace ht {
class THtXMLNode;
}

namespace app {

using ht::String;
using ht::StringView;

// The fields of the label editor.
struct TLabelFields {
  String Name, Barcode, VendorCode, Color, Size;
  String EditorHtml;         // the outer HTML of the text editor's document
  bool EditorBlank = true;   // its text is only blanks
  int32_t Width = 50;        // millimetres (HSize)
  int32_t Height = 40;       // millimetres (VSize)
  int32_t Orientation = 0;   // 1: vertical (width and height change places)
  bool Selected = false;     // a goods item is selected
};

// CSS pixels of a length in millimetres (96 per inch, halves to even).
int32_t MMToPx(int32_t MM);

// Sets the label's texts in a template context: barcode, then either name,
// vendorcode and color (blank editor) or text.
void FillLabelTexts(ht::THtXMLNode& Context, const TLabelFields& F);

// Sets the context attributes the label template reads: width and height (the
// label's pixels less 30 and 20, "px"), barcode, then either name, vendorcode and
// color (blank editor) or text, "Товар не выбран" as name without a selection,
// and size as typed.
void FillLabelContext(ht::THtXMLNode& Context, const TLabelFields& F);

// The preview HTML of the template text for the fields.
String RenderLabelHtml(StringView TemplateText, const TLabelFields& F);

// The label size of a template: its first element of id "main" gives printwidth
// and printheight (50 and 40 when missing or not integers). False when there is no
// such element (the size stays).
bool TemplateLabelSize(StringView TemplateText, int32_t& Width, int32_t& Height);

// The text of a template file (UTF-8 unless a byte-order mark says otherwise).
String LoadTemplateText(StringView FileName);

}  // namespace app
