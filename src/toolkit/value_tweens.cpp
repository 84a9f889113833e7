/*
 * Turns the eased factor from Tween into a value between from and to, and writes it to the object
 * at each sample. Widgets and panels are looked up every time, and when none is found the sample
 * does nothing. The SetStart and SetEnd methods copy the object's present value into from or to,
 * so a tween can begin or end where the object stands. Tweens that share a target overwrite each
 * other: ColorTween also writes the alpha that AlphaTween fades.
 */
#include "toolkit/value_tweens.h"

#include "engine/object.h"
#include "toolkit/panel.h"
#include "toolkit/widget.h"

namespace {
// The factor is not limited here, so an overshooting ease goes past `to`: from 0 to 10, a factor
// of 1.1 gives 11.
Vec3 Lerp(const Vec3& a, const Vec3& b, float f) { return a + (b - a) * f; }
float Lerp(float a, float b, float f) { return a + (b - a) * f; }
}  // namespace

void ColorTween::OnUpdate(float f, bool) {
  if (auto* w = object().GetComponent<Widget>())
    w->color = {Lerp(from.r, to.r, f), Lerp(from.g, to.g, f), Lerp(from.b, to.b, f), Lerp(from.a, to.a, f)};
}
void ColorTween::SetStartToCurrentValue() {
  if (auto* w = object().GetComponent<Widget>()) from = w->color;
}
void ColorTween::SetEndToCurrentValue() {
  if (auto* w = object().GetComponent<Widget>()) to = w->color;
}
void ColorTween::Describe(TypeBuilder<ColorTween>& t) {
  t.Field("from", &ColorTween::from).Field("to", &ColorTween::to);
}

// Searches in the same order as OnUpdate, widget before panel, so the captured value is the one
// the tween will write. With neither present it is 1.
float AlphaTween::Current() const {
  if (auto* w = object().GetComponent<Widget>()) return w->color.a;
  if (auto* p = object().GetComponent<Panel>()) return p->alpha;
  return 1;
}
void AlphaTween::OnUpdate(float f, bool) {
  float a = Lerp(from, to, f);
  if (auto* w = object().GetComponent<Widget>()) {
    w->color.a = a;
  } else if (auto* p = object().GetComponent<Panel>()) {
    p->alpha = a;
  }
}
void AlphaTween::SetStartToCurrentValue() { from = Current(); }
void AlphaTween::SetEndToCurrentValue() { to = Current(); }
void AlphaTween::Describe(TypeBuilder<AlphaTween>& t) {
  t.Field("from", &AlphaTween::from).Field("to", &AlphaTween::to);
}

// Components are blended as plain numbers with no wrap-around: from 350 to 10 the halfway value is
// 180.
void RotationTween::OnUpdate(float f, bool) { object().transform.rotation = Lerp(from, to, f); }
void RotationTween::SetStartToCurrentValue() { from = object().transform.rotation; }
void RotationTween::SetEndToCurrentValue() { to = object().transform.rotation; }
void RotationTween::Describe(TypeBuilder<RotationTween>& t) {
  t.Field("from", &RotationTween::from).Field("to", &RotationTween::to);
}

void PositionTween::OnUpdate(float f, bool) { object().transform.position = Lerp(from, to, f); }
void PositionTween::SetStartToCurrentValue() { from = object().transform.position; }
void PositionTween::SetEndToCurrentValue() { to = object().transform.position; }
void PositionTween::Describe(TypeBuilder<PositionTween>& t) {
  t.Field("from", &PositionTween::from).Field("to", &PositionTween::to);
}

void ScaleTween::OnUpdate(float f, bool) { object().transform.scale = Lerp(from, to, f); }
void ScaleTween::SetStartToCurrentValue() { from = object().transform.scale; }
void ScaleTween::SetEndToCurrentValue() { to = object().transform.scale; }
void ScaleTween::Describe(TypeBuilder<ScaleTween>& t) {
  t.Field("from", &ScaleTween::from).Field("to", &ScaleTween::to);
}

void PlacementTween::OnUpdate(float f, bool) {
  // Both references are needed; with either one empty the object stays where it is.
  if (!from || !to) return;
  auto& t = object().transform;
  // The references are read at each sample, so moving one while the tween runs shifts the path.
  t.position = Lerp(from->transform.position, to->transform.position, f);
  t.rotation = Lerp(from->transform.rotation, to->transform.rotation, f);
  t.scale = Lerp(from->transform.scale, to->transform.scale, f);
}
void PlacementTween::Describe(TypeBuilder<PlacementTween>& t) {
  t.Field("from", &PlacementTween::from).Field("to", &PlacementTween::to);
}
