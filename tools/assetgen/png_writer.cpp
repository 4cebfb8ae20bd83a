/*
 * Encodes the same pixels several times in memory and keeps the shortest file. encode_png gives
 * each try a buffer wrapped in a Sink, and encode_with drives libpng, which delivers its bytes
 * through append. Failures travel as a flag or a longjmp and become an exception only in
 * encode_png, outside libpng's frames.
 */
#include "png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace assetgen {
namespace {

struct Sink {
  std::vector<unsigned char>* out;
  bool failed;
};

void append(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  // After a failed insert libpng carries on unaware, so later bytes are dropped and encode_with
  // reads the flag at the end.
  if (sink->failed) return;
  try {
    sink->out->insert(sink->out->end(), data, data + size);
  } catch (...) {
    sink->failed = true;  // no exception may cross libpng's C frames
  }
}

// Must exist though a vector needs no flushing: given null, libpng would fall back to its own
// flush for a FILE.
void flush(png_structp) {}

// Plain C data only from here to the longjmp target: libpng leaves through longjmp.
bool encode_with(const unsigned char* rgba, int w, int h, int filters, int strategy, Sink* sink, char* error,
                 std::size_t error_size) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    std::snprintf(error, error_size, "out of memory");
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Returns 0 at first and nonzero when libpng jumps back on an error. Neither png nor info
  // changes after this point, so both still hold valid values for the clean-up.
  if (setjmp(png_jmpbuf(png))) {
    std::snprintf(error, error_size, "libpng failed");
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, append, flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // With several filters in the mask libpng picks one for each row.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_set_compression_level(png, Z_BEST_COMPRESSION);
  png_set_compression_mem_level(png, 9);
  png_set_compression_strategy(png, strategy);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y)
    png_write_row(png, rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (sink->failed) std::snprintf(error, error_size, "out of memory");
  return !sink->failed;
}

}  // namespace

std::vector<unsigned char> encode_png(const unsigned char* rgba, int width, int height) {
  if (width < 1 || height < 1) throw std::runtime_error("a picture needs at least one pixel");
  // Of twelve pairs of row filter and strategy these three gave the smallest files of the
  // game's pictures within 0.1 %: plain rows suit the small buttons, libpng's choice the rest.
  const std::pair<int, int> tries[] = {{PNG_FILTER_NONE, Z_DEFAULT_STRATEGY},
                                       {PNG_ALL_FILTERS, Z_DEFAULT_STRATEGY},
                                       {PNG_ALL_FILTERS, Z_FILTERED}};
  std::vector<unsigned char> best, file;
  for (const auto& [filters, strategy] : tries) {
    file.clear();
    Sink sink{&file, false};
    char error[64] = {};
    if (!encode_with(rgba, width, height, filters, strategy, &sink, error, sizeof error))
      throw std::runtime_error(std::string("PNG encoding failed: ") + error);
    // The first file is taken as it is, later ones only if strictly smaller: sizes 900, 850, 850
    // keep the second. The swap leaves the old buffer in file for reuse.
    if (best.empty() || file.size() < best.size()) best.swap(file);
  }
  return best;
}

}  // namespace assetgen
