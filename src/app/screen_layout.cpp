/*
 * Flattens the running canvases' object trees into one back-to-front list of items, each with its
 * canvas transform, inherited alpha, button look and enclosing panel, and answers hit tests and
 * placement queries from it. The constructor fills the list by walking down from the engine's
 * roots; the queries then only read it. Searches for the topmost thing walk it backwards, so list
 * order decides both what covers what and who gets a tap. The list is a snapshot holding plain
 * object pointers: build a new layout after the tree changes, and don't use one after its objects
 * are gone.
 */
#include "app/screen_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "engine/object.h"
#include "toolkit/button.h"
#include "toolkit/canvas.h"
#include "toolkit/click_area.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/mesh.h"
#include "toolkit/panel.h"
#include "toolkit/sprite.h"
#include "toolkit/widget.h"
#include "ui/return_button.h"
#include "ui/ui_limit_click_time.h"

// The right-hand transform applies first, so parent * local takes a point from the child's space
// into the parent's space and onwards.
Affine Affine::operator*(const Affine& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

// Returns false and leaves `out` untouched when the matrix flattens space, as with a zero scale.
// `out` must be a different object: its fields are written while this one's are still being read.
bool Affine::Invert(Affine& out) const {
  float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) return false;
  float id = 1.0f / det;
  out.a = d * id;
  out.b = -b * id;
  out.c = -c * id;
  out.d = a * id;
  out.tx = -(out.a * tx + out.c * ty);
  out.ty = -(out.b * tx + out.d * ty);
  return true;
}

// Scales first, then turns, then moves; only the z rotation counts. At 90 degrees with unit scale,
// a=0, b=-1, c=1, d=0, so (1, 0) goes to (0, -1), which is up on screen.
Affine Affine::Local(const Transform& t) {
  // y is down, so an anticlockwise turn on screen is x' = x cos + y sin, y' = -x sin + y cos.
  float rad = t.rotation.z * std::numbers::pi_v<float> / 180.0f;
  float cs = std::cos(rad), sn = std::sin(rad);
  Affine m;
  m.a = cs * t.scale.x;
  m.b = -sn * t.scale.x;
  m.c = sn * t.scale.y;
  m.d = cs * t.scale.y;
  m.tx = t.position.x;
  m.ty = t.position.y;
  return m;
}

