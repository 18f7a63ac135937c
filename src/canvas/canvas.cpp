/*
 * Holds the shared default behaviour of canvases: tracking what needs repainting, creating drawing
 * objects, and reducing shapes to paths. BeginScene takes over a scene and resets the matrices,
 * and has to run before drawing, since Clear and the visibility tests read Scene. The shape
 * helpers build a path and end in DrawPath or FillPath, while transforms gather in FCurrentMatrix,
 * which SaveState and RestoreState stack. Copies of a scene share one list of update rectangles,
 * so a change made through one shows in the others. Paged output starts with BeginPaging, which
 * also adds the first page.
 */
#include "canvas/canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "canvas/caches.h"
#include "canvas/meta_list.h"
#include "canvas/shadow.h"
#include "core/base/math.h"
#include "core/io/files.h"

namespace ht {

// Both stay null until other code assigns a canvas class, so check them before use.
const THtCanvasClass* DefaultCanvasClass = nullptr;
const THtCanvasClass* DefaultVCLCanvasClass = nullptr;

namespace {

// Guards the lazy listing of installed fonts and the lookups in it.
std::mutex& FontListLock() {
  // A function-local static is created on first use, and since C++11 that is thread-safe, so the
  // lock works even during static initialisation.
  static std::mutex m;
  return m;
}

std::shared_ptr<IHtFontService>& FontServiceSlot() {
  static std::shared_ptr<IHtFontService> s;
  return s;
}

bool Approx0(float v) {
  return SameValueApprox(v, 0);
}
bool Approx1(float v) {
  return SameValueApprox(v, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// THtCanvasScene

void THtCanvasScene::Init(const TRect& AViewPort, void* ACanvas) {
  Canvas = ACanvas;
  Window = 0;
  ViewPort = AViewPort;
  // Clipping starts as the whole view port, and AddUpdateRect can only widen it.
  ClipRect = AViewPort;
  OffsetX = OffsetY = ScrollX = ScrollY = 0;
  Scale = 1;
  Bitmap = nullptr;
  if (!UpdateRects) UpdateRects = std::make_shared<std::vector<TRect>>();
  // The vector is emptied, not replaced, so scene copies that share it lose their rectangles too.
  UpdateRects->clear();
  EditorMode = false;
  Transform.Reset();
}

// Empty rectangles, those outside the view port and those already covered by a listed one are
// dropped. Smaller listed rectangles that R covers stay in the list, so entries may overlap.
// ClipRect grows to the union, which can reach past the view port when R does.
void THtCanvasScene::AddUpdateRect(const TRect& R) {
  if (R.Top >= R.Bottom || R.Left >= R.Right) return;
  if (!RectIntersects(R, ViewPort)) return;
  if (!UpdateRects) UpdateRects = std::make_shared<std::vector<TRect>>();
  for (const TRect& u : *UpdateRects)
    if (RectInsideRect(R, u)) return;
  UpdateRects->push_back(R);
  ClipRect = {std::min(ClipRect.Left, R.Left), std::min(ClipRect.Top, R.Top),
              std::max(ClipRect.Right, R.Right), std::max(ClipRect.Bottom, R.Bottom)};
}

// Widens each listed rectangle by the given margins but never past the view port. With a view port
// of 0 to 100, a rectangle from 85 to 95 widened by 10 on the right ends at 100.
void THtCanvasScene::ExpandUpdateRects(int32_t ALeft, int32_t ATop, int32_t ARight,
                                       int32_t ABottom) {
  if (!UpdateRects) return;
  for (TRect& r : *UpdateRects)
    r = {std::max(ViewPort.Left, r.Left - ALeft), std::max(ViewPort.Top, r.Top - ATop),
         std::min(ViewPort.Right, r.Right + ARight), std::min(ViewPort.Bottom, r.Bottom + ABottom)};
}

// Prepares moving the existing pixels by dx, dy: it shifts the copy pointers, widens pending
// rectangles so they cover their old and new place, and adds the strips that scrolling uncovers.
// Null pointers are skipped, so it also works for the rectangles alone.
void THtCanvasScene::AddScrollUpdateRects(int32_t dx, int32_t dy, int32_t Width, int32_t Height,
                                          int32_t Stride, uint8_t** psrc, uint8_t** pdest) {
  auto advance = [](uint8_t** p, int64_t by) {
    if (p && *p) *p += by;
  };
  if (dx > 0) {
    // Pixels take 4 bytes. Moving right, the copy writes dx pixels further on; moving left, it
    // reads further on instead. Both pointers therefore only ever move forward.
    advance(pdest, 4 * int64_t(dx));
    ExpandUpdateRects(0, 0, dx, 0);
  } else if (dx < 0) {
    advance(psrc, 4 * int64_t(-dx));
    ExpandUpdateRects(-dx, 0, 0, 0);
  }
  if (dy > 0) {
    // A negative Stride means rows are stored bottom up, so the roles of source and destination
    // swap and the offset is negated to stay positive.
    if (Stride > 0)
      advance(pdest, int64_t(Stride) * dy);
    else
      advance(psrc, -int64_t(Stride) * dy);
    ExpandUpdateRects(0, 0, 0, dy);
  } else if (dy < 0) {
    if (Stride > 0)
      advance(psrc, int64_t(Stride) * -dy);
    else
      advance(pdest, -int64_t(Stride) * -dy);
    ExpandUpdateRects(0, -dy, 0, 0);
  }
  // Added to each strip so that pixels at the seam, blended from both sides under scaling, are
  // repainted too. At Scale 1.5 and dx 5, c is 2 and the strip runs from 0 to 7. The strips come
  // after the widening above, which would otherwise enlarge them as well.
  const int32_t c = int32_t(std::ceil(Scale));
  if (dx > 0) AddUpdateRect({0, 0, dx + c, Height});
  if (dx < 0) AddUpdateRect({Width + dx - c, 0, Width, Height});
  if (dy > 0) AddUpdateRect({0, 0, Width, dy + c});
  if (dy < 0) AddUpdateRect({0, Height + dy - c, Width, Height});
}

// ---------------------------------------------------------------------------
// THtCanvasClass

THtCanvasClass::THtCanvasClass() : FAllFonts(std::make_unique<THtFontNameList>()) {}
THtCanvasClass::~THtCanvasClass() = default;

std::unique_ptr<THtBrush> THtCanvasClass::CreateBrush(uint32_t AColor) const {
  return std::make_unique<THtBrush>(AColor);
}

std::unique_ptr<THtBrush> THtCanvasClass::CreateGradientBrush(const TRectF& R, uint32_t StartColor,
                                                              uint32_t EndColor, float AAngle,
                                                              const TRectF& AFillRect) const {
  // Goes through CreateBrush, so the kind of brush is chosen in one place for solid and gradient
  // brushes alike.
  std::unique_ptr<THtBrush> b = CreateBrush(0);
  b->CreateGradient(R, StartColor, EndColor, AAngle, AFillRect);
  return b;
}

std::unique_ptr<THtBrush> THtCanvasClass::CreateRadialGradientBrush(
    float AOffsetX, float AOffsetY, float ACx, float ACy, float AFX, float AFY, float ARadius,
    const THtMatrixData& AMatrix) const {
  std::unique_ptr<THtBrush> b = CreateBrush(0);
  b->CreateRadialGradient(AOffsetX, AOffsetY, ACx, ACy, AFX, AFY, ARadius, AMatrix);
  return b;
}

std::unique_ptr<THtPen> THtCanvasClass::CreatePen(uint32_t AColor, float AWidth) const {
  return std::make_unique<THtPen>(AColor, AWidth);
}

std::unique_ptr<THtFont> THtCanvasClass::CreateFont(THtFontCollection* AOwner, StringView AFamily,
                                                    float AHeight, THtFontStyles AStyle) const {
  return std::make_unique<THtFont>(AOwner, AFamily, AHeight, AStyle);
}

std::unique_ptr<THtImage> THtCanvasClass::CreateImage() const {
  return std::make_unique<THtImage>();
}

std::unique_ptr<THtPath> THtCanvasClass::CreatePath(bool AForClip) const {
  return std::make_unique<THtCustomPath>(AForClip);
}

std::unique_ptr<THtPage> THtCanvasClass::CreatePage(float AWidthMM, float AHeightMM,
                                                    int32_t ANumber, int32_t ADPI) const {
  return std::make_unique<THtPage>(AWidthMM, AHeightMM, ANumber, ADPI);
}

std::unique_ptr<THtBitmap> THtCanvasClass::CreateBitmap(int32_t, int32_t, bool) const {
  // There is no bitmap support at this level, so callers have to allow for null.
  return nullptr;
}

std::unique_ptr<THtFontCollection> THtCanvasClass::CreateFontCollection() const {
  // The collection keeps a plain pointer to this class for creating fonts, so it must not outlive
  // it.
  return std::make_unique<THtFontCollection>(this, false);
}

THtCanvasFlags THtCanvasClass::GetFlags() const {
  return {THtCanvasFlag::hcfNeedBuffer, THtCanvasFlag::hcfCacheTextWidth,
          THtCanvasFlag::hcfScaleCanvasDrawing};
}

// Lists the installed fonts on the first call and keeps the list. The lock spans filling and
// lookup, so no thread sees a half-filled list. If GetFonts finds nothing, the list stays empty
// and the next call asks again.
bool THtCanvasClass::HasFont(StringView FontName) const {
  std::lock_guard<std::mutex> lock(FontListLock());
  THtFontNameList& list = AllFonts();
  if (list.Count() == 0) {
    std::vector<String> names;
    GetFonts(names);
    for (const String& n : names) list.AddObject(UnicodeLower(n), nullptr);
  }
  const String name = UnicodeLower(FontName);
  // A name such as Arial Bold is usually a style of a family, so when the full name is missing,
  // arial is tried.
  return list.Contains(name) || list.Contains(WithoutStyleSuffixes(name));
}

// Expects a lower-case name. Each suffix is tried once in table order, so roboto bold narrow loses
// narrow, then bold, and becomes roboto. The leading space in the suffixes keeps single words such
// as semibold whole.
String THtCanvasClass::WithoutStyleSuffixes(StringView LowerName) {
  String name(LowerName);
  static const StringView kSuffixes[] = {u" narrow", u" black", u" bold",       u" extrabold",
                                         u" medium", u" light", u" extralight", u" regular"};
  for (StringView suffix : kSuffixes)
    if (name.size() >= suffix.size() &&
        StringView(name).substr(name.size() - suffix.size()) == suffix)
      name.resize(name.size() - suffix.size());
  return name;
}

void THtCanvasClass::SplitString(StringView s, THtTextRuns& Runs) const {
  SplitTextRuns(s, Runs);
}

void THtCanvasClass::DecodeFontFamily(String& Family) const {
  DecodeGenericFontFamily(Family);
}

// ---------------------------------------------------------------------------
// THtCanvas

THtCanvas::THtCanvas(const THtCanvasClass* AClass) : FClass(AClass) {}

THtCanvas::~THtCanvas() {
  // Frees the pages first to last while the other members of the canvas still exist.
  for (auto& p : fPages) p.reset();
  fPages.clear();
}

THtPage* THtCanvas::GetPage(int32_t Index) const {
  // The index counts from 0, although page numbers start at 1. A negative index turns into a huge
  // size_t, so at() throws for it as for one past the end.
  return fPages.at(size_t(Index)).get();
}

void THtCanvas::BeginScene(const THtCanvasScene& AScene) {
  Scene = AScene;  // the update rectangles stay shared with the caller
  if (!Scene.UpdateRects) Scene.UpdateRects = std::make_shared<std::vector<TRect>>();
  // Drops states left over from an unbalanced SaveState in the previous scene. The stack entries
  // stay allocated for reuse.
  FStateStackIndex = -1;
  FCurrentMatrix.Reset();
  InitialMatrix.Reset();
  RootMatrix.Reset();
  RootMatrix.Translate(float(Scene.ViewPort.Left) + Scene.OffsetX,
                       float(Scene.ViewPort.Top) + Scene.OffsetY);
  if (!Approx1(Scene.Scale)) RootMatrix.Scale(Scene.Scale, Scene.Scale);
  // Widened to 64 bits before negating, so an extreme scroll value cannot overflow here or in the
  // sums below.
  const int64_t dx = -int64_t(RoundToInt(Scene.ScrollX)), dy = -int64_t(RoundToInt(Scene.ScrollY));
  if (dx == 0 && dy == 0) return;
  // Stretches each rectangle in the scroll direction: with ScrollX 10, dx is -10 and a rectangle
  // from 50 to 80 becomes 40 to 80. This writes into the list shared with the caller, so passing
  // the same scene again stretches it again.
  for (TRect& r : *Scene.UpdateRects) {
    if (dx > 0)
      r.Right = int32_t(std::min<int64_t>(r.Right + dx, Scene.ViewPort.Right));
    else
      r.Left = int32_t(std::max<int64_t>(r.Left + dx, 0));
    if (dy > 0)
      r.Bottom = int32_t(std::min<int64_t>(r.Bottom + dy, Scene.ViewPort.Bottom));
    else
      r.Top = int32_t(std::max<int64_t>(r.Top + dy, 0));
  }
}

void THtCanvas::SaveState() {
  // Slots above the index are reused, so the stack grows only when nesting gets deeper than
  // before.
  if (FStateStackIndex + 1 >= int32_t(FStateStack.size())) FStateStack.emplace_back();
  ++FStateStackIndex;
  FStateStack[size_t(FStateStackIndex)].M = FCurrentMatrix;
}

void THtCanvas::RestoreState() {
  // A restore without a matching save is ignored and leaves the matrix as it is.
  if (FStateStackIndex < 0) return;
  FCurrentMatrix = FStateStack[size_t(FStateStackIndex)].M;
  --FStateStackIndex;
}

void THtCanvas::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  std::unique_ptr<THtPath> p = NewPath(false);
  p->AddLine(x1, y1, x2, y2);
  DrawPath(Pen, p.get());
}

void THtCanvas::DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle,
                        float SweepAngle) {
  std::unique_ptr<THtPath> p = NewPath(false);
  p->AddArc(X, Y, w, h, StartAngle, SweepAngle, 1);
  DrawPath(Pen, p.get());
}

void THtCanvas::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  std::unique_ptr<THtPath> p = NewPath(false);
  // The arc stops just short of a full turn, and CloseFigure joins its ends.
  p->AddArc(X, Y, w, h, 0, 359.9f, 1);
  p->CloseFigure();
  FillPath(Brush, p.get());
}

void THtCanvas::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  std::unique_ptr<THtPath> p = NewPath(false);
  p->AddArc(X, Y, w, h, 0, 360, 1);
  p->CloseFigure();
  DrawPath(Pen, p.get());
}

