// Keyword enumerations of the CSS engine. Their member names are the keyword
// vocabulary: a CSS keyword names a member when the enumeration's prefix plus the
// keyword without its hyphens equals the member's name, letter case ignored
// ("inline-block" with the prefix "ds" names dsInlineBlock). The ordinals are what
// prepared declaration values hold.
#pragma once

#include <cstdint>

#include "core/base/enum_names.h"

namespace ht {

// The unit of a CSS number (px, %, em, ...; muNone for a plain number).
enum class TMeasureUnit : uint8_t {
  // Ordinal 0 is pixels, not the absence of a unit. A plain number has to be marked muNone, as
  // LineHeight does for a factor.
  muPX,
  muPercent,
  muIN,
  muMM,
  muPt,
  muCM,
  // em, ex and ch depend on the font of an element, so KeepInheritedLength turns them into pixels
  // at the element that declares them. A new unit of that kind has to be added to its test.
  muEM,
  muEX,
  muPC,
  // Milliseconds, seconds and degrees share this enumeration with the lengths, though they measure
  // time and angle.
  muMS,
  muS,
  // Refers to the root element's font, which is the same for every heir, so it needs no fixing
  // when it is inherited.
  muREM,
  muVW,
  muVH,
  muDeg,
  // The advance of "0" in the element's font.
  muCH,
  muNone
};

// The style getters test for dsInline exactly, so dsInlineBlock, dsInlineFlex and dsInlineTable
// count as not inline when line height and vertical alignment are looked up.
enum class TDisplayStyle : uint8_t {
  dsInline,
  dsBlock,
  dsInlineBlock,
  dsNone,
  dsTable,
  dsTableRow,
  dsTableRowGroup,
  dsTableCell,
  dsListItem,
  dsFlex,
  dsInlineFlex,
  dsInlineTable
};
// The first member is what an undeclared property reads as, because the getter passes 0 as its
// default. Putting another member first would change that default, here and in most enumerations
// below.
enum class TFloat : uint8_t { fNone, fLeft, fRight, fFootNote };
enum class TCSSPointerEvents : uint8_t { peAuto, peNone };
enum class TElementPosition : uint8_t {
  epStatic,
  epRelative,
  epAbsolute,
  epFixed,
  // The position value that carries a name, which RunningBlock reads from the later tokens of the
  // declaration.
  epRunning,
  epSticky
};
enum class TCSSAppearance : uint8_t { caNone, caButton, caCheckbox, caRadio };
enum class TCSSTableLayout : uint8_t { tlAuto, tlFixed };
enum class TCSSTextOverflow : uint8_t { toClip, toEllipsis };
// An undeclared draggable reads as dgFalse and not as dgAuto, since the getter's default is 0.
enum class TCSSDraggable : uint8_t { dgFalse, dgTrue, dgAuto };
enum class TCSSTextDecorationStyle : uint8_t { tsSolid, tsDouble, tsDotted, tsDashed, tsWavy };
// The last member is the upper limit in TextDecorationLine; a line kind added after tlLineThrough
// would read as none until that check is changed. The prefix is shared with TCSSTableLayout, which
// is harmless because the enumerations are scoped.
enum class TCSSTextDecorationLine : uint8_t { tlNone, tlUnderline, tlOverLine, tlLineThrough };
// Shared by the break-before, break-after and break-inside getters of the page-break properties;
// BreakAfter has the longer TCSSBreakAfter instead.
enum class TCSSPageBreak : uint8_t { pbAuto, pbAlways, pbAvoid, pbLeft, pbRight };
enum class TElementResize : uint8_t { erNone, erBoth, erHorizontal, erVertical };
enum class TLineStyle : uint8_t {
  lsNone,
  lsHidden,
  lsSolid,
  lsDotted,
  lsDashed,
  lsDouble,
  lsGroove,
  lsRidge,
  lsInset,
  lsOutset
};
enum class TCSSFlexDirection : uint8_t { fdRow, fdRowReverse, fdColumn, fdColumnReverse };
enum class TCSSJustifyContent : uint8_t {
  jcFlexStart,
  jcFlexEnd,
  jcCenter,
  jcSpaceBetween,
  jcSpaceAround
};
// Serves both align-items and align-self. The two differ in their default: aiNormal for the
// container's property, aiInherit for the item's.
enum class TCSSAlignItems : uint8_t {
  aiNormal,
  aiFlexStart,
  aiFlexEnd,
  aiCenter,
  aiStretch,
  aiBaseLine,
  aiInherit
};
enum class TCSSFlexWrap : uint8_t { fwNowrap, fwWrap, fwReverse };
enum class TCSSTextTransform : uint8_t { cttNone, cttLowerCase, cttUpperCase, cttCapitalize };
enum class TCSSCursor : uint8_t {
  ecAuto,
  ecCrossHair,
  ecDefault,
  ecPointer,
  ecText,
  ecHelp,
  // The resize cursors follow the naming rule: "w-resize" loses its hyphen and gets the prefix,
  // which gives ecWResize.
  ecWResize,
  ecEResize,
  ecNResize,
  ecSResize
};
enum class TBorderCollapse : uint8_t { bcSeparate, bcCollapse };
// Ordinal 0 is inherit here, so 0 is no usable default. ReadTextAlign skips it and goes on to the
// parent, and it uses thXRight as the highest valid ordinal, so that member has to stay last.
enum class THAlign : uint8_t {
  thInherit,
  thStart,
  thEnd,
  thLeft,
  thRight,
  thCenter,
  thJustify,
  // The legacy counterpart of thCenter; like thXRight it is not handed down into a table.
  thXCenter,
  thXRight  // the legacy align=right: lines go right, block children too
};
enum class TCSSFontStyle : uint8_t { cfsNormal, cfsItalic, cfsOblique };
// The ordinal is not the weight: fw700 is 10. In CSS normal equals 400 and bold equals 700, yet
// they are separate members here, so code that compares weights has to treat each pair as equal.
enum class TCSSFontWeight : uint8_t {
  fwNormal,
  fwBold,
  fwLighter,
  fwBolder,
  fw100,
  fw200,
  fw300,
  fw400,
  fw500,
  fw600,
  fw700,
  fw800,
  fw900
};
// The usual bullet, lstDisk, is not the first member, so ListStyleType names it as the default
// instead of passing 0.
enum class TListStyleType : uint8_t {
  lstCircle,
  lstNone,
  lstDisk,
  lstSquare,
  lstDecimal,
  lstLowerAlpha,
  lstUpperAlpha,
  // CSS numbers the latin and alpha styles alike, but they have ordinals of their own, so a switch
  // needs both cases.
  lstLowerLatin,
  lstUpperLatin,
  lstLowerRoman,
  lstUpperRoman
};
enum class TBoxSizing : uint8_t { bsContentbox, bsBorderbox, bsPaddingbox };
// ReadVerticalAlign takes vaTextBottom as the highest valid ordinal, and anything above it as the
// baseline. Only vaSub and vaSuper pass from an inline ancestor to elements without a declaration.
enum class TVAlign : uint8_t {
  vaBaseLine,
  vaTop,
  vaBottom,
  vaMiddle,
  vaSub,
  vaSuper,
  vaTextTop,
  vaTextBottom
};
// eoAuto is the upper limit in OverflowX and OverflowY, so a member added after it would read as
// visible there.
enum class TElementOverflow : uint8_t { eoVisible, eoHidden, eoScroll, eoAuto };
enum class TBackgroundRepeat : uint8_t { brRepeat, brRepeatX, brRepeatY, brNoRepeat };
enum class TBackgroundAttachment : uint8_t { baScroll, baFixed };
// The padding box comes first because it is the initial origin in CSS, whereas box-sizing starts
// from the content box.
enum class TBackgroundOrigin : uint8_t { boPaddingBox, boBorderBox, boContentBox };
enum class TCSSWritingMode : uint8_t {
  wmHorizontalTB,
  wmVerticalRL,
  wmVerticalLR,
  wmSidewaysRL,
  wmSidewaysLR
};
enum class TCSSVisibility : uint8_t { cvVisible, cvHidden };
enum class TCSSDirection : uint8_t { cdLTR, cdRTL };
enum class TCSSWordWrap : uint8_t { wwNormal, wwBreakWord, wwAnywhere };
// The style keeps this ordinal plus one in a byte, with 0 for not yet read.
enum class TCSSWordBreak : uint8_t { wbNormal, wbBreakWord, wbBreakAll, wbKeepAll, wbHyphens };
enum class TCSSBreakAfter : uint8_t {
  cbaAuto,
  cbaAvoid,
  cbaAlways,
  cbaAll,
  cbaAvoidPage,
  cbaPage,
  cbaLeft,
  cbaRight,
  cbaRecto,
  cbaVerso,
  cbaAvoidColumn,
  cbaColumn,
  cbaAvoidRegion,
  cbaRegion
};
enum class TWhiteSpace : uint8_t { wsNormal, wsNowrap, wsPre, wsPreLine, wsPreWrap };
// Undeclared hyphens read as chNone, the first member, and not as chManual.
enum class TCSSHyphens : uint8_t { chNone, chManual, chAuto };
enum class TCSSTiming : uint8_t { tmEase, tmEaseIn, tmEaseOut, tmEaseInOut, tmLinear };
enum class TCSSListStylePosition : uint8_t { lspOutside, lspInside };
enum class TFontKerningMode : uint8_t { kmAuto, kmNormal, kmNone };

}  // namespace ht

