// The CSS property table: one record per property the engine understands, found
// by its CSS name. A record says how a declared value is prepared (its value kind),
// what a percentage refers to, whether the property inherits, its number when not
// declared, whether a change needs a new layout, the longhands of a shorthand and
// the keyword enumeration of a keyword property.
//
// The table is filled once by InitCSSProperties (the engine's start-up) and only
// read afterwards; the SVG support adds its presentation properties through
// RegisterSVGCSSProperties at its own start-up. Records are referenced by pointer
// from prepared declarations, so nothing may use them after DoneCSSProperties.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/base/enum_names.h"
#include "core/base/enum_set.h"
#include "core/base/string.h"
#include "core/containers/dictionary.h"

namespace ht {

// The property ids, 0 to 164.
enum class TCSSProperty : uint8_t {
  cspUnknown,
  cspDisplay,
  cspFloat,
  cspPage,
  cspPointerEvents,
  cspSize,
  cspPosition,
  cspColumnRule,
  cspColumnGap,
  cspColumnWidth,
  cspColumnCount,
  cspTransition,
  cspTransitionDelay,
  cspContentEditable,
  cspAppearance,
  cspMinWidth,
  cspMaxWidth,
  cspMinHeight,
  cspMaxHeight,
  cspLineHeight,
  cspFont,
  cspFontFamily,
  cspTextIndent,
  cspLetterSpacing,
  cspBorderSpacing,
  cspLeft,
  cspTop,
  cspRight,
  cspBottom,
  cspMarginLeft,
  cspMarginTop,
  cspMarginRight,
  cspMarginBottom,
  cspMargin,
  cspPaddingLeft,
  cspPaddingTop,
  cspPaddingRight,
  cspPaddingBottom,
  cspPadding,
  cspWidth,
  cspHeight,
  cspTableLayout,
  cspTextOverflow,
  cspDraggable,
  cspColor,
  cspTextDecorationColor,
  cspTextDecorationStyle,
  cspTextDecorationLine,
  cspTextDecoration,
  cspPageBreakBefore,
  cspPageBreakAfter,
  cspPageBreakInside,
  cspResize,
  cspBoxReflect,
  cspBorder,
  cspBorderRadius,
  cspBorderTopLeftradius,
  cspBorderTopRightRadius,
  cspBorderBottomLeftRadius,
  cspBorderBottomRightRadius,
  cspBorderColor,
  cspBorderTopColor,
  cspBorderRightColor,
  cspBorderBottomColor,
  cspBorderLeftColor,
  cspBorderWidth,
  cspBorderTopWidth,
  cspBorderRightWidth,
  cspBorderBottomWidth,
  cspBorderLeftWidth,
  cspBorderStyle,
  cspBorderTopStyle,
  cspBorderRightStyle,
  cspBorderBottomStyle,
  cspBorderLeftStyle,
  cspBorderTop,
  cspBorderRight,
  cspBorderBottom,
  cspBorderLeft,
  cspBoxShadow,
  cspTextShadow,
  cspFlexDirection,
  cspJustifyContent,
  cspAlignItems,
  cspAlignSelf,
  cspFlexBasis,
  cspFlexGrow,
  cspFlexShrink,
  cspFlexWrap,
  cspFlex,
  cspTextTransform,
  cspCursor,
  cspBorderCollapse,
  cspTextAlign,
  cspFontSize,
  cspFontStyle,
  cspFontWeight,
  cspOpacity,
  cspListStyleType,
  cspListStyle,
  cspBoxSizing,
  cspVerticalAlign,
  cspOverflowX,
  cspOverflowY,
  cspOverflow,
  cspBackground,
  cspBackgroundColor,
  cspBackgroundImage,
  cspBackgroundPositionX,
  cspbackgroundPositionY,
  cspBackgroundPosition,
  cspBackgroundRepeat,
  cspBackgroundAttachment,
  cspBackgroundOrigin,
  cspBackgroundSize,
  cspWritingMode,
  cspContent,
  cspTransform,
  cspTransformOrigin,
  cspVisibility,
  cspZIndex,
  cspDirection,
  cspWordWrap,
  cspWordBreak,
  cspClipPath,
  cspDominantBaseline,
  cspFill,
  cspFillOpacity,
  cspFillRule,
  cspStroke,
  cspStrokeWidth,
  cspStrokeOpacity,
  cspStopColor,
  cspBreakAfter,
  cspStopOpacity,
  cspStrokeDasharray,
  cspStrokeDashoffset,
  cspStrokeLinejoin,
  cspStrokeLinecap,
  cspShapeRendering,
  cspTextAnchor,
  cspWhiteSpace,
  cspZoom,
  cspFilter,
  cspHyphens,
  cspTabStops,
  cspTabInterval,
  cspAnimation,
  cspAnimationName,
  cspAnimationDuration,
  cspAnimationTimingFunction,
  cspClear,
  cspCounterReset,
  cspCounterIncrement,
  cspTransitionDuration,
  cspWordSpacing,
  cspListStylePosition,
  cspMaskImage,
  cspOutline,
  cspOutlineColor,
  cspOutlineStyle,
  cspOutlineWidth,
  cspOutlineOffset,
  cspFontFeatureSettings,
  cspFontKerning,
  cspRowGap,
  cspGap,
  cspColumns,
  cspOrder,
};
inline constexpr int kCSSPropertyCount = 169;
using TCSSproperties = EnumSet<TCSSProperty, 256>;

// How a declared value is prepared and kept.
enum class TCSSPropertyType : uint8_t {
  cptLength,
  cptNumber,
  cptColor,
  cptString,
  cptEnum,
  cptComplex
};

// What a percentage is taken of (PropParent).
inline constexpr uint8_t kParentInnerWidth = 0;
inline constexpr uint8_t kParentInnerHeight = 1;
inline constexpr uint8_t kParentFontSize = 2;
inline constexpr uint8_t kParentContainerWidth = 3;
inline constexpr uint8_t kParentContainerHeight = 4;

// Which apply-function of the computed style takes a declaration of a property.
enum class TCSSValueHandler : uint8_t {
  vhNone,
  vhGeneric,
  vhBackground,
  vhDisplay,
  vhFontWeight,
  vhWhiteSpace
};
// The handler of a property name.
TCSSValueHandler CSSValueHandlerOf(StringView Name);

class TCSSPropRec {
 public:
  String Name;  // lower case, hyphenated; the table key
  TCSSProperty Prop = TCSSProperty::cspUnknown;
  TCSSPropertyType PropType = TCSSPropertyType::cptNumber;
  uint8_t PropParent = 0;
  bool Inherited = false;
  float DefaultValue = 0;
  bool NeedRecalc = false;
  // Longhands of a shorthand, in the order a value list is distributed over them.
  std::vector<TCSSPropRec*> SubProps;
  // Value names of the keyword enumeration in ordinal order; empty for none.
  std::span<const StringView> EnumType;
  String EnumPrefix;
  // The apply-function its declarations carry (from its name).
  TCSSValueHandler Handler = TCSSValueHandler::vhNone;

