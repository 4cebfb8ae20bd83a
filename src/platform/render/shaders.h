#pragma once
// The two kinds of shader program the renderer draws with, compiled once per renderer.
#include "platform/render/gl_api.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::render {

// General: texel and colour combined (multiply or decal) with an alpha threshold. Plain: the
// texel as it is, a bare texture read that llvmpipe runs on its fast path for screen-aligned
// rectangles.
enum class ShaderKind : std::uint8_t { General, Plain };
constexpr std::size_t kShaderKinds = 2;

// One program per shader kind. Textures stay bound to their units (llvmpipe copies its whole
// sampler state whenever a binding changes) and the program's sampler is pointed at the unit:
// that costs no more than switching programs did, and each program is a shader compile of its
// own, with megabytes of compiler state kept.
class ShaderPrograms {
 public:
  // Compiles and links both kinds; throws std::runtime_error when a shader fails.
  ShaderPrograms();
  ~ShaderPrograms();
  ShaderPrograms(const ShaderPrograms&) = delete;
  ShaderPrograms& operator=(const ShaderPrograms&) = delete;

  // Makes kind's program current; its client-to-clip scale is set once per frame.
  void use(ShaderKind kind, std::uint64_t frame, int clientW, int clientH);
  // Points the current program of kind at a texture unit (only when it changed).
  void sampleUnit(ShaderKind kind, int unit);

  // Whether a program was linked since the last call (the compiler's freed heap to trim).
  bool takeLinked();

 private:
  GLuint program(ShaderKind kind);

  std::array<GLuint, kShaderKinds> vs_{}, fs_{}, programs_{};
  std::array<GLint, kShaderKinds> scaleLocs_{}, texLocs_{};
  std::array<int, kShaderKinds> programUnit_{};
  std::array<std::uint64_t, kShaderKinds> scaleFrame_{};
  bool linked_ = false;
};

}  // namespace platform::render
