/*
 * Builds a fixed-size dialog that collects a picture's file name or address, its alignment, its
 * size and an embed choice, and leaves the answers in its widgets for the caller to read. The
 * constructor places the controls by hand and connects them last, so the two handlers run only
 * when the widgets they use exist. OK and Cancel go straight to accept and reject; nothing here
 * checks the entries or inserts a picture.
 */
#include "editor/items/add_image_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "controls/toolbars/dialog_service.h"

namespace ht {

namespace {

// Names and places W, then returns it so that creation and field assignment fit one statement. The
// given size counts only if both Width and Height are positive; otherwise the widget takes its
// natural size, which suits labels and radio buttons.
template <class T>
T* Named(T* W, const char* Name, int X, int Y, int Width = 0, int Height = 0) {
  W->setObjectName(QString::fromLatin1(Name));
  if (Width > 0 && Height > 0)
    W->setGeometry(X, Y, Width, Height);
  else {
    W->adjustSize();
    W->move(X, Y);
  }
  return W;
}

QString Q(StringView S) {
  return QString::fromUtf16(S.data(), qsizetype(S.size()));
}

}  // namespace

TAddImageForm::TAddImageForm(QWidget* AOwner) : QDialog(AOwner) {
  setObjectName(QStringLiteral("AddImageForm"));
  setWindowTitle(QStringLiteral("Add Image"));
  setFixedSize(562, 367);
  Label1 = Named(new QLabel(QStringLiteral("File"), this), "Label1", 21, 18);
  FileNameEdit = Named(new QLineEdit(this), "FileNameEdit", 21, 42, 481, 22);
  SelectFileBtn = Named(new QToolButton(this), "SelectFileBtn", 505, 42, 33, 22);
  SelectFileBtn->setText(QStringLiteral(". . ."));
  Label2 = Named(new QLabel(QStringLiteral("or URL"), this), "Label2", 21, 82);
  UrlEdit = Named(new QLineEdit(this), "UrlEdit", 21, 106, 513, 22);
  GroupBox1 = Named(new QGroupBox(QStringLiteral("Align"), this), "GroupBox1", 21, 154, 225, 169);
  AlignInline = Named(new QRadioButton(QStringLiteral("Inline"), GroupBox1), "AlignInline", 24, 32);
  // Checked before the toggled connections below, since AlignClick would otherwise run while
  // ElementCombo is not yet created.
  AlignInline->setChecked(true);
  AlignLeft = Named(new QRadioButton(QStringLiteral("Left"), GroupBox1), "AlignLeft", 24, 56);
  AlignRight = Named(new QRadioButton(QStringLiteral("Right"), GroupBox1), "AlignRight", 24, 80);
  AlignBackground = Named(new QRadioButton(QStringLiteral("Set as background"), GroupBox1),
                          "AlignBackground", 24, 104);
  ElementCombo = Named(new QComboBox(GroupBox1), "ElementCombo", 64, 128, 113, 22);
  ElementCombo->setVisible(false);
  EmbedBox = Named(new QCheckBox(QStringLiteral("Embed image into document"), this), "EmbedBox",
                   293, 162, 217, 19);
  Label3 = Named(new QLabel(QStringLiteral("Width, px"), this), "Label3", 293, 202);
  Label4 = Named(new QLabel(QStringLiteral("Height, px"), this), "Label4", 293, 250);
  WidthEdit = Named(new QSpinBox(this), "WidthEdit", 373, 194, 100, 22);
  HeightEdit = Named(new QSpinBox(this), "HeightEdit", 373, 242, 100, 22);
  // Pixel sizes: zero (not written) up to a large picture.
  for (QSpinBox* s : {WidthEdit, HeightEdit}) s->setRange(0, 100000);
  Button1 = Named(new QPushButton(QStringLiteral("OK"), this), "Button1", 357, 330, 80, 25);
  Button1->setDefault(true);
  Button2 = Named(new QPushButton(QStringLiteral("Cancel"), this), "Button2", 453, 330, 80, 25);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // One switch emits toggled twice, for the button going off and the one coming on. AlignClick
  // ignores the argument and reads AlignBackground itself, so the last call leaves the combo
  // right.
  for (QRadioButton* r : {AlignInline, AlignLeft, AlignRight, AlignBackground})
    connect(r, &QRadioButton::toggled, this, [this](bool) { AlignClick(); });
  connect(SelectFileBtn, &QToolButton::clicked, this, [this] { SelectFileBtnClick(); });
  // Each call links one pair, so the order of the calls matters. The address field precedes the
  // file field although it sits below it.
  QWidget::setTabOrder(UrlEdit, FileNameEdit);
  QWidget::setTabOrder(FileNameEdit, AlignInline);
  QWidget::setTabOrder(AlignInline, EmbedBox);
  QWidget::setTabOrder(EmbedBox, WidthEdit);
  QWidget::setTabOrder(WidthEdit, HeightEdit);
  QWidget::setTabOrder(HeightEdit, Button1);
  QWidget::setTabOrder(Button1, Button2);
}

void TAddImageForm::AlignClick() {
  ElementCombo->setVisible(AlignBackground->isChecked());
}

void TAddImageForm::SelectFileBtnClick() {
  const QString current = FileNameEdit->text();
  String name(reinterpret_cast<const char16_t*>(current.utf16()), size_t(current.size()));
  const QString title = windowTitle();
  const String caption(reinterpret_cast<const char16_t*>(title.utf16()), size_t(title.size()));
  // name goes in as the starting file and comes back as the chosen one; on false the field keeps
  // its text.
  if (DialogService().OpenFile(caption, kQtImageFilter, name)) FileNameEdit->setText(Q(name));
}

}  // namespace ht
