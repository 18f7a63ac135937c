// TMeasure: a CSS length (and the length-like numbers: times, angles, factors)
// held as written, with its unit and flags, converted to pixels on demand at 96
// pixels per inch against the style it belongs to (em, rem, vw, vh, zoom) and an
// optional parent length (percentages, unit-less factors).
//
// A measure is a small value type kept inline in styles and value records and
// copied freely. It owns nothing: `Style`, `Parent` and `Calc` are observed
// pointers whose owners keep them alive while the measure converts. Conversion
// never writes the measure, so a measure may be read from the animation thread
// while the layout thread reads it too; a calc() expression is evaluated afresh
// on every conversion.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/enum_names.h"
#include "core/base/enum_set.h"
#include "core/base/string.h"
#include "css/css_enums.h"
#include "css/css_tokenizer.h"

namespace ht {

class TBaseElementStyle;
struct TCSSToken;
using TCSSTokens = std::vector<TCSSToken>;
struct TCSSTokenSequence;

enum class TMeasureFlag : uint8_t {
  mfNotAuto,
  mfInherit,
  mfInitial,
  mfLeft,
  mfRight,
  mfCenter,
  mfTop,
  mfBottom,
  mfChanged,
  mfZero
};
using TMeasureFlags = EnumSet<TMeasureFlag, 16>;

struct TMeasure {
  float FValue = 0;
  TMeasureUnit FMUnit = TMeasureUnit::muPX;
  TMeasureFlags Flags;
  TBaseElementStyle* Style = nullptr;
  const float* Parent = nullptr;
  const TCSSTokens* Calc = nullptr;

  // Value 0, unit none, auto, the given style, no parent and no calc().
  void Init(TBaseElementStyle* AStyle);
  // Copies value, unit, flags, calc() and parent; keeps its own style.
  void Assign(const TMeasure& Source);

  bool GetAuto() const { return !Flags.contains(TMeasureFlag::mfNotAuto); }
  void SetAuto(bool Value);
  // Stores a new value (not auto, mfZero for 0, no "initial", no calc()); a value
  // equal to the one held changes nothing, not even the auto state.
  float SetValue(float Value);
  void SetPx(float Value);
  void SetPx(int32_t Value);
  // Percentages, auto measures and calc() values depend on their context.
  bool Relative() const;
  // A length that takes a percentage of its base: a percentage, or calc() with
  // one (or with a variable, which may hold one).
  bool TakesPercentage() const { return !GetAuto() && Relative(); }
  // The pixels against Base as the percentages' base.
  float PixelsOf(float Base) const {
    TMeasure m = *this;
    m.Parent = &Base;
    return m.ToPixels();
  }

  // Reads "12px", "50%", "1.5em", "auto", "inherit"; never raises (unreadable
  // text keeps the previous value).
  void Parse(StringView S);
  // Reads the current token of a prepared token sequence.
  void Decode(const TCSSTokenSequence& Seq);
  // The value of the calc() expression in pixels (0 without one); min(), max()
  // and clamp() are held and worked out as calc() is.
  float DecodeCalc() const;
  static bool IsMathFunction(StringView Name);

  float ToPixels() const;
  int32_t ToPixelsRounded() const;
  String AsString() const;

  float Value() const { return FValue; }
  TMeasureUnit MUnit() const { return FMUnit; }
};

}  // namespace ht
