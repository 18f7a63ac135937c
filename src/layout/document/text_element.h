// Text runs of the element tree: TTextElement is the element of a run of text
// (the empty tag) and of a line break ("br"). Its runs are cut into measured
// line blocks and handed to the container's flow (text_element.cpp), and painted
// with their decorations (text_element_paint.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "canvas/text_runs.h"
#include "css/css_enums.h"
#include "layout/document/element.h"

namespace ht {

class TFlow;
class THtLineBlock;

// A text run of the tree (the empty tag) and a line break ("br").
class TTextElement : public TElement {
  HT_NODE_CLASS(TTextElement);

 public:
  TTextElement() noexcept;
  ~TTextElement() override;
  // Once laid out, from the runs: the first run's Start, and the last run's
  // last character (within the content's length in text positions); 0 without runs. Before the
  // first box building, 1 and the content's length (0 and 0 when empty).
  int32_t FirstChar() const override;
  int32_t LastChar() const override;
  // The same over the runs that are not hidden; 0 when there are none.
  int32_t FirstVisibleChar() const;
  int32_t LastVisibleChar() const;
  // The selected part of the text, unescaped: all of it when the element is fully
  // selected; empty outside the selection.
  String SelectedHTMLText() const;

  // --- text and runs
  // A forced line break ("br", or marked efLineBreak).
  bool IsForcedBreak() const;
  // The run's content is a template expression: its parent is "xtemplate".
  bool IsTemplateParam() const { return Parent() && Parent()->Tag() == u"xtemplate"; }
  // The characters the runs, the caret and the selection count in, before
  // text-transform (which may lengthen them: see ContentPos): the text a
  // template expression is shown with (what the document's template callback
  // answered when the text was laid out), else the content.
  StringView ShownText() const { return ShowsParam ? Text() : Content().View(); }
  // The length of ShownText in text positions: longer where text-transform
  // made one character several ("ß" upper-cased is "SS").
  int32_t ShownLength() const;
  void SetContent(StringView Value) override;
  // Content typed by an editor: under white-space other than pre and pre-wrap,
  // spaces that collapsing would swallow become no-break spaces (a leading one
  // next to a block or at a line start, a trailing one next to a block, one of
  // each pair of spaces).
  void SetAndPrepareContent(StringView S);
  // "\r\n" for a forced line break, else the visible text once laid out (the
  // content before, or the text a template expression shows); under
  // white-space normal line feeds become spaces.
  String GetInnerText() override;
  String GetRawInnerText() override;
  bool HasCustomWriters() const noexcept override { return true; }
  // "<br/>" for a forced line break without attributes.
  void FastInnerHTML(TFastString& FS) override;
  // Characters the element adds to the running text: 2 for a forced line
  // break, else its visible length.
  int32_t AbsolutePositionDelta() const override;
  // Prepares the text, measures it and appends its runs to Flow.
  void CalcBoxes(TFlow* Flow) override;
  bool CalcLayout() override { return FirstRun() != nullptr; }
  // Makes Font current (remeasuring the runs when needed); true when a new
  // font was taken.
  bool ApplyFont();
  // The element's line height in pixels (never below the font's).
  float LineHeight() const;
  // Width of Alength characters of s from the 1-based AFirstChar (-1: to the
  // end); 0 for an empty string, no length or a font of size 0.
  float TextWidth(StringView s, int32_t AFirstChar, int32_t Alength) const;
  // The font's kerning between A and the B after it, as the element's text is
  // measured (0 without a font or a canvas).
  float PairKerning(Char A, Char B) const;
  // The font's kerning between the last character of the element's run Own and
  // the first of the run First of Next, the text after it on the line: the
  // earlier run's advance takes it where browsers shape both texts as one
  // piece (one font and spacing; between them only the boxes of inline
  // elements without margin, border or padding on that side, on the baseline
  // and not isolated by direction). 0 elsewhere.
  float KerningAcross(const THtLineBlock& Own, const TTextElement& Next,
                      const THtLineBlock& First) const;
  THtLineBlock* LastRun() const override;
  THtLineBlock* LastVisibleRun() const override;
  // The last run whose Start <= CharIndex (the first run when before all).
  THtLineBlock* CharBlock(int32_t CharIndex) const;
  int32_t VisibleLength() const;
  // The characters of the content (or of the text a template expression
  // shows) that runs which are not hidden cover: what an editor edits, before
  // text-transform.
  String VisibleText() const;
  // The position in VisibleText of the caret before the text position
  // ACharIndex (1-based; past the end, its length + 1). VisibleCharIndex
  // unless text-transform changed the text's length.
  int32_t VisibleContentIndex(int32_t ACharIndex) const;
  // Text and the content (or the text a template expression shows) count the
  // same characters unless text-transform changed the length ("ß" upper-cased
  // is "SS"). ContentPos is the content position (1-based) of the caret before
  // the text position TextPos: a position inside what one character became
  // counts as after it. TextPos is the text position where what the content
  // position ContentPos became starts. Both go on one to one past the end.
  int32_t ContentPos(int32_t TextPos) const;
  int32_t TextPos(int32_t ContentPos) const;
  // A caret can stand before the text position Pos: not between the halves of
  // a pair, not before an Arabic combining mark, not inside what one character
  // of the content became under text-transform.
  bool IsCaretStop(int32_t Pos) const;
  // Index in LineBlocks of CharBlock(n), moved back over hidden runs.
  int32_t CharBlockIndex(int32_t n) const;
  // The text position of the AVisibleIndex-th visible character (1-based;
  // hidden runs skipped); the length of Text + 1 past the end.
  int32_t CharIndex(int32_t AVisibleIndex) const;
  // The same walk over the runs' visible lengths; LastVisibleChar + 1 past the end.
  int32_t CharIndexOfVisible(int32_t a) const;
  // The visible position (1-based) of a text position; past the end, the
  // visible length + 1.
  int32_t VisibleCharIndex(int32_t ACharIndex) const;
  // The rectangle of the element's runs on its Line-th line (from StartLine);
  // all zero when it has none there.
  TRectF Rects(int32_t Line) const override;
  // The caret position in run LB nearest to the point (element coordinates):
  // never inside a surrogate pair or before an Arabic combining mark.
  int32_t NearestSpace(float X, float Y, THtLineBlock* LB) const;
  // The character (1-based) under a point in the coordinates of the element's
  // runs: on the first of its lines whose rectangle holds the point, the
  // characters from that line's first run are measured until they reach the
  // point; 0 when no line holds it.
  int32_t CharAtPoint(float X, float Y) const;
  // The line (counted from StartLine) whose rectangle holds the rounded point;
  // -1 when none does.
  int32_t LineAt(float X, float Y) const;
  // The place of the character CharIndex in the document's running text: the
  // element's AbsoluteLinePosition, the visible lengths of the runs before the
  // one holding it, and its offset in that run.
  int32_t AbsoluteCharPosition(int32_t CharIndex) const;
  // The document point (top of the run) of the caret before CharIndex; with
  // AfterPrevious an index that starts a run is shown at the end of the run
  // before it. X is -1 when the element has no visible run.
  TPointF CharPoint(int32_t CharIndex, bool AfterPrevious) const override;
  // Cuts LB where Offset pixels of it end (not for a run of under 2 characters
  // or narrower than 8 pixels); the second part, or LB when nothing was cut.
  THtLineBlock* SplitBlock(THtLineBlock* LB, float Offset);
  // Cuts LB after CharPos characters; LB when CharPos is 0 or less, or when it
  // leaves nothing for the second part.
  THtLineBlock* SplitBlockAtChar(THtLineBlock* LB, int32_t CharPos);

