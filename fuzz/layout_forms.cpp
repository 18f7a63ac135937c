// Form controls from fuzzed markup (the input as for the inline layout target: a
// body, optionally after a "style:" line), on the headless binding: laid out
// and painted on screen as in a host window (the binding makes no widgets),
// then played with: every check box and radio pressed and released, every
// control's value read and written back, the form values read and set, the
// document written out; then printed on the recording canvas. No crash, no
// hang; the run chains stay sound and painting leaves the canvas state as it
// found it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "core/base/exception.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/flow.h"
#include "layout/flow/flow_pages.h"
#include "layout/forms/form_elements.h"
#include "layout_checks.h"

using namespace ht;

namespace {

std::vector<TBaseInputElement*> Controls(THtDocument& Doc) {
  std::vector<TBaseInputElement*> r;
  for (THtNode* n = &Doc; n; n = n->NextNode())
    if (auto* e = dynamic_cast<TBaseInputElement*>(n)) r.push_back(e);
  return r;
}

void Play(THtDocument& Doc) {
  int host = 0;
  Doc.Control = &host;
  const std::vector<TBaseInputElement*> list = Controls(Doc);
  size_t k = 0;
  for (TBaseInputElement* e : list) {
    if (++k > 200) break;
    TElementWatch w(Doc, e);
    for (bool down : {true, false}) {
      bool ignore = false;
      if (w.E) w.E->DoMouseDown(1, 1, down, ignore, 0);
    }
    if (!w.E) continue;
    auto* in = static_cast<TBaseInputElement*>(w.E);
    const String v = in->Value();
    (void)in->DisplayValue();
    in->SetValue(v);
    in->SetDisabled(in->Disabled());
    if (auto* i = dynamic_cast<TInputElement*>(in)) i->SetChecked(!i->Checked());
  }
  std::vector<String> lines;
  for (const auto& [name, value] : Doc.FormValues()) lines.push_back(name + u"=" + value);
  Doc.SetFormValues(lines);
  (void)Doc.FormValid();
  (void)Doc.GetOuterHTML();
  Doc.Control = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  if (size > 4000) return 0;
  UseTestCanvasClass();  // the recording canvas measures with it
  THtEngineConfig* config = &FuzzConfig(wx);
  const String page = FuzzedPage(data, size);
  {
    THtDocument doc(&TestCanvasClass(), false, config);
    int host = 0;
    doc.Control = &host;
    try {
      doc.Parse(page);
      doc.CalcSize(300, 600);
    } catch (const Exception&) {
      return 0;
    }
    if (doc.Body()) CheckTree(doc.Body());
    CheckPaint(doc, 300);
    doc.Control = nullptr;
    try {
      Play(doc);
      doc.CalcStyle();
      doc.CalcSize(300, 600);
    } catch (const Exception&) {
      return 0;
    }
    if (doc.Body()) CheckTree(doc.Body());
    CheckPaint(doc, 300);
  }
  {
    THtDocument paged(&MetaCanvasClass(), false, config);
    constexpr int32_t kMaxPages = 200;
    paged.OnNewPage = [](THtDocument*, int32_t Page) { return Page < kMaxPages; };
    try {
      paged.Parse(page);
      paged.GeneratePagesForPrint(50, 40, false, 0);
      if (paged.Surface().PageCount() > kMaxPages) std::abort();
    } catch (const Exception&) {
    }
    if (paged.Body()) CheckTree(paged.Body());
  }
  return 0;
}
