#include "gui/uGUI.h"

#include <cmath>

void TGUIBaseElement::MouseDown(std::int32_t, std::int32_t) {}

void TGUIBaseElement::MouseMove(std::int32_t, std::int32_t) { SetSize(fWidth, fHeight); }

void TGUIBaseElement::MouseUp(std::int32_t x, std::int32_t y) { fMouseOver = HitTest(x, y); }

void TGUIBaseElement::KeyDown(std::uint16_t) {}

void TGUIBaseElement::SetSize(std::int32_t width, std::int32_t height) {
  fWidth = width;
  fHeight = height;
  fRect.left = fX - fWidth / 2;
  fRect.top = fY - fHeight / 2;
  fRect.right = fX + fWidth / 2;
  fRect.bottom = fY + fHeight / 2;
}

void TGUIBaseElement::SetupMaterial() {}

void TGUIBaseElement::SetPosition(double x, double y, double) {
  // Halves go to the even neighbour (the default rounding mode).
  fX = static_cast<std::int32_t>(std::nearbyint(x));
  fY = static_cast<std::int32_t>(std::nearbyint(y));
}

bool TGUIBaseElement::HitTest(std::int32_t x, std::int32_t y) const {
  return fRect.left <= x && x < fRect.right && fRect.top <= y && y < fRect.bottom;
}
