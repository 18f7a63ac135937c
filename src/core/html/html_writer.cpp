// Writing node trees back to text: compact and indented HTML, attribute lists, and
// plain text. Every writer walks the tree with an explicit stack, so the depth of a
// tree never reaches the call stack.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/fast_string.h"
#include "core/html/html_encode.h"
#include "core/html/html_node.h"
#include "core/html/html_tags.h"

namespace ht {

namespace {

using TagSet = std::unordered_set<StringView>;

// Elements written as "<br/>" when they have no children: the builder's void elements.
inline bool IsVoid(const THtNode* S) {
  return htmltags::Has(S->TagName(), htmltags::tfVoid);
}

// Elements the indented writer puts on lines of their own.
const TagSet& FormattedBlocks() {
  static const TagSet s{u"html",     u"address",  u"blockquote", u"head",     u"body",
                        u"xbody",    u"dd",       u"div",        u"dl",       u"dt",
                        u"fieldset", u"form",     u"meta",       u"link",     u"title",
                        u"frame",    u"frameset", u"h1",         u"h2",       u"h3",
                        u"h4",       u"h5",       u"h6",         u"noframes", u"ol",
                        u"p",        u"ul",       u"center",     u"dir",      u"hr",
                        u"menu",     u"pre",      u"datapacket", u"li",       u"table",
                        u"tr",       u"td",       u"th",         u"thead",    u"tbody",
                        u"tfoot",    u"col",      u"colgroup",   u"caption",  u"foreignobject",
                        u"xhtml"};
  return s;
}

// Elements InnerText starts on a line of their own.
const TagSet& TextLineBreaks() {
  static const TagSet s{u"p",  u"pre", u"blockquote", u"li", u"tr", u"div",
                        u"h1", u"h2",  u"h3",         u"h4", u"h5"};
  return s;
}

// Elements FastInnerText ends with a line break.
const TagSet& FastTextLineBreaks() {
  static const TagSet s{u"p",  u"pre", u"blockquote", u"li", u"tr", u"div", u"h1",
                        u"h2", u"h3",  u"h4",         u"h5", u"td", u"th",  u"text"};
  return s;
}

inline bool In(const TagSet& set, const String& tag) {
  return !tag.empty() && set.count(tag) > 0;
}

constexpr StringView kCRLF = u"\r\n";

// Node types whose text never counts as displayed text.
inline bool ContentFree(THTMLTokenType t) {
  using T = THTMLTokenType;
  return t == T::htScript || t == T::htStyle || t == T::htComment || t == T::htDirective ||
         t == T::htCData;
}

// A text node: no tag, and not a comment, processing instruction or CDATA section.
inline bool IsTextNode(const THtNode* n) {
  return n->Tag().empty() && n->TagType != THTMLTokenType::htComment &&
         n->TagType != THTMLTokenType::htDirective && n->TagType != THTMLTokenType::htCData;
}

inline bool IsBlank(StringView s) {
  for (Char c : s)
    if (c > u' ') return false;
  return true;
}

// The SVG element names with capitals, by the lower-case form the case-folding
// HTML reader gives them.
const std::unordered_map<StringView, StringView>& SvgCamelCaseNames() {
  static const std::unordered_map<StringView, StringView> m = [] {
    static constexpr StringView kNames[] = {
        u"altGlyph",          u"altGlyphDef",       u"altGlyphItem",       u"animateColor",
        u"animateMotion",     u"animateTransform",  u"clipPath",           u"feBlend",
        u"feColorMatrix",     u"feComponentTransfer", u"feComposite",      u"feConvolveMatrix",
        u"feDiffuseLighting", u"feDisplacementMap", u"feDistantLight",     u"feDropShadow",
        u"feFlood",           u"feFuncA",           u"feFuncB",            u"feFuncG",
        u"feFuncR",           u"feGaussianBlur",    u"feImage",            u"feMerge",
        u"feMergeNode",       u"feMorphology",      u"feOffset",           u"fePointLight",
        u"feSpecularLighting", u"feSpotLight",      u"feTile",             u"feTurbulence",
        u"foreignObject",     u"glyphRef",          u"linearGradient",     u"radialGradient",
        u"textPath"};
    static String lower[std::size(kNames)];
    std::unordered_map<StringView, StringView> r;
    for (size_t i = 0; i < std::size(kNames); ++i) {
      lower[i] = AsciiLower(kNames[i]);
      r.emplace(lower[i], kNames[i]);
    }
    return r;
  }();
  return m;
}

// The tag as written: a nested body ("xbody") is written as "body"; inside an
// "svg" element the SVG names with capitals get them back ("lineargradient" is
// written "linearGradient"), as SVG readers and XML tools need them.
inline StringView OutTag(const THtNode* S) {
  const String& tag = S->Tag();
  if (tag == u"xbody") return u"body";
  const auto& names = SvgCamelCaseNames();
  if (tag.size() < 5 || tag.size() > 19) return tag;
  const auto it = names.find(StringView(tag));
  if (it == names.end()) return tag;
  for (const THtNode* p = S->Parent(); p; p = p->Parent())
    if (SameTextAscii(p->Tag(), u"svg")) return it->second;
  return tag;
}

inline bool HasAttrs(const THtNode* n) {
  return n->Attributes() && n->Attributes()->Count() > 0;
}

// The node when its writers are to be called through their virtual slots.
THtmlNode* CustomNode(THtNode* n) {
  if (&n->ClassType() == &THtmlNode::StaticClass()) return nullptr;
  auto* h = dynamic_cast<THtmlNode*>(n);
  return (h && h->HasCustomWriters()) ? h : nullptr;
}

// Depth-first walk of Top's subtree with an explicit stack, so trees of any depth
// are safe. Open(n) handles a node before its children and answers whether they
// follow; Close(n) runs after them, and also right away for a node Open declined
// when CloseDeclined is set. A descendant with writers of its own goes to Custom.
template <bool CloseDeclined, typename OpenFn, typename CustomFn, typename CloseFn>
void WalkTree(THtNode* Top, OpenFn Open, CustomFn Custom, CloseFn Close) {
  if (!Open(Top)) {
    if constexpr (CloseDeclined) Close(Top);
    return;
  }
  std::vector<THtNode*> open{Top};
  THtNode* cur = Top->FirstChild();
  while (!open.empty()) {
    if (cur) {
      if (THtmlNode* c = CustomNode(cur)) {
        Custom(c);
      } else if (Open(cur)) {
        open.push_back(cur);
        cur = cur->FirstChild();
        continue;
      } else if constexpr (CloseDeclined) {
        Close(cur);
      }
      cur = cur->NextSibling();
      continue;
    }
    THtNode* done = open.back();
    open.pop_back();
    Close(done);
    if (!open.empty()) cur = done->NextSibling();
  }
}

// A new line: CR LF (only when the output does not end with it, when Conditional),
// then the indentation of Level.
void NewLine(TFastString& FS, int32_t Level, int32_t Spaces, bool Conditional) {
  if (!Conditional || !FS.EndsWith(kCRLF)) FS.Add2Char(u'\r', u'\n');
  const int64_t n = int64_t(Level) * Spaces;
  if (n > 0) FS.AddSpaces(int32_t(std::min<int64_t>(n, INT32_MAX)));
}

// The attributes of a start tag. A content-type meta element always gets the fixed
// declaration with the builder's character set; its other attributes are dropped.
void WriteStartTagAttributes(const THtNode* S, TFastString& FS) {
  const THtAttributes& a = *S->Attributes();
  if (S->Tag() == u"meta" && SameTextAscii(a.GetAttribute(u"http-equiv"), u"content-type")) {
    if (FS.Charset.empty()) {
      FS.Add(u" http-equiv=\"Content-Type\" content=\"text/html;\"");
    } else {
      FS.Add(u" http-equiv=\"Content-Type\" content=\"text/html; charset=");
      FastHTMLEncodeAttr(FS, FS.Charset);
      FS.AddChar(u'"');
    }
    return;
  }
  // A meta charset element names the builder's character set as well, so a page
  // saved in another encoding does not declare the one it was read in.
  if (S->Tag() == u"meta" && !FS.Charset.empty() && a.Indexof(u"charset") >= 0) {
    THtAttributes copy(a.CaseSensitive);
    copy.CopyFrom(a);
    copy.SetAttribute(u"charset", FS.Charset);
    copy.FastAsString(FS);
    return;
  }
  a.FastAsString(FS);
}

// A comment or processing instruction as markup; false for other nodes.
bool WriteSpecial(const THtNode* S, TFastString& FS) {
  if (S->TagType == THTMLTokenType::htComment) {
    FS.Add(u"<!--").Add(S->Content()).Add(u"-->");
    return true;
  }
  if (S->TagType == THTMLTokenType::htDirective) {
    FS.Add(u"<?").Add(S->Content()).Add(u"?>");
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------
// Compact HTML

// Writes what comes before S's children; true when the children and then the end
// tag (CloseHTML) are to follow.
bool OpenHTML(const THtNode* S, TFastString& FS) {
  const String& tag = S->Tag();
  if (tag.empty()) {
    if (!WriteSpecial(S, FS)) {
      if (S->TagType == THTMLTokenType::htCData)
        FS.Add(u"<![CDATA[").Add(S->Content()).Add(u"]]>");
      else
        FastHTMLEncode(FS, S->Content());
    }
    // A root without tag goes on with its children; it has no tags or attributes
    // to write.
    return !S->Parent() && S->Count() > 0;
  }
  const StringView out = OutTag(S);
  if (tag == u"style" || tag == u"script") {
    FS.AddChar(u'<').Add(out);
    if (S->Attributes()) FS.AddChar(u' ').Add(S->Attributes()->AsString());
    FS.AddChar(u'>').Add(S->Content()).Add(u"</").Add(out).AddChar(u'>');
    return false;
  }
  const bool hasChildren = S->Count() > 0;
  if (!HasAttrs(S) && !hasChildren) {
    if (WriteSpecial(S, FS)) return false;
    if (IsVoid(S))
      FS.AddChar(u'<').Add(out).Add(u"/>");
    else
      FS.AddChar(u'<').Add(out).Add(u"></").Add(out).AddChar(u'>');
    return false;
  }
  FS.AddChar(u'<').Add(out);
  if (HasAttrs(S)) WriteStartTagAttributes(S, FS);
  if (hasChildren) {
    FS.AddChar(u'>');
    return true;
  }
  if (IsVoid(S))
    FS.Add(u"/>");
  else
    FS.Add(u"></").Add(out).AddChar(u'>');
  return false;
}

void CloseHTML(const THtNode* S, TFastString& FS) {
  if (!S->Tag().empty()) FS.Add(u"</").Add(OutTag(S)).AddChar(u'>');
}

// The outer HTML of Top.
void WriteHTMLTree(THtNode* Top, TFastString& FS) {
  WalkTree<false>(
      Top, [&](THtNode* n) { return OpenHTML(n, FS); }, [&](THtmlNode* c) { c->FastInnerHTML(FS); },
      [&](THtNode* n) { CloseHTML(n, FS); });
}

// One node written by its own writer when it has one, else by the walker.
void WriteHTMLNode(THtNode* N, TFastString& FS) {
  if (THtmlNode* c = CustomNode(N))
    c->FastInnerHTML(FS);
  else
    WriteHTMLTree(N, FS);
}

// ---------------------------------------------------------------------------------
// Indented HTML

struct FormatFrame {
  THtNode* Node;
  int32_t Level;
  bool Block;
  bool OneLine;
};

// Writes what comes before S's children. Returns true when the children follow
// (then Frame holds what CloseFormatted needs).
bool OpenFormatted(THtNode* S, TFastString& FS, int32_t Level, int32_t Spaces, bool& AfterBlock,
                   FormatFrame& Frame) {
  const String& tag = S->Tag();
  const bool hasParent = S->Parent() != nullptr;
  if (tag.empty()) {
    switch (S->TagType) {
      case THTMLTokenType::htComment:
        if (AfterBlock && !FS.EndsWith(kCRLF)) NewLine(FS, Level, Spaces, false);
        FS.Add(u"<!--").Add(S->Content()).Add(u"-->");
        if (AfterBlock) FS.Add(kCRLF);
        break;
      case THTMLTokenType::htDirective:
        FS.TrimTrailingSpaces();
        if (!FS.EndsWith(kCRLF)) FS.Add(kCRLF);
        FS.Add(u"<?").Add(S->Content()).Add(u"?>").Add(kCRLF);
        AfterBlock = true;
        break;
      case THTMLTokenType::htCData:
        FS.Add(u"<![CDATA[").Add(S->Content()).Add(u"]]>");
        break;
      default:
        if (AfterBlock && IsBlank(S->Content())) break;
        if (AfterBlock) {
          NewLine(FS, Level, Spaces, true);
          const StringView c = S->Content();
          size_t i = 0;
          while (i < c.size() && c[i] <= u' ') ++i;
          FastHTMLEncode(FS, c.substr(i));
        } else {
          FastHTMLEncode(FS, S->Content());
        }
        AfterBlock = false;
        break;
    }
    if (hasParent) return false;
    // A root without tag: only its children.
    AfterBlock = false;
    if (S->Count() == 0) return false;
    Frame = {S, Level, false, false};
    return true;
  }
  const StringView out = OutTag(S);
  if (tag == u"style" || tag == u"script") {
    NewLine(FS, Level, Spaces, true);
    FS.AddChar(u'<').Add(out);
    if (S->Attributes()) FS.AddChar(u' ').Add(S->Attributes()->AsString());
    FS.AddChar(u'>').Add(kCRLF);
    const StringView c = S->Content();
    size_t i = 0;
    while (i < c.size() && c[i] <= u' ') ++i;
    FS.Add(c.substr(i));
    NewLine(FS, Level, Spaces, true);
    FS.Add(u"</").Add(out).AddChar(u'>');
    AfterBlock = true;
    return false;
  }
  const bool block = In(FormattedBlocks(), tag);
  const bool hasChildren = S->Count() > 0;
  if (!HasAttrs(S) && !hasChildren) {
    if (S->TagType == THTMLTokenType::htComment) {
      if (AfterBlock && !FS.EndsWith(kCRLF)) NewLine(FS, Level, Spaces, false);
      FS.Add(u"<!--").Add(S->Content()).Add(u"-->");
      if (AfterBlock) FS.Add(kCRLF);
      return false;
    }
    if (S->TagType == THTMLTokenType::htDirective) {
      FS.TrimTrailingSpaces();
      if (!FS.EndsWith(kCRLF)) FS.Add(kCRLF);
      FS.Add(u"<?").Add(S->Content()).Add(u"?>").Add(kCRLF);
      AfterBlock = true;
      return false;
    }
    if (AfterBlock) NewLine(FS, Level, Spaces, false);
    if (IsVoid(S))
      FS.AddChar(u'<').Add(out).Add(u"/>");
    else
      FS.AddChar(u'<').Add(out).Add(u"></").Add(out).AddChar(u'>');
    AfterBlock = block;
    return false;
  }
  const int32_t before = FS.TotalLength();
  if (hasParent) {
    if (AfterBlock || block) NewLine(FS, Level, Spaces, false);
    FS.AddChar(u'<').Add(out);
    if (HasAttrs(S)) WriteStartTagAttributes(S, FS);
  }
  const int32_t written = FS.TotalLength() - before;
  AfterBlock = block;
  if (!hasChildren) {
    if (hasParent) {
      if (IsVoid(S))
        FS.Add(u"/>");
      else
        FS.Add(u"></").Add(out).AddChar(u'>');
    }
    return false;
  }
  if (hasParent) FS.AddChar(u'>');
  Frame = {S, Level, block, false};
  THtNode* first = S->FirstChild();
  if (S->Count() == 1 && IsTextNode(first) &&
      int64_t(written) + int64_t(Trim(first->Content()).size()) < 64) {
    AfterBlock = false;
    Frame.OneLine = true;
  }
  return true;
}

void CloseFormatted(const FormatFrame& F, TFastString& FS, int32_t Spaces, bool& AfterBlock) {
  THtNode* S = F.Node;
  if (S->Parent() && !S->Tag().empty()) {
    if (F.Block) {
      FS.TrimTrailingBlanks();
      if (!F.OneLine) NewLine(FS, F.Level, Spaces, false);
    }
    FS.Add(u"</").Add(OutTag(S)).AddChar(u'>');
  }
  AfterBlock = F.Block;
}

void WriteFormattedTree(THtNode* Top, TFastString& FS, int32_t Level, int32_t Spaces,
                        bool& AfterBlock) {
  FormatFrame frame{};
  if (!OpenFormatted(Top, FS, Level, Spaces, AfterBlock, frame)) return;
  std::vector<FormatFrame> open{frame};
  THtNode* cur = Top->FirstChild();
  while (!open.empty()) {
    if (cur) {
      const int32_t level = open.back().Level + 1;
      if (THtmlNode* c = CustomNode(cur)) {
        c->FastFormattedHTML(FS, level, Spaces, AfterBlock);
      } else if (OpenFormatted(cur, FS, level, Spaces, AfterBlock, frame)) {
        open.push_back(frame);
        cur = cur->FirstChild();
        continue;
      }
      cur = cur->NextSibling();
      continue;
    }
    const FormatFrame done = open.back();
    open.pop_back();
    CloseFormatted(done, FS, Spaces, AfterBlock);
    if (!open.empty()) cur = done.Node->NextSibling();
  }
}

// ---------------------------------------------------------------------------------
// Text

struct TextFrame {
  THtNode* Node;
  String Result;
  THtNode* NextChild;
  // The first child that is not a blank text node (cached for the line-break rule).
  THtNode* FirstSolid = nullptr;
  bool FirstSolidKnown = false;
};

THtNode* FindFirstSolid(const THtNode* P) {
  for (THtNode* c = P->FirstChild(); c; c = c->NextSibling())
    if (!(IsTextNode(c) && IsBlank(c->Content()))) return c;
  return nullptr;
}

// Completes the inner text of S (its own part and its children's texts in Result):
// line-break elements start on a line of their own, cells end with TAB.
void FinishInnerText(const THtNode* S, String& Result, TextFrame* ParentFrame) {
  const String& tag = S->Tag();
  const THtNode* parent = S->Parent();
  if (!Result.empty() && In(TextLineBreaks(), tag)) {
    bool first = false;
    bool blockParent = parent && (In(TextLineBreaks(), parent->Tag()) || parent->Tag() == u"body");
    if (blockParent) {
      const THtNode* solid;
      if (ParentFrame) {
        if (!ParentFrame->FirstSolidKnown) {
          ParentFrame->FirstSolid = FindFirstSolid(parent);
          ParentFrame->FirstSolidKnown = true;
        }
        solid = ParentFrame->FirstSolid;
      } else {
        solid = FindFirstSolid(parent);
      }
      first = solid == S;
    }
    if (first)
      Result = TrimLeft(Result);
    else
      Result = String(kCRLF) + Trim(Result);
  }
  if ((tag == u"td" || tag == u"th") && parent && parent->LastChildTag() != S) Result += u'\t';
}

// The node's own part of its inner text.
void OwnInnerText(const THtNode* S, String& Result) {
  const String& tag = S->Tag();
  if (tag == u"br")
    Result = kCRLF;
  else if (tag == u"a" || tag == u"img" || ContentFree(S->TagType))
    Result.clear();
  else
    Result = S->Content();
}

inline bool SkipsChildrenText(const THtNode* S) {
  return ContentFree(S->TagType) || S->Tag() == u"noscript";
}

String InnerTextTree(THtNode* Top) {
  std::vector<TextFrame> stack;
  stack.push_back({Top, String(), nullptr});
  OwnInnerText(Top, stack.back().Result);
  if (SkipsChildrenText(Top)) return std::move(stack.back().Result);
  stack.back().NextChild = Top->FirstChild();
  while (true) {
    TextFrame& f = stack.back();
    if (THtNode* c = f.NextChild) {
      f.NextChild = c->NextSibling();
      if (THtmlNode* h = CustomNode(c)) {
        f.Result += h->GetInnerText();
        continue;
      }
      TextFrame child{c, String(), nullptr};
      OwnInnerText(c, child.Result);
      if (SkipsChildrenText(c)) {
        f.Result += child.Result;
        continue;
      }
      child.NextChild = c->FirstChild();
      stack.push_back(std::move(child));
      continue;
    }
    // All children done.
    TextFrame* parentFrame = stack.size() > 1 ? &stack[stack.size() - 2] : nullptr;
    FinishInnerText(f.Node, f.Result, parentFrame);
    if (!parentFrame) return std::move(f.Result);
    String r = std::move(f.Result);
    stack.pop_back();
    if (stack.back().Result.empty())
      stack.back().Result = std::move(r);
    else
      stack.back().Result += r;
  }
}

// Writes what FastInnerText writes before S's children; true when the children
// follow.
bool OpenFastText(const THtNode* S, TFastString& FS) {
  const String& tag = S->Tag();
  if (tag == u"br") {
    FS.Add(kCRLF);
  } else if (tag == u"a") {
    if (const THtAttributes* a = S->Attributes()) {
      for (StringView name : {StringView(u"href"), StringView(u"title")})
        if (const THtText* v = a->FindValue(name)) FS.AddChar(u' ').Add(*v).AddChar(u' ');
    }
  } else if (tag == u"text") {
    FS.AddChar(u' ');
  } else if (tag != u"img" && !ContentFree(S->TagType)) {
    FS.Add(S->Content());
  }
  return tag != u"head" && S->Count() > 0;
}

void CloseFastText(const THtNode* S, TFastString& FS) {
  if (In(FastTextLineBreaks(), S->Tag())) FS.Add(kCRLF);
}

void WriteFastTextTree(THtNode* Top, TFastString& FS) {
  WalkTree<true>(
      Top, [&](THtNode* n) { return OpenFastText(n, FS); },
      [&](THtmlNode* c) { c->FastInnerText(FS); }, [&](THtNode* n) { CloseFastText(n, FS); });
}

String RawTextTree(THtNode* Top) {
  String r;
  WalkTree<false>(
      Top,
      [&](THtNode* n) {
        if (SkipsChildrenText(n)) return false;
        if (IsTextNode(n)) r += n->Content();
        return n->Count() > 0;
      },
      [&](THtmlNode* c) { r += c->GetRawInnerText(); }, [](THtNode*) {});
  return r;
}

constexpr int32_t kWriterChunk = 65500;

}  // namespace

// ---------------------------------------------------------------------------------
// Attribute text

String THtAttributes::AsString() const {
  String r;
  for (const THtAttribute& a : List()) {
    if (a.Name.IsEmpty()) continue;
    if (!r.empty()) r += u' ';
    r += a.Name.Text();
    r += u"=\"";
    r += HTMLEncodeAttr(a.Value);
    r += u'"';
  }
  return r;
}

void THtAttributes::FastAsString(TFastString& FS) const {
  for (const THtAttribute& a : List()) {
    if (a.Name.IsEmpty()) continue;
    FS.AddChar(u' ').Add(a.Name.Text());
    // A name alone stands for itself; one ending in "/" does not when it comes last
    // ("<p a/>" reads back as a closed p with an attribute a), so it keeps its value.
    if (!CaseSensitive && a.Value == a.Name.Text() && !a.Name.Text().ends_with(u'/')) continue;
    FS.Add2Char(u'=', u'"');
    if (CaseSensitive)
      FastHTMLEncodeXml(FS, a.Value);
    else
      FastHTMLEncodeAttr(FS, a.Value);
    FS.AddChar(u'"');
  }
}

void THtAttributes::FastAsUTF8String(TFastRawString& FS) const {
  for (const THtAttribute& a : List()) {
    if (a.Name.IsEmpty()) continue;
    FS.AddChar(' ').AddUTF8(a.Name.Text());
    FS.Add2Char('=', '"');
    FS.AddUTF8(HTMLEncodeAttr(a.Value));
    FS.AddChar('"');
  }
}

// ---------------------------------------------------------------------------------
// THtmlNode writers

void THtmlNode::FastInnerHTML(TFastString& FS) {
  WriteHTMLTree(this, FS);
}

String THtmlNode::GetInnerHTML() {
  TFastString FS(kWriterChunk);
  for (THtNode* c = FirstChild(); c; c = c->NextSibling()) WriteHTMLNode(c, FS);
  return FS.AsString();
}

String THtmlNode::GetOuterHTML() {
  TFastString FS(kWriterChunk);
  FastInnerHTML(FS);
  return FS.AsString();
}

void THtmlNode::FastFormattedHTML(TFastString& FS, int32_t Level, int32_t Spaces,
                                  bool& AfterBlock) {
  WriteFormattedTree(this, FS, Level, Spaces, AfterBlock);
}

String THtmlNode::GetInnerText() {
  return InnerTextTree(this);
}

void THtmlNode::FastInnerText(TFastString& FS) {
  WriteFastTextTree(this, FS);
}

String THtmlNode::GetRawInnerText() {
  return RawTextTree(this);
}

String THtmlNode::HTMLtoText(String Text) {
  if (Text.empty()) return String();
  THtmlNode node;
  node.Parse(std::move(Text));
  return node.GetInnerText();
}

}  // namespace ht
