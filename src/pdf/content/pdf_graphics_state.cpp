#include "pdf/content/pdf_graphics_state.h"

namespace ht {

TPDFState::TPDFState(TPDFDocument* ADocument)
    : TextMatrix(std::make_unique<THtCustomMatrix>()), Document(ADocument) {
  // The line matrix starts all zero (a Td before any BT or Tm gives nothing).
  for (float& v : LineMatrix.Data) v = 0;
  LineMatrix.Flags = THtMatrixFlag::mfIdentity;
}

// Every field is copied: word spacing, horizontal scaling and the line matrix
// survive a q like the rest of the text state.
void TPDFState::Assign(const TPDFState& Source) {
  CTM = Source.CTM;
  TextMatrix->Assign(*Source.TextMatrix);
  LineMatrix = Source.LineMatrix;
  for (int i = 0; i < 4; ++i) ClipRect[i] = Source.ClipRect[i];
  StrokeColor = Source.StrokeColor;
  FillColor = Source.FillColor;
  FontSize = Source.FontSize;
  LineWidth = Source.LineWidth;
  DashKind = Source.DashKind;
  FillAlpha = Source.FillAlpha;
  LineOffset = Source.LineOffset;
  CharSpacing = Source.CharSpacing;
  HorizScaling = Source.HorizScaling;
  WordSpacing = Source.WordSpacing;
  StrokeSpaceKind = Source.StrokeSpaceKind;
  FillSpaceKind = Source.FillSpaceKind;
  StrokeSpace = Source.StrokeSpace;
  FillSpace = Source.FillSpace;
  BlendMode = Source.BlendMode;
  Overprint = Source.Overprint;
  OverprintMode = Source.OverprintMode;
  Document = Source.Document;
  Pattern = Source.Pattern;
  SoftMask = Source.SoftMask;
  Font = Source.Font;
  RenderMode = Source.RenderMode;
  DashArray = Source.DashArray;
  SavedGroupDepth = Source.SavedGroupDepth;
}

std::unique_ptr<TPDFState> TPDFStateStack::Pop() {
  if (Items.empty()) return std::make_unique<TPDFState>(Document);
  std::unique_ptr<TPDFState> s = std::move(Items.back());
  Items.pop_back();
  return s;
}

}  // namespace ht
