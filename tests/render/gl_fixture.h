#pragma once
// A window on SDL's offscreen driver with a bare scene (camera, world, gui) and helpers to
// build sprites and check read-back pixels. No game code.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/sprites.h"
#include "platform/text/bitmap_font.h"
#include "platform/window/application.h"
#include "support/window_driving.h"

namespace rtest {

using Rgba = std::array<int, 4>;

class SceneForm : public platform::TForm {
 public:
  SceneForm();
  platform::TGLScene scene;
  platform::TGLCamera* camera;
  platform::TGLDummyCube* world;
  platform::TGLDummyCube* gui;
  platform::TGLSceneViewer view;
  platform::TGLCadencer clock;

  int creates = 0, activations = 0, destroys = 0;
  std::function<void()> onActivate;
  std::function<void()> onDestroy;

  void FormCreate() override { ++creates; }
  void FormActivate() override {
    ++activations;
    if (onActivate) onActivate();
  }
  void FormDestroy() override {
    ++destroys;
    if (onDestroy) onDestroy();
  }
  std::vector<std::uint16_t> keys;  // every key press, as the form got it
  void FormKeyDown(std::uint16_t key, platform::TShiftState) override { keys.push_back(key); }
};

// An image of one colour: 8-bit samples, 1 to 4 channels.
platform::TGLImage Solid(int w, int h, Rgba c, int channels = 4);

// A sprite with an opaque picture of colour c drawn as is.
platform::TGLSprite* AddPictureSprite(platform::TGLBaseSceneObject* parent, float x, float y, Rgba c,
                                      float size = 1);

Rgba PixelAt(const platform::TGLImage& frame, int x, int y);

// Pixel within tol of want on every channel but alpha. When the assertion around a missed
// check fails, its frame is written to render-failures/<test>.ppm under the build's test folder.
::testing::AssertionResult ColourNear(const platform::TGLImage& frame, int x, int y, Rgba want, int tol = 8);

// Smallest box holding every pixel that differs from the colour bg; {-1,...} when none.
struct Box {
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};
Box BoundsNot(const platform::TGLImage& frame, Rgba bg, int tol = 8);

// Writes the frame to render-failures/<test>.ppm under the build's test folder.
void SaveFailure(const platform::TGLImage& frame);

// Sets CHAINBALLS_SCALE while it lives (nullptr: unset), then puts the old value back.
class ScaleSetting {
 public:
  explicit ScaleSetting(const char* value);
  ~ScaleSetting();
  ScaleSetting(const ScaleSetting&) = delete;
  ScaleSetting& operator=(const ScaleSetting&) = delete;

 private:
  std::optional<std::string> old_;
};

class GLTest : public ::testing::Test {
 protected:
  void SetUp() override;
  platform::TGLImage Frame() { return drive::Screenshot(app); }

  platform::TApplication app{drive::Reporter()};
  SceneForm* form = nullptr;
  std::vector<std::string> errors;
};

}  // namespace rtest
