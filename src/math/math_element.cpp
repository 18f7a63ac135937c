// The formula model: classes, the tag registry, the text of tokens and the
// document built from MathML text.
#include "math/math_element.h"

#include <mutex>

#include "canvas/caches.h"
#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

// Gives MathML nodes their classes and answers questions about the tree they form. A registry maps
// tags to node classes, and GetElementClass consults it while a document loads its text, so
// RegisterMathElements has to run before the first document is built. The start and end stop tests
// look at children, parent and previous sibling to decide where the caret may rest beside a
// structure. Token text is put together anew at every call.
HT_NODE_CLASS_IMPL(TMathElement, THtXMLNode)
HT_NODE_CLASS_IMPL(TMathMrowElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathMEncloseElement, TMathMrowElement)
HT_NODE_CLASS_IMPL(TMathTextElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathPlaceholderElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathSupElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathSubElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathSubSupElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathMultiScriptsElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathOverElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathUnderElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathFracElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathSqrtElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathRootElement, TMathSqrtElement)
HT_NODE_CLASS_IMPL(TMathTableElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathFencedElement, TMathElement)
HT_NODE_CLASS_IMPL(TMathDocument, TMathMrowElement)

// --- the registry -----------------------------------------------------------------

namespace {

std::mutex gRegistryLock;
std::unique_ptr<TElementClasses> gClasses;

}  // namespace

// The registry keeps ownership: the pointer is dead after FreeMathElements.
TElementClasses* MathElementClasses() {
  return gClasses.get();
}

void RegisterMathElement(StringView Tag, THtNodeClass ElementClass) {
  // RegisterMathElements calls this with gRegistryLock held, and a std::mutex can't be locked
  // again by the thread that owns it, so no lock is taken here.
  if (!gClasses) {
    gClasses = std::make_unique<TElementClasses>();
    gClasses->DefaultClass = &TMathElement::StaticClass();
    gClasses->TextClass = &TMathElement::StaticClass();
  }
  gClasses->Add(AsciiLower(Tag), ElementClass);
}

void RegisterMathElements() {
  std::lock_guard lock(gRegistryLock);
  if (gClasses) return;
  // Tags that share a class still differ wherever code compares Tag(): munderover has the class of
  // msubsup, yet a test for u"msubsup" doesn't match it.
  const struct {
    const char16_t* Tag;
    THtNodeClass Class;
  } table[] = {
      {u"", &TMathElement::StaticClass()},
      {u"mtext", &TMathTextElement::StaticClass()},
      {u"mrow", &TMathMrowElement::StaticClass()},
      {u"menclose", &TMathMEncloseElement::StaticClass()},
      {u"mtd", &TMathMrowElement::StaticClass()},
      {u"mi", &TMathTextElement::StaticClass()},
      {u"mn", &TMathTextElement::StaticClass()},
      {u"mo", &TMathTextElement::StaticClass()},
      {u"mspace", &TMathTextElement::StaticClass()},
      {u"ms", &TMathTextElement::StaticClass()},
      {u"msup", &TMathSupElement::StaticClass()},
      {u"msub", &TMathSubElement::StaticClass()},
      {u"msubsup", &TMathSubSupElement::StaticClass()},
      {u"munderover", &TMathSubSupElement::StaticClass()},
      {u"mover", &TMathOverElement::StaticClass()},
      {u"munder", &TMathUnderElement::StaticClass()},
      {u"mmultiscripts", &TMathMultiScriptsElement::StaticClass()},
      {u"mfrac", &TMathFracElement::StaticClass()},
      {u"msqrt", &TMathSqrtElement::StaticClass()},
      {u"mroot", &TMathRootElement::StaticClass()},
      {u"mtable", &TMathTableElement::StaticClass()},
      {u"mfenced", &TMathFencedElement::StaticClass()},
      {u"ph", &TMathPlaceholderElement::StaticClass()},
  };
  for (const auto& e : table) RegisterMathElement(e.Tag, e.Class);
}

void FreeMathElements() {
  std::lock_guard lock(gRegistryLock);
  gClasses.reset();
}

THtNodeClass MathElementClassOf(StringView Tag) {
  // Without a registry every tag gets the plain element class, so a formula still loads, but
  // without fractions, scripts or tokens of their own kind.
  if (!gClasses) return &TMathElement::StaticClass();
  THtNodeClass c = gClasses->GetElementClass(Tag);
  return c ? c : &TMathElement::StaticClass();
}

// --- TMathElement -----------------------------------------------------------------

TMathElement::TMathElement() noexcept : MarginLeft(1), MarginRight(1) {}

TMathElement::~TMathElement() = default;

