#include "office/rtf/rtf_pictures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "canvas/document_converter.h"
#include "core/base/colors.h"
#include "core/base/math.h"
#include "core/encoding/base64.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "office/base/office_document.h"
#include "office/base/office_routines.h"
#include "office/rtf/rtf_control_words.h"
#include "office/rtf/rtf_paragraphs.h"
#include "office/rtf/rtf_processor.h"

namespace ht {

namespace {

constexpr int64_t kMaxPx = 32767;

int32_t Param32(const TRTFProcessor& P) {
  return int32_t(std::clamp<int64_t>(P.Tokenizer->Param, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

bool IsWord(const TRTFTokenizer& T, StringView W) {
  return T.Kind == TRTFTokenKind::Word && T.Text == W;
}

// The current token lies inside a group (it is the group's first token or a later
// one); moves to the "}" that ends the group, nested groups and \bin data passed over.
void SkipToEnd(TRTFProcessor& P) {
  TRTFTokenizer& t = *P.Tokenizer;
  int64_t depth = 1;
  while (!t.Empty) {
    if (t.Kind == TRTFTokenKind::GroupStart)
      ++depth;
    else if (t.Kind == TRTFTokenKind::GroupEnd && --depth == 0)
      return;
    else if (IsWord(t, u"bin"))
      P.SkipBinary();
    t.NextToken();
  }
}

// On "{": moves to the group's first word (past a "*").
void EnterGroup(TRTFTokenizer& T) {
  T.NextToken();
  if (T.Kind == TRTFTokenKind::Symbol && T.Text == u"*") T.NextToken();
}

struct TPicture {
  int64_t GoalWidth = 0, GoalHeight = 0;
  int64_t Width = 0, Height = 0;
  int64_t ScaleX = 0, ScaleY = 0;
  int64_t Left = -1, Top = -1, Right = -1, Bottom = -1;
  TBytes Data;
  std::string Hex;  // digits not yet turned into bytes
  String Ext;
  bool BehindDocument = false;
};

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

void AddHex(TPicture& Pic, StringView Text) {
  // Blanks may stand between the digits; anything else ends the data of the token.
  for (char16_t c : Text) {
    if (c == u' ' || c == u'\t') continue;
    if (HexValue(c) < 0) break;
    if (int64_t(Pic.Data.size()) + int64_t(Pic.Hex.size() / 2) >= kMaxRTFPictureBytes) return;
    Pic.Hex += char(c);
  }
}

void FlushHex(TPicture& Pic) {
  for (size_t i = 0; i + 1 < Pic.Hex.size(); i += 2)
    Pic.Data.push_back(uint8_t(HexValue(Pic.Hex[i]) * 16 + HexValue(Pic.Hex[i + 1])));
  Pic.Hex.clear();
}

// On the word \pict: reads the picture's values and data up to its "}".
void ReadPictProps(TRTFProcessor& P, TPicture& Pic) {
  TRTFTokenizer& t = *P.Tokenizer;
  t.NextToken();
  while (!t.Empty && t.Kind != TRTFTokenKind::GroupEnd) {
    switch (t.Kind) {
      case TRTFTokenKind::GroupStart:
        t.NextToken();
        SkipToEnd(P);
        break;
      case TRTFTokenKind::Text:
      case TRTFTokenKind::CharText:
        AddHex(Pic, t.Text);
        break;
      case TRTFTokenKind::Word: {
        const String& w = t.Text;
        const int64_t v = Param32(P);
        if (w == u"picwgoal")
          Pic.GoalWidth = v;
        else if (w == u"pichgoal")
          Pic.GoalHeight = v;
        else if (w == u"picw")
          Pic.Width = v;
        else if (w == u"pich")
          Pic.Height = v;
        else if (w == u"picscalex")
          Pic.ScaleX = v;
        else if (w == u"picscaley")
          Pic.ScaleY = v;
        else if (w == u"emfblip")
          Pic.Ext = u".emf";
        else if (w == u"pngblip")
          Pic.Ext = u".png";
        else if (w == u"jpegblip")
          Pic.Ext = u".jpg";
        else if (w == u"dibitmap" || w == u"wbitmap")
          Pic.Ext = u".bmp";
        else if (w == u"wmetafile")
          Pic.Ext = u".wmf";
        else if (w == u"bin") {
          // The raw bytes replace what was collected; at most what the file holds.
          Pic.Hex.clear();
          Pic.Data.clear();
          if (t.Param > 0) {
            const uint64_t left = t.End - t.Position;
            const uint64_t n =
                std::min<uint64_t>({uint64_t(t.Param), left, uint64_t(kMaxRTFPictureBytes)});
            const TBytes& data = t.Data();
            Pic.Data.assign(data.begin() + std::ptrdiff_t(t.Position),
                            data.begin() + std::ptrdiff_t(t.Position + n));
            t.Position += size_t(std::min<uint64_t>(uint64_t(t.Param), left));
          }
        }
        break;
      }
      default:
        break;
    }
    t.NextToken();
  }
  FlushHex(Pic);
}

// On the word \sv: the value of a shape property (the last text of the group); a
// picture in it is read into Pic.
String ReadShapeValue(TRTFProcessor& P, TPicture& Pic) {
  TRTFTokenizer& t = *P.Tokenizer;
  String value;
  t.NextToken();
  while (!t.Empty && t.Kind != TRTFTokenKind::GroupEnd) {
    if (t.Kind == TRTFTokenKind::GroupStart) {
      EnterGroup(t);
      if (IsWord(t, u"pict")) {
        ReadPictProps(P, Pic);
      } else {
        value = t.Text;
        SkipToEnd(P);
      }
    } else if (t.Kind == TRTFTokenKind::Text || t.Kind == TRTFTokenKind::CharText) {
      value = t.Text;
    }
    t.NextToken();
  }
  return Trim(value);
}

// On the word \sp of a picture's shape instance: {\sp {\sn name}{\sv value}}.
void ReadShapeProps(TRTFProcessor& P, TPicture& Pic) {
  TRTFTokenizer& t = *P.Tokenizer;
  String name;
  t.NextToken();
  while (!t.Empty && t.Kind != TRTFTokenKind::GroupEnd) {
    if (t.Kind == TRTFTokenKind::GroupStart) {
      EnterGroup(t);
      if (IsWord(t, u"sn")) {
        t.NextToken();
        if (t.Kind == TRTFTokenKind::Text || t.Kind == TRTFTokenKind::CharText) name = Trim(t.Text);
        SkipToEnd(P);
      } else if (IsWord(t, u"sv")) {
        const String value = ReadShapeValue(P, Pic);
        if (name == u"fBehindDocument" && value == u"1") Pic.BehindDocument = true;
        if (!name.empty()) P.ShapeStyle.SetValue(name, value);
      } else {
        SkipToEnd(P);
      }
    }
    t.NextToken();
  }
}

// On the word \shpinst inside a picture or background shape.
void ReadShapeInstance(TRTFProcessor& P, TPicture& Pic) {
  TRTFTokenizer& t = *P.Tokenizer;
  t.NextToken();
  while (!t.Empty && t.Kind != TRTFTokenKind::GroupEnd) {
    if (t.Kind == TRTFTokenKind::GroupStart) {
      EnterGroup(t);
      if (IsWord(t, u"sp"))
        ReadShapeProps(P, Pic);
      else
        SkipToEnd(P);
    } else if (t.Kind == TRTFTokenKind::Word) {
      if (t.Text == u"shpleft")
        Pic.Left = Param32(P);
      else if (t.Text == u"shptop")
        Pic.Top = Param32(P);
      else if (t.Text == u"shpright")
        Pic.Right = Param32(P);
      else if (t.Text == u"shpbottom")
        Pic.Bottom = Param32(P);
    }
    t.NextToken();
  }
}

int64_t Px(int64_t Twips) {
  return std::clamp<int64_t>(Twips / 15, -kMaxPx, kMaxPx);
}

// The picture group's reading; Write false keeps the picture out of the text (the
// background's picture).
void ReadPictureGroup(TRTFProcessor& P, bool Write) {
  TRTFTokenizer& t = *P.Tokenizer;
  if (P.Document && !P.Document->GetLoadImages()) {
    t.NextToken();
    SkipToEnd(P);
    return;
  }
  TPicture pic;
  P.ShapeStyle.Clear();
  if (IsWord(t, u"pict")) {
    ReadPictProps(P, pic);
  } else {
    t.NextToken();
    while (!t.Empty && t.Kind != TRTFTokenKind::GroupEnd) {
      if (t.Kind == TRTFTokenKind::GroupStart) {
        EnterGroup(t);
        if (IsWord(t, u"shpinst")) {
          ReadShapeInstance(P, pic);
        } else if (IsWord(t, u"pict")) {
          ReadPictProps(P, pic);
          t.NextToken();
          break;
        } else {
          SkipToEnd(P);
        }
      }
      t.NextToken();
    }
  }
  if (pic.Data.empty()) return;
  if (pic.Ext.empty()) pic.Ext = u".bmp";
  if (pic.ScaleX != 0) {
    pic.GoalWidth = pic.GoalWidth * pic.ScaleX / 100;
    pic.Width = pic.Width * pic.ScaleX / 100;
  }
  if (pic.ScaleY != 0) {
    pic.GoalHeight = pic.GoalHeight * pic.ScaleY / 100;
    pic.Height = pic.Height * pic.ScaleY / 100;
  }
  if (pic.Width == 0) pic.Width = pic.GoalWidth;
  if (pic.Height == 0) pic.Height = pic.GoalHeight;
  if (pic.GoalWidth == 0 && pic.Left != -1 && pic.Right != -1) pic.GoalWidth = pic.Right - pic.Left;
  if (pic.GoalHeight == 0 && pic.Top != -1 && pic.Bottom != -1)
    pic.GoalHeight = pic.Bottom - pic.Top;
  const bool placed = pic.Left != -1 && pic.Top != -1;
  int64_t x = 0, y = 0;
  if (placed) {
    x = Px(pic.Left - pic.GoalWidth / 2);
    y = Px(pic.Top - pic.GoalHeight / 2);
  }
  const String position =
      placed ? u"position: absolute; left: " + IntToStr(x) + u"px; top: " + IntToStr(y) + u"px;"
             : String();
  String html;
  std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
  if (converter && (pic.Ext == u".emf" || pic.Ext == u".wmf")) {
    // The picture is shown at its goal size (twips, as a bitmap is): \picw and \pich
    // of a metafile are in pixels (LibreOffice) or hundredths of a millimetre (Word),
    // never twips, so a picture sized by them came out a few pixels wide.
    const int64_t w = pic.GoalWidth != 0 ? pic.GoalWidth : pic.Width;
    const int64_t h = pic.GoalHeight != 0 ? pic.GoalHeight : pic.Height;
    html =
        converter->EMFtoSVG(P.Document, pic.Data, int32_t(Px(w)), int32_t(Px(h)), position, false);
  } else {
    if (!P.Document || P.Document->EmbedImages) {
      html = u"<img src=\"data:image/bitmap;base64," + BytesToBase64(pic.Data) + u"\" ";
    } else {
      P.Pictures.push_back(std::move(pic.Data));
      html = u"<img src=\"" + HTMLEncodeAttr(P.Document->ImagePrefix) +
             IntToStr(int64_t(P.Pictures.size() - 1)) + u"\"";
    }
    if (pic.GoalWidth != 0 && pic.GoalHeight != 0)
      html += u" width=\"" + IntToStr(Px(pic.GoalWidth)) + u"\" height=\"" +
              IntToStr(Px(pic.GoalHeight)) + u"\"";
    if (placed) html += u" style=\"" + position + u"\"";
    html += u"/>";
  }
  if (!Write || pic.BehindDocument) return;
  P.FlushRun();
  if (!P.TextOnly()) P.CurrentPara().Text += html;
}

// Switches the current destination for the length of a field instruction and puts
// it back however the instruction's reading ends.
struct TInstructionScope {
  TRTFProcessor& P;
  TRTFDestination* Destination;
  TRTFPara* Para;
  TRTFPlainDestination* Plain;
  explicit TInstructionScope(TRTFProcessor& AP)
      : P(AP), Destination(AP.Destination), Para(AP.Para), Plain(AP.EnterInstruction()) {
    P.Destination = Plain;
    P.Para = nullptr;
  }
  ~TInstructionScope() {
    // A row begun inside the instruction ends with it.
    for (TRTFPara* p : Plain->Paras)
      if (p == P.RowPara) P.RowPara = nullptr;
    P.RunBuffer.Clear();
    P.Destination = Destination;
    P.Para = Para;
    P.LeaveInstruction();
  }
  TInstructionScope(const TInstructionScope&) = delete;
  TInstructionScope& operator=(const TInstructionScope&) = delete;
};

bool StartsWith(StringView S, StringView Prefix) {
  return S.substr(0, Prefix.size()) == Prefix;
}

// A SYMBOL code: decimal, or hexadecimal after "0x"; 0 when it is neither or lies
// outside 1 ... 0x10FFFF.
uint32_t SymbolCode(StringView Code) {
  uint64_t v = 0;
  size_t i = 0;
  int base = 10;
  if (Code.size() > 2 && Code[0] == u'0' && (Code[1] == u'x' || Code[1] == u'X')) {
    base = 16;
    i = 2;
  }
  if (i >= Code.size()) return 0;
  for (; i < Code.size(); ++i) {
    const int d =
        base == 16 ? HexValue(Code[i]) : (Code[i] >= u'0' && Code[i] <= u'9' ? Code[i] - u'0' : -1);
    if (d < 0) return 0;
    v = v * uint64_t(base) + uint64_t(d);
    if (v > 0x10FFFF) return 0;
  }
  return uint32_t(v);
}

String CodePointText(uint32_t C) {
  String s;
  if (C >= 0x10000) {
    s += char16_t(0xD800 + ((C - 0x10000) >> 10));
    s += char16_t(0xDC00 + ((C - 0x10000) & 0x3FF));
  } else {
    s += char16_t(C);
  }
  return s;
}

}  // namespace

// --- pictures and the background ----------------------------------------------------

void ReadPicture(TRTFProcessor& P) {
  ReadPictureGroup(P, true);
}

void ReadBackground(TRTFProcessor& P) {
  TRTFTokenizer& t = *P.Tokenizer;
  t.NextToken();
  if (t.Kind != TRTFTokenKind::GroupStart) {
    P.SkipOpenedGroup();
    P.PopState();
    P.PopWord();
    return;
  }
  EnterGroup(t);
  if (!IsWord(t, u"shp")) {
    // The inner group is passed; the background group's "}" is the main loop's.
    P.SkipOpenedGroup();
    return;
  }
  P.FlushRun();
  P.ShapeStyle.Clear();
  ReadPictureGroup(P, false);
  t.NextToken();
  const String fill = P.ShapeStyle.GetValue(u"fillColor");
  int64_t color = 0;
  if (!fill.empty() && TryStrToInt64(Trim(fill), color))
    P.BackgroundColor = HTMLColortoStr(ColorToAlphaColor(TColor(uint32_t(uint64_t(color)))));
}

// --- text boxes ---------------------------------------------------------------------

void DoShpInst(TRTFProcessor& P) {
  P.FinishPara();
  TRTFShapeDestination* d = P.EnterShape();
  d->OuterStyle = P.ShapeStyle;
  P.Destination = d;
  P.ShapeStyle.Clear();
  P.Tokenizer->NextToken();
}

void DoShpLeft(TRTFProcessor& P) {
  P.ShapeStyle.SetValue(u"left", IntToStr(TwipsToPixels(Param32(P))) + u"px");
}
void DoShpTop(TRTFProcessor& P) {
  P.ShapeStyle.SetValue(u"top", IntToStr(TwipsToPixels(Param32(P))) + u"px");
}
// A pixel length of the shape style as a whole number (a raw shape property may hold
// any text there).
int64_t StylePx(const TRTFProcessor& P, StringView Name) {
  const double v = double(P.ShapeStyle.GetPx(Name));
  return std::isfinite(v) ? RoundHalfEven(std::clamp(v, -1e9, 1e9)) : 0;
}

void DoShpRight(TRTFProcessor& P) {
  const int64_t w = int64_t(TwipsToPixels(Param32(P))) - StylePx(P, u"left");
  P.ShapeStyle.SetValue(u"width", IntToStr(w) + u"px");
}
void DoShpBottom(TRTFProcessor& P) {
  const int64_t h = int64_t(TwipsToPixels(Param32(P))) - StylePx(P, u"top");
  P.ShapeStyle.SetValue(u"height", IntToStr(h) + u"px");
}

void ReadShapeProperty(TRTFProcessor& P) {
  TRTFTokenizer& t = *P.Tokenizer;
  // Within the \sp group only: a property without a name or value ends with it.
  int64_t depth = 1;
  auto next = [&]() {
    if (!t.NextToken()) return false;
    if (t.Kind == TRTFTokenKind::GroupStart) ++depth;
    if (t.Kind == TRTFTokenKind::GroupEnd) --depth;
    return depth > 0;
  };
  while (next() && !(t.Text == u"sn" && t.Kind == TRTFTokenKind::Word)) {
  }
  if (depth <= 0 || t.Empty) return;
  if (!next()) return;
  const String name = Trim(t.Text);
  while (next() && !(t.Text == u"sv" && t.Kind == TRTFTokenKind::Word)) {
  }
  if (depth <= 0 || t.Empty) return;
  if (!next()) return;
  const String value = Trim(t.Text);
  // The rest of the sv group, then the sp group's "}" for the main loop.
  P.SkipOpenedGroup();
  if (name == u"fLine" && value == u"1") P.ShapeStyle.SetValue(u"border", u"solid black 1px");
}

void TRTFShapeDestination::EndGroup() {
  TRTFDestination::EndGroup();
  if (Processor.GroupWord != u"shpinst") return;
  TRTFProcessor& P = Processor;
  // The box's last paragraph is finished before its list is rendered.
  P.FlushRun();
  if (P.Para) P.FinishPara();
  TFastString text;
  if (!P.TextOnly()) RenderParas(P, *this, text);
  if (P.TextOnly()) {
    // Text output keeps the box's paragraphs as paragraphs of their own.
    for (TRTFPara* p : Paras)
      if (p->State) P.MainDestination->AddPara(p);
  } else {
    TRTFPara* box = P.MakePara();
    box->State = std::make_unique<TRTFState>();
    box->Text = u"<div class=\"textbox\" style=\"position:absolute; " + P.ShapeStyle.AsString() +
                u"\">" + text.AsString() + u"</div>";
    P.MainDestination->AddPara(box);
  }
  P.ShapeStyle = OuterStyle;
  OuterStyle.Clear();
  // A row begun inside the box ends with it.
  for (TRTFPara* p : Paras)
    if (p == P.RowPara) P.RowPara = nullptr;
  Paras.clear();
}

void DoObjAttPh(TRTFProcessor& P) {
  P.Destination->AddHTML(u"<img src=\"_embedded\"/>");
}

// --- fields -------------------------------------------------------------------------

void ReadFieldInstruction(TRTFProcessor& P) {
  P.FlushRun();
  P.Tokenizer->NextToken();
  String instruction;
  {
    TInstructionScope scope(P);
    P.ProcessGroup();
    instruction = Trim(scope.Plain->Text);
    scope.Plain->Text.clear();
  }
  const bool text = P.TextOnly();
  if (StartsWith(instruction, u"SYMBOL")) {
    String rest = Trim(instruction.substr(std::min<size_t>(7, instruction.size())));
    const size_t blank = rest.find(u' ');
    if (blank != String::npos) rest.resize(blank);
    const uint32_t code = SymbolCode(rest);
    if (code == 0) return;
    P.FlushRun();
    if (text)
      P.CurrentPara().Text += CodePointText(SymbolToUnicode(code));
    else
      P.CurrentPara().Text +=
          u"<span style=\"font-family: Symbol\">&#" + IntToStr(int64_t(code)) + u";</span>";
  } else if (StartsWith(instruction, u"HYPERLINK")) {
    String target = instruction.substr(std::min<size_t>(10, instruction.size()));
    // A link to a bookmark of the document itself: HYPERLINK \l "name".
    if (StartsWith(target, u"\\l ")) target.replace(0, 3, u"#");
    for (size_t at; (at = target.find(u" \\l ")) != String::npos;) target.replace(at, 4, u"#");
    target.erase(std::remove(target.begin(), target.end(), u'"'), target.end());
    if (text) return;
    P.FlushRun();
    P.CurrentPara().Text += u"<a href=\"" + HTMLEncodeAttr(target) + u"\">";
    P.HyperlinkOpen = true;
  } else if (StartsWith(instruction, u"PAGE")) {
    P.Destination->AddHTML(u"<span class=\"pagenum\"></span>");
    P.SkipFieldResult = true;
  } else if (StartsWith(instruction, u"NUMPAGES")) {
    P.Destination->AddHTML(u"<span class=\"pagecount\"></span>");
    P.SkipFieldResult = true;
  }
}

void DoFldRslt(TRTFProcessor& P) {
  if (!P.SkipFieldResult) return;
  P.SkipGroup();
  P.SkipFieldResult = false;
  P.PopState();
  P.PopWord();
}

namespace {

const TRTFWordEntry kPictureWords[] = {
    {u"pict", ReadPicture},
    {u"shppict", ReadPicture},
    {u"background", ReadBackground},
    {u"shpinst", DoShpInst},
    {u"shpleft", DoShpLeft},
    {u"shptop", DoShpTop},
    {u"shpright", DoShpRight},
    {u"shpbottom", DoShpBottom},
    {u"sp", ReadShapeProperty},
    {u"objattph", DoObjAttPh},
    {u"fldinst", ReadFieldInstruction},
    {u"fldrslt", DoFldRslt},
};

}  // namespace

const bool kRTFPictureWordsAdded = AddRTFControlWords(kPictureWords);

}  // namespace ht
