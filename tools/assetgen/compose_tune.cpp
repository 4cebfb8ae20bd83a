// The background tune, from the composer the browser build shares.
#include <string_view>
#include <vector>

#include "common.h"
#include "composer/composer.h"

namespace assetgen {

void write_tune(const fs::path& data_dir) {
  const std::vector<std::uint8_t> wav = composer::ComposeTuneWav();
  const fs::path file = data_dir / tune_file();
  ensure_dir(file.parent_path());
  write_file(file, std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()));
}

}  // namespace assetgen
