#pragma once
// Lays its active children out in cells, row by row, centred on the object; at once when asked.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

class Grid : public Component {
 public:
  Vec2 cell{200, 120};
  int maxPerLine = 0;     // 0: one line
  bool vertical = false;  // fill columns instead of rows
  bool centred = true;

  void Reposition();
  // A copy of the template as the last child, laid out at once; null when it cannot be copied.
  Object* AddFromTemplate(const Object& templateObject);
  void ClearChildren();

  static void Describe(TypeBuilder<Grid>& t);

 protected:
  void OnFirstRun() override { Reposition(); }
};
