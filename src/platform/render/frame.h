#pragma once
// The renderer's state behind renderer.h: the frame being built and what it draws with.
// Shared by renderer.cpp (the public calls) and frame.cpp (sort, batch, draw).
#include "platform/render/gl_api.h"

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/render/shaders.h"
#include "platform/render/textures.h"
#include "platform/scene/glyph_atlas.h"
#include "platform/scene/sprites.h"

namespace platform {
namespace render {

enum class Blend : std::uint8_t { None, Alpha, Additive, Modulate };

// Discard thresholds: below them a fragment is dropped.
constexpr float kKeepAll = -1.0f;
constexpr float kDropClear = 0.5f / 255.0f;  // alpha 0 only
constexpr float kDropUnderHalf = 0.5f;
constexpr float kDropUnderFull = 1.0f - 0.5f / 255.0f;

// Client pixels (x, y), texture coordinates, colour, and how the fragment combines texel and
// colour (mode 0: multiply, 1: decal) with its alpha threshold.
struct Vertex {
  float x, y;
  float u, v;
  float r, g, b, a;
  float mode, alphaRef;
};

// A run of quads drawn in one call.
struct Batch {
  GLuint texture;
  Blend blend;
  ShaderKind kind;
  std::uint32_t firstQuad;
  std::uint32_t quadCount;
};

// How a quad is drawn: its texture, blending, colour, and how texel and colour combine.
struct Look {
  GLuint texture = 0;
  Blend blend = Blend::None;
  TColor4f color{1, 1, 1, 1};
  float mode = 0;  // 0: multiply, 1: decal
  float alphaRef = kKeepAll;
};

// A quad in client pixels (x0, y0 top-left; x1, y1 bottom-right).
struct Box {
  float x0, y0, x1, y1;
};

}  // namespace render

struct Renderer::Impl {
  Impl();  // needs a current OpenGL 3.3 core context
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void begin(int clientW, int clientH, int drawableW, int drawableH, TColor4f background);
  void drawScene(TGLBaseSceneObject& root, const TGLCamera& camera, int viewW, int viewH);
  // Queues a quad sampling rec (picture coordinates 0..1 in uv), after any waiting sprites.
  void quad(const render::TextureRecord& rec, const render::Look& look, render::Box box,
            render::TexCoords uv);
  void end();

  render::ShaderPrograms shaders;
  render::TextureStore textures;
  int displayScale = 1;  // screen pixels per client pixel, as the window layer chose it
  std::function<void(const std::string&)> report;  // a line for the player; stderr when empty
  int clientW = 1, clientH = 1, drawableW = 1, drawableH = 1;

 private:
  // Sprites of one run wait here and are drawn farthest first: nearer (larger z) wins, equal
  // depth keeps drawing order. Without a depth buffer llvmpipe keeps to its fast path.
  struct Pending {
    float depth;
    render::Look look;
    render::Box box;
    render::TexCoords uv;
  };
  // A material's look and the texture cell it samples (the white texel when untextured).
  struct Styled {
    const render::TextureRecord* cell;
    render::Look look;
  };

  void walk(TGLBaseSceneObject& obj);
  void sprite(TGLSprite& s);
  void hudSprite(TGLHUDSprite& s);
  void hudText(TGLHUDText& t);
  Styled material(TGLMaterial& m);
  render::TexCoords cell(const render::TextureRecord& rec, render::Box box, render::TexCoords uv) const;
  void emit(const render::Look& look, render::Box box, render::TexCoords uv);
  void flushSprites();
  void ensureIndices(std::uint32_t quads);
  void uploadVertices();
  void drawBatches();
  void trimHeap();

  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  std::size_t vboBytes_ = 0;
  std::uint32_t iboQuads_ = 0;
  std::vector<render::Vertex> vertices_;
  std::vector<render::Batch> batches_;
  std::vector<Pending> pending_;
  // Which blend modes each program has drawn with on each unit: the first draw of a
  // combination makes llvmpipe compile a shader variant, which leaves megabytes of freed heap.
  std::array<std::array<std::uint8_t, render::kUnits>, render::kShaderKinds> blendsSeen_{};
  bool variantCompiled_ = false;
  std::unordered_set<const TGLBitmapFont*> brokenFonts_;
  std::uint64_t frame_ = 0;

  // The view of the scene being walked.
  const TGLCamera* camera_ = nullptr;
  int viewW_ = 0, viewH_ = 0;
};

}  // namespace platform
