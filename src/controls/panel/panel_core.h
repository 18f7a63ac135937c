// THtPanelCore: the framework-free part of a panel that shows one HTML
// document: the document rebuilt from the panel's HTML, Styles and Script with
// the panel's settings and handlers, the offsets, the content scale and zoom,
// scrolling, scrolling an element, a rectangle or the selection into view, and
// the smooth scroll on the animation clock.
//
// The panel owns its document and builds it anew from its HTML, Styles and
// Script lines on every change of them; a change made while the shell passes
// an event into the document (FInDocEvent) waits until the shell is done
// (it calls HTMLChanged again when FHTMLChanged is set).
//
// Offsets (OffsetX, OffsetY) are control pixels: document pixels times
// ContentScale. A smooth scroll runs on the animation clock of the document's
// configuration, which only counts time (AnimationTick, any thread); the
// framework's timer on the GUI thread moves the view (SmoothScrollStep).
//
// A framework shell (the Qt panel) turns its events into calls: it gives the
// canvas class and host of the documents and the viewport's size, follows the
// offsets with its scroll bars (OffsetsMoved), measures a built document and
// sets its scroll range (DocumentBuilt, DocumentSizeChanged), re-measures the
// document on a new scale (ContentScaleChanged), and runs its timer while a
// smooth scroll is on (StartSmoothScroll, StopSmoothScroll) or pictures load
// in the background (StartImagePolling).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "controls/panel/document_panel.h"
#include "core/base/geometry.h"
#include "core/base/string.h"
#include "layout/document/doc_selection.h"
#include "layout/document/document.h"

namespace ht {

class THtEngineConfig;
class TAnimationThread;
class THtCanvasClass;

// Lines of text whose every change is announced (a panel's HTML, Styles and
// Script).
class THtStrings {
 public:
  // The lines joined with CR LF, one after the last (empty: no lines).
  String Text() const;
  // Splits at CR LF, LF or CR.
  void SetText(StringView Value);
  void Add(StringView Line);
  void Clear();
  int32_t Count() const { return int32_t(FLines.size()); }
  const std::vector<String>& Lines() const { return FLines; }
  // The lines were loaded from a file with a known code page.
  bool HasEncoding = false;
  std::function<void()> OnChange;

 private:
  void Changed();
  std::vector<String> FLines;
};

class THtPanelCore : public THtDocumentPanel {
 public:
  // Config null: the main configuration. The document is made at the first
  // change of HTML, Styles or Script (or when the shell first shows it).
  explicit THtPanelCore(THtEngineConfig* Config);
  ~THtPanelCore() override;

  THtDocument* Doc() const override { return FDoc.get(); }
  THtDocument* Document() const { return FDoc.get(); }
  THtEngineConfig& Config() const { return *FConfig; }

  // --- the document
  THtStrings& HTML() { return FHTML; }
  THtStrings& Styles() { return FStyles; }
  THtStrings& Script() { return FScript; }
  void SetHTML(StringView Text) override { FHTML.SetText(Text); }
  void SetStyles(StringView Text) { FStyles.SetText(Text); }
  void SetScript(StringView Text) { FScript.SetText(Text); }
  // Builds the document again from HTML, Styles and Script: the old one is
  // freed, the offsets go back to the start (unless
  // PreservePositionOnHTMLChange), the new one keeps the old one's scale.
  virtual void HTMLChanged();
  // Makes the document (DocumentClass, of CanvasClass, else the
  // configuration's default, else the shell's) and gives it the panel's
  // handlers, settings, styles and script.
  virtual void CreateDocument();
  // The document's element-deleted notification: E is about to be freed.
  virtual void ElementDeleted(TElement* E);

  // The handlers that "form." scripts of the panel's documents call by name
  // (without case), for example onclick="form.Button1Click": the panel's window
  // registers them here, and every document the panel builds offers them. A name
  // nobody registered calls nothing.
  THtHostHandlers& HostHandlers() const { return *FHostHandlers; }

  // --- settings
  uint32_t BackgroundColor() const { return FBackground; }
  void SetBackgroundColor(uint32_t Value);
  bool EnableSelection() const { return FEnableSelection; }
  void SetEnableSelection(bool Value);
  THtQuirksMode QuirksModeSelector() const { return FQuirksModeSelector; }
  void SetQuirksModeSelector(THtQuirksMode Value);
  // The shell's height follows the document's (FitHeight).
  bool AutoHeight() const { return FAutoHeight; }
  void SetAutoHeight(bool Value);
  // Read by background loads too, so kept under a lock.
  String CurrentFile() const;
  void SetCurrentFile(StringView Value);
  bool WebLoading() const;
  void SetWebLoading(bool Value);

