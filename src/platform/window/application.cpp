#include "platform/window/application.h"

#include <SDL.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "platform/render/renderer.h"
#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/window/display_scale.h"
#include "platform/window/window_hints.h"

namespace platform {

TApplication* Application = nullptr;

void TForm::Close() { closeRequested_ = true; }

namespace {

// The process-wide application the game reaches through `Application`.
TApplication gDefaultApplication;

void errorLine(const std::string& text) { std::fprintf(stderr, "chainballs: %s\n", text.c_str()); }

// The icon task bars and window switchers show (_NET_WM_ICON on X11).
void setWindowIcon(SDL_Window* window, const TGLImage& icon) {
  if (icon.width <= 0 || icon.height <= 0 || icon.channels != 4 || icon.bitDepth != 8 ||
      icon.pixels.size() < icon.rowBytes() * static_cast<std::size_t>(icon.height))
    return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(icon.pixels.data()), icon.width, icon.height, 32,
      static_cast<int>(icon.rowBytes()), SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;  // a window without its icon still plays
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// Decodes a splash picture to RGB; an empty image when the bytes are not a JPEG.
TGLImage decodeJpeg(const std::uint8_t* data, std::size_t size, std::string& error) {
  TGLImage img;
  if (data == nullptr || size == 0) {
    error = "no picture data";
    return img;
  }
  tjhandle tj = tjInitDecompress();
  if (tj == nullptr) {
    error = "cannot start the JPEG decoder";
    return img;
  }
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  auto* bytes = const_cast<unsigned char*>(data);
  const auto len = static_cast<unsigned long>(size);
  if (tjDecompressHeader3(tj, bytes, len, &w, &h, &subsamp, &colorspace) != 0 || w <= 0 || h <= 0) {
    error = tjGetErrorStr2(tj);
    tjDestroy(tj);
    return img;
  }
  img.width = w;
  img.height = h;
  img.channels = 3;
  img.bitDepth = 8;
  img.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  if (tjDecompress2(tj, bytes, len, img.pixels.data(), w, 0, h, TJPF_RGB, 0) != 0 &&
      tjGetErrorCode(tj) == TJERR_FATAL) {
    error = tjGetErrorStr2(tj);
    img = TGLImage{};
  }
  tjDestroy(tj);
  return img;
}

}  // namespace

struct TApplication::Impl {
  TApplication* previous = nullptr;
  bool sdlUp = false;
  bool headless = false;  // offscreen or dummy driver: nobody sees a message box
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::unique_ptr<Renderer> renderer;
  bool shown = false;
  bool active = false;
  bool quit = false;
  TGLCamera fallbackCamera;

  int scale = 1;                // screen pixels per client pixel
  double pixelsPerUnit = 1;     // drawable pixels per window unit (Wayland's output scale)

  // Pacing: frames wait for vsync where swapping blocks, otherwise a sleep holds them to the
  // display's refresh rate.
  double period = 1.0 / 60.0;
  bool swapBlocks = false;
  int probeFrames = 0;
  double probeStart = 0;
  double nextFrame = 0;
  static constexpr int kProbeLength = 10;

  std::unordered_map<const TTimer*, double> timerDue;  // < 0: not running

  struct Picture {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool failed = false;
    TGLImage image;  // only its size once the texture holds the pixels
    OverlayImage cache;
    std::uint64_t shownIn = 0;  // the last frame that drew it
  };
  std::uint64_t frames = 0;
  std::unordered_map<const TImage*, Picture> pictures;

  // Chooses the scale for a fresh window: the player's setting, else the desktop's.
  void chooseScale() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    pixelsPerUnit = ww > 0 && dw > 0 ? static_cast<double>(dw) / ww : 1.0;
    std::string warning;
    scale = ChooseDisplayScale(std::getenv(kScaleVariable), DesktopScale(window), warning);
    if (!warning.empty()) errorLine(warning);
    SetPictureScale(scale);
  }

  // Window units for a client length: its drawable is scale times the client pixels.
  int windowUnits(int client) const {
    return std::max(1, static_cast<int>(std::lround(client * scale / pixelsPerUnit)));
  }

