// THtIMEAdapter: keeps an input method's text and the editor's element tree in
// step.
//
// The editor has no flat text buffer. The adapter shows the input method the
// caret's line as one string with a caret offset (CaptureLine), and when the
// input method changes that string it finds the changed range by comparing the
// two and writes the new characters back into the text elements of the line
// (UpdateEditor).
//
// Qt keeps no text of its own for a widget: the adapter holds the text-service
// side itself (Service*), the line as the input method last made it, with the
// composition (preedit) written in at its place. A QInputMethodEvent becomes a
// new service text and caret (Compose), then OnIMEUpdated pulls the change into
// the editor. The preedit stands in the document while it is composed, and the
// editor underlines it.
//
// A no-break space is the placeholder of an empty line on both sides. GUI
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

class THtmlEditor;
class TElement;

class THtIMEAdapter {
 public:
  // One text element of the captured line.
  struct TLineEntry {
    int32_t Start = 0;   // 1-based position of its text in EditorText
    int32_t Length = 0;  // its visible length; 0 for a line break
    TElement* Element = nullptr;
  };

  explicit THtIMEAdapter(THtmlEditor& AOwner) : FEditor(AOwner) {}

  // Pushes the editor's line and caret to the service.
  void UpdateIME();
  // Pulls a service change into the editor.
  void OnIMEUpdated();
  // Applies IMEText to the element tree.
  void UpdateEditor();
  // EditorText, EditorCaret and TextAttrs from the editor: the caret's line,
  // or with SelectionAsText and a selection the selected text alone.
  void CaptureLine(bool SelectionAsText = true);
  // The comparable form of a text: a lone no-break space is empty, other
  // no-break spaces and line feeds are spaces.
  static String NormalizeIMEText(StringView S);
  // The entry holding the 1-based position Position of EditorText (a boundary
  // belongs to the earlier entry); -1 without entries.
  int32_t EntryAt(int32_t Position) const;
  // The editor caret to IMECaret.
  void CaretFromIME();
  // The offset in EditorText of the caret place before the laid-out position
  // Pos of E; -1 when E has no entry on the captured line.
  int32_t LineOffset(const TElement* E, int32_t Pos) const;

  // One input-method event: Commit replaces ReplaceLength units from
  // ReplaceFrom (relative to the caret) and goes in at the caret, then Preedit
  // is composed there with its cursor at PreeditCursor (-1: at its end). With
  // CaretTo >= 0 (and nothing composed), the caret moves to that offset of the
  // line. A selection is deleted first (one undo state for the composition).
  void Compose(StringView Commit, StringView Preedit, int32_t PreeditCursor, int32_t ReplaceFrom,
               int32_t ReplaceLength, int32_t CaretTo = -1);
  // The composition ends where it stands (the preedit stays as typed text).
  void Reset();
  bool Composing() const { return !MarkedText.empty(); }
  // The line as the input method sees it (without the preedit) and the caret
  // in it.
  String SurroundingText() const;
  int32_t CursorPosition() const;
  // The preedit's range in the line (0-based offset and length).
  int32_t PreeditStart() const { return FPreeditStart; }

  std::vector<TLineEntry> TextAttrs;
  bool FIgnoreNextUpdate = false;
  TPoint IMECaret, EditorCaret;
  String IMEText, EditorText;
  // The service's marked (composed) text after the last notification.
  String MarkedText;

  // The text service: its combined text (the line with the preedit), its
  // caret and its marked text.
  String ServiceText;
  int32_t ServiceCaret = 0;
  String ServiceMarked;

 private:
  // Writes IMEText into the entries of the line (no selection, no line feed).
  void MapChange();
  // The change of the visible range [P, E) of the entries F .. L into
  // Inserted, the new text in a run of its own (marked added under track
  // changes, in the format pending at the caret).
  void MapIntoNewRun(int32_t F, int32_t L, int32_t P, int32_t E, const String& Inserted);
  // Removes a run and the inline elements it leaves empty.
  void RemoveRun(TElement* E);
  // Starts the composition's undo group: one state for what it changes.
  void BeginGroup();
  void EndGroup();
  // Applies the service state built by Compose.
  void Notify();
  // The caret's index within its element's laid-out characters.
  void KeepCaretInRange();

  THtmlEditor& FEditor;
  int32_t FPreeditStart = 0;
  bool FGroup = false;
};

}  // namespace ht
