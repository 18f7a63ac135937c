// THtPanel: the window control that shows one HTML document.
//
// A QAbstractScrollArea drawing its document on the viewport through the Qt
// canvas. The viewport is the document's host (THtDocument::Control): the Qt
// binding puts the scroll bars of overflow boxes and the hosted controls there.
//
// The rebuild from HTML, Styles and Script, the settings the documents take,
// the offsets, the zoom, scrolling into view and the smooth scroll (the wheel)
// are the framework-free core's (THtPanelCore); this shell turns Qt's events
// into its calls. A change of the document made while a press or release is
// inside the document waits until the release is done. The panel's scroll bars
// follow the offsets, and its paint timer on the GUI thread moves a smooth
// scroll and polls pictures loaded in the background.
//
// Resources: style sheets and pictures come from the panel's handlers, else
// from local files (see panel_resources.h), numbered pictures of Images, the
// owner window's QLabel of a "/form/NAME" address, and, with WebLoading, the
// web. Pictures loaded in the background are fetched on the loader thread with
// a web client of that thread; numbered and "/form/" pictures are answered on
// the GUI thread, since they read widgets.
//
// Layers of the controls, each a sub-folder of src/controls with an include root of
// its own in the build (an upward include does not compile), from the bottom, side by
// side: printers/ - print queues through libcups and printer paper; panel/ - this
// panel, its framework-free core (THtPanelCore, document_panel.h), input, scrolling,
// view and resources, and the icon fonts. On the panel, side by side: views/ - the
// HTML label and the list view; windows/ - the popup window, the toast and the tile
// panel. Then toolbars/ - the HTML toolbars (the edit context panel and its items)
// and the dialog service they ask; and preview/ on top - the print preview's
// controller and text search, its toolbar items, frame and service.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "controls/panel/panel_core.h"
#include "core/base/enum_set.h"
#include "core/base/string.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"

class QMenu;
class QAction;
class QTimer;
class QGestureEvent;
class QMouseEvent;
class QPainter;
class QScroller;

namespace ht {

class THtInetClient;
class TAnimationThread;

class THtPanel;

// THtScrollCalculations: the kinetic (inertial) scrolling of a panel.
//
// Qt's QScroller on the panel's viewport does the physics (deceleration,
// overshoot); this class is the panel's handle on it. Its settings follow the
// panel: while the panel's document drags or sizes an element, touch tracking
// is off, so that the drag moves the element and not the view. The scroller asks
// for its settings with a scroll-prepare event at the start of every touch; the
// panel answers it through UpdateSettings and ignores the event when tracking
// is off.
class THtScrollCalculations {
 public:
  explicit THtScrollCalculations(THtPanel& AOwner);
  virtual ~THtScrollCalculations();
  THtScrollCalculations(const THtScrollCalculations&) = delete;
  THtScrollCalculations& operator=(const THtScrollCalculations&) = delete;

  THtPanel& Owner() const { return FOwner; }
  // Qt's scroller of the owner's viewport.
  QScroller* Scroller() const;

  // A kinetic scroll begins or ends (the scroller leaves or reaches its
  // inactive state). They do what the scroller itself does; a derived class may
  // add to them.
  virtual void DoStart();
  virtual void DoStop();
  // Stops a kinetic scroll in flight.
  void Stop();
  // A kinetic scroll (pressed, dragging or gliding) is in flight.
  bool Animating() const;

  // Touch tracking: a touch drag may scroll the view.
  bool TouchTracking() const { return FTouchTracking; }
  void SetTouchTracking(bool Value);
  // Takes the settings from the owner: touch tracking is off while its document
  // drags or sizes an element (a scroll in flight then stops).
  void UpdateSettings();

  // Starts and stops counted by DoStart and DoStop (for observers and tests).
  int32_t Starts() const { return FStarts; }
  int32_t Stops() const { return FStops; }

 private:
  void StateChanged(int State);
  THtPanel& FOwner;
  QWidget* FTarget;
  bool FTouchTracking = true;
  bool FRunning = false;
  int32_t FStarts = 0, FStops = 0;
};

enum class THtScrollingDirection : uint8_t { hsdHorizontal, hsdVertical };
using THtScrollingDirections = EnumSet<THtScrollingDirection, 8>;

// The shift state of a mouse event: its modifiers, the buttons held and the
// button that changed.
uint32_t QtMouseShift(const QMouseEvent* Event);

// The tag of the popup-menu items a panel appends.
constexpr int32_t kPanelPopupTag = 9928837;

class THtPanel : public QAbstractScrollArea, public THtPanelCore {
 public:
  using TGetImageEvent =
      std::function<TBytes(THtDocument* Sender, StringView Url, TElement* Element)>;
  using TGetParamEvent = std::function<String(TElement* Element, StringView Param)>;

