// The docked toolbar operations of "htcli edit": toolbar, item:ID[:ENTRY] and
// hover:ID:ENTRY.
#pragma once

#include <string>

#include "core/base/string.h"

namespace ht {
class THtmlEditor;
}

namespace htcli {

// Runs Op when it is a toolbar operation (true), appending what it prints to
// Out. ENTRY names an element of the item's submenu by its id or by its name,
// size, listtype, lineheight, columns, line, textcase or src attribute;
// "ENTRY@N" takes the N-th such element (from 0). An item the state hides is
// clicked directly. Unknown items and entries raise.
bool ToolbarOp(ht::THtmlEditor& Ed, const ht::String& Op, std::string& Out);

}  // namespace htcli
