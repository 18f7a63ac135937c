// The font-engine canvas measures text as the PDF writer shows it: the advances of the program
// it embeds, characters the program lacks in the family the font manager falls back on, and a
// family without a font still measured (never a crash, never a zero width).
#include <gtest/gtest.h>

#include <memory>

#include "canvas/caches.h"
#include "canvas/font_features.h"
#include "core/system/font_manager.h"
#include "fonts/otf_layout.h"
#include "pdf/writer/pdf_canvas.h"
#include "platform/fontengine/font_engine_canvas.h"

namespace {

using namespace ht;

struct Fonts {
  THtFontCollection Collection{&CanvasFontEngineClass(), false};
  std::vector<std::unique_ptr<THtFont>> Made;
  THtFontEngineFont& Get(StringView Family, float Height, THtFontStyles Style = {}) {
    Made.push_back(CanvasFontEngineClass().CreateFont(&Collection, Family, Height, Style));
    return dynamic_cast<THtFontEngineFont&>(*Made.back());
  }
};

float Width(THtFont& F, StringView S, float LetterSpacing = 0) {
  THtTextStyle style;
  style.LetterSpacing = LetterSpacing;
  return CanvasFontEngineClass().MeasureString(S, &F, style, 1, 1, -1);
}

TEST(FontEngineCanvas, WidthsAreTheEmbeddedProgramsAdvances) {
  Fonts fonts;
  THtFontEngineFont& f = fonts.Get(u"Arial", 20);
  ASSERT_NE(f.Program(), nullptr);
  // "AV" kerns in Liberation Sans; the PDF writer shows the glyphs kerned, as the
  // shaper gives them: the widths are the shaped advances, less than the glyphs' own.
  THtLayout layout;
  ASSERT_TRUE(f.Program()->LayoutText(u"AV", 20, layout));
  const double plain = f.Program()->GetAdvanceWidth(layout.Glyphs[0].Glyph) +
                       f.Program()->GetAdvanceWidth(layout.Glyphs[1].Glyph);
  f.Program()->ApplyFeatures(layout);
  const double shaped = layout.Glyphs[0].XAdvance + layout.Glyphs[1].XAdvance;
  EXPECT_LT(shaped, plain);
  EXPECT_FLOAT_EQ(Width(f, u"AV"), float(shaped * 20 / f.Program()->UnitsPerEm()));
  EXPECT_FLOAT_EQ(Width(f, u"AV", 1.5f), Width(f, u"AV") + 3);
  // Sub-ranges, the cached widths and a range past the end.
  EXPECT_FLOAT_EQ(CanvasFontEngineClass().MeasureString(u"xAV", &f, {}, 1, 2, 2), Width(f, u"AV"));
  EXPECT_FLOAT_EQ(CanvasFontEngineClass().MeasureString(u"xAV", &f, {}, 1, 2, 2), Width(f, u"AV"));
  EXPECT_FLOAT_EQ(CanvasFontEngineClass().MeasureString(u"xAV", &f, {}, 1, 2, 99), Width(f, u"AV"));
  // A range takes its kerning with the character after it: "A" of "AV" is as wide as the
  // text up to the V, so words measured apart make the width of the whole.
  EXPECT_NEAR(CanvasFontEngineClass().MeasureString(u"AV", &f, {}, 1, 1, 1) + Width(f, u"V"),
              Width(f, u"AV"), 0.001);
  EXPECT_EQ(CanvasFontEngineClass().MeasureString(u"xAV", &f, {}, 1, 9, 1), 0);
  EXPECT_EQ(CanvasFontEngineClass().MeasureString(u"", &f, {}, 1, 1, -1), 0);
  // The vertical metrics are the writer's: whole pixels.
  EXPECT_GT(f.Ascent, 0);
  EXPECT_EQ(f.Ascent, std::round(f.Ascent));
  EXPECT_GE(f.LineHeight, f.Ascent + f.Descent);  // and the rounded line gap
  // Bold is another program.
  THtFontEngineFont& b = fonts.Get(u"Arial", 20, {THtFontStyle::hfsBold});
  EXPECT_NE(b.Program(), f.Program());
  EXPECT_GT(Width(b, u"Hamburgefonts"), Width(f, u"Hamburgefonts"));
}

// font-kerning: none (the font's features) measures the glyphs at their own advances; with
// kerning the pair is narrower by the face's adjustment. The same pair in the same collection
// with and without the feature are two fonts, each keeping its own widths.
TEST(FontEngineCanvas, KerningOffMeasuresTheGlyphsOwnAdvances) {
  struct Case {
    const char16_t* Family;
    const char16_t* Pair;
  };
  const Case cases[] = {{u"Liberation Sans", u"AV"},
                        {u"Liberation Sans", u"To"},
                        {u"DejaVu Sans", u"AV"},
                        {u"DejaVu Sans", u"To"}};
  THtFontCollection collection(&CanvasFontEngineClass(), false);
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.Family)) + " " + StringToUtf8(String(c.Pair)));
    auto* kerned = dynamic_cast<THtFontEngineFont*>(collection.GetFont(c.Family, 40, {}));
    auto* plain = dynamic_cast<THtFontEngineFont*>(
        collection.GetFont(c.Family, 40, {}, {String(kNoKerningFeature)}));
    ASSERT_TRUE(kerned && plain);
    ASSERT_NE(kerned, plain);
    ASSERT_NE(plain->Program(), nullptr);
    // Whether this face is the one asked for (an installed family, not a substitute).
    if (!SameTextAscii(plain->ProgramFamily(), c.Family)) GTEST_SKIP() << "not installed";
    THtLayout layout;
    ASSERT_TRUE(plain->Program()->LayoutText(c.Pair, 40, layout));
    const float own = float(double(plain->Program()->GetAdvanceWidth(layout.Glyphs[0].Glyph) +
                                   plain->Program()->GetAdvanceWidth(layout.Glyphs[1].Glyph)) *
                            40 / plain->Program()->UnitsPerEm());
    // Twice each, the second time from the width cache.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_FLOAT_EQ(Width(*plain, c.Pair), own);
      EXPECT_LT(Width(*kerned, c.Pair), own - 1);
      // The first letter takes no kerning with the next one either.
      EXPECT_FLOAT_EQ(CanvasFontEngineClass().MeasureString(c.Pair, plain, {}, 1, 1, 1) +
                          CanvasFontEngineClass().MeasureString(c.Pair, plain, {}, 1, 2, 1),
                      own);
    }
  }
}

