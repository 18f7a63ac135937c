// HTML to DOCX: an HTML document, styled by the CSS engine, becomes the main part of
// a WordprocessingML package through the builder operations of the DOCX nodes.
//
// Block elements become paragraphs (their margins, shading and alignment through
// TDOCXPNode::ApplyHTMLParagraphStyle; h1 to h6 take the styles Heading1 to
// Heading6), their text runs (TDOCXRNode::ApplyHTMLSpanStyle: font, size, colours,
// bold, italics, underline, strike-through, vertical alignment) with line breaks;
// list items numbered paragraphs of a numbering per list; tables tables with their
// grid, spans (vertical merges for row spans) and cell styles; pictures (img, and svg
// through the image service) drawings, inline or floated left or right with text on
// the other side.
//
// Outside data: a picture is read from a data URL or from a file below the HTML
// file's folder (no absolute paths, no "..", no symbolic links, at most
// kMaxPictureBytes); remote pictures are not fetched. Nesting deeper than kMaxDepth is
// left out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "canvas/document_converter.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/encoding/url.h"
#include "core/io/files.h"
#include "core/io/zip_writer.h"
#include "core/values/number_text.h"
#include "css/cascade.h"
#include "css/css_engine.h"
#include "css/element_style.h"
#include "css/measure.h"
#include "css/style_sheet.h"
#include "css/styled_node.h"
#include "office/ooxml/docx_parts.h"

