/*
 * Settles on a whole-number display scale and checks windows against the screen. The parsers
 * return nothing for text they refuse, and that is what lets the next source have its turn: the
 * player's setting comes before the desktop's scale, and on X11 GDK_SCALE before the Xft.dpi
 * resource. Only DesktopScale asks SDL and the environment; the other functions work on what they
 * are handed, so they can be run without a window.
 */
#include "platform/window/display_scale.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/system/quote.h"

namespace platform {

namespace {

// Takes a long long so that a large value is brought into range before it is narrowed to int.
int clampScale(long long v) {
  return static_cast<int>(std::clamp<long long>(v, kMinDisplayScale, kMaxDisplayScale));
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<int> ParseScaleSetting(std::string_view text) {
  // The bounds are characters, '1' to '4', so "5", "02" and " 2" are all refused.
  if (text.size() != 1 || text[0] < '0' + kMinDisplayScale || text[0] > '0' + kMaxDisplayScale)
    return std::nullopt;
  return text[0] - '0';
}

std::optional<int> ParseGdkScale(std::string_view text) {
  // Nine digits at most keep the sum below far from overflowing; leading zeros count towards the
  // nine.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  // Zero is refused, not raised to 1, so X11DesktopScale goes on to the resources. Too large a
  // number is accepted and lowered: "12" gives 4.
  if (v < 1) return std::nullopt;
  return clampScale(v);
}

std::optional<int> ScaleFromXResources(std::string_view resources) {
  constexpr std::string_view kKey = "Xft.dpi:";
  std::optional<int> found;
  std::size_t pos = 0;
  while (pos < resources.size()) {
    std::size_t end = resources.find('\n', pos);
    if (end == std::string_view::npos) end = resources.size();
    std::string_view line = resources.substr(pos, end - pos);
    // Moved on before the checks below, since each continue relies on pos already being at the
    // next line.
    pos = end + 1;
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && (isBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
    // strtod needs a terminating zero, which a string_view does not promise.
    const std::string value(line);
    char* rest = nullptr;
    const double dpi = std::strtod(value.c_str(), &rest);
    // Like the X resource database, a later entry overrides an earlier one.
    if (value.empty() || rest == nullptr || *rest != '\0' || !std::isfinite(dpi) || dpi <= 0) {
      // A bad later entry also cancels a good earlier one, so the result is nothing and not the
      // old value.
      found.reset();
      continue;
    }
    // Kept to the largest scale before the conversion, which a huge number would overflow.
    const double scale = std::floor(dpi / 96.0 + 0.5);
    // 144 dpi gives floor(1.5 + 0.5) = 2 and 120 dpi gives floor(1.75) = 1. Below 48 dpi the floor
    // is 0, which clampScale raises to 1.
    found = scale >= kMaxDisplayScale ? kMaxDisplayScale : clampScale(static_cast<long long>(scale));
  }
  return found;
}

int X11DesktopScale(const char* gdkScale, const char* resources) {
  if (gdkScale != nullptr)
    if (const auto s = ParseGdkScale(gdkScale)) return *s;
  if (resources != nullptr)
    if (const auto s = ScaleFromXResources(resources)) return *s;
  return 1;
}

int ChooseDisplayScale(const char* setting, int desktopScale, std::string& warning) {
  warning.clear();
  // Clamped first, so that both the fallback and the warning's text name a scale that can be
  // drawn.
  const int desktop = clampScale(desktopScale);
  if (setting == nullptr || *setting == '\0') return desktop;
  if (const auto s = ParseScaleSetting(setting)) return *s;
  warning = std::string(kScaleVariable) + "=" + QuoteForMessage(setting) + " is not a scale from " +
            std::to_string(kMinDisplayScale) + " to " + std::to_string(kMaxDisplayScale) +
            "; using the desktop's scale (" + std::to_string(desktop) + ")";
  return desktop;
}

// Divides by pixelsPerUnit, which must not be zero; FitDisplayScale turns such values away before
// it calls. A length of 800 at scale 3 with 2 pixels a unit is 1200 units.
int ScaledUnits(int client, int scale, double pixelsPerUnit) {
  return std::max(1, static_cast<int>(std::lround(client * scale / pixelsPerUnit)));
}

int FitDisplayScale(int asked, int clientW, int clientH, const ScreenArea& area, double pixelsPerUnit) {
  if (area.w <= 0 || area.h <= 0 || pixelsPerUnit <= 0) return asked;
  // Counts down, so the first fit is the largest. For 800 x 600 asked at 3 in an area of 1920 x
  // 1050, 2400 is too wide and 1200 too high, which leaves 1. The smallest scale is returned
  // untested.
  for (int s = asked; s > kMinDisplayScale; --s)
    if (ScaledUnits(clientW, s, pixelsPerUnit) <= area.w && ScaledUnits(clientH, s, pixelsPerUnit) <= area.h)
      return s;
  return std::min(asked, kMinDisplayScale);
}

std::string LoweredScaleLine(int asked, int chosen, const ScreenArea& area) {
  return "display scale " + std::to_string(asked) + " does not fit the screen's usable " +
         std::to_string(area.w) + " x " + std::to_string(area.h) + "; using " + std::to_string(chosen);
}

// Touching the area's edges still counts as inside, so a window of exactly its size fits.
bool FitsInside(int x, int y, int w, int h, const ScreenArea& area) {
  return x >= area.x && y >= area.y && x + w <= area.x + area.w && y + h <= area.y + area.h;
}

int DesktopScale(SDL_Window* window) {
  if (window == nullptr) return 1;
  SDL_SysWMinfo info;
  // SDL reads the version in info to know which layout the caller was built with, so it must be
  // filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return 1;
  switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    // Either text may be null, when the variable is unset or the display has no such property;
    // X11DesktopScale takes both cases. Xlib owns the resource string, so it is not freed here.
    case SDL_SYSWM_X11:
      return X11DesktopScale(std::getenv("GDK_SCALE"), XResourceManagerString(info.info.x11.display));
#endif
    case SDL_SYSWM_WAYLAND: {
      // SDL gives a high-DPI window a drawable of the output's scale times its size.
      int ww = 0, wh = 0, dw = 0, dh = 0;
      SDL_GetWindowSize(window, &ww, &wh);
      SDL_GL_GetDrawableSize(window, &dw, &dh);
      if (ww <= 0 || dw <= 0) return 1;
      // A fractional ratio is rounded to a whole scale: a drawable 1200 wide for a window of 800
      // gives 1.5 and so 2.
      return clampScale(std::lround(static_cast<double>(dw) / ww));
    }
    default: return 1;
  }
}

}  // namespace platform
