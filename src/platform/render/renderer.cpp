#include "platform/render/renderer.h"

#include <epoxy/gl.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "platform/scene/bitmap_font.h"
#include "platform/scene/sprites.h"

namespace platform {
namespace {

// Client pixels (x, y), texture coordinates, colour, and how the fragment combines texel and
// colour (mode 0: multiply, 1: decal) with its alpha threshold.
struct Vertex {
  float x, y;
  float u, v;
  float r, g, b, a;
  float mode, alphaRef;
};

enum class Blend : std::uint8_t { None, Alpha, Additive, Modulate };

// `plain` batches show the texel as it is: their fragment shader is a bare texture read, which
// llvmpipe runs on its fast path for screen-aligned rectangles.
struct Batch {
  GLuint texture;
  Blend blend;
  bool plain;
  std::uint32_t firstQuad;
  std::uint32_t quadCount;
};

// Discard thresholds: below them a fragment is dropped.
constexpr float kKeepAll = -1.0f;
constexpr float kDropClear = 0.5f / 255.0f;  // alpha 0 only
constexpr float kDropUnderHalf = 0.5f;
constexpr float kDropUnderFull = 1.0f - 0.5f / 255.0f;

// Textures live as cells of plain 2D textures shared by pictures of one size: llvmpipe pays
// dearly for every distinct texture a frame samples, so the game's balls (one picture each)
// draw from one texture in one call. A cell holds the picture and, when mipmapped, its halved
// copies beside it, each with a one-texel rim repeating its edge (so filtering never reaches a
// neighbour); a draw picks the copy nearest its size on screen. Sampling one level of a plain
// 2D texture keeps llvmpipe on its fast path, which mipmaps and array textures leave.
// `alive` turns false when the renderer (and its context) is gone; nothing is deleted through
// a dead context.
constexpr int kUnits = 16;  // texture units: 0 for uploads, the rest keep textures bound

// What outlives the renderer in cached textures: whether its context still exists, and which
// texture each unit holds (a deleted texture leaves its unit).
struct ContextState {
  bool alive = true;
  std::array<GLuint, kUnits> units{};
};

struct ArrayPool {
  GLuint texture = 0;
  int width = 0, height = 0, levels = 1, capacity = 1;
  int texW = 1, texH = 1, cellH = 1;
  std::vector<std::array<int, 4>> rects;  // each level's x, y, w, h inside a cell
  GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
  std::vector<int> freeLayers;
  std::shared_ptr<ContextState> alive;

  ~ArrayPool() {
    if (texture == 0 || !alive->alive) return;
    for (GLuint& u : alive->units)
      if (u == texture) u = 0;
    glDeleteTextures(1, &texture);
  }
};

// What a material, font or overlay picture keeps: its layer in a pool.
struct TextureRecord {
  std::shared_ptr<ArrayPool> pool;
  int layer = -1;
  std::uint64_t version = 0;
  std::uintptr_t source = 0;  // identity of the uploaded pixels (alpha rule, buffer)
  std::weak_ptr<const TGLImage> picture;  // a material's picture, which others may share
  GLint minFilter = 0, magFilter = 0;
  bool usable = false;
  std::shared_ptr<ContextState> alive;

  void release() {
    if (pool && layer >= 0) pool->freeLayers.push_back(layer);
    pool.reset();
    layer = -1;
  }
  ~TextureRecord() { release(); }
};

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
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

const char* kFragmentShader = R"(#version 330 core
uniform sampler2D uTex;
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
const char* kPlainVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
uniform vec2 uScale;
out vec2 vUV;
void main() {
  gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0);
  vUV = aUV;
}
)";

const char* kPlainFragmentShader = R"(#version 330 core
uniform sampler2D uTex;
in vec2 vUV;
out vec4 fragColor;
void main() {
  fragColor = texture(uTex, vUV);
}
)";

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("renderer: shader does not compile: ") + log);
  }
  return shader;
}

GLint glMinFilter(TGLMinFilter f) {
  switch (f) {
    case TGLMinFilter::miNearest: return GL_NEAREST;
    case TGLMinFilter::miLinear: return GL_LINEAR;
    case TGLMinFilter::miNearestMipmapNearest: return GL_NEAREST_MIPMAP_NEAREST;
    case TGLMinFilter::miLinearMipmapNearest: return GL_LINEAR_MIPMAP_NEAREST;
    case TGLMinFilter::miNearestMipmapLinear: return GL_NEAREST_MIPMAP_LINEAR;
    case TGLMinFilter::miLinearMipmapLinear: return GL_LINEAR_MIPMAP_LINEAR;
  }
  return GL_LINEAR;
}

bool imageUsable(const TGLImage& img) {
  if (img.width <= 0 || img.height <= 0 || img.channels < 1 || img.channels > 4) return false;
  if (img.bitDepth != 8 && img.bitDepth != 16) return false;
  return img.pixels.size() >= img.rowBytes() * static_cast<std::size_t>(img.height);
}

