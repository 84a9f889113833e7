/*
 * Delivers a click on an object to the area's listener first, then to the object's running click
 * handlers.
 */
#include "toolkit/click_area.h"

#include "engine/object.h"
#include "toolkit/widget.h"

bool ClickArea::Click() {
  if (!IsRunning()) return false;
  Object& o = object();
  if (listener) {
    auto copy = listener;  // the listener may replace itself
    copy();
  }
  for (auto& c : o.components()) {
    // Tested at each one's turn, so a handler stopped by the listener or by an earlier handler is
    // skipped.
    if (!c->IsRunning()) continue;
    if (auto* h = dynamic_cast<ClickHandler*>(c.get())) h->HandleClick();
  }
  return true;
}

Vec2 ClickArea::EffectiveSize() const {
  // Both sides must be positive: 100 x 0 still takes the widget's size.
  if (size.x > 0 && size.y > 0) return size;
  if (auto* w = object().GetComponent<Widget>()) return w->size;
  return size;
}

void ClickArea::Describe(TypeBuilder<ClickArea>& t) {
  t.Field("size", &ClickArea::size).Field("backKey", &ClickArea::backKey).Op("Click", &ClickArea::Click);
}

bool ClickObject(Object& object) {
  auto* area = object.GetComponent<ClickArea>();
  return area && area->Click();
}
