// Loads arbitrary bytes as a GSUB, GPOS or kern table (the first byte chooses), applies
// it to a run of Latin, Arabic and other text, writes the parsed form, loads that again
// and applies it once more; a ligature is added and the table written again.
#include <cstddef>
#include <cstdint>

#include "fonts/otf_layout.h"

namespace {

ht::THtLayout Run(const uint8_t* data, size_t size) {
  static const char16_t kText[] = u"office AV \u0628\u0628\u0628 \u05E9\u05DC 12 \u0444\u0438";
  ht::THtLayout run;
  run.Flags = 14;
  run.Features = ht::DefaultLayoutFeatures();
  run.StylisticSets = 0xFFFFF;
  run.Options = 2;
  for (size_t i = 0; kText[i]; ++i) {
    const uint16_t g =
        size > 2 * i + 1 ? uint16_t(data[2 * i] << 8 | data[2 * i + 1]) : uint16_t(i);
    run.Glyphs.push_back({kText[i], g, 0, 0, 0});
  }
  return run;
}

void Exercise(ht::TOTFGPOSTable& t, const uint8_t* data, size_t size, bool rtl) {
  ht::THtLayout run = Run(data, size);
  run.SetRightToLeft(rtl);
  t.Apply(run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 3;
  const ht::TBytes bytes(data + 1, data + size);
  const uint32_t tags[] = {ht::OTFTag("GSUB"), ht::OTFTag("GPOS"), ht::OTFTag("kern")};
  try {
    if (kind == 2) {
      ht::TOTFKerningTable kern(nullptr);
      ht::TOTFReader r(bytes);
      kern.LoadFromStream(r, uint32_t(bytes.size()), tags[2]);
      ht::THtLayout run = Run(bytes.data(), bytes.size());
      kern.Apply(run);
      ht::TOTFWriter w;
      kern.SaveToStream(w);
      return 0;
    }
    std::unique_ptr<ht::TOTFGPOSTable> t;
    if (kind == 0)
      t = std::make_unique<ht::TOTFGSUBTable>(nullptr);
    else
      t = std::make_unique<ht::TOTFGPOSTable>(nullptr);
    ht::TOTFReader r(bytes);
    t->LoadFromStream(r, uint32_t(bytes.size()), tags[kind]);
    Exercise(*t, bytes.data(), bytes.size(), false);
    Exercise(*t, bytes.data(), bytes.size(), true);
    t->Modified = true;
    ht::TOTFWriter w;
    t->SaveToStream(w);
    std::unique_ptr<ht::TOTFGPOSTable> again;
    if (kind == 0)
      again = std::make_unique<ht::TOTFGSUBTable>(nullptr);
    else
      again = std::make_unique<ht::TOTFGPOSTable>(nullptr);
    ht::TOTFReader r2(w.Bytes());
    again->LoadFromStream(r2, uint32_t(w.Size()), tags[kind]);
    Exercise(*again, bytes.data(), bytes.size(), false);
    if (kind == 0) {
      again->AddLigature(ht::OTFScriptKey("latn"), {73, 76}, 300);
      ht::TOTFWriter w2;
      again->SaveToStream(w2);
    }
  } catch (const ht::Exception&) {
  }
  return 0;
}
