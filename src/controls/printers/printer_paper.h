// Paper of the process's printer (Printer()): the queue's stock paper sizes and
// paper sources, finding a stock size for a requested one, choosing a stock or a
// custom size or a source, and the unprintable margins.
//
// The queue is read through a THtPrinterQueue, CUPS by default; tests install
// one of their own. A paper's ID is 1000 + its position in the queue's list;
// THtPrinter::CustomPaperID stands for a size of the caller's own and is listed
// last, as "Custom" of 0 x 0 mm, when the queue takes custom sizes. Choosing a
// paper sets the printer's page size, from which Qt picks the queue's media.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "controls/printers/printer_queue.h"
#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

struct THtPaper {
  int64_t ID = 0;
  String Name;
  TPointF SizeMM;  // X = width, Y = height
};
using THtPapers = std::vector<THtPaper>;

// Paper sources by name, each with its ID (1000 + position).
using THtBins = std::vector<std::pair<String, int32_t>>;

// The queue reader THtPrinter uses; installing null brings back CUPS.
void SetPrinterQueue(std::shared_ptr<THtPrinterQueue> AQueue);
THtPrinterQueue& PrinterQueue();

class THtPrinter {
 public:
  static constexpr int64_t CustomPaperID = 256;
  static constexpr int64_t FirstPaperID = 1000;

  static THtPapers ListPapers();
  // The first stock paper whose width and height each lie within EpsilonMM of
  // the requested ones (inclusive; 0 means a relative 1e-4, at least 1e-4 mm).
  // Width is only compared with width. The outputs change only on a match.
  static bool HasPaperSize(float AWidthMM, float AHeightMM, int64_t& APaperID, float& AWidth,
                           float& AHeight, float EpsilonMM);
  static bool SupportsCustomPaperSize();
  // A listed stock paper becomes the printer's page size; CustomPaperID keeps
  // the size as it is; an unknown ID changes nothing.
  static void SetPaperSize(int32_t APaperID);
  // The size, in whole tenths of a millimetre (halves to even), becomes the
  // page size. A size that is not finite, not positive or over 10 m raises
  // "Invalid paper size: W x H mm".
  static void SetCustomPaperSize(float AWidthMM, float AHeightMM);
  // Fills ABins with the queue's sources; a queue without any leaves it as it was.
  static void ListBins(THtBins& ABins);
  // A listed source becomes the printer's; an unknown ID changes nothing.
  static void SelectBin(int32_t ABinID);
  // The left and top unprintable margins of the medium of the printer's page
  // size (or of the queue's custom sizes), mirrored to right and bottom.
  static TRectF GetPageMarginsMM();
  static void Reset() {}
};

}  // namespace ht
