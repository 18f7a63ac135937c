#include "platform/qt/qt_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QRawFont>
#include <QStringList>
#include <cmath>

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
// Family resolution

bool QtHasFamily(StringView AName) {
  static std::mutex lock;
  static QStringList families;
  std::lock_guard<std::mutex> g(lock);
  // Application fonts may have been added since: list again when not found.
  for (int pass = 0; pass < 2; ++pass) {
    if (families.isEmpty() || pass == 1) families = QFontDatabase::families();
    if (families.contains(ToQString(AName), Qt::CaseInsensitive)) return true;
  }
  return false;
}

namespace {

// Whether the family (or the installed family fontconfig binds the name to)
// has a face of its own narrower than the normal one.
bool HasCondensedFace(const String& Family) {
  const String installed = THtFontManager::InstalledFamily(Family);
  const QString family = ToQString(installed.empty() ? Family : installed);
  for (const QString& style : QFontDatabase::styles(family))
    if (style.contains(u"condensed", Qt::CaseInsensitive) ||
        style.contains(u"narrow", Qt::CaseInsensitive))
      return true;
  return false;
}

}  // namespace

TFontResolution ResolveFontFamily(StringView AName, TDXCustomFonts* Fonts) {
  TFontResolution r;
  String family;
  if (Fonts && Fonts->HasFont(AName, family)) {
    r.Family = family;
    r.Found = true;
    return r;
  }
  String name(AName);
  // fontconfig lists the generic names as families of their own.
  const bool generic = SameTextAscii(name, u"serif") || SameTextAscii(name, u"monospace");
  // A name fontconfig binds to a metric-compatible installed family (Arial) is drawn by
  // that name; Helvetica keeps its own substitute below.
  auto alias = [](const String& n) {
    return !SameTextAscii(n, u"Helvetica") && !THtFontManager::InstalledFamily(n).empty();
  };
  while (!generic && !QtHasFamily(name) && !alias(name)) {
    const size_t sp = name.rfind(u' ');
    if (sp == String::npos) break;
    const String word = UnicodeUpper(StringView(name).substr(sp + 1));
    name.resize(sp);
    if (word == u"NARROW")
      r.Stretch = 75;
    else if (word == u"BLACK")
      r.Weight = 900;
    else if (word == u"BOLD")
      r.Weight = 700;
    else if (word == u"EXTRABOLD")
      r.Weight = 800;
    else if (word == u"MEDIUM")
      r.Weight = 500;
    else if (word == u"LIGHT")
      r.Weight = 300;
    else if (word == u"EXTRALIGHT")
      r.Weight = 200;
    else if (word == u"REGULAR")
      r.Weight = 400;
    else if (word == u"ITALIC")
      r.Italic = true;
  }
  if (!generic && (QtHasFamily(name) || alias(name))) {
    r.Family = name;
    r.Found = true;
    // A stretch picks a condensed face of the family; Qt would squeeze the
    // glyphs of the normal face itself where the family has none.
    if (r.Stretch != 100 && !HasCondensedFace(name)) r.Stretch = 100;
    return r;
  }
  // Not installed: the usual substitutes, else whatever fontconfig picks.
  name = String(AName);
  if (SameTextAscii(name, u"Helvetica"))
    name = u"Arial";
  else if (SameTextAscii(name, u"serif"))
    name = u"Times New Roman";
  else if (SameTextAscii(name, u"monospace"))
    name = u"Courier New";
  else
    name = FromQString(QFontInfo(QFont(ToQString(name))).family());
  r = TFontResolution();
  r.Family = name;
  return r;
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
  Resolution = ResolveFontFamily(RealName, col ? col->CustomFonts() : nullptr);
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
  int w = Resolution.Weight;
  if (FStyle.contains(THtFontStyle::hfsBold))
    w = 700;
  else if (FStyle.contains(THtFontStyle::hfsBlack))
    w = 900;
  else if (FStyle.contains(THtFontStyle::hfsUltraLight))
    w = 200;
  else if (FStyle.contains(THtFontStyle::hfsLight))
    w = 300;
  f.setWeight(QFont::Weight(w));
  f.setItalic(Resolution.Italic || FStyle.contains(THtFontStyle::hfsItalic));
  f.setStretch(Resolution.Stretch);
  f.setUnderline(false);  // the canvas draws the underline
  f.setStrikeOut(FStyle.contains(THtFontStyle::hfsStrikeOut));
  f.setKerning(true);
  f.setHintingPreference(QFont::PreferNoHinting);
  Font = f;
}

