#pragma once
#include "gui/uGUIManager.h"

// The game's GUI: the bar along the bottom of the window. Its panel, buttons and score text
// are built here as the bar lands; until then it only passes events to what it holds.
class TVorlGUI : public TGUIManager {
 public:
  TVorlGUI() = default;
};
