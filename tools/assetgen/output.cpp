// Writing the tool's outputs. Every failure names the file and the reason.
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "common.h"
#include "png_writer.h"

namespace assetgen {

// Takes a folder that already exists as success. The second test in the condition turns down a
// path that is no folder even when the call reported no error.
void ensure_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir))
    throw std::runtime_error("cannot create folder " + dir.string() + ": " +
                             (ec ? ec.message() : "a file of that name is in the way"));
}

std::vector<unsigned char> straight_rgba(cairo_surface_t* s) {
  // Drawing still pending must reach the pixel memory before that memory is read directly.
  cairo_surface_flush(s);
  const auto width = static_cast<std::size_t>(cairo_image_surface_get_width(s));
  const auto height = static_cast<std::size_t>(cairo_image_surface_get_height(s));
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(s));
  const unsigned char* data = cairo_image_surface_get_data(s);
  // Cairo keeps premultiplied native-endian ARGB.
  std::vector<unsigned char> rgba(width * height * 4);
  // Rows are found by stride, since cairo may pad them, while the result is packed at four bytes a
  // pixel with no gaps. The encoders rely on that packing.
  for (std::size_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      unsigned char* out = &rgba[(y * width + x) * 4];
      for (int c = 0; c < 3; ++c) {
        const unsigned v = (p >> (16 - 8 * c)) & 0xFF;
        // Undoes the premultiplying, with a / 2 added to round to nearest: a = 128 and v = 64 give
        // (16320 + 64) / 128 = 128. Zero alpha would divide by zero, so such a pixel becomes
        // black, and the cap keeps a channel larger than its alpha within a byte.
        out[c] = static_cast<unsigned char>(a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a));
      }
      out[3] = static_cast<unsigned char>(a);
    }
  }
  return rgba;
}

void write_png(cairo_surface_t* s, const fs::path& file) {
  // straight_rgba reads each pixel as 32 bits with alpha on top, so another format has to be
  // stopped before it gets there.
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32)
    throw std::runtime_error("cannot write " + file.string() + ": not an ARGB32 picture");
  const std::vector<unsigned char> rgba = straight_rgba(s);
  std::vector<unsigned char> png;
  try {
    png = encode_png(rgba.data(), cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot write " + file.string() + ": " + e.what());
  }
  write_file(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

void write_file(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot open " + file.string() + " for writing");
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing pushes out what the stream still buffers, so the test after it also catches a failure
  // that shows only then, such as a full disk.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<unsigned char> encode_jpeg(cairo_surface_t* s, int quality) {
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  // Unpacked so the byte order never matters; the splash pictures are opaque, so straight
  // colours are the colours drawn, and the encoder passes the alpha by.
  const std::vector<unsigned char> rgba = straight_rgba(s);

  tjhandle tj = tjInitCompress();
  if (!tj) throw std::runtime_error("cannot start the JPEG encoder");
  // A null pointer with size 0 lets TurboJPEG allocate the buffer, which then has to be released
  // with tjFree.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // Pitch 0 means tightly packed rows, as straight_rgba returns them. 4:4:4 keeps colour at full
  // resolution, so coloured edges stay sharp.
  const int rc = tjCompress2(tj, rgba.data(), w, 0, h, TJPF_RGBA, &jpeg, &size, TJSAMP_444, quality,
                             TJFLAG_ACCURATEDCT);
  std::vector<unsigned char> out;
  if (rc == 0) out.assign(jpeg, jpeg + size);
  // The bytes and the error text are copied out before the buffer and the handle that hold them
  // are released, and only then may the function throw.
  const std::string err = rc == 0 ? std::string() : tjGetErrorStr2(tj);
  tjFree(jpeg);
  tjDestroy(tj);
  if (rc != 0) throw std::runtime_error("JPEG encoding failed: " + err);
  return out;
}

std::string byte_array_source(std::string_view name, const std::vector<unsigned char>& bytes) {
  std::string s;
  // Six characters a byte: "0x1f," and a space or line end. This is only a starting size, and the
  // string grows if the indents need more.
  s.reserve(bytes.size() * 6 + 200);
  s += "extern const unsigned char ";
  s += name;
  s += "[] = {\n";
  char buf[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) s += "  ";
    std::snprintf(buf, sizeof buf, "0x%02x,", bytes[i]);
    s += buf;
    s += (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ";
  }
  // The spelled-out extern matters: a const at namespace scope is otherwise private to its source
  // file in C++.
  s += "};\nextern const std::size_t ";
  s += name;
  s += "Size = sizeof(";
  s += name;
  s += ");\n";
  return s;
}

}  // namespace assetgen
