// The review operations of `htcli edit` (edit_review_ops.h).
#include "edit_review_ops.h"

#include <QAction>
#include <QMenu>
#include <cstdlib>
#include <vector>

#include "command.h"
#include "core/base/exception.h"
#include "core/xml_json/xml_node.h"
#include "editor/keys/ime_adapter.h"
#include "editor/model/template_storage.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"
#include "platform/qt/qt_strings.h"

namespace htcli {

using namespace ht;

namespace {

// Each template expression and the text its runs are laid out with.
void TemplateLines(THtmlEditor& Ed, std::string& Out) {
  // Starts at the document and follows NextElement, so the lines come in document order.
  for (TElement* e = Ed.Doc(); e; e = e->NextElement())
    if (e->IsText() && static_cast<TTextElement*>(e)->IsTemplateParam()) {
      auto* t = static_cast<TTextElement*>(e);
      Out += "template: " + EscapeLine(String(t->Content().View()), false) + " => " +
             EscapeLine(t->VisibleText(), false) + "\n";
    }
}

}  // namespace

// Handles one operation per call; each known branch falls through to the final return, while the
// last else reports that the operation is not one of these. State set here, such as the author,
// the variables and the template mode, stays in the editor for the operations that follow.
bool ReviewOp(THtmlEditor& Ed, const String& Op, std::string& Out) {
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
    std::unique_ptr<THtXMLNode> x =
        THtXMLNode::Create(Utf8ToString(ReadFileBytes(StringToUtf8(arg))));
    THtTemplateStorage& t = *Ed.Templates;
    // The file is already parsed at this point; clearing the store keeps variables of an earlier
    // vars operation from mixing with the new ones.
    t.Clear();
    while (x->Count() > 0) {
      // The first child is taken until none is left, because DeleteChild shortens the list: three
      // variables are read as index 0 three times.
      auto* v = static_cast<THtXMLNode*>(x->GetNode(0));
      // The store gets a node built anew from the XML text, so deleting v afterwards does not
      // touch it.
      t.RegisterVariable(THtXMLNode::Create(v->XML()));
      x->DeleteChild(v);
    }
    QMenu menu;
    t.CreateMenu(&menu);
    for (const QAction* a : menu.actions())
      Out += "menu: " + EscapeLine(FromQString(a->text()), false) + "\n";
    Ed.Refresh(true);
    TemplateLines(Ed, Out);
  } else if (op == u"template-mode") {
    static const std::pair<const char16_t*, THtTemplateMode> kModes[] = {
        {u"name", THtTemplateMode::htmName},
        {u"caption", THtTemplateMode::htmCaption},
        {u"value", THtTemplateMode::htmValue}};
    const auto* m = std::find_if(std::begin(kModes), std::end(kModes),
                                 [&](const auto& p) { return arg == p.first; });
    // Raised before SetTemplateMode, so an unknown name leaves the mode as it was.
    if (m == std::end(kModes)) throw Exception(u"template-mode: unknown mode \"" + arg + u"\"");
    Ed.SetTemplateMode(m->second);
    TemplateLines(Ed, Out);
  } else if (op == u"ime") {
    // PREEDIT:COMMIT[:REPLACE_FROM:LEN], "\\n" a line feed.
    std::vector<String> f;
    for (size_t at = 0;;) {
      const size_t c = arg.find(u':', at);
      // Empty fields are kept: ":abc" is an empty preedit and the commit "abc". A colon inside
      // either text would count as a separator.
      f.push_back(arg.substr(at, c == String::npos ? String::npos : c - at));
      if (c == String::npos) break;
      at = c + 1;
    }
    if (f.size() != 2 && f.size() != 4) throw Exception(u"ime: PREEDIT:COMMIT[:REPLACE_FROM:LEN]");
    for (String& x : f)
      for (size_t n = x.find(u"\\n"); n != String::npos; n = x.find(u"\\n", n + 1))
        x.replace(n, 2, u"\n");
    const auto number = [](const String& x) {
      const std::string u = StringToUtf8(x);
      char* end = nullptr;
      const long v = std::strtol(u.c_str(), &end, 10);
      // strtol leaves end at the first character it could not use, so "12x" is refused; the empty
      // string needs its own test, as end then points at the terminator.
      if (u.empty() || *end || v < -1000000 || v > 1000000)
        throw Exception(u"ime: bad number \"" + x + u"\"");
      return int32_t(v);
    };
    // Both numbers are parsed before Compose runs, so a bad one leaves the text alone; the
    // two-field form passes 0 for both.
    const int32_t from = f.size() == 4 ? number(f[2]) : 0;
    const int32_t len = f.size() == 4 ? number(f[3]) : 0;
    if (Ed.ReadOnly()) throw Exception(u"ime: the editor is read-only");
    // The commit text goes first here, the reverse of the order in the operation.
    Ed.FImeAdapter->Compose(f[1], f[0], -1, from, len);
    Out += "ime: " + EscapeLine(Ed.FImeAdapter->SurroundingText(), false) + " cursor " +
           std::to_string(Ed.FImeAdapter->CursorPosition()) + "\n";
  } else if (op == u"var") {
    const THtXMLNode* v = Ed.Templates->FindVariable(arg);
    // A path that finds nothing is an ordinary result, not an error.
    Out += v ? "var: " + EscapeLine(v->XML(), false) + "\n" : std::string("var: none\n");
  } else {
    return false;
  }
  return true;
}

}  // namespace htcli