  // The laid-out text: the content (or the text a template expression shows)
  // after text-transform. It is the content itself unless it differs from it
  // (a template expression, a transform that changed a character, or content
  // set since the runs were made, which keep reading the text they were cut from
  // until the text is prepared again).
  StringView Text() const noexcept {
    if (FExtras && FExtras->OwnText) return *FExtras->OwnText;
    return FShowsLineFeed ? StringView(u"\n", 1) : Content().View();
  }
  // --- drawing and selection
  // Draws the element's runs in the layer DI.ZIndex (offset by DI.CX, DI.CY).
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  // Draws one run at the flow's drawing offset (PenX, PenY).
  void DrawRun(TFlow* Flow, THtLineBlock* LB, const THtDrawInfo& DI) override;
  // Draws the run LB in R (surface coordinates): search matches, selection,
  // text (with its shadow), spelling mark.
  void DT(THtLineBlock* LB, TFlow* Flow, const TRectF& R, const THtDrawInfo& DI);
  // ApplyFont, then with ApplyColor the drawing colours, opacity COpacity,
  // decoration and font style from the style.
  bool ApplyFont(float COpacity, bool ApplyColor);
  // The parts of a drawn run R of LB: the matches of the document's
  // HighlightText, the selected range (alpha $40 of the binding's highlight
  // colour), the wavy red line under a misspelt run.
  void DrawHighlight(THtLineBlock* LB, TFlow* Flow, const TRectF& R);
  void DrawSelection(THtLineBlock* LB, TFlow* Flow, const TRectF& R);
  void DrawSpelling(THtLineBlock* LB, const TRectF& R);
  // The left and right edge (offsets in R) of the selected part of LB; false
  // when the run holds no selected character.
  bool SelectionEdges(THtLineBlock* LB, float RunWidth, float& X1, float& X2) const;
  // The touch marker of the selection's start (IsStart) or end at the caret
  // rectangle R (caret x and y, 10 wide, the font size high): with Magnifier
  // the magnifier, then the handle below R and a line up to the caret; the
  // handle's place goes to the selection (LeftPoint, RightPoint).
  void DrawSelectionMarker(const TRectF& R, bool IsStart, bool Magnifier);
  // The bubble above R showing the caret's line again at 1.5 times its size.
  void DrawMagnifier(const TRectF& R, bool IsStart);
  // The selected characters From .. To of the element's text of Length
  // characters; false when the element is not in the document's selection.
  bool SelectedRange(int32_t Length, int32_t& From, int32_t& To) const;
  // Nothing but spaces, tabs, line feeds and carriage returns.
  static bool IsBlank(StringView S);
  // InSelection, SelStart and SelEnd from the document's selection (cleared
  // when selection is off or has no two ends).
  void UpdatePositions();
  void GetSelectionRange();
  // The selected part as plain text (no-break spaces as spaces; line feeds too
  // under white-space normal); empty outside the selection.
  String SelectedText();
  // A part of the element is selected: SelStart .. SelEnd (1-based, inclusive),
  // as UpdatePositions last found.
  bool InSelection() const noexcept { return FExtras && FExtras->InSelection; }
  int32_t SelStart() const noexcept { return FExtras ? FExtras->SelStart : 0; }
  int32_t SelEnd() const noexcept { return FExtras ? FExtras->SelEnd : 0; }

