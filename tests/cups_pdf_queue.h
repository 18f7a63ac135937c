// A CUPS-PDF print queue for one test (link it with libcups): a private CUPS scheduler in a
// temporary folder of its own, with one queue whose jobs come out as PDF files in that folder. The
// scheduler runs in a mount namespace of its own where the folder's "etc" stands in for /etc/cups
// (the CUPS-PDF back end reads its settings only from there), it listens on a socket in the folder,
// and this process's CUPS calls (Qt's printing among them) go to it while the object lives. Nothing
// of the machine's own printing is read or changed.
#pragma once

#include <cups/cups.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "test_util.h"

namespace httest {

class CupsPdfQueue {
 public:
  explicit CupsPdfQueue(std::string AQueue = "QuorvinePdf") : FQueue(std::move(AQueue)) {
    namespace fs = std::filesystem;
    // The filters run as the CUPS user: the folder must let it through, so it
    // is not under this process's own (private) temporary folder.
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/ht_cupspdf_XXXXXX";
    if (!::mkdtemp(tmpl.data())) return;
    FDir = tmpl + "/";
    ::chmod(FDir.c_str(), 0711);
    for (const char* d : {"etc/ppd", "spool/tmp", "cache", "state", "log", "out", "pdfspool"})
      fs::create_directories(FDir + d);
    Write("etc/cupsd.conf", "Listen " + Socket() +
                                "\nBrowsing Off\nWebInterface No\nLogLevel warn\n"
                                "DefaultAuthType None\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                "  </Limit>\n</Policy>\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    Write("etc/cups-files.conf", "ServerRoot /etc/cups\nRequestRoot " + FDir + "spool\nTempDir " +
                                     FDir + "spool/tmp\nCacheDir " + FDir + "cache\nStateDir " +
                                     FDir + "state\nErrorLog " + FDir +
                                     "log/error_log\nAccessLog " + FDir +
                                     "log/access_log\nPageLog " + FDir + "log/page_log\n");
    Write("etc/cups-pdf.conf", "Out " + FDir + "out\nAnonDirName " + FDir + "out\nSpool " + FDir +
                                   "pdfspool\nGrp root\nUserUMask 0022\n");
    const std::string log = FDir + "log/cupsd.out", etc = FDir + "etc";
    FPid = fork();
    if (FPid == 0) {
      if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0) _exit(126);
      if (unshare(CLONE_NEWNS) != 0 ||
          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount(etc.c_str(), "/etc/cups", nullptr, MS_BIND, nullptr) != 0) {
        perror("private /etc/cups");
        _exit(125);
      }
      execl("/usr/sbin/cupsd", "cupsd", "-f", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && !Running(); ++i) Sleep(50);
    if (!Running()) return;
    int status = 0;
    FAddOutput =
        RunCommand("lpadmin -h '" + Socket() + "' -p '" + FQueue +
                       "' -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>&1",
                   &status);
    FReady = status == 0;
    setenv("CUPS_SERVER", Socket().c_str(), 1);
    cupsSetServer(Socket().c_str());
  }
  ~CupsPdfQueue() {
    if (FReady) {
      cupsSetServer(nullptr);
      unsetenv("CUPS_SERVER");
    }
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
    std::error_code ec;
    if (!FDir.empty()) std::filesystem::remove_all(FDir, ec);
  }
  CupsPdfQueue(const CupsPdfQueue&) = delete;
  CupsPdfQueue& operator=(const CupsPdfQueue&) = delete;

  // The scheduler runs and the queue takes jobs.
  bool Ready() const { return FReady; }
  const std::string& Queue() const { return FQueue; }
  std::string Socket() const { return FDir + "cups.sock"; }
  // Why the queue is not ready, and what the scheduler said.
  std::string Log() const {
    return FAddOutput + ReadFile(FDir + "log/cupsd.out") + ReadFile(FDir + "log/error_log");
  }
  // Jobs the queue has finished.
  int CompletedJobs() const {
    const std::string out = RunCommand("lpstat -h '" + Socket() + "' -W completed -o 2>/dev/null");
    int n = 0;
    for (size_t p = out.find(FQueue + "-"); p != std::string::npos;
         p = out.find(FQueue + "-", p + 1))
      ++n;
    return n;
  }
  // The PDF files written so far, oldest first; a file counts once pdfinfo reads
  // it whole. Waits up to ASeconds for at least ACount of them.
  std::vector<std::string> WaitForPdfs(size_t ACount = 1, int ASeconds = 60) const {
    std::vector<std::string> done;
    for (int i = 0; i < ASeconds * 10; ++i) {
      done.clear();
      std::vector<std::pair<std::filesystem::file_time_type, std::string>> files;
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(FDir + "out", ec))
        if (e.path().extension() == ".pdf") files.emplace_back(e.last_write_time(ec), e.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) {
        int status = 0;
        RunCommand("pdfinfo '" + f.second + "' >/dev/null 2>&1", &status);
        if (status == 0) done.push_back(f.second);
      }
      if (done.size() >= ACount) break;
      Sleep(100);
    }
    return done;
  }

 private:
  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(FDir + name, std::ios::binary) << text;
  }
  bool Running() const {
    if (FPid <= 0 || FDir.empty()) return false;
    return RunCommand("lpstat -h '" + Socket() + "' -r 2>&1").find("is running") !=
           std::string::npos;
  }

  std::string FQueue, FDir, FAddOutput;
  pid_t FPid = -1;
  bool FReady = false;
};

}  // namespace httest
