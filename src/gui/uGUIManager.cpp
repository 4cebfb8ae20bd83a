#include "gui/uGUIManager.h"

#include <utility>

TGUIManager::~TGUIManager() {
  for (auto& e : fElements) e.reset();  // in list order
  fElements.clear();
}

TGUIBaseElement* TGUIManager::Add(std::unique_ptr<TGUIBaseElement> element) {
  fElements.push_back(std::move(element));
  return fElements.back().get();
}

// The count is read once: click handlers run inside a dispatch and add no elements.
void TGUIManager::MouseDown(std::int32_t x, std::int32_t y) {
  const std::size_t n = fElements.size();
  for (std::size_t i = 0; i < n; ++i) fElements[i]->MouseDown(x, y);
}

void TGUIManager::MouseMove(std::int32_t x, std::int32_t y) {
  const std::size_t n = fElements.size();
  for (std::size_t i = 0; i < n; ++i) fElements[i]->MouseMove(x, y);
}

void TGUIManager::MouseUp(std::int32_t x, std::int32_t y) {
  const std::size_t n = fElements.size();
  for (std::size_t i = 0; i < n; ++i) fElements[i]->MouseUp(x, y);
}
