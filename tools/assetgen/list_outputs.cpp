// The asset tool's listing alone, without its drawing (`assetgen --list-outputs`): the build
// runs it while it configures, before the tool itself is built, to learn the files each of
// its rules writes.
#include <cstdio>
#include <exception>

#include "outputs.h"

int main(int argc, char** argv) {
  try {
    const assetgen::Options o = assetgen::parse_options(argc, argv);
    if (!o.listOutputs) throw assetgen::UsageError("this build of the tool only lists: --list-outputs");
    assetgen::print_output_files(o);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n%s", e.what(), assetgen::kUsage);
    return 1;
  }
}
