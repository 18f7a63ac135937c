/*
 * Reads backgrounds, gradients, transforms and shadows from a token cursor that is shared by
 * nested readers. A reader starts at the current token and moves the cursor on; reading a colour
 * or measure handles the current item, and the caller then steps to the next. A gradient reader
 * normally stops on its closing parenthesis, which the background loop steps over. The transform
 * getters work later on the parsed list: they return a pointer to the first fitting argument or,
 * on request, append a neutral item.
 */
#include "css/css_values.h"

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/encoding/url.h"
#include "core/html/html_colors.h"
#include "css/element_style.h"
#include "css/styled_node.h"

namespace ht {

namespace {

using enum TCSSTokenType;
using GD = TGradientDirection;
using TT = TTransformType;

// Looks the word up among the enumeration names with the prefix put before it, so "gs" and "left"
// find gsLeft. Without a match, out keeps its value, which lets calls be chained with || on
// different fields.
template <typename E>
bool Named(StringView prefix, StringView word, E& out) {
  int32_t v = -1;
  if (!StrToEnumValue<E>(prefix, word, v)) return false;
  out = E(v);
  return true;
}

// Reads the single token t into m (the sequence's own tokens stay untouched).
void DecodeToken(TMeasure& m, const TCSSToken& t) {
  // The array lives only for this call, so the token must not be a math function, whose measure
  // would go on pointing into it.
  TCSSTokens one{t};
  TCSSTokenSequence seq(&one);
  m.Decode(seq);
}

// The flag marks the measure as given; without it the value would still count as auto.
void SetPercent(TMeasure& m, float v) {
  m.Flags.include(TMeasureFlag::mfNotAuto);
  m.FMUnit = TMeasureUnit::muPercent;
  m.SetValue(v);
}

// Degrees run clockwise from the top, with the left half negative: left is -90, not 270.
float Angle(GD d) {
  switch (d) {
    case GD::gsTop:
      return 0;
    case GD::gsLeft:
      return -90;
    case GD::gsRight:
      return 90;
    case GD::gsBottom:
      return 180;
    case GD::gsTopLeft:
      return -45;
    case GD::gsTopRight:
      return 45;
    case GD::gsBottomLeft:
      return -135;
    case GD::gsBottomRight:
      return 135;
  }
  return 180;
}

// The corner two direction words name, or the first word.
GD Corner(GD a, GD b) {
  // The order of the words does not matter. Two words that form no corner, such as left and right,
  // give the first.
  auto pair = [&](GD x, GD y) { return a == x && b == y; };
  if (pair(GD::gsTop, GD::gsLeft) || pair(GD::gsLeft, GD::gsTop)) return GD::gsTopLeft;
  if (pair(GD::gsTop, GD::gsRight) || pair(GD::gsRight, GD::gsTop)) return GD::gsTopRight;
  if (pair(GD::gsLeft, GD::gsBottom) || pair(GD::gsBottom, GD::gsLeft)) return GD::gsBottomLeft;
  if (pair(GD::gsRight, GD::gsBottom) || pair(GD::gsBottom, GD::gsRight)) return GD::gsBottomRight;
  return a;
}

// Only tests the token; the cursor does not move, so the caller can still read the colour.
bool IsColorToken(const TCSSToken& t) {
  if (t.CType == ctHash) return true;
  if (t.CType == ctFunction) return t.Name.starts_with(u"rgb");
  if (t.CType == ctIdent) return NamedColorByName(t.Name) != 0 || SystemColorByName(t.Name) != 0;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Background

void TElementBackground::ParseStops(TCSSTokenSequence& Seq) {
  // Takes one token per round, so "red 20%" is two rounds: the colour adds a stop, the percentage
  // then sets the position of that last stop. Commas match neither case and are stepped over.
  std::vector<TGradientStop>& stops = Gradient.Stops;
  while (!Seq.Eof && Seq.T->CType != ctClosePar) {
    const TCSSToken& t = *Seq.T;
    if (t.CType == ctIdent || t.CType == ctHash || t.CType == ctFunction) {
      uint32_t c = 0;
      // An unreadable colour ends the list; the stops read so far are kept.
      if (!Seq.ReadColor(c)) break;
      TGradientStop s;
      // The position takes the style that CenterX holds, so that style has to be in place before
      // the stops are read.
      s.Position.Style = Gradient.CenterX.Style;
      s.Color = c;
      stops.push_back(s);
    } else if ((t.CType == ctPercentage || t.CType == ctDimension) && !stops.empty()) {
      stops.back().Position.Decode(Seq);
    }
    Seq.Next();
  }
  // Stops without a position are spread by index, not between their neighbours: for "red, blue
  // 20%, green" red gets 0, blue keeps 20 and green gets 100. The max keeps a single stop from
  // dividing by zero and puts it at 0.
  const size_t n = stops.size();
  for (size_t i = 0; i < n; ++i)
    if (stops[i].Position.GetAuto())
      SetPercent(stops[i].Position, float(i) * 100 / float(std::max<size_t>(1, n - 1)));
}

void TElementBackground::ParseLinear(TCSSTokenSequence& Seq) {
  // The defaults are set before any token is read, so a gradient without a direction, or one cut
  // short, runs downwards.
  Gradient.Radial = false;
  Gradient.Angle = 180;
  Gradient.Direction = GD::gsBottom;
  Gradient.Stops.clear();
  // Two steps pass the function name and its "(".
  if (!Seq.Next(2)) return;
  bool to = false;
  if (Seq.T->Name == u"to") {
    to = true;
    if (!Seq.Next()) return;
  }
  GD first;
  if (Named(u"gs", Seq.T->Name, first)) {
    // A bare "top" names the side where the gradient starts, so it becomes gsBottom with 180
    // degrees, while "to top" stays gsTop with 0.
    GD d = (!to && first == GD::gsTop) ? GD::gsBottom : first;
    if (Seq.Next()) {
      GD second;
      if (Named(u"gs", Seq.T->Name, second)) {
        const GD c = Corner(first, second);
        // Corner gives back the first word when the pair is no corner; d is then left alone, so a
        // "top" already turned into gsBottom is not undone. "to left top" gives gsTopLeft and -45
        // degrees.
        if (c != first) d = c;
        Seq.Next();
      }
    }
    Gradient.Direction = d;
    Gradient.Angle = Angle(d);
  } else if (Seq.T->CType == ctDimension && Seq.T->MUnit == TMeasureUnit::muDeg) {
    // An explicit angle changes only Angle; Direction stays gsBottom, so the two agree only when a
    // direction word was read.
    Gradient.Angle = Seq.T->AsFloat();
    Seq.Next();
  }
  ParseStops(Seq);
}

void TElementBackground::ParseRadial(TCSSTokenSequence& Seq) {
  Gradient.Radial = true;
  Gradient.Stops.clear();
  if (!Seq.Next(2)) return;
  // The centre is the middle of the box unless "at" gives another one below.
  SetPercent(Gradient.CenterX, 50);
  SetPercent(Gradient.CenterY, 50);
  // A first token that is a colour starts the stops: there is no shape or centre.
  if (!IsColorToken(*Seq.T)) {
    // Shape and size words are passed over up to the first comma; only "at" has an effect.
    while (!Seq.Eof && Seq.T->CType != ctComma && Seq.T->CType != ctClosePar) {
      if (Seq.T->Name == u"at") {
        if (!Seq.Next()) return;
        Gradient.CenterX.Decode(Seq);
        if (!Seq.Next()) return;
        // "at 30%, red" gives only the horizontal centre: the comma follows at once and CenterY
        // keeps its 50%.
        if (Seq.T->CType != ctComma) {
          Gradient.CenterY.Decode(Seq);
          Seq.Next();
        }
        // The cursor is already on an unread token, normally the comma. Another step would pass
        // it, and the loop would then swallow the first colour.
        continue;
      }
      Seq.Next();
    }
  }
  ParseStops(Seq);
}

void TElementBackground::Parse(TCSSTokenSequence& Seq) {
  // A value that begins with a vendor-prefixed word changes nothing, not even the old stops.
  // Otherwise the stops are dropped and each other field keeps its value unless a token sets it.
  if (Seq.Eof || Seq.T->Name.starts_with(u"-")) return;
  Gradient.Stops.clear();
  // Position tokens are only noted in the loop and decoded after it, because a later word can
  // still replace the one chosen for an axis.
  const TCSSToken* x = nullptr;
  const TCSSToken* y = nullptr;
  while (!Seq.Eof) {
    const TCSSToken& t = *Seq.T;
    bool stop = false;
    switch (t.CType) {
      case ctIdent: {
        const String& n = t.Name;
        if (n == u"none") {
          // "none" ends the reading, but positions noted before it are still applied.
          ImageURL.clear();
          stop = true;
        } else if (Named(u"bs", n, Size) || Named(u"br", n, Repeat) || Named(u"bo", n, Origin) ||
                   Named(u"ba", n, Attachment)) {
        } else if (n == u"left" || n == u"right") {
          x = &t;
        } else if (n == u"top" || n == u"bottom" || n == u"middle") {
          y = &t;
        } else if (n == u"center") {
          (x ? y : x) = &t;
        } else {
          // The colour itself is not kept here.
          uint32_t c = 0;
          Seq.ReadColor(c);
        }
        break;
      }
      case ctHash: {
        uint32_t c = 0;
        Seq.ReadColor(c);
        break;
      }
      case ctNumber:
      case ctDimension:
        (x ? y : x) = &t;
        break;
      case ctURI:
        // A data: address is kept as written, since URL decoding would change percent escapes that
        // belong to its data.
        ImageURL = t.Name.starts_with(u"data:") ? t.Name : URLDecode(t.Name);
        break;
      case ctFunction:
        if (t.Name == u"linear-gradient") {
          ParseLinear(Seq);
        } else if (t.Name == u"radial-gradient") {
          ParseRadial(Seq);
        } else if (t.Name == u"blur") {
        } else if (t.Name.starts_with(u"rgb")) {
          // The colour is dropped, but it has to be read: this takes the cursor over the
          // arguments, whose numbers would otherwise be noted as positions.
          uint32_t c = 0;
          Seq.ReadColor(c);
        } else {
          while (Seq.Next() && Seq.T->CType != ctCloseBr) {
          }
        }
        break;
      default:
        break;
    }
    // A nested reader may have used up the tokens, so the end is tested again before stepping on.
    if (stop || Seq.Eof) break;
    Seq.Next();
  }
  auto place = [](TMeasure& m, const TCSSToken* t) {
    if (!t) return;
    // A bare number counts as whole pixels, with halves going to the even neighbour: 2.5 gives 2
    // and 3.5 gives 4. Dimensions are decoded below instead.
    if (t->CType == ctNumber) {
      m.FMUnit = TMeasureUnit::muPX;
      m.Flags.include(TMeasureFlag::mfNotAuto);
      m.SetValue(float(RoundHalfEvenInt32(t->AsFloat())));
      return;
    }
    // Works on a copy, so that replacing "middle" by "center" leaves the declaration's own token
    // as it was.
    TCSSToken k = *t;
    if (k.Name == u"middle") k.Name = u"center";
    DecodeToken(m, k);
  };
  place(PositionX, x);
  place(PositionY, y);
}

// ImageURL2 and the two decoded image pointers are not copied; the target keeps its own.
void TElementBackground::Assign(const TElementBackground& Source) {
  ImageURL = Source.ImageURL;
  Gradient = Source.Gradient;
  Origin = Source.Origin;
  Attachment = Source.Attachment;
  SizeX = Source.SizeX;
  SizeY = Source.SizeY;
  PositionX = Source.PositionX;
  PositionY = Source.PositionY;
  Repeat = Source.Repeat;
  Size = Source.Size;
  BaseURL = Source.BaseURL;
}

// Removes only what is painted, the addresses and gradient stops. Repeat, size, position and the
// image pointers stay.
void TElementBackground::Clear() {
  ImageURL.clear();
  ImageURL2.clear();
  Gradient.Stops.clear();
}

// ---------------------------------------------------------------------------
// Transform

void TTransform::Parse(TCSSTokenSequence& Seq) {
  Items.clear();
  TT kind;
  // skewX(a) and skewY(a) are skews of one axis: skew(a, 0) and skew(0, a).
  const auto oneAxisSkew = [](StringView Name) {
    // Gives 1 for the x axis, 2 for y and 0 for any other name. Setting bit 0x20 folds the last
    // letter to lower case.
    if (Name.size() != 5 || !SameTextAscii(Name.substr(0, 4), u"skew")) return 0;
    return (Name[4] | 0x20) == u'x' ? 1 : (Name[4] | 0x20) == u'y' ? 2 : 0;
  };
  while (!Seq.Eof && (Named(u"tt", Seq.T->Name, kind) || oneAxisSkew(Seq.T->Name) != 0)) {
    const int axis = oneAxisSkew(Seq.T->Name);
    // The enumeration has no member for one-axis skews, so kind is not set by the lookup in that
    // case and must be set here.
    if (axis != 0) kind = TT::ttSkew;
    TTransformItem item;
    item.Kind = kind;
    Seq.Next();
    // The parenthesis is optional because "none" is a valid name too; on its own it gives an item
    // of kind ttNone without arguments.
    if (!Seq.Eof && Seq.T->CType == ctOpenPar) Seq.Next();
    while (!Seq.Eof && Seq.T->CType != ctClosePar) {
      if (Seq.T->CType != ctComma && Seq.T->CType != ctSpace) {
        TMeasure m;
        // Pixels are set before decoding, as the unit for an argument that brings none.
        m.Init(Style);
        m.FMUnit = TMeasureUnit::muPX;
        m.Decode(Seq);
        item.Args.push_back(m);
      }
      Seq.Next();
    }
    if ((kind == TT::ttTranslate || kind == TT::ttTranslate3d || kind == TT::ttScale) &&
        item.Args.size() == 1) {
      // The second argument starts as a copy to keep the style, flags and unit of the first:
      // scale(2) becomes scale(2, 2), while translate(10px) gets a second value of 0.
      TMeasure second = item.Args[0];
      if (kind != TT::ttScale) second.SetValue(0);
      item.Args.push_back(second);
    }
    // A skew keeps both angles, the missing one 0.
    if (kind == TT::ttSkew && !item.Args.empty()) {
      if (item.Args.size() == 1) {
        TMeasure other = item.Args[0];
        other.SetValue(0);
        // skewY(10deg) has to become (0, 10deg), so the zero goes in front; a plain skew or skewX
        // gets it at the end.
        if (axis == 2)
          item.Args.insert(item.Args.begin(), other);
        else
          item.Args.push_back(other);
      }
      item.Args.resize(2);
    }
    Items.push_back(std::move(item));
    Seq.Next();
  }
}

void TTransform::ParseOrigin(TCSSTokenSequence& Seq) {
  if (Seq.Eof) return;
  OriginX.Decode(Seq);
  if (!Seq.Next()) return;
  // A vertical word in first place, as in "top left", means the order is swapped. The measure is
  // moved to OriginY before OriginX is decoded again, since that second reading overwrites it.
  if (OriginX.Flags.contains(TMeasureFlag::mfTop) ||
      OriginX.Flags.contains(TMeasureFlag::mfBottom)) {
    OriginY.Assign(OriginX);
    OriginX.Decode(Seq);
  } else {
    OriginY.Decode(Seq);
  }
}

void TTransform::Clear() {
  Items.clear();
  OriginX.Init(Style);
  OriginX.FMUnit = TMeasureUnit::muPX;
  OriginY.FValue = 0;
  OriginY.Style = Style;
}

namespace {

// A missing argument gives nullptr, so the getters go on to the next item instead of failing.
TMeasure* Arg(TTransformItem& item, size_t i) {
  return i < item.Args.size() ? &item.Args[i] : nullptr;
}

// The pointer returned leads into Items, so it holds only until the list next changes. With set
// false the neutral value still counts as auto.
TMeasure* Append(TTransform& t, TT kind, float value, bool set) {
  TTransformItem item;
  item.Kind = kind;
  TMeasure m;
  m.Init(t.Style);
  m.FMUnit = TMeasureUnit::muPX;
  m.FValue = value;
  if (set) m.Flags.include(TMeasureFlag::mfNotAuto);
  item.Args.push_back(m);
  t.Items.push_back(std::move(item));
  return &t.Items.back().Args[0];
}

// The border box is the outer rectangle less its margins: a width of 200 with margins 10 and 20
// gives 170. Without a style or element it is 0.
float BorderBox(const TBaseElementStyle* s, bool width) {
  const TStyledHTMLNode* e = s ? s->Element : nullptr;
  if (!e) return 0;
  return width ? e->OuterRect.Width() - e->MarginLeft - e->MarginRight
               : e->OuterRect.Height() - e->MarginTop - e->MarginBottom;
}

}  // namespace

TMeasure* TTransform::GetTranslateX(bool Create) {
  // The width is taken anew on each call, so call this again after layout before resolving a
  // percentage.
  BoxWidth = BorderBox(Style, true);
  for (TTransformItem& i : Items)
    if (i.Kind == TT::ttTranslate || i.Kind == TT::ttTranslateX || i.Kind == TT::ttTranslate3d)
      if (TMeasure* m = Arg(i, 0)) {
        // The measure points at the BoxWidth of this very object, so it must not be used after the
        // object is gone.
        m->Parent = &BoxWidth;
        return m;
      }
  return Create ? Append(*this, TT::ttTranslateX, 0, true) : nullptr;
}

TMeasure* TTransform::GetTranslateY(bool Create) {
  BoxHeight = BorderBox(Style, false);
  for (TTransformItem& i : Items) {
    TMeasure* m = nullptr;
    // The vertical offset is the second argument of the combined kinds, but the first of
    // translateY.
    if (i.Kind == TT::ttTranslate || i.Kind == TT::ttTranslate3d)
      m = Arg(i, 1);
    else if (i.Kind == TT::ttTranslateY)
      m = Arg(i, 0);
    if (m) {
      if (Style) m->Parent = &BoxHeight;
      return m;
    }
  }
  return Create ? Append(*this, TT::ttTranslateY, 0, true) : nullptr;
}

TMeasure* TTransform::GetScaleX(bool Create) {
  for (TTransformItem& i : Items)
    if (i.Kind == TT::ttScale || i.Kind == TT::ttScaleX)
      if (TMeasure* m = Arg(i, 0)) return m;
  // The neutral scale is 1, whereas offsets and rotations start at 0.
  return Create ? Append(*this, TT::ttScaleX, 1, false) : nullptr;
}

TMeasure* TTransform::GetScaleY(bool Create) {
  for (TTransformItem& i : Items) {
    // A parsed scale(2) has its second argument because Parse doubles a single one.
    TMeasure* m = i.Kind == TT::ttScale ? Arg(i, 1) : i.Kind == TT::ttScaleY ? Arg(i, 0) : nullptr;
    if (m) return m;
  }
  return Create ? Append(*this, TT::ttScaleY, 1, false) : nullptr;
}

TMeasure* TTransform::GetRotate(bool Create) {
  for (TTransformItem& i : Items)
    if (i.Kind == TT::ttRotate)
      if (TMeasure* m = Arg(i, 0)) return m;
  return Create ? Append(*this, TT::ttRotate, 0, false) : nullptr;
}

TMeasure* TTransform::GetRotateX(bool Create) {
  for (TTransformItem& i : Items)
    if (i.Kind == TT::ttRotateX)
      if (TMeasure* m = Arg(i, 0)) return m;
  return Create ? Append(*this, TT::ttRotateX, 0, false) : nullptr;
}

// ---------------------------------------------------------------------------
// Shadows

namespace {

// X, Y and Blur from the current token on, as far as tokens exist; true when a
// fourth token is current afterwards.
bool ReadOffsets(TElementShadow& s, TCSSTokenSequence& seq) {
  // With "1px 2px 3px" the step after the blur reaches the end, so the result is false and no
  // colour is looked for.
  for (TMeasure* m : {&s.X, &s.Y, &s.Blur}) {
    if (seq.Eof) return false;
    m->Decode(seq);
    seq.Next();
  }
  return !seq.Eof;
}

}  // namespace

void TElementShadow::ParseBoxShadow(TCSSTokenSequence& Seq) {
  if (Seq.Eof) return;
  if (Seq.T->CType == ctIdent) {
    // Factor is left alone here, so a fresh shadow stays at 0 and IsEmpty reports it as empty.
    if (SameTextAscii(Seq.T->Name, u"none")) return;
    if (SameTextAscii(Seq.T->Name, u"inset")) Inset = true;
    if (!Seq.Next()) return;
  }
  if (ReadOffsets(*this, Seq)) {
    // A fourth length is passed over without being stored: "2px 2px 4px 1px red" gives the
    // offsets, a blur of 4px and the colour red.
    if (Seq.T->CType == ctDimension && !Seq.Next()) return;
    Seq.ReadColor(Color);
  }
  Factor = 1;
}

void TElementShadow::ParseTextShadow(TCSSTokenSequence& Seq) {
  if (Seq.Eof) return;
  // The colour may stand before or after the lengths; if both are given, the later one overwrites
  // the first.
  if (Seq.T->CType == ctIdent || Seq.T->CType == ctHash || Seq.T->CType == ctFunction) {
    Seq.ReadColor(Color);
    if (!Seq.Next()) return;
  }
  if (ReadOffsets(*this, Seq)) Seq.ReadColor(Color);
  Factor = 1;
}

}  // namespace ht