void THtCanvas::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  std::unique_ptr<THtPath> p = NewPath(false);
  p->AddRectangle(X, Y, w, h);
  FillPath(Brush, p.get());
}

void THtCanvas::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  std::unique_ptr<THtPath> p = NewPath(false);
  p->AddRectangle(X, Y, w, h);
  DrawPath(Pen, p.get());
}

void THtCanvas::RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) {
  // Smoothing is left on afterwards, so later drawing that needs hard edges has to switch it off.
  SetSmoothingMode(true);
  std::unique_ptr<THtPath> p = NewPath(false);
  p->AddRoundRect(R, RadiusX, RadiusY);
  DrawPath(Pen, p.get());
}

void THtCanvas::FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) {
  // Both radii have to be zero for the plain rectangle; with only one at zero the path version is
  // used.
  if (Approx0(RadiusX) && Approx0(RadiusY)) {
    FillRectangle(Brush, R);
    return;
  }
  std::unique_ptr<THtPath> p = NewPath(false);
  p->AddRoundRect(R, RadiusX, RadiusY);
  FillPath(Brush, p.get());
}

void THtCanvas::DrawStringEx(StringView s, const TRectF& R, THtFont* Font,
                             const THtTextStyle& TextStyle, const TSingleArray&, THtBrush*, THtPen*,
                             int32_t AFirstChar, int32_t ALength) {
  // This default ignores the array, brush and pen and draws plain text; a canvas that supports
  // them has to override it.
  DrawString(s, R, Font, TextStyle, AFirstChar, ALength);
}

