// The page the painting benchmarks draw: 1,000 cards of ten elements each (borders, rounded
// corners, backgrounds, gradients, lists and text), 10,000 elements in all.
#pragma once

#include <string>

#include "core/base/string.h"

namespace htbench {

// Shadows: each card casts a blurred shadow.
inline ht::String CardPage(bool Shadows) {
  std::u16string s =
      u"<html><head><style>"
      u"body{font:14px Arial;margin:8px;background:#f0f0f0}"
      u".card{display:inline-block;width:170px;margin:4px;padding:6px;border:1px solid #889;"
      u"border-radius:6px;background:#fff;vertical-align:top}"
      u".bar{height:8px;background-image:linear-gradient(to bottom, #4a4, #262)}"
      u".shadow .card{box-shadow:1px 1px 3px #999}"
      u".price{border:2px solid;border-color:red green blue orange;padding:2px}"
      u"</style></head><body" +
      std::u16string(Shadows ? u" class='shadow'" : u"") + u">";
  for (int i = 0; i < 1000; ++i) {
    const std::u16string n = std::u16string(ht::Utf8ToString(std::to_string(i)));
    s += u"<div class='card'><div class='bar'></div><b>SKU " + n + u"</b> <span class='price'>" +
         n + u" RUB</span><ul><li>box</li><li>pallet</li></ul><p>Wildberries <i>label</i> <u>" + n +
         u"</u></p></div>";
  }
  s += u"</body></html>";
  return s;
}

}  // namespace htbench
