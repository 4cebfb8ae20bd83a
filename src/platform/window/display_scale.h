#pragma once
// The display scale s: how many screen pixels stand for one client pixel. The window opens at
// s times the form's client size, the scene is drawn at that size, and the mouse comes back
// divided by s, so everything above the window layer keeps seeing client pixels.
#include <optional>
#include <string>
#include <string_view>

struct SDL_Window;

namespace platform {

inline constexpr int kMinDisplayScale = 1;
inline constexpr int kMaxDisplayScale = 4;
inline constexpr const char* kScaleVariable = "CHAINBALLS_SCALE";

// The player's setting: exactly one digit from kMinDisplayScale to kMaxDisplayScale; nothing
// else is a scale.
std::optional<int> ParseScaleSetting(std::string_view text);

// GDK_SCALE: a whole number of at least 1, kept to the largest scale we draw.
std::optional<int> ParseGdkScale(std::string_view text);

// The "Xft.dpi" entry of an X resource string (the root window's RESOURCE_MANAGER, as xrdb
// writes it): dpi / 96 rounded half up, kept within the scales drawn. Nothing when absent or
// not a number.
std::optional<int> ScaleFromXResources(std::string_view resources);

// An X11 desktop's scale: GDK_SCALE where set and valid, else Xft.dpi, else 1.
int X11DesktopScale(const char* gdkScale, const char* resources);

// s from the player's setting when it is set and valid, else the desktop's. A setting that is
// set but invalid leaves one line in warning (empty otherwise).
int ChooseDisplayScale(const char* setting, int desktopScale, std::string& warning);

// A part of the screen in window units (SDL's usable bounds of a display).
struct ScreenArea {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest scale from 1 to asked whose window (the client size times the scale, in window
// units of pixelsPerUnit drawable pixels each) fits in area; 1 when none does, asked when the
// area is unknown (empty).
int FitDisplayScale(int asked, int clientW, int clientH, const ScreenArea& area, double pixelsPerUnit = 1);

// Window units of a client length at scale s.
int ScaledUnits(int client, int scale, double pixelsPerUnit);

// The line that says the asked scale was lowered to fit area.
std::string LoweredScaleLine(int asked, int chosen, const ScreenArea& area);

// Whether a w x h window placed at (x, y) lies wholly inside area.
bool FitsInside(int x, int y, int w, int h, const ScreenArea& area);

// The desktop's scale for a freshly created window: on Wayland the output scale SDL applies
// to a high-DPI drawable, on X11 GDK_SCALE or the Xft.dpi resource; 1 elsewhere.
int DesktopScale(SDL_Window* window);

}  // namespace platform