void THtCanvas::ScaleTransform(float XScale, float YScale) {
  if (Approx1(XScale) && Approx1(YScale)) return;
  MatrixTransform(THtMatrixData::Make(XScale, 0, 0, YScale, 0, 0), true);
}

void THtCanvas::TranslateTransform(float XOffset, float YOffset) {
  if (Approx0(XOffset) && Approx0(YOffset)) return;
  MatrixTransform(THtMatrixData::Make(1, 0, 0, 1, XOffset, YOffset), true);
}

void THtCanvas::RotateTransform(float Angle) {
  THtMatrixData m;
  m.CreateRotation(Angle);
  MatrixTransform(m, true);
}

void THtCanvas::MatrixTransform(const THtMatrixData& M, bool Add) {
  // Add combines M with the current transform; without it M replaces everything gathered so far,
  // including earlier scaling.
  if (Add)
    FCurrentMatrix.Multiply(M);
  else
    FCurrentMatrix = M;
}

// Hands out one pen owned by the canvas. A later call changes the same object, so a pointer kept
// from an earlier call takes the new colour and width.
THtPen* THtCanvas::GetPen(uint32_t AColor, float AWidth) {
  if (!FPen) {
    FPen = FClass->CreatePen(AColor, AWidth);
  } else {
    FPen->SetColor(AColor);
    FPen->SetWidth(AWidth);
    // Join, cap, style and dashes are reset too, or settings of the previous user would show up in
    // the next line drawn.
    FPen->SetLineJoin(THtLineJoin::ljMiter);
    FPen->SetLineCap(THtLineCap::lcFlat);
    FPen->SetStyle(THtPenStyle::hpsSolid);
    FPen->SetDashes({});
  }
  return FPen.get();
}

