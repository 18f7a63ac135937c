// The formula model: MathML text as a tree of typed elements, one class per
// kind of construct, under a document that measures and paints the whole.
//
// Every node of a formula tree is made through MathElementClasses (filled by
// RegisterMathElements at start-up); a tag without an entry becomes a plain
// TMathElement, which lays its children out as a row. Tags are looked up with
// their ASCII capitals lower-cased, but every later comparison of tag names is
// exact (a "MUNDEROVER" has the msubsup class and lays out as msubsup).
//
// Geometry is in 32-bit float pixels. An element's box is its content box
// (InnerWidth x InnerHeight) with horizontal margins; OuterRect places it in
// the content coordinates of its parent. Ascent is the distance from the top of
// the box to its baseline, Center the distance to its math axis.
//
// Measuring (math_layout.cpp) goes from the document down; every structure
// reads what the layout rules of its class say and places its children.
// Drawing (math_draw.cpp) reads the results only. Formulas nested deeper than
// MathMaxDepth lay out the deeper content as one placeholder square.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/canvas.h"
#include "core/base/geometry.h"
#include "core/html/element_classes.h"
#include "core/xml_json/xml_node.h"
#include "css/css_enums.h"

namespace ht {

class THtFont;
class THtFontCollection;
class THtCanvasClass;
class THtCanvas;
class THtPen;
class TMathDocument;

// Elements deeper than this (the document is level 0) are one placeholder square.
inline constexpr int32_t MathMaxDepth = 256;
// An mtable lays out at most this many rows, and at most this many cells a row.
inline constexpr int32_t MathMaxTableLines = 1000;
// The smallest font a script is given, in pixels.
inline constexpr float MathMinScriptSize = 8;

// What the measuring calls pass down (by value).
struct TMathCalcContext {
  const THtCanvasClass* CanvasClass = nullptr;
  // The fonts the formula takes its fonts from (the canvas class's shared
  // collection, or the one the owner gives).
  THtFontCollection* Fonts = nullptr;
  THtFont* Font = nullptr;
  float X = 0, Y = 0;
  // The nesting level of the element being measured.
  int32_t Depth = 0;
};

// What the drawing calls pass down: the canvas and the origin of the parent's
// content box on it.
struct TMathPaintContext {
  THtCanvas* Canvas = nullptr;
  float CX = 0, CY = 0;
};

// The caret position and its pixel geometry (the geometry written by an editor).
struct TMathCaret {
  class TMathElement* Element = nullptr;
  int32_t X = 0, Y = 0;
  int32_t CharPos = 0;
  int32_t Height = 0;
};

class TMathElement : public THtXMLNode {
  HT_NODE_CLASS(TMathElement);

 public:
  TMathElement() noexcept;
  ~TMathElement() override;

  // --- fields
  // The font of the last measuring; null before it.
  THtFont* Font = nullptr;
  const THtCanvasClass* CanvasClass = nullptr;
  float InnerWidth = 0, InnerHeight = 0;
  float Ascent = 0;
  float Center = 0;
  float MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
  TRectF OuterRect;
  TVAlign VAlign = TVAlign::vaBaseLine;
  bool Separate = false;
  // The element lies past MathMaxDepth: measured and drawn as one placeholder
  // square, its children untouched.
  bool DepthCut = false;

  // --- tree
  // The class registered in MathElementClasses for the tag.
  THtNodeClass GetElementClass(StringView Tag, THtNode* ARoot) override;
  TMathDocument* Document() const;
  TMathElement* Parent() const noexcept;
  // The child at Index (0-based), or null.
  TMathElement* GetElement(int32_t Index) const;
  bool Focused() const;

  // --- model
  virtual bool IsText() const { return false; }
  virtual bool IsSequence() const { return false; }
  virtual bool HasStartStop() const { return false; }
  virtual bool HasEndStop() const { return false; }
  virtual int32_t CharCount() const { return 0; }
  // The characters the element shows: empty but for tokens.
  virtual String Text() const { return String(); }

