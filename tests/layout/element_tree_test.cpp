// Editing the element tree: document-order keys of inserted elements, moves,
// markup writers, the restyle of a changed element's sibling, and what the
// document forgets when elements leave it.
#include <gtest/gtest.h>

#include <map>

#include "canvas/test_canvas.h"
#include "core/base/exception.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "layout/forms/base_input_element.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

// Config comes before Doc so that it is destroyed after it; NewDoc lets a test put a second
// document on the same config.
struct ElementTreeTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  void SetUp() override {
    Config.Start();
    Doc = NewDoc();
  }
  std::unique_ptr<THtDocument> NewDoc() {
    return std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  }
  // Styles are calculated straight away, so tests start from a styled tree with IndexesStale
  // false.
  void Parse(const char* Html) {
    Doc->Parse(Utf8ToString(Html));
    Doc->CalcStyle();
  }
  // Searches D, or the fixture's document when D is null. If the id is missing, the test fails but
  // still gets the searched document back instead of null.
  TElement* ById(const char* Id, THtDocument* D = nullptr) {
    D = D ? D : Doc.get();
    for (THtNode* n = D->NextNode(); n; n = n->NextNode())
      if (U8(n->GetAttribute(u"id")) == Id) return static_cast<TElement*>(n);
    ADD_FAILURE() << "no element " << Id;
    return D;
  }
  // Gives up ownership: the caller must pass the pointer on to a tree call such as Add or
  // InsertBefore, which takes the element over.
  TElement* NewElement(const char16_t* Tag = u"span") { return Doc->CreateElement(Tag).release(); }
  // False both for another colour and for no colour at all.
  bool IsRed(TElement* E) {
    uint32_t c = 0;
    return E->BaseStyle()->GetColorProp(TCSSProperty::cspColor, c, false, false) &&
           c == 0xFFFF0000u;
  }
  // Keys rise strictly along document order.
  void ExpectRisingKeys() {
    // Starting at -1 lets a first key of 0 pass. The comparison is strict, so two equal keys fail
    // as well.
    int64_t last = -1;
    for (TElement* e = Doc->NextElement(); e; e = e->NextElement()) {
      EXPECT_GT(e->Index, last) << U8(e->Tag());
      last = e->Index;
    }
  }
};
HT_ENGINE_ROLES(ElementTreeTest);

// --- keys

