// The browser's data, one folder per display scale: what a page drawing at that scale reads
// and nothing more, so it downloads one set of pictures. The pictures are the ones the game's
// own lookup takes from the data folder at that scale; the tune stays out (the page composes
// it); the font's atlas and the splash JPEGs are those of that scale.
#include <string>
#include <system_error>

#include "common.h"
#include "platform/system/files.h"

namespace assetgen {
namespace {

void copy_into(const fs::path& from, const fs::path& to) {
  ensure_dir(to.parent_path());
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec)
    throw std::runtime_error("cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
}

}  // namespace

void write_web_data(const fs::path& out_dir, int scale, const fs::path& data_dir,
                    const fs::path& generated_dir) {
  if (!fs::is_directory(data_dir)) throw std::runtime_error("no data folder at " + data_dir.string());
  // Afresh: a file left over from an earlier build would travel with every page.
  std::error_code ec;
  fs::remove_all(out_dir, ec);
  if (ec) throw std::runtime_error("cannot empty " + out_dir.string() + ": " + ec.message());
  ensure_dir(out_dir);

  for (const Copy& c : web_data_copies(out_dir, scale, data_dir, generated_dir)) {
    // Each picture must be the very file the game's own lookup takes at this scale.
    if (!c.gameName.empty()) {
      const auto found = platform::findPictureFile((data_dir / c.gameName).string(), scale);
      if (!found || !fs::equivalent(found->path, c.from, ec))
        throw std::runtime_error("the game's lookup does not take " + c.from.string() + " for " + c.gameName +
                                 " at scale " + std::to_string(scale));
    }
    copy_into(c.from, c.to);
  }
  write_font_atlas(out_dir, scale);
}

}  // namespace assetgen
