// The content-stream interpreter: reads the tokens of one content stream,
// gathers the operands before each operator and dispatches the operator through
// a process-wide table of handlers, keeping the graphics state, the current path
// and the clip path; handlers hand their drawing to the page output.
//
// Outside data: an unknown operator is dropped with its operands, an operator
// short of operands is skipped, an operand that should be a number and is not
// reads 0, at most 65,536 operands wait for an operator (older ones are dropped),
// nested interpreters (forms, patterns, Type 3 glyphs) stop 32 deep, a form is
// not entered again while it is being drawn, at most 256 states are saved (a q
// past that is ignored with its Q), and one page runs at most
// TPDFOutput::MaxOperators operators and writes at most TPDFOutput::MaxChars
// characters: past either the page raises EPDFPageBudget (what came before stays
// in the page output).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/matrix.h"
#include "canvas/path.h"
#include "core/base/string.h"
#include "pdf/content/pdf_cmap.h"
#include "pdf/content/pdf_graphics_state.h"
#include "pdf/syntax/pdf_tokenizer.h"

namespace ht {

class TPDFDocument;
class TPDFPage;
class TPDFDictionary;
class TPDFObject;
class TPDFOutput;
class TPDFProcessor;
class TPDFStreamObject;
class THtColorSpace;

struct TCommandRec {
  std::string Name;
  void (TPDFProcessor::*Handler)() = nullptr;
};

class TPDFProcessor {
 public:
  // Most operand tokens kept before an operator.
  static constexpr int MaxOperands = 65536;
  // Deepest nesting of processors; deeper streams are not run.
  static constexpr int MaxNesting = 32;
  // Most states saved by q at once; a q past it is ignored, and so is its Q.
  static constexpr int MaxStateDepth = 256;

  TPDFProcessor(std::string Data, TPDFPage* APage, TPDFDictionary* AResources, TPDFOutput* AOutput);
  TPDFProcessor(const TPDFProcessor&) = delete;
  TPDFProcessor& operator=(const TPDFProcessor&) = delete;
  ~TPDFProcessor();

  void Run(const THtMatrixData& Matrix);

  // The operator table, built on first use (name -> handler, by operator code).
  static const TCommandRec* FindOperator(uint32_t Code);
  static int32_t OperatorCount();

  // Operand access: N-th operand back from the operator (1 the last); false when
  // there are fewer operands.
  bool HasOperands(int N) const { return Tokenizer.TokenCount - 1 >= N; }
  TPDFToken& Operand(int N) { return Tokenizer.Token(-N); }
  // The number an operand holds; 0 for a token that is no number.
  double Num(int N);
  std::string Name(int N);

  void PushState();
  void PopState();
  void PushTextState();

  std::unique_ptr<TPDFStateStack> StateStack;
  std::vector<TPointF> ControlPoints = std::vector<TPointF>(3);
  std::string LastFontName;
  // The decoded text of the showing operator being run.
  TPDFLine Line;
  float GlyphWidth = 0;
  bool StyleChanged = false;
  bool InPattern = false;
  TPDFTokenizer Tokenizer;
  std::unique_ptr<TPDFState> State;
  TPDFDocument* Document;
  TPDFPage* Page;
  TPDFDictionary* Resources;
  TPDFObject* FontResources = nullptr;
  TPDFOutput* Output;
  THtCustomPath Path;
  THtCustomPath ClipPath;
  // Nesting level of this processor: 0 for a page, parent's + 1 for nested ones.
  int32_t Depth = 0;
  // The processor that runs this one (a form's, pattern's or glyph's), and the form
  // or pattern stream this one runs (nullptr for pages and glyphs).
  const TPDFProcessor* Parent = nullptr;
  const TPDFStreamObject* FormStream = nullptr;
  // q operators ignored past MaxStateDepth, whose Q are ignored too.
  int32_t IgnoredSaves = 0;
  // Counts one operator against the page's budget; raises EPDFPageBudget past it
  // (or past the page's output budget).
  void CountOperator(int64_t Cost = 1);
  // A clip operator waits for the path-ending operator.
  bool ClipPending = false;

  // Handlers.
  void DoSave() { PushState(); }
  void DoRestore() { PopState(); }
  void DoConcat();
  void DoExtGState();
  void DoNothing() {}
  // Path construction.
  void DoMoveTo();
  void DoLineTo();
  void DoCurveTo();
  void DoCurveToV();
  void DoCurveToY();
  void DoClosePath();
  void DoRectangle();
  // Painting: the path ends; a pending clip takes effect.
  void DoEndPath();
  void DoFill();
  void DoFillEvenOdd();
  void DoStroke();
  void DoFillStroke();
  void DoFillStrokeEvenOdd();
  void DoCloseStroke();
  void DoCloseFillStroke();
  void DoCloseFillStrokeEvenOdd();
  // W and W*: the clip rule is not kept (clips stay even-odd).
  void DoClip();
  // Text state, positioning and showing.
  void DoFont();
  void DoCharSpacing();
  void DoWordSpacing();
  void DoHorizScaling();
  void DoLeading();
  void DoRenderMode();
  void DoBeginText();
  void DoMoveText();
  void DoMoveTextLeading();
  void DoTextMatrix();
  void DoNextLine();
  void DoShowText();
  void DoNextLineShowText();
  void DoSpacingShowText();
  void DoGlyphWidth();
  void DoGlyphWidthBox();

