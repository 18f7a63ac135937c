/*
 * Keeps one parsed HTML document behind a panel and translates between its pixels and the
 * control's. A change to the HTML, Styles or Script lines fires OnChange, which leads to
 * HTMLChanged: the old document goes, CreateDocument wires up a new one, and Parse fills it. Page
 * steps, the scroll-into-view helpers and the smooth scroll work out a distance in control pixels
 * and hand it to Scroll, which keeps the offsets within the document and passes them to the shell
 * and the document. A smooth scroll is shared by two threads: AnimationTick adds up time, and
 * SmoothScrollStep turns that time into movement.
 */
#include "controls/panel/panel_core.h"

#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "core/base/math.h"
#include "core/html/html_colors.h"
#include "core/html/html_parser.h"
#include "css/animation.h"
#include "layout/document/animation_thread.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

int32_t Round(double X) {
  return int32_t(RoundHalfEven(X));
}

constexpr int32_t kSmoothScrollTime = 200;    // ms of one smooth scroll
constexpr int32_t kVerticalStepSpacing = 11;  // ms between vertical steps

}  // namespace

// ---------------------------------------------------------------------------------
// THtStrings

String THtStrings::Text() const {
  String s;
  for (const String& l : FLines) {
    s += l;
    s += u"\r\n";
  }
  return s;
}

// A line end closes a line and does not open another: "a\r\n\r\nb" gives "a", "" and "b", while
// "a\n" gives just "a". An empty Value leaves no lines but is still announced.
void THtStrings::SetText(StringView Value) {
  FLines.clear();
  size_t i = 0;
  while (i < Value.size()) {
    size_t j = i;
    while (j < Value.size() && Value[j] != u'\r' && Value[j] != u'\n') ++j;
    FLines.emplace_back(Value.substr(i, j - i));
    if (j < Value.size() && Value[j] == u'\r') {
      ++j;
      if (j < Value.size() && Value[j] == u'\n') ++j;
    } else if (j < Value.size()) {
      ++j;
    }
    i = j;
  }
  // Announced once, after the last line is in, so a listener does not see half a text.
  Changed();
}

// Each call announces a change, which in a panel means a full rebuild of the document; a text of
// many lines is better set in one go with SetText.
void THtStrings::Add(StringView Line) {
  FLines.emplace_back(Line);
  Changed();
}

void THtStrings::Clear() {
  FLines.clear();
  Changed();
}

void THtStrings::Changed() {
  if (OnChange) OnChange();
}

// ---------------------------------------------------------------------------------
// Construction

THtPanelCore::THtPanelCore(THtEngineConfig* Config)
    : FConfig(Config ? Config : &MainEngineConfig()),
      FBackground(HTMLColorToAlphaColor(u"window")) {
  FStyles.OnChange = [this] { HTMLChanged(); };
  FHTML.OnChange = [this] { HTMLChanged(); };
  FScript.OnChange = [this] { HTMLChanged(); };
}

THtPanelCore::~THtPanelCore() {
  // The clock never steps a freed panel: unsubscribing waits for a tick in
  // flight.
  UnsubscribeClock();
  // From here on a change of the lines can't start a rebuild in a panel that is being torn down.
  FHTML.OnChange = nullptr;
  FStyles.OnChange = nullptr;
  FScript.OnChange = nullptr;
  // The document's last notifications (elements deleted) still find the
  // panel's lists.
  std::unique_ptr<THtDocument> doc = std::move(FDoc);
  // FDoc is already null while the document dies, so Doc() returns null to whatever its
  // notifications call. Virtual calls made from here reach this class's own versions, as the
  // derived part of the panel is gone by now.
  doc.reset();
}

// ---------------------------------------------------------------------------------
// Settings

void THtPanelCore::SetBackgroundColor(uint32_t Value) {
  FBackground = Value;
  if (FDoc) {
    FDoc->DefaultBackgroundColor = Value;
    FDoc->RecalcStyles();
    Invalidate();
  }
}