TEST_P(ElementTreeTest, KeysOfInsertedElements) {
  Parse("<div id=a></div><div id=b><i id=c></i><i id=d></i></div><div id=z></div>");
  // One edit of the shared tree: op performs it and returns the element whose key is checked, and
  // stale is the IndexesStale value expected afterwards.
  struct Case {
    const char* what;
    std::function<TElement*(ElementTreeTest&)> op;
    int64_t key;  // -1: only checked to lie between its neighbours
    bool stale;
  };
  const Case cases[] = {
      {"append under 4 whose next is 5",
       [](ElementTreeTest& t) {
         // Keys are set by hand to make the sum plain: the new child lies between its empty parent
         // and b, (40000 + 50000) / 2 = 45000.
         t.ById("a")->Index = 40000;
         t.ById("b")->Index = 50000;
         return t.ById("a")->Add(t.NewElement());
       },
       45000, false},
      {"append under the last element (7)",
       [](ElementTreeTest& t) {
         // Nothing follows z, so the new key is one full step of 10000 above it: 70000 + 10000 =
         // 80000.
         t.ById("z")->Index = 70000;
         return t.ById("z")->Add(t.NewElement());
       },
       80000, false},
      {"before the first element (1): above the document's own 0",
       [](ElementTreeTest& t) { return t.Doc->InsertBefore(t.Doc->Element(0), t.NewElement()); },
       5000, false},
      {"before the first element twice: still above the document's 0",
       [](ElementTreeTest& t) {
         // The first insert gets (0 + 10000) / 2 = 5000, the second (0 + 5000) / 2 = 2500. The
         // first is deleted here because the loop cleans up just the returned element.
         TElement* e = t.Doc->InsertBefore(t.Doc->Element(0), t.NewElement());
         TElement* f = t.Doc->InsertBefore(e, t.NewElement());
         e->Parent()->DeleteChild(e);
         return f;
       },
       2500, false},
      {"append to an element with children: after its last descendant",
       [](ElementTreeTest& t) { return t.ById("b")->Add(t.NewElement()); }, -1, false},
      {"after an element with children: after its last descendant",
       [](ElementTreeTest& t) {
         // The new element must sort after d, the last descendant of b, and not merely after b's
         // own key.
         return t.ById("b")->Parent()->InsertAfter(t.ById("b"), t.NewElement());
       },
       -1, false},
      {"between 1.0001 and 1.0002: the elements around take new keys",
       [](ElementTreeTest& t) {
         t.ById("a")->Index = t.ById("a")->PreviousElement()->Index + 1;
         // Neighbouring whole numbers leave no key in between, so the insert has to give new keys
         // to elements nearby, and it must do so without setting IndexesStale.
         t.ById("b")->Index = t.ById("a")->Index + 1;
         return t.ById("a")->Add(t.NewElement());
       },
       -1, false},
      {"a subtree moved to the end takes keys after the last",
       [](ElementTreeTest& t) { return t.ById("z")->Add(t.ById("b")); }, -1, false},
      {"a subtree moved between two keys",
       [](ElementTreeTest& t) { return t.ById("a")->Add(t.ById("b")); }, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes keys set by hand in the case before. The two moves are not undone, which is why they
    // stand last: b is already under z when the final case takes it.
    Doc->RecalcIndexes();
    TElement* e = c.op(*this);
    EXPECT_EQ(Doc->IndexesStale, c.stale);
    if (c.key >= 0) {
      EXPECT_EQ(e->Index, c.key);
    }
    if (!c.stale) {
      // The first node after e's whole subtree, not its first child. It is null at the end of the
      // document, where just the lower bound can be checked.
      const auto* next = static_cast<TElement*>(e->Last()->NextNode());
      EXPECT_LT(e->PreviousElement()->Index, e->Index);
      if (next) {
        EXPECT_LT(e->Index, next->Index);
      }
    }
    // New elements are spans and are removed again; the moved div must stay for the next case.
    if (e->Tag() == u"span") e->Parent()->DeleteChild(e);
  }
}

TEST_P(ElementTreeTest, ManyInsertsAtOnePlaceKeepRisingKeys) {
  Parse("<p id=a>x</p><p id=b>y</p>");
  TElement* b = ById("b");
  // Each insert lands between the one before and b and halves the gap. A gap of 10000 is used up
  // after about 13 halvings, so 1000 inserts force new keys around this place many times.
  for (int i = 0; i < 1000; ++i) b->Parent()->InsertBefore(b, NewElement());
  EXPECT_FALSE(Doc->IndexesStale);
  ExpectRisingKeys();
  Doc->RecalcStyles();
  EXPECT_FALSE(Doc->IndexesStale);
  ExpectRisingKeys();
}

// Enter over and over: a paragraph with children put in after the one before
// (each time after the last one put in, and in front of it), and paragraphs
// moved back and forth; the keys keep rising in document order without a
// renumbering, and the box that attained the document's extent keeps its key.
TEST_P(ElementTreeTest, SubtreesPutInAndMovedKeepRisingKeys) {
  std::string html;
  for (int i = 0; i < 50; ++i) html += "<p>paragraph <b>" + std::to_string(i) + "</b></p>";
  Parse((html + "<p id=last>end</p>").c_str());
  // ExtentBox holds a key, not a pointer. The check at the end compares it with the element's key
  // at that time, so the two must still agree after all the edits.
  Doc->ExtentBox = ById("last")->Index;
  TElement* body = Doc->Body();
  TElement* at = body->Element(25);
  for (int i = 0; i < 300; ++i) {
    TElement* p = NewElement(u"p");
    // Add returns the added element, so the i goes into the b. The subtree is complete before it
    // enters the body and needs four rising keys at once, not one.
    p->Add(NewElement(u"b"))->Add(NewElement(u"i"));
    p->Add(NewElement(u"span"));
    // Two rounds of three chain onto the last paragraph put in; the third goes right behind child
    // 25, in front of earlier inserts.
    body->InsertAfter(i % 3 == 2 ? body->Element(25) : at, p);
    if (i % 3 != 2) at = p;
    // The body starts with 51 paragraphs and gains one per round before this move, so the source
    // index exists: round 28 asks for child 68 of 80. It also stays below the position of the last
    // paragraph, which is never moved itself.
    if (i % 7 == 0) body->InsertAt(1 + i % 20, body->Element(40 + i % 30));
  }
  EXPECT_FALSE(Doc->IndexesStale);
  ExpectRisingKeys();
  EXPECT_EQ(Doc->ExtentBox, ById("last")->Index);
}

// Broken table markup set in place of an element: what the restyle builds of it
// (the table's missing parts) is numbered too.
TEST_P(ElementTreeTest, BrokenTableMarkupLeavesTheKeysRenumbered) {
  for (const char16_t* markup : {u"<i<table<tr><", u"<table><td>1<tr>2", u"<tr><td>x</td></tr>"}) {
    SCOPED_TRACE(U8(markup));
    // A fresh document for each markup, because b and c are both replaced below.
    Doc = NewDoc();
    Parse("<div id=a>1</div><p id=b>2</p><div id=c>3</div>");
    ById("b")->SetOuterHTML(markup);
    Doc->RecalcStyles();
    EXPECT_FALSE(Doc->IndexesStale);
    ExpectRisingKeys();
    // The second replacement is at the end of the document and goes through layout before the
    // restyle, while the first is in the middle and is restyled at once.
    ById("c")->SetOuterHTML(markup);
    Doc->CalcStyle();
    Doc->CalcSize(400, 300);
    Doc->RecalcStyles();
    EXPECT_FALSE(Doc->IndexesStale);
    ExpectRisingKeys();
  }
}

TEST_P(ElementTreeTest, ParsedChildrenTakeCounterKeysAndAskForRenumbering) {
  Parse("<p id=a>x</p><p id=b>y</p>");
  EXPECT_FALSE(Doc->IndexesStale);
  // Unlike Add, AddChild does not fit the key between its neighbours; it sets the flag and leaves
  // the order to a later renumbering.
  ById("a")->AddChild(Doc->GetElementClass(u"b", nullptr));
  EXPECT_TRUE(Doc->IndexesStale);
  // The selection compares keys: it renumbers first.
  Doc->Selection.SetStartElement(ById("b"));
  // The selection starts in b and ends in a, which comes earlier in the document, so it must
  // report itself as inverted.
  Doc->Selection.SetEndElement(ById("a"));
  Doc->Selection.EndPos = 1;
  EXPECT_TRUE(Doc->Selection.Inverted());
  EXPECT_FALSE(Doc->IndexesStale);
  ExpectRisingKeys();
}

TEST_P(ElementTreeTest, RenumberGivesTheSubtreeCounterKeysInOrder) {
  Parse("<div id=d><p id=p>x</p><p id=q>y</p></div><p id=z>z</p>");
  // Five nodes are numbered, texts included: d, p, x, q and y take next to next + 4, each times
  // 10000, and the counter ends at next + 5.
  const int32_t next = Doc->NextTagIndex;
  ById("d")->Renumber();
  EXPECT_EQ(ById("d")->Index, int64_t(next) * 10000);
  EXPECT_EQ(ById("p")->Index, int64_t(next + 1) * 10000);
  EXPECT_EQ(ById("p")->Element(0)->Index, int64_t(next + 2) * 10000);
  EXPECT_EQ(ById("q")->Index, int64_t(next + 3) * 10000);
  EXPECT_EQ(Doc->NextTagIndex, next + 5);
  // z follows d in the document but now has the lower key: this call orders the subtree within
  // itself, not against the rest.
  EXPECT_LT(ById("z")->Index, ById("d")->Index);  // outside the subtree: untouched
}

// --- moves

TEST_P(ElementTreeTest, AMoveLeavesTheOldParent) {
  Parse("<div id=a><p id=p>x</p></div><div id=b></div>");
  // Adding an element that already has a parent moves the same object; no copy stays behind.
  ById("b")->Add(ById("p"));
  EXPECT_EQ(ById("a")->Count(), 0);
  ASSERT_EQ(ById("b")->Count(), 1);
  EXPECT_EQ(ById("b")->Element(0), ById("p"));
  EXPECT_EQ(ById("p")->Parent(), ById("b"));
}

TEST_P(ElementTreeTest, ANonChildReferenceChangesNothing) {
  Parse("<div id=a><p id=p>x</p></div><div id=b><i id=i></i></div>");
  TElement* p = ById("p");
  const int64_t key = p->Index;
  // Both calls must check the reference before they unlink p. Otherwise the exception would leave
  // p without a parent, or with a changed key.
  for (bool after : {true, false}) {
    SCOPED_TRACE(after);
    try {
      if (after)
        ById("b")->InsertAfter(ById("a"), p);
      else
        ById("b")->InsertBefore(ById("a"), p);
      // Reached just when nothing was thrown. It records the failure and lets the checks below
      // run.
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_EQ(U8(e.Message()), "Element not found");
    }
    // Still where it was, with its key.
    EXPECT_EQ(p->Parent(), ById("a"));
    EXPECT_EQ(ById("a")->Count(), 1);
    EXPECT_EQ(ById("b")->Count(), 1);
    EXPECT_EQ(p->Index, key);
  }
}

TEST_P(ElementTreeTest, InsertedTextReadsItsNewParentsStyle) {
  Parse("<p id=a>x</p><p id=b style=\"color: red\">y</p>");
  TElement* text = ById("a")->Element(0);
  text->CreateStyle();  // a style object of its own is not kept
  // A null reference is accepted and still inserts under b, whereas an element that is no child of
  // b throws.
  ById("b")->InsertAfter(nullptr, text);
  EXPECT_EQ(text->BaseStyle(), nullptr);
  // Compares pointers: the text uses its parent's own style object, not an equal copy.
  EXPECT_EQ(RunStyle(text), ById("b")->BaseStyle());
  std::unique_ptr<TElement> t = Doc->CreateTextNode(u"z");
  t->CreateStyle();
  TElement* added = ById("a")->Add(t.release());
  EXPECT_EQ(RunStyle(added), ById("a")->BaseStyle());
  // A line break is styled as an element: it keeps its own.
  std::unique_ptr<TElement> br = Doc->CreateElement(u"br");
  // A br answers true to IsText, so that test alone cannot decide whether an inserted node loses
  // its style.
  ASSERT_TRUE(br->IsText());
  br->CreateStyle();
  EXPECT_NE(ById("a")->Add(br.release())->BaseStyle(), nullptr);
}

// --- markup

TEST_P(ElementTreeTest, InsertHTMLGoesBeforeTheFirstChild) {
  Parse("<div id=d><p>old</p></div>");
  TElement* d = ById("d");
  TElement* first = d->InsertHTML(u"<b>x</b><i>y</i>");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Tag(), u"b");
  EXPECT_EQ(U8(d->GetInnerHTML()), "<b>x</b><i>y</i><p>old</p>");
  // Empty markup has no first element to return, so the result is null and the children stay as
  // they were.
  EXPECT_EQ(d->InsertHTML(u""), nullptr);
  EXPECT_EQ(U8(d->GetInnerHTML()), "<b>x</b><i>y</i><p>old</p>");
  // No CalcStyle is called in this test after the insert: InsertHTML styles the new elements
  // itself.
  EXPECT_TRUE(first->Flags.contains(TElementFlag::efStyleCalculated));
  ExpectRisingKeys();
}