// Expands one picture to RGBA 8-bit into out (reused between calls).
void convertToRgba8(const TGLImage& img, TGLTextureImageAlpha alphaRule, std::vector<std::uint8_t>& out) {
  const std::size_t count = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
  out.resize(count * 4);
  const int ch = img.channels;
  const bool wide = img.bitDepth == 16;
  const std::uint8_t* src = img.pixels.data();
  auto sample = [&](std::size_t i) -> std::uint8_t {
    if (!wide) return src[i];
    std::uint16_t v;
    std::memcpy(&v, src + i * 2, 2);
    return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u);
  };
  if (!wide && ch == 4) {
    std::memcpy(out.data(), src, count * 4);  // the common case: nothing to convert
  } else {
    for (std::size_t p = 0; p < count; ++p) {
      const std::size_t s = p * static_cast<std::size_t>(ch);
      std::uint8_t* d = &out[p * 4];
      if (ch <= 2) {
        d[0] = d[1] = d[2] = sample(s);
        d[3] = ch == 2 ? sample(s + 1) : 255;
      } else {
        d[0] = sample(s);
        d[1] = sample(s + 1);
        d[2] = sample(s + 2);
        d[3] = ch == 4 ? sample(s + 3) : 255;
      }
    }
  }
  auto keyed = [&](std::size_t keyPixel) {
    std::uint8_t key[3] = {out[keyPixel * 4], out[keyPixel * 4 + 1], out[keyPixel * 4 + 2]};
    for (std::size_t p = 0; p < count; ++p)
      if (std::memcmp(&out[p * 4], key, 3) == 0) out[p * 4 + 3] = 0;
  };
  switch (alphaRule) {
    case TGLTextureImageAlpha::tiaTopLeftPointColorTransparent: keyed(0); break;
    case TGLTextureImageAlpha::tiaBottomRightPointColorTransparent: keyed(count - 1); break;
    case TGLTextureImageAlpha::tiaOpaque:
      for (std::size_t p = 0; p < count; ++p) out[p * 4 + 3] = 255;
      break;
    case TGLTextureImageAlpha::tiaSuperBlackTransparent:
      for (std::size_t p = 0; p < count; ++p)
        if (out[p * 4] == 0 && out[p * 4 + 1] == 0 && out[p * 4 + 2] == 0) out[p * 4 + 3] = 0;
      break;
    case TGLTextureImageAlpha::tiaAlphaFromIntensity:
    case TGLTextureImageAlpha::tiaLuminance:
      for (std::size_t p = 0; p < count; ++p)
        out[p * 4 + 3] = static_cast<std::uint8_t>((out[p * 4] + out[p * 4 + 1] + out[p * 4 + 2]) / 3);
      break;
    case TGLTextureImageAlpha::tiaInverseLuminance:
      for (std::size_t p = 0; p < count; ++p)
        out[p * 4 + 3] =
            static_cast<std::uint8_t>(255 - (out[p * 4] + out[p * 4 + 1] + out[p * 4 + 2]) / 3);
      break;
    default: break;  // as decoded (the square-root variants are not used by the game)
  }
}

// Halves an RGBA 8-bit picture (box filter; an odd edge repeats its last texel).
// Box-filters RGBA 8-bit to half size; odd sizes repeat the last row or column. Each pixel is
// one 32-bit word whose bytes are averaged two at a time in 16-bit lanes, rounding to nearest.
void halve(const std::vector<std::uint8_t>& src, int w, int h, std::vector<std::uint8_t>& dst) {
  const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
  dst.resize(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * 4);
  constexpr std::uint32_t kLanes = 0x00FF00FFu;
  for (int y = 0; y < nh; ++y) {
    const std::uint8_t* r0 = src.data() + static_cast<std::size_t>(std::min(2 * y, h - 1)) * w * 4;
    const std::uint8_t* r1 = src.data() + static_cast<std::size_t>(std::min(2 * y + 1, h - 1)) * w * 4;
    std::uint8_t* out = dst.data() + static_cast<std::size_t>(y) * nw * 4;
    for (int x = 0; x < nw; ++x) {
      const std::size_t a = static_cast<std::size_t>(std::min(2 * x, w - 1)) * 4;
      const std::size_t b = static_cast<std::size_t>(std::min(2 * x + 1, w - 1)) * 4;
      std::uint32_t p[4];
      std::memcpy(&p[0], r0 + a, 4);
      std::memcpy(&p[1], r0 + b, 4);
      std::memcpy(&p[2], r1 + a, 4);
      std::memcpy(&p[3], r1 + b, 4);
      const std::uint32_t lo = (p[0] & kLanes) + (p[1] & kLanes) + (p[2] & kLanes) + (p[3] & kLanes) + 0x00020002u;
      const std::uint32_t hi = ((p[0] >> 8) & kLanes) + ((p[1] >> 8) & kLanes) + ((p[2] >> 8) & kLanes) +
                               ((p[3] >> 8) & kLanes) + 0x00020002u;
      const std::uint32_t v = ((lo >> 2) & kLanes) | (((hi >> 2) & kLanes) << 8);
      std::memcpy(out + static_cast<std::size_t>(x) * 4, &v, 4);
    }
  }
}

int mipLevels(int w, int h) {
  int levels = 1;
  while ((std::max(w, h) >> levels) > 0) ++levels;
  return levels;
}

}  // namespace

