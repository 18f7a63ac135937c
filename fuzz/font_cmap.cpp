// Loads arbitrary bytes as a cmap table, looks codes and glyphs up in every subtable,
// writes the table and loads it again.
#include <cstddef>
#include <cstdint>

#include "fonts/otf_cmap.h"

namespace {

void Exercise(const ht::TOTFCMAPTable& t) {
  for (uint32_t c : {0u, 0x20u, 0x41u, 0xFFu, 0x100u, 0x4E00u, 0xFFFEu, 0xFFFFu, 0x10000u,
                     0x1F600u, 0x10FFFFu})
    t.GlyphIndex(c);
  for (int32_t i = 0; i < t.Count(); ++i) {
    const ht::TCMAPFormatTable* s = t.Subtable(i);
    s->LastCharCode();
    for (uint32_t g : {0u, 1u, 3u, 100u}) s->CharCode(g);
  }
  t.TextToGlyphs(u"A\u00E9\u4E00\U0001F600");
  t.LastCharCode();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ht::TOTFCMAPTable table(nullptr);
  ht::TOTFReader in(data, size);
  table.LoadFromStream(in, uint32_t(size), ht::OTFTag("cmap"));
  Exercise(table);
  // Building on what was read: the writer sorts and folds segments.
  if (table.Format4) {
    table.Format4->AddRange(0x30, 0x39, 3);
    table.Format4->Finish();
  }
  if (table.Format12) {
    table.Format12->AddRange(0x1F600, 0x1F64F, 7);
    table.Format12->Finish();
  }
  ht::TOTFWriter out;
  table.SaveToStream(out);
  ht::TOTFCMAPTable again(nullptr);
  ht::TOTFReader back(out.Bytes());
  again.LoadFromStream(back, uint32_t(out.Size()), ht::OTFTag("cmap"));
  Exercise(again);
  return 0;
}