TEST(FontEngineCanvas, MissingFamiliesAndCharactersFallBack) {
  Fonts fonts;
  // A family no font has: the program the writer embeds for it (fontconfig's substitute).
  THtFontEngineFont& none = fonts.Get(u"No Such Family 4711", 16);
  ASSERT_NE(none.Program(), nullptr);
  EXPECT_GT(Width(none, u"Label"), 0);
  EXPECT_GT(none.SpaceWidth, 0);

  // A character Arial's program lacks: measured in the family the writer draws it with.
  THtFontEngineFont& arial = fonts.Get(u"Arial", 16);
  const Char star = u'\u2605';
  THtLayout probe;
  ASSERT_FALSE(arial.Program()->LayoutText(StringView(&star, 1), 16, probe));
  const String family = THtFontManager::FallbackFamily(arial.ProgramFamily(), {}, star);
  if (family.empty()) GTEST_SKIP() << "no installed font has U+2605";
  THtFontEngineFont& fb = fonts.Get(family, 16);
  EXPECT_FLOAT_EQ(Width(arial, u"A\u2605A"),
                  2 * Width(arial, u"A") + Width(fb, StringView(&star, 1)));
  // Characters that show nothing keep the font (no search, the program's empty glyph).
  EXPECT_FLOAT_EQ(Width(arial, u"A\u200BA"), Width(arial, u"AA") + Width(arial, u"\u200B"));
}

TEST(FontEngineCanvas, RecordsThroughItsOwnPrintClass) {
  EXPECT_EQ(CanvasFontEngineClass().PrintCanvasClass(), &MetaCanvasFontEngineClass());
  EXPECT_EQ(MetaCanvasFontEngineClass().RefCanvas(), &CanvasFontEngineClass());
  EXPECT_TRUE(CanvasFontEngineClass().HasFont(u"Liberation Sans"));
  EXPECT_TRUE(CanvasFontEngineClass().HasFont(u"liberation sans bold"));
  EXPECT_FALSE(CanvasFontEngineClass().HasFont(u"No Such Family 4711"));
  const auto bitmap = CanvasFontEngineClass().CreateBitmap(4, 3, true);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 4);
}

}  // namespace
