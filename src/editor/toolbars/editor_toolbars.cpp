// The editor's floating toolbars: the selection toolbar shown over a text
// selection or beside a clicked picture, and hiding every floating toolbar.
// The toolbars are THtEditContextPanels in THtFloatWindows owned by the
// editor, placed at screen points.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "controls/toolbars/edit_context.h"
#include "controls/windows/float_window.h"
#include "core/base/math.h"
#include "editor/items/edit_items.h"
#include "editor/items/edit_items_borders.h"
#include "editor/items/edit_items_images.h"
#include "editor/items/edit_items_insert.h"
#include "editor/items/edit_items_para.h"
#include "editor/items/edit_items_print.h"
#include "editor/items/edit_items_tables.h"
#include "editor/items/edit_items_text.h"
#include "editor/items/equation_items.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

namespace {

// The items beside a picture.
std::vector<CHtEditContextItem> PictureToolbarItems() {
  return {THtEditContextImageAlignLeft::Class(),
          THtEditContextImageAlignInline::Class(),
          THtEditContextImageAlignRight::Class(),
          THtEditContextImageAlignClear::Class(),
          THtEditContextBorder::Class(),
          THtEditContextCopy::Class(),
          THtEditContextLink::Class(),
          THtEditContextAddImage::Class()};
}

// The items over a text selection, in their order.
std::vector<CHtEditContextItem> SelectionToolbarItems() {
  return {THtEditContexBold::Class(),
          THtEditContextItalic::Class(),
          THtEditContextUnderline::Class(),
          THtEditContexStrike::Class(),
          THtEditContextTextColor::Class(),
          THtEditContextBGColor::Class(),
          THtEditContextBorder::Class(),
          THtEditContextTextCase::Class(),
          THtEditContextClearFormat::Class(),
          THtEditContexFormatPainter::Class(),
          THtEditContextFontSize::Class(),
          THtEditContextFont::Class(),
          THtEditContextLineBreak::Class(),
          THtEditContexAlignLeft::Class(),
          THtEditContexAlignCenter::Class(),
          THtEditContexAlignRight::Class(),
          THtEditContexAlignFull::Class(),
          THtEditContextSpace::Class(),
          THtEditContexAlignTop::Class(),
          THtEditContexAlignMiddle::Class(),
          THtEditContexAlignBottom::Class(),
          THtEditContextSpace::Class(),
          THtEditContextListStyle::Class(),
          THtEditContextDecreaseIndent::Class(),
          THtEditContextIncreaseIndent::Class(),
          THtEditContextSpace::Class(),
          THtEditContextTextStyle::Class(),
          THtEditContextLineHeight::Class(),
          THtEditContextMergeCells::Class(),
          THtEditContextColumns::Class(),
          THtEditContextAddTable::Class(),
          THtEditContextSmiles::Class(),
          THtEditContextFootnote::Class(),
          THtEditContextEquation::Class(),
          THtEditContextLink::Class(),
          THtEditContextImageAlignLeft::Class(),
          THtEditContextImageAlignInline::Class(),
          THtEditContextImageAlignRight::Class(),
          THtEditContextImageAlignClear::Class()};
}

// Keeps a shown floating toolbar inside the editor's view and the screen:
// past an edge it moves back inside; one that would rise above the top goes
// below the point BelowY (screen) instead, off the selection it was shown for.
void KeepInside(const QWidget& View, THtEditContextPanel& T, int32_t BelowY) {
  THtFloatWindow* w = T.Window();
  QWidget* f = w ? w->Form() : nullptr;
  if (!f) return;
  const QRect view(View.mapToGlobal(QPoint(0, 0)), View.size());
  const QScreen* screen = View.screen() ? View.screen() : QGuiApplication::primaryScreen();
  QRect bounds = screen ? screen->availableGeometry() : view;
  if (bounds.intersects(view)) bounds = bounds.intersected(view);
  QRect g = f->geometry();
  if (g.top() < bounds.top() && BelowY >= 0) g.moveTop(BelowY);
  if (g.right() > bounds.right()) g.moveRight(bounds.right());
  if (g.bottom() > bounds.bottom()) g.moveBottom(bounds.bottom());
  if (g.left() < bounds.left()) g.moveLeft(bounds.left());
  if (g.top() < bounds.top()) g.moveTop(bounds.top());
  if (g.topLeft() != f->geometry().topLeft()) f->move(g.topLeft());
}

}  // namespace

TPoint THtmlEditor::ViewToScreen(int32_t X, int32_t Y) const {
  const QPoint g = viewport()->mapToGlobal(QPoint(X, Y));
  return {g.x(), g.y()};
}

void THtmlEditor::ShowSelectionToolbar(int32_t X, int32_t Y, float AScale) {
  THtDocument* d = Doc();
  if (!d) return;
  // A picture at the caret with nothing selected gets the picture items.
  const bool picture = d->Selection.Empty() && fCurrent && fCurrent->IsReplacedElement() &&
                       (fCurrent->Tag() == u"img" || fCurrent->Tag() == u"svg");
  if (OnCreateSelectionToolbar) {
    Notify(OnCreateSelectionToolbar);
  } else {
    SelectionToolbar = std::make_unique<THtEditContextPanel>(QtEditorRef(this), nullptr, &Config());
    SelectionToolbar->Scale = AScale;
    for (CHtEditContextItem c : picture ? PictureToolbarItems() : SelectionToolbarItems())
      SelectionToolbar->Add(c);
  }
  if (!SelectionToolbar) return;
  const TPoint p = ViewToScreen(X, Y);
  if (picture) {
    SelectionToolbar->Show(p.X, p.Y, this);
    SelectionToolbar->AutoHide = false;
    if (THtFloatWindow* w = SelectionToolbar->Window()) w->SetAlphaBlend(255);
    KeepInside(*viewport(), *SelectionToolbar, -1);
  } else {
    SelectionToolbar->Show(int32_t(RoundHalfEven(p.X + 30.0 * AScale)),
                           int32_t(RoundHalfEven(p.Y - 80.0 * AScale)), this);
    KeepInside(*viewport(), *SelectionToolbar, int32_t(RoundHalfEven(p.Y + 20.0 * AScale)));
  }
}

void THtmlEditor::ShowPictureToolbar(TElement* E) {
  THtDocument* d = Doc();
  if (!d || !E) return;
  const float s = d->Surface().ScaleFactor() > 0 ? d->Surface().ScaleFactor() : 1.0f;
  const double w = double(E->CalcWidth()) * s;
  const double left = double(E->PageX()) * s - OffsetX;
  const double top = double(E->PageY()) * s - OffsetY;
  double x = left + w + 5, y = top;
  // Too narrow at the right: above the picture, or below it when above is
  // outside the view.
  if (viewport()->width() < x + 100) {
    x -= w;
    y -= 50;
    if (y < 0) y = top + double(E->CalcHeight()) * s;
  }
  ShowSelectionToolbar(int32_t(RoundHalfEven(x)), std::max(0, int32_t(RoundHalfEven(y))), 1.0f);
}

void THtmlEditor::HideAllToolbars() {
  for (THtEditContextPanel* t : {SelectionToolbar.get(), SpellToolbar.get()})
    if (t && t->Showing()) t->Hide();
}

}  // namespace ht