struct Renderer::Impl {
  std::shared_ptr<ContextState> alive = std::make_shared<ContextState>();
  int displayScale = 1;
  // One program per shader kind (0 general, 1 plain). Textures stay bound to their units
  // (llvmpipe copies its whole sampler state whenever a binding changes) and the program's
  // sampler is pointed at the unit: that costs no more than switching programs did, and each
  // program is a shader compile of its own, with megabytes of compiler state kept.
  std::array<GLuint, 2> vs{}, fs{};
  std::array<GLuint, 2> programs{};
  std::array<GLint, 2> scaleLocs{}, texLocs{};
  std::array<int, 2> programUnit{};
  std::array<std::uint64_t, 2> scaleFrame{};
  std::array<std::uint64_t, kUnits> unitUse{};
  // Which blend modes each program has drawn with: the first draw of a combination makes
  // llvmpipe compile a shader variant, which leaves megabytes of freed heap behind.
  std::array<std::array<std::uint8_t, kUnits>, 2> blendsSeen{};
  bool compiled = false;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::shared_ptr<void> whiteSlot;
  GLuint white = 0;
  const TextureRecord* whiteRec = nullptr;
  std::vector<std::shared_ptr<ArrayPool>> pools;  // shared pools, by picture size and filters
  // Materials holding one picture (one file loaded for many balls) share one texture.
  std::unordered_multimap<const TGLImage*, std::weak_ptr<TextureRecord>> byPicture;
  std::vector<std::uint8_t> mipA, mipB, rimmed;
  std::size_t vboBytes = 0;
  std::uint32_t iboQuads = 0;

  int clientW = 1, clientH = 1, drawableW = 1, drawableH = 1;
  std::vector<Vertex> vertices;
  std::vector<Batch> batches;
  std::vector<std::uint8_t> scratch;
  const TextureRecord* sampled = nullptr;  // the picture the next quad samples

  // Sprites of one run wait here and are drawn farthest first: nearer (larger z) wins, equal
  // depth keeps drawing order. Without a depth buffer llvmpipe keeps to its fast path.
  struct Pending {
    float depth;
    GLuint texture;
    Blend blend;
    float x0, y0, x1, y1, u0, v0, u1, v1;
    TColor4f color;
    float mode, alphaRef;
  };
  std::vector<Pending> pending;

  // Text layouts are kept while their text, font and place stay the same, so a steady frame
  // allocates nothing.
  struct TextLayout {
    const TGLWindowsBitmapFont* font = nullptr;
    std::uint64_t generation = 0;
    std::string text;
    float x = 0, y = 0;
    std::vector<TGLGlyphQuad> quads;
    std::uint64_t lastFrame = 0;
  };
  std::unordered_map<const TGLHUDText*, TextLayout> layouts;
  std::unordered_set<const TGLWindowsBitmapFont*> brokenFonts;
  std::uint64_t frame = 0;

  // State of the object being walked.
  const TGLCamera* camera = nullptr;
  int viewW = 0, viewH = 0;

  // Turns picture coordinates (0..1) of `sampled` into texture coordinates of its cell, at the
  // level whose size is nearest the quad's size on screen (as GL picks the nearest mipmap).
  void mapToCell(float x0, float y0, float x1, float y1, float& u0, float& v0, float& u1, float& v1) const {
    const TextureRecord* rec = sampled != nullptr ? sampled : whiteRec;
    const ArrayPool& pool = *rec->pool;
    int level = 0;
    if (pool.levels > 1) {
      const float sx = static_cast<float>(drawableW) / static_cast<float>(clientW);
      const float sy = static_cast<float>(drawableH) / static_cast<float>(clientH);
      const float pw = std::fabs(x1 - x0) * sx, ph = std::fabs(y1 - y0) * sy;
      const float rho = std::max(static_cast<float>(pool.width) * std::fabs(u1 - u0) / std::max(pw, 1e-6f),
                                 static_cast<float>(pool.height) * std::fabs(v1 - v0) / std::max(ph, 1e-6f));
      if (rho > std::sqrt(2.0f))  // level of detail over one half
        level = std::min(pool.levels - 1, static_cast<int>(std::ceil(std::log2(rho) + 0.5f)) - 1);
    }
    const std::array<int, 4>& r = pool.rects[static_cast<std::size_t>(level)];
    const float iw = 1.0f / static_cast<float>(pool.texW), ih = 1.0f / static_cast<float>(pool.texH);
    const float top = static_cast<float>(rec->layer * pool.cellH + r[1]);
    u0 = (static_cast<float>(r[0]) + u0 * static_cast<float>(r[2])) * iw;
    u1 = (static_cast<float>(r[0]) + u1 * static_cast<float>(r[2])) * iw;
    v0 = (top + v0 * static_cast<float>(r[3])) * ih;
    v1 = (top + v1 * static_cast<float>(r[3])) * ih;
  }

  // Queues a quad sampling `sampled` (picture coordinates 0..1).
  void quad(GLuint texture, Blend blend, float x0, float y0, float x1, float y1, float u0, float v0,
            float u1, float v1, TColor4f c, float mode, float alphaRef) {
    flushSprites();
    mapToCell(x0, y0, x1, y1, u0, v0, u1, v1);
    emit(texture, blend, x0, y0, x1, y1, u0, v0, u1, v1, c, mode, alphaRef);
  }

  void emit(GLuint texture, Blend blend, float x0, float y0, float x1, float y1, float u0, float v0,
            float u1, float v1, TColor4f c, float mode, float alphaRef) {
    const bool plain = c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1 && mode == 0 &&
                       (alphaRef == kKeepAll ||
                        (alphaRef == kDropClear && (blend == Blend::Alpha || blend == Blend::Additive)));
    const auto index = static_cast<std::uint32_t>(vertices.size() / 4);
    if (!batches.empty() && batches.back().texture == texture && batches.back().blend == blend &&
        batches.back().plain == plain) {
      ++batches.back().quadCount;
    } else {
      batches.push_back({texture, blend, plain, index, 1});
    }
    vertices.push_back({x0, y0, u0, v0, c.r, c.g, c.b, c.a, mode, alphaRef});
    vertices.push_back({x1, y0, u1, v0, c.r, c.g, c.b, c.a, mode, alphaRef});
    vertices.push_back({x1, y1, u1, v1, c.r, c.g, c.b, c.a, mode, alphaRef});
    vertices.push_back({x0, y1, u0, v1, c.r, c.g, c.b, c.a, mode, alphaRef});
  }

