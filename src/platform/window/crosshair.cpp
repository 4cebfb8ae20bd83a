/*
 * Turns held directions and stick pushes into an aim point that moves over the field, and draws
 * it. Hold and Stick record what each source holds in held_ and nothing moves until Step merges
 * those records and advances x_ and y_. The position keeps its fraction of a pixel; At floors it,
 * and both Target and Paint go through At, so a press is judged from the pixel the cross is drawn
 * on. Until placed_ is set the position means nothing: Show, Step and Follow see to that through
 * place.
 */
#include "platform/window/crosshair.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Step tests these same bits as plain numbers, so the two must change together. Zero marks an
// action that is no direction, which Hold ignores.
unsigned bitOf(AimAction direction) {
  switch (direction) {
    case AimAction::Left: return 1u;
    case AimAction::Right: return 2u;
    case AimAction::Up: return 4u;
    case AimAction::Down: return 8u;
    default: return 0u;
  }
}

}  // namespace

AimAction AimActionOfKey(std::uint16_t key) {
  switch (key) {
    case kKeyLeft:
    case 'A': return AimAction::Left;
    case kKeyRight:
    case 'D': return AimAction::Right;
    case kKeyUp:
    case 'W': return AimAction::Up;
    case kKeyDown:
    case 'S': return AimAction::Down;
    case 32:
    case 13: return AimAction::Press;
    default: return AimAction::None;
  }
}

AimAction AimActionOfPad(PadButton button) {
  switch (button) {
    case PadButton::Left: return AimAction::Left;
    case PadButton::Right: return AimAction::Right;
    case PadButton::Up: return AimAction::Up;
    case PadButton::Down: return AimAction::Down;
    case PadButton::South: return AimAction::Press;
    case PadButton::North: return AimAction::Restart;
    case PadButton::Start: return AimAction::NextLevel;
    case PadButton::Back: return AimAction::Quit;
    default: return AimAction::None;
  }
}

void Crosshair::Hold(int source, AimAction direction, bool down) {
  const unsigned bit = bitOf(direction);
  if (bit == 0) return;
  Held& h = held_[source];
  if (down) {
    h.directions |= bit;
    visible_ = true;
  } else {
    // Letting go leaves visible_ alone, so the crosshair stays on show after the last key is up.
    h.directions &= ~bit;
  }
}

void Crosshair::Stick(int source, double x, double y) {
  Held& h = held_[source];
  const double r = std::hypot(x, y);
  // Written as a negated test so that a NaN deflection counts as rest too.
  if (!(r > kStickDeadZone)) {
    h.stickX = h.stickY = 0;
    return;
  }
  // Past the dead zone the push grows from nothing, so the crosshair starts as slowly as a key.
  const double push = std::min(1.0, (r - kStickDeadZone) / (1 - kStickDeadZone));
  // x / r and y / r keep the direction and push sets the length: 0.625 straight right gives (0.625
  // - 0.25) / 0.75 = 0.5. In a corner r can pass 1, hence the cap on push.
  h.stickX = x / r * push;
  h.stickY = y / r * push;
  visible_ = true;
}

void Crosshair::Release(int source) { held_.erase(source); }

void Crosshair::place(const TapBox& area) {
  if (!placed_) {
    // On the whole pixel in the middle.
    x_ = std::floor((area.left + area.right) / 2.0);
    y_ = std::floor((area.top + area.bottom) / 2.0);
    placed_ = true;
  }
  // right and bottom lie just outside the area, so the last pixel is one less. The inner max keeps
  // the upper bound from falling below the lower one in an empty area, which std::clamp does not
  // allow.
  x_ = std::clamp(x_, static_cast<double>(area.left),
                  static_cast<double>(std::max(area.left, area.right - 1)));
  y_ = std::clamp(y_, static_cast<double>(area.top),
                  static_cast<double>(std::max(area.top, area.bottom - 1)));
}

void Crosshair::Show(const TapBox& area) {
  place(area);
  visible_ = true;
}

void Crosshair::Follow(ClientPoint p, const TapBox& area) {
  visible_ = false;
  x_ = p.x;
  y_ = p.y;
  // Set before place, which would otherwise throw p away for the middle of the area.
  placed_ = true;
  place(area);
}

