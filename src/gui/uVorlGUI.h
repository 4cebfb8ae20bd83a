#pragma once
#include <memory>

#include "gui/uGUI.h"
#include "gui/uGUIManager.h"
#include "platform/scene/sprites.h"

// The game's GUI: the bar along the bottom of the window with its panel picture, the exit,
// next-level and restart buttons and the score text. The buttons belong to the element list.
class TVorlGUI : public TGUIManager {
 public:
  TVorlGUI();
  ~TVorlGUI() override;

  TGUIButton* fNext_lvl_btn = nullptr;
  TGUIButton* fRestart_lvl_btn = nullptr;
  TGUIButton* fExit_btn = nullptr;
  std::unique_ptr<platform::TGLHUDSprite> fpanel;
  std::unique_ptr<platform::TGLHUDText> fscoreTxt;  // code page 1251, as the bitmap font reads it
};
