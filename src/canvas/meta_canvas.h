// THtMetaCanvas: the recording canvas. Every drawing call becomes a drawing record
// in a record list; paged, every page (THtPageMeta) holds its own list. Recorded
// pages are played to a printer, exported page by page (or N pages to a sheet)
// through a paged exporter, or kept as vector images.
//
// The recording canvas measures nothing and makes no drawing objects of its own:
// every class-level question goes to its reference class (RefCanvas:
// DefaultCanvasClass when set, else DefaultVCLCanvasClass).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/meta_list.h"
#include "canvas/paged_exporter.h"

namespace ht {

// A recorded page: a page with its own record list.
class THtPageMeta : public THtPage {
 public:
  THtPageMeta(float AWidthMM, float AHeightMM, int32_t ANumber, int32_t ADPI);
  // An image showing the page's recording at DPI (96 when 0); the page keeps
  // owning the list.
  std::unique_ptr<THtImage> AsImage(int32_t AWidth, int32_t DPI) override;
  TBytes AsMetaFileBytes() override { return {}; }
  String ClassName() const override { return u"THtPageMeta"; }
  virtual void ClearCache() {}

  std::unique_ptr<THtMetaList> Meta;
};

// The class descriptor of recording canvases: factories and answers of the
// reference class, pages that record.
class THtMetaCanvasClass : public THtCanvasClass {
 public:
  String ClassName() const override { return u"THtMetaCanvas"; }
  std::unique_ptr<THtCanvas> CreateCanvas() const override;
  const THtCanvasClass* RefCanvas() const override;
  const THtCanvasClass* FactoryClass() const override;

  std::unique_ptr<THtBrush> CreateBrush(uint32_t AColor) const override;
  std::unique_ptr<THtPen> CreatePen(uint32_t AColor, float AWidth) const override;
  std::unique_ptr<THtFont> CreateFont(THtFontCollection* AOwner, StringView AFamily, float AHeight,
                                      THtFontStyles AStyle) const override;
  std::unique_ptr<THtImage> CreateImage() const override;
  std::unique_ptr<THtPath> CreatePath(bool AForClip) const override;
  std::unique_ptr<THtPage> CreatePage(float AWidthMM, float AHeightMM, int32_t ANumber,
                                      int32_t ADPI) const override;
  std::unique_ptr<THtBitmap> CreateBitmap(int32_t AWidth, int32_t AHeight, bool DIB) const override;
  THtFontCollection* SharedFontCollection() const override;
  std::unique_ptr<THtFontCollection> CreateFontCollection() const override;
  THtCanvasFlags GetFlags() const override;
  void GetFonts(std::vector<String>& List) const override;
  bool HasFont(StringView FontName) const override;
  TBytes ImageListItemtoBytes(void* ImageList, int32_t Index) const override;
  float MeasureString(StringView s, THtFont* Font, const THtTextStyle& TextStyle, float Scale,
                      int32_t AFirstChar, int32_t ALength) const override;
  bool PointInPath(float X, float Y, THtPath* Path) const override;
  bool PointOnPath(float X, float Y, THtPath* Path, float w) const override;

 private:
  // The reference class; raises when none is set.
  const THtCanvasClass& Ref() const;
};

const THtMetaCanvasClass& MetaCanvasClass();

class THtMetaCanvas : public THtCanvas {
 public:
  explicit THtMetaCanvas(const THtCanvasClass* AClass = &MetaCanvasClass());
  ~THtMetaCanvas() override;

  // The list receiving records (the current page's list when paged).
  THtMetaList* Meta() const { return FList; }
  // Hands the canvas's own list over to the caller (unpaged recordings).
  std::unique_ptr<THtMetaList> DetachMeta();
  THtPageMeta* PageMeta(int32_t Index) const;

  void BeginScene(const THtCanvasScene& AScene) override;
  void SaveState() override;
  void RestoreState() override;
  void IntersectClip(const TRectF& R) override;
  void IntersectClip(THtPath* ClipPath) override;
  void DrawPath(THtPen* Pen, THtPath* Path) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override;
  void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override;
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override;
  using THtCanvas::DrawRectangle;
  using THtCanvas::FillRectangle;
  void RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) override;
  void FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) override;
  void DrawString(StringView s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                  int32_t AFirstChar, int32_t ALength) override;
  void DrawStringEx(StringView s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                    const TSingleArray& ASpacing, THtBrush* AFill, THtPen* AStroke,
                    int32_t AFirstChar, int32_t ALength) override;
  void DrawLink(const TRectF& R, StringView Href, bool IsAnchor) override;
  void MatrixTransform(const THtMatrixData& M, bool Add) override;
  void DrawShadow(THtPath* Path, const THtShadowProps& Props) override;
  void DrawImage(THtImage* Image, const TRectF& R, float Opacity) override;
  void FillImage(const TRectF& R, THtImage* Image, float OriginDeltaX, float OriginDeltaY,
                 const TElementBackground* Background, float Opacity, float Radius) override;
  void EndPaging() override;
  void NewPage(TCSSOrientation Orientation) override;
  // PDF through the exporter registered as "PDF".
  void SavetoPDFStream(std::string& Stream) override;

  // Moves all pages of Source to the end of this canvas (their lists unified).
  void AddPages(THtMetaCanvas& Source);
  // Sends the pages, or the N-up sheets, to an exporter.
  void ExportTo(THtPagedExporter& AExporter);
  // Builds the N-up sheet lists into Multipages.
  void BuildMultipages();
  // The sheet size of N-up export.
  void SheetSize(int32_t& SW, int32_t& SH) const;

  // Sheet lists of the last N-up export: each owns the state and matrix records it
  // created and refers to the page records.
  std::vector<std::unique_ptr<THtMetaList>> Multipages;
  std::vector<int32_t> PrintOrder;

 private:
  // A new record of type T in the recording's arena, added to the current list.
  template <typename T, typename... TArgs>
  T* AddRec(TArgs&&... Args);
  const THtCanvasClass* Factory() const { return ClassType()->FactoryClass(); }

  // The arena of the records made here; every record holds it too, so it lives on
  // with pages and lists handed over to others.
  THtNodeArena* FRecords;
  THtMetaList* FList = nullptr;
  std::unique_ptr<THtMetaList> FOwnList;
  // Gives back the room the list being recorded keeps for more records, as a
  // page ends (when that list still exists).
  void TrimFinishedList();
  // Records the sheet lists made themselves (the page records belong to the pages).
  std::vector<std::unique_ptr<THtMetaCanvasRec>> FSheetRecs;
  // The styles of the text recorded so far, shared between its records.
  THtTextStylePool FTextStyles;
};

}  // namespace ht
