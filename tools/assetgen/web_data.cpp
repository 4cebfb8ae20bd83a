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

bool is_picture(const fs::path& file) {
  const std::string ext = file.extension().string();
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// The twice-size twin of another picture ("name@2x.png"): the game reaches it through the
// plain name.
bool is_twin(const fs::path& file) {
  const std::string stem = file.stem().string();
  return stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0;
}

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

  for (fs::recursive_directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const fs::path relative = it->path().lexically_relative(data_dir);
    if (relative == fs::path(kTuneFile)) continue;
    if (!is_picture(relative)) {
      copy_into(it->path(), out_dir / relative);
      continue;
    }
    if (is_twin(relative)) continue;
    const auto found = platform::findPictureFile(it->path().string(), scale);
    if (!found) throw std::runtime_error("the game's lookup does not find " + it->path().string());
    copy_into(found->path, out_dir / found->path.lexically_relative(data_dir));
  }
  if (ec) throw std::runtime_error("cannot read " + data_dir.string() + ": " + ec.message());

  write_font_atlas(out_dir, scale);
  for (const char* name : {"logo", "title"}) {
    const std::string file = std::string(name) + (scale >= 2 ? "@2x.jpg" : ".jpg");
    copy_into(generated_dir / "splash" / file, out_dir / kWebSplashFolder / file);
  }
}

}  // namespace assetgen
