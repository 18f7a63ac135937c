// An editor of the tests: one widget application, an 800 x 600 editor on a
// configuration of its own, laid out on the test canvas descriptor.
//
// Load and Marked read and write "|" (the caret) and "[...]" (the selection)
// inside the text of the HTML: Load("<p>a|b</p>") shows "<p>ab</p>" with the
// caret before "b"; Marked() writes the body back with the markers where the
// caret and the selection are now. Markers stand in text only.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "platform/qt/qt_layout_binding.h"

namespace httest {

// Words (UTF-8) in which text-transform: uppercase lays a letter out as several
// ("ß" is "SS", "ﬁ" is "FI"), at the start, in the middle and at the end.
inline const std::vector<std::string>& LengthChangingWords() {
  static const std::vector<std::string> words{"stra\xC3\x9F"
                                              "e",
                                              "\xEF\xAC\x81x",
                                              "a\xC3\x9F"
                                              "b"};
  return words;
}

// HTML as the editor writes it back: "ﬁ" as its entity.
inline std::string WithLigatureEntity(std::string S) {
  for (size_t at = S.find("\xEF\xAC\x81"); at != std::string::npos; at = S.find("\xEF\xAC\x81"))
    S.replace(at, 3, "&filig;");
  return S;
}

inline QApplication& EditorApp() {
  static int argc = 1;
  static char name[] = "editor_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Qt records the held modifiers from each key press it is handed and QTest
// never hands it one without them, so after a Shift click Shift counts as held
// until the next plain key press; the editor reads that record to extend the
// selection. A plain press of no key to a widget of its own clears it.
inline void ReleaseKeyboardModifiers() {
  if (QGuiApplication::keyboardModifiers() == Qt::NoModifier) return;
  QWidget sink;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
  QSpontaneKeyEvent::setSpontaneous(&press);
  QApplication::sendEvent(&sink, &press);
}

struct EditorFixture : ::testing::Test {
  std::unique_ptr<ht::THtEngineConfig> Config;
  std::unique_ptr<ht::THtmlEditor> Ed;

  void SetUp() override { MakeEditor(true); }
  void TearDown() override {
    // A button left down would turn the next test's clicks into drags.
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton) << "a mouse button is still down";
    Ed.reset();
    Config.reset();
  }

  // A new editor (the test canvas unless TestCanvas is false).
  void MakeEditor(bool TestCanvas) {
    EditorApp();
    ReleaseKeyboardModifiers();
    Ed.reset();
    Config = std::make_unique<ht::THtEngineConfig>(std::make_unique<ht::THtQtBinding>());
    ht::InstallQtLayoutBinding(*Config);
    Config->Start();
    Ed = std::make_unique<ht::THtmlEditor>(nullptr, Config.get());
    if (TestCanvas) Ed->CanvasClass = &ht::TestCanvasClass();
    Ed->resize(800, 600);
  }

  ht::THtDocument& Doc() { return *Ed->Doc(); }
  ht::TElement* Body() { return Ed->Doc()->Body(); }

  // The first element with that id.
  ht::TElement* ById(const std::string& Id) {
    for (ht::TElement* e = Ed->Doc(); e; e = e->NextElement())
      if (ht::StringToUtf8(e->GetAttribute(u"id")) == Id) return e;
    ADD_FAILURE() << "no element " << Id;
    return nullptr;
  }
  // The first text element whose content is Text.
  ht::TTextElement* TextOf(const std::string& Text) {
    const ht::String t = ht::Utf8ToString(Text);
    for (ht::TElement* e = Ed->Doc(); e; e = e->NextElement())
      if (e->IsText() && e->Content() == t) return static_cast<ht::TTextElement*>(e);
    ADD_FAILURE() << "no text " << Text;
    return nullptr;
  }

  // Loads marked HTML: the markers leave the text and become the caret and the
  // selection.
  void Load(const std::string& MarkedHtml) {
    const ht::String caret = u"\uE000", open = u"\uE001", close = u"\uE002";
    ht::String s = ht::Utf8ToString(MarkedHtml);
    // Only markers in text: a "|" or "[" inside a tag stays.
    bool inTag = false;
    for (ht::Char& c : s) {
      if (c == u'<') inTag = true;
      if (c == u'>') inTag = false;
      if (inTag) continue;
      if (c == u'|') c = caret[0];
      if (c == u'[') c = open[0];
      if (c == u']') c = close[0];
    }
    Ed->SetHTML(s);
    ht::TElement *ce = nullptr, *se = nullptr, *ee = nullptr;
    int32_t cp = 0, sp = 0, ep = 0;
    for (ht::TElement* e = Ed->Doc(); e; e = e->NextElement()) {
      if (!e->IsText()) continue;
      ht::String t(e->Content());
      bool found = false;
      for (size_t i = 0; i < t.size();) {
        if (t[i] == caret[0] || t[i] == open[0] || t[i] == close[0]) {
          (t[i] == caret[0] ? ce : t[i] == open[0] ? se : ee) = e;
          (t[i] == caret[0] ? cp : t[i] == open[0] ? sp : ep) = int32_t(i) + 1;
          t.erase(i, 1);
          found = true;
        } else {
          ++i;
        }
      }
      if (found) e->SetContent(t);
    }
    Ed->Refresh(false);
    // The markers stand in the content; the caret and the selection count in
    // the laid-out text (text-transform may make it longer).
    const auto laid = [](ht::TElement* e, int32_t p) {
      return e ? static_cast<ht::TTextElement*>(e)->TextPos(p) : p;
    };
    cp = laid(ce, cp);
    sp = laid(se, sp);
    ep = laid(ee, ep);
    if (se && ee) {
      Doc().Selection.SetStartElement(se);
      Doc().Selection.StartPos = sp;
      Doc().Selection.SetEndElement(ee);
      Doc().Selection.EndPos = ep;
    }
    if (ce) {
      Ed->CarettoElement(ce, cp, true, false);
      // Placing the caret drops a selection; the fixture keeps the one marked.
      if (se && ee) {
        Doc().Selection.SetStartElement(se);
        Doc().Selection.StartPos = sp;
        Doc().Selection.SetEndElement(ee);
        Doc().Selection.EndPos = ep;
      }
    }
  }

  // The body's inner HTML with "|" at the caret and "[" "]" around the selection.
  std::string Marked() {
    struct Mark {
      ht::TElement* E;
      int32_t Pos;
      char16_t C;
    };
    std::vector<Mark> marks;
    // Into the content from the laid-out text the caret counts in.
    const auto content = [](ht::TElement* e, int32_t p) {
      return static_cast<ht::TTextElement*>(e)->ContentPos(p);
    };
    if (Ed->Current() && Ed->Current()->IsText())
      marks.push_back({Ed->Current(), content(Ed->Current(), Ed->Caret.CurrentChar), u'|'});
    const ht::TDocSelection& sel = Doc().Selection;
    if (!sel.Empty() && sel.RealStartElement()->IsText() && sel.RealEndElement()->IsText()) {
      marks.push_back(
          {sel.RealStartElement(), content(sel.RealStartElement(), sel.RealStartPos()), u'['});
      marks.push_back(
          {sel.RealEndElement(), content(sel.RealEndElement(), sel.RealEndPos()), u']'});
    }
    std::vector<std::pair<ht::TElement*, ht::String>> saved;
    for (const Mark& m : marks) {
      bool known = false;
      for (auto& p : saved) known = known || p.first == m.E;
      if (!known) saved.push_back({m.E, ht::String(m.E->Content())});
    }
    // Later positions first, so earlier ones keep their place.
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) {
      if (a.E != b.E) return std::less<ht::TElement*>()(a.E, b.E);
      return a.Pos > b.Pos;
    });
    for (const Mark& m : marks) {
      ht::String t(m.E->Content());
      const size_t at = std::min(t.size(), size_t(std::max(1, m.Pos) - 1));
      t.insert(at, 1, m.C);
      m.E->SetContent(t);
    }
    const std::string html = ht::StringToUtf8(Body()->GetInnerHTML());
    for (auto& p : saved) p.first->SetContent(p.second);
    return html;
  }

  std::string BodyHtml() { return ht::StringToUtf8(Body()->GetInnerHTML()); }
};

}  // namespace httest
