#include "office/base/html_inert.h"

#include <algorithm>
#include <vector>

#include "core/html/html_encode.h"
#include "core/html/html_node.h"
#include "core/nodes/attributes.h"
#include "core/nodes/node.h"
#include "core/nodes/node_list.h"
#include "css/css_tokenizer.h"

namespace ht {

namespace {

bool IsLetter(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

// The address as a browser reads it: tabs and line ends anywhere dropped, blanks and
// control characters at the start too.
String Normalised(StringView Address) {
  String s;
  s.reserve(Address.size());
  for (char16_t c : Address)
    if (c != u'\t' && c != u'\n' && c != u'\r' && (!s.empty() || c > u' ')) s += c;
  return s;
}

// The lower-cased scheme of an address; empty when it has none.
String SchemeOf(StringView Address) {
  if (Address.empty() || !IsLetter(Address[0])) return {};
  for (size_t i = 1; i < Address.size(); ++i) {
    const char16_t c = Address[i];
    if (c == u':') return AsciiLower(Address.substr(0, i));
    if (!IsLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
      return {};
  }
  return {};
}

// A link whose following runs code or opens a local file.
bool IsUnsafeLink(StringView Address) {
  const String scheme = SchemeOf(Normalised(Address));
  return scheme == u"javascript" || scheme == u"vbscript" || scheme == u"data" ||
         scheme == u"file";
}

bool OneOf(StringView Tag, std::initializer_list<StringView> Tags) {
  return std::any_of(Tags.begin(), Tags.end(), [&](StringView t) { return SameTextAscii(Tag, t); });
}

// An element that runs or fetches by being there.
bool IsActiveElement(const THtNode& N) {
  const StringView tag = N.Tag();
  if (OneOf(tag, {u"script", u"iframe", u"frame", u"frameset", u"object", u"embed", u"applet",
                  u"link", u"base"}))
    return true;
  return SameTextAscii(tag, u"meta") && N.HasAttribute(u"http-equiv");
}

// An attribute whose address the viewer fetches by itself.
bool IsFetchingAttribute(StringView Tag, StringView Name) {
  if (OneOf(Name, {u"src", u"srcset", u"background", u"poster", u"lowsrc", u"dynsrc", u"data"}))
    return true;
  return OneOf(Name, {u"href", u"xlink:href"}) && !OneOf(Tag, {u"a", u"area"});
}

// srcset: candidates separated by commas, each an address and a descriptor.
bool HasForeignCandidate(StringView Set) {
  size_t at = 0;
  while (at < Set.size()) {
    size_t end = Set.find(u',', at);
    if (end == StringView::npos) end = Set.size();
    const String candidate = Trim(Set.substr(at, end - at));
    const size_t blank = candidate.find_first_of(u" \t\r\n");
    if (IsForeignAddress(StringView(candidate).substr(0, blank))) return true;
    at = end + 1;
  }
  return false;
}

void MakeElementInert(THtNode& N, StringView Own) {
  THtAttributes* attrs = N.Attributes();
  if (attrs) {
    std::vector<String> drop;
    std::vector<std::pair<String, String>> moved;
    for (int32_t i = 0; i < attrs->Count(); ++i) {
      const String& name = attrs->GetName(i);
      const String value = attrs->GetValue(i).ToString();
      if ((name.size() > 2 && SameTextAscii(StringView(name).substr(0, 2), u"on")) ||
          SameTextAscii(name, u"ping")) {
        drop.push_back(name);
      } else if (IsFetchingAttribute(N.Tag(), name)) {
        const bool own = !Own.empty() && StringView(value).starts_with(Own);
        const bool foreign = !own && (SameTextAscii(name, u"srcset") ? HasForeignCandidate(value)
                                                                     : IsForeignAddress(value));
        if (foreign) {
          drop.push_back(name);
          moved.emplace_back(u"data-" + name, value);
        }
      } else if (SameTextAscii(name, u"href") && IsUnsafeLink(value)) {
        drop.push_back(name);
      } else if (SameTextAscii(name, u"style")) {
        const String css = MakeInertCSS(value);
        if (css != value) moved.emplace_back(name, css);
      }
    }
    for (const String& name : drop) attrs->ClearAttr(name);
    for (const auto& [name, value] : moved) N.SetAttribute(name, value);
  }
  if (SameTextAscii(N.Tag(), u"style")) {
    if (!N.Content().empty()) N.SetContent(MakeInertCSS(N.Content().ToString()));
    for (int32_t i = 0; i < N.Count(); ++i) {
      THtNode* t = N.GetNode(i);
      if (t && t->Tag().empty() && !t->Content().empty())
        t->SetContent(MakeInertCSS(t->Content().ToString()));
    }
  }
}

void MakeTreeInert(THtNode& N, StringView Own) {
  for (int32_t i = 0; i < N.Count();) {
    THtNode* c = N.GetNode(i);
    if (c && IsActiveElement(*c)) {
      // What stands inside a frame or an object is shown where it cannot load (and
      // the parser may put what follows a link or base inside it): it takes the
      // element's place and is looked at in turn. A script's text goes with it.
      if (!SameTextAscii(c->Tag(), u"script") && c->ChildNodeList()) {
        THtNodeList& kids = c->Nodes();
        for (int32_t at = i + 1; kids.Count() > 0; ++at) {
          THtNode* k = kids.GetNode(0);
          kids.RemoveItem(k);
          N.Nodes().Insert(at, k);
          k->SetParent(&N);
        }
      }
      N.DeleteChild(c);
      continue;
    }
    if (c) {
      MakeElementInert(*c, Own);
      MakeTreeInert(*c, Own);
    }
    ++i;
  }
}

}  // namespace

bool IsForeignAddress(StringView Address) {
  const String s = Normalised(Address);
  if (s.size() >= 2 && (s[0] == u'/' || s[0] == u'\\') && (s[1] == u'/' || s[1] == u'\\'))
    return true;
  const String scheme = SchemeOf(s);
  return !scheme.empty() && scheme != u"data";
}

String MakeInertCSS(StringView CSS) {
  struct TEdit {
    size_t From, To;
    StringView With;
  };
  std::vector<TEdit> edits;
  TCSSTokenizer t(CSS, false);
  // Each call reads at least one character; the bound only guards the loop.
  for (size_t steps = 0; steps <= CSS.size() + 1; ++steps) {
    const bool read = t.Next();
    if (!read) {
      if (t.Eof) break;
      continue;
    }
    const TCSSToken& k = t.Token;
    if (k.StartPos < 1 || k.EndPos < k.StartPos || size_t(k.EndPos) > CSS.size()) continue;
    const size_t from = size_t(k.StartPos) - 1, to = size_t(k.EndPos);
    if (k.CType == TCSSTokenType::ctURI && IsForeignAddress(k.Name))
      edits.push_back({from, to, u"url()"});
    else if (k.CType == TCSSTokenType::ctString && IsForeignAddress(k.Name))
      edits.push_back({from, to, u"\"\""});
    else if (k.CType == TCSSTokenType::ctAtKeyword &&
             (SameTextAscii(k.Name, u"@import") || SameTextAscii(k.Name, u"import")))
      edits.push_back({from, to, u"@x-import"});
  }
  if (edits.empty()) return String(CSS);
  String out;
  out.reserve(CSS.size());
  size_t at = 0;
  for (const TEdit& e : edits) {
    if (e.From < at) continue;
    out.append(CSS.substr(at, e.From - at));
    out.append(e.With);
    at = e.To;
  }
  out.append(CSS.substr(at));
  return out;
}

void MakeInertHTML(THtNode& Root, StringView OwnPrefix) {
  if (IsActiveElement(Root)) {
    Root.DeleteAllChildren();
    return;
  }
  MakeElementInert(Root, OwnPrefix);
  MakeTreeInert(Root, OwnPrefix);
}

String InertFragmentHTML(THtmlNode& Root, StringView OwnPrefix) {
  MakeInertHTML(Root, OwnPrefix);
  auto* body = static_cast<THtmlNode*>(Root.FindNode(u"body"));
  if (!body) return Root.InnerHTML();
  // The style rules of the head still apply to the body's content.
  String out;
  Root.XPath(u"//style", [&](THtNode* n, bool&) {
    if (!n->HasAsParent(body)) out += static_cast<THtmlNode*>(n)->OuterHTML();
  });
  const String style = body->GetAttribute(u"style");
  if (style.empty()) return out + body->InnerHTML();
  return out + u"<div style=\"" + HTMLEncodeAttr(style) + u"\">" + body->InnerHTML() + u"</div>";
}

String InertFragmentHTML(StringView Html, StringView OwnPrefix) {
  if (Html.empty()) return {};
  THtmlNode root;
  root.Parse(String(Html));
  return InertFragmentHTML(root, OwnPrefix);
}

}  // namespace ht
