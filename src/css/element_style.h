// The computed-style object of a styled element (TBaseElementStyle).
//
// A style keeps the declarations that won the cascade for its element, in lookup
// order (the first declaration of a property wins), a bit set of the properties
// they declare, and the handful of values that are worked out once when the
// declarations are applied (display, position, z-index, text style bits, white
// space, word breaking, direction, visibility, zoom, clear). Everything else is
// resolved on demand by the getters from the stored declarations, the ancestors'
// styles and the element's box metrics.
//
// Around a style pass the style keeps a snapshot of the previous declared values;
// comparing the new declarations with it tells whether the element needs a new
// layout, only a repaint, or nothing, and gives transitions their start values.
// Running transitions are written by the animation thread (atomics in
// TCSSTransition) and read here by the style and layout pass.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/base/enum_set.h"
#include "core/base/geometry.h"
#include "core/base/string.h"
#include "core/nodes/node_arena.h"
#include "core/system/font_style.h"
#include "css/css_enums.h"
#include "css/css_properties.h"
#include "css/css_pseudo.h"
#include "css/css_tokenizer.h"
#include "css/declaration_list.h"
#include "css/measure.h"

namespace ht {

class THtNode;
class TStyledHTMLNode;
class TCSSWeightList;
class TCSSTransition;
class TCSSAnimation;
class TElementBackground;
struct TCSSValue;
struct TCSSTokenSequence;
struct TTransform;
struct TElementShadow;

struct TCSSColumnRule {
  TMeasure Width;
  uint32_t Color = 0;
  TLineStyle Style = TLineStyle::lsNone;
};

// Property groups that draw or take space.
enum class TCSSGeneralProperty : uint8_t { cgBorder, cgMargin, cgPadding, cgBackground };
using TCSSGeneralProperties = EnumSet<TCSSGeneralProperty, 8>;

// One entry of the snapshot of previous values.
struct TCSSPropValueRec {
  // The declaration the entry was taken from. Only compared by identity: the
  // sheet it came from may have been re-parsed since the snapshot.
  const TCSSValue* Decl = nullptr;
  // Lengths: pixels (float bits); numbers: the number (float bits); colours: ARGB;
  // enumerations: the ordinal; complex values: the value hash.
  uint32_t LastValue = 0;
  float LastRaw = 0;  // lengths: the number as written
  const TCSSPropRec* PropRec = nullptr;
  // For a var() length: the token count and the variable name, copied so that the
  // comparison never reads the old declaration.
  int32_t VarTokenCount = 0;
  String VarName;
  // transform: the tokens as written, for the transition from the old transform.
  TCSSTokens LastTokens;

  float LastFloat() const;
};

// Property name (or transform component key) to transition, in name order.
using TCSSTransitionList = std::map<String, std::unique_ptr<TCSSTransition>>;

// A style lies in an arena (see New), beside its element: no heap block and no
// allocator header for each element's style.
class TBaseElementStyle : public THtArenaObject {
 public:
  // A new style of class T for Element in the arena its tree places its children
  // in: the arena of Element's parent (the shared heap arena, whatever scope is
  // open, for a root or a node outside a tree). Its memory holds the arena until
  // the style goes, so a style never outlives its arena, and it holds no more
  // than its element does: a tree's root (a document) is not in its own arena,
  // and its style must not keep that arena alive once the children are gone.
  template <typename T>
  static std::unique_ptr<T> New(const THtNode& Element) {
    static_assert(std::is_base_of_v<TBaseElementStyle, T> && alignof(T) <= 8);
    THtNodeArena* arena = ArenaFor(Element);
    THtNodeArena::TScope scope(arena);
    // (The arena holds more than a reader's whole tree from now on.)
    if (arena) arena->NotWhole();
    return std::make_unique<T>();
  }
  // That arena (nullptr: the shared heap arena).
  static THtNodeArena* ArenaFor(const THtNode& Element) noexcept;

