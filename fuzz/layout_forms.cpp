// Form controls from fuzzed markup (the input as for the inline layout target: a
// body, optionally after a "style:" line), in a host window on the headless
// binding's recording controls, so that every text input, select, text area
// and "control" element of a host class makes its widget: laid out and
// painted on screen, then played with: every recorded widget typed into,
// picked, toggled, entered and left, given a key and a mouse move and, for an
// owner-drawn list, measured and drawn; every check box and radio pressed and
// released, every control's value read and written back, the form values read
// and set, the document written out; then printed on the recording canvas. No
// crash, no hang; the run chains stay sound and painting leaves the canvas
// state as it found it.
//
// A first byte of 0 to 7 is the configuration: bit 0 the wx role, bit 1 an
// owner tree of named children for "control" elements to find ("edit1" in a
// panel, "memo1"), bit 2 a surface scale of 2. Any other first byte is markup
// (main role, no owner tree, scale 1).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "core/base/exception.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/recording_control.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"
#include "layout/forms/form_elements.h"
#include "layout/paint/paint_recorder.h"
#include "layout_checks.h"

using namespace ht;

namespace {

std::vector<TBaseInputElement*> Controls(THtDocument& Doc) {
  std::vector<TBaseInputElement*> r;
  for (THtNode* n = &Doc; n; n = n->NextNode())
    if (auto* e = dynamic_cast<TBaseInputElement*>(n)) r.push_back(e);
  return r;
}

// The configurations: role x owner tree, started once.
THtEngineConfig& FormsConfig(bool Wx, bool Owner) {
  static THtEngineConfig* configs[4] = {};
  THtEngineConfig*& config = configs[(Wx ? 1 : 0) + (Owner ? 2 : 0)];
  if (!config) {
    auto b = std::make_unique<THtHeadlessBinding>(Wx ? WxBindingTraits() : THtBindingTraits());
    b->RecordControls = true;
    using K = THtControlPropertyKind;
    b->Classes = {{u"TTest",
                   {{u"Align", K::pkEnumeration, {u"alNone", u"alClient"}},
                    {u"Width", K::pkInteger, {}},
                    {u"Ratio", K::pkFloat, {}},
                    {u"Caption", K::pkText, {}}}}};
    if (Owner) {
      b->Owner = std::make_shared<THtRecordingControl>(u"form", u"Form1");
      b->Owner->AddChild(u"panel", u"Panel1")->AddChild(u"edit", u"edit1");
      b->Owner->AddChild(u"memo", u"memo1");
    }
    config = new THtEngineConfig(std::move(b));
    config->Start();
  }
  if (config->SelfStyles().Count() > 2000) config->SelfStyles().Clear();
  return *config;
}

// The user on every recorded widget alive (a handler may free elements and
// their widgets: each is looked up again before it is touched).
void PlayWidgets(THtHeadlessBinding& B) {
  const std::vector<THtRecordingControl*> made = B.Made;
  const auto alive = [&](THtRecordingControl* C) {
    return std::find(B.Made.begin(), B.Made.end(), C) != B.Made.end();
  };
  size_t k = 0;
  for (THtRecordingControl* c : made) {
    if (++k > 100) break;
    if (alive(c)) c->Enter();
    if (alive(c)) c->Type(u"12.05.2024");
    if (alive(c) && !c->Items.empty()) c->Pick(int32_t(c->Items.size()) - 1);
    if (alive(c) && !c->Items.empty()) c->Toggle(0);
    if (alive(c)) c->KeyDown(13, 0);
    if (alive(c)) c->MouseMove(2, 3);
    if (alive(c) && c->OwnerDraw()) {
      THtPaintRecorder rec;
      THtCanvasScene sc;
      sc.Init(TRect{0, 0, 200, 200}, nullptr);
      rec.BeginScene(sc);
      c->DrawItems(rec);
      rec.EndScene();
    }
    if (alive(c)) c->Exit();
  }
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
  uint8_t setup = 0;
  if (size > 0 && data[0] <= 7) {
    setup = data[0];
    ++data;
    --size;
  }
  const bool wx = (setup & 1) != 0;
  if (size > 4000) return 0;
  UseTestCanvasClass();  // the recording canvas measures with it
  THtEngineConfig* config = &FormsConfig(wx, (setup & 2) != 0);
  auto& binding = static_cast<THtHeadlessBinding&>(config->Binding());
  const String page = FuzzedPage(data, size);
  {
    THtDocument doc(&TestCanvasClass(), false, config);
    if (setup & 4) doc.Surface().SetScaleFactor(2);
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
    try {
      PlayWidgets(binding);
    } catch (const Exception&) {
    }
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