TEST_P(ElementTreeTest, AddHTMLAppendsAndRestyles) {
  Parse("<div id=d><p>old</p></div>");
  auto* first = dynamic_cast<TElement*>(ById("d")->AddHTML(u"<b id=n>x</b><i>y</i>"));
  ASSERT_NE(first, nullptr);
  // The returned pointer is the element in the tree, so callers may go on working with it.
  EXPECT_EQ(first, ById("n"));
  EXPECT_EQ(U8(ById("d")->GetInnerHTML()), "<p>old</p><b id=\"n\">x</b><i>y</i>");
  EXPECT_TRUE(first->Flags.contains(TElementFlag::efStyleCalculated));
  ExpectRisingKeys();
}

TEST_P(ElementTreeTest, InnerHTMLAsksForLayoutPaintAndRenumbering) {
  Parse("<div id=d><p>old</p></div>");
  // Cleared by hand, so that the flags found below can come just from SetInnerHTML.
  Doc->NeedRecalc = false;
  Doc->NeedRepaint = false;
  Doc->IndexesStale = false;
  ById("d")->SetInnerHTML(u"<i>new</i>");
  EXPECT_TRUE(Doc->NeedRecalc);
  EXPECT_TRUE(Doc->NeedRepaint);
  EXPECT_TRUE(Doc->IndexesStale);
  EXPECT_EQ(U8(ById("d")->GetInnerHTML()), "<i>new</i>");
}

