/*
 * Puts Qt widgets behind one wrapper for values, items, fonts, focus and named properties, and
 * reports changes, focus and mouse events through callbacks. The creating functions and
 * FindQtControl return null off the GUI thread; a created widget belongs to its wrapper, a found
 * one does not. Setters that write values or items raise FSetting, and Notify drops callbacks
 * while it is above zero. The notifier is both event filter and signal context, and its Depth
 * counts running callbacks, so a wrapper destroyed from inside one leaves the deletions to the
 * event loop.
 */
#include "platform/qt/qt_hosted_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimeEdit>
#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "core/base/math.h"
#include "core/values/date_format.h"
#include "core/values/format_settings.h"
#include "platform/qt/qt_strings.h"

namespace ht {

namespace {

// Without an application, or with one that is not a QApplication, the cast gives null and the
// thread is not looked at. Widgets need a QApplication and may be used only on its thread.
bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
}

// A whole 32-bit number: an optional sign and decimal digits, nothing else.
bool ParseInt32(StringView T, int32_t& Value) {
  size_t i = 0;
  bool negative = false;
  if (i < T.size() && (T[i] == u'-' || T[i] == u'+')) negative = T[i++] == u'-';
  // An empty text or a lone sign is not a number.
  if (i >= T.size()) return false;
  int64_t v = 0;
  for (; i < T.size(); ++i) {
    if (T[i] < u'0' || T[i] > u'9') return false;
    v = v * 10 + (T[i] - u'0');
    // Stopping here keeps v from overflowing on long digit strings. The limit is one above the
    // largest positive value so that "-2147483648" gets through; the same digits without the minus
    // are refused after the loop.
    if (v > int64_t(2147483648)) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647 || v < -int64_t(2147483648)) return false;
  Value = int32_t(v);
  return true;
}

// A number with "." as decimal separator whatever the locale.
bool ParseFloat(StringView T, double& Value) {
  bool ok = false;
  const double v = ToQString(T).trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  Value = v;
  return true;
}

// Quotes a text for a Qt display format, doubling the quotes inside: o'clock becomes 'o''clock'.
// An empty text must give nothing, since two bare quotes would show as one quote character.
QString Literal(const QString& Text) {
  if (Text.isEmpty()) return QString();
  QString t = Text;
  t.replace(u'\'', QStringLiteral("''"));
  return u'\'' + t + u'\'';
}

// The run length of the letter at I (either case).
size_t RunLength(StringView P, size_t I) {
  // "Mm" counts as a run of two.
  const Char c = AsciiLowerChar(P[I]);
  size_t n = 1;
  while (I + n < P.size() && AsciiLowerChar(P[I + n]) == c) ++n;
  return n;
}

// W must be given in lower case, since only the characters of P are lowered.
bool StartsWithNoCase(StringView P, size_t I, StringView W) {
  if (I + W.size() > P.size()) return false;
  for (size_t k = 0; k < W.size(); ++k)
    if (AsciiLowerChar(P[I + k]) != W[k]) return false;
  return true;
}

// A date or time pattern of the FormatDateTime letters as a Qt display format.
QString QtDisplayFormat(StringView P, const FormatSettings& Fs, bool Time) {
  // The whole pattern is searched first because the hour letters usually stand before the marker:
  // in "h:nn am/pm" the choice between h and H is due before the marker is reached.
  bool twelve = false;
  for (size_t i = 0; i < P.size(); ++i)
    if (StartsWithNoCase(P, i, u"am/pm") || StartsWithNoCase(P, i, u"a/p") ||
        StartsWithNoCase(P, i, u"ampm"))
      twelve = true;
  // Literal characters gather in lit until the next field, so that neighbours share one pair of
  // quotes. Quoted one by one, a and b would give 'a''b', which Qt shows as a'b.
  QString out, lit;
  const auto flush = [&] {
    out += Literal(lit);
    lit.clear();
  };
  const auto put = [&](const QString& F) {
    flush();
    out += F;
  };
  size_t i = 0;
  while (i < P.size()) {
    const Char c = P[i];
    const Char lc = AsciiLowerChar(c);
    if (c == u'\'' || c == u'"') {
      // Quoted text ends at the same kind of quote that opened it; without a closing one, the rest
      // of the pattern is literal.
      size_t j = i + 1;
      while (j < P.size() && P[j] != c) ++j;
      lit += ToQString(P.substr(i + 1, j - i - 1));
      i = j < P.size() ? j + 1 : j;
      continue;
    }
    if (StartsWithNoCase(P, i, u"am/pm") || StartsWithNoCase(P, i, u"ampm")) {
      put(QStringLiteral("AP"));
      i += StartsWithNoCase(P, i, u"ampm") ? 4 : 5;
      continue;
    }
    if (StartsWithNoCase(P, i, u"a/p")) {
      put(QStringLiteral("AP"));
      i += 3;
      continue;
    }
    if (c == u'/') {
      lit += QChar(Fs.DateSeparator);
      ++i;
      continue;
    }
    if (c == u':') {
      lit += QChar(Fs.TimeSeparator);
      ++i;
      continue;
    }
    if (lc >= u'a' && lc <= u'z') {
      const size_t n = RunLength(P, i);
      const int k = int(n);
      // Qt tells months from minutes by case: m becomes M in a date pattern, while n and m both
      // become m in a time pattern. With "." as date separator, "d/m/yyyy" gives d'.'M'.'yyyy.
      if (!Time && lc == u'd' && n <= 4)
        put(QString(k, u'd'));
      else if (!Time && lc == u'm')
        put(QString(std::min(k, 4), u'M'));
      else if (!Time && lc == u'y')
        put(n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
      else if (Time && lc == u'h')
        put(QString(std::min(k, 2), twelve ? u'h' : u'H'));
      else if (Time && (lc == u'n' || lc == u'm'))
        put(QString(std::min(k, 2), u'm'));
      else if (Time && lc == u's')
        put(QString(std::min(k, 2), u's'));
      else if (Time && lc == u'z')
        put(n >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"));
      // The whole run is consumed even when no branch took it, so a letter without meaning in this
      // mode, such as h in a date pattern, shows nothing.
      i += n;
      continue;
    }
    lit += QChar(c);
    ++i;
  }
  flush();
  return out;
}

// Day zero of the date numbers: 1 is 1899-12-31 and 2 is 1900-01-01. DateTime and SetDateTime must
// count from the same day.
const QDate& DateBase() {
  static const QDate base(1899, 12, 30);
  return base;
}

// Time and date editors are told apart by their own classes, since both derive from QDateTimeEdit.
// A widget of no listed class becomes ckHostClass and is then handled through its "text" property.
THtQtControlKind KindOfWidget(QWidget* W) {
  if (qobject_cast<QLineEdit*>(W)) return THtQtControlKind::ckEdit;
  if (qobject_cast<QDoubleSpinBox*>(W)) return THtQtControlKind::ckNumber;
  if (qobject_cast<QTimeEdit*>(W)) return THtQtControlKind::ckTime;
  if (qobject_cast<QDateEdit*>(W)) return THtQtControlKind::ckDate;
  if (qobject_cast<QComboBox*>(W)) return THtQtControlKind::ckComboBox;
  if (qobject_cast<QListWidget*>(W)) return THtQtControlKind::ckListBox;
  if (qobject_cast<QPlainTextEdit*>(W)) return THtQtControlKind::ckMemo;
  return THtQtControlKind::ckHostClass;
}

// The character types count as integers too, so SetProperty and Property treat such values as
// numbers, not letters.
bool IsIntegerType(int Id) {
  switch (Id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Makes names comparable whatever their dashes and ASCII case: "Read-Only" and "readonly" both
// give "readonly". A name of dashes alone gives an empty key, which the lookups reject.
String ControlNameKey(StringView Name) {
  String k;
  k.reserve(Name.size());
  for (Char c : Name)
    if (c != u'-') k += AsciiLowerChar(c);
  return k;
}

// ---------------------------------------------------------------------------------
// THtQtControlClasses

void THtQtControlClasses::Register(StringView Name, std::function<QWidget*(QWidget*)> Factory,
                                   std::vector<String> AllowedProperties) {
  std::lock_guard<std::mutex> g(FLock);
  const String key = ControlNameKey(Name);
  // Names with the same key count as one class, so registering "my-grid" replaces an earlier
  // "MyGrid".
  std::erase_if(FClasses,
                [&key](const THtQtControlClass& C) { return ControlNameKey(C.Name) == key; });
  FClasses.push_back(
      THtQtControlClass{String(Name), std::move(Factory), std::move(AllowedProperties)});
}

// A description already copied out by Find is not affected.
void THtQtControlClasses::Unregister(StringView Name) {
  std::lock_guard<std::mutex> g(FLock);
  const String key = ControlNameKey(Name);
  std::erase_if(FClasses,
                [&key](const THtQtControlClass& C) { return ControlNameKey(C.Name) == key; });
}

// Copies the entry out under the lock, so the caller can run the factory after the lock is
// released. An entry with an empty factory counts as not found, and Class is left untouched when
// the result is false.
bool THtQtControlClasses::Find(StringView Name, THtQtControlClass& Class) const {
  std::lock_guard<std::mutex> g(FLock);
  const String key = ControlNameKey(Name);
  if (key.empty()) return false;
  for (const THtQtControlClass& c : FClasses)
    if (ControlNameKey(c.Name) == key && c.Factory) {
      Class = c;
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------------
// The notifier: focus, mouse moves and releases of one widget and its children.

class TQtControlNotifier : public QObject {
 public:
  explicit TQtControlNotifier(TQtHostedControl* AOwner) : Owner(AOwner) {}
  // Cleared when the wrapper goes; a notification in progress then leaves it alone.
  TQtHostedControl* Owner;
  // Notifications running (the wrapper may be freed by one of them).
  int Depth = 0;

  // Only watches: every path returns false, so the event goes on to the widget.
  bool eventFilter(QObject* Watched, QEvent* E) override {
    TQtHostedControl* o = Owner;
    if (!o || !o->FWidget) return false;
    const QEvent::Type t = E->type();
    if (t != QEvent::MouseMove && t != QEvent::MouseButtonRelease) return false;
    auto* w = qobject_cast<QWidget*>(Watched);
    if (!w) return false;
    if (t == QEvent::MouseMove) {
      // Copied because the callback may destroy the wrapper and its OnMouseMove with it. After the
      // call only the notifier's own Depth is touched.
      std::function<void(float, float)> fn = o->OnMouseMove;
      if (!fn) return false;
      const QPointF p = static_cast<QMouseEvent*>(E)->position();
      // A child reports positions relative to itself, so they are mapped to the hosted widget, in
      // whole pixels.
      const QPointF q = w == o->FWidget ? p : QPointF(w->mapTo(o->FWidget.data(), p.toPoint()));
      ++Depth;
      fn(float(q.x()), float(q.y()));
      --Depth;
    } else {
      std::function<void()> fn = o->OnMouseUp;
      if (!fn) return false;
      ++Depth;
      fn();
      --Depth;
    }
    return false;
  }
};

// ---------------------------------------------------------------------------------
// TQtHostedControl

TQtHostedControl::TQtHostedControl(QWidget* W, THtQtControlKind Kind, bool Owned,
                                   std::vector<String> Allowed)
    : FWidget(W), FKind(Kind), FOwned(Owned), FAllowed(std::move(Allowed)) {
  // Must exist before Connect, which uses it as the context of the connections.
  FNotifier = new TQtControlNotifier(this);
  if (W) {
    W->installEventFilter(FNotifier);
    // Inner widgets, such as the viewport of a list or the editor of a spin box, receive mouse
    // events themselves, so each child present now gets the filter as well.
    for (QWidget* c : W->findChildren<QWidget*>()) c->installEventFilter(FNotifier);
    if (Owned) {
      // Without tracking, Qt reports moves only while a button is held. A widget that is not owned
      // keeps its own setting.
      W->setMouseTracking(true);
      for (QWidget* c : W->findChildren<QWidget*>()) c->setMouseTracking(true);
    }
  }
  Connect();
}

TQtHostedControl::~TQtHostedControl() {
  // Done first because the handlers capture this, and the focus change caused further down would
  // otherwise call into a wrapper being destroyed.
  for (QMetaObject::Connection& c : FConnections) QObject::disconnect(c);
  // Read before the notifier can be deleted; it also decides how the widget goes.
  const bool busy = FNotifier->Depth > 0;
  FNotifier->Owner = nullptr;
  if (FWidget) {
    FWidget->removeEventFilter(FNotifier);
    for (QWidget* c : FWidget->findChildren<QWidget*>()) c->removeEventFilter(FNotifier);
  }
  // Inside one of its notifications the widget may still be at work: both go
  // once control is back in the event loop.
  if (busy)
    FNotifier->deleteLater();
  else
    delete FNotifier;
  if (FOwned && FWidget) {
    // Focus leaves without going on to another widget: hiding a focused
    // widget would move it to the next one and notify that one's handlers in
    // the middle of this teardown (the document may be going).
    QWidget* f = QApplication::focusWidget();
    // isAncestorOf does not count the widget itself, hence the separate comparison.
    if (f && (f == FWidget || FWidget->isAncestorOf(f))) f->clearFocus();
    FWidget->hide();
    if (busy)
      FWidget->deleteLater();
    else
      delete FWidget.data();
  }
}

void TQtHostedControl::Notify(const std::function<void()>& Fn) {
  // Changes made by the wrapper's own setters are not reported, only those that come from
  // elsewhere, such as the user.
  if (FSetting > 0 || !Fn) return;
  std::function<void()> copy = Fn;
  // Held in a local because the callback may delete this wrapper. The destructor then sees Depth
  // at 1 and only schedules the notifier's deletion, so the decrement after the call still reaches
  // a live object.
  TQtControlNotifier* n = FNotifier;
  ++n->Depth;
  copy();
  --n->Depth;
}

void TQtHostedControl::Connect() {
  QWidget* w = FWidget;
  if (!w) return;
  // With the notifier as context the connections end when it is deleted. As it can outlive the
  // wrapper until the event loop runs, the destructor also disconnects them itself.
  QObject* ctx = FNotifier;
  const auto change = [this] { Notify(OnChange); };
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // textEdited fires for user edits but not for setText. The other signals below fire for
    // changes made by code too, which is where FSetting matters.
    FConnections.push_back(QObject::connect(e, &QLineEdit::textEdited, ctx, change));
  } else if (auto* n = qobject_cast<QDoubleSpinBox*>(w)) {
    FConnections.push_back(QObject::connect(n, &QDoubleSpinBox::valueChanged, ctx, change));
  } else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
    FConnections.push_back(QObject::connect(d, &QDateTimeEdit::dateTimeChanged, ctx, change));
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    FConnections.push_back(QObject::connect(c, &QComboBox::currentIndexChanged, ctx, change));
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    FConnections.push_back(QObject::connect(l, &QListWidget::itemSelectionChanged, ctx, change));
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    FConnections.push_back(QObject::connect(m, &QPlainTextEdit::textChanged, ctx, change));
  } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) {
    // Reached by host class widgets such as check boxes; a button that is not checkable reports no
    // changes.
    FConnections.push_back(QObject::connect(b, &QAbstractButton::toggled, ctx, change));
  }
  // Focus entering or leaving the widget (or a child of it).
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    FConnections.push_back(
        QObject::connect(app, &QApplication::focusChanged, ctx, [this](QWidget* Old, QWidget* Now) {
          // The signal covers the whole application, so the old and new focus are compared with
          // this widget. A move between two of its children has both flags true and calls nothing.
          // Either pointer is null when focus comes from or goes to no widget of the application.
          QWidget* me = FWidget;
          if (!me) return;
          const bool was = Old && (Old == me || me->isAncestorOf(Old));
          const bool is = Now && (Now == me || me->isAncestorOf(Now));
          if (!was && is)
            Notify(OnEnter);
          else if (was && !is)
            Notify(OnExit);
        }));
}

void TQtHostedControl::SetBounds(const TRectF& R) {
  if (!FWidget) return;
  const TRect r = RectFRound(R);
  // A rectangle with its edges swapped gives a zero size, not a negative one.
  FWidget->setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
}

TRectF TQtHostedControl::Bounds() const {
  if (!FWidget) return TRectF{};
  const QRect g = FWidget->geometry();
  // The edges are computed as position plus size, because QRect::right() is one less: x 10 and
  // width 30 give 40 here, not 39.
  return TRectF{float(g.x()), float(g.y()), float(g.x() + g.width()), float(g.y() + g.height())};
}

void TQtHostedControl::SetScale(float Value) {
  // Written as a negated comparison so that NaN is refused as well.
  if (!(Value > 0) || !std::isfinite(Value) || Value == FScale) return;
  // Must be read while the old scale is still set. A 12 point font at scale 1 is read as 12 and
  // written back as 18 for scale 1.5; read after the change it would give 8, and the text would
  // not grow.
  const int32_t points = FontPoints();
  FScale = Value;
  // The widget's text follows the scale of the surface.
  if (points > 0) SetFontPoints(points);
}

TPointF TQtHostedControl::NaturalSize() const {
  if (!FWidget) return TPointF{0, 0};
  const QSize hint = FWidget->sizeHint();
  // Qt gives an invalid hint for a widget without a preferred size; callers get 0 by 0.
  if (!hint.isValid()) return TPointF{0, 0};
  return TPointF{float(hint.width()), float(hint.height())};
}

void TQtHostedControl::SetVisible(bool Value) {
  if (FWidget) FWidget->setVisible(Value);
}

bool TQtHostedControl::Visible() const {
  // Tells whether the widget itself was hidden, so it can be true while the host is not on screen.
  return FWidget && !FWidget->isHidden();
}

void TQtHostedControl::SetEnabled(bool Value) {
  if (FWidget) FWidget->setEnabled(Value);
}

bool TQtHostedControl::Enabled() const {
  // Also false while a parent is disabled, since Qt counts that in.
  return FWidget && FWidget->isEnabled();
}

void TQtHostedControl::SetReadOnly(bool Value) {
  QWidget* w = FWidget;
  // The spin box base class covers number, date and time editors. Kinds without a read-only mode
  // are left as they are.
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setReadOnly(Value);
  else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
    s->setReadOnly(Value);
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
    m->setReadOnly(Value);
}

void TQtHostedControl::SetFocus() {
  if (FWidget) FWidget->setFocus(Qt::OtherFocusReason);
}

bool TQtHostedControl::Focused() const {
  QWidget* me = FWidget;
  QWidget* f = QApplication::focusWidget();
  return me && f && (f == me || me->isAncestorOf(f));
}

String TQtHostedControl::Name() const {
  return FWidget ? FromQString(FWidget->objectName()) : String();
}

void TQtHostedControl::SetFont(StringView Family, float SizePx, bool Bold, bool Italic) {
  if (!FWidget) return;
  QFont f = FWidget->font();
  if (!Family.empty()) f.setFamily(ToQString(Family));
  // The size is scaled, rounded to whole pixels and kept within 1 to 4096: 13 at scale 1.25 is
  // 16.25 and becomes 16. Zero, a negative value or NaN keeps the current size, while bold and
  // italic are still written.
  if (SizePx > 0 && std::isfinite(SizePx))
    f.setPixelSize(int(std::clamp<double>(std::nearbyint(double(SizePx) * FScale), 1, 4096)));
  f.setBold(Bold);
  f.setItalic(Italic);
  FWidget->setFont(f);
}

bool TQtHostedControl::HasFont() const {
  return FWidget != nullptr;
}

int32_t TQtHostedControl::FontPoints() const {
  if (!FWidget) return 0;
  const QFont f = FWidget->font();
  // A QFont holds its size in points or in pixels and reports -1 for the other. Pixels are
  // converted at 96 per inch against 72 points: 32 pixels at scale 2 are 24 points, divided by the
  // scale 12.
  if (f.pointSizeF() > 0) return int32_t(RoundHalfEven(f.pointSizeF() / FScale));
  if (f.pixelSize() > 0) return int32_t(RoundHalfEven(f.pixelSize() * 72.0 / 96.0 / FScale));
  return 0;
}

void TQtHostedControl::SetFontPoints(int32_t Value) {
  if (!FWidget || Value <= 0) return;
  QFont f = FWidget->font();
  f.setPointSizeF(std::min(4096.0, double(Value) * FScale));
  FWidget->setFont(f);
}

String TQtHostedControl::GetValue() const {
  QWidget* w = FWidget;
  if (!w) return String();
  switch (FKind) {
    case THtQtControlKind::ckEdit:
      if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQString(e->text());
      break;
    // Always written with "." and all the decimals of the box: 2.5 with two decimals gives "2.50".
    case THtQtControlKind::ckNumber:
      if (auto* n = qobject_cast<QDoubleSpinBox*>(w))
        return FromQString(QString::number(n->value(), 'f', n->decimals()));
      break;
    case THtQtControlKind::ckDate:
      return DateToStr(DateTime());
    case THtQtControlKind::ckTime:
      return TimeToStr(DateTime());
    case THtQtControlKind::ckComboBox:
      if (auto* c = qobject_cast<QComboBox*>(w)) return FromQString(c->currentText());
      break;
    // The current item can be unselected, so both states are checked; otherwise the value is
    // empty.
    case THtQtControlKind::ckListBox:
      if (auto* l = qobject_cast<QListWidget*>(w))
        if (QListWidgetItem* i = l->currentItem(); i && i->isSelected())
          return FromQString(i->text());
      break;
    case THtQtControlKind::ckMemo:
      if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return FromQString(m->toPlainText());
      break;
    case THtQtControlKind::ckHostClass: {
      const QVariant v = w->property("text");
      if (v.isValid()) return FromQString(v.toString());
      break;
    }
  }
  return String();
}

void TQtHostedControl::SetValue(StringView Value) {
  QWidget* w = FWidget;
  if (!w) return;
  ++FSetting;
  // Lowers the counter on every way out, exceptions included. It is a counter and not a flag
  // because SetNumber and SetDateTime raise it again inside this call.
  struct TDone {
    int& N;
    ~TDone() { --N; }
  } done{FSetting};
  switch (FKind) {
    case THtQtControlKind::ckEdit:
      if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(ToQString(Value));
      break;
    case THtQtControlKind::ckNumber: {
      double v = 0;
      String t(Value);
      // A "." is tried first, then the decimal separator of the settings: where that is a comma,
      // "3,5" fails at first and is read as 3.5 the second time. Text that fails both times leaves
      // the number as it was.
      if (!ParseFloat(t, v)) {
        std::replace(t.begin(), t.end(), DefaultFormatSettings().DecimalSeparator, u'.');
        if (!ParseFloat(t, v)) break;
      }
      SetNumber(v);
      break;
    }
    case THtQtControlKind::ckDate:
    case THtQtControlKind::ckTime: {
      TDateTime v = 0;
      // Text that cannot be parsed leaves the current date or time in place.
      if (FKind == THtQtControlKind::ckDate ? TryStrToDate(Value, v) : TryStrToTime(Value, v))
        SetDateTime(v);
      break;
    }
    case THtQtControlKind::ckComboBox:
      // A text not in the list gives index -1, which clears the choice.
      if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(c->findText(ToQString(Value)));
      break;
    case THtQtControlKind::ckListBox:
      if (auto* l = qobject_cast<QListWidget*>(w)) {
        const QList<QListWidgetItem*> found = l->findItems(ToQString(Value), Qt::MatchExactly);
        // Of several equal items the first is taken; with no match the current row is cleared.
        l->setCurrentRow(found.isEmpty() ? -1 : l->row(found.first()));
      }
      break;
    case THtQtControlKind::ckMemo:
      if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setPlainText(ToQString(Value));
      break;
    case THtQtControlKind::ckHostClass:
      // Checked first because setProperty with an unknown name would add a dynamic property to the
      // widget.
      if (w->property("text").isValid()) w->setProperty("text", ToQString(Value));
      break;
  }
}

void TQtHostedControl::SetMaxLength(int32_t Value) {
  // 32767 is the default limit of QLineEdit, so zero or a negative value restores it.
  if (auto* e = qobject_cast<QLineEdit*>(FWidget.data()))
    e->setMaxLength(Value > 0 ? Value : 32767);
}

void TQtHostedControl::SetPlaceholder(StringView Value) {
  if (auto* e = qobject_cast<QLineEdit*>(FWidget.data()))
    e->setPlaceholderText(ToQString(Value));
  else if (auto* m = qobject_cast<QPlainTextEdit*>(FWidget.data()))
    m->setPlaceholderText(ToQString(Value));
}

void TQtHostedControl::SetPassword(bool Value) {
  if (auto* e = qobject_cast<QLineEdit*>(FWidget.data()))
    e->setEchoMode(Value ? QLineEdit::Password : QLineEdit::Normal);
}

void TQtHostedControl::SetTransparent(bool Value) {
  auto* e = qobject_cast<QLineEdit*>(FWidget.data());
  if (!e) return;
  e->setFrame(!Value);
  QPalette p = e->palette();
  // Turning transparency off takes the background brush from the application's palette for this
  // widget, not from a saved copy.
  p.setBrush(QPalette::Base,
             Value ? QBrush(Qt::transparent) : QApplication::palette(e).brush(QPalette::Base));
  e->setPalette(p);
  e->setAutoFillBackground(false);
}

void TQtHostedControl::SetScrollBars(bool Value) {
  if (auto* m = qobject_cast<QPlainTextEdit*>(FWidget.data())) {
    const Qt::ScrollBarPolicy p = Value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    m->setVerticalScrollBarPolicy(p);
    m->setHorizontalScrollBarPolicy(p);
  }
}

void TQtHostedControl::SetRange(double Min, double Max, double Step, int32_t Digits) {
  auto* n = qobject_cast<QDoubleSpinBox*>(FWidget.data());
  if (!n || !std::isfinite(Min) || !std::isfinite(Max)) return;
  // Narrowing the range can move the current value into it and emit valueChanged, which must not
  // pass for a user's change.
  ++FSetting;
  // Set before the range because the spin box rounds its limits to the decimals in force.
  n->setDecimals(std::clamp(Digits, 0, 10));
  // Limits given in the wrong order are swapped.
  n->setRange(std::min(Min, Max), std::max(Min, Max));
  n->setSingleStep(std::isfinite(Step) && Step > 0 ? Step : 1.0);
  --FSetting;
}

double TQtHostedControl::Number() const {
  auto* n = qobject_cast<QDoubleSpinBox*>(FWidget.data());
  return n ? n->value() : 0;
}

void TQtHostedControl::SetNumber(double Value) {
  auto* n = qobject_cast<QDoubleSpinBox*>(FWidget.data());
  if (!n || !std::isfinite(Value)) return;
  ++FSetting;
  // The box itself limits the number to its range and rounds it to its decimals.
  n->setValue(Value);
  --FSetting;
}

// A time is the fraction of a day, so 06:00 gives 21600000 / 86400000 = 0.25. A date is the whole
// number of days since DateBase.
double TQtHostedControl::DateTime() const {
  auto* d = qobject_cast<QDateTimeEdit*>(FWidget.data());
  if (!d) return 0;
  if (FKind == THtQtControlKind::ckTime) return d->time().msecsSinceStartOfDay() / 86400000.0;
  return double(DateBase().daysTo(d->date()));
}

void TQtHostedControl::SetDateTime(double Value) {
  auto* d = qobject_cast<QDateTimeEdit*>(FWidget.data());
  // The limit of three million days, some 8200 years either way, also keeps the conversion to
  // whole days in range.
  if (!d || !std::isfinite(Value) || std::fabs(Value) > 3e6) return;
  ++FSetting;
  const double days = std::trunc(Value);
  if (FKind == THtQtControlKind::ckTime) {
    // Only the fraction counts, without its sign: 1.75 gives 64800000 ms, which is 18:00, and
    // -1.25 gives 06:00. The clamp covers a fraction that rounds up to a full day, which is no
    // valid time of day.
    const double ms = std::nearbyint(std::fabs(Value - days) * 86400000.0);
    d->setTime(QTime::fromMSecsSinceStartOfDay(int(std::clamp(ms, 0.0, 86399999.0))));
  } else {
    d->setDate(DateBase().addDays(qint64(days)));
  }
  --FSetting;
}

void TQtHostedControl::ApplyDateTimeFormat() {
  auto* d = qobject_cast<QDateTimeEdit*>(FWidget.data());
  if (!d) return;
  // The settings are read at the time of the call, so a later change to them shows only after
  // calling this again.
  const FormatSettings& fs = DefaultFormatSettings();
  if (FKind == THtQtControlKind::ckTime)
    d->setDisplayFormat(QtDisplayFormat(fs.LongTimeFormat, fs, true));
  else
    d->setDisplayFormat(QtDisplayFormat(fs.ShortDateFormat, fs, false));
}

void TQtHostedControl::SetItems(const std::vector<String>& Items) {
  QStringList l;
  for (const String& s : Items) l << ToQString(s);
  ++FSetting;
  if (auto* c = qobject_cast<QComboBox*>(FWidget.data())) {
    c->clear();
    c->addItems(l);
    // Adding items to an empty combo box makes Qt select the first one, so the choice is cleared
    // again.
    c->setCurrentIndex(-1);
  } else if (auto* b = qobject_cast<QListWidget*>(FWidget.data())) {
    b->clear();
    b->addItems(l);
  }
  --FSetting;
}

int32_t TQtHostedControl::ItemIndex() const {
  if (auto* c = qobject_cast<QComboBox*>(FWidget.data())) return c->currentIndex();
  if (auto* b = qobject_cast<QListWidget*>(FWidget.data())) {
    QListWidgetItem* i = b->currentItem();
    // In a list the current row may not be selected; that counts as no choice.
    return i && i->isSelected() ? b->row(i) : -1;
  }
  return -1;
}

void TQtHostedControl::SetItemIndex(int32_t Value) {
  ++FSetting;
  if (auto* c = qobject_cast<QComboBox*>(FWidget.data())) {
    c->setCurrentIndex(Value >= 0 && Value < c->count() ? Value : -1);
  } else if (auto* b = qobject_cast<QListWidget*>(FWidget.data())) {
    if (Value >= 0 && Value < b->count()) {
      // ClearAndSelect leaves exactly this row selected, even when the list allows several.
      b->setCurrentRow(Value, QItemSelectionModel::ClearAndSelect);
    } else {
      // Clears both the selection and the current row, so that ItemIndex and GetValue find nothing
      // afterwards.
      b->clearSelection();
      b->setCurrentRow(-1);
    }
  }
  --FSetting;
}

void TQtHostedControl::SetMultiSelect(bool Value) {
  if (auto* b = qobject_cast<QListWidget*>(FWidget.data()))
    b->setSelectionMode(Value ? QAbstractItemView::MultiSelection
                              : QAbstractItemView::SingleSelection);
}

bool TQtHostedControl::ItemSelected(int32_t Index) const {
  if (auto* b = qobject_cast<QListWidget*>(FWidget.data())) {
    QListWidgetItem* i = Index >= 0 && Index < b->count() ? b->item(Index) : nullptr;
    return i && i->isSelected();
  }
  // Controls other than lists have at most one chosen item, so the index is compared with it.
  return Index >= 0 && Index == ItemIndex();
}

void TQtHostedControl::SetItemSelected(int32_t Index, bool Value) {
  if (auto* b = qobject_cast<QListWidget*>(FWidget.data())) {
    if (Index < 0 || Index >= b->count()) return;
    ++FSetting;
    // Affects this row alone in a multi-selection list; in a single-selection list, selecting it
    // releases the other one.
    b->item(Index)->setSelected(Value);
    --FSetting;
  } else if (Value) {
    // For a combo box only selecting has an effect; Value false changes nothing.
    SetItemIndex(Index);
  }
}

QMetaProperty TQtHostedControl::FindProperty(StringView Name) const {
  QWidget* w = FWidget;
  const String key = ControlNameKey(Name);
  if (!w || key.empty()) return QMetaProperty();
  // A property must be on the allowed list before the widget is asked for it. Form controls and
  // found widgets are created with an empty list, so none of their properties can be reached by
  // name.
  bool allowed = false;
  for (const String& a : FAllowed)
    if (ControlNameKey(a) == key) allowed = true;
  if (!allowed) return QMetaProperty();
  const QMetaObject* mo = w->metaObject();
  // The count includes inherited properties. The comparison uses the key, so "read-only" finds
  // readOnly.
  for (int i = 0; i < mo->propertyCount(); ++i) {
    const QMetaProperty p = mo->property(i);
    if (ControlNameKey(FromQString(QString::fromLatin1(p.name()))) == key) return p;
  }
  return QMetaProperty();
}

// Lists the allowed names that the widget really has, spelled as they were registered.
std::vector<String> TQtHostedControl::PropertyNames() const {
  std::vector<String> names;
  for (const String& a : FAllowed)
    if (FindProperty(a).isValid()) names.push_back(a);
  return names;
}

bool TQtHostedControl::SetProperty(StringView Name, StringView Value) {
  QWidget* w = FWidget;
  QMetaProperty p = FindProperty(Name);
  // False for a name that is not allowed or unknown, and for a property that cannot be written.
  if (!w || !p.isValid() || !p.isWritable()) return false;
  ++FSetting;
  struct TDone {
    int& N;
    ~TDone() { --N; }
  } done{FSetting};
  const int id = p.metaType().id();
  if (p.isEnumType()) {
    const QMetaEnum e = p.enumerator();
    // Enum keys are compared without dashes or case, so "align-left" matches AlignLeft. The
    // numeric value is written first, and the key's name is tried if that is refused.
    const String key = ControlNameKey(Value);
    for (int i = 0; i < e.keyCount(); ++i)
      if (ControlNameKey(FromQString(QString::fromLatin1(e.key(i)))) == key)
        return p.write(w, QVariant(e.value(i))) ||
               p.write(w, QVariant(QString::fromLatin1(e.key(i))));
    return false;
  }
  if (id == QMetaType::Bool) {
    const String key = ControlNameKey(Value);
    // Only the two words count; "1" or "yes" is refused and leaves the property unchanged.
    if (key != u"true" && key != u"false") return false;
    return p.write(w, QVariant(key == u"true"));
  }
  if (IsIntegerType(id)) {
    int32_t v = 0;
    if (!ParseInt32(Value, v)) return false;
    QVariant var(v);
    // The parsed number is converted to the property's exact type before writing, and a failed
    // conversion makes the call return false.
    return var.convert(p.metaType()) && p.write(w, var);
  }
  if (id == QMetaType::Double || id == QMetaType::Float) {
    double v = 0;
    if (!ParseFloat(Value, v)) return false;
    QVariant var(v);
    return var.convert(p.metaType()) && p.write(w, var);
  }
  // Any other type is offered the text; Qt converts it if it can, and write returns false if not.
  return p.write(w, QVariant(ToQString(Value)));
}

String TQtHostedControl::Property(StringView Name) const {
  QWidget* w = FWidget;
  const QMetaProperty p = FindProperty(Name);
  if (!w || !p.isValid() || !p.isReadable()) return String();
  const QVariant v = p.read(w);
  const int id = p.metaType().id();
  if (p.isEnumType()) {
    const QMetaEnum e = p.enumerator();
    const int i = v.toInt();
    // A flag value can combine several keys, which Qt joins with "|". A value with no key is
    // returned as its number.
    const QByteArray k = e.isFlag() ? e.valueToKeys(i) : QByteArray(e.valueToKey(i));
    return k.isEmpty() ? FromQString(QString::number(i)) : FromQString(QString::fromLatin1(k));
  }
  if (id == QMetaType::Bool) return v.toBool() ? u"true" : u"false";
  if (IsIntegerType(id)) return FromQString(QString::number(v.toLongLong()));
  // Uses the fewest digits that read back as the same double, so 0.1 gives "0.1".
  if (id == QMetaType::Double || id == QMetaType::Float)
    return FromQString(QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
  return FromQString(v.toString());
}

// ---------------------------------------------------------------------------------
// Making and finding widgets

bool QtControlKindByName(StringView Name, THtQtControlKind& Kind, bool& Transparent) {
  // Only case is ignored here; unlike in ControlNameKey, dashes count, so "combo-box" is not
  // recognised. For an unknown name Kind keeps its value, while Transparent is still reset.
  const String n = AsciiLower(Name);
  Transparent = false;
  if (n == u"edit") {
    Kind = THtQtControlKind::ckEdit;
  } else if (n == u"transparentedit") {
    Kind = THtQtControlKind::ckEdit;
    Transparent = true;
  } else if (n == u"number") {
    Kind = THtQtControlKind::ckNumber;
  } else if (n == u"date") {
    Kind = THtQtControlKind::ckDate;
  } else if (n == u"time") {
    Kind = THtQtControlKind::ckTime;
  } else if (n == u"combobox") {
    Kind = THtQtControlKind::ckComboBox;
  } else if (n == u"listbox") {
    Kind = THtQtControlKind::ckListBox;
  } else if (n == u"memo") {
    Kind = THtQtControlKind::ckMemo;
  } else {
    return false;
  }
  return true;
}

std::unique_ptr<TQtHostedControl> CreateQtFormControl(QWidget* Host, THtQtControlKind Kind,
                                                      bool Transparent) {
  if (!Host || !OnGuiThread()) return nullptr;
  QWidget* w = nullptr;
  switch (Kind) {
    case THtQtControlKind::ckEdit:
      w = new QLineEdit(Host);
      break;
    case THtQtControlKind::ckNumber: {
      auto* n = new QDoubleSpinBox(Host);
      // Numbers read and show "." whatever the locale, without group separators.
      QLocale c = QLocale::c();
      c.setNumberOptions(QLocale::OmitGroupSeparator);
      n->setLocale(c);
      // Starting limits, in force until SetRange is called.
      n->setDecimals(2);
      n->setRange(0, 1000);
      w = n;
      break;
    }
    case THtQtControlKind::ckDate:
      w = new QDateEdit(Host);
      break;
    case THtQtControlKind::ckTime:
      w = new QTimeEdit(Host);
      break;
    case THtQtControlKind::ckComboBox:
      w = new QComboBox(Host);
      break;
    case THtQtControlKind::ckListBox:
      w = new QListWidget(Host);
      break;
    case THtQtControlKind::ckMemo:
      w = new QPlainTextEdit(Host);
      break;
    case THtQtControlKind::ckHostClass:
      // This kind has no built-in widget; it is made from a registered factory by
      // CreateQtClassControl.
      return nullptr;
  }
  // Hidden explicitly, since Qt would otherwise show the child together with its host. It stays so
  // until SetVisible(true).
  w->hide();
  auto c = std::make_unique<TQtHostedControl>(w, Kind, true, std::vector<String>{});
  if (Kind == THtQtControlKind::ckDate || Kind == THtQtControlKind::ckTime)
    c->ApplyDateTimeFormat();
  if (Transparent) c->SetTransparent(true);
  return c;
}

std::unique_ptr<TQtHostedControl> CreateQtClassControl(QWidget* Host,
                                                       const THtQtControlClass& Class) {
  if (!Host || !Class.Factory || !OnGuiThread()) return nullptr;
  QWidget* w = Class.Factory(Host);
  if (!w) return nullptr;
  // The factory may ignore the parent it was given. The widget must be a child of Host, because
  // SetBounds places it in its parent's coordinates.
  if (w->parentWidget() != Host) w->setParent(Host);
  w->hide();
  const QSize hint = w->sizeHint();
  if (hint.isValid()) w->resize(hint);
  // The kind follows the widget actually made, so a factory returning a QLineEdit gets the edit
  // behaviour for values and read-only state.
  return std::make_unique<TQtHostedControl>(w, KindOfWidget(w), true, Class.AllowedProperties);
}

std::unique_ptr<TQtHostedControl> FindQtControl(QWidget* Host, StringView Name) {
  if (!Host || Name.empty() || !OnGuiThread()) return nullptr;
  const QString name = ToQString(Name);
  // Depth first, without recursion (a child, then its children, then the next).
  std::vector<QWidget*> work;
  const auto pushChildren = [&work](QWidget* W) {
    // Pushed in reverse because the stack returns the last one first: children A and B are pushed
    // as B, A, so A and everything below it is visited before B. Child windows are skipped along
    // with their contents.
    const QObjectList& kids = W->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (auto* k = qobject_cast<QWidget*>(*it); k && !k->isWindow()) work.push_back(k);
  };
  pushChildren(Host);
  while (!work.empty()) {
    QWidget* w = work.back();
    work.pop_back();
    // Case is ignored, and the first match in this order wins when names repeat.
    if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) {
      if (w->parentWidget() != Host) {
        // Read before setParent, which hides the widget; one that was shown is shown again
        // afterwards.
        const bool hidden = w->isHidden();
        w->setParent(Host);
        if (!hidden) w->show();
      }
      // Not owned, so destroying the wrapper leaves the widget in place under Host.
      return std::make_unique<TQtHostedControl>(w, KindOfWidget(w), false, std::vector<String>{});
    }
    pushChildren(w);
  }
  return nullptr;
}

QWidget* QtControlWidget(IHtHostedControl* Control) {
  // Null, or a control of another implementation, gives null.
  auto* c = dynamic_cast<TQtHostedControl*>(Control);
  return c ? c->Widget() : nullptr;
}

}  // namespace ht
