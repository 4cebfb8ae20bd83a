#include "game/uVorlManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "app/report.h"
#include "app/uMain.h"
#include "game/uGameObjectList.h"
#include "game/uSharick.h"
#include "gui/uVorlGUI.h"
#include "media/hosted_tune.h"
#include "media/openal.h"
#include "media/wave_reader.h"
#include "platform/system/files.h"
#include "platform/window/game_page.h"

namespace {
constexpr std::int32_t kBallCounts[10] = {5, 10, 14, 20, 30, 40, 45, 50, 55, 60};
constexpr std::int32_t kLastLevel = 9;

// The system's openal-soft.
constexpr const char* kAudioLibrary = "libopenal.so.1";
// How messages name it.
std::string TuneShown() { return platform::shownFileName(kTuneFile); }
// The highest sample rate the game hands to the audio library.
constexpr openal::ALsizei kMaxFrequency = 384000;

// The game goes on without music; the player learns why in one line.
void SoundOff(const std::string& why) { app::Reporter().Report("no music: " + why); }

// The page beside the window, where there is one (a browser's).
platform::GamePage* Page() {
  return platform::Application != nullptr ? platform::Application->Page() : nullptr;
}
}  // namespace

TGameManager::TGameManager() {
  fObjects = std::make_unique<TGameObjectList>();
  fGUI = std::make_unique<TVorlGUI>();
  fGUI->fRestart_lvl_btn->fOnClick = [this] { RestartLevel(); };
  fGUI->fNext_lvl_btn->fOnClick = [this] { NextLevel(); };
  fGUI->fExit_btn->fOnClick = [this] { ExitGame(); };
  InitSound();
  InitLevels();
  // A page the browser reloaded comes back at its level; every other game starts at the first.
  const platform::GamePage* page = Page();
  fLevel = std::clamp(page != nullptr ? page->KeptLevel() : 0, 0, kLastLevel);
  try {
    StartLevel(fLevels[static_cast<std::size_t>(fLevel)]);
  } catch (...) {
    // No destructor runs for a manager that never finished: the tune must not outlive it.
    StopSound();
    throw;
  }
}

TGameManager::~TGameManager() {
  fGUI.reset();
  fObjects.reset();
  StopSound();
}

void TGameManager::StopSound() {
  if (media::HostedTune* host = media::TuneHost(); host != nullptr && fSoundOn) {
    host->Stop();
    fSoundOn = false;
  } else if (openal::AudioLibrary() != nullptr && fSoundOn) {
    openal::alDeleteSources(1, &fSource);
    openal::alDeleteBuffers(1, &fBuffer);
    openal::CloseAudioDevice();
    fSoundOn = false;
  }
}

void TGameManager::InitLevels() {
  for (std::size_t i = 0; i < fLevels.size(); ++i) {
    fLevels[i].BallCount = kBallCounts[i];
    // Extended-precision product, narrowed to single, rounded half to even.
    const auto product = static_cast<float>(static_cast<long double>(kBallCounts[i]) * 0.36L);
    fLevels[i].Target = static_cast<std::int32_t>(std::nearbyint(product));
  }
}

void TGameManager::StartLevel(TLevelEntry entry) {
  fBallCount = entry.BallCount;
  fTarget = entry.Target;
  fCaught = 0;
  fCanShoot = true;
  fObjects->Clear();
  platform::TGLDummyCube* world = mainForm->world;
  for (std::int32_t i = 0; i < fBallCount; ++i) {
    // A ball whose construction fails never reaches the scene or the list.
    auto ball = std::make_unique<TSphere>(world);
    world->AddChild(ball.get());
    fObjects->Add(std::move(ball));
  }
  fGUI->fscoreTxt->ModulateColor = {1, 1, 1, 1};
}

