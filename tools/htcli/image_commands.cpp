// Pixel buffer and image commands, and the PNG writer the image commands share.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "core/io/files.h"
#include "core/base/string.h"

namespace htcli {

namespace {
void PutBE32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(char(v >> (8 * i)));
}
void Chunk(std::string& out, const char* type, const std::string& data) {
  PutBE32(out, uint32_t(data.size()));
  std::string body(type, 4);
  body += data;
  out += body;
  PutBE32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}
}  // namespace

// An 8-bit RGBA PNG of Width x Height pixels, rows top first, 4 bytes per pixel
// (red, green, blue, alpha).
std::string EncodePngRGBA(int32_t Width, int32_t Height, const std::vector<uint8_t>& Rgba) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  PutBE32(ihdr, uint32_t(Width));
  PutBE32(ihdr, uint32_t(Height));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  Chunk(out, "IHDR", ihdr);
  std::string raw;
  raw.reserve(size_t(Height) * (size_t(Width) * 4 + 1));
  for (int32_t y = 0; y < Height; ++y) {
    raw.push_back(0);
    raw.append(reinterpret_cast<const char*>(Rgba.data()) + size_t(y) * size_t(Width) * 4,
               size_t(Width) * 4);
  }
  uLongf size = compressBound(uLong(raw.size()));
  std::string z(size, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            uLong(raw.size()), 6);
  z.resize(size);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", "");
  return out;
}

void WriteOutputFile(const std::string& path, const std::string& bytes) {
  ht::SaveBytesAtomically(ht::Utf8ToString(path), bytes);
}

}  // namespace htcli