TEST_P(ElementTreeTest, OuterHTMLLeavesNothingOfTheOldStyle) {
  Parse("<p id=p style=\"color:red\">x</p>");
  TElement* p = ById("p");
  ASSERT_TRUE(IsRed(p));
  // For this single p the element object is kept and filled again, which is why the pointer can
  // still be used below.
  p->SetOuterHTML(u"<p id=p>x</p>");
  EXPECT_TRUE(Doc->IndexesStale);
  Doc->RecalcStyles();
  EXPECT_FALSE(IsRed(p));
  EXPECT_EQ(U8(p->GetOuterHTML()), "<p id=\"p\">x</p>");
}

TEST_P(ElementTreeTest, InlineStyleIsAppliedAgain) {
  Parse("<p id=p>x</p>");
  ById("p")->SetSelfStyle(u"color: red");
  // Clearing this flag marks the inline style as not yet applied; the next CalcStyle then brings
  // in the colour.
  EXPECT_FALSE(ById("p")->Flags.contains(TElementFlag::efSelfStyleProcessed));
  Doc->CalcStyle();
  EXPECT_TRUE(IsRed(ById("p")));
}

// --- restyling siblings

TEST_P(ElementTreeTest, AChangedElementRestylesItsNextSibling) {
  Parse("<style>.a:hover + .b {color: red}</style><p class=a id=a>x</p><p class=b id=b>y</p>");
  ASSERT_FALSE(IsRed(ById("b")));
  ById("a")->SetPseudoClass(TCSSPseudoClass::pcHover, true, false);
  // StyleChanged is called on a alone. The rule matches b through its previous sibling, so b has
  // to be restyled along with it.
  ById("a")->StyleChanged(false);
  EXPECT_TRUE(Doc->Changed);
  Doc->CalcStyle();
  EXPECT_TRUE(IsRed(ById("b")));
}

