// Laying out one block again after its text changed (the editor's road for a
// key): where the engine keeps the change to the block and what its height
// moves, every box, line and run comes out as a whole layout of the same tree
// and as a fresh document of the changed page lay them out; where something may
// follow the height another way, it declines and the whole layout is the
// caller's.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "layout/box_dump.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/engine_roles.h"
#include "layout/layout_test_page.h"
#include "test_util.h"

namespace ht {
namespace {

struct BlockRelayoutTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};

  void SetUp() override { Config.Start(); }
  std::unique_ptr<THtDocument> Layout(const String& Html, bool Paged = false) {
    auto d = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    d->Paged = Paged;
    d->Parse(Html);
    d->CalcSize(300, 200);
    return d;
  }
};
HT_ENGINE_ROLES(BlockRelayoutTest);

const char16_t* const kShort = u"a few words";
const char16_t* const kOther = u"a few other words";
const char16_t* const kLong =
    u"many more words than one line of the block holds, so that its height grows by lines";

// The page: Head, then the paragraph "t" with the text Text, then Tail.
String Page(StringView Doctype, StringView Head, StringView Text, StringView Tail) {
  String page(Doctype);
  page += u"<html><body style=\"font-size:20px;font-family:Arial\">";
  page += Head;
  page += Text;
  page += Tail;
  page += u"</body></html>";
  return page;
}

struct RelayoutCase {
  const char* Name;
  const char16_t* Doctype;
  const char16_t* Head;  // up to and including the opening tag of "t"
  String Tail;           // from the closing tag of "t"
  bool Local;            // the engine keeps the change to the block
  bool Paged = false;
};

TEST_P(BlockRelayoutTest, EveryBoxIsTheWholeLayoutsOrTheEngineDeclines) {
  const String paras = u"<p>one paragraph after</p><p style=\"margin:30px 0\">two</p><p>three</p>";
  const RelayoutCase cases[] = {
      {"paragraphs in the body", u"", u"<p>before</p><p id=t>", u"</p>" + paras, true},
      {"standards mode", u"<!DOCTYPE html>", u"<p>before</p><p id=t>", u"</p>" + paras, true},
      {"the first child", u"", u"<p id=t>", u"</p>" + paras, true},
      {"the last child, its margin collapsing with the body's", u"",
       u"<p>before</p><p id=t style=\"margin-bottom:40px\">", u"</p>", true},
      {"nested boxes with edges", u"",
       u"<div style=\"border:2px solid;padding:3px;margin:7px\"><div style=\"padding:1px\">"
       u"<p>x</p><p id=t>",
       u"</p><p>y</p></div><p>z</p></div>" + paras, true},
      {"a list item", u"", u"<ul><li>a</li><li id=t>", u"</li><li>c</li></ul>" + paras, true},
      {"text and an inline block after it in the container", u"", u"<div><p id=t>",
       u"</p>tail <b>text</b> <span style=\"display:inline-block;width:40px;height:30px\">"
       u"</span> and more</div>" +
           paras,
       true},
      {"a box of fixed height whose content reaches below the document's", u"",
       u"<div style=\"height:10px\"><p>1</p><p>2</p><p>3</p><p>4</p><p>5</p><p>6</p><p>7</p>"
       u"<p>8</p></div><p id=t>",
       u"</p>" + paras, true},
      // The fallbacks, one of each.
      {"a float in the container", u"",
       u"<div style=\"float:left;width:60px;height:90px\"></div><p id=t>", u"</p>" + paras, false},
      {"a positioned box", u"", u"<p id=t>",
       u"</p><div style=\"position:absolute;bottom:0\">x</div>" + paras, false},
      {"a percentage height", u"", u"<p id=t>", u"</p><div style=\"height:50%\">x</div>" + paras,
       false},
      {"in a table cell", u"", u"<table><tr><td><p id=t>", u"</p></td></tr></table>" + paras,
       false},
      {"in a flex container", u"", u"<div style=\"display:flex\"><p id=t>", u"</p></div>" + paras,
       false},
      {"a container of declared height", u"", u"<div style=\"height:300px\"><p id=t>",
       u"</p></div>" + paras, false},
      {"a scrolling container", u"", u"<div style=\"overflow:auto\"><p id=t>",
       u"</p></div>" + paras, false},
      {"in pages", u"", u"<p id=t>", u"</p>" + paras, false, true},
  };
  for (const RelayoutCase& c : cases) {
    // (The last two keep the height: the first line grows, then shrinks.)
    for (const auto& [from, to] : {std::pair{kShort, kLong}, std::pair{kLong, kShort},
                                   std::pair{kShort, kOther}, std::pair{kOther, u"a few"}}) {
      SCOPED_TRACE(std::string(c.Name) + ": " + httest::U8(from) + " -> " + httest::U8(to));
      std::unique_ptr<THtDocument> d = Layout(Page(c.Doctype, c.Head, from, c.Tail), c.Paged);
      TElement* t = ElementById(*d, u"t");
      ASSERT_TRUE(t);
      TElement* text = t->NextElement();
      ASSERT_TRUE(text && text->IsText());
      text->SetContent(to);
      d->CalcStyle();
      const float before = t->CalcHeight();
      const bool local = d->RelayoutBlock(t);
      EXPECT_EQ(local, c.Local);
      if (!local) continue;
      if (from == kLong || to == kLong) {
        EXPECT_NE(t->CalcHeight(), before) << "the case moves nothing";
      }
      const std::string mine = httest::BoxDump(*d);
      d->CalcSize(300, 200);
      const std::string whole = httest::BoxDump(*d);
      EXPECT_TRUE(mine == whole) << httest::FirstDifference(mine, whole);
      std::unique_ptr<THtDocument> fresh = Layout(Page(c.Doctype, c.Head, to, c.Tail), c.Paged);
      const std::string scratch = httest::BoxDump(*fresh);
      EXPECT_TRUE(mine == scratch) << httest::FirstDifference(mine, scratch);
    }
  }
}

