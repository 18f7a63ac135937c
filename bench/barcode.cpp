// Barcodes and QR codes to SVG: 100,000 EAN-13 codes and 10,000 QR codes per
// iteration, ours beside libzint (EAN-13 to its in-memory vector drawing) and
// libqrencode (QR matrix, drawn to the same SVG path form as ours).
#include <benchmark/benchmark.h>
#include <qrencode.h>
#include <zint.h>

#include <string>
#include <vector>

#include "reports/barcode.h"
#include "reports/qrcode.h"

namespace {

constexpr int kEanCount = 100000;
constexpr int kQrCount = 10000;

std::vector<std::string> EanCodes() {
  std::vector<std::string> codes;
  codes.reserve(kEanCount);
  for (int i = 0; i < kEanCount; ++i) codes.push_back(std::to_string(460000000000LL + i * 7919LL));
  return codes;
}

// Label texts of growing length: article, size and a URL with a serial number.
std::vector<std::string> QrTexts() {
  std::vector<std::string> texts;
  texts.reserve(kQrCount);
  for (int i = 0; i < kQrCount; ++i)
    texts.push_back("https://www.wildberries.ru/catalog/" + std::to_string(100000 + i * 37) +
                    "/detail.aspx?size=" + std::to_string(i % 60) + std::string(i % 50, 'x'));
  return texts;
}

void BM_Ean13Svg(benchmark::State& state) {
  std::vector<ht::String> codes;
  for (const std::string& c : EanCodes()) codes.push_back(ht::Utf8ToString(c));
  ht::TBarCode bc;
  size_t bytes = 0;
  for (auto _ : state) {
    for (const ht::String& c : codes) {
      const ht::String svg = bc.AsSVG(ht::TBarcodeKind::bkCodeEAN13, c, 0, 0, 20, u"");
      bytes += svg.size();
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kEanCount);
}
BENCHMARK(BM_Ean13Svg)->Unit(benchmark::kMillisecond);

void BM_Ean13Zint(benchmark::State& state) {
  const std::vector<std::string> codes = EanCodes();
  size_t rects = 0;
  for (auto _ : state) {
    for (const std::string& c : codes) {
      zint_symbol* s = ZBarcode_Create();
      s->symbology = BARCODE_EANX;
      s->show_hrt = 0;
      ZBarcode_Encode_and_Buffer_Vector(s, reinterpret_cast<const unsigned char*>(c.data()),
                                        int(c.size()), 0);
      for (zint_vector_rect* r = s->vector ? s->vector->rectangles : nullptr; r; r = r->next)
        ++rects;
      ZBarcode_Delete(s);
    }
  }
  benchmark::DoNotOptimize(rects);
  state.SetItemsProcessed(state.iterations() * kEanCount);
}
BENCHMARK(BM_Ean13Zint)->Unit(benchmark::kMillisecond);

void BM_QrSvg(benchmark::State& state) {
  std::vector<ht::String> texts;
  for (const std::string& t : QrTexts()) texts.push_back(ht::Utf8ToString(t));
  size_t bytes = 0;
  for (auto _ : state) {
    for (const ht::String& t : texts) {
      ht::IQrCode q = ht::TQrCode::EncodeText(t, ht::TQRCodeEcc::eccMedium);
      bytes += q->ToSvgString(1, 100, u"", u"", 0xFF000000).size();
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kQrCount);
}
BENCHMARK(BM_QrSvg)->Unit(benchmark::kMillisecond);

void BM_QrQrencode(benchmark::State& state) {
  const std::vector<std::string> texts = QrTexts();
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& t : texts) {
      QRcode* q = QRcode_encodeString8bit(t.c_str(), 0, QR_ECLEVEL_M);
      const int w = q->width;
      std::string svg = "<svg stroke=\"none\" shape-rendering=\"crispEdges\" viewbox=\"0 0 " +
                        std::to_string(w + 2) + " " + std::to_string(w + 2) +
                        "\" width=\"100\" height=\"100\">\r\n<path  fill=\"#000000\"  d=\"";
      for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x)
          if (q->data[y * w + x] & 1)
            svg += "M" + std::to_string(x + 1) + " " + std::to_string(y + 1) + "h1 v1 h-1 z";
      svg += "\"/></svg>";
      bytes += svg.size();
      QRcode_free(q);
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kQrCount);
}
BENCHMARK(BM_QrQrencode)->Unit(benchmark::kMillisecond);

}  // namespace
