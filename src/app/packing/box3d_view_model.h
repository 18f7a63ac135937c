// The 3D views of the box and pallet calculators without any drawing: the cubes
// a calculation shows (where each starts, where it lands, after what pause, with
// which size texts) and the camera rig (a camera hung in two turning dummies)
// with the mouse navigation both views share. Plain C++; the Qt 3D window
// (box3d_view.h) draws what these hold.
//
// Scene coordinates are those of the calculators: units of 10 cm, y the height,
// the pallet's middle at the origin. The scenes were laid out for a renderer whose
// Y axis grows downward, looked at through cameras rolled half a turn about their
// view axis; the numbers are kept as laid out, and CameraRig::View turns them into
// a plain right-handed eye, target and up (see there).
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/string.h"

namespace app {

struct TBox3dContainer;

struct TVec3 {
  double X = 0, Y = 0, Z = 0;
};

// A 3D text on a cube's face (position and turns relative to the cube).
struct TSceneText {
  ht::String Text;
  double FontSize = 0;
  TVec3 Position;
  TVec3 Turn;  // degrees about X, Y and Z, as laid out
};

struct TSceneCube {
  TVec3 Start;    // where the cube is created (the drop starts here)
  double EndY = 0;  // the Y it drops to
  double DelaySec = 0;
  TVec3 Size;
  bool Base = false;  // the pallet's base (no drop, the pallet texture)
  std::vector<TSceneText> Texts;
};

// The pieces of the box calculator: the goods in a box of XBoxX x XBoxY x XBoxZ
// cm (XBoxY the height), from the container's JSON form. Each cube starts at
// (x + dx/2 - XBoxX/20, 2y, z + dz/2 - XBoxZ/20) and lands at y + dy/2 - XBoxY/20
// after y/10 s: the cubes sit centred on the box's own depth and height.
std::vector<TSceneCube> BoxScene(const TBox3dContainer& Pieces, double XBoxX, double XBoxY,
                                 double XBoxZ);

// The loaded pallet (PalletY the load height): the base first, then one cube per
// box starting at (x + dx/2 - PalletX/20, 2y + 12, z + dz/2 - PalletZ/20) and
// landing at y + dy/2 - PalletY/20 after y/10 s, with its front and side size texts.
std::vector<TSceneCube> PalletScene(const TBox3dContainer& Boxes, double PalletX, double PalletY,
                                    double PalletZ);

// Where a drop stands after T seconds (cubic ease-in over 2 s after the pause).
double DropY(const TSceneCube& Cube, double T);

struct TCameraView {
  TVec3 Eye, Target, Up;  // right-handed, y up as seen
};

class TCameraRig {
 public:
  // The form's set-up: the outer dummy unturned, the inner one turned InnerY
  // about Y, the camera at Position turned (CameraTurnX, 0, 180).
  TCameraRig(TVec3 Position, double InnerY, double CameraTurnX, double AngleOfView);

  // Turns of the dummies (degrees) and the camera's position.
  float OuterX = 0, OuterZ = 0, InnerY = 40;
  TVec3 Position;
  double CameraTurnX = -36, CameraTurnZ = 180;
  double AngleOfView = 30;

  // The start position of a calculation: the camera at P, the outer dummy's
  // turns 0, the inner one's 40.
  void Reset(TVec3 P);
  void MouseDown(float X, float Y);
  // A move with the left button held turns the dummies by the drag since the
  // last point (0.3 degrees a pixel, split by the present turns); others only
  // move nothing.
  void MouseMove(float X, float Y, bool LeftHeld);
  // One wheel notch: +2 away from the user, else -2; the camera moves forward by
  // 0.82 of that only while its new Z stays strictly between -200 and -2, and
  // then its Y by the step times the sine of its pitch. True when it moved.
  bool Wheel(int Delta);
  // The camera as a plain eye. The turns are left-handed (each the standard
  // rotation by the negated angle) and applied as roll, pitch and yaw: about Z
  // first, then X, then Y; the outer dummy's turn holds the inner one's, which
  // holds the camera's. Before its own turn the camera looks along +Z with -Y up
  // (the layout's Y grows downward; its half roll about Z stands it upright).
  TCameraView View() const;

 private:
  struct {
    float X = 0, Y = 0;
  } FDown;
};

}  // namespace app