namespace ht {

namespace {

constexpr const char16_t* kRelBase = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The largest picture read into a document.
constexpr size_t kMaxPictureBytes = size_t(64) << 20;
// The deepest element nesting followed (deeper content is left out).
constexpr int32_t kMaxDepth = 256;
// The widest table grid written (cells beyond it are left out; Word takes 63).
constexpr int32_t kMaxColumns = 1000;
// A4 with margins of one inch, in twips, and the text width in pixels.
constexpr int32_t kPageWidth = 11906, kPageHeight = 16838, kMargin = 1440;
constexpr float kTextWidthPx = float(kPageWidth - 2 * kMargin) / 15;

bool IsSpace(Char c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool IsTextNode(const THtNode* n) {
  return n->Tag().empty() && n->TagType != THTMLTokenType::htComment &&
         n->TagType != THTMLTokenType::htDirective && n->TagType != THTMLTokenType::htCData;
}

String Lower(const THtNode* n) {
  return AsciiLower(n->Tag());
}

TBaseElementStyle* StyleOf(THtNode* n) {
  auto* s = dynamic_cast<TStyledHTMLNode*>(n);
  return s ? s->BaseStyle() : nullptr;
}

bool Skipped(THtNode* n) {
  const String t = Lower(n);
  if (t == u"head" || t == u"script" || t == u"style" || t == u"title" || t == u"meta" || t == u"link" ||
      t == u"noscript" || t == u"template")
    return true;
  const TBaseElementStyle* s = StyleOf(n);
  return s && s->Display() == TDisplayStyle::dsNone;
}

bool IsBlock(THtNode* n) {
  const TBaseElementStyle* s = StyleOf(n);
  if (!s) return false;
  switch (s->Display()) {
    case TDisplayStyle::dsInline:
    case TDisplayStyle::dsInlineBlock:
    case TDisplayStyle::dsInlineFlex:
    case TDisplayStyle::dsNone:
      return false;
    default:
      return true;
  }
}

bool IsTable(THtNode* n) {
  const TBaseElementStyle* s = StyleOf(n);
  if (Lower(n) == u"table") return true;
  return s && (s->Display() == TDisplayStyle::dsTable || s->Display() == TDisplayStyle::dsInlineTable);
}

// The pixel size of a PNG, GIF, JPEG or BMP picture from its header; false for
// anything else.
bool PictureSize(std::string_view d, int32_t& W, int32_t& H) {
  const auto u8 = [&](size_t i) { return uint32_t(uint8_t(d[i])); };
  const auto be16 = [&](size_t i) { return u8(i) << 8 | u8(i + 1); };
  const auto be32 = [&](size_t i) { return be16(i) << 16 | be16(i + 2); };
  const auto le16 = [&](size_t i) { return u8(i) | u8(i + 1) << 8; };
  const auto le32 = [&](size_t i) { return le16(i) | le16(i + 2) << 16; };
  if (d.size() >= 24 && d.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
    W = int32_t(be32(16)), H = int32_t(be32(20));
  } else if (d.size() >= 10 && (d.substr(0, 6) == "GIF87a" || d.substr(0, 6) == "GIF89a")) {
    W = int32_t(le16(6)), H = int32_t(le16(8));
  } else if (d.size() >= 26 && d.substr(0, 2) == "BM") {
    W = int32_t(le32(18)), H = std::abs(int32_t(le32(22)));
  } else if (d.size() >= 4 && u8(0) == 0xFF && u8(1) == 0xD8) {
    size_t i = 2;
    for (;;) {
      while (i < d.size() && u8(i) == 0xFF) ++i;
      if (i + 3 > d.size()) return false;
      const uint32_t marker = u8(i);
      const uint32_t len = be16(i + 1);
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        if (i + 8 > d.size()) return false;
        H = int32_t(be16(i + 4)), W = int32_t(be16(i + 6));
        break;
      }
      if (len < 2) return false;
      i += 1 + len;
    }
  } else {
    return false;
  }
  return W > 0 && H > 0 && W <= 65535 && H <= 65535;
}

// The file extension of a picture's bytes (png, gif, jpg, bmp), empty for others.
String PictureExtension(std::string_view d) {
  if (d.size() >= 8 && d.substr(0, 4) == "\x89PNG") return u"png";
  if (d.size() >= 6 && d.substr(0, 3) == "GIF") return u"gif";
  if (d.size() >= 3 && uint8_t(d[0]) == 0xFF && uint8_t(d[1]) == 0xD8) return u"jpg";
  if (d.size() >= 2 && d.substr(0, 2) == "BM") return u"bmp";
  return {};
}

// Children of the schema's sequences in the order the schema gives them (Word
// refuses properties out of order); unknown elements go last, in their order.
const std::vector<String>* SchemaOrder(StringView Tag) {
  static const std::vector<std::pair<String, std::vector<String>>> orders = {
      {u"w:pPr",
       {u"w:pStyle", u"w:keepNext", u"w:keepLines", u"w:pageBreakBefore", u"w:framePr", u"w:widowControl",
        u"w:numPr", u"w:suppressLineNumbers", u"w:pBdr", u"w:shd", u"w:tabs", u"w:suppressAutoHyphens",
        u"w:kinsoku", u"w:wordWrap", u"w:overflowPunct", u"w:topLinePunct", u"w:autoSpaceDE",
        u"w:autoSpaceDN", u"w:bidi", u"w:adjustRightInd", u"w:snapToGrid", u"w:spacing", u"w:ind",
        u"w:contextualSpacing", u"w:mirrorIndents", u"w:suppressOverlap", u"w:jc", u"w:textDirection",
        u"w:textAlignment", u"w:textboxTightWrap", u"w:outlineLvl", u"w:divId", u"w:cnfStyle", u"w:rPr",
        u"w:sectPr", u"w:pPrChange"}},
      {u"w:rPr",
       {u"w:rStyle", u"w:rFonts", u"w:b", u"w:bCs", u"w:i", u"w:iCs", u"w:caps", u"w:smallCaps", u"w:strike",
        u"w:dstrike", u"w:outline", u"w:shadow", u"w:emboss", u"w:imprint", u"w:noProof", u"w:snapToGrid",
        u"w:vanish", u"w:webHidden", u"w:color", u"w:spacing", u"w:w", u"w:kern", u"w:position", u"w:sz",
        u"w:szCs", u"w:highlight", u"w:u", u"w:effect", u"w:bdr", u"w:shd", u"w:fitText", u"w:vertAlign",
        u"w:rtl", u"w:cs", u"w:em", u"w:lang", u"w:eastAsianLayout", u"w:specVanish", u"w:oMath"}},
      {u"w:tcPr",
       {u"w:cnfStyle", u"w:tcW", u"w:gridSpan", u"w:hMerge", u"w:vMerge", u"w:tcBorders", u"w:shd", u"w:noWrap",
        u"w:tcMar", u"w:textDirection", u"w:tcFitText", u"w:vAlign", u"w:hideMark"}},
      {u"w:tblPr",
       {u"w:tblStyle", u"w:tblpPr", u"w:tblOverlap", u"w:bidiVisual", u"w:tblStyleRowBandSize",
        u"w:tblStyleColBandSize", u"w:tblW", u"w:jc", u"w:tblCellSpacing", u"w:tblInd", u"w:tblBorders",
        u"w:shd", u"w:tblLayout", u"w:tblCellMar", u"w:tblLook"}},
      {u"w:tcBorders", {u"w:top", u"w:start", u"w:left", u"w:bottom", u"w:end", u"w:right", u"w:insideH", u"w:insideV"}},
      {u"w:tcMar", {u"w:top", u"w:start", u"w:left", u"w:bottom", u"w:end", u"w:right"}},
      {u"w:tbl", {u"w:tblPr", u"w:tblGrid"}},
      {u"w:tc", {u"w:tcPr"}},
      {u"w:r", {u"w:rPr"}},
      {u"w:p", {u"w:pPr"}},
  };
  for (const auto& [tag, order] : orders)
    if (tag == Tag) return &order;
  return nullptr;
}

// Puts the children of every element below Node in the schema's order, and drops
// what the schema does not allow where it stands: a run's vertical alignment in the
// line (w:textAlignment belongs to paragraphs; a cell's vertical-align is the cell's).
void SortToSchema(THtNode* Node) {
  for (THtNode* n = Node; n; n = n->NextNode()) {
    if (n->Tag() == u"w:rPr")
      if (THtNode* t = n->NodebyName(u"w:textAlignment")) n->DeleteChild(t);
    const std::vector<String>* order = SchemaOrder(n->Tag());
    if (!order || n->Count() < 2) continue;
    const auto rank = [&](const THtNode* c) {
      const auto it = std::find(order->begin(), order->end(), c->Tag());
      return it == order->end() ? order->size() : size_t(it - order->begin());
    };
    // A stable insertion sort by exchanges: the lists are short.
    for (int32_t i = 1; i < n->Count(); ++i)
      for (int32_t j = i; j > 0 && rank(n->GetNode(j)) < rank(n->GetNode(j - 1)); --j)
        n->Exchange(n->GetNode(j), n->GetNode(j - 1));
  }
}

// The numbering part: one abstract definition per list format with nine levels, and
// one w:num per HTML list (so each ordered list counts from its own start).
class TListNumbering {
 public:
  // A new w:num for a list of Format starting at Start; its w:numId.
  int32_t AddList(TListStyleType Format, int32_t Level, int32_t Start) {
    const String fmt = FormatName(Format);
    auto it = std::find(abstracts_.begin(), abstracts_.end(), fmt);
    if (it == abstracts_.end()) it = abstracts_.insert(abstracts_.end(), fmt);
    const int32_t abstractId = int32_t(it - abstracts_.begin());
    nums_.push_back({abstractId, Level, Start});
    return int32_t(nums_.size());
  }
  bool Empty() const { return nums_.empty(); }

