// Runs a fuzz target's entry point over saved inputs, without libFuzzer:
//   fuzz_replay TARGET [FILE|FOLDER]...
// every file named, and every file in a folder named. The normal build links every target
// into this program and runs it over each target's seeds as a unit test, so a target that no
// longer compiles, or a seed that crashes again, fails the ordinary test run and not only the
// fuzz run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_table.h"

extern "C" const char* __lsan_default_suppressions() { return htfuzz::AllSuppressions(); }

namespace {

bool RunFile(htfuzz::FuzzEntry Entry, const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: cannot read %s\n", Path.c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  Entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_replay TARGET [FILE|FOLDER]...\n");
    return 2;
  }
  const htfuzz::FuzzEntry entry = htfuzz::FindTarget(argv[1]);
  if (entry == nullptr) {
    std::fprintf(stderr, "replay: no fuzz target %s\n", argv[1]);
    return 2;
  }
  size_t count = 0;
  bool ok = true;
  for (int i = 2; i < argc; ++i) {
    const fs::path arg(argv[i]);
    std::vector<fs::path> files;
    if (fs::is_directory(arg)) {
      for (const fs::directory_entry& e : fs::directory_iterator(arg))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.push_back(arg);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      ok = RunFile(entry, f) && ok;
      ++count;
    }
  }
  std::printf("replay: %s, %zu inputs\n", argv[1], count);
  return ok ? 0 : 1;
}
