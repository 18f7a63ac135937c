// Macintosh PICT pictures (PICT, PCT) to one inline SVG element: the opcode stream
// of version 2 pictures is walked with a small drawing state (pen, colours, text,
// oval size, last rectangle) and drawn as paths, shapes, text, clip groups and PNG
// images of the bit and pixel maps.
//
// Opcodes are read field by field, big-endian, each checked against the bytes left;
// a short read gives zeros and the data's end finishes the picture. An opcode the
// reader does not know raises "Opcode " and its number.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/svg_writer.h"
#include "core/base/geometry.h"
#include "office/base/office_document.h"
#include "office/images/pict_pixmap.h"

namespace ht {

class TPictImage : public THtOfficeDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  void Parse() override;
  // Files begin with a 512-byte header that is skipped; no image converter is needed.
  void LoadfromFile(StringView AFileName) override;

  // The SVG of PICT bytes; a target rectangle of non-zero width adds the width and
  // height attributes, a style the style attribute. TextOnly: no pictures.
  static String PICTtoSVG(const TBytes& Bytes, const TRectF& Rect, StringView Style, bool TextOnly);

  TRectF TargetRect;
  String Style;

 private:
  void BeginLinePath(bool Fill, bool Stroke);
  void EndLinePath();
  void Shape(uint16_t Op);
  void DrawRect(int32_t Verb);
  void DrawRoundRect(int32_t Verb);
  void DrawOval(int32_t Verb);
  void DrawArc(int32_t Verb, int32_t Start, int32_t Sweep);
  void DrawPolygon(int32_t Verb);
  void ReadPolygon();
  String AddClipPath(StringView D);
  void ClipTo(StringView D);
  void ClipToPolygon();
  void ReadPixMap(bool HasColorTable, bool HasRects, bool HasRegion, bool IsDirect);
  void ReadText(uint16_t Op);
  void ReadFontName();
  TPointF ReadPoint();
  uint32_t ReadRGB();
  // The fill and stroke of a verb.
  void VerbColors(int32_t Verb, uint32_t& Fill, uint32_t& Stroke, float& Width) const;
  bool Handle(uint16_t Op);
  void Finish();

  TPictStream* FStream = nullptr;
  std::unique_ptr<THtSVGWriter> FSVG;
  int16_t FFontId = 0;
  uint8_t FTextFace = 0;
  int16_t FTextSize = 12;
  int16_t FPenWidth = 1, FPenHeight = 1;
  int16_t FOvalWidth = 0, FOvalHeight = 0;
  int32_t FOriginH = 0, FOriginV = 0;
  uint32_t FForeColor = 0xFF000000u;
  uint32_t FBackColor = 0xFFFFFFFFu;
  String FFontName = u"Arial";
  bool FPathOpen = false;
  bool FClipOpen = false;
  String FClipDefs;
  int32_t FClipCounter = 0;
  TPointF FPoint;  // the first point of the coordinates read last
  TRect FLastRect;
  std::vector<TPointF> FPolygon;
  TRect FFrame;
  TRect FSourceRect;
  bool FHasHeader = false;
  uint16_t FVersion = 0;
};

// TPictImage::PICTtoSVG as a plain function, for the document base's OLE pictures.
String PICTBytestoSVG(const TBytes& Bytes, const TRectF& Rect, StringView Style, bool TextOnly);

}  // namespace ht
