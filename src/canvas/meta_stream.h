// The record stream: the drawing records of a record list as bytes.
//
// Little-endian, no header: an int32 record count, then per record a uint16 kind
// and its payload (1 text, 2 path, 3 line, 4 image, 5 matrix, 6 state, 7 clip,
// 8 ellipse, 9 rectangle; 0 is a counted record with no payload, written for
// links and shadows and skipped on reading). Strings are an int32 count of UTF-16
// units and the units; rectangles four float32 (left, top, right, bottom);
// matrices six float32, a classification byte and three zero bytes. Brushes,
// pens, fonts and the 56-byte text style have fixed blocks (meta_stream.cpp).
//
// What it does not carry: extended text's fill, stroke and spacing, fill images'
// layout, links, shadows and font features; paths keep the precision of their
// SVG text. A stream whose counts do not fit its bytes, with an unknown kind or
// enumeration value, or that ends early raises EHtRecordStreamError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "canvas/meta_list.h"
#include "core/base/exception.h"

namespace ht {

HT_DECLARE_EXCEPTION(EHtRecordStreamError, EStreamError);

class THtMetaWriter {
 public:
  explicit THtMetaWriter(std::string& AOut) : FOut(AOut) {}
  void WriteByte(uint8_t v) { FOut.push_back(char(v)); }
  void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
  void WriteWord(uint16_t v);
  void WriteCardinal(uint32_t v);
  void WriteInteger(int32_t v) { WriteCardinal(uint32_t(v)); }
  void WriteSingle(float v);
  void WriteRect(const TRectF& R);
  void WriteMatrix(const THtMatrixData& M);
  void WriteString(StringView s);
  void WriteFont(const THtFont* Font);
  void WriteBrush(const THtBrush& Brush);
  void WritePen(const THtPen& Pen);
  void WriteTextStyle(const THtTextStyle& Style);
  void WriteBytes(const void* p, size_t n) { FOut.append(static_cast<const char*>(p), n); }

 private:
  std::string& FOut;
};

class THtMetaReader {
 public:
  THtMetaReader(std::string_view AData, const THtCanvasClass& ACanvasClass,
                THtFontCollection* AFontCollection)
      : FData(AData),
        FClass(ACanvasClass),
        FFonts(AFontCollection),
        FRecords(THtNodeArena::Create()) {}
  ~THtMetaReader() { FRecords->Release(); }
  THtMetaReader(const THtMetaReader&) = delete;
  THtMetaReader& operator=(const THtMetaReader&) = delete;

  uint8_t ReadByte();
  bool ReadBool() { return ReadByte() != 0; }
  uint16_t ReadWord();
  uint32_t ReadCardinal();
  int32_t ReadInteger() { return int32_t(ReadCardinal()); }
  float ReadSingle();
  TRectF ReadRect();
  THtMatrixData ReadMatrix();
  String ReadString();
  THtFont* ReadFont();
  std::unique_ptr<THtBrush> ReadBrush();
  std::unique_ptr<THtPen> ReadPen();
  THtTextStyle ReadTextStyle();
  std::unique_ptr<THtPath> ReadPath();
  // A count of items of ItemSize bytes each; raises when it is negative or more
  // than the bytes left can hold.
  int32_t ReadCount(size_t ItemSize, const char* What);

  // Reads one record (its kind and payload); null for kind 0.
  std::unique_ptr<THtMetaCanvasRec> ReadRecord();

  size_t Position() const { return FPos; }
  size_t Remaining() const { return FData.size() - FPos; }
  const THtCanvasClass& CanvasClass() const { return FClass; }

 private:
  const uint8_t* Take(size_t n);
  template <typename E>
  E ReadEnum(uint8_t Last, const char* What);

  std::string_view FData;
  size_t FPos = 0;
  const THtCanvasClass& FClass;
  THtFontCollection* FFonts;
  // The text records read share their styles.
  THtTextStylePool FTextStyles;
  // The records read are placed here; the last of them frees it.
  THtNodeArena* FRecords;
};

}  // namespace ht
