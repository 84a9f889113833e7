/*
 * Drains the SDL queue and turns mouse and finger events into one gesture at a time. Press finds
 * what lies under the point and remembers it, Drag moves a remembered slider, and Release either
 * lets the slider go or decides whether an area was clicked. The remembered area and slider are
 * raw pointers, each paired with an alive token that is tested before the pointer is followed.
 * Text and keys go to the focused TextInput, and UpdateTextInput keeps SDL's text input mode in
 * step with that focus.
 */
#include "app/input.h"

#include <cmath>

#include <SDL.h>

#include "app/renderer.h"
#include "app/screen_layout.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "toolkit/click_area.h"
#include "toolkit/slider.h"
#include "toolkit/text_input.h"

namespace {
// Accepts null, because a lookup that hits nothing is passed straight in. An area that is not
// running counts as none.
ClickArea* RunningArea(Object* o) {
  auto* area = o ? o->GetComponent<ClickArea>() : nullptr;
  return area && area->IsRunning() ? area : nullptr;
}

Slider* RunningSlider(Object& o) {
  auto* s = o.GetComponent<Slider>();
  return s && s->IsRunning() ? s : nullptr;
}

// p is measured from the centre and the edges count as inside: a width of 100 takes x from -50 to
// 50.
bool Inside(Vec2 p, Vec2 size) { return std::fabs(p.x) <= size.x / 2 && std::fabs(p.y) <= size.y / 2; }
}  // namespace

Input::Input(Engine& engine, Renderer& renderer) : engine_(engine), renderer_(renderer) { UpdateTextInput(); }

Input::~Input() = default;

void Input::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  // Runs even when no event came, so a focus change made elsewhere since the last call is picked
  // up as well.
  UpdateTextInput();
}

void Input::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      engine_.RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) engine_.RequestQuit();
      break;
    // SDL can also report a touch as mouse events, marked SDL_TOUCH_MOUSEID. Skipping those here
    // and in the two mouse cases below keeps one finger from acting twice.
    case SDL_MOUSEBUTTONDOWN:
      // With a logical size set, SDL already gives mouse positions in canvas pixels.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        Press(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID)
        Drag(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        Release(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_FINGERDOWN:
      if (finger_ < 0) {
        finger_ = static_cast<long long>(e.tfinger.fingerId);
        Vec2 p = ToLogical(e.tfinger.x, e.tfinger.y);
        Press(p.x, p.y);
      }
      break;
    case SDL_FINGERMOTION:
      if (static_cast<long long>(e.tfinger.fingerId) == finger_) {
        Vec2 p = ToLogical(e.tfinger.x, e.tfinger.y);
        Drag(p.x, p.y);
      }
      break;
    case SDL_FINGERUP:
      if (static_cast<long long>(e.tfinger.fingerId) == finger_ || finger_ < 0) {
        finger_ = -1;
        Vec2 p = ToLogical(e.tfinger.x, e.tfinger.y);
        Release(p.x, p.y);
      }
      break;
    case SDL_TEXTINPUT:
      if (auto* input = TextInput::Focused()) input->Type(e.text.text);
      break;
    case SDL_KEYDOWN: {
      SDL_Keycode key = e.key.keysym.sym;
      TextInput* input = TextInput::Focused();
      // Handled before the repeat test, so holding Backspace goes on erasing, while the keys below
      // act once per press.
      if (key == SDLK_BACKSPACE) {
        if (input) input->Backspace();
      } else if (e.key.repeat) {
        break;
      } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        if (input) input->Submit();
      } else if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        PressBackKey(engine_);
      } else if (key == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && input && SDL_HasClipboardText()) {
        // SDL hands over a copy of the text that must be released with SDL_free.
        if (char* text = SDL_GetClipboardText()) {
          input->Type(text);
          SDL_free(text);
        }
      }
      break;
    }
    default:
      break;
  }
}