THtNodeClass TMathElement::GetElementClass(StringView Tag, THtNode*) {
  return MathElementClassOf(Tag);
}

TMathDocument* TMathElement::Document() const {
  // The base class Parent is named on purpose: the one of TMathElement gives null at a parent of
  // another node kind, which would end the climb below the real root. The result is null when the
  // topmost node is no TMathDocument.
  const THtNode* n = this;
  while (n->THtNode::Parent()) n = n->THtNode::Parent();
  return dynamic_cast<TMathDocument*>(const_cast<THtNode*>(n));
}

TMathElement* TMathElement::Parent() const noexcept {
  return dynamic_cast<TMathElement*>(THtNode::Parent());
}

TMathElement* TMathElement::GetElement(int32_t Index) const {
  const THtNodeList* l = ChildNodeList();
  // Callers lean on the range check: HasEndStop asks for Count() - 1, which is -1 in an empty row,
  // and gets null.
  if (!l || Index < 0 || Index >= l->Count()) return nullptr;
  // Every child of a formula node is made through the registry (text and
  // comments included); a node added from outside may be none.
  return dynamic_cast<TMathElement*>(l->Items()[size_t(Index)]);
}

bool TMathElement::Focused() const {
  const TMathDocument* d = Document();
  return d && d->FocusedElement == this;
}

// --- the flags of the classes -----------------------------------------------------

TMathMrowElement::TMathMrowElement() noexcept {
  MarginLeft = MarginRight = 0;
}

// A row that begins with text needs no stop of its own, because the first position of that text
// serves. An empty row has no child 0 and answers false; it counts as text itself.
bool TMathMrowElement::HasStartStop() const {
  const TMathElement* e = GetElement(0);
  return e && !e->IsText();
}

bool TMathMrowElement::HasEndStop() const {
  const TMathElement* e = GetElement(Count() - 1);
  return e && !e->IsText();
}

// The stop is dropped only when the previous sibling's end stop already marks the same gap. After
// an mrow that ends in a fraction there is none; after an mi, or as first child, there is one.
bool TMathFracElement::HasStartStop() const {
  const TMathElement* p = Parent();
  if (!p) return true;
  const int32_t i = NodeIndex();
  const TMathElement* prev = i > 0 ? p->GetElement(i - 1) : nullptr;
  return !prev || !prev->HasEndStop();
}

// Stricter than the fraction: the parent has to be a sequence, and a text sibling in front also
// removes the stop. After an mi the answer is false, while an mfrac there would say true.
bool TMathMultiScriptsElement::HasStartStop() const {
  const TMathElement* p = Parent();
  if (!p || !p->IsSequence()) return false;
  const int32_t i = NodeIndex();
  if (i == 0) return true;
  const TMathElement* prev = p->GetElement(i - 1);
  return prev && !prev->IsText() && !prev->HasEndStop();
}

TMathTableElement::TMathTableElement() noexcept {
  VAlign = TVAlign::vaMiddle;
}

// --- tokens -----------------------------------------------------------------------

String TMathTextElement::Text() const {
  // Own content, then the text children (comments and other kinds are no text).
  String s(Content().View());
  if (const THtNodeList* l = ChildNodeList())
    for (const THtNode* n : *l)
      if (n->Tag().empty() && n->TagType == THTMLTokenType::htString) s += n->Content().View();
  // Breaks are replaced one for one, so "a\r\nb" becomes "a", two spaces and "b". CharCount takes
  // its length from this result, so caret positions count both spaces.
  for (Char& c : s)
    if (c == u'\r' || c == u'\n') c = u' ';
  // The comparison drops every trailing character up to the space, tabs and other control
  // characters included. Leading blanks stay, and a token of blanks alone ends up empty with
  // CharCount 0.
  size_t end = s.size();
  while (end > 0 && s[end - 1] <= u' ') --end;
  s.resize(end);
  return s;
}

// --- the document -----------------------------------------------------------------

TMathDocument::TMathDocument() noexcept {
  ResetOwnFields();
}

TMathDocument::TMathDocument(String Text) {
  ResetOwnFields();
  try {
    // A fault is swallowed here, so construction succeeds with a partial tree; a caller can't tell
    // from an Exception that the text was cut short.
    LoadFromString(std::move(Text));
  } catch (const Exception&) {
    // The tree read up to the fault stays: a formula never reports an error.
  }
}

void TMathDocument::ResetOwnFields() noexcept {
  // The text constructor runs no class defaults: margins 0, baseline aligned.
  MarginLeft = MarginRight = 0;
  VAlign = TVAlign::vaBaseLine;
  InitialFontSize = 26;
}

}  // namespace ht
