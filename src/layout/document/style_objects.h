// TElementStyle: the style object of a laid-out element.
//
// The computed-value machinery (declarations, inheritance, lengths, colours) is the
// CSS engine's TBaseElementStyle; this class adds what needs the element's document
// and its canvas: custom properties resolved against the document's style sheet, a
// font family the output can draw, and the element's font and background brush
// built through the document's font collection and surface canvas.
//
// The style never owns its element; the element owns the style.
#pragma once
#include <cstdint>

#include "css/animation.h"
#include "css/element_style.h"

namespace ht {

class TElement;
class THtFont;
class THtBrush;
class THtDocument;
class TCSSTransition;
class TCSSPropRec;

class TElementStyle : public TBaseElementStyle {
 public:
  // The laid-out element of this style (the base class's Element).
  TElement* GetElement() const noexcept;
  void SetElement(TElement* Value) noexcept;

  // Moves a sequence standing on var(--name[, fallback]) onto the variable's
  // tokens from the document's style sheet (nested var() resolved too); an
  // unknown variable falls back to the tokens after the comma, and without a
  // fallback the sequence stays where it is.
  void ResolveVariable(TCSSTokenSequence& Tokens) override;

  // The first family of the font-family list (on this element or inherited) that
  // the document's canvas class has, generic families decoded first; the last
  // decoded candidate when it has none; the document's default font name without
  // a declaration or for "inherit".
  String FontFamily() override;

  // The element's font from the document's font collection: the font size in
  // pixels times the zoom and the document's font scale, the family mapped
  // through the document's @font-face names, scaled to the element's surface.
  // Owned by the font collection; nullptr outside a document.
  // The font is kept for the next call while the document's FontEpoch, the size
  // and the style stay.
  THtFont* GetFont();
  // A new style pass: the kept font goes, and so do those of the document's
  // other styles (FontsChanged), which may inherit from this one.
  void Reset(bool ClearLastProps) override;

  // The surface canvas's reused solid brush (valid until its next GetBrush) in
  // BGColor, whose alpha is multiplied by COpacity (rounded half to even,
  // limited to 0..255) unless COpacity is exactly 1. Nullptr outside a document.
  THtBrush* CreateBGColorBrush(uint32_t BGColor, float COpacity);

  // After a style pass that changed the element: starts the transitions of the
  // properties whose value changed (through the catch-all "all" transition, or
  // through each transition that names a property or a shorthand's longhands).
  // Colours run from and to $00FFFFFF for 0; a transition already running
  // restarts from its current value. Nothing without previous values, in a paged
  // document or with animations off. Always 0.
  int32_t ApplyTransitions();

  // BGColor with its alpha byte multiplied by COpacity as CreateBGColorBrush does.
  static uint32_t ApplyOpacity(uint32_t BGColor, float COpacity) noexcept;

 private:
  void TransitionStep(THtDocument& Doc, const TCSSPropRec& P, TCSSTransition& T);
  // Number transitions of the transform's components that changed (translate,
  // scale, rotate), named "transform.x" and so on.
  void TransformStep(THtDocument& Doc, const TCSSPropRec& P, TCSSTransition& T);
  void StartNumberTransition(THtDocument& Doc, StringView N, float S, float E, TCSSTransition& T,
                             const TCSSPropRec& P);
  // The entry of Transitions named N, made as a copy of T for P when missing.
  TCSSTransition& PropertyTransition(StringView N, const TCSSTransition& T, const TCSSPropRec& P);
  // The duration of a new animator: the transition's, or the current step's of
  // a running keyframe animation (then set as the animator's Animation).
  int32_t AnimatorDuration(const TCSSTransition& T, TAbstractAnimation& A, bool Scaled);

  // (The byte first: it takes the end of the base style's last word.)
  uint8_t FFontStyle = 0;  // the kept font's style bits
  float FFontSize = 0;
  uint32_t FFontEpoch = 0;
  THtFont* FFont = nullptr;  // the kept font (owned by the font collection)
};

}  // namespace ht
