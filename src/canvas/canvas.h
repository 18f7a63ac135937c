// THtCanvas: the one drawing interface. Every output (recording, SVG, Qt screen
// and printer, PDF page) is a subclass.
//
// Canvas classes. An output is described by one descriptor object, a
// THtCanvasClass: it carries the output's factories (brush, pen, font, image,
// path, page, bitmap, the printing canvas) and its class-level answers (AllFonts,
// HasFont, GetFlags, MeasureString, SplitString, DecodeFontFamily). Every canvas
// instance points at its descriptor (ClassType()); "the same class" compares
// descriptors. DefaultCanvasClass is a descriptor pointer set at start-up (the Qt
// binding installs its own; tests install the deterministic test descriptor of
// canvas/test_canvas.h). Coordinates are float CSS pixels, colours 32-bit ARGB.
//
// This folder is the canvas core; canvas/gif/ is a layer above it, used by none of it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "canvas/caches.h"
#include "canvas/css_types.h"
#include "canvas/drawing_objects.h"
#include "canvas/matrix.h"
#include "canvas/path.h"
#include "canvas/text_runs.h"
#include "core/base/enum_set.h"
#include "core/base/geometry.h"
#include "core/base/string.h"
#include "core/containers/dictionary.h"

namespace ht {

class THtCanvas;
class THtFontCollection;
class THtShadowCache;
struct THtShadowProps;

// ---------------------------------------------------------------------------
// Records passed to the canvas

struct THtTextStyle {
  float WordSpacing = 0, LetterSpacing = 0;
  float Opacity = 1;
  TCSSTextOverflow Overflow = TCSSTextOverflow::toClip;
  bool Shadow = false;
  bool RTL = false;
  bool EditorMode = false;
  uint32_t Color = 0, ShadowColor = 0, DecorationColor = 0;
  TCSSTextDecorationStyle DecorationStyle = TCSSTextDecorationStyle::tsSolid;
  float ShadowX = 0, ShadowY = 0, ShadowBlur = 0;
  TCSSWritingMode WritingMode = TCSSWritingMode::wmHorizontalTB;
  String FontFeatures;

  // Every field zero, then Opacity 1.
  void Reset() { *this = THtTextStyle(); }
  static THtTextStyle Default() { return THtTextStyle(); }
  void Assign(const THtTextStyle& ASource) { *this = ASource; }
  bool operator==(const THtTextStyle&) const = default;
};

// One repaint: the native canvas, the view port, the clip and update rectangles,
// offsets, scale and scroll.
struct THtCanvasScene {
  void* Canvas = nullptr;  // the native canvas; not owned
  uint64_t Window = 0;
  TRect ViewPort;
  TRect ClipRect;
  // Rectangles that need repainting; empty = all of ClipRect. Shared with the
  // canvas that receives the scene in BeginScene.
  std::shared_ptr<std::vector<TRect>> UpdateRects = std::make_shared<std::vector<TRect>>();
  float OffsetX = 0, OffsetY = 0;
  float Scale = 1;
  float ScrollX = 0, ScrollY = 0;
  void* Bitmap = nullptr;  // the back buffer; not owned
  bool EditorMode = false;
  THtMatrixData Transform;

