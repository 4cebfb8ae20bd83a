/*
 * Builds the bar at the bottom of the window under the main form's scene nodes, which must exist
 * before the constructor runs, as must the font. Buttons go into the inherited element list, which
 * passes them mouse events; the panel and score text are held directly and receive none.
 */
#include "gui/uVorlGUI.h"

#include <string>
#include <utility>

#include "app/textures.h"
#include "app/uMain.h"

namespace {

TGUIButton* MakeButton(TGUIManager& manager, const std::string& name, double x) {
  auto button = std::make_unique<TGUIButton>(mainForm->buttons);
  mainForm->buttons->AddChild(button.get());
  button->LoadImages(name + "_normal", name + "_press", name + "_rollover");
  // Stored without SetSize: the rectangle and the sprites' size follow the first mouse move.
  button->fWidth = bar_layout::kButtonSize;
  button->fHeight = bar_layout::kButtonSize;
  // The hit rectangle is still all zeros here, so nothing hits yet; once sized, the exit button
  // covers x 640 to 671 and y 414 to 445.
  button->SetPosition(x, bar_layout::kButtonY, bar_layout::kButtonZ);
  // The cast is sound because Add returns the element just handed over, which the list now owns.
  return static_cast<TGUIButton*>(manager.Add(std::move(button)));
}

}  // namespace

TVorlGUI::TVorlGUI() {
  fpanel = std::make_unique<platform::TGLHUDSprite>(mainForm->panel);
  mainForm->panel->AddChild(fpanel.get());
  fpanel->Position.x = bar_layout::kPanelX;
  fpanel->Position.y = bar_layout::kPanelY;
  fpanel->Position.z = bar_layout::kPanelZ;
  fpanel->Width = bar_layout::kPanelWidth;
  fpanel->Height = bar_layout::kPanelHeight;
  LoadTexture("Image\\GUI\\panel.png", fpanel->Material);

  fExit_btn = MakeButton(*this, "exit_btn", bar_layout::kExitX);
  fNext_lvl_btn = MakeButton(*this, "next_btn", bar_layout::kNextX);
  fRestart_lvl_btn = MakeButton(*this, "restart_btn", bar_layout::kRestartX);

  fscoreTxt = std::make_unique<platform::TGLHUDText>(mainForm->gui);
  mainForm->gui->AddChild(fscoreTxt.get());
  fscoreTxt->BitmapFont = mainForm->font.get();
  fscoreTxt->Text = platform::Utf8ToCp1251("Шарики");
  fscoreTxt->Position.x = bar_layout::kScoreX;
  fscoreTxt->Position.y = bar_layout::kScoreY;
}

// Panel, then text; the element list then takes the buttons (exit, next, restart).
TVorlGUI::~TVorlGUI() {
  fpanel.reset();
  fscoreTxt.reset();
}
