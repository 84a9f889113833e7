// The floor of the start-up benchmark: an SDL program that opens a window the way the app does
// (hidden with the software renderer under the dummy driver, else accelerated with vsync), draws
// one frame and presents it.
#include <SDL.h>

#include <cstring>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool offscreen = driver && std::strcmp(driver, "dummy") == 0;
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                        SDL_WINDOW_ALLOW_HIGHDPI | (offscreen ? SDL_WINDOW_HIDDEN : 0));
  if (!window) return 1;
  Uint32 flags = offscreen ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) return 1;
  SDL_SetRenderDrawColor(renderer, 30, 30, 40, 255);
  SDL_RenderClear(renderer);
  SDL_SetRenderDrawColor(renderer, 250, 160, 50, 255);
  SDL_Rect box{540, 300, 200, 120};
  SDL_RenderFillRect(renderer, &box);
  SDL_RenderPresent(renderer);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
