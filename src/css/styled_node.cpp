/*
 * Turns an element's attributes and added CSS into a style sheet of its own, and answers questions
 * about flow, containers and background from its computed style. ParseAttribute translates legacy
 * attributes into declarations kept as text in VirtualSelfStyle; SettleSelfStyleSheet parses that
 * text and the style attribute into SelfStyleSheet. The flag efSelfStyleProcessed marks this sheet
 * as built, and clearing it asks for a rebuild; StyleChanged clears efStyleCalculated instead.
 * Sheets can be shared between elements, so editing code first calls ForgetDeclarations and
 * UniqueSelfStyle. The context queries follow the Container links that FindContainer sets.
 */
#include "css/styled_node.h"

#include <algorithm>
#include <cstdint>

#include "core/base/hash.h"
#include "core/base/str_utils.h"
#include "css/css_value.h"
#include "css/float_map.h"
#include "css/style_sheet.h"

namespace ht {

HT_NODE_CLASS_IMPL(TStyledHTMLNode, THtmlNode)

namespace {

// These are the bits the weight list or's into the key of important declarations, so inline rules
// sort after ordinary selectors. An important declaration with a specificity above zero still has
// the larger key and wins.
constexpr uint32_t kInlineWeight = 0xFF000000u;

// The search starts at the parent, so the node's own tag does not count.
bool ParentIsTagged(const TStyledHTMLNode* n, StringView tag) {
  for (const THtNode* p = n->Parent(); p; p = p->Parent())
    if (p->Tag() == tag) return true;
  return false;
}

// "*{" + text + "}" as a temporary sheet.
std::unique_ptr<TCSSStyleSheet> SheetOf(StringView text) {
  // The text is parsed as an ordinary rule, not a presentational one, because AsInlineString
  // leaves presentational rules out and the callers read the result back through it.
  auto s = std::make_unique<TCSSStyleSheet>();
  s->Parse(u"*{" + String(text) + u"}", -1, false);
  return s;
}

}  // namespace

TStyledHTMLNode::TStyledHTMLNode() noexcept = default;

TStyledHTMLNode::~TStyledHTMLNode() = default;

// Defined out of line, where the types behind the owning pointers are complete, as std::unique_ptr
// needs in order to destroy them.
TStyledHTMLNode::TStyledRare::~TStyledRare() = default;

// The block for seldom used data is made on the first write. The getters below test FStyledRare
// themselves, so reading an element does not allocate it.
TStyledHTMLNode::TStyledRare& TStyledHTMLNode::StyledRare() {
  if (!FStyledRare) FStyledRare = std::make_unique<TStyledRare>();
  return *FStyledRare;
}

// Returns the slot itself, possibly empty, for the caller to fill or read; asking for it creates
// the rare block.
std::unique_ptr<TStyledHTMLNode>& TStyledHTMLNode::PseudoSlot(bool After) {
  TStyledRare& r = StyledRare();
  return After ? r.After : r.Before;
}

void TStyledHTMLNode::ResetPseudoElements() noexcept {
  if (!FStyledRare) return;
  FStyledRare->Before.reset();
  FStyledRare->After.reset();
}

const std::shared_ptr<TCSSStyleSheet>& TStyledHTMLNode::SelfStyleSheet() const noexcept {
  // A static empty pointer lets the getter return a reference even when the element has no rare
  // block.
  static const std::shared_ptr<TCSSStyleSheet> kNone;
  return FStyledRare ? FStyledRare->SelfStyleSheet : kNone;
}

void TStyledHTMLNode::SetSelfStyleSheet(std::shared_ptr<TCSSStyleSheet> Value) {
  // Storing null in an element without a rare block changes nothing, so the block is not made for
  // it.
  if (Value || FStyledRare) StyledRare().SelfStyleSheet = std::move(Value);
}

const String& TStyledHTMLNode::VirtualSelfStyle() const noexcept {
  static const String kNone;
  return FStyledRare ? FStyledRare->VirtualSelfStyle : kNone;
}

const std::vector<TCSSCounter>& TStyledHTMLNode::Counters() const noexcept {
  static const std::vector<TCSSCounter> kNone;
  return FStyledRare ? FStyledRare->Counters : kNone;
}

TBlockFloats* TStyledHTMLNode::FloatMap() const noexcept {
  return FStyledRare ? FStyledRare->FloatMap.get() : nullptr;
}

void TStyledHTMLNode::SetBaseStyle(std::unique_ptr<TBaseElementStyle> Value) {
  FStyle = std::move(Value);
  // The style keeps a pointer back to its element, so it has to be set again whenever a style
  // object is handed over.
  if (FStyle) FStyle->Element = this;
}

// ---------------------------------------------------------------------------
// Classes

void TStyledHTMLNode::UpdateClassHashes() {
  // Clearing first means that an element whose class attribute is gone or blank ends with no
  // classes. Names are stored in lower case together with their hash.
  FClassHashes.Clear();
  const THtText* cls = FAttributes ? FAttributes->FindValue(u"class") : nullptr;
  if (!cls) return;
  const String text = AsciiLower(Trim(*cls));
  if (text.empty()) return;
  TClassesArray classes;
  auto add = [&](StringView name) {
    TCSSClassRec r;
    r.s = String(name);
    r.hash = CalcRSHash(r.s);
    classes.push_back(std::move(r));
  };
  // The flag must match the attribute before this runs: without it the whole text is taken as one
  // name, with it "a  b" is split into "a" and "b", runs of spaces giving no empty names.
  if (!Flags.contains(TElementFlag::efMultiClass)) {
    add(text);
  } else {
    size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && text[i] == u' ') ++i;
      const size_t start = i;
      while (i < text.size() && text[i] != u' ') ++i;
      if (i > start) add(StringView(text).substr(start, i - start));
    }
  }
  FClassHashes.Assign(std::move(classes));
}