  // --- caret and editing (math_caret.cpp)
  // A caret position is (element, CharPos): in a text element (tokens, empty
  // rows, ph) CharPos 1 .. CharCount + 1 lies before character CharPos; in any
  // other element 1 is its start stop and 2 its end stop. Positions run in
  // document order: an element's start stop, its children, its end stop.
  // The neighbouring position; E is null when there is none. Stepping right
  // from a child of a row into the next text child skips that child's first
  // position, which shows at the place of the previous child's end.
  void GetNextCaretPos(TMathElement*& E, int32_t& CharPos) const;
  void GetPreviousCaretPos(TMathElement*& E, int32_t& CharPos) const;
  // The last position inside the element.
  void LastCaretPos(TMathElement*& E, int32_t& CharPos) const;
  // The linear index of the position (this, CharPos) in the whole formula.
  int32_t AbsolutePosition(int32_t CharPos) const;
  // The position under a point given in the parent's content coordinates.
  virtual bool HitTest(float X, float Y, TMathElement*& Target, int32_t& CharPos);
  // The caret rectangle before position Index, in document coordinates.
  virtual TRectF CharRect(int32_t Index) const;
  // R moved from this element's content box to the document's.
  TRectF ToDocumentRect(TRectF R) const;
  // Typing S at CharPos; every typed character ends in an "mi".
  virtual void InsertString(StringView S, int32_t CharPos);
  // Inserts the MathML snippet S (a wrapper element whose content is inserted;
  // text without "<" is typed) at CharPos and places the caret.
  void InsertMath(StringView S, int32_t CharPos);
  // Delete and Backspace at CharPos.
  virtual void DeleteForward(int32_t CharPos);
  virtual void DeleteBackward(int32_t CharPos);
  bool CanFocus() const;

  // --- layout (math_layout.cpp)
  // The font of a token: Size 0 is the context font's rounded height, an empty
  // Family the context font's family; the "style" attribute may change them.
  virtual THtFont* MakeFont(const TMathCalcContext& Context, THtFontStyles Style, StringView Family,
                            float Size);
  // Stores font and canvas class, lays out, and puts OuterRect at (0, Context.Y).
  virtual void Measure(const TMathCalcContext& Context);
  virtual void Layout(TMathCalcContext& Context);
  virtual float ScriptScale() const;

  float OuterWidth() const noexcept { return InnerWidth + MarginLeft + MarginRight; }
  // OuterRect in the coordinates of the formula's origin (where Paint puts the
  // document's content box).
  TRectF FormulaRect() const;
  // Font height / 10.
  float StrokeUnit() const;
  // Measures children First..Last as one row and takes the row's metrics.
  void MeasureRow(const TMathCalcContext& Context, int32_t First, int32_t Last);
  // Places children First..Last from Context.X on, advancing Context.X.
  void ArrangeRow(TMathCalcContext& Context, int32_t First, int32_t Last);
  // Moves this (a child) so that its baseline is at A (or its axis at C), and
  // centres it in W when W is wider than it.
  void AlignIn(float A, float C, float W);
  // Moves the children down so that none sticks out above (at least by M), and
  // grows the box so that none sticks out below.
  void FitChildren(float M);

  // --- drawing (math_draw.cpp)
  virtual void Draw(const TMathPaintContext& Context);
  void DrawFocus(const TMathPaintContext& Context);
  void DrawHLine(const TMathPaintContext& Context, float X, float Y, float Right);
  void DrawLeftArrow(const TMathPaintContext& Context, float X, float Y, float Right, bool Harpoon);
  void DrawRightArrow(const TMathPaintContext& Context, float X, float Y, float Right,
                      bool Harpoon);
  void DrawOpenFence(const TMathPaintContext& Context, float Offset, Char C);
  void DrawCloseFence(const TMathPaintContext& Context, float Offset, Char C);
  void DrawTopBrace(const TMathPaintContext& Context, float X, float Width, Char C);
  void DrawBottomBrace(const TMathPaintContext& Context, float X, float Width, Char C);

 protected:
  // A horizontal brace of character Brace (Dir -1 opens downward: over the
  // content; 1 upward: under it).
  void DrawBrace(const TMathPaintContext& Context, float X, float Width, Char C, Char Brace,
                 float Dir);
  // The content context of this element's children.
  TMathPaintContext ContentContext(const TMathPaintContext& Context) const;
  // The focus background, then every child with the content context.
  void DrawChildren(const TMathPaintContext& Context);
  // A pen of the document colour (width 1); the caller frees it.
  std::unique_ptr<THtPen> MakePen(const TMathPaintContext& Context) const;
  uint32_t DocumentColor() const;
  // The empty-row square: H x H, the font's ascent.
  void LayoutPlaceholder();
  // A row layout over every child.
  void LayoutRow(TMathCalcContext& Context);
  // mover and munder: the base as a row and the script in the script font (a
  // third of its height when it is FlatMark, "~", "-" or AccentAttr is "true"),
  // the width of both and their heights; false, with the base measured alone,
  // without a script.
  bool LayoutBaseAndScript(TMathCalcContext& Context, StringView FlatMark, StringView AccentAttr);
  // The font a script gets: the context font's family at Size, no style.
  static THtFont* ScriptFont(const TMathCalcContext& Context, float Size);
  // The context's font height.
  static float FontHeight(const TMathCalcContext& Context);
};

// mrow, mtd: a row; without children the placeholder of the model.
class TMathMrowElement : public TMathElement {
  HT_NODE_CLASS(TMathMrowElement);