// The names stand in the order of the members. A member inserted above has to be inserted at the
// same place in its list, or the names after it no longer fit their ordinals. The lists are
// outside the namespace, hence the ht:: before each type.
HT_ENUM_NAMES(ht::TDisplayStyle, u"dsInline", u"dsBlock", u"dsInlineBlock", u"dsNone", u"dsTable",
              u"dsTableRow", u"dsTableRowGroup", u"dsTableCell", u"dsListItem", u"dsFlex",
              u"dsInlineFlex", u"dsInlineTable");
HT_ENUM_NAMES(ht::TFloat, u"fNone", u"fLeft", u"fRight", u"fFootNote");
HT_ENUM_NAMES(ht::TCSSPointerEvents, u"peAuto", u"peNone");
HT_ENUM_NAMES(ht::TElementPosition, u"epStatic", u"epRelative", u"epAbsolute", u"epFixed",
              u"epRunning", u"epSticky");
HT_ENUM_NAMES(ht::TCSSAppearance, u"caNone", u"caButton", u"caCheckbox", u"caRadio");
HT_ENUM_NAMES(ht::TCSSTableLayout, u"tlAuto", u"tlFixed");
HT_ENUM_NAMES(ht::TCSSTextOverflow, u"toClip", u"toEllipsis");
HT_ENUM_NAMES(ht::TCSSDraggable, u"dgFalse", u"dgTrue", u"dgAuto");
HT_ENUM_NAMES(ht::TCSSTextDecorationStyle, u"tsSolid", u"tsDouble", u"tsDotted", u"tsDashed",
              u"tsWavy");
