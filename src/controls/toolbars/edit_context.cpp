/*
 * Builds toolbars and drop-downs as HTML from a list of items, shows them floating or docked, and
 * routes the view's pointer events back to the items. Show and ShowOn render the items into one
 * document and connect its view to the panel. A submenu is another panel whose parent is an item,
 * so configuration, scale and translations come down that chain while unclaimed clicks go up it.
 * Items report a visible change through their panel's FStateChanged, which decides whether a
 * restyle follows. Items find their elements by Id, so rendering has to come before any state
 * update.
 */
#include "controls/toolbars/edit_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "controls/panel/panel.h"
#include "controls/windows/float_window.h"
#include "core/base/math.h"
#include "core/encoding/codepage.h"
#include "core/xml_json/language.h"
#include "core/xml_json/xml_node.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "platform/qt/qt_layout_services.h"

namespace ht {

namespace {

// Non-finite input gives 0, since converting it to an integer is undefined. The clamp keeps the
// result inside int32_t, whose limit is about 2.147e9. Ties go to the even neighbour: 2.5 gives 2,
// 3.5 gives 4.
int32_t Round(double X) {
  if (!std::isfinite(X)) return 0;
  return int32_t(RoundHalfEven(std::clamp(X, -1.0e9, 1.0e9)));
}

// The panel style sheet after "<style>body {background: none; color:windowtext;
// margin: 0; padding: 0;": the body rule's end and the rules of the buttons,
// rows, list samples and separators.
constexpr char16_t kPanelRules[] =
    u" font-family: Calibri; font-size: 10pt; position: relative}\r\n"
    u".ecbutton {display: inline-block; width: 13px; height: 16px; position: relative; "
    u"vertical-align: baseline; text-align: center; padding: 4px}\r\n"
    u".fade {transition: background-color 0.1s ease}\r\n"
    u".ecitem {padding: 2px; margin: 0px 2px; min-height: 10px}\r\n"
    u".ecbutton:hover, .ecitem:hover {background-color: menubar}\r\n"
    u".ecbutton.active {color: hotlight!important}\r\n"
    u".ecbutton.active path {stroke: hotlight!important}\r\n"
    u".ecbutton:active {left: 1px; top: 1px}\r\n"
    u".spacer {display: inline-block; vertical-align: bottom; position: relative; width: 2px; "
    u"height: 16px; margin-left: 2px}\r\n"
    u".down {padding-right: 11px}\r\n"
    u".down:after {position: absolute; display: block; right: 2px; width: 8px; height: 10px; "
    u"top: 70%; background: url(\"data:image/svg+xml;utf8,<svg "
    u"xmlns='http://www.w3.org/2000/svg' width='10' height='10'><path fill='windowtext' "
    u"d='M1 3 L2 2 L5 5 L8 2 L9 3 L5 7 Z'/></svg>\")}\r\n"
    u".fa:before {position: absolute; top: 3px}\r\n"
    u"i.fa {position: absolute}\r\n"
    u".eclistbox {display: inline-block; border: solid btnface 1px; padding: 2px 4px 2px 2px; "
    u"margin: 2px 4px}\r\n"
    u".eclistbox ul, .eclistbox ol {padding-left: 26px}\r\n"
    u".eclistbox:hover {background-color: btnface}\r\n"
    u".eclistbox.active {background: btnhighlight}\r\n"
    u".spacer:before {display: block; position: absolute; border-left: solid btnface 1px; "
    u"opacity: 0.5; height: 12px; top: 5px}\r\n"
    u"svg {fill: none; position: relative; top: 0px}\r\n";

}  // namespace

// ---------------------------------------------------------------------------
// Items

THtEditContextItem::THtEditContextItem(THtEditContextPanel* AOwner) : FOwner(AOwner) {}

// Defined here because FSubmenu points to a type that edit_context_item.h only declares;
// destroying it needs the full class.
THtEditContextItem::~THtEditContextItem() = default;

// Written out by hand because HT_CONTEXT_ITEM also declares an overriding ClassType, and this base
// has nothing to override. The static's address is the class's identity: Add and Render compare
// these pointers.
CHtEditContextItem THtEditContextItem::Class() {
  static const THtEditContextItemClass c{
      "THtEditContextItem",
      [](THtEditContextPanel* O) -> std::unique_ptr<THtEditContextItem> {
        return std::make_unique<THtEditContextItem>(O);
      },
      &THtEditContextItem::IsApplicable, false, false};
  return &c;
}

// The panel answers the key itself when it has no entry, so an unchanged key means "not found". An
// entry whose value equals its key is treated the same way.
String THtEditContextItem::Translate(StringView Key, StringView Default) {
  String r = FOwner ? FOwner->Translate(Key) : String(Key);
  if (r == Key && !Default.empty()) return String(Default);
  return r;
}

void THtEditContextItem::UpdateState() {
  if (FSubmenu) FSubmenu->UpdateItemsState();
}

// The panel calls the enter, exit and any-click handlers on all its items, whichever element is
// concerned, so an override has to check Sender itself.
void THtEditContextItem::OnClick(TElement*, THtMouseButton, uint32_t) {}
void THtEditContextItem::OnElementEnter(TElement*) {}
void THtEditContextItem::OnElementExit(TElement*) {}
void THtEditContextItem::OnAnyClick(TElement*, THtMouseButton, uint32_t) {}
void THtEditContextItem::OnSubmenuClick(TElement*, THtMouseButton, uint32_t) {}
void THtEditContextItem::OnSubmenuElementEnter(TElement*) {}
void THtEditContextItem::OnSubmenuElementExit(TElement*) {}

THtDocument* THtEditContextItem::Document() const {
  return FOwner ? FOwner->Document() : nullptr;
}

THtEditorRef THtEditContextItem::Editor() const {
  return FOwner ? FOwner->Editor() : THtEditorRef();
}

void THtEditContextItem::Repaint() {
  if (FOwner) FOwner->FStateChanged = true;
  if (THtDocument* d = Document()) d->Refresh();
  if (THtPanel* view = FOwner ? FOwner->Panel() : nullptr) view->Invalidate();
}

// Throws instead of answering null, so callers such as SetActive use the result unchecked. Id has
// to match the fragment currently in the document.
TElement* THtEditContextItem::SelfElement() const {
  if (THtDocument* d = Document()) {
    // The walk below starts after the document element, so the document itself is tested first.
    if (d->GetAttribute(u"id") == Id && !Id.empty()) return d;
    for (TElement* e = d->NextElement(); e; e = e->NextElement())
      if (e->GetAttribute(u"id") == Id) return e;
  }
  throw EHtmlEditorException(u"Element not found for context item " + Id);
}

void THtEditContextItem::SetActive(bool AActive) {
  TElement* e = SelfElement();
  // Leaving early when the class is already right keeps FStateChanged untouched, which is what
  // spares UpdateItemsState a restyle.
  if (e->HasClass(u"active") == AActive) return;
  if (AActive)
    e->AddClass(u"active");
  else
    e->RemoveClass(u"active");
  if (FOwner) FOwner->FStateChanged = true;
}

bool THtEditContextItem::SubmenuShown() const {
  return FSubmenu && FSubmenu->Showing();
}

// Rounds up, so a small positive offset never vanishes: Scaled(3) at a screen scale of 1.25 is
// 3.75 and gives 4.
int32_t THtEditContextItem::Scaled(double N) const {
  const double s = FOwner ? FOwner->ScreenScale : 1.0;
  return int32_t(std::ceil(N * s));
}

// The submenu is made once and kept for later openings. Passing this as the parent makes it a
// drop-down, which takes its configuration, scale and translations from the owner panel.
void THtEditContextItem::EnsureSubmenu(CHtEditContextItem SubmenuClass, int32_t DefaultWidth) {
  if (FSubmenu) return;
  FSubmenu = std::make_unique<THtEditContextPanel>(Editor(),
                                                   this);
  FSubmenu->ShowHint = FOwner ? FOwner->ShowHint : true;
  if (SubmenuClass) FSubmenu->Add(SubmenuClass);
  FSubmenu->DefaultWidth = DefaultWidth;
}

void THtEditContextItem::ShowSubmenu(TElement* Sender, CHtEditContextItem SubmenuClass,
                                     int32_t DefaultWidth) {
  EnsureSubmenu(SubmenuClass, DefaultWidth);
  if (SubmenuShown()) {
    HideSubmenu();
    return;
  }
  TPoint p{};
  float height = 0;
  if (Sender) {
    // A Sender requires an owner panel, because FOwner is used here without a check. Page
    // coordinates become screen coordinates, as the submenu is a window of its own.
    p = FOwner->GetScreenPosition({Round(Sender->PageX()), Round(Sender->PageY())});
    height = Sender->CalcHeight();
  }
  // Overlaps the sender's lower edge slightly: at scale 1, a sender at screen (200, 100) that is
  // 24 high opens the submenu at (196, 121). The null owner leaves the choice to Show.
  FSubmenu->Show(p.X - Scaled(4), p.Y + Round(height) - Scaled(3), nullptr);
}

void THtEditContextItem::ShowSubmenuAt(TPoint P, CHtEditContextItem SubmenuClass,
                                       int32_t DefaultWidth) {
  EnsureSubmenu(SubmenuClass, DefaultWidth);
  if (SubmenuShown()) {
    HideSubmenu();
    return;
  }
  // Naming the toolbar window's parent here puts it ahead of the editor's component, which Show
  // would otherwise try first. It matters only when Show has to create the window.
  QObject* owner = FOwner && FOwner->Window() ? FOwner->Window()->parent() : nullptr;
  FSubmenu->Show(P.X - Scaled(4), P.Y - Scaled(3), owner);
}

void THtEditContextItem::HideSubmenu() {
  if (!FSubmenu) return;
  FSubmenu->Hide();
  // Zero makes the toolbar's next UpdateState take the pointer's current distance as the start of
  // the fade. Without it, a pointer that had wandered off into the submenu would fade the toolbar
  // at once.
  if (FOwner) FOwner->OffDistance = 0;
}

// ---------------------------------------------------------------------------
// The panel

THtEditContextPanel::THtEditContextPanel(THtEditorRef AEditor, THtEditContextItem* AParent,
                                         THtEngineConfig* Config)
    : FEditor(AEditor), FParent(AParent), FConfig(Config) {
  // A submenu without its own configuration uses that of the panel its parent item sits in.
  if (!FConfig && AParent && AParent->FOwner) FConfig = AParent->FOwner->FConfig;
  if (QGuiApplication::instance()) ScreenScale = GetScreenScale();
  // Only a panel without a parent panel loads the language table; a drop-down leaves FTranslation
  // null and Translate asks upwards.
  if (AParent && AParent->FOwner)
    Scale = AParent->FOwner->Scale;
  else
    FTranslation = GetLanguageNode(AnsiCodePage());
}

THtEditContextPanel::~THtEditContextPanel() {
  // Submenus (owned by the items) go with the items, before the window.
  FItems.clear();
  // The window may already have been deleted by its Qt owner. QPointer is null in that case, so it
  // is not deleted twice.
  if (FWindow) delete FWindow.data();
  if (FOwnPanel) delete FOwnPanel.data();
}

THtEditContextPanel& THtEditContextPanel::Add(CHtEditContextItem AItemClass) {
  if (!AItemClass) return *this;
  // Only the direct neighbour counts: A, A keeps one item, while A, B, A keeps all three.
  if (!FItems.empty() && FItems.back()->ClassType() == AItemClass) return *this;
  if ((AItemClass->IsSpace || AItemClass->IsLineBreak) && FItems.empty()) return *this;
  if (AItemClass->IsSpace && !FItems.empty() && FItems.back()->ClassType()->IsLineBreak)
    return *this;
  FItems.push_back(AItemClass->Create(this));
  return *this;
}

THtEditContextPanel& THtEditContextPanel::Add(std::unique_ptr<THtEditContextItem> AItem) {
  if (AItem) {
    // An item built for another panel, or for none, must be re-pointed, since it reaches the
    // document, editor and translations through FOwner.
    AItem->FOwner = this;
    FItems.push_back(std::move(AItem));
  }
  return *this;
}

void THtEditContextPanel::Clear() {
  FItems.clear();
}

THtEditContextItem* THtEditContextPanel::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(u"List index out of bounds");
  return FItems[size_t(Index)].get();
}

