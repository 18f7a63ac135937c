// Printing labels: a goods label of the editor's fields and the inventory label
// of a closed box ("Опись короба"). Both go the same road: the report template
// rendered with print sizes, a style block in front whose @page rule gives the
// label size, orientation and margins, the printer's paper set to the label
// (a stock paper within 1 mm, else a custom size), the document laid out and
// paged for print and its pages printed as pictures. A goods label prints only
// when it fits on one page; otherwise nothing is printed.
//
// Widget-free: the window, the command-line driver and the tests share it. The
// printer is the process's (Printer()); the caller chooses the queue first.
#pragma once

#include <cstdint>
#include <memory>

#include "app/labels/label_preview.h"
#include "core/base/datetime.h"
#include "core/base/string.h"

namespace ht {
class THtXMLNode;
class THtDocument;
class THtEngineConfig;
struct TRect;
}  // namespace ht

namespace app {

// The style block's opening of a goods label W x H mm, up to and without
// "</style>": Arial 7pt without body margins, then the @page rule with the size
// (W then H), "portrait" and margins 2mm 4mm 2mm 4mm for orientation 0, or
// "landscape" and 2mm 3mm 2mm 5mm for orientation 1.
String LabelPageStyle(int32_t W, int32_t H, int32_t Orientation);

// Sets the context a goods label prints with: width and height in CSS pixels
// (orientation 0: the label's pixels less 30 and 15; orientation 1: width from
// the height less 32, height from the width), barcode, then name, vendorcode and
// color (blank editor) or text, and size only when it is not blank.
void FillPrintContext(ht::THtXMLNode& Context, const TLabelFields& F);

// The whole print HTML of a goods label: the page style, "</style>" and the
// template rendered for the fields.
String LabelPrintHtml(StringView TemplateText, const TLabelFields& F);

// Makes the printer's paper W x H mm: a stock paper of its queue whose width and
// height lie within 1 mm of them, else a custom size.
void SelectLabelPaper(float WidthMM, float HeightMM);

// Lays Html out for print on the Qt print canvas (pages from its @page rule).
std::unique_ptr<ht::THtDocument> PagedPrintDocument(StringView Html, ht::THtEngineConfig* Config);

// Whether a paged document fits on one page unclipped (no second page, no
// content cut off at the page's end).
bool FitsOnePage(ht::THtDocument& Doc);

// Prints a goods label's HTML in Copies copies (one job with a copy count) when
// it fits on one page, pages as pictures; false (nothing printed) otherwise.
bool PrintLabelHtml(StringView Html, int32_t Copies, ht::THtEngineConfig* Config);

// --- the box inventory label

// The report template of the box inventory label.
extern const char16_t* const kBoxLabelTemplate;

// The HTML of the box inventory label of the box's items (ScanTotal) for a page
// of WidthMM x HeightMM: totals by SQL over the items, the box number, the date
// ("dd.mm hh:nn"), the weight in the process's number format ("0.#"); the page
// style's margins follow Landscape.
String BoxLabelHtml(ht::THtXMLNode& ScanTotal, int32_t BoxNumber, ht::TDateTime Now,
                    int32_t WidthMM, int32_t HeightMM, bool Landscape);

// Prints the box inventory label on the process's printer: the paper of the
// label size W x H mm, the page size as the printer then has it, the job named
// "Опись короба", every page as a picture, one copy. The HTML printed.
String PrintBoxLabel(ht::THtXMLNode& ScanTotal, int32_t BoxNumber, ht::TDateTime Now, float W,
                     float H, ht::THtEngineConfig* Config);

// Prints the region R (CSS pixels) of a document as one picture filling the
// printer's page, at the printer's resolution.
void PrintAsBitmap(ht::THtDocument& D, const ht::TRect& R);

}  // namespace app