  bool Active = true;
  bool TouchScroll = true;
  bool LazyImageLoading = false;
  bool BackgroundImageLoading = false;
  THtSelectHandleStyle SelectHandleStyle = THtSelectHandleStyle::shPlatform;
  bool AdaptiveZoom = false;
  bool AllowScaling = true;
  bool PreservePositionOnHTMLChange = false;
  bool SmoothScrolling = false;
  const THtCanvasClass* CanvasClass = nullptr;
  // The class of the documents made (null: THtDocument).
  std::function<std::unique_ptr<THtDocument>(const THtCanvasClass*, THtEngineConfig*)>
      DocumentClass;
  bool fDisableKeyboard = false;
  bool FTouchEnabled = false;
  bool fEditorMode = false;
  // A free reference of the host's (not owned): every document the panel
  // builds carries it as its TagObject, so its handlers find the host's data.
  void* TagObject = nullptr;

  // --- events
  // (OnUrlClick, OnElementClickEx, OnGetImageObject, OnMouseWheel and the
  // viewport's press and move: see THtDocumentPanel.)
  TElementNotifyEvent OnURLEnter, OnURLExit, OnElementEnter, OnElementExit, OnElementClick;
  std::function<void(TElement* Sender, float X, float Y)> OnElementDragEnd;
  TElementNotifyEvent OnElementResizeEnd;
  // A table of the document had a column moved (its old and new index).
  std::function<void(TElement* Table, int32_t OldIndex, int32_t NewIndex)> AfterTableColumnMoved;
  decltype(THtDocument::OnCreateControl) OnCreateControl;
  decltype(THtDocument::AfterControlCreated) AfterControlCreated;

  // --- resources: the texts (style sheets, frames) and pictures the
  // document asks for (base: none).
  virtual String DoGetURL(THtDocument* Sender, StringView Url, TElement* Element);
  virtual TBytes DoGetImage(THtDocument* Sender, StringView Url, TElement* Element);

  // The height of the view the document is laid out in (base: the viewport's).
  virtual int32_t ViewportHeight() const { return ViewportSize().cy; }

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
  // --- the shell
  // The canvas class of documents when neither the panel nor the
  // configuration names one.
  virtual const THtCanvasClass& ShellCanvasClass() const = 0;
  // The host of the documents (THtDocument::Control; base: none).
  virtual void* DocumentHost() const { return nullptr; }
  // The width of the screen the panel is on (base: not known).
  virtual std::optional<int32_t> ScreenWidth() const { return std::nullopt; }
  // A new document was parsed: the shell measures it and sets its scroll range
  // (base: nothing).
  virtual void DocumentBuilt() {}
  // The document's size changed (base: nothing).
  virtual void DocumentSizeChanged() {}
  // The document's old one was freed (base: nothing).
  virtual void DocumentFreed() {}
  // The document loads pictures in the background: the shell polls them
  // (base: nothing).
  virtual void StartImagePolling() {}
  // The height of the document at the content scale, for an automatic
  // height (base: nothing).
  virtual void FitHeight(int32_t Height) { (void)Height; }
  // Lays the document out at the view's width and gives the shell its height.
  void FitToDocument();

  // Elements the document reported clicked, for the shell's release.
  virtual void AddClickedElement(TElement* E);
  virtual void RemoveClickedElement(TElement* E);
  virtual void DoElementClickEx(TElement* E, THtMouseButton Button, uint32_t Shift);
  virtual void DoUrlEnter(TElement* E);
  virtual void DoUrlExit(TElement* E);
  virtual void DoElementEnter(TElement* E);
  virtual void DoElementExit(TElement* E);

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

  std::shared_ptr<THtHostHandlers> FHostHandlers = std::make_shared<THtHostHandlers>();
  THtStrings FHTML, FStyles, FScript;
  uint32_t FBackground;
  bool FEnableSelection = true;
  THtQuirksMode FQuirksModeSelector = THtQuirksMode::qmAuto;
  bool FAutoHeight = false;
  mutable std::mutex FSettingsLock;
  String FCurrentFile;
  bool FWebLoading = false;
  std::vector<TElement*> fUrlClickList;
  // The shell passes an event into the document; a rebuild asked for meanwhile
  // is due (FHTMLChanged) when it is done.
  bool FInDocEvent = false;
  bool FHTMLChanged = false;
};

}  // namespace ht
