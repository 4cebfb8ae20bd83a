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

bool poolOfKind(const ArrayPool& p, int w, int h, bool mipmaps, GLint minF, GLint magF) {
  return p.width == w && p.height == h && (p.levels > 1) == mipmaps && p.minFilter == minF && p.magFilter == magF;
}

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Whether rec holds this very picture (not another at the same address) with these settings.
bool holds(const TextureRecord& rec, const std::shared_ptr<const TGLImage>& img, std::uintptr_t source, GLint minF,
           GLint magF) {
  return rec.source == source && rec.minFilter == minF && rec.magFilter == magF && !rec.picture.owner_before(img) &&
         !img.owner_before(rec.picture) && !rec.picture.expired();
}

}  // namespace

ArrayPool::~ArrayPool() {
  if (texture == 0 || !alive->alive) return;
  for (GLuint& u : alive->units)
    if (u == texture) u = 0;
  glDeleteTextures(1, &texture);
}

void TextureRecord::release() {
  if (pool && layer >= 0) pool->freeLayers.push_back(layer);
  pool.reset();
  layer = -1;
}

TexCoords cellCoords(const TextureRecord& rec, float screenW, float screenH, TexCoords picture) {
  const ArrayPool& pool = *rec.pool;
  TexCoords& t = picture;
  int level = 0;
  if (pool.levels > 1) {
    const float rho = std::max(static_cast<float>(pool.width) * std::fabs(t.u1 - t.u0) / std::max(screenW, 1e-6f),
                               static_cast<float>(pool.height) * std::fabs(t.v1 - t.v0) / std::max(screenH, 1e-6f));
    if (rho > std::sqrt(2.0f))  // level of detail over one half
      level = std::min(pool.levels - 1, static_cast<int>(std::ceil(std::log2(rho) + 0.5f)) - 1);
  }
  const std::array<int, 4>& r = pool.rects[at(level)];
  const float iw = 1.0f / static_cast<float>(pool.texW), ih = 1.0f / static_cast<float>(pool.texH);
  const float top = static_cast<float>(rec.layer * pool.cellH + r[1]);
  return {(static_cast<float>(r[0]) + t.u0 * static_cast<float>(r[2])) * iw,
          (top + t.v0 * static_cast<float>(r[3])) * ih,
          (static_cast<float>(r[0]) + t.u1 * static_cast<float>(r[2])) * iw,
          (top + t.v1 * static_cast<float>(r[3])) * ih};
}

