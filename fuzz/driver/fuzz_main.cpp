// libFuzzer's entry point for the program holding every fuzz target. The target is named by
// HT_FUZZ_TARGET; build-fuzz/fuzz/fuzz_<name> sets it and runs this program, so each target
// is run, with libFuzzer's options, as if it were a program of its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_table.h"

namespace {
htfuzz::FuzzEntry gEntry = nullptr;
}

extern "C" const char* __lsan_default_suppressions() { return htfuzz::AllSuppressions(); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* name = std::getenv("HT_FUZZ_TARGET");
  gEntry = name != nullptr ? htfuzz::FindTarget(name) : nullptr;
  if (gEntry == nullptr) {
    std::fprintf(stderr, "fuzz: HT_FUZZ_TARGET names no target (%s); the targets are:\n",
                 name != nullptr ? name : "unset");
    for (size_t i = 0; i < htfuzz::kTargetCount; ++i)
      std::fprintf(stderr, "  %s\n", htfuzz::kTargets[i].Name);
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gEntry(data, size);
}