  TBaseElementStyle();
  virtual ~TBaseElementStyle();
  TBaseElementStyle(const TBaseElementStyle&) = delete;
  TBaseElementStyle& operator=(const TBaseElementStyle&) = delete;

  // (A style is made for every element: its fields are ordered so that they
  // leave no holes, and what few styles need lives in a side record.)
  // The element that owns this style (set by the element; not owned).
  TStyledHTMLNode* Element = nullptr;
  // The element's font size in pixels divided by its zoom: the em base.
  float IntFontSize = 0;
  int32_t ZIndex = 0;
  float Zoom = 1;
  float CalculatedOpacity = 0;  // kept for the layout engine
  // The declarations of this element in lookup order; the first of a property wins
  // (shared with the styles whose lists are equal).
  TCSSDeclarationList FProps;
  THtFontStyles CalculatedTextStyle;
  // The properties that have a visible declaration in FProps.
  TCSSproperties PropertySet;
  // The pseudo-classes the element is in now (hover, focus, checked, ...).
  TCSSPseudo CurrentPC;
  TCSSGeneralProperties GeneralProps;
  TCSSGeneralProperties RelativeProps;
  TDisplayStyle FDisplay = TDisplayStyle::dsInline;
  TElementPosition FPosition = TElementPosition::epStatic;
  uint8_t Clear = 0;  // 0 none, 1 left, 2 right, 3 both
  TWhiteSpace WhiteSpace = TWhiteSpace::wsNormal;
  TCSSWordBreak CalculatedWordBreak = TCSSWordBreak::wbNormal;
  TCSSDirection CalculatedDirection = TCSSDirection::cdLTR;
  TCSSVisibility Visibility = TCSSVisibility::cvVisible;

  // The snapshot of the previous values; empty outside a style pass.
  const std::vector<TCSSPropValueRec>& LastProps() const noexcept;
  bool HasLastProps() const noexcept { return FRare && !FRare->LastProps.empty(); }
  // Lets the snapshot go (the end of a style pass).
  void ForgetLastProps() noexcept;
  // Null until the first transition is declared; owns its transitions.
  TCSSTransitionList* Transitions() const noexcept {
    return FRare ? FRare->Transitions.get() : nullptr;
  }
  TCSSTransitionList& EnsureTransitions();
  // Null until an animation is declared.
  TCSSAnimation* Animation() const noexcept { return FRare ? FRare->Animation.get() : nullptr; }
  // Drops the animation (the rules no longer declare it).
  void ResetAnimation() noexcept;

  TDisplayStyle Display() const { return FDisplay; }
  void SetDisplay(TDisplayStyle Value) {
    if (FDisplay != Value) DisplayChanged();
    FDisplay = Value;
  }
  // Counts a change of any style's display: the values worked out from the
  // ancestors' displays (text-align, vertical-align) are read again after it.
  static void DisplayChanged() noexcept;
  static uint32_t DisplayEpoch() noexcept;
  TElementPosition Position() const { return FPosition; }
  void SetPosition(TElementPosition Value) { FPosition = Value; }
  // The background object, created on first use.
  TElementBackground& Background();
  bool HasBackgroundObject() const { return FRare && FRare->Background; }

  // --- virtual operations
  // Applies one declaration of the generic properties to the cached fields.
  virtual void ApplyValue(const TCSSValue& Value, TCSSTokenSequence& Tokens);
  virtual bool SameStyle(TBaseElementStyle& Style, bool Force);
  // Points a sequence that starts with var() at the variable's tokens; nothing
  // here (the layout engine resolves document variables).
  virtual void ResolveVariable(TCSSTokenSequence& Tokens);
  // The length a value starting with var() stands for, into M (unchanged when
  // neither the variable nor a fallback resolves it).
  void DecodeVariableMeasure(const TCSSValue& V, TMeasure& M) const;
  // Copies the inherited cached values of the parent's style.
  virtual void Inherit(const TBaseElementStyle& Parent);
  // Empties the style for a new style pass.
  virtual void Reset(bool ClearLastProps);
  // The first family of the font-family list (overridden by the layout engine).
  virtual String FontFamily();
  // The font size; em and percentages refer to the parent's font size.
  virtual TMeasure FontSize() const;

