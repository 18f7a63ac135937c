// The review operations of `htcli edit` (edit_review_ops.h).
#include "edit_review_ops.h"

#include <QAction>
#include <QMenu>

#include "command.h"
#include "core/base/exception.h"
#include "core/xml_json/xml_node.h"
#include "editor/html_editor.h"
#include "editor/template_storage.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "platform/qt/qt_strings.h"

namespace htcli {

using namespace ht;

namespace {

// Walks the whole document in order and prints one line for each xtemplate element: its inner text
// as the expression, then what DoGetParam returns for it now.
void TemplateLines(THtmlEditor& Ed, std::string& Out) {
  for (TElement* e = Ed.Doc(); e; e = e->NextElement())
    if (e->Tag() == u"xtemplate") {
      const String expr = e->GetInnerText();
      Out += "template: " + EscapeLine(expr, false) + " => " +
             EscapeLine(Ed.DoGetParam(e, expr), false) + "\n";
    }
}

}  // namespace

bool ReviewOp(THtmlEditor& Ed, const String& Op, std::string& Out) {
  // Only the first colon splits, so later colons stay in the argument. Without a colon, substr(0,
  // npos) yields the whole text as the name and the argument is empty.
  const size_t c1 = Op.find(u':');
  const String op = Op.substr(0, c1);
  const String arg = c1 == String::npos ? String() : Op.substr(c1 + 1);
  if (op == u"track") {
    Ed.TrackChanges = true;
    Ed.Author = arg;
  } else if (op == u"changes") {
    Out += "report: " + EscapeLine(Ed.ChangesReport(), false) + "\n";
  } else if (op == u"accept-all") {
    Ed.ApplyAllChanges();
  } else if (op == u"vars") {
    std::unique_ptr<THtXMLNode> x = THtXMLNode::Create(Utf8ToString(ReadFileBytes(StringToUtf8(arg))));
    THtTemplateStorage& t = *Ed.Templates;
    t.Clear();
    // Node 0 is taken each time because DeleteChild shortens the list. The variable goes through
    // its XML text, so the storage is handed a node of its own and not one that is about to be
    // deleted.
    while (x->Count() > 0) {
      auto* v = static_cast<THtXMLNode*>(x->GetNode(0));
      t.RegisterVariable(THtXMLNode::Create(v->XML()));
      x->DeleteChild(v);
    }
    QMenu menu;
    t.CreateMenu(&menu);
    for (const QAction* a : menu.actions()) Out += "menu: " + EscapeLine(FromQString(a->text()), false) + "\n";
    Ed.Refresh(true);
    TemplateLines(Ed, Out);
  } else if (op == u"template-mode") {
    static const std::pair<const char16_t*, THtTemplateMode> kModes[] = {
        {u"name", THtTemplateMode::htmName},
        {u"caption", THtTemplateMode::htmCaption},
        {u"value", THtTemplateMode::htmValue}};
    const auto* m = std::find_if(std::begin(kModes), std::end(kModes),
                                 [&](const auto& p) { return arg == p.first; });
    // A bad mode throws instead of returning false, since false tells the caller that the
    // operation belongs to another handler.
    if (m == std::end(kModes)) throw Exception(u"template-mode: unknown mode \"" + arg + u"\"");
    Ed.SetTemplateMode(m->second);
    TemplateLines(Ed, Out);
  } else if (op == u"var") {
    const THtXMLNode* v = Ed.Templates->FindVariable(arg);
    Out += v ? "var: " + EscapeLine(v->XML(), false) + "\n" : std::string("var: none\n");
  } else {
    // Nothing has been changed or printed at this point, so the caller can offer the same text to
    // its next handler.
    return false;
  }
  return true;
}

}  // namespace htcli
