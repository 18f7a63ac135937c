/*
 * Keeps the declarations of one style section as written and derives from them a second list in
 * which shorthands are split into prepared longhands. Compile passes the section to a short-lived
 * TCompiler, which empties CompiledValues, walks Values in order and picks a splitter by the
 * property record. The splitters choose or build tokens and append through Longhand or CopyWhole.
 * AddValue leaves the derived list as it was until Compile runs again, while DeleteValue
 * recompiles by itself. The text functions read Values, so a shorthand is written back unsplit.
 */
#include "css/css_section.h"

#include <vector>

#include "core/base/enum_names.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "css/css_enums.h"

namespace ht {

namespace {

using enum TCSSTokenType;

// True when word names a member of the enumeration E.
template <typename E>
bool Names(StringView prefix, StringView word) {
  // The ordinal found is dropped; the splitters only need to know whether the word belongs to the
  // enumeration.
  int32_t v = -1;
  return StrToEnumValue<E>(prefix, word, v);
}

// Expands the declarations of one section into prepared longhands.
class TCompiler {
 public:
  // Holds a reference, so the section must outlive the compiler.
  explicit TCompiler(TCSSSection& s) : S(s) {}

  // Starts from an empty list, so running it again replaces the earlier result instead of adding
  // to it. The reserve is an estimate and no limit: "border: 1px solid red" alone can append six
  // entries, one width, four side styles and one colour.
  void Run() {
    S.CompiledValues.clear();
    S.CompiledValues.reserve(S.Values.size() * 2);
    for (const TCSSValue& v : S.Values) Compile(v);
  }

 private:
  TCSSSection& S;

  // Keeps a declaration under its own name with all its tokens. The copy is appended first and
  // taken out again if it belongs to a keyword property and its first token carries the
  // bad-keyword marker; font-weight is exempt and stays even when marked.
  void CopyWhole(const TCSSValue& v) {
    S.CompiledValues.push_back(v);
    const TCSSValue& c = S.CompiledValues.back();
    if (c.PropRec->PropType == TCSSPropertyType::cptEnum && !c.Tokens.empty() &&
        c.Tokens[0].Color == kCSSBadKeywordMarker && c.PropRec->Prop != TCSSProperty::cspFontWeight)
      S.CompiledValues.pop_back();
  }

  // Builds a declaration as if name had been written with the tokens first to last, both included,
  // so the two pointers must lie in the same token list. Source positions and the Important flag
  // come from the shorthand v.
  void Longhand(const TCSSValue& v, StringView name, const TCSSToken* first,
                const TCSSToken* last) {
    TCSSValue n;
    n.NameToken.CType = ctIdent;
    n.NameToken.Name.assign(name);
    n.NameToken.StartPos = v.NameToken.StartPos;
    n.NameToken.EndPos = v.NameToken.EndPos;
    n.Tokens.assign(first, last + 1);
    n.Important = v.Important;
    n.Section = &S;
    // Prepare decides whether the part counts: when it returns false that longhand is left out,
    // while the other parts of the same shorthand still go in.
    if (n.Prepare()) S.CompiledValues.push_back(std::move(n));
  }
  void Longhand(const TCSSValue& v, StringView name, const TCSSToken& t) {
    Longhand(v, name, &t, &t);
  }
  void Longhand(const TCSSValue& v, const TCSSPropRec* rec, const TCSSToken& t) {
    Longhand(v, rec->Name, &t, &t);
  }

