// The floating toolbar and formula operations of "htcli edit" and "htcli
// edit-shot": selection-toolbar:X:Y[:SCALE], selection-item:ID, host-toolbar,
// hide-toolbars, math-open[:ID], math-type:TEXT and math-close.
#pragma once

#include <string>

#include "core/base/string.h"

namespace ht {
class THtmlEditor;
}

namespace htcli {

// Runs Op when it is one of these operations (true), appending what it prints
// to Out: "selection-toolbar: " with the item ids and the screen point asked
// for, "math: " with the band's rectangle in the view and its formula, "math:
// closed". Unknown items and elements raise.
bool HostOp(ht::THtmlEditor& Ed, const ht::String& Op, std::string& Out);

}  // namespace htcli
