// Light-to-dark conversion of a style sheet: text and border colours become
// light, background colours dark or transparent, hues are kept.
#include <algorithm>
#include <cmath>

#include "core/html/html_colors.h"
#include "css/css_section.h"
#include "css/css_value.h"
#include "css/style_sheet.h"

namespace ht {

namespace {

using T = TCSSTokenType;

struct THsl {
  float H = 0, S = 0, L = 0;
};

// Reads red, green and blue only; the top byte is left to the caller. All three results lie in 0
// to 1, the hue being a fraction of the full circle and not degrees.
THsl ToHsl(uint32_t C) {
  const float r = float((C >> 16) & 255) / 255, g = float((C >> 8) & 255) / 255,
              b = float(C & 255) / 255;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  THsl o;
  o.L = (mx + mn) / 2;
  // A grey has no hue, and going on would divide by a zero difference.
  if (mx == mn) return o;
  const float d = mx - mn;
  o.S = o.L > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r)
    o.H = (g - b) / d;
  else if (mx == g)
    o.H = (b - r) / d + 2;
  else
    o.H = (r - g) / d + 4;
  o.H /= 6;
  // Red as the largest channel with more blue than green gives a negative hue: FF00FF yields -1/6,
  // which wraps to 5/6.
  if (o.H < 0) o.H += 1;
  return o;
}

// One channel of the colour at hue t, where p is the lowest and q the highest channel value. The
// callers pass the hue shifted by a third either way, so t is first wrapped into 0 to 1.
float Hue(float p, float q, float t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0f / 6) return p + (q - p) * 6 * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
  return std::clamp(p, 0.0f, 1.0f);
}

// Alpha is a whole colour of which only the top byte is used, so callers pass the original colour
// to keep its opacity.
uint32_t FromHsl(const THsl& c, uint32_t Alpha) {
  float r, g, b;
  if (c.S == 0) {
    r = g = b = std::clamp(c.L, 0.0f, 1.0f);
  } else {
    const float q = c.L < 0.5f ? c.L * (1 + c.S) : c.L + c.S - c.L * c.S;
    const float p = 2 * c.L - q;
    r = Hue(p, q, c.H + 1.0f / 3);
    g = Hue(p, q, c.H);
    b = Hue(p, q, c.H - 1.0f / 3);
  }
  auto ch = [](float v) { return uint32_t(std::clamp(RoundHalfEvenInt32(v * 255), 0, 255)); };
  return (Alpha & 0xFF000000u) | ch(r) << 16 | ch(g) << 8 | ch(b);
}

// Drops the arguments of a colour function at I, so that the colour written in
// its place stands alone.
void DropArguments(TCSSTokens& Tokens, size_t I) {
  if (!Tokens[I].Is(T::ctFunction)) return;
  int depth = 1;
  size_t j = I + 1;
  for (; j < Tokens.size() && depth > 0; ++j) {
    if (Tokens[j].Is(T::ctFunction) || Tokens[j].Is(T::ctOpenPar)) ++depth;
    if (Tokens[j].Is(T::ctClosePar)) --depth;
  }
  Tokens.erase(Tokens.begin() + ptrdiff_t(I + 1), Tokens.begin() + ptrdiff_t(j));
}

void SetHash(TCSSTokens& Tokens, size_t I, uint32_t C) {
  DropArguments(Tokens, I);
  TCSSToken& t = Tokens[I];
  t.CType = T::ctHash;
  t.Color = C;
  t.Name = HTMLColortoHex(C);
}

void Foreground(TCSSTokens& Tokens, size_t I) {
  const uint32_t c = Tokens[I].Color;
  THsl h = ToHsl(c);
  // Inverts the lightness within a readable band: black (0) becomes 0.95, that is F2F2F2, and
  // white (1) becomes 0.6, that is 999999.
  h.L = std::clamp(1.1f - h.L, 0.6f, 0.95f);
  h.S = std::min(h.S, 0.7f);
  SetHash(Tokens, I, FromHsl(h, c));
}

void BackgroundRule(TCSSTokens& Tokens, size_t I) {
  const uint32_t c = Tokens[I].Color;
  THsl h = ToHsl(c);
  // Near-white backgrounds vanish instead of turning almost black. Below that limit the lightness
  // is mirrored, with 0.15 as the floor: CCCCCC (0.8) becomes 333333 (0.2).
  if (h.L > 0.9f) {
    DropArguments(Tokens, I);
    Tokens[I].CType = T::ctIdent;
    Tokens[I].Name = u"transparent";
    Tokens[I].Color = 0;
    return;
  }
  h.L = std::max(1 - h.L, 0.15f);
  SetHash(Tokens, I, FromHsl(h, c));
}

// Puts the opaque colour a name stands for in the slot; false when it names none.
bool NamedColor(TCSSToken& Tok) {
  if (!Tok.Is(T::ctIdent) || Tok.Name == u"transparent" || Tok.Name == u"none") return false;
  // The lookup's 0 is taken as "no such name". The colour has to be stored in the token because
  // BackgroundRule reads it from there.
  const uint32_t c = NamedColorByName(Tok.Name);
  if (c == 0) return false;
  Tok.Color = c | 0xFF000000u;
  return true;
}

void ConvertValue(TCSSValue& V) {
  TCSSTokens& t = V.Tokens;
  if (t.empty()) return;
  const String& n = V.Name;
  if (n == u"color" || n == u"border-color" || n == u"border-top-color" ||
      n == u"border-right-color" || n == u"border-bottom-color" || n == u"border-left-color") {
    Foreground(t, 0);
  } else if (n == u"background-color") {
    BackgroundRule(t, 0);
  } else if (n == u"background") {
    // The size is read afresh on each pass, as BackgroundRule may erase tokens behind i.
    for (size_t i = 0; i < t.size(); ++i)
      if (t[i].Is(T::ctHash) || NamedColor(t[i])) BackgroundRule(t, i);
  }
}

}  // namespace

// Works in place and is not repeatable: black text goes to lightness 0.95, and a second run would
// take it down to 0.6.
void TCSSStyleSheet::ConvertLighttoDark() {
  for (const auto& section : Sections())
    for (TCSSValue& v : section->Values) ConvertValue(v);
}

String TCSSStyleSheet::LighttoDark(StringView S) {
  TCSSStyleSheet sheet;
  sheet.Parse(S, -1, false);
  sheet.ConvertLighttoDark();
  return sheet.AsString();
}

}  // namespace ht