 public:
  TMathMrowElement() noexcept;
  bool IsText() const override { return Count() == 0; }
  bool IsSequence() const override { return true; }
  bool HasStartStop() const override;
  bool HasEndStop() const override;
  TRectF CharRect(int32_t Index) const override;
  void InsertString(StringView S, int32_t CharPos) override;
  void DeleteForward(int32_t CharPos) override;
  void DeleteBackward(int32_t CharPos) override;
  void Layout(TMathCalcContext& Context) override;
  void Draw(const TMathPaintContext& Context) override;

 protected:
  // The dotted square of an empty row.
  void DrawEmptyBox(const TMathPaintContext& Context);
};

class TMathMEncloseElement : public TMathMrowElement {
  HT_NODE_CLASS(TMathMEncloseElement);

 public:
  void Draw(const TMathPaintContext& Context) override;
};

// mtext, mi, mn, mo, mspace, ms.
class TMathTextElement : public TMathElement {
  HT_NODE_CLASS(TMathTextElement);

 public:
  bool IsText() const override { return true; }
  int32_t CharCount() const override { return int32_t(Text().size()); }
  // The node's text (own content and text children), CR and LF as spaces,
  // trailing white space removed.
  String Text() const override;
  // The token shows Value: the own content becomes it, text children go.
  void SetText(StringView Value);
  bool HitTest(float X, float Y, TMathElement*& Target, int32_t& CharPos) override;
  TRectF CharRect(int32_t Index) const override;
  void InsertString(StringView S, int32_t CharPos) override;
  void DeleteForward(int32_t CharPos) override;
  void DeleteBackward(int32_t CharPos) override;
  void Layout(TMathCalcContext& Context) override;
  void Draw(const TMathPaintContext& Context) override;
};

// ph: a box of one character position.
class TMathPlaceholderElement : public TMathElement {
  HT_NODE_CLASS(TMathPlaceholderElement);

 public:
  bool IsText() const override { return true; }
  int32_t CharCount() const override { return 1; }
  TRectF CharRect(int32_t Index) const override;
  void Layout(TMathCalcContext& Context) override;
  void Draw(const TMathPaintContext& Context) override;
};

class TMathSupElement : public TMathElement {
  HT_NODE_CLASS(TMathSupElement);

 public:
  bool HasStartStop() const override { return true; }
  void Layout(TMathCalcContext& Context) override;
  float ScriptScale() const override;
  // True while the base is measured.
  bool FInMain = false;
};

class TMathSubElement : public TMathElement {
  HT_NODE_CLASS(TMathSubElement);

 public:
  bool HasStartStop() const override { return true; }
  void Layout(TMathCalcContext& Context) override;
  float ScriptScale() const override;
};

// msubsup, munderover.
class TMathSubSupElement : public TMathElement {
  HT_NODE_CLASS(TMathSubSupElement);

 public:
  void Layout(TMathCalcContext& Context) override;
  float ScriptScale() const override;
};

class TMathMultiScriptsElement : public TMathElement {
  HT_NODE_CLASS(TMathMultiScriptsElement);

 public:
  bool HasStartStop() const override;
  void InsertString(StringView S, int32_t CharPos) override;
  void Layout(TMathCalcContext& Context) override;
};

class TMathOverElement : public TMathElement {
  HT_NODE_CLASS(TMathOverElement);

 public:
  void Layout(TMathCalcContext& Context) override;
  void Draw(const TMathPaintContext& Context) override;
};

class TMathUnderElement : public TMathElement {
  HT_NODE_CLASS(TMathUnderElement);

 public:
  void Layout(TMathCalcContext& Context) override;
  void Draw(const TMathPaintContext& Context) override;
};

class TMathFracElement : public TMathElement {
  HT_NODE_CLASS(TMathFracElement);

 public:
  bool HasStartStop() const override;
  // Fewer than two children: a row.
  void Layout(TMathCalcContext& Context) override;
  void Draw(const TMathPaintContext& Context) override;
};

class TMathSqrtElement : public TMathElement {
  HT_NODE_CLASS(TMathSqrtElement);

 public:
  bool IsSequence() const override { return true; }
  bool HasStartStop() const override { return true; }
  void Layout(TMathCalcContext& Context) override;
  void Draw(const TMathPaintContext& Context) override;
  void DrawRadical(const TMathPaintContext& Context, float XOffset);
};

class TMathRootElement : public TMathSqrtElement {
  HT_NODE_CLASS(TMathRootElement);

 public:
  // Fewer than two children: a row.
  void Layout(TMathCalcContext& Context) override;
  void Draw(const TMathPaintContext& Context) override;
};

class TMathTableElement : public TMathElement {
  HT_NODE_CLASS(TMathTableElement);

