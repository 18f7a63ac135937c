// THtNotifyWindow: a toast. A frameless, translucent, stay-on-top tool tip
// window of fixed size showing one HTML fragment in a rounded box; it fades in,
// waits ShowTime milliseconds, fades out, closes and frees itself.
//
// Threads: the fade runs on the animation clock of the panel's configuration.
// The clock's step only advances the stage and computes Alfa (under the toast
// lock, where it also leaves the value for the GUI thread) and posts a bare event
// to the toast; the GUI thread takes the value under the lock, sets the opacity,
// restyles the document and, at the end, closes the window; a closed toast frees
// itself (deleteLater). The event carries no code of ours: what the GUI thread
// frees of it, or drops with a toast freed before it runs, the clock thread never
// touched but through Qt's queue. The clock reaches a toast through a registry of
// live toasts keyed by a number never used twice, so a freed toast (which
// leaves the registry and the clock first, waiting for a step in flight) is
// never stepped, and a new toast at the same address is not mistaken for it.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "controls/panel/panel.h"

class QWidget;

namespace ht {

enum class TAniStage : uint8_t { asShow, asWait, asHide };

class THtNotifyWindow : public QObject {
 public:
  // Config null: the main configuration (its clock runs the fade).
  explicit THtNotifyWindow(THtEngineConfig* Config = nullptr);
  ~THtNotifyWindow() override;

  THtStrings& Styles() { return fStyles; }
  QWidget* Form() const { return FForm; }
  THtPanel* Panel() const { return FPanel; }
  // Read by the clock's steps: may be changed while a toast runs.
  std::atomic<int32_t> ShowTime{2000};
  std::atomic<int32_t> AnimationTime{400};
  String HTML;

  // Builds the panel on first use, places the window ((-1, -1): centred on the
  // screen), shows it and starts the fade-in.
  void AnimatedShow(int32_t ALeft, int32_t ATop);
  // Starts the fade-out from 230.
  void AnimatedHide();

  // The state the clock advances (any thread).
  int32_t Alfa() const;
  TAniStage Stage() const;
  int32_t WaitTime() const;
  // The last opacity the GUI thread applied (0 to 230).
  int32_t AppliedAlfa() const { return FApplied; }
  bool Closed() const { return FClosed; }

  // One clock step of Elapsed ms (the clock thread; tests call it too).
  void Step(int32_t Elapsed);

 protected:
  // The posted step: applies the value the last step left.
  void customEvent(QEvent* Event) override;

 private:
  static void ClockStep(void* Id, int32_t Elapsed);
  void Apply(int32_t Alfa, bool Close);
  void Unsubscribe();

  THtEngineConfig* FConfig;
  THtStrings fStyles;
  QPointer<QWidget> FForm;
  THtPanel* FPanel = nullptr;  // owned by the form
  mutable std::mutex FLock;    // Alfa, Stage, WaitTime
  int32_t FAlfa = 0;
  TAniStage FStage = TAniStage::asShow;
  int32_t FWaitTime = 0;
  int32_t FPendingAlfa = 0;  // what the last step left for the GUI thread
  bool FPendingClose = false;
  bool FStepping = false;    // subscribed and not yet finished
  uintptr_t FId = 0;         // the key of the registry of live toasts
  bool FSubscribed = false;  // GUI thread
  int32_t FApplied = 0;      // GUI thread
  bool FClosed = false;      // GUI thread
  TAnimationThread* FClock = nullptr;
};

// Shows a toast with the fragment (HTML, not encoded) for ShowTime ms, of
// Width x Height at (Left, Top) ((-1, -1): centred), with ExtraStyle appended
// to its style sheet. The toast frees itself when it has closed.
THtNotifyWindow* ShowNotification(StringView HTML, int32_t ShowTime = 2000, int32_t Width = 600,
                                  int32_t Height = 150, int32_t Left = -1, int32_t Top = -1,
                                  StringView ExtraStyle = u"", THtEngineConfig* Config = nullptr);
// The standard green information toast.
THtNotifyWindow* ShowInfoNotification(StringView Text, THtEngineConfig* Config = nullptr);

}  // namespace ht
