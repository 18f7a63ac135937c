// Qt canvas commands: a recorded scene rendered to PNG, and text measured with
// installed fonts, so that people and outside tools can judge them from files.
#include <QBuffer>
#include <QGuiApplication>
#include <iostream>
#include <sstream>

#include "canvas/meta_canvas.h"
#include "canvas/shadow.h"
#include "command.h"
#include "core/base/string.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_print.h"

namespace {

// The Qt application of this process, off screen unless a platform is named.
void EnsureApp() {
  // QGuiApplication keeps references to argc and argv for as long as it lives, so all three are
  // static; locals would dangle once this function returned.
  static int argc = 1;
  static char name[] = "htcli";
  static char* argv[] = {name, nullptr};
  // The lambda runs on the first call only, and later calls reuse the pointer. The application is
  // never deleted, so it lasts until the process ends.
  static QGuiApplication* app = [] {
    // Qt reads this variable while the application is constructed, so it has to be set before the
    // next line. A value the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  ht::InstallQtCanvas();
}

// Gives a colour as 0xAARRGGBB. Six digits get an opaque alpha, so "#FF8000" becomes 0xFFFF8000;
// eight digits carry their own alpha first, so "#80FF0000" becomes 0x80FF0000. Other lengths, the
// empty string included, throw.
uint32_t Colour(const std::string& s) {
  if (s.size() == 7 && s[0] == '#')
    return 0xFF000000u | uint32_t(std::stoul(s.substr(1), nullptr, 16));
  if (s.size() == 9 && s[0] == '#') return uint32_t(std::stoul(s.substr(1), nullptr, 16));
  throw ht::Exception("bad colour " + s);
}

// Runs the calls of a recording script (the language of record-dump) on m.
void Record(const std::string& script, ht::THtMetaCanvas& m, ht::THtFontCollection& fonts) {
  std::istringstream in(script);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so the number in an error message is the one an
    // editor shows.
    ++n;
    std::istringstream ls(line);
    std::string op, col, rest;
    if (!(ls >> op) || op[0] == '#') continue;
    // The operands start at zero on each line, and a number missing at the end of the line stays
    // zero. A missing colour leaves col empty, which Colour refuses.
    float a = 0, b = 0, c = 0, d = 0, e = 0;
    if (op == "paging") {
      ls >> a >> b;
      m.BeginPaging(a, b, 96, ht::TCSSOrientation::coPortrait);
    } else if (op == "newpage") {
      m.NewPage(ht::TCSSOrientation::coPortrait);
    } else if (op == "endpaging") {
      m.EndPaging();
    } else if (op == "scene") {
      ls >> a >> b >> c >> d >> e;
      ht::THtCanvasScene s;
      // The script gives a corner and a size, while the scene takes two corners in whole pixels:
      // "10 20 100 50" becomes {10, 20, 110, 70}, with fractions cut off.
      s.Init({int32_t(a), int32_t(b), int32_t(a + c), int32_t(b + d)}, nullptr);
      s.Scale = e;
      m.SetScaleFactor(e);
      m.BeginScene(s);
    } else if (op == "save") {
      m.SaveState();
    } else if (op == "restore") {
      m.RestoreState();
    } else if (op == "translate") {
      ls >> a >> b;
      m.TranslateTransform(a, b);
    } else if (op == "scale") {
      ls >> a >> b;
      m.ScaleTransform(a, b);
    } else if (op == "rotate") {
      ls >> a;
      m.RotateTransform(a);
    } else if (op == "fillrect") {
      ls >> a >> b >> c >> d >> col;
      m.FillRectangle(m.GetBrush(Colour(col)), a, b, c, d);
    } else if (op == "rect") {
      ls >> a >> b >> c >> d >> col >> e;
      m.DrawRectangle(m.GetPen(Colour(col), e), a, b, c, d);
    } else if (op == "roundrect") {
      // The radius stands before the colour here, whereas the pen width of rect and line stands
      // after it. One radius serves both axes.
      ls >> a >> b >> c >> d >> e >> col;
      m.FillRoundRect(m.GetBrush(Colour(col)), {a, b, a + c, b + d}, e, e);
    } else if (op == "line") {
      ls >> a >> b >> c >> d >> col >> e;
      m.DrawLine(m.GetPen(Colour(col), e), a, b, c, d);
    } else if (op == "ellipse") {
      ls >> a >> b >> c >> d >> col;
      m.FillEllipse(m.GetBrush(Colour(col)), a, b, c, d);
    } else if (op == "path") {
      ls >> col;
      // Path data contains spaces, so the whole remainder of the line is taken instead of one
      // word; this is why the colour comes first.
      std::getline(ls, rest);
      auto p = m.NewPath();
      p->Parse(ht::Utf8ToString(rest));
      m.FillPath(m.GetBrush(Colour(col)), p.get());
    } else if (op == "text") {
      ls >> a >> b >> c >> d >> e >> col;
      std::getline(ls, rest);
      // Only the one space that separates the colour from the text is dropped. Further leading
      // spaces belong to the text and are drawn.
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      ht::THtTextStyle ts;
      ts.Color = Colour(col);
      m.DrawString(ht::Utf8ToString(rest), {a, b, a + c, b + d}, fonts.GetFont(u"Arial", e, {}), ts,
                   1, -1);
    } else if (op == "link") {
      // The target is read as a single word, so it ends at the first space.
      ls >> a >> b >> c >> d >> rest;
      m.DrawLink({a, b, a + c, b + d}, ht::Utf8ToString(rest), false);
    } else if (op == "check") {
      ls >> a >> b >> c >> d;
      m.DrawCheck({a, b, a + c, b + d}, 96, true, false, false, false);
    } else if (op == "shadow") {
      ls >> a >> b >> c >> d >> e >> col;
      ht::THtShadowProps p;
      p.Init({a, b, a + c, b + d}, 0, true, 0, 0, e, Colour(col), 255, false);
      m.DrawShadow(nullptr, p);
    } else {
      throw ht::Exception("line " + std::to_string(n) + ": unknown call " + op);
    }
  }
}

}  // namespace

