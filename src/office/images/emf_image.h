// THtEMFImage: a Windows metafile (EMF, EMF with EMF+ records, WMF with or without
// the placeable header) played into one SVG string.
//
// The player keeps a device-context state, plays the records in order and appends
// one SVG element per drawing record to a body; GetSVG wraps the body in a root
// whose view box is the metafile's bounds. Records are read field by field by a
// bounded little-endian reader that never passes the end of its record: a field
// beyond the end reads as 0, and every point count, string and bitmap is checked
// against the bytes its record has left. One converter per conversion and thread.
//
// The player is split by topic: emf_image.cpp holds the state, mapping, colours,
// path flushing and the document; emf_records.cpp the EMF and WMF records;
// emf_text.cpp text and pictures; emf_plus.cpp the EMF+ records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "canvas/matrix.h"
#include "canvas/svg_writer.h"
#include "core/base/fast_string.h"
#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

// The device-context state; save and restore copy it whole.
struct TEMFState {
  uint32_t TextColor = 0;   // COLORREF (blue in the high byte)
  uint32_t BrushColor = 0;  // ARGB
  uint32_t PenColor = 0;    // ARGB; 0 means no pen
  uint32_t BkColor = 0;     // COLORREF
  int32_t BrushHatch = -1;  // -1 none, else hatch style 0-11
  int32_t PenHatch = -1;
  float PenWidth = 0;       // device pixels
  uint8_t PenStyle = 0;     // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none
  TPoint WindowExt, WindowOrg, ViewportExt, ViewportOrg;
  TRect ClipRect;
  String FaceName;
  float FontHeight = 16;  // logical units (negative kept only for WMF fonts)
  uint16_t CharSet = 0;
  uint8_t FontFlags = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out
  bool RightToLeft = false;
  bool Winding = false;  // false: even-odd, true: non-zero
  TPoint BrushOrg;
  THtMatrixData WorldTransform;
  float FontRotation = 0;  // degrees counter-clockwise
  uint8_t VAlign = 1;      // 0 baseline, 1 top, 2 bottom
  uint8_t HAlign = 3;      // 3 left, 4 right, 5 centre
  int32_t MapMode = 1;
  int32_t ArcDirection = 1;  // 2 clockwise
  int32_t BkMode = 0;        // 1 transparent, 2 opaque
};

// One entry of the object table.
struct TEMFObject {
  uint8_t Kind = 0;  // 1 pen, 2 brush, 6 font, 0 empty
  uint32_t BrushColor = 0;
  uint32_t PenColor = 0;
  int32_t BrushHatch = -1;
  int32_t PenHatch = -1;
  float PenWidth = 0;
  uint8_t PenStyle = 0;
  String FaceName;
  uint16_t CharSet = 0;
  float FontHeight = 0;
  uint8_t FontFlags = 0;
  float Rotation = 0;
  bool InUse = false;  // WMF slots only
};

// One entry of the EMF+ object table.
struct TEmfPlusObject {
  TBytes Data;
  String SVG;  // set only for embedded metafile images
};

// Reads little-endian fields from [position, limit); never past the limit. A field
// that does not fit reads as 0 and moves the position to the limit.
class TEMFReader {
 public:
  TEMFReader(std::string_view AData, size_t APosition, size_t ALimit)
      : FData(AData), FPos(APosition), FLimit(std::min(ALimit, AData.size())) {
    if (FPos > FLimit) FPos = FLimit;
  }
  size_t Position() const { return FPos; }
  size_t Limit() const { return FLimit; }
  size_t Remaining() const { return FLimit - FPos; }
  void Seek(size_t APosition) { FPos = std::min(APosition, FLimit); }
  void Skip(size_t Count) { FPos = Count > Remaining() ? FLimit : FPos + Count; }
  uint8_t U8();
  uint16_t U16();
  int16_t I16() { return int16_t(U16()); }
  uint32_t U32();
  int32_t I32() { return int32_t(U32()); }
  float F32();
  // A 32-bit (16-bit) count of items of ItemSize bytes that follow it, cut to as many
  // as the record holds. The count is read first, then compared with what remains.
  size_t Count32(size_t ItemSize);
  size_t Count16(size_t ItemSize);
  // Count bytes (fewer when the record ends first).
  std::string_view Bytes(size_t Count);

