// The Qt clipboard on a real X server: a private Xvfb, our clipboard owner
// program on the xcb platform, and xclip as the other program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/system/clipboard.h"
#include "test_util.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A child process; killed and reaped when it goes out of scope.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }

  // Starts argv[0] (searched on PATH) with extra environment variables. With
  // readOut the child's standard output is a pipe read by ReadLine / ReadAll;
  // with extraFd >= 0 that descriptor is passed on as descriptor 3; stdin is
  // the file stdinFile when given, else /dev/null.
  bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             bool readOut, int extraFd = -1, const std::string& stdinFile = "") {
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
      const std::string s(*e);
      if (!env.count(s.substr(0, s.find('=')))) envs.push_back(s);
    }
    for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const auto& e : envs) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);

    int pipeFd[2] = {-1, -1};
    if (readOut && pipe2(pipeFd, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, stdinFile.empty() ? "/dev/null" : stdinFile.c_str(),
                                     O_RDONLY, 0);
    if (readOut) posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 1);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&fa, extraFd, 3);
    const int rc = posix_spawnp(&pid_, cargv[0], &fa, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&fa);
    if (readOut) {
      close(pipeFd[1]);
      out_ = pipeFd[0];
    }
    if (rc != 0) pid_ = -1;
    return rc == 0;
  }

  // Reads one line of output, waiting at most `wait`; false at end or time-out.
  bool ReadLine(std::string& line, std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    for (;;) {
      if (const size_t nl = buf_.find('\n'); nl != std::string::npos) {
        line = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        return true;
      }
      if (!Fill(deadline)) return false;
    }
  }

  // All output until the child closes it, waiting at most `wait`.
  std::string ReadAll(std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    while (Fill(deadline)) {
    }
    return std::exchange(buf_, std::string());
  }

  // Waits for the child to end (at most `wait`); its exit code, or -1.
  int Wait(std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    while (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (Clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      if (Wait(std::chrono::seconds(3)) == -1 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
      pid_ = -1;
    }
    if (out_ >= 0) close(out_);
    out_ = -1;
  }

 private:
  bool Fill(Clock::time_point deadline) {
    if (out_ < 0) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, int(left.count())) <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buf_.append(chunk, size_t(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string buf_;
};

bool OnPath(const std::string& tool) {
  int status = 0;
  httest::RunCommand("command -v " + tool + " >/dev/null 2>&1", &status);
  return status == 0;
}

class XClipboard : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xclip", "timeout"})
      ASSERT_TRUE(OnPath(tool)) << tool << " is missing: run tools/setup.sh";
    // Xvfb picks a free display itself and writes its number to descriptor 3
    // once it accepts connections. Two servers started at the same moment (tests
    // run side by side) can both take the same number, so they start one at a time.
    struct TStartLock {
      int fd = open("/tmp/ht-xvfb-start.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
      TStartLock() {
        if (fd >= 0) flock(fd, LOCK_EX);
      }
      ~TStartLock() {
        if (fd >= 0) close(fd);
      }
    } startLock;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const bool started =
        xvfb_.Start({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "320x200x24"},
                    {}, false, fds[1]);
    close(fds[1]);
    ASSERT_TRUE(started);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    env_ = {{"DISPLAY", ":" + number}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", ""}};
    // The number can come a moment before a client gets through (seen on busy
    // machines running other X servers): wait until xclip connects.
    bool reachable = false;
    for (int i = 0; i < 100 && !reachable; ++i) {
      Child probe;
      ASSERT_TRUE(probe.Start({"sh", "-c", "timeout 5 xclip -o -selection primary 2>&1"}, env_, true));
      reachable = probe.ReadAll(std::chrono::seconds(6)).find("Can't open display") ==
                  std::string::npos;
      probe.Wait(std::chrono::seconds(1));
      if (!reachable) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(reachable) << "Xvfb on :" << number << " takes no connections";
  }

  // xclip with a time limit; its standard output.
  std::string Xclip(const std::vector<std::string>& args, int* exitCode = nullptr) {
    std::vector<std::string> argv = {"timeout", "10", "xclip"};
    argv.insert(argv.end(), args.begin(), args.end());
    Child c;
    if (!c.Start(argv, env_, true)) return "";
    std::string out = c.ReadAll(std::chrono::seconds(12));
    const int rc = c.Wait(std::chrono::seconds(2));
    if (exitCode) *exitCode = rc;
    return out;
  }

  Child xvfb_;
  std::map<std::string, std::string> env_;
};

TEST_F(XClipboard, OtherProgramsReadWhatWePut) {
  const std::string html = "<p>Привет, <b>мир</b></p>";
  Child owner;
  ASSERT_TRUE(owner.Start({HT_CLIPBOARD_OWNER, "set", html, "Привет, мир"}, env_, true));
  std::string line;
  ASSERT_TRUE(owner.ReadLine(line, std::chrono::seconds(10)));
  ASSERT_EQ(line, "ready");
  int rc = -1;
  EXPECT_EQ(Xclip({"-o", "-selection", "clipboard", "-t", "text/html"}, &rc), html);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Xclip({"-o", "-selection", "clipboard", "-t", "UTF8_STRING"}), "Привет, мир");
}

TEST_F(XClipboard, WeReadHtmlOtherProgramsPut) {
  const std::string html = "<ul><li>één</li></ul>";
  const std::string input = httest::TempFile("x_clipboard_input.html", html);
  Child xclip;
  ASSERT_TRUE(xclip.Start(
      {"timeout", "20", "xclip", "-quiet", "-i", "-selection", "clipboard", "-t", "text/html"},
      env_, true, -1, input));
  // xclip owns the selection once it has read its input.
  bool owned = false;
  for (int i = 0; i < 100 && !owned; ++i) {
    ASSERT_EQ(xclip.Wait(std::chrono::milliseconds(0)), -1) << "xclip ended before owning the selection";
    owned = Xclip({"-o", "-selection", "clipboard", "-t", "TARGETS"}).find("text/html") !=
            std::string::npos;
    if (!owned) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(owned);
  Child reader;
  ASSERT_TRUE(reader.Start({HT_CLIPBOARD_OWNER, "get"}, env_, true));
  const std::string got = reader.ReadAll(std::chrono::seconds(10));
  EXPECT_EQ(reader.Wait(std::chrono::seconds(5)), 0);
  EXPECT_EQ(got, ht::THtClipboard::BuildHTMLFormat(ht::Utf8ToString(html), u""));
}

}  // namespace