  // --- filling
  // Takes a cascade result (weakest entry first). Append puts the list's
  // declarations in front of the ones held (keyframe and marker rules).
  void SetProps(const TCSSWeightList& List, bool Append = false);
  void UpdateGroups();
  // Forgets the declarations (their sheet is about to change).
  void ClearProps();
  void DeleteProps(const TCSSproperties& Props);
  TCSSAnimation& GetAnimation();
  void ParseTransitions(TCSSTokenSequence& Tokens);
  void ParseAnimation(TCSSTokenSequence& Tokens);
  bool ApplyPseudoClass(TCSSPseudoClass PClass, bool Add);

  // --- lookups
  bool Declares(TCSSProperty Prop) const { return PropertySet.contains(Prop); }
  // The first declaration of the property in FProps (the property bit is not tested).
  const TCSSValue* OwnProp(TCSSProperty Prop) const;
  // The element's own visible declaration, or nullptr.
  const TCSSValue* Declared(TCSSProperty Prop) const {
    return Declares(Prop) ? OwnProp(Prop) : nullptr;
  }
  // The declaration here or, with AInherited, at the nearest ancestor declaring it.
  const TCSSValue* FindProp(TCSSProperty Prop, bool AInherited) const;
  // The percentage base of a property for this element, or nullptr.
  const float* GetPropParent(const TCSSPropRec& Prop) const;
  void GetMeasureProp(TCSSProperty Prop, TMeasure& M, const float* Parent, bool AInherited,
                      bool UseTransitions) const;
  bool GetColorProp(TCSSProperty Prop, uint32_t& Res, bool AInherit, bool ATransitions) const;
  bool GetNumberProp(TCSSProperty Prop, float& Res, bool AInherit, bool ATransitions) const;

  // --- change detection
  void SaveLastProps();
  bool StyleChanged(bool& NeedRecalc, bool& NeedRepaint) const;
  // Overwrites the snapshot value of one property: a length in pixels, a number,
  // or an integer (colour, enumeration ordinal).
  void SetLastPropValue(StringView PropName, double AValue);
  uint32_t GetLastColorProp(TCSSProperty Prop, bool AInherit) const;
  bool GetLastNumberProp(TCSSProperty Prop, float& Res, bool AInherit) const;

  // --- running transitions
  bool GetTransitionColor(TCSSProperty Prop, uint32_t& Res) const;
  bool GetTransitionFloat(TCSSProperty Prop, float& Res) const;
  bool GetTransitionMeasure(TCSSProperty Prop, TMeasure& M) const;
  bool HasTransform() const;
  void GetTransform(TTransform& T, bool UseTransitions) const;
  // The declared transition-delay in milliseconds.
  int32_t TransitionDelay() const;

  // --- box getters (measures carry their percentage base)
  TMeasure Width() const;
  TMeasure Height() const;
  TMeasure MinWidth() const;
  TMeasure MaxWidth() const;
  TMeasure MinHeight() const;
  TMeasure MaxHeight() const;
  TMeasure Left() const;
  TMeasure Right() const;
  TMeasure Top() const;
  TMeasure Bottom() const;
  TMeasure FlexBasis() const;
  TMeasure BorderSpacingX() const;
  TMeasure BorderSpacingY() const;
  TMeasure MarginLeft() const;
  TMeasure MarginTop() const;
  TMeasure MarginRight() const;
  TMeasure MarginBottom() const;
  TMeasure PaddingLeft() const;
  TMeasure PaddingTop() const;
  TMeasure PaddingRight() const;
  TMeasure PaddingBottom() const;
  float MarginLeftPx() const;
  float MarginTopPx() const;
  float MarginRightPx() const;
  float MarginBottomPx() const;
  float PaddingLeftPx() const;
  float PaddingTopPx() const;
  float PaddingRightPx() const;
  float PaddingBottomPx() const;
  // A margin or padding longhand in pixels.
  float GetBoxPropPx(TCSSProperty Prop) const;
  TBoxSizing BoxSizing() const;