// A missing descriptor or a null IsApplicable counts as applicable.
bool THtEditContextPanel::Applicable(const THtEditContextItem& Item) const {
  CHtEditContextItem c = Item.ClassType();
  return !c || !c->IsApplicable || c->IsApplicable(FEditor, AllowCollapse);
}

String THtEditContextPanel::Render(StringView AStyle) {
  String s;
  s.reserve(16000);
  s += u"<style>body {background: none; color:";
  s += u"windowtext";
  s += u"; margin: 0; padding: 0;";
  s += kPanelRules;
  s += AStyle;
  s += u"</style>";
  if (!Caption.empty()) s += u"<div class=\"caption\">" + Caption + u"</div>";
  CHtEditContextItem last = nullptr;
  for (const auto& item : FItems) {
    if (!Applicable(*item)) continue;
    // last holds the class rendered last, not the previous entry. With A, B, A and B not
    // applicable, A is written once, a repeat that Add could not foresee.
    if (last && item->ClassType() == last) continue;
    s += item->Render();
    last = item->ClassType();
  }
  return s;
}

// The handlers capture this, so the view must not deliver events after the panel is gone; the
// destructor deletes both kinds of view.
void THtEditContextPanel::Connect(THtPanel* View) {
  if (!View) return;
  View->OnElementClickEx = [this](TElement* S, THtMouseButton B, uint32_t Shift) {
    OnElementClick(S, B, Shift);
  };
  View->OnElementEnter = [this](TElement* S) { OnElementEnter(S); };
  View->OnElementExit = [this](TElement* S) { OnElementExit(S); };
}