  // Draws the waiting sprites farthest first, keeping the order of equal depths.
  void flushSprites() {
    if (pending.empty()) return;
    for (std::size_t i = 1; i < pending.size(); ++i) {  // insertion sort: nearly always in order
      const Pending p = pending[i];
      std::size_t j = i;
      for (; j > 0 && pending[j - 1].depth < p.depth; --j) pending[j] = pending[j - 1];
      pending[j] = p;
    }
    for (const Pending& p : pending)
      emit(p.texture, p.blend, p.x0, p.y0, p.x1, p.y1, p.u0, p.v0, p.u1, p.v1, p.color, p.mode, p.alphaRef);
    pending.clear();
  }

  TextureRecord& record(std::shared_ptr<void>& slot) {
    auto* rec = static_cast<TextureRecord*>(slot.get());
    if (rec == nullptr || rec->alive != alive) {
      auto fresh = std::make_shared<TextureRecord>();
      fresh->alive = alive;
      rec = fresh.get();
      slot = std::move(fresh);
    }
    return *rec;
  }

  std::shared_ptr<ArrayPool> makePool(int w, int h, bool mipmaps, GLint minF, GLint magF, int capacity) {
    auto pool = std::make_shared<ArrayPool>();
    pool->alive = alive;
    pool->width = w;
    pool->height = h;
    pool->levels = mipmaps ? mipLevels(w, h) : 1;
    // Level 0 at the cell's left, the halved copies stacked in a column beside it.
    pool->rects.push_back({1, 1, w, h});
    int column = h + 2;
    if (pool->levels > 1) {
      int y = 1;
      for (int l = 1; l < pool->levels; ++l) {
        const int lw = std::max(w >> l, 1), lh = std::max(h >> l, 1);
        pool->rects.push_back({w + 3, y, lw, lh});
        y += lh + 2;
      }
      column = std::max(column, y - 1);
    }
    pool->texW = pool->levels > 1 ? w + 2 + std::max(w >> 1, 1) + 2 : w + 2;
    pool->cellH = column;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    capacity = std::clamp(capacity, 1, std::max(maxSize / pool->cellH, 1));
    pool->texH = pool->cellH * capacity;
    pool->capacity = capacity;
    pool->minFilter = mipmaps ? minF : (minF == GL_NEAREST || minF == GL_NEAREST_MIPMAP_NEAREST ||
                                                minF == GL_NEAREST_MIPMAP_LINEAR
                                            ? GL_NEAREST
                                            : GL_LINEAR);
    pool->magFilter = magF;
    for (int i = capacity - 1; i >= 0; --i) pool->freeLayers.push_back(i);
    const bool nearest = minF == GL_NEAREST || minF == GL_NEAREST_MIPMAP_NEAREST || minF == GL_NEAREST_MIPMAP_LINEAR;
    glGenTextures(1, &pool->texture);
    glBindTexture(GL_TEXTURE_2D, pool->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pool->texW, pool->texH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magF);
    return pool;
  }

