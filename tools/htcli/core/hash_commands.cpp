// Hash commands.
#include <cstdio>

#include "command.h"
#include "core/base/hash.h"
#include "core/base/string.h"

// Splits a file at LF and prints three hashes a line, two over the UTF-16 text and one over the
// raw UTF-8 bytes, so hash implementations can be compared on the same input.
HTCLI_COMMAND(hash, "FILE",
              "for each line of UTF-8 FILE print CalcStrHash, CalcRSHash (UTF-16) and "
              "CalcBytesHash (UTF-8 bytes) in hex") {
  if (args.size() != 1) return 2;
  const std::string bytes = htcli::ReadFileBytes(args[0]);
  std::string out;
  size_t start = 0;
  // With <=, the empty piece after a final LF is hashed too: "a\n" gives two output lines, and an
  // empty file gives one.
  while (start <= bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    // Only the LF is cut off; a CR before it stays in the line and counts in the hashes.
    const std::string_view line(bytes.data() + start, end - start);
    const ht::String s = ht::Utf8ToString(line);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%08X %08X %08X\n", ht::CalcStrHash(s), ht::CalcRSHash(s),
                  ht::CalcBytesHash(line));
    out += buf;
    start = end + 1;
  }
  htcli::WriteStdout(out);
  return 0;
}