 public:
  TMathTableElement() noexcept;
  void Layout(TMathCalcContext& Context) override;
  // The widest cell per column, rebuilt at every measuring.
  std::vector<float> ColWidths;
  float CellSpacing = 2;
};

class TMathFencedElement : public TMathElement {
  HT_NODE_CLASS(TMathFencedElement);

 public:
  bool IsSequence() const override { return true; }
  void Layout(TMathCalcContext& Context) override;
  void Draw(const TMathPaintContext& Context) override;
};

// The root of a formula: built from MathML text, measured by Calc, painted
// by Paint.
class TMathDocument : public TMathMrowElement {
  HT_NODE_CLASS(TMathDocument);

 public:
  // An empty document (no tag, nothing to measure but one square).
  TMathDocument() noexcept;
  // The formula of Text: the first element of the text becomes the document
  // (its tag and attributes), every child is made through MathElementClasses.
  // Text that does not parse keeps the tree read up to the fault.
  explicit TMathDocument(String Text);

  bool IsSequence() const override { return true; }

  // Measures the formula with fonts of CanvasClass (Fonts when given, else the
  // class's shared collection, else one of the document's own): "Arial" of
  // InitialFontSize.
  void Calc(const THtCanvasClass* ACanvasClass, THtFontCollection* Fonts = nullptr);
  // Calc with the class and fonts of the last Calc.
  void Recalc();
  // Draws the formula centred in R; FLeftOffset and FTopOffset are where its
  // origin went. Nothing happens before the first Calc.
  void Paint(THtCanvas* ACanvas, const TRectF& R);

  THtCanvas* Canvas() const noexcept { return FCanvas; }
  TMathElement* Current() const noexcept { return Caret.Element; }
  // Sets the caret element and derives the focus element from it: an element
  // that is neither Separate nor has a start stop hands the focus to its
  // parent (and on to the grandparent when the parent is no sequence and
  // neither); the document itself is never the focus.
  void SetCurrent(TMathElement* Value) noexcept;

  // --- caret and editing (math_caret.cpp); without a current element the
  // operations on the caret do nothing.
  void CaretStart();
  void CaretEnd();
  bool CaretNext() { return CaretStep(true); }
  bool CaretPrevious() { return CaretStep(false); }
  void CarettoStartOf(TMathElement* M);
  void CarettoEndOf(TMathElement* M);
  // The caret into the first empty "mrow" of M and its descendants.
  bool CarettoFirstPlaceholder(TMathElement* M);
  // The caret as one number (0 without caret), which puts the caret back at
  // the same place in the same formula rebuilt from its text.
  int32_t AbsoluteCaretPosition() const;
  void SetAbsoluteCaretPosition(int32_t N);
  // A click at (X, Y) in the formula's coordinates: the position under it; an
  // element without caret stops hands the caret to the next element in
  // document order that is text or has a start stop. False when nothing took
  // the caret.
  bool Click(float X, float Y);
  void AddString(StringView S);
  void DeleteCurrentChar();
  void DeletePreviousChar();
  // Removes E (a descendant) after moving the caret out of it.
  void DeleteElement(TMathElement* E);
  // Replaces E by an empty "mrow" (nothing for an "mrow").
  void ReplaceWithPlaceholder(TMathElement* E);
  // The caret element lies in this tree and CharPos in its range.
  bool CaretSound() const;
  // The MathML text of the formula.
  String MathML() const { return Code(); }

  THtCanvas* FCanvas = nullptr;
  int32_t FLeftOffset = 0, FTopOffset = 0;
  TMathElement* FocusedElement = nullptr;
  TMathCaret Caret;
  int32_t InitialFontSize = 26;
  uint32_t Color = 0;
  bool EditorMode = false;

 private:
  // The caret one position on (or back); false when there is none.
  bool CaretStep(bool Forward);
  void ResetOwnFields() noexcept;
  const THtCanvasClass* FCalcClass = nullptr;
  THtFontCollection* FCalcFonts = nullptr;
  std::unique_ptr<THtFontCollection> FOwnFonts;
};

// --- the registry of formula classes

// The formula classes by tag; null before RegisterMathElements and after
// FreeMathElements.
TElementClasses* MathElementClasses();
// Creates the registry when it does not exist and registers the formula tags.
void RegisterMathElements();
// Stores the class under the lower-cased tag (the registry is created first
// when needed).
void RegisterMathElement(StringView Tag, THtNodeClass ElementClass);
void FreeMathElements();
// The class the registry gives for Tag (TMathElement without a registry).
THtNodeClass MathElementClassOf(StringView Tag);

}  // namespace ht
