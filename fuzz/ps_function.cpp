// Builds a calculator function from arbitrary bytes (the first byte chooses the
// number of inputs) and evaluates it on a few colours, as a PDF tint transform does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fonts/ps_function.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int inputs = data[0] % 5;
  try {
    ht::TPSFunction f(ht::TBytes(data + 1, data + size));
    for (int colour = 0; colour < 3; ++colour) {
      std::vector<double> in;
      for (int i = 0; i < inputs; ++i) in.push_back(double((colour * 97 + i * 31) % 256) / 255);
      try {
        f.Evaluate(in);
      } catch (const ht::Exception&) {
      }
    }
  } catch (const ht::Exception&) {
  }
  return 0;
}