// Switching selection on turns TouchScroll off. Switching it off again does not bring TouchScroll
// back.
void THtPanelCore::SetEnableSelection(bool Value) {
  FEnableSelection = Value;
  if (Value) TouchScroll = false;
  if (FDoc) FDoc->EnableSelection = Value;
}

void THtPanelCore::SetQuirksModeSelector(THtQuirksMode Value) {
  FQuirksModeSelector = Value;
  if (FDoc) FDoc->SetQuirksModeSelector(Value);
}

void THtPanelCore::SetAutoHeight(bool Value) {
  FAutoHeight = Value;
  if (FDoc && Value) FitToDocument();
}

// FDoc must not be null. The view's width is divided by the scale to get document pixels: 800
// control pixels at scale 2 lay out at 400. The resulting height is multiplied back and rounded
// up, so 301 at scale 1.5 gives 452 and the last partial pixel row still fits.
void THtPanelCore::FitToDocument() {
  FDoc->CalcSize(Round(double(ViewportSize().cx) / FContentScale), ViewportHeight());
  FitHeight(int32_t(std::ceil(double(FDoc->DocumentHeight) * FContentScale)));
}

// Returns a copy made under the lock; a reference would be read after the lock is released, while
// another thread may be writing.
String THtPanelCore::CurrentFile() const {
  std::lock_guard<std::mutex> g(FSettingsLock);
  return FCurrentFile;
}

void THtPanelCore::SetCurrentFile(StringView Value) {
  std::lock_guard<std::mutex> g(FSettingsLock);
  FCurrentFile = String(Value);
}

bool THtPanelCore::WebLoading() const {
  std::lock_guard<std::mutex> g(FSettingsLock);
  return FWebLoading;
}

void THtPanelCore::SetWebLoading(bool Value) {
  std::lock_guard<std::mutex> g(FSettingsLock);
  FWebLoading = Value;
}

// ---------------------------------------------------------------------------------
// Rebuild

void THtPanelCore::HTMLChanged() {
  const float scale = FDoc ? FDoc->Surface().ScaleFactor() : 1.0f;
  // Inside a document event the elements up the call stack belong to the current document, so it
  // must not be freed now. The request is only noted, and several requests during one event end up
  // as one flag.
  if (FInDocEvent) {
    FHTMLChanged = true;
    return;
  }
  FHTMLChanged = false;
  {
    // FDoc is emptied before the old document is destroyed, so DocumentFreed and the deletion
    // notifications find no current document instead of one half destroyed.
    std::unique_ptr<THtDocument> old = std::move(FDoc);
    DocumentFreed();
    old.reset();
  }
  if (!PreservePositionOnHTMLChange) {
    OffsetX = 0;
    OffsetY = 0;
  }
  // Called even when the position is preserved, and at a moment when there is no document: an
  // override has to cope with Doc() being null.
  OffsetsMoved();
  fUrlClickList.clear();
  // The order matters: CreateDocument installs handlers, settings and styles, the scale follows,
  // and only then is the HTML parsed, so parsing already runs with all of them in place.
  CreateDocument();
  FDoc->Surface().SetScaleFactor(scale);
  FDoc->Parse(TrimRight(FHTML.Text()),
              FHTML.HasEncoding ? THtmlEncoding::heUTF16 : THtmlEncoding::heDefault, 0);
  // The automatic height is settled before DocumentBuilt, so the shell measures its scroll range
  // against the final height.
  if (FAutoHeight) FitToDocument();
  DocumentBuilt();
  Invalidate();
  if (FDoc->BackgroundImageLoading) StartImagePolling();
}

