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
    double goal;              // at most this many times the denominator; 0: no goal, shown only
    std::string metric = {};  // a counter's name; empty: wall time per iteration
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
        for (const auto& [name, counter] : r.counters) counters_[key + "#" + name] = counter.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Ratio& q : ratios_) {
      const double n = Value(q.numerator, q.metric), d = Value(q.denominator, q.metric);
      if (n < 0 || d <= 0) continue;
      const double ratio = n / d;
      if (q.goal > 0)
        std::printf("RATIO %-40s %8.3f x  (goal <= %.2f x) %s\n", q.name.c_str(), ratio, q.goal,
                    ratio <= q.goal ? "ok" : "OVER GOAL");
      else
        std::printf("RATIO %-40s %8.3f x\n", q.name.c_str(), ratio);
    }
  }

  // The median (or single) figure of a benchmark: its wall time, or a counter; -1 if absent.
  double Value(const std::string& benchmark, const std::string& metric = "") const {
    if (metric.empty()) {
      auto it = times_.find(benchmark);
      return it == times_.end() ? -1 : it->second;
    }
    auto it = counters_.find(benchmark + "#" + metric);
    return it == counters_.end() ? -1 : it->second;
  }

 private:
  std::vector<Ratio> ratios_;
  std::map<std::string, double> times_;
  std::map<std::string, double> counters_;
};
