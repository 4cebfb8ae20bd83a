#include "app/uMain.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/report.h"
#include "app/score_font.h"
#include "app/splash_pictures.h"
#include "app/window_icon.h"
#include "game/uVorlManager.h"
#include "gui/uVorlGUI.h"
#include "media/jpeg_decoder.h"

TmainForm* mainForm = nullptr;
TGameManager* GameManager = nullptr;
std::int32_t TimerTicks = 0;

TmainForm::TmainForm() {
  using namespace platform;
  ClientWidth = kClientWidth;
  ClientHeight = kClientHeight;
  Left = kFormLeft;
  Top = kFormTop;
  // An empty caption shows as "Unnamed Window" under several window managers.
  Caption = app::kProgramName;
  Icon.width = Icon.height = kWindowIconSize;
  Icon.channels = 4;
  Icon.pixels.assign(kWindowIconRgba, kWindowIconRgba + kWindowIconRgbaSize);

  scene = std::make_unique<TGLScene>();
  world = scene->AddNewChild<TGLDummyCube>();
  world->CubeSize = 16;
  camera = scene->AddNewChild<TGLCamera>();
  camera->CameraStyle = TGLCameraStyle::csOrthogonal;
  camera->Position = {0, 0, 8};
  camera->FocalLength = 50;
  camera->SceneScale = 0.07f;
  camera->DepthOfView = 100;
  gui = scene->AddNewChild<TGLDummyCube>();
  gui->CubeSize = 1;
  panel = gui->AddNewChild<TGLDummyCube>();
  panel->Position = {0, 0, 0.01f};
  buttons = gui->AddNewChild<TGLDummyCube>();
  buttons->Position = {0, 0, 0.5f};

  Viewer = std::make_unique<TGLSceneViewer>();
  Viewer->Scene = scene.get();
  Viewer->Camera = camera;
  Viewer->Width = ClientWidth;
  Viewer->Height = ClientHeight;
  // Stands in for the desktop colour: a calm deep blue-grey that the balls read well on.
  Viewer->BackgroundColor = {20 / 255.0f, 26 / 255.0f, 36 / 255.0f, 1};
  Viewer->AmbientColor = {0, 0, 0, 1};
  Viewer->FieldOfView = 154.7248382568359f;
  Viewer->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) { ViewerMouseDown(b, s, x, y); };
  Viewer->OnMouseMove = [this](TShiftState s, int x, int y) { ViewerMouseMove(s, x, y); };
  Viewer->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) { ViewerMouseUp(b, s, x, y); };

  pnl = std::make_unique<TPanel>();
  pnl->Left = 0;
  pnl->Top = 0;
  pnl->Width = ClientWidth;
  pnl->Height = ClientHeight;
  pnl->BevelWidth = 1;
  // Both pictures fill the panel inside its bevel; the title card keeps its natural size (its
  // overhang is cut off), the logo is stretched. A screen the window opened at a scale of 2 or
  // more gets the pictures drawn at twice the size. The window asks for the pixels when it
  // shows a picture and keeps only its texture.
  const bool dense = Application != nullptr && Application->Scale() >= 2;
  auto splashPicture = [dense](SplashPicture which, bool stretch) {
    auto picture = std::make_unique<TImage>();
    picture->Picture = [which, dense] {
      std::string error;
      const std::vector<std::uint8_t> jpeg = SplashJpeg(which, dense, error);
      TGLImage decoded = jpeg.empty() ? TGLImage{} : media::DecodeJpeg(jpeg.data(), jpeg.size(), error);
      if (decoded.width == 0) app::Reporter().Report("splash picture not shown: " + error);
      return decoded;
    };
    picture->Density = dense ? 2 : 1;
    picture->Left = 1;
    picture->Top = 1;
    picture->Width = 686;
    picture->Height = 444;
    picture->Stretch = stretch;
    return picture;
  };
  img2 = splashPicture(SplashPicture::title, false);
  img = splashPicture(SplashPicture::logo, true);
  pnl->Images = {img2.get(), img.get()};

  cadencer = std::make_unique<TGLCadencer>();
  cadencer->Scene = scene.get();
  cadencer->SetEnabled(false);
  cadencer->OnProgress = [this](double dt, double t) { cadencerProgress(dt, t); };

  font = std::make_unique<TGLWindowsBitmapFont>();
  font->FontName = app::kScoreFontName;
  font->Height = app::kScoreFontHeight;
  font->FontColor = {0, 1, 0, 1};
  font->FirstChar = app::kScoreFontFirstChar;
  font->LastChar = app::kScoreFontLastChar;

  timer = std::make_unique<TTimer>();
  timer->Interval = kTimerPeriodMs;
  timer->Enabled = true;
  timer->OnTimer = [this] { timerTimer(); };

  viewer = Viewer.get();
  frameClock = cadencer.get();
  timers = {timer.get()};
  panels = {pnl.get()};
}

