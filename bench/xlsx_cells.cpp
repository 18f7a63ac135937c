// Every cell of a 50,000-row workbook: htcli sql-file FILE "select * from data"
// (each row printed as JSON) beside xlsx2csv FILE (each row printed as CSV), both
// timed as whole processes on the same file written by openpyxl. The counters give
// our time over xlsx2csv's, start-up included on both sides, and again with each
// side's start-up (the same command on a one-row workbook) taken off; the goal is
// below 1/3. The reading itself is timed in process too.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "core/base/string.h"
#include "office/ooxml/excel_datasource.h"
#include "office/ooxml/xlsx_document.h"
#include "process_timing.h"

namespace {

std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

struct Inputs {
  std::string Big, Tiny;
};

// The two workbooks, made once in the run's folder; empty when openpyxl is missing.
const Inputs& Files() {
  static const Inputs in = [] {
    Inputs r;
    const std::string dir = htbench::RunFolder();
    if (dir.empty()) return r;
    {
      std::ofstream py(dir + "/book.py");
      py << R"(import sys, openpyxl
def book(path, rows):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet('Goods')
    ws.append(['id', 'name', 'price', 'count', 'flag', 'note'])
    for i in range(rows):
        ws.append([i, 'Item %d' % (i % 977), i * 0.25, i % 100 - 50, i % 3 == 0,
                   '\u0422\u043e\u0432\u0430\u0440 %d' % i])
    wb.save(path)
book(sys.argv[1] + '/big.xlsx', 50000)
book(sys.argv[1] + '/tiny.xlsx', 1)
)";
    }
    if (std::system(("/usr/bin/python3 " + Quote(dir + "/book.py") + " " + Quote(dir)).c_str()) ==
        0) {
      r.Big = dir + "/big.xlsx";
      r.Tiny = dir + "/tiny.xlsx";
    }
    return r;
  }();
  return in;
}

std::string Ours(const std::string& File) {
  return Quote(HT_BENCH_HTCLI) + " sql-file " + Quote(File) + " 'select * from data'";
}

std::string Theirs(const std::string& File) {
  return "xlsx2csv " + Quote(File);
}

void BM_AllCellsVsXlsx2csv(benchmark::State& state) {
  if (Files().Big.empty()) {
    state.SkipWithError("the workbook could not be made (python3-openpyxl missing)");
    return;
  }
  htbench::CompareProcesses(state, Ours(Files().Big), Theirs(Files().Big), 3, "ours/xlsx2csv",
                            "htcli sql-file failed");
  // The same with the start-up of each side (a one-row workbook) taken off.
  const double ours = htbench::MeanRunSeconds(Ours(Files().Big), 3) -
                      htbench::MeanRunSeconds(Ours(Files().Tiny), 3);
  const double theirs = htbench::MeanRunSeconds(Theirs(Files().Big), 3) -
                        htbench::MeanRunSeconds(Theirs(Files().Tiny), 3);
  if (ours > 0 && theirs > 0) state.counters["ours/xlsx2csv less start-up"] = ours / theirs;
}
BENCHMARK(BM_AllCellsVsXlsx2csv)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The workbook read and every cell of its table visited, in process.
void BM_ReadAndVisitInProcess(benchmark::State& state) {
  if (Files().Big.empty()) {
    state.SkipWithError("the workbook could not be made (python3-openpyxl missing)");
    return;
  }
  int64_t cells = 0;
  for (auto _ : state) {
    auto doc = std::make_shared<ht::TXLSXDocument>();
    doc->SetTextOnly(true);
    doc->LoadfromFile(ht::Utf8ToString(Files().Big));
    ht::TExcelSheetDatasource table(doc, doc->Sheet(0), true);
    ht::Variant v;
    for (table.First(); !table.Eof(); table.Next())
      for (int32_t f = 0; f < table.FieldCount(); ++f, ++cells) table.GetFieldValue(f, v);
  }
  state.counters["cells"] = benchmark::Counter(double(cells), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndVisitInProcess)->Unit(benchmark::kMillisecond);

}  // namespace