  // The words of a value: a token, or a function with its arguments to the
  // matching ")" (calc(), var(), min() ...), white space left out. Never empty
  // for a value that has tokens.
  struct TRange {
    size_t First, Last;
  };
  static std::vector<TRange> Components(const TCSSTokens& t) {
    std::vector<TRange> r;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i].CType == ctSpace) continue;
      // A function counts as one word up to its closing bracket, so "calc(1px + 2px) 3px" gives
      // two words and the inner tokens are not dealt out to separate sides.
      const size_t e = t[i].CType == ctFunction ? CSSGroupEnd(t, i) : i;
      r.push_back({i, e});
      i = e;
    }
    // With nothing but white space the range 0 to 0 is returned, so callers may use the first word
    // unasked. For an empty token list that index is not valid, hence their own checks for empty.
    if (r.empty()) r.push_back({0, 0});
    return r;
  }

  void Compile(const TCSSValue& v) {
    // Later code reads PropRec without asking, so declarations without a record must stop here,
    // along with vendor ones and those of the unknown property.
    if (v.Vendor || !v.PropRec || v.Prop() == TCSSProperty::cspUnknown) return;
    const TCSSPropRec* rec = v.PropRec;
    const auto& subs = rec->SubProps;
    const TCSSTokens& t = v.Tokens;
    switch (rec->PropType) {
      case TCSSPropertyType::cptLength:
      case TCSSPropertyType::cptColor:
      case TCSSPropertyType::cptString:
      case TCSSPropertyType::cptEnum:
        if (subs.size() == 4 && !t.empty()) {
          // Three tokens with a delimiter in the middle form one value; Components would cut them
          // into three words and spread them over the sides.
          if (t.size() == 3 && t[1].CType == ctDelimiter) {
            CopyWhole(v);
            return;
          }
          // Row is the number of words less one, column the longhand's place in SubProps. For "1px
          // 2px 3px" row 2 is {0, 1, 2, 1}, so the fourth longhand repeats 2px. Words after the
          // fourth are ignored.
          static constexpr int kMap[4][4] = {
              {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
          const std::vector<TRange> parts = Components(t);
          const int row = int(std::min<size_t>(parts.size(), 4)) - 1;
          for (int i = 0; i < 4; ++i) {
            const TRange& r = parts[size_t(kMap[row][i])];
            Longhand(v, subs[size_t(i)]->Name, &t[r.First], &t[r.Last]);
          }
        } else if (subs.size() == 2 && !t.empty()) {
          // With two longhands a single word serves both, and words after the second are ignored.
          const std::vector<TRange> parts = Components(t);
          const TRange& a = parts[0];
          const TRange& b = parts.size() > 1 ? parts[1] : parts[0];
          Longhand(v, subs[0]->Name, &t[a.First], &t[a.Last]);
          Longhand(v, subs[1]->Name, &t[b.First], &t[b.Last]);
        } else {
          CopyWhole(v);
        }
        return;
      case TCSSPropertyType::cptNumber:
        CopyWhole(v);
        return;
      case TCSSPropertyType::cptComplex:
        switch (rec->Prop) {
          case TCSSProperty::cspFont:
            Font(v);
            return;
          case TCSSProperty::cspBorder:
            Border(v);
            return;
          case TCSSProperty::cspBackground:
            Background(v);
            return;
          case TCSSProperty::cspTextDecoration:
            TextDecoration(v);
            return;
          case TCSSProperty::cspOutline:
            // Kept whole, like the border side shorthands: the outline getters and the painter
            // read its words in any order, while splitting it in longhand order lost every word
            // that came before the longhand it belongs to ("2px solid red" kept the width alone).
            CopyWhole(v);
            return;
          case TCSSProperty::cspColumns:
            AnyOrder(v);
            return;
          case TCSSProperty::cspFlex:
            Flex(v);
            return;
          default:
            // Other complex properties are split in longhand order if they have longhands,
            // otherwise kept whole for the code that applies them.
            if (subs.empty())
              CopyWhole(v);
            else
              Ordered(v);
            return;
        }
    }
  }

  // Reads the words from left to right. "italic 9pt/12pt Arial" gives font-style italic, font-size
  // 9pt, line-height 12pt and font-family Arial, then font-weight normal because no weight was
  // named.
  void Font(const TCSSValue& v) {
    const TCSSTokens& t = v.Tokens;
    bool style = false, weight = false, size = false, lineHeight = false;
    for (size_t i = 0; i < t.size(); ++i) {
      const TCSSToken& k = t[i];
      // A word is a family name unless it can still be a style or a weight. A word known to both
      // enumerations is taken as the style first and as the weight the second time; once both are
      // given it counts as a family.
      const bool family =
          k.CType == ctString ||
          (k.CType == ctIdent && !(!style && Names<TCSSFontStyle>(u"cfs", k.Name)) &&
           !(!weight && Names<TCSSFontWeight>(u"fw", k.Name)));
      if (family && size) {
        // The family list ends the shorthand: all of it, commas and names of several
        // words included, is one font-family ("9pt DejaVu Sans, sans-serif").
        Longhand(v, u"font-family", &k, &t.back());
        break;
      }
      if (family) {
        Longhand(v, u"font-family", k);
      } else if (k.CType == ctIdent) {
        if (!style && Names<TCSSFontStyle>(u"cfs", k.Name)) {
          Longhand(v, u"font-style", k);
          style = true;
        } else {
          // A word that is neither family nor style can only have passed the test above as a
          // weight.
          Longhand(v, u"font-weight", k);
          weight = true;
        }
      } else if (k.CType == ctNumber || k.CType == ctPercentage || k.CType == ctDimension) {
        size = true;
        Longhand(v, u"font-size", k);
        // The slash has to follow the size directly. Skipping both tokens keeps the line height
        // from being read as a second font-size on the next turn.
        if (i + 2 < t.size() && t[i + 1].CType == ctSlash) {
          Longhand(v, u"line-height", t[i + 2]);
          lineHeight = true;
          i += 2;
        }
      }
    }
    // Stands in for a written "normal". Without these defaults a bold or italic set by an earlier
    // rule would show through a shorthand that does not mention it.
    TCSSToken normal;
    normal.CType = ctIdent;
    normal.Name = u"normal";
    if (!style) Longhand(v, u"font-style", normal);
    if (!weight) Longhand(v, u"font-weight", normal);
    // The shorthand sets every part it leaves out to its initial value.
    if (!lineHeight) Longhand(v, u"line-height", normal);
  }

  // Sorts the words by kind and not by place, so "red 1px solid" and "1px solid red" declare the
  // same parts.
  void Border(const TCSSValue& v) {
    TCSSTokens t = v.Tokens;  // colours of functions are cached into the copy
    TCSSTokenSequence seq(&t);
    while (!seq.Eof) {
      TCSSToken& k = *seq.T;
      switch (k.CType) {
        case ctIdent:
          // Line styles are tested first, then the three width keywords; whatever word remains is
          // handed on as a colour.
          if (Names<TLineStyle>(u"ls", k.Name)) {
            for (StringView side : {u"border-top-style", u"border-right-style",
                                    u"border-bottom-style", u"border-left-style"})
              Longhand(v, side, k);
          } else if (SameTextAscii(k.Name, u"thin") || SameTextAscii(k.Name, u"medium") ||
                     SameTextAscii(k.Name, u"thick")) {
            Longhand(v, u"border-width", k);
          } else {
            Longhand(v, u"border-color", k);
          }
          break;
        case ctHash:
          Longhand(v, u"border-color", k);
          break;
        case ctNumber:
        case ctDimension:
          Longhand(v, u"border-width", k);
          break;
        case ctFunction: {
          // Only this one token is passed on, so the colour read from the arguments has to be
          // stored in it before Longhand copies it.
          TCSSToken* f = seq.T;
          uint32_t c = f->Color;
          seq.ReadColor(c);
          f->Color = c;
          Longhand(v, u"border-color", *f);
          // Reading the colour may use up the last token, and then there is nothing left to step
          // over.
          if (seq.Eof) return;
          break;
        }
        default:
          break;
      }
      seq.Next();
    }
  }

  // The tokens from t[i] up to and including the next "]", or to the end.
  size_t RangeEnd(const TCSSTokens& t, size_t i) {
    size_t j = i;
    while (j < t.size() && t[j].CType != ctCloseBr) ++j;
    // A function that is never closed ends at the last token, which keeps the index usable for the
    // caller.
    return j < t.size() ? j : t.size() - 1;
  }

  // Gives each token to the longhand its kind or keyword points to, then fills in the image and
  // colour if none was seen.
  void Background(const TCSSValue& v) {
    const TCSSTokens& t = v.Tokens;
    // hpos tells that the horizontal position is taken, so the next length or "center" is the
    // vertical one: "10px 20px" gives x 10px and y 20px, and "left center" puts center on y.
    bool image = false, hpos = false, color = false, variable = false;
    for (size_t i = 0; i < t.size(); ++i) {
      const TCSSToken& k = t[i];
      switch (k.CType) {
        case ctIdent: {
          const String& n = k.Name;
          // One "none" answers for picture and colour alike, so neither default is added at the
          // end.
          if (n == u"none") {
            Longhand(v, u"background-color", k);
            Longhand(v, u"background-image", k);
            image = color = true;
          } else if (k.Color != 0) {
            Longhand(v, u"background-color", k);
            color = true;
          } else if (Names<TBackgroundRepeat>(u"br", n)) {
            Longhand(v, u"background-repeat", k);
          } else if (Names<TBackgroundOrigin>(u"bo", n)) {
            Longhand(v, u"background-origin", k);
          } else if (Names<TBackgroundAttachment>(u"ba", n)) {
            Longhand(v, u"background-attachment", k);
          } else if (n == u"left" || n == u"right") {
            Longhand(v, u"background-position-x", k);
            hpos = true;
          } else if (n == u"top" || n == u"bottom" || n == u"middle") {
            Longhand(v, u"background-position-y", k);
          } else if (n == u"center") {
            Longhand(v, hpos ? u"background-position-y" : u"background-position-x", k);
            hpos = true;
          } else {
            Longhand(v, u"background-color", k);
            color = true;
          }
          break;
        }
        case ctHash:
          Longhand(v, u"background-color", k);
          color = true;
          break;
        case ctNumber:
        case ctDimension:
          Longhand(v, hpos ? u"background-position-y" : u"background-position-x", k);
          hpos = true;
          break;
        case ctURI:
          Longhand(v, u"background-image", k);
          image = true;
          break;
        case ctFunction: {
          const size_t e = RangeEnd(t, i);
          if (k.Name == u"linear-gradient" || k.Name == u"radial-gradient") {
            Longhand(v, u"background-image", &t[i], &t[e]);
            image = true;
          } else if (k.Name.starts_with(u"rgb")) {
            Longhand(v, u"background-color", &t[i], &t[e]);
            color = true;
          } else if (k.Name == u"var") {
            // A var() declares nothing here, but it holds back the transparent default below, as
            // the colour may be what it stands for.
            variable = true;
          }
          // Steps over the arguments; otherwise the numbers inside rgb() or a gradient would be
          // read as positions.
          i = e;
          break;
        }
        default:
          break;
      }
    }
    if (!image) {
      TCSSToken none;
      none.CType = ctIdent;
      none.Name = u"none";
      Longhand(v, u"background-image", none);
    }
    // The shorthand sets every part it leaves out to its initial value: a
    // picture alone leaves no colour of an earlier rule.
    if (!color && !variable) {
      TCSSToken transparent;
      transparent.CType = ctIdent;
      transparent.Name = u"transparent";
      Longhand(v, u"background-color", transparent);
    }
  }

  void TextDecoration(const TCSSValue& v) {
    for (const TCSSToken& k : v.Tokens) {
      if (k.CType == ctIdent) {
        if (k.Name == u"inherit") {
          // The loop token is constant, so the inherit marker is set on a copy, and it goes to the
          // line longhand alone.
          TCSSToken i = k;
          i.Color = kCSSInheritMarker;
          Longhand(v, u"text-decoration-line", i);
        } else if (Names<TCSSTextDecorationLine>(u"tl", k.Name)) {
          Longhand(v, u"text-decoration-line", k);
        } else if (Names<TCSSTextDecorationStyle>(u"ts", k.Name)) {
          Longhand(v, u"text-decoration-style", k);
        }
      } else if (k.CType == ctHash) {
        Longhand(v, u"text-decoration-color", k);
      }
    }
  }

  // flex: its keywords stand for numbers ("none" is 0 0 auto: an item that
  // neither grows nor shrinks; "auto" is 1 1 auto); numbers and a basis go
  // to the longhands in their order.
  // flex: [grow [shrink]] [basis] | none | auto | initial. A number alone or two
  // numbers leave the basis 0%, a basis alone (a length, a percentage or calc())
  // grows by 1; every form sets all three longhands, so "flex: 1" makes columns
  // of equal width whatever their content.
  void Flex(const TCSSValue& v) {
    const TCSSTokens& t = v.Tokens;
    const std::vector<TRange> words = Components(t);
    // Makes a token that was not written, with both text and number filled in and the source range
    // of the whole value.
    const auto token = [&](TCSSTokenType Type, StringView Text, float Value) {
      TCSSToken n;
      n.CType = Type;
      n.Name.assign(Text);
      n.SetAsFloat(Value);
      if (!t.empty()) {
        n.StartPos = t.front().StartPos;
        n.EndPos = t.back().EndPos;
      }
      if (Type == ctPercentage) n.MUnit = TMeasureUnit::muPercent;
      return n;
    };
    const TCSSToken one = token(ctNumber, u"1", 1), zero = token(ctNumber, u"0", 0);
    TCSSToken autoBasis;
    autoBasis.CType = ctIdent;
    autoBasis.Name = u"auto";
    const TCSSToken zeroBasis = token(ctPercentage, u"0%", 0);
    // Components returns a range even for an empty value, so this test must come before the first
    // word is looked up.
    if (t.empty()) return;
    const TCSSToken& w0 = t[words[0].First];
    if (words.size() == 1 && w0.CType == ctIdent) {
      // none: 0 0 auto; auto: 1 1 auto; initial: 0 1 auto.
      const bool none = SameTextAscii(w0.Name, u"none"), grows = SameTextAscii(w0.Name, u"auto");
      if (!none && !grows && !SameTextAscii(w0.Name, u"initial")) return;
      Longhand(v, u"flex-grow", grows ? one : zero);
      Longhand(v, u"flex-shrink", none ? zero : one);
      Longhand(v, u"flex-basis", autoBasis);
      return;
    }
    const TCSSToken* grow = nullptr;
    const TCSSToken* shrink = nullptr;
    TRange basis{0, 0};
    bool hasBasis = false;
    // All words are sorted before anything is appended, so a value refused halfway leaves no
    // partial result. "2 0 10px" gives grow 2, shrink 0 and basis 10px; "10px 20px" is refused for
    // its second basis.
    for (const TRange& r : words) {
      const TCSSToken& k = t[r.First];
      if (k.CType == ctNumber && !grow) {
        grow = &k;
      } else if (k.CType == ctNumber && grow && !shrink) {
        shrink = &k;
      } else if (!hasBasis &&
                 (k.CType == ctDimension || k.CType == ctPercentage || k.CType == ctFunction ||
                  k.CType == ctIdent || (k.CType == ctNumber && k.AsFloat() == 0))) {
        // (A third number can only be a basis of 0.)
        basis = r;
        hasBasis = true;
      } else {
        return;  // not a flex value: nothing is declared
      }
    }
    Longhand(v, u"flex-grow", grow ? *grow : one);
    Longhand(v, u"flex-shrink", shrink ? *shrink : one);
    if (hasBasis)
      Longhand(v, u"flex-basis", &t[basis.First], &t[basis.Last]);
    else
      Longhand(v, u"flex-basis", zeroBasis);
  }

  // Tells whether a single token can be a value of the longhand, judged by token kind and value
  // kind. Words are accepted for colours and keyword properties only; functions and strings fit
  // nothing.
  static bool Fits(const TCSSToken& k, const TCSSPropRec* rec) {
    switch (k.CType) {
      case ctIdent:
        if (rec->PropType == TCSSPropertyType::cptColor)
          return NamedColorByName(k.Name) != 0 || SystemColorByName(k.Name) != 0;
        if (rec->PropType == TCSSPropertyType::cptEnum) return rec->EnumValue(k.Name) >= 0;
        return false;
      case ctHash:
        return rec->PropType == TCSSPropertyType::cptColor;
      case ctNumber:
        return rec->PropType == TCSSPropertyType::cptNumber;
      case ctPercentage:
      case ctDimension:
        return rec->PropType == TCSSPropertyType::cptLength;
      default:
        return false;
    }
  }

  // Each word goes to the first longhand not yet given that it fits ("auto"
  // leaves the longhands as they are).
  void AnyOrder(const TCSSValue& v) {
    // One flag for each longhand. With a number and a length among them, "3 12em" and "12em 3"
    // fill the same two, and a second length finds its place taken.
    std::vector<bool> given(v.PropRec->SubProps.size());
    for (const TCSSToken& t : v.Tokens)
      for (size_t i = 0; i < given.size(); ++i)
        if (!given[i] && Fits(t, v.PropRec->SubProps[i])) {
          Longhand(v, v.PropRec->SubProps[i], t);
          given[i] = true;
          break;
        }
  }

  // Each longhand is offered the current token once, and the position moves on only when it fits.
  // A longhand passed over is not tried again.
  void Ordered(const TCSSValue& v) {
    size_t pos = 0;
    for (const TCSSPropRec* sub : v.PropRec->SubProps) {
      if (pos >= v.Tokens.size()) break;
      if (Fits(v.Tokens[pos], sub)) Longhand(v, sub, v.Tokens[pos++]);
    }
  }
};

// Compares the token count and then the names place by place; two empty lists are equal.
bool SameTokens(const TCSSTokens& a, const TCSSTokens& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].Name != b[i].Name) return false;
  return true;
}

}  // namespace