namespace {

int32_t BigEndian(const QByteArray& T, int Offset, bool Signed) {
  const auto b = [&](int i) { return int32_t(uint8_t(T[Offset + i])); };
  const int32_t v = (b(0) << 8) | b(1);
  return Signed && v >= 0x8000 ? v - 0x10000 : v;
}

// The vertical metrics of the face Qt draws the font with, from its tables;
// false for a face without them (a bitmap font).
bool FaceVerticalMetrics(const QFont& F, THtFaceVerticalMetrics& M) {
  const QRawFont raw = QRawFont::fromFont(F);
  if (!raw.isValid()) return false;
  const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea"),
                   os2 = raw.fontTable("OS/2");
  if (head.size() < 20 || hhea.size() < 10) return false;
  M.UnitsPerEm = BigEndian(head, 18, false);
  M.HheaAscender = BigEndian(hhea, 4, true);
  M.HheaDescender = BigEndian(hhea, 6, true);
  M.HheaLineGap = BigEndian(hhea, 8, true);
  M.HasTypo = os2.size() >= 74;
  if (M.HasTypo) {
    M.FsSelection = uint16_t(BigEndian(os2, 62, false));
    M.TypoAscender = BigEndian(os2, 68, true);
    M.TypoDescender = BigEndian(os2, 70, true);
    M.TypoLineGap = BigEndian(os2, 72, true);
  }
  M.HasWin = os2.size() >= 78;
  if (M.HasWin) {
    M.WinAscent = BigEndian(os2, 74, false);
    M.WinDescent = BigEndian(os2, 76, false);
  }
  return true;
}

}  // namespace

void THtFontFMX::CalcMetrics() {
  FFallbackReach.clear();
  LineHeight = FHeight * 1.25f;
  Ascent = LineHeight * 0.8f;
  Descent = LineHeight * 0.2f;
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
  }
  MinCharWidth = float(m.horizontalAdvance(QStringLiteral("i")) * k);
  SpaceWidth = float(
      (m.horizontalAdvance(QStringLiteral("H  H")) - m.horizontalAdvance(QStringLiteral("HH"))) /
      2 * k);
  FixedCharWidth = float(m.horizontalAdvance(QStringLiteral("W")) * k);
  Fixed = QFontInfo(Font).fixedPitch();
}

void THtFontFMX::TextLineMetrics(StringView s, int32_t AFirstChar, int32_t ALength,
                                 float& AAscent, float& ALineHeight) const {
  AAscent = Ascent;
  ALineHeight = LineHeight;
  if (AFirstChar < 1 || ALength <= 0 || size_t(AFirstChar - 1) >= s.size()) return;
  const StringView text = s.substr(size_t(AFirstChar - 1), size_t(ALength));
  // This font's line above and below the baseline, its half line gap in each
  // (the upper half rounded down, as a line box leads it).
  const float gap = std::max(0.0f, LineHeight - Ascent - Descent);
  const float up = Ascent + std::floor(gap / 2 + 0.001f), down = LineHeight - up;
  // (The face itself: QFontMetricsF answers for Qt's fallbacks too.)
  const QRawFont face = QRawFont::fromFont(Font);
  if (!face.isValid()) return;
  float above = 0, below = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
    if (c <= 0x20 || c == 0xA0 || (c >= 0x200B && c <= 0x200F)) continue;
    auto it = FFallbackReach.find(c);
    if (it == FFallbackReach.end()) {
      std::pair<float, float> reach{0, 0};
      if (!face.supportsCharacter(uint(c))) {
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
