/*
 * Replays recorded canvas operations and describes them as text. THtMetaList::Play walks the
 * records in order, and each Draw first decides whether the target canvas matches the record's
 * factory class. On a match the record's own brushes, pens, paths and images go straight to the
 * canvas, faded for the length of the call where needed. Otherwise RecreateBrush, RecreatePen,
 * TargetPath, TargetFont or TemporaryImage supply an equivalent for the target. Plain solid
 * brushes and pens are often kept as bare colours and widths, which need no match at all. Describe
 * and Dump turn the same fields into lines of text.
 */
#include <bit>
#include <cstdio>
#include <functional>

#include "canvas/meta_list.h"
#include "core/base/colors.h"

namespace ht {

namespace {

// Six significant digits at most: 0.1f gives "0.1" and 1234567 gives "1.23457e+06", so two nearly
// equal floats can look the same in a dump.
std::string N(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", double(v));
  return b;
}

std::string Rect(const TRectF& r) {
  return "(" + N(r.Left) + "," + N(r.Top) + "," + N(r.Right) + "," + N(r.Bottom) + ")";
}

// Padded to eight digits, so 0xFF gives "#000000ff" and colours line up in a dump.
std::string Hex(uint32_t c) {
  char b[16];
  std::snprintf(b, sizeof b, "#%08x", c);
  return b;
}

// Style, dashes and inset appear only when they differ from a plain solid pen, so the usual text
// is just the colour and the width.
std::string PenText(const THtPen& p) {
  std::string s = "pen " + Hex(p.Color()) + " " + N(p.Width());
  if (p.Style() != THtPenStyle::hpsSolid) s += " style" + std::to_string(int(p.Style()));
  if (!p.Dashes.empty()) s += " dashed";
  if (p.AlignInset()) s += " inset";
  return s;
}

std::string BrushText(const THtBrush& b) {
  switch (b.Kind) {
    case THtBrushKind::hbGradient: {
      std::string s = "gradient " + N(b.Angle);
      // The two arrays may differ in length: a colour without a position prints "?" in its place,
      // and the index never runs past GradientPositions.
      for (size_t i = 0; i < b.GradientColors.size(); ++i)
        s += " " + Hex(b.GradientColors[i]) + "@" +
             (i < b.GradientPositions.size() ? N(b.GradientPositions[i]) : "?");
      return s;
    }
    case THtBrushKind::hbRadial:
      return "radial";
    case THtBrushKind::hbImage:
      return "image";
    default:
      return "brush " + Hex(b.Color());
  }
}

bool NotOne(float v) {
  return v != 1;
}

// Fades a matching brush for one call and puts its colours back afterwards.
class TFadedBrush {
 public:
  // The brush belongs to the record and is changed in place, so it must outlive this object.
  // Without the restore in the destructor, a second replay at 0.5 would start from the already
  // faded colour and come out at a quarter of the recorded opacity.
  TFadedBrush(THtBrush& B, float AOpacity) : b(B) {
    if (!NotOne(AOpacity)) return;
    if (b.Kind == THtBrushKind::hbSolid) {
      color = b.Color();
      b.SetColor(ApplyOpacity(color, AOpacity));
      solid = true;
    } else if (b.Kind == THtBrushKind::hbGradient) {
      // The recorded stops are saved untouched and a copy is faded; the positions stay as they
      // are, which lets the destructor pass GradientPositions back together with the saved
      // colours.
      stops = b.GradientColors;
      TCardinalArray faded = stops;
      for (uint32_t& c : faded) c = ApplyOpacity(c, AOpacity);
      b.SetGradientColors(b.GradientPositions, faded);
      gradient = true;
    }
  }
  // Runs at the end of the caller's block, also when the canvas call throws. The two flags stay
  // false when the constructor changed nothing, and then nothing is written back.
  ~TFadedBrush() {
    if (solid) b.SetColor(color);
    if (gradient) b.SetGradientColors(b.GradientPositions, stops);
  }

 private:
  THtBrush& b;
  uint32_t color = 0;
  TCardinalArray stops;
  bool solid = false, gradient = false;
};

// The same fade and restore for a pen. Only the colour is touched; width, style and dashes reach
// the canvas as recorded.
class TFadedPen {
 public:
  TFadedPen(THtPen& P, float AOpacity) : p(P), color(P.Color()) {
    if (NotOne(AOpacity)) {
      p.SetColor(ApplyOpacity(color, AOpacity));
      changed = true;
    }
  }
  ~TFadedPen() {
    if (changed) p.SetColor(color);
  }