TCSSSection::TCSSSection() = default;
TCSSSection::~TCSSSection() = default;

// Takes ownership; S must not be null. The selector keeps this section's address, so the section
// has to stay where it is.
void TCSSSection::AddSelector(std::unique_ptr<TCSSSelector> S) {
  S->Section = this;
  Selectors.push_back(std::move(S));
}

// Stores a copy and points that copy, not V, at this section. Call Compile afterwards to bring
// CompiledValues up to date.
void TCSSSection::AddValue(const TCSSValue& V) {
  Values.push_back(V);
  Values.back().Section = this;
}

// An index out of range is ignored and nothing is recompiled. A removal invalidates pointers
// obtained from ItembyName.
void TCSSSection::DeleteValue(int32_t Index) {
  if (Index < 0 || size_t(Index) >= Values.size()) return;
  Values.erase(Values.begin() + Index);
  Compile();
}

void TCSSSection::Compile() {
  TCompiler(*this).Run();
}

// Returns the first declaration of that name, ignoring ASCII case, even if a later one repeats it.
// The pointer refers into Values and should not be kept across changes to it.
TCSSValue* TCSSSection::ItembyName(StringView Name) {
  for (TCSSValue& v : Values)
    if (SameTextAscii(v.NameToken.Name, Name)) return &v;
  return nullptr;
}

