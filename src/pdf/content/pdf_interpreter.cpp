/*
 * Executes a page's content stream: operands collect in the tokenizer until a word arrives, the
 * word's code selects a handler from a shared table, and the operands are dropped after the call.
 * State is the current graphics state and StateStack holds the saved ones. Each saved state can
 * also record how many SVG groups were open, so that restoring it closes the later ones. Operators
 * and output size are charged against limits on the way, and passing one ends the run with
 * EPDFPageBudget.
 */
#include "pdf/content/pdf_interpreter.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "canvas/document_converter.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/values/number_text.h"
#include "pdf/content/pdf_output.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"

namespace ht {

namespace {

using THandler = void (TPDFProcessor::*)();

// Maps the numeric code of an operator word to its name and handler. Count is the number of Add
// calls, so a repeated code raises it without adding an entry.
struct TOperatorTable {
  std::unordered_map<uint32_t, TCommandRec> ByCode;
  int32_t Count = 0;

  void Add(const char* Name, THandler Handler) {
    ++Count;
    // A code already present keeps its first handler.
    ByCode.emplace(PDFWordCode(Name), TCommandRec{Name, Handler});
  }
};

// The operators in registration order.
const TOperatorTable& Operators() {
  // Built once, on the first call, and only read afterwards, so all processors share it.
  static const TOperatorTable table = [] {
    TOperatorTable t;
    t.ByCode.reserve(511);
    using P = TPDFProcessor;
    t.Add("q", &P::DoSave);
    t.Add("Q", &P::DoRestore);
    t.Add("m", &P::DoMoveTo);
    t.Add("l", &P::DoLineTo);
    t.Add("c", &P::DoCurveTo);
    t.Add("v", &P::DoCurveToV);
    t.Add("y", &P::DoCurveToY);
    t.Add("h", &P::DoClosePath);
    t.Add("re", &P::DoRectangle);
    t.Add("s", &P::DoCloseStroke);
    t.Add("S", &P::DoStroke);
    t.Add("f", &P::DoFill);
    t.Add("F", &P::DoFill);
    t.Add("f*", &P::DoFillEvenOdd);
    t.Add("n", &P::DoEndPath);
    t.Add("sh", &P::DoShading);
    t.Add("b", &P::DoCloseFillStroke);
    t.Add("b*", &P::DoCloseFillStrokeEvenOdd);
    t.Add("B", &P::DoFillStroke);
    t.Add("B*", &P::DoFillStrokeEvenOdd);
    t.Add("W*", &P::DoClip);
    t.Add("W", &P::DoClip);
    t.Add("cm", &P::DoConcat);
    t.Add("Tm", &P::DoTextMatrix);
    t.Add("Tc", &P::DoCharSpacing);
    t.Add("TL", &P::DoLeading);
    t.Add("Tz", &P::DoHorizScaling);
    t.Add("Tw", &P::DoWordSpacing);
    t.Add("T*", &P::DoNextLine);
    t.Add("Do", &P::DoXObject);
    t.Add("Td", &P::DoMoveText);
    t.Add("TD", &P::DoMoveTextLeading);
    t.Add("Tf", &P::DoFont);
    t.Add("RG", &P::DoStrokeRGB);
    t.Add("rg", &P::DoFillRGB);
    t.Add("K", &P::DoStrokeCMYK);
    t.Add("k", &P::DoFillCMYK);
    t.Add("G", &P::DoStrokeGray);
    t.Add("g", &P::DoFillGray);
    t.Add("SC", &P::DoStrokeColor);
    t.Add("SCN", &P::DoStrokeColor);
    t.Add("sc", &P::DoFillColor);
    t.Add("scn", &P::DoFillColor);
    t.Add("CS", &P::DoStrokeSpace);
    t.Add("cs", &P::DoFillSpace);
    t.Add("BT", &P::DoBeginText);
    t.Add("ET", &P::DoNothing);
    t.Add("BI", &P::DoInlineImage);
    t.Add("gs", &P::DoExtGState);
    t.Add("Lang", &P::DoNothing);
    t.Add("ActualText", &P::DoNothing);
    t.Add("d", &P::DoDash);
    t.Add("Tj", &P::DoShowText);
    t.Add("TJ", &P::DoShowText);
    t.Add("'", &P::DoNextLineShowText);
    t.Add("\"", &P::DoSpacingShowText);
    t.Add("w", &P::DoLineWidth);
    for (const char* name : {"j", "J", "M", "i"}) t.Add(name, &P::DoNothing);
    t.Add("Tr", &P::DoRenderMode);
    for (const char* name : {"MP", "DP", "BMC", "BDC", "EMC", "BX", "EX", "ri"})
      t.Add(name, &P::DoNothing);
    t.Add("Ts", &P::DoNothing);
    t.Add("d0", &P::DoGlyphWidth);
    t.Add("d1", &P::DoGlyphWidthBox);
    return t;
  }();
  return table;
}

}  // namespace

// The result points into the static table and stays valid for the rest of the program; an unknown
// code gives null.
const TCommandRec* TPDFProcessor::FindOperator(uint32_t Code) {
  const auto& ops = Operators().ByCode;
  auto it = ops.find(Code);
  return it == ops.end() ? nullptr : &it->second;
}

int32_t TPDFProcessor::OperatorCount() {
  return Operators().Count;
}

// The document comes from the page, else from the output, else it is null, which is why Run tests
// it before asking for the text mode.
TPDFProcessor::TPDFProcessor(std::string Data, TPDFPage* APage, TPDFDictionary* AResources,
                             TPDFOutput* AOutput)
    : Tokenizer(std::move(Data)),
      Document(APage ? APage->Document : (AOutput ? AOutput->Document : nullptr)),
      Page(APage),
      Resources(AResources),
      Output(AOutput) {
  Operators();
  StateStack = std::make_unique<TPDFStateStack>(Document);
  State = std::make_unique<TPDFState>(Document);
}

TPDFProcessor::~TPDFProcessor() = default;

// Operands are counted from the end: Num(1) is the last one before the operator. A token that
// isn't a number, or isn't finite, gives 0, so handlers need no check of their own.
double TPDFProcessor::Num(int N) {
  const TPDFToken& t = Operand(N);
  return t.Kind == tkNumber && std::isfinite(t.Real) ? t.Real : 0.0;
}

std::string TPDFProcessor::Name(int N) {
  return TokenText(Tokenizer, Operand(N));
}

void TPDFProcessor::Run(const THtMatrixData& Matrix) {
  if (Tokenizer.Eof) return;
  if (Resources) FontResources = Resources->GetValue("Font");
  // The given matrix replaces the initial one; it isn't multiplied into it.
  State->CTM = Matrix;
  // Both loops begin by looking at the current token, so the first one has to be read here.
  Tokenizer.Next();
  // Plain text is extracted by the text code's own loop.
  if (Document && Document->TextMode()) {
    RunTextOnly();
    return;
  }
  RunOperators();
}

void TPDFProcessor::RunOperators() {
  while (!Tokenizer.Eof) {
    TPDFToken& cur = Tokenizer.Current();
    if (cur.Kind != tkWord) {
      // Operands that no operator takes are dropped beyond the limit.
      if (Tokenizer.TokenCount > MaxOperands) {
        // The newest token moves to slot 0 and the older ones are forgotten, so a long run of
        // operands can't grow the token list without end. Next then continues behind it.
        std::swap(Tokenizer.Tokens[0], Tokenizer.Tokens[size_t(Tokenizer.CurrentIndex())]);
        Tokenizer.TokenCount = 1;
        Tokenizer.SetCurrent(0);
      }
      Tokenizer.Next();
      continue;
    }
    // Unknown operators are charged too, so a stream of meaningless words also reaches the limit.
    CountOperator();
    // An unknown operator is dropped with its operands.
    if (const TCommandRec* rec = FindOperator(cur.Code)) (this->*rec->Handler)();
    // Runs even when a handler returned early, so operands left by one operator never reach the
    // next.
    Tokenizer.TokenCount = 0;
    Tokenizer.Next();
  }
}

void TPDFProcessor::CountOperator(int64_t Cost) {
  if (Output == nullptr) return;
  // The old count is kept to see when a multiple of 1024 is crossed, as from 1023 to 1024; the
  // output length is summed only then. Comparing the shifted counts also works for a Cost above 1,
  // which could step over an exact multiple.
  const int64_t before = Output->Operators;
  const int64_t n = Output->Operators += Cost;
  const int32_t page = (Page ? Page->Index : 0) + 1;
  if (n > TPDFOutput::MaxOperators)
    throw EPDFPageBudget("Too many operators on PDF page " + std::to_string(page) +
                         " (more than " + std::to_string(TPDFOutput::MaxOperators) + ")");
  // The output grows only through operators; it is looked at now and then.
  if ((n >> 10) != (before >> 10) && Output->Chars + Output->Text.TotalLength() + Output->Graphics.TotalLength() >
                             TPDFOutput::MaxChars)
    throw EPDFPageBudget("Too much output from PDF page " + std::to_string(page) +
                         " (more than " + std::to_string(TPDFOutput::MaxChars) + " characters)");
}

// Graphics state

void TPDFProcessor::PushState() {
  // Past the deepest stack a q is ignored, and so is the Q that closes it.
  if (StateStack->Count() >= MaxStateDepth) {
    // PopState uses this count to skip the matching Q, which keeps the outer pairs aligned.
    ++IgnoredSaves;
    return;
  }
  // Must be written before State goes onto the stack: PopState reads it from the restored state to
  // learn how many groups to close.
  if (Output) State->SavedGroupDepth = Output->GroupDepth;
  auto copy = std::make_unique<TPDFState>(Document);
  copy->Assign(*State);
  StateStack->Push(std::move(State));
  State = std::move(copy);
}

// Carries over only the matrices for position and text, the font, its size and the spacings. The
// rest starts at its initial value, such as black fill and a horizontal scaling of 1.
void TPDFProcessor::PushTextState() {
  if (StateStack->Count() >= MaxStateDepth) {
    ++IgnoredSaves;
    return;
  }
  auto copy = std::make_unique<TPDFState>(Document);
  copy->CTM = State->CTM;
  copy->Font = State->Font;
  copy->CharSpacing = State->CharSpacing;
  copy->WordSpacing = State->WordSpacing;
  copy->FontSize = State->FontSize;
  copy->TextMatrix->Assign(*State->TextMatrix);
  StateStack->Push(std::move(State));
  State = std::move(copy);
}

void TPDFProcessor::PopState() {
  // Ignored saves are the innermost ones, so they are used up before anything is taken from the
  // stack.
  if (IgnoredSaves > 0) {
    --IgnoredSaves;
    return;
  }
  // A Q without its q changes nothing.
  if (StateStack->Count() == 0) return;
  std::unique_ptr<TPDFState> old = std::move(State);
  State = StateStack->Pop();
  // The old state is kept until here so that the text style can be compared. A difference in font,
  // size, fill colour or render mode sets StyleChanged and forgets the last font name; a change
  // already noted is not withdrawn.
  const bool same = State->Font == old->Font && SameValueF(State->FontSize, old->FontSize) &&
                    State->FillColor == old->FillColor && State->RenderMode == old->RenderMode;
  if (StyleChanged || !same) {
    StyleChanged = true;
    LastFontName.clear();
  }
  old.reset();
  if (Output && State->SavedGroupDepth < Output->GroupDepth) {
    if (!Output->PendingClip.empty()) {
      // A pending clip has been counted in GroupDepth but its group was never written, so it is
      // only uncounted. With a saved depth of 1, a current depth of 3 and a pending clip, one
      // level goes here and one closing tag follows.
      Output->PendingClip.clear();
      --Output->GroupDepth;
    }
    while (State->SavedGroupDepth < Output->GroupDepth) {
      Output->AddElement(oeGroupClose).Body = u"</g>";
      --Output->GroupDepth;
    }
    // The clip now in force isn't known to be a rectangle, so WriteSVG may not skip it by
    // comparing edges.
    Output->ClipIsRect = false;
  }
}

void TPDFProcessor::DoConcat() {
  if (!HasOperands(6)) return;
  // Num(6) is the first operand: in 1 0 0 1 10 20 cm, the shift is Num(2) = 10 and Num(1) = 20.
  THtMatrixData m = THtMatrixData::Make(float(Num(6)), float(Num(5)), float(Num(4)), float(Num(3)),
                                        float(Num(2)), float(Num(1)));
  // The flags must be computed from the values before the test, which uses them to skip an
  // identity matrix.
  m.UpdateFlags();
  if (m.Flags != THtMatrixFlag::mfIdentity) State->CTM.Multiply(m);
}

void TPDFProcessor::DoExtGState() {
  if (!HasOperands(1) || Resources == nullptr) return;
  auto* states = dynamic_cast<TPDFDictionary*>(Resources->GetValue("ExtGState"));
  if (states == nullptr) return;
  auto* gs = dynamic_cast<TPDFDictionary*>(states->GetValue(Name(1)));
  if (gs == nullptr) return;
  // An empty string means the entry is absent, so this and the next three settings keep their
  // current value.
  if (std::string bm = gs->GetString("BM"); !bm.empty()) State->BlendMode = bm;
  if (std::string op = gs->GetString("op"); !op.empty()) State->Overprint = op == "true";
  if (std::string opm = gs->GetString("OPM"); !opm.empty()) {
    int32_t v = 0;
    // A value that isn't an integer counts as 0.
    State->OverprintMode = TryStrToInt(Utf8ToString(opm), v) ? v : 0;
  }
  if (std::string ca = gs->GetString("ca"); !ca.empty())
    State->FillAlpha = iStrToFloat(Utf8ToString(ca));
  TPDFObject* mask = gs->GetValue("SMask");
  // The name None, in any letter case, means no soft mask and is stored as null.
  if (auto* name = dynamic_cast<TPDFNameObject*>(mask);
      name && AsciiLower(Utf8ToString(name->Value)) == u"none")
    mask = nullptr;
  State->SoftMask = mask;
}

}  // namespace ht