// As with GetPen, there is one shared brush, so two colours cannot be held at the same time.
THtBrush* THtCanvas::GetBrush(uint32_t AColor) {
  if (!FSolidBrush)
    FSolidBrush = FClass->CreateBrush(AColor);
  else
    FSolidBrush->SetColor(AColor);
  return FSolidBrush.get();
}

void THtCanvas::SetImageColorMatrix(const THtColorMatrix& CM) {
  if (!FImageColorMatrix) FImageColorMatrix = std::make_unique<THtColorMatrix>();
  *FImageColorMatrix = CM;
}

void THtCanvas::BeginPaging(float APageWidthMM, float APageHeightMM, int32_t ADPI,
                            TCSSOrientation AOrientation) {
  FPageWidthMM = APageWidthMM;
  FPageHeightMM = APageHeightMM;
  DPI = ADPI;
  // Millimetres become pixels at 25.4 mm per inch: 210 mm at 96 DPI gives 793.7, rounded to 794.
  FPageWidthPixels = RoundToInt(double(APageWidthMM) * ADPI / 25.4);
  FPageHeightPixels = RoundToInt(double(APageHeightMM) * ADPI / 25.4);
  FPaged = true;
  // Pages of an earlier run are dropped, so numbering starts again from 1.
  for (auto& p : fPages) p.reset();
  fPages.clear();
  NewPage(AOrientation);
}