  // Puts pixels (RGBA 8-bit in `scratch`, rows top to bottom) into a layer for rec: a shared
  // pool of pictures of this size and filtering, or a pool of its own.
  void upload(TextureRecord& rec, int w, int h, bool mipmaps, GLint minF, GLint magF, bool shared) {
    compiled = true;  // the decoding and conversion buffers went through the heap too
    rec.release();
    if (shared) {
      for (const auto& p : pools)
        if (p->width == w && p->height == h && (p->levels > 1) == mipmaps && p->minFilter == minF &&
            p->magFilter == magF && !p->freeLayers.empty()) {
          rec.pool = p;
          break;
        }
      if (!rec.pool) {
        // Pools start small and each new one doubles what those of its kind hold, up to a
        // few MiB: the driver keeps every layer in memory whether it is used or not.
        int held = 0;
        for (const auto& p : pools)
          if (p->width == w && p->height == h && (p->levels > 1) == mipmaps && p->minFilter == minF &&
              p->magFilter == magF)
            held += p->capacity;
        const std::size_t layerBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        const int budget = static_cast<int>(std::clamp<std::size_t>((4u << 20) / layerBytes, 1, 64));
        const int capacity = std::clamp(held == 0 ? 4 : held, 1, budget);
        rec.pool = makePool(w, h, mipmaps, minF, magF, capacity);
        pools.push_back(rec.pool);
      }
    } else {
      rec.pool = makePool(w, h, mipmaps, minF, magF, 1);
    }
    rec.layer = rec.pool->freeLayers.back();
    rec.pool->freeLayers.pop_back();
    glBindTexture(GL_TEXTURE_2D, rec.pool->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    putLevel(*rec.pool, rec.layer, 0, scratch);
    const std::vector<std::uint8_t>* src = &scratch;
    for (int l = 1; l < rec.pool->levels; ++l) {
      std::vector<std::uint8_t>& dst = (l % 2 == 1) ? mipA : mipB;
      halve(*src, std::max(w >> (l - 1), 1), std::max(h >> (l - 1), 1), dst);
      putLevel(*rec.pool, rec.layer, l, dst);
      src = &dst;
    }
    rec.usable = true;
  }

  // Writes one level (RGBA 8-bit, rows top to bottom) into its place in a cell, with a rim of
  // its own edge texels around it.
  void putLevel(const ArrayPool& pool, int cell, int level, const std::vector<std::uint8_t>& px) {
    const std::array<int, 4>& r = pool.rects[static_cast<std::size_t>(level)];
    const int w = r[2], h = r[3], rw = w + 2, rh = h + 2;
    rimmed.resize(static_cast<std::size_t>(rw) * static_cast<std::size_t>(rh) * 4);
    for (int y = 0; y < rh; ++y) {
      const std::uint8_t* row = px.data() + static_cast<std::size_t>(std::clamp(y - 1, 0, h - 1)) * w * 4;
      std::uint8_t* out = rimmed.data() + static_cast<std::size_t>(y) * rw * 4;
      std::memcpy(out + 4, row, static_cast<std::size_t>(w) * 4);
      std::memcpy(out, row, 4);
      std::memcpy(out + static_cast<std::size_t>(rw - 1) * 4, row + static_cast<std::size_t>(w - 1) * 4, 4);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, r[0] - 1, cell * pool.cellH + r[1] - 1, rw, rh, GL_RGBA, GL_UNSIGNED_BYTE,
                    rimmed.data());
  }

  // Drops pools no picture uses any more.
  void prunePools() {
    std::erase_if(byPicture, [](const auto& kv) { return kv.second.expired(); });
    std::erase_if(pools, [](const std::shared_ptr<ArrayPool>& p) { return p.use_count() == 1; });
  }

  // The material's texture, uploaded when its picture changed; 0 when it draws untextured.
  // Materials holding the same picture with the same alpha rule and filters share one.
  GLuint materialTexture(TGLMaterial& m) {
    const TGLTexture& tex = m.Texture;
    const std::shared_ptr<const TGLImage>& img = tex.SharedImage();
    if (tex.Disabled || img == nullptr) return 0;
    const GLint minF = glMinFilter(tex.MinFilter);
    const GLint magF = tex.MagFilter == TGLMagFilter::maNearest ? GL_NEAREST : GL_LINEAR;
    const auto source = static_cast<std::uintptr_t>(tex.ImageAlpha);
    auto fits = [&](const TextureRecord& r) {
      return r.alive == alive && r.source == source && r.minFilter == minF && r.magFilter == magF &&
             !r.picture.owner_before(img) && !img.owner_before(r.picture) && !r.picture.expired();
    };
    auto* rec = static_cast<TextureRecord*>(m.RenderData.get());
    if (rec == nullptr || !fits(*rec)) {
      rec = nullptr;
      const auto [first, last] = byPicture.equal_range(img.get());
      for (auto it = first; it != last; ++it)
        if (auto shared = it->second.lock(); shared && fits(*shared)) {
          rec = shared.get();
          m.RenderData = std::move(shared);
          break;
        }
      if (rec == nullptr) {
        auto fresh = std::make_shared<TextureRecord>();
        fresh->alive = alive;
        fresh->picture = img;
        fresh->source = source;
        fresh->minFilter = minF;
        fresh->magFilter = magF;
        if (imageUsable(*img)) {
          convertToRgba8(*img, tex.ImageAlpha, scratch);
          const bool mip = minF != GL_LINEAR && minF != GL_NEAREST;
          upload(*fresh, img->width, img->height, mip, minF, magF, true);
        }
        rec = fresh.get();
        byPicture.emplace(img.get(), fresh);
        m.RenderData = std::move(fresh);
      }
    }
    if (!rec->usable) return 0;
    sampled = rec;
    return rec->pool->texture;
  }

  GLuint fontTexture(TGLWindowsBitmapFont& font) {
    const TGLImage& atlas = font.Atlas();
    TextureRecord& rec = record(font.RenderData);
    const auto source = reinterpret_cast<std::uintptr_t>(atlas.pixels.data());
    const auto version = font.Generation();
    if (rec.version != version || rec.source != source) {
      rec.version = version;
      rec.source = source;
      rec.usable = false;
      rec.release();
      if (imageUsable(atlas)) {
        convertToRgba8(atlas, TGLTextureImageAlpha::tiaDefault, scratch);
        upload(rec, atlas.width, atlas.height, false, GL_LINEAR, GL_LINEAR, false);
      }
    }
    if (!rec.usable) return 0;
    sampled = &rec;
    return rec.pool->texture;
  }

  void material(TGLMaterial& m, GLuint& texture, Blend& blend, TColor4f& color, float& mode,
                float& alphaRef) {
    texture = materialTexture(m);
    color = m.FrontProperties.Diffuse;
    mode = 0;
    if (texture == 0) {
      texture = white;
      sampled = whiteRec;
    } else {
      switch (m.Texture.TextureMode) {
        case TGLTextureMode::tmReplace: color = {1, 1, 1, 1}; break;
        case TGLTextureMode::tmDecal: mode = 1; break;
        default: break;
      }
    }
    // Opaque unless the mode says otherwise: a value outside the enumeration draws as opaque.
    blend = Blend::None;
    alphaRef = kKeepAll;
    switch (m.BlendingMode) {
      case TBlendingMode::bmOpaque: blend = Blend::None; alphaRef = kKeepAll; break;
      case TBlendingMode::bmTransparency: blend = Blend::Alpha; alphaRef = kDropClear; break;
      case TBlendingMode::bmAdditive: blend = Blend::Additive; alphaRef = kDropClear; break;
      case TBlendingMode::bmAlphaTest50: blend = Blend::None; alphaRef = kDropUnderHalf; break;
      case TBlendingMode::bmAlphaTest100: blend = Blend::None; alphaRef = kDropUnderFull; break;
      case TBlendingMode::bmModulate: blend = Blend::Modulate; alphaRef = kKeepAll; break;
    }
  }

  void sprite(TGLSprite& s) {
    const float w = s.Width * s.Scale.x, h = s.Height * s.Scale.y;
    if (!(s.Scale.x > 0 && s.Scale.y > 0 && w > 0 && h > 0)) return;
    const TVector3f p = s.AbsolutePosition();
    const TClientPoint c = camera->SceneToClient(p, viewW, viewH);
    const float ppu = camera->PixelsPerUnit(viewW);
    const float hw = w * 0.5f * ppu, hh = h * 0.5f * ppu;
    // Nearer (larger z) wins; equal depth keeps drawing order.
    const float depth = std::clamp(-p.z / std::max(camera->DepthOfView, 1e-3f), -1.0f, 1.0f);
    GLuint texture;
    Blend blend;
    TColor4f color;
    float mode, alphaRef;
    material(s.Material, texture, blend, color, mode, alphaRef);
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    mapToCell(c.x - hw, c.y - hh, c.x + hw, c.y + hh, u0, v0, u1, v1);
    pending.push_back({depth, texture, blend, c.x - hw, c.y - hh, c.x + hw, c.y + hh, u0, v0, u1, v1, color, mode,
                       alphaRef});
  }

  void hudSprite(TGLHUDSprite& s) {
    const float w = s.Width * s.Scale.x, h = s.Height * s.Scale.y;
    if (!(s.Scale.x > 0 && s.Scale.y > 0 && w > 0 && h > 0)) return;
    GLuint texture;
    Blend blend;
    TColor4f color;
    float mode, alphaRef;
    material(s.Material, texture, blend, color, mode, alphaRef);
    const float x = s.Position.x, y = s.Position.y;
    quad(texture, blend, x - w * 0.5f, y - h * 0.5f, x + w * 0.5f, y + h * 0.5f, 0, 0, 1, 1, color, mode,
         alphaRef);
  }

  void hudText(const TGLHUDText& t) {
    TGLWindowsBitmapFont* font = t.BitmapFont;
    if (font == nullptr || t.Text.empty() || brokenFonts.count(font) != 0) return;
    GLuint texture = 0;
    TextLayout* layout = nullptr;
    try {
      // Glyphs are rasterised at the screen's density; the layout stays in client pixels.
      font->SetPixelScale(static_cast<int>(std::lround(static_cast<double>(drawableH) / clientH)));
      texture = fontTexture(*font);
      TextLayout& l = layouts[&t];
      if (l.font != font || l.generation != font->Generation() || l.text != t.Text || l.x != t.Position.x ||
          l.y != t.Position.y) {
        l.quads = font->LayoutCodes(t.Text, t.Position.x, t.Position.y);
        l.font = font;
        l.generation = font->Generation();
        l.text = t.Text;
        l.x = t.Position.x;
        l.y = t.Position.y;
      }
      l.lastFrame = frame;
      layout = &l;
    } catch (const std::exception& e) {
      // A font that cannot be built stays blank; say so once.
      brokenFonts.insert(font);
      std::fprintf(stderr, "chainballs: text not drawn: %s\n", e.what());
      return;
    }
    if (texture == 0) return;
    const TGLImage& atlas = font->Atlas();
    const float iw = 1.0f / static_cast<float>(atlas.width);
    const float ih = 1.0f / static_cast<float>(atlas.height);
    for (const TGLGlyphQuad& g : layout->quads) {
      quad(texture, Blend::Alpha, g.x0, g.y0, g.x1, g.y1, static_cast<float>(g.atlasX) * iw,
           static_cast<float>(g.atlasY) * ih,
           static_cast<float>(g.atlasX + g.width) * iw, static_cast<float>(g.atlasY + g.height) * ih,
           t.ModulateColor, 0, kDropClear);
    }
  }

  void walk(TGLBaseSceneObject& obj) {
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

  GLuint program(int kind) {
    const auto k = static_cast<std::size_t>(kind);
    GLuint& p = programs[k];
    if (p != 0) return p;
    compiled = true;
    p = glCreateProgram();
    glAttachShader(p, vs[k]);
    glAttachShader(p, fs[k]);
    glLinkProgram(p);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
      char log[1024] = {};
      glGetProgramInfoLog(p, sizeof log, nullptr, log);
      glDeleteProgram(p);
      p = 0;
      throw std::runtime_error(std::string("renderer: shaders do not link: ") + log);
    }
    glUseProgram(p);
    texLocs[k] = glGetUniformLocation(p, "uTex");
    glUniform1i(texLocs[k], 1);
    programUnit[k] = 1;
    scaleLocs[k] = glGetUniformLocation(p, "uScale");
    scaleFrame[k] = 0;
    return p;
  }

  // The unit holding texture, binding it to the least recently used one when none does.
  int unitFor(GLuint texture) {
    int pick = 1;
    for (int u = 1; u < kUnits; ++u) {
      if (alive->units[static_cast<std::size_t>(u)] == texture) {
        unitUse[static_cast<std::size_t>(u)] = frame;
        return u;
      }
      if (unitUse[static_cast<std::size_t>(u)] < unitUse[static_cast<std::size_t>(pick)]) pick = u;
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(pick));
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
    alive->units[static_cast<std::size_t>(pick)] = texture;
    unitUse[static_cast<std::size_t>(pick)] = frame;
    return pick;
  }

  void ensureIndices(std::uint32_t quads) {
    if (quads <= iboQuads) return;
    std::uint32_t n = std::max<std::uint32_t>(iboQuads * 2, 1024);
    while (n < quads) n *= 2;
    std::vector<std::uint32_t> idx(static_cast<std::size_t>(n) * 6);
    for (std::uint32_t q = 0; q < n; ++q) {
      const std::uint32_t b = q * 4;
      const std::uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::copy(tri, tri + 6, &idx[static_cast<std::size_t>(q) * 6]);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
    iboQuads = n;
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
    const int v = epoxy_gl_version();
    throw std::runtime_error("the context offers OpenGL " + std::to_string(v / 10) + "." +
                             std::to_string(v % 10) + (epoxy_is_desktop_gl() ? "" : " ES"));
  }
  Impl& d = *impl_;
  try {
    d.vs[0] = compile(GL_VERTEX_SHADER, kVertexShader);
    d.fs[0] = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    d.vs[1] = compile(GL_VERTEX_SHADER, kPlainVertexShader);
    d.fs[1] = compile(GL_FRAGMENT_SHADER, kPlainFragmentShader);
    d.program(0);
    d.program(1);
  } catch (...) {
    for (GLuint sh : {d.vs[0], d.fs[0], d.vs[1], d.fs[1]})
      if (sh != 0) glDeleteShader(sh);
    throw;
  }

  glGenVertexArrays(1, &d.vao);
  glBindVertexArray(d.vao);
  glGenBuffers(1, &d.vbo);
  glGenBuffers(1, &d.ibo);
  glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ibo);  // recorded in the VAO
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  auto attrib = [&](GLuint loc, GLint size, std::size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  };
  attrib(0, 2, offsetof(Vertex, x));
  attrib(1, 2, offsetof(Vertex, u));
  attrib(2, 4, offsetof(Vertex, r));
  attrib(3, 2, offsetof(Vertex, mode));
  d.ensureIndices(1024);

  // Untextured quads sample one white texel.
  d.scratch.assign(4, 255);
  TextureRecord& white = d.record(d.whiteSlot);
  d.upload(white, 1, 1, false, GL_NEAREST, GL_NEAREST, false);
  d.white = white.pool->texture;
  d.whiteRec = &white;

  d.vertices.reserve(4096);
  d.batches.reserve(256);
  d.pending.reserve(256);
}

void Renderer::SetDisplayScale(int scale) { impl_->displayScale = scale < 1 ? 1 : scale; }

int Renderer::DisplayScale() const { return impl_->displayScale; }

Renderer::~Renderer() {
  Impl& d = *impl_;
  d.layouts.clear();
  d.byPicture.clear();
  d.whiteSlot.reset();
  d.pools.clear();
  glDeleteBuffers(1, &d.vbo);
  glDeleteBuffers(1, &d.ibo);
  glDeleteVertexArrays(1, &d.vao);
  for (GLuint p : d.programs)
    if (p != 0) glDeleteProgram(p);
  for (int k = 0; k < 2; ++k) {
    glDeleteShader(d.vs[static_cast<std::size_t>(k)]);
    glDeleteShader(d.fs[static_cast<std::size_t>(k)]);
  }
  // Textures still cached in materials must not be deleted through a context that is gone.
  d.alive->alive = false;
}

void Renderer::BeginFrame(int clientW, int clientH, int drawableW, int drawableH, TColor4f bg) {
  Impl& d = *impl_;
  d.clientW = std::max(clientW, 1);
  d.clientH = std::max(clientH, 1);
  d.drawableW = std::max(drawableW, 1);
  d.drawableH = std::max(drawableH, 1);
  d.vertices.clear();
  d.batches.clear();
  d.pending.clear();
  ++d.frame;
  glViewport(0, 0, d.drawableW, d.drawableH);
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::DrawScene(const TGLBaseSceneObject& root, const TGLCamera& camera, int viewW, int viewH) {
  Impl& d = *impl_;
  if (!root.Visible) return;
  d.camera = &camera;
  d.viewW = std::max(viewW, 1);
  d.viewH = std::max(viewH, 1);
  // The scene's objects keep the renderer's caches (textures, layouts); drawing changes
  // nothing else in them.
  auto& tree = const_cast<TGLBaseSceneObject&>(root);
  for (TGLBaseSceneObject* child : tree.ChildList()) d.walk(*child);
  d.flushSprites();
  d.camera = nullptr;
}

void Renderer::DrawOverlayRect(ClientRect r, TColor4f color) {
  if (r.w <= 0 || r.h <= 0) return;
  impl_->sampled = impl_->whiteRec;
  impl_->quad(impl_->white, Blend::Alpha, r.x, r.y, r.x + r.w, r.y + r.h, 0, 0, 1, 1, color, 0, kKeepAll);
}

void Renderer::DrawOverlayPanel(ClientRect r, TColor4f fill, TColor4f light, TColor4f dark, int bevel) {
  DrawOverlayRect(r, fill);
  const auto b = static_cast<float>(std::max(bevel, 0));
  if (b == 0) return;
  DrawOverlayRect({r.x, r.y, r.w, b}, light);
  DrawOverlayRect({r.x, r.y, b, r.h}, light);
  DrawOverlayRect({r.x, r.y + r.h - b, r.w, b}, dark);
  DrawOverlayRect({r.x + r.w - b, r.y, b, r.h}, dark);
}

void Renderer::DrawOverlayImage(OverlayImage& cache, const TGLImage& image, ClientRect dst, ClientRect clip) {
  Impl& d = *impl_;
  if (dst.w <= 0 || dst.h <= 0) return;
  TextureRecord& rec = d.record(cache.renderData);
  if (rec.version != cache.version) {
    rec.version = cache.version;
    rec.usable = false;
    rec.release();
    if (imageUsable(image)) {
      convertToRgba8(image, TGLTextureImageAlpha::tiaDefault, d.scratch);
      d.upload(rec, image.width, image.height, false, GL_LINEAR, GL_LINEAR, false);
    }
  }
  if (!rec.usable) return;
  d.sampled = &rec;
  const float x0 = std::max(dst.x, clip.x), y0 = std::max(dst.y, clip.y);
  const float x1 = std::min(dst.x + dst.w, clip.x + clip.w);
  const float y1 = std::min(dst.y + dst.h, clip.y + clip.h);
  if (x1 <= x0 || y1 <= y0) return;
  d.quad(rec.pool->texture, Blend::Alpha, x0, y0, x1, y1, (x0 - dst.x) / dst.w,
         (y0 - dst.y) / dst.h, (x1 - dst.x) / dst.w, (y1 - dst.y) / dst.h, {1, 1, 1, 1}, 0, kKeepAll);
}

void Renderer::EndFrame() {
  Impl& d = *impl_;
  // Text layouts of texts no longer drawn are dropped after a while.
  if (d.frame % 64 == 0) {
    std::erase_if(d.layouts, [&](const auto& kv) { return kv.second.lastFrame + 64 < d.frame; });
    d.prunePools();
  }
  d.flushSprites();
  if (d.vertices.empty()) return;
  const auto quads = static_cast<std::uint32_t>(d.vertices.size() / 4);
  glBindVertexArray(d.vao);
  d.ensureIndices(quads);
  glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
  const std::size_t bytes = d.vertices.size() * sizeof(Vertex);
  if (bytes > d.vboBytes) {
    d.vboBytes = std::max(bytes, d.vboBytes * 2);
  }
  // Orphan the old storage so the driver need not wait for the previous frame.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vboBytes), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), d.vertices.data());
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  int current = -1, blend = -1;
  for (const Batch& b : d.batches) {
    const int unit = d.unitFor(b.texture);
    const int kind = b.plain ? 1 : 0;
    const auto k = static_cast<std::size_t>(kind);
    if (kind != current) {
      glUseProgram(d.program(kind));
      current = kind;
      if (d.scaleFrame[k] != d.frame) {
        glUniform2f(d.scaleLocs[k], 2.0f / static_cast<float>(d.clientW), 2.0f / static_cast<float>(d.clientH));
        d.scaleFrame[k] = d.frame;
      }
    }
    if (d.programUnit[k] != unit) {
      glUniform1i(d.texLocs[k], unit);
      d.programUnit[k] = unit;
    }
    std::uint8_t& seen = d.blendsSeen[b.plain ? 1 : 0][static_cast<std::size_t>(unit)];
    if ((seen & (1u << static_cast<unsigned>(b.blend))) == 0) {
      seen = static_cast<std::uint8_t>(seen | (1u << static_cast<unsigned>(b.blend)));
      d.compiled = true;
    }
    if (static_cast<int>(b.blend) != blend) {
      blend = static_cast<int>(b.blend);
      switch (b.blend) {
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
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(b.firstQuad) * 6 *
                                                 sizeof(std::uint32_t)));
  }
  if (d.compiled) {
    // Upload buffers are not needed between uploads (a splash picture alone takes over a
    // MiB); the heap that they and the shader compilers freed goes back to the system.
    d.compiled = false;
    for (std::vector<std::uint8_t>* buffer : {&d.scratch, &d.mipA, &d.mipB, &d.rimmed})
      std::vector<std::uint8_t>().swap(*buffer);
    malloc_trim(0);
  }
}

void Renderer::Finish() { glFinish(); }

TGLImage Renderer::ReadPixels() {
  Impl& d = *impl_;
  TGLImage img;
  img.width = d.drawableW;
  img.height = d.drawableH;
  img.channels = 4;
  img.bitDepth = 8;
  img.pixels.resize(img.rowBytes() * static_cast<std::size_t>(img.height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> raw(img.pixels.size());
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  const std::size_t row = img.rowBytes();
  for (int y = 0; y < img.height; ++y)  // GL rows run bottom to top
    std::memcpy(&img.pixels[static_cast<std::size_t>(y) * row],
                &raw[static_cast<std::size_t>(img.height - 1 - y) * row], row);
  return img;
}

TGLImage Renderer::ToRgba8(const TGLImage& image, TGLTextureImageAlpha alpha) {
  TGLImage out;
  if (!imageUsable(image)) return out;
  out.width = image.width;
  out.height = image.height;
  out.channels = 4;
  out.bitDepth = 8;
  convertToRgba8(image, alpha, out.pixels);
  return out;
}

}  // namespace platform
