#pragma once
// The game's looping tune where its host plays it instead of the game: a browser's page holds
// the tune it composed or kept, decodes it once and loops it from the player's first touch.
// Where there is no such host (the desktop) the game plays the tune through the audio library.
namespace media {

class HostedTune {
 public:
  // Asks the host to play the tune, looping; false where it plays nothing (the game is silent).
  virtual bool Open() = 0;
  virtual void Mute(bool muted) = 0;
  virtual void Stop() = 0;

 protected:
  ~HostedTune() = default;
};

// The platform's host of the tune; null where the game plays it itself.
HostedTune* TuneHost();

}  // namespace media
