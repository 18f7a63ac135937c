/*
 * Checks what an element's style hands to layout and painting: the chosen font family and font,
 * the background brush and background object, and lengths written with var(). The tests parse a
 * small page, find an element by its id and ask its style, many of them over a table of cases. Doc
 * is null until Parse has run, and a further Parse replaces the document, so a style or font must
 * be fetched again after it. Some tests change the document or an attribute between two asks, to
 * see that a value kept by the style does not go stale.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "canvas/drawing_objects.h"
#include "canvas/test_canvas.h"
#include "css/style_sheet.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/style_objects.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

using httest::U8;

struct StyleObjectsTest : TRoleTest {
  // Declared before Doc, so it is destroyed after the document that was given its address.
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  void SetUp() override { Config.Start(); }
  void Parse(const std::string& Html) {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(Utf8ToString(Html));
  }
  // A missing element and an element without a style are both recorded as failures. ADD_FAILURE
  // does not leave the function, so the document's own style is returned to give the caller a
  // valid reference.
  TElementStyle& StyleOf(const char* Id) {
    if (TElement* e = ById(Id); e && e->Style()) return *e->Style();
    ADD_FAILURE() << "no styled element " << Id;
    return *Doc->Style();
  }
  // Walks the nodes in document order and returns the first match. It gives null without recording
  // a failure; StyleOf does the reporting.
  TElement* ById(const char* Id) {
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      if (U8(n->GetAttribute(u"id")) == Id) return static_cast<TElement*>(n);
    return nullptr;
  }
};
HT_ENGINE_ROLES(StyleObjectsTest);

TEST_P(StyleObjectsTest, ElementsGetLayoutStyleObjects) {
  Parse("<p id=e>x</p>");
  TElementStyle& s = StyleOf("e");
  EXPECT_NE(dynamic_cast<TElementStyle*>(&s), nullptr);
  EXPECT_EQ(U8(s.GetElement()->Tag()), "p");
}

struct FamilyCase {
  const char* css;  // declarations of the element of id "e"
  const char* family;
};

TEST_P(StyleObjectsTest, FontFamilyTakesFirstFamilyTheCanvasHas) {
  // The list is tried from the left: in the first case NoSuchFont is skipped, Arial is found and
  // sans-serif is never needed. When no name fits, the last one is still returned, so the result
  // is not proof that the canvas has the font.
  const FamilyCase cases[] = {
      {"font-family: NoSuchFont, Arial, sans-serif", "Arial"},
      {"font-family: NoSuchFont, sans-serif", "Arial"},                  // generic decoded
      {"font-family: \"Courier New\", Arial", "Courier New"},            // quoted name
      {"font-family: Times New Roman, Arial", "Times New Roman"},        // words joined
      {"font-family: Arial Bold", "Arial Bold"},                         // a style suffix of Arial
      {"font-family: NoSuchFont, OtherMissing", "OtherMissing"},         // none: the last one
      {"font-family: inherit", "Times New Roman"},                       // the document default
      {"font: 12px NoSuchFont, \"Courier New\", serif", "Courier New"},  // the shorthand's list
      {"font: bold 12px/2 Times New Roman", "Times New Roman"},          // words of one family
      {"", "Times New Roman"},                                           // nothing declared
  };
  for (const FamilyCase& c : cases) {
    SCOPED_TRACE(c.css);
    // The style attribute is in single quotes because some cases contain double quotes. The div
    // declares no family, so "inherit" ends at the document default.
    Parse(std::string("<div><p id=e style='") + c.css + "'>x</p></div>");
    EXPECT_EQ(U8(StyleOf("e").FontFamily()), c.family);
  }
}

// A family the document's fonts hold (an @font-face family whose data were added to
// the document's font collection) draws although the output has no such font installed.
TEST_P(StyleObjectsTest, FontFamilyTakesTheDocumentsOwnFonts) {
  struct TFonts : THtFontCollection {
    using THtFontCollection::THtFontCollection;
    // Stands for a collection into which one font was loaded, under a name that differs from the
    // family name in the page.
    bool HasCustomFont(StringView Name) override { return Name == u"BrandRegistered"; }
  } fonts(&TestCanvasClass(), false);
  Parse(
      "<style>@font-face { font-family: Brand; src: url(brand.ttf) }</style>"
      "<p id=e style='font-family: Brand, Courier New'>x</p>"
      "<p id=f style='font-family: Other, Courier New'>x</p>");
  Doc->UseFontCollection(&fonts);
  EXPECT_EQ(U8(StyleOf("e").FontFamily()), "Courier New");  // its data are not loaded
  // The key is the family name in lower case, though the page writes Brand. The entry links it to
  // the registered name, which is the one HasCustomFont knows; FontFamily still answers with the
  // page's name.
  Doc->Styles().CustomFonts[u"brand"].FontName = u"BrandRegistered";
  EXPECT_EQ(U8(StyleOf("e").FontFamily()), "Brand");
  EXPECT_EQ(U8(StyleOf("f").FontFamily()), "Courier New");
}

TEST_P(StyleObjectsTest, FontFamilyIsInherited) {
  Parse("<div style='font-family: Missing, Courier New'><p id=e>x</p></div>");
  EXPECT_EQ(U8(StyleOf("e").FontFamily()), "Courier New");
}

TEST_P(StyleObjectsTest, GetFontUsesSizeZoomFamilyAndCustomFonts) {
  Parse(
      "<style>@font-face { font-family: Brand; src: url(brand.ttf) }</style>"
      "<p id=a style='font: 20px Arial'>x</p><p id=b style='font-family: Brand; font-size: "
      "10px'>y</p>");
  THtFont* a = StyleOf("a").GetFont();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(U8(a->Family()), "Arial");
  EXPECT_FLOAT_EQ(a->Height(), 20);
  Doc->Styles().CustomFonts[u"brand"].FontName = u"BrandRegistered";
  // Set after the first font was checked at its full 20 px. The second font comes out at 10 px *
  // 0.5 = 5, and its family is the registered name, not Brand.
  Doc->FontScale = 0.5f;
  THtFont* b = StyleOf("b").GetFont();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(U8(b->Family()), "BrandRegistered");
  EXPECT_FLOAT_EQ(b->Height(), 5);
}

// A style keeps its font between calls; each thing the font depends on gives
// the new font at the next call.
TEST_P(StyleObjectsTest, KeptFontFollowsWhatItDependsOn) {
  struct Case {
    const char* name;
    std::function<void(StyleObjectsTest&)> change;
    const char* family;
    float height;
  };
  // The two restyling cases run CalcStyle after setting the attribute. The scale case only sets a
  // field, and the next GetFont must notice it without a style pass: 16 * 0.5 = 8.
  const Case cases[] = {
      {"nothing", [](StyleObjectsTest&) {}, "Arial", 16},
      {"the parent's family restyled",
       [](StyleObjectsTest& T) {
         T.ById("d")->SetAttribute(u"style", u"font-family: Courier New");
         T.Doc->CalcStyle();
       },
       "Courier New", 16},
      {"own size restyled",
       [](StyleObjectsTest& T) {
         T.ById("e")->SetAttribute(u"style", u"font-size: 30px");
         T.Doc->CalcStyle();
       },
       "Arial", 30},
      {"the document's font scale", [](StyleObjectsTest& T) { T.Doc->FontScale = 0.5f; }, "Arial",
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parse("<div id=d style='font-family: Arial'><p id=e>x</p></div>");
    THtFont* before = StyleOf("e").GetFont();
    ASSERT_NE(before, nullptr);
    // Counted after the first GetFont, so that the "nothing" case can show that later calls add no
    // font to the collection.
    const int32_t fonts = Doc->FontCollection()->Count();
    EXPECT_EQ(StyleOf("e").GetFont(), before);
    c.change(*this);
    THtFont* after = StyleOf("e").GetFont();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(U8(after->Family()), c.family);
    EXPECT_FLOAT_EQ(after->Height(), c.height);
    if (std::string(c.name) == "nothing") EXPECT_EQ(Doc->FontCollection()->Count(), fonts);
  }
}

TEST_P(StyleObjectsTest, KeptFontFollowsTheDefaultFontName) {
  Parse("<p id=e>x</p>");
  // The first ask makes the style keep a font, so the later changes of the default name meet a
  // kept font and not an empty one.
  ASSERT_NE(StyleOf("e").GetFont(), nullptr);
  EXPECT_EQ(U8(StyleOf("e").GetFont()->Family()), "Times New Roman");
  Doc->DefaultFontName = u"Courier New";
  EXPECT_EQ(U8(StyleOf("e").GetFont()->Family()), "Courier New");  // before any layout
  Doc->CalcSize(400, 300);
  EXPECT_EQ(U8(StyleOf("e").GetFont()->Family()), "Courier New");
  Doc->DefaultFontName = u"Arial";
  Doc->CalcSize(400, 300);
  EXPECT_EQ(U8(StyleOf("e").GetFont()->Family()), "Arial");
}

// Table cells inherit their row's background colour: that makes no background
// object a cell (a long table keeps one style a cell), a gradient still does.
TEST_P(StyleObjectsTest, InheritedBackgroundColourMakesNoBackgroundObject) {
  Parse(
      "<table><tr style='background: #eee'><td id=c>x</td>"
      "<td id=g style='background: linear-gradient(red, blue)'>y</td></tr></table>");
  EXPECT_FALSE(StyleOf("c").HasBackgroundObject());
  EXPECT_TRUE(StyleOf("g").HasBackgroundObject());
}

// Colours are alpha, red, green, blue from the high byte down. Only the alpha byte is scaled: 0x80
// is 128, times 0.5 is 64, or 0x40. The colour bytes stay even when alpha reaches 0.
struct BrushCase {
  uint32_t color;
  float opacity;
  uint32_t expected;
};

TEST_P(StyleObjectsTest, BackgroundBrushScalesAlpha) {
  const BrushCase cases[] = {
      {0x80FF0000u, 0.5f, 0x40FF0000u},  {0x80FF0000u, 1.0f, 0x80FF0000u},  // exactly 1: unchanged
      {0x00123456u, 1.0f, 0x00123456u},  {0xFF00FF00u, 0.0f, 0x0000FF00u},
      {0x05000000u, 0.5f, 0x02000000u},   // 2.5 rounds to even
      {0x07000000u, 0.5f, 0x04000000u},   // 3.5 rounds to even
      {0xFF0000FFu, 2.0f, 0xFF0000FFu},   // limited to 255
      {0xFF0000FFu, -1.0f, 0x000000FFu},  // limited to 0
  };
  Parse("<p id=e>x</p>");
  TElementStyle& s = StyleOf("e");
  for (const BrushCase& c : cases) {
    SCOPED_TRACE(c.color);
    THtBrush* b = s.CreateBGColorBrush(c.color, c.opacity);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Color(), c.expected);
    // Compares addresses, not colours: the brush must be the one the surface returns for the
    // scaled colour.
    EXPECT_EQ(b, &*Doc->Surface().GetBrush(c.expected));  // the surface's reused brush
  }
}

struct VarCase {
  const char* css;
  float paddingLeft;
};

TEST_P(StyleObjectsTest, VariablesResolveAgainstTheDocumentSheet) {
  // The variables stand in the page's sheet and the reference in an inline style, so the lookup
  // has to cross from one to the other. In the last case --size is defined, so its inner fallback
  // 4 wins over the outer 12.
  const VarCase cases[] = {
      {"", 12},                                             // undefined: the fallback
      {":root { --size: 7px }", 7},                         // defined: its value
      {":root { --inner: 9px; --size: var(--inner) }", 9},  // nested
      {":root { --size: var(--missing, 4px) }", 4},         // nested with its own fallback
  };
  for (const VarCase& c : cases) {
    SCOPED_TRACE(c.css);
    Parse(std::string("<style>") + c.css +
          "</style><p id=e style='padding-left: var(--size, 12px)'>x</p>");
    EXPECT_FLOAT_EQ(StyleOf("e").GetBoxPropPx(TCSSProperty::cspPaddingLeft), c.paddingLeft);
  }
}

TEST_P(StyleObjectsTest, SelfReferringVariableDoesNotHang) {
  // Looking up --a leads to --b and back to --a, so a lookup that did not notice the circle would
  // never end.
  Parse(
      "<style>:root { --a: var(--b); --b: var(--a) }</style>"
      "<p id=e style='padding-left: var(--a, 3px)'>x</p>");
  // Variables that name each other have no value: the reference takes its fallback.
  EXPECT_FLOAT_EQ(StyleOf("e").GetBoxPropPx(TCSSProperty::cspPaddingLeft), 3);
}

}  // namespace
}  // namespace ht
