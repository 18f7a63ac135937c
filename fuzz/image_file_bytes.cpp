// Any bytes as a ".bmp" file read by the wxWidgets role's ImageFiletoBytes: no
// crash; the answer is empty or a 24-bit BMP whose sizes agree with its length.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout_checks.h"
#include "own_folder.h"

namespace {

using namespace ht;

uint32_t U32(const TBytes& B, size_t At) {
  return uint32_t(B[At]) | uint32_t(B[At + 1]) << 8 | uint32_t(B[At + 2]) << 16 |
         uint32_t(B[At + 3]) << 24;
}

// One file of the process, rewritten for every input.
const std::string& FilePath() {
  static const std::string path = [] {
    const std::string name = fuzz::OwnTempFile("ht_fuzz_bmp_", "input.bmp");
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) std::abort();
    close(fd);
    return name;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static THtEngineConfig config(FuzzBinding(true));
  const std::string& path = FilePath();
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += size_t(n);
  }
  close(fd);
  const TBytes out = THtDocument::ImageFiletoBytes(Utf8ToString(path), &config);
  if (out.empty()) return 0;
  if (out.size() < 54 || out[0] != 'B' || out[1] != 'M') std::abort();
  if (U32(out, 2) != out.size() || U32(out, 10) != 54 || U32(out, 14) != 40) std::abort();
  if ((out[28] | out[29] << 8) != 24) std::abort();
  const uint64_t w = U32(out, 18), h = U32(out, 22);
  if (w == 0 || h == 0 || ((w * 3 + 3) & ~uint64_t(3)) * h + 54 != out.size()) std::abort();
  return 0;
}
