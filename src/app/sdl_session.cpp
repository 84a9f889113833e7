#include "app/sdl_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/log.h"

namespace {
std::runtime_error SdlError(const std::string& what) { return std::runtime_error(what + ": " + SDL_GetError()); }

// Whether the renderer draws through OpenGL done in software (llvmpipe and the like: no GPU, as
// under Xvfb). SDL's own software renderer draws this UI several times faster than that, starts
// without compiling shaders and keeps its pixels between frames.
bool SoftwareOpenGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = glGetString ? glGetString(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(text, soft)) return true;
  return false;
}

// Shrinks width × height, keeping its shape, until it fits maxWidth × maxHeight (never below the
// minimum size). True when it had to.
bool FitInside(int maxWidth, int maxHeight, int& width, int& height) {
  if (maxWidth <= 0 || maxHeight <= 0 || (width <= maxWidth && height <= maxHeight)) return false;
  double k = std::min(double(maxWidth) / width, double(maxHeight) / height);
  width = std::max(SdlSession::kMinimumWidth, int(width * k));
  height = std::max(SdlSession::kMinimumHeight, int(height * k));
  return true;
}
}  // namespace

SdlSession::SdlSession(const SdlSessionOptions& options) {
  // Smooth scaling when the window is not 1280×720; touch is handled as fingers, not mouse.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The screen may sleep unless the app asks otherwise (IDevice::SetNeverSleep); SDL's default is never.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A software renderer in a window draws into the window's own framebuffer, not into a texture of
  // yet another renderer that would then copy it to the window.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL reads the window class from the environment; one set by the user wins.
  if (!options.windowClass.empty()) {
    setenv("SDL_VIDEO_X11_WMCLASS", options.windowClass.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.windowClass.c_str(), 0);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw SdlError("No se puede iniciar el vídeo de SDL");
  try {
    const char* driver = SDL_GetCurrentVideoDriver();
    offscreen_ = driver && std::strcmp(driver, "dummy") == 0;
    if (TTF_Init() != 0) throw SdlError("No se puede iniciar SDL_ttf");
    ttf_ = true;
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) throw SdlError("No se puede iniciar SDL_image");
    image_ = true;

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    int width = options.width, height = options.height;
    const bool onScreen = !offscreen_ && !options.hidden;
    SDL_Rect usable{0, 0, 0, 0};
    if (onScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0) FitInside(usable.w, usable.h, width, height);
    flags |= onScreen ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_HIDDEN;
    window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) throw SdlError("No se puede abrir la ventana");
    if (onScreen) {
      // The frame the window manager adds must fit too; the canvas keeps its shape inside.
      int top = 0, left = 0, bottom = 0, right = 0;
      if (usable.w > 0 && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
          FitInside(usable.w - left - right, usable.h - top - bottom, width, height)) {
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      }
      SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
    }
    if (!options.icon.empty()) {
      if (SDL_Surface* icon = IMG_Load(options.icon.c_str())) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
      } else {
        Log::Warning("Window icon unreadable: " + options.icon + ": " + IMG_GetError());
      }
    }

    Uint32 rflags = SDL_RENDERER_TARGETTEXTURE;
    if (offscreen_ || options.software) {
      rflags |= SDL_RENDERER_SOFTWARE;
    } else {
      rflags |= SDL_RENDERER_ACCELERATED;
      if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    if (renderer_ && !(rflags & SDL_RENDERER_SOFTWARE) && SoftwareOpenGl(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    if (!renderer_ && !(rflags & SDL_RENDERER_SOFTWARE))
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) throw SdlError("No se puede crear el dibujado de la ventana");
  } catch (...) {
    Close();
    throw;
  }
}

SdlSession::~SdlSession() { Close(); }

void SdlSession::Close() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (image_) IMG_Quit();
  image_ = false;
  if (ttf_) TTF_Quit();
  ttf_ = false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}
