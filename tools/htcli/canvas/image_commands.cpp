// Pixel buffer and image commands, and the PNG writer the image commands share.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "core/base/string.h"
#include "core/io/files.h"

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

// ---- commands ----

#include "canvas/cmap.h"
#include "canvas/hyphenation.h"
#include "canvas/pixel_buffer.h"

namespace {

using htcli::Args;

// A BMP file (file header, information header, palette, rows) as an RGBA PNG.
int DibToPng(const Args& args) {
  if (args.size() != 2) return 2;
  const std::string bytes = htcli::ReadFileBytes(args[0]);
  if (bytes.size() < 14 + 40 || bytes[0] != 'B' || bytes[1] != 'M') {
    std::fprintf(stderr, "not a BMP file\n");
    return 1;
  }
  auto u = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
    return v;
  };
  const uint32_t offset = u(10, 4);
  const int32_t height = int32_t(u(22, 4));
  const uint32_t bits = u(28, 2);
  // The pixels stand at the file header's offset; the header gives no image size
  // reliably, so the bits are passed on.
  std::vector<uint8_t> pixels;
  if (offset < bytes.size()) pixels.assign(bytes.begin() + offset, bytes.end());
  std::string dib = bytes.substr(14);
  // Drop the image size so that the rows come from the pixels passed in.
  for (int i = 0; i < 4; ++i) dib[20 + size_t(i)] = 0;
  ht::TGIFInput in(dib);
  ht::THtBitmapData b;
  b.LoadfromDIB(in, pixels, 24, height > 0);
  if (bits <= 8) b.BGRtoRGB();  // palette colours come as red, green, blue
  b.Convertto32(nullptr);
  std::vector<uint8_t> rgba(size_t(b.Width()) * size_t(b.Height()) * 4);
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const uint32_t p = b.GetPixel(x, y);
      uint8_t* d = rgba.data() + (size_t(y) * size_t(b.Width()) + size_t(x)) * 4;
      d[0] = uint8_t(p >> 16);
      d[1] = uint8_t(p >> 8);
      d[2] = uint8_t(p);
      d[3] = 255;
    }
  htcli::WriteOutputFile(args[1], htcli::EncodePngRGBA(b.Width(), b.Height(), rgba));
  return 0;
}

// A BMP file resized by the pixel buffer (nearest neighbour) to W x H, as PNG; with
// "grey" the picture is resized as an 8-bit buffer of its red channel.
int BitmapResize(const Args& args) {
  if (args.size() < 4) return 2;
  const std::string bytes = htcli::ReadFileBytes(args[0]);
  if (bytes.size() < 14 + 40 || bytes[0] != 'B' || bytes[1] != 'M') return 1;
  const bool grey = args.size() > 4 && args[4] == "grey";
  auto u = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
    return v;
  };
  std::vector<uint8_t> pixels(bytes.begin() + std::min<size_t>(u(10, 4), bytes.size()),
                              bytes.end());
  std::string dib = bytes.substr(14);
  for (int i = 0; i < 4; ++i) dib[20 + size_t(i)] = 0;
  ht::TGIFInput in(dib);
  ht::THtBitmapData b;
  b.LoadfromDIB(in, pixels, grey ? 8 : 24, int32_t(u(22, 4)) > 0);
  if (u(28, 2) <= 8 && !grey) b.BGRtoRGB();
  if (!grey) b.Convertto32(nullptr);
  b.Resize(std::stoi(args[2]), std::stoi(args[3]));
  b.Convertto32(nullptr);
  std::vector<uint8_t> rgba(size_t(b.Width()) * size_t(b.Height()) * 4);
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const uint32_t p = b.GetPixel(x, y);
      uint8_t* d = rgba.data() + (size_t(y) * size_t(b.Width()) + size_t(x)) * 4;
      d[0] = uint8_t(p >> 16);
      d[1] = uint8_t(p >> 8);
      d[2] = uint8_t(p);
      d[3] = 255;
    }
  htcli::WriteOutputFile(args[1], htcli::EncodePngRGBA(b.Width(), b.Height(), rgba));
  return 0;
}

int Hyphenate(const Args& args) {
  if (args.size() < 2) return 2;
  ht::THtLanguage& lang = ht::THtLanguage::GetLanguage(ht::Utf8ToString(args[0]));
  if (args.size() > 2) lang.LoadHyphenationfromStream(htcli::ReadFileBytes(args[2]));
  const ht::String word = ht::Utf8ToString(args[1]);
  ht::String out;
  size_t from = 0;
  for (uint32_t p : lang.GetHyphenationPositions(word)) {
    out += word.substr(from, p - 1 - from) + u"-";
    from = p - 1;
  }
  out += word.substr(from);
  htcli::WriteStdout(ht::StringToUtf8(out) + "\n");
  return 0;
}

// Decodes hex bytes as two-byte codes through a CID-to-Unicode table (one hex
// Unicode value per line, line n for CID n), the way a ToUnicode map is used.
int CMapDecode(const Args& args) {
  if (args.size() != 2) return 2;
  const std::string table = htcli::ReadFileBytes(args[0]);
  ht::THtCMap map;
  uint32_t cid = 0, runStart = 0, runBase = 0;
  bool inRun = false;
  size_t pos = 0;
  while (pos <= table.size()) {
    size_t end = table.find('\n', pos);
    if (end == std::string::npos) end = table.size();
    const std::string line = table.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() && pos > table.size()) break;
    uint32_t v = 0;
    bool ok = !line.empty() && line.size() <= 8;
    for (char c : line) {
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) {
        ok = false;
        break;
      }
      v = v << 4 | uint32_t(d);
    }
    // Runs of consecutive values become one range.
    const bool extends = inRun && ok && v != 0 && v - runBase == cid - runStart;
    if (!extends) {
      if (inRun) map.AddRec(runStart, cid - 1, int32_t(runBase), u"", u"");
      inRun = ok && v != 0;
      runStart = cid;
      runBase = v;
    }
    ++cid;
  }
  if (inRun) map.AddRec(runStart, cid - 1, int32_t(runBase), u"", u"");
  map.Sort();
  std::vector<uint8_t> codes;
  for (size_t i = 0; i + 1 < args[1].size(); i += 2)
    codes.push_back(uint8_t(std::stoul(args[1].substr(i, 2), nullptr, 16)));
  htcli::WriteStdout(ht::StringToUtf8(map.DecodeBytes(codes)) + "\n");
  return 0;
}

}  // namespace

HTCLI_NAMED_COMMAND(dib_to_png, "dib-to-png", "FILE OUT",
                    "decode a BMP file through the pixel buffer, write PNG") {
  return DibToPng(args);
}
HTCLI_NAMED_COMMAND(bitmap_resize, "bitmap-resize", "FILE.bmp OUT.png W H [grey]",
                    "resize a BMP file's pixels (nearest neighbour), write PNG") {
  return BitmapResize(args);
}
HTCLI_COMMAND(hyphenate, "LANG WORD [DICTIONARY]",
              "print WORD with hyphens at its break positions") {
  return Hyphenate(args);
}
HTCLI_NAMED_COMMAND(cmap_decode, "cmap-decode", "CIDTOUNICODE HEX",
                    "decode two-byte codes through a CID table") {
  return CMapDecode(args);
}
