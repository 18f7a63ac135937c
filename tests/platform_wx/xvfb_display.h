// A display server of a program's own: Xvfb on a free display number
// (1280x1024x24 at 96 dpi), DISPLAY set to it.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace wxtest {

// Its pid, 0 when it did not start.
inline pid_t StartXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-dpi", "96",
           "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buf[32] = {};
  ssize_t n = 0, got = 0;
  while (got < ssize_t(sizeof buf) - 1 &&
         (n = read(fds[0], buf + got, sizeof buf - 1 - size_t(got))) > 0) {
    got += n;
    if (std::memchr(buf, '\n', size_t(got))) break;
  }
  close(fds[0]);
  if (got <= 0) {
    kill(pid, SIGTERM);
    return 0;
  }
  setenv("DISPLAY", (":" + std::string(buf, strcspn(buf, "\n"))).c_str(), 1);
  return pid;
}

}  // namespace wxtest
