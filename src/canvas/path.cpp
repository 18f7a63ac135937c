/*
 * Builds, edits, measures and writes vector paths held as a list of records. THtPath composes
 * shapes from moves, lines, arcs and Beziers and holds the arc mathematics; THtCustomPath stores
 * the results in FRecs, of which the first FCount entries are live. The current point is not
 * stored but worked out from the last records by LastPoint. TPathDataReader turns SVG text into
 * the same calls, tracking its own current point and gathering curve points until the next
 * command. Arc records keep a box and polar degrees, which ArcParametric converts where an end
 * point or a Bezier form is needed.
 */
#include "canvas/path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "canvas/canvas.h"
#include "canvas/svg_writer.h"
#include "core/base/math.h"
#include "core/base/string_parser.h"

namespace ht {

namespace {

constexpr double kPi = M_PI;

bool ApproxEq(float a, float b) {
  return SameValueApprox(a, b);
}

// Gives 0 for zero as well as for NaN. ContainsPoint uses it to tell on which side of a height a
// point lies.
double Sign(double v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// The full SVG endpoint-to-centre conversion; also gives the radii actually used
// (enlarged when they cannot reach the end point).
void CalcArcEx(float X0, float Y0, float X, float Y, float Rx, float Ry, float Phi, bool LargeFlag,
               bool SweepFlag, float& CX, float& CY, float& AStart, float& ASweep, float& ORx,
               float& ORy) {
  // Set before the early return, so the caller gets radii for a degenerate arc too.
  ORx = std::fabs(Rx);
  ORy = std::fabs(Ry);
  // With equal end points or a zero radius there is no arc to find. The result is a zero sweep
  // centred on the start, and the divisions below are avoided.
  if ((X0 == X && Y0 == Y) || Rx == 0 || Ry == 0) {
    CX = X0;
    CY = Y0;
    AStart = 0;
    ASweep = 0;
    return;
  }
  double rx = std::fabs(double(Rx)), ry = std::fabs(double(Ry));
  const double phi = double(Phi) * kPi / 180;
  const double cp = std::cos(phi), sp = std::sin(phi);
  // Half the chord, turned into the ellipse's own axes. From (0, 0) to (10, 0) without rotation
  // this gives x1 = -5 and y1 = 0.
  const double x1 = cp * (double(X0) - X) / 2 + sp * (double(Y0) - Y) / 2;
  const double y1 = -sp * (double(X0) - X) / 2 + cp * (double(Y0) - Y) / 2;
  double rx2 = rx * rx, ry2 = ry * ry;
  const double L = (SameValueF(rx2, 0.0, 1e-4) || SameValueF(ry2, 0.0, 1e-4))
                       ? 0
                       : x1 * x1 / rx2 + y1 * y1 / ry2;
  // L above 1 means that the ellipse is too small to reach both points, so both radii grow by the
  // same factor. With radii of 5 and a chord of 20, L = 100 / 25 = 4 and the radii become 10.
  if (L > 1) {
    rx *= std::sqrt(L);
    ry *= std::sqrt(L);
    rx2 = rx * rx;
    ry2 = ry * ry;
  }
  const double den = rx2 * y1 * y1 + ry2 * x1 * x1;
  const double q = den != 0 ? (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / den : 0;
  // Rounding can take q slightly below zero when the radii just reach, and a square root of that
  // would be NaN; zero puts the centre on the middle of the chord.
  double coef = q <= 0 ? 0 : std::sqrt(q);
  // Two ellipses pass through both points. The sign picks the centre that agrees with the two
  // flags.
  if (LargeFlag == SweepFlag) coef = -coef;
  const double cxp = coef * rx * y1 / ry;
  const double cyp = -coef * ry * x1 / rx;
  CX = float(cp * cxp - sp * cyp + (double(X0) + X) / 2);
  CY = float(sp * cxp + cp * cyp + (double(Y0) + Y) / 2);
  // The start (u) and end (v) as seen from the centre, scaled so that the ellipse becomes a unit
  // circle. The angles taken from them are therefore parametric.
  const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
  const double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
  const double ul = std::sqrt(ux * ux + uy * uy);
  // The clamp keeps a quotient that rounding pushed just past 1 from turning acos into NaN.
  double t1 = ul > 0 ? std::acos(std::clamp(ux / ul, -1.0, 1.0)) : 0;
  if (uy < 0) t1 = -t1;
  while (t1 < 0) t1 += 2 * kPi;
  while (t1 > 2 * kPi) t1 -= 2 * kPi;
  const double vl = std::sqrt(vx * vx + vy * vy);
  double dt = ul * vl > 0 ? std::acos(std::clamp((ux * vx + uy * vy) / (ul * vl), -1.0, 1.0)) : 0;
  if (ux * vy - uy * vx < 0) dt = -dt;
  const double t2 = t1 + dt;
  // Arc records hold polar angles, so the parametric ones are converted here. They are measured in
  // the unrotated ellipse; applying Phi is left to the caller.
  const double p1 = THtPath::XEllipse(float(t1), float(rx), float(ry));
  const double p2 = THtPath::XEllipse(float(t2), float(rx), float(ry));
  double sweep = p2 - p1;
  // The difference of two angles may go the wrong way round, so a full turn is added or taken off
  // to match the flag. A half circle from 180 to 0 gives -180, which becomes +180 with SweepFlag
  // set.
  if (!SweepFlag && sweep > 0) sweep -= 2 * kPi;
  if (SweepFlag && sweep < 0) sweep += 2 * kPi;
  AStart = float(p1 * 180 / kPi);
  ASweep = float(sweep * 180 / kPi);
  ORx = float(rx);
  ORy = float(ry);
}

// Corrects by one turn at most, so the input should lie between -2 pi and 4 pi.
double NormalizeAngle(double a) {
  if (a < 0)
    a += 2 * kPi;
  else if (a > 2 * kPi)
    a -= 2 * kPi;
  return a;
}

double ToRange(double r) {
  while (r < 0) r += 2 * kPi;
  while (r > 2 * kPi) r -= 2 * kPi;
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// THtPath

THtPath::~THtPath() = default;

// Converts a parametric angle in radians to the polar angle of the same point, in the range of one
// turn. With Rx = 20 and Ry = 10, 45 degrees becomes atan2(1, 2), about 26.57 degrees. XCircle is
// the inverse.
float THtPath::XEllipse(float Angle, float Rx, float Ry) {
  const double a = NormalizeAngle(Angle);
  // The tangent is the same for opposite points. Giving both arguments the sign of the cosine lets
  // atan2 land in the right half: for equal radii, 135 degrees gives atan2(1, -1), which is 135
  // again.
  const double s = (a < kPi / 2 || a > 3 * kPi / 2) ? 1 : -1;
  return float(ToRange(std::atan2(s * std::tan(a), s * double(Rx) / Ry)));
}

// Converts a polar angle back to the parametric one: with Rx = 20 and Ry = 10, about 26.57 degrees
// becomes atan2(0.5, 0.5), or 45 degrees. Both conversions leave angles unchanged on a circle.
float THtPath::XCircle(float Angle, float Rx, float Ry) {
  const double a = NormalizeAngle(Angle);
  const double s = (a < kPi / 2 || a > 3 * kPi / 2) ? 1 : -1;
  return float(ToRange(std::atan2(s * std::tan(a), s * double(Ry) / Rx)));
}

TPointF THtPath::GetPositionForAngle(double Angle, const TPointF& Center, float RadiusX,
                                     float RadiusY) {
  // The angle is in degrees and parametric, since each radius scales its own axis. With y pointing
  // down, 90 degrees is the bottom and 270 the top.
  const double a = Angle * kPi / 180;
  return {float(Center.X + RadiusX * std::cos(a)), float(Center.Y + RadiusY * std::sin(a))};
}

void THtPath::CalcArc(float X0, float Y0, float X, float Y, float Rx, float Ry, float Phi,
                      bool LargeFlag, bool SweepFlag, float& CX, float& CY, float& AStart,
                      float& ASweep) {
  // The radii actually used are dropped here; the parser calls CalcArcEx directly because it needs
  // them.
  float rx, ry;
  CalcArcEx(X0, Y0, X, Y, Rx, Ry, Phi, LargeFlag, SweepFlag, CX, CY, AStart, ASweep, rx, ry);
}

void THtPath::AddLine(float x1, float y1, float x2, float y2) {
  MoveTo(x1, y1);
  LineTo(x2, y2);
}

void THtPath::AddRectangle(float X, float Y, float w, float h) {
  AddLine(X, Y, X + w, Y);
  LineTo(X + w, Y + h);
  LineTo(X, Y + h);
  LineTo(X, Y);
}

void THtPath::AddRoundRect(float X, float Y, float w, float h, float RadiusX, float RadiusY) {
  const float aw = std::min(2 * RadiusX, w), ah = std::min(2 * RadiusY, h);
  const float Right = X + w, Bottom = Y + h;
  AddLine(X + RadiusX, Y, Right - RadiusX, Y);
  // The outline runs clockwise on screen, and each corner is a quarter turn in a box of twice the
  // radius. This one starts at 270, the top of its box, and ends at 0, its right side; the later
  // corners start at 360, 90 and 180.
  AddArc(Right - aw, Y, aw, ah, 270, 90, 1);
  LineTo(Right, Bottom - RadiusY);
  AddArc(Right - aw, Bottom - ah, aw, ah, 360, 90, 1);
  LineTo(X + RadiusX, Bottom);
  AddArc(X, Bottom - ah, aw, ah, 90, 90, 1);
  LineTo(X, Bottom - RadiusY);
  AddArc(X, Y, aw, ah, 180, 90, 1);
}

void THtPath::AddQBeziers(const TPointFArray& Points) {
  // Two points make one segment, a control and an end; an odd point left over is ignored.
  const size_t k = Points.size() / 2;
  if (k == 0) return;
  TPointFArray c(3 * k);
  // The first segment starts at the path's last point, so what comes before has to be added first.
  // Without a record path the origin is used.
  TPointF s = FCustomPath ? FCustomPath->LastPoint() : TPointF{0, 0};
  for (size_t i = 0; i < k; ++i) {
    const TPointF q = Points[2 * i], e = Points[2 * i + 1];
    // A quadratic curve equals a cubic whose controls lie two thirds of the way to the quadratic
    // control. From (0, 0) with control (3, 3) and end (6, 0) they are (2, 2) and (4, 2).
    c[3 * i] = {(s.X + 2 * q.X) / 3, (s.Y + 2 * q.Y) / 3};
    c[3 * i + 1] = {(2 * q.X + e.X) / 3, (2 * q.Y + e.Y) / 3};
    c[3 * i + 2] = e;
    s = e;
  }
  AddBeziers(c);
}

void THtPath::AddEllipse(float X, float Y, float w, float h) {
  // Stops short of 360, because a full turn ends where it starts, and an arc given by its end
  // point, as in path text, would then be empty.
  AddArc(X, Y, w, h, 0, 359.9f, 1);
}

String THtPath::AsString() const {
  return FCustomPath ? FCustomPath->AsString() : String();
}

void ArctoBezier(float CX, float CY, float RX, float RY, double StartAngle, double SweepAngle,
                 TPointFArray& Pts) {
  // Pts is left untouched for a zero or non-finite arc, so callers that pass an empty array can
  // tell by its still being empty.
  if (SweepAngle == 0 || !std::isfinite(SweepAngle) || !std::isfinite(StartAngle)) return;
  // More than a full turn draws the same ellipse: keep the point count bounded.
  SweepAngle = std::clamp(SweepAngle, -2 * kPi, 2 * kPi);
  // One cubic covers at most a quarter turn: 270 degrees gives 3 segments and 3 * 3 + 1 = 10
  // points, the first being the start.
  const int n = std::max(1, int(std::ceil(std::fabs(SweepAngle) / (kPi / 2))));
  Pts.assign(size_t(3 * n + 1), TPointF{});
  // All segments have the same angle a, so the control points are worked out once, for a segment
  // lying evenly about the x axis from -b to b, and then turned into place.
  const double a = SweepAngle / n, b = a / 2;
  const double cb = std::cos(b), sb = std::sin(b);
  const double k = 4.0 / 3.0 * (1 - cb);
  // The small addend keeps the division defined when the half angle is so small that its sine is
  // lost.
  const double e = sb - k * cb / (sb + 0.0001);
  const double ux[3] = {cb + k, cb + k, cb};
  const double uy[3] = {-e, e, sb};
  Pts[0] = {float(CX + RX * std::cos(StartAngle)), float(CY + RY * std::sin(StartAngle))};
  for (int i = 0; i < n; ++i) {
    // The middle angle of segment i. The points are rotated by it on the unit circle and scaled by
    // the radii afterwards, which is what makes the same controls serve an ellipse.
    const double g = StartAngle + i * a + b;
    const double cg = std::cos(g), sg = std::sin(g);
    for (int j = 0; j < 3; ++j) {
      const double x = ux[j] * cg - uy[j] * sg, y = ux[j] * sg + uy[j] * cg;
      Pts[size_t(3 * i + 1 + j)] = {float(CX + RX * x), float(CY + RY * y)};
    }
  }
}

// ---------------------------------------------------------------------------
// SVG path data

namespace {

bool IsLetter(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsDigit(Char c) {
  return c >= u'0' && c <= u'9';
}
bool IsCubic(Char c) {
  return c == u'C' || c == u'c' || c == u'S' || c == u's';
}
bool IsQuadratic(Char c) {
  return c == u'Q' || c == u'q' || c == u'T' || c == u't';
}

[[noreturn]] void UnknownCommand(Char c) {
  String msg = u"Unknown path command ";
  msg += c;
  throw EHtPathError(msg);
}

// Reads path text once and feeds it to a path. Lines, moves and arcs are passed on at once, while
// curve points collect in pts so that a run of segments becomes one call. All stored points are
// absolute, relative input being converted as it is read.
class TPathDataReader {
 public:
  TPathDataReader(THtPath& APath, StringView s) : path(APath), sp(s) {}

  void Run() {
    while (!sp.Empty()) {
      const Char c = sp.GetCurrent();
      // Whatever is not a letter, digit, minus or point counts as a separator and is stepped over,
      // commas included.
      if (c <= 32 || !(IsLetter(c) || IsDigit(c) || c == u'-' || c == u'.')) {
        sp.Next();
        continue;
      }
      if (IsLetter(c)) {
        sp.Next();
        Command(c);
      } else {
        // Numbers before the first command have nothing to belong to, so the text is refused.
        if (cmd == 0) UnknownCommand(0);
        // Further pairs after a move are lines: "M0 0 10 0" moves to (0, 0) and draws to (10, 0).
        // The case is kept, so relative stays relative.
        if (cmd == u'M') cmd = u'L';
        if (cmd == u'm') cmd = u'l';
        if (cmd == u'Z' || cmd == u'z') {
          // Numbers after a close have no command to go to.
          sp.Next();
          continue;
        }
        const Char* before = sp.p;
        Args();
        // If the number reader made no progress, one character is skipped. Without this the loop
        // would stay on the same spot for good.
        if (sp.p == before) sp.Next();
      }
    }
    // Curve points still waiting at the end of the text have no next command to send them on.
    Flush();
  }

 private:
  void Command(Char c) {
    // Has to come before cmd changes, because Flush tells cubic from quadratic points by it. It
    // also sets cur and lastCtrl, which the smooth commands below depend on.
    Flush();
    const Char prev = cmd;
    switch (c) {
      case u'M':
      case u'm':
      case u'L':
      case u'l':
      case u'H':
      case u'h':
      case u'V':
      case u'v':
      case u'C':
      case u'c':
      case u'S':
      case u's':
      case u'Q':
      case u'q':
      case u'T':
      case u't':
      case u'A':
      case u'a':
      case u'Z':
      case u'z':
        break;
      default:
        UnknownCommand(c);
    }
    cmd = c;
    // A smooth curve leaves out its first control point, so that is put in pts before the numbers
    // are read. After another cubic it mirrors that curve's last control; after anything else it
    // is the current point.
    if (c == u'S' || c == u's') pts.push_back(IsCubic(prev) ? Reflect(lastCtrl) : cur);
    if (c == u'T' || c == u't') pts.push_back(IsQuadratic(prev) ? Reflect(lastCtrl) : cur);
    if (c == u'Z' || c == u'z') {
      // A close with nothing read since the last one adds no record, so "Z Z" closes once.
      if (processed) {
        path.CloseFigure();
        // After a close the current point is the figure's start, from which a following relative
        // command counts.
        cur = start;
      }
      processed = false;
      figureOpen = false;
      return;
    }
    Args();
  }

  // Mirrors p about the current point: with cur (10, 0), the control (8, 4) gives (12, -4), which
  // keeps the curve's direction smooth through the join.
  TPointF Reflect(const TPointF& p) const { return {2 * cur.X - p.X, 2 * cur.Y - p.Y}; }
  // The number reader leaves an exponent of 38 or more unapplied, which would move
  // the point (1e38 reading as 1): path data applies every exponent, and a number no
  // float holds is refused rather than drawn somewhere else.
  float Num() {
    // Keeps where the number began, so that its text can be searched for an exponent and quoted in
    // the error.
    const Char* from = sp.p;
    double v = sp.ReadNumEx();
    for (const Char* q = from; q < sp.p; ++q) {
      if (*q != u'e' && *q != u'E') continue;
      const Char* d = q + 1;
      if (d < sp.p && *d == u'-') break;  // negative exponents are applied already
      if (d < sp.p && *d == u'+') ++d;
      int32_t e = 0;
      // The cap of 1000 keeps a long row of digits from overflowing the integer; an exponent that
      // large is out of range anyway.
      for (; d < sp.p && IsDigit(*d); ++d) e = std::min(e * 10 + (*d - u'0'), 1000);
      // 2e38 is read as 2 and becomes 2 * 10^38, which a float holds; 4e38 fails the range test
      // below. Zero is left alone, since 0e999 would multiply 0 by infinity and give NaN.
      if (e >= 38 && v != 0) v *= std::pow(10.0, double(e));
      break;
    }
    // Written as a negated comparison so that NaN is refused as well.
    if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) {
      while (from < sp.p && (*from <= u' ' || *from == u',')) ++from;
      throw EHtPathError(u"Number out of range in path data: " + String(from, size_t(sp.p - from)));
    }
    return float(v);
  }
  TPointF Point(bool rel) {
    // Two statements, so that x is read before y. The current point is not changed here, so all
    // points of a relative curve count from the same start.
    const float x = Num();
    const float y = Num();
    return rel ? TPointF{cur.X + x, cur.Y + y} : TPointF{x, y};
  }
  void StartIfNew(const TPointF& p) {
    if (!figureOpen) {
      start = p;
      figureOpen = true;
    }
  }

  // The numbers of one use of the current command.
  void Args() {
    // Capitals come before small letters in the character set, so this is true for relative
    // commands.
    const bool rel = cmd >= u'a';
    processed = true;
    switch (cmd) {
      case u'M':
      case u'm': {
        cur = Point(rel);
        path.MoveTo(cur.X, cur.Y);
        start = cur;
        figureOpen = true;
        break;
      }
      case u'L':
      case u'l': {
        cur = Point(rel);
        path.LineTo(cur.X, cur.Y);
        break;
      }
      case u'H':
      case u'h': {
        const float x = Num();
        cur.X = rel ? cur.X + x : x;
        path.LineTo(cur.X, cur.Y);
        break;
      }
      case u'V':
      case u'v': {
        const float y = Num();
        cur.Y = rel ? cur.Y + y : y;
        path.LineTo(cur.X, cur.Y);
        break;
      }
      case u'C':
      case u'c': {
        // The three points are read in the order written, and cur changes only after the last, as
        // a relative curve requires.
        const TPointF c1 = Point(rel), c2 = Point(rel), e = Point(rel);
        pts.push_back(c1);
        pts.push_back(c2);
        pts.push_back(e);
        cur = e;
        break;
      }
      case u'S':
      case u's': {
        // Command supplied the mirrored control for the first group. A repeated group finds pts at
        // a multiple of three and adds its own, from the second control of the group before: with
        // 3 points held, that is pts[1].
        if (!pts.empty() && pts.size() % 3 == 0) pts.push_back(Reflect(pts[pts.size() - 2]));
        const TPointF c2 = Point(rel), e = Point(rel);
        if (pts.size() == 1) StartIfNew(pts[0]);
        pts.push_back(c2);
        pts.push_back(e);
        cur = e;
        break;
      }
      case u'Q':
      case u'q': {
        const TPointF q = Point(rel), e = Point(rel);
        pts.push_back(q);
        pts.push_back(e);
        cur = e;
        break;
      }
      case u'T':
      case u't': {
        // The same for quadratic curves, which are held in pairs: an even count means that the
        // mirrored control is still to be added, taken from the control before the last end.
        if (!pts.empty() && pts.size() % 2 == 0) pts.push_back(Reflect(pts[pts.size() - 2]));
        if (pts.size() == 1) StartIfNew(pts[0]);
        const TPointF e = Point(rel);
        pts.push_back(e);
        cur = e;
        break;
      }
      case u'A':
      case u'a': {
        const float rx = Num(), ry = Num(), rot = Num();
        const int32_t large = sp.ReadInt1(), sweep = sp.ReadInt1();
        const TPointF e = Point(rel);
        float cx, cy, a0, sw, arx, ary;
        CalcArcEx(cur.X, cur.Y, e.X, e.Y, rx, ry, rot, large == 1, sweep == 1, cx, cy, a0, sw, arx,
                  ary);
        // Without a finite centre no arc is added, but the current point still moves to the end,
        // so later relative commands keep their place.
        if (std::isfinite(cx) && std::isfinite(cy)) {
          // An arc record has no room for a rotation. An unrotated arc is added as it is; a
          // rotated one is built in a separate path, turned, and copied over, by which time
          // Transform has made it a curve.
          if (rot == 0) {
            path.AddArc(cx - arx, cy - ary, 2 * arx, 2 * ary, a0, sw, 1);
          } else if (THtCustomPath* custom = path.CustomPath()) {
            // Cloning and then clearing gives an empty path of the same class, so nothing already
            // in the target gets rotated.
            std::unique_ptr<THtPath> tmp = custom->Clone();
            tmp->Clear();
            tmp->AddArc(cx - arx, cy - ary, 2 * arx, 2 * ary, a0, sw, 1);
            THtMatrixData m;
            // Moves the centre to the origin, rotates, and moves it back, so the arc turns about
            // its own centre.
            m.Init(1, 0, 0, 1, -cx, -cy);
            m.Rotate(rot);
            m.Translate(cx, cy);
            tmp->Transform(m);
            path.AddPath(*tmp);
          }
        }
        StartIfNew(e);
        cur = e;
        break;
      }
      default:
        break;
    }
  }

  void Flush() {
    if (pts.empty()) return;
    if (IsCubic(cmd))
      path.AddBeziers(pts);
    else if (IsQuadratic(cmd))
      path.AddQBeziers(pts);
    cur = pts.back();
    // For cubic and quadratic points alike, the last but one is the final control, which a
    // following S or T mirrors.
    if (pts.size() >= 2) lastCtrl = pts[pts.size() - 2];
    pts.clear();
  }

  THtPath& path;
  TStringParser sp;
  // Zero until the first command has been read.
  Char cmd = 0;
  // cur is where the next segment starts, start is where a close returns to, and lastCtrl is valid
  // only after a curve, so Command checks the previous command before using it.
  TPointF cur, start, lastCtrl;
  TPointFArray pts;
  // Set once a command has taken its numbers and cleared by a close; unlike figureOpen, it does
  // not tell whether start has been set for the figure.
  bool processed = false;
  bool figureOpen = false;
};

}  // namespace

void THtPath::Parse(StringView s) {
  // Adds to what the path already holds. If the text turns out to be bad, the records made up to
  // that point remain.
  TPathDataReader(*this, s).Run();
}

// ---------------------------------------------------------------------------
// THtCustomPath

namespace {

// An arc record keeps polar angles; points on the ellipse are placed by the
// parametric angle.
double ParametricAngle(double PolarDegrees, float w, float h) {
  // On a circle both kinds of angle agree, and a side of zero would make the conversion divide by
  // zero or lose the angle.
  if (w == h || w == 0 || h == 0) return PolarDegrees * kPi / 180;
  // XCircle answers within one turn, so whole turns are taken off first and put back after: 450 is
  // one turn and 90 degrees, and -90 is minus one turn and 270.
  const double turns = std::floor(PolarDegrees / 360);
  return double(THtPath::XCircle(float((PolarDegrees - turns * 360) * kPi / 180), w, h)) +
         turns * 2 * kPi;
}

TPointF ArcEnd(const THtPathRec& rec) {
  const TPointF o = rec.Points[0], sz = rec.Points[1];
  double start, sweep;
  ArcParametric(rec, start, sweep);
  const double a = start + sweep;
  return {float(o.X + sz.X / 2 + sz.X / 2 * std::cos(a)),
          float(o.Y + sz.Y / 2 + sz.Y / 2 * std::sin(a))};
}

// The end of a record: the last point of a curve or polyline, else its point.
TPointF RecEnd(const THtPathRec& rec) {
  if ((rec.Kind == THtPathRecKind::prCurveTo || rec.Kind == THtPathRecKind::prPolyline) &&
      !rec.Points.empty())
    return rec.Points.back();
  return rec.Point;
}

}  // namespace

// Gives the start and signed sweep of an arc record in parametric radians. The record has to be an
// arc, as its third point is read as start and sweep in degrees.
void ArcParametric(const THtPathRec& rec, double& start, double& sweep) {
  const TPointF sz = rec.Points[1], ang = rec.Points[2];
  start = ParametricAngle(ang.X, sz.X, sz.Y);
  if (sz.X == sz.Y || sz.X == 0 || sz.Y == 0) {
    sweep = double(ang.Y) * kPi / 180;
    return;
  }
  // On an ellipse a polar sweep does not scale evenly, so both ends are converted and subtracted.
  const double end = ParametricAngle(double(ang.X) + ang.Y, sz.X, sz.Y);
  sweep = end - start;
  // The whole turns in the given sweep, kept in case both ends convert to the same angle and the
  // difference comes out as nothing.
  const double full = std::floor(std::fabs(double(ang.Y)) / 360) * 2 * kPi;
  // The result has to run the same way as the recorded sweep, even where the conversion put the
  // end on the other side of the start.
  if (ang.Y > 0) {
    while (sweep < 0) sweep += 2 * kPi;
    if (sweep < 1e-9 && full > 0) sweep = full;
  } else if (ang.Y < 0) {
    while (sweep > 0) sweep -= 2 * kPi;
    if (sweep > -1e-9 && full > 0) sweep = -full;
  }
}

THtCustomPath::THtCustomPath(bool AForClip) : THtPath(AForClip) {
  // Lets THtPath methods such as AsString and AddQBeziers reach the records without a cast.
  FCustomPath = this;
}

THtPathRec* THtCustomPath::Add() {
  // The array grows four slots at a time, so its size can exceed FCount and must not be used as
  // the record count. Growing may move the array, so a returned pointer holds only until the next
  // Add.
  if (size_t(FCount) >= FRecs.size()) FRecs.resize(size_t(FCount) + 4);
  THtPathRec* r = &FRecs[size_t(FCount++)];
  *r = THtPathRec();
  return r;
}

void THtCustomPath::Clear() {
  FRecs.clear();
  FRecs.shrink_to_fit();
  // Has to be reset together with the array, since the loops index FRecs by FCount.
  FCount = 0;
}

std::unique_ptr<THtPath> THtCustomPath::Clone() const {
  std::unique_ptr<THtCustomPath> p = NewInstance(FForClip);
  p->Assign(*this);
  return p;
}

void THtCustomPath::Assign(const THtCustomPath& ASource) {
  // Copies the live records and leaves the spare slots behind. The source must be a different
  // path, as assign cannot take a range of its own vector.
  FRecs.assign(ASource.FRecs.begin(), ASource.FRecs.begin() + ASource.FCount);
  FCount = ASource.FCount;
}

void THtCustomPath::StartFigure() {
  Add()->Kind = THtPathRecKind::prStartFigure;
}
void THtCustomPath::CloseFigure() {
  Add()->Kind = THtPathRecKind::prCloseFigure;
}

void THtCustomPath::AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle,
                           float) {
  THtPathRec* r = Add();
  r->Kind = THtPathRecKind::prArc;
  // The layout that other code relies on: the box's corner, the box's size, then start and sweep
  // in polar degrees.
  r->Points = {{X, Y}, {w, h}, {StartAngle, SweepAngle}};
}

void THtCustomPath::AddEllipse(float X, float Y, float w, float h) {
  THtPathRec* r = Add();
  r->Kind = THtPathRecKind::prEllipse;
  r->Points = {{X, Y}, {w, h}};
}

void THtCustomPath::AddRectangle(float X, float Y, float w, float h) {
  THtPathRec* r = Add();
  // Records are added directly and not through MoveTo and LineTo, which may merge or drop points.
  // A rectangle is thus always five records, even with zero width: a move, three lines and a
  // close.
  r->Kind = THtPathRecKind::prMoveTo;
  r->Point = {X, Y};
  const TPointF pts[3] = {{X + w, Y}, {X + w, Y + h}, {X, Y + h}};
  for (const TPointF& p : pts) {
    r = Add();
    r->Kind = THtPathRecKind::prLineTo;
    r->Point = p;
  }
  Add()->Kind = THtPathRecKind::prCloseFigure;
}

void THtCustomPath::MoveTo(float CX, float CY) {
  // Moves in a row draw nothing, so the last one replaces the one before it.
  if (FCount > 0 && FRecs[size_t(FCount - 1)].Kind == THtPathRecKind::prMoveTo) {
    FRecs[size_t(FCount - 1)].Point = {CX, CY};
    return;
  }
  TPointF cur;
  if (FCount > 0 && FRecs[size_t(FCount - 1)].Kind == THtPathRecKind::prLineTo)
    cur = FRecs[size_t(FCount - 1)].Point;
  else
    cur = LastPoint();
  // A move to where the path already ends is dropped, so the figure carries on unbroken. After a
  // close it is kept, as a new figure has to start, and in an empty path too, where LastPoint
  // gives the origin although nothing is there.
  if (FCount > 0 && FRecs[size_t(FCount - 1)].Kind != THtPathRecKind::prCloseFigure &&
      ApproxEq(cur.X, CX) && ApproxEq(cur.Y, CY))
    return;
  THtPathRec* r = Add();
  r->Kind = THtPathRecKind::prMoveTo;
  r->Point = {CX, CY};
}

void THtCustomPath::LineTo(float X, float Y) {
  if (FCount >= 2) {
    THtPathRec& last = FRecs[size_t(FCount - 1)];
    const THtPathRec& prev = FRecs[size_t(FCount - 2)];
    if (last.Kind == THtPathRecKind::prLineTo &&
        (prev.Kind == THtPathRecKind::prMoveTo || prev.Kind == THtPathRecKind::prLineTo)) {
      const TPointF L = last.Point, P = prev.Point;
      auto eq = [this](float a, float b) { return std::fabs(a - b) <= Tolerance; };
      // Repeating the last point adds nothing.
      if (eq(L.X, X) && eq(L.Y, Y)) return;
      // Three points on one vertical make a single line, so the last one is moved along: (0, 0),
      // (0, 5) and then (0, 9) keeps two records. The test below does the same for horizontals.
      if (eq(L.X, X) && eq(P.X, X)) {
        last.Point.Y = Y;
        return;
      }
      if (eq(L.Y, Y) && eq(P.Y, Y)) {
        last.Point.X = X;
        return;
      }
    }
  }
  const bool afterClose =
      FCount > 0 && FRecs[size_t(FCount - 1)].Kind == THtPathRecKind::prCloseFigure;
  THtPathRec* r = Add();
  r->Kind = afterClose ? THtPathRecKind::prMoveTo : THtPathRecKind::prLineTo;
  r->Point = {X, Y};
}

void THtCustomPath::AddBeziers(const TPointFArray& APoints) {
  if (APoints.size() < 3) return;
  TPointF cur = LastPoint();
  // Takes whole groups of three, so 7 points give two segments and the last point is ignored.
  for (size_t i = 0; i + 3 <= APoints.size(); i += 3) {
    const TPointF e = APoints[i + 2];
    // A segment ending within Tolerance of its start is stored as a line.
    if (std::fabs(e.X - cur.X) <= Tolerance && std::fabs(e.Y - cur.Y) <= Tolerance) {
      LineTo(e.X, e.Y);
    } else {
      THtPathRec* r = Add();
      r->Kind = THtPathRecKind::prCurveTo;
      r->Points = {APoints[i], APoints[i + 1], e};
    }
    cur = e;
  }
}

void THtCustomPath::AddPath(const THtPath& APath) {
  const THtCustomPath* src = dynamic_cast<const THtCustomPath*>(&APath);
  // Copying needs the records, so a path of another kind is refused.
  if (!src) throw EInvalidCast(u"Invalid class typecast");
  // The count is fixed before the loop. When a path is added to itself, FCount grows with each
  // copy and a loop testing it would not end.
  const int32_t n = src->FCount;
  for (int32_t i = 0; i < n; ++i) {
    const THtPathRec copy = src->FRecs[size_t(i)];  // src may be this path
    *Add() = copy;
  }
}

void THtCustomPath::GetBounds(TRectF& R, const THtMatrixData* M) const {
  if (FCount == 0) {
    R = TRectF();
    return;
  }
  // A start value beyond normal coordinates, so the first point replaces all four sides.
  const float kStart = 2147483648.0f;
  float l = kStart, t = kStart, r = -kStart, b = -kStart;
  auto widen = [&](const TPointF& p) {
    l = std::min(l, p.X);
    t = std::min(t, p.Y);
    r = std::max(r, p.X);
    b = std::max(b, p.Y);
  };
  for (int32_t i = 0; i < FCount; ++i) {
    const THtPathRec& rec = FRecs[size_t(i)];
    switch (rec.Kind) {
      case THtPathRecKind::prMoveTo:
      case THtPathRecKind::prLineTo:
        widen(rec.Point);
        break;
      case THtPathRecKind::prArc:
      // Takes the whole box, even for a short arc, and curves below take their control points. The
      // result encloses the drawing but need not fit it tightly.
      case THtPathRecKind::prEllipse:
        widen(rec.Points[0]);
        widen({rec.Points[0].X + rec.Points[1].X, rec.Points[0].Y + rec.Points[1].Y});
        break;
      case THtPathRecKind::prCurveTo:
      case THtPathRecKind::prQCurveto:
      case THtPathRecKind::prPolyline:
        for (const TPointF& p : rec.Points) widen(p);
        break;
      default:
        break;
    }
  }
  // Sides no point has touched, as in a path of start and close marks only, become 0.
  if (l == kStart) l = 0;
  if (t == kStart) t = 0;
  if (r == -kStart) r = 0;
  if (b == -kStart) b = 0;
  R = {l, t, r, b};
  if (M) R = M->TransformRect(R);
}

void THtCustomPath::Transform(const THtMatrixData& M) {
  // The end of the record before, in the coordinates before the transform: an arc
  // becomes a curve starting there.
  TPointF lastEnd;
  bool hasLast = false;
  for (int32_t i = 0; i < FCount; ++i) {
    THtPathRec& rec = FRecs[size_t(i)];
    switch (rec.Kind) {
      case THtPathRecKind::prMoveTo:
      case THtPathRecKind::prLineTo:
        // Saved before the point is overwritten, since an arc that follows is worked out in the
        // old coordinates.
        lastEnd = rec.Point;
        hasLast = true;
        rec.Point = M.TransformPoint(rec.Point);
        break;
      case THtPathRecKind::prCurveTo:
      case THtPathRecKind::prQCurveto:
      case THtPathRecKind::prPolyline:
        if (!rec.Points.empty()) {
          lastEnd = rec.Points.back();
          hasLast = true;
        }
        for (TPointF& p : rec.Points) p = M.TransformPoint(p);
        break;
      case THtPathRecKind::prArc: {
        const TPointF o = rec.Points[0], sz = rec.Points[1], ang = rec.Points[2];
        TPointFArray pts;
        double pStart, pSweep;
        ArcParametric(rec, pStart, pSweep);
        ArctoBezier(o.X + sz.X / 2, o.Y + sz.Y / 2, sz.X / 2, sz.Y / 2, pStart, pSweep, pts);
        // Has to be taken while the record is still an arc, as its points are replaced below.
        const TPointF arcEnd = ArcEnd(rec);
        // A zero sweep yields no Bezier points, so its start position stands in and pts[0] exists
        // below.
        if (pts.empty())
          pts.push_back(
              GetPositionForAngle(ang.X, {o.X + sz.X / 2, o.Y + sz.Y / 2}, sz.X / 2, sz.Y / 2));
        // A curve record holds (control, control, end) groups from the end of the
        // record before; the arc's own start is reached by a straight first group.
        const TPointF start = pts[0];
        pts.erase(pts.begin());
        // If the arc does not begin where the record before ended, a group with its controls on
        // its two ends draws the straight join. A quarter arc then holds 6 points, not 3.
        if (!hasLast || !ApproxEq(lastEnd.X, start.X) || !ApproxEq(lastEnd.Y, start.Y)) {
          const TPointF from = hasLast ? lastEnd : start;
          pts.insert(pts.begin(), {from, start, start});
        }
        // The joining group is in old coordinates as well, so all points are transformed together,
        // once.
        for (TPointF& p : pts) p = M.TransformPoint(p);
        rec.Kind = THtPathRecKind::prCurveTo;
        rec.Points = std::move(pts);
        lastEnd = arcEnd;
        hasLast = true;
        break;
      }
      case THtPathRecKind::prEllipse:
        rec.Points[0] = M.TransformPoint(rec.Points[0]);
        break;
      default:
        break;
    }
  }
}

void THtCustomPath::Translate(float dx, float dy) {
  for (int32_t i = 0; i < FCount; ++i) {
    THtPathRec& rec = FRecs[size_t(i)];
    switch (rec.Kind) {
      case THtPathRecKind::prMoveTo:
      case THtPathRecKind::prLineTo:
        rec.Point.X += dx;
        rec.Point.Y += dy;
        break;
      case THtPathRecKind::prCurveTo:
      case THtPathRecKind::prQCurveto:
      case THtPathRecKind::prPolyline:
        for (TPointF& p : rec.Points) {
          p.X += dx;
          p.Y += dy;
        }
        break;
      case THtPathRecKind::prArc:
      case THtPathRecKind::prEllipse:
        // For arcs and ellipses only the first point is a position; the size and angles stay, so
        // an arc remains an arc here, unlike in Transform.
        rec.Points[0].X += dx;
        rec.Points[0].Y += dy;
        break;
      default:
        break;
    }
  }
}

TPointF THtCustomPath::LastPoint() const {
  int32_t i = FCount - 1;
  // Start and close marks carry no point and are passed over, so after a close this gives the last
  // point drawn, not the start of the figure.
  while (i >= 0 && (FRecs[size_t(i)].Kind == THtPathRecKind::prStartFigure ||
                    FRecs[size_t(i)].Kind == THtPathRecKind::prCloseFigure))
    --i;
  if (i < 0) return {0, 0};
  const THtPathRec& rec = FRecs[size_t(i)];
  switch (rec.Kind) {
    case THtPathRecKind::prMoveTo:
    case THtPathRecKind::prLineTo:
      return rec.Point;
    case THtPathRecKind::prCurveTo:
    case THtPathRecKind::prPolyline:
      return rec.Points.empty() ? TPointF{0, 0} : rec.Points.back();
    case THtPathRecKind::prArc:
      return ArcEnd(rec);
    default:
      return {0, 0};
  }
}

bool THtCustomPath::IsRect() const {
  if (FCount > 7) return false;
  int lines = 0;
  // Starts at 1, because each line is compared with the record before it; the first record is
  // taken as the starting move.
  for (int32_t i = 1; i < FCount; ++i) {
    const THtPathRec& rec = FRecs[size_t(i)];
    switch (rec.Kind) {
      case THtPathRecKind::prLineTo: {
        const TPointF p = FRecs[size_t(i - 1)].Point;
        // Each side has to be horizontal or vertical, so one of the two coordinates must stay the
        // same.
        if (!ApproxEq(rec.Point.X, p.X) && !ApproxEq(rec.Point.Y, p.Y)) return false;
        ++lines;
        break;
      }
      case THtPathRecKind::prMoveTo:
      case THtPathRecKind::prCurveTo:
      case THtPathRecKind::prArc:
      case THtPathRecKind::prEllipse:
      case THtPathRecKind::prQCurveto:
        return false;
      default:
        break;
    }
  }
  // Three lines when a close supplies the last side, as AddRectangle records it, and four when the
  // outline is drawn back to its start.
  return lines == 3 || lines == 4;
}

bool THtCustomPath::HasCurves() const {
  for (int32_t i = 0; i < FCount; ++i) {
    const THtPathRecKind k = FRecs[size_t(i)].Kind;
    if (k == THtPathRecKind::prCurveTo || k == THtPathRecKind::prArc ||
        k == THtPathRecKind::prEllipse || k == THtPathRecKind::prQCurveto)
      return true;
  }
  return false;
}

bool THtCustomPath::ContainsPoint(float x, float y) const {
  if (FCount < 2) return false;
  int count = 0;
  TPointF start, cur;
  // Counts the edges met going left from the point; an odd number means inside. For the square
  // from 0 to 10 and the point (5, 5), the left side counts and the right one does not.
  auto edge = [&](const TPointF& p1) {
    const TPointF p0 = cur;
    if (x >= p0.X || x >= p1.X) {
      // Signs can differ only if the two ends have different heights, so the division after this
      // test is never by zero.
      if (Sign(double(y) - p1.Y) != Sign(double(y) - p0.Y) &&
          x >= p0.X + (y - p0.Y) * (p1.X - p0.X) / (p1.Y - p0.Y))
        ++count;
    }
    cur = p1;
  };
  for (int32_t i = 0; i < FCount; ++i) {
    const THtPathRec& rec = FRecs[size_t(i)];
    switch (rec.Kind) {
      case THtPathRecKind::prMoveTo:
        // Each figure is judged by itself, and being inside one is enough, so the count starts
        // again with every move.
        if (count % 2 == 1) return true;
        start = cur = rec.Point;
        count = 0;
        break;
      case THtPathRecKind::prLineTo:
        edge(rec.Point);
        break;
      case THtPathRecKind::prCurveTo:
        // A curve is treated as the polygon through its control points, so the answer near a curve
        // is approximate.
        for (const TPointF& p : rec.Points) edge(p);
        break;
      case THtPathRecKind::prCloseFigure:
        edge(start);
        if (count % 2 == 1) return true;
        break;
      default:
        break;
    }
  }
  return count % 2 == 1;
}

void THtCustomPath::Flatten(float ATolerance, THtCustomPath& Res) const {
  const float t = ATolerance;
  auto grow = [&Res]() {
    // Makes room for sixteen more at once, so that growing by fours in Add does not reallocate
    // each time.
    if (size_t(Res.FCount) >= Res.FRecs.capacity()) Res.FRecs.reserve(size_t(Res.FCount) + 16);
  };
  auto addRec = [&](THtPathRecKind k, const TPointF& p) {
    grow();
    THtPathRec* r = Res.Add();
    r->Kind = k;
    r->Point = p;
  };
  auto lastOfRes = [&Res]() { return Res.FRecs[size_t(Res.FCount - 1)].Point; };
  for (int32_t i = 0; i < FCount; ++i) {
    const THtPathRec& rec = FRecs[size_t(i)];
    switch (rec.Kind) {
      case THtPathRecKind::prMoveTo:
        addRec(rec.Kind, rec.Point);
        break;
      case THtPathRecKind::prCloseFigure:
        grow();
        Res.Add()->Kind = THtPathRecKind::prCloseFigure;
        break;
      case THtPathRecKind::prLineTo: {
        if (Res.FCount > 0) {
          const TPointF l = lastOfRes();
          const float dx = rec.Point.X - l.X, dy = rec.Point.Y - l.Y;
          // A step shorter than a quarter of the tolerance moves the last point and adds no
          // record: with t = 0.4, anything under 0.1.
          if (dx * dx + dy * dy < t * t / 16) {
            Res.FRecs[size_t(Res.FCount - 1)].Point = rec.Point;
            break;
          }
        }
        addRec(rec.Kind, rec.Point);
        break;
      }
      case THtPathRecKind::prCurveTo: {
        TPointF p0 = i > 0 ? RecEnd(FRecs[size_t(i - 1)]) : TPointF{0, 0};
        for (size_t g = 0; g + 3 <= rec.Points.size(); g += 3) {
          const TPointF c1 = rec.Points[g], c2 = rec.Points[g + 1], e = rec.Points[g + 2];
          // c, b and a are the coefficients of the cubic a*u^3 + b*u^2 + c*u + p0, which gives p0
          // at u = 0 and e at u = 1.
          const TPointF c{3 * (c1.X - p0.X), 3 * (c1.Y - p0.Y)};
          const TPointF b{3 * (c2.X - c1.X) - c.X, 3 * (c2.Y - c1.Y) - c.Y};
          const TPointF a{e.X - p0.X - c.X - b.X, e.Y - p0.Y - c.Y - b.Y};
          const double len = std::hypot(double(e.X) - p0.X, double(e.Y) - p0.Y);
          // The number of chords follows the distance between the ends, held between 3 and 10.
          // With t = 1, a length of 20 gives 4, a length of 5 gives 1 and is raised to 3, and 100
          // gives 20 and is cut to 10. The lower bound on t avoids dividing by zero.
          const double steps = std::nearbyint(len * 0.2 / std::max(double(t), 0.001));
          // The upper limit and the NaN test come before the cast, as converting such values to
          // int is undefined.
          const int n = steps >= 10 || !(steps == steps) ? 10 : std::max(3, int(steps));
          for (int k = 1; k <= n; ++k) {
            const float u = float(k) / float(n);
            const TPointF p{a.X * u * u * u + b.X * u * u + c.X * u + p0.X,
                            a.Y * u * u * u + b.Y * u * u + c.Y * u + p0.Y};
            if (Res.FCount > 0) {
              const TPointF l = lastOfRes();
              if (ApproxEq(l.X, p.X) && ApproxEq(l.Y, p.Y)) continue;
            }
            addRec(THtPathRecKind::prLineTo, p);
          }
          // The next group of the same record starts where this one ended.
          p0 = e;
        }
        break;
      }
      case THtPathRecKind::prArc: {
        const TPointF o = rec.Points[0], sz = rec.Points[1], ang = rec.Points[2];
        const float rx = sz.X / 2, ry = sz.Y / 2;
        const TPointF centre{o.X + rx, o.Y + ry};
        const double m = double(std::max(sz.X, sz.Y)) * t;
        double g = m > 0 ? 360.0 / m : 10;
        if (g > 10) g = 10;
        const double a0 = ang.X, aend = double(ang.X) + ang.Y;
        // An infinite or NaN end, or a step that is not positive, would keep the loop below from
        // finishing.
        if (!std::isfinite(aend) || !(g > 0)) break;
        // Sizes come from documents: at most 100,000 chords per arc.
        if ((aend - a0) / g > 100000) g = (aend - a0) / 100000;
        const TPointF s = GetPositionForAngle(a0, centre, rx, ry);
        // As the first record an arc has to open the figure; otherwise a line joins it to what
        // comes before.
        if (i == 0)
          Res.MoveTo(s.X, s.Y);
        else
          Res.LineTo(s.X, s.Y);
        double a = a0;
        // The last step is cut to the end angle, so the arc ends exactly there: a sweep of 25 from
        // 0 in steps of 10 gives 10, 20 and 25.
        do {
          a += g;
          const TPointF p = GetPositionForAngle(std::min(a, aend), centre, rx, ry);
          Res.LineTo(p.X, p.Y);
        } while (a < aend);
        break;
      }
      default:
        break;
    }
  }
}

String THtCustomPath::AsString() const {
  if (FCount == 0) return String();
  THtSVGWriter w(4096);
  TPointF start;
  for (int32_t i = 0; i < FCount; ++i) {
    const THtPathRec& rec = FRecs[size_t(i)];
    const THtPathRec* prev = i > 0 ? &FRecs[size_t(i - 1)] : nullptr;
    // Relative output needs the end of the record before. It is used after moves, lines and cubic
    // curves; otherwise coordinates are written as absolute.
    const bool prevPoint =
        prev && (prev->Kind == THtPathRecKind::prMoveTo || prev->Kind == THtPathRecKind::prLineTo ||
                 prev->Kind == THtPathRecKind::prCurveTo);
    switch (rec.Kind) {
      case THtPathRecKind::prMoveTo:
        w.Move(rec.Point.X, rec.Point.Y);
        start = rec.Point;
        break;
      case THtPathRecKind::prLineTo:
        if (ApproxEq(rec.Point.X, start.X) && ApproxEq(rec.Point.Y, start.Y)) {
          // A final line back to the figure's start says the same as a close, so it is written as
          // one.
          if (i == FCount - 1) w.Z();
        } else if (prevPoint) {
          const TPointF e = RecEnd(*prev);
          w.LineRel(rec.Point.X - e.X, rec.Point.Y - e.Y);
        } else {
          w.LineTo(rec.Point.X, rec.Point.Y);
        }
        break;
      case THtPathRecKind::prCurveTo:
        if (prevPoint) {
          w.Com(u'c');
          // Offsets count from the start of each segment, so s moves on to the end of each group.
          TPointF s = RecEnd(*prev);
          for (size_t g = 0; g + 3 <= rec.Points.size(); g += 3) {
            for (size_t j = 0; j < 3; ++j) {
              const TPointF p = rec.Points[g + j];
              w.Num(double(p.X) - s.X, 3).AddChar(u' ');
              w.Num(double(p.Y) - s.Y, 3).AddChar(u',');
            }
            s = rec.Points[g + 2];
          }
          // Each pair ends in a comma, and the last one has nothing to separate.
          w.DeletefromEnd(1);
        } else {
          w.Com(u'C');
          for (size_t j = 0; j < rec.Points.size(); ++j) {
            w.Num(rec.Points[j].X, 3).AddChar(u' ');
            w.Num(rec.Points[j].Y, 3).AddChar(j + 1 < rec.Points.size() ? u',' : u' ');
          }
        }
        break;
      case THtPathRecKind::prArc: {
        const TPointF o = rec.Points[0], sz = rec.Points[1], ang = rec.Points[2];
        // The record's end angle is polar, while GetPositionForAngle takes parametric degrees.
        const double endAngle =
            double(XCircle(float((double(ang.X) + ang.Y) * kPi / 180), sz.X, sz.Y)) * 180 / kPi;
        const TPointF e =
            GetPositionForAngle(endAngle, {o.X + sz.X / 2, o.Y + sz.Y / 2}, sz.X / 2, sz.Y / 2);
        // Path text gives an arc by its end point; its start is wherever the text before has led.
        // A sweep of 270 sets both flags, and one of -90 sets neither.
        w.Arc(sz.X / 2, sz.Y / 2, 0, std::fabs(ang.Y) > 180 ? 1 : 0, ang.Y >= 0 ? 1 : 0, e.X, e.Y);
        break;
      }
      case THtPathRecKind::prCloseFigure:
        w.Z();
        break;
      case THtPathRecKind::prQCurveto:
        w.Com(u'Q');
        for (const TPointF& p : rec.Points) {
          w.Num(p.X, 4).AddChar(u' ');
          w.Num(p.Y, 4).AddChar(u' ');
        }
        break;
      case THtPathRecKind::prPolyline:
        if (!rec.Points.empty()) {
          // The first point is absolute and the others are offsets from the point before them.
          w.LineTo(rec.Points[0].X, rec.Points[0].Y);
          for (size_t j = 1; j < rec.Points.size(); ++j)
            w.LineRel(rec.Points[j].X - rec.Points[j - 1].X, rec.Points[j].Y - rec.Points[j - 1].Y);
        }
        break;
      default:
        break;
    }
  }
  return w.AsString();
}

void THtCustomPath::DrawPath(THtCanvas& Canvas, THtPen* Pen) const {
  TPointF cur;
  for (int32_t i = 0; i < FCount; ++i) {
    const THtPathRec& rec = FRecs[size_t(i)];
    switch (rec.Kind) {
      case THtPathRecKind::prMoveTo:
        cur = rec.Point;
        break;
      case THtPathRecKind::prLineTo:
        Canvas.DrawLine(Pen, cur.X, cur.Y, rec.Point.X, rec.Point.Y);
        cur = rec.Point;
        break;
      case THtPathRecKind::prArc:
        Canvas.DrawArc(Pen, rec.Points[0].X, rec.Points[0].Y, rec.Points[1].X, rec.Points[1].Y,
                       rec.Points[2].X, rec.Points[2].Y);
        // Keeps a following line starting at the end of the arc.
        cur = ArcEnd(rec);
        break;
      case THtPathRecKind::prEllipse:
        Canvas.DrawEllipse(Pen, rec.Points[0].X, rec.Points[0].Y, rec.Points[1].X, rec.Points[1].Y);
        break;
      default:
        break;
    }
  }
}

}  // namespace ht
