#pragma once
#include <cstdint>

#include "platform/scene/scene_object.h"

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
