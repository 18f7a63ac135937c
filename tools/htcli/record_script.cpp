/*
 * Replays a text script as calls on a recording canvas. RunRecordScript cuts the script into
 * lines, reads the first word as the name of the call and passes the rest of the line, still as a
 * stream, to RunCall, which reads the operands in the order that call expects and makes the call
 * at once. The canvas holds all state that lasts from one line to the next, so the order of the
 * lines matters. Failures travel back to RunRecordScript, which adds the line number.
 */
#include "record_script.h"

#include <sstream>

#include "canvas/shadow.h"
#include "core/base/exception.h"
#include "core/base/string.h"

namespace htcli {

namespace {

// Both forms end as 0xAARRGGBB: "#FF8000" gains an opaque alpha and gives 0xFFFF8000, while
// "#80FF0000" is taken as it stands. The message carries no line number, since the caller adds it.
uint32_t ParseColor(const std::string& s) {
  if (s.size() == 7 && s[0] == '#')
    return 0xFF000000u | uint32_t(std::stoul(s.substr(1), nullptr, 16));
  if (s.size() == 9 && s[0] == '#') return uint32_t(std::stoul(s.substr(1), nullptr, 16));
  throw ht::EConvertError("bad colour " + s);
}

// Runs one call; false when the call is unknown.
bool RunCall(const std::string& op, std::istringstream& ls, ht::THtMetaCanvas& m,
             ht::THtFontCollection& fonts) {
  // Numbers missing at the end of a line stay zero, but a missing colour is an error, because
  // ParseColor refuses an empty string.
  float a = 0, b = 0, c = 0, d = 0, e = 0;
  std::string col, rest;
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
  } else if (op == "clip") {
    ls >> a >> b >> c >> d;
    // Width and height become the far corner: "10 20 100 50" clips to {10, 20, 110, 70}.
    m.IntersectClip(ht::TRectF{a, b, a + c, b + d});
  } else if (op == "fillrect") {
    ls >> a >> b >> c >> d >> col;
    m.FillRectangle(m.GetBrush(ParseColor(col)), a, b, c, d);
  } else if (op == "rect") {
    ls >> a >> b >> c >> d >> col >> e;
    m.DrawRectangle(m.GetPen(ParseColor(col), e), a, b, c, d);
  } else if (op == "roundrect") {
    ls >> a >> b >> c >> d >> e >> col;
    m.FillRoundRect(m.GetBrush(ParseColor(col)), {a, b, a + c, b + d}, e, e);
  } else if (op == "line") {
    ls >> a >> b >> c >> d >> col >> e;
    m.DrawLine(m.GetPen(ParseColor(col), e), a, b, c, d);
  } else if (op == "ellipse") {
    ls >> a >> b >> c >> d >> col;
    m.FillEllipse(m.GetBrush(ParseColor(col)), a, b, c, d);
  } else if (op == "path") {
    ls >> col;
    // The remainder of the line is path data, spaces included.
    std::getline(ls, rest);
    auto p = m.NewPath();
    p->Parse(ht::Utf8ToString(rest));
    m.FillPath(m.GetBrush(ParseColor(col)), p.get());
  } else if (op == "text") {
    ls >> a >> b >> c >> d >> e >> col;
    std::getline(ls, rest);
    // Drops just the separator after the colour, so a text can still begin with spaces of its own.
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    ht::THtTextStyle ts;
    ts.Color = ParseColor(col);
    m.DrawString(ht::Utf8ToString(rest), {a, b, a + c, b + d}, fonts.GetFont(u"Arial", e, {}), ts,
                 1, -1);
  } else if (op == "link") {
    ls >> a >> b >> c >> d >> rest;
    m.DrawLink({a, b, a + c, b + d}, ht::Utf8ToString(rest), false);
  } else if (op == "check") {
    ls >> a >> b >> c >> d;
    m.DrawCheck({a, b, a + c, b + d}, 96, true, false, false, false);
  } else if (op == "shadow") {
    ls >> a >> b >> c >> d >> e >> col;
    ht::THtShadowProps p;
    p.Init({a, b, a + c, b + d}, 0, true, 0, 0, e, ParseColor(col), 255, false);
    m.DrawShadow(nullptr, p);
  } else {
    // Reached before anything has touched the canvas, so an unknown call records nothing.
    return false;
  }
  return true;
}

}  // namespace

void RunRecordScript(const std::string& script, ht::THtMetaCanvas& m,
                     ht::THtFontCollection& fonts) {
  std::istringstream in(script);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::istringstream ls(line);
    std::string op;
    if (!(ls >> op) || op[0] == '#') continue;
    bool known;
    try {
      // The stream already stands behind the name, so RunCall starts at the first operand. Calls
      // from earlier lines stay recorded if this one throws.
      known = RunCall(op, ls, m, fonts);
    } catch (const std::exception& ex) {
      throw ht::Exception("line " + std::to_string(n) + ": " + ex.what());
    }
    // Thrown outside the try block, or the handler above would put the line number in front a
    // second time.
    if (!known) throw ht::Exception("line " + std::to_string(n) + ": unknown call " + op);
  }
}

}  // namespace htcli
