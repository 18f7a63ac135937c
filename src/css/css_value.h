// One prepared declaration (TCSSValue) and the declaration-level helpers.
//
// Every declaration is prepared once, at parse time: its property record is
// found, hash colours are resolved, keywords become enumeration ordinals and
// lengths become TMeasure values, so the cascade and the computed style never
// re-read value text.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "css/css_properties.h"
#include "css/css_tokenizer.h"
#include "css/measure.h"

namespace ht {

class TCSSSection;

struct TCSSValue {
  String Name;  // lower case (A-Z folded)
  TCSSPropRec* PropRec = nullptr;
  TCSSToken NameToken;  // as written
  TCSSTokens Tokens;    // no white space or comments
  bool Important = false;
  bool Vendor = false;   // the name begins with "-"
  bool Inherit = false;  // the first value token is "inherit"
  TCSSValueHandler Handler = TCSSValueHandler::vhNone;
  TMeasure Measure;
  TMeasure Measure2;
  TCSSSection* Section = nullptr;
  // The copy of the tokens a calc() length points into; shared by every copy of
  // the declaration, so the measure stays valid as long as any of them.
  std::shared_ptr<TCSSTokens> CalcTokens;

  // The declaration as text: "name:value;" or "name:value!important;".
  String AsString() const;
  // The exclusive-or of the CRC-32 of every token's Name.
  int32_t ValueHash() const;
  // Prepares the value; false when it cannot be used (the caller drops it).
  bool Prepare();
  TCSSProperty Prop() const { return PropRec ? PropRec->Prop : TCSSProperty::cspUnknown; }
};

using TCSSValues = std::vector<TCSSValue>;
using PCSSValue = TCSSValue*;

}  // namespace ht
