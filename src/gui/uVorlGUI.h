#pragma once
#include <cstdint>
#include <memory>

#include "gui/uGUI.h"
#include "gui/uGUIManager.h"
#include "platform/scene/sprites.h"

// The bar's layout in client pixels, as the constructor builds it (sprite and button positions
// are centres; the score line's is its top-left corner). The asset tool draws the bar's
// pictures at these sizes and the render bench lays out the same bar.
namespace bar_layout {
inline constexpr float kPanelX = 344, kPanelY = 430, kPanelZ = 0.01f;
inline constexpr int kPanelWidth = 688, kPanelHeight = 35;
inline constexpr std::int32_t kButtonSize = 32;
inline constexpr double kExitX = 656.0, kNextX = 32.0, kRestartX = 80.0, kButtonY = 430.0, kButtonZ = 1.0;
inline constexpr float kScoreX = 175, kScoreY = 415.5f;
}  // namespace bar_layout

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