 private:
  std::string_view FData;
  size_t FPos;
  size_t FLimit;
};

class THtEMFImage {
 public:
  // Metafile bytes to SVG; "" when they cannot be played. Error, when given,
  // receives the message of the failure that ended in "".
  static String EMFtoSVG(const TBytes& Data, const TRect& Rect, StringView Style, bool TextOnly,
                         String* Error = nullptr);
  static String EMFtoSVG(std::string_view Data, const TRect& Rect, StringView Style,
                         bool TextOnly, String* Error = nullptr, int32_t Depth = 0);

  // Reads and classifies the header. The bytes must outlive the converter.
  explicit THtEMFImage(std::string_view AStream);
  ~THtEMFImage();

  String GetSVG(const TRect& Rect, StringView Style);
  // The message of the error GetSVG swallowed, or "".
  const String& LastError() const { return FLastError; }

  bool TextOnly = false;
  // How many metafiles hold this one (EMF+ embedded images nest at most 4 deep).
  int32_t Depth = 0;

  // The output body stops growing at this many characters.
  static constexpr int32_t kMaxBody = 64 * 1024 * 1024;
  static constexpr int32_t kMaxDepth = 4;

  // Mapping and colours (used by the record handlers).
  TPoint MapPoint(int32_t X, int32_t Y) const;
  TPoint MapPointNoWorld(int32_t X, int32_t Y) const;
  float MapLength(float H) const;
  float MapModeLength(float W) const;
  uint32_t BrushColor() const;
  uint32_t PenColor() const;
  String FillAttributes() const;
  String StrokeAttributes() const;
  void FlushPath(bool Stroke, bool Fill);
  void SelectObject(uint32_t Index);
  void SaveDC();
  void RestoreDC();
  TEMFObject* NewObject(uint32_t Index);
  int32_t FreeObjectSlot();

  // Colour rules.
  static uint32_t Blend(uint32_t A, uint32_t B, float F);
  uint32_t HatchColor(int32_t Hatch, uint32_t Color) const;

 private:
  // Players.
  void PlayEMF();
  void PlayWMF();
  void PlayEMFPlus(TEMFReader& R, size_t Size);
  void EMFRecord(uint32_t Type, TEMFReader& R, size_t Start);
  void WMFRecord(uint16_t Func, TEMFReader& R, size_t Start);

  // Vector records.
  THtSVGWriter& EnsurePath();
  void Poly(uint32_t Type, TEMFReader& R);
  void PolyPoly(uint32_t Type, TEMFReader& R);
  void PolyWMF(uint16_t Func, TEMFReader& R);
  void PolyPolyWMF(TEMFReader& R);
  void PolyBezier(uint32_t Type, TEMFReader& R);
  void Rectangle(TEMFReader& R, bool Round);
  void RectangleWMF(TEMFReader& R);
  void EllipseElement(TPoint A, TPoint B);
  void Arc(TEMFReader& R);
  void ChordPie(TEMFReader& R, bool Pie);
  void GradientFill(TEMFReader& R);
  void CreatePen(TEMFReader& R);
  void ExtCreatePen(TEMFReader& R);
  void CreateBrush(TEMFReader& R);
  void CreateFont(TEMFReader& R);
  void CreatePenWMF(TEMFReader& R);
  void CreateBrushWMF(TEMFReader& R);
  void CreateFontWMF(TEMFReader& R);
  void SetTextAlign(uint32_t Flags, bool Horizontal);
  void WMFLineTo(TEMFReader& R);
  String RectStroke() const;

  // Text and pictures.
  void ExtTextOut(uint32_t Type, TEMFReader& R, size_t Start);
  void SmallTextOut(TEMFReader& R);
  void TextOutWMF(uint16_t Func, TEMFReader& R);
  void TextElement(TPoint P, int32_t Size, StringView Text, bool IntegerDy);
  void StretchDIBits(TEMFReader& R, size_t Start, bool Replay = false);
  void PlayPendingBitmap();
  void BitBlt(uint32_t Type, TEMFReader& R, size_t Start);
  void DIBImageWMF(uint16_t Func, TEMFReader& R);
  // A DIB (header and palette, bits) as an image element at the device rectangle.
  void BitmapImage(std::string_view Info, std::string_view Bits, TPoint A, TPoint B, bool Flip,
                   bool Transparent, std::string_view MaskInfo, std::string_view MaskBits);