void TGameManager::MouseDown(std::int32_t X, std::int32_t Y) {
  platform::TGLBaseSceneObject* picked = mainForm->Viewer->GetPickedObject(X, Y);
  if (auto* ball = dynamic_cast<TSphere*>(picked); ball != nullptr && fCanShoot) {
    ball->fExploding = true;
    ball->fSpeed = 0;
    fCanShoot = false;
  }
  fGUI->MouseDown(X, Y);
}

void TGameManager::MouseMove(std::int32_t X, std::int32_t Y) { fGUI->MouseMove(X, Y); }

void TGameManager::MouseUp(std::int32_t X, std::int32_t Y) { fGUI->MouseUp(X, Y); }

void TGameManager::Progress(float dt) { fObjects->Progress(dt); }

void TGameManager::UpdateScore() {
  fCaught = 0;
  const int count = fObjects->Count();
  for (int i = 0; i < count; ++i)
    if (fObjects->Items(i)->fSpeed == 0.0f) ++fCaught;

  const bool passed = fCaught >= fTarget;
  const bool lastLevel = fLevel == kLastLevel;
  std::string line = "шарики: " + std::to_string(fCaught) + "/" + std::to_string(fTarget) + " из " +
                     std::to_string(fBallCount);
  if (passed) {
    fGUI->fscoreTxt->ModulateColor = {0, 1, 0, 1};
    fGUI->fNext_lvl_btn->Visible = true;
  } else {
    fGUI->fNext_lvl_btn->Visible = false;
  }
  if (lastLevel) fGUI->fNext_lvl_btn->Visible = false;
  if (lastLevel && passed) line += " ВЫ ПРОШЛИ ИГРУ";
  fGUI->fscoreTxt->Text = platform::Utf8ToCp1251(line);
  // A page shows the line in its own text and keeps the level: the next one once this is passed.
  if (platform::GamePage* page = Page()) {
    page->Score(line);
    page->Level(passed && !lastLevel ? fLevel + 1 : fLevel);
  }
}

// Only a passed level below the last one leads on: a second quick click on the still-shown
// button must not skip a level nobody played, nor run past the table's end.
void TGameManager::NextLevel() {
  if (fCaught < fTarget || fLevel >= kLastLevel) return;
  ++fLevel;
  StartLevel(fLevels[static_cast<std::size_t>(fLevel)]);
}

void TGameManager::RestartLevel() { StartLevel(fLevels[static_cast<std::size_t>(fLevel)]); }

// Only asks the window to close: the mouse-up dispatch that got here finishes first.
void TGameManager::ExitGame() { mainForm->Close(); }

