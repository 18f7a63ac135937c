/*
 * Reads and writes the Qt clipboard through QMimeData, with formats named by MIME strings. Reading
 * and writing both start from one accessor, which throws unless a GUI application exists and the
 * caller is on its thread. Plain text goes through Qt's text property and other formats travel as
 * raw bytes under their own name, while a picture held as a Qt image object is encoded when asked
 * for.
 */
#include "platform/qt/qt_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>

namespace ht {

namespace {

constexpr std::string_view kText = "text/plain";
const char* const kQtImage = "application/x-qt-image";

QClipboard* Clipboard() {
  // The cast yields null both without an application object and for a console-only
  // QCoreApplication, so one test covers both and must precede the use of app below.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) throw EHtClipboardError(u"The clipboard needs a running Qt GUI application");
  if (QThread::currentThread() != app->thread())
    throw EHtClipboardError(u"The clipboard can only be used from the main thread");
  QClipboard* cb = QGuiApplication::clipboard();
  if (!cb) throw EHtClipboardError(u"The clipboard is not available");
  return cb;
}

QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// A Qt image on the clipboard in a lossless file format Qt writes.
const char* ImageWriterFormat(std::string_view mime) {
  if (mime == "image/png") return "PNG";
  if (mime == "image/bmp") return "BMP";
  return nullptr;
}

std::optional<std::string> EncodeImage(const QMimeData& md, const char* writer) {
  const QImage image = qvariant_cast<QImage>(md.imageData());
  if (image.isNull()) return std::nullopt;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, writer)) return std::nullopt;
  return bytes.toStdString();
}

}  // namespace

bool THtQtClipboard::HasFormat(std::string_view format) {
  const QMimeData* md = Clipboard()->mimeData();
  if (!md) return false;
  if (format == kText) return md->hasText();
  if (md->hasFormat(ToQString(format))) return true;
  return ImageWriterFormat(format) && md->hasFormat(QLatin1String(kQtImage)) && md->hasImage();
}

std::optional<std::string> THtQtClipboard::GetFormat(std::string_view format) {
  const QMimeData* md = Clipboard()->mimeData();
  if (!md) return std::nullopt;
  if (format == kText) {
    if (!md->hasText()) return std::nullopt;
    return md->text().toUtf8().toStdString();
  }
  const QString name = ToQString(format);
  // Bytes stored under the requested name win and come back unchanged; encoding a Qt image is only
  // the fallback.
  if (md->hasFormat(name)) return md->data(name).toStdString();
  if (const char* writer = ImageWriterFormat(format);
      writer && md->hasFormat(QLatin1String(kQtImage)))
    return EncodeImage(*md, writer);
  return std::nullopt;
}

void THtQtClipboard::SetFormats(const std::vector<THtClipboardItem>& items, bool replace) {
  QClipboard* cb = Clipboard();
  if (replace && items.empty()) {
    cb->clear();
    return;
  }
  auto md = std::make_unique<QMimeData>();
  // setMimeData replaces the whole contents, so adding means copying the old formats first. The
  // items follow and overwrite entries of the same name. The Qt image is an object, not bytes, and
  // is carried over through imageData.
  if (!replace) {
    if (const QMimeData* old = cb->mimeData()) {
      for (const QString& f : old->formats()) {
        if (f == QLatin1String(kQtImage))
          md->setImageData(old->imageData());
        else
          md->setData(f, old->data(f));
      }
    }
  }
  for (const THtClipboardItem& item : items) {
    if (item.Format == kText)
      md->setText(ToQString(item.Data));
    else
      md->setData(ToQString(item.Format),
                  QByteArray(item.Data.data(), qsizetype(item.Data.size())));
  }
  // The clipboard takes ownership of the object, hence the release.
  cb->setMimeData(md.release());
}

void InstallQtClipboard() {
  THtClipboard::SetBackend(std::make_shared<THtQtClipboard>());
}

}  // namespace ht
