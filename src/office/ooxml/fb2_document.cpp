#include "office/ooxml/fb2_document.h"

#include <string_view>

#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/html/html_encode.h"
#include "core/html/html_parser.h"
#include "core/xml_json/xml_node.h"
#include "office/base/book_text.h"
#include "office/base/office_routines.h"

namespace ht {

namespace {

struct TTagMap {
  std::u16string_view FB2;
  std::u16string_view HTML;
  std::u16string_view Attributes;
};

// FictionBook elements and what they become; those mapped to themselves are HTML
// elements of the same name and meaning.
constexpr TTagMap kTags[] = {
    {u"body", u"div", u"class=\"docbody part\""},
    {u"empty-line", u"br", u""},
    {u"emphasis", u"em", u""},
    {u"cite", u"blockquote", u"type=\"cite\""},
    {u"epigraph", u"blockquote", u""},
    {u"text-author", u"p", u"style=\"font-style:italic\""},
    {u"title", u"div", u"class=\"title\""},
    {u"image", u"img", u""},
    // The schema's inline style element names a custom style; it is no style sheet.
    {u"style", u"span", u""},
    {u"p", u"p", u""},
    {u"section", u"section", u""},
    {u"strong", u"strong", u""},
    {u"sub", u"sub", u""},
    {u"sup", u"sup", u""},
    {u"code", u"code", u""},
    {u"a", u"a", u""},
    {u"table", u"table", u""},
    {u"tr", u"tr", u""},
    {u"th", u"th", u""},
    {u"td", u"td", u""},
    // Names HTML lacks would flow inline: verse lines would run together and a
    // strike-through would not show. They become the HTML elements that show them,
    // keeping their name as a class.
    {u"strikethrough", u"s", u""},
    {u"poem", u"div", u"class=\"poem\""},
    // A paragraph cannot hold the lines' blocks.
    {u"stanza", u"div", u"class=\"stanza\""},
    {u"v", u"div", u"class=\"v\""},
    {u"subtitle", u"p", u"class=\"subtitle\""},
    {u"annotation", u"div", u"class=\"annotation\""},
    {u"date", u"p", u"class=\"date\""},
};

const TTagMap* FindTag(StringView Tag) {
  for (const TTagMap& t : kTags)
    if (t.FB2 == Tag) return &t;
  return nullptr;
}

// Elements whose content is text (their children are inline).
bool HoldsText(StringView Tag) {
  for (std::u16string_view t : {u"p", u"v", u"subtitle", u"text-author", u"th", u"td", u"date",
                                u"strong", u"emphasis", u"style", u"a", u"strikethrough",
                                u"sub", u"sup", u"code"})
    if (t == Tag) return true;
  return false;
}

bool IsTextNode(const THtXMLNode* N) {
  return N->Tag().empty() &&
         (N->TagType == THTMLTokenType::htString || N->TagType == THTMLTokenType::htCData ||
          N->TagType == THTMLTokenType::htUnknown);
}

// The book's text with xml:space="preserve" on the start tags of the paragraph-like
// elements (those without it already): the XML reader moves white-space-only text
// to the start of an element's content unless asked to keep it, and a space between
// two inline elements ("<emphasis>a</emphasis> <strong>b</strong>") would be lost.
String PreserveParagraphSpace(const String& T) {
  static constexpr std::u16string_view kNames[] = {u"p", u"v", u"subtitle", u"text-author", u"td", u"th"};
  String out;
  out.reserve(T.size() + T.size() / 16);
  size_t from = 0;
  for (size_t lt = T.find(u'<'); lt != String::npos; lt = T.find(u'<', lt + 1)) {
    size_t nameEnd = lt + 1;
    while (nameEnd < T.size() && T[nameEnd] != u'>' && T[nameEnd] != u'/' && T[nameEnd] > u' ') ++nameEnd;
    const StringView name = StringView(T).substr(lt + 1, nameEnd - lt - 1);
    bool known = false;
    for (std::u16string_view n : kNames) known = known || n == name;
    if (!known || nameEnd >= T.size()) continue;
    const size_t gt = T.find(u'>', nameEnd);
    if (gt == String::npos) break;
    // A self-closing tag has no content to keep.
    if (T[gt - 1] == u'/') continue;
    if (StringView(T).substr(nameEnd, gt - nameEnd).find(u"xml:space") != StringView::npos) continue;
    out.append(T, from, nameEnd - from);
    out += u" xml:space=\"preserve\"";
    from = nameEnd;
  }
  out.append(T, from, String::npos);
  return out;
}

}  // namespace

TFB2Document::TFB2Document() = default;
TFB2Document::~TFB2Document() = default;

const TOfficeDocumentClass& TFB2Document::Class() {
  static const TOfficeDocumentClass c{"TFB2Document",
                                      [] { return std::make_unique<TFB2Document>(); },
                                      /*SupportsTextOnly=*/true, /*PagedMedia=*/false,
                                      /*HTMLBased=*/false};
  return c;
}

StringView TFB2Document::DefaultCSS() {
  return u".docbody {font-family:Garamond;font-size:12pt;max-width:210mm;padding:16px}"
         u".docbody img {display:block; margin:10px}div.title {font-size:18pt;}";
}

void TFB2Document::ParseTextOnly() {
  std::istream& in = *Source();
  in.clear();
  ExtractFB2Text(in, Builder());
}

namespace {

// The length of a binary element's text: its own content and that of its text
// children (a comment among them is no part of the picture), counted without joining.
int64_t BinaryTextLength(const THtXMLNode* N) {
  int64_t n = int64_t(N->Content().size());
  for (int32_t i = 0, c = N->Count(); i < c; ++i) {
    const THtXMLNode* k = N->GetNode(i);
    if (k && IsTextNode(k)) n += int64_t(k->Content().size());
  }
  return n;
}

// The Base64 text of a binary element, joined.
String BinaryText(const THtXMLNode* N) {
  String r;
  r.reserve(size_t(BinaryTextLength(N)));
  r.append(N->Content().View());
  for (int32_t i = 0, c = N->Count(); i < c; ++i) {
    const THtXMLNode* k = N->GetNode(i);
    if (k && IsTextNode(k)) r.append(k->Content().View());
  }
  return r;
}

}  // namespace

const THtXMLNode* TFB2Document::FindBinary(StringView Id) {
  if (Id.empty() || !DocumentTree()) return nullptr;
  // One walk of the tree for all pictures: a book of many pictures is not searched
  // once per picture.
  if (!FBinariesIndexed) {
    FBinariesIndexed = true;
    for (const THtNode* n = DocumentTree()->NextNode(); n; n = n->NextNode())
      if (n->Tag() == u"binary" && n->HasAttribute(u"id"))
        FBinaries.emplace(n->GetAttribute(u"id"), static_cast<const THtXMLNode*>(n));
  }
  const auto it = FBinaries.find(String(Id));
  if (it == FBinaries.end()) return nullptr;
  if (BinaryTextLength(it->second) > MaxBinarySize) return nullptr;
  return it->second;
}

void TFB2Document::Parse() {
  FBinaries.clear();
  FBinariesIndexed = false;
  SetDocumentTree(nullptr);
  if (TextOnly()) {
    ParseTextOnly();
    return;
  }
  FCSS = String(DefaultCSS());
  const std::string bytes = RemainingSourceBytes();

  int32_t codePage = 65001;
  const std::string_view head = std::string_view(bytes).substr(0, 100);
  const size_t e = head.find("encoding=\"");
  if (e != std::string_view::npos) {
    const size_t start = e + 10;
    const size_t end = head.find('"', start);
    // Latin-1: one character per byte.
    const std::string_view name = head.substr(start, end == std::string_view::npos ? end : end - start);
    codePage = int32_t(THtmlParser::CharsettoCodepage(AsciiLower(String(name.begin(), name.end()))));
  }

  auto tree = std::make_unique<THtXMLNode>();
  tree->LoadFromString(PreserveParagraphSpace(BytesToStringCP(bytes, codePage)));
  SetDocumentTree(std::move(tree));

  // Every stylesheet element of the book follows the default sheet.
  for (const THtNode* n = DocumentTree(); n; n = n->NextNode())
    if (n->Tag() == u"stylesheet")
      FCSS += ReplaceStr(static_cast<const THtXMLNode*>(n)->Value(), u"</", u"<\\/");

  const THtNode* body = DocumentTree()->Tag() == u"body" ? DocumentTree() : DocumentTree()->FindNode(u"body");
  if (body) WriteNode(static_cast<const THtXMLNode*>(body), false);
}

void TFB2Document::WriteNode(const THtXMLNode* N, bool InText) {
  TFastString& out = Builder();
  if (N->Tag().empty()) {
    if (IsTextNode(N)) out.Add(HTMLEncode(N->Content().View()));
    return;
  }
  const String& tag = N->Tag();
  if (tag == u"stylesheet") return;
  const TTagMap* map = FindTag(tag);
  String html = map ? String(map->HTML) : String(InText ? u"span" : u"div");
  String attrs = map ? String(map->Attributes) : String();
  if (tag == u"image" && LoadImages) {
    String ref = N->GetAttribute(u"xlink:href");
    if (!ref.empty()) ref.erase(0, 1);
    if (ref.empty()) {
      ref = N->GetAttribute(u"l:href");
      if (!ref.empty()) ref.erase(0, 1);
    }
    if (EmbedImages) {
      if (const THtXMLNode* bin = FindBinary(ref))
        attrs = u"src=\"data:image/jpeg;base64," + HTMLEncodeAttr(BinaryText(bin)) + u"\"";
    } else if (!ref.empty()) {
      attrs = u"src=\"" + HTMLEncodeAttr(ImagePrefix + ref) + u"\"";
    }
  }
  out.AddChar(u'<').Add(html);
  if (!attrs.empty()) out.AddChar(u' ').Add(attrs);
  if (N->Count() == 0 && N->Content().empty()) {
    out.Add(u"/>");
    return;
  }
  out.AddChar(u'>');
  out.Add(HTMLEncode(N->Content().View()));
  const bool childInText = InText || HoldsText(tag);
  for (int32_t i = 0, n = N->Count(); i < n; ++i) {
    const THtNode* c = N->THtNode::GetNode(i);
    if (c) WriteNode(static_cast<const THtXMLNode*>(c), childInText);
  }
  out.Add(u"</").Add(html).AddChar(u'>');
}

String TFB2Document::AsText(const THtTextCallback&) {
  return Builder().AsString();
}

TBytes TFB2Document::GetImageData(StringView URL) {
  const THtXMLNode* bin = FindBinary(URL);
  return bin ? Base64DecodetoBytes(BinaryText(bin)) : TBytes();
}

}  // namespace ht