TEST_P(ElementTreeTest, PseudoClassesOnASubtree) {
  Parse("<div id=d><p id=p><b id=b>x</b></p></div>");
  // The last argument decides the reach: true sets the class on d, p and b, while false further
  // down clears it on d and leaves p as it was.
  ById("d")->SetPseudoClass(TCSSPseudoClass::pcActive, true, true);
  for (const char* id : {"d", "p", "b"})
    EXPECT_TRUE(ById(id)->CurrentPC().contains(TCSSPseudoClass::pcActive)) << id;
  ById("d")->SetPseudoClass(TCSSPseudoClass::pcActive, false, false);
  EXPECT_FALSE(ById("d")->CurrentPC().contains(TCSSPseudoClass::pcActive));
  EXPECT_TRUE(ById("p")->CurrentPC().contains(TCSSPseudoClass::pcActive));
}

// --- elements leaving the document

TEST_P(ElementTreeTest, FreeingAnElementDropsTheDocumentsReferences) {
  Parse("<div id=d><p id=p><b id=b>x</b><table id=t></table></p></div>");
  // Counts per element instead of in total, so that a deletion reported twice would show.
  std::map<TElement*, int> deleted;
  Doc->OnElementDeleted = [&deleted](TElement* E) { ++deleted[E]; };
  TElement* p = ById("p");
  TElement* b = ById("b");
  std::vector<TElement*> subtree;
  // Collected before the deletion, up to the first node behind the subtree. Afterwards the
  // pointers serve as map keys and must not be followed.
  for (THtNode* n = p; n != p->Last()->NextNode(); n = n->NextNode())
    subtree.push_back(static_cast<TElement*>(n));
  Doc->HoverElement = b;
  Doc->MouseDownElement = p;
  Doc->SizingElement = b;
  Doc->DragElement = p;
  Doc->ActiveTable = ById("t");
  Doc->Selection.SetStartElement(b->Element(0));
  Doc->Selection.SetEndElement(b->Element(0));
  Doc->Selection.EndPos = 1;
  b->RunEvent(u"click");
  Doc->NeedRecalc = false;
  ById("d")->DeleteChild(p);
  // Hover and mouse-down fall back to the surviving parent. Sizing, drag and active table are set
  // to null instead.
  EXPECT_EQ(Doc->HoverElement, ById("d"));
  EXPECT_EQ(Doc->MouseDownElement, ById("d"));
  EXPECT_EQ(Doc->SizingElement, nullptr);
  EXPECT_EQ(Doc->DragElement, nullptr);
  EXPECT_EQ(Doc->ActiveTable, nullptr);
  EXPECT_EQ(Doc->Selection.StartElement(), nullptr);
  EXPECT_TRUE(Doc->ElementEvents.empty());
  EXPECT_TRUE(Doc->NeedRecalc);
  // Must come before the loop, because deleted[e] adds an entry for an element that was not
  // reported and would change the size.
  EXPECT_EQ(deleted.size(), subtree.size());
  for (TElement* e : subtree) EXPECT_EQ(deleted[e], 1);
}

