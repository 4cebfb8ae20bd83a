#pragma once
// Texture cells, their pools and uploads, and the texture units they are bound to.
//
// Textures live as cells of plain 2D textures shared by pictures of one size: llvmpipe pays
// dearly for every distinct texture a frame samples, so the game's balls (one picture each)
// draw from one texture in one call. A cell holds the picture and, when mipmapped, its halved
// copies beside it, each with a one-texel rim repeating its edge (so filtering never reaches a
// neighbour); a draw picks the copy nearest its size on screen. Sampling one level of a plain
// 2D texture keeps llvmpipe on its fast path, which mipmaps and array textures leave.
#include "platform/render/gl_api.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/scene/material.h"

namespace platform {
class TGLBitmapFont;
}

namespace platform::render {

constexpr int kUnits = 16;  // texture units: 0 for uploads, the rest keep textures bound

// What outlives the renderer in cached textures: whether its context still exists (nothing is
// deleted through a dead context), and which texture each unit holds (a deleted texture
// leaves its unit).
struct ContextState {
  bool alive = true;
  std::array<GLuint, kUnits> units{};
};

// One GL texture of `capacity` cells for pictures of one size and filtering.
struct CellPool {
  GLuint texture = 0;
  int width = 0, height = 0, levels = 1, capacity = 1;
  int texW = 1, texH = 1, cellH = 1;
  std::vector<std::array<int, 4>> rects;  // each level's x, y, w, h inside a cell
  GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
  std::vector<int> freeCells;
  std::shared_ptr<ContextState> alive;

  ~CellPool();
};

// What a material, font or overlay picture keeps: its cell in a pool.
struct TextureRecord {
  std::shared_ptr<CellPool> pool;
  int cell = -1;  // its cell in the pool; -1: none
  std::uint64_t version = 0;
  std::uintptr_t source = 0;              // identity of the uploaded pixels (alpha rule, buffer)
  std::weak_ptr<const TGLImage> picture;  // a material's picture, which others may share
  GLint minFilter = 0, magFilter = 0;
  bool usable = false;
  std::shared_ptr<ContextState> alive;

  void release();
  ~TextureRecord() { release(); }
  GLuint texture() const { return pool->texture; }
};

// A quad's texture coordinates (u0, v0 top-left; u1, v1 bottom-right).
struct TexCoords {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Turns picture coordinates (0..1) of rec into texture coordinates of its cell, at the level
// whose size is nearest the quad's size on screen (screenW x screenH drawable pixels), as GL
// picks the nearest mipmap.
TexCoords cellCoords(const TextureRecord& rec, float screenW, float screenH, TexCoords picture);

class TextureStore {
 public:
  TextureStore();  // uploads the white texel untextured quads sample
  ~TextureStore();
  TextureStore(const TextureStore&) = delete;
  TextureStore& operator=(const TextureStore&) = delete;

  // The material's texture, uploaded when its picture changed; nullptr when it draws
  // untextured. Materials holding the same picture with the same alpha rule and filters
  // share one.
  const TextureRecord* material(TGLMaterial& m);
  // The font's atlas, uploaded again after every build; nullptr when unusable. Builds the
  // font, so it throws what the font's build throws.
  const TextureRecord* font(TGLBitmapFont& font);
  // A caller's picture, uploaded when its version changes; nullptr when unusable.
  const TextureRecord* overlay(OverlayImage& cache, const TGLImage& image);
  const TextureRecord& white() const { return *white_; }

  // The unit holding texture, binding it to the least recently used one when none does.
  int unitFor(GLuint texture, std::uint64_t frame);

  // Drops pools no picture uses any more.
  void prune();
  // Whether anything was uploaded since the last call; the upload buffers are then released
  // (a splash picture alone takes over a MiB).
  bool takeUploaded();
  void releaseBuffers();

 private:
  TextureRecord& record(std::shared_ptr<void>& slot);
  std::shared_ptr<CellPool> makePool(int w, int h, bool mipmaps, GLint minF, GLint magF, int capacity) const;
  std::shared_ptr<CellPool> sharedPool(int w, int h, bool mipmaps, GLint minF, GLint magF);
  void upload(TextureRecord& rec, const TGLImage& img, TGLTextureImageAlpha alpha, bool mipmaps, GLint minF,
              GLint magF, bool shared);
  void putRows(const CellPool& pool, int cell, int level, const std::uint8_t* px, int first, int count);
  TextureRecord* sharedRecord(const TGLTexture& tex, GLint minF, GLint magF, std::shared_ptr<void>& slot);

  std::shared_ptr<ContextState> alive_ = std::make_shared<ContextState>();
  std::array<std::uint64_t, kUnits> unitUse_{};
  std::vector<std::shared_ptr<CellPool>> pools_;  // shared pools, by picture size and filters
  // Materials holding one picture (one file loaded for many balls) share one texture.
  std::unordered_multimap<const TGLImage*, std::weak_ptr<TextureRecord>> byPicture_;
  std::shared_ptr<void> whiteSlot_;
  const TextureRecord* white_ = nullptr;
  std::vector<std::uint8_t> scratch_, mipA_, mipB_,
      rimmed_;  // RGBA 8-bit on its way up (bands, halved copies)
  bool uploaded_ = false;
};

}  // namespace platform::render
