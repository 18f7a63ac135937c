// What the font benchmarks share: font files read whole, the code points of a text, and
// HarfBuzz's subsetter as the in-process peer.
#pragma once

#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/string.h"

namespace htbench {

// The file's bytes; empty when it cannot be read (the font is not installed).
inline std::string ReadFontFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline std::vector<uint32_t> CodePoints(const ht::String& Text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < Text.size(); ++i) {
    uint32_t c = Text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < Text.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (Text[++i] - 0xDC00);
    out.push_back(c);
  }
  return out;
}

// hb_subset of face 0 of the font to the code points, glyph indexes kept, from the bytes
// to the written font: its size, 0 when HarfBuzz refuses. With Woff the cut font is also
// packed as WOFF 1.0 the way sfnt2woff does it (each table of 256 bytes or more deflated
// at zlib's default level, one after the other), so the peer does the same work as a
// subsetter that writes WOFF; the size is then the WOFF's.
inline size_t HarfBuzzSubsetSize(const std::string& Raw, const std::vector<uint32_t>& Codes,
                                 bool Woff = false) {
  hb_blob_t* blob =
      hb_blob_create(Raw.data(), unsigned(Raw.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  hb_set_t* unicodes = hb_subset_input_unicode_set(input);
  for (uint32_t c : Codes) hb_set_add(unicodes, c);
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
  size_t size = 0;
  if (hb_face_t* sub = hb_subset_or_fail(face, input)) {
    hb_blob_t* out = hb_face_reference_blob(sub);
    size = hb_blob_get_length(out);
    if (Woff) {
      hb_face_t* cut = hb_face_create(out, 0);
      hb_tag_t tags[64];
      unsigned count = 64;
      hb_face_get_table_tags(cut, 0, &count, tags);
      size = 44 + 20 * size_t(count);
      std::vector<Bytef> packed;
      for (unsigned i = 0; i < count; ++i) {
        hb_blob_t* table = hb_face_reference_table(cut, tags[i]);
        unsigned length = 0;
        const char* data = hb_blob_get_data(table, &length);
        uLongf packedLength = compressBound(length);
        packed.resize(packedLength);
        if (length >= 256 &&
            compress(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(data),
                     length) == Z_OK &&
            packedLength < length)
          length = unsigned(packedLength);
        size += (size_t(length) + 3) & ~size_t(3);
        hb_blob_destroy(table);
      }
      hb_face_destroy(cut);
    }
    hb_blob_destroy(out);
    hb_face_destroy(sub);
  }
  hb_subset_input_destroy(input);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return size;
}

}  // namespace htbench
