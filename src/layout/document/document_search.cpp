// Looking at the document's text as a reader sees it: finding a text, listing
// the matches of some words and the headings as HTML, walking and replacing the
// visible words, and highlighting a text wherever it occurs.
#include <algorithm>

#include "core/base/fast_string.h"
#include "core/html/html_encode.h"
#include "core/xml_json/xml_node.h"
#include "css/css_properties.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/flow_lines.h"
#include "layout/document/text_element.h"
#include "layout/document/text_words.h"

namespace ht {

namespace {

// The 1-based position of P in S from the 1-based From on (below 1: from the
// start); 0 when it does not occur.
int32_t PosFrom(StringView P, StringView S, int32_t From) {
  // Without this test an empty P would match at the starting position.
  if (P.empty()) return 0;
  const size_t from = size_t(std::max(From, 1) - 1);
  if (from > S.size()) return 0;
  const size_t at = S.find(P, from);
  return at == StringView::npos ? 0 : int32_t(at) + 1;
}

bool IsWordRun(const THtLineBlock* B, bool LettersOnly) {
  return B->IsPlainText() && (!LettersOnly || B->IsLetters());
}

}  // namespace

TElement* THtDocument::FindText(StringView Text, int32_t& TextPos, TElement* StartElement,
                                bool Down, bool CaseSensitive) {
  if (!StartElement) return nullptr;
  // Positions found in the lowered copy are handed out as positions in the real text, which relies
  // on LowerUnits keeping the length.
  String pattern = CaseSensitive ? String(Text) : LowerUnits(Text);
  if (pattern.empty()) return nullptr;
  int32_t offset = TextPos;
  if (!Down) {
    // Searching upwards is done as a forward search of reversed text for a reversed pattern.
    // TextPos is mirrored with it, so a match must end at or before TextPos: in a text of 5,
    // position 4 becomes 2.
    std::reverse(pattern.begin(), pattern.end());
    if (auto* t = dynamic_cast<TTextElement*>(StartElement))
      offset = int32_t(t->Text().size()) - TextPos + 1;
  }
  bool searched = false;
  for (TElement* e = StartElement; e; e = Down ? e->NextElement() : e->PreviousElement()) {
    auto* t = dynamic_cast<TTextElement*>(e);
    if (!t) continue;
    String s = CaseSensitive ? String(t->Text()) : LowerUnits(t->Text());
    if (!Down) std::reverse(s.begin(), s.end());
    // The offset holds for the first text element only; later ones are searched whole. Each
    // element is searched by itself, so a text divided between two elements is not found.
    const int32_t hit = PosFrom(pattern, s, searched ? 1 : offset);
    searched = true;
    TextPos = hit;
    if (hit > 0) {
      // Turns the mirrored hit back into the 1-based start of the match. For "lo" in "hello" the
      // reversed hit is 1, and 5 - 1 - 2 + 2 = 4.
      if (!Down) TextPos = int32_t(s.size()) - hit - int32_t(pattern.size()) + 2;
      return e;
    }
  }
  if (searched) TextPos = 0;
  return nullptr;
}

String THtDocument::CreateSearchResult(StringView s, bool AllWords) {
  (void)AllWords;
  std::vector<String> words;
  {
    const String t = Trim(s);
    size_t i = 0;
    while (i <= t.size()) {
      // A missing space counts as one at the end, which closes the last word and ends the loop.
      // Double spaces give j == i and add no empty word.
      const size_t j = std::min(t.find(u' ', i), t.size());
      if (j > i) words.push_back(LowerUnits(StringView(t).substr(i, j - i)));
      i = j + 1;
    }
  }
  String out, pending;
  int32_t counter = 0;
  for (TElement* e = NextElement(); e; e = e->NextElement()) {
    auto* t = dynamic_cast<TTextElement*>(e);
    if (!t) {
      // The heading is held back until a match follows it, so an h2 without matches is replaced by
      // the next one and never listed.
      if (e->Tag() == u"h2") pending = u"<h2>" + HTMLEncode(Trim(e->GetInnerText())) + u"</h2>";
      continue;
    }
    const StringView text = t->Text();
    const String lower = LowerUnits(text);
    for (const String& w : words) {
      const int32_t L = int32_t(w.size());
      // The search resumes behind the match, so matches of one word do not overlap: "aa" is found
      // in "aaaa" at 1 and 3.
      for (int32_t p = PosFrom(w, lower, 1); p > 0; p = PosFrom(w, lower, p + L)) {
        if (!pending.empty()) {
          out += pending;
          pending.clear();
        }
        // The excerpt begins 30 characters before the match, then moves back to a word delimiter,
        // but to no more than 60 before it. For p = 100 it starts between 70 and 40.
        int32_t start = std::max(p - 30, 1);
        while (start > 1 && p - start < 60 && !IsWordDelimiter(text[size_t(start - 1)])) --start;
        const StringView v(text);
        // The pieces are cut from the raw text and encoded afterwards, so no cut can fall inside
        // an entity.
        const String excerpt = HTMLEncode(v.substr(size_t(start - 1), size_t(p - start))) +
                               u"<span>" + HTMLEncode(v.substr(size_t(p - 1), size_t(L))) +
                               u"</span>" + HTMLEncode(v.substr(size_t(p - 1 + L), 50));
        // The visible number counts from 1, the href from 0. pos gives the text element's place in
        // the document and charpos the match's 1-based place in that element.
        out += u"<p>" + IntToStr(counter + 1) + u". <a href=\"" + IntToStr(counter) +
               u"\" pos=\"" + IntToStr(t->AbsoluteLinePosition()) + u"\" charpos=\"" +
               IntToStr(p) + u"\">" + excerpt + u"</a></p>";
        ++counter;
      }
    }
  }
  return out.empty() ? String(u"<h3>-</h3>") : out;
}

String THtDocument::CreateTableofContents() {
  String out;
  for (TElement* e = this; e; e = e->NextElement()) {
    const String& tag = e->Tag();
    // Only h1 to h5 are listed; h6 is left out.
    if (tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'1' && tag[1] <= u'5') {
      const String text = HTMLEncode(Trim(e->GetInnerText()));
      out += u"<" + tag + u" content=\"" + text + u"\">" + text + u"</" + tag + u">";
    }
  }
  return out;
}

String THtDocument::SupportedCSSProperties() {
  // Indexed by PropType, so the order has to follow that enumeration, and a new type needs a name
  // here.
  static constexpr StringView kTypeNames[] = {u"length", u"number", u"color",
                                              u"string", u"enum",   u"complex"};
  static constexpr StringView kReference = u"https://developer.mozilla.org/docs/Web/CSS/";
  TFastString FS(32768);
  FS.Add(
      u"<table cellpadding=\"3\" border=\"1\"><thead><tr><th>Name</th><th>Type</th>"
      u"<th>Inherited</th><th>Values</th></tr></thead><tbody>");
  if (const TCSSPropTable* props = CSSProps()) {
    const auto& slots = props->Slots();
    for (int32_t p = 0; p < slots.Capacity(); ++p) {
      const auto& item = slots.Items()[p];
      if (slots.IsEmptySlot(p) || !item.Value) continue;
      const TCSSPropRec& r = *item.Value;
      const String name = HTMLEncode(r.Name);
      FS.Add(u"<tr name=\"").Add(name).Add(u"\"><td><a href=\"").Add(kReference).Add(name);
      FS.Add(u"\">").Add(name).Add(u"</a></td><td>").Add(kTypeNames[size_t(r.PropType)]);
      FS.Add(u"</td><td>").Add(r.Inherited ? u"yes" : u"no").Add(u"</td><td>");
      for (StringView v : r.EnumType) {
        if (v.starts_with(r.EnumPrefix)) v.remove_prefix(r.EnumPrefix.size());
        FS.Add(HTMLEncode(v)).AddChar(u' ');
      }
      FS.Add(u"</td></tr>");
    }
  }
  FS.Add(u"</tbody></table>");
  // The rows come in the order of the table's slots. The markup is parsed back into nodes so that
  // they can be sorted by the name attribute each row carries.
  const std::unique_ptr<THtXMLNode> table = THtXMLNode::Create(FS.AsString());
  if (auto* body = dynamic_cast<THtXMLNode*>(table->FindNode(u"tbody")))
    body->SortbyAttr(u"name", true);
  return table->FormattedCode();
}

bool THtDocument::GetFirstWord(THtWord& W) {
  // A null StartBlock alone makes GetNextWord begin at the document's first run.
  W.StartBlock = nullptr;
  return GetNextWord(W, false);
}

bool THtDocument::GetNextWord(THtWord& W, bool LettersOnly) {
  THtLineBlock* b = W.StartBlock && W.EndBlock ? W.EndBlock->Next()
                    : SelfFlow                 ? SelfFlowFirstBlock()
                                               : FirstRun();
  while (b && !(IsWordRun(b, LettersOnly) && b->E && b->E->Visible())) b = b->NextVisible();
  if (!b) return false;
  W.StartBlock = W.EndBlock = b;
  // A word may consist of several adjoining runs, also with inline markers between them. Markers
  // collected at its end are dropped again below, so both ends of W are word runs.
  for (THtLineBlock* n = b->NextBlock(); n && (IsWordRun(n, LettersOnly) || n->IsInlineMarker());
       n = n->NextBlock())
    W.EndBlock = n;
  while (W.EndBlock != W.StartBlock && W.EndBlock->IsInlineMarker())
    W.EndBlock = W.EndBlock->PreviousBlock();
  return true;
}

bool THtDocument::ReplaceWord(THtWord& W, StringView NewText) {
  if (!W.StartBlock || !W.EndBlock) return false;
  // The position is read before the text changes, because the runs W points to may not outlive the
  // replacement. W is then found anew as the first word starting at or after it.
  const int32_t a = W.AbsoluteStart();
  W.Select();
  Selection.SetText(NewText);
  if (!GetFirstWord(W)) {
    // No word is left, so W is emptied and keeps no pointer to the old runs.
    W = THtWord{};
    return false;
  }
  do {
    if (W.AbsoluteStart() >= a) return true;
  } while (GetNextWord(W, false));
  return false;
}

void THtDocument::SetHighlightText(StringView Value) {
  HighlightText = LowerUnits(Value);
  // Anything drawn earlier lacks the new highlight, so the cache is marked as not ready and a
  // repaint requested, also when Value is empty.
  fCacheReady = false;
  NeedRepaint = true;
}

}  // namespace ht