void THtEditContextPanel::Show(int32_t X, int32_t Y, QObject* AOwner) {
  AutoHide = true;
  // The window is reused while it exists, so AOwner and Shadow count only on creation. If its
  // owner has deleted it, the QPointer is null and a new one is made.
  if (!FWindow) {
    QObject* owner = AOwner;
    if (!owner) owner = static_cast<QObject*>(FEditor.Component());
    // A drop-down belongs where its toolbar belongs: a window outside a modal
    // window would take no clicks.
    if (!owner && FParent && FParent->FOwner && FParent->FOwner->Window())
      owner = FParent->FOwner->Window()->parent();
    FWindow = new THtFloatWindow(owner, FConfig);
    FWindow->Shadow = Shadow;
    FWindow->AllowFocus = false;
    FWindow->HideOnLeave = false;
  }
  // The DPI is set before the width below is computed from it: Scale 1.5 gives 144, and a
  // DefaultWidth of 600 then becomes 900 pixels.
  FWindow->SetDPI(Round(Scale * 96));
  const THtFloatWindowAnimation animation =
      FParent ? THtFloatWindowAnimation::fwaSlideDown : THtFloatWindowAnimation::fwaNone;
  if (DefaultWidth != 0) {
    FWindow->SetAutosize(true);
    FWindow->Show(X, Y, Round(double(DefaultWidth) * FWindow->DPI() / 96), 0, Render(u""),
                  nullptr, animation);
  } else {
    FWindow->Show(X, Y, 0, 0, Render(u""), nullptr, animation);
  }
  FWindow->SetAlphaBlend(FParent ? Opacity : 100);
  // Starting values for UpdateState: until the pointer has come nearer, distances below 30 leave
  // the opacity alone.
  OffDistance = 1;
  LastDistance = 30;
  Connect(FWindow->Panel());
  // Has to come last: it does nothing unless the window is showing, and SelfElement needs the
  // document just rendered.
  UpdateItemsState();
}