void Crosshair::Step(double dt, const TapBox& area, bool open) {
  if (!placed_) place(area);
  if (!open) {
    // Any stop starts the ramp over, so the next push creeps again.
    moving_ = 0;
    return;
  }
  unsigned directions = 0;
  double sx = 0, sy = 0;
  for (const auto& [source, h] : held_) {
    // Sources are joined by OR: the same direction held on two of them is no faster than on one.
    directions |= h.directions;
    sx += h.stickX;
    sy += h.stickY;
  }
  // Keys and d-pads go at full push, diagonals too; sticks by how far they lean.
  double dx = ((directions & 2u) != 0 ? 1 : 0) - ((directions & 1u) != 0 ? 1 : 0);
  double dy = ((directions & 8u) != 0 ? 1 : 0) - ((directions & 4u) != 0 ? 1 : 0);
  double push = std::hypot(dx, dy);
  // Zero here also means that opposite directions cancelled out. Sticks count only then; a key or
  // d-pad push overrides them.
  if (push == 0) {
    dx = sx;
    dy = sy;
    push = std::hypot(dx, dy);
    // Several sticks add up, but together go no faster than one at full lean; a shorter push keeps
    // its length and so its lower speed.
    if (push > 1) {
      dx /= push;
      dy /= push;
    }
  } else {
    dx /= push;
    dy /= push;
  }
  if (push == 0) {
    moving_ = 0;
    return;
  }
  // From rest, a step of 0.1 s gives a ramp of 0.1 / 0.5 = 0.2, a speed of 60 + 840 * 0.2 = 228
  // and a move of 22.8 pixels at full push.
  moving_ += dt;
  const double ramp = std::min(1.0, moving_ / kAimRampSeconds);
  const double speed = kAimStartSpeed + (kAimTopSpeed - kAimStartSpeed) * ramp;
  x_ += dx * speed * dt;
  y_ += dy * speed * dt;
  place(area);
}

ClientPoint Crosshair::At() const {
  return {static_cast<int>(std::floor(x_)), static_cast<int>(std::floor(y_))};
}

ClientPoint Crosshair::Target(const TGLSceneViewer& viewer, double reach) const {
  const ClientPoint p = At();
  // The empty TapControls leaves only what the viewer offers as targets. FingerShift's result is
  // an offset from p, not a position.
  const ClientPoint shift = FingerShift(TapTargets(viewer, TapControls{}, p.x, p.y), p.x, p.y, reach);
  return {p.x + shift.x, p.y + shift.y};
}

void Crosshair::Paint(Renderer& renderer) const {
  if (!visible_) return;
  const ClientPoint p = At();
  const auto cx = static_cast<float>(p.x), cy = static_cast<float>(p.y);
  // Arms 3 pixels thick on the aimed pixel's row and column, a gap around it for the ball
  // under it to show, and a 1-pixel rim: whole client pixels, so no scale blurs an edge.
  constexpr float kGap = 6, kArm = 9, kHalf = 1, kRim = 1;
  const TColor4f white{1, 1, 1, 1}, dark{0.02f, 0.03f, 0.05f, 0.9f};
  // The + 1 on the right and lower arms steps over the aimed pixel: with cx = 100 the left arm
  // covers 85 to 93 and the right one 107 to 115, six pixels away on both sides before the rim
  // takes one.
  const struct {
    float x, y, w, h;
  } arms[] = {
      {cx - kGap - kArm, cy - kHalf, kArm, 2 * kHalf + 1},  // left
      {cx + 1 + kGap, cy - kHalf, kArm, 2 * kHalf + 1},     // right
      {cx - kHalf, cy - kGap - kArm, 2 * kHalf + 1, kArm},  // up
      {cx - kHalf, cy + 1 + kGap, 2 * kHalf + 1, kArm},     // down
      {cx, cy, 1, 1},                                       // the aimed pixel
  };
  for (const auto& a : arms)
    renderer.DrawOverlayRect({a.x - kRim, a.y - kRim, a.w + 2 * kRim, a.h + 2 * kRim}, dark);
  // Drawn after the dark rectangles, which are larger and would cover the white.
  for (const auto& a : arms) renderer.DrawOverlayRect({a.x, a.y, a.w, a.h}, white);
}

}  // namespace platform
