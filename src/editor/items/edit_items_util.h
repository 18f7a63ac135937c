// Small questions the editor's toolbar items ask of panel and editor elements.
#pragma once

#include "core/base/string.h"

namespace ht {

class TElement;
class THtDocument;

// The first element of D whose id is Id, or null.
TElement* FindById(THtDocument* D, StringView Id);
// The attribute's text (empty for a null element).
String AttrOf(const TElement* E, StringView Name);
// An image or SVG picture ("img", "image", "svg").
bool IsPictureTag(const TElement* E);
// Replaces E's inner HTML when it differs; true when it did.
bool SetInnerIfChanged(TElement* E, const String& Html);
// Shows the plain Text after the markup Lead (an icon before its value) in E;
// rewritten only when E's last child is not a text run holding Text already
// (markup read back is never the markup written: no comparing of that).
bool SetValueIfChanged(TElement* E, StringView Lead, const String& Text);
// The number text read as an integer, 0 when it is none.
int32_t IntOf(StringView S);

}  // namespace ht
