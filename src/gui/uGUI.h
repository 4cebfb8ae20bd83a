#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/scene/scene_object.h"
#include "platform/scene/sprites.h"

struct TRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// A GUI element: a grouping node that knows its centre and size in client pixels and keeps a
// hit rectangle (left/top inside, right/bottom outside). Receives mouse events.
class TGUIBaseElement : public platform::TGLDummyCube {
 public:
  explicit TGUIBaseElement(platform::TGLBaseSceneObject* owner) : platform::TGLDummyCube(owner) {}

  TRect fRect;
  std::int32_t fWidth = 0;
  std::int32_t fHeight = 0;
  std::int32_t fX = 0;
  std::int32_t fY = 0;
  bool fMouseOver = false;

  virtual void MouseDown(std::int32_t x, std::int32_t y);
  virtual void MouseMove(std::int32_t x, std::int32_t y);
  virtual void MouseUp(std::int32_t x, std::int32_t y);
  virtual void KeyDown(std::uint16_t key);
  virtual void SetSize(std::int32_t width, std::int32_t height);
  virtual void SetupMaterial();
  virtual void SetPosition(double x, double y, double z);

  bool HitTest(std::int32_t x, std::int32_t y) const;
};

// A click handler bound to its owner: no arguments, no result.
using TNotifyEvent = std::function<void()>;

// An image button: three HUD sprites (normal, pressed, roll-over) as its first three
// children, exactly one of them shown, and a click handler.
class TGUIButton : public TGUIBaseElement {
 public:
  explicit TGUIButton(platform::TGLBaseSceneObject* owner);

  platform::TGLHUDSprite* fNormal = nullptr;
  platform::TGLHUDSprite* fPress = nullptr;
  platform::TGLHUDSprite* fRollover = nullptr;
  TNotifyEvent fOnClick;

  void ShowState(bool normal, bool press, bool rollover);
  // Reads "image\GUI\<name>.png" for each state; a missing file leaves that sprite blank.
  void LoadImages(const std::string& normalName, const std::string& pressName,
                  const std::string& rolloverName);

  void MouseDown(std::int32_t x, std::int32_t y) override;
  void MouseMove(std::int32_t x, std::int32_t y) override;
  void MouseUp(std::int32_t x, std::int32_t y) override;
  void KeyDown(std::uint16_t key) override;
  // A press from the keyboard: the click of a mouse-up on the button, pictures unchanged; a
  // hidden button refuses it as it refuses the mouse.
  void Press();
  void SetSize(std::int32_t width, std::int32_t height) override;
  void SetupMaterial() override;
  void SetPosition(double x, double y, double z) override;

 private:
  void Click();
};
