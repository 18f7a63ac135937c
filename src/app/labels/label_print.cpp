/*
 * Builds the print HTML of goods labels and box inventory labels and sends it to the process's
 * printer. Each HTML text is a style block with an @page rule followed by the rendered template;
 * PagedPrintDocument() lays it out before the job starts. A goods label is refused when it
 * overflows its page, while a box label may run over several. PrintAsBitmap() takes a shorter way
 * and draws a region of a finished document as one picture. Paper, copies and resolution are
 * settings of the shared printer, so they outlast the call that sets them.
 */
#include "app/labels/label_print.h"

#include <QPainter>
#include <cmath>

#include "controls/printers/printer_paper.h"
#include "core/base/exception.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "core/xml_json/xml_node.h"
#include "layout/document/document.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_drawing_objects.h"
#include "platform/qt/qt_print.h"
#include "reports/document/report_document.h"
#include "sql/sources/sql_facade.h"

namespace app {

using namespace ht;

namespace {

// The style element is left open on purpose: the @page rule is appended to it, and the caller adds
// the closing tag.
const char16_t* const kBodyStyle =
    u"<style>body {font-family: Arial; font-size: 7pt;padding: 0 0; margin: 0 0} p {margin: 0 0}";

// W and H go out in the order given even for landscape; only the orientation word changes.
String PageRule(int32_t W, int32_t H, bool Landscape, StringView Margins) {
  return u"@page {size: " + IntToStr(W) + u"mm " + IntToStr(H) + u"mm " +
         (Landscape ? u"landscape" : u"portrait") + u"; margin: " + String(Margins) + u"}";
}

}  // namespace

String LabelPageStyle(int32_t W, int32_t H, int32_t Orientation) {
  const bool landscape = Orientation == 1;
  return kBodyStyle +
         PageRule(W, H, landscape, landscape ? u"2mm 3mm 2mm 5mm" : u"2mm 4mm 2mm 4mm");
}

void FillPrintContext(THtXMLNode& Context, const TLabelFields& F) {
  int32_t w = 0, h = 0;
  if (F.Orientation == 1) {
    // A turned label's box stops at the page's 2 mm top and bottom margins too (as tall
    // as the whole paper, it never fitted the page and printed nothing).
    h = MMToPx(F.Width) - 15;
    // Width and height change places here: a 50 x 40 mm label gets 119px by 174px turned, and
    // 159px by 136px upright.
    w = MMToPx(F.Height) - 32;
  } else {
    w = MMToPx(F.Width) - 30;
    h = MMToPx(F.Height) - 15;
  }
  Context.SetAttr(u"width", IntToStr(w) + u"px");
  Context.SetAttr(u"height", IntToStr(h) + u"px");
  FillLabelTexts(Context, F);
  const String size = Trim(F.Size);
  // A blank size leaves the attribute unset, unlike the preview, which sets it as typed.
  if (!size.empty()) Context.SetAttr(u"size", size);
}

String LabelPrintHtml(StringView TemplateText, const TLabelFields& F) {
  THtReportDocument report;
  report.Parse(String(TemplateText));
  FillPrintContext(*report.ReportContext, F);
  return LabelPageStyle(F.Width, F.Height, F.Orientation) + u"</style>" + report.Render();
}

void SelectLabelPaper(float WidthMM, float HeightMM) {
  int64_t id = 0;
  float w = 0, h = 0;
  if (THtPrinter::HasPaperSize(WidthMM, HeightMM, id, w, h, 1.0f))
    THtPrinter::SetPaperSize(int32_t(id));
  else
    THtPrinter::SetCustomPaperSize(WidthMM, HeightMM);
}

std::unique_ptr<THtDocument> PagedPrintDocument(StringView Html, THtEngineConfig* Config) {
  auto d = std::make_unique<THtDocument>(CanvasFMXClass().PrintCanvasClass(), false, Config);
  d->Parse(String(Html));
  d->GeneratePagesForPrint(0, 0, false, 0);
  return d;
}

bool FitsOnePage(THtDocument& Doc) {
  // Content cut off at the page's end counts as a second page.
  return Doc.Surface().PageCount() <= 1 && !Doc.PageOverflow;
}

bool PrintLabelHtml(StringView Html, int32_t Copies, THtEngineConfig* Config) {
  const std::unique_ptr<THtDocument> d = PagedPrintDocument(Html, Config);
  if (!FitsOnePage(*d)) return false;
  // Set only after the fit check, so a refused label leaves the printer's copy count as it was.
  Printer().SetCopies(Copies);
  // A label that does not fit is reported by false, a job that does not start by an exception, so
  // callers can tell the two apart.
  if (!d->Print(nullptr, true)) throw Exception(u"Принтер не начал печать");
  return true;
}

// --- the box inventory label

const char16_t* const kBoxLabelTemplate =
    u"<style> .item {page-break-inside: avoid; border-bottom: solid black 1px; padding-bottom: "
    u"3px;} .details{float: right;font-weight:bold; padding: 3px 3px}</style>"
    u"<div style=\"font-weight: bold; font-size: 9pt;padding: 2px 3px; "
    u"background:black;color:white;\">#{{boxnumber}}. &nbsp;{{count}}шт. {{weight}}кг. "
    u"{{date}}</div> {{#items}}<div class=\"item\">{{name}} {{size}} {{color}} <div "
    u"class=\"details\">{{count}}</div></div>{{/items}}";

String BoxLabelHtml(THtXMLNode& ScanTotal, int32_t BoxNumber, TDateTime Now, int32_t WidthMM,
                    int32_t HeightMM, bool Landscape) {
  THtReportDocument report;
  report.Parse(kBoxLabelTemplate);
  double weight = 0, count = 0;
  // The lines' exact grams, not their kilograms rounded for the list.
  THtSQL::FromXML(ScanTotal, u"select sum(grams), sum(count) from data")
      ->ForEach([&](std::span<const Variant> Row) {
        if (Row.size() >= 2) {
          // An empty or null sum keeps the zero from above. Grams become kilograms here, so 1500
          // gives 1.5.
          if (!Row[0].IsEmptyOrNull()) weight = Row[0].AsDouble() / 1000;
          if (!Row[1].IsEmptyOrNull()) count = Row[1].AsDouble();
        }
        return false;
      });
  // The name must match the template's items section, which repeats once per scanned line.
  report.RegisterVariable(u"items", &ScanTotal, false);
  THtXMLNode& c = *report.ReportContext;
  c.SetAttr(u"boxnumber", IntToStr(BoxNumber));
  c.SetAttr(u"count", IntToStr(int32_t(RoundHalfEven(count))));
  c.SetAttr(u"weight", FormatFloat(u"0.#", weight));
  c.SetAttr(u"date", FormatDateTime(u"dd.mm hh:nn", Now));
  const String style = kBodyStyle + PageRule(WidthMM, HeightMM, Landscape,
                                             Landscape ? u"2mm 3mm 2mm 4mm" : u"1mm 2mm 0mm 2mm");
  return style + u"</style>" + report.Render();
}

String PrintBoxLabel(THtXMLNode& ScanTotal, int32_t BoxNumber, TDateTime Now, float W, float H,
                     THtEngineConfig* Config) {
  TPrinterFMX& p = Printer();
  p.SetResolution(p.DPI());
  // The paper has to be chosen before the page size is read below, since the @page rule is built
  // from what the printer reports and not from W and H.
  SelectLabelPaper(W, H);
  // Printer pixels back to whole millimetres: 591 pixels at 300 DPI are 50.04 mm and give 50.
  const int32_t wp = int32_t(RoundHalfEven(double(p.PageWidth()) * 25.4 / p.DPI()));
  const int32_t hp = int32_t(RoundHalfEven(double(p.PageHeight()) * 25.4 / p.DPI()));
  const String html =
      BoxLabelHtml(ScanTotal, BoxNumber, Now, wp, hp, p.Orientation() == QPageLayout::Landscape);
  const std::unique_ptr<THtDocument> d = PagedPrintDocument(html, Config);
  d->Title = u"Опись короба";
  // One inventory label a box, whatever the last goods label's copies were.
  p.SetCopies(1);
  if (!d->Print(nullptr, true)) throw Exception(u"Принтер не начал печать");
  return html;
}

void PrintAsBitmap(THtDocument& D, const TRect& R) {
  TPrinterFMX& p = Printer();
  // Document coordinates are CSS pixels at 96 per inch. At 300 DPI the scale is 3.125, so an edge
  // at 96 lands on 300.
  const double scale = double(p.DPI()) / 96.0;
  const TRect source{int32_t(RoundHalfEven(R.Left * scale)), int32_t(RoundHalfEven(R.Top * scale)),
                     int32_t(RoundHalfEven(R.Right * scale)),
                     int32_t(RoundHalfEven(R.Bottom * scale))};
  const TRect page{0, 0, p.PageWidth(), p.PageHeight()};
  // Rendered before BeginDoc(), so an exception here leaves no print job open.
  const std::unique_ptr<THtBitmap> picture = D.AsBitmap(source, page, float(scale));
  p.Title = D.Title;
  p.BeginDoc();
  if (!p.Printing()) throw Exception(u"Принтер не начал печать");
  auto* bmp = dynamic_cast<THtBitmapFMX*>(picture.get());
  try {
    if (bmp) {
      p.Canvas()->setRenderHint(QPainter::LosslessImageRendering);
      p.Canvas()->drawImage(QRect(page.Left, page.Top, page.Width(), page.Height()), bmp->Bitmap);
    }
  } catch (...) {
    // The job is closed before the exception goes on; otherwise the shared printer would stay in
    // the middle of a document.
    p.EndDoc();
    throw;
  }
  p.EndDoc();
}

}  // namespace app
