// Printer paper commands: the paper list of a print queue, for comparing with
// what ipptool or lpoptions report of it.
#include <cstdio>
#include <iostream>
#include <memory>

#include "command.h"
#include "controls/printers/printer_cups.h"
#include "controls/printers/printer_paper.h"
#include "core/base/string.h"
#include "platform/qt/qt_print.h"
#include "qt_app.h"

// Prints the papers, the margins of the first paper and the bins of one print queue as
// tab-separated lines. The optional argument selects the queue first: text containing "://"
// becomes a THtCupsPrinterQueue handed to SetPrinterQueue, other text goes to SetPrinterName, and
// no argument leaves the selection alone. The later THtPrinter calls name no queue, so the
// selection has to come before them. A std::exception is reported on stderr with exit code 1, and
// a second argument gives 2.
HTCLI_COMMAND(papers, "[PRINTER]",
              "print the papers of PRINTER (a queue of the local CUPS server, or an ipp:// "
              "address asked directly; none: the default queue), one a line: ID, width and "
              "height in mm, name, tab-separated; then the margins of the first paper "
              "(\"margins\", left, top, right, bottom in mm) and the paper sources (\"bin\", ID, "
              "name)") {
  if (args.size() > 1) return 2;
  try {
    htcli::EnsureQtApp();
    if (!args.empty() && args[0].find("://") != std::string::npos)
      ht::SetPrinterQueue(std::make_shared<ht::THtCupsPrinterQueue>(ht::Utf8ToString(args[0])));
    else if (!args.empty())
      ht::Printer().SetPrinterName(ht::Utf8ToString(args[0]));
    const ht::THtPapers papers = ht::THtPrinter::ListPapers();
    char buf[64];
    for (const ht::THtPaper& p : papers) {
      std::snprintf(buf, sizeof buf, "\t%.2f\t%.2f\t", double(p.SizeMM.X), double(p.SizeMM.Y));
      std::cout << p.ID << buf << htcli::EscapeLine(p.Name, false) << "\n";
    }
    // An empty list, or a first entry that carries CustomPaperID, prints no margins line.
    if (!papers.empty() && papers[0].ID != ht::THtPrinter::CustomPaperID) {
      // GetPageMarginsMM takes no paper argument, so the paper has to be set before the margins
      // are read.
      ht::THtPrinter::SetPaperSize(int32_t(papers[0].ID));
      const ht::TRectF m = ht::THtPrinter::GetPageMarginsMM();
      std::snprintf(buf, sizeof buf, "margins\t%.2f\t%.2f\t%.2f\t%.2f\n", double(m.Left),
                    double(m.Top), double(m.Right), double(m.Bottom));
      std::cout << buf;
    }
    ht::THtBins bins;
    ht::THtPrinter::ListBins(bins);
    for (const auto& [name, id] : bins)
      std::cout << "bin\t" << id << "\t" << htcli::EscapeLine(name, false) << "\n";
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}
