#pragma once
// What the game tells whoever shows it beside its window: a browser's page shows the score line
// in its own text (for a screen reader too) and keeps, for a reload of the tab, the level to
// come back to. The desktop has no page (the backend has none to give).
#include <string>

namespace platform {

class GamePage {
 public:
  // The game's score line (UTF-8), whenever it changes.
  virtual void Score(const std::string& line) = 0;
  // The level (0 to 9) a reload of the page comes back to, whenever it changes.
  virtual void Level(int level) = 0;
  // The level kept from an earlier run of this tab; 0 for none.
  virtual int KeptLevel() const = 0;

 protected:
  ~GamePage() = default;
};

}  // namespace platform