  // --- state, ordered to leave no holes: a text element is made for every cell
  // of a table.
  // Text holds what the template callback answered for the content.
  bool ShowsParam : 1 = false;
  bool Empty : 1 = true;
  bool TextPrepared : 1 = false;
  bool LeftIsBlock : 1 = false;
  bool RightIsBlock : 1 = false;
  bool NearBlock : 1 = false;

 private:
  // The runs were cut once (TextRuns is not the empty list of a text never laid out).
  bool FRunsMade : 1 = false;
  // The text of a forced line break is a line feed, whatever the content.
  bool FShowsLineFeed : 1 = false;
  // The text-transform the text was prepared under.
  TCSSTextTransform FPreparedTransform = TCSSTextTransform::cttNone;

 public:
  // The values of the text style a text sets: the spacings and direction it is
  // measured with, the colours and opacity it is drawn in. The other fields of
  // a THtTextStyle keep their defaults for text, so only these are held (a text
  // element is made for every cell of a table).
  struct TTextValues {
    float WordSpacing = 0, LetterSpacing = 0;
    float Opacity = 1;
    uint32_t Color = 0, DecorationColor = 0;
    TCSSTextOverflow Overflow = TCSSTextOverflow::toClip;
    TCSSTextDecorationStyle DecorationStyle = TCSSTextDecorationStyle::tsSolid;
    bool RTL = false;
    // The whole text style for the canvas.
    THtTextStyle Full() const {
      THtTextStyle ts;
      ts.WordSpacing = WordSpacing;
      ts.LetterSpacing = LetterSpacing;
      ts.Opacity = Opacity;
      ts.Color = Color;
      ts.DecorationColor = DecorationColor;
      ts.Overflow = Overflow;
      ts.DecorationStyle = DecorationStyle;
      ts.RTL = RTL;
      return ts;
    }
  } TextStyle;
  int32_t FirstRunIndex = 0, LastRunIndex = -1;

 private:
  // Under capitalize, the character before the text it was prepared with.
  char32_t FPreparedBefore = 0;

 public:
  THtFont* Font = nullptr;
  THtTextRuns TextRuns;

 private:
  // What a text in a table cell never needs, made on first write: the selected
  // part and a laid-out text that is not the content.
  struct TTextExtras {
    bool InSelection = false;
    int32_t SelStart = 0, SelEnd = 0;
    // The laid-out text where it is not the content (see Text).
    std::optional<String> OwnText;
    // Only where text-transform changed the length: for each character of Text,
    // the index (0-based) of the character of the content it came from, then the
    // content's length (see UnicodeUpper); empty otherwise.
    std::vector<int32_t> Source;
  };
  std::unique_ptr<TTextExtras> FExtras;

  TTextExtras& Extras();
  // Text is not the content.
  bool HasOwnText() const noexcept { return FShowsLineFeed || (FExtras && FExtras->OwnText); }
  void SetOwnText(String S);
  // Text is the content again, and positions map one to one.
  void DropOwnText() noexcept;
  // The positions a transform moved (see TTextExtras::Source); null when they
  // map one to one.
  const std::vector<int32_t>* Source() const noexcept {
    return FExtras && !FExtras->Source.empty() ? &FExtras->Source : nullptr;
  }
  void PrepareText();
  // The text the document's template callback shows for a template
  // expression; empty when there is none to ask or it answers nothing.
  String TemplateText() const;
  void MeasureRuns();
  void MeasureSpaces();
  void CreateBlocks(TFlow* Flow);
  THtLineBlock* CutBlock(THtLineBlock* LB, int32_t A, float W);
  float FontScale() const;
};

}  // namespace ht