  // --- borders (sides 0 top, 1 right, 2 bottom, 3 left), outline, shadows
  uint32_t BorderSideColor(int Side) const;
  TLineStyle BorderSideStyle(int Side) const;
  TMeasure BorderSideWidth(int Side) const;
  uint32_t BorderTopColor() const { return BorderSideColor(0); }
  uint32_t BorderRightColor() const { return BorderSideColor(1); }
  uint32_t BorderBottomColor() const { return BorderSideColor(2); }
  uint32_t BorderLeftColor() const { return BorderSideColor(3); }
  TLineStyle BorderTopStyle() const { return BorderSideStyle(0); }
  TLineStyle BorderRightStyle() const { return BorderSideStyle(1); }
  TLineStyle BorderBottomStyle() const { return BorderSideStyle(2); }
  TLineStyle BorderLeftStyle() const { return BorderSideStyle(3); }
  // The side's width: 0 for a side without style, medium (3px) when not given.
  TMeasure BorderWidth(int Side) const;
  TMeasure BorderTopWidth() const { return BorderWidth(0); }
  TMeasure BorderRightWidth() const { return BorderWidth(1); }
  TMeasure BorderBottomWidth() const { return BorderWidth(2); }
  TMeasure BorderLeftWidth() const { return BorderWidth(3); }
  float BorderWidthPx(int Side) const;
  float BorderTopWidthPx() const { return BorderWidthPx(0); }
  float BorderRightWidthPx() const { return BorderWidthPx(1); }
  float BorderBottomWidthPx() const { return BorderWidthPx(2); }
  float BorderLeftWidthPx() const { return BorderWidthPx(3); }
  bool BorderPresent() const;
  bool BorderOneStyle() const;
  // Corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; in pixels.
  void CornerRadius(int Corner, TMeasure& RX, TMeasure& RY) const;
  void BorderTopLeftRadius(TMeasure& RX, TMeasure& RY) const { CornerRadius(0, RX, RY); }
  void BorderTopRightRadius(TMeasure& RX, TMeasure& RY) const { CornerRadius(1, RX, RY); }
  void BorderBottomLeftRadius(TMeasure& RX, TMeasure& RY) const { CornerRadius(2, RX, RY); }
  void BorderBottomRightRadius(TMeasure& RX, TMeasure& RY) const { CornerRadius(3, RX, RY); }
  void BorderRadius(TMeasure& RX, TMeasure& RY) const;
  void MaxBorderRadiusXY(float& RX, float& RY) const;
  int32_t MaxBorderRadius() const;
  bool BorderOneRadius(float RX, float RY, float MaxRadius) const;
  uint32_t OutlineColor() const;
  TLineStyle OutlineStyle() const;
  float OutlineWidthPx() const;
  TCSSColumnRule ColumnRule() const;
  TElementShadow BoxShadow() const;
  TElementShadow TextShadow() const;
  bool NoShadow() const;
  bool NoTextShadow() const;
  // A running opacity transition, else the own declared number, else 1.
  float Opacity() const;

