// The equation toolbar of the formula editor. It holds eleven buttons; each opens a drop-down of
// templates drawn as small formulas (divs of id "math" holding a "math"
// element), and a click on one inserts it at the formula caret as one undo
// step, empty "mrow" slots where the user types next. The symbol drop-down
// inserts its characters and stays open.
#pragma once

#include <initializer_list>
#include <vector>

#include "controls/toolbars/edit_context_item.h"

namespace ht {

// Base of the formula toolbar buttons: a click opens the drop-down of
// FSubmenuClass (set by Render); a click on a template there inserts it.
class THtMathContextItem : public THtEditContextItem {
 public:
  using THtEditContextItem::THtEditContextItem;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;

  CHtEditContextItem FSubmenuClass = nullptr;

 protected:
  // Sets the id and the drop-down's width and class; the button holding the
  // drawing (Positioned: a box the drawing can be placed in).
  String Button(StringView AId, int32_t SubmenuWidth, CHtEditContextItem SubmenuClass,
                StringView Drawing, bool Positioned);
};

#define HT_MATH_ITEM(T, Base) \
  HT_CONTEXT_ITEM(T)          \
 public:                      \
  using Base::Base;           \
  String Render() override;

class THtMathContextChar : public THtMathContextItem {
  HT_MATH_ITEM(THtMathContextChar, THtMathContextItem)
  // The symbol goes in as text; the drop-down stays open.
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};
class THtMathContextFrac : public THtMathContextItem {
  HT_MATH_ITEM(THtMathContextFrac, THtMathContextItem)
};
class THtMathContextIndex : public THtMathContextItem {
  HT_MATH_ITEM(THtMathContextIndex, THtMathContextItem)
};
class THtMathContextRoot : public THtMathContextItem {
  HT_MATH_ITEM(THtMathContextRoot, THtMathContextItem)
};
class THtMathContextIntegral : public THtMathContextItem {
  HT_MATH_ITEM(THtMathContextIntegral, THtMathContextItem)
};
class THtMathContextSum : public THtMathContextItem {
  HT_MATH_ITEM(THtMathContextSum, THtMathContextItem)
};
class THtMathContextFenced : public THtMathContextItem {
  HT_MATH_ITEM(THtMathContextFenced, THtMathContextItem)
};
class THtMathContextFunc : public THtMathContextItem {
  HT_MATH_ITEM(THtMathContextFunc, THtMathContextItem)
};
class THtMathContextDiacritic : public THtMathContextItem {
  HT_MATH_ITEM(THtMathContextDiacritic, THtMathContextItem)
};
class THtMathContextLim : public THtMathContextItem {
  HT_MATH_ITEM(THtMathContextLim, THtMathContextItem)
};
class THtMathContextMatrix : public THtMathContextItem {
  HT_MATH_ITEM(THtMathContextMatrix, THtMathContextItem)
};

// The drop-down contents: only Render.
class THtMathContextCharList : public THtEditContextItem {
  HT_MATH_ITEM(THtMathContextCharList, THtEditContextItem)
};
class THtMathContextFracList : public THtEditContextItem {
  HT_MATH_ITEM(THtMathContextFracList, THtEditContextItem)
};
class THtMathContextIndexList : public THtEditContextItem {
  HT_MATH_ITEM(THtMathContextIndexList, THtEditContextItem)
};
class THtMathContextRootList : public THtEditContextItem {
  HT_MATH_ITEM(THtMathContextRootList, THtEditContextItem)
};
class THtMathContextIntegralList : public THtEditContextItem {
  HT_MATH_ITEM(THtMathContextIntegralList, THtEditContextItem)
};
class THtMathContextSumList : public THtEditContextItem {
  HT_MATH_ITEM(THtMathContextSumList, THtEditContextItem)
};
class THtMathContextFencedList : public THtEditContextItem {
  HT_MATH_ITEM(THtMathContextFencedList, THtEditContextItem)
};
class THtMathContextFuncList : public THtEditContextItem {
  HT_MATH_ITEM(THtMathContextFuncList, THtEditContextItem)
};
class THtMathContextDiacriticList : public THtEditContextItem {
  HT_MATH_ITEM(THtMathContextDiacriticList, THtEditContextItem)
};
class THtMathContextLimList : public THtEditContextItem {
  HT_MATH_ITEM(THtMathContextLimList, THtEditContextItem)
};
class THtMathContextMatrixList : public THtEditContextItem {
  HT_MATH_ITEM(THtMathContextMatrixList, THtEditContextItem)
};

// The formula toolbar's buttons, in order.
std::vector<CHtEditContextItem> MathToolbarItems();

// The entry element of a drop-down click: Sender or its nearest ancestor of
// id "math"; null when there is none (a click between the entries).
TElement* MathEntryOf(TElement* Sender);
// The first "math" element inside E, or null.
TElement* MathInside(TElement* E);
// A drop-down of one row of templates, each in an entry of W x H pixels, in
// the font size FontSize (none when empty).
String MathTemplateRow(StringView FontSize, std::initializer_list<StringView> Templates,
                       int32_t W, int32_t H);

}  // namespace ht