void TGameManager::InitSound() {
  using namespace openal;
  for (int i = 0; i < 3; ++i) fSourcePos[i] = fSourceVel[i] = fListenerPos[i] = fListenerVel[i] = 0;
  const float ori[6] = {0, 0, -1, 0, 1, 0};
  for (int i = 0; i < 6; ++i) fListenerOri[i] = ori[i];
  // A host that plays the tune itself (a browser's page) needs only to be asked.
  if (media::HostedTune* host = media::TuneHost()) {
    fSoundOn = host->Open();
    return;
  }

  if (!LoadAudioLibrary(kAudioLibrary)) {
    SoundOff(std::string("the audio library ") + kAudioLibrary + " cannot be loaded (package libopenal1)");
    return;
  }
#define CHAINBALLS_NEEDED(entry) \
  { static_cast<bool>(entry), #entry }
  const struct {
    bool bound;
    const char* name;
  } needed[] = {CHAINBALLS_NEEDED(alcOpenDevice),
                CHAINBALLS_NEEDED(alcCreateContext),
                CHAINBALLS_NEEDED(alcMakeContextCurrent),
                CHAINBALLS_NEEDED(alcGetCurrentContext),
                CHAINBALLS_NEEDED(alcGetContextsDevice),
                CHAINBALLS_NEEDED(alcDestroyContext),
                CHAINBALLS_NEEDED(alcCloseDevice),
                CHAINBALLS_NEEDED(alGenBuffers),
                CHAINBALLS_NEEDED(alBufferData),
                CHAINBALLS_NEEDED(alGenSources),
                CHAINBALLS_NEEDED(alSourcei),
                CHAINBALLS_NEEDED(alSourcef),
                CHAINBALLS_NEEDED(alSourcefv),
                CHAINBALLS_NEEDED(alListenerfv),
                CHAINBALLS_NEEDED(alListenerf),
                CHAINBALLS_NEEDED(alSourcePlay),
                CHAINBALLS_NEEDED(alDeleteSources),
                CHAINBALLS_NEEDED(alDeleteBuffers),
                CHAINBALLS_NEEDED(alGetError)};
#undef CHAINBALLS_NEEDED
  for (const auto& entry : needed) {
    if (!entry.bound) {
      SoundOff(std::string(kAudioLibrary) + " has no " + entry.name);
      return;
    }
  }
  // The tune is read before the device opens, so a bad file leaves nothing half made.
  ALenum format = 0;  // stays 0 when the reader does not know the layout
  void* data = nullptr;
  ALsizei size = 0;
  ALsizei frequency = 0;
  bool haveData = false;
  try {
    haveData = ReadWaveFile(kTuneFile, format, data, size, frequency);
  } catch (const std::system_error& e) {
    SoundOff(e.what());  // names the file and the reason
    return;
  } catch (const std::exception& e) {
    SoundOff(TuneShown() + " cannot be read: " + e.what());
    return;
  }
  if (!haveData || format == 0) {
    FreeWave(haveData ? data : nullptr);
    SoundOff(TuneShown() + (haveData ? " is not 8 or 16-bit mono or stereo PCM" : " holds no sound data"));
    return;
  }
  if (frequency < 1 || frequency > kMaxFrequency) {
    FreeWave(data);
    // The header's field is unsigned: a rate of 2^31 or more reads as negative here.
    SoundOff(TuneShown() + " has a sample rate of " + std::to_string(static_cast<std::uint32_t>(frequency)) +
             " Hz (1 to " + std::to_string(kMaxFrequency) + " Hz play)");
    return;
  }
  if (size == 0) {  // an empty data chunk, or less than one frame
    FreeWave(data);
    SoundOff(TuneShown() + " holds no sound data");
    return;
  }
  if (!OpenAudioDevice()) {
    FreeWave(data);
    SoundOff("no audio device can be opened");
    return;
  }
  alGenBuffers(1, &fBuffer);
  alBufferData(fBuffer, format, data, size, frequency);
  FreeWave(data);  // the library has its own copy now
  // A refused upload would leave a source that plays silence.
  if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
    alDeleteBuffers(1, &fBuffer);
    CloseAudioDevice();
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(error));
    SoundOff(std::string(kAudioLibrary) + " refuses the tune (error " + code + ")");
    return;
  }
  alGenSources(1, &fSource);
  alSourcei(fSource, AL_BUFFER, static_cast<ALint>(fBuffer));
  alSourcef(fSource, AL_PITCH, 1.0f);
  alSourcef(fSource, AL_GAIN, 1.0f);
  alSourcefv(fSource, AL_POSITION, fSourcePos);
  alSourcefv(fSource, AL_VELOCITY, fSourceVel);
  alSourcei(fSource, AL_LOOPING, AL_TRUE);
  alListenerfv(AL_POSITION, fListenerPos);
  alListenerfv(AL_VELOCITY, fListenerVel);
  alListenerfv(AL_ORIENTATION, fListenerOri);
  alSourcePlay(fSource);
  fSoundOn = true;
}

void TGameManager::ToggleMute() {
  if (!fSoundOn) return;
  fMuted = !fMuted;
  if (media::HostedTune* host = media::TuneHost())
    host->Mute(fMuted);  // the page's Sound button shows it too
  else
    openal::alListenerf(openal::AL_GAIN, fMuted ? 0.0f : 1.0f);
}
