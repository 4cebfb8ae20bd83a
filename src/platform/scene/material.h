#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/vector.h"

namespace platform {

// A decoded picture as held in memory: rows top to bottom, channels interleaved
// (1 grey, 2 grey+alpha, 3 RGB, 4 RGBA), 8-bit samples as bytes or 16-bit samples as
// host-order uint16 (two bytes each).
struct TGLImage {
  int width = 0;
  int height = 0;
  int channels = 0;
  int bitDepth = 8;
  std::vector<std::uint8_t> pixels;

  std::size_t rowBytes() const {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) *
           static_cast<std::size_t>(bitDepth / 8);
  }
};

enum TGLMaterialOption : unsigned { moIgnoreFog = 1u << 0, moNoLighting = 1u << 1 };
using TGLMaterialOptions = unsigned;

enum class TBlendingMode { bmOpaque, bmTransparency, bmAdditive, bmAlphaTest50, bmAlphaTest100, bmModulate };
enum class TGLTextureMode { tmDecal, tmModulate, tmBlend, tmReplace };
enum class TGLMagFilter { maNearest, maLinear };
enum class TGLMinFilter {
  miNearest,
  miLinear,
  miNearestMipmapNearest,
  miLinearMipmapNearest,
  miNearestMipmapLinear,
  miLinearMipmapLinear
};
enum class TGLTextureWrap { twBoth, twNone, twVertical, twHorizontal };
enum class TGLTextureImageAlpha {
  tiaDefault,
  tiaAlphaFromIntensity,
  tiaSuperBlackTransparent,
  tiaLuminance,
  tiaLuminanceSqrt,
  tiaOpaque,
  tiaTopLeftPointColorTransparent,
  tiaInverseLuminance,
  tiaInverseLuminanceSqrt,
  tiaBottomRightPointColorTransparent
};

struct TGLFaceProperties {
  TColor4f Ambient{0.2f, 0.2f, 0.2f, 1};
  TColor4f Diffuse{0.8f, 0.8f, 0.8f, 1};
  TColor4f Emission{0, 0, 0, 1};
  TColor4f Specular{0, 0, 0, 1};
};

class TGLTexture {
 public:
  bool Disabled = true;
  TGLTextureMode TextureMode = TGLTextureMode::tmDecal;
  TGLMagFilter MagFilter = TGLMagFilter::maLinear;
  TGLMinFilter MinFilter = TGLMinFilter::miLinearMipmapLinear;
  TGLTextureWrap TextureWrap = TGLTextureWrap::twBoth;
  TGLTextureImageAlpha ImageAlpha = TGLTextureImageAlpha::tiaDefault;

  const std::string& ImageClassName() const { return imageClassName_; }
  // A holder of another class replaces the current one, empty; the same class keeps it.
  void SetImageClassName(const std::string& name);

  const TGLImage* Image() const { return image_.get(); }  // nullptr: no picture
  void SetImage(TGLImage image);
  // Holds a picture that other materials may hold too (one file loaded twice): they share
  // its pixels and, in the renderer, its texture.
  void ShareImage(std::shared_ptr<const TGLImage> image);
  const std::shared_ptr<const TGLImage>& SharedImage() const { return image_; }
  void ClearImage();
  // Grows whenever the picture (or its alpha setting) changes, so the renderer knows to upload.
  std::uint64_t ImageVersion() const { return version_; }

 private:
  std::string imageClassName_ = "TGLPersistentImage";
  std::shared_ptr<const TGLImage> image_;
  std::uint64_t version_ = 0;
};

class TGLMaterial {
 public:
  TGLMaterialOptions MaterialOptions = 0;
  TGLTexture Texture;
  TBlendingMode BlendingMode = TBlendingMode::bmOpaque;
  TGLFaceProperties FrontProperties;

  // Whatever the renderer keeps for this material (its texture); released with the material.
  std::shared_ptr<void> RenderData;
};

}  // namespace platform