  void teardown() {
    pictures.clear();
    renderer.reset();
    if (context != nullptr) SDL_GL_DeleteContext(context);
    context = nullptr;
    if (window != nullptr) SDL_DestroyWindow(window);
    window = nullptr;
    if (sdlUp) SDL_Quit();
    sdlUp = false;
    shown = active = quit = false;
    timerDue.clear();
    scale = 1;
    pixelsPerUnit = 1;
    SetPictureScale(1);
  }
};

TApplication::TApplication() : impl_(std::make_unique<Impl>()) {
  impl_->previous = Application;
  Application = this;
}

TApplication::~TApplication() {
  if (mainForm_) {
    TForm* form = mainForm_.get();
    Guard([form] { form->FormDestroy(); });
    mainForm_.reset();
  }
  impl_->teardown();
  if (Application == this) Application = impl_->previous;
}

bool TApplication::Initialize() {
  Impl& d = *impl_;
  if (d.window != nullptr) return true;
  const bool driverAsked = envSet("SDL_VIDEODRIVER");
  // The window class names the program for task bars and .desktop matching; SDL reads it
  // from the environment when it starts.
  setenv("SDL_VIDEO_X11_WMCLASS", "chainballs", 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "chainballs", 0);
  std::string noDisplay = "no display (DISPLAY is not set)";
  if (!driverAsked) {
    // Only the window systems the session names are tried: SDL would otherwise probe the
    // others (noisily) and fall back to an invisible window.
    std::string drivers;
    if (envSet("DISPLAY")) {
      drivers = "x11";
      noDisplay = std::string("no display (cannot reach DISPLAY=") + std::getenv("DISPLAY") + ")";
    }
    if (envSet("WAYLAND_DISPLAY")) {
      drivers += drivers.empty() ? "wayland" : ",wayland";
      if (!envSet("DISPLAY")) noDisplay = std::string("no display (cannot reach WAYLAND_DISPLAY=") +
                                          std::getenv("WAYLAND_DISPLAY") + ")";
    }
    if (drivers.empty()) {
      errorLine("cannot open a window: " + noDisplay);
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    errorLine("cannot open a window: " + (driverAsked ? std::string(SDL_GetError()) : noDisplay));
    return false;
  }
  d.sdlUp = true;
  const char* driverName = SDL_GetCurrentVideoDriver();
  const std::string driver = driverName != nullptr ? driverName : "";
  d.headless = driver == "offscreen" || driver == "dummy";
  if (d.headless && !driverAsked) {
    // SDL falls back to an invisible window when no display answers; a player would see nothing.
    errorLine("cannot open a window: " + noDisplay);
    d.teardown();
    return false;
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // No depth buffer: the renderer orders sprites itself, and llvmpipe draws screen-aligned
  // rectangles much faster without one.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  const TForm defaults;
  const auto createWindow = [&defaults](int w, int h) {
    return SDL_CreateWindow(defaults.Caption.c_str(), defaults.Left, defaults.Top, w, h,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  };
  d.window = createWindow(defaults.ClientWidth, defaults.ClientHeight);
  if (d.window != nullptr) {
    // The desktop's scale needs a window to ask. A scaled window is made afresh rather than
    // resized: not every driver grows a GL surface with its window.
    d.chooseScale();
    const int w = d.windowUnits(defaults.ClientWidth), h = d.windowUnits(defaults.ClientHeight);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(d.window, &ww, &wh);
    if (w != ww || h != wh) {
      SDL_DestroyWindow(d.window);
      d.window = createWindow(w, h);
    }
  }
  if (d.window == nullptr) {
    errorLine(std::string("OpenGL 3.3 is not available: ") + SDL_GetError());
    d.teardown();
    return false;
  }
  d.context = SDL_GL_CreateContext(d.window);
  if (d.context == nullptr || SDL_GL_MakeCurrent(d.window, d.context) != 0) {
    errorLine(std::string("OpenGL 3.3 is not available: ") + SDL_GetError());
    d.teardown();
    return false;
  }
  try {
    d.renderer = std::make_unique<Renderer>();
    d.renderer->SetDisplayScale(d.scale);
  } catch (const std::exception& e) {
    errorLine(std::string("OpenGL 3.3 is not available: ") + e.what());
    d.teardown();
    return false;
  }
  d.swapBlocks = SDL_GL_SetSwapInterval(1) == 0;  // confirmed or refuted by the first frames
  d.probeFrames = 0;
  return true;
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  mainForm_ = std::move(form);
  TForm* f = mainForm_.get();
  if (impl_->window != nullptr) {
    SDL_SetWindowTitle(impl_->window, f->Caption.c_str());
    setWindowIcon(impl_->window, f->Icon);
    offerNoMaximise(impl_->window);
    SDL_SetWindowSize(impl_->window, impl_->windowUnits(f->ClientWidth), impl_->windowUnits(f->ClientHeight));
    SDL_SetWindowPosition(impl_->window, f->Left, f->Top);
  }
  Guard([f] { f->FormCreate(); });
}

bool TApplication::Guard(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("unknown error");
  }
  return false;
}

int TApplication::Scale() const { return impl_->scale; }

void TApplication::SetExceptionSink(TExceptionSink sink) { sink_ = std::move(sink); }

void TApplication::ShowException(const std::string& message) {
  if (sink_) {
    sink_(message);
    return;
  }
  errorLine(message);
  if (impl_->sdlUp && !impl_->headless)
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "chainballs", message.c_str(), impl_->window);
}

// ---- the loop -------------------------------------------------------------------------

namespace {

TMouseButton mouseButton(std::uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_RIGHT: return TMouseButton::mbRight;
    case SDL_BUTTON_MIDDLE: return TMouseButton::mbMiddle;
    case SDL_BUTTON_LEFT: return TMouseButton::mbLeft;
    default: return TMouseButton::mbMiddle;  // extra buttons count as the middle one
  }
}

// SDL's key code to the virtual-key code forms get; 0 for keys the game has no name for.
std::uint16_t virtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<std::uint16_t>('A' + (k - SDLK_a));
  if ((k >= SDLK_0 && k <= SDLK_9) || k == SDLK_BACKSPACE || k == SDLK_TAB || k == SDLK_RETURN ||
      k == SDLK_ESCAPE || k == SDLK_SPACE)
    return static_cast<std::uint16_t>(k);
  return 0;
}

TShiftState shiftState(std::uint32_t buttons) {
  const SDL_Keymod mod = SDL_GetModState();
  TShiftState s = 0;
  if (mod & KMOD_SHIFT) s |= 1u;
  if (mod & KMOD_ALT) s |= 2u;
  if (mod & KMOD_CTRL) s |= 4u;
  if (buttons & SDL_BUTTON_LMASK) s |= 8u;
  if (buttons & SDL_BUTTON_RMASK) s |= 16u;
  if (buttons & SDL_BUTTON_MMASK) s |= 32u;
  return s;
}

bool panelCovers(const TForm& form, int x, int y) {
  for (const TPanel* p : form.panels)
    if (p != nullptr && p->Visible && x >= p->Left && x < p->Left + p->Width && y >= p->Top &&
        y < p->Top + p->Height)
      return true;
  return false;
}

}  // namespace

