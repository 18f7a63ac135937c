/*
 * Shows HTML text in a transparent widget that can size itself to its content. SetText, a style
 * change or a text differing from LastCaption builds a new document, which Resize lays out and
 * paintEvent draws. Settings and handlers are lost with the old document, so CreateDocument
 * applies them again before the caller parses. Mouse events are passed to the document, which
 * reports link activity through the label's callbacks.
 */
#include "controls/views/html_label.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "controls/panel/icon_fonts.h"
#include "core/base/math.h"
#include "layout/document/document.h"
#include "layout/document/element_events.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"

namespace ht {

namespace {

// An empty text shows one blank line: a no-break space, which white-space
// collapsing keeps.
constexpr StringView kBlank = u"\u00A0";

int32_t Round(double X) {
  return int32_t(RoundHalfEven(X));
}

}  // namespace

THtLabel::THtLabel(QWidget* Parent, THtEngineConfig* Config)
    : QWidget(Parent), FConfig(Config ? Config : &MainEngineConfig()) {
  InstallControlsUnit();
  // Without tracking, Qt sends moves only while a button is held, and the document would not see
  // plain hovering.
  setMouseTracking(true);
  setAttribute(Qt::WA_TranslucentBackground);
  fStyles.OnChange = [this] { StylesChanged(); };
}

THtLabel::~THtLabel() {
  MarkQtHostClosing(this);
  // Disconnected before the document goes, so a late style change cannot rebuild it during
  // destruction.
  fStyles.OnChange = nullptr;
  FDoc.reset();
}

// Kept in the label as well, because each new document needs it again.
void THtLabel::SetOnGetURL(TGetUrlEvent Value) {
  fOnGetURL = std::move(Value);
  if (FDoc) FDoc->OnGetUrl = fOnGetURL;
}

void THtLabel::SetAlign(TAlignLayout Value) {
  Align = Value;
  Resize();
}

bool THtLabel::ParentGivesWidth() const {
  return Align == TAlignLayout::alTop || Align == TAlignLayout::alBottom ||
         Align == TAlignLayout::alMostTop || Align == TAlignLayout::alMostBottom;
}

// Leaves an empty document; the caller has to parse into it. The click and URL handlers look up
// the label's callbacks when they fire, so those may be assigned later.
void THtLabel::CreateDocument() {
  FDoc.reset();
  const THtCanvasClass* cls = FConfig->DefaultCanvasClass();
  if (!cls) cls = &CanvasFMXClass();
  FDoc = std::make_unique<THtDocument>(cls, false, FConfig);
  THtDocument& d = *FDoc;
  d.OnClick = [this](TElement* E) {
    if (E && E->Tag() == u"a" && OnUrlClick) OnUrlClick(E);
  };
  d.EnableSelection = true;
  d.OnURLEnter = [this](TElement* E) {
    if (OnURLEnter) OnURLEnter(E);
  };
  d.OnURLExit = [this](TElement* E) {
    if (OnURLExit) OnURLExit(E);
  };
  d.OnGetUrl = fOnGetURL;
  d.DefaultFontName = font().family().toStdU16String();
  // pointSizeF is -1 for a font sized in pixels; 9 is used then.
  d.DefaultFontSize = float(font().pointSizeF() > 0 ? font().pointSizeF() : 9);
  d.DefaultBackgroundColor = 0;
  d.Transparent = true;
  d.DefaultTextColor = 0xFF000000u;
  if (fStyles.Count() > 0) d.ParseStyles(fStyles.Text());
  if (!WordWrap) d.AddStyleElement(u"body {white-space: nowrap}");
  d.DoubleBuffered = false;
  d.OnRepaint = [this](THtDocument*) { update(0, 0, width(), height()); };
  d.Opacity = float(windowOpacity());
  d.Control = this;
}

void THtLabel::SetText(StringView Value) {
  FText = String(Value);
  CreateDocument();
  FDoc->Parse(FText.empty() ? String(kBlank) : FText, THtmlEncoding::heDefault, 0);
  // Recorded before Resize, which would otherwise see a changed text and parse it a second time.
  LastCaption = FText.empty() ? String(kBlank) : FText;
  Resize();
  update();
}

void THtLabel::StylesChanged() {
  if (!FDoc) return;
  // The zoom flag lives in the document being replaced, so it is carried over by hand.
  const bool zoom = FDoc->AdaptiveZoom;
  CreateDocument();
  FDoc->AdaptiveZoom = zoom;
  FDoc->Parse(FText.empty() ? String(kBlank) : FText, THtmlEncoding::heDefault, 0);
  Resize();
  if (parentWidget()) update();
}

void THtLabel::Resize() {
  // resize below can trigger resizeEvent, which would call back into this method.
  if (FInResize) return;
  FInResize = true;
  const String text = FText.empty() ? String(kBlank) : FText;
  if (!FDoc || text != LastCaption) {
    CreateDocument();
    FDoc->Parse(text, THtmlEncoding::heDefault, 0);
    LastCaption = text;
  }
  if (AutoSize) {
    FDoc->CalcSize(0, 0);
    int w = width();
    if (ParentGivesWidth()) {
      if (parentWidget()) w = parentWidget()->width();
      FDoc->CalcSize(std::max(1, w), 0);
    } else {
      // The first layout yields the widest content; the second uses that as its width, and its
      // result sets the size.
      const int32_t mw = Round(FDoc->MaxContentWidth());
      FDoc->CalcSize(std::max(1, mw), 0);
      w = int(std::ceil(FDoc->ContentWidth));
    }
    // Rounding up avoids cutting off a fraction: a height of 17.5 gives 18. The minimum of 1 keeps
    // the widget from becoming empty.
    const int h = int(std::ceil(FDoc->ContentHeight));
    resize(std::max(1, w), std::max(1, h));
  } else {
    FDoc->CalcSize(std::max(1, width()), 0);
  }
  FInResize = false;
}

void THtLabel::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  if (!FInResize) Resize();
}

