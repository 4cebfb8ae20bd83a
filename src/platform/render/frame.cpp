// The frame, step by step:
//   1. begin: sizes and viewport, the back buffer cleared, the queues emptied.
//   2. drawScene walks the tree depth-first. Sprites wait in `pending_`; HUD sprites, texts
//      and overlays queue in drawing order, after the waiting sprites, sorted farthest first
//      (flushSprites).
//   3. Each quad finds its texture cell (textures.cpp) at the copy nearest its size on screen,
//      and joins the last batch when it shares its texture, blending and shader kind.
//   4. end: the vertices go up in one buffer; each batch binds its texture's unit, its program
//      and blending, and is one draw call.
//   5. After a frame that compiled or uploaded anything, the freed heap goes back to the system.
#include "platform/render/frame.h"

#ifndef __EMSCRIPTEN__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

namespace platform {

using render::Blend;
using render::Box;
using render::Look;
using render::ShaderKind;
using render::TexCoords;
using render::TextureRecord;
using render::Vertex;

namespace {

// GL takes offsets into the bound buffer as pointers.
const void* bufferOffset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

void setBlend(Blend blend) {
  switch (blend) {
    case Blend::None: glDisable(GL_BLEND); break;
    case Blend::Alpha:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case Blend::Additive:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case Blend::Modulate:
      glEnable(GL_BLEND);
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
  }
}

// Opaque unless the mode says otherwise: a value outside the enumeration draws as opaque.
void blending(TBlendingMode mode, Look& look) {
  look.blend = Blend::None;
  look.alphaRef = render::kKeepAll;
  switch (mode) {
    case TBlendingMode::bmOpaque: break;
    case TBlendingMode::bmTransparency:
      look.blend = Blend::Alpha;
      look.alphaRef = render::kDropClear;
      break;
    case TBlendingMode::bmAdditive:
      look.blend = Blend::Additive;
      look.alphaRef = render::kDropClear;
      break;
    case TBlendingMode::bmAlphaTest50: look.alphaRef = render::kDropUnderHalf; break;
    case TBlendingMode::bmAlphaTest100: look.alphaRef = render::kDropUnderFull; break;
    case TBlendingMode::bmModulate: look.blend = Blend::Modulate; break;
  }
}

// White, multiplied, nothing to discard (or only what is clear anyway): the texel as it is.
ShaderKind kindOf(const Look& l) {
  const bool plain = l.color.r == 1 && l.color.g == 1 && l.color.b == 1 && l.color.a == 1 && l.mode == 0 &&
                     (l.alphaRef == render::kKeepAll ||
                      (l.alphaRef == render::kDropClear &&
                       (l.blend == Blend::Alpha || l.blend == Blend::Additive)));
  return plain ? ShaderKind::Plain : ShaderKind::General;
}

}  // namespace

Renderer::Impl::Impl() {
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);  // recorded in the VAO
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  auto attrib = [&](GLuint loc, GLint size, std::size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, stride, bufferOffset(offset));
  };
  attrib(0, 2, offsetof(Vertex, x));
  attrib(1, 2, offsetof(Vertex, u));
  attrib(2, 4, offsetof(Vertex, r));
  attrib(3, 2, offsetof(Vertex, mode));
  ensureIndices(1024);
  vertices_.reserve(4096);
  batches_.reserve(256);
  pending_.reserve(256);
}

Renderer::Impl::~Impl() {
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
}

// 1. Begin.

void Renderer::Impl::begin(int cw, int ch, int dw, int dh, TColor4f bg) {
  clientW = std::max(cw, 1);
  clientH = std::max(ch, 1);
  drawableW = std::max(dw, 1);
  drawableH = std::max(dh, 1);
  vertices_.clear();
  batches_.clear();
  pending_.clear();
  ++frame_;
  glViewport(0, 0, drawableW, drawableH);
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  glClear(GL_COLOR_BUFFER_BIT);
}

// 2. Walk the scene.

void Renderer::Impl::drawScene(TGLBaseSceneObject& root, const TGLCamera& camera, int viewW, int viewH) {
  camera_ = &camera;
  viewW_ = std::max(viewW, 1);
  viewH_ = std::max(viewH, 1);
  for (TGLBaseSceneObject* child : root.ChildList()) walk(*child);
  flushSprites();
  camera_ = nullptr;
}

