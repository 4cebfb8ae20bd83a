#include "media/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace media {
namespace {

// A small hostile file must not make us allocate much: libpng's own buffers for
// ancillary chunks are capped, and so is the number of such chunks it keeps.
constexpr png_uint_32 kChunkCacheMax = 128;
constexpr png_alloc_size_t kChunkMallocMax = 8u << 20;
// Rows of a non-interlaced picture are read in batches of about this size into a buffer
// reserved for the whole picture at once (never grown: growing would hold the old and the new
// buffer together). The system backs a large reservation only where rows are written, so a
// header that promises more than the data holds still costs only what the data decodes to.
constexpr std::size_t kRowBatchBytes = 1u << 20;

// Everything libpng's callbacks touch. Plain data only: libpng leaves through longjmp,
// which must never skip a destructor.
struct Source {
  const std::uint8_t* data = nullptr;  // memory source ...
  std::size_t size = 0;
  std::size_t pos = 0;
  std::istream* stream = nullptr;  // ... or stream source
  std::size_t delivered = 0;       // bytes handed to libpng after the signature
  std::uint8_t head[kIhdrSizeBytes] = {};
  bool truncated = false;
  char message[200] = {};
};

struct Layout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int channels = 0;
  int bitDepth = 0;
  int passes = 1;
  std::size_t libpngRowBytes = 0;
};

std::size_t ReadFromStream(std::istream& stream, std::uint8_t* out, std::size_t length) noexcept {
  try {
    stream.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(length));
    return static_cast<std::size_t>(stream.gcount());
  } catch (...) {  // a stream with exceptions switched on; a short read is reported below
    return 0;
  }
}

void ReadCallback(png_structp png, png_bytep out, size_t length) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  std::size_t got = 0;
  if (src->stream) {
    got = ReadFromStream(*src->stream, out, length);
  } else {
    got = std::min(length, src->size - src->pos);
    if (got) std::memcpy(out, src->data + src->pos, got);
    src->pos += got;
  }
  // Keep the first bytes of the IHDR chunk, so that an oversized picture can be named
  // with its size even though libpng refuses it with a general message.
  if (src->delivered < kIhdrSizeBytes) {
    const std::size_t n = std::min(got, kIhdrSizeBytes - src->delivered);
    std::memcpy(src->head + src->delivered, out, n);
  }
  src->delivered += got;
  if (got < length) {
    src->truncated = true;
    png_error(png, "truncated");
  }
}

[[noreturn]] void ErrorCallback(png_structp png, png_const_charp message) {
  auto* src = static_cast<Source*>(png_get_error_ptr(png));
  std::snprintf(src->message, sizeof src->message, "%s", message ? message : "");
  png_longjmp(png, 1);
}

void WarningCallback(png_structp, png_const_charp) {}  // damaged ancillary chunks are skipped

// The steps that call libpng. Each has its own setjmp and no C++ object with a
// destructor, so libpng's longjmp lands here and skips nothing. false: see Source::message.

bool ReadLayout(png_structp png, png_infop info, Source* src, Layout* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, src, ReadCallback);
  png_set_sig_bytes(png, sizeof kPngSignature);
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_set_chunk_cache_max(png, kChunkCacheMax);
  png_set_chunk_malloc_max(png, kChunkMallocMax);
  png_read_info(png, info);

  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  out->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->channels = png_get_channels(png, info);
  out->bitDepth = png_get_bit_depth(png, info);
  out->libpngRowBytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadRows(png_structp png, png_bytep first, std::size_t rowBytes, png_uint_32 count) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (png_uint_32 y = 0; y < count; ++y) png_read_row(png, first + y * rowBytes, nullptr);
  return true;
}

bool ReadEnd(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, nullptr);
  return true;
}

[[noreturn]] void Fail(const Source& src) {
  std::uint32_t width = 0, height = 0;
  if (IhdrSize(src.head, std::min(src.delivered, kIhdrSizeBytes), width, height))
    CheckPngSides(width, height);
  if (src.truncated) throw PngError("truncated PNG picture");
  throw PngError(std::string("damaged PNG picture (") + src.message + ")");
}

class ReadStruct {
 public:
  explicit ReadStruct(Source& src) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, ErrorCallback, WarningCallback);
    if (png_) info_ = png_create_info_struct(png_);
    if (!info_) {
      if (png_) png_destroy_read_struct(&png_, nullptr, nullptr);
      throw PngError("cannot start the PNG reader (out of memory)");
    }
  }
  ~ReadStruct() { png_destroy_read_struct(&png_, &info_, nullptr); }
  ReadStruct(const ReadStruct&) = delete;
  ReadStruct& operator=(const ReadStruct&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Decodes what follows the signature.
platform::TGLImage Decode(Source& src) {
  ReadStruct reader(src);
  Layout layout;
  if (!ReadLayout(reader.png(), reader.info(), &src, &layout)) Fail(src);
  CheckPngSides(layout.width, layout.height);
  if (layout.width == 0 || layout.height == 0 || layout.channels < 1 || layout.channels > 4 ||
      (layout.bitDepth != 8 && layout.bitDepth != 16))
    throw PngError("damaged PNG picture (unexpected layout)");

  platform::TGLImage image;
  image.width = static_cast<int>(layout.width);
  image.height = static_cast<int>(layout.height);
  image.channels = layout.channels;
  image.bitDepth = layout.bitDepth;
  const std::size_t rowBytes = image.rowBytes();
  if (rowBytes == 0 || rowBytes != layout.libpngRowBytes ||
      layout.height > image.pixels.max_size() / rowBytes)
    throw PngError("damaged PNG picture (row size out of range)");
  const std::size_t total = rowBytes * layout.height;
  CheckPngDecodedBytes(layout.width, layout.height, total);

  if (layout.passes > 1) {
    // Each pass fills in part of every row, so the whole picture is needed at once.
    image.pixels.resize(total);
    for (int pass = 0; pass < layout.passes; ++pass)
      if (!ReadRows(reader.png(), image.pixels.data(), rowBytes, layout.height)) Fail(src);
  } else {
    const png_uint_32 batch = static_cast<png_uint_32>(std::max<std::size_t>(1, kRowBatchBytes / rowBytes));
    image.pixels.reserve(total);
    for (png_uint_32 y = 0; y < layout.height;) {
      const png_uint_32 count = std::min(batch, layout.height - y);
      image.pixels.resize((static_cast<std::size_t>(y) + count) * rowBytes);
      if (!ReadRows(reader.png(), image.pixels.data() + y * rowBytes, rowBytes, count)) Fail(src);
      y += count;
    }
  }
  if (!ReadEnd(reader.png())) Fail(src);
  return image;
}

}  // namespace

platform::TGLImage DecodePng(std::istream& stream) {
  std::uint8_t signature[sizeof kPngSignature] = {};
  CheckPngSignature(signature, ReadFromStream(stream, signature, sizeof signature));
  Source src;
  src.stream = &stream;
  return Decode(src);
}

platform::TGLImage DecodePng(const std::uint8_t* data, std::size_t size) {
  CheckPngSignature(data, size);
  Source src;
  src.data = data;
  src.size = size;
  src.pos = sizeof kPngSignature;
  return Decode(src);
}

}  // namespace media
