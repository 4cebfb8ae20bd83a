/*
 * Replays the files of the PNG corpus folder through two routes, DecodePng on the bytes in memory
 * and LoadTextureFromStream on a stream of the same bytes, and demands the same verdict from both.
 * The flag memoryOk carries the first verdict into the second half of each round. A PngError is an
 * accepted outcome on either route.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "media/png_decoder.h"
#include "media/texture_loader.h"
#include "support/build_paths.h"

// Every file the fuzzer was seeded with (and every crash it ever found) goes through the
// decoder again: it either decodes or is refused with PngError, never anything worse.
TEST(PngCorpus, EveryFileDecodesOrIsRefused) {
  namespace fs = std::filesystem;
  int files = 0, decoded = 0;
  for (const auto& entry : fs::directory_iterator(build_paths::kPngCorpusDir)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++files;

    bool memoryOk = false;
    try {
      const auto image = media::DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      EXPECT_EQ(image.pixels.size(), image.rowBytes() * static_cast<std::size_t>(image.height));
      memoryOk = true;
      ++decoded;
    } catch (const media::PngError&) {
    }

    std::istringstream stream(bytes);
    platform::TGLMaterial material;
    try {
      LoadTextureFromStream(stream, material);
      EXPECT_TRUE(memoryOk) << "the stream decodes what memory refused";
      EXPECT_NE(material.Texture.Image(), nullptr);
    } catch (const media::PngError&) {
      EXPECT_FALSE(memoryOk) << "the stream refuses what memory decoded";
      EXPECT_EQ(material.Texture.Image(), nullptr);
    }
  }
  // An empty folder would run the loop zero times and check nothing. The two counts after this one
  // demand at least one accepted and one refused file.
  EXPECT_GE(files, 8) << "corpus missing in " << build_paths::kPngCorpusDir;
  EXPECT_GT(decoded, 0);
  EXPECT_LT(decoded, files);
}