// Returns a copy. An empty result may mean that the property is missing or that it has no tokens.
TCSSTokens TCSSSection::ValuebyName(StringView Name) const {
  for (const TCSSValue& v : Values)
    if (SameTextAscii(v.NameToken.Name, Name)) return v.Tokens;
  return {};
}

// Searches the split list, so after "font: 9pt Arial" it can find font-size where ValuebyName
// knows only font. It needs an earlier Compile.
TCSSTokens TCSSSection::CompiledValuebyName(StringView Name) const {
  for (const TCSSValue& v : CompiledValues)
    if (SameTextAscii(v.NameToken.Name, Name)) return v.Tokens;
  return {};
}

String TCSSSection::AsString() const {
  String s;
  for (size_t i = 0; i < Selectors.size(); ++i) {
    if (i) s += u", ";
    s += Selectors[i]->AsString();
  }
  return s + BlockText();
}

// Starts with a line break so that the block can follow the selectors directly.
String TCSSSection::BlockText() const {
  String s = u"\r\n{";
  for (const TCSSValue& v : Values) {
    s += u"  ";
    s += v.AsString();
    s += u"\r\n";
  }
  s += u'}';
  return s;
}

// Adds no separator between declarations; only the ends of the joined text are trimmed.
String TCSSSection::AsInlineString() const {
  String s;
  for (const TCSSValue& v : Values) s += v.AsString();
  return Trim(s);
}