// Compares exactly with the lower-case names stored by UpdateClassHashes, so CSSClass must be
// given in lower case.
bool TStyledHTMLNode::HasClass(StringView CSSClass) {
  for (const TCSSClassRec& r : FClassHashes)
    if (r.s == CSSClass) return true;
  return false;
}

void TStyledHTMLNode::AddClass(StringView CSSClass) {
  const String cls = GetAttribute(u"class");
  // Both sides are padded with spaces so that whole names are compared: "btn" is not found in
  // "btn-large", but is found in "x btn".
  if ((u" " + cls + u" ").find(u" " + String(CSSClass) + u" ") != String::npos) return;
  // With no class so far the new text is " btn". Its leading space sets efMultiClass, and
  // UpdateClassHashes trims the text and still finds one name.
  SetStyleClass(cls + u" " + String(CSSClass));
  StyleChanged(true);
}

void TStyledHTMLNode::RemoveClass(StringView CSSClass) {
  if (!HasAttribute(u"class")) return;
  const String cls = GetAttribute(u"class");
  std::vector<String> parts;
  size_t i = 0;
  while (i < cls.size()) {
    while (i < cls.size() && cls[i] <= 32) ++i;
    const size_t start = i;
    while (i < cls.size() && cls[i] > 32) ++i;
    if (i > start) parts.emplace_back(cls.substr(start, i - start));
  }
  // The name is matched without regard to ASCII case. The return after the erase is needed, since
  // erasing invalidates the iterator the loop would go on with.
  for (auto it = parts.begin(); it != parts.end(); ++it) {
    if (SameTextAscii(*it, CSSClass)) {
      parts.erase(it);
      String joined;
      for (const String& p : parts) AppendDelimited(joined, p, u" ");
      SetStyleClass(Trim(joined));
      StyleChanged(true);
      UpdatePseudoClasses();
      return;
    }
  }
}

void TStyledHTMLNode::SetStyleClass(StringView Value) {
  THtmlNode::SetStyleClass(Value);
  // The flag is settled before UpdateClassHashes, which reads it to decide whether to split the
  // text.
  if (Value.find(u' ') != StringView::npos)
    Flags.include(TElementFlag::efMultiClass);
  else
    Flags.exclude(TElementFlag::efMultiClass);
  UpdateClassHashes();
  StyleChanged(true);
}

// ---------------------------------------------------------------------------
// Attributes

bool TStyledHTMLNode::SetAttribute(StringView Name, StringView Value) {
  const String v(Value);  // Value may lie in the list the call changes
  const bool changed = THtmlNode::SetAttribute(Name, v);
  if (changed) {
    // Runs after the base class has stored the value, because the class case reads the attribute
    // back through UpdateClassHashes. An unchanged value skips all of this and keeps the computed
    // style.
    ParseAttribute(Name, v);
    UpdatePseudoClasses();
    StyleChanged(false);
  }
  return changed;
}

void TStyledHTMLNode::ParseAttributes(THtmlParser& Parser) {
  THtmlNode::ParseAttributes(Parser);
  ApplyAttributesAsCSS();
}

void TStyledHTMLNode::ApplyAttributesAsCSS() {
  if (!FAttributes) return;
  // Copy: ParseAttribute may set attributes ("id").
  std::vector<std::pair<THtName, String>> list;
  list.reserve(size_t(FAttributes->Count()));
  for (const THtAttribute& a : FAttributes->List()) list.emplace_back(a.Name, a.Value.ToString());
  for (const auto& [name, value] : list) ParseAttribute(name.Text(), value);
  UpdateClassHashes();
}

THAlign TStyledHTMLNode::HAlignFromText(StringView Text) {
  // The first letter alone decides, in either case: "CENTER" and "char" both give thCenter, while
  // "middle" and empty text fall through to thLeft.
  switch (Text.empty() ? 0 : AsciiLowerChar(Text[0])) {
    case u'c':
      return THAlign::thCenter;
    case u'j':
      return THAlign::thJustify;
    case u'r':
      return THAlign::thRight;
    case u'x':
      return THAlign::thXCenter;
    default:
      return THAlign::thLeft;
  }
}

int32_t TStyledHTMLNode::HtmlFontSizeToPx(StringView Value) {
  int32_t n = 0;
  // Text ending in "t" loses its last two characters and the number is returned as it stands:
  // "12pt" gives 12.
  if (Value.size() >= 2 && Value.back() == u't') {
    return TryStrToInt(Value.substr(0, Value.size() - 2), n) ? n : 10;
  }
  if (!TryStrToInt(Value.starts_with(u"+") ? Value.substr(1) : Value, n)) return 10;
  // A plus sign counts from the base size 3: "+1" becomes 4 and reads 18 from the table, while a
  // plain "3" reads 16. Numbers below 1 and text that is no number give 10; a plain number above 7
  // is returned unchanged, so "9" gives 9.
  if (Value.starts_with(u"+")) n += 3;
  static constexpr int32_t kSizes[] = {10, 13, 16, 18, 24, 32, 48};
  if (n < 1) return 10;
  if (n <= 7) return kSizes[n - 1];
  return n;
}

