/*
 * Works out the style values that need the element's document: var() references, the font and the
 * background brush. Each path goes from the style to its element and on to the document, and has
 * its own result for when either is missing. For fonts, FontFamily chooses a name, which GetFont
 * turns into a font of the zoomed size.
 */
#include "layout/style_objects.h"

#include <cmath>
#include <memory>

#include "canvas/caches.h"
#include "canvas/canvas.h"
#include "canvas/drawing_objects.h"
#include "css/css_tokenizer.h"
#include "css/css_value.h"
#include "css/measure.h"
#include "css/style_sheet.h"
#include "layout/element.h"

namespace ht {

namespace {

using T = TCSSTokenType;

bool IsVarToken(const TCSSToken& Tok) {
  return Tok.Is(T::ctFunction) && Tok.Name == u"var";
}

// The fallback of a var() sequence: the tokens after the first comma at the
// function's own level, without the white space in front and the closing
// parenthesis of var() itself.
std::shared_ptr<TCSSTokens> FallbackTokens(const TCSSTokens& Tokens, size_t From) {
  // Depth 0 is the inside of var(), as From lies just past the property's name. For "var(--gap,
  // 4px)" the first loop stops at the comma, the space is skipped, "4px" is copied, and the
  // closing parenthesis takes the depth to -1 and ends the copy.
  int32_t depth = 0;
  size_t i = From;
  for (; i < Tokens.size(); ++i) {
    const TCSSToken& t = Tokens[i];
    if (t.Is(T::ctFunction) || t.Is(T::ctOpenPar)) ++depth;
    if (t.Is(T::ctClosePar)) --depth;
    if (depth <= 0 && t.Is(T::ctComma)) break;
  }
  if (i >= Tokens.size()) return nullptr;
  ++i;
  while (i < Tokens.size() && Tokens[i].Is(T::ctSpace)) ++i;
  auto out = std::make_shared<TCSSTokens>();
  depth = 0;
  for (; i < Tokens.size(); ++i) {
    const TCSSToken& t = Tokens[i];
    if (t.Is(T::ctFunction) || t.Is(T::ctOpenPar)) ++depth;
    if (t.Is(T::ctClosePar) && --depth < 0) break;
    out->push_back(t);
  }
  while (!out->empty() && out->back().Is(T::ctSpace)) out->pop_back();
  // An empty fallback counts as none, so callers leave the sequence as it is.
  if (out->empty()) return nullptr;
  return out;
}

}  // namespace

TElement* TElementStyle::GetElement() const noexcept {
  // The cast is unchecked; it holds because SetElement accepts nothing but a TElement.
  return static_cast<TElement*>(Element);
}

void TElementStyle::SetElement(TElement* Value) noexcept {
  Element = Value;
}

// Redirects the sequence, in place, to the variable's tokens or else to the fallback. Variables
// are keyed without the two leading dashes: "--gap" is looked up as "gap".
void TElementStyle::ResolveVariable(TCSSTokenSequence& Tokens) {
  // Onto the custom property's name: past "var(" and any white space.
  Tokens.Next();
  while (Tokens.T && (Tokens.T->Is(T::ctOpenPar) || Tokens.T->Is(T::ctSpace))) Tokens.Next();
  if (!Tokens.T || !Tokens.FPTokens) return;
  TElement* e = GetElement();
  THtDocument* doc = e ? e->Document() : nullptr;
  const String& name = Tokens.T->Name;
  if (doc && name.size() >= 2) {
    auto& vars = doc->Styles().Variables;
    auto it = vars.find(name.substr(2));
    if (it != vars.end()) {
      Tokens.Init(&it->second.Tokens);
      // A variable whose value is itself var() resolves on; the guard stops a
      // variable that names itself.
      for (int depth = 0; Tokens.T && IsVarToken(*Tokens.T) && depth < 32; ++depth) {
        TCSSTokens* before = Tokens.FPTokens;
        Tokens.Next();
        while (Tokens.T && (Tokens.T->Is(T::ctOpenPar) || Tokens.T->Is(T::ctSpace))) Tokens.Next();
        if (!Tokens.T || Tokens.T->Name.size() < 2) return;
        auto nested = vars.find(Tokens.T->Name.substr(2));
        if (nested == vars.end()) {
          // The fallback comes from the list that holds the nested var(), not from the outer one.
          // With "--a" defined as "var(--b, blue)" and no "--b", "var(--a, red)" gives blue.
          if (auto fb = FallbackTokens(*before, size_t(Tokens.Index) + 1)) Tokens.InitStore(fb);
          return;
        }
        Tokens.Init(&nested->second.Tokens);
      }
      return;
    }
  }
  if (auto fb = FallbackTokens(*Tokens.FPTokens, size_t(Tokens.Index) + 1)) Tokens.InitStore(fb);
}

// Tries the comma-separated names in order and returns the first one the canvas class has. If it
// has none of them, the last name tried is returned; without a canvas class the first name is
// taken untested.
String TElementStyle::FontFamily() {
  TElement* e = GetElement();
  THtDocument* doc = e ? e->Document() : nullptr;
  const TCSSValue* v = FindProp(TCSSProperty::cspFontFamily, true);
  if (!v || v->Tokens.empty() || v->Inherit || v->Tokens[0].Name == u"inherit")
    return doc ? doc->DefaultFontName : TBaseElementStyle::FontFamily();
  const THtCanvasClass* cc = doc ? doc->CanvasClass() : nullptr;
  String last;
  const TCSSTokens& toks = v->Tokens;
  size_t i = 0;
  while (i < toks.size()) {
    String candidate;
    for (; i < toks.size() && !toks[i].Is(T::ctComma); ++i) {
      if (toks[i].Is(T::ctSpace) || toks[i].Name.empty()) continue;
      // An unquoted name of several words arrives as several tokens; one space between them
      // rebuilds "Times New Roman".
      if (!candidate.empty()) candidate += u' ';
      candidate += toks[i].Name;
    }
    ++i;  // the comma
    // A stray comma leaves an empty name, which is passed over.
    if (candidate.empty()) continue;
    if (!cc) return candidate;
    cc->DecodeFontFamily(candidate);
    if (cc->HasFont(candidate)) return candidate;
    last = std::move(candidate);
  }
  return last.empty() ? (doc ? doc->DefaultFontName : TBaseElementStyle::FontFamily()) : last;
}

THtFont* TElementStyle::GetFont() {
  TElement* e = GetElement();
  THtDocument* doc = e ? e->Document() : nullptr;
  if (!doc || !doc->FontCollection()) return nullptr;
  // 16 px at Zoom 1.5 and FontScale 2 asks for a font of size 48.
  const float size = FontSize().ToPixels() * Zoom * doc->FontScale;
  const String family = doc->CustomFontName(FontFamily());
  THtFont* font = doc->FontCollection()->GetFont(family, size, FontStyle());
  if (font) font->SetScale(e->SurfaceScale());
  return font;
}

// Scales just the alpha in the top byte and keeps the colour: 0x80FF0000 at 0.5 becomes
// 0x40FF0000, as 128 * 0.5 is 64. The clamp keeps an opacity below 0 or above 1 from spilling out
// of the byte.
uint32_t TElementStyle::ApplyOpacity(uint32_t BGColor, float COpacity) noexcept {
  if (COpacity == 1.0f) return BGColor;
  const double a = std::nearbyint(double(BGColor >> 24) * double(COpacity));  // ties to even
  const uint32_t alpha = a <= 0 ? 0u : a >= 255 ? 255u : uint32_t(a);
  return (alpha << 24) | (BGColor & 0x00FFFFFFu);
}

THtBrush* TElementStyle::CreateBGColorBrush(uint32_t BGColor, float COpacity) {
  TElement* e = GetElement();
  THtDocument* doc = e ? e->Document() : nullptr;
  if (!doc) return nullptr;
  // The opacity is already part of the colour here, so the surface needs no separate opacity for
  // the brush.
  return doc->Surface().GetBrush(ApplyOpacity(BGColor, COpacity));
}

}  // namespace ht
