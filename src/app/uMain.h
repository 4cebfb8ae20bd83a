#pragma once
// The main window. Game and GUI code reach its scene objects and the manager through the two
// globals below; this header includes no game header.
#include <cstdint>
#include <memory>

#include "platform/scene/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/text/bitmap_font.h"
#include "platform/window/application.h"
#include "platform/window/components.h"

class TGameManager;

class TmainForm : public platform::TForm {
 public:
  TmainForm();
  ~TmainForm() override;

  void FormCreate() override;
  void FormActivate() override;
  void FormDestroy() override;
  void FormKeyDown(std::uint16_t Key, platform::TShiftState Shift) override;
  platform::TapControls ControlsForFinger() const override;
  platform::TapBox AimArea() const override;
  bool AimOpen() const override;
  void cadencerProgress(double deltaTime, double newTime);
  void ViewerMouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X, int Y);
  void ViewerMouseMove(platform::TShiftState Shift, int X, int Y);
  void ViewerMouseUp(platform::TMouseButton Button, platform::TShiftState Shift, int X, int Y);
  void timerTimer();

  // Components, in the window's order (later controls lie on top of earlier ones).
  std::unique_ptr<platform::TGLSceneViewer> Viewer;
  std::unique_ptr<platform::TPanel> pnl;
  std::unique_ptr<platform::TImage> img2;  // title and credits
  std::unique_ptr<platform::TImage> img;   // logo
  std::unique_ptr<platform::TGLScene> scene;
  platform::TGLDummyCube* world = nullptr;
  platform::TGLCamera* camera = nullptr;
  platform::TGLDummyCube* gui = nullptr;
  platform::TGLDummyCube* panel = nullptr;
  platform::TGLDummyCube* buttons = nullptr;
  std::unique_ptr<platform::TGLCadencer> cadencer;
  std::unique_ptr<platform::TGLWindowsBitmapFont> font;
  std::unique_ptr<platform::TTimer> timer;

 private:
  std::unique_ptr<TGameManager> manager_;  // the object behind GameManager
};

// The splash by the form's timer's ticks: the logo goes at the first count, the whole panel
// (the title card under it) at the second.
inline constexpr std::int32_t kLogoTicks = 15;
inline constexpr std::int32_t kSplashTicks = 40;

extern TmainForm* mainForm;
extern TGameManager* GameManager;
extern std::int32_t TimerTicks;
