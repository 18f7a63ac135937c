// The widgets behind hosted controls on the Qt binding.
//
// Form widgets: "edit" a QLineEdit ("transparentedit": one without frame and
// background, so that the element's own border and background show),
// "number" a QDoubleSpinBox, "date" a QDateEdit and "time" a QTimeEdit (their
// text follows the date and time patterns of the process FormatSettings),
// "combobox" a QComboBox, "listbox" a QListWidget, "memo" a QPlainTextEdit.
//
// Besides those, a hosted control can only be a class the host registered by
// name (THtQtControlClasses), with the Qt properties markup may set. Nothing
// else is ever created from markup.
//
// Every widget is made hidden as a child of the host widget and touched on the
// GUI thread only. The wrapper watches the widget through a QPointer: a widget
// that its parent freed first is not touched again. A widget the wrapper made
// goes with the wrapper; a widget found among the host's children by name is
// left alive where it is.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The whole bitmap class, which the headless binding beside the interface frees.
#include "canvas/drawing_objects.h"
#include "layout/document/binding.h"

namespace ht {

// Name comparison of hosted-control classes and their properties: lower case
// (A-Z), every "-" dropped.
String ControlNameKey(StringView Name);

// A class the host allows markup to create, with the properties markup may set.
struct THtQtControlClass {
  String Name;
  std::function<QWidget*(QWidget* Parent)> Factory;
  std::vector<String> AllowedProperties;
};

// The host's classes, by name (ignoring case and "-"); a later registration of
// a name replaces the earlier one.
class THtQtControlClasses {
 public:
  void Register(StringView Name, std::function<QWidget*(QWidget* Parent)> Factory,
                std::vector<String> AllowedProperties);
  void Unregister(StringView Name);
  // A copy of the class of that name; false when there is none.
  bool Find(StringView Name, THtQtControlClass& Class) const;

 private:
  mutable std::mutex FLock;
  std::vector<THtQtControlClass> FClasses;
};

// The widget kinds of the form elements.
enum class THtQtControlKind : uint8_t {
  ckEdit,
  ckNumber,
  ckDate,
  ckTime,
  ckComboBox,
  ckListBox,
  ckMemo,
  // A class the host registered.
  ckHostClass
};

class TQtControlNotifier;

class TQtHostedControl : public IHtHostedControl {
 public:
  // W becomes a watched hosted control; Owned: freed with the wrapper. Allowed:
  // the properties markup may set (host classes).
  TQtHostedControl(QWidget* W, THtQtControlKind Kind, bool Owned, std::vector<String> Allowed);
  ~TQtHostedControl() override;

  void SetBounds(const TRectF& R) override;
  TRectF Bounds() const override;
  void SetScale(float Value) override;
  void SetVisible(bool Value) override;
  // The widget's size hint.
  TPointF NaturalSize() const override;
  bool Visible() const override;
  void SetEnabled(bool Value) override;
  bool Enabled() const override;
  void SetReadOnly(bool Value) override;
  void SetFocus() override;
  bool Focused() const override;
  String Name() const override;
  void SetFont(StringView Family, float SizePx, bool Bold, bool Italic) override;
  bool HasFont() const override;
  int32_t FontPoints() const override;
  void SetFontPoints(int32_t Value) override;
  String GetValue() const override;
  void SetValue(StringView Value) override;
  void SetMaxLength(int32_t Value) override;
  void SetPlaceholder(StringView Value) override;
  void SetPassword(bool Value) override;
  void SetTransparent(bool Value) override;
  void SetScrollBars(bool Value) override;
  void SetRange(double Min, double Max, double Step, int32_t Digits) override;
  double Number() const override;
  void SetNumber(double Value) override;
  double DateTime() const override;
  void SetDateTime(double Value) override;
  void SetItems(const std::vector<String>& Items) override;
  int32_t ItemIndex() const override;
  void SetItemIndex(int32_t Value) override;
  void SetMultiSelect(bool Value) override;
  bool ItemSelected(int32_t Index) const override;
  void SetItemSelected(int32_t Index, bool Value) override;
  std::vector<String> PropertyNames() const override;
  bool SetProperty(StringView Name, StringView Value) override;
  String Property(StringView Name) const override;

  // The widget (nullptr once freed by its parent).
  QWidget* Widget() const { return FWidget; }
  THtQtControlKind Kind() const { return FKind; }
  bool Owned() const { return FOwned; }
  // Applies the date and time patterns of the process settings to a date or
  // time edit.
  void ApplyDateTimeFormat();

 private:
  friend class TQtControlNotifier;
  // Runs a copy of a notification unless the widget is being set from code.
  void Notify(const std::function<void()>& Fn);
  void Connect();
  // The allowed property of that name (ignoring case and "-"), or an invalid one.
  QMetaProperty FindProperty(StringView Name) const;

  QPointer<QWidget> FWidget;
  THtQtControlKind FKind;
  bool FOwned;
  std::vector<String> FAllowed;
  float FScale = 1;
  // Depth of setters from code (their signals are no user change).
  int FSetting = 0;
  TQtControlNotifier* FNotifier = nullptr;
  std::vector<QMetaObject::Connection> FConnections;
};

// The kind of a widget-kind name ("edit", "transparentedit", "number", "date",
// "time", "combobox", "listbox", "memo"; ignoring case); false for another name.
bool QtControlKindByName(StringView Name, THtQtControlKind& Kind, bool& Transparent);

// A hidden child of Host of that kind (nullptr without a widget application).
std::unique_ptr<TQtHostedControl> CreateQtFormControl(QWidget* Host, THtQtControlKind Kind,
                                                      bool Transparent);

// An instance of a host class, a hidden child of Host (nullptr when the
// factory gives none).
std::unique_ptr<TQtHostedControl> CreateQtClassControl(QWidget* Host,
                                                       const THtQtControlClass& Class);

// The first widget below Host whose object name is Name ignoring case (depth
// first: a child, then its children, then the next child), moved to Host when
// it lives further down; the wrapper does not own it. nullptr when none.
std::unique_ptr<TQtHostedControl> FindQtControl(QWidget* Host, StringView Name);

// The widget behind a hosted control of the Qt binding, or nullptr.
QWidget* QtControlWidget(IHtHostedControl* Control);

}  // namespace ht
