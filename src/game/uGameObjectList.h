#pragma once
#include <memory>
#include <vector>

#include "game/uSharick.h"

// The balls of the current level, in the order added. Owns them: a ball of the list is
// destroyed only by the list (which also takes it out of the scene).
class TGameObjectList {
 public:
  TGameObjectList() = default;
  ~TGameObjectList();
  TGameObjectList(const TGameObjectList&) = delete;
  TGameObjectList& operator=(const TGameObjectList&) = delete;

  // Appends the ball (a null ball is ignored) and returns it.
  TSphere* Add(std::unique_ptr<TSphere> ball);
  void Progress(float dt);
  void Clear();

  int Count() const { return static_cast<int>(items_.size()); }
  TSphere* Items(int index) const { return items_[static_cast<std::size_t>(index)].get(); }

 private:
  std::vector<std::unique_ptr<TSphere>> items_;
};
