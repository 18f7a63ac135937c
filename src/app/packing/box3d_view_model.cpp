/*
 * Turns a calculated load into cubes that drop into place, and mouse input into a camera position.
 * Both scene builders read the container through its JSON form and move each piece to a cube
 * centre about the origin; DropY then works out a cube's height at a given time from the fields
 * they filled. The rig keeps its turns and position between events, and View derives eye, target
 * and up from them afresh on each call.
 */
#include "app/packing/box3d_view_model.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/packing/packing_records.h"
#include "core/base/math.h"
#include "core/xml_json/xml_node.h"

namespace app {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct TPiece {
  double x, y, z, dx, dy, dz, space;
};

// The placed boxes as the views read them: the JSON form, parsed.
std::vector<TPiece> Pieces(const TBox3dContainer& C) {
  std::vector<TPiece> out;
  if (C.Count() == 0) return out;
  auto root = ht::THtXMLNode::CreatefromJSON(C.AsJSON());
  out.reserve(size_t(root->Count()));
  for (int32_t i = 0; i < root->Count(); ++i) {
    const ht::THtXMLNode* o = root->GetNode(i);
    out.push_back({o->GetAttrF(u"x"), o->GetAttrF(u"y"), o->GetAttrF(u"z"), o->GetAttrF(u"dx"),
                   o->GetAttrF(u"dy"), o->GetAttrF(u"dz"), o->GetAttrF(u"space")});
  }
  return out;
}

// Takes a length in units of 10 cm and gives whole centimetres as text: 3.96 becomes 40.
ht::String Cm(double V) {
  return ht::Utf8ToString(std::to_string(ht::RoundHalfEven(V * 10)));
}

// 3 x 3 rotations on plain vectors.
struct TMat3 {
  double m[3][3];
  static TMat3 Identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }
  // The standard (right-handed) rotation by Deg about the axis (0 X, 1 Y, 2 Z).
  static TMat3 Rotation(int Axis, double Deg) {
    const double r = Deg * kPi / 180, c = std::cos(r), s = std::sin(r);
    switch (Axis) {
      case 0:
        return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
      case 1:
        return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
      default:
        return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
    }
  }
  TMat3 operator*(const TMat3& B) const {
    TMat3 r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) r.m[i][j] += m[i][k] * B.m[k][j];
    return r;
  }
  TVec3 operator*(const TVec3& v) const {
    return {m[0][0] * v.X + m[0][1] * v.Y + m[0][2] * v.Z,
            m[1][0] * v.X + m[1][1] * v.Y + m[1][2] * v.Z,
            m[2][0] * v.X + m[2][1] * v.Y + m[2][2] * v.Z};
  }
};

// A turn as laid out: left-handed angles (the standard rotation by the negated
// angle) applied as roll, pitch and yaw: Z first, then X, then Y.
TMat3 Turn(double X, double Y, double Z) {
  // The product acts from right to left, so the Z turn stands last to be applied first. The
  // negation makes Turn(0, 0, 90) send +X to -Y.
  return TMat3::Rotation(1, -Y) * TMat3::Rotation(0, -X) * TMat3::Rotation(2, -Z);
}

}  // namespace

