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
  button->fWidth = 32;
  button->fHeight = 32;
  button->SetPosition(x, 430.0, 1.0);
  return static_cast<TGUIButton*>(manager.Add(std::move(button)));
}

}  // namespace

TVorlGUI::TVorlGUI() {
  fpanel = std::make_unique<platform::TGLHUDSprite>(mainForm->panel);
  mainForm->panel->AddChild(fpanel.get());
  fpanel->Position.x = 344;
  fpanel->Position.y = 430;
  fpanel->Position.z = 0.01f;
  fpanel->Width = 688;
  fpanel->Height = 35;
  LoadTexture("Image\\GUI\\panel.png", fpanel->Material);

  fExit_btn = MakeButton(*this, "exit_btn", 656.0);
  fNext_lvl_btn = MakeButton(*this, "next_btn", 32.0);
  fRestart_lvl_btn = MakeButton(*this, "restart_btn", 80.0);

  fscoreTxt = std::make_unique<platform::TGLHUDText>(mainForm->gui);
  mainForm->gui->AddChild(fscoreTxt.get());
  fscoreTxt->BitmapFont = mainForm->font.get();
  fscoreTxt->Text = platform::Utf8ToCp1251("Шарики");
  fscoreTxt->Position.x = 175;
  fscoreTxt->Position.y = 415.5f;
}

// Panel, then text; the element list then takes the buttons (exit, next, restart).
TVorlGUI::~TVorlGUI() {
  fpanel.reset();
  fscoreTxt.reset();
}
