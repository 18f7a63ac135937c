// THtFloatWindow: a popup showing one HTML fragment next to a screen point.
//
// The popup form is a frameless, translucent Qt::Tool window shown without
// activation (a child window of the owner widget, when there is one), holding
// a THtPanel over its whole client area. It sizes itself to the content within
// half the height of the display holding the point (QScreen), opens above a
// point near the bottom of that display, fades in after a delay (fwaBlend),
// and hides itself once the pointer leaves it (HideOnLeave). AlphaBlend is the
// form's window opacity. There is no blur behind the popup on this platform:
// IsAcrylic stays false and the document's background is the opaque "window"
// colour.
//
// The delay timer (ST, 300 ms) and the fade-in timer (Ani, 20 ms) run on the
// GUI thread; their steps are public (DelayTimerStep, FadeTimerStep) so that
// tests can drive them one by one.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/base/geometry.h"
#include "core/base/string.h"

class QTimer;

namespace ht {

class THtPanel;
class THtDocument;
class TElement;
class THtEngineConfig;

enum class THtFloatWindowState : uint8_t { fwsHidden, fwsShowing, fwsVisible, fwsHiding };
enum class THtFloatWindowAnimation : uint8_t { fwaNone, fwaBlend, fwaSlideUp, fwaSlideDown };

// The popup form: frameless, translucent, shown without activation. Its hide
// notification and a close query (false refuses the close) are events.
class THtFloatForm : public QWidget {
 public:
  explicit THtFloatForm(QWidget* Parent);
  std::function<void()> OnHide;
  std::function<bool()> OnCloseQuery;
  // Every change of the form's position or size.
  std::function<void()> OnBoundsChanged;

 protected:
  void hideEvent(QHideEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
};

class THtFloatWindow : public QObject {
 public:
  using TElementNotifyEvent = std::function<void(TElement* Sender)>;

  // AOwner: the owner (a widget owner also parents the popup form). Config:
  // the engine configuration of the panels made (null: the main one).
  explicit THtFloatWindow(QObject* AOwner = nullptr, THtEngineConfig* Config = nullptr);
  ~THtFloatWindow() override;
  THtFloatWindow(const THtFloatWindow&) = delete;
  THtFloatWindow& operator=(const THtFloatWindow&) = delete;

  // Shows HTML near the screen point (X, Y) (see the header comment). Ignored
  // while a delayed show is pending. MainDoc (may be null) lends its image
  // handlers and TagObject to the panel.
  void Show(int32_t X, int32_t Y, int32_t Width, int32_t Height, StringView HTML,
            THtDocument* MainDoc, THtFloatWindowAnimation Animation);
  // Force: hides at once. Otherwise hides after the delay unless the pointer is
  // within 30 pixels of the form (or AutoHide is off): then it hides when the
  // pointer leaves.
  void Hide(bool Force);
  // A client point of the form on the screen; P itself without a form.
  TPoint ClienttoScreen(TPoint P) const;
  bool Showing() const {
    return fState == THtFloatWindowState::fwsShowing || fState == THtFloatWindowState::fwsVisible;
  }
  THtFloatWindowState State() const { return fState; }
  // The panel's HTML text (empty without a panel); writing places the popup
  // again with the pointer check.
  String HTML() const;
  void SetHTML(StringView Value);
  // 0 to 255: the form's window opacity (255 without a form or panel). A value
  // of exactly 1 also switches the form's transparency off.
  int32_t AlphaBlend() const;
  void SetAlphaBlend(int32_t Value);
  bool Autosize() const { return fAutoSize; }
  void SetAutosize(bool Value) { fAutoSize = Value; }
  int32_t DPI() const { return FDPI; }
  void SetDPI(int32_t Value) { FDPI = Value; }
  // MulDiv(Ceil(V), DPI, 96).
  int32_t Scale(double V) const;

  THtFloatForm* Form() const { return F.data(); }
  THtPanel* Panel() const;
  // The timers' steps.
  void DelayTimerStep();
  void FadeTimerStep();
  QTimer* DelayTimer() const { return ST; }
  QTimer* FadeTimer() const { return Ani; }

  TElementNotifyEvent OnUrlClick;
  std::function<void(THtFloatWindow* Sender)> OnHide;
  bool WebLoading = false;
  bool BackgroundImageLoading = true;
  bool AllowFocus = true;  // stored only
  bool Shadow = false;     // stored only
  bool HideOnLeave = false;
  bool AutoHide = true;
  bool Acrylic = true;
  bool IsAcrylic = false;
  int32_t UserX = 0, UserY = 0, UserWidth = 0, UserHeight = 0;
  // The pointer on the screen (QCursor::pos unless a test sets it).
  std::function<QPoint()> CursorPos;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // Sizes and places the form (PointerCheck: keep the pointer inside); the
  // document's size-change notification is switched off afterwards.
  void Place(bool PointerCheck);
  bool PointerNear(int32_t Distance) const;
  QPoint Pointer() const;

  THtEngineConfig* FConfig;
  bool fAutoSize = true;
  int32_t FDPI = 96;
  QPointer<THtFloatForm> F;
  // Forms replaced by a later Show, freed once their events are over (or with
  // the window).
  std::vector<QPointer<THtFloatForm>> FOldForms;
  QPointer<THtPanel> P;
  QTimer* ST;
  QTimer* Ani;
  THtFloatWindowState fState = THtFloatWindowState::fwsHidden;
  THtFloatWindowAnimation FAnimation = THtFloatWindowAnimation::fwaNone;
  int32_t fAlpha = 255;
  double FOpacity = 1.0;  // the panel's opacity as last set
};

}  // namespace ht