void THtEditContextPanel::ShowOn(QWidget* AParent, TDock Align) {
  // Already docked: only the content is replaced, and AParent and Align are ignored.
  if (FOwnPanel) {
    FOwnPanel->SetHTML(Render(u""));
    return;
  }
  if (!AParent) return;
  auto* view = new THtPanel(AParent, FConfig);
  FOwnPanel = view;
  // Kept hidden until it is laid out and placed, so it does not appear at a provisional size or
  // position.
  view->hide();
  Connect(view);
  view->resize(AParent->width(), view->height());
  view->SetHTML(Render(u""));
  view->SetAutoHeight(true);
  if (THtDocument* d = view->Doc()) d->CalcSize(AParent->width(), 1);
  // Needs the view's height, hence after the layout: a 30 pixel view in a 600 pixel host goes to y
  // 570 at the bottom.
  view->move(0, Align == TDock::alBottom ? AParent->height() - view->height() : 0);
  // Clicking the toolbar then does not take the keyboard focus away from the widget being edited.
  view->setFocusPolicy(Qt::NoFocus);
  view->show();
}

// Acts on the floating window and the submenus; a docked view stays, and Showing keeps answering
// true for it.
void THtEditContextPanel::Hide() {
  if (FWindow) FWindow->Hide(true);
  HideSubmenus();
}

