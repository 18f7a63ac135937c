/*
 * Checks the engine's CSS property table: lookup by name, the columns of each record, the
 * longhands under a shorthand and the numbers given to keywords. The table is shared by the whole
 * process, and only the last test calls InitCssEngine, so it must already exist when the others
 * run. That last test changes the table and has to rebuild it before it ends, because the count of
 * 153 is expected elsewhere.
 */
#include "css/css_properties.h"

#include <gtest/gtest.h>

#include "css/css_engine.h"
#include "css/css_enums.h"

using namespace ht;

namespace {

// The name must be in the table: the lookup result is dereferenced unchecked, and FindCSSProp
// gives null for an unknown name.
std::vector<String> SubNames(StringView name) {
  std::vector<String> r;
  for (const TCSSPropRec* s : FindCSSProp(name)->SubProps) r.push_back(s->Name);
  return r;
}

}  // namespace

// The 149 properties of the engine's own table, the two gaps of flex
// containers (row-gap, gap; column-gap is multi-column's too) and the columns
// shorthand.
TEST(CSSProperties, TableHas153RecordsAndExactLookup) {
  ASSERT_NE(CSSProps(), nullptr);
  EXPECT_EQ(CSSProps()->Count(), 153);
  ASSERT_NE(FindCSSProp(u"color"), nullptr);
  // Pins the enumeration number itself, so a member inserted ahead of this one shows up here.
  EXPECT_EQ(int(FindCSSProp(u"color")->Prop), 44);
  // Property names match by exact case, unlike the keywords tested further down.
  EXPECT_EQ(FindCSSProp(u"Color"), nullptr);
  EXPECT_EQ(FindCSSProp(u"fill"), nullptr);  // SVG properties come with the SVG support
  // Gives a usable record where FindCSSProp gives null, so its result can be dereferenced for a
  // name not in the table.
  EXPECT_EQ(CSSPropOrUnknown(u"nope")->Prop, TCSSProperty::cspUnknown);
  EXPECT_EQ(CSSPropOrUnknown(u"nope")->PropType, TCSSPropertyType::cptNumber);
}

TEST(CSSProperties, RecordColumns) {
  struct Row {
    const char16_t* name;
    TCSSPropertyType type;
    int parent;
    bool inherited;
    float def;
    bool recalc;
  };
  using enum TCSSPropertyType;
  // Neighbouring properties need not agree: border-left and border-top differ in the recalc column
  // alone, so a row cannot be inferred from its sibling.
  const Row rows[] = {
      {u"font-size", cptLength, 2, true, 0, true},
      {u"line-height", cptLength, 2, true, 0, true},
      {u"word-spacing", cptLength, 2, false, 0, true},
      {u"font", cptComplex, 2, false, 0, true},
      {u"text-indent", cptLength, 0, true, 0, true},
      {u"top", cptLength, 4, false, 0, true},
      {u"height", cptLength, 4, false, 0, true},
      {u"left", cptLength, 3, false, 0, true},
      {u"background-position-y", cptLength, 1, false, 0, false},
      {u"opacity", cptNumber, 0, false, 1, false},
      {u"zoom", cptNumber, 0, false, 1, true},
      {u"z-index", cptNumber, 0, false, 0, false},
      {u"flex-grow", cptNumber, 0, false, 0, true},
      {u"float", cptEnum, 0, false, 0, false},
      {u"visibility", cptEnum, 0, false, 0, false},
      {u"border-left", cptComplex, 0, false, 0, true},
      {u"border-top", cptComplex, 0, false, 0, false},
      {u"color", cptColor, 0, true, 0, false},
      {u"clear", cptString, 0, false, 0, false},
      {u"overflow", cptEnum, 0, false, 0, true},
  };
  for (const Row& r : rows) {
    const TCSSPropRec* p = FindCSSProp(r.name);
    // Stops the test at a missing name, as the lines below dereference p. A wrong column only
    // records a failure and the loop goes on.
    ASSERT_NE(p, nullptr) << StringToUtf8(r.name);
    EXPECT_EQ(p->PropType, r.type) << StringToUtf8(r.name);
    EXPECT_EQ(p->PropParent, r.parent) << StringToUtf8(r.name);
    EXPECT_EQ(p->Inherited, r.inherited) << StringToUtf8(r.name);
    // Exact comparison of floats works because the defaults listed are 0 and 1.
    EXPECT_EQ(p->DefaultValue, r.def) << StringToUtf8(r.name);
    EXPECT_EQ(p->NeedRecalc, r.recalc) << StringToUtf8(r.name);
  }
}

