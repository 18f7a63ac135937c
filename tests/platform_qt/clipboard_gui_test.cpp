// The Qt clipboard backend, in process on the off-screen platform.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <thread>

#include "core/system/clipboard.h"
#include "core/system/encoded_image.h"
#include "qt_test_app.h"

namespace {

using ht::String;
using ht::THtClipboard;

// Drives the static THtClipboard calls through Qt's process-wide clipboard and checks both what Qt
// then offers other programs and what the calls give back. The fixture starts the shared test
// application and empties the clipboard before each test, since content outlives a test. Within a
// test the order of calls matters, as some calls replace the content and others add to it.
class QtClipboard : public testing::Test {
 protected:
  void SetUp() override {
    httest::TestApp();
    QGuiApplication::clipboard()->clear();
  }
};

std::string Bytes(const ht::TBytes& b) {
  return std::string(b.begin(), b.end());
}

TEST_F(QtClipboard, HtmlAndTextRoundTrip) {
  // The address given here does not come back: GetHTML below must equal a block built with an
  // empty one.
  THtClipboard::SetHTML(u"<p>Привет, <b>мир</b></p>", u"Привет, мир", u"http://example.com/a b");
  EXPECT_TRUE(THtClipboard::HasHTML());
  EXPECT_TRUE(THtClipboard::HasText());
  EXPECT_FALSE(THtClipboard::HasRTF());
  EXPECT_FALSE(THtClipboard::HasImage());
  // What other programs read: the bare HTML as UTF-8 and the text.
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(md->data("text/html").toStdString(), "<p>Привет, <b>мир</b></p>");
  EXPECT_EQ(md->text().toStdString(), "Привет, мир");
  // What our callers read: the "HTML Format" block around it.
  EXPECT_EQ(THtClipboard::GetHTML(),
            ht::Utf8ToString(THtClipboard::BuildHTMLFormat(u"<p>Привет, <b>мир</b></p>", u"")));
  EXPECT_EQ(THtClipboard::GetText(), u"Привет, мир");
}

TEST_F(QtClipboard, SetHtmlReplacesEverythingAndAppendsLineEnd) {
  // The explicit length of 10 keeps the zero bytes; a plain literal would end at the first, after
  // 7.
  THtClipboard::SetImage(ht::THtEncodedImage(std::string("GIF89a\x01\0\x01\0", 10)));
  ASSERT_TRUE(THtClipboard::HasImage());
  THtClipboard::SetHTML(u"", u"a\r\nb", u"");
  EXPECT_FALSE(THtClipboard::HasHTML());
  EXPECT_FALSE(THtClipboard::HasImage());
  EXPECT_EQ(THtClipboard::GetText(), u"a\r\nb\r\n");
  // With both parts empty nothing is offered, and the getters return empty strings instead of
  // throwing.
  THtClipboard::SetHTML(u"", u"", u"");
  EXPECT_FALSE(THtClipboard::HasText());
  EXPECT_EQ(THtClipboard::GetText(), u"");
  EXPECT_EQ(THtClipboard::GetHTML(), u"");
}

TEST_F(QtClipboard, SetImageAddsToContentAndRtfHidesImages) {
  // Only the 8-byte signature is PNG, the other 10 bytes are filler, so equality below shows the
  // bytes pass through without re-encoding.
  const std::string png("\x89PNG\r\n\x1a\n-png-bytes", 18);
  THtClipboard::SetHTML(u"<i>i</i>", u"i", u"");
  THtClipboard::SetImage(ht::THtEncodedImage(png));
  EXPECT_TRUE(THtClipboard::HasHTML());
  EXPECT_TRUE(THtClipboard::HasImage());
  EXPECT_EQ(THtClipboard::GetText(), u"i");
  EXPECT_EQ(Bytes(THtClipboard::GetImage()), png);

  THtClipboard::Backend()->SetFormats({{"text/rtf", "{\\rtf1 i}"}}, false);
  EXPECT_TRUE(THtClipboard::HasRTF());
  EXPECT_FALSE(THtClipboard::HasImage());
  EXPECT_EQ(THtClipboard::GetRTF(), u"{\\rtf1 i}");
  EXPECT_EQ(Bytes(THtClipboard::GetImage()), png);  // still there, only not announced
}

TEST_F(QtClipboard, ImagesPlacedByQtAreOfferedAsPngAndBmp) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(image);
  EXPECT_TRUE(THtClipboard::HasImage());
  const std::string png = Bytes(THtClipboard::GetImage());
  ASSERT_EQ(ht::SniffImageKind(png), ht::THtImageKind::ikPNG);
  QImage back;
  ASSERT_TRUE(back.loadFromData(QByteArray(png.data(), qsizetype(png.size())), "PNG"));
  EXPECT_EQ(back.size(), QSize(3, 2));
  // Pixel (2, 1) is the last of the 3 by 2 image, counting from zero.
  EXPECT_EQ(back.pixel(2, 1), QColor(Qt::red).rgb());
  const std::string bmp = Bytes(THtClipboard::GetBitmap());
  EXPECT_EQ(bmp.substr(0, 2), "BM");
}

TEST_F(QtClipboard, OtherThreadsAreRefused) {
  bool refused = false;
  std::thread([&] {
    // Caught inside the thread, because an exception leaving it would end the process; join() then
    // makes the plain bool safe to read.
    try {
      THtClipboard::GetText();
    } catch (const ht::EHtClipboardError&) {
      refused = true;
    }
  }).join();
  EXPECT_TRUE(refused);
}

}  // namespace
