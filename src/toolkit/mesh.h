#pragma once
// Coloured triangles in the widget's local pixels (centre origin, y down), for shapes the
// other widgets cannot draw (the die). Writers replace the lists whole each frame they change.
// With a `texture` (a sprite name), the triangles of `texturedIndices` sample it at their
// vertices' uv (0 to 1 across the sprite), tinted by the vertex colour; they are drawn first, the
// plain `indices` over them.
#include <string>
#include <vector>

#include "toolkit/widget.h"

struct MeshVertex {
  Vec2 position;
  Color color;
  Vec2 uv;
};

class Mesh : public Widget {
 public:
  std::vector<MeshVertex> vertices;
  std::vector<int> indices;  // three per triangle
  std::string texture;
  std::vector<int> texturedIndices;

  static void Describe(TypeBuilder<Mesh>&) {}
};
