/*
 * Crops a fixed half-width window out of a snapshot, encodes it as Base64 JPEG and builds the HTML
 * sheet that shows two such pictures inline. Each step takes the previous one's result from the
 * caller.
 */
#include "app/pallet_scheme.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>

#include "core/encoding/base64.h"

namespace app {

QImage SchemePicture(const QImage& Snapshot, int Left) {
  if (Snapshot.isNull()) return {};
  // Integer division drops an odd column: a width of 801 gives 400.
  const int w = Snapshot.width() / 2, h = Snapshot.height();
  QImage out(w, h, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so whatever the snapshot does not cover needs this white.
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(QPoint(0, 0), Snapshot, QRect(Left, 0, w, h));
  return out;
}

ht::String JpegBase64(const QImage& Picture) {
  if (Picture.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed encoding gives the same empty string as a null picture, so callers cannot tell them
  // apart.
  if (!Picture.save(&buffer, "JPG")) return {};
  return ht::BytesToBase64NoWrap(std::string_view(bytes.constData(), size_t(bytes.size())));
}

ht::String PalletSchemeHtml(const ht::String& PalletInfo, bool Split, const ht::String& Jpeg1,
                            const ht::String& Jpeg2) {
  ht::String s = u"<style>td {font-weight: bold} td:first-child {font-weight: normal} body "
                 u"{font-family: Arial}";
  s += u"</style>";
  s += u"<h2>Схема паллеты</h2>";
  s += PalletInfo;
  if (Split) s += u"<p>Разделить картоном вдоль длинной стороны</p>";
  s += u"<br><img width=\"350\" src=\"data:image/jpeg;base64,";
  s += Jpeg1;
  s += u"\"/>";
  s += u"<img width=\"350\" src=\"data:image/jpeg;base64,";
  s += Jpeg2;
  s += u"\"/>";
  return s;
}

}  // namespace app
