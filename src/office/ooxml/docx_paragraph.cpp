// DOCX paragraphs: headings, lists and numbering, border and frame groups, tab
// stops, section breaks, and the paragraph builders.
#include "core/base/colors.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "office/ooxml/docx_document.h"
#include "office/base/office_routines.h"

namespace ht {

namespace {

// A missing, empty or malformed attribute reads as 0, so callers can't tell it from a written 0.
int32_t IntOr0(StringView s) {
  int32_t v = 0;
  return TryStrToInt(s, v) ? v : 0;
}

// Drops plain spaces and lowers ASCII letters, so a style called "Heading 1" compares equal to
// "heading1".
String NoSpacesLower(StringView s) {
  String r;
  for (Char c : s)
    if (c != u' ') r += AsciiLowerChar(c);
  return r;
}

// Relies on the enum's order: the bullet kinds end at lstSquare and the counted kinds come after
// it. It must agree with the switch in ListsHTML, which picks the opening tag, or lists would
// close with the wrong tag.
bool Numbered(TListStyleType f) {
  return f > TListStyleType::lstSquare;
}

// The tag is worked out again from the numbering's format, not remembered from the opening, so a
// level's format must not change while its list is open.
void CloseTag(TFastString& AOut, const TDOCXListStackItem& it) {
  AOut.Add(Numbered(it.Numbering->Formats[size_t(it.Level)]) ? u"</ol>" : u"</ul>");
}

}  // namespace

String TDOCXPNode::StyleName() {
  return GetNode1(u"w:pPr/w:pStyle/@w:val");
}

void TDOCXPNode::SetStyleName(StringView Value) {
  Props()->GetCreateNode(u"w:pStyle")->SetAttr(u"w:val", Value);
}

// Creates w:pPr when it is absent, so even a caller that only reads can change the tree. It has to
// come first because WordprocessingML wants the properties ahead of the paragraph's content.
THtXMLNode* TDOCXPNode::Props() {
  return EnsureFirstChild(u"w:pPr");
}

bool TDOCXPNode::IsEmpty() const {
  const THtNode* r = FindNode(u"w:r");
  return !r || r->Count() == 0;
}

// The paragraph's own w:numPr hides the style's completely. A paragraph can therefore leave its
// style's list by carrying a numId of 0.
const THtXMLNode* TDOCXPNode::NumPr() {
  if (const THtXMLNode* n = NodebyName(u"w:pPr/w:numPr")) return n;
  if (THtXMLNode* s = StyleNode()) return s->NodebyName(u"w:pPr/w:numPr");
  return nullptr;
}

// True for a numId of 0 as well, which means "no list"; that is why the rendering code also tests
// NumId() != 0.
bool TDOCXPNode::IsNumbered() {
  return NumPr() != nullptr;
}

int32_t TDOCXPNode::NumId() {
  const THtXMLNode* n = NumPr();
  return n ? IntOr0(n->GetNode1(u"w:numId/@w:val")) : 0;
}

// The result is always a valid index, because the per-level arrays of the numbering are indexed
// with it and no further check. A missing w:ilvl means level 0.
int32_t TDOCXPNode::ListLevel() {
  const THtXMLNode* n = NumPr();
  const int32_t l = n ? IntOr0(n->GetNode1(u"w:ilvl/@w:val")) : 0;
  // Levels past the numbering's last are held to it.
  return l < 0 ? 0 : l >= TDOCXNumbering::LevelCount ? TDOCXNumbering::LevelCount - 1 : l;
}

TDOCXNumbering* TDOCXPNode::Numbering() {
  return Document()->FindNumbering(IntToStr(NumId()));
}

// The entry can be null; ListsHTML tests the same one before using it.
THtXMLNode* TDOCXPNode::ListProps() {
  return Numbering()->LevelProps[size_t(ListLevel())];
}

// The element's presence alone turns the setting on; only "off", "0" and "false" turn it off. An
// element on the paragraph decides even when it says off, and the style is asked only when the
// paragraph has none.
bool TDOCXPNode::ContextualSpacing() {
  const THtXMLNode* n = NodebyName(u"w:pPr/w:contextualSpacing");
  if (!n)
    if (THtXMLNode* s = StyleNode()) n = s->NodebyName(u"w:pPr/w:contextualSpacing");
  if (!n) return false;
  const String v = n->GetAttribute(u"w:val");
  return v != u"off" && v != u"0" && v != u"false";
}

// Size in points of the paragraph mark. w:sz counts half points, so 24 gives 12. The paragraph is
// asked first, then its style, and 10 is used when neither has a size.
float TDOCXPNode::MarkFontSize() {
  if (const THtXMLNode* n = NodebyName(u"w:pPr/w:rPr/w:sz"))
    return float(IntOr0(n->GetAttribute(u"w:val"))) / 2;
  if (THtXMLNode* s = StyleNode())
    if (const THtXMLNode* n = s->NodebyName(u"w:rPr/w:sz"))
      return float(IntOr0(n->GetAttribute(u"w:val"))) / 2;
  return 10;
}

THtXMLNode* TDOCXPNode::FrameProps() {
  if (THtXMLNode* n = NodebyName(u"w:pPr/w:framePr")) return n;
  if (THtXMLNode* s = StyleNode()) return s->NodebyName(u"w:pPr/w:framePr");
  return nullptr;
}

// Indents and spacing in pixels at 96 per inch: 720 twips * 96 / 1440 = 48. Only the paragraph's
// own properties are read, not those of its style.
TRectF TDOCXPNode::Metrics() {
  TRectF r;
  // An absent attribute leaves the value as it was, so the order of the calls matters: w:left and
  // w:right are read last and win over w:start and w:end.
  const auto px = [](const THtXMLNode* n, StringView a, float& out) {
    if (n && n->HasAttribute(a)) out = float(DOCXMeasureToTwips(n->GetAttribute(a))) * 96 / 1440;
  };
  THtXMLNode* pr = Props();
  const THtXMLNode* ind = pr->NodebyName(u"w:ind");
  const THtXMLNode* sp = pr->NodebyName(u"w:spacing");
  px(ind, u"w:start", r.Left);
  px(ind, u"w:left", r.Left);
  px(ind, u"w:end", r.Right);
  px(ind, u"w:right", r.Right);
  px(sp, u"w:before", r.Top);
  px(sp, u"w:after", r.Bottom);
  return r;
}

// Index is zero-based and counts down as usable stops are passed. With left stops at 96 and 192 px
// and no indent, Index 1 ends on 192. Index 3 runs past both, is left at 1, and gives 192 + 2 * 48
// = 288.
int32_t TDOCXPNode::TabOffset(int32_t Index) {
  int32_t offset = 0;
  if (const THtXMLNode* tabs = NodebyName(u"w:pPr/w:tabs")) {
    const int32_t n = tabs->Count();
    for (int32_t i = 0; i < n && Index >= 0; ++i) {
      const THtNode* t = tabs->THtNode::GetNode(i);
      if (t->Tag() != u"w:tab" || t->GetAttribute(u"w:val") == u"clear") continue;
      const int32_t pos = IntOr0(t->GetAttribute(u"w:pos"));
      if (pos < 0) continue;
      // A right stop uses up an index but does not move the offset.
      if (t->GetAttribute(u"w:val") != u"right") offset = TwipsToPixels(pos);
      --Index;
    }
  }
  // Stops are measured from the text margin, while the caller gets a distance from the paragraph's
  // left indent.
  offset -= int32_t(RoundHalfEven(Metrics().Left));
  // Past the last custom stop, each further tab advances 48 px, which is half an inch.
  if (Index >= 0) offset += (Index + 1) * 48;
  return offset;
}

String TDOCXPNode::Text() {
  String r;
  // Walks descendants, not just children, so runs wrapped in another element, such as a hyperlink,
  // are included.
  ForEachDescendant(this, u"w:r", [&](THtNode* n) {
    if (auto* run = dynamic_cast<TDOCXRNode*>(n)) r += run->Text();
  });
  return r;
}

// Matches both the style id and the style's display name, since either may carry the heading
// level: "Heading 2" becomes "heading2" and yields h2. Calling it has a side effect, the table of
// contents entry below, so it should run once per rendering of a paragraph.
String TDOCXPNode::HTMLTag() {
  const String name = StyleName();
  const String key1 = NoSpacesLower(name);
  THtXMLNode* st = StyleNode();
  const String key2 = st ? NoSpacesLower(st->GetNode1(u"w:name/@w:val")) : String();
  String tag;
  for (int32_t i = 1; i <= 6 && tag.empty(); ++i) {
    const String h = u"heading" + IntToStr(i);
    if (key1 == h || key2 == h) tag = u"h" + IntToStr(i);
  }
  // Headings were tested first, so a numbered heading keeps its h tag and does not become li.
  if (tag.empty()) {
    if (IsNumbered() && NumId() != 0 && !Numbering()->Interrupted)
      tag = u"li";
    else
      tag = u"div";
  }
  // Takes four-character ids such as "TOC1", in either case.
  if (name.size() == 4 && StrStartsWith(AsciiUpper(name), u"TOC")) Document()->AddTOCEntry(this);
  return tag;
}

// Looks at Style first, so Style must already hold the parsed properties, as it does when AsHTML
// calls this.
bool TDOCXPNode::HasBorder() {
  if (!Style.GetValue(u"border-top").empty() || !Style.GetValue(u"border").empty() ||
      !Style.GetValue(u"border-bottom").empty())
    return true;
  THtXMLNode* s = StyleNode();
  const THtXMLNode* b = s ? s->NodebyName(u"w:pPr/w:pBdr") : nullptr;
  return b && b->Count() > 0;
}

namespace {

const THtXMLNode* BordersOf(TDOCXPNode* P) {
  if (const THtXMLNode* b = P->NodebyName(u"w:pPr/w:pBdr")) return b;
  if (THtXMLNode* s = P->StyleNode()) return s->NodebyName(u"w:pPr/w:pBdr");
  return nullptr;
}

}  // namespace

String TDOCXPNode::BorderCSS() {
  const THtXMLNode* b = BordersOf(this);
  if (!b) return {};
  TCSSStyleSet set;
  ParseBorders(b, set);
  return set.AsString();
}

// Two paragraphs without borders are not "the same": both need a w:pBdr, or they would be grouped
// for nothing. The parsed CSS is compared, not the XML, so different markup with the same result
// still matches.
bool TDOCXPNode::SameBorders(TDOCXPNode* A, THtNode* B) {
  auto* pb = dynamic_cast<TDOCXPNode*>(B);
  if (!A || !pb) return false;
  const THtXMLNode* ba = BordersOf(A);
  const THtXMLNode* bb = BordersOf(pb);
  if (!ba || !bb) return false;
  TCSSStyleSet sa, sb;
  ParseBorders(ba, sa);
  ParseBorders(bb, sb);
  for (const char16_t* n : {u"border-top", u"border-bottom", u"border"})
    if (sa.GetValue(n) != sb.GetValue(n)) return false;
  return true;
}

String TDOCXPNode::FrameCSS(const THtXMLNode* F) {
  String r;
  const bool hasY = F->HasAttribute(u"w:y");
  const bool page = F->GetAttribute(u"w:vAnchor") == u"page";
  if (hasY) r += u"position:absolute;";
  if (F->HasAttribute(u"w:x")) r += u"left:" + DOCXTwipsToCSS(F->GetAttribute(u"w:x"), 20, true) + u"pt;";
  if (hasY && page) {
    const double hd = Document() ? Document()->HeaderDistance : 0;
    // Both terms are in points: w:y is in twips, and the header distance is in pixels. A w:y of
    // 1440 with a distance of 48 px gives 72 - 36 = 36pt.
    r += u"top:" + FloatToStrDigits(double(IntOr0(F->GetAttribute(u"w:y"))) / 20 - hd * 72 / 96, 2) +
         u"pt;";
  }
  if (F->HasAttribute(u"w:w")) r += u"width:" + DOCXTwipsToCSS(F->GetAttribute(u"w:w"), 20, true) + u"pt;";
  if (F->HasAttribute(u"w:h") && page)
    r += u"height:" + DOCXTwipsToCSS(F->GetAttribute(u"w:h"), 20, true) + u"pt;";
  return r;
}

// Keeps TabStops sorted by position. Clearing marks a stop already at exactly that position and is
// otherwise ignored: with stops at 720 and 1440, clearing 1440 marks the second and clearing 1000
// does nothing.
void TDOCXPNode::AddTabStop(StringView Kind, int32_t Position, bool Clear) {
  size_t i = 0;
  while (i < TabStops.size() && TabStops[i].Position < Position) ++i;
  if (i < TabStops.size()) {
    if (Clear) {
      if (TabStops[i].Position == Position) TabStops[i].Cleared = true;
      return;
    }
    TabStops.insert(TabStops.begin() + std::ptrdiff_t(i), TDOCXTabStop{String(Kind), Position, false});
  } else if (!Clear) {
    TabStops.push_back(TDOCXTabStop{String(Kind), Position, false});
  }
}

void TDOCXPNode::TabStopsCSS() {
  TabStops.clear();
  THtXMLNode* st = StyleNode();
  // The left indent acts as a tab stop in Word, so it joins the list. The paragraph's own w:ind
  // replaces the style's.
  if (const THtXMLNode* ind = NodebyName(u"w:pPr/w:ind"))
    AddTabStop(u"left", IntOr0(ind->GetAttribute(u"w:left")), false);
  else if (const THtXMLNode* sind = st ? st->NodebyName(u"w:pPr/w:ind") : nullptr)
    AddTabStop(u"left", IntOr0(sind->GetAttribute(u"w:left")), false);
  const auto addTabs = [&](const THtXMLNode* tabs) {
    if (!tabs) return;
    const int32_t n = tabs->Count();
    for (int32_t i = 0; i < n; ++i) {
      const THtNode* t = tabs->THtNode::GetNode(i);
      if (t->Tag().empty()) continue;
      const String kind = t->GetAttribute(u"w:val");
      AddTabStop(kind, IntOr0(t->GetAttribute(u"w:pos")), kind == u"clear");
    }
  };
  // Runs from the farthest source to the nearest: base style, style, then paragraph. A "clear"
  // only affects stops already in the list, so in another order a paragraph could not remove an
  // inherited one. One step of w:basedOn is followed.
  if (st) {
    const String based = st->GetNode1(u"w:basedOn/@w:val");
    if (!based.empty())
      if (THtXMLNode* b = Document()->StyleById(based)) addTabs(b->NodebyName(u"w:pPr/w:tabs"));
    addTabs(st->NodebyName(u"w:pPr/w:tabs"));
  }
  addTabs(NodebyName(u"w:pPr/w:tabs"));
  String text;
  for (const TDOCXTabStop& t : TabStops)
    if (!t.Cleared)
      text += t.Kind + u" " + FloatToStrDigits(TwipsToPixels(t.Position), 2) + u"px ";
  if (!text.empty()) Style.SetValue(u"tab-stops", text);
}

// Writes the list tags due before this paragraph's own tag, closing lists it has left and opening
// one it enters. Entries at or below ListFloor are not touched. Above it, levels rise strictly,
// because a list is pushed only when it is deeper than the open one.
void TDOCXPNode::ListsHTML(TFastString& AOut) {
  TDOCXDocument* doc = Document();
  const auto above = [&] { return doc->ListStack.size() > doc->ListFloor; };
  const auto popAll = [&] {
    // Needs an open list above the floor. The numbering is marked before its entry is popped; its
    // later items are then written as div with their marker as text.
    doc->ListStack.back().Numbering->Interrupted = true;
    while (above()) CloseTag(AOut, doc->PopList());
  };
  if (!(IsNumbered() && NumId() != 0)) {
    if (above()) popAll();
    return;
  }
  const int32_t level = ListLevel();
  TDOCXNumbering* N = Numbering();
  // Must come before the counter is read for the start attribute, and before the early return
  // below, so that items of an interrupted numbering are counted too.
  N->Advance(level);
  if (THtXMLNode* lp = N->LevelProps[size_t(level)]) {
    TCSSStyleSet ls;
    ParseStyle(lp, ls, doc, false);
    Style.MergeMissing(ls);
  }
  // An item of an interrupted numbering is a div: it ends the lists of other
  // numberings, as any paragraph outside a list does.
  if (N->Interrupted) {
    if (above() && doc->ListStack.back().Numbering != N) popAll();
    return;
  }
  while (above() && level < doc->ListStack.back().Level) CloseTag(AOut, doc->PopList());
  // Another list at the level of the open one takes its place; one at a deeper
  // level nests inside it, as Word shows a bullet list under a numbered item.
  if (above() && doc->ListStack.back().Numbering != N && doc->ListStack.back().Level == level) {
    doc->ListStack.back().Numbering->Interrupted = true;
    CloseTag(AOut, doc->PopList());
  }
  // At an equal level the open list is N's own and the item just continues it. A jump from level 0
  // to level 2 opens one list, not two.
  if (!above() || doc->ListStack.back().Level < level) {
    const TListStyleType f = N->Formats[size_t(level)];
    // A list reopened partway through carries on from its count: with a start of 1 and a counter
    // of 4 it opens at 4.
    const int32_t start = std::max(N->Starts[size_t(level)], N->Counters[size_t(level)]);
    // Leaves the style attribute open; each case that calls it adds the format name and closes the
    // tag.
    const auto prefix = [&] {
      AOut.Add(u"<ol start=\"").Add(start).Add(u"\" class=\"lfm").Add(HTMLEncodeAttr(N->NumIdText()));
      AOut.Add(u"_").Add(level).Add(u"\" style=\"list-style-position:inside;marker-offset:1em;list-style-type:");
    };
    switch (f) {
      case TListStyleType::lstCircle: AOut.Add(u"<ul>"); break;
      case TListStyleType::lstNone: AOut.Add(u"<ul style=\"list-style-type:none\">"); break;
      case TListStyleType::lstDisk: AOut.Add(u"<ul style=\"list-style-type: disk\">"); break;
      case TListStyleType::lstSquare: AOut.Add(u"<ul style=\"list-style-type:square\">"); break;
      case TListStyleType::lstDecimal: prefix(); AOut.Add(u"decimal;\">"); break;
      case TListStyleType::lstLowerAlpha: prefix(); AOut.Add(u"lower-alpha;\">"); break;
      case TListStyleType::lstUpperAlpha: prefix(); AOut.Add(u"upper-alpha;\">"); break;
      case TListStyleType::lstLowerLatin: prefix(); AOut.Add(u"lower-latin;\">"); break;
      case TListStyleType::lstUpperLatin: prefix(); AOut.Add(u"upper-latin;\">"); break;
      case TListStyleType::lstLowerRoman: prefix(); AOut.Add(u"lower-roman;\">"); break;
      case TListStyleType::lstUpperRoman: prefix(); AOut.Add(u"upper-roman;\">"); break;
    }
    doc->PushList(N, level);
  }
}

// Style collects changes from many steps here and is turned into text only just before the opening
// tag ends, so anything that alters it, ListsHTML and TabStopsCSS included, must run before that.
// Wrapper divs open in the order frame, border and close in reverse.
void TDOCXPNode::AsHTML(TFastString& AOut) {
  TDOCXDocument* doc = Document();
  Style.Clear();
  if (const THtXMLNode* pr = NodebyName(u"w:pPr")) ParseStyle(pr, Style, doc, !IsEmpty());
  if (const THtXMLNode* cols = NodebyName(u"w:pPr/w:sectPr/w:cols")) {
    const String num = cols->GetAttribute(u"w:num");
    if (!num.empty()) Style.SetValue(u"column-count", num);
    const String space = cols->GetAttribute(u"w:space");
    if (!space.empty()) Style.SetValue(u"column-gap", DOCXTwipsToCSS(space, 20, true) + u"pt");
  }
  THtNode* prev = PreviousSiblingFast();
  THtNode* next = NextSibling();
  // Frame group.
  THtXMLNode* F = FrameProps();
  bool nextSame = true;
  // Neighbours with identical frame markup share one div: the first of the run opens it and the
  // last closes it.
  if (F) {
    const String code = F->Code();
    const auto same = [&](THtNode* n) {
      auto* p = dynamic_cast<TDOCXPNode*>(n);
      THtXMLNode* f = p ? p->FrameProps() : nullptr;
      return f && f->Code() == code;
    };
    nextSame = same(next);
    if (!same(prev)) AOut.Add(u"<div style=\"").Add(FrameCSS(F)).Add(u"\">");
  }
  // Border group.
  const bool B = HasBorder();
  const bool prevB = prev ? SameBorders(this, prev) : false;
  bool nextB = next ? SameBorders(this, next) : false;
  // The wrapper draws the border once around the whole run, so each member drops its own;
  // otherwise lines would also appear between the paragraphs.
  if (B && (prevB || nextB)) {
    if (!prevB) AOut.Add(u"<div style=\"").Add(BorderCSS()).Add(u"\">");
    Style.SetValue(u"border", u"none");
    Style.SetValue(u"border-top", u"");
    Style.SetValue(u"border-bottom", u"");
  } else {
    // No wrapper was opened, so this keeps the closing div at the end from being written.
    nextB = true;
  }
  if (ContextualSpacing()) {
    const String sn = StyleName();
    const auto styleOf = [](THtNode* n) { return n->XPathValue(u"w:pPr/w:pStyle/@w:val"); };
    if (prev && styleOf(prev) == sn) Style.SetValue(u"margin-top", u"0");
    if (next && styleOf(next) == sn) Style.SetValue(u"margin-bottom", u"0");
  }
  // Dark shading with no text colour set would leave dark text on a dark ground, so the text turns
  // white.
  if (Style.GetValue(u"color").empty() && !Style.GetValue(u"background-color").empty()) {
    const uint32_t c = HTMLColorToAlphaColor(Style.GetValue(u"background-color")) | 0xFF000000u;
    if (RGBColortoHSB(c).Brightness < 30) Style.SetValue(u"color", u"white");
  }
  if (auto* S = dynamic_cast<TDOCXSectionNode*>(NodebyName(u"w:pPr/w:sectPr"))) {
    S->AsHTML(AOut);
    // w:type tells how a section begins, so the break after this one depends on the next section.
    // A missing type counts as a new page, and the last section gets no break.
    TDOCXSectionNode* ns = S->NextSection();
    if (ns && ns->GetNode1(u"w:type/@w:val") != u"continuous")
      Style.SetValue(u"page-break-after", u"always");
  }
  ListsHTML(AOut);
  const String tag = HTMLTag();
  AOut.Add(u"<").Add(tag).Add(u" class=\"");
  if (tag == u"div" || tag == u"p") AOut.Add(u"docpara ");
  const String sn = StyleName();
  if (!sn.empty()) AOut.Add(HTMLEncodeAttr(doc->StyleIndexer.ResolveClassName(u"s_" + sn)));
  AOut.Add(u"\"");
  if (HasParentTag(u"w:tc")) {
    Style.SetValue(u"margin-top", u"0");
    Style.SetValue(u"margin-bottom", u"0");
  }
  // Steps over the properties to the first content node, which is also where ChildrenHTML starts.
  int32_t from = 0;
  while (from < Count() && THtNode::GetNode(from)->Tag() == u"w:pPr") ++from;
  if (from < Count())
    if (auto* r = dynamic_cast<TDOCXRNode*>(THtNode::GetNode(from)); r && r->HasGraphic())
      Style.SetValue(u"text-indent", u"0");
  TabStopsCSS();
  const String css = Style.AsString();
  if (!css.empty()) AOut.Add(u" style=\"").Add(css).Add(u"\"");
  AOut.Add(u">");
  // Such an item is not an li, so the browser draws no marker and it is written as text.
  if (IsNumbered() && NumId() != 0 && Numbering()->Interrupted)
    AOut.Add(Numbering()->MarkerText(ListLevel()));
  ChildrenHTML(AOut, from);
  // Browsers collapse an empty block to no height; the no-break space keeps the blank line.
  if (IsEmpty() && !NodebyName(u"w:sectPr")) AOut.Add(u"&nbsp;");
  AOut.Add(u"</").Add(tag).Add(u">");
  if (B && !nextB) AOut.Add(u"</div>");
  if (F && !nextSame) AOut.Add(u"</div>");
  // A w:sectPr sits in the last paragraph of its section, so the counter moves on only after this
  // paragraph is written.
  if (Props()->NodebyName(u"w:sectPr")) ++doc->SectionCounter;
}

void TDOCXPNode::AsText(TFastString& AOut) {
  TDOCXNode::AsText(AOut);
  AOut.Add(u"\r\n");
}

// --- builders

void TDOCXPNode::SetMargins(const TRectF& R) {
  THtXMLNode* ind = Props()->GetCreateNode(u"w:ind");
  THtXMLNode* sp = Props()->GetCreateNode(u"w:spacing");
  // The reverse of the conversion in Metrics: 48 px * 1440 / 96 = 720 twips.
  const auto tw = [](float px) { return int32_t(RoundHalfEven(double(px) * 1440 / 96)); };
  ind->SetAttrI(u"w:start", tw(R.Left));
  ind->SetAttrI(u"w:end", tw(R.Right));
  sp->SetAttrI(u"w:before", tw(R.Top));
  sp->SetAttrI(u"w:after", tw(R.Bottom));
}

void TDOCXPNode::SetShading(uint32_t Color) {
  SetShadingFill(Props()->GetCreateNode(u"w:shd"), Color);
}

void TDOCXPNode::SetAlignment(THAlign Align) {
  const char16_t* v = nullptr;
  switch (Align) {
    case THAlign::thStart: v = u"start"; break;
    case THAlign::thEnd: v = u"end"; break;
    case THAlign::thLeft: v = u"left"; break;
    case THAlign::thRight: v = u"right"; break;
    case THAlign::thCenter: v = u"center"; break;
    case THAlign::thJustify: v = u"both"; break;
    // Returns before the tree is touched, so an existing w:jc stays as it is.
    default: return;
  }
  Props()->GetCreateNode(u"w:jc")->SetAttr(u"w:val", v);
}

// A value of 0 takes the paragraph out of any list its style would give it.
void TDOCXPNode::SetNumId(int32_t Value) {
  Props()->GetCreateNode(u"w:numPr/w:numId")->SetAttrI(u"w:val", Value);
}

// Levels count from 0. The value is stored as given; ListLevel limits it when it is read.
void TDOCXPNode::SetListLevel(int32_t Value) {
  Props()->GetCreateNode(u"w:numPr/w:ilvl")->SetAttrI(u"w:val", Value);
}

TDOCXRNode* TDOCXPNode::AddSpan() {
  auto* r = AddTyped<TDOCXRNode>(u"w:r");
  // Added at once so that the properties stand before any content the caller appends to the run.
  r->Add(u"w:rPr");
  return r;
}

TDOCXBrNode* TDOCXPNode::AddLineBreak(bool ColumnBreak) {
  auto* b = AddTyped<TDOCXBrNode>(u"w:br");
  // Without a type, w:br is an ordinary line break.
  if (ColumnBreak) b->SetAttr(u"w:type", u"column");
  return b;
}

}  // namespace ht
