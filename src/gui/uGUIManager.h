#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/uGUI.h"

// Owns GUI elements and hands every mouse event to each of them, in the order added.
class TGUIManager {
 public:
  TGUIManager() = default;
  virtual ~TGUIManager();
  TGUIManager(const TGUIManager&) = delete;
  TGUIManager& operator=(const TGUIManager&) = delete;

  // Takes ownership; returns the element.
  TGUIBaseElement* Add(std::unique_ptr<TGUIBaseElement> element);

  void MouseDown(std::int32_t x, std::int32_t y);
  void MouseMove(std::int32_t x, std::int32_t y);
  void MouseUp(std::int32_t x, std::int32_t y);

  std::vector<std::unique_ptr<TGUIBaseElement>> fElements;
};