  // Resets the scene for a new pass over AViewPort.
  void Init(const TRect& AViewPort, void* ACanvas);
  // Adds one dirty rectangle (ignored when empty, outside the view port or inside
  // one already present) and grows ClipRect over it.
  void AddUpdateRect(const TRect& R);
  // Grows every dirty rectangle, kept inside the view port.
  void ExpandUpdateRects(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom);
  // Accounts for scrolling the back buffer by (dx, dy): advances the copy's source
  // or destination pointer (either may be null), grows the dirty rectangles and
  // adds the exposed strips.
  void AddScrollUpdateRects(int32_t dx, int32_t dy, int32_t Width, int32_t Height, int32_t Stride,
                            uint8_t** psrc, uint8_t** pdest);
  const std::vector<TRect>& Rects() const { return *UpdateRects; }
};

struct THtCanvasState {
  THtMatrixData M;
};

// 5 x 5 colour matrix, row by row.
struct THtColorMatrix {
  float m[5][5] = {};
};

enum class THtCanvasFlag : uint8_t {
  hcfNeedBuffer,
  hcfCacheTextWidth,
  hcfScaleCanvasDrawing,
  hcfSupportsTextLayouts,
  hcfSupportsSimpleLayouts,
  hcfFullRepaint,
  hcfSupportsImageRef,
  hcfHasVSync,
  hcfIntCoordinates
};
using THtCanvasFlags = EnumSet<THtCanvasFlag>;

class THtBaseFont;

// The font service registered by the font engine (FontEngineInit): the canvas and the
// layout engine reach font conversion through it without depending on the font engine.
// Both operations raise what loading or saving raises (e.g. EHtFontException
// "Incorrect WOFF file") and give no partial result; they may run on any thread. The
// base converts nothing and returns empty bytes.
class IHtFontService {
 public:
  virtual ~IHtFontService() = default;
  // sfnt bytes cut to the characters of the description's ToUnicode map, as WOFF bytes.
  virtual TBytes SubsetFontToWOFF(const TBytes& Font, THtBaseFont& Description) {
    (void)Font;
    (void)Description;
    return {};
  }
  // WOFF bytes to sfnt bytes, the family renamed to FamilyName when it is not empty.
  virtual TBytes WOFFToFont(const TBytes& Data, StringView FamilyName) {
    (void)Data;
    (void)FamilyName;
    return {};
  }
};

// The geometry of a CSS background image, as FillImage reads it from a
// background layer: repeat and size modes, and the two size and two position
// lengths in pixels with their keyword flags.
struct THtFillLength {
  float Px = 0;
  bool NotAuto = false;  // a specified length (else auto)
  bool Left = false, Right = false, Center = false, Top = false, Bottom = false;
};
struct THtBackgroundFill {
  TBackgroundRepeat Repeat = TBackgroundRepeat::brRepeat;
  TBackgroundSize Size = TBackgroundSize::bsAuto;
  THtFillLength SizeX, SizeY;
  THtFillLength PosX, PosY;
};
// The geometry of a background layer, its lengths in pixels.
THtBackgroundFill BackgroundFill(const TElementBackground& Background);

// ---------------------------------------------------------------------------
// Canvas class descriptor

// Installed font names in lower case.
using THtFontNameList = THtStringList<void>;

class THtCanvasClass {
 public:
  THtCanvasClass();
  virtual ~THtCanvasClass();
  THtCanvasClass(const THtCanvasClass&) = delete;
  THtCanvasClass& operator=(const THtCanvasClass&) = delete;

  virtual String ClassName() const = 0;
  // A new canvas of this class.
  virtual std::unique_ptr<THtCanvas> CreateCanvas() const = 0;

  // Factories of the output's drawing objects.
  virtual std::unique_ptr<THtBrush> CreateBrush(uint32_t AColor) const;
  std::unique_ptr<THtBrush> CreateGradientBrush(const TRectF& R, uint32_t StartColor,
                                                uint32_t EndColor, float AAngle,
                                                const TRectF& AFillRect) const;
  std::unique_ptr<THtBrush> CreateRadialGradientBrush(float AOffsetX, float AOffsetY, float ACx,
                                                      float ACy, float AFX, float AFY,
                                                      float ARadius,
                                                      const THtMatrixData& AMatrix) const;
  virtual std::unique_ptr<THtPen> CreatePen(uint32_t AColor, float AWidth) const;
  virtual std::unique_ptr<THtFont> CreateFont(THtFontCollection* AOwner, StringView AFamily,
                                              float AHeight, THtFontStyles AStyle) const;
  virtual std::unique_ptr<THtImage> CreateImage() const;
  virtual std::unique_ptr<THtPath> CreatePath(bool AForClip) const;
  virtual std::unique_ptr<THtPage> CreatePage(float AWidthMM, float AHeightMM, int32_t ANumber,
                                              int32_t ADPI) const;
  // Null when the output has no bitmaps.
  virtual std::unique_ptr<THtBitmap> CreateBitmap(int32_t AWidth, int32_t AHeight, bool DIB) const;
  virtual const THtCanvasClass* PrintCanvasClass() const { return this; }
  // The canvas class recordings and SVG output measure with (DefaultCanvasClass
  // when set, else DefaultVCLCanvasClass); null for outputs that measure themselves.
  virtual const THtCanvasClass* RefCanvas() const { return nullptr; }
  // The class whose factories actually make this class's drawing objects: itself,
  // or for a recording canvas its reference class. Drawing records compare it to
  // tell whether their objects suit a target canvas.
  virtual const THtCanvasClass* FactoryClass() const { return this; }

