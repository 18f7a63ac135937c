// The form controls of a document shown in a wxWidgets host, one line each in
// the form of `htcli form-dump` (tag, kind, name, value, checked or selection,
// disabled, border box in CSS pixels from the page's top left), and for a
// control with a hosted widget a second line, indented by two spaces: "widget
// CLASS LEFT TOP WIDTH HEIGHT value=TEXT" with the widget's wx class name, its
// device bounds in the host and its value, then the settings the engine gave
// it: a text's " align=left|center|right border=0|1 password=0|1", a list's
// " ownerdraw=0|1 multiple=0|1 items=N", and " color=#rrggbb" and
// " fontcolor=#rrggbb" for colours of its own.
#pragma once

#include <string>

namespace ht {

class THtDocument;

std::string WxFormWidgetsDump(THtDocument& Doc);

}  // namespace ht
