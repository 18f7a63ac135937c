// Keys lay out only what they change: after every key of a random sequence
// (letters and spaces, Backspace, Delete, Enter, the caret moved up and down;
// Enter opening paragraphs and Backspace and Delete joining them)
// in a 200-paragraph document, every box, line and run equals the whole layout
// of the same document.
#include <QApplication>
#include <QKeyEvent>
#include <random>

#include "editor_fixture.h"
#include "layout/box_dump.h"

namespace httest {
namespace {

using namespace ht;

void SendKey(THtmlEditor& Ed, int Key, const QString& Text) {
  QKeyEvent e(QEvent::KeyPress, Key, Qt::NoModifier, Text);
  QApplication::sendEvent(&Ed, &e);
}

// Paragraph I of the documents: text, a bold word and a line break.
std::string Paragraph(int I) {
  return "<p>Paragraph " + std::to_string(I) + " with <b>some</b> text and a<br>line break.</p>";
}

struct KeysCase {
  const char* Name;
  std::function<std::string(int)> Block;  // the document's block I of 200
  uint32_t Seed;
  int Letters, Backspaces, Deletes, Enters, Moves;  // weights of the keys
};

TEST_F(EditorFixture, KeysLayOutAsTheWholeDocument) {
  const auto nested = [](int i) {
    if (i % 20 == 0)
      return "<div style=\"padding:3px;border:1px solid;margin:6px\">" + Paragraph(i);
    if (i % 20 == 19) return Paragraph(i) + "<ul><li>an item</li><li>another</li></ul></div>";
    return Paragraph(i);
  };
  const auto floated = [](int i) {
    return (i == 0 ? std::string("<div style=\"float:right;width:100px;height:300px\"></div>")
                   : std::string()) +
           Paragraph(i);
  };
  const auto table = [](int i) {
    return i == 110
               ? "<table border=1><tr><td>a cell</td><td>" + Paragraph(i) + "</td></tr></table>"
               : Paragraph(i);
  };
  // Rules by place among siblings: every key's restyle is a whole style pass's.
  const auto placed = [](int i) {
    return (i == 0 ? std::string("<style>p:nth-child(odd){padding-left:12px} "
                                 "p:nth-of-type(5){border-top:3px solid} "
                                 "p:first-of-type{margin-top:30px} "
                                 "p:last-child{margin-bottom:40px}</style>")
                   : std::string()) +
           Paragraph(i);
  };
  const KeysCase cases[] = {
      {"typing", Paragraph, 1, 10, 0, 0, 0, 0},
      {"typing and taking away", Paragraph, 2, 10, 3, 3, 0, 0},
      {"all keys", Paragraph, 3, 10, 2, 2, 1, 1},
      {"nested boxes and lists", nested, 4, 10, 2, 2, 1, 1},
      {"a float at the top (the whole layout)", floated, 5, 10, 2, 2, 1, 0},
      {"a table after the caret", table, 6, 10, 2, 2, 1, 0},
      // Enter opens a paragraph (the caret at its start), Backspace there joins
      // it to the one above, Delete at a paragraph's end joins the next.
      {"Enter and joins", Paragraph, 7, 3, 3, 3, 4, 1},
      {"Enter and joins in nested boxes and lists", nested, 8, 3, 3, 3, 4, 1},
      {"Enter and joins with a float at the top", floated, 9, 3, 3, 3, 4, 0},
      {"Enter and joins under rules by place", placed, 10, 3, 3, 3, 4, 1},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    // Narrow: the typed words wrap the paragraph's lines often.
    Ed->resize(320, 600);
    std::string html;
    for (int i = 0; i < 200; ++i) html += c.Block(i);
    Ed->SetHTML(Utf8ToString(html));
    // (A table's row runs take their widths from the second layout on.)
    Ed->Refresh(false);
    // The caret at the end of the 100th paragraph.
    int p = 0;
    for (TElement* e = Ed->Doc()->NextElement(); e; e = e->NextElement())
      if (e->Tag() == u"p" && p++ == 100) {
        auto* last = static_cast<TElement*>(e->Last());
        Ed->CarettoElement(last, last->LastChar() + 1, true, false);
        break;
      }
    std::mt19937 random(c.Seed);
    const int total = c.Letters + c.Backspaces + c.Deletes + c.Enters + c.Moves;
    for (int k = 0; k < 60; ++k) {
      int r = int(random() % uint32_t(total));
      std::string key;
      if ((r -= c.Letters) < 0) {
        const char16_t ch = random() % 6 == 0 ? u' ' : char16_t(u'a' + random() % 26);
        SendKey(*Ed, ch == u' ' ? Qt::Key_Space : Qt::Key_A + (ch - u'a'), QString(QChar(ch)));
        key = ch == u' ' ? "space" : std::string(1, char(ch));
      } else if ((r -= c.Backspaces) < 0) {
        SendKey(*Ed, Qt::Key_Backspace, QString());
        key = "Backspace";
      } else if ((r -= c.Deletes) < 0) {
        SendKey(*Ed, Qt::Key_Delete, QString());
        key = "Delete";
      } else if ((r -= c.Enters) < 0) {
        SendKey(*Ed, Qt::Key_Return, QString());
        key = "Enter";
      } else {
        const bool up = random() % 2;
        SendKey(*Ed, up ? Qt::Key_Up : Qt::Key_Down, QString());
        key = up ? "Up" : "Down";
      }
      const std::string mine = BoxDump(Doc());
      Ed->Refresh(false);
      const std::string whole = BoxDump(Doc());
      ASSERT_TRUE(mine == whole) << "key " << k << " (" << key
                                 << "): " << FirstDifference(mine, whole);
    }
  }
}

// Enter inside a paragraph, then Backspace or Left and Delete joining the two
// halves: the join lays out its blocks and takes the extent from the root's
// content and last block (no measure over every box), in quirks and standards
// mode, with the body the root or in it and the last margin collapsing through
// the body; every box is the whole layout's.
TEST_F(EditorFixture, JoinsKeepTheExtentLocal) {
  std::string paras;
  for (int i = 0; i < 60; ++i) paras += Paragraph(i);
  const std::string pages[] = {
      paras,
      "<!DOCTYPE html>" + paras,
      "<html><body>" + paras + "</body></html>",
      "<!DOCTYPE html><html><body>" + paras + "<div><p style=\"margin-bottom:40px\">end</p></div>" +
          "</body></html>",
  };
  for (const std::string& page : pages)
    for (const bool withDelete : {false, true}) {
      SCOPED_TRACE(page.substr(0, 40) + (withDelete ? " (Delete)" : " (Backspace)"));
      MakeEditor(true);
      Ed->SetHTML(Utf8ToString(page));
      TTextElement* text = TextOf("Paragraph 30 with ");
      ASSERT_TRUE(text);
      Ed->CarettoElement(text, 4, true, false);
      SendKey(*Ed, Qt::Key_Return, QString());
      const int32_t measures = Doc().ExtentMeasures;
      if (withDelete) {
        SendKey(*Ed, Qt::Key_Left, QString());
        SendKey(*Ed, Qt::Key_Delete, QString());
      } else {
        SendKey(*Ed, Qt::Key_Backspace, QString());
      }
      EXPECT_EQ(Doc().ExtentMeasures, measures);
      const std::string mine = BoxDump(Doc());
      Ed->Refresh(false);
      const std::string whole = BoxDump(Doc());
      EXPECT_TRUE(mine == whole) << FirstDifference(mine, whole);
    }
}

}  // namespace
}  // namespace httest
