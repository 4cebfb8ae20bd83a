#pragma once

// Where this build put what the tests and benchmarks read or run. The values live in one
// source generated in the build folder (tests/support/build_paths.cpp there), not in every
// test's compile flags: a clone in another folder recompiles that one file and takes every
// other object from the compiler cache.
namespace build_paths {

extern const char* const kDataDir;                // the game's data folder, as the game reads it
extern const char* const kWebData1xDir;           // the browser's data at scale 1
extern const char* const kWebData2xDir;           // and at scale 2
extern const char* const kSplashJpegDir;          // the splash pictures the web data is drawn from
extern const char* const kGeneratedSplashSource;  // the asset tool's generated splash source
extern const char* const kAssetgen;               // the asset tool
extern const char* const kGame;                   // the game's binary
extern const char* const kMusicProbe;             // tests/audio's music probe
extern const char* const kFakeAlProcLib;          // the stand-in OpenAL with alcGetProcAddress
extern const char* const kFakeAlPlainLib;         // the stand-in OpenAL without it
extern const char* const kFakeAlSystemDir;        // a folder with the stand-in as libopenal.so.1
extern const char* const kFakeAlIncompleteDir;    // a folder with one lacking alSourcePlay
extern const char* const kXdgRuntimeDir;          // XDG_RUNTIME_DIR for programs the tests start
extern const char* const kPngCorpusDir;           // the fuzzers' PNG corpus
extern const char* const kWavCorpusDir;           // the fuzzers' WAV corpus
extern const char* const kRenderFailuresDir;      // frames of failed pixel checks

}  // namespace build_paths
