// A spelling service of the tests and benchmarks over Debian's hunspell: one
// "hunspell -a" process (the ispell pipe protocol, UTF-8) answering each word
// on a line of its own that starts with "^", so that no word is read as a
// command. Words added are accepted for the session only ("@"), never written
// to a personal dictionary.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/base/str_utils.h"
#include "editor/state/html_editor.h"

namespace httest {

class THunspellSpeller : public ht::IHtSpellChecker {
 public:
  // Dictionaries as hunspell's -d takes them ("en_US,ru_RU").
  explicit THunspellSpeller(const std::string& Dictionaries) {
    // A hunspell that went away fails the writes instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    // Close-on-exec: a second speller's hunspell must not keep this one's pipes open.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    FPid = fork();
    if (FPid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      execlp("hunspell", "hunspell", "-a", "-i", "utf-8", "-d", Dictionaries.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (FPid < 0) {
      close(in[1]);
      close(out[0]);
      return;
    }
    FTo = fdopen(in[1], "w");
    FFrom = fdopen(out[0], "r");
    // The version banner comes first.
    std::string banner;
    FOk = FTo && FFrom && ReadLine(banner) && banner.rfind("@(#)", 0) == 0;
  }
  ~THunspellSpeller() override {
    if (FTo) fclose(FTo);
    if (FFrom) fclose(FFrom);
    if (FPid > 0) {
      int status = 0;
      waitpid(FPid, &status, 0);
    }
  }
  THunspellSpeller(const THunspellSpeller&) = delete;
  THunspellSpeller& operator=(const THunspellSpeller&) = delete;

  // hunspell started and answered.
  bool Ok() const { return FOk; }
  int32_t Asked = 0;

  bool IsCorrect(ht::StringView Word, int32_t) override {
    ++Asked;
    for (const std::string& r : Ask(Word))
      if (r.empty() || (r[0] != '*' && r[0] != '+' && r[0] != '-')) return false;
    return true;
  }
  std::vector<ht::String> GetSuggestions(ht::StringView Word, int32_t) override {
    std::vector<ht::String> out;
    for (const std::string& r : Ask(Word)) {
      // "& word count offset: one, two"
      if (r.empty() || r[0] != '&') continue;
      const size_t colon = r.find(": ");
      if (colon == std::string::npos) continue;
      size_t at = colon + 2;
      while (at <= r.size()) {
        size_t comma = r.find(", ", at);
        if (comma == std::string::npos) comma = r.size();
        if (comma > at) out.push_back(ht::Utf8ToString(r.substr(at, comma - at)));
        at = comma + 2;
      }
    }
    return out;
  }
  bool CorrectSpelling(ht::StringView, ht::String&, int32_t) override { return false; }
  void AddWord(ht::StringView Word) override {
    if (!FOk) return;
    const std::string w = Line(Word);
    if (w.empty()) return;
    std::fputs(("@" + w + "\n").c_str(), FTo);
    std::fflush(FTo);
  }

 private:
  // The word on one line: line breaks become spaces.
  static std::string Line(ht::StringView Word) {
    std::string w = ht::StringToUtf8(Word);
    for (char& c : w)
      if (c == '\n' || c == '\r') c = ' ';
    return w;
  }
  bool ReadLine(std::string& L) {
    L.clear();
    char buf[4096];
    while (std::fgets(buf, sizeof buf, FFrom)) {
      L += buf;
      if (!L.empty() && L.back() == '\n') {
        L.pop_back();
        return true;
      }
    }
    return !L.empty();
  }
  // The answer lines for one line of input (up to the empty line).
  std::vector<std::string> Ask(ht::StringView Word) {
    std::vector<std::string> out;
    if (!FOk) return out;
    std::fputs(("^" + Line(Word) + "\n").c_str(), FTo);
    std::fflush(FTo);
    std::string l;
    for (;;) {
      if (!ReadLine(l)) {
        FOk = false;
        break;
      }
      if (l.empty()) break;
      out.push_back(l);
    }
    return out;
  }

  pid_t FPid = -1;
  FILE* FTo = nullptr;
  FILE* FFrom = nullptr;
  bool FOk = false;
};

}  // namespace httest
