// The picture items: the placement buttons and their applicability, and the
// image button's dialog (TAddImageForm) scripted through the dialog service.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <cstdlib>

#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "editor/items/add_image_form.h"
#include "editor/items/edit_items.h"
#include "editor/items/edit_items_images.h"
#include "insert_items_fixture.h"
#include "layout/replaced/image_element.h"
#include "test_util.h"

namespace httest {
namespace {

using namespace ht;

using ImageItems = InsertItems;

TEST(AddImageSource, FilesAndAddresses) {
  struct Case {
    const char16_t* File;
    const char16_t* Url;
    const char16_t* Source;
  };
  const Case cases[] = {
      {u"", u"example.org/x.png", u"http://example.org/x.png"},
      {u"", u"HTTPS://a", u"HTTPS://a"},
      {u"", u"Http://b", u"Http://b"},
      {u"", u"ftp://c", u"http://ftp://c"},
      {u"/tmp/a b.png", u"", u"file:///tmp/a%20b.png"},
      {u"/tmp/x\\y.png", u"", u"file:///tmp/x/y.png"},
      {u"FILE:///c/a b.png", u"", u"FILE:///c/a b.png"},
      {u"/tmp/x.png", u"http://ignored", u"file:///tmp/x.png"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StringToUtf8(AddImageSource(c.File, c.Url)), StringToUtf8(c.Source))
        << StringToUtf8(c.File) << StringToUtf8(c.Url);
}

TEST(AddImageForm, ControlsCarryTheirNames) {
  // Qt needs an application object before any widget is built, hence this call ahead of the form.
  EditorApp();
  TAddImageForm f;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Add Image"));
  EXPECT_EQ(f.size(), QSize(562, 367));
  // findChild matches the Qt object name, not the C++ member, so dropping or changing an object
  // name fails here even though the member still compiles.
  for (const char* name :
       {"Label1", "FileNameEdit", "SelectFileBtn", "Label2", "UrlEdit", "GroupBox1", "AlignInline",
        "AlignLeft", "AlignRight", "AlignBackground", "ElementCombo", "EmbedBox", "Label3",
        "Label4", "WidthEdit", "HeightEdit", "Button1", "Button2"})
    EXPECT_NE(f.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  EXPECT_TRUE(f.AlignInline->isChecked());
  EXPECT_FALSE(f.EmbedBox->isChecked());
  EXPECT_EQ(f.EmbedBox->text(), QStringLiteral("Embed image into document"));
  // The form is never shown, so isVisible() would be false for every control; isHidden() tells
  // whether the combo itself was hidden.
  EXPECT_TRUE(f.ElementCombo->isHidden());
  f.AlignBackground->setChecked(true);
  EXPECT_FALSE(f.ElementCombo->isHidden());
  // The alignment radio buttons exclude each other: checking this one unchecks AlignBackground,
  // which has to hide the combo again.
  f.AlignLeft->setChecked(true);
  EXPECT_TRUE(f.ElementCombo->isHidden());
}

TEST_F(ImageItems, PicturesShowThePlacementButtonsAndHideTextItems) {
  const THtEditorRef ref = QtEditorRef(Ed.get());
  struct Case {
    const char* Html;
    bool Image, Text;
  };
  // An svg counts as a picture just as an img does. The image element gets neither the picture
  // buttons nor the text items.
  const Case cases[] = {
      {"<p>a<img id=\"m\" width=\"10\" height=\"10\">b</p>", true, false},
      {"<p>a<svg id=\"m\" width=\"10\" height=\"10\"></svg>b</p>", true, false},
      {"<p>a<image id=\"m\" width=\"10\" height=\"10\"></image>b</p>", false, false},
      {"<p>a<span id=\"m\">t</span>b</p>", false, true},
  };
  for (const Case& c : cases) {
    Load(c.Html);
    TElement* m = ById("m");
    // For the span the text node inside it is made current, since that is where the text items are
    // expected to apply.
    if (m->Tag() == u"span") m = m->Element(0);
    Ed->SetCurrent(m);
    // If the selection did not land on the wanted element, the checks below would judge another
    // one, so the case is reported and skipped.
    if (Ed->Current() != m) {
      ADD_FAILURE() << "not current: " << c.Html;
      continue;
    }
    EXPECT_EQ(THtEditContextImageItem::IsApplicable(ref, false), c.Image) << c.Html;
    EXPECT_EQ(THtEditContextImageAlignLeft::IsApplicable(ref, false), c.Image) << c.Html;
    EXPECT_EQ(THtEditContextHTMLItem::IsApplicable(ref, false), c.Text) << c.Html;
    // The add button, unlike the placement buttons, applies in all four cases.
    EXPECT_TRUE(THtEditContextAddImage::IsApplicable(ref, false));
  }
}

TEST_F(ImageItems, PlacementButtonsFloatAndPlaceThePicture) {
  // The picture starts with align="right", so the click must both remove that attribute and write
  // the float into the style; a leftover would contradict it.
  Load("<p>a<img id=\"m\" align=\"right\" width=\"10\" height=\"10\">b</p>");
  Ed->SetCurrent(ById("m"));
  THtEditContextImageAlignLeft& left = Shown<THtEditContextImageAlignLeft>();
  Click(left);
  // Looked up again after each click, so the test does not rely on the edit keeping the same
  // element object.
  TElement* m = ById("m");
  EXPECT_EQ(m->GetAttribute(u"align"), u"");
  EXPECT_NE(StringToUtf8(m->GetAttribute(u"style")).find("float:left;"), std::string::npos)
      << StringToUtf8(m->GetAttribute(u"style"));
  Panel->UpdateItemsState();
  EXPECT_TRUE(left.SelfElement()->HasClass(u"active"));
  Ed->SetCurrent(m);
  THtEditContextImageAlignClear& clear = Shown<THtEditContextImageAlignClear>();
  Click(clear);
  m = ById("m");
  const std::string style = StringToUtf8(m->GetAttribute(u"style"));
  EXPECT_EQ(style.find("float"), std::string::npos) << style;
  EXPECT_NE(style.find("display:block;"), std::string::npos) << style;
  Ed->SetCurrent(m);
  Panel->UpdateItemsState();
  EXPECT_TRUE(clear.SelfElement()->HasClass(u"active"));
}

TEST_F(ImageItems, AnAddressWithoutSchemeGetsHttp) {
  Load("<p>ab|c</p>");
  THtEditContextAddImage& add = Shown<THtEditContextAddImage>();
  // The queued function stands in for the user: it gets the form when the click opens it, and its
  // return counts as OK. The cast holds because this button's dialog is a TAddImageForm.
  Dialogs->Forms.push_back([](QDialog& D) {
    auto& f = static_cast<TAddImageForm&>(D);
    // The combo lists the blocks around the caret from the inside out, ending with body.
    EXPECT_EQ(f.ElementCombo->count(), 2);
    EXPECT_EQ(f.ElementCombo->itemText(0), QStringLiteral("p"));
    EXPECT_EQ(f.ElementCombo->itemText(1), QStringLiteral("body"));
    f.UrlEdit->setText(QStringLiteral("example.org/x.png"));
    f.WidthEdit->setValue(20);
  });
  Click(add);
  // The picture lands at the caret marked by "|" in the loaded text. Width 20 becomes an
  // attribute; the height was left alone and is not written.
  EXPECT_EQ(BodyHtml(), "<p>ab<img src=\"http://example.org/x.png\" width=\"20\"/>c</p>");
}

TEST_F(ImageItems, OkWithBothFieldsEmptyOrCancelInsertsNothing) {
  Load("<p>ab|c</p>");
  THtEditContextAddImage& add = Shown<THtEditContextAddImage>();
  Dialogs->Forms.push_back([](QDialog&) {});
  Click(add);
  Click(add);  // no answer: cancelled
  EXPECT_EQ(BodyHtml(), "<p>abc</p>");
  // Two requests prove that the second click did open the dialog, and that the unchanged text is
  // not due to a dead button.
  EXPECT_EQ(Dialogs->Asked, 2);
}

TEST_F(ImageItems, AnEmbeddedFileNamesItsRealType) {
  QImage img(8, 6, QImage::Format_RGB32);
  img.fill(Qt::red);
  const std::string jpeg = TempDir() + "/embed me.jpg";
  ASSERT_TRUE(img.save(QString::fromStdString(jpeg), "JPEG"));
  Load("<p>ab|c</p>");
  THtEditContextAddImage& add = Shown<THtEditContextAddImage>();
  Dialogs->Forms.push_back([&](QDialog& D) {
    auto& f = static_cast<TAddImageForm&>(D);
    f.FileNameEdit->setText(QString::fromStdString(jpeg));
    f.EmbedBox->setChecked(true);
  });
  Click(add);
  const std::string html = BodyHtml();
  EXPECT_NE(html.find("src=\"data:image/jpeg;base64,/9j/"), std::string::npos) << html;

  // Linked instead: a file address with the space escaped.
  Load("<p>ab|c</p>");
  Dialogs->Forms.push_back([&](QDialog& D) {
    static_cast<TAddImageForm&>(D).FileNameEdit->setText(QString::fromStdString(jpeg));
  });
  Click(add);
  // TempDir() is compared as it is, so this relies on its path holding nothing that needs
  // escaping.
  EXPECT_NE(BodyHtml().find("src=\"file://" + TempDir() + "/embed%20me.jpg\""), std::string::npos)
      << BodyHtml();
}

TEST_F(ImageItems, AFileThatCannotBeReadInsertsNothing) {
  Load("<p>ab|c</p>");
  THtEditContextAddImage& add = Shown<THtEditContextAddImage>();
  const std::string missing = TempDir() + "/missing.png";
  // Both the inline and the background route must fail without touching the document, which is why
  // the second pass needs no reload.
  for (bool background : {false, true}) {
    Dialogs->Forms.push_back([&](QDialog& D) {
      auto& f = static_cast<TAddImageForm&>(D);
      f.FileNameEdit->setText(QString::fromStdString(missing));
      f.EmbedBox->setChecked(true);
      f.AlignBackground->setChecked(background);
    });
    Click(add);
    EXPECT_EQ(BodyHtml(), "<p>abc</p>");
    EXPECT_NE(StringToUtf8(add.LastError).find("missing.png"), std::string::npos)
        << StringToUtf8(add.LastError);
  }
}

TEST_F(ImageItems, AsBackgroundOfTheChosenBlock) {
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(Qt::blue);
  const std::string png = TempDir() + "/back.png";
  ASSERT_TRUE(img.save(QString::fromStdString(png), "PNG"));
  Load("<div id=\"d\"><p id=\"p\">ab|c</p></div>");
  THtEditContextAddImage& add = Shown<THtEditContextAddImage>();
  Dialogs->Forms.push_back([](QDialog& D) {
    auto& f = static_cast<TAddImageForm&>(D);
    f.UrlEdit->setText(QStringLiteral("a.org/b.png"));
    f.AlignBackground->setChecked(true);
    // The entries are p, the div, then body, so index 1 picks the div.
    f.ElementCombo->setCurrentIndex(1);
  });
  Click(add);
  EXPECT_NE(StringToUtf8(ById("d")->GetAttribute(u"style"))
                .find("background-image:url('http://a.org/b.png');"),
            std::string::npos)
      << BodyHtml();
  // The combo is not touched this time, so the innermost block, the p, receives the picture. An
  // embedded background goes into the background attribute, not into the style as the linked one
  // did.
  Dialogs->Forms.push_back([&](QDialog& D) {
    auto& f = static_cast<TAddImageForm&>(D);
    f.FileNameEdit->setText(QString::fromStdString(png));
    f.EmbedBox->setChecked(true);
    f.AlignBackground->setChecked(true);
  });
  Click(add);
  const String bg = ById("p")->GetAttribute(u"background");
  // The prefix is 25 characters long, and the same count strips it below. It names image/bitmap
  // although the file is a PNG; the decoded bytes must still equal the file's.
  ASSERT_EQ(bg.substr(0, 25), u"data:image/bitmap;base64,");
  const TBytes bytes = Base64DecodetoBytes(StringView(bg).substr(25));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ReadFile(png));
}

TEST_F(ImageItems, EditingADataUrlPictureKeepsItsSource) {
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(Qt::green);
  const std::string png = TempDir() + "/edit.png";
  ASSERT_TRUE(img.save(QString::fromStdString(png), "PNG"));
  const std::string raw = ReadFile(png);
  // Encoded without line breaks, so that the address can be compared whole after the edit.
  const String url = u"data:image/png;base64," + BytesToBase64NoWrap(std::string_view(raw));
  Load("<p>a<img id=\"m\" style=\"float: left\" src=\"" + StringToUtf8(url) + "\">b</p>");
  Ed->SetCurrent(ById("m"));
  THtEditContextAddImage& add = Shown<THtEditContextAddImage>();
  Dialogs->Forms.push_back([](QDialog& D) {
    auto& f = static_cast<TAddImageForm&>(D);
    // A picture with a data address has no file or URL to show: both fields are locked, and the
    // embed box is ticked.
    EXPECT_FALSE(f.FileNameEdit->isEnabled());
    EXPECT_FALSE(f.UrlEdit->isEnabled());
    EXPECT_TRUE(f.EmbedBox->isChecked());
    // The placement is read back from the inline float, and a missing width shows as 0.
    EXPECT_TRUE(f.AlignLeft->isChecked());
    EXPECT_EQ(f.WidthEdit->value(), 0);
    f.AlignRight->setChecked(true);
    f.HeightEdit->setValue(30);
  });
  Click(add);
  TElement* m = ById("m");
  EXPECT_EQ(m->GetAttribute(u"align"), u"right");
  const std::string style = StringToUtf8(m->GetAttribute(u"style"));
  // Editing writes the size into the style, whereas inserting wrote a width attribute. The width
  // still at 0 must not appear.
  EXPECT_NE(style.find("height:30px;"), std::string::npos) << style;
  EXPECT_EQ(style.find("width"), std::string::npos) << style;
  EXPECT_EQ(static_cast<TImageElement*>(m)->Url(), url);
  EXPECT_NE(BodyHtml().find("src=\"data:image/png;base64,"), std::string::npos);
  // A sized picture shows its size next time.
  Ed->SetCurrent(m);
  Dialogs->Forms.push_back(
      [](QDialog& D) { EXPECT_EQ(static_cast<TAddImageForm&>(D).HeightEdit->value(), 30); });
  Click(add);
}

}  // namespace
}  // namespace httest

namespace httest {
namespace {

// The form as drawn: every control paints inside its rectangle (the picture
// goes to $HT_SCREENSHOT_DIR for a look when that is set).
TEST(AddImageForm, EveryControlIsDrawn) {
  EditorApp();
  TAddImageForm f;
  // Brings up the element combo, which would otherwise be hidden and skipped by the loop below.
  f.AlignBackground->setChecked(true);
  f.ElementCombo->addItem(QStringLiteral("p"));
  f.WidthEdit->setValue(120);
  f.show();
  QTest::qWait(10);
  const QImage shot = f.grab().toImage();
  // The loop uses widget coordinates as image pixels, which holds only if the grab is not scaled.
  ASSERT_EQ(shot.size(), QSize(562, 367));
  if (const char* dir = std::getenv("HT_SCREENSHOT_DIR"))
    shot.save(QString::fromStdString(std::string(dir) + "/add_image_form.png"));
  for (QWidget* w : f.findChildren<QWidget*>()) {
    // geometry() is relative to the parent, so only direct children of the form can be looked up
    // in its picture.
    if (w->isHidden() || w->parentWidget() != &f) continue;
    const QRect r = w->geometry();
    // The background is sampled one pixel diagonally outside the top left corner: for a control at
    // (10, 40) that is (9, 39). A control must therefore not touch the form's top or left edge.
    const QRgb bg = shot.pixel(r.topLeft() - QPoint(1, 1));
    int differing = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=.
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) differing += shot.pixel(x, y) != bg;
    EXPECT_GT(differing, 10) << w->objectName().toStdString();
  }
}

}  // namespace
}  // namespace httest
