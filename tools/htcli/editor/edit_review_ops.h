// The review operations of `htcli edit`: track changes and template variables.
#pragma once

#include <string>

#include "core/base/string.h"

namespace ht {
class THtmlEditor;
}

namespace htcli {

// Runs Op when it is one of: track:AUTHOR (tracking on, AUTHOR the mark
// author), changes (prints "report: " and the change report), accept-all,
// vars:FILE (the variable store read from FILE; prints "menu: " and the
// caption of each top-level variable, then the template lines),
// template-mode:name|caption|value (prints the template lines), var:PATH
// (prints "var: " and the XML of the variable FindVariable finds, or "var:
// none"). A template line is "template: " + the expression of an "xtemplate"
// element + " => " + the text the editor shows for it. False when Op is none
// of these; a bad argument raises.
bool ReviewOp(ht::THtmlEditor& Ed, const ht::String& Op, std::string& Out);

}  // namespace htcli
