#include "platform/render/textures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/pixels.h"
#include "platform/scene/glyph_atlas.h"

namespace platform::render {
namespace {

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

bool nearestFilter(GLint minF) {
  return minF == GL_NEAREST || minF == GL_NEAREST_MIPMAP_NEAREST || minF == GL_NEAREST_MIPMAP_LINEAR;
}

bool poolOfKind(const CellPool& p, int w, int h, bool mipmaps, GLint minF, GLint magF) {
  return p.width == w && p.height == h && (p.levels > 1) == mipmaps && p.minFilter == minF &&
         p.magFilter == magF;
}

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Pictures go up in bands of about this many bytes: never a second full copy of a large one.
constexpr std::size_t kBandBytes = 1u << 20;

// Whether rec holds this very picture (not another at the same address) with these settings.
bool holds(const TextureRecord& rec, const std::shared_ptr<const TGLImage>& img, std::uintptr_t source,
           GLint minF, GLint magF) {
  return rec.source == source && rec.minFilter == minF && rec.magFilter == magF &&
         !rec.picture.owner_before(img) && !img.owner_before(rec.picture) && !rec.picture.expired();
}

}  // namespace

CellPool::~CellPool() {
  if (texture == 0 || !alive->alive) return;
  for (GLuint& u : alive->units)
    if (u == texture) u = 0;
  glDeleteTextures(1, &texture);
}

void TextureRecord::release() {
  if (pool && cell >= 0) pool->freeCells.push_back(cell);
  pool.reset();
  cell = -1;
}

TexCoords cellCoords(const TextureRecord& rec, float screenW, float screenH, TexCoords picture) {
  const CellPool& pool = *rec.pool;
  TexCoords& t = picture;
  int level = 0;
  if (pool.levels > 1) {
    const float rho =
        std::max(static_cast<float>(pool.width) * std::fabs(t.u1 - t.u0) / std::max(screenW, 1e-6f),
                 static_cast<float>(pool.height) * std::fabs(t.v1 - t.v0) / std::max(screenH, 1e-6f));
    if (rho > std::sqrt(2.0f))  // level of detail over one half
      level = std::min(pool.levels - 1, static_cast<int>(std::ceil(std::log2(rho) + 0.5f)) - 1);
  }
  const std::array<int, 4>& r = pool.rects[at(level)];
  const float iw = 1.0f / static_cast<float>(pool.texW), ih = 1.0f / static_cast<float>(pool.texH);
  const float top = static_cast<float>(rec.cell * pool.cellH + r[1]);
  return {(static_cast<float>(r[0]) + t.u0 * static_cast<float>(r[2])) * iw,
          (top + t.v0 * static_cast<float>(r[3])) * ih,
          (static_cast<float>(r[0]) + t.u1 * static_cast<float>(r[2])) * iw,
          (top + t.v1 * static_cast<float>(r[3])) * ih};
}

TextureStore::TextureStore() {
  TGLImage texel;
  texel.width = texel.height = 1;
  texel.channels = 4;
  texel.pixels.assign(4, 255);
  TextureRecord& white = record(whiteSlot_);
  upload(white, texel, TGLTextureImageAlpha::tiaDefault, false, GL_NEAREST, GL_NEAREST, false);
  white_ = &white;
}

TextureStore::~TextureStore() {
  byPicture_.clear();
  whiteSlot_.reset();
  pools_.clear();
  // Textures still cached in materials must not be deleted through a context that is gone.
  alive_->alive = false;
}

TextureRecord& TextureStore::record(std::shared_ptr<void>& slot) {
  auto* rec = static_cast<TextureRecord*>(slot.get());
  if (rec == nullptr || rec->alive != alive_) {
    auto fresh = std::make_shared<TextureRecord>();
    fresh->alive = alive_;
    rec = fresh.get();
    slot = std::move(fresh);
  }
  return *rec;
}

std::shared_ptr<CellPool> TextureStore::makePool(int w, int h, bool mipmaps, GLint minF, GLint magF,
                                                 int capacity) const {
  auto pool = std::make_shared<CellPool>();
  pool->alive = alive_;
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
  const bool nearest = nearestFilter(minF);
  pool->minFilter = mipmaps ? minF : (nearest ? GL_NEAREST : GL_LINEAR);
  pool->magFilter = magF;
  for (int i = capacity - 1; i >= 0; --i) pool->freeCells.push_back(i);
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

// A pool of this kind with a free cell, or a new one. Pools start small and each new one
// doubles what those of its kind hold, up to a few MiB: the driver keeps every cell in memory
// whether it is used or not.
std::shared_ptr<CellPool> TextureStore::sharedPool(int w, int h, bool mipmaps, GLint minF, GLint magF) {
  int held = 0;
  for (const auto& p : pools_) {
    if (!poolOfKind(*p, w, h, mipmaps, minF, magF)) continue;
    if (!p->freeCells.empty()) return p;
    held += p->capacity;
  }
  const std::size_t cellBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  const int budget = static_cast<int>(std::clamp<std::size_t>((4u << 20) / cellBytes, 1, 64));
  const int capacity = std::clamp(held == 0 ? 4 : held, 1, budget);
  pools_.push_back(makePool(w, h, mipmaps, minF, magF, capacity));
  return pools_.back();
}

// Puts a picture into a cell for rec: in a shared pool of pictures of this size and filtering,
// or in a pool of its own. A large picture never has a second full copy: it is converted and
// uploaded a band of rows at a time, and its half-size copy is built from the bands.
void TextureStore::upload(TextureRecord& rec, const TGLImage& img, TGLTextureImageAlpha alpha, bool mipmaps,
                          GLint minF, GLint magF, bool shared) {
  uploaded_ = true;  // the decoding and conversion buffers went through the heap too
  const int w = img.width, h = img.height;
  rec.release();
  rec.pool = shared ? sharedPool(w, h, mipmaps, minF, magF) : makePool(w, h, mipmaps, minF, magF, 1);
  rec.cell = rec.pool->freeCells.back();
  rec.pool->freeCells.pop_back();
  glBindTexture(GL_TEXTURE_2D, rec.pool->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool mips = rec.pool->levels > 1;
  const int hw = std::max(w / 2, 1), hh = std::max(h / 2, 1);
  if (mips) mipA_.resize(at(hw) * at(hh) * 4);
  const int band = std::max(2, static_cast<int>(kBandBytes / (at(w) * 4)) & ~1);  // even: halves whole pairs
  for (int y = 0; y < h; y += band) {
    const int rows = std::min(band, h - y);
    convertRowsToRgba8(img, alpha, y, rows, scratch_);
    putRows(*rec.pool, rec.cell, 0, scratch_.data(), y, rows);
    if (mips) halveRows(scratch_.data(), y, rows, w, h, mipA_.data());
  }
  if (mips) putRows(*rec.pool, rec.cell, 1, mipA_.data(), 0, hh);
  const std::vector<std::uint8_t>* src = &mipA_;
  for (int l = 2; l < rec.pool->levels; ++l) {
    std::vector<std::uint8_t>& dst = (l % 2 == 1) ? mipA_ : mipB_;
    halve(*src, std::max(w >> (l - 1), 1), std::max(h >> (l - 1), 1), dst);
    putRows(*rec.pool, rec.cell, l, dst.data(), 0, std::max(h >> l, 1));
    src = &dst;
  }
  rec.usable = true;
}

// Writes rows [first, first + count) of one level (RGBA 8-bit, rows top to bottom, px at row
// first) into their place in a cell, with a rim of the level's own edge texels around it: the
// top rim comes with the first row, the bottom rim with the last. Goes up in bands of a bounded
// buffer.
void TextureStore::putRows(const CellPool& pool, int cell, int level, const std::uint8_t* px, int first,
                           int count) {
  const std::array<int, 4>& r = pool.rects[at(level)];
  const int w = r[2], h = r[3], rw = w + 2;
  const std::size_t rowBytes = at(w) * 4, rimmedRowBytes = at(rw) * 4;
  // Texture rows from, to (inclusive), counted from the level's top-left texel.
  const int from = first == 0 ? -1 : first, to = first + count == h ? h : first + count - 1;
  const int chunk = std::max(1, static_cast<int>(kBandBytes / rimmedRowBytes));
  for (int y0 = from; y0 <= to; y0 += chunk) {
    const int n = std::min(chunk, to - y0 + 1);
    rimmed_.resize(at(n) * rimmedRowBytes);
    for (int i = 0; i < n; ++i) {
      const std::uint8_t* row = px + at(std::clamp(y0 + i, 0, h - 1) - first) * rowBytes;
      std::uint8_t* out = rimmed_.data() + at(i) * rimmedRowBytes;
      std::memcpy(out + 4, row, rowBytes);
      std::memcpy(out, row, 4);
      std::memcpy(out + at(rw - 1) * 4, row + at(w - 1) * 4, 4);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, r[0] - 1, cell * pool.cellH + r[1] + y0, rw, n, GL_RGBA,
                    GL_UNSIGNED_BYTE, rimmed_.data());
  }
}

void TextureStore::prune() {
  std::erase_if(byPicture_, [](const auto& kv) { return kv.second.expired(); });
  std::erase_if(pools_, [](const std::shared_ptr<CellPool>& p) { return p.use_count() == 1; });
}

// Another material's record of this picture with these settings, or a fresh one uploaded now;
// slot then holds it.
TextureRecord* TextureStore::sharedRecord(const TGLTexture& tex, GLint minF, GLint magF,
                                          std::shared_ptr<void>& slot) {
  const std::shared_ptr<const TGLImage>& img = tex.SharedImage();
  const auto source = static_cast<std::uintptr_t>(tex.ImageAlpha);
  const auto [first, last] = byPicture_.equal_range(img.get());
  for (auto it = first; it != last; ++it) {
    std::shared_ptr<TextureRecord> shared = it->second.lock();
    if (shared && shared->alive == alive_ && holds(*shared, img, source, minF, magF)) {
      TextureRecord* rec = shared.get();
      slot = std::move(shared);
      return rec;
    }
  }
  auto fresh = std::make_shared<TextureRecord>();
  fresh->alive = alive_;
  fresh->picture = img;
  fresh->source = source;
  fresh->minFilter = minF;
  fresh->magFilter = magF;
  if (imageUsable(*img)) {
    const bool mip = minF != GL_LINEAR && minF != GL_NEAREST;
    upload(*fresh, *img, tex.ImageAlpha, mip, minF, magF, true);
  }
  TextureRecord* rec = fresh.get();
  byPicture_.emplace(img.get(), fresh);
  slot = std::move(fresh);
  return rec;
}

const TextureRecord* TextureStore::material(TGLMaterial& m) {
  const TGLTexture& tex = m.Texture;
  const std::shared_ptr<const TGLImage>& img = tex.SharedImage();
  if (tex.Disabled || img == nullptr) return nullptr;
  const GLint minF = glMinFilter(tex.MinFilter);
  const GLint magF = tex.MagFilter == TGLMagFilter::maNearest ? GL_NEAREST : GL_LINEAR;
  const auto source = static_cast<std::uintptr_t>(tex.ImageAlpha);
  const auto* rec = static_cast<TextureRecord*>(m.RenderData.get());
  if (rec == nullptr || rec->alive != alive_ || !holds(*rec, img, source, minF, magF))
    rec = sharedRecord(tex, minF, magF, m.RenderData);
  return rec->usable ? rec : nullptr;
}

const TextureRecord* TextureStore::font(TGLBitmapFont& font) {
  const TGLImage& atlas = font.Atlas();
  TextureRecord& rec = record(font.RenderData);
  const auto source = reinterpret_cast<std::uintptr_t>(atlas.pixels.data());
  const auto version = font.Generation();
  if (rec.version != version || rec.source != source) {
    rec.version = version;
    rec.source = source;
    rec.usable = false;
    rec.release();
    if (imageUsable(atlas))
      upload(rec, atlas, TGLTextureImageAlpha::tiaDefault, false, GL_LINEAR, GL_LINEAR, false);
  }
  return rec.usable ? &rec : nullptr;
}

const TextureRecord* TextureStore::overlay(OverlayImage& cache, const TGLImage& image) {
  TextureRecord& rec = record(cache.renderData);
  if (rec.version != cache.version) {
    rec.version = cache.version;
    rec.usable = false;
    rec.release();
    if (imageUsable(image))
      upload(rec, image, TGLTextureImageAlpha::tiaDefault, false, GL_LINEAR, GL_LINEAR, false);
  }
  return rec.usable ? &rec : nullptr;
}

int TextureStore::unitFor(GLuint texture, std::uint64_t frame) {
  int pick = 1;
  for (int u = 1; u < kUnits; ++u) {
    if (alive_->units[at(u)] == texture) {
      unitUse_[at(u)] = frame;
      return u;
    }
    if (unitUse_[at(u)] < unitUse_[at(pick)]) pick = u;
  }
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(pick));
  glBindTexture(GL_TEXTURE_2D, texture);
  glActiveTexture(GL_TEXTURE0);
  alive_->units[at(pick)] = texture;
  unitUse_[at(pick)] = frame;
  return pick;
}

bool TextureStore::takeUploaded() {
  const bool was = uploaded_;
  uploaded_ = false;
  return was;
}

void TextureStore::releaseBuffers() {
  for (std::vector<std::uint8_t>* buffer : {&scratch_, &mipA_, &mipB_, &rimmed_})
    std::vector<std::uint8_t>().swap(*buffer);
}

}  // namespace platform::render