void THtPanelCore::CreateDocument() {
  const THtCanvasClass* cls = CanvasClass ? CanvasClass : FConfig->DefaultCanvasClass();
  if (!cls) cls = &ShellCanvasClass();
  FDoc = DocumentClass ? DocumentClass(cls, FConfig)
                       : std::make_unique<THtDocument>(cls, false, FConfig);
  THtDocument& d = *FDoc;
  d.OnGetUrl = [this](THtDocument* S, StringView U, TElement* E) { return DoGetURL(S, U, E); };
  d.OnGetImage = [this](THtDocument* S, StringView U, TElement* E) { return DoGetImage(S, U, E); };
  // Installed only if the panel has a handler at this moment; one assigned later takes effect with
  // the next document. The inner check covers a handler that is removed while this document lives.
  if (OnGetImageObject)
    d.OnGetImageObject = [this](THtDocument* S, StringView U, TElement* E) {
      return OnGetImageObject ? OnGetImageObject(S, U, E) : nullptr;
    };
  d.OnRepaint = [this](THtDocument*) { Invalidate(); };
  d.OnURLEnter = [this](TElement* E) { DoUrlEnter(E); };
  d.OnURLExit = [this](TElement* E) { DoUrlExit(E); };
  d.OnElementEnter = [this](TElement* E) { DoElementEnter(E); };
  d.OnElementExit = [this](TElement* E) { DoElementExit(E); };
  d.OnSizeChanged = [this](THtDocument*) { DocumentSizeChanged(); };
  d.OnClick = [this](TElement* E) { AddClickedElement(E); };
  d.CurrentFile = CurrentFile();
  d.TagObject = TagObject;
  if (FStyles.Count() > 0) d.ParseStyles(FStyles.Text());
  if (FScript.Count() > 0)
    if (THtScriptAdapter* a = d.EnsureScriptAdapter()) a->AddScript(FScript.Text(), u"passcript");
  d.Control = DocumentHost();
  d.HostHandlers = FHostHandlers;
  d.DefaultBackgroundColor = FBackground;
  d.DefaultTextColor = HTMLColorToAlphaColor(u"windowtext");
  // These forwarders look up the panel's handler at the time of the event, so a handler assigned
  // or removed later counts for the live document too.
  d.OnElementDragEnd = [this](TElement* E, float X, float Y) {
    if (OnElementDragEnd) OnElementDragEnd(E, X, Y);
  };
  d.OnElementResizeEnd = [this](TElement* E) {
    if (OnElementResizeEnd) OnElementResizeEnd(E);
  };
  d.AfterTableColumnMoved = [this](TElement* Table, int32_t OldIndex, int32_t NewIndex) {
    if (AfterTableColumnMoved) AfterTableColumnMoved(Table, OldIndex, NewIndex);
  };
  d.LazyImageLoading = LazyImageLoading;
  d.BackgroundImageLoading = BackgroundImageLoading;
  d.TouchEnabled = FTouchEnabled;
  d.EnableSelection = FEnableSelection;
  d.SelectHandleStyle = SelectHandleStyle;
  d.EditorMode = fEditorMode;
  d.AdaptiveZoom = AdaptiveZoom;
  // With an unknown screen width the document keeps its own default DeviceWidth.
  if (const std::optional<int32_t> w = ScreenWidth()) d.DeviceWidth = *w;
  // Copied as they are now: assigning the panel's handler afterwards reaches only documents built
  // later.
  d.OnCreateControl = OnCreateControl;
  d.AfterControlCreated = AfterControlCreated;
  d.OnElementDeleted = [this](TElement* E) { ElementDeleted(E); };
  d.SetQuirksModeSelector(FQuirksModeSelector);
  d.ClientWidth = ViewportSize().cx;
  d.DoubleBuffered = false;
}

// Keeps fUrlClickList free of pointers to deleted elements. An override should still call this
// version or remove the element itself.
void THtPanelCore::ElementDeleted(TElement* E) {
  RemoveClickedElement(E);
}

String THtPanelCore::DoGetURL(THtDocument*, StringView, TElement*) {
  return {};
}

TBytes THtPanelCore::DoGetImage(THtDocument*, StringView, TElement*) {
  return {};
}

// ---------------------------------------------------------------------------------
// Click list and element events

void THtPanelCore::AddClickedElement(TElement* E) {
  fUrlClickList.push_back(E);
}