  virtual THtFontCollection* SharedFontCollection() const { return nullptr; }
  // A new font collection bound to this class; the caller owns it.
  virtual std::unique_ptr<THtFontCollection> CreateFontCollection() const;
  virtual THtCanvasFlags GetFlags() const;
  // Adds the names of the installed fonts.
  virtual void GetFonts(std::vector<String>& /*List*/) const {}
  // True when the font is installed (suffixes such as " bold" are tried off).
  virtual bool HasFont(StringView FontName) const;
  // A lower-case font name without the style words HasFont tries off, each at most
  // once, in the order " narrow", " black", " bold", " extrabold", " medium",
  // " light", " extralight", " regular".
  static String WithoutStyleSuffixes(StringView LowerName);
  virtual TBytes ImageListItemtoBytes(void* /*ImageList*/, int32_t /*Index*/) const { return {}; }
  // Advance width of ALength characters of s from the 1-based AFirstChar
  // (ALength < 0: to the end).
  virtual float MeasureString(StringView s, THtFont* Font, const THtTextStyle& TextStyle,
                              float Scale, int32_t AFirstChar, int32_t ALength) const = 0;
  // Cuts s into runs (words, numbers, spaces, breaks, punctuation, CJK).
  virtual void SplitString(StringView s, THtTextRuns& Runs) const;
  // Generic CSS families to font names ("sans-serif" -> "Arial").
  virtual void DecodeFontFamily(String& Family) const;
  virtual bool PointInPath(float /*X*/, float /*Y*/, THtPath* /*Path*/) const { return false; }
  virtual bool PointOnPath(float /*X*/, float /*Y*/, THtPath* /*Path*/, float /*w*/) const {
    return false;
  }

  // The class's installed font names in lower case, filled by HasFont.
  THtFontNameList& AllFonts() const { return *FAllFonts; }

 private:
  std::unique_ptr<THtFontNameList> FAllFonts;
};

// The canvas class used for measuring and off-screen drawing (set at start-up),
// and the slot of a second back end (never set in this system).
extern const THtCanvasClass* DefaultCanvasClass;
extern const THtCanvasClass* DefaultVCLCanvasClass;

// ---------------------------------------------------------------------------
// THtCanvas

class THtCanvas {
 public:
  explicit THtCanvas(const THtCanvasClass* AClass);
  virtual ~THtCanvas();
  THtCanvas(const THtCanvas&) = delete;
  THtCanvas& operator=(const THtCanvas&) = delete;

  const THtCanvasClass* ClassType() const { return FClass; }
  THtCanvas* G() { return this; }

