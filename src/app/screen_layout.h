#pragma once
// Where the running world's objects are on the 1280×720 canvas, in drawing order, and what a tap at
// a point reaches. The renderer draws this list; the input and the scripted driver hit-test it, so
// a tap in a script reaches what a player's tap would. Needs no SDL: the driver lays out headless.
//
// Every object with a Canvas (and its active subtree) is laid out in hierarchy order; among siblings
// a higher widget (or panel) `depth` comes later (above). An object's position is relative to its parent's
// centre, in pixels, y down; a Canvas's centre is the screen centre, its size fitted to the screen.
// Rotation z turns anticlockwise, scale multiplies down, a negative scale mirrors. Panel alphas
// multiply down the tree. An open dialog (a modal Panel) and its subtree come after everything else
// of its canvas, and an overlay canvas (Canvas::belowDialogs) just before the first dialog of the
// canvases before it, so a dialog's shade dims everything but the dialog.
//
// Only the top panel takes taps: walking down from the top, the first visible widget under the
// point names the panel it belongs to (the nearest object with a running Panel at or above it, or
// the canvas); the tap goes to the topmost object of that panel that takes it, and never through
// the panel to anything drawn below it, so a panel's background swallows the taps that reach it.
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "engine/math.h"

class Canvas;
class Engine;
class Object;

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine operator*(const Affine& o) const;
  bool Invert(Affine& out) const;
  // An object's own placement: position, z rotation and scale.
  static Affine Local(const Transform& t);
};

// How a button shows its state: held down (a press on it, or the click throttle holding it) or off.
enum class ButtonLook { Normal, Pressed, Disabled };

struct LayoutItem {
  Object* object = nullptr;
  Affine world;                          // local pixels to canvas pixels
  float alpha = 1;                       // product of the panel alphas from the canvas down (and an off button's fade)
  Canvas* canvas = nullptr;              // set on a canvas root: its background goes first
  ButtonLook look = ButtonLook::Normal;  // of the button on this object
  Object* layer = nullptr;               // the panel (or canvas) whose taps this object belongs to
};

class ScreenLayout {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  // Lays out the engine's world as it is now.
  explicit ScreenLayout(Engine& engine);

  const std::vector<LayoutItem>& items() const { return items_; }

  // Whether an object takes a tap, given the point in its local pixels (centre origin, y down).
  using Accept = std::function<bool(Object&, Vec2 local)>;
  // The object a tap at `point` reaches among those `accept` takes, following the panel rule above;
  // `local` receives the point in its pixels.
  Object* Pick(Vec2 point, const Accept& accept, Vec2* local = nullptr) const;
  // The object whose running click area a tap at `point` reaches, or null.
  Object* TapTarget(Vec2 point) const;
  // Where `object` is drawn: its centre on the canvas, or the given point of its own pixels.
  std::optional<Vec2> CanvasPoint(const Object& object, Vec2 local = {}) const;
  // The point in `object`'s own pixels, wherever it lies (a drag leaving the slider).
  std::optional<Vec2> LocalPoint(const Object& object, Vec2 point) const;
  // The topmost return button (or click area marked for the back key) a tap on its centre would
  // reach: what the back key presses.
  Object* BackButton() const;
  // The first of `centres` where a box of `size` covers no running click area; the first when
  // every one covers some.
  Vec2 FreeSpot(Vec2 size, std::initializer_list<Vec2> centres) const;

 private:
  const LayoutItem* Find(const Object& object) const;
  std::vector<LayoutItem> items_;
};

// The back key (Escape, a phone's back button): presses the return button on screen, the one
// BackButton names. False when there is none.
bool PressBackKey(Engine& engine);