struct LoopAccess {
  // Window coordinates (points) to client pixels.
  static void toClient(TApplication& app, int wx, int wy, int& cx, int& cy) {
    const TForm* f = app.mainForm_.get();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(app.impl_->window, &ww, &wh);
    cx = wx;
    cy = wy;
    if (f != nullptr && ww > 0 && wh > 0) {
      cx = static_cast<int>(static_cast<long long>(wx) * f->ClientWidth / ww);
      cy = static_cast<int>(static_cast<long long>(wy) * f->ClientHeight / wh);
    }
  }

  static void mouse(TApplication& app, TApplication::TMouseAction action, TMouseButton button,
                    TShiftState shift, int x, int y) {
    TForm* f = app.mainForm_.get();
    if (f == nullptr || f->viewer == nullptr) return;
    if (panelCovers(*f, x, y)) return;  // the panel takes it and does nothing
    TGLSceneViewer* v = f->viewer;
    switch (action) {
      case TApplication::TMouseAction::maDown:
        if (v->OnMouseDown) app.Guard([&] { v->OnMouseDown(button, shift, x, y); });
        break;
      case TApplication::TMouseAction::maMove:
        if (v->OnMouseMove) app.Guard([&] { v->OnMouseMove(shift, x, y); });
        break;
      case TApplication::TMouseAction::maUp:
        if (v->OnMouseUp) app.Guard([&] { v->OnMouseUp(button, shift, x, y); });
        break;
    }
  }

