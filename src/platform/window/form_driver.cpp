#include "platform/window/form_driver.h"

#include <algorithm>
#include <exception>

#include "platform/system/clock.h"

namespace platform {

void TForm::Close() { closeRequested_ = true; }

double NextTickDue(double due, double now, double interval) {
  const double next = due + interval;
  return next > now ? next : now + interval;
}

bool FormDriver::AttachRenderer() {
  std::unique_ptr<Renderer> renderer;
  try {
    renderer = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    backend_->ReportLine(std::string(backend_->GraphicsName()) + " is not available: " + e.what());
    return false;
  }
  // The scale the backend chose is handed on here; the splash and the picture loading read
  // it through the application.
  renderer->SetDisplayScale(backend_->Scale());
  renderer->SetReport([b = backend_](const std::string& line) { b->ReportLine(line); });
  painter_.Attach(std::move(renderer));
  return true;
}

void FormDriver::Show() {
  if (shown_) return;
  backend_->Show();
  shown_ = true;
  // Window systems that send no focus event (or none at all) still start the game.
  Activate();
}

void FormDriver::Activate() {
  if (active_) return;
  active_ = true;
  if (TForm* f = app_.MainForm()) app_.Guard([f] { f->FormActivate(); });
}

bool FormDriver::Closing() const {
  const TForm* f = app_.MainForm();
  return quit_ || (f != nullptr && f->CloseRequested());
}

void FormDriver::Resume() {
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

// ---- input ------------------------------------------------------------------------------

void FormDriver::Deliver(const InputEvent& e) {
  TForm* f = app_.MainForm();
  if (f == nullptr) return;
  switch (e.kind) {
    case InputEvent::Kind::Mouse: mouse(e); break;
    case InputEvent::Kind::Key: app_.Guard([&] { f->FormKeyDown(e.key, e.shift); }); break;
    case InputEvent::Kind::Focus:
      if (e.gained)
        Activate();
      else
        Deactivate();
      break;
  }
}

void FormDriver::mouse(const InputEvent& e) {
  TForm* f = app_.MainForm();
  if (f == nullptr || f->viewer == nullptr) return;
  if (f->PanelCovers(e.x, e.y)) return;  // the panel takes it and does nothing
  TGLSceneViewer* v = f->viewer;
  switch (e.action) {
    case TMouseAction::maDown:
      if (v->OnMouseDown) app_.Guard([&] { v->OnMouseDown(e.button, e.shift, e.x, e.y); });
      break;
    case TMouseAction::maMove:
      if (v->OnMouseMove) app_.Guard([&] { v->OnMouseMove(e.shift, e.x, e.y); });
      break;
    case TMouseAction::maUp:
      if (v->OnMouseUp) app_.Guard([&] { v->OnMouseUp(e.button, e.shift, e.x, e.y); });
      break;
  }
}

// ---- timers -----------------------------------------------------------------------------

double FormDriver::FireTimers() {
  double earliest = 1e300;
  TForm* f = app_.MainForm();
  if (f == nullptr) return earliest;
  for (std::size_t i = 0; i < f->timers.size(); ++i) {
    TTimer* t = f->timers[i];
    if (t != nullptr && !fireTimer(*t, earliest)) break;
  }
  return earliest;
}

// Fires t if it is due and keeps earliest up to date; false when the form is closing.
bool FormDriver::fireTimer(TTimer& t, double& earliest) {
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
    if (Closing()) return false;
    it = timerDue_.find(&t);
    if (it == timerDue_.end()) return true;
  }
  if (t.Enabled) earliest = std::min(earliest, it->second);
  return true;
}

// ---- frames -----------------------------------------------------------------------------

void FormDriver::Frame() {
  TForm* f = app_.MainForm();
  if (f != nullptr && f->frameClock != nullptr && f->frameClock->Enabled()) {
    TGLCadencer* clock = f->frameClock;
    // A frame that throws stops the clock until the window is activated again.
    if (!app_.Guard([clock] { clock->Progress(); })) clock->SetEnabled(false);
  }
  if (Closing()) return;
  Paint(false);
  backend_->Present();
}

void FormDriver::Paint(bool finish) {
  int w = 0, h = 0;
  backend_->DrawableSize(w, h);
  painter_.Draw(w, h, finish);
}

void FormDriver::ProcessMessages() {
  backend_->Pump();
  FireTimers();
  if (shown_) {
    Paint(false);
    backend_->Present();
  }
}

void FormDriver::Step() {
  Show();
  backend_->Pump();
  if (Closing()) return;
  FireTimers();
  if (Closing()) return;
  Frame();
}

void FormDriver::Finish() {
  app_.DestroyMainForm();
  painter_.Detach();
  backend_->Close();
  shown_ = active_ = quit_ = false;
  timerDue_.clear();
}

}  // namespace platform