  // EMF+.
  void PlusRecord(uint16_t Type, uint16_t Flags, TEMFReader& R);
  void PlusObject(uint16_t Flags, TEMFReader& R);
  void PlusImageObject(TEmfPlusObject& O, TEMFReader& R, size_t Length);
  uint32_t PlusColor(uint16_t Flags, uint32_t Brush) const;
  TEmfPlusObject* PlusObjectAt(uint32_t Id);
  uint32_t PlusBrushColor(uint32_t Id) const;
  float PlusFontSize(uint32_t Id) const;
  uint32_t PlusFontStyle(uint32_t Id) const;
  String PlusFontFamily(uint32_t Id) const;
  TRectF PlusRect(uint16_t Flags, TEMFReader& R) const;
  void PlusFillRects(uint16_t Flags, TEMFReader& R);
  void PlusDrawRects(uint16_t Flags, TEMFReader& R);
  void PlusFillPolygon(uint16_t Flags, TEMFReader& R);
  void PlusFillEllipse(uint16_t Flags, TEMFReader& R);
  void PlusFillPath(uint16_t Flags, TEMFReader& R);
  void PlusDrawImage(uint16_t Flags, TEMFReader& R);
  void PlusDrawImagePoints(uint16_t Flags, TEMFReader& R);
  void PlusDrawString(uint16_t Flags, TEMFReader& R);
  void PlusPathElement(uint32_t Color);
  void PlusImageElement(const TEmfPlusObject& O, const TRect& D);

  void Body(StringView S);
  void CheckBody();

  std::vector<TEMFObject> FObjects;
  std::vector<TEmfPlusObject> FPlusObjects;
  std::vector<TEMFState> FStack;
  TEMFState FState;
  THtMatrixData FPlusTransform;
  std::unique_ptr<TFastString> FBody;
  std::unique_ptr<THtSVGWriter> FPath;
  TPoint FWMFPos;
  TPoint FLastPoint;  // the path's current point
  TPoint FWMFTextOrigin;
  TRect FBounds;
  bool FSmooth = false;
  bool FInPath = false;
  bool FIsWMF = false;
  std::string_view FData;
  size_t FStart = 0;  // where the records begin
  size_t FEnd = 0;    // where playing stops
  String FDefs;
  int32_t FGradients = 0;
  // The deferred source-paint stretch-DIB record (0: none).
  int64_t FPendingPos = 0;
  size_t FPendingSize = 0;
  int32_t FPendingWidth = 0;
  int32_t FPendingHeight = 0;
  // The EMF header fields used.
  TRect FHeaderBounds;
  uint32_t FHeaderSize = 0;
  uint32_t FTotalSize = 0;
  uint32_t FHandles = 0;
  // The WMF header fields used.
  uint16_t FWMFHeaderWords = 0;
  uint32_t FWMFFileWords = 0;
  String FLastError;
};

// V rounded halves to even and held to the 32-bit range (0 for NaN).
int32_t RoundClamp32(double V);
// V with at most two decimals, "0" for NaN, infinities and magnitudes past 1e12.
String Num2(double V);
// Text that XML can carry: control characters but tab become blanks, lone
// surrogates and the two non-characters U+FFFE and U+FFFF U+FFFD or a blank.
String SafeXMLText(StringView S);
// Little-endian words at Off of D, 0 past its end.
uint32_t LE32(std::string_view D, size_t Off);
uint16_t LE16(std::string_view D, size_t Off);
// Character set of a WMF font to its Windows code page (0: the ANSI page).
int32_t CharSetToCodePage(int32_t CharSet);
// A face name made safe inside font-family:'...' of a double-quoted attribute.
String EMFFontFamily(StringView Face);

}  // namespace ht