// Looks at the declarations as written, so it does not depend on Compile.
bool TCSSSection::HasCalcValues() const {
  for (const TCSSValue& v : Values)
    if (v.CalcTokens) return true;
  return false;
}

// Folds four equal sides into one declaration: padding-top, -right, -bottom and -left of 1px
// become "padding: 1px".
void TCSSSection::Minify() {
  for (StringView base : {StringView(u"border"), StringView(u"padding")}) {
    const String b(base);
    TCSSValue* top = ItembyName(b + u"-top");
    // An existing shorthand of that name leaves the group untouched, since folding would add a
    // second one.
    if (!top || ItembyName(b)) continue;
    const TCSSValue* sides[3] = {ItembyName(b + u"-right"), ItembyName(b + u"-bottom"),
                                 ItembyName(b + u"-left")};
    // A missing side counts as unequal. The comparison must be finished before the loop below,
    // because deleting entries invalidates top and sides.
    bool equal = true;
    for (const TCSSValue* s : sides)
      if (!s || !SameTokens(s->Tokens, top->Tokens)) equal = false;
    if (!equal) continue;
    // Runs backwards so that a deletion shifts only entries already visited. The top side stays in
    // its place under the new name.
    for (int32_t i = int32_t(Values.size()) - 1; i >= 0; --i) {
      TCSSValue& v = Values[size_t(i)];
      if (SameTextAscii(v.NameToken.Name, b + u"-top")) {
        v.NameToken.Name = b;
      } else if (SameTextAscii(v.NameToken.Name, b + u"-right") ||
                 SameTextAscii(v.NameToken.Name, b + u"-bottom") ||
                 SameTextAscii(v.NameToken.Name, b + u"-left")) {
        DeleteValue(i);
      }
    }
  }
}

}  // namespace ht