TextureStore::TextureStore() {
  scratch_.assign(4, 255);
  TextureRecord& white = record(whiteSlot_);
  upload(white, 1, 1, false, GL_NEAREST, GL_NEAREST, false);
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

std::shared_ptr<ArrayPool> TextureStore::makePool(int w, int h, bool mipmaps, GLint minF, GLint magF,
                                                  int capacity) const {
  auto pool = std::make_shared<ArrayPool>();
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
  for (int i = capacity - 1; i >= 0; --i) pool->freeLayers.push_back(i);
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
std::shared_ptr<ArrayPool> TextureStore::sharedPool(int w, int h, bool mipmaps, GLint minF, GLint magF) {
  int held = 0;
  for (const auto& p : pools_) {
    if (!poolOfKind(*p, w, h, mipmaps, minF, magF)) continue;
    if (!p->freeLayers.empty()) return p;
    held += p->capacity;
  }
  const std::size_t layerBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  const int budget = static_cast<int>(std::clamp<std::size_t>((4u << 20) / layerBytes, 1, 64));
  const int capacity = std::clamp(held == 0 ? 4 : held, 1, budget);
  pools_.push_back(makePool(w, h, mipmaps, minF, magF, capacity));
  return pools_.back();
}

// Puts pixels (RGBA 8-bit in scratch_, rows top to bottom) into a cell for rec: in a shared
// pool of pictures of this size and filtering, or in a pool of its own.
void TextureStore::upload(TextureRecord& rec, int w, int h, bool mipmaps, GLint minF, GLint magF, bool shared) {
  uploaded_ = true;  // the decoding and conversion buffers went through the heap too
  rec.release();
  rec.pool = shared ? sharedPool(w, h, mipmaps, minF, magF) : makePool(w, h, mipmaps, minF, magF, 1);
  rec.layer = rec.pool->freeLayers.back();
  rec.pool->freeLayers.pop_back();
  glBindTexture(GL_TEXTURE_2D, rec.pool->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  putLevel(*rec.pool, rec.layer, 0, scratch_);
  const std::vector<std::uint8_t>* src = &scratch_;
  for (int l = 1; l < rec.pool->levels; ++l) {
    std::vector<std::uint8_t>& dst = (l % 2 == 1) ? mipA_ : mipB_;
    halve(*src, std::max(w >> (l - 1), 1), std::max(h >> (l - 1), 1), dst);
    putLevel(*rec.pool, rec.layer, l, dst);
    src = &dst;
  }
  rec.usable = true;
}

// Writes one level (RGBA 8-bit, rows top to bottom) into its place in a cell, with a rim of
// its own edge texels around it.
void TextureStore::putLevel(const ArrayPool& pool, int cell, int level, const std::vector<std::uint8_t>& px) {
  const std::array<int, 4>& r = pool.rects[at(level)];
  const int w = r[2], h = r[3], rw = w + 2, rh = h + 2;
  const std::size_t rowBytes = at(w) * 4, rimmedRowBytes = at(rw) * 4;
  rimmed_.resize(at(rw) * at(rh) * 4);
  for (int y = 0; y < rh; ++y) {
    const std::uint8_t* row = px.data() + at(std::clamp(y - 1, 0, h - 1)) * rowBytes;
    std::uint8_t* out = rimmed_.data() + at(y) * rimmedRowBytes;
    std::memcpy(out + 4, row, rowBytes);
    std::memcpy(out, row, 4);
    std::memcpy(out + at(rw - 1) * 4, row + at(w - 1) * 4, 4);
  }
  glTexSubImage2D(GL_TEXTURE_2D, 0, r[0] - 1, cell * pool.cellH + r[1] - 1, rw, rh, GL_RGBA, GL_UNSIGNED_BYTE,
                  rimmed_.data());
}

void TextureStore::prune() {
  std::erase_if(byPicture_, [](const auto& kv) { return kv.second.expired(); });
  std::erase_if(pools_, [](const std::shared_ptr<ArrayPool>& p) { return p.use_count() == 1; });
}

// Another material's record of this picture with these settings, or a fresh one uploaded now;
// slot then holds it.
TextureRecord* TextureStore::sharedRecord(const TGLTexture& tex, GLint minF, GLint magF, std::shared_ptr<void>& slot) {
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
    convertToRgba8(*img, tex.ImageAlpha, scratch_);
    const bool mip = minF != GL_LINEAR && minF != GL_NEAREST;
    upload(*fresh, img->width, img->height, mip, minF, magF, true);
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
    if (imageUsable(atlas)) {
      convertToRgba8(atlas, TGLTextureImageAlpha::tiaDefault, scratch_);
      upload(rec, atlas.width, atlas.height, false, GL_LINEAR, GL_LINEAR, false);
    }
  }
  return rec.usable ? &rec : nullptr;
}

const TextureRecord* TextureStore::overlay(OverlayImage& cache, const TGLImage& image) {
  TextureRecord& rec = record(cache.renderData);
  if (rec.version != cache.version) {
    rec.version = cache.version;
    rec.usable = false;
    rec.release();
    if (imageUsable(image)) {
      convertToRgba8(image, TGLTextureImageAlpha::tiaDefault, scratch_);
      upload(rec, image.width, image.height, false, GL_LINEAR, GL_LINEAR, false);
    }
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
