// Opens the application's window and closes it: exit status 1 when there is no display.
#include "platform/window/application.h"
#include "support/window_driving.h"

int main() {
  platform::TApplication app(drive::Reporter());
  return app.Initialize() ? 0 : 1;
}
