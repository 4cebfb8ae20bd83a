#include "app/data_dir.h"
#include "app/uMain.h"
#include "platform/window/application.h"

int main() {
  app::EnterDataFolder();
  platform::TApplication application;
  platform::Application = &application;
  if (!application.Initialize()) return 1;
  application.CreateForm(mainForm);
  application.Run();
  return 0;
}
