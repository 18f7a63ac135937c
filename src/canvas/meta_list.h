// Drawing records and record lists: one record per canvas operation received by
// the recording canvas, replayed on any canvas.
//
// Records copy brushes, pens and paths and refer to fonts and images (an image
// record owns its bytes after Unify). They are arena objects: a recording places
// its records in an arena of its own (THtMetaCanvas, THtMetaList::LoadfromStream),
// so a record costs no heap block of its own and the arena's blocks go when the
// last record of the recording is freed. A record "matches" the target canvas when
// the target creates its drawing objects with the same factory class as the
// canvas the record was made on (THtCanvasClass::FactoryClass); matching objects
// are handed over as they are, the others are rebuilt for the target.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/shadow.h"
#include "core/base/geometry.h"
#include "core/base/string.h"
#include "core/nodes/node_arena.h"

namespace ht {

class THtMetaWriter;

class THtMetaCanvasRec : public THtArenaObject {
 public:
  explicit THtMetaCanvasRec(const THtCanvasClass* AFactory = nullptr) : FFactory(AFactory) {}
  virtual ~THtMetaCanvasRec() = default;
  THtMetaCanvasRec(const THtMetaCanvasRec&) = delete;
  THtMetaCanvasRec& operator=(const THtMetaCanvasRec&) = delete;

  virtual void Draw(THtCanvas& Canvas, float AOpacity) = 0;
  // Makes the record independent of objects it merely refers to.
  virtual void Unify() {}
  // One line of text describing the record, for dumps and tests.
  virtual std::string Describe() const = 0;
  // Writes the record's kind and payload to a record stream (meta_stream.h);
  // records the stream does not carry write the kind 0 tag alone.
  virtual void SavetoStream(THtMetaWriter& ST);

  // A brush or pen of the target canvas for a recorded one (see the Part notes in
  // meta_records.cpp). A rebuilt brush that is not solid belongs to the caller.
  static std::unique_ptr<THtBrush> RecreateBrush(const THtBrush& Brush, THtCanvas& Canvas,
                                                 float AOpacity, THtBrush*& Result);
  static THtPen* RecreatePen(const THtPen& Pen, THtCanvas& Canvas, float AOpacity);

  // The factory class the record's objects were made by.
  const THtCanvasClass* Factory() const { return FFactory; }
  bool Matches(const THtCanvas& Canvas) const;

 protected:
  const THtCanvasClass* FFactory;
};

// A new record of type T placed in Arena (records hold their arena until freed).
template <typename T, typename... TArgs>
std::unique_ptr<T> NewRecord(THtNodeArena* Arena, TArgs&&... Args) {
  static_assert(std::is_base_of_v<THtMetaCanvasRec, T> && alignof(T) <= 8);
  THtNodeArena::TScope scope(Arena);
  return std::unique_ptr<T>(new T(std::forward<TArgs>(Args)...));
}

// The text styles of one recording: strings drawn in the same style (colours,
// spacing, shadow, font features) share one read-only copy of it.
class THtTextStylePool {
 public:
  using TStyle = std::shared_ptr<const THtTextStyle>;
  // The pool's copy of Style, made on first use.
  TStyle Intern(const THtTextStyle& Style);
  size_t Count() const { return FCount; }

 private:
  std::unordered_multimap<size_t, TStyle> FStyles;
  TStyle FLast;
  size_t FCount = 0;
};

class THtMetaTextRec : public THtMetaCanvasRec {
 public:
  THtMetaTextRec(const THtCanvasClass* AFactory, StringView s, const TRectF& AR, THtFont* AFont,
                 const THtTextStyle& ATextStyle);
  // With a style shared with other records (THtTextStylePool).
  THtMetaTextRec(const THtCanvasClass* AFactory, StringView s, const TRectF& AR, THtFont* AFont,
                 THtTextStylePool::TStyle ATextStyle);
  ~THtMetaTextRec() override;
  void Draw(THtCanvas& Canvas, float AOpacity) override;
  std::string Describe() const override;
  void SavetoStream(THtMetaWriter& ST) override;

  // The text drawn; the constructors record no-break spaces and line breaks as spaces.
  StringView Text() const { return {FText, FTextLength}; }
  // Replaces the text as it is. The characters go to the arena of the innermost
  // scope (the recording's, so they sit beside the records), else to the heap.
  void SetText(StringView s);
  // The style of Font the text was recorded with.
  THtFontStyles FontStyle() const { return THtFontStyles::fromBits(FFontStyle.toBits()); }

  THtFont* Font;  // referenced
  // Read-only and possibly shared: a record that needs another style gets its own copy.
  THtTextStylePool::TStyle TextStyle;
  TRectF R;
  uint32_t UnderlineColor;
  float Opacity;

