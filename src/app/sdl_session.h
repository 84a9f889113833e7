#pragma once
// The SDL video side of the app: SDL_ttf, SDL_image, one window and its renderer. Under the dummy
// video driver (headless runs, tests) the window stays hidden and the software renderer draws,
// so screenshots still work. Main thread only; one session at a time.
#include <stdexcept>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

struct SdlSessionOptions {
  std::string title = "Quimbaro";
  // Window size in screen pixels; the canvas is always 1280×720 inside it. A visible window
  // starts smaller, in the same shape, when the display cannot hold it, and can be resized.
  int width = 1280;
  int height = 720;
  bool hidden = false;
  bool software = false;  // forced on under the dummy driver
  bool vsync = true;
  std::string icon;         // PNG shown as the window's icon; empty: SDL's default
  std::string windowClass;  // X11 class and Wayland app id, by which the desktop finds the app's entry
};

class SdlSession {
 public:
  // The smallest a player can make the window: the canvas at 5/8, where its smallest text (26 px)
  // is still drawn 16 px high.
  static constexpr int kMinimumWidth = 800;
  static constexpr int kMinimumHeight = 450;

  // Throws std::runtime_error naming what SDL could not open.
  explicit SdlSession(const SdlSessionOptions& options = {});
  ~SdlSession();
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  // No real display: the dummy driver, a hidden window and the software renderer.
  bool offscreen() const { return offscreen_; }

 private:
  void Close();
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool offscreen_ = false;
  bool ttf_ = false;
  bool image_ = false;
};
