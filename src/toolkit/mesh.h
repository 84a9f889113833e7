#pragma once
// Coloured triangles in the widget's local pixels (centre origin, y down), for shapes the
// other widgets cannot draw (the die). Writers replace the lists whole each frame they change.
#include <vector>

#include "toolkit/widget.h"

struct MeshVertex {
  Vec2 position;
  Color color;
};

class Mesh : public Widget {
 public:
  std::vector<MeshVertex> vertices;
  std::vector<int> indices;  // three per triangle

  static void Describe(TypeBuilder<Mesh>&) {}
};
