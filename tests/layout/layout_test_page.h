// The page the layout tests lay out, and finding its elements.
#pragma once

#include <gtest/gtest.h>

#include "layout/document/document.h"
#include "layout/document/element.h"
#include "test_util.h"

namespace ht {

// A page whose body holds Html in 20 px Arial without a margin, BodyStyle
// added to the body's style.
inline String LayoutTestPage(StringView Html, StringView BodyStyle = u"") {
  String page = u"<html><body style=\"margin:0;font-size:20px;font-family:Arial;";
  page += BodyStyle;
  page += u"\">";
  page += Html;
  page += u"</body></html>";
  return page;
}

// The element of the document whose id is Id (a test failure when none is).
inline TElement* ElementById(THtDocument& Doc, StringView Id) {
  for (THtNode* n = &Doc; n; n = n->NextNode())
    if (auto* e = dynamic_cast<TElement*>(n); e && e->GetAttribute(u"id") == Id) return e;
  ADD_FAILURE() << "no element " << httest::U8(Id);
  return nullptr;
}

}  // namespace ht
