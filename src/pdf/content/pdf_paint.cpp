// Paths, painting, clipping, line style and colour of the content-stream
// interpreter. A painting operator turns the current path (user space) into one
// path element of the page output, whose head carries the fill, blend mode,
// fill rule and stroke attributes; the output transforms the path by the CTM and
// merges neighbouring elements with the same head.
//
// Outside data: colour components are held to 0..1 before they are scaled, an
// operator short of operands changes nothing, and a dash operator without an
// array draws solid lines.
#include <algorithm>
#include <cmath>

#include "canvas/drawing_objects.h"
#include "canvas/svg_writer.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "pdf/content/pdf_colorspace.h"
#include "pdf/content/pdf_interpreter.h"
#include "pdf/content/pdf_output.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"

namespace ht {

namespace {

// NaN and both infinities give 0, so +infinity reads as none rather than full; the casts to
// uint32_t below therefore get a value from 0 to 255.
double Unit(double V) {
  return std::isfinite(V) ? std::clamp(V, 0.0, 1.0) : 0.0;
}

// The stroke operators for RGB and gray truncate, while the fill operators and the shared operand
// path round, so equal operands can differ by one: 0.5 * 255 = 127.5 gives 127 here and 128 in
// RoundByte.
uint32_t TruncByte(double V) {
  return uint32_t(Trunc(Unit(V) * 255));
}

uint32_t RoundByte(double V) {
  return uint32_t(RoundHalfEven(Unit(V) * 255));
}

// G must be at most 255: a larger value would spill into the neighbouring channels. The top byte
// makes the colour opaque.
uint32_t Gray(uint32_t G) {
  return 0xFF000000u | G << 16 | G << 8 | G;
}

uint32_t RGB(uint32_t R, uint32_t G, uint32_t B) {
  return 0xFF000000u | R << 16 | G << 8 | B;
}

// The same codes are set directly by the RGB, gray and CMYK operators. 4 sends fills to
// FillPattern, and 0 leaves the choice to ColorFromOperands, which goes by the space object or the
// number of operands.
uint8_t SpaceKind(const std::string& Family) {
  if (Family == "DeviceRGB") return 1;
  if (Family == "DeviceGray") return 2;
  if (Family == "DeviceCMYK") return 3;
  if (Family == "Pattern") return 4;
  return 0;
}

}  // namespace

// Path construction

void TPDFProcessor::DoMoveTo() {
  // Operands are counted back from the operator: Num(1) is the last one written, so in "x y m" x
  // is Num(2).
  if (HasOperands(2)) Path.MoveTo(float(Num(2)), float(Num(1)));
  const THtMatrixData& t = State->TextMatrix->Matrix;
  // The tolerance falls as the scale grows: a sum of 2 gives 0.02. The floor of 0.01 prevents a
  // division by zero and caps the tolerance at 4; an infinite sum leaves the former one.
  const float a = std::max(0.01f, std::abs(t.m11()) + std::abs(t.m12()));
  if (std::isfinite(a)) Path.Tolerance = 0.04f / a;
}

void TPDFProcessor::DoLineTo() {
  if (HasOperands(2)) Path.LineTo(float(Num(2)), float(Num(1)));
}

void TPDFProcessor::DoCurveTo() {
  // With LoadImages off, curves and rectangles are not collected, though moves and lines still
  // are; Painted refuses to draw in that case anyway.
  if (!HasOperands(6) || !Document || !Document->LoadImages) return;
  ControlPoints[0] = {float(Num(6)), float(Num(5))};
  ControlPoints[1] = {float(Num(4)), float(Num(3))};
  ControlPoints[2] = {float(Num(2)), float(Num(1))};
  Path.AddBeziers(ControlPoints);
}

void TPDFProcessor::DoCurveToV() {
  if (!HasOperands(4) || !Document || !Document->LoadImages) return;
  // This form has no first control point of its own: the current point stands in, so it has to be
  // read before AddBeziers moves the path on.
  ControlPoints[0] = Path.LastPoint();
  ControlPoints[1] = {float(Num(4)), float(Num(3))};
  ControlPoints[2] = {float(Num(2)), float(Num(1))};
  Path.AddBeziers(ControlPoints);
}

void TPDFProcessor::DoCurveToY() {
  if (!HasOperands(4) || !Document || !Document->LoadImages) return;
  ControlPoints[0] = {float(Num(4)), float(Num(3))};
  ControlPoints[1] = {float(Num(2)), float(Num(1))};
  // The end point doubles as the second control point, so four operands fill the three slots.
  ControlPoints[2] = ControlPoints[1];
  Path.AddBeziers(ControlPoints);
}

void TPDFProcessor::DoClosePath() {
  Path.CloseFigure();
}

void TPDFProcessor::DoRectangle() {
  if (!HasOperands(4) || !Document || !Document->LoadImages) return;
  Path.AddRectangle(float(Num(4)), float(Num(3)), float(Num(2)), float(Num(1)));
}

// Clipping: the clip takes effect when the path ends (after its painting).

void TPDFProcessor::DoClip() {
  // Only a flag is set, because the painting operator that follows still needs the path as it is;
  // EndPath turns it into the clip.
  ClipPending = true;
}

// Painting operators call this last, whether or not they drew anything; otherwise the old figures
// would leak into the next path and a pending clip would be lost.
void TPDFProcessor::EndPath() {
  if (ClipPending) {
    ClipPending = false;
    // ClipPath outlives the path: DoShading later fills it without a matrix, which is why the CTM
    // is applied to the copy here.
    ClipPath.Assign(Path);
    ClipPath.Transform(State->CTM);
    TRectF r;
    ClipPath.GetBounds(r, nullptr);
    // At positive coordinates this rounds outward, so bounds from 10.4 to 20.2 become 10 to 21 and
    // PathVisible does not reject a path that shows only at the edge.
    State->ClipRect[0] = std::trunc(r.Left);
    State->ClipRect[1] = std::trunc(r.Top);
    State->ClipRect[2] = std::ceil(r.Right);
    State->ClipRect[3] = std::ceil(r.Bottom);
    if (Output) Output->SetClip(ClipPath);
  }
  Path.Clear();
}

void TPDFProcessor::DoEndPath() {
  EndPath();
}

// Line style

void TPDFProcessor::DoLineWidth() {
  if (!HasOperands(1)) return;
  const double w = Num(1);
  // A width of 0 becomes 0.1, so thin lines still have a width to scale.
  State->LineWidth = w < 0.1 ? 0.1 : std::min(w, 1e6);
}

void TPDFProcessor::DoDash() {
  // "[" entries "]" phase d: n tokens with the operator, n - 4 entries.
  const int n = Tokenizer.TokenCount;
  // A new vector is made instead of editing the old one, so any other holder of the old pointer
  // keeps its own dashes.
  auto dashes = std::make_shared<std::vector<float>>();
  uint8_t kind = 0;
  // For "[3 2] 0 d" n is 6: the closing bracket is token 3 and the entries are tokens 1 and 2.
  // Checking both brackets first is what allows the loop to index by position.
  if (n >= 4 && Tokenizer.Tokens[0].Kind == tkArrayOpen &&
      Tokenizer.Tokens[size_t(n - 3)].Kind == tkArrayClose) {
    for (int i = 1; i <= n - 4; ++i) {
      const TPDFToken& t = Tokenizer.Tokens[size_t(i)];
      // An entry that is not a finite number counts as 0 instead of being skipped, so the vector
      // always has n - 4 entries and the test of the first two below stays in range.
      const double v = t.Kind == tkNumber && std::isfinite(t.Real) ? t.Real : 0.0;
      dashes->push_back(float(std::clamp(v, -1e6, 1e6)));
    }
    // One entry, or two equal leading ones, gives kind 1; "[3 2] 0 d" gives 3, and "[] 0 d" (n =
    // 4) stays at 0, solid.
    if (n == 5)
      kind = 1;
    else if (n > 5)
      kind = (*dashes)[0] == (*dashes)[1] ? 1 : 3;
  }
  // Without an array the lines are solid.
  State->DashKind = kind;
  // After a dash operator the pointer is set even for solid lines, with an empty vector; before
  // one it may be null. Readers have to allow for both.
  State->DashArray = std::move(dashes);
}

namespace {

// Dash lengths are given in user space: they scale with the path they dash.
TSingleArray ScaledDashes(const TSingleArray* Dashes, const THtMatrixData& M) {
  if (Dashes == nullptr) return TSingleArray();
  // The length of the transformed x unit vector, which a rotation leaves unchanged. At a scale of
  // 2, dashes 3 2 become 6 4; a scale that is not finite leaves them as given.
  double scale = std::hypot(double(M.m11()), double(M.m12()));
  if (!std::isfinite(scale)) scale = 1;
  TSingleArray r = *Dashes;
  for (float& v : r) v = float(std::clamp(double(v) * scale, -1e9, 1e9));
  return r;
}

}  // namespace

String TPDFProcessor::StrokeAttributes() {
  const THtMatrixData& m = State->CTM;
  // The width scales by the same factor as the dashes and is then divided: at a CTM scale of 2, a
  // line width of 2 gives 4 / 1.3333, about 3. A result that is not finite falls back to 1.
  double w = std::hypot(double(m.m11()), double(m.m12())) * State->LineWidth / 1.3333;
  if (!std::isfinite(w)) w = 1;
  const TSingleArray dashes = ScaledDashes(State->DashArray.get(), m);
  return THtSVGWriter::StrokeStyle(State->StrokeColor, float(std::min(w, 1e9)),
                                   THtPenStyle(State->DashKind), dashes);
}

// Must stay in step with StrokeAttributes: the arithmetic is the same, but the result is CSS for a
// shared class, used by plain strokes, instead of attributes written on the path element.
String TPDFProcessor::StrokeStyleCSS() {
  const THtMatrixData& m = State->CTM;
  double w = std::hypot(double(m.m11()), double(m.m12())) * State->LineWidth / 1.3333;
  if (!std::isfinite(w)) w = 1;
  const TSingleArray dashes = ScaledDashes(State->DashArray.get(), m);
  return THtSVGWriter::StrokeStyleCSS(State->StrokeColor, float(std::min(w, 1e9)),
                                      THtPenStyle(State->DashKind), dashes);
}

// Colour

void TPDFProcessor::DoStrokeRGB() {
  if (!HasOperands(3)) return;
  State->StrokeColor = RGB(TruncByte(Num(3)), TruncByte(Num(2)), TruncByte(Num(1)));
  // Kind and space object change together; a space object left from an earlier operator would
  // otherwise decide how the next DoStrokeColor reads its operands.
  State->StrokeSpaceKind = 1;
  State->StrokeSpace = nullptr;
}

void TPDFProcessor::DoStrokeGray() {
  if (!HasOperands(1)) return;
  State->StrokeColor = Gray(TruncByte(Num(1)));
  State->StrokeSpaceKind = 2;
  State->StrokeSpace = nullptr;
}

void TPDFProcessor::DoStrokeCMYK() {
  if (!HasOperands(4)) return;
  // The space has to be set before the colour is computed, since StrokeColorFromOperands reads
  // both fields from the state.
  State->StrokeSpaceKind = 3;
  State->StrokeSpace = nullptr;
  State->StrokeColor = StrokeColorFromOperands();
}

void TPDFProcessor::DoStrokeColor() {
  if (HasOperands(1)) State->StrokeColor = StrokeColorFromOperands();
}

void TPDFProcessor::DoFillRGB() {
  if (!HasOperands(3)) return;
  const uint32_t v = RGB(RoundByte(Num(3)), RoundByte(Num(2)), RoundByte(Num(1)));
  // Text runs carry the fill colour in their class, so a changed fill has to be flagged for the
  // text code; the stroke colour is not part of that class and raises no flag. The comparison must
  // precede the assignment.
  if (v != State->FillColor) StyleChanged = true;
  State->FillColor = v;
  State->FillSpaceKind = 1;
  State->FillSpace = nullptr;
}

void TPDFProcessor::DoFillGray() {
  if (!HasOperands(1)) return;
  const uint32_t v = Gray(RoundByte(Num(1)));
  if (v != State->FillColor) StyleChanged = true;
  State->FillColor = v;
  State->FillSpaceKind = 2;
  State->FillSpace = nullptr;
}

void TPDFProcessor::DoFillCMYK() {
  if (!HasOperands(4)) return;
  State->FillSpaceKind = 3;
  State->FillSpace = nullptr;
  const uint32_t v = FillColorFromOperands();
  if (v != State->FillColor) StyleChanged = true;
  State->FillColor = v;
}

void TPDFProcessor::DoFillColor() {
  if (!HasOperands(1)) return;
  // In a pattern space the operand is a name, and this call also records the pattern in the state.
  const uint32_t v = FillColorFromOperands();
  if (v != State->FillColor) StyleChanged = true;
  State->FillColor = v;
}

// Follows a name through the ColorSpace resources to its family. Space is written only when an
// entry is found, so callers clear it first. A name without an entry, such as DeviceRGB, is its
// own family.
std::string TPDFProcessor::ResolveSpace(const std::string& Name, TPDFObject*& Space) {
  std::string family = Name;
  auto* spaces = Resources ? dynamic_cast<TPDFDictionary*>(Resources->GetValue("ColorSpace")) : nullptr;
  if (spaces == nullptr) return family;
  TPDFObject* entry = spaces->GetValue(Name);
  if (entry == nullptr) return family;
  Space = entry;
  if (auto* a = dynamic_cast<TPDFArray*>(entry)) {
    // An array space is known by its first item: an ICCBased array gives "ICCBased", which
    // SpaceKind maps to 0, and the entry kept in Space then decides the conversion.
    TPDFObject* first = a->Item(0);
    family = first ? first->GetText() : std::string();
  } else if (auto* n = dynamic_cast<TPDFNameObject*>(entry)) {
    family = n->Value;
  }
  return family;
}

std::string TPDFProcessor::ResolveStrokeSpace(const std::string& Name) {
  return ResolveSpace(Name, State->StrokeSpace);
}

std::string TPDFProcessor::ResolveFillSpace(const std::string& Name) {
  return ResolveSpace(Name, State->FillSpace);
}

void TPDFProcessor::DoStrokeSpace() {
  if (!HasOperands(1)) return;
  State->StrokeSpace = nullptr;
  State->StrokeSpaceKind = SpaceKind(ResolveStrokeSpace(Name(1)));
}

void TPDFProcessor::DoFillSpace() {
  if (!HasOperands(1)) return;
  // Cleared first because ResolveSpace leaves it alone for names without a resource entry; the
  // previous space would otherwise survive a switch to a device space.
  State->FillSpace = nullptr;
  State->FillSpaceKind = SpaceKind(ResolveFillSpace(Name(1)));
}

// Builds a packed colour from the operands and lets the colour space convert it. Callers must have
// set kind and space for the current operator.
uint32_t TPDFProcessor::ColorFromOperands(TPDFObject* Space, uint8_t Kind, bool ForFill) {
  if (Document == nullptr) return ForFill ? 0xFFFFFFFFu : 0xFF000000u;
  uint8_t k = Kind;
  if (k == 0 && Space == nullptr) {
    const int n = Tokenizer.TokenCount;
    // The count includes the operator itself: 4 tokens mean three components (RGB), 5 mean four
    // (CMYK), and anything else is read as gray.
    k = n == 4 ? 1 : n == 5 ? 3 : 2;
  }
  std::unique_ptr<TPDFColorSpace> cs = Document->CreateColorSpace(Space, k);
  if (!cs) return ForFill ? 0xFFFFFFFFu : 0;
  const int32_t c = cs->InComponentCount();
  // Components are counted from the last operand, and a missing one reads as 0.
  auto comp = [this](int i) { return HasOperands(i) ? RoundByte(Num(i)) : 0u; };
  uint32_t value;
  switch (c) {
    case 1:
      value = Gray(comp(1));
      break;
    case 2:
      if (!ForFill) return cs->ConvertColor(0);
      value = 0xFF000000u | comp(1) << 8 | comp(2);
      break;
    case 3:
      // The first operand lands in the lowest byte, the order ShadingColors also packs: "1 0 0"
      // gives 0xFF0000FF. The order must match what ConvertColor is given there.
      value = 0xFF000000u | comp(1) << 16 | comp(2) << 8 | comp(3);
      break;
    case 4:
      // Four components leave no room for alpha: the last operand takes the top byte, so "0 0 0 1"
      // packs to 0xFF000000.
      value = comp(1) << 24 | comp(2) << 16 | comp(3) << 8 | comp(4);
      break;
    default:
      if (!ForFill) return cs->ConvertColor(0);
      return 0xFFFFFFFFu;
  }
  return cs->ConvertColor(value);
}

uint32_t TPDFProcessor::StrokeColorFromOperands() {
  return ColorFromOperands(State->StrokeSpace, State->StrokeSpaceKind, false);
}

uint32_t TPDFProcessor::FillColorFromOperands() {
  if (State->FillSpaceKind == 4) {
    auto* patterns =
        Resources ? dynamic_cast<TPDFDictionary*>(Resources->GetValue("Pattern")) : nullptr;
    TPDFObject* pattern = patterns ? patterns->GetValue(Name(1)) : nullptr;
    if (pattern == nullptr) return 0xFFFFFFFFu;
    // Only remembered here; FillPattern resolves and draws it when a fill operator arrives.
    State->Pattern = pattern;
  }
  return ColorFromOperands(State->FillSpace, State->FillSpaceKind, true);
}

// Painting

bool TPDFProcessor::PathVisible() {
  // Without a clip everything counts as visible. Otherwise the path's bounds are taken through the
  // CTM, since ClipRect was stored after that transform.
  if (!State->HasClip()) return true;
  TRectF b;
  Path.GetBounds(b, &State->CTM);
  const TRectF clip{State->ClipRect[0], State->ClipRect[1], State->ClipRect[2],
                    State->ClipRect[3]};
  // The comparisons are strict, so a path that merely touches the clip's edge is skipped, while a
  // flat line at y = 5 in a clip from 0 to 10 still passes.
  return b.Left < clip.Right && clip.Left < b.Right && b.Top < clip.Bottom && clip.Top < b.Bottom;
}

// The output transforms what it is given; a clip waiting for this path needs it
// untransformed.
void TPDFProcessor::AddPathToOutput(StringView Head) {
  if (!ClipPending) {
    Output->AddPath(Head, Path, &State->CTM);
    return;
  }
  // Without the copy, EndPath would apply the CTM twice: at a scale of 2, a point at 10 would end
  // at 40 in the clip instead of 20.
  THtCustomPath copy;
  copy.Assign(Path);
  Output->AddPath(Head, copy, &State->CTM);
}

// AddPathToOutput and StrokePath use Output and Document unchecked, so they may run only after
// this has returned true.
bool TPDFProcessor::Painted() {
  return Output && Document && Document->LoadImages && !Path.Empty() && PathVisible();
}

// A colour of 0 means no fill. White under Multiply leaves the backdrop as it was, so it is not
// drawn; Overlay is treated the same way.
bool TPDFProcessor::FillPresent() const {
  if (State->FillColor == 0) return false;
  return !(State->FillColor == 0xFFFFFFFFu &&
           (State->BlendMode == "Multiply" || State->BlendMode == "Overlay"));
}

// True for opaque black set through DeviceCMYK (kind 3) with overprint mode 1; callers then leave
// out the fill. The same black set as gray has kind 2 and is painted.
bool TPDFProcessor::BlackOverprint() const {
  return State->Overprint && State->OverprintMode == 1 && State->FillSpaceKind == 3 &&
         State->FillColor == 0xFF000000u;
}

String TPDFProcessor::BlendAttribute() const {
  if (State->BlendMode.empty() || State->BlendMode == "Normal") return {};
  String mode;
  for (char c : State->BlendMode) {
    // Blend-mode names are plain letters; anything else is left out of the markup.
    if (c >= 'A' && c <= 'Z')
      mode += Char(c - 'A' + 'a');
    else if (c >= 'a' && c <= 'z')
      mode += Char(c);
  }
  // DrawShading cuts off the leading blank and the closing quote by position, so a change to
  // either end of this string must be made there too.
  return u" style=\"mix-blend-mode:" + mode + u"\"";
}

bool TPDFProcessor::Straight() const {
  return State->DashKind == 0 && !Path.HasCurves();
}

void TPDFProcessor::FillPath(bool EvenOdd) {
  // Pattern fills are drawn by the shading code; a soft mask paints nothing here.
  if (Painted() && State->SoftMask == nullptr && State->FillSpaceKind == 4) {
    // FillPattern leaves Path in place; the EndPath below still has to clear it and apply a
    // pending clip.
    FillPattern();
  } else if (Painted() && State->SoftMask == nullptr && FillPresent() && !BlackOverprint()) {
    String head = EvenOdd ? String(u" <path fill-rule=\"evenodd\" ") : String(u" <path ");
    head += BlendAttribute();
    // The head stops inside the open d attribute, because the path data is added after it.
    head += u" fill=\"" + HTMLColortoStr(State->FillColor) + u"\" d=\"";
    AddPathToOutput(head);
  }
  EndPath();
}

void TPDFProcessor::StrokePath() {
  if (Painted()) {
    // Equal stroke styles share one class through the indexer, whereas the fill-and-stroke
    // operators write their stroke as attributes.
    const String cls = Document->StyleIndexer.IndexStyle(StrokeStyleCSS());
    String head = u" <path class=\"" + cls;
    if (Straight()) head += u" ce";
    head += u"\" d=\"";
    AddPathToOutput(head);
  }
  EndPath();
}

void TPDFProcessor::CloseFillStrokePath(bool EvenOdd) {
  if (Painted() && State->SoftMask == nullptr && State->FillSpaceKind == 4) {
    FillPattern();
  } else if (Painted() && State->SoftMask == nullptr) {
    // Closed before the head is built and before EndPath, so a pending clip takes the closed
    // figure as well.
    Path.CloseFigure();
    String head = u"<path";
    if (Straight()) head += u" class=\"ce\"";
    head += BlendAttribute();
    const bool fill = FillPresent() && !BlackOverprint();
    if (fill) head += u" fill=\"" + HTMLColortoStr(State->FillColor) + u"\"";
    if (EvenOdd) head += u" fill-rule=\"evenodd\"";
    // A solid stroke in the fill's own colour is left out; it is kept when there is no fill, since
    // nothing else would then show the shape.
    const bool hidden = fill && State->StrokeColor == State->FillColor && State->DashKind == 0 &&
                        (!State->DashArray || State->DashArray->empty());
    if (!hidden) head += u" " + StrokeAttributes();
    head += u" d=\"";
    AddPathToOutput(head);
  }
  EndPath();
}

// Unlike CloseFillStrokePath, this neither closes the figure nor drops a stroke that matches the
// fill.
void TPDFProcessor::FillStrokePath(bool EvenOdd) {
  if (Painted() && State->SoftMask == nullptr && State->FillSpaceKind == 4) {
    FillPattern();
  } else if (Painted() && State->SoftMask == nullptr) {
    String head = u" <path ";
    if (Straight()) head += u" class=\"ce\" ";
    head += BlendAttribute();
    if (FillPresent() && !BlackOverprint())
      head += u" fill=\"" + HTMLColortoStr(State->FillColor) + u"\" ";
    if (EvenOdd) head += u"fill-rule=\"evenodd\" ";
    head += u" " + StrokeAttributes() + u" d=\"";
    AddPathToOutput(head);
  }
  EndPath();
}

void TPDFProcessor::DoFill() {
  // No fill-rule is written for this case: SVG's default is the nonzero rule.
  FillPath(false);
}

void TPDFProcessor::DoFillEvenOdd() {
  FillPath(true);
}

void TPDFProcessor::DoStroke() {
  StrokePath();
}

void TPDFProcessor::DoCloseStroke() {
  // Closing comes before StrokePath, which clears the path when it ends.
  if (Document && Document->LoadImages) Path.CloseFigure();
  StrokePath();
}

void TPDFProcessor::DoFillStroke() {
  FillStrokePath(false);
}

void TPDFProcessor::DoFillStrokeEvenOdd() {
  FillStrokePath(true);
}

void TPDFProcessor::DoCloseFillStroke() {
  CloseFillStrokePath(false);
}

void TPDFProcessor::DoCloseFillStrokeEvenOdd() {
  CloseFillStrokePath(true);
}

}  // namespace ht