void Input::Press(float x, float y) {
  pressed_ = true;
  // Clears a press whose release never arrived, so its area is not left marked as pressed.
  ReleasePressedArea();
  dragging_ = nullptr;
  draggingAlive_.reset();
  Vec2 local;
  Object* hit = ScreenLayout(engine_).Pick(
      {x, y},
      [](Object& o, Vec2 p) {
        if (auto* area = RunningArea(&o); area && Inside(p, area->EffectiveSize())) return true;
        auto* slider = RunningSlider(o);
        return slider && Inside(p, slider->size);
      },
      &local);
  if (!hit) return;
  // The slider is tried first, so an object with both a slider and a click area acts as a slider.
  // It moves at once on the press, to local.x in its own coordinates.
  if (auto* slider = RunningSlider(*hit)) {
    dragging_ = slider;
    draggingAlive_ = slider->AliveToken();
    slider->PressAt(local.x);
    return;
  }
  if (auto* area = RunningArea(hit)) {
    pressedArea_ = area;
    pressedAlive_ = area->AliveToken();
    area->pressed = true;
  }
}

void Input::ReleasePressedArea() {
  if (pressedArea_ && !pressedAlive_.expired()) pressedArea_->pressed = false;
  pressedArea_ = nullptr;
  pressedAlive_.reset();
}

void Input::Drag(float x, float y) {
  // The token is tested before IsRunning, which would otherwise be called on a slider that may no
  // longer exist.
  if (!dragging_ || draggingAlive_.expired() || !dragging_->IsRunning()) return;
  if (auto local = ScreenLayout(engine_).LocalPoint(dragging_->object(), {x, y})) dragging_->PressAt(local->x);
}

Object* Input::Release(float x, float y) {
  bool wasPressed = pressed_;
  pressed_ = false;
  if (dragging_) {
    // Applies the release point as a last move while dragging_ is still set. The token is then
    // tested again, and the drag state is cleared before the slider is told. A slider gesture
    // never counts as a click.
    Drag(x, y);
    Slider* slider = draggingAlive_.expired() ? nullptr : dragging_;
    dragging_ = nullptr;
    draggingAlive_.reset();
    if (slider && slider->IsRunning()) slider->Release();
    return nullptr;
  }
  Object* hit = ScreenLayout(engine_).TapTarget({x, y});
  ClickArea* area = RunningArea(hit);
  // A press that started elsewhere (a swipe off a button) is not a click.
  bool samePress = !wasPressed || (pressedArea_ == area && !pressedAlive_.expired());
  // Must come after samePress is worked out, since it clears the pointer and token that test
  // reads. It runs for a swipe off the button too, so the pressed mark goes away.
  ReleasePressedArea();
  if (!samePress) return nullptr;
  // A tap outside the focused input takes the keyboard away from it; a tap on an input gives it.
  TextInput::Unfocus();
  bool clicked = area && area->Click();
  // The click may have moved the focus, so SDL is told now instead of at the end of the next Pump.
  UpdateTextInput();
  return clicked ? hit : nullptr;
}

// SDL gives finger positions as fractions of the window, so they are scaled to window pixels and
// then mapped to the canvas: in a 1920×1080 window, 0.5 across is 960, which is 640 on a 1280-wide
// canvas. Without a renderer the fraction is scaled by the canvas size directly.
Vec2 Input::ToLogical(float nx, float ny) const {
  SDL_Renderer* r = renderer_.sdl();
  SDL_Window* window = r ? SDL_RenderGetWindow(r) : nullptr;
  int w = ScreenLayout::kWidth, h = ScreenLayout::kHeight;
  if (window) SDL_GetWindowSize(window, &w, &h);
  float lx = nx * w, ly = ny * h;
  if (r)
    SDL_RenderWindowToLogical(r, static_cast<int>(std::lround(nx * w)), static_cast<int>(std::lround(ny * h)), &lx,
                              &ly);
  return {lx, ly};
}

void Input::UpdateTextInput() {
  bool want = TextInput::Focused() != nullptr;
  // SDL is called only when the wanted state changes, not on every Pump.
  if (want == textInputOn_) return;
  textInputOn_ = want;
  if (want) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}
