// Form control commands: the state of a page's inputs, selects and text areas.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "canvas/meta_canvas.h"
#include "command.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/recording_control.h"
#include "layout/forms/control_element.h"
#include "layout/forms/form_elements.h"
#include "layout/paint/paint_util.h"
#include "layout_documents.h"

namespace {

using namespace ht;
using htcli::Px;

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

// The hosted control of a form element or "control" element; null for none.
IHtHostedControl* HostedControl(THtNode* N) {
  if (auto* c = dynamic_cast<TControlElement*>(N)) return c->Control.get();
  if (auto* i = dynamic_cast<TInputElement*>(N)) return i->Control();
  if (auto* s = dynamic_cast<TSelectElement*>(N)) return s->Control();
  if (auto* t = dynamic_cast<TTextAreaElement*>(N)) return t->Control();
  return nullptr;
}

std::string Box(const TRectF& R) {
  return Px(R.Left) + " " + Px(R.Top) + " " + Px(R.Width()) + " " + Px(R.Height());
}

// The page shown in a host window WIDTH pixels wide (at offset 0, scale 1) on
// the headless binding's recording controls, painted once so that the controls
// are placed: per element with an id in document order, "control ID BOUNDS"
// for a recorded control (its bounds in device pixels of the host) and "drawn
// ID BOX" for a check box, radio or button the engine draws (its border box).
int HostedDump(const std::string& Path, int32_t Width) {
  auto owned = htcli::EngineBinding();
  auto& binding = static_cast<THtHeadlessBinding&>(*owned);
  binding.RecordControls = true;
  // The classes this tool, as a host, lets documents make.
  using K = THtControlPropertyKind;
  binding.Classes = {{u"TSwatch", {{u"stylesheet", K::pkText, {}}, {u"text", K::pkText, {}}}},
                     {u"TButton", {{u"text", K::pkText, {}}}},
                     {u"TEdit", {{u"text", K::pkText, {}}, {u"maxLength", K::pkInteger, {}}}},
                     {u"TCheckBox", {{u"text", K::pkText, {}}, {u"checked", K::pkText, {}}}}};
  THtEngineConfig config{std::move(owned)};
  int host = 0;  // the host window
  std::unique_ptr<THtDocument> doc;
  try {
    const std::string bytes = htcli::ReadFileBytes(Path);
    THtmlEncoding encoding = THtmlEncoding::heDefault;
    uint32_t codepage = 0;
    String text = DecodeHtmlBytes(bytes, encoding, codepage);
    // The recording canvas measures with the test canvas.
    htcli::StartEngine(config);
    doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &config);
    doc->Control = &host;
    doc->Parse(std::move(text), encoding, codepage);
    doc->CalcSize(Width, 600);
    const int32_t h = std::clamp(doc->DocumentHeight, 1, 8192);
    doc->CalcSize(Width, h);
    doc->Draw(&host, TRect{0, 0, Width, h});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "form-dump: %s\n", e.what());
    return 1;
  }
  std::string out;
  for (THtNode* n = doc.get(); n; n = n->NextNode()) {
    auto* e = dynamic_cast<TElement*>(n);
    if (!e || e->IsText() || e->GetAttribute(u"id").empty()) continue;
    const std::string id = StringToUtf8(e->GetAttribute(u"id"));
    if (IHtHostedControl* c = HostedControl(n)) {
      out += "control " + id + " " + Box(c->Bounds());
      // The whole points a framework of device points was given, and a list's
      // default item height.
      if (c->FontPoints() > 0) out += " points " + std::to_string(c->FontPoints());
      if (c->ItemHeight() > 0) out += " item-height " + std::to_string(c->ItemHeight());
      out += "\n";
      continue;
    }
    if (auto* in = dynamic_cast<TInputElement*>(n); in && in->InputType != TInputType::itText) {
      const TRectF b = in->BorderRect();
      out += "drawn " + id + " " + Box(OffsetRectF(b, in->GetRealLeft(), in->GetRealTop())) + "\n";
    }
  }
  htcli::WriteStdout(out);
  return 0;
}

}  // namespace

HTCLI_NAMED_COMMAND(
    form_dump, "form-dump", "[--host WIDTH] FILE",
    "lay out FILE (test canvas, no host window) in a view 800 x 600 pixels; per "
    "form control (input, select, textarea) in document order one line: tag, "
    "kind (text, check, radio, button; select: combo or list), name, value, "
    "checked (inputs) or the selected option's index and text (selects), "
    "disabled, and the border box from the page's top left in CSS pixels; texts "
    "quoted with \\uXXXX escapes; with --host WIDTH: the page shown in a host "
    "window WIDTH pixels wide on recording controls, painted once, and per "
    "element with an id \"control ID LEFT TOP WIDTH HEIGHT\" (a hosted "
    "control's bounds in device pixels, then \"points N\" when the control was given "
    "whole font points and \"item-height N\" for a list's default item height) "
    "or \"drawn ID ...\" (the border box of a "
    "check box, radio or button the engine draws)") {
  if (args.size() == 3 && args[0] == "--host") {
    char* end = nullptr;
    const long w = std::strtol(args[1].c_str(), &end, 10);
    if (!end || *end || w < 1 || w > 16384) {
      std::fprintf(stderr, "form-dump: WIDTH must be 1 to 16384 pixels\n");
      return 2;
    }
    return HostedDump(args[2], int32_t(w));
  }
  if (args.size() != 1) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  std::unique_ptr<THtDocument> doc;
  try {
    doc = htcli::LoadDocument(args[0], config);
    doc->CalcSize(800, 600);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "form-dump: %s\n", e.what());
    return 1;
  }
  std::string out;
  for (THtNode* n = doc.get(); n; n = n->NextNode()) {
    auto* e = dynamic_cast<TBaseInputElement*>(n);
    if (!e) continue;
    out += StringToUtf8(e->Tag());
    if (auto* in = dynamic_cast<TInputElement*>(e)) {
      out += std::string(" ") + TypeName(in->InputType);
    } else if (auto* s = dynamic_cast<TSelectElement*>(e)) {
      out += s->IsComboBox ? " combo" : " list";
    } else {
      out += " memo";
    }
    out += " name=" + htcli::QuoteAscii(e->GetAttribute(u"name"));
    out += " value=" + htcli::QuoteAscii(e->Value());
    if (auto* in = dynamic_cast<TInputElement*>(e)) {
      out += std::string(" checked=") + (in->Checked() ? "1" : "0");
      if (in->InputType == TInputType::itButton)
        out += " caption=" + htcli::QuoteAscii(in->Caption());
    } else if (auto* s = dynamic_cast<TSelectElement*>(e)) {
      out += " selected=" + std::to_string(s->SelectedIndex) + " " +
             htcli::QuoteAscii(s->DisplayValue());
    }
    out += std::string(" disabled=") + (e->Disabled() ? "1" : "0");
    const TRectF b = e->BorderRect();
    const float dx = e->GetRealLeft(), dy = e->GetRealTop();
    out += " box " + Px(b.Left + dx) + " " + Px(b.Top + dy) + " " + Px(b.Width()) + " " +
           Px(b.Height()) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}