bool THtEditContextPanel::Showing() const {
  if (FOwnPanel) return true;
  return FWindow && FWindow->Showing();
}

bool THtEditContextPanel::SubmenuShown() const {
  return std::any_of(FItems.begin(), FItems.end(),
                     [](const auto& i) { return i->SubmenuShown(); });
}

void THtEditContextPanel::HideSubmenus() {
  for (const auto& i : FItems)
    if (i->Submenu()) i->HideSubmenu();
}

// Items raise FStateChanged through SetActive or Repaint while the loop runs, so it is cleared
// beforehand. The base item's UpdateState passes the call on to its submenu, which keeps its own
// flag and restyles its own document.
void THtEditContextPanel::UpdateItemsState() {
  if (!Showing()) return;
  // Most calls (a typed key) change no item: the document is restyled and
  // laid out again only when one did.
  FStateChanged = false;
  for (const auto& i : FItems)
    if (Applicable(*i)) i->UpdateState();
  if (!FStateChanged) return;
  FStateChanged = false;
  ++FRestyles;
  if (THtDocument* d = Document()) {
    d->RecalcStyles();
    d->Refresh();
  }
  if (THtPanel* p = Panel()) p->viewport()->update();
}

// Does nothing while a submenu is open, since the pointer may then be far from the toolbar but
// still in use.
void THtEditContextPanel::UpdateState(int32_t MouseX, int32_t MouseY, float EditorScale) {
  if (!Showing() || SubmenuShown() || !AutoHide || !FWindow || !FWindow->Form()) return;
  const QRect r = FWindow->Form()->frameGeometry();
  const int32_t left = r.x(), right = r.x() + r.width(), top = r.y(), bottom = r.y() + r.height();
  const int32_t dx = MouseX < left ? left - MouseX : (MouseX > right ? MouseX - right : 0);
  const int32_t dy = MouseY < top ? top - MouseY : (MouseY > bottom ? MouseY - bottom : 0);
  // The larger of the two axis distances, and 0 inside the frame: 30 pixels right and 10 below
  // counts as 30.
  const int32_t d = std::max(dx, dy);
  if (OffDistance == 0) OffDistance = d;
  // A new nearest approach is only recorded and leaves the opacity as it is; fading starts once
  // the pointer no longer gets nearer.
  if (d < LastDistance) {
    LastDistance = d;
    return;
  }
  OffDistance = std::min(OffDistance, d);
  const float scale = EditorScale > 0 ? EditorScale : 1.0f;
  // Loses 4 steps of opacity per pixel beyond OffDistance at editor scale 1. With OffDistance 1, a
  // distance of 40 gives 255 - 4 * 39 = 99, and 65 gives -1, clamped to 0, which hides the
  // toolbar.
  const int32_t alpha = std::clamp(255 - Round(4.0 * (d - OffDistance) / scale), 0, 255);
  FWindow->SetAlphaBlend(alpha);
  if (FWindow->AlphaBlend() == 0) Hide();
}

int32_t THtEditContextPanel::Height() const {
  THtDocument* d = Document();
  return d ? d->DocumentHeight : 0;
}

// The first item with a matching Id takes the click and ends the search. Its OnClick must not
// destroy this panel or change its items, because the panel goes on working afterwards.
void THtEditContextPanel::OnElementClick(TElement* Sender, THtMouseButton Button,
                                         uint32_t Shift) {
  if (!Sender) return;
  const String id = Sender->GetAttribute(u"id");
  if (!id.empty()) {
    for (const auto& item : FItems) {
      if (item->Id != id) continue;
      THtEditContextItem* target = item.get();
      // The target's own submenu is spared: were it closed here, ShowSubmenu would find it closed
      // and open it again instead of toggling it shut.
      for (const auto& other : FItems)
        if (other.get() != target && other->Submenu()) other->HideSubmenu();
      target->OnClick(Sender, Button, Shift);
      UpdateItemsState();
      return;
    }
  }
  for (const auto& item : FItems) item->OnAnyClick(Sender, Button, Shift);
  if (FParent) FParent->OnSubmenuClick(Sender, Button, Shift);
}

void THtEditContextPanel::OnElementEnter(TElement* Sender) {
  for (const auto& item : FItems) item->OnElementEnter(Sender);
  if (FParent) FParent->OnSubmenuElementEnter(Sender);
}

