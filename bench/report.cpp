// The report engine: Render of the label template (the print road of every label;
// goal: 2 ms at most), box inventories of 50, 500 and 5,000 items (linear in the
// items), and DataSetToDatapacket of 100,000 rows x 10 fields from an in-memory
// data set.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/base/string.h"
#include "reports/document/report_document.h"
#include "sql/sources/mem_dataset.h"

namespace {

using namespace ht;

// The names in double braces are looked up at render time, so they must match the attributes
// BM_RenderLabel sets on ReportContext.
const char16_t* kLabel =
    u"<!-- c --><!DOCTYPE html><div id=\"main\" printwidth=\"58\" printheight=\"40\">"
    u"<barcode code=\"{{barcode}}\" type=\"auto\" height=\"30\"/><qrcode code=\"{{barcode}}\" "
    u"width=\"80\"/><p>{{name}}</p></div>";

void BM_RenderLabel(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh document is built from the template in every round, so the measured time covers
    // loading it and filling the context as well as Render.
    auto d = THtReportDocument::CreatefromString(kLabel);
    d->ReportContext->SetAttr(u"barcode", u"4600000000008");
    d->ReportContext->SetAttr(u"name", u"Футболка");
    benchmark::DoNotOptimize(d->Render());
  }
}
BENCHMARK(BM_RenderLabel)->Unit(benchmark::kMillisecond);

const char16_t* kInventory =
    u"<!DOCTYPE html><report-objects><object name=\"total\" value=\"count * 1\"/>"
    u"</report-objects><div id=\"main\" printwidth=\"100\" printheight=\"150\">"
    u"<h3>Опись короба {{box}}</h3><barcode code=\"{{box}}\" type=\"auto\" height=\"30\"/>"
    u"<table><tr><th>№</th><th>Товар</th><th>Штрихкод</th><th>Кол-во</th></tr>"
    u"{{#items}}<tr><td>{{-index}}</td><td>{{name}}</td><td>{{barcode}}</td><td>{{count}}</td>"
    u"</tr>{{/items}}</table><p>Всего: {{total}}</p></div>";

// The item tree is built once before the timed loop and shared by all rounds; only the document
// work is timed.
void BM_BoxInventory(benchmark::State& state) {
  const int n = int(state.range(0));
  auto items = THtXMLNode::Create(u"<items/>");
  for (int i = 0; i < n; ++i) {
    THtXMLNode* it = items->Add(u"item");
    it->SetAttr(u"name", u"Футболка хлопковая, размер " + IntToStr(40 + i % 16));
    // The LL suffix makes the sum 64-bit, as the base exceeds 32 bits: i = 4999 gives
    // 4600000064987.
    it->SetAttr(u"barcode", IntToStr(4600000000000LL + i * 13));
    it->SetAttr(u"count", IntToStr(1 + i % 5));
  }
  for (auto _ : state) {
    auto d = THtReportDocument::CreatefromString(kInventory);
    d->ReportContext->SetAttr(u"box", u"WB-1234567");
    // This count is the number of rows, n; each item carries its own count attribute of 1 to 5.
    d->ReportContext->SetAttr(u"count", IntToStr(n));
    // The name must match the {{#items}} section of the template. The document gets a raw pointer,
    // and the tree outlives it because it is declared outside the loop.
    d->RegisterVariable(u"items", items.get(), false);
    benchmark::DoNotOptimize(d->Render());
  }
  // Hands n to the linear fit requested by Complexity(oN) below.
  state.SetComplexityN(n);
}
BENCHMARK(BM_BoxInventory)
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_DataSetToDatapacket(benchmark::State& state) {
  THtVirtualMemDataset d;
  // Field order must match the value order in AppendRecord: F3, a date-time, receives 45000.5 + r
  // / 1000.
  const TFieldType kinds[] = {ftInteger,  ftWideString, ftFloat, ftDateTime, ftWideString,
                              ftLargeint, ftBoolean,    ftDate,  ftCurrency, ftWideString};
  for (int f = 0; f < 10; ++f) d.AddField(u"F" + IntToStr(f), kinds[f]);
  d.Open();
  for (int r = 0; r < 100000; ++r) {
    // r is widened before multiplying, since the last row gives 99999 * 1000003 = 99999299997,
    // beyond 32 bits. Every seventh row, from row 0, has an empty last field.
    d.AppendRecord({Variant(int32_t(r)), Variant(u"Товар " + IntToStr(r % 500)), Variant(r * 0.25),
                    Variant::FromDate(45000.5 + r / 1000.0), Variant(u"WB"),
                    Variant(int64_t(r) * 1000003), Variant(r % 2 == 0),
                    Variant::FromDate(45000 + r % 365), Variant(Currency::FromDouble(r / 100.0)),
                    Variant(r % 7 ? String(u"склад") : String())});
  }
  THtSQLAdapter a;
  for (auto _ : state) {
    auto p = a.DataSetToDatapacket(d, 0);
    benchmark::DoNotOptimize(p.get());
  }
  // Counts rows, not field values, so the reported rate is rows per second.
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DataSetToDatapacket)->Unit(benchmark::kMillisecond);

}  // namespace