void THtPanelCore::RemoveClickedElement(TElement* E) {
  std::erase(fUrlClickList, E);
}

void THtPanelCore::DoElementClickEx(TElement* E, THtMouseButton Button, uint32_t Shift) {
  if (OnElementClickEx) OnElementClickEx(E, Button, Shift);
}

void THtPanelCore::DoUrlEnter(TElement* E) {
  if (OnURLEnter) OnURLEnter(E);
}

void THtPanelCore::DoUrlExit(TElement* E) {
  if (OnURLExit) OnURLExit(E);
}

void THtPanelCore::DoElementEnter(TElement* E) {
  if (OnElementEnter) OnElementEnter(E);
}

void THtPanelCore::DoElementExit(TElement* E) {
  if (OnElementExit) OnElementExit(E);
}

TAnimationThread& THtPanelCore::AnimationClock() const {
  return FConfig->AnimationThread();
}

// Does nothing when not subscribed, so it may be called repeatedly. It uses the remembered FClock,
// which is certain to be the clock that Subscribe was called on.
void THtPanelCore::UnsubscribeClock() {
  if (!FSubscribedtoAnimation || !FClock) return;
  FClock->Unsubscribe(TAnimationProc::Of<THtPanelCore, &THtPanelCore::AnimationTick>(this));
  FSubscribedtoAnimation = false;
  FClock = nullptr;
}

// ---------------------------------------------------------------------------------
// Sizes

// The document's sizes are in its own pixels, zoomed or not (an adaptive zoom widens
// the root box instead of scaling them): the panel shows them at the surface's scale.
int32_t THtPanelCore::ScaledDocumentHeight() const {
  if (!FDoc) return 0;
  const float s = FDoc->Surface().ScaleFactor() > 0 ? FDoc->Surface().ScaleFactor() : 1.0f;
  return int32_t(std::max<double>(FDoc->DocumentHeight, FDoc->ContentHeight) * s);
}

int32_t THtPanelCore::ScaledDocumentWidth() const {
  if (!FDoc) return 0;
  const float s = FDoc->Surface().ScaleFactor() > 0 ? FDoc->Surface().ScaleFactor() : 1.0f;
  return int32_t(std::max<double>(FDoc->DocumentWidth, FDoc->ContentWidth) * s);
}

// ---------------------------------------------------------------------------------
// Offsets and scrolling

void THtPanelCore::DocOffsetsChanged() {
  if (!FDoc || FDoc->Destroying) return;
  FDoc->FDocOffsetX = -OffsetX / FContentScale;
  FDoc->FDocOffsetY = -OffsetY / FContentScale;
}

// Moves by a distance, not to a position. The third argument has no effect here: OffsetsMoved is
// called either way.
void THtPanelCore::Scroll(float DX, float DY, bool) {
  if (!FDoc) return;
  const float usableH = float(ViewportSize().cy - VirtualKeyboardOffset);
  const float clientW = float(ViewportSize().cx);
  const float docH = float(ScaledDocumentHeight());
  const float docW = float(ScaledDocumentWidth());
  // An axis on which the document fits the view does not move; if nothing is left to move, there
  // is no repaint and no scroll event.
  if (usableH >= docH) DY = 0;
  if (clientW >= float(FDoc->DocumentWidth) * FContentScale) DX = 0;
  if (DX == 0 && DY == 0) return;
  float x = OffsetX + DX, y = OffsetY + DY;
  // The far edge is limited first and zero last, so a document smaller than the view ends at 0 and
  // not at a negative offset. With a height of 1000, a usable view of 400, OffsetY 500 and DY 200,
  // y becomes 700 and is pulled back to 600.
  if (clientW > docW - x) x = docW - clientW;
  if (usableH > docH - y) y = docH - usableH;
  x = std::max(0.0f, x);
  y = std::max(0.0f, y);
  OffsetX = x;
  OffsetY = y;
  OffsetsMoved();
  if (!FDoc->Destroying) {
    // The document gets its new offsets before the event runs, so scroll handlers read the new
    // position.
    DocOffsetsChanged();
    FDoc->RunImmediateEvent(u"scroll");
  }
  Invalidate();
}