void Renderer::Impl::walk(TGLBaseSceneObject& obj) {
  if (!obj.Visible) return;
  if (auto* s = dynamic_cast<TGLSprite*>(&obj)) {
    sprite(*s);
  } else if (auto* h = dynamic_cast<TGLHUDSprite*>(&obj)) {
    hudSprite(*h);
  } else if (auto* t = dynamic_cast<TGLHUDText*>(&obj)) {
    hudText(*t);
  }
  for (TGLBaseSceneObject* child : obj.ChildList()) walk(*child);
}

Renderer::Impl::Styled Renderer::Impl::material(TGLMaterial& m) {
  Styled st{textures.material(m), {}};
  st.look.color = m.FrontProperties.Diffuse;
  if (st.cell == nullptr) {
    st.cell = &textures.white();
  } else if (m.Texture.TextureMode == TGLTextureMode::tmReplace) {
    st.look.color = {1, 1, 1, 1};
  } else if (m.Texture.TextureMode == TGLTextureMode::tmDecal) {
    st.look.mode = 1;
  }
  st.look.texture = st.cell->texture();
  blending(m.BlendingMode, st.look);
  return st;
}

void Renderer::Impl::sprite(TGLSprite& s) {
  const float w = s.Width * s.Scale.x, h = s.Height * s.Scale.y;
  if (!(s.Scale.x > 0 && s.Scale.y > 0 && w > 0 && h > 0)) return;
  const TVector3f p = s.AbsolutePosition();
  const TClientPoint c = camera_->SceneToClient(p, viewW_, viewH_);
  const float ppu = camera_->PixelsPerUnit(viewW_);
  const float hw = w * 0.5f * ppu, hh = h * 0.5f * ppu;
  // Nearer (larger z) wins; equal depth keeps drawing order.
  const float depth = std::clamp(-p.z / std::max(camera_->DepthOfView, 1e-3f), -1.0f, 1.0f);
  const Styled st = material(s.Material);
  const Box box{c.x - hw, c.y - hh, c.x + hw, c.y + hh};
  pending_.push_back({depth, st.look, box, cell(*st.cell, box, {})});
}

void Renderer::Impl::hudSprite(TGLHUDSprite& s) {
  const float w = s.Width * s.Scale.x, h = s.Height * s.Scale.y;
  if (!(s.Scale.x > 0 && s.Scale.y > 0 && w > 0 && h > 0)) return;
  const Styled st = material(s.Material);
  const float x = s.Position.x, y = s.Position.y;
  quad(*st.cell, st.look, {x - w * 0.5f, y - h * 0.5f, x + w * 0.5f, y + h * 0.5f}, {});
}

void Renderer::Impl::hudText(TGLHUDText& t) {
  TGLBitmapFont* font = t.BitmapFont;
  if (font == nullptr || t.Text.empty() || brokenFonts_.count(font) != 0) return;
  const TextureRecord* atlas = nullptr;
  try {
    // Glyphs are rasterised at the screen's density; the layout stays in client pixels.
    font->SetPixelScale(displayScale);
    atlas = textures.font(*font);
  } catch (const std::exception& e) {
    // A font that cannot be built stays blank; say so once.
    brokenFonts_.insert(font);
    const std::string line = std::string("text not drawn: ") + e.what();
    if (report)
      report(line);
    else
      std::fprintf(stderr, "%s\n", line.c_str());
    return;
  }
  if (atlas == nullptr) return;
  const TGLImage& picture = font->Atlas();
  const float iw = 1.0f / static_cast<float>(picture.width);
  const float ih = 1.0f / static_cast<float>(picture.height);
  const Look look{atlas->texture(), Blend::Alpha, t.ModulateColor, 0, render::kDropClear};
  for (const TGLGlyphQuad& g : t.GlyphBoxes()) {
    quad(*atlas, look, {g.x0, g.y0, g.x1, g.y1},
         {static_cast<float>(g.atlasX) * iw, static_cast<float>(g.atlasY) * ih,
          static_cast<float>(g.atlasX + g.width) * iw, static_cast<float>(g.atlasY + g.height) * ih});
  }
}

// 3. Queue and batch.

TexCoords Renderer::Impl::cell(const TextureRecord& rec, Box box, TexCoords uv) const {
  const float sx = static_cast<float>(drawableW) / static_cast<float>(clientW);
  const float sy = static_cast<float>(drawableH) / static_cast<float>(clientH);
  return render::cellCoords(rec, std::fabs(box.x1 - box.x0) * sx, std::fabs(box.y1 - box.y0) * sy, uv);
}

void Renderer::Impl::quad(const TextureRecord& rec, const Look& look, Box box, TexCoords uv) {
  flushSprites();
  emit(look, box, cell(rec, box, uv));
}

