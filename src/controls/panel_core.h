// THtPanelCore: the framework-free view over a panel's document: the offsets,
// the content scale and zoom, scrolling, scrolling an element, a rectangle or
// the selection into view, and the smooth scroll on the animation clock.
//
// Offsets (OffsetX, OffsetY) are control pixels: document pixels times
// ContentScale. A smooth scroll runs on the animation clock of the document's
// configuration, which only counts time (AnimationTick, any thread); the
// framework's timer on the GUI thread moves the view (SmoothScrollStep).
//
// A framework shell (the Qt panel) owns the document and builds it; it gives
// the viewport's size, follows the offsets with its scroll bars (OffsetsMoved),
// re-measures the document on a new scale (ContentScaleChanged), and runs its
// timer while a smooth scroll is on (StartSmoothScroll, StopSmoothScroll).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "controls/document_panel.h"
#include "core/base/geometry.h"

namespace ht {

class THtEngineConfig;
class TAnimationThread;

class THtPanelCore : public THtDocumentPanel {
 public:
  // Config null: the main configuration.
  explicit THtPanelCore(THtEngineConfig* Config);
  ~THtPanelCore() override;

  THtDocument* Doc() const override { return FDoc.get(); }
  THtDocument* Document() const { return FDoc.get(); }
  THtEngineConfig& Config() const { return *FConfig; }

  // --- sizes, in control pixels
  virtual int32_t ScaledDocumentHeight() const;
  int32_t ScaledDocumentWidth() const;

  // --- scrolling and zoom
  float ContentScale() const override { return FContentScale; }
  void SetContentScale(float Value) override;
  // The scale kept within ScaleMin..ScaleMax; the offsets keep their place in
  // the document.
  void ZoomTo(float Value, TPointF Focus = {});
  virtual void Scroll(float DX, float DY, bool AUpdateScrollBars = true);
  void ScrollX(float DX) { Scroll(DX, 0); }
  void ScrollY(float DY) { Scroll(0, DY); }
  void PageDown();
  void PageUp();
  void ScrollIntoView(TElement* E);
  void ScrollIntoTop(TElement* E);
  void ScrollRectIntoView(const TRect& R);
  void ScrollSelectionIntoView();
  // Scrolls vertically so that the middle of the selection is at the middle
  // of the view (as far as the document allows).
  void ScrollSelectionIntoCenter();
  // Starts or retargets a smooth scroll.
  void SetTargetPosition(float TargetX, float TargetY) override;
  virtual void StartSmoothScroll();
  virtual void StopSmoothScroll();
  bool InSmoothScroll() const { return FInSmoothScroll; }
  float TargetYOffset() const { return FTargetYOffset; }
  float TargetXOffset() const { return FTargetXOffset; }
  // The clock's step (any thread): counts time only.
  void AnimationTick(int32_t StepTime);
  // The timer's step (GUI thread): moves a smooth scroll along its easing when
  // the clock counted time since the last step; false when none was due.
  bool SmoothScrollStep();
  // The clock the smooth scroll runs on: the configuration's.
  TAnimationThread& AnimationClock() const;

  float ScaleMin = 0.1f, ScaleMax = 100.0f;
  // Height covered by an on-screen keyboard.
  int32_t VirtualKeyboardOffset = 0;
  float OffsetX = 0, OffsetY = 0;

 protected:
  // The shell's scroll bars take the offsets (base: nothing).
  virtual void OffsetsMoved() {}
  // The document was given a new scale: the shell measures it again (base:
  // nothing).
  virtual void ContentScaleChanged() {}
  // The document's offsets from the panel's.
  void DocOffsetsChanged();
  void UnsubscribeClock();

  THtEngineConfig* FConfig;
  std::unique_ptr<THtDocument> FDoc;
  float FContentScale = 1.0f;
  float FTargetYOffset = 0, FInitialYOffset = 0, FTargetXOffset = 0, FInitialXOffset = 0;
  bool FSubscribedtoAnimation = false;
  std::atomic<bool> FInSmoothScroll{false};
  bool FInSmoothZoom = false;
  std::atomic<int32_t> FScrollTimeCounter{0};
  int32_t FLastScrollCounter = 0;
  std::atomic<bool> FScrollPaint{false};
  TAnimationThread* FClock = nullptr;  // the clock subscribed to
};

}  // namespace ht
