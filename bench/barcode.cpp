// Barcodes and QR codes: 100,000 EAN-13 codes and 10,000 QR codes per iteration.
// EAN-13: ours to SVG beside libzint to its in-memory vector drawing. QR: both
// sides encode each text (ECC level M, the modes chosen by the encoder) into the
// module matrix and count its dark modules, nothing drawn; "modules" sums the
// matrix sizes, the same on both sides when both chose the same versions. Our QR
// code to SVG is timed on its own (BM_QrSvg, no peer).
#include <benchmark/benchmark.h>
#include <qrencode.h>
#include <zint.h>

#include <string>
#include <vector>

#include "reports/barcodes/barcode.h"
#include "reports/qrcodes/qrcode.h"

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

void BM_QrEncode(benchmark::State& state) {
  std::vector<ht::String> texts;
  for (const std::string& t : QrTexts()) texts.push_back(ht::Utf8ToString(t));
  int64_t dark = 0, modules = 0;
  for (auto _ : state) {
    dark = modules = 0;
    for (const ht::String& t : texts) {
      ht::IQrCode q = ht::TQrCode::EncodeText(t, ht::TQRCodeEcc::eccMedium);
      const int32_t w = q->GetSize();
      modules += w;
      for (int32_t y = 0; y < w; ++y)
        for (int32_t x = 0; x < w; ++x) dark += q->GetModule(x, y);
    }
  }
  benchmark::DoNotOptimize(dark);
  state.counters["modules"] = double(modules);
  state.SetItemsProcessed(state.iterations() * kQrCount);
}
BENCHMARK(BM_QrEncode)->Unit(benchmark::kMillisecond);

void BM_QrQrencode(benchmark::State& state) {
  const std::vector<std::string> texts = QrTexts();
  int64_t dark = 0, modules = 0;
  for (auto _ : state) {
    dark = modules = 0;
    for (const std::string& t : texts) {
      QRcode* q = QRcode_encodeString(t.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
      const int w = q->width;
      modules += w;
      for (int i = 0; i < w * w; ++i) dark += q->data[i] & 1;
      QRcode_free(q);
    }
  }
  benchmark::DoNotOptimize(dark);
  state.counters["modules"] = double(modules);
  state.SetItemsProcessed(state.iterations() * kQrCount);
}
BENCHMARK(BM_QrQrencode)->Unit(benchmark::kMillisecond);

}  // namespace
