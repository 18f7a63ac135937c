// Pictures, shapes and the background of the editor's RTF import. A picture is a
// "pict" group (hexadecimal or \bin data and its size words), alone or in a shape
// ("shp") or in the "shppict" copy beside an older "nonshppict" one; it becomes an
// img element whose bytes are embedded as a data address (always declared
// "image/bitmap": the layout engine reads images by their bytes) or collected in
// Pictures. Shape properties place floating pictures, put pictures behind the text
// after all paragraphs and give the background shape's fill colour to the document.
#include <algorithm>
#include <cstring>

#include "canvas/document_converter.h"
#include "core/base/colors.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "office/rtf/editrtf_parser.h"

namespace ht::editrtf {

// The picture being read: its bytes and extension, the size words (goal sizes in
// twips, scales in percent), the shape rectangle (twips, -1 when absent).
struct TRTFParser::TPicture {
  TBytes Data;
  String Ext;
  int64_t PicW = 0, PicH = 0, PicWGoal = 0, PicHGoal = 0, ScaleX = 0, ScaleY = 0;
  int64_t ShpLeft = -1, ShpTop = -1, ShpRight = -1, ShpBottom = -1;
  int32_t MappingMode = 1;
  bool Behind = false;
  bool BitmapHeader = false;
  Char Nibble = 0;  // a hexadecimal digit waiting for its pair
};

namespace {

int64_t Param32(int64_t V) {
  return std::clamp<int64_t>(V, INT32_MIN, INT32_MAX);
}

int HexDigit(Char C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return -1;
}

void PutLE32(TBytes& B, size_t At, uint32_t V) {
  for (size_t i = 0; i < 4; ++i) B[At + i] = uint8_t(V >> (8 * i));
}

uint32_t LE32(const TBytes& B, size_t At) {
  if (At + 4 > B.size()) return 0;
  return uint32_t(B[At]) | uint32_t(B[At + 1]) << 8 | uint32_t(B[At + 2]) << 16 |
         uint32_t(B[At + 3]) << 24;
}

// The file header of a device-independent bitmap: "BM", the file size, 0, and the
// offset of the pixels behind the info header, its colour masks and colour table.
TBytes BitmapFileHeader(const TBytes& Dib) {
  const uint64_t infoSize = LE32(Dib, 0);
  const uint32_t bits = Dib.size() >= 16 ? uint32_t(Dib[14] | Dib[15] << 8) : 0;
  const uint32_t compression = LE32(Dib, 16);
  const uint64_t used = LE32(Dib, 32);
  uint64_t colours = used != 0 ? used : bits <= 8 ? uint64_t(1) << bits : 0;
  if (infoSize == 12) colours = bits <= 8 ? uint64_t(1) << bits : 0;  // core header
  uint64_t offset = 14 + infoSize + colours * (infoSize == 12 ? 3 : 4);
  if (infoSize == 40 && (compression == 3 || compression == 6))
    offset += compression == 3 ? 12 : 16;  // the colour masks
  const uint64_t size = 14 + uint64_t(Dib.size());
  TBytes h(14, 0);
  h[0] = 'B';
  h[1] = 'M';
  PutLE32(h, 2, uint32_t(std::min<uint64_t>(size, UINT32_MAX)));
  PutLE32(h, 10, uint32_t(std::min(offset, size)));
  return h;
}

// A decimal number, optionally negative, within 32 bits.
bool DecimalColor(StringView S, int32_t& Value) {
  const String t = Trim(S);
  S = t;
  const bool negative = !S.empty() && S[0] == u'-';
  if (negative) S.remove_prefix(1);
  if (S.empty() || S.size() > 10) return false;
  int64_t v = 0;
  for (Char c : S) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  Value = int32_t(v);
  return true;
}

}  // namespace

String TRTFParser::ReadPicture() {
  TPicture pict;
  FShapeProps.Clear();
  if (FState->GroupName == u"pict") {
    ReadPictureData(pict);
  } else {
    while (Next()) {
      if (Is(TRTFTokenKind::GroupEnd)) {
        GroupEnd();
        break;
      }
      if (!Is(TRTFTokenKind::GroupStart)) continue;
      if (!EnterGroup()) break;
      if (FState->GroupName == u"shpinst")
        ReadShapeInstance(pict);
      else if (FState->GroupName == u"pict")
        ReadPictureData(pict);
      else
        SkipGroup();
    }
  }
  if (pict.Data.empty()) return {};
  if (pict.BitmapHeader) {
    TBytes file = BitmapFileHeader(pict.Data);
    file.insert(file.end(), pict.Data.begin(), pict.Data.end());
    pict.Data = std::move(file);
  }
  if (pict.Ext.empty()) pict.Ext = u".bmp";
  if (pict.ScaleX != 0) {
    pict.PicWGoal = pict.PicWGoal * pict.ScaleX / 100;
    pict.PicW = pict.PicW * pict.ScaleX / 100;
  }
  if (pict.ScaleY != 0) {
    pict.PicHGoal = pict.PicHGoal * pict.ScaleY / 100;
    pict.PicH = pict.PicH * pict.ScaleY / 100;
  }
  if (pict.PicW == 0) pict.PicW = pict.PicWGoal;
  if (pict.PicH == 0) pict.PicH = pict.PicHGoal;
  if (pict.PicWGoal == 0 && pict.ShpLeft != -1 && pict.ShpRight != -1)
    pict.PicWGoal = pict.ShpRight - pict.ShpLeft;
  if (pict.PicHGoal == 0 && pict.ShpTop != -1 && pict.ShpBottom != -1)
    pict.PicHGoal = pict.ShpBottom - pict.ShpTop;

  String markup;
  if (!(ImageConverter && (pict.Ext == u".emf" || pict.Ext == u".wmf"))) {
    if (!LoadImages) return {};
    if (OnPrepareImage)
      OnPrepareImage(*this, pict.Data, pict.Ext, int32_t(Param32(pict.PicW)),
                     int32_t(Param32(pict.PicH)), pict.MappingMode);
    if (EmbedImages) {
      markup = u"<img src=\"data:image/bitmap;base64," + BytesToBase64(pict.Data) + u"\" ";
    } else {
      markup = u"<img src=\"" + HTMLEncodeAttr(ImageURL) + IntToStr(int64_t(Pictures.size())) +
               u"\"";
      Pictures.push_back(std::move(pict.Data));
    }
    if (pict.PicWGoal != 0 && pict.PicHGoal != 0)
      markup += u" width=\"" + IntToStr(pict.PicWGoal / 15) + u"\" height=\"" +
                IntToStr(pict.PicHGoal / 15) + u"\"";
    if (pict.ShpLeft != -1 && pict.ShpTop != -1)
      markup += u" style=\"position: absolute; left: " +
                IntToStr((pict.ShpLeft - pict.PicWGoal / 2) / 15) + u"px; top: " +
                IntToStr((pict.ShpTop - pict.PicHGoal / 2) / 15) + u"px;\"";
    markup += u"/>";
  }
  if (pict.Behind) {
    FBottomHTML += markup;
    FSize += markup.size();
    return {};
  }
  FParaHasText = true;
  return markup;
}

void TRTFParser::ReadPictureData(TPicture& Pict) {
  const auto addHex = [&](StringView Text) {
    for (Char c : Text) {
      if (Pict.Data.size() >= kMaxPictureBytes) return;
      const int d = HexDigit(c);
      if (d < 0) continue;
      if (Pict.Nibble == 0) {
        Pict.Nibble = Char(0x100 | d);
        continue;
      }
      Pict.Data.push_back(uint8_t((Pict.Nibble & 0xF) << 4 | d));
      Pict.Nibble = 0;
    }
  };
  while (Next()) {
    if (Is(TRTFTokenKind::GroupEnd)) break;
    if (Is(TRTFTokenKind::GroupStart)) {
      // Picture properties and identifiers.
      if (!EnterGroup()) break;
      SkipGroup();
      continue;
    }
    if (IsTextToken()) {
      addHex(FTok.Text);
      Pict.Nibble = 0;  // an odd last digit of a text is dropped
      continue;
    }
    if (!Is(TRTFTokenKind::Word)) continue;
    const StringView w = FTok.Text;
    const int64_t p = Param32(FTok.Param);
    if (w == u"bin") {
      // The raw bytes replace what was read; a count past the end takes what is there.
      const size_t n = std::min<size_t>(size_t(std::max<int64_t>(p, 0)), FTok.End - FTok.Position);
      const size_t keep = std::min(n, kMaxPictureBytes);
      const uint8_t* from = FTok.Data().data() + FTok.Position;
      Pict.Data.assign(from, from + keep);
      FTok.Position += n;
      Pict.Nibble = 0;
    } else if (w == u"picwgoal") {
      Pict.PicWGoal = p;
    } else if (w == u"pichgoal") {
      Pict.PicHGoal = p;
    } else if (w == u"picw") {
      Pict.PicW = p;
    } else if (w == u"pich") {
      Pict.PicH = p;
    } else if (w == u"picscalex") {
      Pict.ScaleX = p;
    } else if (w == u"picscaley") {
      Pict.ScaleY = p;
    } else if (w == u"emfblip") {
      Pict.Ext = u".emf";
    } else if (w == u"pngblip") {
      Pict.Ext = u".png";
    } else if (w == u"jpegblip") {
      Pict.Ext = u".jpg";
    } else if (w == u"dibitmap") {
      Pict.Ext = u".bmp";
      if (p == 0) Pict.BitmapHeader = true;
    } else if (w == u"wbitmap") {
      Pict.Ext = u".bmp";
    } else if (w == u"wmetafile") {
      Pict.Ext = u".wmf";
      Pict.MappingMode = int32_t(p);
    }
  }
  GroupEnd();
}

void TRTFParser::ReadShapeInstance(TPicture& Pict) {
  while (Next()) {
    if (Is(TRTFTokenKind::GroupEnd)) break;
    if (Is(TRTFTokenKind::GroupStart)) {
      if (!EnterGroup()) break;
      if (FState->GroupName == u"sp")
        ReadShapeProperty(Pict);
      else
        SkipGroup();
      continue;
    }
    const int64_t p = Param32(FTok.Param);
    if (IsWord(u"shpleft"))
      Pict.ShpLeft = p;
    else if (IsWord(u"shptop"))
      Pict.ShpTop = p;
    else if (IsWord(u"shpright"))
      Pict.ShpRight = p;
    else if (IsWord(u"shpbottom"))
      Pict.ShpBottom = p;
  }
  GroupEnd();
}

void TRTFParser::ReadShapeProperty(TPicture& Pict) {
  String name;
  while (Next()) {
    if (Is(TRTFTokenKind::GroupEnd)) break;
    if (!Is(TRTFTokenKind::GroupStart)) continue;
    if (!EnterGroup()) break;
    if (FState->GroupName == u"sn") {
      // The name, then the rest of its group.
      name.clear();
      while (Next() && !Is(TRTFTokenKind::GroupEnd))
        if (IsTextToken()) name += FTok.Text;
      name = Trim(name);
      GroupEnd();
    } else if (FState->GroupName == u"sv") {
      const String value = ReadShapeValue(Pict);
      if (name == u"fBehindDocument" && value == u"1") Pict.Behind = true;
      if (!name.empty() && FShapeProps.Count() < kMaxShapeProperties)
        FShapeProps.SetValue(name, value);
    } else {
      SkipGroup();
    }
  }
  GroupEnd();
}

String TRTFParser::ReadShapeValue(TPicture& Pict) {
  String value;
  while (Next()) {
    if (Is(TRTFTokenKind::GroupEnd)) break;
    if (IsTextToken()) {
      value = Trim(FTok.Text);
      continue;
    }
    if (!Is(TRTFTokenKind::GroupStart)) continue;
    if (!EnterGroup()) break;
    if (FState->GroupName == u"pict") {
      ReadPictureData(Pict);
    } else {
      value = FState->GroupName;
      SkipGroup();
    }
  }
  GroupEnd();
  return value;
}

void TRTFParser::ReadBackground() {
  if (!Next()) return;
  if (Is(TRTFTokenKind::GroupStart)) {
    if (!EnterGroup()) return;
    if (FState->GroupName == u"shp") {
      ReadPicture();
      int32_t colour = 0;
      if (DecimalColor(FShapeProps.GetValue(u"fillColor"), colour))
        FBodyBackground = u"#" + HTMLColortoHex(ColorToAlphaColor(colour));
    } else {
      SkipGroup();
    }
    // The rest of the background group is not content.
    if (!Next()) return;
  }
  SkipGroup();
}

}  // namespace ht::editrtf
