/*
 * Turns CSS text into rules, indexes their selectors for quick lookup and collects the
 * declarations that apply to an element. Parse hands its ordinary rules to AddSection, which
 * weighs each selector and files it through IndexSelector in maps keyed by tag, id, class,
 * attribute or pseudo-class, with separate sets of maps for ::before, ::after and ::marker.
 * GetElementSelectors later visits the lists an element could match and puts declarations into a
 * TCSSWeightList, whose sort order decides the cascade. The maps hold raw pointers to selectors
 * that the sections own, so a section must outlive its map entries or be taken out of the maps
 * first.
 */
#include "css/style_sheet.h"

#include <algorithm>

#include "core/base/str_utils.h"
#include "css/css_parser.h"
#include "css/styled_node.h"

namespace ht {

namespace {

using PC = TCSSPseudoClass;

void AddUnique(std::vector<String>& L, const String& s) {
  if (std::find(L.begin(), L.end(), s) == L.end()) L.push_back(s);
}

// Folds rule U into rule T: U's declarations hand their values to T's
// declarations of the same name, the rest are appended to T.
void FoldRule(TCSSSection& T, TCSSSection& U) {
  // Runs from the last declaration to the first, so if T holds a name twice, the later one takes
  // U's value. If U repeats a name, each value overwrites the one before and U's last one stays.
  for (int32_t i = int32_t(T.Values.size()) - 1; i >= 0; --i) {
    TCSSValue& t = T.Values[size_t(i)];
    for (size_t j = 0; j < U.Values.size();) {
      TCSSValue& u = U.Values[j];
      if (SameTextAscii(u.NameToken.Name, t.NameToken.Name)) {
        t.Tokens = u.Tokens;
        t.Important = u.Important;
        t.Measure = u.Measure;
        t.Measure2 = u.Measure2;
        t.CalcTokens = u.CalcTokens;
        U.Values.erase(U.Values.begin() + std::ptrdiff_t(j));
      } else {
        ++j;
      }
    }
  }
  for (const TCSSValue& u : U.Values) T.AddValue(u);
  // An emptied U is how AddSection and ParseValues see that the rule was folded and need not be
  // kept. T is compiled last, once it has its final values.
  U.Values.clear();
  U.CompiledValues.clear();
  T.Compile();
}

}  // namespace

// ---------------------------------------------------------------------------
// Indexes

TCSSSelectorList* TCSSStyleMap::Find(StringView Key) const {
  const auto it = FIndex.find(Key);
  return it == FIndex.end() ? nullptr : it->second;
}

// FPseudo[i] belongs to FLists[i], so the two vectors must grow and be cleared together.
TCSSSelectorList* TCSSStyleMap::FindPseudo(TCSSPseudoClass P) const {
  for (size_t i = 0; i < FPseudo.size(); ++i)
    if (FPseudo[i] == P) return FLists[i].get();
  return nullptr;
}

// With Merge, a rule of one bare "*" may be folded into the first rule of the list; S is then not
// stored and its section is left without values. Lists are held by unique_ptr, so the pointers in
// FIndex stay valid when FLists grows.
void TCSSStyleMap::Add(StringView Key, TCSSSelector* S, bool Merge, TCSSPseudoClass Pseudo) {
  if (IsPseudoMap) {
    TCSSSelectorList* l = FindPseudo(Pseudo);
    if (!l) {
      FLists.push_back(std::make_unique<TCSSSelectorList>());
      FPseudo.push_back(Pseudo);
      l = FLists.back().get();
    }
    // Gathers all pseudo-classes of the filed selectors, not just the one the list is for, so that
    // GetElementSelectors can skip the whole map when none of them is in play.
    PseudoUnion += S->Pseudo;
    l->Items.push_back(S);
    return;
  }
  TCSSSelectorList* l = Find(Key);
  if (!l) {
    FLists.push_back(std::make_unique<TCSSSelectorList>());
    l = FLists.back().get();
    l->Key = String(Key);
    FIndex.emplace(l->Key, l);
  }
  if (Merge && !S->Left && S->Section && S->Section->Selectors.size() == 1 && !l->Items.empty()) {
    // Only a rule of one bare "*" takes another's declarations: a "* *" ends in a bare
    // universal compound too, and folded into it "*{...}" lost the root element.
    TCSSSelector* F = l->Items.front();
    // Equal specificity is required because the folded declarations will count with F's from now
    // on.
    if (F->IsBareUniversal() && !F->Left && F->Specificity == S->Specificity && F->Section &&
        F->Section->Selectors.size() == 1 && F->Section != S->Section) {
      FoldRule(*F->Section, *S->Section);
      return;
    }
  }
  l->Items.push_back(S);
}

// Lists that become empty are kept, so FIndex stays valid and FPseudo stays in step with FLists.
void TCSSStyleMap::Remove(const TCSSSection* Section) {
  for (auto& l : FLists)
    std::erase_if(l->Items, [&](const TCSSSelector* s) { return s->Section == Section; });
}

void TCSSStyleMap::Clear() {
  FLists.clear();
  FIndex.clear();
  FPseudo.clear();
  PseudoUnion.clear();
}

// Follows Left through the compounds of a selector, so ".a .b" adds both classes although it is
// filed under one.
void TCSSStyleMap::AddClasses(std::vector<String>& L) const {
  for (const auto& l : FLists)
    for (const TCSSSelector* s : l->Items)
      for (const TCSSSelector* c = s; c; c = c->Left.get())
        for (const TCSSClassRec& r : c->Classes) AddUnique(L, r.s);
}

void TCSSStyleMap::AddIds(std::vector<String>& L) const {
  for (const auto& l : FLists)
    for (const TCSSSelector* s : l->Items)
      for (const TCSSSelector* c = s; c; c = c->Left.get())
        if (!c->Id.empty()) AddUnique(L, c->Id);
}

TCSSStyleMaps::TCSSStyleMaps()
    : IdMap(std::make_unique<TCSSStyleMap>()),
      TagMap(std::make_unique<TCSSStyleMap>()),
      ClassMap(std::make_unique<TCSSStyleMap>()),
      AttrMap(std::make_unique<TCSSStyleMap>()),
      PseudoMap(std::make_unique<TCSSStyleMap>(true)) {}

// A selector is filed once, under the first part it has in the order tag, id, first class,
// attribute text, pseudo-class: "div#main.big" goes under "div" in TagMap. The remaining parts are
// left to the match functions, so whoever looks for candidates must visit all five maps.
void TCSSStyleMaps::Add(TCSSSelector* S) {
  if (!S->Tag.empty())
    TagMap->Add(S->Tag, S, S->IsBareUniversal(), PC::pcNone);
  else if (!S->Id.empty())
    IdMap->Add(S->Id, S, false, PC::pcNone);
  else if (!S->Classes.empty())
    ClassMap->Add(S->Classes[0].s, S, false, PC::pcNone);
  else if (!S->AttrText.empty())
    AttrMap->Add(AsciiLower(S->AttrText), S, false, PC::pcNone);
  else if (!(S->Pseudo - PseudoElements()).empty())
    PseudoMap->Add(u"", S, false, S->FirstPseudo);
}

void TCSSStyleMaps::Remove(const TCSSSection* Section) {
  for (TCSSStyleMap* m :
       {IdMap.get(), TagMap.get(), ClassMap.get(), AttrMap.get(), PseudoMap.get()})
    m->Remove(Section);
}

void TCSSStyleMaps::Clear() {
  for (TCSSStyleMap* m :
       {IdMap.get(), TagMap.get(), ClassMap.get(), AttrMap.get(), PseudoMap.get()})
    m->Clear();
}

void TCSSStyleMaps::AddClasses(std::vector<String>& L) const {
  for (TCSSStyleMap* m :
       {IdMap.get(), TagMap.get(), ClassMap.get(), AttrMap.get(), PseudoMap.get()})
    m->AddClasses(L);
}

void TCSSStyleMaps::AddIds(std::vector<String>& L) const {
  for (TCSSStyleMap* m :
       {IdMap.get(), TagMap.get(), ClassMap.get(), AttrMap.get(), PseudoMap.get()})
    m->AddIds(L);
}

// ---------------------------------------------------------------------------
// Weight list

void TCSSWeightList::AddValue(uint32_t Key, int32_t Order, const TCSSValue* Value) {
  // Items stay sorted by key and, within a key, by order, which is what lets Winner read from the
  // end. A new lowest or highest key is placed without a search.
  if (FItems.empty() || Key < FItems.front().FID) {
    FItems.insert(FItems.begin(), TItem{Key, Value, Order});
    return;
  }
  if (Key > FItems.back().FID) {
    FItems.push_back(TItem{Key, Value, Order});
    return;
  }
  auto pos = std::lower_bound(FItems.begin(), FItems.end(), Key,
                              [](const TItem& i, uint32_t k) { return i.FID < k; });
  // A rule such as ".a, .b" reaches an element with both classes twice, with the same value and
  // weight; the second one is dropped.
  for (auto it = pos; it != FItems.end() && it->FID == Key; ++it)
    if (it->FObject == Value) return;
  while (pos != FItems.end() && pos->FID == Key && pos->FTag <= Order) ++pos;
  // With orders 1 and 3 already under this key, order 2 lands between them. An equal order goes
  // after those present, so the one added later wins.
  FItems.insert(pos, TItem{Key, Value, Order});
}

// The last item has the highest key and the highest order within it, so the first hit from the end
// wins the cascade.
const TCSSValue* TCSSWeightList::Winner(TCSSProperty Prop) const {
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
    if (it->FObject->Prop() == Prop) return it->FObject;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Style sheet

TCSSStyleSheet::TCSSStyleSheet() = default;

TCSSStyleSheet::~TCSSStyleSheet() {
  // Index lists point at selectors of the sections: drop them first.
  Main.Clear();
  Before.reset();
  After.reset();
  Marker.reset();
}

// The extra sets of maps are made on first use, so code that reads Before, After or Marker must
// allow for null.
TCSSStyleMaps& TCSSStyleSheet::MapsFor(const TCSSSelector* S) {
  auto ensure = [](std::unique_ptr<TCSSStyleMaps>& m) -> TCSSStyleMaps& {
    if (!m) m = std::make_unique<TCSSStyleMaps>();
    return *m;
  };
  if (S->Pseudo.contains(PC::pcBefore)) return ensure(Before);
  if (S->Pseudo.contains(PC::pcAfter)) return ensure(After);
  if (S->Pseudo.contains(PC::pcMarker)) return ensure(Marker);
  return Main;
}

namespace {

// Covers the compounds to the left and, by recursion, the selectors in Nots, so a pseudo-class
// used only there is also noted.
void AddSelectorPseudo(const TCSSSelector* S, TCSSPseudo& Into) {
  for (const TCSSSelector* c = S; c; c = c->Left.get()) {
    Into = Into + c->Pseudo;
    for (const auto& n : c->Nots) AddSelectorPseudo(n.get(), Into);
  }
}

}  // namespace

// Orders from 1 to 9999 are kept, among them the 9999 that ParsePresentationalValues sets. An
// order of 0 or above 9999 is replaced from this sheet's counter: a selector numbered 10005
// elsewhere gets a new number when Assign indexes it here. Specificity must be set before this
// call, because TCSSStyleMap::Add compares it when it decides on folding.
void TCSSStyleSheet::IndexSelector(TCSSSelector* S) {
  AddSelectorPseudo(S, SelectorPseudo);
  ++SelectorCounter;
  if (S->Order == 0 || S->Order > 9999) S->Order = SelectorCounter;
  MapsFor(S).Add(S);
}

void TCSSStyleSheet::AddVariable(StringView Name, const TCSSTokens& Tokens) {
  TCSSVariable& v = Variables[String(Name)];
  v.Name = String(Name);
  v.Tokens = Tokens;
}

// Uses the first font-family and the first src, and adds no font if either is missing. A format
// name belongs to the last URL before it, and truetype is preferred to woff: for a.woff marked
// "woff" followed by a.ttf marked "truetype", a.ttf is taken. A src that names neither format adds
// nothing. The key is the family name in lower case, and a later face of the same name replaces
// the earlier one.
void TCSSStyleSheet::AddFontFace(const TCSSSection& Section) {
  const TCSSValue* family = nullptr;
  const TCSSValue* src = nullptr;
  for (const TCSSValue& v : Section.Values) {
    if (v.Name == u"font-family" && !family) family = &v;
    if (v.Name == u"src" && !src) src = &v;
  }
  if (!family || !src || family->Tokens.empty() || family->Tokens[0].Name == u"inherit") return;
  String url, lastUrl, woff;
  for (const TCSSToken& t : src->Tokens) {
    if (t.CType == TCSSTokenType::ctURI) lastUrl = t.Name;
    if (t.Name == u"truetype" && url.empty()) url = lastUrl;
    if (t.Name == u"woff" && woff.empty()) woff = lastUrl;
  }
  if (url.empty()) url = woff;
  if (url.empty()) return;
  const String name = UnicodeLower(family->Tokens[0].Name);
  CustomFonts[name] = TCSSCustomFont{name, url, String()};
}

// A SetWeight of -1 gives each selector its own computed weight; another value is given to all of
// them as it is.
void TCSSStyleSheet::AddSection(std::shared_ptr<TCSSSection> Section, int32_t SetWeight) {
  for (const auto& s : Section->Selectors) {
    s->Specificity = SetWeight == -1 ? s->Weight() : SetWeight;
    IndexSelector(s.get());
  }
  // Parse passes only sections with values, so one that is empty here was folded into another
  // rule. Its single selector was then not put into a map, and the section can be let go without
  // leaving a pointer behind.
  if (!Section->Values.empty() || Section->HasCalcValues()) FSections.push_back(std::move(Section));
}

void TCSSStyleSheet::Parse(StringView S, int32_t SetWeight, bool Custom) {
  if (BlankString(S)) return;
  TCSSParser p(S, true);
  while (p.ParseRule()) {
    // The section passes from the parser to a shared pointer, because key frames and, through
    // Assign, other sheets may hold it as well.
    std::shared_ptr<TCSSSection> sec(p.Section.release());
    sec->URL = URL;
    if (sec->Values.empty()) continue;
    // A font face is kept so that AsString can write it, but none of it is indexed for matching.
    if (sec->FontFace) {
      AddFontFace(*sec);
      FSections.push_back(std::move(sec));
      continue;
    }
    // Key frame rules go neither into the maps nor into FSections; their declarations reach the
    // cascade only through GetAnimationSelectors.
    if (!p.KeyFramesName.empty()) {
      if (!KeyFrames) KeyFrames = std::make_unique<TCSSKeyFrameMap>();
      KeyFrames->AddKeyFrame(p.KeyFramesName, sec);
      continue;
    }
    sec->Custom = Custom;
    // Variables are stored without the dashes ("--main" becomes "main") and per sheet, not per
    // selector: the last definition read wins.
    for (const TCSSValue& v : sec->Values)
      if (v.Name.starts_with(u"--")) AddVariable(v.Name.substr(2), v.Tokens);
    AddSection(std::move(sec), SetWeight);
  }
  // Import names are resolved against the sheet's own URL when it has one, and otherwise kept as
  // written.
  for (const TCSSImport& i : p.Imports)
    FImports.push_back(URL.empty() ? i.Token.Name : CombineURL(URL, i.Token.Name));
  for (auto it = p.MediaSets.rbegin(); it != p.MediaSets.rend(); ++it) {
    TCSSMediaSet& m = **it;
    MediaSets.push_back(*it);
    FOwnMediaSets.push_back(*it);
    // A width condition raises both flags. A set limited to certain media types, without a width,
    // raises only HasMediaQueries.
    if (m.HasWidthCondition()) {
      m.HasSize = true;
      HasMediaSizeQueries = true;
    }
    if (m.HasWidthCondition() || !(m.Types == TCSSMediaTypes{TCSSMedia::cmAll}))
      HasMediaQueries = true;
  }
}

// Makes a "*" rule out of bare declarations, such as those of a style attribute, which
// GetAllSelectors can then find under "*".
void TCSSStyleSheet::ParseValues(StringView S, int32_t SetWeight) {
  if (BlankString(S)) return;
  TCSSParser p(S, true);
  p.Section = std::make_unique<TCSSSection>();
  p.ParseDeclarations();
  std::shared_ptr<TCSSSection> sec(p.Section.release());
  sec->MediaSet = DefaultMediaSet();
  sec->URL = URL;
  sec->Compile();
  auto star = std::make_unique<TCSSSelector>();
  star->Tag.assign(1, u'*');
  star->Universal = true;
  star->Compile();
  TCSSSelector* raw = star.get();
  sec->AddSelector(std::move(star));
  raw->Specificity = SetWeight == -1 ? raw->Weight() : SetWeight;
  // Must come before IndexSelector: a section that is dropped after indexing would leave the map
  // with a pointer to a destroyed selector.
  if (sec->Values.empty() && !sec->HasCalcValues()) return;
  IndexSelector(raw);
  // Tested again because IndexSelector may have folded the declarations into an earlier "*" rule
  // of the same specificity, which leaves this section empty.
  if (!sec->Values.empty() || sec->HasCalcValues()) FSections.push_back(std::move(sec));
}

void TCSSStyleSheet::ParsePresentationalValues(StringView S) {
  if (BlankString(S)) return;
  TCSSParser p(S, true);
  p.Section = std::make_unique<TCSSSection>();
  p.ParseDeclarations();
  std::shared_ptr<TCSSSection> sec(p.Section.release());
  sec->MediaSet = DefaultMediaSet();
  sec->URL = URL;
  sec->Presentational = true;
  sec->Compile();
  if (sec->Values.empty() && !sec->HasCalcValues()) return;
  auto star = std::make_unique<TCSSSelector>();
  star->Tag.assign(1, u'*');
  star->Universal = true;
  star->Compile();
  TCSSSelector* raw = star.get();
  sec->AddSelector(std::move(star));
  // With specificity 0 these values lose to any heavier rule, and among rules of weight 0 the
  // order decides: 9999 sorts after a rule numbered 120 and before one numbered 10001.
  raw->Specificity = 0;
  // The default sheet's rules are numbered from 0, an author sheet's from 10000.
  raw->Order = 9999;
  IndexSelector(raw);
  FSections.push_back(std::move(sec));
}

// Adds Source's rules to those already here. The sections are shared, not copied, and
// FSharedSections keeps them alive for as long as the maps point at their selectors. Methods that
// work on FSections, such as AsString, Minify or RemoveProperty, do not touch them. Fonts and
// variables of the same name are replaced by Source's.
void TCSSStyleSheet::Assign(const TCSSStyleSheet& Source) {
  for (const auto& sec : Source.FSections) {
    for (const auto& s : sec->Selectors) IndexSelector(s.get());
    FSharedSections.push_back(sec);
  }
  if (Source.HasMediaQueries) {
    HasMediaQueries = true;
    // The media sets are shared too, so a Disabled flag set by TestMediaSets on one sheet is seen
    // by the other.
    for (auto it = Source.MediaSets.rbegin(); it != Source.MediaSets.rend(); ++it)
      MediaSets.push_back(*it);
  }
  if (Source.HasMediaSizeQueries) HasMediaSizeQueries = true;
  for (const auto& [k, f] : Source.CustomFonts) CustomFonts[k] = f;
  if (Source.KeyFrames) {
    if (!KeyFrames) KeyFrames = std::make_unique<TCSSKeyFrameMap>();
    for (const auto& [k, l] : Source.KeyFrames->Lists()) KeyFrames->AddList(l);
  }
  for (const auto& [k, v] : Source.Variables) Variables[k] = v;
}

void TCSSStyleSheet::Clear() {
  SelectorPseudo = {};
  // The maps are emptied before the sections, since they point at selectors that die with
  // FSections.
  Main.Clear();
  if (Before) Before->Clear();
  if (After) After->Clear();
  if (Marker) Marker->Clear();
  FSections.clear();
  FSharedSections.clear();
  if (KeyFrames) KeyFrames->Clear();
}

// Compares only the first selector's exact text: a rule "h1, h2" is cleared by "h1" but not by
// "h2". The section's selectors are taken out of all maps before erase_if drops it, because the
// maps do not own them.
void TCSSStyleSheet::ClearSection(StringView Selector) {
  std::erase_if(FSections, [&](const std::shared_ptr<TCSSSection>& s) {
    if (s->Selectors.empty() || s->Selectors.front()->AsString() != Selector) return false;
    s->Values.clear();
    s->CompiledValues.clear();
    for (TCSSStyleMaps* m : {&Main, Before.get(), After.get(), Marker.get()})
      if (m) m->Remove(s.get());
    return true;
  });
}

void TCSSStyleSheet::RemoveProperty(StringView Name) {
  for (const auto& s : FSections)
    for (int32_t i = int32_t(s->Values.size()) - 1; i >= 0; --i)
      if (SameTextAscii(s->Values[size_t(i)].NameToken.Name, Name)) s->DeleteValue(i);
}

namespace {

// Read back as a rule of its own, a selector's text gives the same selector:
// true of every selector that a selector syntax can say.
bool ReadsBack(const String& Text) {
  TCSSParser p(Text + u"{}", true);
  return p.ParseRule() && p.Section && p.Section->Selectors.size() == 1 &&
         p.Section->Selectors.front()->AsString() == Text;
}

}  // namespace

String TCSSStyleSheet::AsString() const {
  String out;
  out.reserve(65535);
  const TCSSMediaSet* current = nullptr;
  bool open = false;
  for (const auto& s : FSections) {
    // A selector the parser took from broken CSS that no text can say (its text
    // reads back as another selector, or as none) is left out, and a rule left
    // without selectors with it: written, the sheet would read back as another.
    String selectors;
    for (const auto& sel : s->Selectors) {
      const String text = sel->AsString();
      if (!ReadsBack(text)) continue;
      if (!selectors.empty()) selectors += u", ";
      selectors += text;
    }
    // Only a rule that lost all its selectors is left out; a section that had none to begin with,
    // such as a font face, is still written.
    if (selectors.empty() && !s->Selectors.empty()) continue;
    const TCSSMediaSet* m = s->MediaSet.get();
    // Neighbouring rules with the same media set share one block. For rules with sets A, A, none,
    // A the block of A is opened twice, which keeps the rules in their order. A set without tokens
    // is written without a block.
    if (m != current) {
      if (open) {
        out += u"}\r\n";
        open = false;
      }
      if (m && !m->Tokens.empty()) {
        out += m->AsString();
        out += u"{\r\n";
        open = true;
      }
      current = m;
    }
    out += selectors;
    out += s->BlockText();
    out += u"\r\n";
  }
  if (open) out += u"}\r\n";
  return out;
}

// Goes through the maps of Main, so the output follows tag, id, pseudo-class, class and attribute
// lists, not the order of the sheet. A rule with several selectors is met several times; seen lets
// it through once.
String TCSSStyleSheet::AsInlineString() const {
  String out;
  std::vector<const TCSSSection*> seen;
  for (const TCSSStyleMap* m : {Main.TagMap.get(), Main.IdMap.get(), Main.PseudoMap.get(),
                                Main.ClassMap.get(), Main.AttrMap.get()})
    for (int32_t i = 0; i < m->Count(); ++i)
      for (const TCSSSelector* s : m->Lists(i)->Items) {
        if (s->Section->Presentational ||
            std::find(seen.begin(), seen.end(), s->Section) != seen.end())
          continue;
        seen.push_back(s->Section);
        out += s->Section->AsInlineString();
      }
  return Trim(out);
}

void TCSSStyleSheet::Minify() {
  for (const auto& s : FSections) s->Minify();
}

// Answers from the first rule that is not presentational, even if that rule lacks the property;
// later rules are not asked.
TCSSTokens TCSSStyleSheet::ValuebyName(StringView PropName) const {
  for (const auto& s : FSections)
    if (!s->Presentational) return s->ValuebyName(PropName);
  return TCSSTokens();
}

// Needs an existing rule to add to and a known property name, otherwise nothing happens. Only the
// first token of PropValue is taken, and a value that Prepare rejects is dropped.
void TCSSStyleSheet::AddInlineValue(StringView PropName, StringView PropValue) {
  if (FSections.empty() || !FindCSSProp(PropName)) return;
  TCSSTokenizer t(PropValue, true);
  if (!t.Next() && t.Eof) return;
  TCSSValue v;
  v.NameToken.CType = TCSSTokenType::ctIdent;
  v.NameToken.Name = String(PropName);
  v.Tokens.push_back(t.Token);
  v.Section = FSections.front().get();
  if (v.Prepare()) FSections.front()->Values.push_back(std::move(v));
}

void TCSSStyleSheet::GetAllClasses(std::vector<String>& L) const {
  Main.AddClasses(L);
  if (Before) Before->AddClasses(L);
  if (After) After->AddClasses(L);
}

void TCSSStyleSheet::GetAllIds(std::vector<String>& L) const {
  Main.AddIds(L);
  if (Before) Before->AddIds(L);
  if (After) After->AddIds(L);
}

// ---------------------------------------------------------------------------
// Cascade

bool TCSSStyleSheet::TestMediaSets(TCSSMedia M, int32_t AMediaWidth, int32_t AMediaDeviceWidth) {
  // Returns whether any set was switched on or off since the last call, so the caller can tell if
  // styles may differ. The loop does not stop at the first change, because every flag has to be
  // brought up to date.
  if (MediaSets.empty()) return false;
  bool changed = false;
  for (const auto& m : MediaSets) {
    const bool disabled = !m->Matches(M, AMediaWidth, AMediaDeviceWidth);
    if (disabled != m->Disabled) changed = true;
    m->Disabled = disabled;
  }
  return changed;
}

namespace {

// The rules of a tag: type selectors are kept in lower case, a tag kept with its
// case (a document declared as XHTML, SVG's `foreignObject`) finds them too.
const TCSSSelectorList* FindTag(const TCSSStyleMap& M, const String& Tag) {
  if (const TCSSSelectorList* l = M.Find(Tag)) return l;
  // Without a capital letter the lower-case text would be the same key, so a second lookup is
  // spared.
  if (std::none_of(Tag.begin(), Tag.end(), [](Char c) { return c >= u'A' && c <= u'Z'; }))
    return nullptr;
  return M.Find(AsciiLower(Tag));
}

}  // namespace

// Adds the declarations of matching rules to WL and returns how many selectors were put to the
// full test. Since a selector is filed under just one of its parts, the lists for the element's
// id, classes and tag, for "*", and for attributes and pseudo-classes all have to be visited.
int32_t TCSSStyleSheet::GetElementSelectors(const TStyledHTMLNode* E, TCSSWeightList& WL,
                                            const TCSSStyleMaps& Map, TCSSPseudo APseudo) const {
  int32_t tested = 0;
  const TElementClassList& classes = E->ClassHashes();
  const TCSSPseudo state = E->CurrentPC() + APseudo;
  auto visit = [&](const TCSSSelectorList* l) {
    if (!l) return;
    for (const TCSSSelector* s : l->Items) {
      if (s->Section->MediaSet && s->Section->MediaSet->Disabled) continue;
      // An element with fewer classes than the selector names cannot match, so the dearer tests
      // are skipped.
      if (classes.size() < s->Classes.size()) continue;
      ++tested;
      if (!s->MatchFunc(*s, E, state) || !TestElement(E, s, APseudo)) continue;
      // The top byte puts important declarations above normal ones: an important one of
      // specificity 0x100 gets key 0xFF000100 and beats a normal one of 0x10000. This holds as
      // long as specificities stay below 0x01000000.
      for (const TCSSValue& v : s->Section->CompiledValues)
        WL.AddValue(uint32_t(s->Specificity) | (v.Important ? 0xFF000000u : 0u), s->Order, &v);
    }
  };
  const THtAttributes* attrs = E->Attributes();
  if (attrs && attrs->Count() > 0) {
    if (Map.IdMap->Count() > 0)
      if (const THtText* id = attrs->FindValue(u"id"); id && !id->empty())
        visit(Map.IdMap->Find(*id));
    if (Map.ClassMap->Count() > 0)
      for (const TCSSClassRec& c : classes) visit(Map.ClassMap->Find(c.s));
    // Attribute lists are keyed by selector text, which cannot be worked out from an element's
    // attributes, so all of them are tried.
    for (int32_t i = 0; i < Map.AttrMap->Count(); ++i) visit(Map.AttrMap->Lists(i));
  }
  if (!E->Tag().empty()) visit(FindTag(*Map.TagMap, E->Tag()));
  visit(Map.TagMap->Find(u"*"));
  const TCSSStyleMap& pm = *Map.PseudoMap;
  if (pm.Count() > 0) {
    // The nth pseudo-classes are added here so that their lists are visited whatever the element's
    // current state; MatchFunc still gets the plain state and decides.
    const TCSSPseudo st = state + PC::pcNthChild + PC::pcNthOfType;
    if (!(st * pm.PseudoUnion).empty())
      for (int32_t i = 0; i < pm.Count(); ++i)
        if (st.contains(pm.PseudoOf(i))) visit(pm.Lists(i));
  }
  return tested;
}

// For a sheet that belongs to one element, so no matching is done: the rules under "*" are taken
// as they stand, without vendor and unknown properties.
void TCSSStyleSheet::GetAllSelectors(TCSSWeightList& WL) const {
  const TCSSSelectorList* l = Main.TagMap->Find(u"*");
  if (!l) return;
  // (An element's own sheet: its style attribute's rule and its presentational one.)
  for (const TCSSSelector* F : l->Items)
    for (const TCSSValue& v : F->Section->CompiledValues)
      if (!v.Vendor && v.Prop() != TCSSProperty::cspUnknown)
        WL.AddValue(uint32_t(F->Specificity), F->Order, &v);
}

// Finds out which of ::before, ::after and ::marker have a candidate rule for E and adds them to
// APseudo, leaving what is already there.
void TCSSStyleSheet::GetElementPseudoClasses(const TStyledHTMLNode* E, TCSSPseudo& APseudo) const {
  auto any = [&](const TCSSStyleMaps& m) {
    auto hit = [&](const TCSSSelectorList* l) {
      if (!l) return false;
      // The selector's own pseudo set is passed as the state, so "a:hover::before" counts even
      // while the element is not hovered. Neither TestElement nor the media set is consulted, so a
      // hit means only that a rule may apply; GetElementSelectors makes the full test.
      for (const TCSSSelector* s : l->Items)
        if (s->MatchFunc(*s, E, s->Pseudo)) return true;
      return false;
    };
    const THtAttributes* attrs = E->Attributes();
    if (attrs && attrs->Count() > 0) {
      if (const THtText* id = attrs->FindValue(u"id");
          id && !id->empty() && hit(m.IdMap->Find(*id)))
        return true;
      for (const TCSSClassRec& c : E->ClassHashes())
        if (hit(m.ClassMap->Find(c.s))) return true;
      for (int32_t i = 0; i < m.AttrMap->Count(); ++i)
        if (hit(m.AttrMap->Lists(i))) return true;
    }
    if (!E->Tag().empty() && hit(FindTag(*m.TagMap, E->Tag()))) return true;
    if (hit(m.TagMap->Find(u"*"))) return true;
    for (int32_t i = 0; i < m.PseudoMap->Count(); ++i)
      if (hit(m.PseudoMap->Lists(i))) return true;
    return false;
  };
  if (Before && any(*Before)) APseudo += PC::pcBefore;
  if (After && any(*After)) APseudo += PC::pcAfter;
  if (Marker && any(*Marker)) APseudo += PC::pcMarker;
}

// An unknown name leaves Steps as it was, not empty. Positions are given in the order of the list,
// so an index into Steps is also the FrameIndex for GetAnimationSelectors.
void TCSSStyleSheet::GetAnimationSteps(StringView KeyFramesName, TCSSAnimationSteps& Steps) const {
  const TCSSKeyFrameList* l = KeyFrames ? KeyFrames->Find(KeyFramesName) : nullptr;
  if (!l) return;
  Steps.clear();
  for (const auto& s : l->Steps) Steps.push_back(s.Position);
}

void TCSSStyleSheet::GetAnimationSelectors(StringView KeyFramesName, int32_t FrameIndex,
                                           TCSSWeightList& WL) const {
  const TCSSKeyFrameList* l = KeyFrames ? KeyFrames->Find(KeyFramesName) : nullptr;
  if (!l) return;
  // An unknown animation is passed over in silence, but a bad index for a known one throws.
  if (FrameIndex < 0 || FrameIndex >= l->Count()) throw EListError("List index out of bounds");
  // This key lies above that of any normal declaration, and below that of an important one whose
  // specificity is above 0, so such an important rule still overrides the animation.
  for (const TCSSValue& v : l->Steps[size_t(FrameIndex)].Section->Values)
    WL.AddValue(0xFF000000u, 0, &v);
}

}  // namespace ht
