// A tiny WebGL 2 program in the game's page, for the headless browser harness: clears the
// canvas to one colour each frame, draws a square where the last click landed (client pixels
// times the display scale) and logs what the harness checks.
#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

namespace {

int clickX = -1, clickY = -1;
int bufferWidth = 0, bufferHeight = 0;
double cssWidth = 0, cssHeight = 0;
long frames = 0;

EM_BOOL OnClick(int, const EmscriptenMouseEvent* e, void*) {
  clickX = static_cast<int>(e->targetX);
  clickY = static_cast<int>(e->targetY);
  std::printf("probe: click at %d %d\n", clickX, clickY);
  return EM_TRUE;
}

void Frame() {
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.2f, 0.4f, 0.8f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (clickX >= 0) {
    // Client pixels to drawing-buffer pixels; GL counts rows from the bottom.
    const double sx = bufferWidth / cssWidth, sy = bufferHeight / cssHeight;
    const int half = static_cast<int>(10 * sx);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<int>(clickX * sx) - half, bufferHeight - static_cast<int>(clickY * sy) - half,
              2 * half, 2 * half);
    glClearColor(1, 0.5f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (++frames == 30) std::printf("probe: 30 frames\n");
}

}  // namespace

int main() {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_FALSE;
  attributes.antialias = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
  if (context <= 0) {
    std::printf("probe: no WebGL 2 context (%d)\n", static_cast<int>(context));
    return 1;
  }
  emscripten_webgl_make_context_current(context);
  emscripten_get_canvas_element_size("#canvas", &bufferWidth, &bufferHeight);
  emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
  std::printf("probe: %s, buffer %d x %d, client %g x %g\n",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)), bufferWidth, bufferHeight, cssWidth,
              cssHeight);
  emscripten_set_click_callback("#canvas", nullptr, EM_TRUE, OnClick);
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
