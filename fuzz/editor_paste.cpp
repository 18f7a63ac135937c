// Pasting into the HTML editor: the input (after its first byte) is HTML, or
// RTF when it starts with "{\rtf", cleaned as a paste and inserted at a caret
// position the first byte picks in one of a few small documents. Afterwards the
// tree's parents are sound and the caret stands in a live element; one Undo
// gives back the body the paste started from, byte for byte.
#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "canvas/test_canvas.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "office/rtf/editrtf_parser.h"
#include "platform/qt/qt_layout_binding.h"

using namespace ht;

namespace {

const char16_t* const kPages[] = {
    u"<p>one <b>two</b> three</p><p>four</p>",
    u"<ul><li>a</li><li>b</li></ul><p>tail</p>",
    u"<table><tbody><tr><td>x</td><td>y</td></tr></tbody></table><p>after</p>",
    u"<blockquote><p>q</p></blockquote><h1>Head</h1>",
};

QApplication& App() {
  static int argc = 1;
  static char name[] = "fuzz_editor_paste";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

THtmlEditor& Editor() {
  static THtmlEditor* ed = [] {
    App();
    auto* cfg = new THtEngineConfig(std::make_unique<THtQtBinding>());
    InstallQtLayoutBinding(*cfg);
    cfg->Start();
    cfg->Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
    auto* e = new THtmlEditor(nullptr, cfg);
    e->CanvasClass = &TestCanvasClass();
    e->resize(400, 300);
    return e;
  }();
  return *ed;
}

#define Check(Ok) CheckAt(Ok, #Ok, __LINE__)
void CheckAt(bool Ok, const char* What, int Line) {
  if (Ok) return;
  std::fprintf(stderr, "editor_paste: line %d: %s\n", Line, What);
  std::abort();
}

String BodyHtml(THtmlEditor& Ed) {
  return Ed.Doc() && Ed.Doc()->Body() ? Ed.Doc()->Body()->GetInnerHTML() : String();
}

void CheckSound(THtmlEditor& Ed) {
  THtDocument* d = Ed.Doc();
  Check(d != nullptr);
  bool sawCurrent = Ed.Current() == nullptr;
  for (TElement* e = d; e; e = e->NextElement()) {
    for (int32_t i = 0; i < e->Count(); ++i) Check(e->Element(i)->Parent() == e);
    if (e == Ed.Current()) sawCurrent = true;
  }
  Check(sawCurrent);
}

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
  return "leak:QScroller::grabGesture\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  THtmlEditor& ed = Editor();
  ed.History->Clear();
  ed.RedoHistory->Clear();
  ed.SetHTML(kPages[data[0] % (sizeof kPages / sizeof kPages[0])]);
  ed.CaretStart();
  ed.SetAbsoluteCaretPosition(data[0] / 4 % 24);
  ed.UpdateCaret();
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  String html = bytes.substr(0, 5) == "{\\rtf" ? editrtf::RTFtoHTML(bytes)
                                               : Utf8ToString(bytes);
  const String before = BodyHtml(ed);
  try {
    ed.PrepareClipboardHTML(html);
    ed.AddHTMLAtCursor(html);
  } catch (const Exception&) {
    // A paste may refuse (a block that cannot be split); the tree stays sound.
  }
  CheckSound(ed);
  Check(ed.History->Count() <= 1);
  if (ed.History->Count() == 1) {
    ed.Undo();
    if (std::getenv("EDITOR_PASTE_TRACE") && BodyHtml(ed) != before)
      std::fprintf(stderr, "before %s\nundone %s\n", StringToUtf8(before).c_str(),
                   StringToUtf8(BodyHtml(ed)).c_str());
    Check(BodyHtml(ed) == before);
    CheckSound(ed);
  }
  return 0;
}