  String XML() const {
    TFastString x;
    x.Add(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:numbering "
          u"xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">");
    static const char16_t* bullets[] = {u"\u2022", u"\u25E6", u"\u25AA"};
    for (size_t a = 0; a < abstracts_.size(); ++a) {
      const String& fmt = abstracts_[a];
      x.Add(u"<w:abstractNum w:abstractNumId=\"").Add(int32_t(a)).Add(u"\"><w:multiLevelType w:val=\"hybridMultilevel\"/>");
      for (int32_t l = 0; l < 9; ++l) {
        x.Add(u"<w:lvl w:ilvl=\"").Add(l).Add(u"\"><w:start w:val=\"1\"/><w:numFmt w:val=\"").Add(fmt)
            .Add(u"\"/><w:lvlText w:val=\"");
        if (fmt == u"bullet")
          x.Add(bullets[l % 3]);
        else
          x.Add(u"%").Add(l + 1).Add(u".");
        x.Add(u"\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"").Add((l + 1) * 720)
            .Add(u"\" w:hanging=\"360\"/></w:pPr></w:lvl>");
      }
      x.Add(u"</w:abstractNum>");
    }
    for (size_t n = 0; n < nums_.size(); ++n) {
      x.Add(u"<w:num w:numId=\"").Add(int32_t(n + 1)).Add(u"\"><w:abstractNumId w:val=\"").Add(nums_[n].Abstract)
          .Add(u"\"/>");
      if (nums_[n].Start != 1)
        x.Add(u"<w:lvlOverride w:ilvl=\"").Add(nums_[n].Level).Add(u"\"><w:startOverride w:val=\"")
            .Add(nums_[n].Start).Add(u"\"/></w:lvlOverride>");
      x.Add(u"</w:num>");
    }
    x.Add(u"</w:numbering>");
    return x.AsString();
  }

 private:
  static String FormatName(TListStyleType F) {
    switch (F) {
      case TListStyleType::lstDecimal: return u"decimal";
      case TListStyleType::lstLowerAlpha:
      case TListStyleType::lstLowerLatin: return u"lowerLetter";
      case TListStyleType::lstUpperAlpha:
      case TListStyleType::lstUpperLatin: return u"upperLetter";
      case TListStyleType::lstLowerRoman: return u"lowerRoman";
      case TListStyleType::lstUpperRoman: return u"upperRoman";
      case TListStyleType::lstNone: return u"none";
      default: return u"bullet";
    }
  }
  struct Num {
    int32_t Abstract, Level, Start;
  };
  std::vector<String> abstracts_;
  std::vector<Num> nums_;
};

}  // namespace

// The walk over the styled HTML tree that builds the body.
class TDOCXHTMLWriter {
 public:
  TDOCXHTMLWriter(TDOCXDocument& Doc, String BaseFolder) : doc_(Doc), base_(std::move(BaseFolder)) {}

  TListNumbering Numbering;

  // The content of Container (its children) into Target (w:body or w:tc).
  void Blocks(THtNode* Container, THtXMLNode* Target, int32_t Depth) {
    if (Depth > kMaxDepth) return;
    for (int32_t i = 0, n = Container->Count(); i < n; ++i) {
      THtNode* c = Container->GetNode(i);
      if (IsTextNode(c)) {
        Inline(c, Container, Target, Depth);
        continue;
      }
      if (c->Tag().empty() || Skipped(c)) continue;
      const String tag = Lower(c);
      if (tag == u"img" || tag == u"svg") {
        // A picture in a block of its own stands in a paragraph of its own; a floated
        // one joins the text beside it.
        const TBaseElementStyle* s = StyleOf(c);
        const bool own = IsBlock(c) && (!s || s->Float() == TFloat::fNone);
        if (own) EndParagraph();
        Inline(c, Container, Target, Depth);
        if (own) EndParagraph();
        continue;
      }
      if (IsTable(c)) {
        EndParagraph();
        Table(c, Target, Depth + 1);
        continue;
      }
      if (!IsBlock(c)) {
        Inline(c, Container, Target, Depth);
        continue;
      }
      EndParagraph();
      if (tag == u"ul" || tag == u"ol") {
        List(c, Target, Depth + 1);
      } else if (tag == u"br") {
        // A line break that is a block of its own: an empty paragraph.
        Paragraph(c, Target);
        EndParagraph();
      } else {
        Blocks(c, Target, Depth + 1);
        // An empty block keeps its line (an empty p, an hr).
        if (!madeParagraph_.count(c) && (tag == u"p" || tag == u"hr")) Paragraph(c, Target);
      }
      EndParagraph();
    }
  }