  // Appends the registered record Name to SubProps (skipped when not registered).
  TCSSPropRec* AddSubProp(StringView AName);
  TCSSPropRec* SetEnum(StringView APrefix, std::span<const StringView> AEnum);
  // The ordinal the keyword names in EnumType, or -1.
  int32_t EnumValue(StringView Keyword) const;
};

using TCSSPropTable =
    THtObjectDictionary<TCSSPropRec, THtMemberKey<TCSSPropRec, &TCSSPropRec::Name>, true>;

// The process-wide table; null before InitCSSProperties and after DoneCSSProperties.
TCSSPropTable* CSSProps() noexcept;
// Exact, case-sensitive lookup; nullptr when unknown (or before start-up).
TCSSPropRec* FindCSSProp(StringView Name) noexcept;
// The record of a property id; nullptr when not registered.
TCSSPropRec* CSSPropById(TCSSProperty Prop) noexcept;
// The record of Name, or the record "unknown" (id 0).
TCSSPropRec* CSSPropOrUnknown(StringView Name) noexcept;

// Creates the table and registers the engine's 149 records.
void InitCSSProperties();
// Frees the table and every record.
void DoneCSSProperties();
// Registers one record (replacing and freeing an earlier record of the name).
TCSSPropRec* RegisterCSSProperty(StringView Name, TCSSProperty Prop, TCSSPropertyType PropType,
                                 uint8_t PropParent, bool Inherited, float DefaultValue,
                                 bool NeedRecalc);
// The SVG support's start-up: registers the 16 SVG presentation properties.
void RegisterSVGCSSProperties();

}  // namespace ht

