// The report engine's table of element classes: which node class a tag of a report
// template gets when the template is parsed. The report elements register here at
// start-up: this library's own on the table's first use (RegisterStandardReportElements,
// with the engine's start-up in report_engine.cpp, which sees them all), the chart
// element from its own unit before main (the engine's start-up registers the chart
// transformer, which keeps that unit in every program); every other tag gets the plain
// HTML node.
#pragma once

#include "core/base/string.h"
#include "core/html/element_classes.h"

namespace ht {

// The library's own elements (barcode, datapacket, qrcode and the plain node for every
// other tag) entered into Table, on its first use.
void RegisterStandardReportElements(TElementClasses& Table);
// Enters the lower-cased Name with its class into the table.
void RegisterReportElementClass(StringView Name, THtNodeClass ElementClass);
// The table, with the report elements of this library registered (done once, on
// first use, from any thread). Written only then; read without locks afterwards.
const TElementClasses& ReportElementClasses();
// A report template (a fragment or a whole HTML page) parsed with the report
// elements and written back as HTML: barcode and qrcode elements become their
// inline SVG, so a layout document draws them. The page's opening declarations
// (<!DOCTYPE ...>) are kept: the page keeps its mode (standards or quirks).
String ReportElementsToHtml(StringView Template);

}  // namespace ht