// A block put in after "t" or taken out after it, "t" kept or changed with it
// (Enter at the end or inside of a paragraph, Backspace or Delete joining two).
struct SiblingEdit {
  const char* Name;
  const char16_t* Was;    // the text of "t" before
  const char16_t* Now;    // after
  const char16_t* Other;  // the block after "t" (its opening tag and text), put in or taken out
  bool Insert;
};

TEST_P(BlockRelayoutTest, InsertedAndRemovedBlocksAreTheWholeLayoutsOrTheEngineDeclines) {
  const String paras = u"<p>one paragraph after</p><p style=\"margin:30px 0\">two</p><p>three</p>";
  const SiblingEdit edits[] = {
      {"a paragraph opened after t", kShort, kShort, u"<p>a new paragraph", true},
      {"a long paragraph with margins opened after t", kLong, kLong,
       u"<p style=\"margin:25px 0\">many more words than one line of the block holds, so that "
       u"it takes lines",
       true},
      {"an empty-looking paragraph (a no-break space)", kShort, kShort, u"<p>&nbsp;", true},
      {"t split in two", kLong, kShort, u"<p>of the block holds, so that its height grows", true},
      {"the paragraph after t taken out", kShort, kShort, u"<p>a paragraph that goes", false},
      {"a paragraph with margins taken out", kLong, kLong,
       u"<p style=\"margin:40px 0\">a paragraph that goes", false},
      {"the paragraph after t joined into it", kShort, kLong, u"<p>more words", false},
  };
  struct Where {
    const char* Name;
    const char16_t* Doctype;
    const char16_t* Head;
    String Tail;
    bool Between, Changed;  // kept local with t unchanged, with t changed
  };
  const Where places[] = {
      {"paragraphs in the body", u"", u"<p>before</p><p id=t>", u"</p>" + paras, true, true},
      {"standards mode", u"<!DOCTYPE html>", u"<p>before</p><p id=t>", u"</p>" + paras, true, true},
      {"the first child (changed: no block above it)", u"", u"<p id=t>", u"</p>" + paras, true,
       false},
      {"the last child", u"", u"<p>before</p><p id=t>", u"</p>", false, false},
      {"nested boxes with edges", u"",
       u"<div style=\"border:2px solid;padding:3px;margin:7px\"><div style=\"padding:1px\">"
       u"<p>x</p><p id=t>",
       u"</p><p>y</p><p>w</p></div><p>z</p></div>" + paras, true, true},
      {"list items", u"", u"<ul><li>a</li><li id=t>", u"</li><li>c</li><li>d</li></ul>" + paras,
       true, true},
      {"text after the blocks in the container", u"", u"<div><p>a</p><p id=t>",
       u"</p>tail <b>text</b></div>" + paras, false, false},
      {"a float in the container", u"",
       u"<div style=\"float:left;width:60px;height:90px\"></div><p>a</p><p id=t>", u"</p>" + paras,
       false, false},
      {"a positioned box", u"", u"<p>a</p><p id=t>",
       u"</p><div style=\"position:absolute;bottom:0\">x</div>" + paras, false, false},
      {"in a table cell", u"", u"<table><tr><td><p>a</p><p id=t>",
       u"</p><p>b</p><p>c</p></td></tr></table>" + paras, false, false},
      {"in a flex container", u"", u"<div style=\"display:flex\"><p>a</p><p id=t>",
       u"</p><p>b</p><p>c</p></div>" + paras, false, false},
      // Boxes before t that reach further down than the body's content: the
      // extent stays theirs when the content shrinks.
      {"a box of fixed height before t whose content reaches below the page", u"",
       u"<div style=\"height:10px\"><p>1</p><p>2</p><p>3</p><p>4</p><p>5</p><p>6</p><p>7</p>"
       u"<p>8</p><p>9</p><p>10</p><p>11</p></div><p>a</p><p id=t>",
       u"</p>" + paras, true, true},
      {"a paragraph before t with a negative bottom margin", u"",
       u"<p style=\"margin-bottom:-400px\">a</p><p>b</p><p id=t>", u"</p>" + paras, true, true},
      {"a relatively offset paragraph before t", u"",
       u"<p style=\"position:relative;top:400px\">a</p><p>b</p><p id=t>", u"</p>" + paras, false,
       false},
  };
  for (const Where& w : places)
    for (const SiblingEdit& e : edits) {
      SCOPED_TRACE(std::string(w.Name) + ": " + e.Name);
      const String other = String(e.Other);
      const String otherTag = other.substr(1, other.find_first_of(u" >") - 1);
      const String otherBlock = other + u"</" + otherTag + u">";
      // The block is the list's item in a list.
      const String tag = String(w.Head).find(u"<li id=t>") != String::npos ? u"li" : u"p";
      String item = otherBlock;
      if (tag == u"li") item = u"<li" + otherBlock.substr(2, otherBlock.size() - 6) + u"</li>";
      const String close = u"</" + tag + u">";
      const String tail = w.Tail.substr(close.size());
      const String before = e.Insert ? Page(w.Doctype, w.Head, e.Was, w.Tail)
                                     : Page(w.Doctype, w.Head, e.Was, close + item + tail);
      const String after = e.Insert ? Page(w.Doctype, w.Head, e.Now, close + item + tail)
                                    : Page(w.Doctype, w.Head, e.Now, w.Tail);
      std::unique_ptr<THtDocument> d = Layout(before);
      TElement* t = ElementById(*d, u"t");
      ASSERT_TRUE(t);
      const bool changed = String(e.Was) != String(e.Now);
      if (changed) {
        TElement* text = t->NextElement();
        ASSERT_TRUE(text && text->IsText());
        text->SetContent(e.Now);
      }
      bool local;
      if (e.Insert) {
        std::unique_ptr<TElement> n = d->CreateElement(tag);
        n->SetTag(tag);
        TElement* raw = n.get();
        t->Parent()->InsertAfter(t, raw);
        n.release();
        const size_t open = item.find(u'>');
        if (const size_t st = item.find(u"style=\""); st != String::npos && st < open)
          raw->SetAttribute(u"style", item.substr(st + 7, item.find(u'"', st + 7) - st - 7));
        raw->SetInnerHTML(item.substr(open + 1, item.size() - open - 1 - close.size()));
        d->ResetCache();
        d->RecalcIndexes();
        d->CalcStyle();
        local = d->RelayoutInsertedBlock(raw, changed);
      } else {
        t->Parent()->DeleteChild(t->Next());
        d->ResetCache();
        d->RecalcIndexes();
        d->CalcStyle();
        local = d->RelayoutRemovedBlocks(t, changed);
      }
      EXPECT_EQ(local, changed ? w.Changed : w.Between);
      if (!local) continue;
      const std::string mine = httest::BoxDump(*d);
      d->CalcSize(300, 200);
      const std::string whole = httest::BoxDump(*d);
      EXPECT_TRUE(mine == whole) << httest::FirstDifference(mine, whole);
      std::unique_ptr<THtDocument> fresh = Layout(after);
      const std::string scratch = httest::BoxDump(*fresh);
      EXPECT_TRUE(mine == scratch) << httest::FirstDifference(mine, scratch);
    }
}

