/*
 * Turns mouse and key events into button pictures and clicks. An element keeps a rounded centre
 * and a size, and SetSize derives from them the hit rectangle that HitTest checks. SetPosition
 * leaves that rectangle alone, so a new position counts for hits only after the next SetSize,
 * which every mouse move triggers. A button copies its size and position to its three sprites and
 * lets the latest mouse event choose the one shown.
 */
#include "gui/uGUI.h"

#include <cmath>

#include "app/textures.h"

void TGUIBaseElement::MouseDown(std::int32_t, std::int32_t) {}

void TGUIBaseElement::MouseMove(std::int32_t, std::int32_t) { SetSize(fWidth, fHeight); }

void TGUIBaseElement::MouseUp(std::int32_t x, std::int32_t y) { fMouseOver = HitTest(x, y); }

void TGUIBaseElement::KeyDown(std::uint16_t) {}

void TGUIBaseElement::SetSize(std::int32_t width, std::int32_t height) {
  fWidth = width;
  fHeight = height;
  // Integer halves on both sides of the centre: size 32 at x 656 gives 640 to 672, while an odd 35
  // gives 17 each way and a rectangle 34 wide.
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
  // The right and bottom edges are excluded, so touching rectangles never both claim a point and a
  // zero-sized one contains none.
  return fRect.left <= x && x < fRect.right && fRect.top <= y && y < fRect.bottom;
}

TGUIButton::TGUIButton(platform::TGLBaseSceneObject* owner) : TGUIBaseElement(owner) {
  fNormal = AddNewChild<platform::TGLHUDSprite>();
  fPress = AddNewChild<platform::TGLHUDSprite>();
  fRollover = AddNewChild<platform::TGLHUDSprite>();
  ShowState(true, false, false);
  Position.z = 0.1f;
}

void TGUIButton::ShowState(bool normal, bool press, bool rollover) {
  fPress->Visible = press;
  fNormal->Visible = normal;
  fRollover->Visible = rollover;
}

void TGUIButton::LoadImages(const std::string& normalName, const std::string& pressName,
                            const std::string& rolloverName) {
  LoadTexture("image\\GUI\\" + normalName + ".png", fNormal->Material);
  LoadTexture("image\\GUI\\" + pressName + ".png", fPress->Material);
  LoadTexture("image\\GUI\\" + rolloverName + ".png", fRollover->Material);
}

void TGUIButton::Click() {
  // Calling an empty std::function throws, so a button without a handler ignores its clicks.
  if (fOnClick) fOnClick();
}

void TGUIButton::MouseDown(std::int32_t x, std::int32_t y) {
  // Only the picture changes here; the click itself comes from MouseUp, wherever the press began.
  if (HitTest(x, y)) ShowState(false, true, false);
}

void TGUIButton::MouseMove(std::int32_t x, std::int32_t y) {
  // Rebuilds the rectangle first, so the test below uses the current centre and size.
  SetSize(fWidth, fHeight);
  if (HitTest(x, y)) {
    ShowState(false, false, true);
    fMouseOver = true;
  } else {
    ShowState(true, false, false);
    fMouseOver = false;
  }
}

// The picture changes before the handler runs; a hidden button still changes its pictures
// but refuses the click.
void TGUIButton::MouseUp(std::int32_t x, std::int32_t y) {
  if (!HitTest(x, y)) {
    fMouseOver = false;
    ShowState(true, false, false);
    return;
  }
  fMouseOver = true;
  if (Visible) {
    ShowState(false, false, true);
    Click();
  } else {
    ShowState(true, false, false);
  }
}

void TGUIButton::Press() {
  if (Visible) Click();
}

void TGUIButton::KeyDown(std::uint16_t key) {
  constexpr std::uint16_t kEnter = 13;
  // Enter reaches the button the mouse was last found over, as recorded by MouseMove or MouseUp.
  if (key == kEnter && fMouseOver) Click();
}

void TGUIButton::SetSize(std::int32_t width, std::int32_t height) {
  TGUIBaseElement::SetSize(width, height);
  for (platform::TGLHUDSprite* s : {fNormal, fPress, fRollover}) {
    s->Width = static_cast<float>(width);
    s->Height = static_cast<float>(height);
  }
}

// Colour-key set-up: the top-left pixel's colour becomes transparent.
void TGUIButton::SetupMaterial() {
  for (platform::TGLHUDSprite* s : {fNormal, fPress, fRollover}) s->Material.Texture.Disabled = false;
  for (platform::TGLHUDSprite* s : {fNormal, fPress, fRollover}) {
    s->Material.Texture.ImageAlpha = platform::TGLTextureImageAlpha::tiaTopLeftPointColorTransparent;
    s->Material.Texture.TextureMode = platform::TGLTextureMode::tmReplace;
    s->Material.BlendingMode = platform::TBlendingMode::bmAlphaTest100;
  }
}

// The sprites keep the exact position; the hit rectangle uses the rounded centre.
void TGUIButton::SetPosition(double x, double y, double z) {
  TGUIBaseElement::SetPosition(x, y, z);
  for (platform::TGLHUDSprite* s : {fNormal, fPress, fRollover}) {
    s->Position.x = static_cast<float>(x);
    s->Position.y = static_cast<float>(y);
    s->Position.z = static_cast<float>(z);
  }
}