  // --- fonts and text
  THtFontStyles TextStyle() const { return CalculatedTextStyle; }
  // The text style without underline and strike-out.
  THtFontStyles FontStyle() const;
  TMeasure LineHeight() const;
  uint32_t TextColor() const;
  uint32_t TextDecorationColor() const;
  TCSSTextDecorationLine TextDecorationLine() const;
  TCSSTextDecorationStyle TextDecorationStyle() const;
  THAlign TextAlign() const;
  TVAlign VerticalAlign() const;
  TMeasure TextIndent() const;
  TMeasure LetterSpacing() const;
  TMeasure WordSpacing() const;
  TCSSTextTransform TextTransform() const;
  TCSSTextOverflow TextOverflow() const;
  TCSSWordBreak WordBreak() const;
  TCSSWordWrap WordWrap() const;
  TCSSWritingMode WritingMode() const;
  TCSSHyphens Hyphens() const;
  TCSSDirection Direction() const;
  const TCSSValue* TabStops() const { return Declared(TCSSProperty::cspTabStops); }
  TMeasure TabInterval() const;
  bool ContentEditable() const;

  // --- layout modes, backgrounds, pages and other values
  TFloat Float() const;
  TCSSFlexDirection FlexDirection() const;
  TCSSJustifyContent JustifyContent() const;
  TCSSAlignItems AlignItems() const;
  TCSSAlignItems AlignSelf() const;
  TCSSFlexWrap FlexWrap() const;
  float FlexGrow() const;
  // A flex item's place among its siblings (order); 0 when undeclared.
  int32_t FlexOrder() const;
  float FlexShrink() const;
  TListStyleType ListStyleType() const;
  TCSSListStylePosition ListStylePosition() const;
  TCSSTableLayout TableLayout() const;
  TBorderCollapse BorderCollapse() const;
  TCSSCursor Cursor() const;
  TCSSPointerEvents PointerEvents() const;
  TCSSDraggable Draggable() const;
  TCSSAppearance Appearance() const;
  TElementResize Resize() const;
  TCSSPageBreak PageBreakBefore() const;
  TCSSPageBreak PageBreakAfter() const;
  TCSSBreakAfter BreakAfter() const;
  TBackgroundRepeat BackgroundRepeat() const;
  TBackgroundAttachment BackgroundAttachment() const;
  TBackgroundOrigin BackgroundOrigin() const;
  int32_t ColumnCount() const;
  TMeasure ColumnGap() const;
  // The gap between a flex container's lines (Row) or its items along a row, in
  // pixels: row-gap or column-gap, 0 for "normal" or none given.
  float FlexGap(bool Row) const;
  TMeasure ColumnWidth() const;
  TElementOverflow OverflowX() const;
  TElementOverflow OverflowY() const;
  const TCSSValue* Filter() const { return OwnProp(TCSSProperty::cspFilter); }
  const TCSSValue* BoxReflect() const { return Declared(TCSSProperty::cspBoxReflect); }
  // 0 unless the element has a background.
  uint32_t BackgroundColor() const;
  bool BackgroundPresent() const;
  TMeasure BackgroundPositionX() const;
  TMeasure BackgroundPositionY() const;
  TCSSPageBreak PageBreakInside() const;
  // The page(s) a running element belongs to: a number, or -9991 last, -9992 odd,
  // -9993 even, -9994 "last-"; 0 when none is given.
  int32_t Page() const;
  String PageSize() const;
  String RunningBlock() const;
  TRect ScaleRect(const TRect& R) const;
  // The text colour (TextColor).
  uint32_t Color() const { return TextColor(); }

