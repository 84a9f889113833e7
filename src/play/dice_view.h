#pragma once
// Draws the die: projects a cube with pips, turned as the die object is, into the Mesh on this
// object (viewed from +z, y up, a little perspective). Faces are lit from the upper left so the
// turn reads at a glance; the face towards the viewer is the one the players read. Its look
// (colours, face texture) comes from the scene or, through SetLook, from the skin in use.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "play/dice_look.h"

class Mesh;

class DiceView : public Component {
 public:
  Ref<Object> dice;  // the die whose rotation is drawn
  float edge = 0;    // cube edge in pixels; 0: 60 % of the mesh's smaller side
  Color faceColor = DiceLook{}.faceColor;
  Color borderColor = DiceLook{}.borderColor;
  Color pipColor = DiceLook{}.pipColor;
  Color pipsColor = DiceLook{}.pipsColor;
  std::string texture;  // sprite over every face, tinted by faceColor; empty: plain faces

  DiceLook Look() const;
  // Takes every part of the look and redraws at once.
  void SetLook(const DiceLook& look);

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
