/*
 * Turns snapshots of a 3D view into a printable HTML sheet. A snapshot is first cropped around the
 * load, then encoded as JPEG in Base64, and the sheet embeds two such strings beside a ready-made
 * table. The steps share no state, so the caller passes each result on.
 */
#include "app/packing/pallet_scheme.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/encoding/base64.h"

namespace app {

namespace {

// The first and last columns of Snapshot that show the scene, (-1, -1) for none.
std::pair<int, int> LoadColumns(const QImage& Snapshot) {
  // RGB32 stores each pixel as one QRgb, which the scan line cast below relies on. The snapshot
  // must not be null, since pixel (0, 0) is read.
  const QImage img = Snapshot.convertToFormat(QImage::Format_RGB32);
  const QRgb bg = img.pixel(0, 0);
  // The channel differences are summed: 6 off in each of the three gives 18 and still counts as
  // background, 19 does not.
  const auto differs = [bg](QRgb c) {
    return std::abs(qRed(c) - qRed(bg)) + std::abs(qGreen(c) - qGreen(bg)) +
               std::abs(qBlue(c) - qBlue(bg)) >
           18;
  };
  int first = -1, last = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (differs(row[x])) {
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
  }
  return {first, last};
}

}  // namespace

QImage SchemePicture(const QImage& Snapshot, int Left) {
  if (Snapshot.isNull()) return {};
  const int h = Snapshot.height();
  int w = Snapshot.width() / 2;
  // A snapshot of background alone keeps the caller's Left and the half width.
  if (const auto [first, last] = LoadColumns(Snapshot); first >= 0) {
    const int margin = std::max(2, Snapshot.width() / 40);
    const int a = first - margin, b = last + margin;  // the load with its margins
    if (a < Left || b >= Left + w) {
      // With a width of 800, Left 160 and a load in columns 100 to 599, the margin is 20, so a =
      // 80 and b = 619: w grows from 400 to 540 and Left becomes 80.
      w = std::min(Snapshot.width(), std::max(w, b - a + 1));
      Left = std::clamp((a + b + 1) / 2 - w / 2, 0, Snapshot.width() - w);
    }
  }
  QImage out(w, h, QImage::Format_RGB32);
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
