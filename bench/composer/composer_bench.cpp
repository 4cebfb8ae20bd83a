// Composing the tune: the library against the composer it replaced, side by side in one run,
// and the library cut into the slices a page would give it. The three must write the same
// bytes; the bench says so before it times them.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "composer/composer.h"
#include "composer_before.h"
#include "ratio_reporter.h"

namespace {

std::vector<std::uint8_t> Sliced(std::size_t frames) {
  composer::TuneComposer tune;
  while (!tune.Step(frames)) {
  }
  return tune.TakeWav();
}

// The process's CPU time in ms: on a shared machine steadier than the wall clock.
double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

template <typename Compose>
void Measure(benchmark::State& state, Compose compose) {
  double cpu = 0;
  for (auto _ : state) {
    const double start = CpuMs();
    benchmark::DoNotOptimize(compose());
    cpu += CpuMs() - start;
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}

void BM_ComposeBefore(benchmark::State& state) { Measure(state, composer_before::ComposeTuneWav); }

void BM_ComposeNow(benchmark::State& state) { Measure(state, composer::ComposeTuneWav); }

// Arg: frames of work a step.
void BM_ComposeSliced(benchmark::State& state) {
  Measure(state, [&] { return Sliced(static_cast<std::size_t>(state.range(0))); });
}

}  // namespace

BENCHMARK(BM_ComposeBefore)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeNow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeSliced)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  const std::string before = composer_before::ComposeTuneWav();
  const std::vector<std::uint8_t> now = composer::ComposeTuneWav(), sliced = Sliced(4096);
  const bool same = std::string(now.begin(), now.end()) == before && sliced == now;
  std::printf("same bytes before, now and sliced: %s (%zu bytes)\n", same ? "yes" : "NO", now.size());
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({
      {"compose now / before, wall", "BM_ComposeNow", "BM_ComposeBefore", 0.6},
      {"compose now / before, CPU", "BM_ComposeNow", "BM_ComposeBefore", 0.6, "cpu_ms"},
      {"in 4096-frame steps / whole, CPU", "BM_ComposeSliced/4096", "BM_ComposeNow", 1.15, "cpu_ms"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return same ? 0 : 1;
}