 private:
  // What few styles have: the snapshot of a style pass (made by SaveLastProps
  // and let go after the pass), and the transitions, the animation and the
  // background object, which stay once made (the animation thread reads the
  // animation of the elements it steps).
  struct TRare {
    std::vector<TCSSPropValueRec> LastProps;
    std::unique_ptr<TCSSTransitionList> Transitions;
    std::unique_ptr<TCSSAnimation> Animation;
    std::unique_ptr<TElementBackground> Background;
    // Made for more than a snapshot: lives as long as the style.
    bool Kept = false;
    ~TRare();
  };
  // The border sides as the element's own declarations give them, read from the
  // declarations on the first ask after they change (SetProps, ClearProps,
  // DeleteProps, Reset forget them). A running transition and a table cell's
  // used edges are still asked at every call, and so is a width written with
  // calc(), which is evaluated afresh on every conversion.
  struct TDeclaredSide {
    float Width = 0;
    TMeasureUnit Unit = TMeasureUnit::muPX;
    TLineStyle Style = TLineStyle::lsNone;
    TMeasureFlags Flags;
  };
  // Bit 0: FSides is current; bit 1 + side: that side's width is a calc().
  mutable uint8_t FSidesState = 0;
  // The values of WordBreak(), TextAlign() and VerticalAlign(), each +1; 0
  // until asked after the declarations change (descendants are styled again
  // when an ancestor is). The two alignments also follow the ancestors'
  // displays: they hold while FAlignEpoch is the display epoch.
  mutable uint8_t FWordBreak = 0;
  mutable uint8_t FTextAlign = 0;
  std::unique_ptr<TRare> FRare;
  mutable TDeclaredSide FSides[4];
  mutable uint32_t FAlignEpoch = 0;
  // (Last, so that a derived style's small fields can follow in its tail.)
  mutable uint8_t FVerticalAlign = 0;

  // The side record, made on first use; Keep marks it as one that stays.
  TRare& Rare(bool Keep);

  void ForgetComputed() {
    FSidesState = 0;
    FWordBreak = FTextAlign = FVerticalAlign = 0;
  }
  // Forgets the kept alignments when a display changed since they were read.
  void RenewKeptAligns() const;
  THAlign ReadTextAlign() const;
  TVAlign ReadVerticalAlign() const;
  void ReadDeclaredSides() const;
  TLineStyle ReadSideStyle(int Side) const;
  void ReadSideWidth(int Side, TMeasure& M) const;

  // The style of the element's parent, or nullptr.
  const TBaseElementStyle* ParentStyle() const;
  // An inherited length M of Prop as the element that declares it computed it
  // (its em, and with PercentOfFont its percentages, of that element's font).
  void KeepInheritedLength(TCSSProperty Prop, TMeasure& M, bool PercentOfFont) const;
  // The transition object that decides for Prop: the first one naming it.
  const TCSSTransition* FindTransition(TCSSProperty Prop) const;
  // The ordinal in the declaration of an enumeration property, or Default.
  int32_t EnumOf(TCSSProperty Prop, int32_t Default) const;
  // The ordinal of the nearest declaration (this element first), or Default.
  int32_t InheritedEnum(TCSSProperty Prop, int32_t Default) const;
  // The own declared ordinal, or Default.
  int32_t OwnEnum(TCSSProperty Prop, int32_t Default) const;
  const float* ContainerWidth() const;
  const float* ContainerHeight() const;
  TMeasure OwnMeasure(TCSSProperty Prop, const float* Parent) const;
  TMeasure Margin(TCSSProperty Prop, bool Horizontal) const;
  // Side 0 top, 1 right, 2 bottom, 3 left.
  TMeasure Padding(TCSSProperty Prop, int Side) const;
  float BoxPx(TCSSGeneralProperty Group, TCSSProperty Prop) const;
  // The radius pair of a declaration (first value, then after a slash).
  void ReadRadius(const TCSSValue& V, TMeasure& RX, TMeasure& RY) const;
};

// The appliers a declaration carries.
void ApplyDisplay(TBaseElementStyle& Style, const TCSSValue& Value, TCSSTokenSequence& Tokens);
void ApplyFontWeight(TBaseElementStyle& Style, const TCSSValue& Value, TCSSTokenSequence& Tokens);
void ApplyWhiteSpace(TBaseElementStyle& Style, const TCSSValue& Value, TCSSTokenSequence& Tokens);
void ApplyBackground(TBaseElementStyle& Style, const TCSSValue& Value, TCSSTokenSequence& Tokens);

// The timing of a keyword ("ease-in" -> tmEaseIn); false when it is none.
bool CSSTimingOf(StringView Keyword, TCSSTiming& Timing);
// Single-precision equality as the style comparisons use it.
bool CSSSameFloat(float A, float B);

}  // namespace ht
