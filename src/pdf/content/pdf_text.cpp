// Text state, positioning and showing of the content-stream interpreter, and the
// text-only loop of plain-text extraction. Shown strings are decoded through the
// font into Line and gathered into the page output's run: characters on one
// baseline in one style, with per-character shifts carrying character and word
// spacing, TJ adjustments and small gaps. Type 3 glyphs run their procedures.
//
// Outside data: a string shown without a font shows nothing; a font that fails to
// load keeps the previous one and is not tried again; Type 3 glyphs nest only as
// deep as the interpreter allows; adjustments are held to the 32-bit range.
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/values/number_text.h"
#include "pdf/content/pdf_fonts.h"
#include "pdf/content/pdf_interpreter.h"
#include "pdf/content/pdf_output.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"

namespace ht {

namespace {

constexpr Char kZeroWidthSpace = 0x200B;

bool LetterOrDigit(Char C) {
  switch (u_charType(UChar32(C))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
      return true;
    default:
      return false;
  }
}

void MarkTranslated(THtMatrixData& M) {
  if (M.Flags == THtMatrixFlag::mfIdentity) M.Flags = THtMatrixFlag::mfTranslation;
}

// One CR, unless the text ends with a hyphen: the word then joins the next line's
// start (the plain-text flush drops the hyphen).
void LineBreak(TPDFOutput& Output) {
  const Char last = Output.Text.LastChar();
  if (last == u'-' || last == 0x00AD)
    Output.HyphenJoin = true;
  else if (last != 0)
    Output.Text.AddChar(u'\r');
}

float Finite(double V, double Limit = 1e7) {
  return std::isfinite(V) ? float(std::clamp(V, -Limit, Limit)) : 0.0f;
}

}  // namespace

// Text state

void TPDFProcessor::DoFont() {
  if (!HasOperands(2)) return;
  const std::string name = Name(2);
  // Without font resources only the size is kept (appearance strings of form
  // fields give their size so).
  if (name != LastFontName && FontResources) {
    LastFontName = name;
    auto* fonts = dynamic_cast<TPDFDictionary*>(FontResources);
    auto* dict = fonts ? dynamic_cast<TPDFDictionary*>(fonts->GetValue(name)) : nullptr;
    if (dict && Document && (State->Font == nullptr || State->Font->Dictionary != dict)) {
      TPDFFont* font = nullptr;
      try {
        font = Document->LoadFont(dict);
      } catch (const std::exception&) {
        font = nullptr;  // the previous font stays
      }
      if (font) {
        if (font != State->Font) StyleChanged = true;
        State->Font = font;
      }
    }
  }
  const double size = Finite(Num(1), 1e5);
  if (!SameValueF(size, State->FontSize)) StyleChanged = true;
  State->FontSize = size;
}

void TPDFProcessor::DoCharSpacing() {
  if (HasOperands(1)) State->CharSpacing = Finite(Num(1));
}

void TPDFProcessor::DoWordSpacing() {
  if (HasOperands(1)) State->WordSpacing = Finite(Num(1));
}

void TPDFProcessor::DoHorizScaling() {
  if (HasOperands(1)) State->HorizScaling = std::abs(Finite(Num(1)) / 100.0);
}

void TPDFProcessor::DoLeading() {
  if (HasOperands(1)) State->LineOffset = -Finite(Num(1));
}

void TPDFProcessor::DoRenderMode() {
  if (!HasOperands(1)) return;
  const int32_t mode = int32_t(std::clamp<double>(Num(1), -1, 100));
  if (mode != State->RenderMode) StyleChanged = true;
  State->RenderMode = mode;
}

void TPDFProcessor::DoBeginText() {
  State->TextMatrix->Reset();
  State->LineMatrix = THtMatrixData::Identity();
}

// Positioning

void TPDFProcessor::DoMoveText() {
  if (!HasOperands(2)) return;
  const float tx = Finite(Num(2)), ty = Finite(Num(1));
  THtMatrixData& l = State->LineMatrix;
  l.dx() += tx * l.m11() + ty * l.m21();
  l.dy() += tx * l.m12() + ty * l.m22();
  MarkTranslated(l);
  State->TextMatrix->Matrix = l;
}

void TPDFProcessor::DoMoveTextLeading() {
  if (!HasOperands(2)) return;
  DoMoveText();
  State->LineOffset = Finite(Num(1));
}

void TPDFProcessor::DoTextMatrix() {
  if (!HasOperands(6)) return;
  THtMatrixData& t = State->TextMatrix->Matrix;
  const THtMatrixData old = t;
  t = THtMatrixData::Make(Finite(Num(6)), Finite(Num(5)), Finite(Num(4)), Finite(Num(3)),
                          Finite(Num(2)), Finite(Num(1)));
  t.UpdateFlags();
  State->LineMatrix = t;
  if (!(SameValueF(old.m11(), t.m11()) && SameValueF(old.m12(), t.m12()) &&
        SameValueF(old.m21(), t.m21()) && SameValueF(old.m22(), t.m22())))
    StyleChanged = true;
}

void TPDFProcessor::NextLine() {
  THtMatrixData down = THtMatrixData::Make(1, 0, 0, 1, 0, float(State->LineOffset));
  down.UpdateFlags();
  State->LineMatrix.Multiply(down);
  State->TextMatrix->Matrix = State->LineMatrix;
}

void TPDFProcessor::DoNextLine() {
  NextLine();
}

void TPDFProcessor::DoShowText() {
  ShowText();
}

void TPDFProcessor::DoNextLineShowText() {
  NextLine();
  ShowText();
}

void TPDFProcessor::ShowNextLine() {
  if (Document && Document->TextMode()) {
    Output->FlushPlainText();
    LineBreak(*Output);
  }
  NextLine();
  ShowText();
}

void TPDFProcessor::DoSpacingShowText() {
  // aw ac string ": the spacings, then as '.
  if (!HasOperands(3)) return;
  State->WordSpacing = Finite(Num(3));
  State->CharSpacing = Finite(Num(2));
  const int n = Tokenizer.TokenCount;
  // The two spacing operands leave the history; the rest moves down.
  for (int i = 0; i + 2 < n; ++i) std::swap(Tokenizer.Tokens[size_t(i)], Tokenizer.Tokens[size_t(i + 2)]);
  Tokenizer.TokenCount = n - 2;
  Tokenizer.SetCurrent(n - 3);
  if (Document && Document->TextMode())
    ShowNextLine();
  else
    DoNextLineShowText();
}

void TPDFProcessor::DoGlyphWidth() {
  if (HasOperands(2)) GlyphWidth = Finite(Num(2));
}

void TPDFProcessor::DoGlyphWidthBox() {
  if (HasOperands(6)) GlyphWidth = Finite(std::max(Num(6), 0.0) * State->TextMatrix->Matrix.m11());
}

// Showing

void TPDFProcessor::ShowText() {
  Line.Clear();
  Line.Reserve(16);
  Line.Ints[0] = 0;
  TPDFFont* font = State->Font;
  if (font == nullptr) return;
  for (int i = 0; i + 1 < Tokenizer.TokenCount; ++i) {
    const TPDFToken& t = Tokenizer.Tokens[size_t(i)];
    if (t.Kind == tkString || t.Kind == tkHexString) {
      font->DecodeText(t.Bytes, Line);
    } else if (t.Kind == tkNumber) {
      // The integer part, sign kept.
      const double v = std::isfinite(t.Real) ? std::trunc(t.Real) : 0.0;
      int32_t& adj = Line.Ints[size_t(Line.CharCount)];
      adj = int32_t(std::clamp(double(adj) + v, -1e9, 1e9));
    }
  }
  if (font->HasUsedCodes)
    for (int32_t i = 0; i < Line.CodeCount; ++i) font->MarkUsed(Line.Codes[size_t(i)]);
  if (font->Kind == pfkType3)
    ShowType3Text();
  else if (Document && Document->TextMode())
    ShowTextPlain();
  else if (Output)
    ShowTextSVG();
}

TPDFProcessor::TTextPlacement TPDFProcessor::PlaceText(bool MatchMatrix) {
  TTextPlacement t;
  t.TRM = State->CTM;
  t.TRM.Multiply(State->TextMatrix->Matrix);
  const double hz = State->HorizScaling;
  if (hz != 0 && hz != 1) {
    THtMatrixData s = THtMatrixData::Make(float(hz), 0, 0, 1, 0, 0);
    s.UpdateFlags();
    t.TRM.Multiply(s);
  }
  THtMatrixData& m = t.TRM;
  t.Rotated = m.Flags == THtMatrixFlag::mfRotation || m.m11() < 0 ||
              std::abs(std::abs(m.m11()) - std::abs(m.m22())) > 0.1f;
  if (t.Rotated) {
    t.Scale = 1;
    THtMatrixData flip = THtMatrixData::Make(1, 0, 0, -1, 0, 0);
    flip.UpdateFlags();
    m.Multiply(flip);
  } else {
    t.Scale = std::abs(m.m11()) + std::abs(m.m12());
  }
  t.P = {m.dx(), m.dy()};
  const TPDFRun& run = Output->Run;
  t.Continue = run.Count > 0 && (!MatchMatrix || m.SameScaleRotate(&run.Matrix));
  if (t.Continue) {
    const float dx = t.P.X - run.EndPoint.X, dy = t.P.Y - run.EndPoint.Y;
    if (m.m11() == 0 && m.m12() == 0) {
      t.Degenerate = true;
    } else if (std::hypot(dx, dy) > 64) {
      t.Continue = false;
    } else if (m.m12() == 0) {
      t.Continue = std::abs(dy) <= 0.5f;
      t.Gap = dx / m.m11();
    } else if (m.m11() == 0) {
      t.Continue = std::abs(dx) <= 0.5f;
      t.Gap = dy / m.m12();
    } else {
      t.Continue = std::abs(dx / m.m11() - dy / m.m12()) <= 0.5f;
      t.Gap = dx / m.m11();
    }
  }
  if (!std::isfinite(t.Gap)) t.Gap = 0;
  return t;
}

String TPDFProcessor::IndexRunStyle(float Scale) {
  TPDFFont* font = State->Font;
  const double size = std::abs(State->FontSize * Scale);
  const uint64_t fill = State->RenderMode == 3 ? uint64_t(1) << 32 : State->FillColor;
  for (const TRunStyleClass& c : RunStyleClasses)
    if (c.Font == font && c.Size == size && c.Fill == fill) return c.ClassName;
  String style = u"font-size:" + FloatToStrDigits(size, 2) + u"px;font-family:'" +
                 PDFFontFamilyName(font->FontName) + u"';fill:";
  style += State->RenderMode == 3 ? String(u"transparent") : HTMLColortoStr(State->FillColor);
  if (font->Style.contains(THtFontStyle::hfsBold)) style += u";font-weight:bold";
  if (font->Style.contains(THtFontStyle::hfsItalic)) style += u";font-style:italic";
  String cls = Document->StyleIndexer.IndexStyle(style);
  if (RunStyleClasses.size() < 64) RunStyleClasses.push_back({font, size, fill, cls});
  return cls;
}

void TPDFProcessor::AdvanceText(float Tx, bool Scaled) {
  THtMatrixData& t = State->TextMatrix->Matrix;
  const double s = Scaled ? State->HorizScaling : 1.0;
  t.dx() = Finite(double(t.dx()) + double(Tx) * s * t.m11(), 1e9);
  t.dy() = Finite(double(t.dy()) + double(Tx) * s * t.m12(), 1e9);
  MarkTranslated(t);
  Output->Run.LastOrigin = {t.dx(), t.dy()};
}

void TPDFProcessor::AppendLine(const TTextPlacement& T, bool Replace) {
  TPDFRun& run = Output->Run;
  TPDFFont* font = State->Font;
  const float k = float(State->FontSize / 1000);
  const float wsp = float(State->WordSpacing), csp = float(State->CharSpacing);
  float tx = 0;
  const float adj0 = float(Line.Ints[0]);
  if (run.Count == 0)
    run.StartOffset -= adj0 * k;
  else
    run.Offsets[size_t(run.Count - 1)] -= adj0 * k * T.Scale;
  tx -= adj0 * k;
  // A word space that a TJ adjustment makes (TeX writes every word space so) becomes a
  // zero width space after the word on the page, as a gap between strings does: the
  // page's text then keeps its words apart for search, selection and copy.
  const bool words =
      Replace && (font->Mapping == pfmEncoding || font->Mapping == pfmToUnicode);
  const float wordGap = run.FontHeight / 6;
  size_t lig = 0;  // the next ligature of Line
  for (int32_t i = 1; i <= Line.CharCount; ++i) {
    while (lig < Line.Ligatures.size() &&
           Line.Ligatures[lig].first + Line.Ligatures[lig].second < i)
      ++lig;
    const bool inLigature = Replace && lig < Line.Ligatures.size() &&
                            Line.Ligatures[lig].first < i &&
                            i <= Line.Ligatures[lig].first + Line.Ligatures[lig].second;
    Char& c = Line.Text[size_t(i - 1)];
    if (Replace) {
      if (c == 0x0009) c = 0x2005;
      if (c == 0x00AD) c = u'-';
    }
    const bool space = c == u' ';
    const float adj = float(Line.Ints[size_t(i)]);
    // Character spacing spaces every glyph alike (letter-spaced text): text mode
    // keeps it out of the gaps that part words.
    const float tracking = Replace || space ? csp * T.Scale : 0;
    const float shift = (space ? wsp * T.Scale : 0) - adj * k * T.Scale + tracking;
    run.AddChar(c, shift, inLigature);
    if (words && adj != 0 && -adj * k * T.Scale >= wordGap && !space && c != kZeroWidthSpace &&
        i < Line.CharCount && Line.Text[size_t(i)] != u' ')
      run.AddChar(kZeroWidthSpace, 0);
    tx += (space ? wsp : 0) - adj * k + csp;
  }
  tx += font->RunWidth(Line, float(std::abs(State->FontSize)));
  if (!std::isfinite(tx)) tx = 0;
  run.Width += tx;
  run.EndPoint = {tx * T.TRM.m11() + T.TRM.dx(), tx * T.TRM.m12() + T.TRM.dy()};
  AdvanceText(tx, true);
}

void TPDFProcessor::ShowTextSVG() {
  TTextPlacement t = PlaceText(true);
  if (t.Degenerate) return;
  TPDFRun& run = Output->Run;
  TPDFFont* font = State->Font;
  const float wsp = float(State->WordSpacing), csp = float(State->CharSpacing);
  String cls;
  if (StyleChanged || run.Rotated != t.Rotated) {
    cls = IndexRunStyle(t.Scale);
    StyleChanged = cls != run.ClassName;
  } else {
    StyleChanged = false;
  }
  const bool unicode = font->Mapping == pfmEncoding || font->Mapping == pfmToUnicode;
  // A lone space in another style (another colour, say) joins the run unseen.
  if (t.Continue && StyleChanged && Line.CharCount == 1 && Line.Text[0] == u' ' && run.Count > 0 &&
      run.Font && font->SpaceWidth == run.Font->SpaceWidth && font->SpaceWidth != 0) {
    run.Offsets[size_t(run.Count - 1)] += t.Gap * t.Scale;
    float v = wsp + csp - float(Line.Ints[1]) * float(State->FontSize / 1000);
    run.AddChar(u' ', v * t.Scale);
    v += float(font->SpaceWidth * State->FontSize / 1000);
    run.Width += t.Gap + v;
    run.EndPoint = {v * t.TRM.m11() + t.TRM.dx(), v * t.TRM.m12() + t.TRM.dy()};
    AdvanceText(v, true);
    return;
  }
  // A gap inside the run becomes the shift after its last character.
  if (t.Continue && !font->Widths.empty() && run.Count > 0 && t.Gap != 0 && !StyleChanged &&
      run.Width > -t.Gap) {
    run.Offsets[size_t(run.Count - 1)] += t.Gap * t.Scale;
    run.Width += t.Gap;
    if (unicode && t.Gap * t.Scale >= run.FontHeight / 6) run.AddChar(kZeroWidthSpace, 0);
    t.Gap = 0;
  }
  if (!t.Continue || StyleChanged || run.Count == 0 || t.Gap != 0) {
    if (unicode && run.Count > 0 && t.Gap * t.Scale >= run.FontHeight / 6 &&
        LetterOrDigit(run.Chars[size_t(run.Count - 1)]))
      run.AddChar(kZeroWidthSpace, 0);
    Output->FlushText();
    run.StartOffset = 0;
    run.FontHeight = float(std::abs(State->FontSize * (std::abs(t.TRM.m21()) + std::abs(t.TRM.m22()))));
    run.Width = 0;
    run.Matrix = t.TRM;
    run.Rotated = t.Rotated;
    run.HasClip = Output->GroupDepth > 0 && Output->ClipIsRect;
    if (run.HasClip) run.ClipRect = Output->ClipRect;
  }
  if (StyleChanged) {
    run.ClassName = cls;
    run.Font = font;
  }
  AppendLine(t, true);
}

void TPDFProcessor::ShowTextPlain() {
  TTextPlacement t = PlaceText(false);
  if (t.Degenerate) return;
  TPDFRun& run = Output->Run;
  TPDFFont* font = State->Font;
  if (StyleChanged) StyleChanged = font != run.Font;
  if (t.Continue && !font->Widths.empty() && run.Count > 0 && t.Gap != 0 && !StyleChanged &&
      run.Width > -t.Gap) {
    run.Offsets[size_t(run.Count - 1)] += t.Gap * t.Scale;
    run.Width += t.Gap;
    t.Gap = 0;
  }
  if (!t.Continue || run.Count == 0 || t.Gap != 0) {
    const float height = run.FontHeight;
    const bool hadRun = run.Count > 0;
    const float dx = t.P.X - run.EndPoint.X, dy = t.P.Y - run.EndPoint.Y;
    Output->FlushPlainText();
    run.SpacePending = height > 0 && std::abs(t.Gap * t.Scale) >= height / 6;
    // A string placed on the same baseline away from the run's end (a jump back to
    // the left, or further than a run continues) is another word, not the run's next
    // letters.
    if (!t.Continue && hadRun && height > 0 && std::abs(dy) <= 0.5f && std::abs(dx) >= height / 6)
      run.SpacePending = true;
    run.StartOffset = 0;
    run.FontHeight = float(std::abs(State->FontSize * (std::abs(t.TRM.m21()) + std::abs(t.TRM.m22()))));
    run.Width = 0;
    run.Matrix = t.TRM;
  }
  if (StyleChanged) run.Font = font;
  AppendLine(t, false);
}

void TPDFProcessor::ShowType3Text() {
  TPDFFont* font = State->Font;
  if ((Document && Document->TextMode()) || font->EncodingMap == nullptr ||
      font->CharProcs == nullptr || Output == nullptr || Depth + 1 >= MaxNesting)
    return;
  const float size = float(State->FontSize);
  const float hz = float(State->HorizScaling);
  for (int32_t i = 0; i < Line.CodeCount; ++i) {
    const uint16_t code = Line.Codes[size_t(i)];
    const THtCMapRec* rec = font->EncodingMap->Find(code);
    if (rec == nullptr) continue;
    auto* glyph =
        dynamic_cast<TPDFStreamObject*>(font->CharProcs->GetValue(StringToUtf8(rec->Name)));
    if (glyph == nullptr) continue;
    if (++Output->Type3Glyphs > TPDFOutput::MaxType3Glyphs) return;
    CountOperator(TPDFOutput::NestedRunCost);
    TPDFProcessor child(glyph->GetData(), Page, Resources, Output);
    child.Depth = Depth + 1;
    child.Parent = this;
    PushState();
    // Glyph space -> text space (font matrix, size, scaling) -> text matrix -> CTM.
    THtMatrixData ctm = State->CTM;
    ctm.Multiply(State->TextMatrix->Matrix);
    THtMatrixData scale = THtMatrixData::Make(size * hz, 0, 0, size, 0, 0);
    scale.UpdateFlags();
    ctm.Multiply(scale);
    ctm.Multiply(font->FontMatrix);
    State->CTM = ctm;
    child.State->Assign(*State);
    child.Run(State->CTM);
    const float wx = child.GlyphWidth;
    PopState();
    // The advance: the glyph width through the font matrix, at the size, with the
    // spacings (the Widths entry when the font gives one, else the glyph's own).
    const int64_t k = int64_t(code) - font->FirstChar;
    const float w = k >= 0 && k < int64_t(font->Widths.size()) && font->Widths[size_t(k)] != 0
                        ? float(font->Widths[size_t(k)])
                        : wx;
    float tx = w * font->FontMatrix.m11() * size + float(State->CharSpacing);
    if (rec->CStart == 32 || font->EncodingMap->Decode(code) == 32) tx += float(State->WordSpacing);
    if (std::isfinite(tx)) AdvanceText(tx, true);
  }
}

// Text mode

void TPDFProcessor::NewLineTest() {
  // The text matrix on the page (producers that place each line with cm, as our
  // export does, keep the text matrix itself the same from line to line).
  THtMatrixData t = State->CTM;
  t.Multiply(State->TextMatrix->Matrix);
  const float a = std::abs(std::abs(t.m11()) + std::abs(t.m12()));
  const TPDFRun& run = Output->Run;
  // A baseline raised or lowered by less than half the larger of the two sizes is a
  // superscript or subscript on the same line (a footnote mark), not the next line.
  const float rise =
      std::max(1.0f, std::max(run.FontHeight, std::abs(float(State->FontSize) * a)) / 2);
  if (std::abs(t.dy() - run.EndPoint.Y) > rise ||
      t.dx() - float(State->FontSize) * a / 4 - float(State->CharSpacing) * a > run.EndPoint.X) {
    Output->FlushPlainText();
    LineBreak(*Output);
  }
}

void TPDFProcessor::SkipInlineImage() {
  while (Tokenizer.Next()) {
    const TPDFToken& t = Tokenizer.Current();
    if (t.Kind == tkWord && Tokenizer.RawText(t) == "ID") break;
  }
  if (Tokenizer.Eof) return;
  const std::string& d = Tokenizer.Data();
  size_t p = Tokenizer.Position;
  while (p < Tokenizer.DataEnd && d[p] == ' ') ++p;
  if (p < Tokenizer.DataEnd && d[p] == '\r') ++p;
  if (p < Tokenizer.DataEnd && d[p] == '\n') ++p;
  for (; p + 3 <= Tokenizer.DataEnd; ++p) {
    if (p > 0 && d[p] == 'E' && d[p + 1] == 'I' &&
        (d[p + 2] == '\n' || d[p + 2] == '\r' || d[p + 2] == ' ') &&
        (d[p - 1] == '\n' || d[p - 1] == '\r')) {
      Tokenizer.Position = d[p - 1] == '\n' ? p - 1 : p;
      Tokenizer.Next();
      return;
    }
  }
  Tokenizer.Position = Tokenizer.DataEnd;
}

void TPDFProcessor::RunTextOnly() {
  if (Output == nullptr) return;
  while (!Tokenizer.Eof) {
    TPDFToken& cur = Tokenizer.Current();
    if (cur.Kind != tkWord) {
      if (Tokenizer.TokenCount > MaxOperands) {
        std::swap(Tokenizer.Tokens[0], Tokenizer.Tokens[size_t(Tokenizer.CurrentIndex())]);
        Tokenizer.TokenCount = 1;
        Tokenizer.SetCurrent(0);
      }
      Tokenizer.Next();
      continue;
    }
    CountOperator();
    // By the word's code, as the operator table dispatches; longer words whose first
    // four letters match are not these operators.
    const bool exact = cur.Finish - cur.Start <= 4;
    switch (exact ? cur.Code : 0) {
      case PDFWordCode("\""):
        DoSpacingShowText();
        break;
      case PDFWordCode("'"):
        ShowNextLine();
        break;
      case PDFWordCode("Q"):
        PopState();
        break;
      case PDFWordCode("q"):
        PushTextState();
        break;
      case PDFWordCode("cm"):
        DoConcat();
        break;
      case PDFWordCode("T*"):
        Output->FlushPlainText();
        if (State->LineOffset != 0) LineBreak(*Output);
        NextLine();
        break;
      case PDFWordCode("Tm"):
        DoTextMatrix();
        NewLineTest();
        break;
      case PDFWordCode("Td"):
        DoMoveText();
        NewLineTest();
        break;
      case PDFWordCode("TD"):
        DoMoveTextLeading();
        NewLineTest();
        break;
      case PDFWordCode("BI"):
        SkipInlineImage();
        break;
      case PDFWordCode("BT"):
        // The line matrix starts all zero: without BT every Td would stay at the origin.
        DoBeginText();
        break;
      case PDFWordCode("TJ"):
      case PDFWordCode("Tj"):
        ShowText();
        break;
      case PDFWordCode("TL"):
        DoLeading();
        break;
      case PDFWordCode("Tc"):
        DoCharSpacing();
        break;
      case PDFWordCode("Tf"):
        DoFont();
        break;
      case PDFWordCode("Tw"):
        DoWordSpacing();
        break;
      case PDFWordCode("Do"):
        // Form XObjects run in text mode too; images draw nothing here.
        DoXObject();
        break;
      default:
        break;
    }
    Tokenizer.TokenCount = 0;
    Tokenizer.Next();
  }
  Output->FlushPlainText();
}

}  // namespace ht