TEST_P(ElementTreeTest, AnExtractedHoveredElementFreedLaterLeavesNothingBehind) {
  Parse("<div id=d><p id=p><b id=b>x</b></p></div>");
  int deleted = 0;
  Doc->OnElementDeleted = [&deleted](TElement*) { ++deleted; };
  TElement* b = ById("b");
  // Goes through UpdateHover instead of setting the field, so that the hover chain walked at the
  // end of the test is a real one.
  Doc->UpdateHover(b);
  ASSERT_EQ(Doc->HoverElement, b);
  Doc->MouseDownElement = b;
  Doc->Event.Target = b;
  b->RunEvent(u"click");
  // The root of the taken-out branch never looked its document up; an element
  // inside it did.
  ById("p")->ForgetDocumentLink();
  // Ownership passes to the test. The document has to drop its references now, since it is not
  // told when the branch is freed later.
  std::unique_ptr<TElement> p = ById("d")->Extract(ById("p"));
  EXPECT_EQ(Doc->HoverElement, ById("d"));
  EXPECT_EQ(Doc->MouseDownElement, ById("d"));
  EXPECT_EQ(Doc->Event.Target, nullptr);
  for (const THtElementEvent& e : Doc->ElementEvents) {
    EXPECT_NE(e.Element, b);
    EXPECT_NE(e.Target, b);
  }
  // Taken out, it belongs to no document any more.
  EXPECT_EQ(b->Document(), nullptr);
  p.reset();
  // The extracted branch belongs to no document, so freeing it raises no OnElementDeleted.
  EXPECT_EQ(deleted, 0);
  // The pointer moves on: the hover chain is walked (ASan: nothing freed in it).
  Doc->UpdateHover(ById("d"));
  Doc->UpdateHover(nullptr);
  EXPECT_EQ(Doc->HoverElement, nullptr);
}

TEST_P(ElementTreeTest, AMoveToAnotherDocumentIsForgottenThere) {
  Parse("<div id=d><p id=p><b id=b>x</b></p></div>");
  std::unique_ptr<THtDocument> other = NewDoc();
  other->Parse(u"<div id=o></div>");
  Doc->HoverElement = ById("b");
  Doc->DragElement = ById("p");
  TElement* p = ById("p");
  // The move across documents clears the old document as a deletion would: hover goes up to d and
  // drag becomes null.
  ById("o", other.get())->Add(p);
  EXPECT_EQ(Doc->HoverElement, ById("d"));
  EXPECT_EQ(Doc->DragElement, nullptr);
  EXPECT_EQ(ById("b", other.get())->Document(), other.get());
  // Moves inside one document forget nothing.
  other->HoverElement = ById("b", other.get());
  // p stays in the same document here, so the hover on its descendant b must survive the move.
  other->Body()->Add(p);
  EXPECT_EQ(other->HoverElement, ById("b", other.get()));
}

TEST_P(ElementTreeTest, BaseInputElementDefaults) {
  // Built without a document or parent. The base setters keep nothing: after SetValue and
  // SetDisabled the value is still empty and the element still enabled.
  TBaseInputElement e;
  e.SetValue(u"x");
  e.SetDisabled(true);
  EXPECT_EQ(e.Value(), u"");
  EXPECT_FALSE(e.Disabled());
  EXPECT_EQ(e.DisplayValue(), u"");
  EXPECT_TRUE(e.IsReplacedElement());
}

}  // namespace
}  // namespace ht