  static void activate(TApplication& app) {
    TApplication::Impl& d = *app.impl_;
    if (d.active) return;
    d.active = true;
    if (TForm* f = app.mainForm_.get()) app.Guard([f] { f->FormActivate(); });
  }

  static void pump(TApplication& app) {
    TApplication::Impl& d = *app.impl_;
    if (!d.sdlUp) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: d.quit = true; break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_FOCUS_GAINED: activate(app); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: d.active = false; break;
            case SDL_WINDOWEVENT_CLOSE: d.quit = true; break;
            default: break;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          int x, y;
          toClient(app, e.button.x, e.button.y, x, y);
          const bool down = e.type == SDL_MOUSEBUTTONDOWN;
          mouse(app, down ? TApplication::TMouseAction::maDown : TApplication::TMouseAction::maUp,
                mouseButton(e.button.button), shiftState(SDL_GetMouseState(nullptr, nullptr)), x, y);
          break;
        }
        case SDL_KEYDOWN: {
          TForm* f = app.mainForm_.get();
          const std::uint16_t key = virtualKey(e.key.keysym.sym);
          if (f != nullptr && key != 0 && e.key.repeat == 0)
            app.Guard([&] { f->FormKeyDown(key, shiftState(SDL_GetMouseState(nullptr, nullptr))); });
          break;
        }
        case SDL_MOUSEMOTION: {
          int x, y;
          toClient(app, e.motion.x, e.motion.y, x, y);
          mouse(app, TApplication::TMouseAction::maMove, TMouseButton::mbLeft,
                shiftState(e.motion.state), x, y);
          break;
        }
        default: break;
      }
      if (closing(app)) return;
    }
  }

  static bool closing(TApplication& app) {
    const TForm* f = app.mainForm_.get();
    return app.impl_->quit || (f != nullptr && f->CloseRequested());
  }

  // Fires each enabled timer whose interval has passed; returns the earliest next due time.
  static double timers(TApplication& app) {
    TApplication::Impl& d = *app.impl_;
    TForm* f = app.mainForm_.get();
    double earliest = 1e300;
    if (f == nullptr) return earliest;
    for (std::size_t i = 0; i < f->timers.size(); ++i) {
      TTimer* t = f->timers[i];
      if (t == nullptr) continue;
      auto [it, fresh] = d.timerDue.try_emplace(t, -1.0);
      const double interval = std::max(1u, t->Interval) / 1000.0;
      const double now = hiresSeconds();
      if (!t->Enabled) {
        it->second = -1;  // restarts from scratch when enabled again
        continue;
      }
      if (it->second < 0) it->second = now + interval;
      if (now >= it->second) {
        // No catching up on missed ticks: the next one comes a full interval later.
        it->second = std::max(it->second + interval, now);
        if (t->OnTimer) app.Guard([t] { t->OnTimer(); });
        if (closing(app)) return earliest;
        it = d.timerDue.find(t);
        if (it == d.timerDue.end()) continue;
      }
      if (t->Enabled) earliest = std::min(earliest, it->second);
    }
    return earliest;
  }

  static void draw(TApplication& app, bool finish) {
    TApplication::Impl& d = *app.impl_;
    TForm* f = app.mainForm_.get();
    if (d.renderer == nullptr) return;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(d.window, &dw, &dh);
    const int cw = f != nullptr ? f->ClientWidth : 688, ch = f != nullptr ? f->ClientHeight : 446;
    const TGLSceneViewer* v = f != nullptr ? f->viewer : nullptr;
    Renderer& r = *d.renderer;
    // Not through Guard: a std::function holding this much would allocate every frame.
    try {
      r.BeginFrame(cw, ch, dw, dh, v != nullptr ? v->BackgroundColor : TColor4f{0, 0, 0, 1});
      if (v != nullptr && v->Scene != nullptr)
        r.DrawScene(*v->Scene, v->Camera != nullptr ? *v->Camera : d.fallbackCamera, v->Width, v->Height);
      ++d.frames;
      if (f != nullptr)
        for (const TPanel* p : f->panels)
          if (p != nullptr && p->Visible) panel(app, *p);
      // A splash picture no longer shown gives back its texture (decoded again if it returns).
      if (!d.pictures.empty())
        std::erase_if(d.pictures, [&](const auto& kv) { return kv.second.shownIn != d.frames; });
      r.EndFrame();
      if (finish) r.Finish();
    } catch (const std::exception& e) {
      app.ShowException(e.what());
    }
  }

  static void panel(TApplication& app, const TPanel& p) {
    TApplication::Impl& d = *app.impl_;
    Renderer& r = *d.renderer;
    const ClientRect area{static_cast<float>(p.Left), static_cast<float>(p.Top),
                          static_cast<float>(p.Width), static_cast<float>(p.Height)};
    // Button face with a highlight/shadow bevel, as the toolkit paints a raised panel.
    r.DrawOverlayPanel(area, {240 / 255.f, 240 / 255.f, 240 / 255.f, 1}, {1, 1, 1, 1},
                       {160 / 255.f, 160 / 255.f, 160 / 255.f, 1}, p.BevelWidth);
    for (const TImage* img : p.Images) {
      if (img == nullptr || !img->Visible) continue;
      TApplication::Impl::Picture& pic = d.pictures[img];
      // A dense screen shows the picture drawn at twice the size, where there is one.
      const bool dense = d.scale >= 2 && img->JpegData2x != nullptr && img->JpegSize2x > 0;
      const std::uint8_t* data = dense ? img->JpegData2x : img->JpegData;
      const std::size_t size = dense ? img->JpegSize2x : img->JpegSize;
      const float density = dense ? 2.0f : 1.0f;
      if (pic.data != data || pic.size != size) {
        pic.data = data;
        pic.size = size;
        std::string error;
        pic.image = decodeJpeg(pic.data, pic.size, error);
        pic.failed = pic.image.width == 0;
        ++pic.cache.version;
        if (pic.failed) errorLine("splash picture not shown: " + error);
      }
      if (pic.failed) continue;
      pic.shownIn = d.frames;
      const ClientRect box{area.x + static_cast<float>(img->Left), area.y + static_cast<float>(img->Top),
                           static_cast<float>(img->Width), static_cast<float>(img->Height)};
      const float cx0 = std::max(box.x, area.x), cy0 = std::max(box.y, area.y);
      const float cx1 = std::min(box.x + box.w, area.x + area.w);
      const float cy1 = std::min(box.y + box.h, area.y + area.h);
      if (cx1 <= cx0 || cy1 <= cy0) continue;
      const ClientRect clip{cx0, cy0, cx1 - cx0, cy1 - cy0};
      const ClientRect dst = img->Stretch ? box
                                          : ClientRect{box.x, box.y, static_cast<float>(pic.image.width) / density,
                                                       static_cast<float>(pic.image.height) / density};
      r.DrawOverlayImage(pic.cache, pic.image, dst, clip);
      // Uploaded: nothing reads the decoded pixels again.
      if (pic.cache.renderData != nullptr && !pic.image.pixels.empty()) {
        pic.image.pixels.clear();
        pic.image.pixels.shrink_to_fit();
      }
    }
  }

  static void present(TApplication& app) {
    TApplication::Impl& d = *app.impl_;
    SDL_GL_SwapWindow(d.window);
    // Find out once whether swapping waits for the display; Xvfb and offscreen never do.
    if (d.swapBlocks && d.probeFrames <= TApplication::Impl::kProbeLength) {
      const double now = hiresSeconds();
      if (d.probeFrames == 0) d.probeStart = now;
      if (d.probeFrames == TApplication::Impl::kProbeLength) {
        const double perFrame = (now - d.probeStart) / TApplication::Impl::kProbeLength;
        d.swapBlocks = perFrame >= 0.7 * d.period;
      }
      ++d.probeFrames;
    }
  }

  static void frame(TApplication& app) {
    TForm* f = app.mainForm_.get();
    if (f != nullptr && f->frameClock != nullptr && f->frameClock->Enabled()) {
      TGLCadencer* clock = f->frameClock;
      // A frame that throws stops the clock until the window is activated again.
      if (!app.Guard([clock] { clock->Progress(); })) clock->SetEnabled(false);
    }
    if (closing(app)) return;
    draw(app, false);
    present(app);
  }

  static void refreshRate(TApplication& app) {
    TApplication::Impl& d = *app.impl_;
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(d.window);
    d.period = 1.0 / 60.0;
    if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0)
      d.period = 1.0 / mode.refresh_rate;
  }

  static void show(TApplication& app) {
    TApplication::Impl& d = *app.impl_;
    if (d.shown) return;
    SDL_ShowWindow(d.window);
    d.shown = true;
    refreshRate(app);
    // Window managers that send no focus event (or none at all) still start the game.
    activate(app);
  }

  static void run(TApplication& app) {
    TApplication::Impl& d = *app.impl_;
    show(app);
    d.nextFrame = hiresSeconds();
    while (!closing(app)) {
      pump(app);
      if (closing(app)) break;
      const double nextTimer = timers(app);
      if (closing(app)) break;
      const double now = hiresSeconds();
      if (d.swapBlocks || now >= d.nextFrame) {
        frame(app);
        d.nextFrame += d.period;
        if (d.nextFrame < now) d.nextFrame = now + d.period;  // fell behind: no burst
        continue;
      }
      // Sleep until the next frame or timer; events wait at most that long.
      const double until = std::min(d.nextFrame, nextTimer);
      if (until > now)
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(until - now, 0.05)));
    }
  }
};