 protected:
  // The font to draw with on Canvas, with the recorded style restored.
  THtFont* TargetFont(THtCanvas& Canvas);

 private:
  void FreeText() noexcept;
  // The fields are ordered to leave no hole: a report records tens of thousands.
  Char* FText = nullptr;
  uint32_t FTextLength = 0;
  EnumSet<THtFontStyle, 8> FFontStyle;
  bool FTextInArena = false;

 public:
  bool RTL = false;
  bool Ellipsis = false;
};

class THtMetaTextExRec : public THtMetaTextRec {
 public:
  THtMetaTextExRec(const THtCanvasClass* AFactory, StringView s, const TRectF& R, THtFont* Font,
                   THtTextStylePool::TStyle TextStyle, const TSingleArray& ASpacing,
                   THtBrush* AFill, THtPen* AStroke);
  void Draw(THtCanvas& Canvas, float AOpacity) override;
  std::string Describe() const override;

  bool HasFill = false;
  bool HasStroke = false;
  std::unique_ptr<THtBrush> Fill;
  std::unique_ptr<THtPen> Stroke;
  uint32_t FillColor = 0;
  uint32_t StrokeColor = 0;
  float StrokeWidth = 0;
  TSingleArray Spacing;
};

class THtMetaPathRec : public THtMetaCanvasRec {
 public:
  THtMetaPathRec(const THtCanvasClass* AFactory, const THtPath& APath, const THtBrush* ABrush,
                 const THtPen* APen, bool AFill);
  void Draw(THtCanvas& Canvas, float AOpacity) override;
  std::string Describe() const override;
  void SavetoStream(THtMetaWriter& ST) override;

  std::unique_ptr<THtPath> Path;
  std::unique_ptr<THtBrush> Brush;
  std::unique_ptr<THtPen> Pen;
  bool Fill;
  TRectF Bounds;
};

class THtMetaLineRec : public THtMetaCanvasRec {
 public:
  THtMetaLineRec(const THtCanvasClass* AFactory, const THtPen& APen, float ax1, float ay1,
                 float ax2, float ay2);
  void Draw(THtCanvas& Canvas, float AOpacity) override;
  std::string Describe() const override;
  void SavetoStream(THtMetaWriter& ST) override;

  float x1, y1, x2, y2;
  std::unique_ptr<THtPen> Pen;
};

class THtMetaImageRec : public THtMetaCanvasRec {
 public:
  THtMetaImageRec(const THtCanvasClass* AFactory, THtImage* AImage, const TRectF& ARSource,
                  const TRectF& ARDest, float AOpacity);
  ~THtMetaImageRec() override;
  void Draw(THtCanvas& Canvas, float AOpacity) override;
  void Unify() override;
  std::string Describe() const override;
  void SavetoStream(THtMetaWriter& ST) override;

  THtImage* Image;  // referenced (owned when FImageSelfCreated)
  TRectF RSource;
  TRectF RDest;
  THtBytes ImageData;
  float Opacity;
  bool FImageSelfCreated = false;

 protected:
  // A temporary image of the canvas's class made from the encoded bytes; null
  // when there are none.
  std::unique_ptr<THtImage> TemporaryImage(THtCanvas& Canvas) const;
};

// A CSS background image: the layer is copied with its lengths frozen to pixels.
class THtMetaFillImageRec : public THtMetaImageRec {
 public:
  THtMetaFillImageRec(const THtCanvasClass* AFactory, const TRectF& AR, THtImage* AImage,
                      float AOriginDeltaX, float AOriginDeltaY,
                      const TElementBackground& ABackground, float AOpacity, float ARadius);
  void Draw(THtCanvas& Canvas, float AOpacity) override;
  std::string Describe() const override;

