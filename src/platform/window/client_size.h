#pragma once
// The main window's client area in client pixels: the field and its bar. The form's, the
// viewer's and the splash panel's sizes start from it; every layer, the tools that draw for
// it, the benches and the tests read it from here (tests/client_size.py for the Python ones).
namespace platform {

inline constexpr int kClientWidth = 688;
inline constexpr int kClientHeight = 446;

}  // namespace platform