namespace {

// While the click area runs, its pressed flag alone decides. With the area off or absent, a button
// still held by its limiter looks pressed rather than disabled, so it doesn't fade during the
// hold.
ButtonLook LookOf(const Object& o) {
  auto* button = o.GetComponent<Button>();
  if (!button || !button->IsRunning()) return ButtonLook::Normal;
  auto* area = o.GetComponent<ClickArea>();
  auto* limiter = o.GetComponent<UILimitClickTime>();
  bool held = limiter && limiter->Holding();
  if (area && area->IsRunning()) return area->pressed ? ButtonLook::Pressed : ButtonLook::Normal;
  return held ? ButtonLook::Pressed : ButtonLook::Disabled;
}

// A widget's depth wins over a panel's on the same object; with neither, the depth is 0.
int DepthOf(const Object& o) {
  if (auto* w = o.GetComponent<Widget>()) return w->depth;
  auto* p = o.GetComponent<Panel>();
  return p ? p->depth : 0;
}

// Appends the object, then its children, depth first. Transform, alpha and layer go down by value,
// so a change made here reaches the whole subtree but no sibling. An inactive or destroyed object
// drops its entire subtree.
void Collect(Object& o, const Affine& parent, float alpha, Object* layer, std::vector<LayoutItem>& out,
             bool isCanvasRoot) {
  if (!o.activeSelf() || o.IsDestroyed()) return;
  // A canvas root's own transform is ignored: the fitted root matrix takes its place.
  Affine world = isCanvasRoot ? parent : parent * Affine::Local(o.transform);
  if (auto* panel = o.GetComponent<Panel>(); panel && panel->IsRunning()) {
    alpha *= std::clamp(panel->alpha, 0.0f, 1.0f);
    layer = &o;
  }
  if (isCanvasRoot) layer = &o;
  ButtonLook look = LookOf(o);
  // A held button sinks a little; an off one fades with everything on it.
  if (look == ButtonLook::Pressed) world = world * Affine{0.96f, 0, 0, 0.96f, 0, 3};
  // Multiplies with the panels' fading: under a panel at 0.8, a disabled button and its children
  // get 0.44.
  if (look == ButtonLook::Disabled) alpha *= 0.55f;
  out.push_back({&o, world, alpha, isCanvasRoot ? o.GetComponent<Canvas>() : nullptr, look, layer});
  const auto& kids = o.children();
  if (kids.empty()) return;
  std::vector<std::pair<int, Object*>> order;
  order.reserve(kids.size());
  bool raised = false;
  for (auto& k : kids) {
    order.emplace_back(DepthOf(*k), k.get());
    raised = raised || order.back().first != 0;
  }
  // Depth orders siblings only, and the stable sort keeps child order among equals: depths 0, 2,
  // -1, 0 are laid out as -1, 0, 0, 2. When all are 0 the order is already right.
  if (raised)
    std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (auto& [depth, k] : order) Collect(*k, world, alpha, layer, out, false);
}

// An object counts as within itself.
bool Within(const Object& o, const Object& ancestor) {
  for (const Object* p = &o; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

// An open dialog: a modal panel on screen (not faded out, not scaled to nothing).
bool IsDialog(const LayoutItem& item) {
  auto* panel = item.object->GetComponent<Panel>();
  return panel && panel->modal && panel->IsRunning() && item.alpha > 0.001f &&
         std::fabs(item.world.a * item.world.d - item.world.b * item.world.c) > 1e-6f;
}

// Canvases anywhere below the roots. An overlay canvas goes under the first dialog laid out before it.
void CollectCanvases(Object& o, std::vector<LayoutItem>& out) {
  if (!o.activeSelf() || o.IsDestroyed()) return;
  if (auto* canvas = o.GetComponent<Canvas>(); canvas && canvas->IsRunning()) {
    // The smaller ratio makes the whole canvas fit: one twice as wide as the screen and equally
    // high gets k = 0.5. The origin lies at the screen's centre.
    float k = 1;
    if (canvas->size.x > 0 && canvas->size.y > 0)
      k = std::min(ScreenLayout::kWidth / canvas->size.x, ScreenLayout::kHeight / canvas->size.y);
    Affine root{k, 0, 0, k, ScreenLayout::kWidth / 2.0f, ScreenLayout::kHeight / 2.0f};
    std::vector<LayoutItem> own;
    Collect(o, root, 1, &o, own, true);
    // Open dialogs, each with its subtree (contiguous: laid out depth first), go over the rest.
    std::vector<LayoutItem> rest, dialogs;
    for (size_t i = 0; i < own.size(); ++i) {
      // The canvas's own item stays first even if it is a modal panel itself, since everything
      // else is drawn over it.
      if (i == 0 || !IsDialog(own[i])) {
        rest.push_back(own[i]);
        continue;
      }
      const Object* dialog = own[i].object;
      size_t end = i + 1;
      while (end < own.size() && Within(*own[end].object, *dialog)) ++end;
      dialogs.insert(dialogs.end(), own.begin() + static_cast<std::ptrdiff_t>(i),
                     own.begin() + static_cast<std::ptrdiff_t>(end));
      // The loop's increment then lands on `end`, so a dialog nested in this one stays inside its
      // block and isn't copied twice.
      i = end - 1;
    }
    own = std::move(rest);
    own.insert(own.end(), dialogs.begin(), dialogs.end());
    auto at = out.end();
    // With A, B, dialog D already laid out, an overlay X, Y gives A, B, X, Y, D. Without an open
    // dialog it goes on top.
    if (canvas->belowDialogs) at = std::find_if(out.begin(), out.end(), IsDialog);
    out.insert(at, own.begin(), own.end());
    // A canvas nested in this one has already been laid out as an ordinary child, so the search
    // must not go deeper.
    return;
  }
  for (auto& k : o.children()) CollectCanvases(*k, out);
}

// Local space has its origin at the box's centre, and the edges count as inside.
bool Inside(Vec2 p, Vec2 size) { return std::fabs(p.x) <= size.x / 2 && std::fabs(p.y) <= size.y / 2; }

// Something a player sees under the point: a widget that draws anything there.
bool Covers(const LayoutItem& item, Vec2 local) {
  for (auto& c : item.object->components()) {
    auto* w = dynamic_cast<const Widget*>(c.get());
    if (!w || !w->IsRunning() || w->color.a * item.alpha <= 0.001f || !Inside(local, w->size)) continue;
    if (auto* label = dynamic_cast<const Label*>(w); label && label->text.empty()) continue;
    if (auto* image = dynamic_cast<const Image*>(w); image && !image->HasTexture()) continue;
    // Only an empty sprite is passed over; a partly filled one covers its full box.
    if (auto* sprite = dynamic_cast<const Sprite*>(w); sprite && sprite->fillAmount <= 0) continue;
    if (auto* mesh = dynamic_cast<const Mesh*>(w); mesh && mesh->indices.empty() && mesh->texturedIndices.empty())
      continue;
    return true;
  }
  return false;
}

// Needs no widget: an area that draws nothing still takes taps.
bool TakesTaps(Object& o, Vec2 local) {
  auto* area = o.GetComponent<ClickArea>();
  return area && area->IsRunning() && Inside(local, area->EffectiveSize());
}

// The canvas rectangle a running click area covers (its transformed box's bounds).
std::optional<Rect> AreaBounds(const LayoutItem& item) {
  auto* area = item.object->GetComponent<ClickArea>();
  if (!area || !area->IsRunning() || item.alpha <= 0.001f) return std::nullopt;
  Vec2 s = area->EffectiveSize();
  // Starts inverted so that the first corner replaces all four bounds. A 100×40 area turned by 90
  // degrees gives a 40×100 rectangle.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (Vec2 corner :
       {Vec2{-s.x / 2, -s.y / 2}, Vec2{s.x / 2, -s.y / 2}, Vec2{s.x / 2, s.y / 2}, Vec2{-s.x / 2, s.y / 2}}) {
    Vec2 p = item.world.Apply(corner);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return Rect{x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

ScreenLayout::ScreenLayout(Engine& engine) {
  for (Object* root : engine.Roots())
    if (root) CollectCanvases(*root, items_);
}

// Null for an object that wasn't laid out: inactive, destroyed or under no running canvas. The
// result points into this layout and lives no longer than it.
const LayoutItem* ScreenLayout::Find(const Object& object) const {
  for (const auto& item : items_)
    if (item.object == &object) return &item;
  return nullptr;
}

// Walks from the topmost item down and returns the first one accepted. Something seen under the
// point doesn't stop the search at once: items further down in the same panel may still accept, so
// a picture over a button doesn't block it, but whatever lies behind that panel is out of reach.
// `local` is written only on a hit.
Object* ScreenLayout::Pick(Vec2 point, const Accept& accept, Vec2* local) const {
  Object* layer = nullptr;  // the panel of the topmost thing seen under the point
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    Affine inv;
    if (it->alpha > 0.001f && it->world.Invert(inv)) {
      Vec2 p = inv.Apply(point);
      if (accept(*it->object, p)) {
        if (local) *local = p;
        return it->object;
      }
      // Only the first covering item sets the layer; one found lower down must not move the
      // stopping point further back.
      if (!layer && Covers(*it, p)) layer = it->layer;
    }
    // A panel's subtree is laid out after the panel itself: below its own item lies what it covers.
    if (layer && it->object == layer) break;
  }
  return nullptr;
}

Object* ScreenLayout::TapTarget(Vec2 point) const { return Pick(point, TakesTaps); }

std::optional<Vec2> ScreenLayout::CanvasPoint(const Object& object, Vec2 local) const {
  const LayoutItem* item = Find(object);
  if (!item) return std::nullopt;
  return item->world.Apply(local);
}

// Empty also when the object is scaled to nothing, as no single local point then matches.
std::optional<Vec2> ScreenLayout::LocalPoint(const Object& object, Vec2 point) const {
  const LayoutItem* item = Find(object);
  Affine inv;
  if (!item || !item->world.Invert(inv)) return std::nullopt;
  return inv.Apply(point);
}

Object* ScreenLayout::BackButton() const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    auto* back = it->object->GetComponent<ReturnButton>();
    auto* area = it->object->GetComponent<ClickArea>();
    const bool marked = (back && back->IsRunning()) || (area && area->backKey && area->IsRunning());
    if (!marked) continue;
    // A tap at the centre must reach the button itself, so one hidden behind a dialog is passed
    // over and the search goes on below. This also means a return button needs a running click
    // area to be found.
    if (TapTarget(it->world.Apply({0, 0})) == it->object) return it->object;
  }
  return nullptr;
}

// Returns the first centre whose box overlaps no visible click area, so list the preferred places
// first. If none is free the first is used anyway, and an empty list gives the middle of the
// screen.
Vec2 ScreenLayout::FreeSpot(Vec2 size, std::initializer_list<Vec2> centres) const {
  for (Vec2 c : centres) {
    Rect box{c.x - size.x / 2, c.y - size.y / 2, size.x, size.y};
    bool free = true;
    for (const auto& item : items_) {
      auto area = AreaBounds(item);
      // Strict comparisons let boxes touch: a 200×40 box centred at (640, 600) ends at y = 620,
      // and an area starting there doesn't block it.
      if (area && area->x < box.x + box.width && box.x < area->x + area->width && area->y < box.y + box.height &&
          box.y < area->y + area->height) {
        free = false;
        break;
      }
    }
    if (free) return c;
  }
  return centres.size() ? *centres.begin() : Vec2{kWidth / 2.0f, kHeight / 2.0f};
}

// Lays the screen out afresh on each call, so the choice matches the current tree. False means
// nothing was pressed.
bool PressBackKey(Engine& engine) {
  Object* button = ScreenLayout(engine).BackButton();
  if (!button) return false;
  // A running return button takes precedence over the click, so an object that also has the
  // back-key mark acts only once.
  if (auto* back = button->GetComponent<ReturnButton>(); back && back->IsRunning()) {
    back->Returnscreen();
  } else {
    ClickObject(*button);
  }
  return true;
}