void THtCanvas::NewPage(TCSSOrientation Orientation) {
  std::unique_ptr<THtPage> page =
      FClass->CreatePage(FPageWidthMM, FPageHeightMM, int32_t(fPages.size()) + 1, DPI);
  page->Orientation = Orientation;
  fPages.push_back(std::move(page));
}

void THtCanvas::SetPageWidthMM(float x) {
  FPageWidthMM = x;
  // Uses the DPI set by BeginPaging, so call that first. Pages already created keep their size;
  // the new width applies from the next NewPage.
  FPageWidthPixels = RoundToInt(double(x) * DPI / 25.4);
}

void THtCanvas::SetPageHeightMM(float x) {
  FPageHeightMM = x;
  FPageHeightPixels = RoundToInt(double(x) * DPI / 25.4);
}

void THtCanvas::SavetoPDF(StringView FileName) {
  std::string data;
  // The whole document is built in memory before the file is touched, so an error while producing
  // it leaves an existing file unchanged.
  SavetoPDFStream(data);
  SaveBytesAtomically(FileName, data);
}

float THtCanvas::CurrentScale() const {
  // Adding both terms keeps the value right for quarter turns: scale 2 turned by 90 degrees has
  // m11 0 and m12 2 in magnitude, giving 2.
  return std::fabs(FCurrentMatrix.m11()) + std::fabs(FCurrentMatrix.m12());
}

