// Form control commands: the state of a page's inputs, selects and text areas.
#include <cstdio>
#include <string>

#include "command.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/forms/form_elements.h"
#include "layout_documents.h"

namespace {

using namespace ht;
using htcli::Px;

// Lays out one document and prints a line for each form control found while walking its node tree.
// The base class of the controls supplies the tag, name, value, disabled state and box, and casts
// to the input and select classes add what only those have. This function names the input types;
// any type without a case of its own counts as text. A failure in loading or layout is reported on
// stderr with result 1, before anything goes to stdout.
const char* TypeName(TInputType T) {
  switch (T) {
    case TInputType::itCheck:
      return "check";
    case TInputType::itRadio:
      return "radio";
    case TInputType::itButton:
      return "button";
    default:
      return "text";
  }
}

}  // namespace

HTCLI_NAMED_COMMAND(form_dump, "form-dump", "FILE",
                    "lay out FILE (test canvas, no host window) in a view 800 x 600 pixels; per "
                    "form control (input, select, textarea) in document order one line: tag, "
                    "kind (text, check, radio, button; select: combo or list), name, value, "
                    "checked (inputs) or the selected option's index and text (selects), "
                    "disabled, and the border box from the page's top left in CSS pixels; texts "
                    "quoted with \\uXXXX escapes") {
  if (args.size() != 1) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  std::unique_ptr<THtDocument> doc;
  try {
    doc = htcli::LoadDocument(args[0], config);
    // The positions and sizes read below come from this layout, so it must run before the walk.
    doc->CalcSize(800, 600);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "form-dump: %s\n", e.what());
    return 1;
  }
  std::string out;
  // NextNode steps through the whole tree, and the cast to the common base class lets only form
  // controls through.
  for (THtNode* n = doc.get(); n; n = n->NextNode()) {
    auto* e = dynamic_cast<TBaseInputElement*>(n);
    if (!e) continue;
    out += StringToUtf8(e->Tag());
    if (auto* in = dynamic_cast<TInputElement*>(e)) {
      out += std::string(" ") + TypeName(in->InputType);
    } else if (auto* s = dynamic_cast<TSelectElement*>(e)) {
      out += s->IsComboBox ? " combo" : " list";
    } else {
      // What is neither an input nor a select is printed as "memo"; this is the text area's kind.
      out += " memo";
    }
    out += " name=" + htcli::QuoteAscii(e->GetAttribute(u"name"));
    out += " value=" + htcli::QuoteAscii(e->Value());
    if (auto* in = dynamic_cast<TInputElement*>(e)) {
      out += std::string(" checked=") + (in->Checked() ? "1" : "0");
      // Only buttons get the caption field, so their lines have one field more than those of other
      // inputs.
      if (in->InputType == TInputType::itButton)
        out += " caption=" + htcli::QuoteAscii(in->Caption());
    } else if (auto* s = dynamic_cast<TSelectElement*>(e)) {
      out += " selected=" + std::to_string(s->SelectedIndex) + " " +
             htcli::QuoteAscii(s->DisplayValue());
    }
    out += std::string(" disabled=") + (e->Disabled() ? "1" : "0");
    // The rectangle is relative to the element, so the element's position on the page is added to
    // its corner: Left 2 with a real left of 8 gives 10. Width and height need no shift.
    const TRectF b = e->BorderRect();
    const float dx = e->GetRealLeft(), dy = e->GetRealTop();
    out += " box " + Px(b.Left + dx) + " " + Px(b.Top + dy) + " " + Px(b.Width()) + " " +
           Px(b.Height()) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}