void Renderer::Impl::emit(const Look& look, Box b, TexCoords t) {
  const ShaderKind kind = kindOf(look);
  const auto index = static_cast<std::uint32_t>(vertices_.size() / 4);
  if (!batches_.empty() && batches_.back().texture == look.texture && batches_.back().blend == look.blend &&
      batches_.back().kind == kind) {
    ++batches_.back().quadCount;
  } else {
    batches_.push_back({look.texture, look.blend, kind, index, 1});
  }
  const TColor4f& c = look.color;
  vertices_.push_back({b.x0, b.y0, t.u0, t.v0, c.r, c.g, c.b, c.a, look.mode, look.alphaRef});
  vertices_.push_back({b.x1, b.y0, t.u1, t.v0, c.r, c.g, c.b, c.a, look.mode, look.alphaRef});
  vertices_.push_back({b.x1, b.y1, t.u1, t.v1, c.r, c.g, c.b, c.a, look.mode, look.alphaRef});
  vertices_.push_back({b.x0, b.y1, t.u0, t.v1, c.r, c.g, c.b, c.a, look.mode, look.alphaRef});
}

// Draws the waiting sprites farthest first, keeping the order of equal depths.
void Renderer::Impl::flushSprites() {
  if (pending_.empty()) return;
  for (std::size_t i = 1; i < pending_.size(); ++i) {  // insertion sort: nearly always in order
    const Pending p = pending_[i];
    std::size_t j = i;
    for (; j > 0 && pending_[j - 1].depth < p.depth; --j) pending_[j] = pending_[j - 1];
    pending_[j] = p;
  }
  for (const Pending& p : pending_) emit(p.look, p.box, p.uv);
  pending_.clear();
}

// 4. Draw.

void Renderer::Impl::end() {
  // Pools of pictures no longer drawn are dropped after a while.
  if (frame_ % 64 == 0) textures.prune();
  flushSprites();
  if (vertices_.empty()) return;
  uploadVertices();
  drawBatches();
  trimHeap();
}

void Renderer::Impl::ensureIndices(std::uint32_t quads) {
  if (quads <= iboQuads_) return;
  std::uint32_t n = std::max<std::uint32_t>(iboQuads_ * 2, 1024);
  while (n < quads) n *= 2;
  std::vector<std::uint32_t> idx(static_cast<std::size_t>(n) * 6);
  for (std::uint32_t q = 0; q < n; ++q) {
    const std::uint32_t b = q * 4;
    const std::uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
    std::copy(tri, tri + 6, &idx[static_cast<std::size_t>(q) * 6]);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
               idx.data(), GL_STATIC_DRAW);
  iboQuads_ = n;
}

void Renderer::Impl::uploadVertices() {
  const auto quads = static_cast<std::uint32_t>(vertices_.size() / 4);
  glBindVertexArray(vao_);
  ensureIndices(quads);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes > vboBytes_) vboBytes_ = std::max(bytes, vboBytes_ * 2);
  // Orphan the old storage so the driver need not wait for the previous frame.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
}

void Renderer::Impl::drawBatches() {
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  int current = -1, blend = -1;
  for (const render::Batch& b : batches_) {
    const int unit = textures.unitFor(b.texture, frame_);
    if (static_cast<int>(b.kind) != current) {
      shaders.use(b.kind, frame_, clientW, clientH);
      current = static_cast<int>(b.kind);
    }
    shaders.sampleUnit(b.kind, unit);
    std::uint8_t& seen = blendsSeen_[static_cast<std::size_t>(b.kind)][static_cast<std::size_t>(unit)];
    const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(b.blend));
    if ((seen & bit) == 0) {
      seen = static_cast<std::uint8_t>(seen | bit);
      variantCompiled_ = true;
    }
    if (static_cast<int>(b.blend) != blend) {
      blend = static_cast<int>(b.blend);
      setBlend(b.blend);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                   bufferOffset(static_cast<std::size_t>(b.firstQuad) * 6 * sizeof(std::uint32_t)));
  }
}

// 5. Upload buffers are not needed between uploads (a splash picture alone takes over a MiB);
// the heap that they and the shader compilers freed goes back to the system.
void Renderer::Impl::trimHeap() {
  const bool linked = shaders.takeLinked();
  const bool uploaded = textures.takeUploaded();
  const bool variant = std::exchange(variantCompiled_, false);
  if (!linked && !uploaded && !variant) return;
  textures.releaseBuffers();
#ifndef __EMSCRIPTEN__
  malloc_trim(0);  // the browser's heap only grows
#endif
}

}  // namespace platform
