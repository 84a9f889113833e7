#pragma once
// The interactive loop, a step at a time. A step sleeps until the next frame is due, runs it, and
// draws and presents it only when the picture changed. A frame is due at once when something moves
// (Engine::NextFrameDue), otherwise when a timed routine's wait or an event source's timer ends
// or the picture changes by itself (Renderer::NextChangeAt); input and work posted from other
// threads wake it sooner. Game time is brought up to the moment input came before it is handled,
// so what a tap starts counts from the tap. Frames never come faster than the display refreshes,
// so a moving screen runs paced and a still one costs nothing. What is left of a frame's time goes
// to making textures ahead (Renderer::Prepare). Main thread only.
#include <cstdint>
#include <functional>

class Clock;
class Engine;
class Renderer;

class AppLoop {
 public:
  // Waits up to `seconds` (infinity: until something comes) for input or a wake-up, calls
  // `beforeHandling` when something came and before handling it, handles it and says whether
  // anything did.
  using WaitForEvents = std::function<bool(double seconds, const std::function<void()>& beforeHandling)>;

  struct Stats {
    uint64_t frames = 0;
    uint64_t draws = 0;    // frames drawn and presented
    double lastAsked = 0;  // the longest wait the last step asked for (infinity: until an event)
    double lastDelta = 0;  // the last frame's delta time
    double lastIdle = 0;   // game time the last step let pass while asleep
  };

  // `frameSeconds`: the display's refresh interval.
  AppLoop(Engine& engine, Renderer& renderer, const Clock& clock, WaitForEvents wait, double frameSeconds);
  void Step();
  const Stats& stats() const { return stats_; }

 private:
  Engine& engine_;
  Renderer& renderer_;
  const Clock& clock_;
  WaitForEvents wait_;
  // Passes the game time slept so far in this step (input is about to act on it).
  void CatchUp();

  double frameSeconds_;
  double lastFrame_;
  bool prepared_ = false;  // nothing left to make ahead
  bool moving_ = false;    // the step's frame was due at once: no time counts as slept
  double idlePassed_ = 0;  // slept game time this step already passed by CatchUp
  Stats stats_;
};
