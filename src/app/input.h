#pragma once
// Turns SDL events into what the app understands: a tap (mouse button or finger released where it
// was pressed) clicks the topmost click area there; pressing or dragging on a slider moves it, and
// letting go releases it; typed text, Backspace and Enter go to the focused text input; Escape (or
// a phone's back key) presses the return button on screen (PressBackKey); closing the window asks
// the engine to quit. What a press reaches is ScreenLayout's answer. Main thread only.
#include <memory>

#include "engine/math.h"

union SDL_Event;
class Engine;
class ClickArea;
class Object;
class Renderer;
class Slider;

class Input {
 public:
  Input(Engine& engine, Renderer& renderer);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Handles every pending SDL event.
  void Pump();
  void Handle(const SDL_Event& event);

  // A press, a move while pressed and a release at logical 1280×720 coordinates.
  void Press(float x, float y);
  void Drag(float x, float y);
  // Clicks the object under the point when it is the one the press started on (or there was no
  // press); returns the object clicked, or null.
  Object* Release(float x, float y);

 private:
  Vec2 ToLogical(float normalizedX, float normalizedY) const;
  void ReleasePressedArea();
  void UpdateTextInput();

  Engine& engine_;
  Renderer& renderer_;
  bool pressed_ = false;
  ClickArea* pressedArea_ = nullptr;  // checked through its alive token: frames run between events
  std::weak_ptr<const bool> pressedAlive_;
  Slider* dragging_ = nullptr;
  std::weak_ptr<const bool> draggingAlive_;
  long long finger_ = -1;  // the finger being followed; others are ignored
  bool textInputOn_ = false;
};