// A join (the paragraph after "t" taken out, its text now t's) where every box
// stays within its container: the extent comes from the root's content and its
// last block, not from a walk of every box, in either mode, whether the body is
// the root or stands in it, with margins collapsing through the body or kept in
// it; where a box reaches out of its container, the extent is measured again.
TEST_P(BlockRelayoutTest, AJoinInAContainedDocumentKeepsItsExtentLocal) {
  String paras;
  for (int i = 0; i < 12; ++i) paras += u"<p>more of the page</p>";
  struct Case {
    const char* Name;
    const char16_t* Open;  // up to the paragraphs
    const char16_t* Close;
    bool Contained;
  };
  const Case cases[] = {
      {"the body the root, quirks mode", u"", u"", true},
      {"the body the root, standards mode", u"<!DOCTYPE html>", u"", true},
      {"the body the root with a top margin and padding",
       u"<body style=\"margin:13px;padding:5px\">", u"</body>", true},
      {"the body in the root, quirks mode", u"<html><body>", u"</body></html>", true},
      {"the body in the root, standards mode", u"<!DOCTYPE html><html><body>", u"</body></html>",
       true},
      {"the last margin collapsing through boxes and the body", u"<div><div style=\"margin:9px\">",
       u"<p style=\"margin-bottom:50px\">last</p></div></div>", true},
      {"the last margin collapsing through the body in standards mode",
       u"<!DOCTYPE html><html><body><div>", u"<p style=\"margin-bottom:50px\">last</p></div>",
       true},
      {"a box after t reaching below its container", u"",
       u"<div style=\"height:5px\"><p>1</p><p>2</p></div>", false},
      {"a paragraph after t with a negative margin", u"",
       u"<p style=\"margin-bottom:-30px\">back up</p><p>x</p>", false},
  };
  for (const Case& c : cases)
    for (const bool changed : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (changed ? ", t changed" : ""));
      const String head = String(c.Open) + u"<p>before</p><p id=t>" + kShort + u"</p>";
      const String tail = paras + c.Close;
      std::unique_ptr<THtDocument> d = Layout(head + u"<p>a paragraph that goes</p>" + tail);
      EXPECT_EQ(d->ExtentContained, c.Contained);
      TElement* t = ElementById(*d, u"t");
      ASSERT_TRUE(t);
      if (changed) {
        TElement* text = t->NextElement();
        ASSERT_TRUE(text && text->IsText());
        text->SetContent(kLong);
      }
      t->Parent()->DeleteChild(t->Next());
      d->ResetCache();
      d->RecalcIndexes();
      d->CalcStyle();
      const int32_t measures = d->ExtentMeasures;
      ASSERT_TRUE(d->RelayoutRemovedBlocks(t, changed));
      EXPECT_EQ(d->ExtentMeasures == measures, c.Contained);
      const std::string mine = httest::BoxDump(*d);
      const int64_t box = d->ExtentBox;
      const float bottom = d->ExtentBottom;
      d->CalcSize(300, 200);
      const std::string whole = httest::BoxDump(*d);
      EXPECT_TRUE(mine == whole) << httest::FirstDifference(mine, whole);
      EXPECT_EQ(bottom, d->ExtentBottom);
      if (c.Contained) {
        EXPECT_EQ(box, d->ExtentBox);
      }
      const String now =
          String(c.Open) + u"<p>before</p><p id=t>" + (changed ? kLong : kShort) + u"</p>" + tail;
      const std::string scratch = httest::BoxDump(*Layout(now));
      EXPECT_TRUE(mine == scratch) << httest::FirstDifference(mine, scratch);
    }
}

}  // namespace
}  // namespace ht
