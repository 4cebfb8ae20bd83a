/*
 * Holds a level's balls in insertion order, steps them each frame and destroys them front to back.
 */
#include "game/uGameObjectList.h"

#include <utility>

TGameObjectList::~TGameObjectList() { Clear(); }

TSphere* TGameObjectList::Add(std::unique_ptr<TSphere> ball) {
  if (!ball) return nullptr;
  items_.push_back(std::move(ball));
  return items_.back().get();
}

void TGameObjectList::Progress(float dt) {
  // Balls read this same list while moving, so later ones see earlier ones already advanced.
  const int count = Count();
  for (int i = 0; i < count; ++i) items_[static_cast<std::size_t>(i)]->Progress(dt);
}

void TGameObjectList::Clear() {
  for (auto& ball : items_) ball.reset();  // in index order; each leaves `world`
  items_.clear();
  items_.shrink_to_fit();
}
