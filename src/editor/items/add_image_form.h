// TAddImageForm: the dialog of the editor's image button. It edits the
// picture under the caret or inserts one from a file or an address, inline,
// floated, embedded into the document or set as the background of an
// enclosing block. Its controls carry their names as objectName, so that the
// toolbar translates them (LocalizeForm) and tests fill them by name; it is
// run through the dialog service (ExecDialog).
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace ht {

class TAddImageForm : public QDialog {
 public:
  explicit TAddImageForm(QWidget* AOwner = nullptr);

  // The file filter of the open-file dialog (in Qt's notation).
  static constexpr char16_t kQtImageFilter[] =
      u"Images (*.jpg *.jpeg *.png *.bmp *.gif);;All Files (*)";

  QLabel* Label1;
  QLineEdit* FileNameEdit;
  QToolButton* SelectFileBtn;
  QLabel* Label2;
  QLineEdit* UrlEdit;
  QGroupBox* GroupBox1;
  QRadioButton* AlignInline;
  QRadioButton* AlignLeft;
  QRadioButton* AlignRight;
  QRadioButton* AlignBackground;
  QComboBox* ElementCombo;
  QCheckBox* EmbedBox;
  QLabel* Label3;
  QLabel* Label4;
  QSpinBox* WidthEdit;
  QSpinBox* HeightEdit;
  QPushButton* Button1;
  QPushButton* Button2;

  // ElementCombo shows exactly while AlignBackground is checked.
  void AlignClick();
  // Asks for a file (the dialog service's open-file dialog), starting at the
  // file field's name; a chosen one goes into the field.
  void SelectFileBtnClick();
};

}  // namespace ht