TEST(CSSProperties, Shorthands) {
  EXPECT_EQ(SubNames(u"border"),
            (std::vector<String>{u"border-color", u"border-style", u"border-width"}));
  // Order counts in these comparisons; the corners run clockwise from the top left.
  EXPECT_EQ(SubNames(u"border-radius"),
            (std::vector<String>{u"border-top-left-radius", u"border-top-right-radius",
                                 u"border-bottom-right-radius", u"border-bottom-left-radius"}));
  EXPECT_EQ(SubNames(u"overflow"), (std::vector<String>{u"overflow-x", u"overflow-y"}));
  EXPECT_EQ(SubNames(u"margin").size(), 4u);
  // A longhand has an empty list, not a missing record.
  EXPECT_TRUE(SubNames(u"margin-top").empty());
  // Although overflow is typed as an enumeration, its record names none, which is why its keywords
  // give -1 in the next test.
  EXPECT_TRUE(FindCSSProp(u"overflow")->EnumType.empty());
}

TEST(CSSProperties, KeywordsNameEnumerationMembers) {
  struct Row {
    const char16_t* prop;
    const char16_t* word;
    // -1 means the record does not know the word.
    int32_t ordinal;
  };
  // Keywords match ignoring case, and an alias holds only for the property it is listed under:
  // space-evenly becomes jcSpaceAround for justify-content but is unknown to align-items.
  const Row rows[] = {
      {u"display", u"inline-block", int32_t(TDisplayStyle::dsInlineBlock)},
      {u"box-sizing", u"border-box", int32_t(TBoxSizing::bsBorderbox)},
      {u"text-decoration-line", u"line-through", int32_t(TCSSTextDecorationLine::tlLineThrough)},
      {u"font-weight", u"100", int32_t(TCSSFontWeight::fw100)},
      {u"display", u"INLINE-FLEX", int32_t(TDisplayStyle::dsInlineFlex)},
      // The box-alignment words pages write for the flex values.
      {u"justify-content", u"space-evenly", int32_t(TCSSJustifyContent::jcSpaceAround)},
      {u"justify-content", u"end", int32_t(TCSSJustifyContent::jcFlexEnd)},
      {u"justify-content", u"START", int32_t(TCSSJustifyContent::jcFlexStart)},
      {u"align-items", u"self-end", int32_t(TCSSAlignItems::aiFlexEnd)},
      {u"align-self", u"start", int32_t(TCSSAlignItems::aiFlexStart)},
      {u"align-items", u"space-evenly", -1},
      {u"display", u"grid", -1},
      {u"overflow", u"hidden", -1},  // read by the code that applies it
  };
  for (const Row& r : rows)
    EXPECT_EQ(FindCSSProp(r.prop)->EnumValue(r.word), r.ordinal) << StringToUtf8(r.word);
}

TEST(CSSProperties, SvgRegistrationAndReplacement) {
  RegisterSVGCSSProperties();
  // The SVG call adds 16 records to the 153, among them fill, which the first test expects to be
  // absent.
  EXPECT_EQ(CSSProps()->Count(), 169);
  EXPECT_EQ(FindCSSProp(u"stop-opacity")->DefaultValue, 1);
  EXPECT_EQ(int(FindCSSProp(u"fill")->Prop), 126);
  // A second "display" replaces the first.
  TCSSPropRec* again = RegisterCSSProperty(u"display", TCSSProperty::cspDisplay,
                                           TCSSPropertyType::cptNumber, 0, false, 0, false);
  // Compares pointers, so the lookup must return the new record; the unchanged count below shows
  // that the old one left the table.
  EXPECT_EQ(FindCSSProp(u"display"), again);
  EXPECT_EQ(CSSProps()->Count(), 169);
  // Restore the engine's table for the other tests.
  DoneCssEngine();
  // Building anew removes both the SVG records and the replaced display. The checks above are
  // EXPECTs, which do not leave the test on failure; an ASSERT failing there would skip this step
  // and leave the altered table to later tests.
  InitCssEngine();
  EXPECT_EQ(CSSProps()->Count(), 153);
}
