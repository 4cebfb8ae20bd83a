// Placeholder until the real drawing lands: writes empty outputs so the build links.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  std::string data, gen;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--data") data = argv[i + 1];
    if (a == "--generated") gen = argv[i + 1];
  }
  std::filesystem::create_directories(gen);
  std::filesystem::create_directories(data + "/Image/spheres");
  std::ofstream(gen + "/splash_pictures.cpp")
      << "#include \"app/splash_pictures.h\"\n"
         "const unsigned char kSplashLogoJpeg[1] = {0};\nconst std::size_t kSplashLogoJpegSize = 0;\n"
         "const unsigned char kSplashTitleJpeg[1] = {0};\nconst std::size_t kSplashTitleJpegSize = 0;\n";
  for (int i = 0; i < 4; ++i) std::ofstream(data + "/Image/spheres/sp" + std::to_string(i) + ".png");
  return 0;
}
