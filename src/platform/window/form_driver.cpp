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
    : app_(app), backend_(backend), reporter_(reporter), painter_(painter) {
  painter_.ShowCrosshair(&crosshair_);
}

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
  crosshair_ = {};
  quitHeld_.clear();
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
        if (e.touch) {
          crosshair_.Hide();
          touch(e, p);
        } else {
          if (e.action == TMouseAction::maMove) crosshair_.Follow(p, f->AimArea());
          mouse(e.action, e.button, e.shift, p.x, p.y);
        }
      }
      break;
    case InputEvent::Kind::Key:
    case InputEvent::Kind::KeyUp: key(e); break;
    case InputEvent::Kind::PadButton:
    case InputEvent::Kind::PadStick:
    case InputEvent::Kind::PadGone: pad(e); break;
    case InputEvent::Kind::Focus:
      if (e.gained) {
        activate();
      } else {
        active_ = false;
        // Let-goes that come while another window has the focus never arrive.
        crosshair_.ReleaseAll();
        quitHeld_.clear();
      }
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

// ---- the crosshair ------------------------------------------------------------------------

// Every key still reaches the form as it always did; the crosshair's keys also aim.
void FormDriver::key(const InputEvent& e) {
  const bool down = e.kind == InputEvent::Kind::Key;
  if (down) formKey(e.key, e.shift);
  if (closing()) return;
  aim(AimActionOfKey(e.key), 0, down);
}

// A pad's buttons aim, or stand for the keys of the bar's buttons: the form decides what they
// do (a next level only once it is passed). Back quits only once held (stepAim).
void FormDriver::pad(const InputEvent& e) {
  const int source = e.pad + 1;  // 0 is the keyboard
  switch (e.kind) {
    case InputEvent::Kind::PadStick: crosshair_.Stick(source, e.stickX, e.stickY); return;
    case InputEvent::Kind::PadGone:
      crosshair_.Release(source);
      quitHeld_.erase(e.pad);
      return;
    default: break;
  }
  switch (const AimAction action = AimActionOfPad(e.padButton)) {
    case AimAction::Restart:
      if (e.down) formKey('R', 0);
      break;
    case AimAction::NextLevel:
      if (e.down) formKey('N', 0);
      break;
    case AimAction::Quit:
      if (e.down)
        quitHeld_.try_emplace(e.pad, 0.0);
      else
        quitHeld_.erase(e.pad);
      break;
    default: aim(action, source, e.down); break;
  }
}

void FormDriver::aim(AimAction action, int source, bool down) {
  if (action == AimAction::Press) {
    if (down) press();
    return;
  }
  crosshair_.Hold(source, action, down);
}

// A press where the crosshair aims, as a tap there: the pointer arrives, presses and lets go.
// A hidden crosshair only shows first, so a stray Space sets nothing off out of sight.
void FormDriver::press() {
  TForm* f = app_.MainForm();
  if (f == nullptr || f->viewer == nullptr || !f->AimOpen()) return;
  if (!crosshair_.Visible()) {
    crosshair_.Show(f->AimArea());
    return;
  }
  // The crosshair is drawn in client pixels, so its reach is counted in them too.
  const ClientPoint q = crosshair_.Target(*f->viewer, kFingerReach);
  mouse(TMouseAction::maMove, TMouseButton::mbLeft, 0, q.x, q.y);
  mouse(TMouseAction::maDown, TMouseButton::mbLeft, 0, q.x, q.y);
  mouse(TMouseAction::maUp, TMouseButton::mbLeft, 0, q.x, q.y);
}

void FormDriver::formKey(std::uint16_t key, TShiftState shift) {
  if (TForm* f = app_.MainForm()) app_.Guard([&] { f->FormKeyDown(key, shift); });
}

// By the frame clock's step: held keys move it smoothly whatever their repeat rate, and a held
// Back quits after the same game time on any machine.
void FormDriver::stepAim(double dt) {
  TForm* f = app_.MainForm();
  if (f == nullptr) return;
  crosshair_.Step(dt, f->AimArea(), f->AimOpen());
  for (auto& [pad, held] : quitHeld_) {
    if (held < 0) continue;  // quit once; a new press is needed
    held += dt;
    if (held >= kPadQuitHold) {
      held = -1;
      formKey('Q', ssCtrl);
      if (closing()) return;
    }
  }
}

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
  if (f == nullptr) return;
  double dt = 0;
  if (TGLCadencer* clock = f->frameClock; clock != nullptr && clock->Enabled()) {
    const double before = clock->CurrentTime();
    // A frame that throws stops the clock until the window is activated again.
    if (!app_.Guard([clock] { clock->Progress(); })) clock->SetEnabled(false);
    dt = clock->CurrentTime() - before;
  }
  if (!closing()) stepAim(dt);
}

void FormDriver::draw() {
  int w = 0, h = 0;
  backend_.DrawableSize(w, h);
  painter_.Draw(w, h, false);
  backend_.Present();
}

}  // namespace platform
