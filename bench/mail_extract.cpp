// A 50 MB mail message (a short text part and twelve base64 attachments of 3 MiB of
// random bytes each, CR LF line ends) read and every attachment written to a folder,
// whole processes timed from outside: `htcli mail-info FILE --extract DIR` against
// `ripmime -i FILE -d DIR` on the same file. Each side's start-up (the same command on
// a message of one line) is taken off every run; each run writes into a new folder on
// both sides. "vs_ripmime" is our time over ripmime's: below 1 we are faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>

#include "core/encoding/base64.h"
#include "process_timing.h"

namespace {

const std::string& Message() {
  static const std::string path = [] {
    const std::string p = htbench::RunFolder() + "/big.eml";
    std::ofstream f(p, std::ios::binary);
    f << "From: Bench <bench@example.org>\r\nTo: a@example.org\r\nSubject: Attachments\r\n"
         "Date: Tue, 1 Mar 2022 10:15:00 +0300\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"==bench==\"\r\n\r\n"
         "--==bench==\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nTwelve files.\r\n";
    std::mt19937 rng(11);
    std::string bytes(3 << 20, '\0');
    for (int i = 0; i < 12; ++i) {
      for (char& c : bytes) c = char(rng());
      const std::string name = "file" + std::to_string(i) + ".bin";
      f << "--==bench==\r\nContent-Type: application/octet-stream; name=\"" << name
        << "\"\r\nContent-Disposition: attachment; filename=\"" << name
        << "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        << ht::StringToUtf8(ht::BytesToBase64(std::string_view(bytes))) << "\r\n";
    }
    f << "--==bench==--\r\n";
    return p;
  }();
  return path;
}

const std::string& Tiny() {
  static const std::string path = [] {
    const std::string p = htbench::RunFolder() + "/tiny.eml";
    std::ofstream(p, std::ios::binary) << "Subject: x\r\n\r\nx\r\n";
    return p;
  }();
  return path;
}

std::string Fresh(const std::string& Dir) {
  return "rm -rf '" + Dir + "' && mkdir '" + Dir + "' && ";
}

std::string Ours(const std::string& File) {
  const std::string dir = htbench::RunFolder() + "/ours";
  return Fresh(dir) + "'" + std::string(HT_BENCH_HTCLI) + "' mail-info '" + File + "' --extract '" +
         dir + "'";
}

std::string Theirs(const std::string& File) {
  const std::string dir = htbench::RunFolder() + "/theirs";
  return Fresh(dir) + "ripmime -i '" + File + "' -d '" + dir + "'";
}

double Best(const std::string& Command) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const double s = htbench::RunSeconds(Command);
    if (s < 0) return -1;
    if (best < 0 || s < best) best = s;
  }
  return best;
}

void BM_MailExtractProcess(benchmark::State& state) {
  if (htbench::RunFolder().empty() || htbench::RunSeconds(Ours(Message())) < 0) {
    state.SkipWithError("htcli mail-info failed");
    return;
  }
  const double ourStart = Best(Ours(Tiny())), theirStart = Best(Theirs(Tiny()));
  double ours = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const double s = htbench::RunSeconds(Ours(Message()));
    if (s < 0) {
      state.SkipWithError("htcli mail-info failed");
      break;
    }
    state.SetIterationTime(std::max(0.0, s - ourStart));
    ours += std::max(0.0, s - ourStart);
    ++runs;
  }
  if (theirStart < 0 || htbench::RunSeconds(Theirs(Message())) < 0) return;
  double theirs = 0;
  for (int i = 0; i < 3; ++i)
    theirs += std::max(0.0, htbench::RunSeconds(Theirs(Message())) - theirStart);
  state.SetBytesProcessed(int64_t(runs) * 50 * 1000 * 1000);
  if (runs > 0 && theirs > 0) state.counters["vs_ripmime"] = ours / double(runs) / (theirs / 3);
}
BENCHMARK(BM_MailExtractProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
