// Cleaning HTML that comes from the clipboard before it is inserted.
#include <initializer_list>

#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/html/html_node.h"
#include "core/nodes/attributes.h"
#include "editor/editor_schema.h"
#include "editor/html_editor.h"

namespace ht {

namespace {

bool TagIs(const THtNode* N, std::initializer_list<StringView> Tags) {
  for (StringView t : Tags)
    if (SameTag(N->Tag(), t)) return true;
  return false;
}

// The tree serialised back, without the "<body>" wrapper a parser may add.
String Serialised(THtmlNode& Root) {
  String s = Root.GetInnerHTML();
  if (StrStartsWith(s, u"<body>") && s.size() >= 13) s = s.substr(6, s.size() - 13);
  return s;
}

// An address that runs script when followed.
bool ScriptUrl(StringView Value) {
  String v;
  for (Char c : Value)
    if (c > u' ') v += c;  // browsers skip blanks and controls inside the scheme
  v = UnicodeLower(v);
  return StrStartsWith(v, u"javascript:") || StrStartsWith(v, u"vbscript:");
}

}  // namespace

String THtmlEditor::MakeInertHTML(StringView HTML) {
  THtmlNode root;
  root.Parse(String(HTML));
  bool changed = false;
  for (THtNode* n = root.NextNode(); n;) {
    if (TagIs(n, {u"script", u"iframe", u"frame", u"object", u"embed", u"control"})) {
      THtNode* next = n->Last()->NextNode();
      n->Parent()->DeleteChild(n);
      changed = true;
      n = next;
      continue;
    }
    if (THtAttributes* a = n->Attributes()) {
      for (int32_t i = a->Count() - 1; i >= 0; --i) {
        const String name = UnicodeLower(a->GetName(i));
        if (StrStartsWith(name, u"on")) {
          a->ClearAttr(a->GetName(i));
          changed = true;
        } else if ((name == u"href" || name == u"src" || name == u"action" ||
                    name == u"background") &&
                   ScriptUrl(a->GetValue(i).View())) {
          a->SetValue(i, u"#");
          changed = true;
        }
      }
    }
    n = n->NextNode();
  }
  return changed ? Serialised(root) : String(HTML);
}

TBytes THtmlEditor::FetchPastedImage(StringView Src) {
  static constexpr size_t kMaxImage = size_t(16) << 20;
  const String low = UnicodeLower(Trim(Src));
  if (!StrStartsWith(low, u"http://") && !StrStartsWith(low, u"https://")) return {};
  TBytes bytes = DoGetImage(Doc(), Src, nullptr);
  if (bytes.size() > kMaxImage) return {};
  return bytes;
}

void THtmlEditor::PrepareClipboardHTML(String& HTML) {
  const String received = HTML;
  // 1. The source address and its base (cut after its last separator).
  String base;
  if (const size_t at = HTML.find(u"SourceURL:"); at != String::npos) {
    const size_t from = at + 10;
    const size_t cr = HTML.find(u'\r', from);
    base = Trim(StringView(HTML).substr(from, cr == String::npos ? String::npos : cr - from));
    const size_t sep = base.find_last_of(u"/\\");
    if (sep != String::npos && sep + 1 < base.size()) base.resize(sep + 1);
  }
  // 3. The fragment between the markers.
  static constexpr StringView kStart = u"<!--StartFragment-->", kEnd = u"<!--EndFragment-->";
  const size_t marker = HTML.find(kStart);
  if (marker != String::npos) {
    HTML.erase(0, marker + kStart.size());
    if (const size_t e = HTML.find(kEnd); e != String::npos) HTML.resize(e);
    if (StrStartsWith(HTML, u"\r\n")) HTML.erase(0, 2);
    if (StrEndsWith(HTML, u"\r\n")) HTML.resize(HTML.size() - 2);
  }
  // 4. Relative pictures resolved against the base, or embedded.
  const bool embed = HasOption(THtEditorOption::eoEmbedPastedImages);
  if ((!base.empty() || embed) &&
      (HTML.find(u"<img ") != String::npos || HTML.find(u"<IMG ") != String::npos)) {
    THtmlNode root;
    root.Parse(HTML);
    for (THtNode* n = &root; n; n = n->NextNode()) {
      if (!SameTag(n->Tag(), u"img")) continue;
      const String src = n->GetAttribute(u"src");
      if (embed) {
        if (src.find(u"data:") != String::npos) continue;
        TBytes bytes = FetchPastedImage(src);
        if (bytes.empty()) continue;
        if (OnPrepareClipboardImage) OnPrepareClipboardImage(this, bytes);
        n->SetAttribute(u"src", u"data:image/bitmap;base64," + BytesToBase64(bytes));
      } else if (!StrStartsWith(src, u"data:") && src.find(u":/") == String::npos) {
        n->SetAttribute(u"src", base + (StrStartsWith(src, u"/") ? src : u"/" + src));
      }
    }
    HTML = Serialised(root);
  }
  // 6. Bare table rows or columns go into a table: the source's own opening
  // tag when the clipboard text has one before the fragment.
  const String trimmed = TrimLeft(HTML);
  if (StrStartsWith(trimmed, u"<col ") || StrStartsWith(trimmed, u"<tr ")) {
    String open = u"<table style=\"border-collapse: collapse\">";
    if (marker != String::npos) {
      const size_t t = received.rfind(u"<table ", marker);
      const size_t close = t == String::npos ? String::npos : received.find(u'>', t);
      if (close != String::npos && close < marker) open = received.substr(t, close + 1 - t);
    }
    HTML = open + HTML + u"</table>";
  }
  // 7. Formatting cleared: no style or class, bare spans unwrapped.
  if (HasOption(THtEditorOption::eoClearPastedFormatting)) {
    THtmlNode root;
    root.Parse(HTML);
    for (THtNode* n = root.NextNode(); n;) {
      if (THtAttributes* a = n->Attributes()) {
        a->ClearAttr(u"style");
        a->ClearAttr(u"class");
      }
      THtNode* next = n->NextNode();
      if (n->Tag() == u"span" && (!n->Attributes() || n->Attributes()->Count() == 0) &&
          n->Parent()) {
        next = n->Count() ? n->GetNode(0) : n->Last()->NextNode();
        static_cast<THtmlNode*>(n)->MoveChildrentoParent(true);
        n->Parent()->DeleteChild(n);
      }
      n = next;
    }
    HTML = Serialised(root);
  }
  // Pasted HTML runs nothing: scripts, frames and plug-ins go, and so do event
  // attributes and script addresses.
  HTML = MakeInertHTML(HTML);
  // 8.
  if (OnPrepareClipboardText) OnPrepareClipboardText(HTML);
}

}  // namespace ht
