// Benchmarks that time whole processes (ours and a peer's) from outside.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace htbench {

// A folder of this run's own for the processes' files, removed at exit; empty
// when it cannot be made.
inline const std::string& RunFolder() {
  static const std::string dir = [] {
    std::string d = std::filesystem::temp_directory_path().string() + "/ht_bench_XXXXXX";
    if (!mkdtemp(d.data())) d.clear();
    return d;
  }();
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ec;
      if (!RunFolder().empty()) std::filesystem::remove_all(RunFolder(), ec);
    });
    return true;
  }();
  (void)cleanup;
  return dir;
}

// Seconds of one run of a shell command; negative when it fails.
inline double RunSeconds(const std::string& Command) {
  const auto t = std::chrono::steady_clock::now();
  const int rc = std::system((Command + " >/dev/null 2>&1").c_str());
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  return rc == 0 ? s : -1;
}

// Wall and CPU seconds (user and system of the command's processes, from the children's
// resource use) of one run of a shell command; negative when it fails.
struct TRunTimes {
  double Wall = -1, Cpu = -1;
};
inline TRunTimes RunTimes(const std::string& Command) {
  auto cpu = [] {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  const double c = cpu();
  const double wall = RunSeconds(Command);
  if (wall < 0) return {};
  return {wall, cpu() - c};
}

// Seconds per run of a shell command, the mean of Runs runs after one warm-up run; 0 when
// it fails (or is not installed).
inline double MeanRunSeconds(const std::string& Command, int Runs) {
  if (RunSeconds(Command) < 0) return 0;
  double sum = 0;
  for (int i = 0; i < Runs; ++i) {
    const double s = RunSeconds(Command);
    if (s < 0) return 0;
    sum += s;
  }
  return sum / Runs;
}

// Times our command as the benchmark's iterations (manual time, after one warm-up run),
// then the peer's over PeerRuns runs, and sets Counter to our mean time over the peer's
// (none when the peer fails); Failure is the error when ours fails.
inline void CompareProcesses(benchmark::State& state, const std::string& Ours,
                             const std::string& Theirs, int PeerRuns, const char* Counter,
                             const char* Failure) {
  if (RunFolder().empty() || RunSeconds(Ours) < 0) {
    state.SkipWithError(Failure);
    return;
  }
  double ours = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const double s = RunSeconds(Ours);
    if (s < 0) {
      state.SkipWithError(Failure);
      break;
    }
    state.SetIterationTime(s);
    ours += s;
    ++runs;
  }
  const double theirs = MeanRunSeconds(Theirs, PeerRuns);
  if (runs > 0 && theirs > 0) state.counters[Counter] = ours / double(runs) / theirs;
}

// Times our command and the peer's in turn, one of each an iteration (after one warm-up run
// of each), so that a drift of the machine's speed reaches both; the iteration's manual time
// is ours (wall). Counter is the median over the rounds of our CPU time (user and system of
// the processes) over the peer's, Counter + "_wall" the same of the wall times; Failure is
// the error when ours fails (none is set when the peer fails).
inline void CompareProcessesInTurn(benchmark::State& state, const std::string& Ours,
                                   const std::string& Theirs, const std::string& Counter,
                                   const char* Failure) {
  if (RunFolder().empty() || RunSeconds(Ours) < 0) {
    state.SkipWithError(Failure);
    return;
  }
  const bool peer = RunSeconds(Theirs) >= 0;
  std::vector<double> cpu, wall;
  for (auto _ : state) {
    const TRunTimes a = RunTimes(Ours);
    if (a.Wall < 0) {
      state.SkipWithError(Failure);
      break;
    }
    state.SetIterationTime(a.Wall);
    if (!peer) continue;
    const TRunTimes b = RunTimes(Theirs);
    if (b.Wall > 0 && b.Cpu > 0) {
      cpu.push_back(a.Cpu / b.Cpu);
      wall.push_back(a.Wall / b.Wall);
    }
  }
  const auto median = [](std::vector<double>& V) {
    std::sort(V.begin(), V.end());
    const size_t n = V.size();
    return n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2;
  };
  if (!cpu.empty()) {
    state.counters[Counter] = median(cpu);
    state.counters[Counter + "_wall"] = median(wall);
  }
}

// Times a peer's command as the benchmark's iterations (manual time), less the seconds of
// a command that only starts the same interpreter and loads the same modules (Startup), so
// that what is timed is the peer's work; Failure is the error when either does not run.
inline void TimePeerLessStartup(benchmark::State& state, const std::string& Peer,
                                const std::string& Startup, const char* Failure) {
  for (auto _ : state) {
    const double start = RunSeconds(Startup);
    const double run = RunSeconds(Peer);
    if (start < 0 || run < 0) {
      state.SkipWithError(Failure);
      break;
    }
    state.SetIterationTime(std::max(run - start, 0.0));
  }
}

}  // namespace htbench