HT_ENUM_NAMES(ht::TCSSTextDecorationLine, u"tlNone", u"tlUnderline", u"tlOverLine",
              u"tlLineThrough");
HT_ENUM_NAMES(ht::TCSSPageBreak, u"pbAuto", u"pbAlways", u"pbAvoid", u"pbLeft", u"pbRight");
HT_ENUM_NAMES(ht::TElementResize, u"erNone", u"erBoth", u"erHorizontal", u"erVertical");
HT_ENUM_NAMES(ht::TLineStyle, u"lsNone", u"lsHidden", u"lsSolid", u"lsDotted", u"lsDashed",
              u"lsDouble", u"lsGroove", u"lsRidge", u"lsInset", u"lsOutset");
HT_ENUM_NAMES(ht::TCSSFlexDirection, u"fdRow", u"fdRowReverse", u"fdColumn", u"fdColumnReverse");
HT_ENUM_NAMES(ht::TCSSJustifyContent, u"jcFlexStart", u"jcFlexEnd", u"jcCenter", u"jcSpaceBetween",
              u"jcSpaceAround");
HT_ENUM_NAMES(ht::TCSSAlignItems, u"aiNormal", u"aiFlexStart", u"aiFlexEnd", u"aiCenter",
              u"aiStretch", u"aiBaseLine", u"aiInherit");
HT_ENUM_NAMES(ht::TCSSFlexWrap, u"fwNowrap", u"fwWrap", u"fwReverse");
HT_ENUM_NAMES(ht::TCSSTextTransform, u"cttNone", u"cttLowerCase", u"cttUpperCase",
              u"cttCapitalize");
HT_ENUM_NAMES(ht::TCSSCursor, u"ecAuto", u"ecCrossHair", u"ecDefault", u"ecPointer", u"ecText",
              u"ecHelp", u"ecWResize", u"ecEResize", u"ecNResize", u"ecSResize");
