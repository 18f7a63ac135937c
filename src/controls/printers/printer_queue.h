// What THtPrinter reads of a print queue, and the reader it reads it with
// (CUPS, or a test's own).
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/string.h"

namespace ht {

// One medium as a queue reports it; lengths in hundredths of a millimetre.
struct THtQueueMedia {
  String Name;
  int32_t Width = 0, Length = 0;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// What a queue offers. Empty when there is no queue or it cannot be reached.
struct THtQueueInfo {
  std::vector<THtQueueMedia> Media;  // the stock sizes in the queue's order
  bool CustomSizes = false;          // takes sizes of the caller's own
  THtQueueMedia CustomMedia;         // the margins a custom size gets
  std::vector<String> Sources;       // paper sources ("media-source" names)
};

class THtPrinterQueue {
 public:
  virtual ~THtPrinterQueue() = default;
  // The queue APrinter names (empty: none, the printer writes a file).
  virtual THtQueueInfo Read(StringView APrinter) = 0;
};

}  // namespace ht
