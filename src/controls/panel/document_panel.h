// THtDocumentPanel: what a view showing one HTML document offers to the logic
// that drives it (the print preview controller), whatever framework draws it.
//
// A panel holds its document (rebuilt from the HTML it is given), scrolls to a
// target position, zooms by a content scale, knows its viewport's size and its
// screen resolution, repaints and closes the window it sits in. Six hooks carry
// what the document and the pointer do to the driving logic. The Qt panel
// (THtPanel) is one such view; tests use a fake without widgets.
//
// A driver that may outlive its panels holds them through THtDocumentPanelRef,
// which turns null when the panel goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/string.h"

namespace ht {

class THtDocument;
class TElement;
class THtImage;

// A width and height in pixels.
struct TSize {
  int32_t cx = 0, cy = 0;
};

enum class THtMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

class THtDocumentPanel;

// A panel as long as it lives, null afterwards.
class THtDocumentPanelRef {
 public:
  THtDocumentPanelRef() = default;
  explicit THtDocumentPanelRef(THtDocumentPanel* P);
  THtDocumentPanel* Get() const {
    const std::shared_ptr<THtDocumentPanel*> p = FAlive.lock();
    return p ? *p : nullptr;
  }

 private:
  std::weak_ptr<THtDocumentPanel*> FAlive;
};

class THtDocumentPanel {
 public:
  using TElementNotifyEvent = std::function<void(TElement* Sender)>;
  using TElementClickEx =
      std::function<void(TElement* Sender, THtMouseButton Button, uint32_t Shift)>;
  using TGetImageObject = std::function<std::unique_ptr<THtImage>(
      THtDocument* Sender, StringView Url, TElement* Element)>;

  THtDocumentPanel() = default;
  virtual ~THtDocumentPanel();
  THtDocumentPanel(const THtDocumentPanel&) = delete;
  THtDocumentPanel& operator=(const THtDocumentPanel&) = delete;

  // The document shown (null before the first build).
  virtual THtDocument* Doc() const = 0;
  // Builds the document anew from Text.
  virtual void SetHTML(StringView Text) = 0;
  // Scrolls (smoothly where the panel can) to the offsets, in control pixels.
  virtual void SetTargetPosition(float TargetX, float TargetY) = 0;
  // Control pixels per document pixel.
  virtual float ContentScale() const = 0;
  virtual void SetContentScale(float Value) = 0;
  // The visible part, in control pixels.
  virtual TSize ViewportSize() const = 0;
  // The horizontal screen resolution the panel is shown at.
  virtual int32_t DPI() const = 0;
  // Paints the view again.
  virtual void Invalidate() = 0;
  // Closes the top-level window holding the panel (nothing when it has none).
  virtual void CloseWindow() = 0;

  // --- the hooks
  // A link was clicked.
  TElementNotifyEvent OnUrlClick;
  // An element was clicked (Shift: the modifiers and buttons).
  TElementClickEx OnElementClickEx;
  // The document asks for the picture of an address (null: the usual loading).
  TGetImageObject OnGetImageObject;
  // The wheel turned (Handled: the panel does not scroll).
  std::function<void(uint32_t Shift, int32_t WheelDelta, bool& Handled)> OnMouseWheel;
  // Every press and every move on the viewport, after the document's own
  // handling (viewport pixels; Shift holds the buttons down).
  std::function<void(THtMouseButton Button, uint32_t Shift, float X, float Y)> OnViewportMouseDown;
  std::function<void(uint32_t Shift, float X, float Y)> OnViewportMouseMove;

 private:
  friend class THtDocumentPanelRef;
  std::shared_ptr<THtDocumentPanel*> FAlive = std::make_shared<THtDocumentPanel*>(this);
};

inline THtDocumentPanelRef::THtDocumentPanelRef(THtDocumentPanel* P)
    : FAlive(P ? std::weak_ptr<THtDocumentPanel*>(P->FAlive) : std::weak_ptr<THtDocumentPanel*>()) {
}

}  // namespace ht