  // T*: the next line, LineOffset below the line start.
  void NextLine();
  // Tj and TJ: the history's strings decoded through the font, its numbers as adjustments.
  void ShowText();
  void ShowTextSVG();
  void ShowTextPlain();
  void ShowType3Text();
  // The class of the run's style (size, family, fill, weight, slant).
  String IndexRunStyle(float Scale);
  // The classes IndexRunStyle gave, by what their styles are made of: a page's few
  // styles come back at every change of font or colour.
  struct TRunStyleClass {
    const TPDFFont* Font;
    double Size;
    uint64_t Fill;  // the fill colour, or 1 << 32 for text that paints nothing
    String ClassName;
  };
  std::vector<TRunStyleClass> RunStyleClasses;
  // Text mode: only text operators, written as plain text into the output's Text.
  void RunTextOnly();
  void SkipInlineImage();
  // Colour: the device shortcuts, the colour-space operators and their colours.
  void DoFillRGB();

  void DoStrokeRGB();
  void DoFillGray();
  void DoStrokeGray();
  void DoFillCMYK();
  void DoStrokeCMYK();
  void DoFillColor();
  void DoStrokeColor();
  void DoFillSpace();
  void DoStrokeSpace();
  void DoLineWidth();
  void DoDash();

  // The stroke colour of the operands through the stroking space (or, without
  // one, the space their count gives: 3 RGB, 4 CMYK, else gray).
  uint32_t StrokeColorFromOperands();
  // The same for fills; a Pattern space takes the pattern named by the operand
  // ($FFFFFFFF when the resources have no such pattern).
  uint32_t FillColorFromOperands();
  // The family name of a colour-space operand, the resource's space kept in the state.
  std::string ResolveStrokeSpace(const std::string& Name);
  std::string ResolveFillSpace(const std::string& Name);
  // False when the path lies wholly outside the clip rectangle.
  bool PathVisible();
  // The stroke attributes of the state as SVG attributes and as CSS.
  String StrokeAttributes();
  String StrokeStyleCSS();
  // BI: the inline image's dictionary up to ID, its data up to EI.
  void DoInlineImage();
  // Do: a form XObject runs nested, an image XObject is drawn.
  void DoXObject();
  // Runs a form or tiling-pattern stream on top of the CTM (32 nested at most).
  void RunForm(TPDFStreamObject& Stream);
  // sh: the named shading fills the clip path.
  void DoShading();
  // A fill in the Pattern space: a tiling cell drawn once, or a shading.
  void FillPattern();
  // The shading as a two-stop linear gradient filling Path (transformed by Matrix).
  void DrawShading(TPDFDictionary& Shading, THtCustomPath& APath, const THtMatrixData* Matrix);
  // The start and end colours of a shading function in Space.
  void ShadingColors(TPDFObject* Function, const THtColorSpace& Space, uint32_t& C0, uint32_t& C1);

 private:
  void EndPath();
  // True when paths are drawn at all and this one is inside the clip.
  bool Painted();
  void AddPathToOutput(StringView Head);
  void FillPath(bool EvenOdd);
  void StrokePath();
  void CloseFillStrokePath(bool EvenOdd);
  void FillStrokePath(bool EvenOdd);
  uint32_t ColorFromOperands(TPDFObject* Space, uint8_t Kind, bool ForFill);
  std::string ResolveSpace(const std::string& Name, TPDFObject*& Space);
  // The fill colour is painted (not nothing, not white under Multiply or Overlay).
  bool FillPresent() const;
  bool BlackOverprint() const;
  String BlendAttribute() const;
  bool Straight() const;
  // The text rendering matrix of the state and what ShowTextSVG/Plain derive from it.
  struct TTextPlacement {
    THtMatrixData TRM;
    bool Rotated = false;
    float Scale = 1;
    TPointF P;
    bool Continue = false;
    float Gap = 0;
    bool Degenerate = false;
  };
  TTextPlacement PlaceText(bool MatchMatrix);
  // Appends Line to the run and moves the text matrix (the common end of both modes).
  void AppendLine(const TTextPlacement& T, bool Replace);
  void AdvanceText(float Tx, bool Scaled);
  void NewLineTest();
  // ' and ": the spacings (for ") and the operator's shared end.
  void ShowNextLine();
  void RunOperators();
};

}  // namespace ht
