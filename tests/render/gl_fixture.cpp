/*
 * Builds the small scene the render tests draw into, makes test pictures, and checks the pixels
 * read back. A pixel check that misses keeps a copy of its frame, and a listener registered with
 * gtest writes that copy to disk if the assertion around the check then fails. The two halves
 * share one global frame, which is cleared at the start and end of a test, at the next check
 * inside the frame and after a reported result. Tests can also save a frame themselves when their
 * checks do not go through the pixel comparison.
 */
#include "render/gl_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include "support/build_paths.h"

namespace rtest {

using namespace platform;

SceneForm::SceneForm() {
  camera = scene.AddNewChild<TGLCamera>();
  camera->Position = {0, 0, 8};
  world = scene.AddNewChild<TGLDummyCube>();
  // Added after world, so that HUD items placed under it are drawn over the scene's sprites.
  gui = scene.AddNewChild<TGLDummyCube>();
  view.Scene = &scene;
  view.Camera = camera;
  view.BackgroundColor = {0, 0, 0, 1};
  viewer = &view;
  frameClock = &clock;
}

TGLImage Solid(int w, int h, Rgba c, int channels) {
  TGLImage img;
  img.width = w;
  img.height = h;
  img.channels = channels;
  img.bitDepth = 8;
  for (int i = 0; i < w * h; ++i) {
    // One and two channel pictures are grey: the grey level comes from c[0] and the alpha from
    // c[3], so c[1] and c[2] are ignored.
    if (channels <= 2) {
      img.pixels.push_back(static_cast<std::uint8_t>(c[0]));
      if (channels == 2) img.pixels.push_back(static_cast<std::uint8_t>(c[3]));
    } else {
      for (std::size_t k = 0; k < static_cast<std::size_t>(channels); ++k)
        img.pixels.push_back(static_cast<std::uint8_t>(c[k]));
    }
  }
  return img;
}

TGLSprite* AddPictureSprite(TGLBaseSceneObject* parent, float x, float y, Rgba c, float size) {
  auto* s = parent->AddNewChild<TGLSprite>();
  s->Position = {x, y, 0};
  s->Width = s->Height = size;
  s->Material.Texture.Disabled = false;
  s->Material.Texture.TextureMode = TGLTextureMode::tmReplace;
  s->Material.Texture.SetImage(Solid(8, 8, c));
  return s;
}

Rgba PixelAt(const TGLImage& frame, int x, int y) {
  // Rows lie one after another with four bytes a pixel: in a frame 100 wide, (5, 2) starts at (2 *
  // 100 + 5) * 4 = 820. There is no range check, so the caller must pass a four-channel frame and
  // a point inside it.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                         static_cast<std::size_t>(x)) *
                        4;
  return {frame.pixels[i], frame.pixels[i + 1], frame.pixels[i + 2], frame.pixels[i + 3]};
}

namespace {

void writeFrame(const TGLImage& frame, std::string name) {
  if (frame.width <= 0 || frame.channels != 4) return;
  // Under the build's test folder, whatever folder the test has moved to (some run in the
  // game's data folder, which is installed as it stands).
  const std::filesystem::path dir = build_paths::kRenderFailuresDir;
  // With the error_code form a folder that can't be made raises no exception; the fopen below then
  // fails and no file is written.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Parameterised tests have slashes in their names, which would otherwise be read as folders.
  for (char& ch : name)
    if (ch == '/') ch = '_';
  const std::string path = (dir / (name + ".ppm")).string();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fprintf(f, "P6\n%d %d\n255\n", frame.width, frame.height);
    // PPM has no alpha, so three bytes of every four are written.
    for (std::size_t p = 0; p < frame.pixels.size(); p += 4) std::fwrite(&frame.pixels[p], 1, 3, f);
    std::fclose(f);
  }
}

std::string testName(const ::testing::TestInfo* info) {
  return std::string(info ? info->test_suite_name() : "frame") + "." + (info ? info->name() : "");
}

}  // namespace

void SaveFailure(const TGLImage& frame) {
  writeFrame(frame, testName(::testing::UnitTest::GetInstance()->current_test_info()));
}

namespace {

// The frame of the latest pixel check, kept only while that check missed; written when an
// assertion then fails (a check may expect a miss: EXPECT_FALSE(ColourNear(...))).
TGLImage gMissedFrame;

class FailureFrameWriter : public ::testing::EmptyTestEventListener {
  // gtest holds its lock while it reports a result: the name is taken at the start.
  std::string name_;
  void OnTestStart(const ::testing::TestInfo& info) override {
    name_ = testName(&info);
    gMissedFrame = {};
  }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.failed() && gMissedFrame.width > 0) writeFrame(gMissedFrame, name_);
    // Dropped once a result is reported, so one miss is not written again for a later failure.
    gMissedFrame = {};
  }
  void OnTestEnd(const ::testing::TestInfo&) override { gMissedFrame = {}; }
};

// The initialiser registers the listener before main runs; gtest takes ownership of it.
[[maybe_unused]] const bool gWriterInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailureFrameWriter);
  return true;
}();

}  // namespace

::testing::AssertionResult ColourNear(const TGLImage& frame, int x, int y, Rgba want, int tol) {
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") outside the frame";
  // Forgets an earlier miss that the test expected, so that it is not saved for a later failure.
  gMissedFrame = {};
  const Rgba got = PixelAt(frame, x, y);
  for (std::size_t k = 0; k < 3; ++k) {
    if (std::abs(got[k] - want[k]) > tol) {
      gMissedFrame = frame;
      return ::testing::AssertionFailure()
             << "pixel (" << x << "," << y << ") is (" << got[0] << "," << got[1] << "," << got[2]
             << "), want (" << want[0] << "," << want[1] << "," << want[2] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// All four edges are inclusive, so a box from 90 to 109 is 20 pixels wide. A pixel counts once
// red, green or blue is off by more than tol; alpha is ignored.
Box BoundsNot(const TGLImage& frame, Rgba bg, int tol) {
  Box b;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const Rgba p = PixelAt(frame, x, y);
      bool differs = false;
      for (std::size_t k = 0; k < 3; ++k) differs = differs || std::abs(p[k] - bg[k]) > tol;
      if (!differs) continue;
      // -1 stands for no pixel found yet, so the first hit sets the edge whatever its position.
      if (b.x0 < 0 || x < b.x0) b.x0 = x;
      if (b.y0 < 0 || y < b.y0) b.y0 = y;
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  return b;
}

ScaleSetting::ScaleSetting(const char* value) {
  // The value is copied because the pointer from getenv may go stale at the next setenv. An empty
  // optional records that the variable was not set, which differs from set to an empty string.
  if (const char* old = std::getenv("CHAINBALLS_SCALE")) old_ = old;
  if (value != nullptr)
    setenv("CHAINBALLS_SCALE", value, 1);
  else
    unsetenv("CHAINBALLS_SCALE");
}

ScaleSetting::~ScaleSetting() {
  if (old_)
    setenv("CHAINBALLS_SCALE", old_->c_str(), 1);
  else
    unsetenv("CHAINBALLS_SCALE");
}

void GLTest::SetUp() {
  // Installed first, so that errors reported during start-up and form creation are collected too.
  drive::SetExceptionSink(app, [this](const std::string& m) { errors.push_back(m); });
  ASSERT_TRUE(app.Initialize());
  app.CreateForm(form);
}

}  // namespace rtest
