// Every page of a CHM archive of 10 MB of HTML (300 pages, LZX-compressed, compiled
// by chmcmd on first run and kept in the build folder) extracted into memory: ours
// (TCHMDocument: open, directory, ReadEntry of each page) against libmspack's CHM
// reader (open, then fast_find and extract of each page into memory through an
// mspack_system of our own). Both sides open the file from disk in each iteration and keep the
// bytes of every page in memory.
#include <benchmark/benchmark.h>
#include <mspack.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "office/archives/chm_document.h"

namespace {

const std::string& Archive() {
  static std::string path;
  if (!path.empty()) return path;
  const std::string dir = std::string(HT_BENCH_WORK_DIR) + "/chm_extract/";
  path = dir + "big.chm";
  if (std::filesystem::exists(path)) return path;
  std::filesystem::create_directories(dir);
  std::mt19937 rng(5);
  std::vector<std::string> words(3000);
  for (std::string& w : words) {
    const int n = 2 + int(rng() % 8);
    for (int i = 0; i < n; ++i) w += char('a' + rng() % 26);
  }
  std::string project =
      "[OPTIONS]\nCompiled file=big.chm\nTitle=Big\nDefault topic=p000.htm\n\n[FILES]\n";
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%03d.htm", i);
    std::string page = "<html><head><title>" + std::to_string(i) + "</title></head><body>";
    while (page.size() < 34000) {
      page += "<p>";
      const int n = 20 + int(rng() % 60);
      for (int k = 0; k < n; ++k) page += words[rng() % words.size()] + " ";
      page += "</p>\n";
    }
    page += "</body></html>";
    std::ofstream(dir + name, std::ios::binary) << page;
    project += std::string(name) + "\n";
  }
  std::ofstream(dir + "big.hhp") << project;
  const std::string cmd = "cd '" + dir + "' && chmcmd --no-html-scan big.hhp >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(path)) {
    std::fprintf(stderr, "chmcmd failed\n");
    std::exit(1);
  }
  // chmcmd writes the first header GUID twice; libmspack insists on the second.
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(0x28);
  f.put('\x11');
  return path;
}

// libmspack's files: disk files for reading, "mem:N" writes into Outputs[N].
std::vector<std::string> Outputs;
struct TFile {
  std::FILE* F = nullptr;
  std::string* Out = nullptr;
};
mspack_file* Open(mspack_system*, const char* name, int mode) {
  auto* f = new TFile;
  if (std::strncmp(name, "mem:", 4) == 0) {
    f->Out = &Outputs[size_t(std::atoi(name + 4))];
    f->Out->clear();
    return reinterpret_cast<mspack_file*>(f);
  }
  f->F = std::fopen(name, mode == MSPACK_SYS_OPEN_READ ? "rb" : "r+b");
  if (!f->F) {
    delete f;
    return nullptr;
  }
  return reinterpret_cast<mspack_file*>(f);
}
void Close(mspack_file* file) {
  auto* f = reinterpret_cast<TFile*>(file);
  if (f->F) std::fclose(f->F);
  delete f;
}
int Read(mspack_file* file, void* buf, int n) {
  auto* f = reinterpret_cast<TFile*>(file);
  return f->F ? int(std::fread(buf, 1, size_t(n), f->F)) : -1;
}
int Write(mspack_file* file, void* buf, int n) {
  auto* f = reinterpret_cast<TFile*>(file);
  if (!f->Out) return -1;
  f->Out->append(static_cast<const char*>(buf), size_t(n));
  return n;
}
int Seek(mspack_file* file, off_t off, int mode) {
  auto* f = reinterpret_cast<TFile*>(file);
  const int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET
                     : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR
                                                   : SEEK_END;
  return f->F ? ::fseeko(f->F, off, whence) : -1;
}
off_t Tell(mspack_file* file) {
  auto* f = reinterpret_cast<TFile*>(file);
  return f->F ? ftello(f->F) : 0;
}
void Message(mspack_file*, const char*, ...) {}
void* Alloc(mspack_system*, size_t n) {
  return std::malloc(n);
}
void Free(void* p) {
  std::free(p);
}
void Copy(void* src, void* dst, size_t n) {
  std::memmove(dst, src, n);
}
mspack_system kSystem{Open, Close, Read, Write, Seek, Tell, Message, Alloc, Free, Copy, nullptr};

void BM_Ours(benchmark::State& state) {
  const std::string path = Archive();
  std::vector<std::string> pages;
  size_t bytes = 0;
  for (auto _ : state) {
    ht::TCHMDocument chm(ht::Utf8ToString(path));
    chm.LoadDirectory();
    pages.clear();
    for (const ht::TCHMContentObject& e : chm.Entries())
      if (e.Name.ends_with(u".htm")) pages.push_back(chm.ReadEntry(e));
    bytes = 0;
    for (const std::string& p : pages) bytes += p.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pages"] = double(pages.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);

void BM_Libmspack(benchmark::State& state) {
  const std::string path = Archive();
  Outputs.assign(400, std::string());
  size_t bytes = 0, pages = 0;
  for (auto _ : state) {
    mschm_decompressor* d = mspack_create_chm_decompressor(&kSystem);
    mschmd_header* h = d->open(d, path.c_str());
    if (!h) {
      state.SkipWithError("libmspack cannot open the archive");
      break;
    }
    // libmspack's list follows the listing chunks from the header's first one, which
    // chmcmd does not point at the start; the pages are found through the index.
    pages = 0;
    for (int i = 0; i < 300; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "/p%03d.htm", i);
      mschmd_file f{};
      if (d->fast_find(d, h, name, &f, sizeof f) != MSPACK_ERR_OK || !f.section) continue;
      const std::string out = "mem:" + std::to_string(pages++);
      if (d->extract(d, &f, out.c_str()) != MSPACK_ERR_OK) state.SkipWithError("extract failed");
    }
    d->close(d, h);
    mspack_destroy_chm_decompressor(d);
    bytes = 0;
    for (size_t i = 0; i < pages; ++i) bytes += Outputs[i].size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pages"] = double(pages);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Libmspack)->Unit(benchmark::kMillisecond);

}  // namespace