  // Config null: the main configuration. The document is made at the first
  // change of HTML, Styles or Script, or when the panel is first shown.
  explicit THtPanel(QWidget* Parent = nullptr, THtEngineConfig* Config = nullptr);
  ~THtPanel() override;

  // --- the document (HTML, Styles, Script and the rebuild: THtPanelCore)
  // A file (an http or https name goes to LoadFromURL) or a web page.
  virtual void LoadFromFile(StringView FileName);
  virtual void LoadFromURL(StringView AURL);
  // Prints the document through a temporary document on the print canvas.
  void Print(void* PrintDialog = nullptr);
  virtual void CopySelectiontoClipboard();
  // A point of the viewport in document pixels ((0, 0) without a document).
  TPoint Screen2Doc(float X, float Y) const;
  // CurrentFile as an address ("file://" before a file name).
  String Location() const;

  // --- settings (those the documents take: THtPanelCore)
  // Pictures addressed by number in src (not owned; null: none).
  const std::vector<QImage>* Images() const { return FImageList; }
  void SetImages(const std::vector<QImage>* Value);
  // The popup menu the panel adds the document's popup-menu items to.
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* Value) { FPopupMenu = Value; }
  TElement* PopupMenuOrigin() const { return FPopupMenuOrigin; }
  bool ScreenshotMode() const { return FScreenshotMode; }
  void SetScreenshotMode(bool Value);
  const QImage* Screenshot() const { return FScreenshot.get(); }

  THtScrollingDirections ScrollingDirections{THtScrollingDirection::hsdHorizontal,
                                             THtScrollingDirection::hsdVertical};
  // While set, scroll bar changes do not move the offsets.
  bool ScrollLocked = false;
  int64_t LastPaintTime = 0;

  // --- events (those of the document: THtPanelCore)
  TGetUrlEvent OnGetURL;
  TGetImageEvent OnGetImage;
  TGetParamEvent OnGetParam;
  // A press that the document took for dragging or sizing an element.
  std::function<void(THtMouseButton Button, uint32_t Shift, float X, float Y)> OnMouseDown;
  // A pan gesture.
  std::function<void(QGestureEvent* Event)> OnGesture;

  // --- resources (see the header comment)
  String DoGetURL(THtDocument* Sender, StringView Url, TElement* Element) override;
  // The picture at Url: OnGetImage's answer, else the default loader's.
  TBytes DoGetImage(THtDocument* Sender, StringView Url, TElement* Element) override;
  virtual TBytes DefaultGetImage(THtDocument* Sender, StringView Url, TElement* Element);
  virtual String DoGetParam(TElement* Element, StringView Param);

  // --- sizes, in control pixels
  int32_t InnerWidth() const;
  int32_t InnerHeight() const;
  int32_t OuterWidth() const { return InnerWidth(); }
  int32_t OuterHeight() const { return InnerHeight(); }
  // The viewport's size, its logical resolution, a repaint of it and closing
  // the window around the panel (the document panel's view).
  TSize ViewportSize() const override;
  int32_t DPI() const override { return logicalDpiX(); }
  void Invalidate() override;
  void CloseWindow() override;

  // --- scrolling and zoom (the rest: THtPanelCore)
  // The kinetic scrolling of the viewport (touch drags).
  THtScrollCalculations& ScrollCalculations() const { return *FScrollCalculations; }
  // A smooth scroll runs the paint timer.
  void StartSmoothScroll() override;
  void StopSmoothScroll() override;
  // The paint timer's step (GUI thread): moves a smooth scroll, or polls images.
  void DoPaintTimer();
  QTimer* PaintTimer() const { return FPaintTimer; }

  // --- gestures
  // A gesture as Qt reports it: the zoom (259), pan (260) or long tap (264) in State, at a
  // viewport point; TotalScaleFactor is a pinch's scale since it began.
  virtual void GestureInput(int32_t Gesture, Qt::GestureState State, QPointF At,
                            qreal TotalScaleFactor = 1);

