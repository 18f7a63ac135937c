// The print and copy buttons: the print button shows only with a preview
// service and hands it the editor's document; the copy button copies the
// selection of its own panel's editor, whatever element of it was clicked.
#include <QTest>

#include "clipboard_fixture.h"
#include "controls/preview/preview_service.h"
#include "editor/items/edit_items_print.h"

namespace httest {
namespace {

using namespace ht;

struct PreviewCall {
  THtDocument* Document = nullptr;
  std::string Styles, Caption;
  int32_t Width = 0, Height = 0;
};

class RecordingPreview : public IHtPreview {
 public:
  std::vector<PreviewCall> Calls;
  void Show(THtDocument* Document, StringView Styles, StringView Caption, int32_t Width,
            int32_t Height) override {
    Calls.push_back({Document, StringToUtf8(Styles), StringToUtf8(Caption), Width, Height});
  }
  void Show(StringView, StringView, StringView, int32_t, int32_t) override {
    ADD_FAILURE() << "the report preview is not the print button's";
  }
};

struct PrintCopy : MemoryClipboardFixture {
  std::shared_ptr<IHtPreview> SavedService;
  void SetUp() override {
    MemoryClipboardFixture::SetUp();
    SavedService = PreviewService();
    PreviewService() = nullptr;
  }
  void TearDown() override {
    PreviewService() = SavedService;
    MemoryClipboardFixture::TearDown();
  }
  // The element of the panel's document with that id, or null.
  static TElement* Find(THtEditContextPanel& P, StringView Id) {
    for (TElement* e = P.Document(); e; e = e->NextElement())
      if (e->GetAttribute(u"id") == Id) return e;
    return nullptr;
  }
};

TEST_F(PrintCopy, ThePrintButtonShowsOnlyWithAPreviewService) {
  Load("<p>to [print]|</p>");
  for (bool service : {false, true}) {
    auto preview = std::make_shared<RecordingPreview>();
    PreviewService() = service ? preview : nullptr;
    EXPECT_EQ(THtEditContextPrint::IsApplicable(QtEditorRef(Ed.get()), false), service);
    THtEditContextPanel panel(QtEditorRef(Ed.get()), nullptr, Config.get());
    panel.Add(THtEditContextCopy::Class()).Add(THtEditContextPrint::Class());
    panel.Show(50, 50, nullptr);
    TElement* print = Find(panel, u"print");
    EXPECT_EQ(print != nullptr, service);
    if (!print) continue;
    EXPECT_EQ(StringToUtf8(print->GetAttribute(u"title")), "Print (p)");
    EXPECT_EQ(StringToUtf8(print->GetAttribute(u"class")), "ecbutton fade");
    panel.OnElementClick(print, THtMouseButton::mbLeft, 0);
    ASSERT_EQ(preview->Calls.size(), 1u);
    const PreviewCall& c = preview->Calls[0];
    EXPECT_EQ(c.Document, Ed->Doc());
    EXPECT_EQ(c.Styles, "");
    EXPECT_EQ(c.Caption, "Preview");
    EXPECT_EQ(c.Width, 1200);
    EXPECT_EQ(c.Height, 800);
  }
}

TEST_F(PrintCopy, TheCopyButtonCopiesFromItsOwnPanelsEditor) {
  // A second editor with a selection of its own: only the panel's editor copies.
  THtmlEditor other(nullptr, Config.get());
  other.CanvasClass = &TestCanvasClass();
  other.resize(400, 300);
  other.SetHTML(u"<p>other</p>");
  other.Doc()->Selection.SelectAll();
  Load("<p>keep [copied] text|</p>");
  THtEditContextPanel panel(QtEditorRef(Ed.get()), nullptr, Config.get());
  panel.Add(THtEditContextCopy::Class());
  panel.Show(50, 50, nullptr);
  TElement* copy = Find(panel, u"copy");
  ASSERT_TRUE(copy);
  EXPECT_EQ(StringToUtf8(copy->GetAttribute(u"class")), "ecbutton fade");
  // Whatever element the click came from (the button, its icon, none), the
  // panel's editor copies.
  TElement* inner = copy->NextElement();
  ASSERT_TRUE(inner && inner->HasAsParent(copy));
  THtEditContextItem& item = *panel.GetItem(0);
  const std::function<void()> clicks[] = {
      [&] { panel.OnElementClick(copy, THtMouseButton::mbLeft, 0); },
      [&] { item.OnClick(inner, THtMouseButton::mbLeft, 0); },
      [&] { item.OnClick(nullptr, THtMouseButton::mbLeft, 0); }};
  for (const auto& click : clicks) {
    Clip->Items.clear();
    click();
    EXPECT_EQ(Clip->Items["text/plain"], "copied");
    EXPECT_NE(Clip->Items["text/html"].find("copied"), std::string::npos);
    EXPECT_EQ(Clip->Items["text/html"].find("other"), std::string::npos);
  }
  // Nothing selected, text at the caret: nothing copied.
  Doc().Selection.Clear();
  Clip->Items.clear();
  panel.OnElementClick(copy, THtMouseButton::mbLeft, 0);
  EXPECT_TRUE(Clip->Items.empty());
  // The copy button shows beside a picture too (the HTML items do not).
  Load("<p>a<img id=\"pic\" src=\"x.png\" width=\"10\" height=\"10\">b</p>");
  Ed->CarettoElement(ById("pic"), 1, true, false);
  Doc().Selection.Clear();
  EXPECT_TRUE(THtEditContextCopy::IsApplicable(QtEditorRef(Ed.get()), false));
  EXPECT_FALSE(THtEditContextPrint::IsApplicable(QtEditorRef(Ed.get()), false));
}

}  // namespace
}  // namespace httest