  float OriginDeltaX, OriginDeltaY;
  float Radius;
  TElementBackground Background;
};

class THtMetaMatrixRec : public THtMetaCanvasRec {
 public:
  explicit THtMetaMatrixRec(const THtMatrixData& AMatrix) : M(AMatrix) {}
  void Draw(THtCanvas& Canvas, float) override { Canvas.MatrixTransform(M, true); }
  std::string Describe() const override;
  void SavetoStream(THtMetaWriter& ST) override;
  THtMatrixData M;
};

class THtMetaStateRec : public THtMetaCanvasRec {
 public:
  explicit THtMetaStateRec(bool ASave) : Save(ASave) {}
  void Draw(THtCanvas& Canvas, float) override {
    if (Save)
      Canvas.SaveState();
    else
      Canvas.RestoreState();
  }
  std::string Describe() const override { return Save ? "SaveState" : "RestoreState"; }
  void SavetoStream(THtMetaWriter& ST) override;
  bool Save;
};

class THtMetaClipRec : public THtMetaCanvasRec {
 public:
  THtMetaClipRec(const THtCanvasClass* AFactory, const TRectF& AClip, const THtPath* APath);
  void Draw(THtCanvas& Canvas, float AOpacity) override;
  std::string Describe() const override;
  void SavetoStream(THtMetaWriter& ST) override;
  TRectF Clip;
  std::unique_ptr<THtPath> Path;
};

class THtMetaEllipseRec : public THtMetaCanvasRec {
 public:
  THtMetaEllipseRec(const THtCanvasClass* AFactory, float ax, float ay, float aw, float ah,
                    const THtBrush* ABrush, const THtPen* APen);
  void Draw(THtCanvas& Canvas, float AOpacity) override;
  std::string Describe() const override;
  void SavetoStream(THtMetaWriter& ST) override;
  float X, Y, w, h;
  std::unique_ptr<THtBrush> Brush;
  std::unique_ptr<THtPen> Pen;
};

class THtMetaRectRec : public THtMetaCanvasRec {
 public:
  THtMetaRectRec(const THtCanvasClass* AFactory, float AX, float AY, float AW, float AH,
                 const THtBrush* ABrush, const THtPen* APen);
  void Draw(THtCanvas& Canvas, float AOpacity) override;
  std::string Describe() const override;
  void SavetoStream(THtMetaWriter& ST) override;
  float X, Y, w, h;
  float Rx = 0, Ry = 0;
  std::unique_ptr<THtPen> Pen;
  std::unique_ptr<THtBrush> Brush;
  uint32_t BrushColor = 0;
  uint32_t PenColor = 0;
  float PenWidth = 0;
  bool PenInset = false;  // the solid pen of PenColor and PenWidth strokes inside the rectangle
  bool Rounded = false, Fill = false, Stroke = false;
};

class THtMetaLinkRec : public THtMetaCanvasRec {
 public:
  THtMetaLinkRec(const TRectF& AR, StringView AHRef, bool AIsAnchor)
      : R(AR), Href(AHRef), IsAnchor(AIsAnchor) {}
  void Draw(THtCanvas& Canvas, float) override { Canvas.DrawLink(R, Href, IsAnchor); }
  std::string Describe() const override;
  TRectF R;
  String Href;
  bool IsAnchor;
};

class THtMetaShadowRec : public THtMetaCanvasRec {
 public:
  THtMetaShadowRec(const THtPath* APath, const THtShadowProps& AProps);
  void Draw(THtCanvas& Canvas, float AOpacity) override;
  std::string Describe() const override;
  String FPathData;
  THtShadowProps FProps;
};

// The records of one page or one vector image, in drawing order.
class THtMetaList {
 public:
  using THtMetaRecDrawEvent = std::function<void(THtMetaCanvasRec* Sender, THtCanvas& Canvas,
                                                 float AOpacity, int32_t APage)>;

  explicit THtMetaList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
  ~THtMetaList();
  THtMetaList(const THtMetaList&) = delete;
  THtMetaList& operator=(const THtMetaList&) = delete;

  THtMetaCanvasRec* Add(THtMetaCanvasRec* ARec);
  THtMetaCanvasRec* Add(std::unique_ptr<THtMetaCanvasRec> ARec) {
    FRecs.push_back(ARec.get());
    return ARec.release();
  }
  int32_t Count() const { return int32_t(FRecs.size()); }
  THtMetaCanvasRec* GetRec(int32_t Index) const { return FRecs[size_t(Index)]; }
  bool OwnsObjects() const { return FOwnsObjects; }
  // Gives back the room kept for records to come (a finished page takes no more).
  void Trim() { FRecs.shrink_to_fit(); }

  // Draws every record on ACanvas (OnDrawRecord first, when set).
  void Play(THtCanvas& ACanvas, float AOpacity) const;
  void Unify();
  // The record stream (meta_stream.h): the count, then every record. Loading
  // appends the records read; on a damaged stream it raises, keeping the records
  // read before the damage.
  void SavetoStream(std::string& ST) const;
  void LoadfromStream(std::string_view ST, const THtCanvasClass& ACanvasClass,
                      THtFontCollection* AFontCollection);
  // One line per record.
  std::string Dump() const;

  THtMetaRecDrawEvent OnDrawRecord;
  int32_t Page = 0;

 private:
  bool FOwnsObjects;
  std::vector<THtMetaCanvasRec*> FRecs;
};

}  // namespace ht