HT_ENUM_NAMES(ht::TBorderCollapse, u"bcSeparate", u"bcCollapse");
// Includes the two legacy members, which have no hyphenated CSS keyword of the usual kind.
HT_ENUM_NAMES(ht::THAlign, u"thInherit", u"thStart", u"thEnd", u"thLeft", u"thRight", u"thCenter",
              u"thJustify", u"thXCenter", u"thXRight");
HT_ENUM_NAMES(ht::TCSSFontStyle, u"cfsNormal", u"cfsItalic", u"cfsOblique");
HT_ENUM_NAMES(ht::TCSSFontWeight, u"fwNormal", u"fwBold", u"fwLighter", u"fwBolder", u"fw100",
              u"fw200", u"fw300", u"fw400", u"fw500", u"fw600", u"fw700", u"fw800", u"fw900");
HT_ENUM_NAMES(ht::TListStyleType, u"lstCircle", u"lstNone", u"lstDisk", u"lstSquare", u"lstDecimal",
              u"lstLowerAlpha", u"lstUpperAlpha", u"lstLowerLatin", u"lstUpperLatin",
              u"lstLowerRoman", u"lstUpperRoman");
HT_ENUM_NAMES(ht::TBoxSizing, u"bsContentbox", u"bsBorderbox", u"bsPaddingbox");
HT_ENUM_NAMES(ht::TVAlign, u"vaBaseLine", u"vaTop", u"vaBottom", u"vaMiddle", u"vaSub", u"vaSuper",
              u"vaTextTop", u"vaTextBottom");
HT_ENUM_NAMES(ht::TElementOverflow, u"eoVisible", u"eoHidden", u"eoScroll", u"eoAuto");
HT_ENUM_NAMES(ht::TBackgroundRepeat, u"brRepeat", u"brRepeatX", u"brRepeatY", u"brNoRepeat");
HT_ENUM_NAMES(ht::TBackgroundAttachment, u"baScroll", u"baFixed");
HT_ENUM_NAMES(ht::TBackgroundOrigin, u"boPaddingBox", u"boBorderBox", u"boContentBox");
HT_ENUM_NAMES(ht::TCSSWritingMode, u"wmHorizontalTB", u"wmVerticalRL", u"wmVerticalLR",
              u"wmSidewaysRL", u"wmSidewaysLR");
HT_ENUM_NAMES(ht::TCSSVisibility, u"cvVisible", u"cvHidden");
HT_ENUM_NAMES(ht::TCSSDirection, u"cdLTR", u"cdRTL");
HT_ENUM_NAMES(ht::TCSSWordWrap, u"wwNormal", u"wwBreakWord", u"wwAnywhere");
HT_ENUM_NAMES(ht::TCSSWordBreak, u"wbNormal", u"wbBreakWord", u"wbBreakAll", u"wbKeepAll",
              u"wbHyphens");
HT_ENUM_NAMES(ht::TCSSBreakAfter, u"cbaAuto", u"cbaAvoid", u"cbaAlways", u"cbaAll", u"cbaAvoidPage",
              u"cbaPage", u"cbaLeft", u"cbaRight", u"cbaRecto", u"cbaVerso", u"cbaAvoidColumn",
              u"cbaColumn", u"cbaAvoidRegion", u"cbaRegion");
HT_ENUM_NAMES(ht::TWhiteSpace, u"wsNormal", u"wsNowrap", u"wsPre", u"wsPreLine", u"wsPreWrap");
HT_ENUM_NAMES(ht::TCSSHyphens, u"chNone", u"chManual", u"chAuto");
HT_ENUM_NAMES(ht::TCSSTiming, u"tmEase", u"tmEaseIn", u"tmEaseOut", u"tmEaseInOut", u"tmLinear");
HT_ENUM_NAMES(ht::TCSSListStylePosition, u"lspOutside", u"lspInside");
HT_ENUM_NAMES(ht::TFontKerningMode, u"kmAuto", u"kmNormal", u"kmNone");
// The unit list also follows the declaration order, with muCH just before muNone at the end.
HT_ENUM_NAMES(ht::TMeasureUnit, u"muPX", u"muPercent", u"muIN", u"muMM", u"muPt", u"muCM", u"muEM",
              u"muEX", u"muPC", u"muMS", u"muS", u"muREM", u"muVW", u"muVH", u"muDeg", u"muCH",
              u"muNone");
