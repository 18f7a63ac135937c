// The graphics state of the content-stream interpreter and the stack of states
// that q saves and Q restores. A state owns only its text matrix; its object
// references (colour spaces, pattern, soft mask, font, document) point into the
// document's object graph.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/matrix.h"

namespace ht {

class TPDFDocument;
class TPDFObject;
class TPDFFont;

class TPDFState {
 public:
  explicit TPDFState(TPDFDocument* ADocument);
  TPDFState(const TPDFState&) = delete;
  TPDFState& operator=(const TPDFState&) = delete;

  // Copies every field of Source (the text matrix by value, the dash array shared).
  void Assign(const TPDFState& Source);
  // A clip rectangle wider than one unit.
  bool HasClip() const { return ClipRect[2] - ClipRect[0] > 1.0f; }

  THtMatrixData CTM;
  std::unique_ptr<THtCustomMatrix> TextMatrix;
  THtMatrixData LineMatrix;
  float ClipRect[4] = {0, 0, 0, 0};  // left, top, right, bottom in output space
  uint32_t StrokeColor = 0xFF000000;
  uint32_t FillColor = 0xFF000000;  // 0: fills paint nothing
  double FontSize = 0;
  double LineWidth = 1.0;  // never below 0.1
  uint8_t DashKind = 0;
  double FillAlpha = 1.0;
  double LineOffset = 0;
  double CharSpacing = 0;
  double HorizScaling = 1.0;
  double WordSpacing = 0;
  uint8_t StrokeSpaceKind = 0;
  uint8_t FillSpaceKind = 0;
  TPDFObject* StrokeSpace = nullptr;
  TPDFObject* FillSpace = nullptr;
  std::string BlendMode;
  bool Overprint = false;
  int32_t OverprintMode = 0;
  TPDFDocument* Document;
  TPDFObject* Pattern = nullptr;
  TPDFObject* SoftMask = nullptr;
  TPDFFont* Font = nullptr;
  int32_t RenderMode = 0;
  // Shared between copies; a d operator replaces the pointer, never the array.
  std::shared_ptr<const std::vector<float>> DashArray;
  int32_t SavedGroupDepth = 0;
};

class TPDFStateStack {
 public:
  explicit TPDFStateStack(TPDFDocument* ADocument) : Document(ADocument) {}

  void Push(std::unique_ptr<TPDFState> State) { Items.push_back(std::move(State)); }
  // The last state pushed; a new initial state when the stack is empty.
  std::unique_ptr<TPDFState> Pop();
  int32_t Count() const { return int32_t(Items.size()); }

  std::vector<std::unique_ptr<TPDFState>> Items;
  TPDFDocument* Document;
};

}  // namespace ht
