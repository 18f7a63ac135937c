// The docked context toolbar of the editor and what the editor paints over
// its document at the end of a frame: the toolbar band, over a blur of the
// text under it, and the tail of a predicted word.
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "canvas/box_blur.h"
#include "controls/toolbars/edit_context.h"
#include "core/base/math.h"
#include "editor/items/edit_items.h"
#include "editor/items/edit_items_images.h"
#include "editor/items/edit_items_insert.h"
#include "editor/items/edit_items_para.h"
#include "editor/items/edit_items_print.h"
#include "editor/items/edit_items_symbol.h"
#include "editor/items/edit_items_tables.h"
#include "editor/items/edit_items_text.h"
#include "editor/items/equation_items.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

constexpr char16_t kContextToolbarStyle[] =
    u"body {background: btnface} .ecbutton:hover,.ecitem:hover {background-color: btnhighlight}";

// The toolbar document's opacity with the pointer over the band and away.
constexpr double kOpacityOver = 0.9, kOpacityAway = 0.4;
constexpr int32_t kBlurRadius = 16;

}  // namespace

std::vector<CHtEditContextItem> DefaultContextToolbarItems() {
  return {THtEditContexBold::Class(),
          THtEditContextItalic::Class(),
          THtEditContextUnderline::Class(),
          THtEditContexStrike::Class(),
          THtEditContextFontSize::Class(),
          THtEditContextFontFlex::Class(),
          THtEditContexSup::Class(),
          THtEditContexSub::Class(),
          THtEditContextSpace::Class(),
          THtEditContextTextColor::Class(),
          THtEditContextBGColor::Class(),
          THtEditContexAlignLeft::Class(),
          THtEditContexAlignCenter::Class(),
          THtEditContexAlignRight::Class(),
          THtEditContexAlignFull::Class(),
          THtEditContextAlign::Class(),
          THtEditContexAlignTop::Class(),
          THtEditContexAlignMiddle::Class(),
          THtEditContexAlignBottom::Class(),
          THtEditContextClearFormat::Class(),
          THtEditContexFormatPainter::Class(),
          THtEditContextListStyle::Class(),
          THtEditContextDecreaseIndent::Class(),
          THtEditContextIncreaseIndent::Class(),
          THtEditContextLineHeight::Class(),
          THtEditContextColumns::Class(),
          THtEditContextAddTable::Class(),
          THtEditContextSmiles::Class(),
          THtEditContextEquation::Class(),
          THtEditContextSymbol::Class(),
          THtEditContextLink::Class(),
          THtEditContextSpellNext::Class(),
          THtEditContextPrint::Class(),
          THtEditContextAddImage::Class()};
}

void THtmlEditor::CreateContextToolbar() {
  if (!parentWidget() && !isWindow()) return;
  if (ContextToolbar) return;
  ContextToolbar = std::make_unique<THtEditContextPanel>(QtEditorRef(this), nullptr, &Config());
  THtEditContextPanel& tb = *ContextToolbar;
  tb.AllowCollapse = true;
  if (OnCreateContextToolbar)
    OnCreateContextToolbar(this, tb);
  else
    for (CHtEditContextItem c : DefaultContextToolbarItems()) tb.Add(c);
  tb.OnGetScreenPosition = [this](THtEditContextPanel* Sender, TPoint P) {
    return ContextToolbarScreenPosition(Sender, P);
  };
  tb.ShowOn(this, THtEditContextPanel::TDock::alBottom);
  FContextToolbarHtml.clear();
  if (THtPanel* view = tb.Panel()) view->hide();
  if (THtDocument* d = Doc()) d->ForceFullRepaint = true;
}

void THtmlEditor::UpdateContextToolbar() {
  if (!ContextToolbar) return;
  THtEditContextPanel& tb = *ContextToolbar;
  THtPanel* view = tb.Panel();
  if (!view) return;
  String html = tb.Render(kContextToolbarStyle);
  if (html != FContextToolbarHtml) {
    ++FContextToolbarBuilds;
    view->resize(viewport()->width(), view->height());
    view->SetHTML(html);
    FContextToolbarHtml = std::move(html);
    if (THtDocument* td = view->Doc()) td->CalcSize(viewport()->width(), 1);
    view->resize(viewport()->width(), std::max(1, tb.Height()));
  }
  tb.UpdateItemsState();
  viewport()->update();
}

int32_t THtmlEditor::ContextToolbarHeight() const {
  if (!ContextToolbar || !ContextToolbar->Panel()) return 0;
  return int32_t(RoundHalfEven(double(ContextToolbar->Height()) * double(DPI()) / 96.0));
}

int32_t THtmlEditor::ContextToolbarTop() const {
  return viewport()->height() - ContextToolbarHeight() - VirtualKeyboardOffset;
}

bool THtmlEditor::InContextToolbar(int32_t, int32_t Y) const {
  if (!ContextToolbar || !ContextToolbar->Panel()) return false;
  const int32_t top = ContextToolbarTop();
  return top <= Y && Y <= top + ContextToolbarHeight();
}

