#include "platform/qt/qt_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QRawFont>
#include <QStringList>
#include <cmath>
#include <optional>

#include "canvas/font_features.h"
#include "core/base/string.h"
#include "core/system/font_manager.h"
#include "platform/qt/qt_strings.h"

namespace ht {

// ---------------------------------------------------------------------------
// Private fonts

void TDXCustomFonts::AddFontStream(StringView AFontName, const std::string& AStream) {
  auto data = std::make_shared<const std::string>(AStream);
  std::lock_guard<std::mutex> lock(FSection);
  TDXCustomFont f;
  f.FontName = String(AFontName);
  f.FontData = data;
  // Identical font files are stored once.
  for (auto it = FontList.rbegin(); it != FontList.rend(); ++it) {
    if (it->FontData->size() == data->size() && *it->FontData == *data) {
      f.FontData = it->FontData;
      break;
    }
  }
  FontList.push_back(std::move(f));
  FUpdated = true;
}

bool TDXCustomFonts::HasFont(StringView FontName, String& QtFamily) {
  std::lock_guard<std::mutex> lock(FSection);
  if (FUpdated) {
    // One registration batch for the fonts added since the last look-up; a byte
    // array already registered is not registered again.
    for (size_t i = 0; i < FontList.size(); ++i) {
      TDXCustomFont& f = FontList[i];
      if (f.Registered) continue;
      for (size_t j = 0; j < FontList.size(); ++j) {
        if (j != i && FontList[j].Registered && FontList[j].FontData == f.FontData) {
          f.QtFamily = FontList[j].QtFamily;
          f.Registered = true;
          break;
        }
      }
      if (f.Registered) continue;
      // Qt keeps reading a registered font for the life of the process, past the
      // collection holding these bytes: it gets a copy of its own.
      const int id = QFontDatabase::addApplicationFontFromData(
          QByteArray(f.FontData->data(), qsizetype(f.FontData->size())));
      const QStringList fams = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
      if (!fams.isEmpty()) f.QtFamily = FromQString(fams.first());
      f.Registered = true;
    }
    ++FCollections;
    FUpdated = false;
  }
  for (auto it = FontList.rbegin(); it != FontList.rend(); ++it) {
    if (SameTextAscii(it->FontName, FontName) ||
        UnicodeLower(it->FontName) == UnicodeLower(FontName)) {
      if (it->QtFamily.empty()) return false;  // bytes Qt could not read
      QtFamily = it->QtFamily;
      return true;
    }
  }
  return false;
}

int32_t TDXCustomFonts::Count() const {
  std::lock_guard<std::mutex> lock(FSection);
  return int32_t(FontList.size());
}

int32_t TDXCustomFonts::DataCount() const {
  std::lock_guard<std::mutex> lock(FSection);
  std::vector<const std::string*> seen;
  for (const TDXCustomFont& f : FontList)
    if (std::find(seen.begin(), seen.end(), f.FontData.get()) == seen.end())
      seen.push_back(f.FontData.get());
  return int32_t(seen.size());
}

void THtFMXFontCollection::AddFontStream(StringView AFontName, const std::string& AStream) {
  if (!FCustomFonts) FCustomFonts = std::make_unique<TDXCustomFonts>();
  FCustomFonts->AddFontStream(AFontName, AStream);
}

bool THtFMXFontCollection::HasCustomFont(StringView AFontName) {
  String family;
  return FCustomFonts && FCustomFonts->HasFont(AFontName, family);
}

// ---------------------------------------------------------------------------
// THtFontFMX

QPaintDevice* MeasureDevice() {
  static QImage* image = [] {
    auto* i = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    i->setDotsPerMeterX(3780);  // 96 dpi
    i->setDotsPerMeterY(3780);
    return i;
  }();
  return image;
}

THtFontFMX::THtFontFMX(THtFontCollection* AOwner, StringView AFamily, float AHeight,
                       THtFontStyles AStyle)
    : THtFont(AOwner, AFamily, AHeight, AStyle) {
  auto* col = dynamic_cast<THtFMXFontCollection*>(AOwner);
  TDXCustomFonts* fonts = col ? col->CustomFonts() : nullptr;
  Resolution = ResolveFontFamily(RealName, [fonts](StringView Name, String& Family) {
    return fonts && fonts->HasFont(Name, Family);
  });
  Font.setFamily(ToQString(Resolution.Family));
  ApplyStyle();
  CalcMetrics();
}

void THtFontFMX::SetStyle(THtFontStyles Value) {
  if (Value == FStyle) return;
  THtFont::SetStyle(Value);
  ApplyStyle();
}

void THtFontFMX::ApplyStyle() {
  // Qt rounds a font's pixel size to a whole number when it makes the font's
  // engine, so a fractional height (8 pt is 10.67 px) would measure and draw
  // at 11 px: the font is made at the next whole size and everything measured
  // or drawn with it is scaled by SizeScale. The size is given in points of a
  // 96 dpi device (the measuring device); the canvas rescales it for devices
  // of other resolutions.
  QFont f = Font;
  const float height = std::max(FHeight, 0.01f);
  const float whole = std::max(1.0f, std::ceil(height - 0.001f));
  SizeScale = height / whole;
  f.setPointSizeF(whole * 72.0 / 96.0);
  f.setWeight(QFont::Weight(StyledWeight(Resolution, FStyle)));
  f.setItalic(Resolution.Italic || FStyle.contains(THtFontStyle::hfsItalic));
  // A normal stretch leaves the face's own: a family whose faces are all
  // condensed ("DejaVu Sans Condensed") would otherwise be widened by Qt.
  f.setStretch(Resolution.Stretch == 100 ? int(QFont::AnyStretch) : Resolution.Stretch);
  f.setUnderline(false);  // the canvas draws the underline
  f.setStrikeOut(FStyle.contains(THtFontStyle::hfsStrikeOut));
  f.setKerning(!KerningOff(FontFeatureSettings));
  f.setHintingPreference(QFont::PreferNoHinting);
  Font = f;
  FMeasureFont = f;
  FMeasureFont.setPointSizeF(whole * kMeasureMagnification * 72.0 / 96.0);
  FPairKerning.clear();
}

float THtFontFMX::MeasureWidth(StringView Text) const {
  String text(Text);
  for (Char& c : text)
    if (c == u'\n' || c == u'\r' || c == 0xA0) c = u' ';
  return float(QFontMetricsF(FMeasureFont, MeasureDevice()).horizontalAdvance(ToQString(text)) *
               SizeScale / kMeasureMagnification);
}

namespace {

// The vertical metrics of the face Qt draws the font with, from its tables;
// false for a face without them (a bitmap font).
bool FaceVerticalMetrics(const QFont& F, THtFaceVerticalMetrics& M) {
  const QRawFont raw = QRawFont::fromFont(F);
  if (!raw.isValid()) return false;
  const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea"),
                   os2 = raw.fontTable("OS/2");
  const auto view = [](const QByteArray& T) {
    return std::string_view(T.data(), size_t(T.size()));
  };
  return ReadFaceVerticalMetrics(view(head), view(hhea), view(os2), M);
}

}  // namespace

void THtFontFMX::CalcMetrics() {
  FFallbackReach.clear();
  LineHeight = FHeight * 1.25f;
  Ascent = LineHeight * 0.8f;
  Descent = LineHeight * 0.2f;
  XHeight = 0;
  const QFontMetricsF m(Font, MeasureDevice());
  const qreal k = SizeScale;
  if (m.ascent() > 0) {
    // The ascent, the descent and the line gap, from the face's tables at the
    // font's own size, each in whole pixels as the browsers round them: a
    // normal line is as high as their sum, so lines of text stack at whole
    // pixels and a long page does not drift from the browser's by a pixel
    // every few lines.
    THtFaceVerticalMetrics face;
    if (!FaceVerticalMetrics(Font, face) || !SetFaceVerticalMetrics(face)) {
      const auto whole = [k](qreal V) { return float(std::floor(V * k + 0.5)); };
      Ascent = whole(m.ascent());
      Descent = whole(m.descent());
      LineHeight = Ascent + Descent + std::max(0.0f, whole(m.leading()));
    }
    Underline = float(m.underlinePos() * k);
    UnderlineHeight = std::max(1, int(m.lineWidth() * k));
    Strike = float(m.strikeOutPos() * k);
    XHeight = float(std::floor(m.xHeight() * k + 0.5));
  }
  MinCharWidth = MeasureWidth(u"i");
  SpaceWidth = (MeasureWidth(u"H  H") - MeasureWidth(u"HH")) / 2;
  FixedCharWidth = MeasureWidth(u"W");
  Fixed = QFontInfo(Font).fixedPitch();
}

void THtFontFMX::TextLineMetrics(StringView s, int32_t AFirstChar, int32_t ALength, float& AAscent,
                                 float& ALineHeight) const {
  AAscent = Ascent;
  ALineHeight = LineHeight;
  if (AFirstChar < 1 || ALength <= 0 || size_t(AFirstChar - 1) >= s.size()) return;
  const StringView text = s.substr(size_t(AFirstChar - 1), size_t(ALength));
  // This font's line above and below the baseline, its half line gap in each
  // (the upper half rounded down, as a line box leads it).
  const float gap = std::max(0.0f, LineHeight - Ascent - Descent);
  const float up = Ascent + std::floor(gap / 2 + 0.001f), down = LineHeight - up;
  // (The face itself: QFontMetricsF answers for Qt's fallbacks too.) Made for
  // the first character not met before only: looking it up is most of the
  // cost of a short text.
  std::optional<QRawFont> face;
  float above = 0, below = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
    if (c <= 0x20 || c == 0xA0 || (c >= 0x200B && c <= 0x200F)) continue;
    auto it = FFallbackReach.find(c);
    if (it == FFallbackReach.end()) {
      if (!face) face = QRawFont::fromFont(Font);
      if (!face->isValid()) return;
      std::pair<float, float> reach{0, 0};
      if (!face->supportsCharacter(uint(c))) {
        const String family = THtFontManager::FallbackFamily(Resolution.Family, FStyle, c);
        QFont f = Font;
        f.setFamily(ToQString(family));
        THtFaceVerticalMetrics m;
        float a = 0, d = 0, g = 0;
        if (!family.empty() && FaceVerticalMetrics(f, m) && FaceLineMetrics(m, FHeight, a, d, g)) {
          const float fUp = a + std::floor(g / 2 + 0.001f), fDown = a + d + g - fUp;
          reach = {std::max(0.0f, fUp - up), std::max(0.0f, fDown - down)};
        }
      }
      it = FFallbackReach.emplace(c, reach).first;
    }
    above = std::max(above, it->second.first);
    below = std::max(below, it->second.second);
  }
  AAscent += above;
  ALineHeight += above + below;
}

}  // namespace ht