void TApplication::Run() {
  Impl& d = *impl_;
  if (d.window != nullptr && mainForm_) LoopAccess::run(*this);
  if (mainForm_) {
    TForm* form = mainForm_.get();
    Guard([form] { form->FormDestroy(); });
    mainForm_.reset();
  }
  d.teardown();
}

void TApplication::ProcessMessages() {
  if (impl_->window == nullptr) return;
  LoopAccess::pump(*this);
  LoopAccess::timers(*this);
  if (impl_->shown) {
    LoopAccess::draw(*this, false);
    SDL_GL_SwapWindow(impl_->window);
  }
}

void TApplication::PostMouseEvent(TMouseAction action, TMouseButton button, int x, int y) {
  Impl& d = *impl_;
  if (d.window == nullptr) return;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(d.window, &ww, &wh);
  const TForm* f = mainForm_.get();
  if (f != nullptr && f->ClientWidth > 0 && f->ClientHeight > 0) {
    x = static_cast<int>(static_cast<long long>(x) * ww / f->ClientWidth);
    y = static_cast<int>(static_cast<long long>(y) * wh / f->ClientHeight);
  }
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  const std::uint8_t sdlButton = button == TMouseButton::mbLeft    ? SDL_BUTTON_LEFT
                                 : button == TMouseButton::mbRight ? SDL_BUTTON_RIGHT
                                                                   : SDL_BUTTON_MIDDLE;
  if (action == TMouseAction::maMove) {
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(d.window);
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.type = action == TMouseAction::maDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(d.window);
    e.button.button = sdlButton;
    e.button.state = action == TMouseAction::maDown ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

void TApplication::PostKeyEvent(std::uint16_t key) {
  Impl& d = *impl_;
  if (d.window == nullptr) return;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(d.window);
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key >= 'A' && key <= 'Z' ? SDLK_a + (key - 'A') : static_cast<SDL_Keycode>(key);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  SDL_PushEvent(&e);
}

void TApplication::PostFocusEvent(bool gained) {
  Impl& d = *impl_;
  if (d.window == nullptr) return;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(d.window);
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
}

void TApplication::Step() {
  Impl& d = *impl_;
  if (d.window == nullptr || !mainForm_) return;
  LoopAccess::show(*this);
  LoopAccess::pump(*this);
  if (LoopAccess::closing(*this)) return;
  LoopAccess::timers(*this);
  if (LoopAccess::closing(*this)) return;
  LoopAccess::frame(*this);
}

void TApplication::Redraw() {
  Impl& d = *impl_;
  if (d.window == nullptr) return;
  LoopAccess::draw(*this, true);
  SDL_GL_SwapWindow(d.window);
}

TGLImage TApplication::Screenshot() {
  Impl& d = *impl_;
  if (d.window == nullptr) return {};
  LoopAccess::draw(*this, false);
  return d.renderer->ReadPixels();
}

}  // namespace platform
