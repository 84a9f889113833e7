#pragma once
// Draws the die: projects a cube with pips, turned as the die object is, into the Mesh on this
// object (viewed from +z, y up, a little perspective). Faces are lit from the upper left so the
// turn reads at a glance; the face towards the viewer is the one the players read.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

class Mesh;

class DiceView : public Component {
 public:
  Ref<Object> dice;  // the die whose rotation is drawn
  float edge = 0;          // cube edge in pixels; 0: 60 % of the mesh's smaller side
  Color faceColor{0.97f, 0.96f, 0.92f, 1};
  Color borderColor{0.55f, 0.52f, 0.48f, 1};
  Color pipColor{0.78f, 0.08f, 0.12f, 1};  // one pip, as on real dice
  Color pipsColor{0.1f, 0.1f, 0.12f, 1};

  // Rebuilds the triangles now (also done every frame while running).
  void Redraw();

  static void Describe(TypeBuilder<DiceView>& t);

  // Where each face sits on the die, in its own axes: face n's outward normal. The face markers and
  // the resting poses are laid out with the same table.
  static Vec3 FaceNormal(int face);

 protected:
  void OnFrame() override { Redraw(); }
  void OnEnabled() override { Redraw(); }
};
