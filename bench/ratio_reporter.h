#pragma once
// Console output plus ratios between benchmarks that ran side by side in the same process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Ratio {
    std::string name, numerator, denominator;
    double goal;  // at most this many times the denominator
  };
  explicit RatioReporter(std::vector<Ratio> ratios)
      : ConsoleReporter(OO_Tabular), ratios_(std::move(ratios)) {}

  // Keyed by function name and arguments ("BM_X/1"); with repetitions the median counts, so
  // one busy moment on a shared machine does not decide a ratio.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      if (single || r.aggregate_name == "median") {
        std::string key = r.run_name.function_name;
        if (!r.run_name.args.empty()) key += "/" + r.run_name.args;
        times_[key] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Ratio& q : ratios_) {
      auto n = times_.find(q.numerator), d = times_.find(q.denominator);
      if (n == times_.end() || d == times_.end() || d->second <= 0) continue;
      const double ratio = n->second / d->second;
      std::printf("RATIO %-40s %8.3f x  (goal <= %.2f x) %s\n", q.name.c_str(), ratio, q.goal,
                  ratio <= q.goal ? "ok" : "OVER GOAL");
    }
  }

 private:
  std::vector<Ratio> ratios_;
  std::map<std::string, double> times_;
};