HTCLI_NAMED_COMMAND(render_png, "render-png", "SCRIPT OUT.png WIDTH HEIGHT [PAGE]",
                    "record the canvas calls of SCRIPT (the language of record-dump) with the Qt "
                    "canvas's fonts, play the recording (or page PAGE, from 1) onto a WIDTH x "
                    "HEIGHT white bitmap with the Qt canvas and write it as PNG") {
  // Exit code 2 stands for wrong usage, 1 for a command that was understood but failed.
  if (args.size() != 4 && args.size() != 5) return 2;
  try {
    EnsureApp();
    const int w = std::stoi(args[2]), h = std::stoi(args[3]);
    // The product is formed in 64 bits, because two large int values could overflow before the
    // comparison. 8192 x 8192 is exactly 2^26 and still passes; 8192 x 8193 is refused.
    if (w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 26)) {
      std::cerr << "WIDTH and HEIGHT must be positive and at most 2^26 pixels in all\n";
      return 1;
    }
    // The recording canvas gets a plain pointer to this collection, so fonts is declared before m
    // and destroyed after it.
    auto fonts = ht::CanvasFMXClass().CreateFontCollection();
    ht::THtMetaCanvasFMX m;
    m.FontCollection = fonts.get();
    Record(htcli::ReadFileBytes(args[0]), m, *fonts);
    const ht::THtMetaList* list = m.Meta();
    if (m.Paged()) {
      // PAGE matters only when the script used paging; for an unpaged script it is not even
      // parsed. Pages count from 1 for the user and from 0 in PageMeta, so page 1 reads
      // PageMeta(0).
      const int page = args.size() == 5 ? std::stoi(args[4]) : 1;
      if (page < 1 || page > m.PageCount()) {
        std::cerr << "no page " << page << "\n";
        return 1;
      }
      list = m.PageMeta(page - 1)->Meta.get();
    }
    // The scene stores the address of bmp, so the bitmap has to outlive the scene. It is declared
    // before the canvas for the same reason.
    ht::THtBitmapFMX bmp(w, h, false);
    ht::THtCanvasFMX c;
    ht::THtCanvasScene s;
    s.Init({0, 0, w, h}, nullptr);
    s.Bitmap = &bmp;
    c.BeginScene(s);
    // The white ground has to be painted before the recording is played, or it would cover it.
    // With a null list the picture stays plain white.
    c.FillRectangle(c.GetBrush(0xFFFFFFFF), 0, 0, float(w), float(h));
    if (list) list->Play(c, 1);
    c.EndScene();
    if (!bmp.Bitmap.save(QString::fromStdString(args[1]), "PNG")) {
      std::cerr << "cannot write " << args[1] << "\n";
      return 1;
    }
  } catch (const std::exception& ex) {
    // Numbers that std::stoi cannot read also end here, as it reports them by throwing.
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(qt_measure, "qt-measure", "FAMILY HEIGHT TEXT",
                    "print the Qt canvas's advance width of every character of TEXT and of the "
                    "whole TEXT, one a line, in a font of HEIGHT pixels") {
  if (args.size() != 3) return 2;
  try {
    EnsureApp();
    auto fonts = ht::CanvasFMXClass().CreateFontCollection();
    ht::THtFont* f = fonts->GetFont(ht::Utf8ToString(args[0]), std::stof(args[1]), {});
    const ht::String text = ht::Utf8ToString(args[2]);
    std::ostringstream out;
    out.precision(6);
    // MeasureString takes a start position counted from 1 and a length, with -1 for the whole
    // rest. "abc" therefore gives four lines: one for each letter, then the total.
    for (size_t i = 0; i < text.size(); ++i)
      out << ht::CanvasFMXClass().MeasureString(text, f, {}, 1, int32_t(i + 1), 1) << "\n";
    out << ht::CanvasFMXClass().MeasureString(text, f, {}, 1, 1, -1) << "\n";
    // The text is collected first and written in one go, so a failure halfway leaves no partial
    // list on standard output.
    htcli::WriteStdout(out.str());
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}