void THtLabel::paintEvent(QPaintEvent*) {
  // An empty text still has its blank line laid out for the height, but nothing is drawn.
  if (FText.empty() || !FDoc) return;
  QPainter p(this);
  const float op = float(windowOpacity());
  if (op != FDoc->Opacity) {
    FDoc->Opacity = op;
    FDoc->RecalcStyles();
  }
  const TRect vp{0, 0, width(), height()};
  p.save();
  try {
    p.setClipRect(rect(), Qt::IntersectClip);
    // An exception must not leave a Qt event handler, so it ends here and the painter state is
    // still restored.
    FDoc->Draw(&p, vp, vp, 0, 0, 0);
  } catch (...) {
  }
  p.restore();
}

void THtLabel::mousePressEvent(QMouseEvent* Event) {
  if (FDoc)
    FDoc->OnMouseDown(Round(Event->position().x()), Round(Event->position().y()), true,
                      QtMouseShift(Event));
  QWidget::mousePressEvent(Event);
}

void THtLabel::mouseMoveEvent(QMouseEvent* Event) {
  QWidget::mouseMoveEvent(Event);
  if (FDoc)
    FDoc->OnMouseMove(Round(Event->position().x()), Round(Event->position().y()),
                      QtMouseShift(Event));
}

// The document takes press and release through the same method; false marks the release.
void THtLabel::mouseReleaseEvent(QMouseEvent* Event) {
  QWidget::mouseReleaseEvent(Event);
  if (FDoc)
    FDoc->OnMouseDown(Round(Event->position().x()), Round(Event->position().y()), false,
                      QtMouseShift(Event));
}

void THtLabel::leaveEvent(QEvent* Event) {
  QWidget::leaveEvent(Event);
  // A point outside the label, whose coordinates start at 0, tells the document that the pointer
  // is no longer over its content.
  if (FDoc) FDoc->OnMouseMove(-100, -100, 0);
}

}  // namespace ht