void THtPanelCore::PageDown() {
  Scroll(0, float(Round(ViewportSize().cy)));
}
void THtPanelCore::PageUp() {
  Scroll(0, -float(Round(ViewportSize().cy)));
}

namespace {

// The border box of E in document pixels.
TRectF DocumentBox(const TElement& E) {
  const TRectF b = E.BorderRect();
  const float x = E.GetRealLeft(), y = E.GetRealTop();
  return TRectF{b.Left + x, b.Top + y, b.Right + x, b.Bottom + y};
}

}  // namespace

// Scrolls the least distance needed, and not at all for an element in full view. At scale 2 with a
// usable view of 400, h is 200; an element from 250 to 300 with dy -80 ends at 220 and scrolls by
// 40. A top edge above the view is dealt with first, so such an element is aligned by its top even
// if its bottom is out of view too.
void THtPanelCore::ScrollIntoView(TElement* E) {
  if (!FDoc || !E) return;
  const TRectF r = DocumentBox(*E);
  const float dy = float(FDoc->DocOffsetY());
  // What the document shows in: a band at the view's bottom (an editor's
  // docked toolbar) covers the rest.
  const float h = float(ViewportHeight() - VirtualKeyboardOffset) / FContentScale;
  if (r.Top + dy < 0)
    Scroll(0, float(Round((r.Top + dy) * FContentScale)));
  else if (h < dy + r.Bottom)
    Scroll(0, float(Round((r.Bottom + dy - h) * FContentScale)));
}

// Scrolls even when the element is already visible; near the document's end Scroll stops short,
// and the element stays lower in the view.
void THtPanelCore::ScrollIntoTop(TElement* E) {
  if (!FDoc || !E) return;
  Scroll(0, float(Round((DocumentBox(*E).Top + float(FDoc->DocOffsetY())) * FContentScale)));
}

// R is in document pixels. The two axes are handled one after the other, each aligned to the edge
// that R crosses, with the left and top edges taking precedence.
void THtPanelCore::ScrollRectIntoView(const TRect& R) {
  if (!FDoc) return;
  const float s = FDoc->Surface().ScaleFactor() > 0 ? FDoc->Surface().ScaleFactor() : 1.0f;
  const float usableH = float(ViewportHeight() - VirtualKeyboardOffset);
  const float clientW = float(ViewportSize().cx);
  const float dy = float(FDoc->DocOffsetY()), dx = float(FDoc->DocOffsetX());
  if (float(R.Top) + dy < 0)
    Scroll(0, float(Round((float(R.Top) + dy) * s)));
  else if (dy + float(R.Bottom) > usableH / s)
    Scroll(0, float(Round((dy + float(R.Bottom)) * s - usableH)));
  if (float(R.Left) + dx < 0)
    ScrollX(float(Round((float(R.Left) + dx) * s)));
  else if (dx + float(R.Right) > clientW / s)
    Scroll(float(Round((dx + float(R.Right)) * s - clientW)), 0);
}

void THtPanelCore::ScrollSelectionIntoView() {
  if (!FDoc || FDoc->Selection.Empty()) return;
  TElement* first = FDoc->Selection.RealStartElement();
  TElement* last = FDoc->Selection.RealEndElement();
  if (!first || !last) return;
  const auto corner = [](TElement* E, int32_t Pos, bool End) {
    if (E->IsText()) {
      TPointF p = E->CharPoint(Pos, false);
      return p;
    }
    const TRectF b = DocumentBox(*E);
    return End ? TPointF{b.Right, b.Bottom} : TPointF{b.Left, b.Top};
  };
  TPointF tl = corner(first, FDoc->Selection.RealStartPos(), false);
  TPointF br = corner(last, FDoc->Selection.RealEndPos(), true);
  // The end of a text selection is extended by a line height, so the whole last line is brought
  // into view.
  if (auto* t = dynamic_cast<TTextElement*>(last)) br.Y += std::ceil(t->LineHeight());
  // A selection over several lines may end further left than it starts. From x 300 to x 40 the
  // right edge becomes 301, and the horizontal scroll follows the start of the selection.
  if (tl.X > br.X) br.X = tl.X + 1;
  ScrollRectIntoView(TRect{Round(tl.X), Round(tl.Y), Round(br.X), Round(br.Y)});
}