  // Ends the open paragraph: its text loses the white space at its end.
  void EndParagraph() {
    if (!para_) return;
    while (!runs_.empty()) {
      auto& [run, text] = runs_.back();
      while (!text.empty() && text.back() == u' ') text.pop_back();
      if (!text.empty()) break;
      if (run->Count() > 1) break;  // a run that holds a break or a picture stays
      run->Delete();
      runs_.pop_back();
    }
    for (auto& [run, text] : runs_)
      if (!text.empty()) run->SetText(text);
    runs_.clear();
    para_ = nullptr;
    space_ = true;
  }

 private:
  struct TListLevel {
    int32_t NumId = 0;
    int32_t Level = 0;
  };

  // The paragraph the inline content of Owner goes into, opened on first use.
  TDOCXPNode* Paragraph(THtNode* Owner, THtXMLNode* Target) {
    if (para_) return para_;
    auto p = std::make_unique<TDOCXPNode>();
    p->SetTag(u"w:p");
    p->TagType = THTMLTokenType::htIdent;
    para_ = static_cast<TDOCXPNode*>(Target->AddNode(std::move(p)));
    para_->Props();
    madeParagraph_.insert(Owner);
    const String tag = Lower(Owner);
    TBaseElementStyle* s = StyleOf(Owner);
    if (s) {
      // A cell's paddings are its margins, the body's margins the page's.
      const TDisplayStyle d = s->Display();
      if (tag == u"body" || tag == u"html" || d == TDisplayStyle::dsTableCell)
        para_->SetAlignment(s->TextAlign());
      else
        para_->ApplyHTMLParagraphStyle(*s);
    }
    if (tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'1' && tag[1] <= u'6')
      para_->SetStyleName(u"Heading" + String(1, tag[1]));
    // The first paragraph of a list item carries its number.
    for (THtNode* a = Owner; a; a = a->Parent()) {
      const String at = Lower(a);
      if (at == u"td" || at == u"th") break;
      if (at != u"li") continue;
      const auto it = items_.find(a);
      if (it != items_.end() && !it->second.Numbered) {
        it->second.Numbered = true;
        para_->SetNumId(it->second.List.NumId);
        para_->SetListLevel(it->second.List.Level);
      }
      break;
    }
    // The floats waiting for this paragraph come first.
    std::vector<TPending> waiting;
    for (auto it = pending_.begin(); it != pending_.end();)
      if (it->Target == Target) {
        waiting.push_back(*it);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    for (const TPending& p : waiting) Picture(p.Node, p.Owner, Target);
    return para_;
  }

  // The inline node N (text or element) of the block Owner.
  void Inline(THtNode* N, THtNode* Owner, THtXMLNode* Target, int32_t Depth) {
    if (Depth > kMaxDepth) return;
    if (IsTextNode(N)) {
      Text(N->Content().View(), N->Parent(), Owner, Target);
      return;
    }
    if (N->Tag().empty() || Skipped(N)) return;
    const String tag = Lower(N);
    if (tag == u"br") {
      TDOCXRNode* r = Run(N->Parent(), Owner, Target);
      r->AddLineBreak();
      space_ = true;
      return;
    }
    if (tag == u"img" || tag == u"svg") {
      Picture(N, Owner, Target);
      return;
    }
    if (IsTable(N)) {
      EndParagraph();
      Table(N, Target, Depth + 1);
      return;
    }
    if (IsBlock(N)) {
      // A block inside inline content starts paragraphs of its own.
      EndParagraph();
      Blocks(N, Target, Depth + 1);
      EndParagraph();
      return;
    }
    for (int32_t i = 0, n = N->Count(); i < n; ++i) Inline(N->GetNode(i), Owner, Target, Depth + 1);
  }

  // A new run of the paragraph styled as the element Parent's text.
  TDOCXRNode* Run(THtNode* Parent, THtNode* Owner, THtXMLNode* Target) {
    TDOCXRNode* r = Paragraph(Owner, Target)->AddSpan();
    if (TBaseElementStyle* s = StyleOf(Parent)) r->ApplyHTMLSpanStyle(*s);
    runs_.push_back({r, String()});
    return r;
  }

  void Text(StringView Raw, THtNode* Parent, THtNode* Owner, THtXMLNode* Target) {
    const TBaseElementStyle* s = StyleOf(Parent);
    const TWhiteSpace ws = s ? s->WhiteSpace : TWhiteSpace::wsNormal;
    const bool keepSpaces = ws == TWhiteSpace::wsPre || ws == TWhiteSpace::wsPreWrap;
    const bool keepLines = keepSpaces || ws == TWhiteSpace::wsPreLine;
    // Lines of preformatted text become runs with breaks between them.
    size_t from = 0;
    for (;;) {
      size_t to = keepLines ? Raw.find(u'\n', from) : StringView::npos;
      StringView line = Raw.substr(from, to == StringView::npos ? StringView::npos : to - from);
      String text;
      for (Char c : line) {
        if (c == u'\r') continue;
        if (!keepSpaces && IsSpace(c)) {
          if (space_) continue;
          text += u' ';
          space_ = true;
        } else {
          text += c;
          space_ = false;
        }
      }
      if (!text.empty()) {
        Run(Parent, Owner, Target);
        runs_.back().second = std::move(text);
      }
      if (to == StringView::npos) break;
      Run(Parent, Owner, Target)->AddLineBreak();
      space_ = !keepSpaces;
      from = to + 1;
    }
  }

  // The bytes of a picture source: a data URL, or a file below the base folder.
  std::string PictureBytes(StringView Src) const {
    const String src = Trim(Src);
    if (StrStartsWith(AsciiLower(src), u"data:")) {
      const size_t comma = src.find(u',');
      if (comma == String::npos) return {};
      const String head = AsciiLower(src.substr(0, comma));
      const StringView body = StringView(src).substr(comma + 1);
      if (StrEndsWith(head, u";base64")) {
        const TBytes b = Base64DecodetoBytes(body);
        return std::string(b.begin(), b.end());
      }
      return StringToUtf8(URLDecode(body));
    }
    if (base_.empty() || src.empty() || src.find(u':') != String::npos || src[0] == u'/' || src[0] == u'\\')
      return {};
    String rel = src;
    if (const size_t q = rel.find_first_of(u"?#"); q != String::npos) rel.resize(q);
    rel = URLDecode(rel);
    // Only files below the folder: no step up.
    for (size_t p = 0; p <= rel.size();) {
      size_t e = rel.find_first_of(u"/\\", p);
      if (e == String::npos) e = rel.size();
      if (rel.substr(p, e - p) == u"..") return {};
      p = e + 1;
    }
    // Opened beneath the folder, following no symbolic link.
    const int dir = ::open(FileNameToPath(base_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return {};
    const int fd = OpenBeneath(dir, FileNameToPath(rel), O_RDONLY);
    ::close(dir);
    if (fd < 0) return {};
    std::string out;
    struct stat st {};
    try {
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxPictureBytes)
        out = LoadFileFromFd(fd, rel, kMaxPictureBytes);
    } catch (const Exception&) {
      out.clear();
    }
    ::close(fd);
    return out;
  }


 public:
  // Floated pictures still waiting for a paragraph of Target get one of their own.
  void FlushFloats(THtXMLNode* Target) {
    while (true) {
      const auto it = std::find_if(pending_.begin(), pending_.end(),
                                   [&](const TPending& p) { return p.Target == Target; });
      if (it == pending_.end()) return;
      Paragraph(it->Owner, Target);
      EndParagraph();
    }
  }

 private:

  void Picture(THtNode* N, THtNode* Owner, THtXMLNode* Target) {
    TBaseElementStyle* s = StyleOf(N);
    const TFloat fl = s ? s->Float() : TFloat::fNone;
    const uint8_t side = fl == TFloat::fLeft ? 1 : fl == TFloat::fRight ? 2 : 0;
    // A float before any text of its place is anchored in the paragraph that follows
    // (the text it floats beside), not in an empty one of its own.
    if (side != 0 && !para_) {
      pending_.push_back({N, Owner, Target});
      return;
    }
    const bool isSvg = Lower(N) == u"svg";
    // The size: the computed one, else the picture's own (kept in proportion when
    // only one side is given).
    float w = 0, h = 0;
    if (s) {
      const TMeasure mw = s->Width(), mh = s->Height();
      if (!mw.GetAuto() && mw.MUnit() != TMeasureUnit::muPercent) w = mw.ToPixels();
      if (!mh.GetAuto() && mh.MUnit() != TMeasureUnit::muPercent) h = mh.ToPixels();
    }
    std::string data;
    String ext;
    IHtImageConverter* conv = THtDocumentConverter::ImageConverter().get();
    if (isSvg) {
      auto* e = dynamic_cast<THtmlNode*>(N);
      const String svg = e ? e->OuterHTML() : String();
      if (w <= 0) w = float(iStrToFloat(N->GetAttribute(u"width")));
      if (h <= 0) h = float(iStrToFloat(N->GetAttribute(u"height")));
      if (w <= 0) w = 300;
      if (h <= 0) h = 150;
      if (!conv) return;
      int32_t ew = int32_t(RoundHalfEven(w)), eh = int32_t(RoundHalfEven(h));
      TBytes emf = conv->SVGtoEMF(&doc_, svg, ew, eh);
      if (!emf.empty()) {
        data.assign(emf.begin(), emf.end());
        ext = u"emf";
      } else {
        // Without a metafile road the drawing goes as a picture of its own size.
        const String page = u"<html><head><style>@page{size:" + IntToStr(ew) + u"px " + IntToStr(eh) +
                            u"px;margin:0}body{margin:0}</style></head><body>" + svg + u"</body></html>";
        TBytes png;
        if (!conv->HTMLtoPNG(nullptr, page, ew, eh, ew, eh, {}, png, false) || png.empty()) return;
        data.assign(png.begin(), png.end());
        ext = u"png";
      }
    } else {
      data = PictureBytes(N->GetAttribute(u"src"));
      ext = PictureExtension(data);
      if (ext.empty()) return;
      int32_t pw = 0, ph = 0;
      if (PictureSize(data, pw, ph)) {
        if (w <= 0 && h <= 0) {
          w = float(pw), h = float(ph);
        } else if (w <= 0) {
          w = h * float(pw) / float(ph);
        } else if (h <= 0) {
          h = w * float(ph) / float(pw);
        }
      }
      if (w <= 0) w = 100;
      if (h <= 0) h = 100;
    }
    TDOCXRNode* run = Run(N->Parent(), Owner, Target);
    auto d = std::make_unique<TDOCXDrawingNode>();
    d->SetTag(u"w:drawing");
    d->TagType = THTMLTokenType::htIdent;
    auto* drawing = static_cast<TDOCXDrawingNode*>(run->AddNode(std::move(d)));
    drawing->SetInline(side == 0);
    drawing->SetFloat(side);
    const String name = u"image" + doc_.CurrentRelations->GenRelID() + u"." + ext;
    drawing->AddPicture(name, TBytes(data.begin(), data.end()), TRectF{0, 0, w, h});
    drawing->SetWrapSide(side == 1 ? 2 : side == 2 ? 1 : 0);
    if (THtXMLNode* a = drawing->NodebyName(u"wp:anchor")) {
      a->SetAttr(u"relativeHeight", u"2");
      a->SetAttr(u"allowOverlap", u"1");
    }
    const String alt = N->GetAttribute(u"alt");
    if (!alt.empty())
      if (THtXMLNode* pr = drawing->NodebyName(side ? u"wp:anchor/wp:docPr" : u"wp:inline/wp:docPr"))
        pr->SetAttr(u"descr", alt);
    space_ = false;
  }

  // The items of a list (ul, ol) at the next level.
  void List(THtNode* L, THtXMLNode* Target, int32_t Depth) {
    const TBaseElementStyle* s = StyleOf(L);
    const bool ordered = Lower(L) == u"ol";
    TListStyleType fmt = s ? s->ListStyleType() : (ordered ? TListStyleType::lstDecimal : TListStyleType::lstDisk);
    int32_t start = 1;
    if (ordered && L->HasAttribute(u"start")) TryStrToInt(Trim(L->GetAttribute(u"start")), start);
    const int32_t level = std::min(level_, 8);
    const int32_t numId = Numbering.AddList(fmt, level, start);
    ++level_;
    for (int32_t i = 0, n = L->Count(); i < n; ++i) {
      THtNode* c = L->GetNode(i);
      if (c->Tag().empty() || Skipped(c)) {
        if (IsTextNode(c)) Inline(c, L, Target, Depth);
        continue;
      }
      EndParagraph();
      if (Lower(c) == u"li") {
        items_[c] = {{numId, level}, false};
        Blocks(c, Target, Depth + 1);
        // An empty item keeps its number.
        if (!items_[c].Numbered) Paragraph(c, Target);
      } else if (IsTable(c)) {
        Table(c, Target, Depth + 1);
      } else {
        Blocks(c, Target, Depth + 1);
      }
      EndParagraph();
    }
    --level_;
  }

  struct TCellPlace {
    THtNode* Cell;
    int32_t Row, Column, ColSpan, RowSpan;
  };

  void Table(THtNode* T, THtXMLNode* Target, int32_t Depth) {
    if (Depth > kMaxDepth) return;
    // The rows in order (those of thead, tbody and tfoot in place).
    std::vector<THtNode*> rows;
    for (int32_t i = 0, n = T->Count(); i < n; ++i) {
      THtNode* c = T->GetNode(i);
      const String tag = Lower(c);
      if (tag == u"tr") {
        rows.push_back(c);
      } else if (tag == u"thead" || tag == u"tbody" || tag == u"tfoot") {
        for (int32_t j = 0, m = c->Count(); j < m; ++j)
          if (Lower(c->GetNode(j)) == u"tr") rows.push_back(c->GetNode(j));
      }
    }
    // The grid: each cell's place, row spans reserving the columns below them.
    std::vector<TCellPlace> cells;
    std::vector<std::vector<bool>> taken(rows.size());
    int32_t columns = 0;
    const auto span = [](THtNode* c, StringView a) {
      int32_t v = 1;
      if (!TryStrToInt(Trim(c->GetAttribute(a)), v) || v < 1) v = 1;
      return std::min(v, 1000);
    };
    for (size_t r = 0; r < rows.size(); ++r) {
      int32_t col = 0;
      for (int32_t j = 0, m = rows[r]->Count(); j < m; ++j) {
        THtNode* c = rows[r]->GetNode(j);
        const String tag = Lower(c);
        if (tag != u"td" && tag != u"th") continue;
        while (size_t(col) < taken[r].size() && taken[r][size_t(col)]) ++col;
        if (col >= kMaxColumns) break;
        const int32_t cs = std::min(span(c, u"colspan"), kMaxColumns - col);
        const int32_t rs = std::min<int32_t>(span(c, u"rowspan"), int32_t(rows.size() - r));
        for (int32_t y = 0; y < rs; ++y) {
          auto& line = taken[r + size_t(y)];
          if (line.size() < size_t(col + cs)) line.resize(size_t(col + cs));
          for (int32_t x = 0; x < cs; ++x) line[size_t(col + x)] = true;
        }
        cells.push_back({c, int32_t(r), col, cs, rs});
        col += cs;
        columns = std::max(columns, col);
      }
    }
    for (const auto& line : taken) columns = std::max(columns, int32_t(line.size()));
    if (columns == 0) return;
    auto t = std::make_unique<TDOCXTableNode>();
    t->SetTag(u"w:tbl");
    t->TagType = THTMLTokenType::htIdent;
    auto* table = static_cast<TDOCXTableNode*>(Target->AddNode(std::move(t)));
    // The width as the style gives it; the columns share it (or the text width).
    const TBaseElementStyle* s = StyleOf(T);
    float width = kTextWidthPx;
    String widthText = u"auto";
    if (s) {
      const TMeasure mw = s->Width();
      if (!mw.GetAuto() && mw.MUnit() == TMeasureUnit::muPercent) {
        widthText = IntToStr(int32_t(RoundHalfEven(mw.Value()))) + u"%";
        width = kTextWidthPx * mw.Value() / 100;
      } else if (!mw.GetAuto()) {
        width = mw.ToPixels();
        widthText = FloatToStrDigits(width, 2) + u"px";
      }
    }
    table->SetTableWidth(widthText);
    for (int32_t c = 0; c < columns; ++c) table->AddColumn(width / float(columns));
    // Rows and cells; a row span's lower rows get continuation cells in its columns.
    size_t next = 0;
    std::vector<const TCellPlace*> spans;  // the row spans still open
    for (size_t r = 0; r < rows.size(); ++r) {
      TDOCXTableRowNode* row = table->AddRow();
      std::vector<const TCellPlace*> line;
      for (; next < cells.size() && cells[next].Row == int32_t(r); ++next) line.push_back(&cells[next]);
      // The spans that ended above are dropped: each row looks at the open ones only.
      spans.erase(std::remove_if(spans.begin(), spans.end(),
                                 [&](const TCellPlace* o) { return o->Row + o->RowSpan <= int32_t(r); }),
                  spans.end());
      for (const TCellPlace* o : spans)
        if (o->Row < int32_t(r)) line.push_back(o);
      std::stable_sort(line.begin(), line.end(),
                       [](const TCellPlace* a, const TCellPlace* b) { return a->Column < b->Column; });
      for (const TCellPlace* p : line) {
        TDOCXTableCellNode* cell = row->AddCell();
        if (p->ColSpan > 1) cell->SetGridSpan(p->ColSpan);
        TBaseElementStyle* cs = StyleOf(p->Cell);
        if (p->Row < int32_t(r)) {
          // The continuation of a row span: no content of its own.
          cell->Props()->GetCreateNode(u"w:vMerge");
          if (cs) cell->ApplyHTMLCellStyle(*cs);
          AddEmptyParagraph(cell);
          continue;
        }
        if (p->RowSpan > 1) {
          cell->StartVMerge();
          spans.push_back(p);
        }
        if (cs) cell->ApplyHTMLCellStyle(*cs);
        Blocks(p->Cell, cell, Depth + 1);
        EndParagraph();
        FlushFloats(cell);
        // A cell ends with a paragraph.
        const int32_t k = cell->Count();
        if (k == 0 || cell->GetNode(k - 1)->Tag() != u"w:p") AddEmptyParagraph(cell);
      }
      if (line.empty()) AddEmptyParagraph(row->AddCell());
    }
  }

  static void AddEmptyParagraph(THtXMLNode* Cell) {
    auto p = std::make_unique<TDOCXPNode>();
    p->SetTag(u"w:p");
    p->TagType = THTMLTokenType::htIdent;
    Cell->AddNode(std::move(p));
  }

  struct TItem {
    TListLevel List;
    bool Numbered = false;
  };
  struct TPending {
    THtNode* Node;
    THtNode* Owner;
    THtXMLNode* Target;
  };

  TDOCXDocument& doc_;
  String base_;
  TDOCXPNode* para_ = nullptr;
  // The open paragraph's runs with their text (written when it ends).
  std::vector<std::pair<TDOCXRNode*, String>> runs_;
  // The last character written was white space (or the paragraph is empty).
  bool space_ = true;
  int32_t level_ = 0;
  std::unordered_map<THtNode*, TItem> items_;
  std::unordered_set<THtNode*> madeParagraph_;
  std::vector<TPending> pending_;
};

void TDOCXDocument::BuildFromHTML(StringView HTML, StringView BaseFolder) {
  InitCssEngine();
  RegisterDOCXElementClasses();
  TStyledHTMLNode root;
  root.Parse(String(HTML));
  // The page's own style sheets.
  TCSSStyleSheet sheet;
  for (THtNode* n = root.NextNode(); n; n = n->NextNode())
    if (AsciiLower(n->Tag()) == u"style") sheet.Parse(n->TextContent());
  CalcTreeStyles(&root, &sheet);
  // The font sizes in pixels, parents first (ems and percentages count from them), as
  // the layout's style pass keeps them; the top's medium is 16 pixels.
  for (THtNode* n = &root; n; n = n->NextNode()) {
    TBaseElementStyle* s = StyleOf(n);
    if (!s) continue;
    if (!n->Parent() || !StyleOf(n->Parent())) s->IntFontSize = 16;
    const float px = s->FontSize().ToPixels();
    s->IntFontSize = s->Zoom <= 0 ? px : px / s->Zoom;
  }
  THtNode* body = nullptr;
  for (THtNode* n = root.NextNode(); n && !body; n = n->NextNode())
    if (AsciiLower(n->Tag()) == u"body") body = n;
  if (!body) body = &root;

  LoadMainPartXML(
      u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
      u"xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      u"xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      u"xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      u"xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\" "
      u"xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      u"mc:Ignorable=\"wp14\"><w:body/></w:document>");
  relations_ = std::make_unique<TOORelations>();
  relations_->SetTag(u"Relationships");
  relations_->TagType = THTMLTokenType::htIdent;
  relations_->SetAttr(u"xmlns", u"http://schemas.openxmlformats.org/package/2006/relationships");
  relations_->BaseFolder = u"word/";
  CurrentRelations = relations_.get();
  relations_->AddRelation(String(kRelBase) + u"styles", u"styles.xml", relations_->GenRelID());
  styles_ = std::make_unique<THtXMLNode>();
  styles_->LoadFromString(
      u"<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      u"<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
      u"</w:style></w:styles>");
  for (int32_t l = 1; l <= 6; ++l) {
    THtXMLNode* st = styles_->Add(u"w:style");
    st->SetAttr(u"w:type", u"paragraph");
    st->SetAttr(u"w:styleId", u"Heading" + IntToStr(l));
    st->GetCreateNode(u"w:name")->SetAttr(u"w:val", u"heading " + IntToStr(l));
    st->GetCreateNode(u"w:basedOn")->SetAttr(u"w:val", u"Normal");
    st->GetCreateNode(u"w:next")->SetAttr(u"w:val", u"Normal");
    st->GetCreateNode(u"w:qFormat");
    THtXMLNode* pPr = st->GetCreateNode(u"w:pPr");
    pPr->GetCreateNode(u"w:keepNext");
    pPr->GetCreateNode(u"w:outlineLvl")->SetAttr(u"w:val", IntToStr(l - 1));
  }
  styleCache_.clear();

  TDOCXHTMLWriter w(*this, String(BaseFolder));
  THtXMLNode* target = Body();
  w.Blocks(body, target, 0);
  w.EndParagraph();
  w.FlushFloats(target);
  if (!w.Numbering.Empty()) {
    numberingXML_ = w.Numbering.XML();
    relations_->AddRelation(String(kRelBase) + u"numbering", u"numbering.xml", relations_->GenRelID());
  }
  // The page: A4 with margins of one inch.
  THtXMLNode* sect = target->Add(u"w:sectPr");
  THtXMLNode* size = sect->Add(u"w:pgSz");
  size->SetAttrI(u"w:w", kPageWidth);
  size->SetAttrI(u"w:h", kPageHeight);
  THtXMLNode* mar = sect->Add(u"w:pgMar");
  for (const char16_t* a : {u"w:top", u"w:right", u"w:bottom", u"w:left"}) mar->SetAttrI(a, kMargin);
  for (const char16_t* a : {u"w:header", u"w:footer"}) mar->SetAttrI(a, 708);
  mar->SetAttrI(u"w:gutter", 0);
  SortToSchema(main_.get());
}

std::string TDOCXDocument::DOCXBytes() {
  if (!main_ || !relations_) throw EHtOfficeException(u"No document was built");
  THtZipWriter z;
  THtXMLNode* types = ContentTypes();
  AddContentType(u".rels");
  AddContentType(u".xml");
  const auto over = [&](StringView Part, StringView Type) {
    THtXMLNode* o = types->Add(u"Override");
    o->SetAttr(u"PartName", Part);
    o->SetAttr(u"ContentType", Type);
  };
  over(u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
  over(u"/word/styles.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
  if (!numberingXML_.empty())
    over(u"/word/numbering.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml");
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  z.Add(u"[Content_Types].xml", decl + StringToUtf8(types->Code()));
  z.Add(u"_rels/.rels",
        decl +
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
  z.Add(u"word/document.xml", StringToUtf8(main_->Code()));
  z.Add(u"word/_rels/document.xml.rels", decl + StringToUtf8(relations_->Code()));
  z.Add(u"word/styles.xml", decl + StringToUtf8(styles_->Code()));
  if (!numberingXML_.empty()) z.Add(u"word/numbering.xml", StringToUtf8(numberingXML_));
  for (const auto& [path, data] : addedFiles_)
    if (!IsPackageFileDeleted(path))
      z.Add(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  return z.Bytes();
}

void TDOCXDocument::SaveDOCX(StringView FileName) {
  SaveBytesAtomically(FileName, DOCXBytes());
}

}  // namespace ht
