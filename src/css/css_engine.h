// Start-up and shutdown of the CSS engine. InitCssEngine fills the property
// table and creates the default media set (and the engine's own small sheets);
// it must run before any style sheet is parsed. DoneCssEngine frees them again,
// in reverse order; nothing of the engine may be used afterwards.
//
// Layers of the engine: the tokenizer (with the keyword enumerations of
// css_enums.h and the property table) is below everything else; media sets read
// tokens. Above them one ring is part of the model and stays: a length (measure)
// resolves against the element's style (em, %, viewport units); an element and
// its style know each other (styled_node, element_style, with the value readers
// of css_values and the float map of the element's block); and the style is
// built from style sheets (style_sheet, parsed by css_parser into sections and
// keyframes) whose selectors match elements (css_selector). A declaration value
// (css_value) holds lengths, so it sits in the same ring.
#pragma once

namespace ht {

void InitCssEngine();
void DoneCssEngine();
// True between InitCssEngine and DoneCssEngine.
bool CssEngineStarted() noexcept;

}  // namespace ht
