#pragma once
// The error box. SDL draws it on X11 in a child process it forks and waits for; this keeps
// that child from outliving the game and lets SIGTERM and SIGINT end the game while it is up.
#include <string>

struct SDL_Window;

namespace platform {

// Shows message in a modal error box titled title over parent and returns once it is dismissed, or at once
// when SIGTERM or SIGINT arrives meanwhile (the box closes; the signal's usual handling, a
// quit event, follows).
void ShowErrorBox(const std::string& title, const std::string& message, SDL_Window* parent);

}  // namespace platform