// Maps one attribute to the declarations it stands for. Param is compared exactly, so it must be
// in lower case; the switch on its first letter just keeps the number of comparisons small.
// Attributes without a case here have no effect on style.
void TStyledHTMLNode::ParseAttribute(StringView Param, StringView Value) {
  if (Param.empty()) return;
  // AddVirtualCSS2 drops blank values itself, but a wrapped one such as url("") is no longer
  // blank, so emptiness has to be tested before wrapping.
  const bool value = !Value.empty();
  const String px = String(Value) + u"px";
  const String& tag = Tag();
  auto is = [&](StringView n) { return Param == n; };
  switch (Param[0]) {
    case u'a':
      // On a table the attribute places the table itself rather than its text, so it is not turned
      // into text-align.
      if (is(u"align") && tag != u"table" && value) {
        // The legacy attribute aligns the block children too (xcenter, xright).
        const THAlign a = HAlignFromText(Value);
        AddVirtualCSS2(u"text-align", a == THAlign::thCenter  ? StringView(u"xcenter")
                                      : a == THAlign::thRight ? StringView(u"xright")
                                                              : Value);
      }
      break;
    case u'b':
      if (is(u"background") && value)
        AddVirtualCSS2(u"background-image", u"url(\"" + String(Value) + u"\")");
      else if (is(u"bgcolor") && value)
        AddVirtualCSS2(u"background-color", Value);
      else if (is(u"bottommargin") && tag == u"body")
        AddVirtualCSS2(u"margin-bottom", px);
      break;
    case u'c':
      if (is(u"class")) {
        // The flag is set, not cleared, here. That is enough, because the splitting path also
        // handles a single name; it must come before UpdateClassHashes.
        if (Value.find(u' ') != StringView::npos) Flags.include(TElementFlag::efMultiClass);
        UpdateClassHashes();
        StyleChanged(true);
      } else if (is(u"clear") && tag == u"br" && value) {
        // clear=all of old pages is both sides.
        AddVirtualCSS2(u"clear", AsciiLower(Value) == u"all" ? StringView(u"both") : Value);
      } else if (is(u"color") && value) {
        AddVirtualCSS2(u"color", Value);
      } else if (is(u"contenteditable")) {
        AddVirtualCSS2(u"contenteditable", Value);
      }
      break;
    case u'd':
      if (is(u"dir") && value) AddVirtualCSS2(u"direction", AsciiLower(Value));
      break;
    case u'f':
      if (is(u"face") || is(u"family")) AddVirtualCSS2(u"font-family", u"'" + String(Value) + u"'");
      break;
    case u'h':
      if (is(u"height")) AddVirtualCSS2(u"height", Value);
      break;
    case u'i':
      // The comparison makes this a no-op when the attribute already holds the value, as it does
      // when the call comes from SetAttribute.
      if (is(u"id") && GetAttribute(u"id") != Value) SetAttr(u"id", String(Value));
      break;
    case u'l':
      if (is(u"leftmargin") && tag == u"body") AddVirtualCSS2(u"margin-left", px);
      break;
    case u'm':
      if (is(u"marginwidth") && tag == u"body") {
        AddVirtualCSS2(u"margin-left", px);
        AddVirtualCSS2(u"margin-right", px);
      } else if (is(u"marginheight") && tag == u"body") {
        AddVirtualCSS2(u"margin-top", px);
        AddVirtualCSS2(u"margin-bottom", px);
      }
      break;
    case u'n':
      if (is(u"nowrap")) AddVirtualCSS2(u"white-space", u"nowrap");
      break;
    case u'r':
      if (is(u"rightmargin") && tag == u"body") AddVirtualCSS2(u"margin-right", px);
      break;
    case u's':
      if (is(u"size") && tag == u"font") {
        const int32_t n = HtmlFontSizeToPx(Value);
        // A size of 1 or less can come only from text ending in "t", such as "0pt", since the
        // other paths return at least 8. Such a size is ignored.
        if (n > 1) AddVirtualCSS2(u"font-size", IntToStr(n) + u"px");
      } else if (is(u"style")) {
        StyleChanged(true);
        // The sheet built from the old style text is out of date; SettleSelfStyleSheet drops and
        // rebuilds it once this flag is clear.
        Flags.exclude(TElementFlag::efSelfStyleProcessed);
      }
      break;
    case u't':
      if (is(u"text") && tag == u"body")
        AddVirtualCSS2(u"color", Value);
      else if (is(u"topmargin") && tag == u"body")
        AddVirtualCSS2(u"margin-top", px);
      break;
    case u'v':
      if (is(u"valign")) {
        int32_t v = -1;
        // The lookup serves as a filter: a word that is no TVAlign value adds no declaration.
        if (StrToEnumValue<TVAlign>(u"va", Value, v))
          AddVirtualCSS2(u"vertical-align", AsciiLower(Value));
      }
      break;
    case u'w':
      if (is(u"width"))
        AddVirtualCSS2(u"width", Value);
      else if (is(u"wrap") && Value == u"soft")
        AddVirtualCSS2(u"white-space", u"pre-wrap");
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Inline and programmatic CSS

void TStyledHTMLNode::CSS(StringView Value) {
  AddVirtualCSS(Value);
}

void TStyledHTMLNode::AddVirtualCSS2(StringView CSSName, StringView CSSValue) {
  if (BlankString(CSSValue)) return;
  String& virtualStyle = StyledRare().VirtualSelfStyle;
  // This is a plain substring test, so "color" is also found in "background-color". It merely
  // decides whether the text takes the trip through a temporary sheet, where RemoveProperty looks
  // for the property by name.
  if (!virtualStyle.empty() && virtualStyle.find(CSSName) != String::npos) {
    auto sheet = SheetOf(virtualStyle);
    sheet->RemoveProperty(CSSName);
    virtualStyle = sheet->AsInlineString();
  }
  const String decl = String(CSSName) + u":" + String(CSSValue) + u";";
  virtualStyle += decl;
  // An existing sheet takes the declaration at once. Without one, clearing the flag makes
  // SettleSelfStyleSheet build the sheet from the whole text, the new declaration included.
  if (SelfStyleSheet()) {
    AddPresentationalCSS(decl);
  } else {
    Flags.exclude(TElementFlag::efSelfStyleProcessed);
    StyleChanged(true);
  }
}

void TStyledHTMLNode::AddVirtualCSS(StringView Css) {
  if (BlankString(Css)) return;
  if (!VirtualSelfStyle().empty()) {
    auto a = SheetOf(VirtualSelfStyle());
    auto b = SheetOf(Css);
    // When there is earlier text, CSS that yields no rule leaves that text and the sheet as they
    // were.
    if (b->Sections().empty()) return;
    if (!a->Sections().empty())
      for (const TCSSValue& v : b->Sections().front()->Values) a->RemoveProperty(v.NameToken.Name);
    // Properties set again by Css have been taken out of the old text first: "color:red;width:5px"
    // plus "color:blue" keeps just the width before the new text is appended. FStyledRare exists
    // here, as VirtualSelfStyle was not empty.
    FStyledRare->VirtualSelfStyle = a->AsInlineString();
  }
  String& virtualStyle = StyledRare().VirtualSelfStyle;
  virtualStyle += Css;
  // The closing semicolon keeps the next appended declaration from running into this one.
  if (!virtualStyle.ends_with(u";")) virtualStyle += u';';
  if (SelfStyleSheet()) {
    AddPresentationalCSS(Css);
  } else {
    Flags.exclude(TElementFlag::efSelfStyleProcessed);
    StyleChanged(true);
  }
}

void TStyledHTMLNode::AddPresentationalCSS(StringView Css) {
  // Needs an existing sheet, which both callers test for. The held declarations are let go before
  // the sheet is replaced or edited. If UniqueSelfStyle makes a fresh sheet, it already contains
  // Css from VirtualSelfStyle, and parsing it again repeats the same values.
  ForgetDeclarations();
  UniqueSelfStyle();
  SelfStyleSheet()->ParsePresentationalValues(Css);
  StyleChanged(true);
}

// Values are saved only if none are saved yet, so several edits before one style pass keep the
// values from before the first edit; a second save would record the already cleared set.
void TStyledHTMLNode::ForgetDeclarations() {
  if (!FStyle) return;
  // The own sheet changed under the held declarations: keep their values for the
  // change detection and transitions of the next style pass, then let them go.
  if (!FStyle->HasLastProps()) FStyle->SaveLastProps();
  FStyle->ClearProps();
}

void TStyledHTMLNode::ResetStyle() {
  if (FStyle) FStyle->Reset(false);
}

void TStyledHTMLNode::AddCSS(StringView Css, bool UpdateStyleAttr, uint32_t AWeight) {
  ForgetDeclarations();
  if (SelfStyleSheet()) {
    UniqueSelfStyle();
  } else {
    // Builds the sheet as SettleSelfStyleSheet would and sets the flag at once. With the flag
    // clear, the next settling would drop this sheet and the CSS added below with it.
    SetSelfStyleSheet(std::make_shared<TCSSStyleSheet>());
    Flags.include(TElementFlag::efSelfStyleProcessed);
    const String self = SelfStyle();
    if (!self.empty()) SelfStyleSheet()->Parse(u"*{" + self + u"}", int32_t(kInlineWeight));
    SelfStyleSheet()->ParsePresentationalValues(VirtualSelfStyle());
  }
  // A weight of 0 means the inline weight. As int32_t, 0xFF000000 is -16777216, which differs from
  // the -1 that tells Parse to give each selector its own weight.
  SelfStyleSheet()->Parse(u"*{" + String(Css) + u"}",
                        int32_t(AWeight == 0 ? kInlineWeight : AWeight));
  // AsInlineString omits presentational rules, so values from width= or bgcolor= do not leak into
  // the style attribute. Going through SetAttribute instead would reach the style case of
  // ParseAttribute and mark this sheet for rebuilding.
  if (UpdateStyleAttr) SetAttr(u"style", SelfStyleSheet()->AsInlineString());
  StyleChanged(true);
}

void TStyledHTMLNode::ClearCSS(StringView PropName, bool UpdateStyleAttr) {
  // ValuebyName passes over presentational rules, so a property that comes from legacy attributes
  // alone ends the call here.
  if (!SelfStyleSheet() || SelfStyleSheet()->ValuebyName(PropName).empty()) return;
  ForgetDeclarations();
  UniqueSelfStyle();
  SelfStyleSheet()->RemoveProperty(PropName);
  if (UpdateStyleAttr) SetAttr(u"style", SelfStyleSheet()->AsInlineString());
  StyleChanged(true);
}

void TStyledHTMLNode::AddCSSRecursive(StringView Css, bool UpdateStyleAttr) {
  // An explicit stack replaces recursion, so deep trees cannot exhaust the call stack; children
  // are pushed last to first to be visited in document order.
  std::vector<TStyledHTMLNode*> stack{this};
  while (!stack.empty()) {
    TStyledHTMLNode* n = stack.back();
    stack.pop_back();
    if (n->IsText() || n->Tag().empty()) continue;
    // An inline descendant is skipped with its whole subtree, because its children are never
    // pushed. The starting element gets the CSS even when it is inline.
    if (n != this && n->FStyle && n->FStyle->Display() == TDisplayStyle::dsInline) continue;
    n->AddCSS(Css, UpdateStyleAttr, 0);
    if (const THtNodeList* l = n->ChildNodeList())
      for (auto it = l->Items().rbegin(); it != l->Items().rend(); ++it)
        if (auto* c = dynamic_cast<TStyledHTMLNode*>(*it)) stack.push_back(c);
  }
}

void TStyledHTMLNode::ClearCSSRecursive(StringView PropName, bool UpdateStyleAttr) {
  std::vector<TStyledHTMLNode*> stack{this};
  while (!stack.empty()) {
    TStyledHTMLNode* n = stack.back();
    stack.pop_back();
    // Unlike AddCSSRecursive, this also enters inline elements, so it reaches the whole subtree.
    n->ClearCSS(PropName, UpdateStyleAttr);
    if (const THtNodeList* l = n->ChildNodeList())
      for (auto it = l->Items().rbegin(); it != l->Items().rend(); ++it)
        if (auto* c = dynamic_cast<TStyledHTMLNode*>(*it)) stack.push_back(c);
  }
}

void TStyledHTMLNode::UniqueSelfStyle() {
  // A count of zero means that no other element uses the sheet, and it may be edited in place.
  // Otherwise this element gives up its share and gets a sheet made anew from its style attribute
  // and VirtualSelfStyle, so that edits do not show up in the other elements.
  if (!SelfStyleSheet() || SelfStyleSheet()->RefCounter.load() == 0) return;
  auto fresh = std::make_shared<TCSSStyleSheet>();
  const String self = SelfStyle();
  if (!self.empty()) fresh->Parse(u"*{" + self + u"}", int32_t(kInlineWeight));
  fresh->ParsePresentationalValues(VirtualSelfStyle());
  SelfStyleSheet()->RefCounter.fetch_sub(1);
  SetSelfStyleSheet(std::move(fresh));
}

void TStyledHTMLNode::DropSelfStyleSheet() {
  if (SelfStyleSheet()) {
    // The count is lowered only while it is above zero, as a sheet that is not shared stands at
    // zero. The sheet object itself is freed by its shared pointer.
    if (SelfStyleSheet()->RefCounter.load() > 0) SelfStyleSheet()->RefCounter.fetch_sub(1);
    SetSelfStyleSheet(nullptr);
  }
  Flags.exclude(TElementFlag::efSelfStyleProcessed);
}

void TStyledHTMLNode::SettleSelfStyleSheet() {
  // Does the work once per change: the flag is set at the end even when the element has no style
  // text, so such elements are not looked at again.
  if (Flags.contains(TElementFlag::efSelfStyleProcessed)) return;
  DropSelfStyleSheet();
  const String self = SelfStyle();
  if (!VirtualSelfStyle().empty() || !self.empty()) {
    SetSelfStyleSheet(std::make_shared<TCSSStyleSheet>());
    // The order of the two parses does not matter to the result: presentational rules have no
    // specificity, while the style attribute's rule carries the inline weight and wins.
    SelfStyleSheet()->ParsePresentationalValues(VirtualSelfStyle());
    SelfStyleSheet()->ParseValues(self, int32_t(kInlineWeight));
  }
  Flags.include(TElementFlag::efSelfStyleProcessed);
}

void TStyledHTMLNode::SetOuterHTML(String Value) {
  // The old sheet goes before the markup is replaced, so the next settling builds one from the
  // attributes in force by then.
  DropSelfStyleSheet();
  THtmlNode::SetOuterHTML(std::move(Value));
}

// ---------------------------------------------------------------------------
// Flags and counters

void TStyledHTMLNode::SetFlag(TElementFlag Flag, bool Value, bool RecursiveUp, bool RecursiveDown,
                              TStyledHTMLNode* StopElement) {
  // Iterative over the subtree: each entry is a node and whether it goes up.
  struct Item {
    TStyledHTMLNode* n;
    bool up, down;
    TStyledHTMLNode* stop;
  };
  std::vector<Item> work{{this, RecursiveUp, RecursiveDown, StopElement}};
  while (!work.empty()) {
    const Item it = work.back();
    work.pop_back();
    TStyledHTMLNode* n = it.n;
    // An element already marked as completely drawn is taken to have its subtree marked too, so
    // the downward walk stops there. A request that also goes up is still carried out.
    if (Flag == TElementFlag::efCompletelyDrawn && Value && it.down && !it.up &&
        n->Flags.contains(Flag))
      continue;
    if (Value)
      n->Flags.include(Flag);
    else
      n->Flags.exclude(Flag);
    // The stop element gets the flag itself, but the walk does not go on from it.
    if (n == it.stop) continue;
    if (it.up)
      for (TStyledHTMLNode* p = n->Parent(); p; p = p->Parent()) {
        if (Value)
          p->Flags.include(Flag);
        else
          p->Flags.exclude(Flag);
      }
    if (it.down) {
      // Child nodes do not go up again, since the walk above has already reached the ancestors.
      // The pseudo-elements keep the settings of this entry. The list is pushed in reverse, so
      // children come off the stack first, then before, then after.
      std::vector<Item> next;
      if (const THtNodeList* l = n->ChildNodeList())
        for (THtNode* c : l->Items())
          if (auto* s = dynamic_cast<TStyledHTMLNode*>(c))
            next.push_back({s, false, true, nullptr});
      if (TStyledHTMLNode* b = n->PseudoBefore()) next.push_back({b, it.up, it.down, it.stop});
      if (TStyledHTMLNode* a = n->PseudoAfter()) next.push_back({a, it.up, it.down, it.stop});
      work.insert(work.end(), next.rbegin(), next.rend());
    }
  }
}

// The argument makes no difference here: the computed style of this one element is marked stale,
// and children are not touched.
void TStyledHTMLNode::StyleChanged(bool) {
  Flags.exclude(TElementFlag::efStyleCalculated);
}

void TStyledHTMLNode::SetCounter(StringView Name, int32_t Value) {
  std::vector<TCSSCounter>& counters = StyledRare().Counters;
  // An existing counter is overwritten, so a name occurs once in the list.
  for (TCSSCounter& c : counters)
    if (c.Name == Name) {
      c.Value = Value;
      return;
    }
  counters.push_back({String(Name), Value});
  Flags.include(TElementFlag::efHasCounters);
}

void TStyledHTMLNode::IncrementCounter(StringView Name, int32_t Step) {
  auto bump = [&](THtNode* x) {
    auto* s = dynamic_cast<TStyledHTMLNode*>(x);
    if (!s || !s->FStyledRare) return false;
    for (TCSSCounter& c : s->FStyledRare->Counters)
      if (c.Name == Name) {
        // The sum is formed in 64 bits and clamped, so 2147483647 plus 1 stays 2147483647 instead
        // of overflowing.
        c.Value = int32_t(std::clamp<int64_t>(int64_t(c.Value) + Step, INT32_MIN, INT32_MAX));
        return true;
      }
    return false;
  };
  // Looks for the nearest counter of that name: in the element, in its earlier siblings from the
  // closest back, then in the parent and its earlier siblings, and so on up. The first hit is
  // changed; with none, nothing happens and no counter is made.
  for (THtNode* n = this; n; n = n->Parent()) {
    if (bump(n)) return;
    for (THtNode* p = n->PreviousSibling(); p; p = p->PreviousSibling())
      if (bump(p)) return;
  }
}

String TStyledHTMLNode::IntToRoman(int32_t Value) {
  static constexpr struct {
    int32_t v;
    const char16_t* s;
  } kPairs[] = {{1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"},
                {90, u"XC"},  {50, u"L"},   {40, u"XL"}, {10, u"X"},   {9, u"IX"},
                {5, u"V"},    {4, u"IV"},   {1, u"I"}};
  String r;
  // Takes the largest fitting value each time; the pairs such as 900 and 4 give the subtractive
  // forms. 1994 becomes M (994 left), CM (94), XC (4), IV: "MCMXCIV". Zero and negative numbers
  // give empty text.
  for (const auto& p : kPairs)
    while (Value >= p.v) {
      r += p.s;
      Value -= p.v;
    }
  return r;
}

String TStyledHTMLNode::CounterToText(TListStyleType ListStyle, int32_t Value) {
  using enum TListStyleType;
  switch (ListStyle) {
    case lstLowerAlpha:
    case lstLowerLatin:
      // Counting starts at 1: 96 + 1 is the code of "a", as 64 + 1 is that of "A" below.
      return String(1, Char(96 + Value));
    case lstUpperAlpha:
    case lstUpperLatin:
      return String(1, Char(64 + Value));
    case lstLowerRoman:
      return AsciiLower(IntToRoman(Value));
    case lstUpperRoman:
      return IntToRoman(Value);
    default:
      return IntToStr(Value);
  }
}

// ---------------------------------------------------------------------------
// Text and parsing

String TStyledHTMLNode::GetInnerText() {
  if (TagType == THTMLTokenType::htScript || TagType == THTMLTokenType::htStyle ||
      TagType == THTMLTokenType::htComment || TagType == THTMLTokenType::htDirective)
    return String();
  // A hidden element contributes no text; one without a style yet is treated as visible.
  if (FStyle && FStyle->Display() == TDisplayStyle::dsNone) return String();
  String text = THtmlNode::GetInnerText();
  if (!FStyle || FStyle->Display() != TDisplayStyle::dsListItem) return text;
  if (!Container) FindContainer();
  // FindContainer falls back to the root, so an element can be its own container. Its own list
  // type is not used then, and the disc is the default.
  const TBaseElementStyle* cs = Container && Container != this ? Container->BaseStyle() : nullptr;
  const TListStyleType type = cs ? cs->ListStyleType() : TListStyleType::lstDisk;
  // The base text of a list item is expected to begin with a two-character line break. It is cut
  // off here because the marker has to stand between the break and the text.
  const String rest = text.size() >= 2 ? text.substr(2) : String();
  using enum TListStyleType;
  if (type == lstCircle || type == lstDisk || type == lstSquare) return u"\r\n* " + rest;
  if (type == lstNone) return text;
  int32_t start = 1;
  // The number is reset after a failed conversion, so a bad start attribute counts from 1. With
  // start=5 and a TagIndex of 2, the marker is "7. ".
  if (!Container || !TryStrToInt(Container->GetAttribute(u"start"), start)) start = 1;
  return u"\r\n" + CounterToText(type, start + TagIndex()) + u". " + rest;
}

THtmlNode* TStyledHTMLNode::InternalParse(THtmlParser& Parser) {
  THtmlNode* r = THtmlNode::InternalParse(Parser);
  // A body inside another body is renamed, so that tests for "body" elsewhere, as in
  // IsBlockContainer, do not take it for the page's own. Directly inside foreignobject it keeps
  // its name. Nested html elements are renamed likewise.
  if (Tag() == u"body" && Parent() && !SameTextAscii(Parent()->Tag(), u"foreignobject") &&
      (Root()->Tag() == u"body" || ParentIsTagged(this, u"body")))
    SetTag(u"xbody");
  else if (Tag() == u"html" && Parent() &&
           (ParentIsTagged(this, u"html") || ParentIsTagged(this, u"body")))
    SetTag(u"xhtml");
  // A tag can carry a colour: "c:red" becomes a span with the declaration color:red. The colour is
  // read before SetTag replaces the name.
  if (Tag().starts_with(u"c:")) {
    ParseAttribute(u"color", StringView(Tag()).substr(2));
    SetTag(u"span");
  }
  return r;
}

// ---------------------------------------------------------------------------
// Structure and flow

TStyledHTMLNode* TStyledHTMLNode::FindContainer() {
  TStyledHTMLNode* c = nullptr;
  for (TStyledHTMLNode* p = Parent(); p; p = p->Parent()) {
    const TBaseElementStyle* s = p->BaseStyle();
    // Inline ancestors are passed over unless they float, and so are ancestors without a style.
    if (s && s->Display() == TDisplayStyle::dsInline && s->Float() == TFloat::fNone) continue;
    if (!s) continue;
    c = p;
    break;
  }
  // For the root itself this yields the root, so Container can point to its own element. The loops
  // that follow Container test for that and stop.
  if (!c) c = static_cast<TStyledHTMLNode*>(Root());
  if (c != Container) {
    // ContainerChanged is called only when the link really changes, and after it has been stored.
    Container = c;
    ContainerChanged();
  }
  return c;
}

String TStyledHTMLNode::Lang() const {
  // The nearest non-empty lang attribute counts, starting with the element itself; lang="" is
  // passed over as if it were absent.
  for (const THtNode* n = this; n; n = n->Parent())
    if (const String l = n->GetAttribute(u"lang"); !l.empty()) return l;
  return u"en";
}

bool TStyledHTMLNode::OutofFlow() const {
  // Without a style the element counts as in flow. Relative position does not take it out, while
  // floating does.
  if (!FStyle) return false;
  const TElementPosition p = FStyle->Position();
  if (p == TElementPosition::epAbsolute || p == TElementPosition::epFixed ||
      p == TElementPosition::epRunning)
    return true;
  return FStyle->Float() != TFloat::fNone;
}

bool TStyledHTMLNode::InFlow() const {
  return !OutofFlow();
}

bool TStyledHTMLNode::IsBlock() const {
  if (IsText() || !FStyle) return false;
  using enum TDisplayStyle;
  switch (FStyle->Display()) {
    case dsBlock:
    case dsTable:
    case dsTableRow:
    case dsTableRowGroup:
    case dsListItem:
    case dsFlex:
      return true;
    default:
      return false;
  }
}

bool TStyledHTMLNode::IsBlockOrInlineBlock() const {
  if (IsText() || !FStyle) return false;
  using enum TDisplayStyle;
  // Everything but inline, none and inline-flex counts, so table cells and inline blocks pass here
  // though IsBlock refuses them.
  switch (FStyle->Display()) {
    case dsInline:
    case dsNone:
    case dsInlineFlex:
      return false;
    default:
      return true;
  }
}

namespace {

// The caller decides whether relative position counts: it does when looking for the reference box
// of absolute elements, but not when asking whether an element has left the flow. No style means
// not positioned.
bool Positioned(const TBaseElementStyle* s, bool relative) {
  if (!s) return false;
  using enum TElementPosition;
  const TElementPosition p = s->Position();
  return p == epAbsolute || p == epFixed || p == epRunning || (relative && p == epRelative);
}

}  // namespace

bool TStyledHTMLNode::IsBlockContainer() const {
  if (IsText()) return false;
  // The root and body count even before they have a style, so this test comes ahead of the one for
  // FStyle.
  if (!Parent() || Tag() == u"body") return true;
  if (!FStyle) return false;
  using enum TDisplayStyle;
  switch (FStyle->Display()) {
    case dsInlineBlock:
    case dsTable:
    case dsTableRow:
    case dsTableCell:
    case dsFlex:
    case dsInlineFlex:
    case dsInlineTable:
      return true;
    default:
      break;
  }
  // A plain block with visible overflow that neither floats nor is positioned gets false here
  // unless it is a flex item.
  return Positioned(FStyle.get(), false) || FStyle->Float() != TFloat::fNone ||
         FStyle->OverflowX() != TElementOverflow::eoVisible ||
         FStyle->OverflowY() != TElementOverflow::eoVisible || IsStyledFlexItem();
}

bool TStyledHTMLNode::IsAbsoluteContainer() const {
  if (IsText()) return false;
  if (!Parent()) return true;
  if (!FStyle) return false;
  // Relative position, floating and a transform each suffice, unlike in IsBlockContainer.
  return Positioned(FStyle.get(), true) || FStyle->Float() != TFloat::fNone ||
         FStyle->HasTransform();
}

TStyledHTMLNode* TStyledHTMLNode::BlockContainer() const {
  // Follows Container rather than Parent, so it gives an answer only where FindContainer has
  // already set the links. A container that points to itself ends the walk.
  for (TStyledHTMLNode* c = Container; c; c = c->Container == c ? nullptr : c->Container)
    if (c->IsBlockContainer()) return c;
  return nullptr;
}

TStyledHTMLNode* TStyledHTMLNode::NearestBlockParent() const {
  for (TStyledHTMLNode* p = Parent(); p; p = p->Parent())
    if (p->BaseStyle() && p->BaseStyle()->Display() != TDisplayStyle::dsInline) return p;
  return nullptr;
}

TStyledHTMLNode* TStyledHTMLNode::OffsetParent() const {
  // If no ancestor is positioned or floats, the topmost one is returned; an element without a
  // parent gets itself.
  TStyledHTMLNode* top = const_cast<TStyledHTMLNode*>(this);
  for (TStyledHTMLNode* p = Parent(); p; p = p->Parent()) {
    if (Positioned(p->BaseStyle(), true) ||
        (p->BaseStyle() && p->BaseStyle()->Float() != TFloat::fNone))
      return p;
    top = p;
  }
  return top;
}

bool TStyledHTMLNode::InFixedContext() const {
  // The element itself is tested first, then its chain of containers; inline parents between them
  // are not consulted.
  for (const TStyledHTMLNode* n = this; n; n = (n->Container == n ? nullptr : n->Container)) {
    const TBaseElementStyle* s = n->BaseStyle();
    if (s && (s->Position() == TElementPosition::epFixed ||
              s->Position() == TElementPosition::epRunning))
      return true;
  }
  return false;
}

bool TStyledHTMLNode::InAbsoluteContext() const {
  for (const TStyledHTMLNode* n = this; n; n = (n->Container == n ? nullptr : n->Container))
    if (Positioned(n->BaseStyle(), false)) return true;
  return false;
}

TStyledHTMLNode* TStyledHTMLNode::FirstNonEmptyChild() const {
  if (const THtNodeList* l = ChildNodeList())
    for (THtNode* c : l->Items()) {
      auto* s = dynamic_cast<TStyledHTMLNode*>(c);
      if (!s) continue;
      // An element counts even when it has no content; text counts only when visible and not
      // blank.
      if (!s->IsText() || (s->Visible() && !BlankString(s->Content()))) return s;
    }
  return nullptr;
}

TStyledHTMLNode* TStyledHTMLNode::LastNonEmptyChild() const {
  if (const THtNodeList* l = ChildNodeList())
    for (auto it = l->Items().rbegin(); it != l->Items().rend(); ++it) {
      auto* s = dynamic_cast<TStyledHTMLNode*>(*it);
      if (!s) continue;
      if (!s->IsText() || (s->Visible() && !Trim(s->Content()).empty())) return s;
    }
  return nullptr;
}

uint32_t TStyledHTMLNode::BackgroundColor() const {
  // Climbs through inline elements only: for a span in a paragraph, neither with a background, the
  // result is 0 even if a div around them has one. The root is not consulted, and 0 stands for no
  // colour found.
  for (const TStyledHTMLNode* n = this; n && n->Parent(); n = n->Parent()) {
    const TBaseElementStyle* s = n->BaseStyle();
    if (!s) break;
    if (s->BackgroundPresent()) return s->BackgroundColor();
    if (s->Display() != TDisplayStyle::dsInline) break;
  }
  return 0;
}

int32_t TStyledHTMLNode::StyleHeight() const {
  // Reads the declared height, not the laid-out one; an element without a declaration gives 0, the
  // same as height:0.
  const TCSSValue* v = FStyle ? FStyle->Declared(TCSSProperty::cspHeight) : nullptr;
  return v ? v->Measure.ToPixelsRounded() : 0;
}

void TStyledHTMLNode::DebugPrint(StringView Offset, std::vector<String>& L) const {
  struct Item {
    const THtNode* n;
    String offset;
  };
  std::vector<Item> stack{{this, String(Offset)}};
  auto whole = [](float f) { return IntToStr(RoundHalfAwayInt32(f)); };
  while (!stack.empty()) {
    const Item it = stack.back();
    stack.pop_back();
    String line = ReplaceStr(it.offset, u" ", u"&nbsp;") + u"<b>" + it.n->Tag() + u"</b>";
    if (const String c = it.n->GetAttribute(u"class"); !c.empty()) line += u"." + c;
    if (const String id = it.n->GetAttribute(u"id"); !id.empty()) line += u"#" + id;
    line += u"<span color=\"green\">" + it.n->Content() + u"</span>";
    if (const auto* s = dynamic_cast<const TStyledHTMLNode*>(it.n)) {
      line += u" [" + whole(s->GetRealLeft()) + u", " + whole(s->GetRealTop()) + u"]";
      const TRectF& r = s->OuterRect;
      line += u" (" + whole(r.Left) + u", " + whole(r.Top) + u", " + whole(r.Right) + u", " +
              whole(r.Bottom) + u")";
    }
    L.push_back(line + u"<br>");
    // Children are pushed last to first, so lines come out in document order, each level indented
    // by two more spaces, which are written as &nbsp;.
    if (const THtNodeList* l = it.n->ChildNodeList())
      for (auto c = l->Items().rbegin(); c != l->Items().rend(); ++c)
        stack.push_back({*c, it.offset + u"  "});
  }
}

bool TStyledHTMLNode::SameLine(const TStyledHTMLNode* E) const {
  if (E->Container != Container) return false;
  // As the layout engine expects it: true when the line ranges are disjoint.
  return E->StartLine() > EndLine() || E->EndLine() < StartLine();
}

// ---------------------------------------------------------------------------
// Hooks

const TRectF* TStyledHTMLNode::ViewportRect() const {
  // The pointer leads to the node's own rectangle, so it must not outlive the node, and it shows
  // later changes of the layout.
  return &OuterRect;
}

float TStyledHTMLNode::PixelScale() const {
  return 1.0f;
}

TStyledHTMLNode* TStyledHTMLNode::HtmlRoot() const {
  const TStyledHTMLNode* top = this;
  // Returns the nearest html ancestor, or the topmost node if there is none. Nested html elements
  // that InternalParse renamed to xhtml do not stop the search.
  for (TStyledHTMLNode* p = Parent(); p; p = p->Parent()) {
    if (p->Tag() == u"html") return p;
    top = p;
  }
  return const_cast<TStyledHTMLNode*>(top);
}

void TStyledHTMLNode::CreateStyle() {
  // NewStyleObject makes the object and SetBaseStyle takes ownership and sets its Element; a style
  // held before is destroyed.
  SetBaseStyle(NewStyleObject());
}

std::unique_ptr<TBaseElementStyle> TStyledHTMLNode::NewStyleObject() const {
  return TBaseElementStyle::New<TBaseElementStyle>(*this);
}

}  // namespace ht
