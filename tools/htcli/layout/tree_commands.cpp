// Element tree commands: edits applied to a layout document step by step, and
// the document-order walks of a laid-out document.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/html/html_parser.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout_documents.h"

namespace {

using namespace ht;

std::unique_ptr<THtDocument> Load(const std::string& Path, THtEngineConfig& Config) {
  const std::string bytes = htcli::ReadFileBytes(Path);
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  String text = DecodeHtmlBytes(bytes, encoding, codepage);
  htcli::StartEngine(Config);
  Config.Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
  auto doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  doc->Parse(std::move(text), encoding, codepage);
  return doc;
}

// "tag#id", "tag", or a text as its quoted content; "-" for none.
std::string Name(const TElement* E) {
  if (!E) return "-";
  if (E->Tag().empty()) return htcli::QuoteAscii(E->Content());
  std::string s = StringToUtf8(E->Tag());
  const String id = E->GetAttribute(u"id");
  if (!id.empty()) s += "#" + StringToUtf8(id);
  return s;
}

// A key in its decimal form with four places.
std::string Key(int64_t K) {
  const uint64_t a = K < 0 ? uint64_t(0) - uint64_t(K) : uint64_t(K);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%" PRIu64 ".%04" PRIu64, K < 0 ? "-" : "", a / 10000,
                a % 10000);
  return buf;
}

TElement* ById(THtDocument& Doc, StringView Id) {
  for (THtNode* n = Doc.NextNode(); n; n = n->NextNode())
    if (n->GetAttribute(u"id") == Id) return static_cast<TElement*>(n);
  throw Exception(u"no element \"" + String(Id) + u"\"");
}

// One edit "OP:ID[:ARG]"; false for an unknown one.
bool Apply(THtDocument& Doc, const String& Op) {
  const size_t c1 = Op.find(u':');
  if (c1 == String::npos) return false;
  const size_t c2 = Op.find(u':', c1 + 1);
  const String op = Op.substr(0, c1);
  TElement* e = ById(Doc, Op.substr(c1 + 1, c2 == String::npos ? String::npos : c2 - c1 - 1));
  const String arg = c2 == String::npos ? String() : Op.substr(c2 + 1);
  if (op == u"append")
    e->AddHTML(arg);
  else if (op == u"insert")
    e->InsertHTML(arg);
  else if (op == u"inner")
    e->SetInnerHTML(arg);
  else if (op == u"outer")
    e->SetOuterHTML(arg);
  else if (op == u"text")
    e->SetInnerText(arg);
  else if (op == u"move")
    ById(Doc, arg)->Add(e);
  else if (op == u"before")
    ById(Doc, arg)->Parent()->InsertBefore(ById(Doc, arg), e);
  else if (op == u"after")
    ById(Doc, arg)->Parent()->InsertAfter(ById(Doc, arg), e);
  else if (op == u"remove" && e->Parent())
    e->Parent()->DeleteChild(e);
  else
    return false;
  return true;
}

}  // namespace

HTCLI_NAMED_COMMAND(
    tree_edit, "tree-edit", "FILE OP...",
    "parse FILE into a layout document and apply each OP in turn: append:ID:HTML, "
    "insert:ID:HTML, inner:ID:HTML, outer:ID:HTML, text:ID:TEXT, move:ID:TO (append ID "
    "to TO), before:ID:REF, after:ID:REF, remove:ID. After each step: \"== OP\", "
    "\"body: \" and the body's inner HTML, \"stale: yes|no\" (renumbering asked), then "
    "per element in document order \"TAGINDEX KEY NAME\" with the keys as placed; "
    "an edit that raises prints \"error: MESSAGE\" and the rest go on") {
  if (args.empty()) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  std::unique_ptr<THtDocument> doc = Load(args[0], config);
  doc->RecalcStyles();
  std::string out;
  for (size_t i = 1; i < args.size(); ++i) {
    out += "== " + htcli::EscapeLine(Utf8ToString(args[i]), false) + "\n";
    try {
      if (!Apply(*doc, Utf8ToString(args[i]))) return 2;
    } catch (const Exception& e) {
      out += "error: " + StringToUtf8(e.Message()) + "\n";
    }
    TElement* body = doc->Body();
    out += "body: " + htcli::EscapeLine(body ? body->GetInnerHTML() : String(), false) + "\n";
    out += std::string("stale: ") + (doc->IndexesStale ? "yes" : "no") + "\n";
    for (TElement* e = doc->NextElement(); e; e = e->NextElement())
      if (!e->Tag().empty())
        out += std::to_string(e->AbsoluteTagIndex()) + " " + Key(e->Index) + " " + Name(e) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(doc_walk, "doc-walk", "FILE",
                    "lay out FILE (test canvas, 800x600); per element in document order: "
                    "\"TAGINDEX KEY LINEPOS NAME next=NAME prev=NAME\" (its tag index, key, "
                    "text position, and the next and previous elements carrying line content)") {
  if (args.size() != 1) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  std::unique_ptr<THtDocument> doc = Load(args[0], config);
  doc->CalcSize(800, 600);
  std::string out;
  for (TElement* e = doc.get(); e; e = e->NextElement())
    out += std::to_string(e->AbsoluteTagIndex()) + " " + Key(e->Index) + " " +
           std::to_string(e->AbsoluteLinePosition()) + " " +
           (e == doc.get() ? "#document" : Name(e)) + " next=" + Name(e->NextLineElement()) +
           " prev=" + Name(e->PreviousLineElement()) + "\n";
  htcli::WriteStdout(out);
  return 0;
}
