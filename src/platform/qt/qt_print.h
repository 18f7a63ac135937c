// Printing a recording through Qt's print support (any CUPS queue, or a PDF file).
//
// Documents paginate for print into THtMetaCanvasFMX; its Print plays the pages
// to the process's printer (Printer()), page by page, as vector drawing through
// THtCanvasFMXPrint or as one bitmap per page (page pictures for a PDF file are
// written here, not by Qt's PDF engine). A page of the other orientation turns
// the paper from there on, in the same document. When the printer writes a PDF
// file, the second and later documents of one Print go to "<name>-2.pdf", "-3",
// ... since one PDF file holds one document.
//
// The caller chooses the printer, its page size and copies before printing.
#pragma once

#include <QPrinter>
#include <functional>
#include <memory>

#include "canvas/meta_canvas.h"
#include "platform/qt/qt_canvas.h"

namespace ht {

// The process's printer: a QPrinter at 300 dpi unless told otherwise, full
// page, plus the document bookkeeping Print needs.
class TPrinterFMX {
 public:
  TPrinterFMX();
  QPrinter& Device() { return *FPrinter; }

  // Selects an installed printer by name; an unknown name raises
  // "Printer not found: NAME" (the printer stays as it was).
  void SetPrinterName(StringView AName);
  // Prints into a PDF file instead of a queue.
  void SetOutputFile(StringView AFileName);
  // The page size in millimetres (label sizes), kept exact to half a point.
  void SetPageSizeMM(float AWidth, float AHeight);
  // The page size as set, in millimetres, width first.
  TPointF PageSizeMM() const;
  // The queue's name; empty while printing into a file.
  String PrinterName() const;
  // The resolution pages are printed at (203 for a label printer); it stays
  // when another printer is chosen. Outside 1 to 4800 dpi raises
  // "Invalid printer resolution: N".
  void SetResolution(int32_t ADPI);
  // Copies of each document, sent as one job with a copy count; outside 1 to
  // 999 raises "Invalid number of copies: N". Kept when another printer is chosen.
  void SetCopies(int32_t ACopies);
  int32_t Copies() const { return FCopies; }
  // How many times a document's pages are to be played into the job: 1 when
  // the printer makes the copies itself (a queue takes the copy count), else
  // Copies (a PDF file holds each copy's pages, collated).
  int32_t CopiesToPlay() const;
  // The queue's paper source (its "media-source" name); empty: the queue's own.
  void SetPaperSource(StringView ASource);
  const String& PaperSource() const { return FPaperSource; }

  String Title;
  QPageLayout::Orientation Orientation() const;
  void SetOrientation(QPageLayout::Orientation AValue);
  // TurnsPages: the document holds pages of both orientations. A queue then
  // gets it as one job of pages at their own sizes: Qt's own submission lets
  // the queue's first filter put every page on the job's paper, so the job is
  // written to a file and sent as a PDF already filtered.
  void BeginDoc(bool TurnsPages = false);
  // Ends the document; a job sent by hand that the queue refuses raises
  // "Print job failed: REASON".
  void EndDoc();
  void NewPage();
  bool Printing() const { return FPainter != nullptr; }
  // The page in device pixels.
  int32_t PageWidth() const;
  int32_t PageHeight() const;
  int32_t DPI() const { return FPrinter->resolution(); }
  QPainter* Canvas() const { return FPainter.get(); }
  // Printing into a PDF file (SetOutputFile) rather than a queue.
  bool WritesFile() const { return !FOutputFile.isEmpty(); }
  // The file of the document begun last: the output file, "<name>-N.pdf" for the
  // N-th document from the second on.
  QString DocumentFile() const;
  // Documents begun since the last ResetDocuments (Print resets it).
  int32_t Documents = 0;
  void ResetDocuments() { Documents = 0; }

 private:
  std::unique_ptr<QPrinter> FPrinter;
  std::unique_ptr<QPainter> FPainter;
  QString FOutputFile;
  int32_t FResolution = 300;
  int32_t FCopies = 1;
  String FPaperSource;
  // While a document that turns its pages is written for the queue FJobQueue.
  QString FJobQueue, FJobFile;
  void SubmitJob();
};

TPrinterFMX& Printer();

// The print dialog's role: the page range chosen and the run of the dialog.
enum class TPrintRange : uint8_t { prAllPages, prSelection, prPageNums };
struct TPrintDialogFMX {
  int32_t MinPage = 1, MaxPage = 1;
  TPrintRange PrintRange = TPrintRange::prAllPages;
  int32_t FromPage = 1, ToPage = 1;
  // Runs the dialog; false when cancelled. Unset: Qt's print dialog on Printer().
  std::function<bool(TPrintDialogFMX&)> OnExecute;
  bool Execute();
};

// The recording canvas class of the Qt canvas: measures for print.
class THtMetaCanvasFMXClass : public THtMetaCanvasClass {
 public:
  String ClassName() const override { return u"THtMetaCanvasFMX"; }
  std::unique_ptr<THtCanvas> CreateCanvas() const override;
  // The reference measurement widened by Round(ALength x 0.15) pixels, as printed
  // text runs wider than on screen.
  float MeasureString(StringView s, THtFont* Font, const THtTextStyle& TextStyle, float Scale,
                      int32_t AFirstChar, int32_t ALength) const override;
};
const THtMetaCanvasFMXClass& MetaCanvasFMXClass();

class THtMetaCanvasFMX : public THtMetaCanvas {
 public:
  explicit THtMetaCanvasFMX(const THtCanvasClass* AClass = &MetaCanvasFMXClass())
      : THtMetaCanvas(AClass) {}
  // PrintDialog: a TPrintDialogFMX or null. True when the pages were sent.
  bool Print(void* PrintDialog, StringView Title) override;
};

// Plays a page onto the printer's painter; printed text is opaque.
class THtCanvasFMXPrint : public THtCanvasFMX {
 public:
  THtCanvasFMXPrint() = default;
  void DrawString(StringView s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                  int32_t AFirstChar, int32_t ALength) override;
};

}  // namespace ht