TPoint THtmlEditor::ContextToolbarScreenPosition(THtEditContextPanel*, TPoint P) const {
  const QPoint g = viewport()->mapToGlobal(QPoint(P.X, ContextToolbarTop() + P.Y));
  return TPoint{g.x(), g.y()};
}

int32_t THtmlEditor::ViewportHeight() const {
  return THtPanel::ViewportHeight() - ContextToolbarHeight();
}

int32_t THtmlEditor::ScaledDocumentHeight() const {
  const int32_t h = THtPanel::ScaledDocumentHeight();
  // The end of a long document can be scrolled above the band.
  if (ContextToolbar && h >= ViewportHeight()) return h + ContextToolbarHeight();
  return h;
}

void THtmlEditor::DrawDocument(QPainter& P, const TRect& ViewPort, float AOffsetX, float AOffsetY) {
  THtPanel* view = ContextToolbar ? ContextToolbar->Panel() : nullptr;
  if (!view || !view->Doc() || !Focused()) {
    THtPanel::DrawDocument(P, ViewPort, AOffsetX, AOffsetY);
    DrawPredictedWord(P);
    return;
  }
  // The frame goes to an image first: the band blurs what lies under it.
  const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
  const int32_t w = ViewPort.Right - ViewPort.Left, h = ViewPort.Bottom - ViewPort.Top;
  QImage frame(int(std::ceil(w * dpr)), int(std::ceil(h * dpr)),
               QImage::Format_ARGB32_Premultiplied);
  frame.setDevicePixelRatio(dpr);
  frame.fill(Qt::transparent);
  {
    QPainter fp(&frame);
    THtPanel::DrawDocument(fp, ViewPort, AOffsetX, AOffsetY);
    DrawPredictedWord(fp);
  }
  const int32_t top = ContextToolbarTop(), bandH = ContextToolbarHeight();
  const TRect band{0, int32_t(top * dpr), frame.width(), int32_t((top + bandH) * dpr)};
  BoxBlur(frame.bits(), frame.width(), frame.height(), int32_t(frame.bytesPerLine()), band,
          int32_t(std::lround(kBlurRadius * dpr)));
  P.drawImage(QPointF(0, 0), frame);
  // The toolbar's own document, without a background of the view.
  THtDocument* td = view->Doc();
  td->DefaultBackgroundColor = 0;
  if (td->NeedRecalc) td->CalcSize(w, 1);
  QImage bar(int(std::ceil(w * dpr)), int(std::ceil(bandH * dpr)),
             QImage::Format_ARGB32_Premultiplied);
  bar.setDevicePixelRatio(dpr);
  bar.fill(Qt::transparent);
  view->render(&bar, QPoint(), QRegion(), QWidget::DrawChildren);
  P.save();
  P.setOpacity(FMouseInContext ? kOpacityOver : kOpacityAway);
  P.drawImage(QPointF(0, top), bar);
  P.restore();
}

void THtmlEditor::DrawPredictedWord(QPainter& P) {
  if (FPredictedWord.empty() || !fCurrent || !fCurrent->IsText()) return;
  const String word = WordAtCursor();
  if (word.size() >= FPredictedWord.size()) return;
  const String tail = FPredictedWord.substr(word.size());
  const QRect caret = CaretRect();
  const TBaseElementStyle* st = fCurrent->Parent() ? fCurrent->Parent()->BaseStyle() : nullptr;
  QFont f = font();
  if (st)
    f.setPixelSize(
        std::max(1, int(std::lround(const_cast<TBaseElementStyle*>(st)->FontSize().ToPixels() *
                                    ContentScale()))));
  P.save();
  P.setFont(f);
  P.setOpacity(0.4);
  P.setPen(QColor::fromRgba(st ? st->TextColor() : 0xFF000000u));
  P.drawText(QRect(caret.right() + 1, caret.top(), 200, caret.height()),
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QString::fromUtf16(tail.data(), qsizetype(tail.size())));
  P.restore();
}

bool THtmlEditor::RouteToContextToolbar(QMouseEvent& Event) {
  THtPanel* view = ContextToolbar ? ContextToolbar->Panel() : nullptr;
  if (!view) return false;
  const QPointF pos = Event.position();
  const bool inside = InContextToolbar(int32_t(pos.x()), int32_t(pos.y()));
  const bool wasInside = FMouseInContext;
  FMouseInContext = inside;
  if (!inside) {
    if (wasInside) {
      // Leaving the band: the toolbar's hover ends.
      const QPointF away(-1000, -1000);
      QMouseEvent move(QEvent::MouseMove, away, view->viewport()->mapToGlobal(away), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(view->viewport(), &move);
      viewport()->update();
    }
    return false;
  }
  const QPointF local(pos.x(), pos.y() - ContextToolbarTop());
  QMouseEvent routed(Event.type(), local, view->viewport()->mapToGlobal(local), Event.button(),
                     Event.buttons(), Event.modifiers());
  QCoreApplication::sendEvent(view->viewport(), &routed);
  if (!wasInside)
    viewport()->update(0, ContextToolbarTop(), viewport()->width(), ContextToolbarHeight() + 1);
  return true;
}

}  // namespace ht
