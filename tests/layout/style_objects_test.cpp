#include <gtest/gtest.h>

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
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  void SetUp() override { Config.Start(); }
  void Parse(const std::string& Html) {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(Utf8ToString(Html));
  }
  TElementStyle& StyleOf(const char* Id) {
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      if (U8(n->GetAttribute(u"id")) == Id) {
        TElementStyle* s = static_cast<TElement*>(n)->Style();
        if (s) return *s;
      }
    ADD_FAILURE() << "no styled element " << Id;
    return *Doc->Style();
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
    Parse(std::string("<div><p id=e style='") + c.css + "'>x</p></div>");
    EXPECT_EQ(U8(StyleOf("e").FontFamily()), c.family);
  }
}

// A family the document's fonts hold (an @font-face family whose data were added to
// the document's font collection) draws although the output has no such font installed.
TEST_P(StyleObjectsTest, FontFamilyTakesTheDocumentsOwnFonts) {
  struct TFonts : THtFontCollection {
    using THtFontCollection::THtFontCollection;
    bool HasCustomFont(StringView Name) override { return Name == u"BrandRegistered"; }
  } fonts(&TestCanvasClass(), false);
  Parse(
      "<style>@font-face { font-family: Brand; src: url(brand.ttf) }</style>"
      "<p id=e style='font-family: Brand, Courier New'>x</p>"
      "<p id=f style='font-family: Other, Courier New'>x</p>");
  Doc->UseFontCollection(&fonts);
  EXPECT_EQ(U8(StyleOf("e").FontFamily()), "Courier New");  // its data are not loaded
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
  Doc->FontScale = 0.5f;
  THtFont* b = StyleOf("b").GetFont();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(U8(b->Family()), "BrandRegistered");
  EXPECT_FLOAT_EQ(b->Height(), 5);
}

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
    EXPECT_EQ(b, &*Doc->Surface().GetBrush(c.expected));  // the surface's reused brush
  }
}

struct VarCase {
  const char* css;
  float paddingLeft;
};

TEST_P(StyleObjectsTest, VariablesResolveAgainstTheDocumentSheet) {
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
  Parse(
      "<style>:root { --a: var(--b); --b: var(--a) }</style>"
      "<p id=e style='padding-left: var(--a, 3px)'>x</p>");
  // Variables that name each other have no value: the reference takes its fallback.
  EXPECT_FLOAT_EQ(StyleOf("e").GetBoxPropPx(TCSSProperty::cspPaddingLeft), 3);
}

}  // namespace
}  // namespace ht
