/*
 * Converts drawing records to a compact byte stream and rebuilds them from it. On saving, each
 * record writes its kind word and then its fields through THtMetaWriter; on loading, ReadRecord
 * switches on that word and reads the same fields in the same order. The stream has no field tags
 * or record lengths, so a write method and its read counterpart must change together, or what
 * follows is misread. The reads all go through Take, which checks the bytes left before moving
 * FPos, so short input raises instead of running past the end.
 */
#include "canvas/meta_stream.h"

#include <bit>
#include <cmath>

namespace ht {

namespace {

// These numbers are stored in the stream, so changing one changes the format. A new kind needs
// both a SavetoStream that writes it and a case in ReadRecord, which raises on numbers it does not
// list.
enum : uint16_t {
  kNone = 0,
  kText = 1,
  kPath = 2,
  kLine = 3,
  kImage = 4,
  kMatrix = 5,
  kState = 6,
  kClip = 7,
  kEllipse = 8,
  kRect = 9
};

// Larger font heights are taken for damage (no font is drawn that tall).
constexpr float kMaxFontHeight = 100000;

}  // namespace

// ---------------------------------------------------------------------------
// THtMetaWriter

void THtMetaWriter::WriteWord(uint16_t v) {
  // Low byte first whatever the host's byte order: 0x1234 goes out as 34 12.
  WriteByte(uint8_t(v));
  WriteByte(uint8_t(v >> 8));
}

void THtMetaWriter::WriteCardinal(uint32_t v) {
  // Shifting works on the value and not on its memory, so the order is fixed: 0x01020304 goes out
  // as 04 03 02 01.
  for (int i = 0; i < 4; ++i) WriteByte(uint8_t(v >> (8 * i)));
}

void THtMetaWriter::WriteSingle(float v) {
  // The bit pattern is written, so a value comes back exactly, negative zero and NaN included.
  // 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
  WriteCardinal(std::bit_cast<uint32_t>(v));
}

void THtMetaWriter::WriteRect(const TRectF& R) {
  WriteSingle(R.Left);
  WriteSingle(R.Top);
  WriteSingle(R.Right);
  WriteSingle(R.Bottom);
}

void THtMetaWriter::WriteMatrix(const THtMatrixData& M) {
  for (float v : M.Data) WriteSingle(v);
  // The flag takes one byte and three zeros fill it up to four; ReadMatrix skips them with
  // Take(3).
  WriteByte(uint8_t(M.Flags));
  for (int i = 0; i < 3; ++i) WriteByte(0);
}

void THtMetaWriter::WriteString(StringView s) {
  // The count is in UTF-16 units, not bytes: two units take 4 + 4 = 8 bytes, and a character
  // stored as a surrogate pair counts as two.
  WriteInteger(int32_t(s.size()));
  for (Char c : s) WriteWord(uint16_t(c));
}

void THtMetaWriter::WriteFont(const THtFont* Font) {
  // There is no marker for a missing font. It is written as an empty family, height 0 and no style
  // bits, so the block is always there for ReadFont, whose range check lets height 0 pass.
  WriteString(Font ? StringView(Font->Family()) : StringView());
  WriteSingle(Font ? Font->Height() : 0);
  WriteByte(Font ? uint8_t(Font->Style().toBits()) : 0);
}

void THtMetaWriter::WriteBrush(const THtBrush& Brush) {
  // The same fields are written for each kind of brush, used or not, so the reader needs no layout
  // per kind. With both gradient arrays empty the block takes 105 bytes; each colour or position
  // adds 4.
  WriteByte(uint8_t(Brush.Kind));
  // The colour field itself: a faded or derived colour is not what was recorded.
  WriteCardinal(Brush.THtBrush::Color());
  for (float v :
       {Brush.OffsetX, Brush.OffsetY, Brush.CX, Brush.CY, Brush.FX, Brush.FY, Brush.Radius})
    WriteSingle(v);
  WriteMatrix(Brush.Matrix);
  WriteSingle(Brush.Angle);
  WriteRect(Brush.GradientRect);
  WriteRect(Brush.FillRect);
  // Colours and positions each carry their own count, so the stream does not need the two arrays
  // to be of equal length.
  WriteInteger(int32_t(Brush.GradientColors.size()));
  for (uint32_t c : Brush.GradientColors) WriteCardinal(c);
  WriteInteger(int32_t(Brush.GradientPositions.size()));
  for (float p : Brush.GradientPositions) WriteSingle(p);
}

void THtMetaWriter::WritePen(const THtPen& Pen) {
  // ReadPen expects exactly this order. Without dashes the block takes 20 bytes, and each dash
  // adds 4.
  WriteByte(uint8_t(Pen.LineJoin()));
  WriteByte(uint8_t(Pen.LineCap()));
  WriteCardinal(Pen.Color());
  WriteSingle(Pen.Width());
  WriteByte(uint8_t(Pen.Style()));
  WriteSingle(Pen.DashOffset());
  WriteByte(uint8_t(Pen.Mode()));
  // Dashes go out as the pen holds them, in multiples of its width; ReadPen does the scaling to
  // pixels.
  WriteInteger(int32_t(Pen.Dashes.size()));
  for (float d : Pen.Dashes) WriteSingle(d);
}

void THtMetaWriter::WriteTextStyle(const THtTextStyle& Style) {
  // The block adds up to 56 bytes: 12 for three floats, 4 for the overflow byte and three flags,
  // 12 for colours, 4 for the padded decoration style, 12 for the shadow, and 12 for the writing
  // mode with its filler.
  WriteSingle(Style.WordSpacing);
  WriteSingle(Style.LetterSpacing);
  WriteSingle(Style.Opacity);
  WriteByte(uint8_t(Style.Overflow));
  WriteBool(Style.Shadow);
  WriteBool(Style.RTL);
  WriteBool(Style.EditorMode);
  WriteCardinal(Style.Color);
  WriteCardinal(Style.ShadowColor);
  WriteCardinal(Style.DecorationColor);
  WriteByte(uint8_t(Style.DecorationStyle));
  // Fills the decoration style up to four bytes, so the shadow values start at offset 32 of the
  // block.
  for (int i = 0; i < 3; ++i) WriteByte(0);
  WriteSingle(Style.ShadowX);
  WriteSingle(Style.ShadowY);
  WriteSingle(Style.ShadowBlur);
  WriteByte(uint8_t(Style.WritingMode));
  // Three bytes of padding and the font-feature slot, which carries nothing.
  for (int i = 0; i < 11; ++i) WriteByte(0);
}

// ---------------------------------------------------------------------------
// THtMetaReader

const uint8_t* THtMetaReader::Take(size_t n) {
  // The test comes before FPos moves, so a failed read leaves the position where it was. It
  // compares with the bytes left and does not add n to FPos, so a huge n cannot wrap round. The
  // pointer returned points into the caller's data, which has to outlive its use; for n = 0 it may
  // be the end and must not be read.
  if (n > Remaining())
    throw EHtRecordStreamError("Record stream ends early: " + std::to_string(n) +
                               " bytes needed at offset " + std::to_string(FPos) + ", " +
                               std::to_string(Remaining()) + " left");
  const auto* p = reinterpret_cast<const uint8_t*>(FData.data() + FPos);
  FPos += n;
  return p;
}

uint8_t THtMetaReader::ReadByte() {
  return *Take(1);
}

uint16_t THtMetaReader::ReadWord() {
  const uint8_t* p = Take(2);
  // The second byte is the high one: 34 12 gives 0x1234.
  return uint16_t(p[0] | (p[1] << 8));
}

uint32_t THtMetaReader::ReadCardinal() {
  const uint8_t* p = Take(4);
  // Each byte is widened to uint32_t before its shift. As a plain int, a top byte of 0x80 or more
  // shifted by 24 would reach the sign bit.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float THtMetaReader::ReadSingle() {
  // Takes bit patterns of all kinds, NaN and infinity included. A caller that needs a finite
  // number has to test it, as ReadFont does for its height.
  return std::bit_cast<float>(ReadCardinal());
}

TRectF THtMetaReader::ReadRect() {
  TRectF r;
  r.Left = ReadSingle();
  r.Top = ReadSingle();
  r.Right = ReadSingle();
  r.Bottom = ReadSingle();
  return r;
}

// Reads a one-byte enumeration and raises when it is above Last. This relies on the values running
// from 0 to Last without gaps: with Last = 2, the bytes 0, 1 and 2 pass and 3 raises. Callers pass
// the highest enumerator they know, so one added after it also has to be named in that call.
template <typename E>
E THtMetaReader::ReadEnum(uint8_t Last, const char* What) {
  // Kept before the read so that the message gives the offset of the bad byte and not of the one
  // after it.
  const size_t at = FPos;
  const uint8_t v = ReadByte();
  if (v > Last)
    throw EHtRecordStreamError("Record stream: " + std::string(What) + " " + std::to_string(v) +
                               " at offset " + std::to_string(at) + " is not known");
  return E(v);
}

THtMatrixData THtMetaReader::ReadMatrix() {
  THtMatrixData m;
  for (float& v : m.Data) v = ReadSingle();
  m.Flags = ReadEnum<THtMatrixFlag>(uint8_t(THtMatrixFlag::mfRotation), "matrix classification");
  // Steps over the three filler bytes without looking at their values.
  Take(3);
  return m;
}

int32_t THtMetaReader::ReadCount(size_t ItemSize, const char* What) {
  const size_t at = FPos;
  const int32_t n = ReadInteger();
  // Tested before the size check, where a negative count cast to unsigned would turn into a huge
  // one.
  if (n < 0)
    throw EHtRecordStreamError("Record stream: negative " + std::string(What) + " count " +
                               std::to_string(n) + " at offset " + std::to_string(at));
  // The count bytes are already consumed, so Remaining is what the items can use. A count of 1000
  // with ItemSize 4 and 3999 bytes left raises, since 4000 are needed. Callers size their arrays
  // from the result, so this keeps a damaged count from causing a huge allocation. The product is
  // taken in 64 bits so that it does not overflow.
  if (ItemSize && uint64_t(n) * ItemSize > Remaining())
    throw EHtRecordStreamError("Record stream: " + std::string(What) + " count " +
                               std::to_string(n) + " at offset " + std::to_string(at) +
                               " exceeds the " + std::to_string(Remaining()) + " bytes left");
  return n;
}

String THtMetaReader::ReadString() {
  const int32_t n = ReadCount(2, "string");
  // ReadCount has shown that the units fit, so one Take covers the whole string and the loop needs
  // no further checks.
  const uint8_t* p = Take(size_t(n) * 2);
  String s(size_t(n), u'\0');
  for (int32_t i = 0; i < n; ++i) s[size_t(i)] = Char(p[2 * i] | (p[2 * i + 1] << 8));
  return s;
}

THtFont* THtMetaReader::ReadFont() {
  const String family = ReadString();
  const size_t at = FPos;
  const float height = ReadSingle();
  // Only the low seven bits are used as styles; the top bit of the byte is dropped.
  const THtFontStyles style = THtFontStyles::fromBits(ReadByte() & 0x7F);
  // NaN needs the isfinite test, because both comparisons are false for it. Heights from 0 to
  // kMaxFontHeight pass, both ends included.
  if (!std::isfinite(height) || height < 0 || height > kMaxFontHeight)
    throw EHtRecordStreamError("Record stream: font height at offset " + std::to_string(at) +
                               " is out of range");
  // A collection given to the reader goes before the shared one of the canvas class. Having
  // neither is an error of the caller, so it raises EInvalidOperation and not a stream error.
  THtFontCollection* fonts = FFonts ? FFonts : FClass.SharedFontCollection();
  if (!fonts) throw EInvalidOperation(u"Reading text records needs a font collection");
  return fonts->GetFont(family, height, style);
}

std::unique_ptr<THtBrush> THtMetaReader::ReadBrush() {
  // The whole block is read before the kind is looked at, so the position ends right after the
  // brush whichever kind is built.
  const auto kind = ReadEnum<THtBrushKind>(uint8_t(THtBrushKind::hbImage), "brush kind");
  const uint32_t color = ReadCardinal();
  // Holds OffsetX, OffsetY, CX, CY, FX, FY and Radius, in the order WriteBrush writes them.
  float f[7];
  for (float& v : f) v = ReadSingle();
  const THtMatrixData matrix = ReadMatrix();
  const float angle = ReadSingle();
  const TRectF gradientRect = ReadRect();
  const TRectF fillRect = ReadRect();
  const int32_t c = ReadCount(4, "gradient colour");
  TCardinalArray colors(size_t(c), 0);
  for (uint32_t& v : colors) v = ReadCardinal();
  const int32_t p = ReadCount(4, "gradient position");
  TSingleArray positions(size_t(p), 0);
  for (float& v : positions) v = ReadSingle();

  std::unique_ptr<THtBrush> b;
  if (kind == THtBrushKind::hbGradient) {
    // The recorded colour fills both colour arguments here; the recorded stops are then set in the
    // next call.
    b = FClass.CreateGradientBrush(gradientRect, color, color, angle, fillRect);
    b->SetGradientColors(positions, colors);
  } else if (kind == THtBrushKind::hbRadial) {
    b = FClass.CreateRadialGradientBrush(f[0], f[1], f[2], f[3], f[4], f[5], f[6], matrix);
    b->SetGradientColors(positions, colors);
  } else {
    // Image brushes come back as solid brushes of their colour field.
    b = FClass.CreateBrush(color);
  }
  return b;
}

std::unique_ptr<THtPen> THtMetaReader::ReadPen() {
  const auto join = ReadEnum<THtLineJoin>(uint8_t(THtLineJoin::ljRound), "line join");
  const auto cap = ReadEnum<THtLineCap>(uint8_t(THtLineCap::lcRound), "line cap");
  const uint32_t color = ReadCardinal();
  const float width = ReadSingle();
  const auto style = ReadEnum<THtPenStyle>(uint8_t(THtPenStyle::hpsClear), "pen style");
  const float dashOffset = ReadSingle();
  const auto mode = ReadEnum<THtLineDrawMode>(uint8_t(THtLineDrawMode::ldmXOR), "pen mode");
  const int32_t d = ReadCount(4, "dash");
  TSingleArray dashes(size_t(d), 0);
  for (float& v : dashes) v = ReadSingle();

  std::unique_ptr<THtPen> pen = FClass.CreatePen(color, width);
  if (!dashes.empty()) {
    // Dashes are stored in pen widths while SetDashes gets pixels: {3, 1} with width 2 is passed
    // as {6, 2}, after which the pen's Dashes field is put back to {3, 1}.
    if (width != 0) {
      TSingleArray px(dashes);
      for (float& v : px) v *= width;
      pen->SetDashes(px);
    }
    // The pen keeps the values as written (also for a zero width, where scaling
    // to pixels and back would divide by zero).
    pen->Dashes = dashes;
  }
  pen->SetStyle(style);
  pen->SetLineJoin(join);
  pen->SetLineCap(cap);
  pen->SetDashOffset(dashOffset);
  pen->SetMode(mode);
  return pen;
}

THtTextStyle THtMetaReader::ReadTextStyle() {
  THtTextStyle s;
  s.WordSpacing = ReadSingle();
  s.LetterSpacing = ReadSingle();
  s.Opacity = ReadSingle();
  s.Overflow = ReadEnum<TCSSTextOverflow>(uint8_t(TCSSTextOverflow::toEllipsis), "text overflow");
  s.Shadow = ReadBool();
  s.RTL = ReadBool();
  s.EditorMode = ReadBool();
  s.Color = ReadCardinal();
  s.ShadowColor = ReadCardinal();
  s.DecorationColor = ReadCardinal();
  s.DecorationStyle = ReadEnum<TCSSTextDecorationStyle>(uint8_t(TCSSTextDecorationStyle::tsWavy),
                                                        "decoration style");
  // Skips the filler after the decoration style; without this the shadow values would be read
  // three bytes early.
  Take(3);
  s.ShadowX = ReadSingle();
  s.ShadowY = ReadSingle();
  s.ShadowBlur = ReadSingle();
  s.WritingMode = ReadEnum<TCSSWritingMode>(uint8_t(TCSSWritingMode::wmSidewaysLR), "writing mode");
  Take(11);
  return s;
}

std::unique_ptr<THtPath> THtMetaReader::ReadPath() {
  const String data = ReadString();
  const bool clip = ReadBool();
  const bool winding = ReadBool();
  // CreatePath needs the clip flag, which comes after the text in the stream, so the text is held
  // until the flags are read. Bad path text raises EHtPathError from Parse, not
  // EHtRecordStreamError.
  std::unique_ptr<THtPath> p = FClass.CreatePath(clip);
  p->Parse(data);
  p->SetFillModeWinding(winding);
  return p;
}

std::unique_ptr<THtMetaCanvasRec> THtMetaReader::ReadRecord() {
  // Start of the record, for the message about an unknown kind. An exception leaves the position
  // inside the record, so reading cannot go on from there.
  const size_t at = FPos;
  const uint16_t kind = ReadWord();
  const THtCanvasClass* factory = FClass.FactoryClass();
  switch (kind) {
    case kNone:
      return nullptr;
    case kText: {
      const String text = ReadString();
      THtFont* font = ReadFont();
      const bool rtl = ReadBool();
      const bool ellipsis = ReadBool();
      const TRectF r = ReadRect();
      const uint32_t underline = ReadCardinal();
      const float opacity = ReadSingle();
      const THtTextStyle style = ReadTextStyle();
      // All fields are read into locals first, because creating the record needs the text,
      // rectangle, font and style together. Intern goes through the reader's pool, so texts with
      // equal styles can share one.
      auto rec =
          NewRecord<THtMetaTextRec>(FRecords, factory, text, r, font, FTextStyles.Intern(style));
      rec->SetText(text);
      rec->RTL = rtl;
      rec->Ellipsis = ellipsis;
      rec->UnderlineColor = underline;
      rec->Opacity = opacity;
      return rec;
    }
    case kPath: {
      std::unique_ptr<THtPath> path = ReadPath();
      const bool fill = ReadBool();
      std::unique_ptr<THtBrush> brush;
      std::unique_ptr<THtPen> pen;
      // The fill flag alone tells which block follows; reading the other one would misplace all
      // later records.
      if (fill)
        brush = ReadBrush();
      else
        pen = ReadPen();
      auto rec = NewRecord<THtMetaPathRec>(FRecords, factory, *path, nullptr, nullptr, fill);
      rec->Path = std::move(path);
      // Bounds are not in the stream and are worked out from the parsed path. The call goes
      // through rec->Path because the local pointer is empty after the move.
      rec->Path->GetBounds(rec->Bounds, nullptr);
      rec->Brush = std::move(brush);
      rec->Pen = std::move(pen);
      return rec;
    }
    case kLine: {
      float v[4];
      for (float& x : v) x = ReadSingle();
      std::unique_ptr<THtPen> pen = ReadPen();
      auto rec = NewRecord<THtMetaLineRec>(FRecords, factory, *pen, v[0], v[1], v[2], v[3]);
      rec->Pen = std::move(pen);
      return rec;
    }
    case kImage: {
      const TRectF source = ReadRect();
      const TRectF dest = ReadRect();
      const float opacity = ReadSingle();
      const int32_t n = ReadCount(1, "image byte");
      const uint8_t* p = Take(size_t(n));
      auto rec = NewRecord<THtMetaImageRec>(FRecords, factory, nullptr, source, dest, opacity);
      // The bytes are copied into the record, so it does not depend on the stream buffer after
      // loading.
      rec->ImageData.assign(p, p + n);
      // A count of zero means the record was saved without image data, and it stays without an
      // image.
      if (n > 0) {
        std::unique_ptr<THtImage> img = FClass.CreateImage();
        // The unique_ptr holds the image until its data is set, so an exception here frees it.
        // Only then does the record take the raw pointer, with FImageSelfCreated marking it as
        // made for this record.
        img->SetData(rec->ImageData, false);
        rec->Image = img.release();
        rec->FImageSelfCreated = true;
      }
      return rec;
    }
    case kMatrix:
      return NewRecord<THtMetaMatrixRec>(FRecords, ReadMatrix());
    case kState:
      return NewRecord<THtMetaStateRec>(FRecords, ReadBool());
    case kClip: {
      const TRectF clip = ReadRect();
      std::unique_ptr<THtPath> path;
      // The flag byte says whether a path follows the rectangle; without one, the record's Path
      // stays null.
      if (ReadBool()) path = ReadPath();
      auto rec = NewRecord<THtMetaClipRec>(FRecords, factory, clip, nullptr);
      rec->Path = std::move(path);
      return rec;
    }
    case kEllipse: {
      float v[4];
      for (float& x : v) x = ReadSingle();
      auto rec =
          NewRecord<THtMetaEllipseRec>(FRecords, factory, v[0], v[1], v[2], v[3], nullptr, nullptr);
      if (ReadBool())
        rec->Brush = ReadBrush();
      else
        rec->Pen = ReadPen();
      return rec;
    }
    case kRect: {
      float v[6];
      for (float& x : v) x = ReadSingle();
      auto rec =
          NewRecord<THtMetaRectRec>(FRecords, factory, v[0], v[1], v[2], v[3], nullptr, nullptr);
      rec->Rx = v[4];
      rec->Ry = v[5];
      rec->Rounded = ReadBool();
      rec->Fill = ReadBool();
      // Two flags choose one of four endings: a brush, a brush colour, a pen, or a pen colour with
      // a width. They have to be read in this order, as the second flag stands inside the branch
      // of the first.
      if (rec->Fill) {
        if (ReadBool())
          rec->Brush = ReadBrush();
        else
          rec->BrushColor = ReadCardinal();
      } else {
        // Stroke is not stored; it follows from Fill being false.
        rec->Stroke = true;
        if (ReadBool()) {
          rec->Pen = ReadPen();
        } else {
          rec->PenColor = ReadCardinal();
          rec->PenWidth = ReadSingle();
        }
      }
      return rec;
    }
    default:
      // An unknown kind cannot be skipped, since nothing in the stream tells how long its payload
      // is.
      throw EHtRecordStreamError("Record stream: record kind " + std::to_string(kind) +
                                 " at offset " + std::to_string(at) + " is not known");
  }
}

// ---------------------------------------------------------------------------
// Records

void THtMetaCanvasRec::SavetoStream(THtMetaWriter& ST) {
  // Record types without their own SavetoStream end up here. They still write a kind, so the
  // number of records read matches the count at the head of the stream.
  ST.WriteWord(kNone);
}

void THtMetaTextRec::SavetoStream(THtMetaWriter& ST) {
  ST.WriteWord(kText);
  ST.WriteString(Text());
  // The shared font takes the style the text was recorded with (and keeps it).
  if (Font) Font->SetStyle(FontStyle());
  ST.WriteFont(Font);
  ST.WriteBool(RTL);
  ST.WriteBool(Ellipsis);
  ST.WriteRect(R);
  ST.WriteCardinal(UnderlineColor);
  ST.WriteSingle(Opacity);
  // TextStyle is dereferenced without a test, so a text record must have a style before it is
  // saved.
  ST.WriteTextStyle(*TextStyle);
}

void THtMetaPathRec::SavetoStream(THtMetaWriter& ST) {
  ST.WriteWord(kPath);
  ST.WriteString(Path->AsString());
  ST.WriteBool(Path->ForClip());
  ST.WriteBool(Path->FillModeWinding());
  ST.WriteBool(Fill);
  if (Fill) {
    // The flag just written promises a brush block, so a missing brush is replaced by a default
    // one and not left out. The same holds for the pen below.
    ST.WriteBrush(Brush ? *Brush : THtBrush());
  } else {
    ST.WritePen(Pen ? *Pen : THtPen());
  }
}

void THtMetaLineRec::SavetoStream(THtMetaWriter& ST) {
  ST.WriteWord(kLine);
  for (float v : {x1, y1, x2, y2}) ST.WriteSingle(v);
  ST.WritePen(*Pen);
}

void THtMetaImageRec::SavetoStream(THtMetaWriter& ST) {
  ST.WriteWord(kImage);
  ST.WriteRect(RSource);
  ST.WriteRect(RDest);
  ST.WriteSingle(Opacity);
  // The record's own bytes come first, so a loaded record is saved again with the same data.
  // Failing that, the image's stream is used, and with neither a zero count, which loads as a
  // record without an image.
  if (!ImageData.empty()) {
    ST.WriteInteger(int32_t(ImageData.size()));
    ST.WriteBytes(ImageData.data(), ImageData.size());
  } else if (const std::string* s = Image ? Image->GetStream() : nullptr) {
    ST.WriteInteger(int32_t(s->size()));
    ST.WriteBytes(s->data(), s->size());
  } else {
    ST.WriteInteger(0);
  }
}

void THtMetaMatrixRec::SavetoStream(THtMetaWriter& ST) {
  ST.WriteWord(kMatrix);
  ST.WriteMatrix(M);
}

void THtMetaStateRec::SavetoStream(THtMetaWriter& ST) {
  ST.WriteWord(kState);
  ST.WriteBool(Save);
}

void THtMetaClipRec::SavetoStream(THtMetaWriter& ST) {
  ST.WriteWord(kClip);
  ST.WriteRect(Clip);
  ST.WriteBool(Path != nullptr);
  if (Path) {
    ST.WriteString(Path->AsString());
    ST.WriteBool(Path->ForClip());
    ST.WriteBool(Path->FillModeWinding());
  }
}

void THtMetaEllipseRec::SavetoStream(THtMetaWriter& ST) {
  ST.WriteWord(kEllipse);
  for (float v : {X, Y, w, h}) ST.WriteSingle(v);
  // A brush decides for a filled ellipse and the pen is then not written. Without a brush a pen
  // block always follows, a default one if need be.
  ST.WriteBool(Brush != nullptr);
  if (Brush)
    ST.WriteBrush(*Brush);
  else
    ST.WritePen(Pen ? *Pen : THtPen());
}

void THtMetaRectRec::SavetoStream(THtMetaWriter& ST) {
  ST.WriteWord(kRect);
  for (float v : {X, Y, w, h, Rx, Ry}) ST.WriteSingle(v);
  ST.WriteBool(Rounded);
  ST.WriteBool(Fill);
  if (Fill) {
    ST.WriteBool(Brush != nullptr);
    if (Brush)
      ST.WriteBrush(*Brush);
    else
      ST.WriteCardinal(BrushColor);
  } else {
    // Mirrors the nested flags in ReadRecord: a pen object is written whole, a plain stroke as
    // colour and width only.
    ST.WriteBool(Pen != nullptr);
    if (Pen) {
      ST.WritePen(*Pen);
    } else {
      ST.WriteCardinal(PenColor);
      ST.WriteSingle(PenWidth);
    }
  }
}

// ---------------------------------------------------------------------------
// THtMetaList

void THtMetaList::SavetoStream(std::string& ST) const {
  THtMetaWriter w(ST);
  // Count has to equal the number of records in the loop, as the loader reads exactly that many.
  w.WriteInteger(Count());
  for (THtMetaCanvasRec* r : FRecs) r->SavetoStream(w);
}

void THtMetaList::LoadfromStream(std::string_view ST, const THtCanvasClass& ACanvasClass,
                                 THtFontCollection* AFontCollection) {
  // Loaded records are added after those already in the list. If a later record raises, the ones
  // added before it stay.
  THtMetaReader r(ST, ACanvasClass, AFontCollection);
  // Every record takes at least its two-byte kind.
  const int32_t n = r.ReadCount(2, "record");
  for (int32_t i = 0; i < n; ++i) {
    std::unique_ptr<THtMetaCanvasRec> rec = r.ReadRecord();
    if (rec) Add(std::move(rec));
  }
}

}  // namespace ht
