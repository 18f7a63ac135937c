// Random expressions over a random row, evaluated compiled and by the tree walk:
// both must give the same value of the same kind, or the same error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../tests/sql/compiled_diff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  const std::string mismatch = compiled_diff::Check(data, size);
  if (!mismatch.empty()) {
    std::fprintf(stderr, "compiled and tree walk differ: %s\n", mismatch.c_str());
    std::abort();
  }
  return 0;
}
