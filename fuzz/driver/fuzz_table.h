// The fuzz targets of one program: each target's entry point under its name, and the leak
// suppressions some targets declare (known leaks of the libraries they drive).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace htfuzz {

using FuzzEntry = int (*)(const uint8_t* data, size_t size);
using FuzzSuppressions = const char* (*)();

struct FuzzTarget {
  const char* Name;
  FuzzEntry Entry;
};

extern const FuzzTarget kTargets[];
extern const size_t kTargetCount;
// Ends with nullptr.
extern const FuzzSuppressions kSuppressions[];

inline FuzzEntry FindTarget(const char* name) {
  for (size_t i = 0; i < kTargetCount; ++i)
    if (std::strcmp(kTargets[i].Name, name) == 0) return kTargets[i].Entry;
  return nullptr;
}

// Every target's suppressions in one text. The leak checker asks before main and before any
// allocation may be made, so the text is put together in a fixed buffer.
inline const char* AllSuppressions() {
  static char text[8192];
  if (text[0] == '\0') {
    size_t used = 0;
    for (size_t i = 0; kSuppressions[i] != nullptr; ++i) {
      const char* s = kSuppressions[i]();
      const size_t n = std::strlen(s);
      if (used + n + 2 > sizeof(text)) break;
      std::memcpy(text + used, s, n);
      used += n;
      text[used++] = '\n';
    }
    text[used] = '\0';
  }
  return text;
}

}  // namespace htfuzz
