// An IPP Everywhere printer for one test: ippeveprinter on 127.0.0.1 at a free
// port, with its spool in the test's own temporary folder and the attributes the
// test gives, stopped when the object goes. It listens on the loopback
// addresses only ("localhost"). ippeveprinter wants a D-Bus system
// bus for DNS-SD: it gets a private bus of its own, so nothing of the machine's
// own printing is touched.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "test_util.h"

namespace httest {

class IppEvePrinter {
 public:
  // AAttributes: lines of ippeveprinter's attribute file ("ATTR ...").
  explicit IppEvePrinter(const std::string& AAttributes) {
    static int serial = 0;
    FDir = TempDir() + "ippeve" + std::to_string(++serial) + "/";
    std::filesystem::create_directories(FDir + "spool");
    WriteFile(FDir + "printer.conf", AAttributes);
    WriteFile(FDir + "attributes.test",
              "{\n NAME \"media\"\n OPERATION Get-Printer-Attributes\n"
              " GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
              " ATTR naturalLanguage attributes-natural-language en\n"
              " ATTR uri printer-uri $uri\n"
              " ATTR keyword requested-attributes "
              "media-col-database,media-supported,media-source-supported\n"
              " STATUS successful-ok\n DISPLAY media-col-database\n DISPLAY media-supported\n"
              " DISPLAY media-source-supported\n}\n");
    const std::string bus = "unix:path=" + FDir + "bus";
    FBus =
        Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus},
              "", FDir + "bus.log");
    for (int i = 0; i < 50 && !std::filesystem::exists(FDir + "bus"); ++i) Sleep(20);
    // A port that was free a moment ago; another taker in between makes the
    // printer fail to start, and the next port is tried.
    for (int attempt = 0; attempt < 5 && FPort == 0; ++attempt) {
      const int port = FreePort();
      FPrinter =
          Spawn({"/usr/sbin/ippeveprinter", "-p", std::to_string(port), "-d", FDir + "spool", "-a",
                 FDir + "printer.conf", "-n", "localhost", "-r", "off", "Quorvine Test Label"},
                bus, FDir + "printer.log");
      FPort = port;
      if (!WaitReady()) {
        Stop(FPrinter);
        FPort = 0;
      }
    }
  }
  ~IppEvePrinter() {
    Stop(FPrinter);
    Stop(FBus);
  }
  bool Running() const { return FPort != 0; }
  // What the printer wrote on its standard output and error.
  std::string Log() const { return ReadFile(FDir + "printer.log"); }
  std::string URI() const { return "ipp://127.0.0.1:" + std::to_string(FPort) + "/ipp/print"; }
  // ipptool's report of the printer's media attributes.
  std::string Attributes(int* status = nullptr) const {
    return RunCommand("ipptool -T 5 -t '" + URI() + "' '" + FDir + "attributes.test' 2>&1", status);
  }

 private:
  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  static void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    close(s);
    return port;
  }
  static pid_t Spawn(const std::vector<std::string>& argv, const std::string& bus,
                     const std::string& log) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (!bus.empty()) setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.c_str(), 1);
      if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0) _exit(126);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    return pid;
  }
  static void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  bool WaitReady() {
    for (int i = 0; i < 100; ++i) {
      int status = 0;
      if (waitpid(FPrinter, &status, WNOHANG) == FPrinter) {
        FPrinter = -1;
        return false;
      }
      Attributes(&status);
      if (status == 0) return true;
      Sleep(50);
    }
    return false;
  }

  std::string FDir;
  pid_t FBus = -1, FPrinter = -1;
  int FPort = 0;
};

}  // namespace httest
