// Shadings and patterns of the interpreter. Every shading, whatever its type,
// becomes one two-stop SVG linear gradient: its stops are the start and end
// colours of its function, its direction the signs of the third and fourth
// Coords numbers; it fills the clip path (sh) or the path being filled (a
// shading pattern). A tiling pattern's cell is drawn once, as a form, in place
// of the fill and not clipped to it.
//
// Outside data: a missing Coords number reads 0; sampled function data too short
// for a colour gives transparent black; missing functions draw nothing.
#include <array>
#include <cstdio>

#include "core/html/html_colors.h"
#include "pdf/content/pdf_colorspace.h"
#include "pdf/content/pdf_interpreter.h"
#include "pdf/content/pdf_output.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"

namespace ht {

namespace {

double NumberAt(TPDFArray* A, int I) {
  TPDFObject* o = A && I < A->Count() ? A->Item(I) : nullptr;
  return o ? o->GetNumber() : 0.0;
}

uint32_t FloatsColor(const TPDFColorSpace& Space, TPDFArray& A) {
  std::array<double, 4> v{0, 0, 0, 0};
  for (int i = 0; i < 4 && i < A.Count(); ++i) v[size_t(i)] = NumberAt(&A, i) * 255;
  return Space.ColorFromFloats(v);
}

}  // namespace

void TPDFProcessor::DoShading() {
  if (!HasOperands(1) || Document == nullptr || !Document->LoadImages || Resources == nullptr ||
      Output == nullptr)
    return;
  auto* shadings = dynamic_cast<TPDFDictionary*>(Resources->GetValue("Shading"));
  if (shadings == nullptr) return;
  if (auto* s = dynamic_cast<TPDFDictionary*>(shadings->GetValue(Name(1))))
    DrawShading(*s, ClipPath, nullptr);
}

void TPDFProcessor::FillPattern() {
  TPDFObject* p = ResolvePDFObject(State->Pattern);
  if (p == nullptr || Output == nullptr) return;
  auto* stream = dynamic_cast<TPDFStreamObject*>(p);
  if (stream && stream->Dictionary && stream->Dictionary->GetInt("PatternType", 0) == 1) {
    const bool was = InPattern;
    InPattern = true;
    PushState();
    State->Pattern = nullptr;
    State->FillSpaceKind = 0;
    RunForm(*stream);
    PopState();
    InPattern = was;
    return;
  }
  TPDFDictionary* d = stream ? stream->Dictionary.get() : dynamic_cast<TPDFDictionary*>(p);
  if (d == nullptr) return;
  if (auto* s = dynamic_cast<TPDFDictionary*>(d->GetValue("Shading"))) {
    // The output transforms the path it is given; the fill operator still ends it.
    THtCustomPath copy;
    copy.Assign(Path);
    DrawShading(*s, copy, &State->CTM);
  }
}

void TPDFProcessor::ShadingColors(TPDFObject* Function, const THtColorSpace& Space, uint32_t& C0,
                                  uint32_t& C1) {
  C0 = 0;
  C1 = 0;
  TPDFObject* f = ResolvePDFObject(Function);
  if (auto* s = dynamic_cast<TPDFStreamObject*>(f)) {
    const std::string& b = s->GetData();
    const int n = Space.InComponentCount();
    auto packed = [&](size_t At, int Count) {
      uint32_t v = Count == 3 ? 0xFF000000u : 0;
      for (int i = 0; i < Count; ++i) v |= uint32_t(uint8_t(b[At + size_t(i)])) << (8 * i);
      return v;
    };
    if (b.size() > 5 && (n == 3 || n == 4) && b.size() >= size_t(n)) {
      C0 = Space.ConvertColor(packed(0, n));
      C1 = Space.ConvertColor(packed(b.size() - size_t(n), n));
    }
    if (State->Overprint) {
      if (C0 == 0xFFFFFFFFu) C0 = 0x00FFFFFFu;
      if (C1 == 0xFFFFFFFFu) C1 = 0x00FFFFFFu;
    }
    return;
  }
  auto* d = dynamic_cast<TPDFDictionary*>(f);
  if (d == nullptr || d->GetString("FunctionType") != "2") return;
  const auto* pdfSpace = dynamic_cast<const TPDFColorSpace*>(&Space);
  if (pdfSpace == nullptr) return;
  // C0 and C1 may be one variable: the end colour wins.
  if (auto* a = dynamic_cast<TPDFArray*>(d->GetValue("C0"))) C0 = FloatsColor(*pdfSpace, *a);
  if (auto* a = dynamic_cast<TPDFArray*>(d->GetValue("C1"))) C1 = FloatsColor(*pdfSpace, *a);
}

void TPDFProcessor::DrawShading(TPDFDictionary& Shading, THtCustomPath& APath,
                                const THtMatrixData* Matrix) {
  if (Document == nullptr || Output == nullptr) return;
  std::unique_ptr<TPDFColorSpace> space =
      Document->CreateColorSpace(Shading.GetValue("ColorSpace"), 0);
  TPDFObject* f = ResolvePDFObject(Shading.GetValue("Function"));
  auto* fs = dynamic_cast<TPDFStreamObject*>(f);
  auto* fd = fs ? fs->Dictionary.get() : dynamic_cast<TPDFDictionary*>(f);
  if (fd == nullptr) return;
  uint32_t c0 = 0, c1 = 0;
  auto* stitched = dynamic_cast<TPDFArray*>(fd->GetValue("Functions"));
  if (fs) {
    ShadingColors(fs, *space, c0, c1);
  } else if (stitched) {
    if (stitched->Count() > 0) ShadingColors(stitched->Item(0), *space, c0, c1);
    if (stitched->Count() > 1) ShadingColors(stitched->Item(stitched->Count() - 1), *space, c1, c1);
  } else {
    ShadingColors(fd, *space, c0, c1);
  }
  auto* coords = dynamic_cast<TPDFArray*>(Shading.GetValue("Coords"));
  const int x2 = NumberAt(coords, 2) > 0 ? 1 : 0;
  const int y2 = NumberAt(coords, 3) > 0 ? 1 : 0;
  const int32_t id = Output->NextId();
  // The blend attribute without its leading blank, its value ended by ";".
  String blend = BlendAttribute();
  if (!blend.empty()) blend = blend.substr(1, blend.size() - 2) + u";\"";
  const String sid = Utf8ToString(std::to_string(id));
  Output->Defs += u"<linearGradient id=\"grad" + sid + u"\" x1=\"0\" y1=\"0\" x2=\"" +
                  Utf8ToString(std::to_string(x2)) + u"\" y2=\"" +
                  Utf8ToString(std::to_string(y2)) + u"\"> <stop offset=\"0%\" stop-color=\"" +
                  HTMLColortoStr(c0) + u"\"/><stop offset=\"100%\" stop-color=\"" +
                  HTMLColortoStr(c1) + u"\"/></linearGradient>\r\n";
  const String head = u"<path " + blend + u" fill=\"url(#grad" + sid + u")\" d=\"";
  Output->AddPath(head, APath, Matrix);
}

}  // namespace ht