void THtCanvas::Clear(uint32_t AColor) {
  SetCompositingMode(false);
  THtMatrixData inv = FCurrentMatrix;
  // The rectangles are in canvas pixels, but FillRectangle applies the current matrix. Mapping
  // them through the inverse first cancels that out, so the right pixels are filled under any
  // invertible transform.
  inv.Inverse();
  auto fill = [&](const TRect& r) {
    const TRectF m = inv.TransformRect(RectToRectF(r));
    FillRectangle(GetBrush(AColor), m);
  };
  if (Scene.UpdateRects && !Scene.UpdateRects->empty()) {
    // Works on a copy, so a change to the shared list during filling cannot upset the loop.
    const std::vector<TRect> rects = *Scene.UpdateRects;
    for (const TRect& r : rects) fill(r);
  } else {
    fill(Scene.ClipRect);
  }
  // Sets the mode to true whatever it was before; callers that had it off must set it again.
  SetCompositingMode(true);
}

int32_t THtCanvas::Scale(float X) const {
  return RoundToInt(X * Scene.Scale);
}

bool THtCanvas::CanvasRectInView(const TRect& R) const {
  if (!RectIntersects(R, Scene.ClipRect)) return false;
  // An empty list means there is no finer limit than ClipRect, so whatever meets ClipRect counts
  // as visible.
  if (!Scene.UpdateRects || Scene.UpdateRects->empty()) return true;
  for (const TRect& u : *Scene.UpdateRects)
    if (RectIntersects(R, u)) return true;
  return false;
}

bool THtCanvas::DocumentRectInView(const TRectF& R) const {
  const TRectF m = FCurrentMatrix.TransformRect(R);
  // Rounds outward so that a partly covered pixel still counts: edges 10.7 and 20.3 become 10 and
  // 21.
  const TRect r{RoundToInt(m.Left - 0.5f), RoundToInt(m.Top - 0.5f), RoundToInt(m.Right + 0.5f),
                RoundToInt(m.Bottom + 0.5f)};
  return CanvasRectInView(r);
}

bool THtCanvas::DocumentRectInViewPort(const TRectF& R) const {
  // Tests against the view port alone, so a rectangle can pass here and still need no repainting
  // now.
  return RectFIntersectsRect(FCurrentMatrix.TransformRect(R), Scene.ViewPort);
}

void THtCanvas::RegisterFontService(std::shared_ptr<IHtFontService> AFontService) {
  FontServiceSlot() = std::move(AFontService);
}

std::shared_ptr<IHtFontService> THtCanvas::FontService() {
  return FontServiceSlot();
}

}  // namespace ht
