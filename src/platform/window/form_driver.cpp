#include "platform/window/form_driver.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/system/clock.h"

namespace platform {

void TForm::Close() { closeRequested_ = true; }

ClientPoint ToClientPixels(double x, double y, double surfaceW, double surfaceH, int clientW, int clientH) {
  if (surfaceW > 0 && surfaceH > 0) {
    x = x * clientW / surfaceW;
    y = y * clientH / surfaceH;
  }
  return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

double NextTickDue(double due, double now, double interval) {
  const double next = due + interval;
  return next > now ? next : now + interval;
}

FormDriver::FormDriver(TFormHost& app, WindowBackend& backend, FramePainter& painter,
                       const LineReporter& reporter)
    : app_(app), backend_(backend), reporter_(reporter), painter_(painter) {}

bool FormDriver::Open() {
  if (backend_.IsOpen()) return true;
  if (!backend_.Open()) return false;
  if (attachRenderer()) return true;
  Finish();
  return false;
}

// At start, and again when a lost context comes back.
bool FormDriver::attachRenderer() {
  std::unique_ptr<Renderer> renderer;
  try {
    renderer = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    reporter_.Report(std::string(backend_.GraphicsName()) + " is not available: " + e.what());
    return false;
  }
  // The scale the backend chose is handed on here; the splash and the picture loading read
  // it through the application.
  renderer->SetDisplayScale(backend_.Scale());
  renderer->SetReport([r = &reporter_](const std::string& line) { r->Report(line); });
  painter_.Attach(std::move(renderer));
  return true;
}

// Window systems that send no focus event (or none at all) still start the game.
void FormDriver::show() {
  backend_.Show();
  shown_ = true;
  activate();
  if (!backend_.PointerHovers()) pointerArrives();
}

void FormDriver::activate() {
  if (active_) return;
  active_ = true;
  if (TForm* f = app_.MainForm()) app_.Guard([f] { f->FormActivate(); });
}

bool FormDriver::closing() const {
  const TForm* f = app_.MainForm();
  return quit_ || (f != nullptr && f->CloseRequested());
}

void FormDriver::resume() {
  TForm* f = app_.MainForm();
  if (f == nullptr) return;
  // The time away never reaches the game: the frame clock and the timers count from now.
  if (TGLCadencer* clock = f->frameClock; clock != nullptr && clock->Enabled()) {
    clock->SetEnabled(false);
    clock->SetEnabled(true);
  }
  const double now = hiresSeconds();
  for (auto& [timer, due] : timerDue_)
    if (due >= 0) due = now + std::max(1u, timer->Interval) / 1000.0;
}

// Out of sight the game rests; back in sight it goes on from where it was, the time away
// passing for it no more than for a pause.
void FormDriver::sight(bool hidden, bool minimised) {
  const bool wasResting = Resting();
  hidden_ = hidden;
  minimised_ = minimised;
  if (wasResting && !Resting()) resume();
}

// ---- the loop -----------------------------------------------------------------------------

bool FormDriver::Tick() {
  if (!backend_.IsOpen() || app_.MainForm() == nullptr) return false;
  if (!shown_) show();
  backend_.Poll(*this);
  if (closing()) return false;
  if (Resting()) return true;  // nobody looks: no timer, no step, no frame
  fireTimers();
  if (closing()) return false;
  stepClock();
  if (closing()) return false;
  draw();
  return true;
}

void FormDriver::Run() {
  if (backend_.IsOpen() && app_.MainForm() != nullptr && !closing())
    backend_.Run([this] { return pass(); });
  else
    Finish();
}

// One pass for the backend's loop; the last one ends the form.
PassResult FormDriver::pass() {
  if (Tick()) return Resting() ? PassResult::Resting : PassResult::Drawn;
  Finish();
  return PassResult::Ended;
}

void FormDriver::Finish() {
  app_.DestroyMainForm();
  painter_.Detach();
  backend_.Close();
  shown_ = active_ = quit_ = pointerThere_ = hidden_ = minimised_ = false;
  finger_ = {};
  timerDue_.clear();
}

// ---- events -------------------------------------------------------------------------------

bool FormDriver::Take(const InputEvent& e) {
  TForm* f = app_.MainForm();
  switch (e.kind) {
    case InputEvent::Kind::Mouse:
      if (f != nullptr) {
        const ClientPoint p = ToClientPixels(e.x, e.y, e.surfaceW, e.surfaceH, f->ClientWidth,
                                             f->ClientHeight);
        if (e.touch)
          touch(e, p);
        else
          mouse(e.action, e.button, e.shift, p.x, p.y);
      }
      break;
    case InputEvent::Kind::Key:
      if (f != nullptr) app_.Guard([&] { f->FormKeyDown(e.key, e.shift); });
      break;
    case InputEvent::Kind::Focus:
      if (e.gained)
        activate();
      else
        active_ = false;
      break;
    case InputEvent::Kind::Quit: quit_ = true; break;
    case InputEvent::Kind::Resume: resume(); break;
    case InputEvent::Kind::Hidden: sight(true, minimised_); break;
    case InputEvent::Kind::Shown:
      sight(false, minimised_);
      activate();
      break;
    case InputEvent::Kind::Minimised: sight(hidden_, true); break;
    case InputEvent::Kind::Restored: sight(hidden_, false); break;
    // The renderer's objects are let go while every GL call is a no-op, and made again from
    // the materials' pixels when the context is back.
    case InputEvent::Kind::ContextLost: painter_.Detach(); break;
    case InputEvent::Kind::ContextRestored: attachRenderer(); break;
  }
  return !closing();
}

void FormDriver::mouse(TMouseAction action, TMouseButton button, TShiftState shift, int x, int y) {
  TForm* f = app_.MainForm();
  if (f == nullptr || f->viewer == nullptr) return;
  if (f->PanelCovers(x, y)) return;  // the panel takes it and does nothing
  TGLSceneViewer* v = f->viewer;
  if (action == TMouseAction::maMove) pointerThere_ = true;
  switch (action) {
    case TMouseAction::maDown:
      if (v->OnMouseDown) app_.Guard([&] { v->OnMouseDown(button, shift, x, y); });
      break;
    case TMouseAction::maMove:
      if (v->OnMouseMove) app_.Guard([&] { v->OnMouseMove(shift, x, y); });
      break;
    case TMouseAction::maUp:
      if (v->OnMouseUp) app_.Guard([&] { v->OnMouseUp(button, shift, x, y); });
      break;
  }
}

// A finger has no pointer that moved there first: the form's pointer arrives with the first
// touch, and each touch arrives where it lands before it presses. A touch near a ball or a bar
// button lands on it (finger.h); the reach is measured in the surface's own units.
void FormDriver::touch(const InputEvent& e, ClientPoint p) {
  TForm* f = app_.MainForm();
  if (f == nullptr || f->viewer == nullptr) return;
  if (!pointerThere_) pointerArrives();
  const double reach = e.surfaceW > 0 ? kFingerReach * f->ClientWidth / e.surfaceW : kFingerReach;
  const ClientPoint q = finger_.Place(e.action, p, *f->viewer, f->ControlsForFinger(), reach);
  if (e.action == TMouseAction::maDown) mouse(TMouseAction::maMove, e.button, e.shift, q.x, q.y);
  mouse(e.action, e.button, e.shift, q.x, q.y);
}

// The game sizes its bar's buttons at the pointer's first move over the field. Where no
// pointer hovers, one comes onto the window at once, off every control, and the bar is at
// its full size from the first frame, as under a mouse already there.
void FormDriver::pointerArrives() { mouse(TMouseAction::maMove, TMouseButton::mbLeft, 0, -1, -1); }

// ---- timers -------------------------------------------------------------------------------

void FormDriver::fireTimers() {
  TForm* f = app_.MainForm();
  if (f == nullptr) return;
  for (std::size_t i = 0; i < f->timers.size(); ++i) {
    TTimer* t = f->timers[i];
    if (t != nullptr && !fireTimer(*t)) break;
  }
}

// Fires t if it is due; false when the form is closing.
bool FormDriver::fireTimer(TTimer& t) {
  auto it = timerDue_.try_emplace(&t, -1.0).first;
  const double interval = std::max(1u, t.Interval) / 1000.0;
  const double now = hiresSeconds();
  if (!t.Enabled) {
    it->second = -1;  // restarts from scratch when enabled again
    return true;
  }
  if (it->second < 0) it->second = now + interval;
  if (now >= it->second) {
    it->second = NextTickDue(it->second, now, interval);
    if (t.OnTimer) app_.Guard([&t] { t.OnTimer(); });
    if (closing()) return false;
  }
  return true;
}

// ---- frames -------------------------------------------------------------------------------

void FormDriver::stepClock() {
  TForm* f = app_.MainForm();
  if (f == nullptr || f->frameClock == nullptr || !f->frameClock->Enabled()) return;
  TGLCadencer* clock = f->frameClock;
  // A frame that throws stops the clock until the window is activated again.
  if (!app_.Guard([clock] { clock->Progress(); })) clock->SetEnabled(false);
}

void FormDriver::draw() {
  int w = 0, h = 0;
  backend_.DrawableSize(w, h);
  painter_.Draw(w, h, false);
  backend_.Present();
}

}  // namespace platform