namespace {

// The document rectangle of the run of text element T that holds character Pos.
bool CharBlockRect(const TTextElement& T, int32_t Pos, TRectF& R) {
  const THtLineBlock* b = T.CharBlock(Pos);
  if (!b) return false;
  R = b->R();
  const float x = T.GetRealLeft(), y = T.GetRealTop();
  R = TRectF{R.Left + x, R.Top + y, R.Right + x, R.Bottom + y};
  return true;
}

}  // namespace

void THtPanelCore::ScrollSelectionIntoCenter() {
  if (!FDoc || FDoc->Selection.Empty()) return;
  TElement* first = FDoc->Selection.RealStartElement();
  TElement* last = FDoc->Selection.RealEndElement();
  if (!first || !last) return;
  TRectF r;
  // The element's own top serves when it is not text or has no run at the start position.
  float top = first->PageY();
  if (auto* t = dynamic_cast<TTextElement*>(first);
      t && CharBlockRect(*t, FDoc->Selection.RealStartPos(), r))
    top = r.Top;
  float from = top, to = last->PageY();
  if (auto* t = dynamic_cast<TTextElement*>(last)) {
    to = CharBlockRect(*t, FDoc->Selection.RealEndPos(), r) ? r.Bottom : top;
    // Puts the two edges in order, since the end may turn out above the start.
    from = std::min(top, to);
    to = std::max(top, to);
  }
  const float s = FDoc->Surface().ScaleFactor() > 0 ? FDoc->Surface().ScaleFactor() : 1.0f;
  const float middle = (from + to) / 2;
  // The middle gives a target offset, and Scroll wants a distance, so OffsetY is subtracted. A
  // middle of 520 at scale 2 in a view of 400 gives 1040 - 200 = 840; from OffsetY 600 that is a
  // scroll by 240.
  Scroll(0, float(Round(double(middle) * s - double(ViewportSize().cy) / 2)) - OffsetY);
}

// ---------------------------------------------------------------------------------
// Smooth scrolling

void THtPanelCore::SetTargetPosition(float TargetX, float TargetY) {
  if (!FDoc) return;
  const auto axis = [this](float Target, float Limit, float Offset, float& TargetField,
                           float& Initial) {
    // For a document shorter than the view Limit is negative, and the outer max turns the target
    // into 0.
    Target = std::max(0.0f, std::min(Target, Limit));
    // Equal target and initial values mark an axis as at rest; SmoothScrollStep skips such an
    // axis.
    if (Target == Offset) {
      TargetField = Offset;
      Initial = Offset;
      return;
    }
    // Asking again for the target already being approached must not reset the time, or repeated
    // calls would hold the scroll at the start of its easing.
    if (FInSmoothScroll && TargetField == Target) return;
    // A new target eases from wherever the view is now, with the full duration ahead of it.
    Initial = Offset;
    FScrollTimeCounter = 0;
    FLastScrollCounter = 0;
    TargetField = Target;
    if (!FInSmoothScroll) StartSmoothScroll();
    // An existing subscription is reused, so the clock does not step the panel twice per tick.
    if (!FSubscribedtoAnimation) {
      FClock = &AnimationClock();
      FClock->Subscribe(TAnimationProc::Of<THtPanelCore, &THtPanelCore::AnimationTick>(this));
      FSubscribedtoAnimation = true;
    }
  };
  axis(TargetY, float(ScaledDocumentHeight() - ViewportSize().cy), OffsetY, FTargetYOffset,
       FInitialYOffset);
  axis(TargetX, float(ScaledDocumentWidth() - ViewportSize().cx), OffsetX, FTargetXOffset,
       FInitialXOffset);
  if (FTargetYOffset == FInitialYOffset && FTargetXOffset == FInitialXOffset) StopSmoothScroll();
}

