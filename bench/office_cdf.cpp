// Reading every stream of a 20 MB Excel compound file into bytes of its own: our reader
// (which takes a stream and reads it in) beside libgsf's over the bytes in memory.
#include <benchmark/benchmark.h>
#include <gsf/gsf.h>

#include <sstream>

#include "cdf_writer.h"
#include "office/base/compound_file.h"

namespace {

const std::string& File() {
  static const std::string bytes = [] {
    std::string big(20 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 2654435761u >> 24);
    std::vector<httest::CdfItem> items = {{u"Workbook", 0, false, big}};
    for (int i = 0; i < 40; ++i)
      items.push_back(
          {u"\005Part" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26), 0,
           false, std::string(size_t(100 + 90 * i), char('a' + i % 26))});
    return httest::WriteCdf(items).Bytes;
  }();
  return bytes;
}

void BM_Ours(benchmark::State& state) {
  const std::string& bytes = File();
  std::istringstream in(bytes);
  for (auto _ : state) {
    in.clear();
    in.seekg(0);
    ht::TCDFContainer cdf(in);
    size_t total = 0;
    for (size_t i = 0; i < cdf.Entries().size(); ++i)
      if (cdf.Entries()[i].Type == 2) total += cdf.ReadStream(int32_t(i)).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);

void BM_Libgsf(benchmark::State& state) {
  const std::string& bytes = File();
  for (auto _ : state) {
    // Our reader gets the file as a stream and copies it in; libgsf reads it in place.
    GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                           gsf_off_t(bytes.size()), FALSE);
    GsfInfile* ole = gsf_infile_msole_new(input, nullptr);
    size_t total = 0;
    const int n = gsf_infile_num_children(ole);
    for (int i = 0; i < n; ++i) {
      GsfInput* child = gsf_infile_child_by_index(ole, i);
      const gsf_off_t size = gsf_input_size(child);
      // Copied out, as our reader hands over bytes the caller owns.
      const guint8* data = gsf_input_read(child, size_t(size), nullptr);
      if (data) total += std::string(reinterpret_cast<const char*>(data), size_t(size)).size();
      g_object_unref(child);
    }
    g_object_unref(ole);
    g_object_unref(input);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Libgsf)->Unit(benchmark::kMillisecond);

}  // namespace
