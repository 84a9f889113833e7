/*
 * Places an object's shown children in cells by writing their local x and y, and adds copies of a
 * template that are laid out straight away.
 */
#include "toolkit/grid.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/object.h"

void Grid::Reposition() {
  std::vector<Object*> shown;
  // Inactive and destroyed children take no cell, so the others close up.
  for (auto& c : object().children())
    if (c->activeSelf() && !c->IsDestroyed()) shown.push_back(c.get());
  if (shown.empty()) return;
  int n = static_cast<int>(shown.size());
  int perLine = maxPerLine > 0 ? std::min(maxPerLine, n) : n;
  // Rounds up: 7 children at 3 per line give (7 + 2) / 3 = 3 lines, the last holding one.
  int lines = (n + perLine - 1) / perLine;
  int cols = vertical ? lines : perLine;
  int rows = vertical ? perLine : lines;
  // Half the distance between the first and last cell centres: 3 columns of 200 start at -200 and
  // end at 200.
  float originX = centred ? -(cols - 1) * cell.x / 2 : 0;
  float originY = centred ? -(rows - 1) * cell.y / 2 : 0;
  for (int i = 0; i < n; ++i) {
    int line = i / perLine, at = i % perLine;
    int col = vertical ? line : at;
    int row = vertical ? at : line;
    shown[i]->transform.position.x = originX + col * cell.x;
    shown[i]->transform.position.y = originY + row * cell.y;
  }
}

Object* Grid::AddFromTemplate(const Object& templateObject) {
  Engine* engine = Engine::Current();
  if (!engine) return nullptr;
  Object* copy = engine->Instantiate(templateObject, &object());
  if (copy) {
    // Switched on before the layout, because Reposition skips inactive children; the template
    // itself can stay inactive.
    copy->SetActive(true);
    Reposition();
  }
  return copy;
}

void Grid::ClearChildren() {
  for (auto& c : object().children()) Object::Destroy(c.get());
}

void Grid::Describe(TypeBuilder<Grid>& t) {
  t.Field("cell", &Grid::cell)
      .Field("maxPerLine", &Grid::maxPerLine)
      .Field("vertical", &Grid::vertical)
      .Field("centred", &Grid::centred)
      .Op("Reposition", &Grid::Reposition);
}
