// Keyboard input: a Qt key event becomes one key-down of the editor (KeyDown),
// its key read as a virtual key code through one table and its text handed on
// unit by unit to the character handler (KeyPressed); committed input-method
// text types the same way. Shortcuts match the key's Latin letter (the scan
// code's letter on the US layout when the layout gives another script), so
// Ctrl+Z undoes on a Russian layout too. Left and right Shift and the right Alt
// (AltGr) are told apart from their presses and releases.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QtGlobal>
#include <algorithm>
#include <exception>

#include "core/base/control_chars.h"
#include "css/element_style.h"
#include "editor/keys/editor_keys.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/element_events.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

// X11 key symbols of the modifier keys.
constexpr quint32 kShiftL = 0xFFE1, kShiftR = 0xFFE2, kAltR = 0xFFEA, kLevel3 = 0xFE03;
constexpr quint32 kScanShiftL = 50, kScanShiftR = 62, kScanAltR = 108;

TElement* BlockOf(const TElement* E) {
  return E ? static_cast<TElement*>(E->NearestBlockParent()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Qt events

void THtmlEditor::TrackModifierKey(const QKeyEvent& E, bool Down) {
  const quint32 vk = E.nativeVirtualKey(), sc = E.nativeScanCode();
  if (E.key() == Qt::Key_Shift) {
    const bool right = vk == kShiftR || (vk != kShiftL && sc == kScanShiftR);
    (right ? fRightShiftDown : fLeftShiftDown) = Down;
    if (!Down && vk == 0 && sc == 0) fLeftShiftDown = fRightShiftDown = false;
  } else if (E.key() == Qt::Key_AltGr || vk == kAltR || vk == kLevel3 ||
             (E.key() == Qt::Key_Alt && sc == kScanAltR)) {
    fRightAltDown = Down;
  }
}

void THtmlEditor::keyPressEvent(QKeyEvent* Event) {
  // A release that went to another window leaves no Shift held here.
  if (!Event->modifiers().testFlag(Qt::ShiftModifier) && Event->key() != Qt::Key_Shift)
    fLeftShiftDown = fRightShiftDown = false;
  TrackModifierKey(*Event, true);
  int32_t key = VirtualKey(*Event);
  String text;
  const QString qt = Event->text();
  for (QChar c : qt) text += Char(c.unicode());
  const uint32_t shift = ShiftStateOf(Event->modifiers());
  // Keys that act by their code carry no character; Ctrl+Backspace is #127.
  if (key == vkBack || key == vkTab || key == vkReturn || key == vkDelete || key == vkEscape)
    text.clear();
  if (key == vkBack && (shift & ssCtrl)) {
    key = 0;
    text = String(1, Char(127));
  }
  // With Ctrl (and not AltGr) a key is a shortcut, not a character.
  if ((shift & ssCtrl) && !fRightAltDown) text.clear();
  if (key == 0 && text.empty()) {
    THtPanel::keyPressEvent(Event);
    return;
  }
  Event->accept();
  // A command that fails leaves the document as far as it got; the failure
  // must not leave the event loop, which would end the program and lose every
  // unsaved edit.
  try {
    KeyDown(key, text, shift);
  } catch (const std::exception& e) {
    qWarning("editor: %s", e.what());
  }
}

void THtmlEditor::keyReleaseEvent(QKeyEvent* Event) {
  TrackModifierKey(*Event, false);
  fLastShiftState = ShiftStateOf(Event->modifiers());
  THtPanel::keyReleaseEvent(Event);
}

bool THtmlEditor::focusNextPrevChild(bool Next) {
  int32_t key = vkTab;
  DialogKey(key, Next ? 0u : uint32_t(ssShift));
  if (key == 0) return true;
  return THtPanel::focusNextPrevChild(Next);
}

void THtmlEditor::DialogKey(int32_t& Key, uint32_t Shift) {
  fLastShiftState = Shift;
  if (OnKeyDown && Key != vkReturn) {
    String none;
    OnKeyDown(this, Key, none, Shift);
  }
  if (Key == 0) return;
  if (Key == vkTab && hasFocus() && WantTabs) {
    // Shift+Tab reaches the character handler with Shift held.
    fLastShiftState = Shift;
    Char k = 9;
    KeyPressed(k);
    Key = 0;
  }
}

bool THtmlEditor::ShiftPressed() const {
  return (fLastShiftState & ssShift) != 0;
}

bool THtmlEditor::CtrlPressed() const {
  return (fLastShiftState & ssCtrl) != 0;
}

bool THtmlEditor::LeftAlt(uint32_t Shift) const {
  return (Shift & ssAlt) && !fRightAltDown;
}

// ---------------------------------------------------------------------------------
// The key-down handler

void THtmlEditor::UpdateAnchor(uint32_t Shift) {
  if (!(Shift & ssShift)) {
    ShiftElement = nullptr;
  } else if (!ShiftElement && fCurrent) {
    ShiftElement = fCurrent;
    ShiftPos = Caret.CurrentChar;
  }
}

void THtmlEditor::SetContentScaleKept(float Value) {
  SetContentScale(Value);
  RecalcCaretPoint();
  viewport()->update();
}

void THtmlEditor::KeyDown(int32_t& Key, String& KeyText, uint32_t Shift) {
  fLastShiftState = Shift;
  if (OnKeyDown) OnKeyDown(this, Key, KeyText, Shift);
  THtDocument* d = Doc();
  const bool typed =
      !KeyText.empty() && (KeyText[0] >= 32 || KeyText[0] == kBackspaceChar ||
                           KeyText[0] == kTabChar || KeyText[0] == kCarriageReturnChar);
  // A typed character replaces the selection where it stands: the run the
  // selection emptied stays (as a placeholder) to take the character, in its
  // own paragraph. A key without a character (F7, an arrow) leaves it alone.
  if (typed && d && !d->Selection.Empty() && CanEdit() && KeyText[0] != kDeleteChar)
    DeleteSelection(KeyText[0] < 32, true, true);
  if (Key == vkBack || Key == vkTab || Key == vkReturn || Key == vkEscape) {
    Char k = Char(Key);
    KeyPressed(k);
    Key = 0;
    return;
  }
  // The key's own action first, then its characters (the keypad minus with
  // Shift types an en dash, and its "-" is dropped).
  KeyTable(Key, Shift);
  if (typed)
    for (Char c : KeyText) {
      Char k = c;
      KeyPressed(k);
    }
  Key = 0;
}

void THtmlEditor::KeyTable(int32_t Key, uint32_t Shift) {
  THtDocument* d = Doc();
  const bool ctrl = Shift & ssCtrl, alt = Shift & ssAlt, sh = Shift & ssShift;
  const bool leftAlt = LeftAlt(Shift);
  const bool selected = d && !d->Selection.Empty();
  switch (Key) {
    case vkShift:
      if (ctrl && fCurrent && CanEdit()) {
        TElement* b = BlockOf(fCurrent);
        if (b && b->Tag() == u"li" && b->Parent()) b = b->Parent();
        if (b && (b->Tag() == u"td" || b->Tag() == u"th"))
          if (TElement* t = static_cast<TElement*>(b->UpTo(u"table"))) b = t;
        if (b) {
          DocChanged(b, THtEditorOperation::eopOther, true);
          b->AddCSS(fRightShiftDown && !fLeftShiftDown ? u"direction:rtl" : u"direction:ltr",
                    true, 0);
          Refresh(true);
          RecalcCaretPoint();
        }
      }
      break;
    case vkSpace:
      if (ctrl && sh && CanEdit()) {
        ShiftElement = nullptr;
        AddChar(0xA0);
        ShiftElement = nullptr;
      }
      break;
    case vkPrior: UpdateAnchor(Shift); CaretPageUp(); break;
    case vkNext: UpdateAnchor(Shift); CaretPageDown(); break;
    case vkEnd:
      UpdateAnchor(Shift);
      ctrl ? CaretEnd() : alt ? CaretLastCell() : CaretLineEnd();
      break;
    case vkHome:
      UpdateAnchor(Shift);
      ctrl ? CaretStart() : alt ? CaretFirstCell() : CaretLineStart();
      break;
    case vkLeft:
      UpdateAnchor(Shift);
      if (ctrl) CaretPreviousWord(); else CaretPrevious(false);
      break;
    case vkUp:
      UpdateAnchor(Shift);
      if (ctrl) CaretParaStart(); else CaretUp();
      break;
    case vkRight:
      UpdateAnchor(Shift);
      if (ctrl) CaretNextWord(); else CaretNext();
      break;
    case vkDown:
      UpdateAnchor(Shift);
      if (ctrl) CaretParaEnd(); else CaretDown();
      break;
    case vkInsert:
      if (ctrl)
        CopySelectiontoClipboard();
      else if (sh && CanEdit())
        PastefromClipboard();
      break;
    case vkDelete:
      if (!CanEdit()) break;
      UpdateAnchor(Shift);
      if (sh)
        CutSelectiontoClipboard();
      else if (!selected)
        DeleteChar(fCurrent, Caret.CurrentChar);
      else
        DeleteSelection(true, true, true);
      break;
    case vk0:
      if (ctrl) SetContentScaleKept(1.0f);
      break;
    case vk0 + 1: case vk0 + 2: case vk0 + 3: case vk0 + 4: case vk0 + 5:
      if (!CanEdit()) break;
      if (ctrl && leftAlt) {
        SetHeaderLevel(Key - vk0);
      } else if (ctrl && !fRightAltDown) {
        if (Key == vk0 + 1) SetLineHeight(u"100%");
        if (Key == vk0 + 2) SetLineHeight(u"200%");
        if (Key == vk0 + 5) SetLineHeight(u"150%");
      }
      break;
    case vkA:
      if (ctrl && sh && !alt) {
        if (CanEdit()) TextStyle.SetTextTransform(TCSSTextTransform::cttUpperCase);
      } else if (ctrl && !alt && d) {
        DisableCaret();
        CaretEnd();
        if (fCurrent) TextStyle.Assign(fCurrent);
        EnableCaret();
        d->Selection.SelectAll();
        viewport()->update();
      }
      break;
    case vkA + 1:  // B
      if (ctrl && !alt && CanEdit()) TextStyle.SetBold(!TextStyle.Bold());
      break;
    case vkA + 2:  // C
      if (ctrl && leftAlt) {
        if (CanEdit()) AddChar(0xA9);
      } else if (ctrl) {
        CopySelectiontoClipboard();
      }
      break;
    case vkA + 4:  // E
      if (ctrl && !alt && CanEdit()) SetAlignment(u"center");
      break;
    case vkA + 8:  // I
      if (ctrl && !alt && CanEdit()) TextStyle.SetItalic(!TextStyle.Italic());
      break;
    case vkA + 10:  // K
      if (ctrl && sh && !alt && CanEdit()) TextStyle.SetTextTransform(TCSSTextTransform::cttLowerCase);
      break;
    case vkA + 11:  // L
      if (ctrl && !alt && CanEdit()) SetAlignment(u"left");
      break;
    case vkA + 12:  // M
      if (ctrl && !alt && CanEdit()) {
        if (sh) DecreaseIdent(); else IncreaseIdent();
      }
      break;
    case vkA + 17:  // R
      if (!CanEdit()) break;
      if (ctrl && leftAlt)
        AddChar(0xAE);
      else if (ctrl)
        SetAlignment(u"right");
      break;
    case vkA + 19:  // T
      if (ctrl && leftAlt && CanEdit()) AddChar(0x2122);
      break;
    case vkA + 20:  // U
      if (ctrl && !alt && CanEdit()) TextStyle.SetUnderline(!TextStyle.Underline());
      break;
    case vkA + 21:  // V
      if (ctrl && !alt && CanEdit()) PastefromClipboard();
      break;
    case vkA + 23:  // X
      if (ctrl && !alt) CutSelectiontoClipboard();
      break;
    case vkA + 25:  // Z
      if (ctrl && !alt && CanEdit()) Undo();
      break;
    case vkAdd:
      if (ctrl) SetContentScaleKept(ContentScale() + 0.1f);
      break;
    case vkSubtract:
      if ((Shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl)
        SetContentScaleKept(std::max(0.1f, ContentScale() - 0.1f));
      if (CanEdit()) {
        if (ctrl && alt)
          AddChar(0x2014);
        else if (sh)
          AddChar(0x2013);
      }
      break;
    case vkF1 + 6:  // F7
      if (alt) ShowNextMisspelledWord();
      break;
    case vkEquals:
      if (!CanEdit()) break;
      if (ctrl && sh && !alt)
        TextStyle.SetSuperscript(!TextStyle.Superscript());
      else if (ctrl && !alt)
        TextStyle.SetSubscript(!TextStyle.Subscript());
      break;
    case vkMinus:
      if (!CanEdit()) break;
      if (ctrl && alt)
        AddChar(0x2014);
      else if (ctrl)
        AddChar(0x2013);
      break;
    case vkPeriod:
      if (ctrl && alt && CanEdit()) AddChar(0x2026);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------
// The character handler

void THtmlEditor::KeyPressed(Char& Key) {
  if (!fCurrent) CaretStart();
  if (!fCurrent) return;
  THtDocument* d = Doc();
  if (!d) return;
  if (Key == u'-' && ShiftPressed()) return;
  switch (Key) {
    case kBackspaceChar:
      if (!CanEdit()) return;
      if (d->Selection.Empty())
        DeletePreviousChar();
      else
        DeleteSelection(true, true, true);
      viewport()->update();
      if (fCurrent) CarettoElement(fCurrent, Caret.CurrentChar, true, LineEndFlag);
      return;
    case kTabChar: {
      const bool ctrl = CtrlPressed(), sh = ShiftPressed();
      if (!FPredictedWord.empty() && !ctrl && !sh) {
        if (!CanEdit()) return;
        AddString(FPredictedTail + u" ");
        RecalcCaretPoint();
        PredictWord();
        viewport()->update();
        return;
      }
      if (fCurrent->UpTo({u"td", u"th"}) && !ctrl) {
        if (sh) {
          ShiftElement = nullptr;
          d->Selection.Clear();
          CaretPreviousCell();
        } else {
          CaretNextCell();
        }
        return;
      }
      if (ctrl || !CanEdit()) return;
      if (TabSpaces <= 1)
        AddString(u"\t");
      else
        AddString(String(size_t(TabSpaces), Char(0xA0)));
      Refresh(true);
      return;
    }
    case kCarriageReturnChar: {
      if (CtrlPressed() || !CanEdit()) return;
      if (fCurrent && !IsEditable(fCurrent)) return;
      bool soft = ShiftPressed();
      if (HasOption(THtEditorOption::eoEnterSoftBreak)) soft = !soft;
      if (soft) {
        ShiftElement = nullptr;
        d->Selection.Clear();
        AddLineBreak(nullptr, true, true);
        d->Selection.Clear();
      } else {
        if (auto* t = dynamic_cast<TTextElement*>(fCurrent); t && !t->IsForcedBreak()) {
          // The corrections count in the content, the caret in the laid-out
          // text (text-transform may make it longer: "ß" upper-cased is "SS").
          String text(t->Content());
          int32_t pos = t->ContentPos(Caret.CurrentChar);
          THtLineBlock* b = t->FirstRun();
          THtLineBlock* p = b ? b->PreviousVisible() : nullptr;
          const bool lineStart = !b || !p || p->IsLineBreak() || !p->SameLine(b);
          if (AutoCorrect(13, text, pos, lineStart) && fCurrent == t) {
            // The rule's paragraph keeps a line for the caret, as a split one does.
            if (fEnterTakenByBlock && text.empty()) text = u"\u00A0";
            t->SetAndPrepareContent(text);
            Caret.CurrentChar = std::max(1, pos);
            RelayoutDocument();
            CaretToLaidOutText();
          }
          if (fEnterTakenByBlock) {
            ShiftElement = nullptr;
            d->Selection.Clear();
            Notify(AfterChange);
            return;
          }
        }
        TElement* b = BlockOf(fCurrent);
        const String tag = b ? b->Tag() : String();
        static const char16_t* const kSplit[] = {u"h1", u"h2", u"h3", u"h4",   u"h5",
                                                 u"dd", u"dt", u"p",  u"li",   u"body",
                                                 u"xbody", u"blockquote"};
        bool split = tag == DefaultParaTag;
        for (const char16_t* s : kSplit) split = split || tag == s;
        if (split)
          SplitBlockAtCursor(true);
        else
          AddLineBreak(nullptr, true, false);
        ShiftElement = nullptr;
        d->Selection.Clear();
      }
      Notify(AfterChange);
      return;
    }
    case kEscapeChar:
      HideAllToolbars();
      if (fTableDrawMode) {
        fTableDrawMode = false;
        setCursor(Qt::IBeamCursor);
        d->DefaultCursor = THtCursor::hcText;
      }
      return;
    case kDeleteChar:
      DeletePreviousWord();
      return;
    default:
      break;
  }
  if (Key < 32 || !CanEdit()) return;
  if (ShiftPressed() && d->Selection.Empty()) {
    d->Selection.Clear();
    ShiftElement = nullptr;
  }
  ShiftElement = nullptr;
  AddChar(Key);
}

}  // namespace ht