std::vector<TSceneCube> BoxScene(const TBox3dContainer& C, double XBoxX, double XBoxY,
                                 double XBoxZ) {
  std::vector<TSceneCube> out;
  for (const TPiece& p : Pieces(C)) {
    TSceneCube c;
    // Centimetres over 20 are half the size in scene units: in a 60 cm box a piece with x 0 and dx
    // 2 gets 0 + 1 - 3 = -2.
    c.Start = {p.x + p.dx / 2 - XBoxX / 20, 2 * p.y, p.z + p.dz / 2 - XBoxZ / 20};
    c.EndY = p.y + p.dy / 2 - XBoxY / 20;
    c.DelaySec = p.y / 10;
    c.Size = {p.dx, p.dy, p.dz};
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<TSceneCube> PalletScene(const TBox3dContainer& C, double PalletX, double PalletY,
                                    double PalletZ) {
  std::vector<TSceneCube> out;
  TSceneCube base;
  base.Base = true;
  // The base is 1 thick, so its top meets the underside of a landed cube whose y is 0: for PalletY
  // 160 the centre is -8.5 and the top -8.
  base.Start = {0, -PalletY / 20 - 0.5, 0};
  base.EndY = base.Start.Y;
  base.Size = {PalletX / 10, 1, PalletZ / 10};
  out.push_back(base);
  for (const TPiece& p : Pieces(C)) {
    TSceneCube c;
    c.Start = {p.x + p.dx / 2 - PalletX / 20, 2 * p.y + 12, p.z + p.dz / 2 - PalletZ / 20};
    c.EndY = p.y + p.dy / 2 - PalletY / 20;
    c.DelaySec = p.y / 10;
    c.Size = {p.dx, p.dy, p.dz};
    const ht::String height = Cm(p.dy + p.space);
    c.Texts.push_back({Cm(p.dx + p.space) + u"x" + height, 0.05, {0, 0, -p.dz / 2 - 0.1},
                       {0, 0, 180}});
    c.Texts.push_back({Cm(p.dz + p.space) + u"x" + height, 1, {-p.dx / 2 - 0.01, 0, 0},
                       {180, 90, 0}});
    out.push_back(std::move(c));
  }
  return out;
}

double DropY(const TSceneCube& Cube, double T) {
  if (Cube.Base) return Cube.Start.Y;
  // The clamp holds the cube at Start during the pause and at EndY after landing. With a pause of
  // 0.5 s, T = 1.5 gives t = 0.5, an eighth of the way.
  const double t = std::clamp((T - Cube.DelaySec) / 2, 0.0, 1.0);
  return Cube.Start.Y + (Cube.EndY - Cube.Start.Y) * t * t * t;
}

TCameraRig::TCameraRig(TVec3 P, double AInnerY, double ACameraTurnX, double AAngleOfView)
    : InnerY(float(AInnerY)), Position(P), CameraTurnX(ACameraTurnX), AngleOfView(AAngleOfView) {}

void TCameraRig::Reset(TVec3 P) {
  Position = P;
  OuterX = 0;
  OuterZ = 0;
  InnerY = 40;
}

void TCameraRig::MouseDown(float X, float Y) {
  FDown.X = X;
  FDown.Y = Y;
}

void TCameraRig::MouseMove(float X, float Y, bool LeftHeld) {
  if (!LeftHeld) return;
  const double dx = double(X) - FDown.X, dy = double(Y) - FDown.Y;
  // Both angles are read before any turn changes, so the whole drag is split by one set of turns.
  // At InnerY 0, dragging 10 pixels down adds 3 to OuterX; at 90 it takes 3 from OuterZ instead.
  const double ay = double(InnerY) * kPi / 180, az = double(OuterZ) * kPi / 180;
  OuterX = float(OuterX + dy * std::cos(ay) * 0.3);
  InnerY = float(InnerY - dx * std::cos(az) * 0.3);
  OuterZ = float(OuterZ - dy * std::sin(ay) * 0.3);
  FDown.X = X;
  FDown.Y = Y;
}

bool TCameraRig::Wheel(int Delta) {
  const double s = Delta > 0 ? 2 : -2;
  const double z = Position.Z + 0.82 * s;
  // Tested before Position changes, so Z and Y move together or not at all: from Z = -3 a forward
  // notch would reach -1.36 and is refused.
  if (!(z > -200 && z < -2)) return false;
  Position.Z = z;
  Position.Y += s * std::sin(CameraTurnX * kPi / 180);
  return true;
}

TCameraView TCameraRig::View() const {
  const TMat3 rig = Turn(OuterX, 0, OuterZ) * Turn(0, InnerY, 0);
  const TMat3 cam = rig * Turn(CameraTurnX, 0, CameraTurnZ);
  TCameraView v;
  // The eye takes the rig's turns alone: the camera's own turn changes where it looks, not where
  // it stands.
  v.Eye = rig * Position;
  const TVec3 f = cam * TVec3{0, 0, 1};
  v.Target = {v.Eye.X + f.X, v.Eye.Y + f.Y, v.Eye.Z + f.Z};
  v.Up = cam * TVec3{0, -1, 0};
  return v;
}

}  // namespace app
