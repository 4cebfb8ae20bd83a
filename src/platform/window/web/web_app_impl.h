#pragma once
// The browser application's insides, shared by its files: the loop and frames
// (web_application.cpp) and the page's input events (web_events.cpp).
#include <emscripten/html5.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/render/renderer.h"
#include "platform/scene/camera.h"
#include "platform/window/application.h"
#include "platform/window/splash_panel.h"

namespace platform {

namespace web {

inline constexpr const char* kCanvas = "#canvas";

// One line in the page's report and on the console (stderr where the page has no report line).
void ReportLine(const std::string& text);

// An input event as the page delivered it, in client pixels, waiting for the loop.
struct WebEvent {
  enum class Kind { Mouse, Key, Focus } kind = Kind::Mouse;
  TApplication::TMouseAction action = TApplication::TMouseAction::maMove;
  TMouseButton button = TMouseButton::mbLeft;
  TShiftState shift = 0;
  int x = 0, y = 0;
  std::uint16_t key = 0;
  bool gained = false;
};

}  // namespace web

struct TApplication::Impl {
  explicit Impl(TApplication& a) : app(a) {}

  void pump();
  void dispatch(const web::WebEvent& e);
  void mouse(const web::WebEvent& e);
  void fireTimers();
  void frame();
  void draw(bool finish);
  void activate();
  bool closing() const {
    const TForm* f = app.MainForm();
    return f != nullptr && f->CloseRequested();
  }
  void publishFrameTime(double seconds);
  void end();
  void listen();
  void unlisten();
  void teardown();

  static void iterate(void* self);

  TApplication& app;
  TApplication* previous = nullptr;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  int scale = 1;
  int bufferW = 688, bufferH = 446;
  std::unique_ptr<Renderer> renderer;
  SplashPanel panels;
  TGLCamera fallbackCamera;
  std::deque<web::WebEvent> queue;
  std::unordered_map<const TTimer*, double> timerDue;  // < 0: not running
  bool shown = false, active = false, running = false;
  // Time spent inside the loop per frame, for the page's figures.
  long frames = 0;
  double frameTotal = 0, frameWorst = 0;
};

}  // namespace platform
