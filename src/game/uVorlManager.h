#pragma once
#include <array>
#include <cstdint>
#include <memory>

class TVorlGUI;
class TGameObjectList;

// The looping background tune, under the data folder: the asset tool writes it there and the
// page puts the tune it composed there (web/facts.cmake reads this line).
inline constexpr const char* kTuneFile = "Sounds\\back.wav";

struct TLevelEntry {
  std::int32_t BallCount = 0;
  std::int32_t Target = 0;
};

// Runs the game: owns the level's balls and the game GUI, holds the level table, starts
// levels, turns the player's click into the level's one detonation and advances the balls.
class TGameManager {
 public:
  TGameManager();
  virtual ~TGameManager();
  TGameManager(const TGameManager&) = delete;
  TGameManager& operator=(const TGameManager&) = delete;

  void InitLevels();
  void StartLevel(TLevelEntry entry);
  void MouseDown(std::int32_t X, std::int32_t Y);
  void MouseMove(std::int32_t X, std::int32_t Y);
  void MouseUp(std::int32_t X, std::int32_t Y);
  void Progress(float dt);
  void UpdateScore();
  void NextLevel();
  void RestartLevel();
  void ExitGame();
  void InitSound();
  // Stops the tune and closes the audio device, once.
  void StopSound();
  // Mutes or unmutes the tune; does nothing while the game is silent.
  void ToggleMute();

  std::unique_ptr<TVorlGUI> fGUI;
  std::unique_ptr<TGameObjectList> fObjects;
  std::int32_t fBallCount = 0;
  std::int32_t fTarget = 0;
  std::array<TLevelEntry, 10> fLevels{};
  std::int32_t fLevel = 0;
  bool fCanShoot = false;
  std::int32_t fCaught = 0;
  std::uint32_t fBuffer = 0;
  std::uint32_t fSource = 0;
  float fSourcePos[3] = {};
  float fSourceVel[3] = {};
  float fListenerPos[3] = {};
  float fListenerVel[3] = {};
  float fListenerOri[6] = {};
  bool fSoundOn = false;  // the tune plays: the device, buffer and source exist
  bool fMuted = false;
};
