/*
 * Collects what the content-stream handlers draw as one ordered list of elements and finally turns
 * it into two strings, Graphics for paths and clip groups and Text for the text layer. A clip only
 * waits in PendingClip until something is drawn or another clip arrives, and then ApplyClip opens
 * a group for it. Characters gather in Run until FlushText makes them a text element, or
 * FlushPlainText appends them to Text in text mode. Finish must come last: it flushes the run,
 * applies the annotations to the elements already present and then writes the list out. Chars adds
 * up the estimated output size along the way, and ids come from counters in the document.
 */
#include "pdf/content/pdf_output.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <unicode/uchar.h>

#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/html/html_node.h"
#include "core/values/number_text.h"
#include "pdf/content/pdf_interpreter.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"

namespace ht {

namespace {

// Characters XML does not allow in text become spaces; markup characters are
// escaped without named references (the page's svg is XML).
String XmlText(StringView s) {
  String clean(s);
  for (Char& c : clean) {
    if ((c < 0x20 && c != 9 && c != 10 && c != 13) || c == 0xFFFE || c == 0xFFFF) c = u' ';
  }
  return HTMLEncodeXml(clean);
}

// Swaps each axis by itself, so corners in any order, or a matrix that flips y, still give Left <=
// Right and Top <= Bottom; widths and offsets computed from annotation rectangles rely on that.
TRectF Normalized(TRectF R) {
  if (R.Left > R.Right) std::swap(R.Left, R.Right);
  if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
  return R;
}

// At most two decimals; values from a file that no page can hold are clamped.
String Px(double V) {
  // Must precede the clamp, because std::clamp passes NaN through unchanged.
  if (!std::isfinite(V)) V = 0;
  return FloatToStrDigits(std::clamp(V, -1e12, 1e12), 2);
}

}  // namespace

// Count, not the size of the arrays, is the length of the run. A full array grows to twice Count
// plus 32 (0 to 32, then 32 to 96), and entries past Count are leftovers. Offsets[k] is the extra
// gap between character k and k + 1.
void TPDFRun::AddChar(Char C, float Offset, bool InLigature) {
  if (int32_t(Chars.size()) <= Count) Chars.resize(size_t(Count) * 2 + 32);
  if (int32_t(Offsets.size()) <= Count) Offsets.resize(size_t(Count) * 2 + 32, 0.0f);
  if (int32_t(Ligature.size()) <= Count) Ligature.resize(size_t(Count) * 2 + 32, 0);
  Chars[size_t(Count)] = C;
  Offsets[size_t(Count)] = Offset;
  Ligature[size_t(Count)] = InLigature ? 1 : 0;
  ++Count;
}

TPDFOutput::TPDFOutput(TPDFDocument* ADocument, TPDFPage* APage)
    : Document(ADocument), Page(APage) {
  Clips.reserve(1023);
}

TPDFOutput::~TPDFOutput() = default;

// Each element costs ElementOverhead even when its body stays empty, so many tiny elements still
// count towards the output size. Callers fill the returned element before adding another.
TPDFOutputElement& TPDFOutput::AddElement(uint8_t Kind) {
  Chars += ElementOverhead;
  Elements.emplace_back();
  Elements.back().Kind = Kind;
  return Elements.back();
}

// The counter belongs to the document, so ids stay distinct between outputs that share it.
int32_t TPDFOutput::NextId() {
  return Document->GradientCounter++;
}

// Clip paths

void TPDFOutput::SetClip(const THtCustomPath& Path) {
  // An empty clip path shows nothing: it clips to a path without area (an empty
  // text would stand for "no clip" and leave the group count off by one).
  String s = Path.AsString();
  if (s.empty()) s = u"M0 0";
  if (s == PendingClip) return;
  // A different clip that is still waiting gets its own group first, so the new one nests inside
  // it and the two intersect.
  if (!PendingClip.empty()) ApplyClip();
  // The depth counts the clip from here on, although its group is opened only by ApplyClip.
  ++GroupDepth;
  PendingClip = s;
  ClipIsRect = Path.IsRect();
  // ClipRect is refreshed for rectangles only; for other shapes it keeps an older value, so
  // ClipIsRect has to be checked before it is used.
  if (ClipIsRect) Path.GetBounds(ClipRect, nullptr);
}

// Opens the group of the waiting clip, if there is one. Clips with identical path data share one
// id and one definition.
void TPDFOutput::ApplyClip() {
  if (PendingClip.empty()) return;
  // The text gathered so far belongs before the group. If this adds a text element, the list no
  // longer ends in a group close and the reopening below is not tried.
  FlushText();
  int32_t id = 0;
  auto it = Clips.find(PendingClip);
  if (it != Clips.end()) {
    id = it->second;
    // Drawing under the clip of the group closed last reopens that group.
    if (Elements.size() >= 2 && Elements.back().Kind == oeGroupClose) {
      int level = 0;
      // Walks back from the final close to its matching open, with level counting the inner groups
      // still to be skipped. For open 5, open 7, close, close, the inner close makes level 1, open
      // 7 brings it back to 0, and open 5 is the match; if the waiting clip has id 5, dropping the
      // last close continues that group.
      for (size_t i = Elements.size() - 1; i-- > 0;) {
        const TPDFOutputElement& e = Elements[i];
        if (e.Kind == oeGroupClose) {
          ++level;
        } else if (e.Kind == oeGroupOpen) {
          if (level == 0) {
            if (e.ClipId == id) {
              Elements.pop_back();
              PendingClip.clear();
              return;
            }
            // The group closed last has another clip, so a new group is needed.
            break;
          }
          --level;
        }
      }
    }
  } else {
    id = Document->ClipCounter++;
    // The path data is counted once, as it is written once, in the definitions.
    Chars += int64_t(PendingClip.size());
    Clips.emplace(PendingClip, id);
    // Keeps the order of first use, in which Finish writes the definitions.
    ClipOrder.push_back({PendingClip, id});
  }
  TPDFOutputElement& g = AddElement(oeGroupOpen);
  g.ClipId = id;
  g.Head = u"<g clip-path=\"url(#cl" + IntToStr(id) + u")\">";
  ++Document->ClipCounter;
  PendingClip.clear();
}

void TPDFOutput::AddPath(StringView Head, THtCustomPath& Path, const THtMatrixData* Matrix) {
  ApplyClip();
  // Transforms the caller's path in place, so it must not be transformed again afterwards.
  if (Matrix) Path.Transform(*Matrix);
  const String data = Path.AsString();
  if (data.empty()) return;
  Chars += int64_t(data.size());
  // Joins the data to the previous path when both have the same Head, saving an element. Text
  // elements are stepped over because they go to the other layer and do not affect the painting
  // order here; a group open or close, or a path with another Head, ends the search.
  for (size_t i = Elements.size(); i-- > 0;) {
    TPDFOutputElement& e = Elements[i];
    if (e.Kind == oeText) continue;
    if (e.Kind == oePath && e.Head == Head) {
      e.Body += u' ';
      e.Body += data;
      return;
    }
    break;
  }
  TPDFOutputElement& e = AddElement(oePath);
  e.Head = String(Head);
  e.Body = data;
  // Head has to leave the path data attribute open, since Body follows it directly. Close ends
  // that attribute, and Tail is kept apart so that Finish can put a clip-path attribute between
  // the two.
  e.Close = u"\"";
  e.Tail = u"/>";
}

// Text

void TPDFOutput::FlushText() {
  if (Run.Count <= 0) return;
  Scratch.ClearandLeaveSpace();
  Scratch.Add(u"<text class=\"").Add(XmlText(Run.ClassName)).Add(u"\"");
  THtMatrixData m = Run.Matrix;
  // The larger of the two entries gives a usable scale for turned text too: at 90 degrees m11 is 0
  // and m12 carries the size.
  const float s = std::max(std::abs(m.m11()), std::abs(m.m12()));
  // The larger the scale, the finer the offsets are written and the smaller the ones kept: scale 1
  // gives one decimal and a threshold of 0.2, scale 5 two decimals and 0.3 / 5 = 0.06, scale 12
  // three decimals and 0.001.
  int32_t n = RoundToInt(s);
  if (n < 2) n = 1;
  int digits = 1;
  double threshold = 0.2;
  if (n > 10) {
    digits = 3;
    threshold = 0.001;
  } else if (n > 2) {
    digits = 2;
    threshold = 0.3 / n;
  }
  // Finds the last offset worth writing; the one after the final character moves nothing, hence
  // Count - 2. With offsets 0, 0, 3, 0 and a fifth unused one, last goes from 3 to 2 and the
  // trailing zero is left out. A single character gives -1 and no dx list.
  int32_t last = Run.Count - 2;
  while (last >= 0 && std::abs(Run.Offsets[size_t(last)]) <= threshold) --last;
  // Shifts the start along the baseline, whose direction in page space is (m11, m12).
  if (Run.StartOffset != 0) {
    m.dx() += Run.StartOffset * m.m11();
    m.dy() += Run.StartOffset * m.m12();
    m.UpdateFlags();
  }
  const TPointF p{m.dx(), m.dy()};
  // The first dx value belongs to the first character. Without rotation it carries the x position,
  // replacing the x attribute; with rotation the transform already places the run, so it stays 0.
  double first = 0;
  if (Run.Rotated) {
    Scratch.Add(u" transform=\"").Add(m.AsString(false)).Add(u"\"");
  } else {
    Scratch.Add(u" y=\"").Add(double(p.Y), 1, false).Add(u"\"");
    if (last < 0)
      Scratch.Add(u" x=\"").Add(double(p.X), 1, false).Add(u"\"");
    else
      first = p.X;
  }
  if (last >= 0) {
    Scratch.Add(u" dx=\"").Add(first, 1, false);
    for (int32_t k = 0; k <= last; ++k)
      Scratch.AddChar(u' ').Add(double(Run.Offsets[size_t(k)]), digits, false);
    Scratch.Add(u"\"");
  }
  Scratch.AddChar(u'>');
  // The letters of a ligature the page drew go in a span that lets the web font join
  // them; elsewhere the page's style sheet keeps letters apart as the PDF drew them.
  const StringView chars(Run.Chars.data(), size_t(Run.Count));
  for (int32_t k = 0; k < Run.Count;) {
    int32_t e = k;
    const bool lig = Run.Ligature[size_t(k)] != 0;
    while (e < Run.Count && (Run.Ligature[size_t(e)] != 0) == lig) ++e;
    if (lig) Scratch.Add(u"<tspan class=\"lg\">");
    Scratch.Add(XmlText(chars.substr(size_t(k), size_t(e - k))));
    if (lig) Scratch.Add(u"</tspan>");
    k = e;
  }
  Scratch.Add(u"</text>");
  // Estimates the box from the baseline: a font height of 10 at y 100 spans 92 to 102. The text
  // layer lies outside the clip groups, so a run wholly outside its clip rectangle has to be
  // dropped here.
  TRectF box{p.X, p.Y - 0.8f * Run.FontHeight, Run.EndPoint.X,
             Run.EndPoint.Y + 0.2f * Run.FontHeight};
  if (!(Run.HasClip && !RectFIntersects(box, Run.ClipRect))) {
    TPDFOutputElement& e = AddElement(oeText);
    e.Body = Scratch.AsString();
    Chars += int64_t(e.Body.size());
    e.Bounds = box;
  }
  // Resetting Count ends the run; the arrays keep their storage for the next one.
  Run.Count = 0;
  Run.Rotated = false;
}

float TPDFOutput::LetterSpacing() const {
  // Letters placed apart one by one (spaced headings, each glyph a string of its own,
  // or TJ steps after every letter) have one gap after nearly every letter: the gap
  // that most pairs of letters in the run share is their spacing, and only a wider one
  // parts words. Runs of fewer letters, and runs whose letters mostly touch, have none.
  constexpr int32_t kMinPairs = 5;
  std::vector<float> gaps;
  for (int32_t k = 0; k + 1 < Run.Count; ++k) {
    const Char a = Run.Chars[size_t(k)], b = Run.Chars[size_t(k + 1)];
    // Pairs with a space or punctuation mark are left out, since their gaps say little about
    // letter spacing.
    if (u_isalnum(UChar32(a)) && u_isalnum(UChar32(b))) gaps.push_back(Run.Offsets[size_t(k)]);
  }
  if (int32_t(gaps.size()) < kMinPairs) return 0;
  const auto middle = gaps.begin() + std::ptrdiff_t(gaps.size() / 2);
  std::nth_element(gaps.begin(), middle, gaps.end());
  // The median counts only if it would itself pass for a word gap. At font height 12 the limit is
  // 1.98: gaps 3, 3, 3, 3, 9 have the median 3, so FlushPlainText parts words above 4.98, which
  // only the 9 exceeds.
  return *middle > Run.FontHeight / 6 * 0.99f ? *middle : 0;
}

void TPDFOutput::FlushPlainText() {
  if (Run.Count <= 0) return;
  const Char last = Text.LastChar();
  // Joins a word broken at a line end: "exam-" followed by "ple" becomes "example", with neither
  // hyphen nor space. Without the join, a pending space separates this run from the one before.
  if (HyphenJoin && (last == u'-' || last == 0x00AD)) {
    Text.DeletefromEnd(1);
  } else if (Run.SpacePending) {
    Text.AddChar(u' ');
  }
  int32_t from = 0;
  // A gap of a sixth of the font size written in whole thousandths of the em (TeX's
  // dot leaders step by -166 and -167) counts as that sixth.
  const float wordGap = Run.FontHeight / 6 * 0.99f + LetterSpacing();
  // Copies the run in pieces, from being the first character not yet written; the gap after the
  // last character is not looked at.
  for (int32_t k = 0; k + 1 < Run.Count; ++k) {
    // Word spacing widens the spaces that are there: they get no second one.
    if (Run.Offsets[size_t(k)] > wordGap && Run.Chars[size_t(k)] != u' ' &&
        Run.Chars[size_t(k + 1)] != u' ') {
      Text.Add(Run.Chars.data() + from, k + 1 - from).AddChar(u' ');
      from = k + 1;
    }
  }
  Text.Add(Run.Chars.data() + from, Run.Count - from);
  // The join holds for one flush only, while the next run gets a space unless SpacePending is
  // cleared before it.
  HyphenJoin = false;
  Run.Count = 0;
  Run.SpacePending = true;
}

// The page

void TPDFOutput::Finish(TPDFPage* APage) {
  // The last run must be an element before the annotations are read, or a link over it would find
  // nothing to attach to.
  FlushText();
  if (APage && APage->Dictionary) {
    if (auto* annots = dynamic_cast<TPDFArray*>(APage->Dictionary->GetValue("Annots")))
      AddAnnotations(*annots, Document->PageMatrix);
  }
  // Definitions go in front of the elements that refer to them by id.
  if (!ClipOrder.empty() || !Defs.empty()) {
    Graphics.Add(u"<defs>");
    for (const TPDFClip& c : ClipOrder)
      Graphics.Add(u"<clipPath id=\"cl")
          .Add(int64_t(c.Id))
          .Add(u"\"><path d=\"")
          .Add(c.Data)
          .Add(u"\"/></clipPath>");
    Graphics.Add(Defs).Add(u"</defs>");
  }
  int32_t open = 0;
  for (size_t i = 0; i < Elements.size(); ++i) {
    const TPDFOutputElement& e = Elements[i];
    // Text elements leave for their own layer here, so the order within each layer is kept but not
    // the order between them.
    if (e.Kind == oeText) {
      if (!e.Href.empty()) Text.Add(u"<a href=\"").Add(e.Href).Add(u"\">");
      Text.Add(e.Head).Add(e.Body).Add(e.Tail).AddChar(u'\r');
      if (!e.Href.empty()) Text.Add(u"</a>");
      continue;
    }
    // A group holding exactly one path is folded into that path, which takes the clip-path
    // attribute itself. The three elements are consumed together: i moves on by 2 here and by 1 in
    // the loop. A text element between them prevents the folding.
    if (e.Kind == oeGroupOpen && i + 2 < Elements.size() && Elements[i + 1].Kind == oePath &&
        Elements[i + 2].Kind == oeGroupClose) {
      const TPDFOutputElement& p = Elements[i + 1];
      Graphics.Add(p.Head)
          .Add(p.Body)
          .Add(p.Close)
          .Add(u" clip-path=\"url(#cl")
          .Add(int64_t(e.ClipId))
          .Add(u")\"");
      Graphics.Add(p.Tail).AddChar(u'\r');
      i += 2;
      continue;
    }
    if (e.Kind == oeGroupOpen) ++open;
    if (e.Kind == oeGroupClose) {
      if (open == 0) continue;  // nothing to close
      --open;
    }
    Graphics.Add(e.Head).Add(e.Body).Add(e.Close).Add(e.Tail).AddChar(u'\r');
  }
  // Groups a q without its Q left open end here, so the text layer is not clipped.
  for (; open > 0; --open) Graphics.Add(u"</g>\r");
}

// Annotations

String SafeLinkTarget(StringView Target) {
  // The scheme is compared in lower case but the target is returned as written. A bare "http:"
  // fails, as something must follow the scheme; "#pdfpage12" passes, while "#pdfpage" and
  // "#pdfpage1a" do not. An empty result means no link.
  const String lower = AsciiLower(Target);
  for (StringView scheme :
       {StringView(u"http:"), StringView(u"https:"), StringView(u"mailto:"), StringView(u"ftp:")})
    if (lower.size() > scheme.size() && StringView(lower).substr(0, scheme.size()) == scheme)
      return String(Target);
  constexpr StringView page = u"#pdfpage";
  if (Target.size() > page.size() && Target.substr(0, page.size()) == page) {
    for (Char c : Target.substr(page.size()))
      if (c < u'0' || c > u'9') return {};
    return String(Target);
  }
  return {};
}

namespace {

// Compares exactly, so the tag must already be in lower case.
bool AllowedRichTag(const String& Tag) {
  static const StringView kTags[] = {u"p", u"div", u"span", u"b", u"i", u"u", u"br", u"font"};
  for (StringView t : kTags)
    if (Tag == t) return true;
  return false;
}

// Judges the style as a whole: one refused part discards all of it. The backslash is refused
// because CSS escapes can spell a name such as url with other characters.
bool SafeStyle(StringView Style) {
  const String lower = AsciiLower(Style);
  return lower.find(u"url(") == String::npos && lower.find(u"expression") == String::npos &&
         lower.find(u'\\') == String::npos;
}

// Rich text is nested at most this deep; deeper elements are dropped.
constexpr int kMaxRichDepth = 64;

// Writes the children of Node as well-formed XML, copying only listed tags and attributes. An
// element that is not listed is dropped together with its contents, not unwrapped.
void WriteRichChildren(const THtNode& Node, String& Out, int Depth) {
  const int32_t n = Node.Count();
  for (int32_t i = 0; i < n; ++i) {
    const THtNode* c = Node.GetNode(i);
    if (c == nullptr) continue;
    const String tag = AsciiLower(c->Tag());
    // Nodes without a tag are text or special tokens. Text is written at any depth reached, as the
    // depth limit applies to elements only.
    if (tag.empty()) {
      using T = THTMLTokenType;
      if (c->TagType == T::htComment || c->TagType == T::htDirective || c->TagType == T::htCData ||
          c->TagType == T::htScript || c->TagType == T::htStyle)
        continue;
      Out += XmlText(c->Content().View());
      continue;
    }
    if (!AllowedRichTag(tag) || Depth >= kMaxRichDepth) continue;
    Out += u'<';
    Out += tag;
    if (const THtAttributes* a = c->Attributes()) {
      for (int32_t k = 0; k < a->Count(); ++k) {
        const String name = AsciiLower(a->GetName(k));
        const StringView value = a->GetValue(k).View();
        // Everything not named here is left out, including id, class and event attributes.
        const bool keep =
            (name == u"style" && SafeStyle(value)) ||
            (tag == u"font" && (name == u"color" || name == u"face" || name == u"size"));
        if (!keep) continue;
        Out += u' ';
        Out += name;
        Out += u"=\"";
        Out += XmlText(value);
        Out += u'"';
      }
    }
    // A line break has no end tag, and XML needs it closed in place.
    if (tag == u"br") {
      Out += u"/>";
      continue;
    }
    Out += u'>';
    WriteRichChildren(*c, Out, Depth + 1);
    Out += u"</";
    Out += tag;
    Out += u'>';
  }
}

}  // namespace

// Turns the body of a rich-text document into one div. Without a body element HasBody is false and
// the result is empty, so the caller has to check it.
String SanitizedRichText(StringView RichText, StringView RootClass, StringView RootStyle,
                         bool& HasBody) {
  THtmlNode root;
  root.Parse(String(RichText));
  const THtNode* body = root.FindNode(u"body");
  HasBody = body != nullptr;
  if (!body) return {};
  String cls, style;
  if (const THtAttributes* a = body->Attributes()) {
    cls = a->GetAttribute(u"class");
    style = a->GetAttribute(u"style");
  }
  if (!SafeStyle(style)) style.clear();
  // RootClass is appended directly and must start with a space. RootStyle comes first and must end
  // in a semicolon; the body's own declarations follow it and so win where both set the same
  // property.
  String out = u"<div class=\"" + XmlText(cls + String(RootClass)) + u"\" style=\"" +
               XmlText(String(RootStyle) + style) + u"\">";
  WriteRichChildren(*body, out, 1);
  out += u"</div>";
  return out;
}

// Body is written out as it stands, so the caller must have escaped the text in it.
void TPDFOutput::AddTextBody(String Body) {
  AddElement(oeText).Body = std::move(Body);
}

void TPDFOutput::AddAnnotations(TPDFArray& Annots, const THtMatrixData& PageMatrix) {
  for (int i = 0; i < Annots.Count(); ++i) {
    auto* a = dynamic_cast<TPDFDictionary*>(Annots.Item(i));
    if (a == nullptr) continue;
    TRectF r;
    if (auto* rect = dynamic_cast<TPDFArray*>(a->GetValue("Rect")); rect && rect->Count() >= 4) {
      float v[4];
      // A missing item reads as 0. The rectangle is put in order only after the transform, which
      // may flip it.
      for (int k = 0; k < 4; ++k) v[k] = rect->Item(k) ? float(rect->Item(k)->GetNumber()) : 0.0f;
      r = Normalized(PageMatrix.TransformRect(TRectF{v[0], v[1], v[2], v[3]}));
    }
    const std::string subtype = a->GetString("Subtype");
    if (subtype == "Link") {
      AddLink(*a, r);
    } else if (subtype == "FreeText") {
      AddFreeText(*a, r);
    } else if (subtype == "Widget") {
      AddWidget(*a, r, PageMatrix);
    }
  }
}

void TPDFOutput::AddLink(TPDFDictionary& Annot, const TRectF& R) {
  String target;
  // Names and strings are looked up as named destinations first; other objects are taken as
  // destinations directly. Page index 4 gives "#pdfpage4", and a destination without a page gives
  // an empty target.
  auto pageLink = [&](TPDFObject* D) {
    if (D == nullptr) return String();
    TPDFObject* dest = D;
    if (dynamic_cast<TPDFStringObject*>(D) || dynamic_cast<TPDFHexString*>(D) ||
        (dynamic_cast<TPDFNameObject*>(D) && !dynamic_cast<TPDFBooleanObject*>(D)))
      dest = Document->ResolveNamedDest(D);
    const int32_t index = dest ? Document->DestPageIndex(dest) : -1;
    return index >= 0 ? u"#pdfpage" + IntToStr(index) : String();
  };
  // Dest takes precedence over the action, and within the action URI over D.
  if (TPDFObject* dest = Annot.GetValue("Dest")) {
    target = pageLink(dest);
  } else if (auto* action = dynamic_cast<TPDFDictionary*>(Annot.GetValue("A"))) {
    if (TPDFObject* uri = action->GetValue("URI"))
      target = Trim(DecodeTextString(uri->GetBytes()));
    else
      target = pageLink(action->GetValue("D"));
  }
  // Web addresses and page links pass the same filter, and escaping comes after it, because Finish
  // writes the href unescaped.
  target = SafeLinkTarget(target);
  if (!target.empty()) SetLinkInRect(R, XmlText(target));
}

void TPDFOutput::AddFreeText(TPDFDictionary& Annot, const TRectF& R) {
  TPDFObject* rc = Annot.GetValue("RC");
  if (rc == nullptr) return;
  const String text = DecodeTextString(rc->GetBytes());
  if (text.empty()) return;
  // The box is raised by 30% of its height: a top of 100 and a bottom of 120 give 94px.
  const String style = u"position:absolute;left:" + IntToStr(RoundToInt(R.Left)) + u"px;top:" +
                       IntToStr(RoundToInt(R.Top - 0.3 * (R.Bottom - R.Top))) + u"px;";
  bool hasBody = false;
  String html = SanitizedRichText(text, u" ann xfreetext", style, hasBody);
  if (hasBody) AddTextBody(std::move(html));
}

void TPDFOutput::AddWidget(TPDFDictionary& Annot, const TRectF& R,
                           const THtMatrixData& PageMatrix) {
  // A callback that returns true replaces the default markup; when it returns false, its html is
  // discarded and the code below runs.
  if (Document->OnFormField) {
    String html;
    if (Document->OnFormField(Document, Annot, R, PageMatrix, html)) {
      AddTextBody(std::move(html));
      return;
    }
  }
  const std::string ft = Annot.GetString("FT");
  auto text = [&](TPDFDictionary& D, std::string_view Key) {
    TPDFObject* o = D.GetValue(Key);
    return o ? DecodeTextString(o->GetBytes()) : String();
  };
  const String name = text(Annot, "T");
  TPDFObject* da = Annot.GetValue("DA");
  const String css = da ? AppearanceToCSS(da->GetBytes()) : String();
  const String place = u"margin:0;position:absolute;left:" + Px(R.Left) + u"px;top:" + Px(R.Top) +
                       u"px;width:" + IntToStr(RoundToInt(R.Right - R.Left)) + u"px;" + css;
  // A field without FT is handled as text. Of the other types only buttons are written, captioned
  // with CA from their MK dictionary.
  if (!ft.empty() && ft != "Tx") {
    if (ft != "Btn") return;
    String caption;
    if (auto* mk = dynamic_cast<TPDFDictionary*>(Annot.GetValue("MK"))) caption = text(*mk, "CA");
    AddTextBody(u"<button class=\"pdfformfield\" name=\"" + XmlText(name) + u"\" style=\"" + place +
                u"\">" + XmlText(caption) + u"</button>");
    return;
  }
  const String value = text(Annot, "V");
  // An input is written even when it has no value, so that it can be filled in; the static
  // paragraph appears only when there is a value to show.
  if (Document->FormInputs) {
    AddTextBody(u"<input type=\"text\" class=\"pdfformfield\" name=\"" + XmlText(name) +
                u"\" style=\"" + place + u"\" value=\"" + XmlText(value) + u"\"/>");
  } else if (!value.empty()) {
    AddTextBody(u"<p class=\"pdfformfield\" name=\"" + XmlText(name) + u"\" style=\"" + place +
                u"\">" + XmlText(value) + u"</p>");
  }
}

void TPDFOutput::SetLinkInRect(const TRectF& Rect, StringView Href) {
  // Marks each text element the rectangle touches, whole runs included; where links overlap, the
  // one set last wins. Only elements already in the list are reached.
  for (TPDFOutputElement& e : Elements)
    if (e.Kind == oeText && RectFIntersects(e.Bounds, Rect)) e.Href = String(Href);
}

// Runs the appearance string as a small content stream and reads the font size and fill colour
// left in the final state. Whatever it draws goes to a scratch output that is thrown away, though
// that output shares the document and its counters.
String TPDFOutput::AppearanceToCSS(const std::string& DA) {
  TPDFOutput scratch(Document, Page);
  TPDFProcessor processor(DA, Page, Page ? Page->Resources() : nullptr, &scratch);
  processor.Run(THtMatrixData::Identity());
  const TPDFState& s = *processor.State;
  const String color = HTMLColortoStr(s.FillColor);
  // Size 0 stands for automatic sizing in PDF, so no font-size is given. Other sizes go from
  // points to pixels: 12 becomes about 16.
  if (s.FontSize == 0) return u"color:" + color + u";";
  return u"font-size:" + Px(s.FontSize * 1.3333) + u"px;color:" + color + u";";
}

String TPDFOutput::DecodeTextString(const std::string& Bytes) const {
  return Bytes.empty() ? String() : PDFTextBytesToString(Bytes);
}

}  // namespace ht