// The manager is gone by now (destroy handler); the components follow, scene objects last.
TmainForm::~TmainForm() = default;

void TmainForm::FormCreate() {
  manager_ = std::make_unique<TGameManager>();
  GameManager = manager_.get();
  TimerTicks = 0;
}

void TmainForm::FormActivate() { cadencer->SetEnabled(true); }

void TmainForm::FormDestroy() {
  // GameManager is not cleared: nothing runs after this that could read it.
  manager_.reset();
}

// The handlers below do nothing when the create handler failed to build a manager: the
// error was shown then, and the window stays usable enough to be closed.
void TmainForm::cadencerProgress(double deltaTime, double) {
  if (manager_) manager_->Progress(static_cast<float>(deltaTime));
}

void TmainForm::ViewerMouseDown(platform::TMouseButton, platform::TShiftState, int X, int Y) {
  if (manager_) manager_->MouseDown(X, Y);
}

void TmainForm::ViewerMouseMove(platform::TShiftState, int X, int Y) {
  if (manager_) manager_->MouseMove(X, Y);
}

void TmainForm::ViewerMouseUp(platform::TMouseButton, platform::TShiftState, int X, int Y) {
  if (manager_) manager_->MouseUp(X, Y);
}

// M mutes and unmutes the music. R, N and Ctrl+Q press the bar's restart, next-level and
// exit buttons: N only while its button shows, R and N not while the splash covers the bar
// (no click reaches it then); Ctrl+Q always, as the window's own close button.
void TmainForm::FormKeyDown(std::uint16_t Key, platform::TShiftState Shift) {
  if (!manager_) return;
  TVorlGUI& bar = *manager_->fGUI;
  const bool barReachable = !pnl->Visible;
  switch (Key) {
    case 'M': manager_->ToggleMute(); break;
    case 'R':
      if (barReachable) bar.fRestart_lvl_btn->Press();
      break;
    case 'N':
      if (barReachable) bar.fNext_lvl_btn->Press();
      break;
    case 'Q':
      if (Shift & platform::ssCtrl) bar.fExit_btn->Press();
      break;
    default: break;
  }
}

// The bar's shown buttons as they decide their hits, and the bar's panel as their strip: the
// pixels whose centres the panel's picture covers.
platform::TapControls TmainForm::ControlsForFinger() const {
  platform::TapControls controls;
  if (!manager_) return controls;
  const TVorlGUI& bar = *manager_->fGUI;
  for (const auto& element : bar.fElements)
    if (element->IsVisibleInTree())
      controls.boxes.push_back(
          {element->fRect.left, element->fRect.top, element->fRect.right, element->fRect.bottom});
  const platform::TGLHUDSprite& p = *bar.fpanel;
  const auto firstCovered = [](float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); };
  controls.strip = {firstCovered(p.Position.x - p.Width / 2), firstCovered(p.Position.y - p.Height / 2),
                    firstCovered(p.Position.x + p.Width / 2), firstCovered(p.Position.y + p.Height / 2)};
  return controls;
}

// The crosshair aims over the field above the bar: its press never lands on a button, which
// have their own keys.
platform::TapBox TmainForm::AimArea() const {
  const platform::TapControls controls = ControlsForFinger();
  const int bottom = controls.strip.bottom > controls.strip.top ? controls.strip.top : ClientHeight;
  return {0, 0, ClientWidth, bottom};
}

// Once the level's one shot is spent the level is over for the crosshair; under the splash no
// click reaches the field either.
bool TmainForm::AimOpen() const { return manager_ && manager_->fCanShoot && !pnl->Visible; }

void TmainForm::timerTimer() {
  if (manager_) manager_->UpdateScore();
  ++TimerTicks;
  if (TimerTicks >= kLogoTicks) img->Visible = false;
  if (TimerTicks >= kSplashTicks) pnl->Visible = false;
}
