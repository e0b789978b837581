// The benchmarks' figures: the median of the rounds, and the spread of a ratio over them.
#ifndef DREVIK_BENCH_STATS_H
#define DREVIK_BENCH_STATS_H

#include <algorithm>
#include <vector>

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A figure as the tables print it: median [min-max].
struct Spread {
  double Median, Min, Max;
};

inline Spread SpreadOf(const std::vector<double>& v) {
  return {::Median(v), *std::min_element(v.begin(), v.end()),
          *std::max_element(v.begin(), v.end())};
}

#endif  // DREVIK_BENCH_STATS_H
