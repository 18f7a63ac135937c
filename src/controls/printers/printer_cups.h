// The CUPS reader of print queues: a queue of the local CUPS server by name, or
// one device at a fixed IPP address whatever the printer is called.
#pragma once

#include "controls/printers/printer_queue.h"

namespace ht {

class THtCupsPrinterQueue : public THtPrinterQueue {
 public:
  // AURI empty: the named queue of the local server; else an address such as
  // "ipp://127.0.0.1:8631/ipp/print", asked directly.
  explicit THtCupsPrinterQueue(String AURI = {}) : FURI(std::move(AURI)) {}
  THtQueueInfo Read(StringView APrinter) override;

 private:
  String FURI;
};

}  // namespace ht