void THtEditContextPanel::OnElementExit(TElement* Sender) {
  for (const auto& item : FItems) item->OnElementExit(Sender);
  if (FParent) FParent->OnSubmenuElementExit(Sender);
}

// The callback, when set, overrides both views. With neither window nor docked view, the point
// comes back unchanged.
TPoint THtEditContextPanel::GetScreenPosition(TPoint P) const {
  if (OnGetScreenPosition) return OnGetScreenPosition(const_cast<THtEditContextPanel*>(this), P);
  if (FWindow && FWindow->Form()) return FWindow->ClienttoScreen(P);
  if (FOwnPanel) {
    const QPoint g = FOwnPanel->mapToGlobal(QPoint(P.X, P.Y));
    return {g.x(), g.y()};
  }
  return P;
}

// Feeds a pointer move in panel coordinates to the floating view as a synthetic mouse event
// without buttons, then passes it on to open submenus.
void THtEditContextPanel::TranslateMouseMove(uint32_t Shift, int32_t X, int32_t Y) {
  (void)Shift;
  if (FWindow && FWindow->Showing())
    if (THtPanel* p = FWindow->Panel()) {
      const QPointF local(X, Y);
      QMouseEvent move(QEvent::MouseMove, local, p->viewport()->mapToGlobal(local), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(p->viewport(), &move);
    }
  for (const auto& item : FItems) {
    if (!item->SubmenuShown()) continue;
    THtEditContextPanel* sub = item->Submenu();
    const THtFloatForm* mine = FWindow ? FWindow->Form() : nullptr;
    const THtFloatForm* theirs = sub->Window() ? sub->Window()->Form() : nullptr;
    // Both forms' origins re-express the same screen point: X 20 in a form at 100 is 30 in a
    // submenu at 90.
    if (mine && theirs)
      sub->TranslateMouseMove(Shift, X + (mine->x() - theirs->x()), Y + (mine->y() - theirs->y()));
    else if (theirs)
      sub->TranslateMouseMove(Shift, X + theirs->x(), Y + theirs->y());
  }
}

// Climbs to the top-level panel, which holds the table. The key is lowered before the lookup, so
// table names have to be lower case to be found.
String THtEditContextPanel::Translate(StringView Key) {
  if (FParent && FParent->FOwner) return FParent->FOwner->Translate(Key);
  if (!FTranslation) return String(Key);
  const THtXMLNode* entry = FTranslation->NodebyAttr(u"name", AsciiLower(Key));
  return entry ? entry->GetAttribute(u"value") : String(Key);
}

// Falls back to the text as a key of its own; when that is unknown too, Translate hands the text
// back and the caption stays as it was.
String THtEditContextPanel::LocalizeText(StringView Key, StringView Text) {
  if (Key.empty()) return {};
  String r = Translate(Key);
  if (r == Key) r = Translate(Text);
  return r;
}

void THtEditContextPanel::LocalizeForm(QWidget* F) {
  if (!F) return;
  auto key = [](const QObject* o) {
    return o->objectName().toStdU16String() + u"_caption";
  };
  for (QWidget* w : F->findChildren<QWidget*>()) {
    // This also skips an unnamed tab widget together with its tabs, even when the pages themselves
    // have names.
    if (w->objectName().isEmpty()) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      b->setText(QString::fromStdU16String(LocalizeText(key(b), b->text().toStdU16String())));
    else if (auto* l = qobject_cast<QLabel*>(w))
      l->setText(QString::fromStdU16String(LocalizeText(key(l), l->text().toStdU16String())));
    else if (auto* t = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i) {
        QWidget* page = t->widget(i);
        if (!page || page->objectName().isEmpty()) continue;
        t->setTabText(i, QString::fromStdU16String(
                             LocalizeText(key(page), t->tabText(i).toStdU16String())));
      }
  }
}

THtDocument* THtEditContextPanel::Document() const {
  THtPanel* p = Panel();
  return p ? p->Doc() : nullptr;
}

THtFloatWindow* THtEditContextPanel::Window() const {
  return FWindow.data();
}

// The floating window takes precedence when both exist; null before the first Show or ShowOn,
// which Document and Height allow for.
THtPanel* THtEditContextPanel::Panel() const {
  if (FWindow) return FWindow->Panel();
  return FOwnPanel.data();
}

}  // namespace ht
