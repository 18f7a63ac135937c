/*
 * Answers paper and source questions by reading the queue afresh on each call and turning its
 * lists into IDs, sizes and margins. Nothing is cached, so an ID is only a position in the list
 * just read: it is turned back into an entry by reading again, and fits only while the queue
 * reports the same order. Choices are written to Printer(), whose current name and page size also
 * steer later reads. The reader itself sits in one replaceable slot.
 */
#include "controls/printers/printer_paper.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "controls/printers/printer_cups.h"
#include "core/base/exception.h"
#include "core/base/math.h"
#include "platform/qt/qt_print.h"

namespace ht {

namespace {

std::shared_ptr<THtPrinterQueue>& QueueSlot() {
  static std::shared_ptr<THtPrinterQueue> q;
  return q;
}

THtQueueInfo ReadQueue() {
  return PrinterQueue().Read(Printer().PrinterName());
}

// Hundredths of a millimetre as millimetres, in double precision.
float MM(int32_t Hundredths) {
  return float(double(Hundredths) / 100.0);
}

bool Near(float A, float B, float Epsilon) {
  // With no tolerance given, the smaller side sets it: 210 against 210.02 allows 0.021 and
  // matches, while sides under 1 mm fall back to 0.0001.
  if (Epsilon == 0) Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * 0.0001f, 0.0001f);
  return std::fabs(A - B) <= Epsilon;
}

std::string Number(float V) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(V));
  return buf;
}

}  // namespace

void SetPrinterQueue(std::shared_ptr<THtPrinterQueue> AQueue) {
  QueueSlot() = std::move(AQueue);
}

THtPrinterQueue& PrinterQueue() {
  auto& q = QueueSlot();
  // An empty slot, at first use or after null was installed, gets the CUPS reader here. The slot
  // owns the reader, so don't keep the reference across SetPrinterQueue.
  if (!q) q = std::make_shared<THtCupsPrinterQueue>();
  return *q;
}

THtPapers THtPrinter::ListPapers() {
  const THtQueueInfo info = ReadQueue();
  THtPapers result;
  result.reserve(info.Media.size() + 1);
  for (size_t i = 0; i < info.Media.size(); ++i) {
    const THtQueueMedia& m = info.Media[i];
    result.push_back({FirstPaperID + int64_t(i), m.Name, {MM(m.Width), MM(m.Length)}});
  }
  if (info.CustomSizes) result.push_back({CustomPaperID, u"Custom", {0, 0}});
  return result;
}

bool THtPrinter::HasPaperSize(float AWidthMM, float AHeightMM, int64_t& APaperID, float& AWidth,
                              float& AHeight, float EpsilonMM) {
  for (const THtPaper& p : ListPapers()) {
    // The custom entry is no stock size: its 0 x 0 only marks it.
    if (p.ID == CustomPaperID) continue;
    if (Near(p.SizeMM.X, AWidthMM, EpsilonMM) && Near(p.SizeMM.Y, AHeightMM, EpsilonMM)) {
      // The size handed back is the queue's own, which may differ from the requested one by the
      // tolerance.
      APaperID = p.ID;
      AWidth = p.SizeMM.X;
      AHeight = p.SizeMM.Y;
      return true;
    }
  }
  return false;
}

bool THtPrinter::SupportsCustomPaperSize() {
  return ReadQueue().CustomSizes;
}

void THtPrinter::SetPaperSize(int32_t APaperID) {
  if (APaperID == CustomPaperID) return;
  const THtQueueInfo info = ReadQueue();
  // Undoes the numbering of ListPapers: 1002 becomes index 2. An ID below 1000 gives a negative
  // index, hence the signed type and both bounds checks.
  const int64_t i = int64_t(APaperID) - FirstPaperID;
  if (i < 0 || i >= int64_t(info.Media.size())) return;
  const THtQueueMedia& m = info.Media[size_t(i)];
  Printer().SetPageSizeMM(MM(m.Width), MM(m.Length));
}

void THtPrinter::SetCustomPaperSize(float AWidthMM, float AHeightMM) {
  const auto valid = [](float v) { return std::isfinite(v) && v > 0 && v <= 10000; };
  if (!valid(AWidthMM) || !valid(AHeightMM))
    throw Exception("Invalid paper size: " + Number(AWidthMM) + " x " + Number(AHeightMM) + " mm");
  // 210.04 mm becomes 2100 tenths and is set as 210.0; 0.04 mm becomes 0 and is refused below.
  const int64_t w = RoundHalfEven(double(AWidthMM) * 10.0);
  const int64_t l = RoundHalfEven(double(AHeightMM) * 10.0);
  // A size under a twentieth of a millimetre rounds to nothing.
  if (w == 0 || l == 0)
    throw Exception("Invalid paper size: " + Number(AWidthMM) + " x " + Number(AHeightMM) + " mm");
  Printer().SetPageSizeMM(float(double(w) / 10.0), float(double(l) / 10.0));
}

void THtPrinter::ListBins(THtBins& ABins) {
  const THtQueueInfo info = ReadQueue();
  // Returning before the clear is what keeps the caller's list when there are no sources.
  if (info.Sources.empty()) return;
  ABins.clear();
  for (size_t i = 0; i < info.Sources.size(); ++i)
    ABins.emplace_back(info.Sources[i], int32_t(FirstPaperID + int64_t(i)));
}

void THtPrinter::SelectBin(int32_t ABinID) {
  const THtQueueInfo info = ReadQueue();
  const int64_t i = int64_t(ABinID) - FirstPaperID;
  if (i < 0 || i >= int64_t(info.Sources.size())) return;
  Printer().SetPaperSource(info.Sources[size_t(i)]);
}

TRectF THtPrinter::GetPageMarginsMM() {
  const THtQueueInfo info = ReadQueue();
  const TPointF page = Printer().PageSizeMM();
  // Custom margins are only the fallback; a stock medium of the same size replaces them. The
  // pointer looks into info, which must outlive it.
  const THtQueueMedia* media = info.CustomSizes ? &info.CustomMedia : nullptr;
  for (const THtQueueMedia& m : info.Media) {
    // Page sizes pass through points on their way into Qt: a hundredth of a
    // millimetre is near enough.
    if (std::fabs(MM(m.Width) - page.X) <= 0.01f && std::fabs(MM(m.Length) - page.Y) <= 0.01f) {
      media = &m;
      break;
    }
  }
  if (!media) return {};
  const float left = MM(media->Left), top = MM(media->Top);
  return {left, top, left, top};
}

}  // namespace ht
