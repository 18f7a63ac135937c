#include "css/cascade.h"

namespace ht {

void CalcElementStyle(TStyledHTMLNode* E, const TCSSStyleSheet* DocumentSheet, TCSSWeightList& WL) {
  if (!E->BaseStyle()) E->CreateStyle();
  E->SettleSelfStyleSheet();
  WL.Clear();
  const TCSSStyleSheet* ua = GetDefaultStyleSheet();
  ua->GetElementSelectors(E, WL, ua->Main, {});
  if (DocumentSheet) DocumentSheet->GetElementSelectors(E, WL, DocumentSheet->Main, {});
  if (E->SelfStyleSheet) E->SelfStyleSheet->GetAllSelectors(WL);
  E->BaseStyle()->SetProps(WL);
  E->Flags.include(TElementFlag::efStyleCalculated);
}

void CalcTreeStyles(TStyledHTMLNode* Root, const TCSSStyleSheet* DocumentSheet) {
  TCSSWeightList wl;
  for (THtNode* n = Root->NextNode(); n; n = n->NextNode()) {
    if (n->Tag().empty() || n->Tag() == u"!") continue;
    if (auto* e = dynamic_cast<TStyledHTMLNode*>(n)) CalcElementStyle(e, DocumentSheet, wl);
  }
  for (THtNode* n = Root->NextNode(); n; n = n->NextNode())
    if (auto* e = dynamic_cast<TStyledHTMLNode*>(n); e && e->BaseStyle()) e->FindContainer();
}

}  // namespace ht