HT_ENUM_NAMES(
    ht::TCSSProperty, u"cspUnknown", u"cspDisplay", u"cspFloat", u"cspPage", u"cspPointerEvents",
    u"cspSize", u"cspPosition", u"cspColumnRule", u"cspColumnGap", u"cspColumnWidth",
    u"cspColumnCount", u"cspTransition", u"cspTransitionDelay", u"cspContentEditable",
    u"cspAppearance", u"cspMinWidth", u"cspMaxWidth", u"cspMinHeight", u"cspMaxHeight",
    u"cspLineHeight", u"cspFont", u"cspFontFamily", u"cspTextIndent", u"cspLetterSpacing",
    u"cspBorderSpacing", u"cspLeft", u"cspTop", u"cspRight", u"cspBottom", u"cspMarginLeft",
    u"cspMarginTop", u"cspMarginRight", u"cspMarginBottom", u"cspMargin", u"cspPaddingLeft",
    u"cspPaddingTop", u"cspPaddingRight", u"cspPaddingBottom", u"cspPadding", u"cspWidth",
    u"cspHeight", u"cspTableLayout", u"cspTextOverflow", u"cspDraggable", u"cspColor",
    u"cspTextDecorationColor", u"cspTextDecorationStyle", u"cspTextDecorationLine",
    u"cspTextDecoration", u"cspPageBreakBefore", u"cspPageBreakAfter", u"cspPageBreakInside",
    u"cspResize", u"cspBoxReflect", u"cspBorder", u"cspBorderRadius", u"cspBorderTopLeftradius",
    u"cspBorderTopRightRadius", u"cspBorderBottomLeftRadius", u"cspBorderBottomRightRadius",
    u"cspBorderColor", u"cspBorderTopColor", u"cspBorderRightColor", u"cspBorderBottomColor",
    u"cspBorderLeftColor", u"cspBorderWidth", u"cspBorderTopWidth", u"cspBorderRightWidth",
    u"cspBorderBottomWidth", u"cspBorderLeftWidth", u"cspBorderStyle", u"cspBorderTopStyle",
    u"cspBorderRightStyle", u"cspBorderBottomStyle", u"cspBorderLeftStyle", u"cspBorderTop",
    u"cspBorderRight", u"cspBorderBottom", u"cspBorderLeft", u"cspBoxShadow", u"cspTextShadow",
    u"cspFlexDirection", u"cspJustifyContent", u"cspAlignItems", u"cspAlignSelf", u"cspFlexBasis",
    u"cspFlexGrow", u"cspFlexShrink", u"cspFlexWrap", u"cspFlex", u"cspTextTransform", u"cspCursor",
    u"cspBorderCollapse", u"cspTextAlign", u"cspFontSize", u"cspFontStyle", u"cspFontWeight",
    u"cspOpacity", u"cspListStyleType", u"cspListStyle", u"cspBoxSizing", u"cspVerticalAlign",
    u"cspOverflowX", u"cspOverflowY", u"cspOverflow", u"cspBackground", u"cspBackgroundColor",
    u"cspBackgroundImage", u"cspBackgroundPositionX", u"cspbackgroundPositionY",
    u"cspBackgroundPosition", u"cspBackgroundRepeat", u"cspBackgroundAttachment",
    u"cspBackgroundOrigin", u"cspBackgroundSize", u"cspWritingMode", u"cspContent", u"cspTransform",
    u"cspTransformOrigin", u"cspVisibility", u"cspZIndex", u"cspDirection", u"cspWordWrap",
    u"cspWordBreak", u"cspClipPath", u"cspDominantBaseline", u"cspFill", u"cspFillOpacity",
    u"cspFillRule", u"cspStroke", u"cspStrokeWidth", u"cspStrokeOpacity", u"cspStopColor",
    u"cspBreakAfter", u"cspStopOpacity", u"cspStrokeDasharray", u"cspStrokeDashoffset",
    u"cspStrokeLinejoin", u"cspStrokeLinecap", u"cspShapeRendering", u"cspTextAnchor",
    u"cspWhiteSpace", u"cspZoom", u"cspFilter", u"cspHyphens", u"cspTabStops", u"cspTabInterval",
    u"cspAnimation", u"cspAnimationName", u"cspAnimationDuration", u"cspAnimationTimingFunction",
    u"cspClear", u"cspCounterReset", u"cspCounterIncrement", u"cspTransitionDuration",
    u"cspWordSpacing", u"cspListStylePosition", u"cspMaskImage", u"cspOutline", u"cspOutlineColor",
    u"cspOutlineStyle", u"cspOutlineWidth", u"cspOutlineOffset", u"cspFontFeatureSettings",
    u"cspFontKerning", u"cspRowGap", u"cspGap", u"cspColumns", u"cspOrder");
