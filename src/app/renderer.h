#pragma once
// Draws the toolkit tree of the running world with SDL2 on a 1280×720 logical canvas, in the order
// and places of ScreenLayout (a resized window scales it, letterboxed; text is rasterised at the
// window's scale). A widget's colour alpha fades that widget only. Each canvas's background fills
// the screen first, so a canvas laid over another (an overlay kept across scenes) wants a
// transparent one.
//
// Textures are cached: sprite files once per name, label texts by text, size, weight, width,
// alignment and scale (the colour is applied when drawing, so a static or colour-tweened screen
// renders no text), Image textures re-uploaded only when the image's version changes. Main thread
// only.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Renderer;
class Engine;

// Queues a short message shown over everything for `seconds` of real time, after the messages
// queued before it: at the bottom centre, or higher up where that would hide a control. Any thread.
void ShowToast(const std::string& text, double seconds);

class Renderer {
 public:
  struct Stats {
    uint64_t labelHits = 0;          // label textures reused from the cache
    uint64_t labelRenders = 0;       // label textures made by SDL_ttf
    uint64_t imageUploads = 0;       // Image pixels sent to a texture
    uint64_t spriteLoads = 0;        // sprite files read (found or not)
    uint64_t framesDrawn = 0;        // frames drawn into the back buffer
    uint64_t framesSkipped = 0;      // frames DrawIfChanged found the same as the last one drawn
    uint64_t framesDrawnInPart = 0;  // frames drawn only where they differed from the last one
    int drawnObjects = 0;            // objects visited by the last Draw
  };

  // Does not own the SDL renderer; sets its logical size to 1280×720.
  explicit Renderer(SDL_Renderer* renderer);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears and draws every canvas of the engine's world, then the toast. Does not present.
  void Draw(Engine& engine);
  // The same, only when the picture differs from the last one drawn (or after Invalidate): false
  // when it is the same, and then nothing was drawn and there is nothing to present. On a target
  // that keeps its pixels (the software renderer) only the part of the screen that changed is drawn.
  bool DrawIfChanged(Engine& engine);
  // The next DrawIfChanged draws whatever the picture: the window lost what it showed (resized,
  // uncovered, its renderer reset).
  void Invalidate();
  // Real time (the engine clock's) at which the picture of the last frame changes by itself (a
  // text cursor blinks, a toast fades or ends); infinity when nothing does.
  double NextChangeAt() const;
  void Present();
  // Makes ahead, for about `seconds`, the label textures and sprites that the world's objects would
  // be drawn with, hidden ones too (a panel about to open, a screen behind its loader), so that the
  // frame that first shows them does not make them; texts by what each label shows and at the
  // scale drawn. Keeps those already made from being dropped while their objects live. True once
  // nothing is left to make; call again (in a later frame's spare time) while it returns false.
  bool Prepare(Engine& engine, double seconds);
  // The last drawn frame as a PNG; call after Draw and before Present. False (logged) on failure.
  bool SaveScreenshot(const std::string& pngPath);

  // Drops cached textures that the last frame did not use (and those of destroyed images).
  void ReleaseUnusedTextures();

  // The toast on screen now, empty when none.
  std::string CurrentToast() const;
  const Stats& stats() const;
  SDL_Renderer* sdl() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