  // --- popup menu
  // Adds the items of the nearest popup-menu element above the viewport point.
  void DoPopupMenu(QPoint Pos);

  // Draws the document's view at the offsets (control pixels) with a painter
  // begun on the viewport or a picture of its size.
  virtual void DrawDocument(QPainter& P, const TRect& ViewPort, float AOffsetX, float AOffsetY);

  // Re-measures the document when the view changed and sets the scroll range.
  void UpdateContentBounds();

  // The opacity the document is painted with: the window's (a control inside
  // a window, such as a toast's panel, gives its own).
  virtual float PaintOpacity() const { return float(windowOpacity()); }

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  bool viewportEvent(QEvent* Event) override;
  bool event(QEvent* Event) override;
  void scrollContentsBy(int DX, int DY) override;
  // The scroll bars follow the offsets; a new scale measures the document again.
  void OffsetsMoved() override;
  void ContentScaleChanged() override;
  // The core's shell: the Qt canvas, the viewport as host, the screen, the
  // content bounds and scroll bars of a new document, its paint timer.
  const THtCanvasClass& ShellCanvasClass() const override;
  void* DocumentHost() const override { return viewport(); }
  std::optional<int32_t> ScreenWidth() const override;
  void DocumentBuilt() override;
  void DocumentSizeChanged() override;
  void DocumentFreed() override { FPopupMenuOrigin = nullptr; }
  void StartImagePolling() override;
  void FitHeight(int32_t Height) override { setFixedHeight(Height); }

  // A press on the selection under touch input moves its end (until the release).
  bool InTouchSelection() const { return TouchSelectionMode; }
  // The gesture that began last (0 after a plain release).
  int32_t LastGesture() const { return fLastGesture; }

  void RemoveClickedElement(TElement* E) override;
  // A title shows as a tool tip.
  void DoElementEnter(TElement* E) override;
  void DoElementExit(TElement* E) override;

 private:
  // A numbered or "/form/" picture (GUI thread only).
  bool GuiImage(StringView Url, TBytes& Bytes);
  bool IsGuiImageUrl(StringView Url) const;
  // Fills the cached picture of a background load on the GUI thread (Attempt:
  // how often it waited for the loader already).
  void DeliverGuiImage(std::weak_ptr<THtDocument*> Alive, String Url, int32_t Attempt);
  String WebText(StringView Url, StringView Base);
  TBytes WebBytes(StringView Url, StringView Base);
  THtInetClient& InetClient();
  void MousePress(QMouseEvent* Event, bool Double);
  void HandleGesture(QGestureEvent* Event);
  void OnBarMoved(bool Vertical, int Value);
  void SetBars();
  void TakeScreenshot();
  void DoPopupMenuItemClick(QAction* Item);
  void EnsurePaintTimer();
  bool ElementBusy() const;

  const std::vector<QImage>* FImageList = nullptr;
  QMenu* FPopupMenu = nullptr;
  TElement* FPopupMenuOrigin = nullptr;
  float FStartScale = 1, FStartDistance = 0, StartOffsetY = 0, StartOffsetX = 0;
  bool FLastDoubleClick = false;
  std::unique_ptr<QImage> FScreenshot;
  float FScreenshotTop = 0, FScreenshotLeft = 0;
  bool FScreenshotMode = false;
  QTimer* FPaintTimer = nullptr;
  QPointF MouseDownPos;
  bool fTouchScrolled = false;
  float fLastClientWidth = -1, fLastFullWidth = -1, fLastScale = -1;
  QElapsedTimer SW;
  int64_t DoubleClickTime = -1000000;
  bool TouchSelectionMode = false;
  bool fInGesture = false;
  std::unique_ptr<THtInetClient> fInetClient;
  std::unique_ptr<THtScrollCalculations> FScrollCalculations;
  int32_t fLastGesture = 0;
  QPointF fLastMouseMovePos{-1e9, -1e9};
  bool fInRecalc = false;
  bool FInResize = false;
  bool FSettingBars = false;
  float FLastPaintX = 0, FLastPaintY = 0, FLastPaintScale = 0;
  // Expires with the panel: GUI-thread work posted for it checks it.
  std::shared_ptr<THtPanel*> FAlive;
};

}  // namespace ht
