#pragma once
// The GL entry points and the shading language the renderer speaks: OpenGL 3.3 core through
// libepoxy on the desktop, OpenGL ES 3.0 (WebGL 2) in the browser. One shader source serves
// both; only its first lines differ.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace platform::render {

// Put before every shader's source: the language version, and for GLSL ES the precision a
// fragment shader has no default for (high: texture coordinates span atlases of thousands of texels).
#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderPrefix = "#version 300 es\nprecision highp float;\n";
#else
inline constexpr const char* kShaderPrefix = "#version 330 core\n";
#endif

}  // namespace platform::render
