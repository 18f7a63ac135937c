// The entry points other subsystems call on a loaded font: the @font-face rule of an
// inline web font, and laying a text out as a glyph run the layout tables then shape.
#include <algorithm>

#include "core/base/fast_string.h"
#include "core/encoding/base64.h"
#include "fonts/glyph_names.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_layout.h"
#include "fonts/otf_tables.h"

namespace ht {

namespace {

// The family as the inside of a single-quoted CSS string.
String CSSStringBody(StringView Family) {
  String s;
  for (Char c : Family) {
    if (c == u'\'' || c == u'\\') s += u'\\';
    s += c;
  }
  return s;
}

}  // namespace

String TOTFFont::AsFontFaceCSS(StringView Family) {
  return u"@font-face {font-family: '" + CSSStringBody(Family) +
         u"'; src:url('data:font/woff;base64," + BytesToBase64NoWrap(SaveAsWOFFBytes()) +
         u"') format('woff');}";
}

void TOTFFont::AsFontFaceCSS(StringView Family, TFastString& Builder) {
  Builder.Add(u"@font-face {font-family: '");
  Builder.Add(CSSStringBody(Family));
  Builder.Add(u"';src:url('data:font/woff;base64,");
  Builder.Add(BytesToBase64NoWrap(SaveAsWOFFBytes()));
  Builder.Add(u"') format('woff');}");
}

bool TOTFFont::LayoutText(StringView Text, float Size, THtLayout& Layout) const {
  // The glyph array keeps its capacity from one text to the next.
  Layout.Font = this;
  Layout.Size = Size;
  Layout.Reserved = 0;
  Layout.Glyphs.assign(Text.size(), THtLayoutGlyph());
  Layout.Flags = 14;
  Layout.StylisticSets = 0;
  Layout.Options = 0;
  Layout.Features = DefaultLayoutFeatures();
  if (!cmap) return false;
  const std::vector<uint32_t> ids = cmap->TextToGlyphs(Text);
  bool all = true;
  for (size_t i = 0; i < Text.size(); ++i) {
    THtLayoutGlyph& g = Layout.Glyphs[i];
    g.CharCode = Text[i];
    g.Glyph = i < ids.size() ? uint16_t(ids[i]) : 0;
    if (g.Glyph == 0) all = false;
    if (ScriptTable[size_t(ScriptOf(Text[i]))].RightToLeft) Layout.SetRightToLeft(true);
  }
  return all;
}

void TOTFFont::ApplyMetrics(THtLayout& Layout) const {
  if (!hmtx || hmtx->hMetrics.empty()) return;
  const size_t n = hhea ? std::min<size_t>(hhea->numberOfHMetrics, hmtx->hMetrics.size())
                        : hmtx->hMetrics.size();
  for (THtLayoutGlyph& g : Layout.Glyphs) {
    const size_t k = g.Glyph < n ? g.Glyph : (n ? n - 1 : 0);
    g.XAdvance = int16_t(hmtx->hMetrics[k].advanceWidth);
  }
}

void TOTFFont::ApplyFeatures(THtLayout& Layout) {
  if (auto* gsub = dynamic_cast<TOTFGSUBTable*>(FindTable(OTFTag("GSUB"))); gsub && Layout.GSUB())
    gsub->Apply(Layout);
  ApplyMetrics(Layout);
  auto* gpos = dynamic_cast<TOTFGPOSTable*>(FindTable(OTFTag("GPOS")));
  if (gpos && dynamic_cast<TOTFGSUBTable*>(gpos)) gpos = nullptr;
  // A face whose GPOS kerns (Liberation, DejaVu) keeps its old kern table for
  // older programs: the pairs are applied once, from GPOS, as shapers do.
  const bool gposKerns =
      gpos && std::any_of(gpos->Features.begin(), gpos->Features.end(),
                          [](const TFeatureTableHeader& F) { return F.Tag == OTFTag("kern"); });
  if (auto* kern = dynamic_cast<TOTFKerningTable*>(FindTable(OTFTag("kern")));
      kern && Layout.Kerning() && !(gposKerns && Layout.GPOS()))
    kern->Apply(Layout);
  if (gpos && Layout.GPOS()) gpos->Apply(Layout);
}

}  // namespace ht