 private:
  THtPen& p;
  uint32_t color;
  bool changed = false;
};

// A path of the target canvas's class for a recorded path: the point list itself
// when the canvas uses point-list paths, else a new path parsed from its SVG text.
THtPath* TargetPath(THtCanvas& Canvas, const THtPath& Path, std::unique_ptr<THtPath>& holder) {
  // Only a path that can give its point list can be carried over to another class; for others the
  // result is null and the caller has to check it.
  const THtCustomPath* points = Path.CustomPath();
  if (!points) return nullptr;
  // Made in the first place to learn which path class the canvas uses, and kept only if that class
  // is not the plain point list.
  holder = Canvas.NewPath(Path.ForClip());
  const THtPath& made = *holder;
  // typeid compares the exact class, so a canvas whose path class merely derives from
  // THtCustomPath takes the parsing branch below.
  if (typeid(made) == typeid(THtCustomPath)) {
    holder.reset();
    // The result points into the recorded path, and holder is empty. The const_cast is there
    // because the canvas calls take a non-const path; the points still belong to the record.
    return const_cast<THtCustomPath*>(points);
  }
  // Here holder owns the result, so the caller must keep it alive until the drawing call has
  // returned.
  holder->Parse(points->AsString());
  return holder.get();
}

}  // namespace

// ---------------------------------------------------------------------------
// THtMetaCanvasRec

bool THtMetaCanvasRec::Matches(const THtCanvas& Canvas) const {
  // A record made without a factory never matches, whatever the canvas. The class objects are
  // compared by address.
  return FFactory && Canvas.ClassType()->FactoryClass() == FFactory;
}

// The brush to draw with comes back in Result, and the return value is only its owner. Callers
// therefore keep the returned pointer in a local until the fill is done; dropping it earlier would
// leave Result dangling for a gradient.
std::unique_ptr<THtBrush> THtMetaCanvasRec::RecreateBrush(const THtBrush& Brush, THtCanvas& Canvas,
                                                          float AOpacity, THtBrush*& Result) {
  std::unique_ptr<THtBrush> owned;
  const THtCanvasClass* cls = Canvas.ClassType();
  if (Brush.Kind == THtBrushKind::hbGradient) {
    owned = cls->CreateGradientBrush(Brush.GradientRect, 0, 0, Brush.Angle, Brush.FillRect);
  } else if (Brush.Kind == THtBrushKind::hbRadial) {
    owned = cls->CreateRadialGradientBrush(Brush.OffsetX, Brush.OffsetY, Brush.CX, Brush.CY,
                                           Brush.FX, Brush.FY, Brush.Radius, Brush.Matrix);
  } else {
    // This brush comes from the canvas and the returned owner is null, so the caller must not
    // delete Result.
    Result = Canvas.GetBrush(ApplyOpacity(Brush.Color(), AOpacity));
    return nullptr;
  }
  // The creation calls above take only the geometry; the colour stops are added here for linear
  // and radial gradients alike.
  owned->SetGradientColors(Brush.GradientPositions, Brush.GradientColors);
  Result = owned.get();
  return owned;
}

// The pen is obtained from the canvas and is not the caller's to delete. Its style, joins, caps
// and dashes are then overwritten with the recorded ones, which is why some callers set the style
// back to solid after drawing.
THtPen* THtMetaCanvasRec::RecreatePen(const THtPen& Pen, THtCanvas& Canvas, float AOpacity) {
  THtPen* p = Canvas.GetPen(ApplyOpacity(Pen.Color(), AOpacity), Pen.Width());
  p->SetStyle(Pen.Style());
  p->SetLineJoin(Pen.LineJoin());
  p->SetLineCap(Pen.LineCap());
  p->SetDashOffset(Pen.DashOffset());
  // Dashes are handed over as pixel lengths, not in the form the recorded pen stores them.
  p->SetDashes(Pen.DashesInPixels());
  return p;
}

// ---------------------------------------------------------------------------
// Text

namespace {

// Narrows the search in Intern, where operator== has the last word. A field left out of the hash
// would only cause more collisions, but a field hashed and not compared could split equal styles
// into separate copies.
size_t TextStyleHash(const THtTextStyle& S) {
  size_t h = std::hash<StringView>()(S.FontFeatures);
  const auto mix = [&h](uint32_t V) { h = (h ^ V) * 0x100000001B3ull; };
  mix(std::bit_cast<uint32_t>(S.WordSpacing));
  mix(std::bit_cast<uint32_t>(S.LetterSpacing));
  mix(std::bit_cast<uint32_t>(S.Opacity));
  mix(S.Color);
  mix(S.DecorationColor);
  mix(S.ShadowColor);
  // Small fields share one 32-bit word: Overflow from bit 0, DecorationStyle from bit 8,
  // WritingMode from bit 16, then one bit each for Shadow (24), RTL (25) and EditorMode (26). A
  // DecorationStyle of 2 thus adds 0x200.
  mix(uint32_t(S.Overflow) | uint32_t(S.DecorationStyle) << 8 | uint32_t(S.WritingMode) << 16 |
      uint32_t(S.Shadow) << 24 | uint32_t(S.RTL) << 25 | uint32_t(S.EditorMode) << 26);
  mix(std::bit_cast<uint32_t>(S.ShadowX));
  mix(std::bit_cast<uint32_t>(S.ShadowY));
  mix(std::bit_cast<uint32_t>(S.ShadowBlur));
  return h;
}

// Draws through Draw with the style the record keeps, its opacity replaced by Opacity.
template <typename Draw>
void WithOpacity(const THtTextStyle& Style, float Opacity, Draw&& D) {
  // The common case of an unchanged opacity passes the shared style on without copying it.
  // Otherwise a local copy is altered, because other records may hold the same style; D must not
  // keep a reference to it after returning.
  if (Style.Opacity == Opacity) return D(Style);
  THtTextStyle s = Style;
  s.Opacity = Opacity;
  D(s);
}

}  // namespace

THtTextStylePool::TStyle THtTextStylePool::Intern(const THtTextStyle& Style) {
  // Runs of text in one style are the rule: the last style is tried first.
  if (FLast && *FLast == Style) return FLast;
  const size_t h = TextStyleHash(Style);
  // Unequal styles can share a hash, hence the multimap and the full comparison of each candidate.
  const auto [from, to] = FStyles.equal_range(h);
  for (auto it = from; it != to; ++it)
    if (*it->second == Style) return FLast = it->second;
  // Reached only when no equal style is stored. The map and FLast share ownership with the
  // records, so a style remains valid for its records after the pool is gone.
  FLast = std::make_shared<const THtTextStyle>(Style);
  FStyles.emplace(h, FLast);
  ++FCount;
  return FLast;
}

// Wraps a private copy of the style, for callers that have no pool.
THtMetaTextRec::THtMetaTextRec(const THtCanvasClass* AFactory, StringView s, const TRectF& AR,
                               THtFont* AFont, const THtTextStyle& ATextStyle)
    : THtMetaTextRec(AFactory, s, AR, AFont, std::make_shared<const THtTextStyle>(ATextStyle)) {}

// ATextStyle must not be null, since the colour and opacity are read from it. They are read
// through the member TextStyle, which is declared before them and so already holds the pointer
// that was moved out of the parameter.
THtMetaTextRec::THtMetaTextRec(const THtCanvasClass* AFactory, StringView s, const TRectF& AR,
                               THtFont* AFont, THtTextStylePool::TStyle ATextStyle)
    : THtMetaCanvasRec(AFactory),
      Font(AFont),
      TextStyle(std::move(ATextStyle)),
      R(AR),
      UnderlineColor(TextStyle->DecorationColor),
      Opacity(TextStyle->Opacity) {
  // The font is only referred to and its style can be changed by later users, so the style bits
  // are saved now and put back by TargetFont at replay.
  if (AFont) FFontStyle = decltype(FFontStyle)::fromBits(AFont->Style().toBits());
  SetText(s);
  // Works on the record's own copy, one character for one: a CR LF pair becomes two spaces and the
  // length stays the same. A later SetText does not repeat this.
  for (uint32_t i = 0; i < FTextLength; ++i)
    if (const Char c = FText[i]; c == 0xA0 || c == 13 || c == 10) FText[i] = u' ';
}

THtMetaTextRec::~THtMetaTextRec() {
  FreeText();
}

// An arena block is returned with its size in bytes, so FTextLength must still be the length that
// was allocated. Clearing both fields makes a second call harmless.
void THtMetaTextRec::FreeText() noexcept {
  if (!FText) return;
  if (FTextInArena)
    THtNodeArena::Owner(FText)->Free(FText, FTextLength * sizeof(Char));
  else
    ::operator delete(FText);
  FText = nullptr;
  FTextLength = 0;
}

void THtMetaTextRec::SetText(StringView s) {
  // Checked before anything is changed, so a failure leaves the old text in place. The limit is
  // that of int32_t because Draw passes the length as one.
  if (s.size() > INT32_MAX) throw ERangeError(u"Text too long for a drawing record");
  Char* t = nullptr;
  THtNodeArena* arena = nullptr;
  // An empty text allocates nothing and leaves FText null with length 0.
  if (!s.empty()) {
    const size_t bytes = s.size() * sizeof(Char);
    // Small memory of an arena is found again from its address (FreeText).
    if (bytes <= THtNodeArena::kMaxSmall) arena = THtNodeArena::Current();
    // Larger texts, and texts set outside an arena scope, come from the heap. If the allocation
    // throws, the record still has its old text.
    t = static_cast<Char*>(arena ? arena->Allocate(bytes) : ::operator new(bytes));
    std::copy(s.begin(), s.end(), t);
  }
  // s may be the record's own text: it goes after the copy.
  FreeText();
  // These fields are set after FreeText, which needs the old pointer, length and arena flag to
  // release the previous block the right way.
  FText = t;
  FTextLength = uint32_t(s.size());
  FTextInArena = arena != nullptr;
}

// Returns null for a record without a font. Note that the style and scale are set on the shared
// Font itself, so anything else using that font sees the change after a replay.
THtFont* THtMetaTextRec::TargetFont(THtCanvas& Canvas) {
  if (!Font) return nullptr;
  const THtFontStyles style = FontStyle();
  Font->SetStyle(style);
  Font->SetScale(1);
  // A canvas without a font collection has nowhere to look up a font of its own, so it gets the
  // recorded one even when the factory differs.
  if (Matches(Canvas) || !Canvas.FontCollection) return Font;
  // Looks the font up by real name, height, style and feature settings in the target's collection;
  // the result is used here without taking ownership.
  THtFont* f = Canvas.FontCollection->GetFont(Font->RealName, Font->Height(), style,
                                               Font->FontFeatureSettings);
  f->SetStyle(style);
  f->SetScale(Font->Scale());
  return f;
}

void THtMetaTextRec::Draw(THtCanvas& Canvas, float AOpacity) {
  if (!Canvas.DocumentRectInView(R)) return;
  THtFont* f = TargetFont(Canvas);
  // The record's opacity and the replay's multiply: 0.5 recorded and 0.5 at replay draw at 0.25.
  // The product replaces the opacity in the style, so it is not applied on top of it.
  WithOpacity(*TextStyle, Opacity * AOpacity, [&](const THtTextStyle& Style) {
    Canvas.DrawString(Text(), R, f, Style, 1, int32_t(FTextLength));
  });
}

std::string THtMetaTextRec::Describe() const {
  std::string s = "Text \"" + StringToUtf8(Text()) + "\" " + Rect(R);
  if (Font) s += " font \"" + StringToUtf8(Font->Family()) + "\" " + N(Font->Height());
  s += " color " + Hex(TextStyle->Color);
  // Reports the record's own Opacity field, the one Draw uses, and not the opacity inside
  // TextStyle.
  if (Opacity != 1) s += " opacity " + N(Opacity);
  return s;
}

THtMetaTextExRec::THtMetaTextExRec(const THtCanvasClass* AFactory, StringView s, const TRectF& R,
                                   THtFont* Font, THtTextStylePool::TStyle TextStyle,
                                   const TSingleArray& ASpacing, THtBrush* AFill, THtPen* AStroke)
    : THtMetaTextRec(AFactory, s, R, Font, std::move(TextStyle)), Spacing(ASpacing) {
  // The flags are needed beside the colours because 0 is a valid colour value and could not by
  // itself mean "no fill" or "no stroke".
  HasFill = AFill != nullptr;
  if (AFill) {
    // A solid brush shrinks to its colour, which any canvas can turn into a brush of its own;
    // other kinds need a full clone.
    if (AFill->Kind == THtBrushKind::hbSolid)
      FillColor = AFill->Color();
    else
      Fill = AFill->Clone();
  }
  HasStroke = AStroke != nullptr;
  if (AStroke) {
    // Colour and width describe a pen only if it is solid and has no dash list, so both are tested
    // before the clone is saved.
    if (AStroke->Style() == THtPenStyle::hpsSolid && AStroke->Dashes.empty()) {
      StrokeColor = AStroke->Color();
      StrokeWidth = AStroke->Width();
    } else {
      Stroke = AStroke->Clone();
    }
  }
}

void THtMetaTextExRec::Draw(THtCanvas& Canvas, float AOpacity) {
  if (!Canvas.DocumentRectInView(R)) return;
  THtFont* f = TargetFont(Canvas);
  THtBrush* fill = nullptr;
  THtPen* stroke = nullptr;
  // Owns a gradient brush built for this call; it is declared outside the branches so that it
  // lives until DrawStringEx has returned.
  std::unique_ptr<THtBrush> rebuilt;
  const bool match = Matches(Canvas);
  if (Fill)
    fill = match ? Fill.get() : (rebuilt = RecreateBrush(*Fill, Canvas, AOpacity, fill), fill);
  else if (HasFill)
    fill = Canvas.GetBrush(FillColor);
  if (Stroke)
    stroke = match ? Stroke.get() : RecreatePen(*Stroke, Canvas, Opacity);
  else if (HasStroke)
    stroke = Canvas.GetPen(StrokeColor, StrokeWidth);
  WithOpacity(*TextStyle, Opacity * AOpacity, [&](const THtTextStyle& Style) {
    const StringView text = Text();
    Canvas.DrawStringEx(text, R, f, Style, Spacing, fill, stroke, 1, int32_t(text.size()));
  });
  // A rebuilt pen belongs to the canvas and was given the recorded style, so it is returned to
  // solid here. The record's own pen, used on a match, must keep its style.
  if (!match && Stroke && stroke) stroke->SetStyle(THtPenStyle::hpsSolid);
}

std::string THtMetaTextExRec::Describe() const {
  // Cuts the leading "Text" off the base description, turning Text "ab" into TextEx "ab". The base
  // text must go on starting with exactly those four characters.
  std::string s = "TextEx" + THtMetaTextRec::Describe().substr(4);
  if (Fill)
    s += " fill " + BrushText(*Fill);
  else if (HasFill)
    s += " fill " + Hex(FillColor);
  if (Stroke)
    s += " stroke " + PenText(*Stroke);
  else if (HasStroke)
    s += " stroke " + Hex(StrokeColor) + " " + N(StrokeWidth);
  return s;
}

// ---------------------------------------------------------------------------
// Paths, lines, ellipses, rectangles

THtMetaPathRec::THtMetaPathRec(const THtCanvasClass* AFactory, const THtPath& APath,
                               const THtBrush* ABrush, const THtPen* APen, bool AFill)
    : THtMetaCanvasRec(AFactory),
      Path(APath.Clone()),
      Brush(ABrush ? ABrush->Clone() : nullptr),
      Pen(APen ? APen->Clone() : nullptr),
      Fill(AFill) {
  // Measured once at recording, as Draw tests it against the view on every replay. Whoever changes
  // Path afterwards has to refresh Bounds too.
  Path->GetBounds(Bounds, nullptr);
}

// Fill chooses between the two operations: a filling record ignores its pen and a stroking one its
// brush. A record lacking the object it needs draws nothing.
void THtMetaPathRec::Draw(THtCanvas& Canvas, float AOpacity) {
  if (!Canvas.DocumentRectInView(Bounds)) return;
  if (Matches(Canvas)) {
    if (Fill && Brush) {
      TFadedBrush fade(*Brush, AOpacity);
      Canvas.FillPath(Brush.get(), Path.get());
    } else if (!Fill && Pen) {
      TFadedPen fade(*Pen, AOpacity);
      Canvas.DrawPath(Pen.get(), Path.get());
    }
    return;
  }
  // Declared before the path and used until the end, since p may point to the object it owns.
  std::unique_ptr<THtPath> holder;
  THtPath* p = TargetPath(Canvas, *Path, holder);
  if (!p) return;
  if (Fill && Brush) {
    THtBrush* b = nullptr;
    std::unique_ptr<THtBrush> rebuilt = RecreateBrush(*Brush, Canvas, AOpacity, b);
    Canvas.FillPath(b, p);
  } else if (!Fill && Pen) {
    Canvas.DrawPath(RecreatePen(*Pen, Canvas, AOpacity), p);
  }
}

std::string THtMetaPathRec::Describe() const {
  std::string s = Fill ? "FillPath " : "DrawPath ";
  s += "\"" + StringToUtf8(Path->AsString()) + "\"";
  if (Fill && Brush) s += " " + BrushText(*Brush);
  if (!Fill && Pen) s += " " + PenText(*Pen);
  return s;
}

// Copies the pen into a plain THtPen, not a clone of the pen's own class, because Draw only reads
// the attributes from it.
THtMetaLineRec::THtMetaLineRec(const THtCanvasClass* AFactory, const THtPen& APen, float ax1,
                               float ay1, float ax2, float ay2)
    : THtMetaCanvasRec(AFactory), x1(ax1), y1(ay1), x2(ax2), y2(ay2) {
  Pen = std::make_unique<THtPen>(APen.Color(), APen.Width());
  Pen->Assign(APen);
}

// Needs no match test: the line is drawn with a pen of the target canvas on every replay, so the
// recorded pen is never altered.
void THtMetaLineRec::Draw(THtCanvas& Canvas, float AOpacity) {
  const uint32_t faded = ApplyOpacity(Pen->Color(), AOpacity);
  THtPen* p = Canvas.GetPen(faded, Pen->Width());
  p->Assign(*Pen);
  // Set after Assign, so that the faded colour is the one in force whatever Assign copied from the
  // recorded pen.
  p->SetColor(faded);
  Canvas.DrawLine(p, x1, y1, x2, y2);
}

std::string THtMetaLineRec::Describe() const {
  return "Line " + N(x1) + "," + N(y1) + " " + N(x2) + "," + N(y2) + " " + PenText(*Pen);
}

THtMetaEllipseRec::THtMetaEllipseRec(const THtCanvasClass* AFactory, float ax, float ay, float aw,
                                     float ah, const THtBrush* ABrush, const THtPen* APen)
    : THtMetaCanvasRec(AFactory), X(ax), Y(ay), w(aw), h(ah) {
  if (ABrush) Brush = ABrush->Clone();
  if (APen) Pen = APen->Clone();
}

// One record draws one thing: the brush is tried first, and the pen is used only when there is no
// brush. Describe makes the same choice.
void THtMetaEllipseRec::Draw(THtCanvas& Canvas, float AOpacity) {
  const bool match = Matches(Canvas);
  if (Brush) {
    if (match) {
      TFadedBrush fade(*Brush, AOpacity);
      Canvas.FillEllipse(Brush.get(), X, Y, w, h);
    } else {
      THtBrush* b = nullptr;
      std::unique_ptr<THtBrush> rebuilt = RecreateBrush(*Brush, Canvas, AOpacity, b);
      Canvas.FillEllipse(b, X, Y, w, h);
    }
  } else if (Pen) {
    if (match) {
      TFadedPen fade(*Pen, AOpacity);
      Canvas.DrawEllipse(Pen.get(), X, Y, w, h);
    } else {
      Canvas.DrawEllipse(RecreatePen(*Pen, Canvas, AOpacity), X, Y, w, h);
    }
  }
}

std::string THtMetaEllipseRec::Describe() const {
  return std::string(Brush ? "FillEllipse " : "DrawEllipse ") + N(X) + "," + N(Y) + " " + N(w) +
         "x" + N(h) + " " +
         (Brush ? BrushText(*Brush)
          : Pen ? PenText(*Pen)
                : "");
}

// Rounded, Rx and Ry are not parameters; they stay at false and 0 unless the creator of the record
// sets them afterwards.
THtMetaRectRec::THtMetaRectRec(const THtCanvasClass* AFactory, float AX, float AY, float AW,
                               float AH, const THtBrush* ABrush, const THtPen* APen)
    : THtMetaCanvasRec(AFactory), X(AX), Y(AY), w(AW), h(AH) {
  if (ABrush) {
    Fill = true;
    if (ABrush->Kind != THtBrushKind::hbSolid)
      Brush = ABrush->Clone();
    else
      BrushColor = ABrush->Color();
  }
  if (APen) {
    Stroke = true;
    // Only pens that colour, width and inset cannot fully describe are cloned; Pen being null with
    // Stroke true means the plain fields apply.
    if (APen->Style() != THtPenStyle::hpsSolid || !APen->Dashes.empty()) {
      Pen = APen->Clone();
    } else {
      PenColor = APen->Color();
      PenWidth = APen->Width();
      PenInset = APen->AlignInset();
    }
  }
}

void THtMetaRectRec::Draw(THtCanvas& Canvas, float AOpacity) {
  // Turns position and size into edges: X 10 and w 5 give Left 10 and Right 15.
  const TRectF R{X, Y, X + w, Y + h};
  if (!Canvas.DocumentRectInView(R)) return;
  const bool match = Matches(Canvas);
  // The fill comes before the stroke so that the outline lies on top of it.
  if (Fill) {
    auto fill = [&](THtBrush* b) {
      if (Rounded)
        Canvas.FillRoundRect(b, R, Rx, Ry);
      else
        Canvas.FillRectangle(b, X, Y, w, h);
    };
    // A solid fill takes this way on matching and other canvases alike, so no recorded brush has
    // to be faded and restored.
    if (!Brush) {
      fill(Canvas.GetBrush(ApplyOpacity(BrushColor, AOpacity)));
    } else if (match) {
      TFadedBrush fade(*Brush, AOpacity);
      fill(Brush.get());
    } else {
      THtBrush* b = nullptr;
      std::unique_ptr<THtBrush> rebuilt = RecreateBrush(*Brush, Canvas, AOpacity, b);
      fill(b);
    }
  }
  if (Stroke) {
    auto stroke = [&](THtPen* p) {
      if (Rounded)
        Canvas.RoundRect(p, R, Rx, Ry);
      else
        Canvas.DrawRectangle(p, X, Y, w, h);
    };
    if (!Pen) {
      // The pen belongs to the canvas, so its inset setting is remembered, replaced for this one
      // stroke and put back; otherwise later users of the same pen would inherit the record's
      // alignment.
      THtPen* p = Canvas.GetPen(ApplyOpacity(PenColor, AOpacity), PenWidth);
      const bool inset = p->AlignInset();
      p->SetAlignInset(PenInset);
      stroke(p);
      p->SetAlignInset(inset);
    } else if (match) {
      TFadedPen fade(*Pen, AOpacity);
      stroke(Pen.get());
    } else {
      THtPen* p = RecreatePen(*Pen, Canvas, AOpacity);
      stroke(p);
      // Undoes the recorded style on the canvas's pen once the stroke is drawn.
      p->SetStyle(THtPenStyle::hpsSolid);
    }
  }
}

std::string THtMetaRectRec::Describe() const {
  std::string s =
      std::string(Rounded ? "RoundRect " : "Rect ") + N(X) + "," + N(Y) + " " + N(w) + "x" + N(h);
  if (Rounded) s += " r" + N(Rx) + "," + N(Ry);
  if (Fill) s += " fill " + (Brush ? BrushText(*Brush) : Hex(BrushColor));
  if (Stroke)
    s += " stroke " +
         (Pen ? PenText(*Pen) : Hex(PenColor) + " " + N(PenWidth) + (PenInset ? " inset" : ""));
  return s;
}

// ---------------------------------------------------------------------------
// Images

THtMetaImageRec::THtMetaImageRec(const THtCanvasClass* AFactory, THtImage* AImage,
                                 const TRectF& ARSource, const TRectF& ARDest, float AOpacity)
    : THtMetaCanvasRec(AFactory),
      Image(AImage),
      RSource(ARSource),
      RDest(ARDest),
      Opacity(AOpacity) {}

THtMetaImageRec::~THtMetaImageRec() {
  // A merely referenced image belongs to someone else and must outlive the record, or at least the
  // call to Unify.
  if (FImageSelfCreated) delete Image;
}

// Takes the bytes from the referenced image while there is one, else from ImageData, so it works
// both before and after Unify.
std::unique_ptr<THtImage> THtMetaImageRec::TemporaryImage(THtCanvas& Canvas) const {
  THtBytes bytes = Image ? Image->GetBytes() : ImageData;
  if (bytes.empty()) return nullptr;
  std::unique_ptr<THtImage> img = Canvas.ClassType()->CreateImage();
  img->SetData(bytes, false);
  // The size set on the recorded image wins over what the decoded bytes give. After Unify there is
  // no image to ask and the decoded size stands.
  if (Image) {
    img->Width = Image->Width;
    img->Height = Image->Height;
  }
  return img;
}

void THtMetaImageRec::Draw(THtCanvas& Canvas, float AOpacity) {
  if (!Canvas.DocumentRectInView(RDest)) return;
  // An image that is itself a recording can be drawn on any canvas, so it skips the match test.
  // The rest would need decoding again for a different factory.
  if (Image && (Matches(Canvas) || (Image->IsMeta && Image->Meta()))) {
    Canvas.DrawImage(Image, RDest, Opacity * AOpacity);
    return;
  }
  // Built anew on each replay and dropped after drawing; with no bytes, or bytes that do not load,
  // nothing is drawn.
  std::unique_ptr<THtImage> img = TemporaryImage(Canvas);
  if (img && img->IsLoaded()) Canvas.DrawImage(img.get(), RDest, Opacity * AOpacity);
}

void THtMetaImageRec::Unify() {
  if (Image) {
    // The bytes are copied before the delete below, since s is obtained from the image.
    if (const std::string* s = Image->GetStream()) ImageData.assign(s->begin(), s->end());
    if (FImageSelfCreated) delete Image;
    FImageSelfCreated = false;
  }
  // From here on Draw finds no image and decodes ImageData each time. A second Unify skips the
  // block above and leaves ImageData as it is.
  Image = nullptr;
}

std::string THtMetaImageRec::Describe() const {
  std::string s = "Image " + Rect(RDest);
  if (Image) s += " " + std::to_string(Image->Width) + "x" + std::to_string(Image->Height);
  if (!ImageData.empty()) s += " bytes " + std::to_string(ImageData.size());
  if (Opacity != 1) s += " opacity " + N(Opacity);
  return s;
}

THtMetaFillImageRec::THtMetaFillImageRec(const THtCanvasClass* AFactory, const TRectF& AR,
                                         THtImage* AImage, float AOriginDeltaX, float AOriginDeltaY,
                                         const TElementBackground& ABackground, float AOpacity,
                                         float ARadius)
    : THtMetaImageRec(AFactory, AImage, TRectF(), AR, AOpacity),
      OriginDeltaX(AOriginDeltaX),
      OriginDeltaY(AOriginDeltaY),
      Radius(ARadius) {
  // Copies the whole layer first; the loop then overwrites only the four lengths, and those that
  // are auto stay as copied.
  Background.Assign(ABackground);
  // The two arrays run in step: index i must name the same measure in both.
  const TMeasure* from[4] = {&ABackground.SizeX, &ABackground.SizeY, &ABackground.PositionX,
                             &ABackground.PositionY};
  TMeasure* to[4] = {&Background.SizeX, &Background.SizeY, &Background.PositionX,
                     &Background.PositionY};
  for (int i = 0; i < 4; ++i)
    if (from[i]->Flags.contains(TMeasureFlag::mfNotAuto)) {
      // Frozen to its pixel value, keeping the position keywords.
      const TMeasureFlags keep = from[i]->Flags;
      // Resolved at recording time, while the source measure can still be evaluated. The keyword
      // flags are taken from the source and added again afterwards, so the result does not depend
      // on what SetPx does to them.
      to[i]->SetPx(from[i]->ToPixels());
      for (TMeasureFlag f : {TMeasureFlag::mfLeft, TMeasureFlag::mfRight, TMeasureFlag::mfCenter,
                             TMeasureFlag::mfTop, TMeasureFlag::mfBottom})
        if (keep.contains(f)) to[i]->Flags.include(f);
      // With a plain pixel value the copy no longer needs its context, and clearing both pointers
      // keeps the record from relying on objects that may be gone at replay.
      to[i]->Parent = nullptr;
      to[i]->Calc = nullptr;
    }
}

void THtMetaFillImageRec::Draw(THtCanvas& Canvas, float AOpacity) {
  if (Image && Matches(Canvas)) {
    Canvas.FillImage(RDest, Image, OriginDeltaX, OriginDeltaY, &Background, Opacity * AOpacity,
                     Radius);
    return;
  }
  std::unique_ptr<THtImage> img = TemporaryImage(Canvas);
  if (img)
    Canvas.FillImage(RDest, img.get(), OriginDeltaX, OriginDeltaY, &Background, Opacity * AOpacity,
                     Radius);
}

std::string THtMetaFillImageRec::Describe() const {
  // Prefixing the base text turns "Image (...)" into "FillImage (...)".
  return "Fill" + THtMetaImageRec::Describe() + " repeat " +
         std::to_string(int(Background.Repeat)) + " size " + std::to_string(int(Background.Size));
}

// ---------------------------------------------------------------------------
// Matrix, clip, link, shadow

std::string THtMetaMatrixRec::Describe() const {
  return "Matrix " + N(M.m11()) + " " + N(M.m12()) + " " + N(M.m21()) + " " + N(M.m22()) + " " +
         N(M.dx()) + " " + N(M.dy());
}

THtMetaClipRec::THtMetaClipRec(const THtCanvasClass* AFactory, const TRectF& AClip,
                               const THtPath* APath)
    : THtMetaCanvasRec(AFactory), Clip(AClip) {
  // A null Path marks a clip by rectangle; when there is a path, Draw uses it and not Clip.
  if (APath) Path = APath->Clone();
}

void THtMetaClipRec::Draw(THtCanvas& Canvas, float) {
  if (!Path) {
    Canvas.IntersectClip(Clip);
    return;
  }
  if (Matches(Canvas)) {
    Canvas.IntersectClip(Path.get());
    return;
  }
  // Keeps a rebuilt path alive for the IntersectClip call.
  std::unique_ptr<THtPath> holder;
  if (THtPath* p = TargetPath(Canvas, *Path, holder)) Canvas.IntersectClip(p);
}

std::string THtMetaClipRec::Describe() const {
  return Path ? "ClipPath \"" + StringToUtf8(Path->AsString()) + "\"" : "Clip " + Rect(Clip);
}

std::string THtMetaLinkRec::Describe() const {
  return std::string(IsAnchor ? "Anchor " : "Link ") + Rect(R) + " \"" + StringToUtf8(Href) + "\"";
}

THtMetaShadowRec::THtMetaShadowRec(const THtPath* APath, const THtShadowProps& AProps)
    : FProps(AProps) {
  // Only the path's text is kept, so no factory has to be recorded: Draw parses a new path on
  // whichever canvas it gets. A missing path, or one without a point list, leaves the text empty.
  if (APath && APath->CustomPath()) FPathData = APath->CustomPath()->AsString();
}

void THtMetaShadowRec::Draw(THtCanvas& Canvas, float) {
  // Empty text stands for "no path" and is passed on as null, leaving FProps alone to describe the
  // shadow.
  if (FPathData.empty()) {
    Canvas.DrawShadow(nullptr, FProps);
    return;
  }
  std::unique_ptr<THtPath> p = Canvas.NewPath(false);
  p->Parse(FPathData);
  p->EndPath();
  Canvas.DrawShadow(p.get(), FProps);
}

std::string THtMetaShadowRec::Describe() const {
  std::string s = "Shadow " + Rect(FProps.R) + " offset " + N(FProps.HOffset) + "," +
                  N(FProps.VOffset) + " blur " + N(FProps.Blur) + " " + Hex(FProps.Color);
  if (!FPathData.empty()) s += " path \"" + StringToUtf8(FPathData) + "\"";
  return s;
}

// ---------------------------------------------------------------------------
// THtMetaList

THtMetaList::~THtMetaList() {
  // A list that does not own its records leaves them to their owner, who must keep them alive as
  // long as the list is used.
  if (FOwnsObjects)
    for (THtMetaCanvasRec* r : FRecs) delete r;
}

// An owning list takes over the record here. Adding the same pointer twice would delete it twice
// in the destructor.
THtMetaCanvasRec* THtMetaList::Add(THtMetaCanvasRec* ARec) {
  FRecs.push_back(ARec);
  return ARec;
}

// The order is essential: matrix, state and clip records act on the canvas for those that follow
// them, so skipping or moving one shifts or clips later drawing.
void THtMetaList::Play(THtCanvas& ACanvas, float AOpacity) const {
  for (THtMetaCanvasRec* r : FRecs) {
    if (OnDrawRecord) OnDrawRecord(r, ACanvas, AOpacity, Page);
    r->Draw(ACanvas, AOpacity);
  }
}

// Has to run while the images the records refer to still exist, because their bytes are fetched
// here.
void THtMetaList::Unify() {
  for (THtMetaCanvasRec* r : FRecs) r->Unify();
}

// Each record ends with a line feed, the last one too; an empty list gives an empty string.
std::string THtMetaList::Dump() const {
  std::string out;
  for (const THtMetaCanvasRec* r : FRecs) out += r->Describe() + "\n";
  return out;
}

}  // namespace ht
