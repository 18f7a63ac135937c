// Data packet tables: a report of N inline rows (six fields, grouped by one, sum
// and avg totals, two number formats) rendered to HTML, for N = 1,000, 10,000 and
// 100,000 (the curve should be linear). Beside it python3-pandas reads the same
// rows from CSV text, groups them, computes the same totals and writes the table
// and the totals with to_html and the same two formats, timed inside Python
// (the counter pandas_ms; goal: our time / pandas_ms at most 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "core/base/string.h"
#include "core/values/format_settings.h"
#include "process_timing.h"
#include "reports/document/report_document.h"

namespace {

using namespace ht;

struct TRow {
  std::string City, Name;
  int Qty;
  double Price, Rate;
  int Id;
};

std::vector<TRow> Rows(int N) {
  static const char* cities[] = {"Москва", "Омск", "Тверь", "Kazan", "Самара", "Perm", "Сочи"};
  static const char* names[] = {"Футболка", "Кепка", "Jeans", "Носки", "Свитер", "Hoodie"};
  std::mt19937 g(42);
  std::vector<TRow> rows;
  for (int i = 0; i < N; ++i)
    rows.push_back({cities[g() % 7], names[g() % 6], int(g() % 50),
                    double(g() % 500000) / 100.0, double(g() % 1000) / 100.0, i + 1});
  // Grouped reports read rows in group order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TRow& a, const TRow& b) { return a.City < b.City; });
  return rows;
}

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

std::u16string Template(const std::vector<TRow>& rows) {
  std::string t =
      "<!DOCTYPE html><html><body><datapacket><metadata group=\"CITY\"><fields>"
      "<field name=\"CITY\"/><field name=\"ID\"/><field name=\"NAME\"/>"
      "<field name=\"QTY\" total=\"sum\"/><field name=\"PRICE\" total=\"sum\" format=\"#,0.00\"/>"
      "<field name=\"RATE\" total=\"avg\" format=\"0.0\"/></fields></metadata><rowdata>";
  for (const TRow& r : rows)
    t += "<R CITY=\"" + r.City + "\" ID=\"" + std::to_string(r.Id) + "\" NAME=\"" + r.Name +
         "\" QTY=\"" + std::to_string(r.Qty) + "\" PRICE=\"" + Num(r.Price) + "\" RATE=\"" +
         Num(r.Rate) + "\"/>";
  t += "</rowdata></datapacket></body></html>";
  return Utf8ToString(t);
}

double PandasMilliseconds(const std::vector<TRow>& rows) {
  const std::string dir = htbench::RunFolder();
  if (dir.empty()) return 0;
  const std::string csv = dir + "/rows.csv", py = dir + "/pandas_peer.py";
  {
    std::ofstream f(csv, std::ios::binary);
    f << "CITY,ID,NAME,QTY,PRICE,RATE\n";
    for (const TRow& r : rows)
      f << r.City << "," << r.Id << "," << r.Name << "," << r.Qty << "," << Num(r.Price) << ","
        << Num(r.Rate) << "\n";
  }
  {
    std::ofstream f(py, std::ios::binary);
    f << "import io, sys, timeit\n"
         "import pandas as pd\n"
         "text = open(sys.argv[1], encoding='utf-8').read()\n"
         "fmt = {'PRICE': lambda v: '{:,.2f}'.format(v), 'RATE': lambda v: '{:.1f}'.format(v)}\n"
         "def run():\n"
         "    df = pd.read_csv(io.StringIO(text))\n"
         "    parts = []\n"
         "    for city, g in df.groupby('CITY', sort=False):\n"
         "        t = g.agg({'QTY': 'sum', 'PRICE': 'sum', 'RATE': 'mean'})\n"
         "        parts.append(g.to_html(formatters=fmt, index=False))\n"
         "        parts.append(t.to_frame().T.to_html(formatters=fmt, index=False))\n"
         "    return ''.join(parts)\n"
         "print(min(timeit.repeat(run, number=1, repeat=3)) * 1000)\n";
  }
  FILE* p = popen(("/usr/bin/python3 " + py + " " + csv + " 2>/dev/null").c_str(), "r");
  double ms = 0;
  if (p) {
    if (std::fscanf(p, "%lf", &ms) != 1) ms = 0;
    pclose(p);
  }
  return ms;
}

void BM_DatapacketReport(benchmark::State& state) {
  SetDefaultFormatSettings(FormatSettings::Invariant());
  const std::vector<TRow> rows = Rows(int(state.range(0)));
  const std::u16string tpl = Template(rows);
  const double pandas = PandasMilliseconds(rows);
  size_t bytes = 0;
  for (auto _ : state) {
    auto d = THtReportDocument::CreatefromString(tpl);
    const String html = d->Render();
    bytes = html.size();
    benchmark::DoNotOptimize(html.data());
  }
  state.counters["pandas_ms"] = pandas;
  state.counters["html_chars"] = double(bytes);
}
BENCHMARK(BM_DatapacketReport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