// Runs on the clock's thread and touches only atomics. The time is added before the flag is
// raised, so a step that sees the flag also sees the time.
void THtPanelCore::AnimationTick(int32_t StepTime) {
  if (!FInSmoothScroll) return;
  FScrollTimeCounter += StepTime;
  FScrollPaint = true;
}

void THtPanelCore::StartSmoothScroll() {
  FInSmoothScroll = true;
}

void THtPanelCore::StopSmoothScroll() {
  FInSmoothScroll = false;
}

bool THtPanelCore::SmoothScrollStep() {
  if (!FInSmoothScroll || !FScrollPaint) return false;
  // Lowered before the counter is read: a tick arriving in between raises it again and leads to
  // another step, so no time is lost.
  FScrollPaint = false;
  const int32_t counter = FScrollTimeCounter;
  // Capped at the duration, so a late timer lands on the target instead of running the easing past
  // its end.
  const float t = float(std::min(counter, kSmoothScrollTime));
  // With 8 ms counted since the last vertical step nothing moves; with 16 ms it does. Time held
  // back is not lost, because the position is computed from the total count.
  if (counter - FLastScrollCounter >= kVerticalStepSpacing && FTargetYOffset != FInitialYOffset) {
    float y = EasingValue(t, FInitialYOffset, FTargetYOffset - FInitialYOffset,
                          float(kSmoothScrollTime), TCSSTiming::tmEaseOut);
    // Less than a pixel from the target, the view snaps to it exactly and the scroll ends. The
    // clock is kept while a smooth zoom is on.
    if (std::fabs(y - FTargetYOffset) < 1) {
      y = FTargetYOffset;
      StopSmoothScroll();
      if (FSubscribedtoAnimation && !FInSmoothZoom) UnsubscribeClock();
    }
    FLastScrollCounter = counter;
    Scroll(0, y - OffsetY);
  }
  if (FTargetXOffset != FInitialXOffset) {
    float x = EasingValue(t, FInitialXOffset, FTargetXOffset - FInitialXOffset,
                          float(kSmoothScrollTime), TCSSTiming::tmEaseOut);
    if (std::fabs(x - FTargetXOffset) < 1) {
      x = FTargetXOffset;
      StopSmoothScroll();
      if (FSubscribedtoAnimation && !FInSmoothZoom) UnsubscribeClock();
    }
    Scroll(x - OffsetX, 0);
  }
  // True means a tick was taken up, even if the vertical spacing left the view where it was.
  return true;
}

// ---------------------------------------------------------------------------------
// Zoom

void THtPanelCore::SetContentScale(float Value) {
  ZoomTo(Value);
}

void THtPanelCore::ZoomTo(float Value, TPointF) {
  const float a = std::min(std::max(Value, ScaleMin), ScaleMax);
  // Without a document there are no offsets to convert, so only the scale is stored.
  if (!FDoc) {
    FContentScale = a;
    return;
  }
  const float b = FDoc->Surface().ScaleFactor() > 0 ? FDoc->Surface().ScaleFactor() : 1.0f;
  if (a == b) return;
  // Rescaling the offsets keeps the same document point at the view's top left corner: OffsetY 300
  // going from scale 1 to 1.5 becomes 450, still document pixel 300. The focus point plays no part
  // in this.
  OffsetX = std::max(0.0f, float(Round(double(OffsetX) * a / b)));
  OffsetY = std::max(0.0f, float(Round(double(OffsetY) * a / b)));
  FContentScale = a;
  FDoc->Surface().SetScaleFactor(a);
  // Comes after both the panel and the surface have the new scale, so the shell measures with
  // matching values.
  ContentScaleChanged();
  Invalidate();
}

}  // namespace ht
