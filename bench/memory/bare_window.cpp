// The baseline for the game's memory: a bare SDL window of the game's size with the game's own
// OpenGL 3.3 core context (AskForGameContext), cleared and swapped at 60 Hz until it is killed.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>

#include "platform/window/client_size.h"
#include "platform/window/form.h"
#include "platform/window/gl_window.h"

int main() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  platform::AskForGameContext();
  SDL_Window* window = SDL_CreateWindow("", platform::kFormLeft, platform::kFormTop, platform::kClientWidth,
                                        platform::kClientHeight, SDL_WINDOW_OPENGL);
  SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
  if (gl == nullptr) {
    std::fprintf(stderr, "bare_window: no OpenGL 3.3: %s\n", SDL_GetError());
    return 1;
  }
  for (bool quit = false; !quit;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
    glClearColor(0.08f, 0.1f, 0.14f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    SDL_Delay(16);
  }
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
