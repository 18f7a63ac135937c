/*
 * Computes the style of one element or of a whole tree. The tree walk hands a single weight list
 * to each element, which clears it before use. Containers are looked up in a second walk, after
 * the first has styled the elements.
 */
#include "css/cascade.h"

#include "css/keyframes.h"

namespace ht {

TStyleChange CalcElementStyle(TStyledHTMLNode* E, const TCSSStyleSheet* DocumentSheet,
                              TCSSWeightList& WL) {
  if (!E->BaseStyle()) E->CreateStyle();
  TBaseElementStyle* style = E->BaseStyle();
  // A baseline that is already held stays, so changes are measured from it and not from the
  // present values.
  if (!style->HasLastProps()) style->SaveLastProps();
  E->SettleSelfStyleSheet();
  E->ResetStyle();
  if (const TStyledHTMLNode* p = E->Parent(); p && p->BaseStyle()) style->Inherit(*p->BaseStyle());
  WL.Clear();
  const TCSSStyleSheet* ua = GetDefaultStyleSheet();
  ua->GetElementSelectors(E, WL, ua->Main, {});
  if (DocumentSheet) DocumentSheet->GetElementSelectors(E, WL, DocumentSheet->Main, {});
  if (E->SelfStyleSheet()) E->SelfStyleSheet()->GetAllSelectors(WL);
  style->SetProps(WL, false);
  if (style->Animation() && !style->Animation()->InUse) style->ResetAnimation();
  TStyleChange change;
  change.Changed = style->StyleChanged(change.NeedRecalc, change.NeedRepaint);
  style->ForgetLastProps();
  E->Flags.include(TElementFlag::efStyleCalculated);
  return change;
}

void CalcTreeStyles(TStyledHTMLNode* Root, const TCSSStyleSheet* DocumentSheet) {
  TCSSWeightList wl;
  for (THtNode* n = Root->NextNode(); n; n = n->NextNode()) {
    // Nodes without a tag and those tagged "!" take no style.
    if (n->Tag().empty() || n->Tag() == u"!") continue;
    if (auto* e = dynamic_cast<TStyledHTMLNode*>(n)) CalcElementStyle(e, DocumentSheet, wl);
  }
  for (THtNode* n = Root->NextNode(); n; n = n->NextNode())
    if (auto* e = dynamic_cast<TStyledHTMLNode*>(n); e && e->BaseStyle()) e->FindContainer();
}

}  // namespace ht
