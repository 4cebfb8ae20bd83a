/*
 * Builds the two shader programs and sets their uniforms as drawing asks for them. The constructor
 * compiles both shader pairs and links them through program(), which also records each program's
 * uniform locations. During drawing, use() makes a kind current and sampleUnit() then points its
 * sampler at a unit. Uniform calls act on the current program, so that order matters. The arrays
 * indexed by kind remember what each program was last given, which lets repeated calls skip the
 * driver.
 */
#include "platform/render/shaders.h"

#include <stdexcept>
#include <string>

namespace platform::render {
namespace {

// The sources follow the language prefix (gl_api.h): GLSL 3.30 core or GLSL ES 3.00.
// Vertices carry client pixels (x, y), texture coordinates, colour, and how the fragment
// combines texel and colour (mode 0: multiply, 1: decal) with its alpha threshold.
const char* kVertexShader = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aParams;
uniform vec2 uScale;
out vec2 vUV;
out vec4 vColor;
flat out vec2 vParams;
void main() {
  gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0);
  vUV = aUV;
  vColor = aColor;
  vParams = aParams;
}
)";

// In decal mode the texel covers the colour by its own alpha: with t.a at 0.25 the result is a
// quarter texel and three quarters vertex colour, while the output alpha is the vertex colour's.
const char* kFragmentShader = R"(uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
flat in vec2 vParams;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUV);
  vec4 c = vParams.x < 0.5 ? t * vColor : vec4(mix(vColor.rgb, t.rgb, t.a), vColor.a);
  if (c.a < vParams.y) discard;
  fragColor = c;
}
)";

// White, multiplied, nothing to discard: the texel as it is.
const char* kPlainVertexShader = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
uniform vec2 uScale;
out vec2 vUV;
void main() {
  gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0);
  vUV = aUV;
}
)";

const char* kPlainFragmentShader = R"(uniform sampler2D uTex;
in vec2 vUV;
out vec4 fragColor;
void main() {
  fragColor = texture(uTex, vUV);
}
)";

// A shader compiled or a program linked; else the object is deleted and the driver's log
// goes into the error.
template <class Status, class Log, class Delete>
void Require(GLuint object, GLenum status, Status getStatus, Log getLog, Delete remove, const char* failure) {
  GLint ok = 0;
  getStatus(object, status, &ok);
  if (ok) return;
  // Zeroed so that the message still ends properly if the driver writes no log.
  char log[1024] = {};
  getLog(object, sizeof log, nullptr, log);
  // The log has to be read before this, and the caller has not stored the name yet, so nobody else
  // would delete the object.
  remove(object);
  throw std::runtime_error(std::string("renderer: ") + failure + log);
}

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  const char* parts[] = {kShaderPrefix, source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  Require(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader,
          "shader does not compile: ");
  return shader;
}

std::size_t index(ShaderKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

ShaderPrograms::ShaderPrograms() {
  try {
    vs_[0] = compile(GL_VERTEX_SHADER, kVertexShader);
    fs_[0] = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    vs_[1] = compile(GL_VERTEX_SHADER, kPlainVertexShader);
    fs_[1] = compile(GL_FRAGMENT_SHADER, kPlainFragmentShader);
    program(ShaderKind::General);
    program(ShaderKind::Plain);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the shaders compiled so far are
    // deleted here; 0 marks one not reached.
    for (GLuint sh : {vs_[0], fs_[0], vs_[1], fs_[1]})
      if (sh != 0) glDeleteShader(sh);
    throw;
  }
}

ShaderPrograms::~ShaderPrograms() {
  for (GLuint p : programs_)
    if (p != 0) glDeleteProgram(p);
  for (std::size_t k = 0; k < kShaderKinds; ++k) {
    glDeleteShader(vs_[k]);
    glDeleteShader(fs_[k]);
  }
}

GLuint ShaderPrograms::program(ShaderKind kind) {
  const std::size_t k = index(kind);
  GLuint& p = programs_[k];
  if (p != 0) return p;
  linked_ = true;
  const GLuint made = glCreateProgram();
  glAttachShader(made, vs_[k]);
  glAttachShader(made, fs_[k]);
  glLinkProgram(made);
  Require(made, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram,
          "shaders do not link: ");
  p = made;
  // glUniform1i below writes to the current program, so this one must be current first.
  glUseProgram(p);
  texLocs_[k] = glGetUniformLocation(p, "uTex");
  glUniform1i(texLocs_[k], 1);
  programUnit_[k] = 1;
  scaleLocs_[k] = glGetUniformLocation(p, "uScale");
  // Frame 0 stands for "scale not set yet", so callers must number frames from 1 for use() to set
  // it.
  scaleFrame_[k] = 0;
  return p;
}

void ShaderPrograms::use(ShaderKind kind, std::uint64_t frame, int clientW, int clientH) {
  const std::size_t k = index(kind);
  glUseProgram(program(kind));
  if (scaleFrame_[k] != frame) {
    // At a width of 800 the factor is 0.0025: x = 0 lands on -1 and x = 800 on 1 in clip space.
    glUniform2f(scaleLocs_[k], 2.0f / static_cast<float>(clientW), 2.0f / static_cast<float>(clientH));
    scaleFrame_[k] = frame;
  }
}

void ShaderPrograms::sampleUnit(ShaderKind kind, int unit) {
  const std::size_t k = index(kind);
  // The cached unit belongs to kind, but the write below reaches whichever program is current, so
  // call use() with the same kind first.
  if (programUnit_[k] == unit) return;
  glUniform1i(texLocs_[k], unit);
  programUnit_[k] = unit;
}

bool ShaderPrograms::takeLinked() {
  const bool was = linked_;
  linked_ = false;
  return was;
}

}  // namespace platform::render