  // Slots 1 .. 78 of the drawing interface, in order.
  virtual THtPage* GetPage(int32_t Index) const;
  virtual void DrawTiledImage(THtImage* Image, float TileWidth, float TileHeight, const TRectF& R,
                              const TPointF& Origin, bool RepeatX, bool RepeatY, float Opacity,
                              float Radius);
  virtual void BeginScene(const THtCanvasScene& AScene);
  virtual void BeforeEndScene() {}
  virtual void EndScene() {}
  virtual void CachedDraw(void* /*Canvas*/, const TRectF& /*R*/, float /*DocOffsetX*/,
                          float /*DocOffsetY*/, uint32_t /*BackgroundColor*/, float /*ADocScale*/) {
  }
  virtual void SaveState();
  virtual void RestoreState();
  virtual void IntersectClip(const TRectF& /*R*/) {}
  virtual void IntersectClip(THtPath* /*ClipPath*/) {}
  virtual void SetClip(const TRectF& /*R*/) {}
  virtual void SetSmoothingMode(bool /*Smooth*/) {}
  // True = blend over, False = copy the source.
  virtual void SetCompositingMode(bool /*ModeOver*/) {}
  virtual void DrawPath(THtPen* Pen, THtPath* Path) = 0;
  virtual void FillPath(THtBrush* Brush, THtPath* Path) = 0;
  virtual void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2);
  virtual void DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle,
                       float SweepAngle);
  virtual void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h);
  virtual void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h);
  virtual void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h);
  virtual void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h);
  virtual void RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY);
  virtual void FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY);
  virtual void DrawCheck(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver,
                         bool Disabled);
  virtual void DrawRadio(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver,
                         bool Disabled);
  virtual void DrawButton(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver,
                          bool Disabled);
  virtual void DrawWavyLine(float x1, float y1, float x2, float y2, THtPen* Pen);
  virtual void DrawString(StringView s, const TRectF& R, THtFont* Font,
                          const THtTextStyle& TextStyle, int32_t AFirstChar, int32_t ALength) = 0;
  virtual void DrawStringEx(StringView s, const TRectF& R, THtFont* Font,
                            const THtTextStyle& TextStyle, const TSingleArray& ASpacing,
                            THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar, int32_t ALength);
  virtual std::unique_ptr<THtTextObject> CreateTextObject(StringView /*s*/, THtFont* /*Font*/,
                                                          const THtTextStyle& /*TextStyle*/,
                                                          const TRectF& /*R*/,
                                                          int32_t /*AFirstChar*/,
                                                          int32_t /*ALength*/) {
    return nullptr;
  }
  virtual void DrawTextObject(THtTextObject* /*TextObject*/, const TRectF& /*R*/,
                              THtFont* /*Font*/) {}
  virtual void DrawLink(const TRectF& /*R*/, StringView /*Href*/, bool /*IsAnchor*/) {}
  virtual void BeginLink(StringView /*Href*/, StringView /*Title*/) {}
  virtual void EndLink() {}
  virtual void ScaleTransform(float XScale, float YScale);
  virtual void TranslateTransform(float XOffset, float YOffset);
  virtual void RotateTransform(float Angle);
  virtual void MatrixTransform(const THtMatrixData& M, bool Add);
  virtual void DrawShadow(THtPath* Path, const THtShadowProps& Props);
  virtual void DrawTextShadow(StringView s, const TRectF& R, const THtTextStyle& TextStyle,
                              THtFont* Font, float HOffset, float VOffset, float Blur,
                              uint32_t ShadowColor);
  virtual void BlurRect(const TRectF& /*R*/, THtPath* /*BorderPath*/, float /*BlurRadius*/) {}
  virtual void DrawImage(THtImage* Image, const TRectF& R, float Opacity);
  virtual void FillImage(const TRectF& R, THtImage* Image, float OriginDeltaX, float OriginDeltaY,
                         const TElementBackground* Background, float Opacity, float Radius);
  virtual void DrawBitmap(THtBitmap* /*B*/, const TRectF& /*DestR*/, const TRect& /*SrcR*/,
                          float /*Opacity*/) {}
  // The canvas's reusable pen and brush: use at once, never free.
  virtual THtPen* GetPen(uint32_t AColor, float AWidth);
  virtual THtBrush* GetBrush(uint32_t AColor);
  virtual void SetImageColorMatrix(const THtColorMatrix& CM);
  virtual void BeginPaging(float APageWidthMM, float APageHeightMM, int32_t ADPI,
                           TCSSOrientation AOrientation);
  virtual void EndPaging() {}
  virtual void NewPage(TCSSOrientation Orientation);
  virtual bool Print(void* /*PrintDialog*/, StringView /*Title*/) { return false; }
  // Writes the PDF export into the file (created or truncated; closed also when
  // the export fails).
  virtual void SavetoPDF(StringView FileName);
  virtual void SavetoPDFStream(std::string& /*Stream*/) {}
  virtual float CurrentScale() const;
  virtual THtMatrixData* CurrentMatrix() { return &FCurrentMatrix; }
  virtual void Clear(uint32_t AColor);
  virtual bool FastScale(const THtCanvasScene& /*AScene*/, const TRectF& /*NewRect*/) {
    return false;
  }

  // FillImage with the background layer's geometry already in pixels.
  void FillBackgroundImage(const TRectF& R, THtImage* Image, float OriginDeltaX, float OriginDeltaY,
                           const THtBackgroundFill& Fill, float Opacity, float Radius);
  THtShadowCache* ShadowCache() const { return FShadowCache.get(); }

  // Class-level answers, through the descriptor.
  std::unique_ptr<THtPath> NewPath(bool AForClip = false) const {
    return FClass->CreatePath(AForClip);
  }

  // Non-virtual members.
  int32_t Scale(float X) const;
  bool CanvasRectInView(const TRect& R) const;
  bool DocumentRectInView(const TRectF& R) const;
  bool DocumentRectInViewPort(const TRectF& R) const;
  void FillRectangle(THtBrush* Brush, const TRectF& R) {
    FillRectangle(Brush, R.Left, R.Top, R.Width(), R.Height());
  }
  void DrawRectangle(THtPen* Pen, const TRectF& R) {
    DrawRectangle(Pen, R.Left, R.Top, R.Width(), R.Height());
  }
  int32_t PageCount() const { return int32_t(fPages.size()); }
  static void RegisterFontService(std::shared_ptr<IHtFontService> AFontService);
  static std::shared_ptr<IHtFontService> FontService();

  // Properties.
  TCSSOrientation MultipageOrientation = TCSSOrientation::coDefault;
  int32_t VPages = 1;
  int32_t HPages = 1;
  THtFontCollection* FontCollection = nullptr;  // not owned
  float ScreenScale = 1;
  int32_t PageHeightPixels() const { return FPageHeightPixels; }
  int32_t PageWidthPixels() const { return FPageWidthPixels; }
  float PageWidthMM() const { return FPageWidthMM; }
  float PageHeightMM() const { return FPageHeightMM; }
  void SetPageWidthMM(float x);
  void SetPageHeightMM(float x);
  int32_t DPI = 96;
  bool Paged() const { return FPaged; }
  bool Cached = false;
  bool NeedCacheUpdate = false;
  const THtColorMatrix* ImageColorMatrix() const { return FImageColorMatrix.get(); }
  bool FPrintAsBitmap = false;
  const TRect& ClipRect() const { return Scene.ClipRect; }
  void SetClipRect(const TRect& R) { Scene.ClipRect = R; }
  float ScaleFactor() const { return Scene.Scale; }
  void SetScaleFactor(float V) { Scene.Scale = V; }
  int32_t StateStackIndex() const { return FStateStackIndex; }
  int32_t StateStackCapacity() const { return int32_t(FStateStack.size()); }

  THtMatrixData InitialMatrix;
  THtMatrixData RootMatrix;
  THtCanvasScene Scene;

 protected:
  // Pages, for outputs that move them (AddPages) or replace their content.
  std::vector<std::unique_ptr<THtPage>> fPages;
  THtMatrixData FCurrentMatrix;
  std::unique_ptr<THtShadowCache> FShadowCache;

 private:
  const THtCanvasClass* FClass;
  int32_t FPageHeightPixels = 0;
  int32_t FPageWidthPixels = 0;
  float FPageWidthMM = 0;
  float FPageHeightMM = 0;
  bool FPaged = false;
  std::unique_ptr<THtColorMatrix> FImageColorMatrix;
  std::vector<THtCanvasState> FStateStack;
  int32_t FStateStackIndex = -1;
  std::unique_ptr<THtPen> FPen;
  std::unique_ptr<THtBrush> FSolidBrush;
};

}  // namespace ht
