/*
 * Builds the table of CSS properties that can be looked up by name or by id. InitCSSProperties
 * turns the constant rows into records, then links shorthands to their longhands;
 * RegisterSVGCSSProperties adds the rows held back for SVG, and both go through
 * RegisterCSSProperty, which enters a record in the two indexes. The table owns the records, so
 * the pointers in the id array, in the sub-property lists and in callers' hands are borrowed and
 * die with it in DoneCSSProperties. A record's EnumValue turns a keyword into the number of its
 * enum value.
 */
#include "css/css_properties.h"

#include <algorithm>

#include "core/base/str_utils.h"
#include "css/css_enums.h"

namespace ht {

namespace {

// Null until InitCSSProperties or the first RegisterCSSProperty, and again after
// DoneCSSProperties; the lookups by name test for that and answer null.
std::unique_ptr<TCSSPropTable> gProps;
// Index from id to record, borrowing what gProps owns, so an entry is good only while that table
// stands. An id not yet registered has a null slot, as fill, stroke and the other SVG ids do until
// RegisterSVGCSSProperties runs.
TCSSPropRec* gById[kCSSPropertyCount] = {};

// One constant row, in the form RegisterRow hands on. The strings and the enum span point at
// static data, so a row allocates nothing. kRows has a fixed length: one row too many does not
// compile, while one too few leaves a zeroed row at the end, with an empty name and id 0, which
// would be registered over "unknown" in the id index.
struct TPropRow {
  // Key of the lookup by name, and also what CSSValueHandlerOf gets to choose the record's
  // handler, so a changed spelling affects both.
  StringView Name;
  // Decides the slot in gById; the row's position in kRows plays no part in that.
  TCSSProperty Prop;
  // Does not by itself promise keyword names: contenteditable and overflow are cptEnum rows with
  // an empty EnumType, and EnumValue answers -1 for them.
  TCSSPropertyType PropType;
  uint8_t PropParent;
  // Set row by row and not derived for shorthands: font is false although its longhands
  // font-style, font-weight, font-size and font-family are true.
  bool Inherited;
  // Whole numbers suffice for the rows: it is 1 for opacity, fill-opacity, stroke-opacity,
  // stop-opacity and zoom, and 0 for the rest. RegisterCSSProperty takes a float, so other callers
  // may pass a fraction.
  uint8_t DefaultValue;
  bool NeedRecalc;
  std::span<const StringView> EnumType;
  // The part of a value's name that the CSS keyword leaves out. It is not unique: "fw" serves both
  // flex-wrap and font-weight, and "tl" both table-layout and text-decoration-line, so it has
  // meaning only together with EnumType.
  StringView EnumPrefix;
};

// An empty span, which RegisterRow tests with empty() to skip SetEnum.
constexpr std::span<const StringView> kNoEnum;

// Views the name table of E instead of copying it. The records keep this span, so the table needs
// static lifetime.
template <typename E>
constexpr std::span<const StringView> EnumOf() {
  return EnumNameTable<E>::names;
}

// Every property in id order; the SVG rows are registered by the SVG support.
const TPropRow kRows[kCSSPropertyCount] = {
    {u"unknown", TCSSProperty::cspUnknown, TCSSPropertyType::cptNumber, 0, false, 0, false, kNoEnum,
     u""},
    {u"display", TCSSProperty::cspDisplay, TCSSPropertyType::cptEnum, 0, false, 0, true,
     EnumOf<TDisplayStyle>(), u"ds"},
    {u"float", TCSSProperty::cspFloat, TCSSPropertyType::cptEnum, 0, false, 0, false,
     EnumOf<TFloat>(), u"f"},
    {u"page", TCSSProperty::cspPage, TCSSPropertyType::cptNumber, 0, false, 0, false, kNoEnum, u""},
    {u"pointer-events", TCSSProperty::cspPointerEvents, TCSSPropertyType::cptEnum, 0, true, 0,
     false, EnumOf<TCSSPointerEvents>(), u"pe"},
    {u"size", TCSSProperty::cspSize, TCSSPropertyType::cptComplex, 0, false, 0, false, kNoEnum,
     u""},
    {u"position", TCSSProperty::cspPosition, TCSSPropertyType::cptEnum, 0, false, 0, true,
     EnumOf<TElementPosition>(), u"ep"},
    {u"column-rule", TCSSProperty::cspColumnRule, TCSSPropertyType::cptComplex, 0, false, 0, true,
     kNoEnum, u""},
    {u"column-gap", TCSSProperty::cspColumnGap, TCSSPropertyType::cptLength, 0, false, 0, true,
     kNoEnum, u""},
    {u"column-width", TCSSProperty::cspColumnWidth, TCSSPropertyType::cptLength, 0, false, 0, true,
     kNoEnum, u""},
    {u"column-count", TCSSProperty::cspColumnCount, TCSSPropertyType::cptNumber, 0, false, 0, true,
     kNoEnum, u""},
    {u"transition", TCSSProperty::cspTransition, TCSSPropertyType::cptComplex, 0, false, 0, false,
     kNoEnum, u""},
    {u"transition-delay", TCSSProperty::cspTransitionDelay, TCSSPropertyType::cptNumber, 0, false,
     0, false, kNoEnum, u""},
    {u"contenteditable", TCSSProperty::cspContentEditable, TCSSPropertyType::cptEnum, 0, true, 0,
     false, kNoEnum, u""},
    {u"appearance", TCSSProperty::cspAppearance, TCSSPropertyType::cptEnum, 0, false, 0, true,
     EnumOf<TCSSAppearance>(), u"ca"},
    {u"min-width", TCSSProperty::cspMinWidth, TCSSPropertyType::cptLength, 3, false, 0, true,
     kNoEnum, u""},
    {u"max-width", TCSSProperty::cspMaxWidth, TCSSPropertyType::cptLength, 3, false, 0, true,
     kNoEnum, u""},
    {u"min-height", TCSSProperty::cspMinHeight, TCSSPropertyType::cptLength, 4, false, 0, true,
     kNoEnum, u""},
    {u"max-height", TCSSProperty::cspMaxHeight, TCSSPropertyType::cptLength, 4, false, 0, true,
     kNoEnum, u""},
    {u"line-height", TCSSProperty::cspLineHeight, TCSSPropertyType::cptLength, 2, true, 0, true,
     kNoEnum, u""},
    {u"font", TCSSProperty::cspFont, TCSSPropertyType::cptComplex, 2, false, 0, true, kNoEnum, u""},
    {u"font-family", TCSSProperty::cspFontFamily, TCSSPropertyType::cptString, 0, true, 0, true,
     kNoEnum, u""},
    {u"text-indent", TCSSProperty::cspTextIndent, TCSSPropertyType::cptLength, 0, true, 0, true,
     kNoEnum, u""},
    {u"letter-spacing", TCSSProperty::cspLetterSpacing, TCSSPropertyType::cptLength, 0, false, 0,
     true, kNoEnum, u""},
    {u"border-spacing", TCSSProperty::cspBorderSpacing, TCSSPropertyType::cptLength, 0, false, 0,
     true, kNoEnum, u""},
    {u"left", TCSSProperty::cspLeft, TCSSPropertyType::cptLength, 3, false, 0, true, kNoEnum, u""},
    {u"top", TCSSProperty::cspTop, TCSSPropertyType::cptLength, 4, false, 0, true, kNoEnum, u""},
    {u"right", TCSSProperty::cspRight, TCSSPropertyType::cptLength, 3, false, 0, true, kNoEnum,
     u""},
    {u"bottom", TCSSProperty::cspBottom, TCSSPropertyType::cptLength, 4, false, 0, true, kNoEnum,
     u""},
    {u"margin-left", TCSSProperty::cspMarginLeft, TCSSPropertyType::cptLength, 3, false, 0, true,
     kNoEnum, u""},
    {u"margin-top", TCSSProperty::cspMarginTop, TCSSPropertyType::cptLength, 3, false, 0, true,
     kNoEnum, u""},
    {u"margin-right", TCSSProperty::cspMarginRight, TCSSPropertyType::cptLength, 3, false, 0, true,
     kNoEnum, u""},
    {u"margin-bottom", TCSSProperty::cspMarginBottom, TCSSPropertyType::cptLength, 3, false, 0,
     true, kNoEnum, u""},
    {u"margin", TCSSProperty::cspMargin, TCSSPropertyType::cptLength, 3, false, 0, true, kNoEnum,
     u""},
    {u"padding-left", TCSSProperty::cspPaddingLeft, TCSSPropertyType::cptLength, 3, false, 0, true,
     kNoEnum, u""},
    {u"padding-top", TCSSProperty::cspPaddingTop, TCSSPropertyType::cptLength, 3, false, 0, true,
     kNoEnum, u""},
    {u"padding-right", TCSSProperty::cspPaddingRight, TCSSPropertyType::cptLength, 3, false, 0,
     true, kNoEnum, u""},
    {u"padding-bottom", TCSSProperty::cspPaddingBottom, TCSSPropertyType::cptLength, 3, false, 0,
     true, kNoEnum, u""},
    {u"padding", TCSSProperty::cspPadding, TCSSPropertyType::cptLength, 3, false, 0, true, kNoEnum,
     u""},
    {u"width", TCSSProperty::cspWidth, TCSSPropertyType::cptLength, 3, false, 0, true, kNoEnum,
     u""},
    {u"height", TCSSProperty::cspHeight, TCSSPropertyType::cptLength, 4, false, 0, true, kNoEnum,
     u""},
    {u"table-layout", TCSSProperty::cspTableLayout, TCSSPropertyType::cptEnum, 0, false, 0, true,
     EnumOf<TCSSTableLayout>(), u"tl"},
    {u"text-overflow", TCSSProperty::cspTextOverflow, TCSSPropertyType::cptEnum, 0, false, 0, false,
     EnumOf<TCSSTextOverflow>(), u"to"},
    {u"draggable", TCSSProperty::cspDraggable, TCSSPropertyType::cptEnum, 0, false, 0, false,
     EnumOf<TCSSDraggable>(), u"dg"},
    {u"color", TCSSProperty::cspColor, TCSSPropertyType::cptColor, 0, true, 0, false, kNoEnum, u""},
    {u"text-decoration-color", TCSSProperty::cspTextDecorationColor, TCSSPropertyType::cptColor, 0,
     false, 0, false, kNoEnum, u""},
    {u"text-decoration-style", TCSSProperty::cspTextDecorationStyle, TCSSPropertyType::cptEnum, 0,
     false, 0, false, EnumOf<TCSSTextDecorationStyle>(), u"ts"},
    {u"text-decoration-line", TCSSProperty::cspTextDecorationLine, TCSSPropertyType::cptEnum, 0,
     false, 0, false, EnumOf<TCSSTextDecorationLine>(), u"tl"},
    {u"text-decoration", TCSSProperty::cspTextDecoration, TCSSPropertyType::cptComplex, 0, false, 0,
     false, kNoEnum, u""},
    {u"page-break-before", TCSSProperty::cspPageBreakBefore, TCSSPropertyType::cptEnum, 0, false, 0,
     false, EnumOf<TCSSPageBreak>(), u"pb"},
    {u"page-break-after", TCSSProperty::cspPageBreakAfter, TCSSPropertyType::cptEnum, 0, false, 0,
     false, EnumOf<TCSSPageBreak>(), u"pb"},
    {u"page-break-inside", TCSSProperty::cspPageBreakInside, TCSSPropertyType::cptEnum, 0, true, 0,
     false, EnumOf<TCSSPageBreak>(), u"pb"},
    {u"resize", TCSSProperty::cspResize, TCSSPropertyType::cptEnum, 0, false, 0, false,
     EnumOf<TElementResize>(), u"er"},
    {u"box-reflect", TCSSProperty::cspBoxReflect, TCSSPropertyType::cptComplex, 0, false, 0, false,
     kNoEnum, u""},
    {u"border", TCSSProperty::cspBorder, TCSSPropertyType::cptComplex, 0, false, 0, true, kNoEnum,
     u""},
    {u"border-radius", TCSSProperty::cspBorderRadius, TCSSPropertyType::cptLength, 0, false, 0,
     false, kNoEnum, u""},
    {u"border-top-left-radius", TCSSProperty::cspBorderTopLeftradius, TCSSPropertyType::cptLength,
     0, false, 0, false, kNoEnum, u""},
    {u"border-top-right-radius", TCSSProperty::cspBorderTopRightRadius, TCSSPropertyType::cptLength,
     0, false, 0, false, kNoEnum, u""},
    {u"border-bottom-left-radius", TCSSProperty::cspBorderBottomLeftRadius,
     TCSSPropertyType::cptLength, 0, false, 0, false, kNoEnum, u""},
    {u"border-bottom-right-radius", TCSSProperty::cspBorderBottomRightRadius,
     TCSSPropertyType::cptLength, 0, false, 0, false, kNoEnum, u""},
    {u"border-color", TCSSProperty::cspBorderColor, TCSSPropertyType::cptColor, 0, false, 0, false,
     kNoEnum, u""},
    {u"border-top-color", TCSSProperty::cspBorderTopColor, TCSSPropertyType::cptColor, 0, false, 0,
     false, kNoEnum, u""},
    {u"border-right-color", TCSSProperty::cspBorderRightColor, TCSSPropertyType::cptColor, 0, false,
     0, false, kNoEnum, u""},
    {u"border-bottom-color", TCSSProperty::cspBorderBottomColor, TCSSPropertyType::cptColor, 0,
     false, 0, false, kNoEnum, u""},
    {u"border-left-color", TCSSProperty::cspBorderLeftColor, TCSSPropertyType::cptColor, 0, false,
     0, false, kNoEnum, u""},
    {u"border-width", TCSSProperty::cspBorderWidth, TCSSPropertyType::cptLength, 0, false, 0, true,
     kNoEnum, u""},
    {u"border-top-width", TCSSProperty::cspBorderTopWidth, TCSSPropertyType::cptLength, 0, false, 0,
     true, kNoEnum, u""},
    {u"border-right-width", TCSSProperty::cspBorderRightWidth, TCSSPropertyType::cptLength, 0,
     false, 0, true, kNoEnum, u""},
    {u"border-bottom-width", TCSSProperty::cspBorderBottomWidth, TCSSPropertyType::cptLength, 0,
     false, 0, true, kNoEnum, u""},
    {u"border-left-width", TCSSProperty::cspBorderLeftWidth, TCSSPropertyType::cptLength, 0, false,
     0, true, kNoEnum, u""},
    {u"border-style", TCSSProperty::cspBorderStyle, TCSSPropertyType::cptEnum, 0, false, 0, true,
     EnumOf<TLineStyle>(), u"ls"},
    {u"border-top-style", TCSSProperty::cspBorderTopStyle, TCSSPropertyType::cptEnum, 0, false, 0,
     true, EnumOf<TLineStyle>(), u"ls"},
    {u"border-right-style", TCSSProperty::cspBorderRightStyle, TCSSPropertyType::cptEnum, 0, false,
     0, true, EnumOf<TLineStyle>(), u"ls"},
    {u"border-bottom-style", TCSSProperty::cspBorderBottomStyle, TCSSPropertyType::cptEnum, 0,
     false, 0, true, EnumOf<TLineStyle>(), u"ls"},
    {u"border-left-style", TCSSProperty::cspBorderLeftStyle, TCSSPropertyType::cptEnum, 0, false, 0,
     true, EnumOf<TLineStyle>(), u"ls"},
    {u"border-top", TCSSProperty::cspBorderTop, TCSSPropertyType::cptComplex, 0, false, 0, false,
     kNoEnum, u""},
    {u"border-right", TCSSProperty::cspBorderRight, TCSSPropertyType::cptComplex, 0, false, 0,
     false, kNoEnum, u""},
    {u"border-bottom", TCSSProperty::cspBorderBottom, TCSSPropertyType::cptComplex, 0, false, 0,
     false, kNoEnum, u""},
    {u"border-left", TCSSProperty::cspBorderLeft, TCSSPropertyType::cptComplex, 0, false, 0, true,
     kNoEnum, u""},
    {u"box-shadow", TCSSProperty::cspBoxShadow, TCSSPropertyType::cptComplex, 0, false, 0, false,
     kNoEnum, u""},
    {u"text-shadow", TCSSProperty::cspTextShadow, TCSSPropertyType::cptComplex, 0, true, 0, false,
     kNoEnum, u""},
    {u"flex-direction", TCSSProperty::cspFlexDirection, TCSSPropertyType::cptEnum, 0, false, 0,
     true, EnumOf<TCSSFlexDirection>(), u"fd"},
    {u"justify-content", TCSSProperty::cspJustifyContent, TCSSPropertyType::cptEnum, 0, false, 0,
     true, EnumOf<TCSSJustifyContent>(), u"jc"},
    {u"align-items", TCSSProperty::cspAlignItems, TCSSPropertyType::cptEnum, 0, false, 0, true,
     EnumOf<TCSSAlignItems>(), u"ai"},
    {u"align-self", TCSSProperty::cspAlignSelf, TCSSPropertyType::cptEnum, 0, false, 0, true,
     EnumOf<TCSSAlignItems>(), u"ai"},
    {u"flex-basis", TCSSProperty::cspFlexBasis, TCSSPropertyType::cptLength, 0, false, 0, true,
     kNoEnum, u""},
    {u"flex-grow", TCSSProperty::cspFlexGrow, TCSSPropertyType::cptNumber, 0, false, 0, true,
     kNoEnum, u""},
    {u"flex-shrink", TCSSProperty::cspFlexShrink, TCSSPropertyType::cptNumber, 0, false, 0, true,
     kNoEnum, u""},
    {u"flex-wrap", TCSSProperty::cspFlexWrap, TCSSPropertyType::cptEnum, 0, false, 0, true,
     EnumOf<TCSSFlexWrap>(), u"fw"},
    {u"flex", TCSSProperty::cspFlex, TCSSPropertyType::cptComplex, 0, false, 0, true, kNoEnum, u""},
    {u"text-transform", TCSSProperty::cspTextTransform, TCSSPropertyType::cptEnum, 0, true, 0, true,
     EnumOf<TCSSTextTransform>(), u"ctt"},
    {u"cursor", TCSSProperty::cspCursor, TCSSPropertyType::cptEnum, 0, true, 0, false,
     EnumOf<TCSSCursor>(), u"ec"},
    {u"border-collapse", TCSSProperty::cspBorderCollapse, TCSSPropertyType::cptEnum, 0, true, 0,
     false, EnumOf<TBorderCollapse>(), u"bc"},
    {u"text-align", TCSSProperty::cspTextAlign, TCSSPropertyType::cptEnum, 0, true, 0, true,
     EnumOf<THAlign>(), u"th"},
    {u"font-size", TCSSProperty::cspFontSize, TCSSPropertyType::cptLength, 2, true, 0, true,
     kNoEnum, u""},
    {u"font-style", TCSSProperty::cspFontStyle, TCSSPropertyType::cptEnum, 0, true, 0, true,
     EnumOf<TCSSFontStyle>(), u"cfs"},
    {u"font-weight", TCSSProperty::cspFontWeight, TCSSPropertyType::cptEnum, 0, true, 0, true,
     EnumOf<TCSSFontWeight>(), u"fw"},
    {u"opacity", TCSSProperty::cspOpacity, TCSSPropertyType::cptNumber, 0, false, 1, false, kNoEnum,
     u""},
    {u"list-style-type", TCSSProperty::cspListStyleType, TCSSPropertyType::cptEnum, 0, true, 0,
     true, EnumOf<TListStyleType>(), u"lst"},
    {u"list-style", TCSSProperty::cspListStyle, TCSSPropertyType::cptComplex, 0, true, 0, true,
     kNoEnum, u""},
    {u"box-sizing", TCSSProperty::cspBoxSizing, TCSSPropertyType::cptEnum, 0, false, 0, false,
     EnumOf<TBoxSizing>(), u"bs"},
    {u"vertical-align", TCSSProperty::cspVerticalAlign, TCSSPropertyType::cptEnum, 0, false, 0,
     true, EnumOf<TVAlign>(), u"va"},
    {u"overflow-x", TCSSProperty::cspOverflowX, TCSSPropertyType::cptEnum, 0, false, 0, true,
     EnumOf<TElementOverflow>(), u"eo"},
    {u"overflow-y", TCSSProperty::cspOverflowY, TCSSPropertyType::cptEnum, 0, false, 0, true,
     EnumOf<TElementOverflow>(), u"eo"},
    {u"overflow", TCSSProperty::cspOverflow, TCSSPropertyType::cptEnum, 0, false, 0, true, kNoEnum,
     u""},
    {u"background", TCSSProperty::cspBackground, TCSSPropertyType::cptComplex, 0, false, 0, false,
     kNoEnum, u""},
    {u"background-color", TCSSProperty::cspBackgroundColor, TCSSPropertyType::cptColor, 0, false, 0,
     false, kNoEnum, u""},
    {u"background-image", TCSSProperty::cspBackgroundImage, TCSSPropertyType::cptComplex, 0, false,
     0, false, kNoEnum, u""},
    {u"background-position-x", TCSSProperty::cspBackgroundPositionX, TCSSPropertyType::cptLength, 0,
     false, 0, false, kNoEnum, u""},
    {u"background-position-y", TCSSProperty::cspbackgroundPositionY, TCSSPropertyType::cptLength, 1,
     false, 0, false, kNoEnum, u""},
    {u"background-position", TCSSProperty::cspBackgroundPosition, TCSSPropertyType::cptLength, 0,
     false, 0, false, kNoEnum, u""},
    {u"background-repeat", TCSSProperty::cspBackgroundRepeat, TCSSPropertyType::cptEnum, 0, false,
     0, false, EnumOf<TBackgroundRepeat>(), u"br"},
    {u"background-attachment", TCSSProperty::cspBackgroundAttachment, TCSSPropertyType::cptEnum, 0,
     false, 0, false, EnumOf<TBackgroundAttachment>(), u"ba"},
    {u"background-origin", TCSSProperty::cspBackgroundOrigin, TCSSPropertyType::cptEnum, 0, false,
     0, false, EnumOf<TBackgroundOrigin>(), u"bo"},
    {u"background-size", TCSSProperty::cspBackgroundSize, TCSSPropertyType::cptComplex, 0, false, 0,
     false, kNoEnum, u""},
    {u"writing-mode", TCSSProperty::cspWritingMode, TCSSPropertyType::cptEnum, 0, true, 0, false,
     EnumOf<TCSSWritingMode>(), u"wm"},
    {u"content", TCSSProperty::cspContent, TCSSPropertyType::cptString, 0, false, 0, false, kNoEnum,
     u""},
    {u"transform", TCSSProperty::cspTransform, TCSSPropertyType::cptComplex, 0, false, 0, false,
     kNoEnum, u""},
    {u"transform-origin", TCSSProperty::cspTransformOrigin, TCSSPropertyType::cptLength, 0, false,
     0, false, kNoEnum, u""},
    {u"visibility", TCSSProperty::cspVisibility, TCSSPropertyType::cptEnum, 0, false, 0, false,
     EnumOf<TCSSVisibility>(), u"cv"},
    {u"z-index", TCSSProperty::cspZIndex, TCSSPropertyType::cptNumber, 0, false, 0, false, kNoEnum,
     u""},
    {u"direction", TCSSProperty::cspDirection, TCSSPropertyType::cptEnum, 0, true, 0, true,
     EnumOf<TCSSDirection>(), u"cd"},
    {u"word-wrap", TCSSProperty::cspWordWrap, TCSSPropertyType::cptEnum, 0, true, 0, true,
     EnumOf<TCSSWordWrap>(), u"ww"},
    {u"word-break", TCSSProperty::cspWordBreak, TCSSPropertyType::cptEnum, 0, true, 0, true,
     EnumOf<TCSSWordBreak>(), u"wb"},
    {u"clip-path", TCSSProperty::cspClipPath, TCSSPropertyType::cptComplex, 0, false, 0, false,
     kNoEnum, u""},  // SVG
    {u"dominant-baseline", TCSSProperty::cspDominantBaseline, TCSSPropertyType::cptEnum, 0, false,
     0, false, kNoEnum, u""},  // SVG
    {u"fill", TCSSProperty::cspFill, TCSSPropertyType::cptComplex, 0, false, 0, false, kNoEnum,
     u""},  // SVG
    {u"fill-opacity", TCSSProperty::cspFillOpacity, TCSSPropertyType::cptNumber, 0, true, 1, false,
     kNoEnum, u""},  // SVG
    {u"fill-rule", TCSSProperty::cspFillRule, TCSSPropertyType::cptEnum, 0, false, 0, false,
     kNoEnum, u""},  // SVG
    {u"stroke", TCSSProperty::cspStroke, TCSSPropertyType::cptComplex, 0, false, 0, false, kNoEnum,
     u""},  // SVG
    {u"stroke-width", TCSSProperty::cspStrokeWidth, TCSSPropertyType::cptLength, 0, false, 0, false,
     kNoEnum, u""},  // SVG
    {u"stroke-opacity", TCSSProperty::cspStrokeOpacity, TCSSPropertyType::cptNumber, 0, true, 1,
     false, kNoEnum, u""},  // SVG
    {u"stop-color", TCSSProperty::cspStopColor, TCSSPropertyType::cptColor, 0, false, 0, false,
     kNoEnum, u""},  // SVG
    {u"break-after", TCSSProperty::cspBreakAfter, TCSSPropertyType::cptEnum, 0, false, 0, false,
     EnumOf<TCSSBreakAfter>(), u"cba"},
    {u"stop-opacity", TCSSProperty::cspStopOpacity, TCSSPropertyType::cptNumber, 0, false, 1, false,
     kNoEnum, u""},  // SVG
    {u"stroke-dasharray", TCSSProperty::cspStrokeDasharray, TCSSPropertyType::cptComplex, 0, false,
     0, false, kNoEnum, u""},  // SVG
    {u"stroke-dashoffset", TCSSProperty::cspStrokeDashoffset, TCSSPropertyType::cptLength, 0, false,
     0, false, kNoEnum, u""},  // SVG
    {u"stroke-linejoin", TCSSProperty::cspStrokeLinejoin, TCSSPropertyType::cptEnum, 0, false, 0,
     false, kNoEnum, u""},  // SVG
    {u"stroke-linecap", TCSSProperty::cspStrokeLinecap, TCSSPropertyType::cptEnum, 0, false, 0,
     false, kNoEnum, u""},  // SVG
    {u"shape-rendering", TCSSProperty::cspShapeRendering, TCSSPropertyType::cptEnum, 0, false, 0,
     false, kNoEnum, u""},  // SVG
    {u"text-anchor", TCSSProperty::cspTextAnchor, TCSSPropertyType::cptEnum, 0, false, 0, false,
     kNoEnum, u""},  // SVG
    {u"white-space", TCSSProperty::cspWhiteSpace, TCSSPropertyType::cptEnum, 0, true, 0, true,
     EnumOf<TWhiteSpace>(), u"ws"},
    {u"zoom", TCSSProperty::cspZoom, TCSSPropertyType::cptNumber, 0, false, 1, true, kNoEnum, u""},
    {u"filter", TCSSProperty::cspFilter, TCSSPropertyType::cptComplex, 0, false, 0, false, kNoEnum,
     u""},
    {u"hyphens", TCSSProperty::cspHyphens, TCSSPropertyType::cptEnum, 0, true, 0, false,
     EnumOf<TCSSHyphens>(), u"ch"},
    {u"tab-stops", TCSSProperty::cspTabStops, TCSSPropertyType::cptComplex, 0, false, 0, false,
     kNoEnum, u""},
    {u"tab-interval", TCSSProperty::cspTabInterval, TCSSPropertyType::cptLength, 0, false, 0, false,
     kNoEnum, u""},
    {u"animation", TCSSProperty::cspAnimation, TCSSPropertyType::cptComplex, 0, false, 0, false,
     kNoEnum, u""},
    {u"animation-name", TCSSProperty::cspAnimationName, TCSSPropertyType::cptString, 0, false, 0,
     false, kNoEnum, u""},
    {u"animation-duration", TCSSProperty::cspAnimationDuration, TCSSPropertyType::cptNumber, 0,
     false, 0, false, kNoEnum, u""},
    {u"animation-timing-function", TCSSProperty::cspAnimationTimingFunction,
     TCSSPropertyType::cptEnum, 0, false, 0, false, EnumOf<TCSSTiming>(), u"tm"},
    {u"clear", TCSSProperty::cspClear, TCSSPropertyType::cptString, 0, false, 0, false, kNoEnum,
     u""},
    {u"counter-reset", TCSSProperty::cspCounterReset, TCSSPropertyType::cptComplex, 0, false, 0,
     false, kNoEnum, u""},
    {u"counter-increment", TCSSProperty::cspCounterIncrement, TCSSPropertyType::cptString, 0, false,
     0, false, kNoEnum, u""},
    {u"transition-duration", TCSSProperty::cspTransitionDuration, TCSSPropertyType::cptNumber, 0,
     false, 0, false, kNoEnum, u""},
    {u"word-spacing", TCSSProperty::cspWordSpacing, TCSSPropertyType::cptLength, 2, false, 0, true,
     kNoEnum, u""},
    {u"list-style-position", TCSSProperty::cspListStylePosition, TCSSPropertyType::cptEnum, 0, true,
     0, true, EnumOf<TCSSListStylePosition>(), u"lsp"},
    {u"mask-image", TCSSProperty::cspMaskImage, TCSSPropertyType::cptComplex, 0, false, 0, false,
     kNoEnum, u""},
    {u"outline", TCSSProperty::cspOutline, TCSSPropertyType::cptComplex, 0, false, 0, false,
     kNoEnum, u""},
    {u"outline-color", TCSSProperty::cspOutlineColor, TCSSPropertyType::cptColor, 0, false, 0,
     false, kNoEnum, u""},
    {u"outline-style", TCSSProperty::cspOutlineStyle, TCSSPropertyType::cptEnum, 0, false, 0, false,
     EnumOf<TLineStyle>(), u"ls"},
    {u"outline-width", TCSSProperty::cspOutlineWidth, TCSSPropertyType::cptLength, 0, false, 0,
     false, kNoEnum, u""},
    {u"outline-offset", TCSSProperty::cspOutlineOffset, TCSSPropertyType::cptLength, 0, false, 0,
     false, kNoEnum, u""},
    {u"font-feature-settings", TCSSProperty::cspFontFeatureSettings, TCSSPropertyType::cptComplex,
     0, true, 0, false, kNoEnum, u""},
    {u"font-kerning", TCSSProperty::cspFontKerning, TCSSPropertyType::cptEnum, 0, false, 0, false,
     EnumOf<TFontKerningMode>(), u"km"},
    {u"row-gap", TCSSProperty::cspRowGap, TCSSPropertyType::cptLength, 0, false, 0, true, kNoEnum,
     u""},
    {u"gap", TCSSProperty::cspGap, TCSSPropertyType::cptLength, 0, false, 0, true, kNoEnum, u""},
    {u"columns", TCSSProperty::cspColumns, TCSSPropertyType::cptComplex, 0, false, 0, true, kNoEnum,
     u""},
    {u"order", TCSSProperty::cspOrder, TCSSPropertyType::cptNumber, 0, false, 0, true, kNoEnum,
     u""},
};

// Pairs a shorthand with its longhands by name, since the records do not exist yet when this is
// built. The initializer_list does not own its strings: the backing arrays live as long as
// kShorthands because the rows are brace-initialised in place at namespace scope. A row made
// inside a function and copied out would point at dead storage.
struct TShorthandRow {
  StringView Name;
  std::initializer_list<StringView> Longhands;
};

// The four-sided entries run top, right, bottom, left, the order in which CSS assigns one to four
// values, and border-radius runs clockwise from the top left corner, unlike its rows above.
// Entries nest: border leads to border-color, border-style and border-width, each with four
// longhands of its own, so a full expansion has to follow SubProps again. Every name here must be
// in kRows and must not be an SVG one, because the links are made before those are registered.
const TShorthandRow kShorthands[] = {
    {u"font", {u"font-style", u"font-weight", u"font-size", u"font-family"}},
    {u"margin", {u"margin-top", u"margin-right", u"margin-bottom", u"margin-left"}},
    {u"padding", {u"padding-top", u"padding-right", u"padding-bottom", u"padding-left"}},
    {u"text-decoration",
     {u"text-decoration-line", u"text-decoration-color", u"text-decoration-style"}},
    {u"border", {u"border-color", u"border-style", u"border-width"}},
    {u"border-radius",
     {u"border-top-left-radius", u"border-top-right-radius", u"border-bottom-right-radius",
      u"border-bottom-left-radius"}},
    {u"border-color",
     {u"border-top-color", u"border-right-color", u"border-bottom-color", u"border-left-color"}},
    {u"border-width",
     {u"border-top-width", u"border-right-width", u"border-bottom-width", u"border-left-width"}},
    {u"border-style",
     {u"border-top-style", u"border-right-style", u"border-bottom-style", u"border-left-style"}},
    {u"flex", {u"flex-grow", u"flex-shrink", u"flex-basis"}},
    {u"list-style", {u"list-style-type"}},
    {u"overflow", {u"overflow-x", u"overflow-y"}},
    {u"gap", {u"row-gap", u"column-gap"}},
    {u"columns", {u"column-width", u"column-count"}},
    {u"background-position", {u"background-position-x", u"background-position-y"}},
    {u"outline", {u"outline-style", u"outline-color", u"outline-width"}},
};

// Used by both registration passes, once negated, so each row goes in by exactly one of them.
bool IsSVGProp(TCSSProperty p) {
  const int i = int(p);
  // Both ends are inclusive. Ids 132 (stop-color) and 134 (stop-opacity) belong, while 133
  // (break-after) sits between them and is an ordinary property. The bounds are plain numbers, so
  // inserting an id before 140 means adjusting them, or an SVG property would be registered early
  // and a common one held back.
  return (i >= 124 && i <= 132) || (i >= 134 && i <= 140);
}

// Turns one constant row into a record. The names are attached afterwards because
// RegisterCSSProperty has no parameters for them; another caller that needs keywords has to call
// SetEnum on the returned record itself.
void RegisterRow(const TPropRow& r) {
  TCSSPropRec* rec = RegisterCSSProperty(r.Name, r.Prop, r.PropType, r.PropParent, r.Inherited,
                                         r.DefaultValue, r.NeedRecalc);
  if (!r.EnumType.empty()) rec->SetEnum(r.EnumPrefix, r.EnumType);
}

}  // namespace

namespace {

// The box-alignment keywords pages write for the flex values: "start" and
// "end" (and "left", "right", "self-start", "self-end") are the flex edges of a
// left-to-right row; "space-evenly" is the room shared equally before, between
// and after the items, which is how the flex layout shares space-around. -1: no
// alias.
int32_t AlignmentAlias(TCSSProperty Prop, StringView Keyword) {
  using JC = TCSSJustifyContent;
  using AI = TCSSAlignItems;
  struct TAlias {
    StringView Word;
    int32_t Value;
  };
  // Besides the edges, "normal" counts as flex-start here but is missing from kAlign, so for
  // align-items it goes on to the ordinary name lookup.
  static constexpr TAlias kJustify[] = {
      {u"start", int32_t(JC::jcFlexStart)},  {u"left", int32_t(JC::jcFlexStart)},
      {u"normal", int32_t(JC::jcFlexStart)}, {u"end", int32_t(JC::jcFlexEnd)},
      {u"right", int32_t(JC::jcFlexEnd)},    {u"space-evenly", int32_t(JC::jcSpaceAround)}};
  // "first baseline" holds a space: it matches only when the caller passes both words as one
  // keyword with a single space between them.
  static constexpr TAlias kAlign[] = {{u"start", int32_t(AI::aiFlexStart)},
                                      {u"self-start", int32_t(AI::aiFlexStart)},
                                      {u"end", int32_t(AI::aiFlexEnd)},
                                      {u"self-end", int32_t(AI::aiFlexEnd)},
                                      {u"first baseline", int32_t(AI::aiBaseLine)}};
  // Stays empty for the other properties, so the loop does nothing and they get -1.
  std::span<const TAlias> table;
  // The same word leads to different enums: "start" is jcFlexStart for justify-content but
  // aiFlexStart for align-items and align-self.
  if (Prop == TCSSProperty::cspJustifyContent)
    table = kJustify;
  else if (Prop == TCSSProperty::cspAlignItems || Prop == TCSSProperty::cspAlignSelf)
    table = kAlign;
  for (const TAlias& a : table)
    if (SameTextAscii(Keyword, a.Word)) return a.Value;
  // Below zero because 0 can be a real enum value; EnumValue therefore tests for >= 0.
  return -1;
}

}  // namespace

// Looks the longhand up among the records that exist now and silently skips a name it does not
// find, so the longhand must be registered first. Nothing checks for duplicates: a second call
// with the same name lists the property twice. Returning this allows chained calls.
TCSSPropRec* TCSSPropRec::AddSubProp(StringView AName) {
  if (TCSSPropRec* r = FindCSSProp(AName)) SubProps.push_back(r);
  return this;
}

// The prefix is copied, but the names are only viewed, so the array behind AEnum must outlive the
// record; the static tables from EnumOf do. A second call replaces both.
TCSSPropRec* TCSSPropRec::SetEnum(StringView APrefix, std::span<const StringView> AEnum) {
  EnumPrefix = String(APrefix);
  EnumType = AEnum;
  return this;
}

// Turns a keyword into the number of its enum value, or -1 when none fits. Special spellings come
// first, then the names. For justify-content, "space-evenly" is caught by the alias table and
// gives jcSpaceAround, while "flex-start" is no alias and is looked up with the prefix "jc". A
// caller has to test for a negative result before casting it to the enum.
int32_t TCSSPropRec::EnumValue(StringView Keyword) const {
  int32_t v = -1;
  // "wrap-reverse" does not spell its value's name (fwReverse). The flex layout wraps it like
  // "wrap" and does not reverse the order of the lines.
  if (Prop == TCSSProperty::cspFlexWrap && SameTextAscii(Keyword, u"wrap-reverse"))
    return int32_t(TCSSFlexWrap::fwReverse);
  // Runs before the name lookup, so an alias wins should the enum also have a value spelt like it.
  if (const int32_t alias = AlignmentAlias(Prop, Keyword); alias >= 0) return alias;
  // The empty test comes first, so a record without names does not reach the conversion. The -1 is
  // returned explicitly, whatever a failed conversion leaves in v.
  if (EnumType.empty() || !StrToEnumValue(EnumPrefix, Keyword, EnumType, v)) return -1;
  return v;
}

TCSSPropTable* CSSProps() noexcept {
  return gProps.get();
}

// Returns a borrowed record, or null when the name is not registered or there is no table.
TCSSPropRec* FindCSSProp(StringView Name) noexcept {
  TCSSPropRec* r = nullptr;
  if (gProps) gProps->TryGetValue(Name, r);
  // The standard name of word-wrap, which is kept as its other name.
  if (!r && gProps && Name == u"overflow-wrap") gProps->TryGetValue(u"word-wrap", r);
  // For "overflow-wrap" this is the word-wrap record, so its Name reads "word-wrap" and both
  // spellings share one id.
  return r;
}

// For callers that need a record whatever the name. "unknown" is the first row and is registered
// at start-up, so the result is null only when the table is missing or lacks that row.
TCSSPropRec* CSSPropOrUnknown(StringView Name) noexcept {
  if (TCSSPropRec* r = FindCSSProp(Name)) return r;
  return FindCSSProp(u"unknown");
}

// Creates a record, gives it to the table and enters it in the id index. Prop indexes gById
// directly, so it must be below kCSSPropertyCount. The returned pointer is borrowed; RegisterRow
// uses it to attach the keywords.
TCSSPropRec* RegisterCSSProperty(StringView Name, TCSSProperty Prop, TCSSPropertyType PropType,
                                 uint8_t PropParent, bool Inherited, float DefaultValue,
                                 bool NeedRecalc) {
  // Lets a registration come before InitCSSProperties without meeting a null table. Such a record
  // does not last, though, because InitCSSProperties replaces the table; a property meant to stay
  // is registered after it.
  if (!gProps) gProps = std::make_unique<TCSSPropTable>(511);
  auto rec = std::make_unique<TCSSPropRec>();
  rec->Name = String(Name);
  rec->Prop = Prop;
  rec->PropType = PropType;
  rec->PropParent = PropParent;
  rec->Inherited = Inherited;
  rec->DefaultValue = DefaultValue;
  rec->NeedRecalc = NeedRecalc;
  rec->Handler = CSSValueHandlerOf(Name);
  // Ownership passes to the table here and rec is empty afterwards, so the code goes on with the
  // returned pointer.
  TCSSPropRec* r = gProps->Add(std::move(rec));
  // The latest registration for an id takes the slot, so a second name registered under the same
  // id becomes what CSSPropById returns.
  gById[size_t(Prop)] = r;
  return r;
}

// A plain array read with no range check, so Prop must be a real id. The result is null for an id
// that has no record yet.
TCSSPropRec* CSSPropById(TCSSProperty Prop) noexcept {
  return gById[size_t(Prop)];
}

// Start-up in two passes, records and then links. Calling it again starts over: the old table and
// its records are destroyed, pointers handed out earlier are no longer valid, and the SVG rows
// must be registered anew.
void InitCSSProperties() {
  // Clears the index first, since the next step frees the records of an earlier table. Otherwise
  // the SVG slots, which this function does not refill, would keep pointing at freed records after
  // a second call.
  std::fill(std::begin(gById), std::end(gById), nullptr);
  gProps = std::make_unique<TCSSPropTable>(511);
  // Linking could not happen in this loop: font has id 20 but font-style has id 95, so AddSubProp
  // would not find it yet and would drop it without a word.
  for (const TPropRow& r : kRows)
    if (!IsSVGProp(r.Prop)) RegisterRow(r);
  // Shorthands get their longhands once all records stand.
  for (const TShorthandRow& s : kShorthands) {
    // Used without a null test, which holds as long as every kShorthands name is a non-SVG row of
    // kRows.
    TCSSPropRec* rec = FindCSSProp(s.Name);
    // font gets four sub-properties in the order style, weight, size, family; list-style gets just
    // list-style-type. Shorthands absent from kShorthands, such as background, animation and
    // border-top, get no links here.
    for (StringView l : s.Longhands) rec->AddSubProp(l);
  }
}

// Must run after InitCSSProperties, which would otherwise throw these records away with the old
// table. It adds 16 rows, ids 124 to 132 and 134 to 140, and links no shorthands, as kShorthands
// names none of them. Until then CSSPropOrUnknown gives the "unknown" record for a name such as
// "fill".
void RegisterSVGCSSProperties() {
  for (const TPropRow& r : kRows)
    if (IsSVGProp(r.Prop)) RegisterRow(r);
}

// Frees all records at once. Afterwards the lookups by name return null, and record pointers held
// elsewhere must not be used.
void DoneCSSProperties() {
  gProps.reset();
}

}  // namespace ht
