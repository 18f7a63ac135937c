// quorvine to its window, as a whole process, beside a minimal Qt Widgets program
// that shows a main window of the same size with the same six tabs (the scale peer,
// bench/peers/qt_tab_window.cpp). Both run on a display server of the benchmark's
// own (Xvfb), with a fresh home folder each run (HOME and the XDG folders in the
// run's temporary folder, so quorvine opens on a new data folder), no keyring and
// no marketplace addresses or keys, and QUORVINE_EXIT_AFTER_SHOWN=1: each quits
// right after its window has painted once.
// Each iteration runs ours, then the peer (rounds interleaved). The time is our
// wall time from spawn to exit; "cpu_ms" is our CPU time (user + system of the
// child, from wait4), "peer_wall_ms" and "peer_cpu_ms" the peer's, and "vs_peer"
// our wall time over the peer's (means).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform_wx/xvfb_display.h"
#include "process_timing.h"

extern char** environ;

namespace {

struct TRun {
  double Wall = -1, Cpu = -1;  // seconds; negative when the run failed
};

// The environment of a run: ours without the variables that would reach a
// keyring, a marketplace or another display, with a home folder of its own.
std::vector<std::string> RunEnvironment(const std::string& Home) {
  static const char* const kDropped[] = {"HOME=", "XDG_", "DBUS_SESSION_BUS_ADDRESS=",
                                         "QUORVINE_", "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY="};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool keep = true;
    for (const char* d : kDropped) keep = keep && std::strncmp(*e, d, std::strlen(d)) != 0;
    if (keep) env.emplace_back(*e);
  }
  env.push_back("HOME=" + Home);
  env.push_back("XDG_CONFIG_HOME=" + Home + "/.config");
  env.push_back("XDG_DATA_HOME=" + Home + "/.local/share");
  env.push_back("XDG_CACHE_HOME=" + Home + "/.cache");
  env.push_back("XDG_RUNTIME_DIR=" + Home + "/run");
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("QUORVINE_NO_KEYRING=1");
  env.push_back("QUORVINE_EXIT_AFTER_SHOWN=1");
  return env;
}

TRun RunProgram(const std::string& Program) {
  static int runs = 0;
  const std::string home = htbench::RunFolder() + "/home-" + std::to_string(++runs);
  std::error_code ec;
  std::filesystem::create_directories(home + "/Documents", ec);
  std::filesystem::create_directories(home + "/run", ec);
  std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all, ec);
  const std::vector<std::string> env = RunEnvironment(home);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(Program.c_str()), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  TRun r;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return r;
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid) return r;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove_all(home, ec);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
  auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  r.Wall = wall;
  r.Cpu = secs(use.ru_utime) + secs(use.ru_stime);
  return r;
}

// The display server of the benchmark, stopped at exit.
bool HaveDisplay() {
  static const pid_t xvfb = [] {
    const pid_t pid = wxtest::StartXvfb();
    if (pid > 0)
      std::atexit([] {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
      });
    return pid;
  }();
  return xvfb > 0;
}

void BM_QuorvineWindowProcess(benchmark::State& state) {
  if (!HaveDisplay()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  // One warm-up run of each side (page cache, fontconfig's caches).
  if (RunProgram(HT_BENCH_QUORVINE).Wall < 0) {
    state.SkipWithError("quorvine failed");
    return;
  }
  const bool peer = RunProgram(HT_BENCH_PEER).Wall >= 0;
  double wall = 0, cpu = 0, peerWall = 0, peerCpu = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const TRun ours = RunProgram(HT_BENCH_QUORVINE);
    if (ours.Wall < 0) {
      state.SkipWithError("quorvine failed");
      return;
    }
    state.SetIterationTime(ours.Wall);
    wall += ours.Wall;
    cpu += ours.Cpu;
    if (peer) {
      const TRun theirs = RunProgram(HT_BENCH_PEER);
      peerWall += theirs.Wall;
      peerCpu += theirs.Cpu;
    }
    ++runs;
  }
  if (runs == 0) return;
  const double n = double(runs);
  state.counters["cpu_ms"] = cpu / n * 1e3;
  if (peer && peerWall > 0) {
    state.counters["peer_wall_ms"] = peerWall / n * 1e3;
    state.counters["peer_cpu_ms"] = peerCpu / n * 1e3;
    state.counters["vs_peer"] = wall / peerWall;
  }
}
BENCHMARK(BM_QuorvineWindowProcess)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
