// The memory reading of the memory budget of script runs.
#include "script/script_limits.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace ht {

int64_t MemoryInUse() {
  // The resident size of the process: one read of a small file, whatever the
  // heap holds (the allocator's own statistics walk its free lists).
  static const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  static const int64_t page = ::sysconf(_SC_PAGESIZE);
  if (fd < 0) return 0;
  char buf[128];
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  buf[n] = 0;
  // "size resident shared text lib data dt", in pages.
  char* end = nullptr;
  std::strtoll(buf, &end, 10);
  return std::strtoll(end, nullptr, 10) * page;
}

}  // namespace ht
